// Layer states, the entities of a layer, deleting and merging layers.
#include <string>

#include "entity/ArxEntity.h"
#include "records/ArxLayer.h"
#include "spatial/ArxSelectEntity.h"

namespace {

// Reads and changes layer states, collects or erases the entities on a layer, and deletes or
// merges layers. The state methods go through openLayerForWrite(), and the listing methods pass a
// visitor to forEachLayer(). Entities are found by selection filters, which treat the name as a
// wildcard pattern, so names go through literalPattern() first. Arx_UniteLayer() combines these
// steps: it prepares the target, unlocks each source, moves its entities and then deletes its
// record.
AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

}  // namespace

namespace {

// The name as a selection filter pattern that matches only itself: every
// wildcard character taken literally.
CString literalPattern(const CString& name) {
  std::wstring out;
  for (wchar_t c : name.str()) {
    // A backquote makes the next character literal in a filter, so "A-1*" becomes "A`-1`*" and no
    // longer matches a layer such as "A-12".
    if (std::wstring(L"#@.*?~[]-,`").find(c) != std::wstring::npos) out += L'`';
    out += c;
  }
  return CString(out);
}

// Opens the named layer for write through the table opened for write, as
// the state operations do; null when either cannot be opened.
AcDbLayerTableRecord* openLayerForWrite(const CString& name) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return nullptr;
  AcDbLayerTableRecord* rec = nullptr;
  if (table->getAt(name, rec, AcDb::kForWrite) != Acad::eOk) rec = nullptr;
  // The record stays open after its table is closed; the caller must close it.
  table->close();
  return rec;
}

// Every live layer record of the table, opened for read in turn.
template <typename Visit>
void forEachLayer(Visit visit) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbLayerTableIterator* it = nullptr;
  Acad::ErrorStatus es = table->newIterator(it);
  table->close();
  if (es != Acad::eOk) return;
  for (it->start(); !it->done(); it->step()) {
    AcDbLayerTableRecord* rec = nullptr;
    // A record that cannot be opened is skipped, and the loop header still steps the iterator on.
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    visit(rec);
    // The record is closed right after the visit, so a visitor must copy what it needs and neither
    // close nor keep the pointer.
    rec->close();
  }
  delete it;
}

// The entities of the spaces on the layer; erased ones are never selected.
void layerEntities(const CString& name, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  resbuf filter{};
  // The filter points into this string, so it has to live until acedSSGet returns.
  std::wstring pattern = literalPattern(name).str();
  filter.restype = 8;
  filter.resval.rstring = &pattern[0];
  ads_name ss;
  // Any answer but RTNORM leaves ids empty, with no selection set to free.
  if (acedSSGet(L"X", nullptr, nullptr, &filter, ss) != RTNORM) return;
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name e;
    AcDbObjectId id;
    if (acedSSName(ss, i, e) != RTNORM || acdbGetObjectId(id, e) != Acad::eOk) continue;
    if (!id.isErased()) ids.append(id);
  }
  // The host allows a limited number of open selection sets, so this one is given back.
  acedSSFree(ss);
}

}  // namespace

void ArxLayer::Arx_GetCLayerNameArr(CStringArray& names) {
  names.RemoveAll();
  forEachLayer([&](AcDbLayerTableRecord* rec) {
    CString name;
    rec->getName(name);
    names.Add(name);
  });
}

void ArxLayer::Arx_GetCLayerIsOn(AcDbObjectIdArray& layerIds) {
  layerIds.setLogicalLength(0);
  forEachLayer([&](AcDbLayerTableRecord* rec) {
    if (!rec->isOff()) layerIds.append(rec->objectId());
  });
}

int ArxLayer::Arx_SetLayerState(CString name, bool off, bool frozen, bool locked) {
  AcDbLayerTableRecord* rec = openLayerForWrite(name);
  if (!rec) return 0;
  rec->setIsOff(off);
  rec->setIsFrozen(frozen);
  rec->setIsLocked(locked);
  rec->close();
  return 1;
}

