// The DXF reader, pass 3: every object made and given its place, in
// ascending handle order so that the file's handles are kept where free.
#include <algorithm>
#include <cwchar>
#include <unordered_set>
#include <vector>

#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/group.h"
#include "db/proxy.h"
#include "db/symtab.h"
#include "dxf/dxf_reader_internal.h"
#include "rx/rxdict.h"

namespace vxhost {
DxfReport& mutableDxfReport();
namespace dxf {
namespace reader {

// The next object added gets the handle of r; one of no handle of its own
// (not valid or used twice in the file) gets one above every handle.
void Reader::nextHandle(const Rec& r) {
  if (keepHandles_) setNextHandle(db_, r.handle ? r.handle : top_);
}

void Reader::checkHandle(const Rec& r) {
  if (!keepHandles_) return;
  std::uint64_t got = r.id.handle().value();
  top_ = std::max(top_, got + 1);
  if (r.handle && got != r.handle) {
    std::string had, now;
    appendHex(had, r.handle);
    appendHex(now, got);
    warn(recLine(r), "handle " + had + " is taken; the object gets handle " + now);
  }
}

// The records of the drawing read into that stand for the file's records
// of the same names take the file's handles; whatever the drawing holds
// under another handle of the file moves above the file's handles.
void Reader::takeFileHandles(std::unordered_set<AcDbObjectId>& mappedRecords,
                             AcDbSymbolTable* const* tables) {
  std::unordered_map<std::uint64_t, AcDbObjectId> standing;
  std::uint64_t maxFile = 0;
  for (Rec& r : recs_) {
    maxFile = std::max(maxFile, std::max(r.handle, r.tailHandle));
    if (r.skip) continue;
    if (r.kind == kTableHead && !r.existing) {
      r.existing = true;
      r.id = tableId(r.table);
    }
    if (r.kind == kTableRecord && !r.existing && tables[r.table])
      placeTableRecord(r, tables[r.table], mappedRecords, true);
    if (r.existing && r.handle && !r.id.isNull()) standing.emplace(r.handle, r.id);
  }
  const std::uint64_t kLimit = 1ull << 62;
  top_ = std::max(maxFile + 1, largestHandle(db_) + 1);
  if (fileSeed_ < kLimit) top_ = std::max(top_, fileSeed_);
  if (top_ >= kLimit) {
    keepHandles_ = false;
    warn(0, "the file's handles are too large to keep; objects get new handles");
    return;
  }
  if (fileSeed_ && fileSeed_ <= maxFile)
    warn(0, "the handle seed of the file lies below its handles; it is moved above them");
  auto moveAside = [&](std::uint64_t h) {
    AcDbObjectId holder;
    if (!h || db_->getAcDbObjectId(holder, false, AcDbHandle(h)) != Acad::eOk) return;
    auto want = standing.find(h);
    if (want != standing.end() && want->second == holder) return;
    changeHandle(db_, holder, top_++);
  };
  for (const Rec& r : recs_) {
    moveAside(r.handle);
    moveAside(r.tailHandle);
  }
  for (const auto& s : standing) changeHandle(db_, s.second, s.first);
}

AcRxClass* Reader::classFor(std::string_view dxfName) {
  auto cached = classByType_.find(dxfName);
  if (cached != classByType_.end()) return cached->second;
  AcRxClass* cls = lookUpClass(dxfName);
  classByType_.emplace(dxfName, cls);
  return cls;
}

AcRxClass* Reader::lookUpClass(std::string_view dxfName) {
  std::wstring name = text(dxfName);
  auto it = classes_.find(name);
  if (it != classes_.end()) return it->second;
  auto fc = fileClasses_.find(name);
  if (fc != fileClasses_.end()) {
    AcRxDictionary* dict = acrxClassDictionary;
    if (auto* cls = dict ? AcRxClass::cast(dict->at(fc->second.c_str())) : nullptr) return cls;
  }
  return nullptr;
}

// The class of a DIMENSION: its kind's subclass marker, or else the kind in
// the low bits of its flags (null for a kind the host has no class for).
const wchar_t* Reader::dimensionClassName(const Rec& r) const {
  static const char* const kMarkers[] = {"AcDbRotatedDimension",      "AcDbAlignedDimension",
                                         "AcDb2LineAngularDimension", "AcDbDiametricDimension",
                                         "AcDbRadialDimension",       "AcDb3PointAngularDimension",
                                         "AcDbOrdinateDimension"};
  static const wchar_t* const kClasses[] = {L"AcDbRotatedDimension",      L"AcDbAlignedDimension",
                                            L"AcDb2LineAngularDimension", L"AcDbDiametricDimension",
                                            L"AcDbRadialDimension",       L"AcDb3PointAngularDimension",
                                            L"AcDbOrdinateDimension"};
  long long flags = 0;
  int marked = -1;
  for (std::uint32_t k = r.begin; k < r.end; ++k) {
    if (raw_[k].code == 70) parseInt(tval(raw_[k]), flags);
    if (raw_[k].code != 100) continue;
    std::string_view m = tval(raw_[k]);
    for (int i = 0; i < 7; ++i)
      // The rotated kind's marker follows the aligned one's.
      if (m == kMarkers[i] && (marked < 0 || i == 0)) marked = i;
  }
  int kind = marked >= 0 ? marked : static_cast<int>(flags & 7);
  return kind < 7 ? kClasses[kind] : nullptr;
}

AcDbObject* Reader::createObject(Rec& r) {
  if (r.kind == kObject) {
    if (r.type == "ACDBDICTIONARYWDFLT") return new AcDbDictionaryWithDefault();
    if (r.type == "DICTIONARY") return new AcDbDictionary();
    if (r.type == "XRECORD") return new AcDbXrecord();
    if (r.type == "GROUP") return new AcDbGroup();
    if (r.type == "SORTENTSTABLE") return new AcDbSortentsTable();
  }
  AcRxClass* cls = classFor(r.type);
  // POLYLINE, VERTEX and INSERT name more than one class: the flags, the
  // markers and the owner tell which.
  auto named = [](const wchar_t* name) {
    AcRxDictionary* dict = acrxClassDictionary;
    return dict ? AcRxClass::cast(dict->at(name)) : nullptr;
  };
  if (r.type == "POLYLINE") {
    long long flags = 0;
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 70) parseInt(tval(raw_[k]), flags);
    cls = named((flags & 64)   ? L"AcDbPolyFaceMesh"
                : (flags & 16) ? L"AcDbPolygonMesh"
                : (flags & 8)  ? L"AcDb3dPolyline"
                               : L"AcDb2dPolyline");
  } else if (r.type == "INSERT") {
    // A multiple insert: its own marker, or a grid of more than one copy.
    bool grid = false;
    for (std::uint32_t k = r.begin; k < r.end && !grid; ++k) {
      long long n = 0;
      if (raw_[k].code == 100)
        grid = tval(raw_[k]) == "AcDbMInsertBlock";
      else if ((raw_[k].code == 70 || raw_[k].code == 71) && parseInt(tval(raw_[k]), n))
        grid = n > 1;
    }
    cls = named(grid ? L"AcDbMInsertBlock" : L"AcDbBlockReference");
  } else if (r.type == "DIMENSION") {
    const wchar_t* kind = dimensionClassName(r);
    cls = kind ? named(kind) : nullptr;
  } else if (r.type == "VERTEX" && r.parent >= 0) {
    const Rec& owner = recs_[static_cast<size_t>(r.parent)];
    const wchar_t* ownerClass = owner.obj ? owner.obj->isA()->name() : L"";
    long long flags = 0;
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 70) parseInt(tval(raw_[k]), flags);
    const wchar_t* vertexClass = L"AcDb2dVertex";
    if (std::wcscmp(ownerClass, L"AcDb3dPolyline") == 0)
      vertexClass = L"AcDb3dPolylineVertex";
    else if (std::wcscmp(ownerClass, L"AcDbPolygonMesh") == 0)
      vertexClass = L"AcDbPolygonMeshVertex";
    else if (std::wcscmp(ownerClass, L"AcDbPolyFaceMesh") == 0)
      vertexClass = (flags & 128) && !(flags & 64) ? L"AcDbFaceRecord" : L"AcDbPolyFaceMeshVertex";
    cls = named(vertexClass);
  }
  AcRxObject* made = cls ? cls->create() : nullptr;
  auto* obj = dynamic_cast<AcDbObject*>(made);
  bool entityWanted = r.kind != kObject;
  if (obj && entityWanted != (AcDbEntity::cast(obj) != nullptr)) {
    delete obj;
    obj = nullptr;
  } else if (!obj) {
    delete made;
  }
  return obj;
}

// The handles of the layout dictionary and of the layouts of the two
// spaces, for the writer's layouts.
void Reader::keepLayoutHandles(const Rec& dict, std::uint64_t h) {
  setFileHandle(db_, db_->namedObjectsDictionaryId(), kLayoutDictHandle, h);
  AcDbObjectId model, paper;
  AcDbBlockTable* bt = nullptr;
  if (db_->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, model);
    bt->getAt(ACDB_PAPER_SPACE, paper);
    bt->close();
  }
  std::wstring key;
  bool paperTaken = false;
  for (std::uint32_t k = dict.begin; k < dict.end; ++k) {
    if (raw_[k].code == 3) key = fold(text(value(raw_[k])));
    if ((raw_[k].code == 350 || raw_[k].code == 360) && !key.empty()) {
      std::uint64_t layout = 0;
      parseHex(tval(raw_[k]), layout);
      if (key == L"MODEL") {
        setFileHandle(db_, model, kLayoutHandle, layout);
      } else if (!paperTaken) {
        setFileHandle(db_, paper, kLayoutHandle, layout);
        paperTaken = true;
      }
      key.clear();
    }
  }
}

