// Which segment of a polyline holds a point, its extents and its length.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks three kinds of polyline query: which segment holds a point, the corners of the extents,
// and the length. The segment search is tried at each level, from one segment through point arrays
// and curve lists to database entities, and what it reports for a miss differs between them. Where
// a Tazu_ function stands beside its counterpart, both are run on the same rows and must give the
// same answers. Output variables start with values that no row expects, so a missing or unwanted
// write is noticed.
const double kPi = 3.14159265358979323846;

struct XY {
  double x, y;
};

AcGePoint3dArray path(const std::vector<XY>& xy) {
  AcGePoint3dArray pts;
  for (const XY& p : xy) pts.append(AcGePoint3d(p.x, p.y, 0));
  return pts;
}

// Returns a new polyline that is not yet in the database; each caller passes it straight to
// append. Vertices without a bulge in the list get 0, so {1.0} bends the first segment only.
AcDbPolyline* lwpoly(const std::vector<XY>& xy, const std::vector<double>& bulges = {}) {
  auto* pl = new AcDbPolyline();
  for (size_t i = 0; i < xy.size(); ++i)
    pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(xy[i].x, xy[i].y),
                    i < bulges.size() ? bulges[i] : 0.0);
  return pl;
}

// The tolerance beside a line depends on its length. An offset of 0.01 at the middle passes on a
// line of 100, where going by way of the point adds about 2e-6 to the length, and fails on a line
// of 1, where it adds about 2e-4. For arcs it is a distance from the circle: 0.0005 passes and
// 0.002 does not. The point must also lie within the arc's sweep, so the bulge's sign decides
// which half counts.
TEST(PolylineQueryTest, JudgesAPointOnOneSegment) {
  const AcGePoint3d o(0, 0, 0), ten(10, 0, 0), two(2, 0, 0);
  struct Case {
    const char* name;
    AcGePoint3d pt, start, end;
    double bulge;
    int want;
  } cases[] = {
      {"inside a line", {5, 0, 0}, o, ten, 0, 1},
      {"a line's end", {10, 0, 0}, o, ten, 0, 1},
      {"beyond a line", {11, 0, 0}, o, ten, 0, 0},
      {"above a line in z", {5, 0, 1}, o, ten, 0, 0},
      {"0.01 beside a long line passes", {50, 0.01, 0}, o, {100, 0, 0}, 0, 1},
      {"0.01 beside a short line fails", {0.5, 0.01, 0}, o, {1, 0, 0}, 0, 0},
      {"on a half circle", {1, -1, 0}, o, two, 1.0, 1},
      {"on the other half", {1, 1, 0}, o, two, 1.0, 0},
      {"on a clockwise half circle", {1, 1, 0}, o, two, -1.0, 1},
      {"within 0.001 of an arc", {1, -1.0005, 0}, o, two, 1.0, 1},
      {"0.002 off an arc", {1, -1.002, 0}, o, two, 1.0, 0},
      {"a bulge of 5e-6 is straight", {5, 0, 0}, o, ten, 5e-6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArxPolyline::JudgeOnPLineSeg(c.pt, c.start, c.end, c.bulge), c.want);
    EXPECT_EQ(ArxPolyline::Tazu_JudgeOnPLineSeg(c.pt, c.start, c.end, c.bulge), c.want);
  }
}

