// The DXF reader, pass 4: the objects (dictionaries, xrecords, groups,
// draw-order tables and those of modules), then the header variables.
#include <algorithm>
#include <memory>
#include <vector>

#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/group.h"
#include "db/layout.h"
#include "db/symtab.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

// A dictionary: its entries, each a key and the object it names.
void Reader::fillDictionary(AcDbDictionary* d, const Rec& r) {
  std::wstring key;
  // Follows the latest name read, so a warning about an entry points at the line of its name and
  // not at that of its handle.
  std::uint32_t keyLine = recLine(r);
  for (const Item& it : scratch_.items) {
    if (it.code == 3) {
      text_.decode(it.raw, key);
      keyLine = it.line;
    } else if ((it.code == 350 || it.code == 360) && !key.empty()) {
      // The name (code 3) comes before the handle (350 or 360); a handle with no name pending is
      // passed over.
      std::uint64_t h = static_cast<std::uint64_t>(it.i);
      AcDbObjectId e = byHandle(h);
      Slot* s = lookupSlot(e);
      if (!s) {
        // Entries of objects skipped (and warned about) go quietly.
        if (recOf(h) < 0) warn(keyLine, "dictionary entry refers to an object that does not exist; dropped");
      } else if (s->obj->ownerId() != d->objectId()) {
        // An object that already has this dictionary as its owner does not get here; setAt is for
        // those whose owner is still another or none.
        AcDbObjectId got;
        if (d->setAt(key.c_str(), s->obj, got) != Acad::eOk) warn(keyLine, "dictionary entry is not kept");
      }
      // A name serves one handle: a second handle in a row finds the key empty and is ignored.
      key.clear();
    } else if (it.code == 340) {
      // Code 340 names the default entry, which a plain dictionary has no place for. The default
      // is set only when its handle leads to an object.
      if (auto* w = AcDbDictionaryWithDefault::cast(d)) {
        AcDbObjectId def = byHandle(static_cast<std::uint64_t>(it.i));
        if (lookupSlot(def)) w->setDefaultId(def);
      }
    }
  }
}

// An xrecord: its groups as they stand, but for the markers.
void Reader::fillXrecord(AcDbXrecord* x, InFiler& f) {
  resbuf* head = nullptr;
  // Points at the link to fill next, at first head itself, so the first group needs no case of its
  // own. While tail still equals &head, the chain is empty.
  resbuf** tail = &head;
  for (const Item& it : scratch_.items) {
    // Code 100 is dropped wherever it stands, 280 only while the chain is empty. Groups 100, 280,
    // 70, 280 thus give a chain of 70 and the last 280.
    if (it.code == 100 || it.code == 280) {
      if (it.code == 100 || tail == &head) continue;
    }
    resbuf tmp{};
    f.toResbuf(it, &tmp);
    *tail = rbCopyChain(&tmp);
    // Where the copy gave nothing, tail stays put and the next group takes that link.
    if (*tail) tail = &(*tail)->rbnext;
  }
  x->setFromRbChain(head);
  // The chain built here stays this method's to free, after setFromRbChain has read it.
  acutRelRb(head);
}

// A group: its description, flags and members.
void Reader::fillGroup(AcDbGroup* g) {
  for (const Item& it : scratch_.items) {
    if (it.code == 300) {
      std::wstring w;
      text_.decode(it.raw, w);
      g->setDescription(w.c_str());
    } else if (it.code == 70) {
      if (it.i) g->setAnonymous();
    } else if (it.code == 71) {
      g->setSelectable(it.i != 0);
    } else if (it.code == 340) {
      // A member that cannot be found or appended costs a warning; the members after it are still
      // read.
      AcDbObjectId m = byHandle(static_cast<std::uint64_t>(it.i));
      if (m.isNull() || g->append(m) != Acad::eOk)
        warn(it.line, "group member is not an entity of the drawing");
    }
  }
}

// A draw-order table: its block and its entities in the order of their
// sort handles.
void Reader::fillSortents(AcDbSortentsTable* s, const Rec& r) {
  struct Pair {
    std::uint64_t sort;
    AcDbObjectId ent;
  };
  std::vector<Pair> pairs;
  // Each entity (331) waits here for the sort handle (5) that follows it; a 5 with no entity
  // waiting is ignored.
  AcDbObjectId pending;
  bool havePending = false;
  for (const Item& it : scratch_.items) {
    if (it.code == 330) s->setBlockId(byHandle(static_cast<std::uint64_t>(it.i)));
    if (it.code == 331) {
      pending = byHandle(static_cast<std::uint64_t>(it.i));
      havePending = true;
    }
    if (it.code == 5 && havePending) {
      std::uint64_t h = 0;
      parseHex(it.raw, h);
      if (!pending.isNull()) pairs.push_back({h, pending});
      havePending = false;
    }
  }
  // Entities with sort handles A:30, B:10, C:20 come out as B, C, A. The sort is stable, so equal
  // sort handles keep the order of the file.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.sort < b.sort; });
  AcDbObjectIdArray ids;
  // An entity listed twice keeps the place of its lowest sort handle.
  for (const Pair& p : pairs)
    if (!ids.contains(p.ent)) ids.append(p.ent);
  if (!ids.isEmpty() && s->setRelativeDrawOrder(ids) != Acad::eOk)
    warn(recLine(r), "draw order names entities of another block; it is not kept");
}

