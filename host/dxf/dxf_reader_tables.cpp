// The DXF reader, pass 4: the table records, one reading for each kind of
// record, and the blocks.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/cmcolor.h"
#include "base/utf8_internal.h"
#include "db/blockref.h"
#include "db/database.h"
#include "db/db_internal.h"
#include "db/dimension.h"
#include "db/symtab.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {
// Fills the table records and block definitions from the groups that prepare() puts in scratch_.
// fillTableRecord takes one record, picks the fill method by the record's class, and has
// keepGroups store the groups that method does not model, so scratch_ must not be prepared again
// before both are done. makeMissingRecords works on the raw groups instead, and adds the layers,
// linetypes and text styles that entities name but no table holds. When a drawing is inserted,
// fillBlocks gets its names through renamedOnInsert, which notes each change in renamedBlocks_;
// repointRenamedBlocks reads that map, so it has to run after the renaming and once the entities
// have ids.
DxfReport& mutableDxfReport();
namespace dxf {
namespace reader {
namespace {

AcGePoint3d pt3(const Item& it) { return AcGePoint3d(it.pt[0], it.pt[1], it.pt[2]); }
AcGeVector3d vec3(const Item& it) { return AcGeVector3d(it.pt[0], it.pt[1], it.pt[2]); }
// Degrees to radians: 90 gives kPi / 2.
double deg(double d) { return d * kPi / 180.0; }

}  // namespace

// The groups of the object being read that keep(code) picks, kept with it
// for the next save.
template <typename Keep>
void Reader::keepGroups(AcDbObject* obj, Keep keep) {
  resbuf* head = nullptr;
  // Points at the link to fill next, so each copy is appended in the file's order without walking
  // the chain.
  resbuf** tail = &head;
  InFiler f(db_, text_, &Reader::resolve, self());
  // Until setKeptGroups takes it, the chain belongs to this method; an exception on the way would
  // leak what is built so far.
  try {
    for (const Item& it : scratch_.items) {
      if (!keep(it.code)) continue;
      resbuf tmp{};
      f.toResbuf(it, &tmp);
      *tail = rbCopyChain(&tmp);
      // If no copy was made the tail stays put, and the next group goes into the same link.
      if (*tail) tail = &(*tail)->rbnext;
    }
  } catch (...) {
    acutRelRb(head);
    throw;
  }
  // Reached with a null head too, when keep picks nothing.
  setKeptGroups(db_, obj->objectId(), head);
}

// A layer: its color (negative when the layer is off), flags, line weight,
// plotting and linetype.
void Reader::fillLayer(AcDbLayerTableRecord* l) {
  // Collected first and applied after the loop, since the groups may come in any order. A layer
  // without a 70 group ends up thawed and unlocked, one without 62 or 420 gets color 7.
  int flags = 0;
  bool off = false, hasRgb = false;
  long long aci = 7, rgb = 0;
  for (const Item& it : scratch_.items) {
    switch (it.code) {
      case 70:
        flags = static_cast<int>(it.i);
        break;
      case 62:
        aci = it.i;
        break;
      case 420:
        hasRgb = true;
        rgb = it.i;
        break;
      case 290:
        l->setIsPlottable(it.i != 0);
        break;
      case 370:
        // Checked before the cast, so that no value outside the enum's set reaches the record; a
        // refused one leaves the line weight as it was.
        if (isLineWeight(it.i))
          l->setLineWeight(static_cast<AcDb::LineWeight>(it.i));
        else
          warn(it.line, "line weight " + std::to_string(it.i) + " is not one of the standard ones; ignored");
        break;
      case 6: {
        AcDbLinetypeTable* lt = nullptr;
        AcDbObjectId ltId;
        if (db_->getLinetypeTable(lt, AcDb::kForRead) == Acad::eOk) {
          if (lt->getAt(text(it.raw).c_str(), ltId) != Acad::eOk)
            warn(it.line, "linetype of the layer is not defined");
          lt->close();
        }
        // With a null id the layer keeps the linetype it already has.
        if (!ltId.isNull()) l->setLinetypeObjectId(ltId);
        break;
      }
      default:
        break;
    }
  }
  // The sign only says that the layer is off: -5 is color 5, off. This holds also when a 420 group
  // gives the color.
  if (aci < 0) {
    off = true;
    aci = -aci;
  }
  AcCmColor c;
  // A true color wins over the index, whichever came first. It is packed as red, green, blue from
  // the high byte down: 0x102030 gives 0x10, 0x20, 0x30, the casts cutting off the higher bits. An
  // index outside 1 to 255, such as 0 or 300, becomes 7.
  if (hasRgb)
    c.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
             static_cast<Adesk::UInt8>(rgb));
  else
    c.setColorIndex(static_cast<Adesk::UInt16>(aci >= 1 && aci <= 255 ? aci : 7));
  l->setColor(c);
  l->setIsOff(off);
  // Bit 1 is frozen and bit 4 locked, so 5 sets both.
  l->setIsFrozen((flags & 1) != 0);
  l->setIsLocked((flags & 4) != 0);
}

// A linetype: its comments, pattern length and dashes.
void Reader::fillLinetype(AcDbLinetypeTableRecord* t) {
  // Gathered before anything is set, because the record needs its number of dashes before a length
  // can be put at an index.
  std::vector<double> dashes;
  for (const Item& it : scratch_.items) {
    if (it.code == 3) t->setComments(text(it.raw).c_str());
    if (it.code == 40) t->setPatternLength(it.pt[0]);
    if (it.code == 49) dashes.push_back(it.pt[0]);
  }
  t->setNumDashes(static_cast<int>(dashes.size()));
  for (size_t i = 0; i < dashes.size(); ++i) t->setDashLengthAt(static_cast<int>(i), dashes[i]);
}

// A text style: its sizes, angle, flags and font files.
void Reader::fillTextStyle(AcDbTextStyleTableRecord* s) {
  for (const Item& it : scratch_.items) {
    switch (it.code) {
      case 70:
        // Only the vertical bit of 70 is taken here; fillTableRecord keeps the whole group for the
        // save.
        s->setIsVertical((it.i & 4) != 0);
        break;
      case 40:
        s->setTextSize(it.pt[0]);
        break;
      case 41:
        s->setXScale(it.pt[0]);
        break;
      case 50:
        s->setObliquingAngle(deg(it.pt[0]));
        break;
      case 71:
        s->setFlagBits(static_cast<Adesk::UInt8>(it.i));
        break;
      case 42:
        s->setPriorSize(it.pt[0]);
        break;
      case 3:
        s->setFileName(text(it.raw).c_str());
        break;
      case 4:
        s->setBigFontFileName(text(it.raw).c_str());
        break;
      default:
        break;
    }
  }
}

// A view or a viewport: the same properties under different group codes.
void Reader::fillView(AcDbAbstractViewTableRecord* v) {
  // Decides what a code means: 12 is the center of a viewport but the target of a view, and 41 is
  // a ratio for the one and a width for the other. Codes that do not apply to the kind at hand are
  // passed over.
  bool vport = AcDbViewportTableRecord::cast(v) != nullptr;
  double aspect = 1.0;
  bool hasAspect = false;
  for (const Item& it : scratch_.items) {
    switch (it.code) {
      case 40:
        v->setHeight(it.pt[0]);
        break;
      case 41:
        if (vport) {
          aspect = it.pt[0];
          hasAspect = true;
        } else {
          v->setWidth(it.pt[0]);
        }
        break;
      case 10:
        if (!vport) v->setCenterPoint(AcGePoint2d(it.pt[0], it.pt[1]));
        break;
      case 12:
        if (vport)
          v->setCenterPoint(AcGePoint2d(it.pt[0], it.pt[1]));
        else
          v->setTarget(pt3(it));
        break;
      case 11:
        if (!vport) v->setViewDirection(vec3(it));
        break;
      case 16:
        if (vport) v->setViewDirection(vec3(it));
        break;
      case 17:
        if (vport) v->setTarget(pt3(it));
        break;
      case 42:
        v->setLensLength(it.pt[0]);
        break;
      case 43:
        v->setFrontClipDistance(it.pt[0]);
        break;
      case 44:
        v->setBackClipDistance(it.pt[0]);
        break;
      case 50:
        if (!vport) v->setViewTwist(deg(it.pt[0]));
        break;
      case 51:
        if (vport) v->setViewTwist(deg(it.pt[0]));
        break;
      case 71:
        v->setPerspectiveEnabled((it.i & 1) != 0);
        v->setFrontClipEnabled((it.i & 2) != 0);
        v->setBackClipEnabled((it.i & 4) != 0);
        // The bit has the opposite sense: clear means that the front clip is at the eye. A value
        // of 3 thus turns on perspective and front clipping, with the clip at the eye.
        v->setFrontClipAtEye((it.i & 16) == 0);
        break;
      case 70:
        // The cast gives null for a viewport, whose 70 group is therefore not read.
        if (auto* view = AcDbViewTableRecord::cast(v)) view->setIsPaperspaceView((it.i & 1) != 0);
        break;
      default:
        break;
    }
  }
  // Left to the end because the height (40) may follow the ratio (41). Height 10 and ratio 1.5
  // give width 15; without a ratio the width is not touched.
  if (vport && hasAspect) v->setWidth(v->height() * aspect);
}

// A UCS: its origin and axes.
void Reader::fillUcs(AcDbUCSTableRecord* u) {
  for (const Item& it : scratch_.items) {
    if (it.code == 10) u->setOrigin(pt3(it));
    if (it.code == 11) u->setXAxis(vec3(it));
    if (it.code == 12) u->setYAxis(vec3(it));
  }
}
void Reader::fillTableRecord(Rec& r) {
  AcDbObject* obj = r.obj;
  bool opened = false;
  // Either the record is still open in r.obj, or it is one that exists already and is opened by
  // its id here. With neither there is nothing to fill.
  if (!obj) {
    if (!r.existing || acdbOpenAcDbObject(obj, r.id, AcDb::kForWrite) != Acad::eOk) return;
    opened = true;
  }
  if (!prepare(r, false, scratch_, log_)) {
    if (opened) obj->close();
    return;
  }
  // Each kind reads what the host models; the rest of the record's groups
  // (and its flags, which the save merges with the modelled ones) are kept
  // in order for the next save. A DIMSTYLE is kept whole.
  auto keepAllBut = [&](std::initializer_list<int> read) {
    // The copied initializer_list still refers to the caller's array, which lives only until the
    // keepAllBut call ends, so keepGroups may use this lambda but must not store it. Subclass
    // markers (100) and the name (2) are dropped for every kind.
    keepGroups(obj, [read](int code) {
      if (code == 100 || code == 2) return false;
      for (int c : read)
        if (c == code) return false;
      return true;
    });
  };
  if (auto* l = AcDbLayerTableRecord::cast(obj)) {
    fillLayer(l);
    // 70 is read by fillLayer but not listed, so it stays among the kept groups. A code added to a
    // fill method usually belongs in its list as well, or the value is held twice.
    keepAllBut({62, 420, 290, 370, 6});
  } else if (auto* t = AcDbLinetypeTableRecord::cast(obj)) {
    fillLinetype(t);
    // The dashes stay among the kept groups with their shapes and texts;
    // the save writes them back while the record's dashes are as read.
    keepAllBut({3, 72, 73, 40});
  } else if (auto* s = AcDbTextStyleTableRecord::cast(obj)) {
    fillTextStyle(s);
    keepAllBut({40, 41, 50, 71, 42, 3, 4});
  } else if (auto* vp = AcDbViewportTableRecord::cast(obj)) {
    // Must be tried before the abstract view below, whose cast matches a viewport too and would
    // drop the wrong codes.
    fillView(vp);
    // 10, 11 and 50 are not listed, as fillView ignores them for a viewport; they survive only as
    // kept groups.
    keepAllBut({12, 16, 17, 40, 41, 42, 43, 44, 51, 71});
  } else if (auto* v = AcDbAbstractViewTableRecord::cast(obj)) {
    fillView(v);
    keepAllBut({40, 10, 41, 11, 12, 42, 43, 44, 50, 71});
  } else if (auto* u = AcDbUCSTableRecord::cast(obj)) {
    fillUcs(u);
    keepAllBut({10, 11, 12});
  } else if (AcDbBlockTableRecord::cast(obj)) {
    keepAllBut({});
  } else {
    // Registered applications, dimension styles.
    keepAllBut({});
  }
  applyXdata(obj, recLine(r));
  linkXdict(obj, scratch_.xdict);
  if (opened) obj->close();
  // obj is a copy of the pointer, so r.obj is still null when the record was opened here: just one
  // of the two closes runs. Clearing it stops later code from using a closed object.
  if (r.obj) {
    r.obj->close();
    r.obj = nullptr;
  }
}

// Layers, linetypes and text styles that entities name and the tables
// lack are made, as the drawing would hold them, with a warning at the
// first entity that names each.
void Reader::makeMissingRecords() {
  struct Kind {
    AcDbObjectId table;
    const char* what;
    // Views into the file's raw text, which must outlive this set.
    std::unordered_set<std::string_view> seen;
  };
  Kind kinds[3] = {{db_->layerTableId(), "layer", {}},
                   {db_->linetypeTableId(), "linetype", {}},
                   {db_->textStyleTableId(), "text style", {}}};
  auto need = [&](Kind& k, std::string_view raw, std::uint32_t line) {
    // Noted before the lookup, so a spelling is tried once even if making its record fails, and is
    // warned about once.
    if (raw.empty() || !k.seen.insert(raw).second) return;
    std::wstring name = text(raw);
    if (name.empty() || !findRecordByName(db_, k.table, name.c_str()).isNull()) return;
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, k.table, AcDb::kForWrite) != Acad::eOk) return;
    // The table itself says which class its records have, which lets one path serve all three
    // kinds.
    AcRxObject* made = t->recordClass()->create();
    auto* rec = AcDbSymbolTableRecord::cast(made);
    AcDbObjectId id;
    if (rec) rec->vxSetNameUnchecked(name.c_str());
    // The table has the record only if the add succeeds; otherwise it is still owned here and is
    // deleted.
    if (!rec || t->vxAddChecked(id, rec, true) != Acad::eOk) {
      delete made;
    } else {
      rec->close();
      std::string shown = "\"" + utf8::encode(name) + "\"";
      mutableDxfReport().madeRecords.push_back(std::string(k.what) + " " + shown);
      warn(line, std::string(k.what) + " " + shown + " is not defined; it is made");
    }
    t->close();
  };
  for (const Rec& r : recs_) {
    if ((r.kind != kEntity && r.kind != kSubEntity) || r.skip) continue;
    bool texts = r.type == "TEXT" || r.type == "MTEXT" || r.type == "ATTRIB" || r.type == "ATTDEF";
    // Counts the 100 groups. At the second one a line or circle is done, while a text goes on,
    // since its style (7) may come later; linetypes (6) are no longer taken there. A record
    // without markers is read to its end.
    int markers = 0;
    for (std::uint32_t k = r.begin; k < r.end; ++k) {
      const Raw& g = raw_[k];
      if (g.code == 100 && ++markers > 1 && !texts) break;  // past the common properties
      if (g.code == 8)
        need(kinds[0], tval(g), lineOf(k));
      else if (g.code == 6 && markers <= 1)
        need(kinds[1], tval(g), lineOf(k));
      else if (g.code == 7 && texts)
        need(kinds[2], tval(g), lineOf(k));
    }
  }
}