// A result of 1 only says that the path has points, not that the point was found. Off the
// three-point corner the index is 2, while its segments are 0 and 1, so a caller has to compare
// the index with n - 1. An empty path gives 0 and sets the index to 0.
TEST(PolylineQueryTest, FindsTheSegmentOfAPath) {
  const std::vector<XY> corner = {{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    const char* name;
    std::vector<XY> pts;
    std::vector<double> bulges;
    AcGePoint3d pt;
    int result, index;
  } cases[] = {
      {"second segment", corner, {}, {10, 5, 0}, 1, 1},
      {"shared vertex: the earlier segment", corner, {}, {10, 0, 0}, 1, 0},
      {"first point", corner, {}, {0, 0, 0}, 1, 0},
      {"on no segment: n - 1", corner, {}, {20, 20, 0}, 1, 2},
      {"the closing segment is not tested", corner, {}, {5, 5, 0}, 1, 2},
      {"on an arc segment", {{0, 0}, {2, 0}, {2, 5}}, {1.0, 0.0}, {1, -1, 0}, 1, 0},
      {"one point", {{3, 3}}, {}, {3, 3, 0}, 1, 0},
      {"empty path", {}, {}, {0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcGeDoubleArray bulges;
    for (double b : c.bulges) bulges.append(b);
    int index = 77, tazu = 77;
    EXPECT_EQ(ArxPolyline::Arx_JudgeptOn2dPline(path(c.pts), bulges, c.pt, index), c.result);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(ArxPolyline::Tazu_JudgeptOn2dPline(path(c.pts), bulges, c.pt, tazu), c.result);
    EXPECT_EQ(tazu, c.index);
  }
}

// The sign and size of the index tell where the point lies: 0 is the start of the first segment, i
// + 1 the inside of segment i, and -(i + 1) its end. The shared vertex (10, 0) is therefore -1,
// the end of segment 0, and not a start of segment 1.
TEST(PolylineQueryTest, EncodesThePositionInASegmentList) {
  AcGeLineSeg2d first(AcGePoint2d(0, 0), AcGePoint2d(10, 0)), second(AcGePoint2d(10, 0), AcGePoint2d(10, 10));
  // The list holds addresses of the two local segments, which outlive it and must not be deleted
  // through it.
  AcArray<AcGeCurve2d*> segs;
  segs.append(&first);
  segs.append(&second);
  struct Case {
    const char* name;
    AcGePoint2d pt;
    int result, index;
  } cases[] = {
      {"start of segment 0", {0, 0}, 1, 0},  {"end of segment 0", {10, 0}, 1, -1},
      {"inside segment 0", {5, 0}, 1, 1},    {"inside segment 1", {10, 4}, 1, 2},
      {"end of segment 1", {10, 10}, 1, -2}, {"on none: index unchanged", {20, 20}, 0, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int index = 55;
    EXPECT_EQ(ArxPolyline::Arx_JudgeptOn2dPline(segs, c.pt, index), c.result);
    EXPECT_EQ(index, c.index);
  }
  AcArray<AcGeCurve2d*> none;
  int index = 55;
  EXPECT_EQ(ArxPolyline::Arx_JudgeptOn2dPline(none, AcGePoint2d(0, 0), index), 0);
  EXPECT_EQ(index, 55);
}

using PolylineEntityQueryTest = HostTest;

TEST_F(PolylineEntityQueryTest, FindsTheSegmentOfAPolylineEntity) {
  AcDbObjectId lw = append(lwpoly({{0, 0}, {10, 0}, {10, 10}}));
  AcGePoint3dArray v2 = path({{0, 0}, {10, 0}, {10, 10}});
  AcDbObjectId old2d = append(new AcDb2dPolyline(AcDb::k2dSimplePoly, v2));
  AcDbObjectId single = append(lwpoly({{1, 1}}));
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  // Entities are stricter than point arrays: a polyline with one vertex gives 0 here, while a path
  // of one point gives 1 above. On failure the index is still written, as 0.
  struct Case {
    const char* name;
    AcDbObjectId id;
    AcGePoint3d pt;
    int result, index;
  } cases[] = {
      {"lightweight", lw, {10, 5, 0}, 1, 1},
      {"old-style 2d", old2d, {10, 5, 0}, 1, 1},
      {"lightweight, off the path", lw, {20, 20, 0}, 1, 2},
      {"one vertex", single, {1, 1, 0}, 0, 0},
      {"not a polyline", line, {5, 0, 0}, 0, 0},
      {"null identifier", AcDbObjectId::kNull, {5, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int index = 9, tazu = 9;
    EXPECT_EQ(ArxPolyline::Arx_JudgeptOn2dPline(c.id, c.pt, index), c.result);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(ArxPolyline::Tazu_JudgeptOn2dPline(c.id, c.pt, tazu), c.result);
    EXPECT_EQ(tazu, c.index);
  }
}

TEST_F(PolylineEntityQueryTest, ExtentsComeFromTheVerticesOnly) {
  // The arc from (0,0) to (4,0) bulges down to y = -2, which does not count.
  AcDbObjectId arcs = append(lwpoly({{0, 0}, {4, 0}, {4, 3}}, {1.0, 0.0, 0.0}));
  // The two vertices have z 5 and 9 and lie on opposite corners, so the test can tell a flattened,
  // per-axis result from one that just copies vertices.
  AcDbObjectId poly3d = append(new AcDb3dPolyline(AcDb::k3dSimplePoly, [] {
    AcGePoint3dArray p;
    p.append(AcGePoint3d(-1, 2, 5));
    p.append(AcGePoint3d(3, -4, 9));
    return p;
  }()));
  AcGePoint3d lb, rt;
  ASSERT_EQ(ArxPolyline::Arx_getPLinePointOfLBRT(arcs, lb, rt), 1);
  EXPECT_TRUE(lb.isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(rt.isEqualTo(AcGePoint3d(4, 3, 0)));
  ASSERT_EQ(ArxPolyline::Arx_getPLinePointOfLBRT(poly3d, lb, rt), 1);
  // Combines the smallest x of the first vertex with the smallest y of the second; (-1, -4) is not
  // itself a vertex.
  EXPECT_TRUE(lb.isEqualTo(AcGePoint3d(-1, -4, 0)));
  EXPECT_TRUE(rt.isEqualTo(AcGePoint3d(3, 2, 0)));

  AcDbObjectId single = append(lwpoly({{1, 1}}));
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
  for (AcDbObjectId id : {single, circle, AcDbObjectId::kNull}) {
    // Here a failure leaves both outputs as they were, unlike the segment index above, which is
    // reset to 0.
    AcGePoint3d a(7, 7, 7), b(8, 8, 8);
    EXPECT_EQ(ArxPolyline::Arx_getPLinePointOfLBRT(id, a, b), 0);
    EXPECT_TRUE(a.isEqualTo(AcGePoint3d(7, 7, 7)));
    EXPECT_TRUE(b.isEqualTo(AcGePoint3d(8, 8, 8)));
  }
}

// The half circle over chord 2 has radius 1 and length pi, and the straight side adds 3.
TEST_F(PolylineEntityQueryTest, MeasuresTheLengthOfAnyCurve) {
  struct Case {
    const char* name;
    AcDbObjectId id;
    int result;
    double length;
  } cases[] = {
      {"circle of radius 1", append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0)), 1,
       2 * kPi},
      {"line", append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0))), 1, 5.0},
      {"polyline with a half circle", append(lwpoly({{0, 0}, {2, 0}, {2, 3}}, {1.0})), 1, kPi + 3},
      {"not a curve", append(new AcDbPoint(AcGePoint3d(1, 1, 0))), 0, 0.0},
      {"null identifier", AcDbObjectId::kNull, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that a failed query writes 0 instead of leaving the variable alone.
    double length = -1;
    EXPECT_EQ(ArxPolyline::Arx_getPLineDist(c.id, length), c.result);
    EXPECT_NEAR(length, c.length, 1e-9);
  }
}

}  // namespace
