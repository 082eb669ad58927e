// Entity services: properties, linetypes, appending, copies, extents,
// draw order, highlighting, flashing, selection sets and intersections.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Supplies the tests with entities and read-back helpers for calling the entity services on the
// drawing db. Tests create lines through line(), call a service by identifier, then check both its
// return value and the state read back from the drawing, since some services report success for a
// change that was partly refused. Objects opened by hand are closed again before a service needs
// them for write, because an object open elsewhere refuses that. Order lists run from bottom to
// top, so the entity drawn last stands last.
class ArxEntityTest : public EditorTest {
 protected:
  AcDbObjectId line(AcGePoint3d a, AcGePoint3d b) { return append(new AcDbLine(a, b)); }
  static int sortents() {
    // Starts at -1 so that a failed read cannot pass for the 3 that the draw-order tests set.
    int v = -1;
    ArxSystemVar::Arx_getSysVar(L"SORTENTS", v);
    return v;
  }
  AcDbObjectIdArray drawOrder() {
    AcDbObjectIdArray order;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbSortentsTable* st = nullptr;
    // The space has a sort table only once something has been reordered; without one the result is
    // an empty list, not an error.
    if (ms->getSortentsTable(st, AcDb::kForRead) == Acad::eOk) {
      st->getFullDrawOrder(order);
      st->close();
    }
    ms->close();
    return order;
  }
  // Gives the identifier of an erased line: it is not null, yet opening it fails, so it reaches
  // the failure path behind a service's null check.
  AcDbObjectId missing() {
    AcDbObjectId id = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    ArxEntity::Arx_EraseEntity(id);
    return id;
  }
};

TEST_F(ArxEntityTest, ChangeAndSetReportDifferently) {
  AcDbObjectId id = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  AcDbObjectId locked;
  ArxLayer::Arx_CreateLayer(L"Locked", locked);
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, locked, AcDb::kForWrite), Acad::eOk);
  rec->setIsLocked(true);
  // Closed before the layer changes below, which need the layer record free to be opened.
  rec->close();

  EXPECT_EQ(ArxEntity::Arx_ChangeEntColor(id, 1), 1);
  // Colour indexes run from 0 to 256, so 999 is refused and the colour set just before stays.
  EXPECT_EQ(ArxEntity::Arx_ChangeEntColor(id, 999), 0);
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLayer(id, locked), 0);
  EXPECT_EQ(ArxEntity::Arx_SetEntLayer(id, locked), 1);  // the setter's refusal is not reported
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLineWeight(id, 30), 1);
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLinetypeScale(id, 2.5), 1);
  EXPECT_EQ(ArxEntity::Arx_setVisibility(id, false), 1);
  EXPECT_EQ(ArxEntity::Arx_JudgeEntityIsVisibility(id), 0);
  EXPECT_EQ(ArxEntity::Arx_setVisibility(id, true), 1);
  EXPECT_EQ(ArxEntity::Arx_JudgeEntityIsVisibility(id), 1);
  // Returns 1 although the linetype does not exist: colour and weight are applied independently of
  // it, as the values read back below show.
  EXPECT_EQ(ArxEntity::Arx_SetEntPara(id, 5, L"NoSuchType", 50), 1);

  int color = 0, weight = 0;
  CString lt;
  ASSERT_EQ(ArxEntity::Arx_GetEntPara(id, color, lt, weight), 1);
  EXPECT_EQ(color, 5);
  EXPECT_EQ(weight, 50);
  EXPECT_EQ(lt, L"ByLayer");  // the unknown linetype was refused
  double scale = 0;
  EXPECT_EQ(ArxEntity::Arx_GetEntLinetypeScale(id, scale), 1);
  // The scale set before Arx_SetEntPara survives it, as that call carries only colour, linetype
  // and weight.
  EXPECT_EQ(scale, 2.5);
  CString layer;
  EXPECT_EQ(ArxEntity::Arx_GetEntLayer(id, layer), 1);
  // Neither move to the locked layer took effect, including the one that returned 1.
  EXPECT_EQ(layer, L"0");
}