// Gives the name under which a block of the file goes into the drawing. Only names starting with
// "*" can change, and only during an insert; other blocks keep theirs even if the drawing has the
// same name.
std::wstring Reader::renamedOnInsert(AcDbSymbolTable* blocks, const std::wstring& name) {
  if (!insert_ || name.size() < 2 || name[0] != L'*') return name;
  const std::wstring key = fold(name);
  // A name asked for again must get the same answer, not another number.
  auto done = renamedBlocks_.find(key);
  if (done != renamedBlocks_.end()) return done->second;
  // The first 12 characters are compared, the length of "*Paper_Space", so "*Paper_Space0" keeps
  // its name too.
  if (key == fold(ACDB_MODEL_SPACE) || key.compare(0, 12, fold(ACDB_PAPER_SPACE)) == 0) return name;
  AcDbObjectId have;
  // No clash if the name is free, or if its record was made by this same read.
  if (blocks->getAt(name.c_str(), have) != Acad::eOk || newBlocks_.count(have)) return name;
  // "*D12" becomes "*D" and the first free number.
  size_t stem = 1;
  while (stem < name.size() && !(name[stem] >= L'0' && name[stem] <= L'9')) ++stem;
  std::wstring fresh;
  // With "*D1" and "*D2" in the drawing, a clashing "*D12" becomes "*D3". The caller has to add
  // the record before asking for another name, or the same number is found again.
  for (unsigned n = 1;; ++n) {
    fresh = name.substr(0, stem) + std::to_wstring(n);
    if (!blocks->has(fresh.c_str())) break;
  }
  renamedBlocks_[key] = fresh;
  return fresh;
}

