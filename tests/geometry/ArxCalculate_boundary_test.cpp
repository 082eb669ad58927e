// Points inside and outside a closed boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks the search for a point inside a closed boundary, the search for one outside it, and the
// refusal of entities that are no boundary. Corner lists in plan become polylines in the drawing,
// and their identifiers go to the searches. Points that were found are mostly passed on to
// Arx_JudgePointInRegion, so the search and the judgement have to agree. The searches change x and
// y but keep the caller's z, which the tests set to telling values.
struct XY {
  double x, y;
};

class BoundaryPointTest : public HostTest {
 protected:
  // Builds a polyline of straight segments, since no bulge is given, and returns its identifier.
  // The position in the list becomes the vertex index, and the searches depend on that order.
  AcDbObjectId lw(const std::vector<XY>& xy, bool closed = true) {
    auto* pl = new AcDbPolyline();
    for (size_t i = 0; i < xy.size(); ++i)
      pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(xy[i].x, xy[i].y));
    pl->setClosed(closed);
    return append(pl);
  }
  // The same ring as a 3D polyline at z = 0; the last constructor argument closes it.
  AcDbObjectId poly3d(const std::vector<XY>& xy) {
    AcGePoint3dArray pts;
    for (const XY& p : xy) pts.append(AcGePoint3d(p.x, p.y, 0));
    return append(new AcDb3dPolyline(AcDb::k3dSimplePoly, pts, true));
  }
  // Answers 1 for a point inside or on the boundary and 0 for a point outside.
  static int inside(AcGePoint3d pt, AcDbObjectId id) { return ArxJudgeClass::Arx_JudgePointInRegion(pt, id); }
};

