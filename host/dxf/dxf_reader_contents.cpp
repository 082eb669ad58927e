// The DXF reader, pass 4: the groups of an object sorted out for its
// reading, its extended data and its extension dictionary.
#include <algorithm>
#include <climits>
#include <vector>

#include "base/cmcolor.h"
#include "db/db_internal.h"
#include "db/entity.h"
#include "db/proxy.h"
#include "db/symtab.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

namespace {

// Counts written in the file must match the groups they count.
void fixCount(Prepared& p, Log& log, int countCode, int itemCode) {
  long long have = 0;
  for (const Item& it : p.items)
    if (it.code == itemCode) ++have;
  for (Item& it : p.items)
    if (it.code == countCode) {
      if (it.i != have) {
        log.warn(it.line, "count " + std::to_string(it.i) + " (group " + std::to_string(countCode) +
                              ") does not match the " + std::to_string(have) + " groups " +
                              std::to_string(itemCode) + " present; " + std::to_string(have) + " is used");
        it.i = have;
      }
      break;
    }
}

}  // namespace

// Y and Z of each point follow as code+10 and code+20; elsewhere in the
// object they are taken with a warning, missing they are 0.
void Reader::pairPoints(const Rec& r, Prepared& p, Log& log) const {
  const std::uint32_t b = r.begin, e = r.end;
  for (std::uint32_t k = b; k < e; ++k) {
    int c = raw_[k].code;
    if (!isPointCode(c) || p.consumed[k - b]) continue;
    for (std::uint32_t axis = 1; axis <= 2; ++axis) {
      int want = c + 10 * static_cast<int>(axis);
      std::uint32_t at = e;
      for (std::uint32_t m = k + 1; m < e && m <= k + 2; ++m)
        if (raw_[m].code == want && !p.consumed[m - b]) {
          at = m;
          break;
        }
      if (at == e && axis == 1) {
        for (std::uint32_t m = b; m < e; ++m)
          if (raw_[m].code == want && !p.consumed[m - b]) {
            at = m;
            log.warn(lineOf(m), "group " + std::to_string(want) + " is out of its place");
            break;
          }
      }
      if (at == e) continue;
      p.consumed[at - b] = 1;
      p.partner[2 * (k - b) + axis - 1] = at;
    }
  }
}

// The value of group k (b is the object's first) as its kind reads it, the
// Y and Z of a point from their partners; false (an error given) when it
// is not a finite number or is out of range.
bool Reader::readValue(std::uint32_t k, std::uint32_t b, const Prepared& p, RbKind kind, Item& it,
                       Log& log) const {
  const Raw& g = raw_[k];
  int c = g.code;
  bool ok = true;
  switch (kind) {
    case RbKind::kReal:
      ok = parseDouble(it.raw, it.pt[0]);
      break;
    case RbKind::kPoint: {
      ok = parseDouble(it.raw, it.pt[0]);
      if (!isPointCode(c)) break;
      for (int axis = 0; axis < 2 && ok; ++axis) {
        std::uint32_t at = p.partner[2 * (k - b) + static_cast<std::uint32_t>(axis)];
        if (at == 0) continue;
        ok = parseDouble(value(raw_[at]), it.pt[axis + 1]);
        if (!ok) it.line = lineOf(at);
      }
      break;
    }
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: {
      ok = parseInt(it.raw, it.i);
      long long lo = kind == RbKind::kShort ? -32768 : kind == RbKind::kLong ? -2147483648LL : LLONG_MIN;
      long long hi = kind == RbKind::kShort ? 65535 : kind == RbKind::kLong ? 4294967295LL : LLONG_MAX;
      if (ok && (it.i < lo || it.i > hi)) {
        log.error(lineOf(g), "value " + std::string(trim(it.raw).substr(0, 30)) +
                                 " is out of range for group " + std::to_string(c));
        return false;
      }
      break;
    }
    case RbKind::kName: {
      std::uint64_t h = 0;
      if (!parseHex(it.raw, h)) {
        log.warn(lineOf(g), "\"" + std::string(trim(it.raw).substr(0, 30)) + "\" is not a handle");
        h = 0;
      }
      it.i = static_cast<long long>(h);
      break;
    }
    default:
      break;
  }
  if (!ok) {
    log.error(it.line, "\"" + std::string(trim(it.raw).substr(0, 30)) + "\" is not a finite number (group " +
                           std::to_string(c) + ")");
    return false;
  }
  return true;
}

