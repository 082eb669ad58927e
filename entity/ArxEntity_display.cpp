// Draw order, highlighting, flashing, selection sets and intersections.
#include "entity/ArxEntity.h"
#include "entity/ArxSystemVar.h"
#include "frame/scoped_open_internal.h"

using varnox::detail::ScopedOpen;

// Changes how entities are ordered and shown on screen, and tests where they meet. The draw-order
// calls go one of two ways: moveInDrawOrder edits the sort table that findSortTable fetches or
// creates, while moveByCommand runs the host's draworder command on a selection set. Both change a
// system variable for the duration and put it back afterwards. Highlighting and flashing share
// redrawAll, and the id-based intersection calls share intersect, which opens both entities for
// read. A table handed out by findSortTable is open for write, and the caller must close it.
Acad::ErrorStatus ArxEntity::findSortTable(AcDbEntity* entity, AcDbSortentsTable*& table) {
  table = nullptr;
  AcDbObjectId owner = entity->ownerId();
  if (owner.isNull()) return Acad::eNullObjectId;
  ScopedOpen<AcDbBlockTableRecord> block(owner, AcDb::kForRead);
  if (!block) return block.status();
  AcDbObjectId ext = block->extensionDictionary();
  if (ext.isNull()) {
    // The block was opened for read, and creating the dictionary modifies it, so write access
    // comes first.
    const Acad::ErrorStatus es = block->upgradeOpen();
    if (es != Acad::eOk) return es;
    block->createExtensionDictionary();
    ext = block->extensionDictionary();
    if (ext.isNull()) return Acad::eNullObjectId;
  }
  ScopedOpen<AcDbDictionary> dict(ext, AcDb::kForRead);
  block.close();
  if (!dict) return dict.status();
  AcDbObject* obj = nullptr;
  AcDbObjectId existing;
  Acad::ErrorStatus es = dict->getAt(L"ACAD_SORTENTS", existing);
  if (es == Acad::eOk) {
    // A table that is there but cannot be opened for write (open elsewhere)
    // is a failure; making a new one would lose the order it holds.
    es = acdbOpenObject(obj, existing, AcDb::kForWrite);
    if (es != Acad::eOk) return es;
  } else if (es != Acad::eKeyNotFound) {
    return es;
  } else {
    es = dict->upgradeOpen();
    if (es != Acad::eOk) return es;
    // Until setAt succeeds the new table belongs to this function and is deleted on failure;
    // afterwards the dictionary owns it, and it may only be closed.
    auto* made = new AcDbSortentsTable();
    AcDbObjectId madeId;
    es = dict->setAt(L"ACAD_SORTENTS", made, madeId);
    if (es != Acad::eOk) {
      delete made;
      return es;
    }
    made->setBlockId(owner);
    obj = made;
  }
  dict.close();
  table = AcDbSortentsTable::cast(obj);
  if (!table) {
    // The object is still open when the cast fails and no caller will see it, so it is closed
    // here.
    obj->close();
    return Acad::eNotThatKindOfClass;
  }
  return Acad::eOk;
}

// Takes the sort table from the owner of ids[0] alone, so all ids must lie in that same block. An
// answer of 1 means the table was obtained and the move requested.
int ArxEntity::moveInDrawOrder(const AcDbObjectIdArray& ids, bool toTop) {
  if (ids.isEmpty()) return 0;
  int sortents = 0;
  if (!ArxSystemVar::Arx_getSysVar(L"SORTENTS", sortents)) return 0;
  // Turns on the low seven bits for the move and keeps any others: 96 becomes 127. Each exit below
  // restores the value read.
  if ((sortents & 127) != 127) ArxSystemVar::Arx_setSysVar(L"SORTENTS", sortents | 127);
  AcDbSortentsTable* table = nullptr;
  {
    ScopedOpen<AcDbEntity> first(ids[0], AcDb::kForRead);
    // If the open or the lookup fails, table stays null and the branch below restores SORTENTS.
    if (first) findSortTable(first.get(), table);
  }
  if (!table) {
    ArxSystemVar::Arx_setSysVar(L"SORTENTS", sortents);
    return 0;
  }
  if (toTop)
    table->moveToTop(ids);
  else
    table->moveToBottom(ids);
  table->close();
  ArxSystemVar::Arx_setSysVar(L"SORTENTS", sortents);
  return 1;
}

int ArxEntity::Arx_MoveEntToTop(AcDbObjectId id) { return moveInDrawOrder(AcDbObjectIdArray{id}, true); }
int ArxEntity::Arx_MoveEntToBottom(AcDbObjectId id) { return moveInDrawOrder(AcDbObjectIdArray{id}, false); }
int ArxEntity::Arx_MoveEntToTop(AcDbObjectIdArray ids) { return moveInDrawOrder(ids, true); }
int ArxEntity::Arx_MoveEntToBottom(AcDbObjectIdArray ids) { return moveInDrawOrder(ids, false); }

void ArxEntity::moveByCommand(const AcDbObjectIdArray& ids, const ACHAR* option) {
  int echo = 0;
  ArxSystemVar::Arx_getSysVar(L"CMDECHO", echo);
  ArxSystemVar::Arx_setSysVar(L"CMDECHO", 0);
  ads_name ss;
  // Allocates a selection set in the host, which has a limited number of them, so it must be freed
  // after the command.
  Arx_addIdArrToSS(ids, ss);
  acedCommand(RTSTR, L"draworder", RTPICKS, ss, RTSTR, L"", RTSTR, option, RTNONE);
  acedSSFree(ss);
  ArxSystemVar::Arx_setSysVar(L"CMDECHO", echo);
}