TEST_F(BoundaryPointTest, FindsAPointInside) {
  const std::vector<XY> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A U shape: the midpoints of vertices 0 and 2, (4, 3), and of 0 and 3, (3, 3), lie in the notch.
  const std::vector<XY> notch = {{0, 0}, {8, 0}, {8, 6}, {6, 6}, {6, 2}, {2, 2}, {2, 6}, {0, 6}};
  // The square gives the midpoint of vertices 0 and 2. In the triangle, (2, 2) is halfway between
  // vertex 2 at (0, 4) and (4, 0), the middle of the opposite side. In the U shape the first two
  // candidates fall into the notch, and the next one, between vertices 0 and 4, is (3, 1).
  struct Case {
    const char* name;
    AcDbObjectId id;
    XY want;
  } cases[] = {
      {"square: vertices 0 and 2 first", lw(square), {5, 5}},
      {"triangle: midpoint of a median", lw({{0, 0}, {8, 0}, {0, 4}}), {2, 2}},
      {"3d polyline", poly3d(square), {5, 5}},
      {"concave: candidates in the notch are skipped", lw(notch), {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // (-1, -1) lies outside each of the shapes, so a point left unwritten would fail; z = 42 shows
    // that the height is kept.
    AcGePoint3d pt(-1, -1, 42);
    ASSERT_EQ(ArxCalculate::Arx_GetPointInRegion(c.id, pt), 1);
    EXPECT_DOUBLE_EQ(pt.x, c.want.x);
    EXPECT_DOUBLE_EQ(pt.y, c.want.y);
    EXPECT_EQ(pt.z, 42.0);
    EXPECT_EQ(inside(pt, c.id), 1);
  }
}

TEST_F(BoundaryPointTest, FindsAPointOutsideBelowTheInnerPoint) {
  const std::vector<XY> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Both kinds of polyline describe the same ring and must lead to the same point.
  for (AcDbObjectId id : {lw(square), poly3d(square)}) {
    AcGePoint3d pt(0, 0, 0);
    ASSERT_EQ(ArxCalculate::Arx_GetPointOutRegion(id, pt), 1);
    EXPECT_DOUBLE_EQ(pt.x, 5.0);
    // The crossing (5, 0) lies 5 below (5, 5): 5 + 5 * 15 below it.
    EXPECT_DOUBLE_EQ(pt.y, -70.0);
    EXPECT_EQ(inside(pt, id), 0);
  }
}

// The ray runs in the boundary's plane whatever the caller's z (which is
// never written): boundaries at an elevation, upside down, and a 3d
// polyline whose vertices are at several heights.
TEST_F(BoundaryPointTest, OutsideSearchRunsInTheBoundarysPlane) {
  const std::vector<XY> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // With the normal (0, 0, -1) the entity's own x axis points along world -x. The x values are
  // therefore negated to put the square back at 0 to 10 in the world, while elevation 6 ends up at
  // world z = -6.
  auto elevated = [&](double elevation, bool upsideDown) {
    auto* pl = new AcDbPolyline();
    for (size_t i = 0; i < square.size(); ++i)
      pl->addVertexAt(static_cast<unsigned int>(i),
                      AcGePoint2d(upsideDown ? -square[i].x : square[i].x, square[i].y));
    pl->setClosed(true);
    pl->setElevation(elevation);
    if (upsideDown) pl->setNormal(AcGeVector3d(0, 0, -1));
    return append(pl);
  };
  AcGePoint3dArray old;
  for (const XY& p : square) old.append(AcGePoint3d(p.x, p.y, -4));
  AcGePoint3dArray steps;
  // The vertices stand at heights 0, 2, 4 and 6, so this ring lies in no horizontal plane.
  for (size_t i = 0; i < square.size(); ++i) steps.append(AcGePoint3d(square[i].x, square[i].y, 2.0 * i));
  const struct {
    const char* name;
    AcDbObjectId id;
  } cases[] = {
      {"plan, elevation 0", elevated(0, false)},
      {"plan, elevation 10", elevated(10, false)},
      {"upside down, elevation 6", elevated(6, true)},
      {"old-style at -4", append(new AcDb2dPolyline(AcDb::k2dSimplePoly, old, -4, true))},
      {"3d polyline at several heights", append(new AcDb3dPolyline(AcDb::k3dSimplePoly, steps, true))},
  };
  for (const auto& c : cases) {
    // For most boundaries at least one of these heights is off their plane, so a ray sent out at
    // the caller's z would miss them.
    for (double z : {0.0, -3.0, 10.0}) {
      SCOPED_TRACE(std::string(c.name) + ", caller's z " + std::to_string(z));
      AcGePoint3d pt(0, 0, z);
      EXPECT_EQ(ArxCalculate::Arx_GetPointOutRegion(c.id, pt), 1);
      EXPECT_DOUBLE_EQ(pt.x, 5.0);
      // The inner point is (5, 5) and the edge below it is 5 away; -70 is 75 below the inner
      // point, fifteen times that distance.
      EXPECT_DOUBLE_EQ(pt.y, -70.0);
      EXPECT_EQ(pt.z, z);
      EXPECT_EQ(inside(pt, c.id), 0);
    }
  }
}

TEST_F(BoundaryPointTest, RefusesWhatIsNoBoundary) {
  // Two vertices enclose no area even when closed, a circle is not a polyline, and a null
  // identifier opens nothing.
  struct Case {
    const char* name;
    AcDbObjectId id;
  } cases[] = {
      {"two vertices", lw({{0, 0}, {10, 0}})},
      {"a circle", append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0))},
      {"null identifier", AcDbObjectId::kNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both points start with the same values, so the checks show that a refusal writes none of the
    // coordinates.
    AcGePoint3d in(1, 2, 3), out(1, 2, 3);
    EXPECT_EQ(ArxCalculate::Arx_GetPointInRegion(c.id, in), 0);
    EXPECT_TRUE(in.isEqualTo(AcGePoint3d(1, 2, 3)));
    EXPECT_EQ(ArxCalculate::Arx_GetPointOutRegion(c.id, out), 0);
    EXPECT_TRUE(out.isEqualTo(AcGePoint3d(1, 2, 3)));
  }
}

// A flat ring encloses nothing, but a point on the boundary counts as
// inside: the first candidate (4, 0) is accepted. The ray down from it
// meets the ring only there, so no candidate lies outside.
TEST_F(BoundaryPointTest, FlatRingGivesABoundaryPointAndNoOutsidePoint) {
  // The midpoint of vertices 0 and 2 is (4, 0), which is also vertex 1, so this candidate lies on
  // the ring itself.
  AcDbObjectId flat = lw({{0, 0}, {4, 0}, {8, 0}, {12, 0}});
  AcGePoint3d in(0, 0, 0), out(0, 0, 0);
  ASSERT_EQ(ArxCalculate::Arx_GetPointInRegion(flat, in), 1);
  EXPECT_TRUE(in.isEqualTo(AcGePoint3d(4, 0, 0)));
  EXPECT_EQ(ArxCalculate::Arx_GetPointOutRegion(flat, out), 0);
}

}  // namespace