// The named objects dictionary and its group dictionary are the
// database's own; a layout dictionary that is no dictionary is dropped (the
// writer makes the layouts anew then).
void Reader::placeOwnDictionaries() {
  // An insert keeps the drawing's own; what it brings goes under them.
  if (insert_) return;
  for (Rec& r : recs_) {
    if (r.kind != kObject || r.skip) continue;
    if (r.type != "DICTIONARY") break;
    r.existing = true;
    r.id = db_->namedObjectsDictionaryId();
    std::wstring key;
    for (std::uint32_t k = r.begin; k < r.end; ++k) {
      if (raw_[k].code == 3) key = fold(text(value(raw_[k])));
      if ((raw_[k].code == 350 || raw_[k].code == 360) && !key.empty()) {
        std::uint64_t h = 0;
        parseHex(tval(raw_[k]), h);
        int found = recOf(h);
        if (found >= 0) {
          Rec& e = recs_[static_cast<size_t>(found)];
          if (key == L"ACAD_GROUP" && e.type == "DICTIONARY") {
            e.existing = true;
            e.id = db_->groupDictionaryId();
          } else if (key == L"ACAD_LAYOUT" && e.type != "DICTIONARY") {
            e.skip = true;
            quietSkip_.insert(h);
            if (keepHandles_) keepLayoutHandles(e, h);
          }
        }
        key.clear();
      }
    }
    break;
  }
}