// Fills the objects placed earlier, in file order. Each prepare loads one record into scratch_,
// which the fill methods, the filer and the dictionary link all read, so one object must be
// finished before the next is prepared.
void Reader::fillObjects() {
  InFiler f(db_, text_, &Reader::resolve, this);
  for (size_t i = 0; i < recs_.size() && !failed_; ++i) {
    Rec& r = recs_[i];
    if (r.kind != kObject || r.skip) continue;
    // An insert leaves the objects of the drawing read into as they are.
    if (insert_ && r.existing) continue;
    AcDbObject* obj = r.obj;
    bool opened = false;
    if (!obj) {
      // A record that stands for an object the database already had, such as the named objects
      // dictionary, carries an id but no pointer. It is opened here, and must be closed on every
      // way out of this pass.
      if (!r.existing || acdbOpenAcDbObject(obj, r.id, AcDb::kForWrite) != Acad::eOk) continue;
      opened = true;
    }
    // A failed prepare ends the whole pass, not just this object.
    if (!prepare(r, false, scratch_, log_)) {
      if (opened) obj->close();
      break;
    }
    f.reset(scratch_.items.data(), scratch_.items.size());
    // A dictionary with a default is a dictionary too and takes this branch; fillDictionary casts
    // again to find its default.
    if (auto* d = AcDbDictionary::cast(obj)) {
      fillDictionary(d, r);
    } else if (auto* x = AcDbXrecord::cast(obj)) {
      fillXrecord(x, f);
    } else if (auto* g = AcDbGroup::cast(obj)) {
      fillGroup(g);
    } else if (auto* s = AcDbSortentsTable::cast(obj)) {
      fillSortents(s, r);
    } else {
      // Classes without a fill method here read their own groups through the filer. After a
      // partial read the object is kept, and its xdata and extension dictionary still follow.
      Acad::ErrorStatus es = obj->dxfInFields(&f);
      if (es != Acad::eOk)
        warn(recLine(r), std::string(r.type.substr(0, 60)) + ": its data did not read fully");
    }
    applyXdata(obj, recLine(r));
    linkXdict(obj, scratch_.xdict);
    if (opened) obj->close();
  }
}