TEST_F(ArxEntityTest, LayerByNameIsCreatedAndLinetypesAreLoaded) {
  AcDbObjectId id = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLayer(id, CString(L"New Layer")), 1);
  CString layer;
  ArxEntity::Arx_GetEntLayer(id, layer);
  EXPECT_EQ(layer, L"New Layer");

  // Pins the starting state: DASHED is not in the drawing yet, so the next call can only succeed
  // by loading it.
  EXPECT_EQ(ArxEntity::Arx_JudgeExistLineType(L"DASHED"), 0);
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLineType(id, L"DASHED"), 1);
  EXPECT_EQ(ArxEntity::Arx_JudgeExistLineType(L"dashed"), 1);
  AcDbObjectId ltId;
  EXPECT_EQ(ArxEntity::Arx_FindLTFromName(L"DASHED", ltId), 1);
  EXPECT_FALSE(ltId.isNull());
  CString lt;
  EXPECT_EQ(ArxEntity::Arx_GetEntLineType(id, lt), 1);
  EXPECT_EQ(lt.CompareNoCase(L"DASHED"), 0);

  // A linetype in no file leaves the entity as it was.
  EXPECT_EQ(ArxEntity::Arx_ChangeEntLineType(id, L"NO_SUCH_TYPE"), 0);
  ArxEntity::Arx_GetEntLineType(id, lt);
  EXPECT_EQ(lt.CompareNoCase(L"DASHED"), 0);
  EXPECT_EQ(ArxEntity::Arx_FindLTFromName(L"NO_SUCH_TYPE", ltId), 0);
  // ltId still held the DASHED identifier from the earlier lookup, so a null here shows that a
  // failed lookup clears its output.
  EXPECT_TRUE(ltId.isNull());

  CStringArray names;
  ArxEntity::Arx_GetCLTNameArr(names);
  // ByBlock, ByLayer and Continuous, which a drawing starts with, plus the loaded DASHED; the
  // failed NO_SUCH_TYPE added no record.
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[0], L"ByBlock");
  EXPECT_EQ(names[2], L"Continuous");
}

// Outputs are preset to recognisable values, because failures treat them differently: the linetype
// scale becomes 1.0 and the handle and linetype texts are emptied, while the layer name and the
// extent corners keep what the caller had.
TEST_F(ArxEntityTest, FailedOpensLeaveTheStatedOutputs) {
  AcDbObjectId gone = missing();
  double scale = 0;
  EXPECT_EQ(ArxEntity::Arx_GetEntLinetypeScale(gone, scale), 0);
  EXPECT_EQ(scale, 1.0);
  CString handle = L"x";
  EXPECT_EQ(ArxEntity::Arx_GetHandleFromId(AcDbObjectId(), handle), 0);
  EXPECT_TRUE(handle.IsEmpty());
  CString lt = L"x";
  EXPECT_EQ(ArxEntity::Arx_GetEntLineType(gone, lt), 0);
  EXPECT_TRUE(lt.IsEmpty());
  CString layer = L"kept";
  EXPECT_EQ(ArxEntity::Arx_GetEntLayer(gone, layer), 0);
  EXPECT_EQ(layer, L"kept");
  AcGePoint3d lo(9, 9, 9), hi(9, 9, 9);
  EXPECT_EQ(ArxEntity::Arx_GetEntityExtent(gone, lo, hi), 0);
  EXPECT_TRUE(lo.isEqualTo(AcGePoint3d(9, 9, 9)));
  EXPECT_EQ(ArxEntity::Arx_ChangeEntColor(gone, 1), 0);
  EXPECT_EQ(ArxEntity::Arx_EraseEntity(gone), 0);
  AcDbObjectId copy;
  EXPECT_EQ(ArxEntity::Arx_CopyEntity(gone, copy), 0);
  EXPECT_TRUE(copy.isNull());
}