// A sub-entity goes to its owner now, empty, so that it keeps its handle;
// it is read after the owner. One whose owner is not made is skipped.
void Reader::placeSubEntity(Rec& r, int idx, size_t pass, std::vector<int>& deferred) {
  Rec& owner = recs_[static_cast<size_t>(r.parent)];
  if (owner.skip) {
    r.skip = true;
    return;
  }
  if (!owner.obj) {
    if (pass == 0)
      deferred.push_back(idx);
    else
      r.skip = true;
    return;
  }
  AcDbObject* made = createObject(r);
  auto* sub = AcDbEntity::cast(made);
  if (!sub) {
    warn(recLine(r),
         "entity " + std::string(r.type.substr(0, 60)) + " is not known to the host and is skipped");
    delete made;
    r.skip = true;
    return;
  }
  nextHandle(r);
  Acad::ErrorStatus es =
      adding(r, sub, [&] { return static_cast<AcDbEntity*>(owner.obj)->vxAppendOwnedSubentity(sub); });
  if (es != Acad::eOk || !sub->database()) {
    warn(recLine(r), std::string(r.type) + " is not taken by its owner (" + statusText(es) + ")");
    if (!sub->database()) delete sub;
    r.skip = true;
    return;
  }
  r.id = sub->objectId();
  r.obj = sub;
  noteClass(r);
  checkHandle(r);
}