void ArxEntity::Arx_MoveEntToTop_2(AcDbObjectIdArray ids) { moveByCommand(ids, L"f"); }
void ArxEntity::Arx_MoveEntToBottom_2(AcDbObjectIdArray ids) { moveByCommand(ids, L"B"); }

namespace {

// The modes are those of acedRedraw: 3 highlights, 4 removes the highlight. Ids that have no
// entity name are skipped.
void redrawAll(const AcDbObjectIdArray& ids, int mode) {
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) continue;
    acedRedraw(name, mode);
  }
}

// Waits on the tick counter until ms have passed since start.
void waitUntil(DWORD start, DWORD ms) {
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms.
  while (GetTickCount() - start < ms) {
  }
}

}  // namespace

void ArxEntity::Arx_HightAllEnt(AcDbObjectId id) { redrawAll(AcDbObjectIdArray{id}, 3); }
void ArxEntity::Arx_HightAllEnt(AcDbObjectIdArray ids) { redrawAll(ids, 3); }
void ArxEntity::Arx_UnHightAllEnt(AcDbObjectId id) { redrawAll(AcDbObjectIdArray{id}, 4); }
void ArxEntity::Arx_UnHightAllEnt(AcDbObjectIdArray ids) { redrawAll(ids, 4); }

void ArxEntity::Arx_FlashHightEnt(AcDbObjectId id) { Arx_FlashHightEnt(AcDbObjectIdArray{id}); }

// Alternates about 100 ms highlighted with 100 ms plain, so the one-second limit allows about five
// rounds. The limit and the user break are tested only after the highlight is removed, so the loop
// doesn't end on a highlighted phase.
void ArxEntity::Arx_FlashHightEnt(AcDbObjectIdArray ids) {
  if (ids.isEmpty()) return;
  const DWORD start = GetTickCount();
  if (acedUsrBrk()) return;
  for (;;) {
    DWORD half = GetTickCount();
    redrawAll(ids, 3);
    acedUpdateDisplay();
    waitUntil(half, 100);
    half = GetTickCount();
    redrawAll(ids, 4);
    acedUpdateDisplay();
    waitUntil(half, 100);
    if (GetTickCount() - start >= 1000 || acedUsrBrk()) break;
  }
}

// The call with two null names creates an empty set; passing ss as both source and result then
// adds to it in place. The caller must free ss with acedSSFree.
void ArxEntity::Arx_addIdArrToSS(AcDbObjectIdArray ids, ads_name ss) {
  acedSSAdd(nullptr, nullptr, ss);
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) continue;
    acedSSAdd(name, ss, ss);
  }
}

namespace {

// Values 0 to 3 map straight onto the enumeration; anything else, such as 7, means no extension of
// either entity.
AcDb::Intersect modeOf(int mode) {
  return (mode >= 0 && mode <= 3) ? static_cast<AcDb::Intersect>(mode) : AcDb::kOnBothOperands;
}

const AcGePlane& worldXY() {
  static const AcGePlane plane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0));
  return plane;
}

// Intersects two entities given by identifier, in space or in plan; the
// host's status, or the status of the open that failed.
Acad::ErrorStatus intersect(AcDbObjectId id1, AcDbObjectId id2, int mode, bool inPlan,
                            AcGePoint3dArray& pts) {
  // Cleared before the opens, so callers that look only at pts see a failed open as no
  // intersection.
  pts.removeAll();
  ScopedOpen<AcDbEntity> first(id1, AcDb::kForRead);
  if (!first) return first.status();
  ScopedOpen<AcDbEntity> second(id2, AcDb::kForRead);
  if (!second) return second.status();
  return inPlan ? first->intersectWith(second.get(), modeOf(mode), worldXY(), pts)
                : first->intersectWith(second.get(), modeOf(mode), pts);
}

}  // namespace

int ArxEntity::Arx_JudgeEntityisIntersect(AcDbObjectId id1, AcDbObjectId id2) {
  AcGePoint3dArray pts;
  return (intersect(id1, id2, 0, false, pts) == Acad::eOk && !pts.isEmpty()) ? 1 : 0;
}

int ArxEntity::Arx_JudgeintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, int mode) {
  AcGePoint3dArray pts;
  intersect(id1, id2, mode, false, pts);
  return pts.isEmpty() ? 0 : 1;
}

// Works in plan: lines that cross at heights 0 and 5 count as meeting. pt receives the first point
// found and keeps its value when there is none.
int ArxEntity::Arx_GetintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, AcGePoint3d& pt, int mode) {
  AcGePoint3dArray pts;
  intersect(id1, id2, mode, true, pts);
  if (pts.isEmpty()) return 0;
  pt = pts[0];
  return 1;
}

int ArxEntity::Arx_GetintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, AcGePoint3dArray& pts, int mode) {
  intersect(id1, id2, mode, true, pts);
  return pts.isEmpty() ? 0 : 1;
}

// Takes an entity the caller already holds and intersects in space, unlike the id forms, which
// project onto the world XY plane.
int ArxEntity::Arx_GetintersectPtOfent(AcDbEntity* entity, AcDbObjectId id2, AcGePoint3dArray& pts,
                                       int mode) {
  pts.removeAll();
  if (!entity) return 0;
  ScopedOpen<AcDbEntity> second(id2, AcDb::kForRead);
  if (!second) return 0;
  entity->intersectWith(second.get(), modeOf(mode), pts);
  return pts.isEmpty() ? 0 : 1;
}