TEST_F(ArxEntityTest, AppendCopyHandleAndExtents) {
  auto* l = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(-4, 6, -8));
  AcDbObjectId id;
  EXPECT_EQ(ArxEntity::Arx_addToModelSpace(l, id), Acad::eOk);
  EXPECT_FALSE(id.isNull());
  // The entity stays open for its maker; a second append is refused.
  AcDbObjectId again;
  EXPECT_EQ(static_cast<int>(ArxEntity::Arx_addToModelSpace(l, again)), 93);
  EXPECT_TRUE(again.isNull());
  // The database owns the line once it is appended, so it is closed, not deleted; until then the
  // services below could not open it.
  l->close();

  CString handle;
  EXPECT_EQ(ArxEntity::Arx_GetHandleFromId(id, handle), 1);
  EXPECT_EQ(AcDbHandle(handle), id.handle());

  AcGePoint3d lo, hi;
  ASSERT_EQ(ArxEntity::Arx_GetEntityExtent(id, lo, hi), 1);
  // The corners are sorted per axis and flattened: x runs from -4 to 1 and y from 2 to 6, while
  // the line's heights 3 and -8 come back as 0.
  EXPECT_TRUE(lo.isEqualTo(AcGePoint3d(-4, 2, 0)));
  EXPECT_TRUE(hi.isEqualTo(AcGePoint3d(1, 6, 0)));

  ArxEntity::Arx_ChangeEntColor(id, 3);
  AcDbObjectId copy;
  // A zero vector still makes a separate entity at the same place, carrying the colour set above.
  ASSERT_EQ(ArxEntity::Arx_CopyTranslation(id, AcGeVector3d(0, 0, 0), copy), 1);
  EXPECT_NE(copy, id);
  AcDbLine* c = nullptr;
  ASSERT_EQ(acdbOpenObject(c, copy, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(c->startPoint().isEqualTo(AcGePoint3d(1, 2, 3)));
  EXPECT_EQ(c->colorIndex(), 3);
  c->close();
  ASSERT_EQ(ArxEntity::Arx_CopyTranslation(id, AcGeVector3d(10, 0, 0), copy), 1);
  ASSERT_EQ(acdbOpenObject(c, copy, AcDb::kForRead), Acad::eOk);
  // The original end point (-4, 6, -8) moved by 10 in x; the copy is taken from id, not from the
  // earlier copy.
  EXPECT_TRUE(c->endPoint().isEqualTo(AcGePoint3d(6, 6, -8)));
  c->close();

  AcDbObjectId target = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  EXPECT_EQ(ArxEntity::Arx_SetPropertiesFrom(id, target), 1);
  int color = 0, weight = 0;
  CString lt;
  ArxEntity::Arx_GetEntPara(target, color, lt, weight);
  EXPECT_EQ(color, 3);
}

TEST_F(ArxEntityTest, DrawOrderThroughTheSortTable) {
  AcDbObjectId a = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObjectId b = line(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
  AcDbObjectId c = line(AcGePoint3d(0, 2, 0), AcGePoint3d(1, 2, 0));
  ArxSystemVar::Arx_setSysVar(L"SORTENTS", 3);
  EXPECT_EQ(ArxEntity::Arx_MoveEntToTop(a), 1);
  EXPECT_EQ(sortents(), 3);  // restored
  EXPECT_EQ(drawOrder(), (AcDbObjectIdArray{b, c, a}));
  // From b, c, a the two named lines go below b. They keep the order c, a, which is both their
  // order in the array and their order before the move, so this check does not tell the two rules
  // apart.
  EXPECT_EQ(ArxEntity::Arx_MoveEntToBottom(AcDbObjectIdArray{c, a}), 1);
  EXPECT_EQ(drawOrder(), (AcDbObjectIdArray{c, a, b}));
  EXPECT_EQ(ArxEntity::Arx_MoveEntToBottom(AcDbObjectIdArray()), 0);
  EXPECT_EQ(ArxEntity::Arx_MoveEntToTop(missing()), 0);
  // The variable is also back at 3 after the calls that failed.
  EXPECT_EQ(sortents(), 3);
}

// A sort table that is open elsewhere (so it cannot be opened for write)
// is a failure: the order and the table under its key stay as they were.
TEST_F(ArxEntityTest, DrawOrderKeepsASortTableItCannotOpen) {
  AcDbObjectId a = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObjectId b = line(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
  ArxSystemVar::Arx_setSysVar(L"SORTENTS", 3);
  // This first move creates the sort table that the rest of the test holds open.
  ASSERT_EQ(ArxEntity::Arx_MoveEntToTop(a), 1);
  ASSERT_EQ(drawOrder(), (AcDbObjectIdArray{b, a}));
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  AcDbSortentsTable* reader = nullptr;
  ASSERT_EQ(ms->getSortentsTable(reader, AcDb::kForRead), Acad::eOk);
  ms->close();
  // Taken while the table is open, since reader must not be used after its close.
  const AcDbObjectId tableId = reader->objectId();
  // Either this move or the next would turn b, a into a, b if it went through, so the unchanged
  // order checked below rules out both.
  EXPECT_EQ(ArxEntity::Arx_MoveEntToBottom(a), 0);
  EXPECT_EQ(ArxEntity::Arx_MoveEntToTop(AcDbObjectIdArray{b}), 0);
  EXPECT_EQ(sortents(), 3);
  reader->close();
  EXPECT_EQ(drawOrder(), (AcDbObjectIdArray{b, a}));
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  AcDbDictionary* ext = nullptr;
  ASSERT_EQ(acdbOpenObject(ext, ms->extensionDictionary(), AcDb::kForRead), Acad::eOk);
  ms->close();
  AcDbObjectId under;
  EXPECT_EQ(ext->getAt(L"ACAD_SORTENTS", under), Acad::eOk);
  EXPECT_EQ(under, tableId);
  ext->close();
}

TEST_F(ArxEntityTest, DrawOrderThroughTheCommand) {
  AcDbObjectId a = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObjectId b = line(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
  // Set to 1 so that the check at the end would notice if the command form left echoing switched
  // off.
  ArxSystemVar::Arx_setSysVar(L"CMDECHO", 1);
  ArxEntity::Arx_MoveEntToTop_2(AcDbObjectIdArray{a});
  EXPECT_EQ(drawOrder(), (AcDbObjectIdArray{b, a}));
  ArxEntity::Arx_MoveEntToBottom_2(AcDbObjectIdArray{a});
  EXPECT_EQ(drawOrder(), (AcDbObjectIdArray{a, b}));
  int echo = 0;
  ArxSystemVar::Arx_getSysVar(L"CMDECHO", echo);
  EXPECT_EQ(echo, 1);
}

TEST_F(ArxEntityTest, HighlightFlashAndSelectionSets) {
  AcDbObjectId a = line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObjectId b = line(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
  ArxEntity::Arx_HightAllEnt(AcDbObjectIdArray{a, b});
  EXPECT_TRUE(vxhost::isHighlighted(a) && vxhost::isHighlighted(b));
  ArxEntity::Arx_UnHightAllEnt(b);
  EXPECT_FALSE(vxhost::isHighlighted(b));

  // One second of flashing on the virtual clock: five flashes, ending
  // unhighlighted.
  vxhost::clearDisplayLog();
  vxhost::setVirtualClock(true, 0, 1);
  ArxEntity::Arx_FlashHightEnt(b);
  int on = 0;
  // Redraw mode 3 highlights an entity, so counting those entries for b counts the flashes.
  for (const auto& r : vxhost::redrawLog())
    if (r.id == b && r.mode == 3) ++on;
  EXPECT_EQ(on, 5);
  EXPECT_FALSE(vxhost::isHighlighted(b));
  // The break key ends it at the end of the current flash.
  vxhost::clearDisplayLog();
  vxhost::scriptBreak(1);
  ArxEntity::Arx_FlashHightEnt(b);
  on = 0;
  for (const auto& r : vxhost::redrawLog())
    if (r.id == b && r.mode == 3) ++on;
  EXPECT_EQ(on, 1);
  EXPECT_FALSE(vxhost::isHighlighted(b));
  // Switched off again so that the code after the flashing does not run on the virtual clock.
  vxhost::setVirtualClock(false);

  ads_name ss;
  // The null identifier between the two lines is skipped, hence a length of 2 below. The caller
  // owns the set and frees it.
  ArxEntity::Arx_addIdArrToSS(AcDbObjectIdArray{a, AcDbObjectId(), b}, ss);
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  EXPECT_EQ(n, 2);
  acedSSFree(ss);
}

TEST_F(ArxEntityTest, IntersectionsInSpaceAndInPlan) {
  // Crossing in plan, at different heights.
  AcDbObjectId low = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0));
  AcDbObjectId high = line(AcGePoint3d(0, 10, 5), AcGePoint3d(10, 0, 5));
  // In plan the lines cross at (5, 5), but they are 5 apart in height, so a test in space finds
  // nothing; the identifier form below projects to XY and returns the point at z = 0.
  EXPECT_EQ(ArxEntity::Arx_JudgeEntityisIntersect(low, high), 0);
  AcGePoint3d pt(-1, -1, -1);
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(low, high, pt, 0), 1);
  EXPECT_TRUE(pt.isEqualTo(AcGePoint3d(5, 5, 0), AcGeTol()));
  AcGePoint3dArray pts;
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(low, high, pts, 7), 1);  // 7 counts as 0
  EXPECT_EQ(pts.length(), 1);

  // Extension modes change the answer.
  AcDbObjectId shortLine = line(AcGePoint3d(20, 0, 0), AcGePoint3d(20, 5, 0));
  // The diagonal reaches x = 20 only at (20, 20), past its own end at (10, 10) and above the short
  // line's end at y = 5. Extending just the first operand (1) or just the second (2) is therefore
  // not enough; only extending both (3) meets.
  EXPECT_EQ(ArxEntity::Arx_JudgeintersectPtOfent(low, shortLine, 0), 0);
  EXPECT_EQ(ArxEntity::Arx_JudgeintersectPtOfent(low, shortLine, 1), 0);
  EXPECT_EQ(ArxEntity::Arx_JudgeintersectPtOfent(low, shortLine, 3), 1);
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(low, shortLine, pt, 2), 0);

  AcDbEntity* open = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(open, low, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(open, high, pts, 0), 0);  // in space
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(open, shortLine, pts, 3), 1);
  // The cast selects the overload that takes an open entity; a null pointer there gives 0.
  EXPECT_EQ(ArxEntity::Arx_GetintersectPtOfent(static_cast<AcDbEntity*>(nullptr), high, pts, 0), 0);
  open->close();
  EXPECT_EQ(ArxEntity::Arx_JudgeEntityisIntersect(low, missing()), 0);
}

}  // namespace
