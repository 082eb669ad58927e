// Selections by points, layers and filters.
#include <gtest/gtest.h>

#include <string>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Draws lines and a circle into the fixture's drawing, runs the ArxSelectEntity calls over them
// and compares the ids that come back. The geometry puts entities just inside, across or just
// outside each window, so a wrong window, mode or filter changes the result. The id arrays are
// often filled before a call, which shows that results replace old contents instead of adding to
// them. The last test needs no drawing and works on a bare resbuf chain.
class SelectTest : public EditorTest {
 protected:
  // With no layer given the line keeps the default one. A named layer must already exist, so tests
  // call addLayer first.
  AcDbObjectId line(double x1, double y1, double x2, double y2, const ACHAR* layer = nullptr) {
    auto* l = new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
    if (layer) l->setLayer(layer);
    return append(l);
  }
};

AcGePoint3dArray points(std::initializer_list<std::pair<double, double>> xy) {
  AcGePoint3dArray pts;
  for (auto& p : xy) pts.append(AcGePoint3d(p.first, p.second, 0));
  return pts;
}

TEST_F(SelectTest, PassPointWindowIsOneUnitSquare) {
  // The square round (10, 10) reaches 0.5 each way, to 10.5: a start at 10.4 falls inside it,
  // while the vertical line at x = 10.6 stays outside.
  AcDbObjectId through = line(10.4, 10.4, 20, 20);
  line(10.6, 0, 10.6, 20);
  AcDbObjectIdArray ids;
  ids.append(AcDbObjectId());  // emptied first
  EXPECT_EQ(ArxSelectEntity::Arx_SelectEntOfPassPoint(AcGePoint3d(10, 10, 0), ids), 1);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], through);
  // Both lines end at y = 20, so nothing is hit here, and the id left by the previous call must
  // disappear.
  EXPECT_EQ(ArxSelectEntity::Arx_SelectEntOfPassPoint(AcGePoint3d(30, 30, 0), ids), 0);
  EXPECT_TRUE(ids.isEmpty());
}

TEST_F(SelectTest, TwoPointCrossingWindowInAnyCornerOrder) {
  AcDbObjectId a = line(1, 1, 2, 2);
  AcDbObjectId crossing = line(4, 4, 9, 9);
  line(7, 7, 9, 9);
  AcDbObjectIdArray forward, backward;
  ArxSelectEntity::Arx_SelectEntOfTwoPoint(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), forward);
  // The same square given by its other diagonal. The differing z values must not affect the
  // selection.
  ArxSelectEntity::Arx_SelectEntOfTwoPoint(AcGePoint3d(0, 5, 3), AcGePoint3d(5, 0, -2), backward);
  ASSERT_EQ(forward.length(), 2);
  // Arrays compare element by element, so the order of the ids has to agree too.
  EXPECT_EQ(forward, backward);
  EXPECT_TRUE(forward.contains(a));
  EXPECT_TRUE(forward.contains(crossing));
}

TEST_F(SelectTest, WindowFiltersByLayerAndByExtendedDataApplication) {
  addLayer(L"WALL");
  AcDbObjectId wall = line(1, 1, 2, 2, L"WALL");
  AcDbObjectId plain = line(1, 2, 2, 3);
  // Extended data of the application "VXAPP" on the plain line.
  {
    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    // The application name must be registered before setXData accepts it. Once added, the record
    // belongs to the database and is closed, not deleted.
    auto* rec = new AcDbRegAppTableRecord();
    rec->setName(L"VXAPP");
    apps->add(rec);
    rec->close();
    apps->close();
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, plain, AcDb::kForWrite), Acad::eOk);
    // Group 1001 names the application, 1000 holds a string, and the final 0 ends the argument
    // list. The chain remains the caller's to release.
    resbuf* xd = acutBuildList(1001, L"VXAPP", 1000, L"tag", 0);
    EXPECT_EQ(ent->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    ent->close();
  }
  AcDbObjectIdArray ids;
  // Lower case on purpose: the layer is WALL, so the match must ignore case.
  ArxSelectEntity::Arx_SelectEntOfTPtLayer(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), L"wall", ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], wall);
  ArxSelectEntity::Arx_SelectEntOfPtXName(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), L"VXAPP", ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], plain);
  // A filter longer than 255 characters reaches the host whole: a pattern
  // that only matches when its last character is read.
  CString longPattern(L'?', 300);
  // The comma separates alternatives. The 300 question marks match only a 300-character name, so
  // the wall is found only if the text after them arrives; cut at 255, the filter would match
  // nothing.
  longPattern += L",WALL";
  ArxSelectEntity::Arx_SelectEntOfTPtLayer(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), longPattern, ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], wall);
  CString longName(L'x', 300);
  ArxSelectEntity::Arx_SelectEntOfTPtLayer(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), longName, ids);
  EXPECT_TRUE(ids.isEmpty());
}