int ArxLayer::Arx_SetLayerOffState(CString name, bool off) {
  AcDbLayerTableRecord* rec = openLayerForWrite(name);
  if (!rec) return 0;
  rec->setIsOff(off);
  rec->close();
  return 1;
}

int ArxLayer::Arx_GetLayerState(CString name, bool& off, bool& frozen, bool& locked) {
  AcDbLayerTableRecord* rec = openLayerForWrite(name);
  if (!rec) return 0;
  off = rec->isOff();
  frozen = rec->isFrozen();
  locked = rec->isLocked();
  rec->close();
  return 1;
}

int ArxLayer::Arx_GetLayerOffState(CString name, bool& off) {
  AcDbLayerTableRecord* rec = openLayerForWrite(name);
  if (!rec) return 0;
  off = rec->isOff();
  rec->close();
  return 1;
}

void ArxLayer::Arx_GetLayerOffState(CStringArray& names, AcArray<int>& states) {
  states.setLogicalLength(0);
  for (int i = 0; i < names.GetSize(); ++i) {
    // Reset for each name, so that a layer that cannot be read does not inherit the state of the
    // one before.
    bool off = false;
    states.append(Arx_GetLayerOffState(names[i], off) == 1 && off ? 1 : 0);
  }
}

int ArxLayer::Arx_ChangeLayerColor(CString name, int colorIndex) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return 0;
  AcDbObjectId id;
  Acad::ErrorStatus es = table->getAt(name, id);
  table->close();
  if (es != Acad::eOk) return 0;
  AcDbLayerTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk) return 0;
  AcCmColor color;
  color.setColorIndex(static_cast<Adesk::UInt16>(colorIndex));
  rec->setColor(color);
  rec->close();
  return 1;
}

void ArxLayer::Arx_GetLayerEnt(CString name, AcDbObjectIdArray& ids) { layerEntities(name, ids); }

void ArxLayer::Arx_DelLayerEnt(CString name) {
  AcDbObjectIdArray ids;
  layerEntities(name, ids);
  // The identifiers are gathered before the first erase, so erasing does not disturb the
  // selection.
  for (int i = 0; i < ids.length(); ++i) ArxEntity::Arx_EraseEntity(ids[i]);
}

int ArxLayer::Arx_DelLayerRedcord(CString name) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbLayerTableRecord* rec = nullptr;
  Acad::ErrorStatus es = table->getAt(name, rec, AcDb::kForWrite);
  if (es == Acad::eOk) {
    // The erase status becomes the result, and the record is closed whether or not the erase was
    // accepted.
    es = rec->erase(true);
    rec->close();
  }
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

int ArxLayer::Arx_UniteLayer(CStringArray& names, CString target) {
  if (target.IsEmpty() || names.GetSize() == 0) return 0;
  AcDbObjectId targetId;
  Arx_CreateLayer(target, targetId);
  if (targetId.isNull()) return 0;
  // The current layer cannot be erased, so switching to the target first lets a source that was
  // current be deleted below.
  workingDb()->setClayer(targetId);
  int moved = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    const CString& name = names[i];
    // Without this test the target's own record would be put up for deletion after its entities
    // were "moved" onto it.
    if (name.CompareNoCase(target) == 0) continue;
    // Entities on a locked layer refuse to open for write, so this has to come before the loop
    // that moves them.
    Arx_SetLayerState(name, false, false, false);
    AcDbObjectIdArray ids;
    ArxSelectEntity::Arx_GetEntFromLayer(literalPattern(name), ids);
    for (int k = 0; k < ids.length(); ++k) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenAcDbEntity(ent, ids[k], AcDb::kForWrite) != Acad::eOk) continue;
      if (ent->setLayer(targetId, true) == Acad::eOk) ++moved;
      ent->close();
    }
    // Deletion comes last because a layer still in use is refused. Its result is ignored, so a
    // layer that stays does not stop the merge.
    Arx_DelLayerRedcord(name);
  }
  // The count is of entities, not layers: merging two empty layers returns 0 even when both were
  // erased.
  return moved > 0 ? 1 : 0;
}
