// Faces, traces and meshes in window and crossing selections, at survey
// coordinates: a window takes what lies inside it, a crossing window also
// what its visible edges cross.
#include <algorithm>
#include <vector>

#include "db/faces.h"
#include "db/meshes.h"
#include "support/editor_fixture.h"

namespace {

class FacesSelectionTest : public EditorTest {
 protected:
  static std::vector<AcDbObjectId> select(const ACHAR* mode, double x0, double y0, double x1, double y1) {
    ads_point a = {x0, y0, 0}, b = {x1, y1, 0};
    ads_name ss;
    std::vector<AcDbObjectId> out;
    if (acedSSGet(mode, a, b, nullptr, ss) != RTNORM) return out;
    Adesk::Int32 n = 0;
    acedSSLength(ss, &n);
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name e;
      AcDbObjectId id;
      if (acedSSName(ss, i, e) == RTNORM && acdbGetObjectId(id, e) == Acad::eOk) out.push_back(id);
    }
    acedSSFree(ss);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(FacesSelectionTest, WindowsSeeFacesTracesAndMeshesThroughTheirExtentsAndEdges) {
  const double X = 6.5e5, Y = 4.3e6;
  auto p = [&](double x, double y, double z = 0) { return AcGePoint3d(X + x, Y + y, z); };
  AcDbObjectId face = append(new AcDbFace(p(0, 0), p(2, 0), p(2, 2, 1), p(0, 2, 1)));
  AcDbObjectId trace = append(new AcDbTrace(p(10, 0), p(12, 0), p(10, 1), p(12, 1)));
  auto* pf = new AcDbPolyFaceMesh();
  AcDbObjectId pfId = append(pf);
  ASSERT_EQ(acdbOpenObject(pf, pfId, AcDb::kForWrite), Acad::eOk);
  for (const AcGePoint3d& q : {p(20, 0), p(22, 0), p(22, 2), p(20, 2)}) {
    auto* v = new AcDbPolyFaceMeshVertex(q);
    ASSERT_EQ(pf->appendVertex(v), Acad::eOk);
    v->close();
  }
  auto* fr = new AcDbFaceRecord(1, 2, 3, 4);
  ASSERT_EQ(pf->appendFaceRecord(fr), Acad::eOk);
  fr->close();
  pf->close();
  AcGePoint3dArray grid;
  for (int m = 0; m < 2; ++m)
    for (int n = 0; n < 3; ++n) grid.append(p(30 + n, m));
  AcDbObjectId mesh = append(new AcDbPolygonMesh(AcDb::kSimpleMesh, 2, 3, grid, false, false));

  std::vector<AcDbObjectId> all = {face, trace, pfId, mesh};
  std::sort(all.begin(), all.end());
  EXPECT_EQ(select(L"W", X - 1, Y - 1, X + 40, Y + 5), all);
  // Around the face and the trace only.
  std::vector<AcDbObjectId> two = {face, trace};
  std::sort(two.begin(), two.end());
  EXPECT_EQ(select(L"W", X - 1, Y - 1, X + 13, Y + 3), two);
  // A crossing window over the middle of the polyface's edge at x = 22
  // and over the grid's middle column.
  EXPECT_EQ(select(L"C", X + 21.5, Y + 0.5, X + 22.5, Y + 1.5), std::vector<AcDbObjectId>{pfId});
  EXPECT_EQ(select(L"C", X + 30.8, Y + 0.2, X + 31.2, Y + 0.8), std::vector<AcDbObjectId>{mesh});
  // Inside the face, away from every edge: a crossing window meets none.
  EXPECT_TRUE(select(L"C", X + 0.5, Y + 0.5, X + 1.5, Y + 1.5).empty());
  // The spatial index follows a moved mesh.
  ASSERT_EQ(acdbOpenObject(pf, pfId, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(pf->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 100, 0))), Acad::eOk);
  pf->close();
  EXPECT_EQ(select(L"W", X + 19, Y + 99, X + 23, Y + 103), std::vector<AcDbObjectId>{pfId});
}

}  // namespace