TEST_F(SelectTest, PolygonSelectionsAndTheFenceFallback) {
  AcDbObjectId inside = line(1, 1, 2, 2);
  AcDbObjectId crossing = line(4, 4, 9, 9);
  AcDbObjectId outside = line(20, 20, 21, 21);
  AcGePoint3dArray square = points({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  struct Row {
    const char* name;
    AcGePoint3dArray pts;
    int mode;  // 0 crossing with fallback, 1 window polygon, 2 the mode string
    const ACHAR* modeText;
    std::vector<AcDbObjectId> expected;
  };
  // The fence from (0, 10) to (10, 0) meets the diagonal line at (5, 5) and misses the one ending
  // at (2, 2). In mode F the square's outline touches the crossing line at its corner (5, 5), but
  // not the line lying within.
  const Row rows[] = {
      {"crossing polygon", square, 0, nullptr, {inside, crossing}},
      {"window polygon", square, 1, nullptr, {inside}},
      {"mode WP", square, 2, L"WP", {inside}},
      {"mode F", square, 2, L"F", {crossing}},
      // Two points make no polygon: the fence through them finds the line.
      {"two points fall back to the fence", points({{0, 10}, {10, 0}}), 0, nullptr, {crossing}},
      {"a repeated point leaves no polygon: the fence",
       points({{0, 10}, {0, 10}, {10, 0}}),
       0,
       nullptr,
       {crossing}},
      {"nothing in the polygon nor on the fence", points({{30, 30}, {40, 30}, {35, 40}}), 0, nullptr, {}},
      {"crossing polygon round the far line", points({{19, 19}, {22, 19}, {22, 22}}), 0, nullptr, {outside}},
      {"empty array", AcGePoint3dArray(), 0, nullptr, {}},
      {"empty array, window polygon", AcGePoint3dArray(), 1, nullptr, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbObjectIdArray ids;
    // A leftover id makes the rows that expect nothing prove that the array is cleared.
    ids.append(inside);
    if (r.mode == 0) ArxSelectEntity::Arx_SelectEntOfPointArr(r.pts, ids);
    if (r.mode == 1) ArxSelectEntity::Arx_SelectEntOfPointWP(r.pts, ids);
    if (r.mode == 2) ArxSelectEntity::Arx_SelectEntOfPointArr(r.pts, r.modeText, ids);
    // The expected ids are distinct, so equal counts plus the contains checks rule out extras and
    // duplicates.
    ASSERT_EQ(ids.length(), static_cast<int>(r.expected.size()));
    for (AcDbObjectId id : r.expected) EXPECT_TRUE(ids.contains(id));
  }
}

TEST_F(SelectTest, ErasedEntitiesAreLeftOut) {
  AcDbObjectId kept = line(1, 1, 2, 2);
  // Lies wholly within the window below, so only its erasure can keep it out.
  AcDbObjectId gone = line(2, 1, 3, 2);
  ASSERT_TRUE(ArxEntity::Arx_EraseEntity(gone));
  AcDbObjectIdArray ids;
  ArxSelectEntity::Arx_SelectEntOfTwoPoint(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], kept);
}

TEST_F(SelectTest, WholeDrawingByLayerAndType) {
  AcDbObjectId wallLayer = addLayer(L"WALL");
  AcDbObjectId emptyLayer = addLayer(L"EMPTY");
  AcDbObjectId line0 = line(0, 0, 1, 1);
  AcDbObjectId wall = line(100, 100, 101, 101, L"WALL");
  AcDbObjectId circle0 = append(new AcDbCircle(AcGePoint3d(500, 0, 0), AcGeVector3d::kZAxis, 1));
  AcDbObjectIdArray ids;
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntityFromLayer(L"LINE", L"0", ids), 1);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], line0);
  // Returns 1 although two entities are found: the result signals success, not a count.
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntFromLayer(CString(L"0"), ids), 1);
  EXPECT_EQ(ids.length(), 2);
  EXPECT_TRUE(ids.contains(circle0));
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntFromLayer(wallLayer, ids), 1);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], wall);
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntFromLayer(emptyLayer, ids), 0);
  EXPECT_TRUE(ids.isEmpty());
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntityFromLayer(L"LINE", L"EMPTY", ids), 0);
  // Not a layer: nothing is selected.
  ids.append(wall);
  // The id passed is a line's. The wall appended just before must be gone afterwards.
  EXPECT_EQ(ArxSelectEntity::Arx_GetEntFromLayer(line0, ids), 0);
  EXPECT_TRUE(ids.isEmpty());
}

TEST_F(SelectTest, InteractiveSelectionPrintsItsPrompt) {
  AcDbObjectId a = line(1, 1, 2, 2);
  // Input is queued before the call that reads it: the pick lands on the line's midpoint, and
  // enter ends the selection.
  pick(1.5, 1.5);
  enter();
  AcDbObjectIdArray ids;
  EXPECT_EQ(ArxSelectEntity::Arx_SelectEntity(ids), 1);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], a);
  EXPECT_NE(transcript().find(L"\n选择实体:"), std::wstring::npos);
  // Cancelling yields 0 and also drops the id found by the first selection.
  esc();
  EXPECT_EQ(ArxSelectEntity::Arx_SelectEntity(L"\n选墙:", ids), 0);
  EXPECT_TRUE(ids.isEmpty());
  EXPECT_NE(transcript().find(L"\n选墙:"), std::wstring::npos);
}

TEST(SelectChainTest, AddPointAppendsAPointNode) {
  ads_point p0 = {1, 2, 0};
  resbuf* head = acutBuildList(RTPOINT, p0, 0);
  ArxSelectEntity::AddPointToResbuf(AcGePoint3d(3, 4, 5), head);
  ASSERT_NE(head->rbnext, nullptr);
  EXPECT_EQ(head->rbnext->restype, RTPOINT);
  EXPECT_EQ(head->rbnext->resval.rpoint[0], 3);
  EXPECT_EQ(head->rbnext->resval.rpoint[1], 4);
  EXPECT_EQ(head->rbnext->resval.rpoint[2], 5);
  EXPECT_EQ(head->rbnext->rbnext, nullptr);
  // Frees the whole chain, including the node AddPointToResbuf linked in.
  acutRelRb(head);
}

}  // namespace