// The layouts the file keeps: model space and paper space each get one
// when the file's layout dictionary lacks it.
void Reader::completeLayouts() {
  // Closes what it holds on every path, memory that runs out included.
  struct Held {
    AcDbObject* obj = nullptr;
    ~Held() {
      if (obj) obj->close();
    }
  };
  AcDbObjectId dictId;
  {
    // The inner scope closes the named objects dictionary before the layout dictionary is opened
    // for write.
    Held nod;
    if (acdbOpenAcDbObject(nod.obj, db_->namedObjectsDictionaryId(), AcDb::kForRead) != Acad::eOk) return;
    static_cast<AcDbDictionary*>(nod.obj)->getAt(L"ACAD_LAYOUT", dictId);
  }
  // Keeps the layout dictionary open until the method returns, as add below still looks up and
  // sets names in it.
  Held held;
  AcDbDictionary* dict = nullptr;
  if (dictId.isNull() || acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) return;
  held.obj = dict;
  AcDbObjectId model, paper;
  {
    Held table;
    AcDbBlockTable* bt = nullptr;
    if (db_->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
      table.obj = bt;
      bt->getAt(ACDB_MODEL_SPACE, model);
      bt->getAt(ACDB_PAPER_SPACE, paper);
    }
  }
  // With no paper space block there is nothing to lay out, so paper counts as served from the
  // start.
  bool haveModel = false, havePaper = paper.isNull();
  int lastTab = 0;
  {
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; !it->done(); it->next()) {
      Held layout;
      AcDbLayout* l = nullptr;
      if (acdbOpenObject(l, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      layout.obj = l;
      AcDbObjectId block = l->getBlockTableRecordId();
      // Layouts are matched by the block they show, not by name, so a renamed layout still counts
      // for its space.
      haveModel = haveModel || block == model;
      havePaper = havePaper || block == paper;
      lastTab = std::max(lastTab, l->getTabOrder());
    }
  }
  auto add = [&](AcDbObjectId block, const ACHAR* base, int tab) {
    std::wstring name = base;
    // If Layout1 is taken the name becomes "Layout1 (2)", then "Layout1 (3)", until one is free.
    for (int n = 2; dict->has(name.c_str()); ++n)
      name = std::wstring(base) + L" (" + std::to_wstring(n) + L")";
    std::unique_ptr<AcDbLayout> l(new AcDbLayout());
    l->setLayoutName(name.c_str());
    l->setTabOrder(tab);
    l->setBlockTableRecordId(block);
    AcDbObjectId id;
    // Once setAt succeeds the database owns the layout, so it is released and closed; on failure
    // the unique_ptr deletes it.
    if (dict->setAt(name.c_str(), l.get(), id) == Acad::eOk) l.release()->close();
  };
  if (!haveModel) add(model, L"Model", 0);
  // Goes after the last tab found: with tabs 0, 1 and 3 the new layout gets 4, and with no layouts
  // it gets 1.
  if (!havePaper) add(paper, L"Layout1", lastTab + 1);
}

// Reads the header as pairs: a group of code 9 names a variable and the groups after it hold its
// value. Layers, linetypes, styles and the UCS are looked up by name, so their table records must
// be in place before this runs.
void Reader::applyHeader() {
  auto record = [&](AcDbObjectId tableId, const std::wstring& name) {
    AcDbObjectId id;
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, tableId, AcDb::kForRead) == Acad::eOk) {
      t->getAt(name.c_str(), id);
      t->close();
    }
    // A null id means the table did not open or lacks the name; the callers then leave the current
    // setting alone.
    return id;
  };
  for (std::uint32_t k = headerBegin_; k + 1 < headerEnd_; ++k) {
    if (raw_[k].code != 9) continue;
    std::string_view var = tval(raw_[k]);
    const Raw& v = raw_[k + 1];
    double d = 0, y = 0, z = 0;
    long long i = 0;
    // Both readings are tried on every value, and the numeric branches test the flag, so text that
    // does not parse changes no setting.
    bool num = parseDouble(value(v), d);
    bool isInt = parseInt(value(v), i);
    auto point = [&]() {
      y = z = 0;
      // The codes of y and z lie 10 and 20 above that of x: x in 10 expects y in 20 and z in 30. A
      // coordinate whose group is not there stays 0.
      if (k + 2 < headerEnd_ && raw_[k + 2].code == v.code + 10) parseDouble(value(raw_[k + 2]), y);
      if (k + 3 < headerEnd_ && raw_[k + 3].code == v.code + 20) parseDouble(value(raw_[k + 3]), z);
    };
    if (var == "$INSBASE" && num) {
      point();
      db_->setInsbase(AcGePoint3d(d, y, z));
    } else if (var == "$CLAYER") {
      AcDbObjectId id = record(db_->layerTableId(), text(value(v)));
      if (!id.isNull()) db_->setClayer(id);
    } else if (var == "$CELTYPE") {
      AcDbObjectId id = record(db_->linetypeTableId(), text(value(v)));
      if (!id.isNull()) db_->setCeltype(id);
    } else if (var == "$TEXTSTYLE") {
      AcDbObjectId id = record(db_->textStyleTableId(), text(value(v)));
      if (!id.isNull()) db_->setTextstyle(id);
    } else if (var == "$CELTSCALE" && num) {
      db_->setCeltscale(d);
    } else if (var == "$LTSCALE" && num) {
      db_->setLtscale(d);
    } else if (var == "$CELWEIGHT" && isInt) {
      db_->setCelweight(static_cast<AcDb::LineWeight>(i));
    } else if (var == "$TEXTSIZE" && num) {
      db_->setTextsize(d);
    } else if (var == "$PDMODE" && isInt) {
      db_->setPdmode(static_cast<int>(i));
    } else if (var == "$PDSIZE" && num) {
      db_->setPdsize(d);
    } else if (var == "$TILEMODE" && isInt) {
      db_->setTilemode(i != 0);
    }
  }
  // The UCS: origin and axes together, then its name.
  AcGePoint3d org = db_->ucsorg();
  // Starting from the current UCS lets a header that gives only some of the three parts keep the
  // rest.
  AcGeVector3d xd = db_->ucsxdir(), yd = db_->ucsydir();
  bool ucs = false;
  std::wstring ucsName;
  // A second walk, because the three parts are separate variables that setUcs needs together. The
  // bound leaves room for the three values read after each name.
  for (std::uint32_t k = headerBegin_; k + 3 < headerEnd_; ++k) {
    if (raw_[k].code != 9) continue;
    std::string_view var = tval(raw_[k]);
    double p[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) parseDouble(value(raw_[k + 1 + static_cast<std::uint32_t>(a)]), p[a]);
    if (var == "$UCSORG") org.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSXDIR") xd.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSYDIR") yd.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSNAME") ucsName = text(value(raw_[k + 1]));
  }
  if (ucs && db_->setUcs(org, xd, yd) != Acad::eOk)
    warn(0, "the drawing's UCS is not valid; the world UCS is kept");
  if (!ucsName.empty()) {
    AcDbObjectId id = record(db_->UCSTableId(), ucsName);
    if (!id.isNull()) db_->setUcsname(id);
  }
  // A seed below a handle in use is raised past it.
  if (fileSeed_ > db_->handseed().value() && fileSeed_ < (1ull << 48))
    db_->setHandseed(AcDbHandle(fileSeed_));
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