// A table record: the drawing's own of the same name stands for it, or a
// new one is added to its table.
void Reader::placeTableRecord(Rec& r, AcDbSymbolTable* table, std::unordered_set<AcDbObjectId>& mappedRecords,
                              bool mapOnly) {
  std::wstring name;
  for (std::uint32_t k = r.begin; k < r.end; ++k)
    if (raw_[k].code == 2) {
      name = text(value(raw_[k]));
      break;
    }
  if (name.empty()) {
    warn(recLine(r), std::string(r.type) + " without a name is skipped");
    r.skip = true;
    return;
  }
  AcDbObjectId have;
  if (r.table == kBlockRecord && !mapOnly) name = renamedOnInsert(table, name);
  if (table->getAt(name.c_str(), have) == Acad::eOk) {
    if (!mappedRecords.insert(have).second) {
      warn(recLine(r), std::string(r.type) + " of the same name twice; the second is skipped");
      r.skip = true;
      return;
    }
    r.existing = true;
    r.id = have;
    return;
  }
  if (mapOnly) return;
  AcRxObject* made = table->recordClass()->create();
  auto* rec = AcDbSymbolTableRecord::cast(made);
  if (!rec) {
    delete made;
    r.skip = true;
    return;
  }
  rec->vxSetNameUnchecked(name.c_str());
  nextHandle(r);
  if (adding(r, rec, [&] { return table->vxAddChecked(r.id, rec, false); }) != Acad::eOk) {
    delete rec;
    r.skip = true;
    return;
  }
  checkHandle(r);
  mappedRecords.insert(r.id);
  r.obj = rec;
  if (r.table == kBlockRecord) newBlocks_.insert(r.id);
}

// An entity or an object of a kind the host has no class for, kept as read
// (null for what the host makes itself: layouts; and for the old-style
// polyline and its vertices, whose flags name a class of the host).
AcDbObject* Reader::keepWithoutClass(const Rec& r) {
  if (r.kind != kEntity && r.kind != kObject) return nullptr;
  if (r.type == "LAYOUT" || r.type == "POLYLINE" || r.type == "VERTEX" || r.type == "ATTRIB" ||
      r.type.empty() || (r.handle && quietSkip_.count(r.handle)))
    return nullptr;
  std::wstring name = text(r.type);
  std::wstring cls;
  auto fc = fileClasses_.find(name);
  if (fc != fileClasses_.end()) cls = fc->second;
  auto& kept = mutableDxfReport().keptWithoutClass;
  std::string kind(r.type.substr(0, 60));
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const std::pair<std::string, int>& k) { return k.first == kind; });
  if (it == kept.end())
    kept.emplace_back(kind, 1);
  else
    ++it->second;
  if (r.kind == kEntity) {
    auto* e = new AcDbProxyEntity();
    e->vxSetOriginal(name.c_str(), cls.c_str());
    return e;
  }
  auto* o = new AcDbProxyObject();
  o->vxSetOriginal(name.c_str(), cls.c_str());
  return o;
}