// Splits an object's groups into its own data (items), its extended data
// (xdata) and what the reader handles itself: the handle, the owner, the
// extension dictionary, the paper-space flag. Numbers are checked here.
bool Reader::prepare(const Rec& r, bool entity, Prepared& p, Log& log) const {
  p.items.clear();
  p.xdata.clear();
  p.xdict = p.owner = 0;
  p.paper = false;
  p.hasMarkers = false;
  const std::uint32_t b = r.begin, e = r.end;
  p.consumed.assign(e - b, 0);
  p.partner.assign(2 * (e - b), 0);
  pairPoints(r, p, log);
  bool inEntitySubclass = false, handleSeen = false, inXdata = false;
  int firstMarkerSeen = 0;
  for (std::uint32_t k = b; k < e; ++k) {
    if (p.consumed[k - b]) continue;
    const Raw& g = raw_[k];
    int c = g.code;
    if (!inXdata && c == 1001) inXdata = true;
    if (!inXdata) {
      if (!handleSeen && (c == 5 || (c == 105 && r.type == "DIMSTYLE"))) {
        handleSeen = true;
        continue;
      }
      if (c == 102) {
        std::string_view t = tval(g);
        if (!t.empty() && t[0] == '{') {
          bool xd = t == "{ACAD_XDICTIONARY";
          std::uint32_t m = k + 1;
          for (; m < e && raw_[m].code != 102; ++m)
            if (xd && raw_[m].code == 360) parseHex(tval(raw_[m]), p.xdict);
          k = m < e ? m : e - 1;
        }
        continue;
      }
      if (c == 330 && firstMarkerSeen == 0 && p.owner == 0) {
        parseHex(tval(g), p.owner);
        continue;
      }
      if (c == 100) {
        p.hasMarkers = true;
        ++firstMarkerSeen;
        inEntitySubclass = entity && tval(g) == "AcDbEntity";
      }
      if (entity && (inEntitySubclass || !p.hasMarkers)) {
        if (c == 67) {
          long long v = 0;
          parseInt(tval(g), v);
          p.paper = v != 0;
          continue;
        }
        if (c == 370 && inEntitySubclass) {
          long long w = 0;
          if (!parseInt(tval(g), w) || !isLineWeight(w)) {
            log.warn(lineOf(g), "line weight \"" + std::string(tval(g).substr(0, 20)) +
                                    "\" is not one of the standard ones; ignored");
            continue;
          }
        }
        // The layout's name follows from the block the entity goes to. The
        // picture a file gives of an entity is kept only for a kind kept
        // without a class: the host draws its own entities from their data,
        // and a picture would not follow their changes.
        if (c == 410) continue;
        if ((c == 92 || c == 160 || c == 310) && !(r.obj && AcDbProxyEntity::cast(r.obj))) continue;
        // Without subclass markers nothing tells where the common part ends:
        // the properties the host does not read are left out, as before.
        if (!inEntitySubclass && (c == 347 || c == 348 || c == 390 || c == 440 || c == 284 || c == 92 ||
                                  c == 160 || c == 310 || c == 380 || c == 430))
          continue;
      }
    }
    Item it;
    it.code = c;
    it.line = lineOf(g);
    it.raw = value(g);
    RbKind kind = groupKind(c);
    if (!readValue(k, b, p, kind, it, log)) return false;
    if ((kind == RbKind::kPoint && !isPointCode(c)) || isPointCode(c - 10) || isPointCode(c - 20)) {
      // A Y or Z without its X.
      log.warn(lineOf(g), "group " + std::to_string(c) + " without its X is ignored");
      continue;
    }
    (inXdata ? p.xdata : p.items).push_back(it);
  }
  // Without subclass markers the common entity properties go first, so
  // that the entity level reads them whatever their order.
  if (entity && !p.hasMarkers) {
    std::stable_partition(p.items.begin(), p.items.end(), [](const Item& it) {
      return it.code == 6 || it.code == 8 || it.code == 48 || it.code == 60 || it.code == 62 ||
             it.code == 370 || it.code == 420;
    });
  }
  if (entity && r.type == "LWPOLYLINE") fixCount(p, log, 90, 10);
  if (entity && r.type == "SPLINE") {
    fixCount(p, log, 72, 40);
    fixCount(p, log, 73, 10);
    fixCount(p, log, 74, 11);
  }
  return true;
}

resbuf* Reader::xdataChain(const std::vector<Item>& xdata, TextDecoder& text) const {
  InFiler f(db_, text, &Reader::resolve, self());
  f.reset(xdata.data(), xdata.size());
  resbuf* head = nullptr;
  resbuf** tail = &head;
  std::wstring handleText;
  try {
    for (const Item& it : xdata) {
      resbuf tmp{};
      f.toResbuf(it, &tmp);
      if (it.code == 1005) {
        // A handle of the file names the object it names here, whose handle
        // may differ; one of no object of the file names nothing ("0").
        std::uint64_t h = 0;
        AcDbObjectId id = parseHex(trim(it.raw), h) && h ? byHandle(h) : AcDbObjectId();
        std::string hex;
        appendHex(hex, id.isNull() ? 0 : id.handle().value());
        handleText.assign(hex.begin(), hex.end());
        tmp.resval.rstring = &handleText[0];
      }
      *tail = rbCopyChain(&tmp);
      if (*tail) tail = &(*tail)->rbnext;
    }
  } catch (...) {
    acutRelRb(head);
    throw;
  }
  return head;
}

void Reader::attachXdata(AcDbObject* obj, resbuf* head, std::uint32_t line) {
  // The chain is let go however this ends.
  struct Release {
    resbuf* chain;
    ~Release() { acutRelRb(chain); }
  } release{head};
  for (resbuf* rb = head; rb; rb = rb->rbnext) {
    if (rb->restype != 1001 || !rb->resval.rstring) continue;
    // Applications the file uses but does not register are registered.
    AcDbRegAppTable* t = nullptr;
    if (db_->getRegAppTable(t, AcDb::kForRead) == Acad::eOk) {
      bool has = t->has(rb->resval.rstring);
      t->close();
      if (!has && db_->getRegAppTable(t, AcDb::kForWrite) == Acad::eOk) {
        auto* app = new AcDbRegAppTableRecord();
        app->vxSetNameUnchecked(rb->resval.rstring);
        AcDbObjectId aid;
        if (t->vxAddChecked(aid, app, false) == Acad::eOk)
          app->close();
        else
          delete app;
        t->close();
      }
    }
  }
  if (obj->setXData(head) != Acad::eOk) warn(line, "extended data of the object is not kept");
}

void Reader::linkXdict(AcDbObject* obj, std::uint64_t xdict) {
  if (!xdict) return;
  AcDbObjectId xd = byHandle(xdict);
  if (Slot* s = lookupSlot(xd)) {
    AcDbObject::Access::setExtDict(obj, xd);
    AcDbObject::Access::setOwnerRaw(s->obj, obj->objectId());
  }
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