// Dimensions and block references of the inserted drawing that name a
// renamed block take it.
void Reader::repointRenamedBlocks() {
  for (const Rec& r : recs_) {
    if (r.kind != kEntity || r.skip || r.id.isNull() || (r.type != "DIMENSION" && r.type != "INSERT"))
      continue;
    std::wstring name;
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 2) {
        name = text(value(raw_[k]));
        break;
      }
    // Blocks that kept their name are not in the map, so their references stay as they are.
    auto it = renamedBlocks_.find(fold(name));
    if (it == renamedBlocks_.end()) continue;
    AcDbObjectId block = findRecordByName(db_, db_->blockTableId(), it->second.c_str());
    AcDbEntity* ent = nullptr;
    if (block.isNull() || acdbOpenObject(ent, r.id, AcDb::kForWrite) != Acad::eOk) continue;
    // At most one of the two casts matches; the other gives null.
    if (auto* dim = AcDbDimension::cast(ent)) dim->setDimBlockId(block);
    if (auto* ref = AcDbBlockReference::cast(ent)) ref->setBlockTableRecord(block);
    ent->close();
  }
}

void Reader::fillBlocks() {
  AcDbBlockTable* bt = nullptr;
  if (db_->getBlockTable(bt, AcDb::kForWrite) != Acad::eOk) return;
  for (BlockDef& def : blocks_) {
    Rec& r = recs_[static_cast<size_t>(def.rec)];
    if (r.skip) continue;
    AcDbObjectId id;
    const std::wstring name = renamedOnInsert(bt, def.name);
    // Looked up by the new name, so a renamed block does not land in the drawing's own block of
    // the old name.
    if (bt->getAt(name.c_str(), id) != Acad::eOk) {
      // A block without its record (R12, or a record missing): made here.
      auto* rec = new AcDbBlockTableRecord();
      rec->vxSetNameUnchecked(name.c_str());
      if (bt->vxAddChecked(id, rec, false) != Acad::eOk) {
        delete rec;
        r.skip = true;
        continue;
      }
      // Closed so that it can be opened again by id below, and noted as new so that the insert
      // test does not take it for a block of the drawing.
      rec->close();
      newBlocks_.insert(id);
    }
    def.record = id;
    // On an insert the drawing's own definition wins: the file's is not read into it, but
    // def.record already points to it.
    if (insert_ && !newBlocks_.count(id)) {
      def.keepExisting = true;
      continue;
    }
    // Leaves the loop rather than the method, so that the block table is still closed.
    if (!prepare(r, true, scratch_, log_)) break;
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForWrite) == Acad::eOk) {
      for (const Item& it : scratch_.items) {
        if (it.code == 10) rec->setOrigin(AcGePoint3d(it.pt[0], it.pt[1], it.pt[2]));
        if (it.code == 4) {
          std::wstring w;
          text_.decode(it.raw, w);
          rec->setComments(w.c_str());
        }
      }
      rec->close();
    }
  }
  bt->close();
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