// An entity or an object: made from its class, then added to the database.
void Reader::placeObject(Rec& r) {
  AcDbObject* obj = createObject(r);
  if (!obj) obj = keepWithoutClass(r);
  if (!obj) {
    if (!r.handle || !quietSkip_.count(r.handle)) {
      if (r.type != "LAYOUT" && r.type != "ACDBPLACEHOLDER")
        warn(recLine(r), (r.kind == kObject ? "object " : "entity ") + std::string(r.type.substr(0, 60)) +
                             " is not known to the host and is skipped");
    }
    r.skip = true;
    return;
  }
  nextHandle(r);
  if (adding(r, obj, [&] { return db_->addAcDbObject(r.id, obj); }) != Acad::eOk) {
    delete obj;
    r.skip = true;
    return;
  }
  checkHandle(r);
  r.obj = obj;
  noteClass(r);
}

void Reader::allocate() {
  placeOwnDictionaries();
  // Objects in ascending handle order, then those without a handle.
  // The records that kept their handle are those of handles_, which is in
  // ascending order of handle.
  std::vector<int> order;
  order.reserve(recs_.size());
  for (const HandleEntry& e : handles_) {
    const Rec& r = recs_[static_cast<size_t>(e.rec)];
    if (!r.skip && r.kind != kBlockBegin) order.push_back(e.rec);
  }
  for (size_t i = 0; i < recs_.size(); ++i) {
    const Rec& r = recs_[i];
    if (!r.skip && r.kind != kBlockBegin && r.handle == 0) order.push_back(static_cast<int>(i));
  }
  // The database's room for them, made at once.
  reserveObjects(db_, order.size());
  ownClass_.assign(recs_.size(), 0);
  AcDbSymbolTable* tables[kTableKinds] = {};
  for (int t = 0; t < kTableKinds; ++t) {
    AcDbObject* o = nullptr;
    if (acdbOpenAcDbObject(o, tableId(t), AcDb::kForWrite) == Acad::eOk) tables[t] = AcDbSymbolTable::cast(o);
  }
  std::unordered_set<AcDbObjectId> mappedRecords;
  if (keepHandles_) takeFileHandles(mappedRecords, tables);
  // Sub-entities go to their owners after everything else, in file order:
  // their order is the owner's (a polyline's vertices, a mesh's faces name
  // vertices by their place), whatever their handles.
  std::vector<int> deferred;
  for (size_t pass = 0; pass < 2; ++pass) {
    if (pass == 1) std::sort(deferred.begin(), deferred.end());
    for (int idx : pass == 0 ? order : deferred) {
      Rec& r = recs_[static_cast<size_t>(idx)];
      if (r.skip) continue;
      if (r.kind == kSubEntity) {
        if (pass == 0)
          deferred.push_back(idx);
        else
          placeSubEntity(r, idx, pass, deferred);
        continue;
      }
      if (r.existing) continue;
      if (r.kind == kTableHead) {
        r.existing = true;
        r.id = tableId(r.table);
        continue;
      }
      if (r.kind == kTableRecord) {
        if (tables[r.table]) placeTableRecord(r, tables[r.table], mappedRecords);
        continue;
      }
      placeObject(r);
    }
  }
  for (auto* t : tables)
    if (t) t->close();
  // What the read makes from here on goes above the file's handles.
  if (keepHandles_) setNextHandle(db_, top_);
}

// The handles of what the host keeps no object for, to be written again.
void Reader::keepPieceHandles() {
  if (!keepHandles_) return;
  for (const BlockDef& def : blocks_) {
    const Rec& r = recs_[static_cast<size_t>(def.rec)];
    if (r.skip || def.keepExisting || def.record.isNull()) continue;
    setFileHandle(db_, def.record, kBlockBeginHandle, r.handle);
    setFileHandle(db_, def.record, kBlockEndHandle, r.tailHandle);
  }
  for (const Rec& r : recs_)
    if (r.tailHandle && r.kind == kEntity && !r.skip && !r.id.isNull())
      setFileHandle(db_, r.id, kSeqendHandle, r.tailHandle);
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
