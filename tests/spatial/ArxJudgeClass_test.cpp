// Type tests, digit texts, modules, points on curves, intersection tests,
// polyline comparison and point containment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

using JudgeTest = EditorTest;

// Builds the vertex list in the given order at z = 0. No closing vertex is added, so a test that
// wants an explicitly closed ring appends the first point itself.
AcGePoint3dArray ring(std::initializer_list<std::pair<double, double>> xy) {
  AcGePoint3dArray pts;
  for (auto& p : xy) pts.append(AcGePoint3d(p.first, p.second, 0));
  return pts;
}

// Drops the z of each point, since lightweight vertices are two-dimensional. The returned polyline
// is owned by the caller, which either appends it or holds it in a unique_ptr.
AcDbPolyline* lwPolyline(const AcGePoint3dArray& pts, bool closed, const std::vector<double>& bulges = {}) {
  auto* pl = new AcDbPolyline();
  for (int i = 0; i < pts.length(); ++i) {
    // The bulge list may be shorter than the vertex list; vertices beyond its end get 0, a
    // straight edge. With the default empty list the whole ring is straight.
    double b = static_cast<size_t>(i) < bulges.size() ? bulges[static_cast<size_t>(i)] : 0.0;
    pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(pts[i].x, pts[i].y), b);
  }
  pl->setClosed(closed);
  return pl;
}

// Counterclockwise and open: four vertices, the edge back from (0,1) to (0,0) being implied. It is
// shared by many tests, so those that need heights or a fifth vertex change a copy.
const AcGePoint3dArray kSquare = ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});

// ---- Type tests ------------------------------------------------------------

TEST_F(JudgeTest, TypeTestsFollowTheClassTree) {
  using Test = int (*)(AcDbObjectId);
  // The name is a key as well as a label: a row's yes list is matched against it by string
  // comparison, so both spellings must be the same. A key in a yes list that no entry here carries
  // would go unnoticed.
  struct Op {
    const char* name;
    Test test;
  };
  // Entries overlap on purpose: a lightweight polyline must answer 1 to Curve, AnyPolyline and
  // LwPolyline, while a 3d one answers 1 only to the first two.
  const std::vector<Op> ops = {
      {"Curve", ArxJudgeClass::Arx_JudgeIsAcDbCurve},
      {"Point", ArxJudgeClass::Arx_JudgeIsAcDbPoint},
      {"Line", ArxJudgeClass::Arx_JudgeIsAcDbLine},
      {"Xline", ArxJudgeClass::Arx_JudgeIsAcDbXline},
      {"Mline", ArxJudgeClass::Arx_JudgeIsAcDbMline},
      {"Circle", ArxJudgeClass::Arx_JudgeIsAcDbCircle},
      {"Arc", ArxJudgeClass::Arx_JudgeIsAcDbArc},
      {"Ellipse", ArxJudgeClass::Arx_JudgeIsAcDbEllipse},
      {"Text", ArxJudgeClass::Arx_JudgeIsAcDbText},
      {"Hatch", ArxJudgeClass::Arx_JudgeIsAcDbHatch},
      {"Region", ArxJudgeClass::Arx_JudgeIsAcDbRegion},
      {"3dSolid", ArxJudgeClass::Arx_JudgeIsAcDb3dSolid},
      {"Solid", ArxJudgeClass::Arx_JudgeIsAcDbSolid},
      {"AnyPolyline", ArxJudgeClass::Arx_JudgeIsPolyline},
      {"Spline", ArxJudgeClass::Arx_JudgeIsSpline},
      {"LwPolyline", ArxJudgeClass::Arx_JudgeIsAcDbPolyline},
      {"2dPolyline", ArxJudgeClass::Arx_JudgeIsAcDb2dPolyline},
      {"BlockRef", ArxJudgeClass::Arx_JudgeIsAcDbBlockReference},
  };
  AcDb2dPolyline* old2d = nullptr;
  {
    // The source polyline is needed only for the conversion and is freed at the end of this scope.
    // The converted one that old2d receives outlives it and is appended with the other rows.
    std::unique_ptr<AcDbPolyline> lw(lwPolyline(kSquare, true));
    ASSERT_EQ(lw->convertTo(old2d, false), Acad::eOk);
  }
  auto* text = new AcDbText();
  text->setTextString(L"abc");
  auto* mtext = new AcDbMText();
  mtext->setContents(L"abc");
  AcGePoint3dArray fit = ring({{0, 0}, {1, 1}, {2, 0}});
  // The yes list is complete: every test it does not name must answer 0. The 14 rows against 18
  // tests therefore give 252 checks, most of them for wrongly accepted types.
  struct Row {
    const char* entity;
    AcDbEntity* ent;
    std::vector<std::string> yes;
  };
  std::vector<Row> rows = {
      {"line", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), {"Curve", "Line"}},
      {"xline", new AcDbXline(), {"Curve", "Xline"}},
      {"circle", new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1), {"Curve", "Circle"}},
      {"arc", new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, 1), {"Curve", "Arc"}},
      {"spline", new AcDbSpline(fit), {"Curve", "Spline"}},
      {"point", new AcDbPoint(AcGePoint3d(1, 2, 3)), {"Point"}},
      {"text", text, {"Text"}},
      {"mtext", mtext, {"Text"}},
      {"solid", new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)), {"Solid"}},
      {"lightweight", lwPolyline(kSquare, true), {"Curve", "AnyPolyline", "LwPolyline"}},
      {"old 2d", old2d, {"Curve", "AnyPolyline", "2dPolyline"}},
      {"3d", new AcDb3dPolyline(AcDb::k3dSimplePoly, kSquare), {"Curve", "AnyPolyline"}},
      {"hatch", new AcDbHatch(), {"Hatch"}},
      {"region", new AcDbRegion(), {"Region"}},
  };
  for (Row& row : rows) {
    AcDbObjectId id = append(row.ent);
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(row.entity) + " as " + op.name);
      bool expected = false;
      // Stays false unless one of the row's keys equals the name of the test being run.
      for (const std::string& y : row.yes) expected = expected || y == op.name;
      EXPECT_EQ(op.test(id), expected ? 1 : 0);
    }
  }
  // Null and erased identifiers count as no.
  AcDbObjectId erased = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  // The erasure has to succeed first, because a line that is still alive would rightly answer 1
  // below.
  ASSERT_TRUE(ArxEntity::Arx_EraseEntity(erased));
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbLine(erased), 0);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbCurve(AcDbObjectId()), 0);
}

TEST(JudgeTextTest, DigitTextsAreNonEmptyRunsOfAsciiDigits) {
  struct Row {
    const wchar_t* text;
    int expected;
  };
  // The last two rows hold characters that Unicode counts as digits, an Arabic-Indic three and
  // fullwidth one and two. They must answer 0, so a classification that depends on the locale or
  // on Unicode would not do. A sign, a decimal point or a leading blank also makes the answer 0.
  const Row rows[] = {{L"2014", 1}, {L"0", 1},   {L"", 0},    {L"12.5", 0},   {L"-3", 0},
                      {L"+3", 0},   {L" 12", 0}, {L"12a", 0}, {L"\x0663", 0}, {L"\xFF11\xFF12", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.text).toUtf8());
    EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsDigitOfText(r.text), r.expected);
  }
}

TEST_F(JudgeTest, ModuleLoadedComparesNamesIgnoringCase) {
  // The environment variable takes precedence over the path compiled into the test, so the same
  // binary can run with the module in another place.
  const char* env = std::getenv("VARNOX_MODULE");
  CString path(env ? env : VARNOX_MODULE_PATH);
  // Asked before loading, so that the 1 answered afterwards can only come from the load in this
  // test.
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeisModuleLoaded(path), 0);
  ASSERT_TRUE(acrxLoadModule(path, false));
  CString upper = path;
  upper.MakeUpper();
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeisModuleLoaded(path), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeisModuleLoaded(upper), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeisModuleLoaded(L"other.arx"), 0);
  // Leaves the process as it was found; a module still loaded would break the first check if the
  // test were repeated in the same process.
  ASSERT_TRUE(acrxUnloadModule(path));
}

// ---- Points and entities ---------------------------------------------------

TEST(JudgeAdjustTest, MovesThePointToTheOriginAndFlattensTheArray) {
  AcGePoint3d pt(2, 3, 4);
  AcGePoint3dArray pts = ring({{2, 3}, {5, 7}});
  // A height in the array that differs from the point's shows that z is cleared and not shifted:
  // shifting would leave 9 - 4 = 5, while the expected value is 0.
  pts[1].z = 9;
  // Both arguments are changed in place. The point's x and y are subtracted from each vertex, so
  // (5, 7) becomes (5 - 2, 7 - 3) = (3, 4), and the point itself becomes the origin.
  ArxJudgeClass::Arx_AdjustPointXYCoord(pt, pts);
  EXPECT_EQ(pt, AcGePoint3d(0, 0, 0));
  EXPECT_EQ(pts[0], AcGePoint3d(0, 0, 0));
  EXPECT_EQ(pts[1], AcGePoint3d(3, 4, 0));
  // Compares the bare number, so z must be exactly 0 however loosely two points may compare as
  // equal.
  EXPECT_EQ(pts[1].z, 0.0);
}

TEST_F(JudgeTest, PointOnCurveWithinOneMillionth) {
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  AcDbObjectId pointEnt = append(new AcDbPoint(AcGePoint3d(5, 0, 0)));
  struct Row {
    const char* name;
    AcGePoint3d pt;
    AcDbObjectId id;
    int expected;
  };
  // The offsets bracket the limit of 1e-6: 5e-7 is half of it and 1e-5 ten times it. The point at
  // x = 12 lies on the line's extension but 2 away from its end, so it must answer 0. Height
  // counts here, unlike in the containment tests by vertices.
  const Row rows[] = {
      {"on the line", AcGePoint3d(5, 5e-7, 0), line, 1},
      {"off by 1e-5", AcGePoint3d(5, 1e-5, 0), line, 0},
      {"above it in z", AcGePoint3d(5, 0, 1), line, 0},
      {"beyond the end, on the extension", AcGePoint3d(12, 0, 0), line, 0},
      {"not a curve", AcGePoint3d(5, 0, 0), pointEnt, 0},
      {"null identifier", AcGePoint3d(5, 0, 0), AcDbObjectId(), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointOnEnt(r.pt, r.id), r.expected);
  }
}

TEST_F(JudgeTest, PointOnEntityBySelectionUsesTheUnitWindow) {
  // The near end is 0.4 away in x and in y, about 0.57 in a straight line, and still counts. The
  // vertical line is 0.6 away in x and does not. This fits a square window reaching 0.5 to each
  // side, and not a circle of radius 0.5.
  AcDbObjectId diagonal = append(new AcDbLine(AcGePoint3d(10.4, 10.4, 0), AcGePoint3d(20, 20, 0)));
  AcDbObjectId vertical = append(new AcDbLine(AcGePoint3d(10.6, 0, 0), AcGePoint3d(10.6, 20, 0)));
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointOnEnt2(AcGePoint3d(10, 10, 0), diagonal), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointOnEnt2(AcGePoint3d(10, 10, 0), vertical), 0);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointOnEnt2(AcGePoint3d(10, 10, 0), AcDbObjectId()), 0);
}

TEST_F(JudgeTest, IntersectionWithAndWithoutExtension) {
  // Line b stands at x = 5 from y = 1 up, so it meets a only at (5, 0), beyond the ends of both.
  // Line c crosses a itself at (0.5, 0), which needs no extension.
  AcDbObjectId a = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbObjectId b = append(new AcDbLine(AcGePoint3d(5, 1, 0), AcGePoint3d(5, 2, 0)));
  AcDbObjectId c = append(new AcDbLine(AcGePoint3d(0.5, -1, 0), AcGePoint3d(0.5, 1, 0)));
  AcDbObjectId high = append(new AcDbLine(AcGePoint3d(5, 1, 3), AcGePoint3d(5, 2, 3)));
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsIntersect(a, b), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsIntersectNExt(a, b), 0);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsIntersectNExt(a, c), 1);
  // In space: a line above the plane of the other never meets it.
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsIntersect(a, high), 0);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsIntersect(a, AcDbObjectId()), 0);
}

TEST_F(JudgeTest, SamePolylineIsTheSameVertexSet) {
  AcDbObjectId square = append(lwPolyline(kSquare, true));
  AcDbObjectId rotated = append(lwPolyline(ring({{1, 1}, {0, 1}, {0, 0}, {1, 0}}), true));
  // Each vertex of the triangle is also a vertex of the square, so looking up one list in the
  // other in a single direction is not enough; the missing corner (0,1) has to make the answer 0.
  AcDbObjectId triangle = append(lwPolyline(ring({{0, 0}, {1, 0}, {1, 1}}), true));
  AcDb2dPolyline* old2d = nullptr;
  {
    // Starts at another corner than the square does, so this pair differs in both the class and
    // the order of the vertices.
    std::unique_ptr<AcDbPolyline> lw(lwPolyline(ring({{0, 1}, {0, 0}, {1, 0}, {1, 1}}), true));
    ASSERT_EQ(lw->convertTo(old2d, false), Acad::eOk);
  }
  AcDbObjectId square2d = append(old2d);
  // Both ends of the line are corners of the square, yet an entity that is not a polyline answers
  // 0.
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  EXPECT_EQ(ArxJudgeClass::JudgeIsPLSame(square, rotated), 1);
  EXPECT_EQ(ArxJudgeClass::JudgeIsPLSame(square, square2d), 1);
  EXPECT_EQ(ArxJudgeClass::JudgeIsPLSame(square, triangle), 0);
  EXPECT_EQ(ArxJudgeClass::JudgeIsPLSame(square, line), 0);
}

// ---- Containment by vertices -----------------------------------------------

TEST(JudgeRegionTest, UnitSquareOpenOrClosed) {
  AcGePoint3dArray closed = kSquare;
  closed.append(AcGePoint3d(0, 0, 0));
  struct Row {
    const char* name;
    AcGePoint3d pt;
    int expected;
  };
  // The bounds can be checked by hand. At 0.001 below the middle of the edge, a and b are each
  // about 0.500001, so c - b - a is about -2e-6 and the edge test fails. The point near the corner
  // is about 4.2e-8 from (1,1), inside the 1e-7 allowed around a vertex. The point at z = 5 counts
  // because only x and y are used.
  const Row rows[] = {
      {"centre", AcGePoint3d(0.5, 0.5, 0), 1},
      {"right of it", AcGePoint3d(2, 0.5, 0), 0},
      {"left of it", AcGePoint3d(-1, 0.5, 0), 0},
      {"corner", AcGePoint3d(1, 1, 0), 1},
      {"first vertex", AcGePoint3d(0, 0, 0), 1},
      {"on an edge", AcGePoint3d(0.5, 0, 0), 1},
      {"on the closing edge", AcGePoint3d(0, 0.5, 0), 1},
      // The edge test compares lengths: c - b - a is about -8e-8 here.
      {"0.0002 below an edge", AcGePoint3d(0.5, -0.0002, 0), 1},
      {"0.001 below an edge", AcGePoint3d(0.5, -0.001, 0), 0},
      {"near a corner, outside", AcGePoint3d(1 + 3e-8, 1 + 3e-8, 0), 1},
      {"above the plane", AcGePoint3d(0.5, 0.5, 5), 1},
      {"just inside a corner", AcGePoint3d(0.999, 0.999, 0), 1},
  };
  // Goes through pointers so that the arrays themselves, and not copies, are handed to the
  // function; the lengths checked after the loop depend on that. The cast gives both list elements
  // the same type, without which the loop would not compile.
  for (const AcGePoint3dArray* verts : {&kSquare, static_cast<const AcGePoint3dArray*>(&closed)}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (verts == &closed ? ", closed ring" : ", open ring"));
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(r.pt, *verts), r.expected);
    }
  }
  // The caller's array is not changed.
  EXPECT_EQ(closed.length(), 5);
  // An unchanged count of 4 shows that no closing vertex was added to the open ring of the caller.
  EXPECT_EQ(kSquare.length(), 4);
}

TEST(JudgeRegionTest, DegenerateVertexListsAndElevatedVertices) {
  // Two of the points lie on the vertex and on the segment, which would pass the boundary tests.
  // They still answer 0, as fewer than three vertices enclose nothing whatever the point is.
  AcGePoint3dArray two = ring({{0, 0}, {4, 0}});
  for (AcGePoint3d pt : {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 1, 0)}) {
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, two), 0);
  }
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(0, 0, 0), AcGePoint3dArray()), 0);
  AcGePoint3dArray high = kSquare;
  // Gives each vertex its own height, 7 to 10, so the ring is not even planar. The answers must be
  // those of its projection on the XY plane.
  for (int i = 0; i < high.length(); ++i) high[i].z = 7.0 + i;
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(0.5, 0.5, 0), high), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(1.5, 0.5, 0), high), 0);
}

// A comb whose teeth make every ray from the gaps cross the boundary many
// times: odd counts above 1 must be confirmed, even ones never answer yes.
TEST(JudgeRegionTest, ConcaveBoundaryWithManyCrossings) {
  // Teeth of width 1 at x = 0, 3, 6 and 9 rising from a bar 2 high to y = 10.
  AcGePoint3dArray comb = ring({{0, 0},
                                {10, 0},
                                {10, 10},
                                {9, 10},
                                {9, 2},
                                {7, 2},
                                {7, 10},
                                {6, 10},
                                {6, 2},
                                {4, 2},
                                {4, 10},
                                {3, 10},
                                {3, 2},
                                {1, 2},
                                {1, 10},
                                {0, 10}});
  struct Row {
    AcGePoint3d pt;
    int expected;
  };
  // Worked with the directions in hostProcedure: from (3.5, 8) the first ray crosses the comb 5
  // times and its quarter turn 3 times, both odd, so the answer is 1. From (5, 5) the first ray
  // crosses 2 edges and the second 4, so neither can answer yes. The point (6.5, 2) lies level
  // with the floors of the gaps, in line with those edges but on none of them.
  const Row rows[] = {{AcGePoint3d(5, 1, 0), 1},   {AcGePoint3d(3.5, 8, 0), 1}, {AcGePoint3d(0.5, 5, 0), 1},
                      {AcGePoint3d(9.5, 9, 0), 1}, {AcGePoint3d(2, 8, 0), 0},   {AcGePoint3d(5, 5, 0), 0},
                      {AcGePoint3d(8, 6, 0), 0},   {AcGePoint3d(-1, 5, 0), 0},  {AcGePoint3d(5, 11, 0), 0},
                      {AcGePoint3d(11, 1, 0), 0},  {AcGePoint3d(6.5, 2, 0), 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE("(" + std::to_string(r.pt.x) + ", " + std::to_string(r.pt.y) + ")");
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(r.pt, comb), r.expected);
  }
}

// The procedure carried out literally with host entities: a temporary
// closed lightweight polyline and a ray, the host's closest point and its
// intersections projected on the XY plane.
int hostProcedure(AcGePoint3d pt, AcGePoint3dArray v) {
  // Both parameters are copies, so flattening, shifting and closing the ring below leave the
  // caller's data alone.
  pt.z = 0;
  // Tested before the ring is closed; afterwards a two-vertex list would have three entries and
  // pass.
  if (v.length() < 3) return 0;
  ArxJudgeClass::Arx_AdjustPointXYCoord(pt, v);
  // After this the last entry repeats the first, so the loops over i and i + 1 reach the closing
  // edge without wrapping. The explicit copy avoids passing append a reference into the array that
  // it is about to grow.
  if (v.last() != v.first()) v.append(AcGePoint3d(v.first()));
  const int n = v.length();
  for (int i = 0; i < n; ++i)
    if (v[i].distanceTo(pt) < 1e-7) return 1;
  for (int i = 0; i + 1 < n; ++i) {
    // On the segment a + b equals c; off it the sum is larger. The excess grows with the square of
    // the offset, so the accepted band is far wider than 1e-7: about 2.2e-4 at the middle of an
    // edge of length 1.
    double a = v[i].distanceTo(pt), b = v[i + 1].distanceTo(pt), c = v[i].distanceTo(v[i + 1]);
    if (std::fabs(c - b - a) < 1e-7) return 1;
  }
  std::unique_ptr<AcDbPolyline> pl(lwPolyline(v, true));
  std::unique_ptr<AcDbRay> ray(new AcDbRay());
  ray->setBasePoint(pt);
  AcGePoint3d near;
  if (pl->getClosestPointTo(pt, near, false) == Acad::eOk && near.distanceTo(pt) < 1e-7) return 1;
  AcGePlane xy(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
  // Counts the distinct points where the ray meets the ring. A failed intersection gives -1, which
  // is neither 1 nor above 1, and -1 % 2 is -1 in C++, so a failure never counts as odd.
  auto count = [&](AcGeVector3d d) {
    ray->setUnitDir(d);
    AcGePoint3dArray pts;
    // Neither operand is extended, so only hits ahead of the base point and on the polyline itself
    // are wanted.
    if (ray->intersectWith(pl.get(), AcDb::kOnBothOperands, xy, pts) != Acad::eOk) return -1;
    std::vector<AcGePoint3d> kept;
    for (int i = 0; i < pts.length(); ++i) {
      AcGePoint3d on;
      pl->getClosestPointTo(pts[i], on, false);
      // Drops a reported intersection that is not really on the polyline, as one spurious point
      // would turn an even count odd.
      if (on.distanceTo(pts[i]) > 1e-7) continue;
      bool dup = false;
      // A ray through a vertex can be reported once for each of the two edges that share it;
      // points closer than 1e-7 are counted as one.
      for (const AcGePoint3d& k : kept) dup = dup || k.distanceTo(pts[i]) < 1e-7;
      if (!dup) kept.push_back(pts[i]);
    }
    return static_cast<int>(kept.size());
  };
  auto turned = [](AcGeVector3d d) { return d.rotateBy(1.5707963, AcGeVector3d::kZAxis); };
  const AcGeVector3d d1(1.6348672, -2.718357, 0), d2(2.718357, 1.8049723, 0);
  int c = count(d1);
  // A single crossing is accepted at once. An odd count of 3 or more needs an odd count along the
  // ray turned by a quarter as well. Zero, an even count or a failed confirmation passes the
  // decision to the second direction.
  if (c == 1) return 1;
  if (c > 1 && c % 2 == 1 && count(turned(d1)) % 2 == 1) return 1;
  c = count(d2);
  if (c == 1) return 1;
  if (c > 1 && c % 2 == 1 && count(turned(d2)) % 2 == 1) return 1;
  return 0;
}

// Random star-shaped polygons, points anywhere in their box and points
// near their vertices and edges: the direct computation answers as the
// literal procedure with host entities does.
TEST(JudgeRegionTest, AgreesWithTheProcedureOnHostEntities) {
  // The fixed seed repeats the same cases on each run with a given standard library, so the
  // polygon and point numbers in a failure message identify the case.
  std::mt19937 rng(97);
  std::uniform_real_distribution<double> unit01(0, 1), coord(-60, 60);
  int inside = 0, total = 0;
  for (int poly = 0; poly < 12; ++poly) {
    int n = 3 + static_cast<int>(unit01(rng) * 40);
    AcGePoint3dArray v;
    for (int i = 0; i < n; ++i) {
      // The jitter covers at most 0.8 of a step, so neighbouring angles stay at least 0.2 of a
      // step apart and keep increasing. Radii run from 10 to 50, within the box of 60 that the
      // free points are drawn from.
      double ang = 6.283185307179586 * (i + 0.8 * unit01(rng)) / n, r = 10 + 40 * unit01(rng);
      v.append(AcGePoint3d(r * std::cos(ang), r * std::sin(ang), 0));
    }
    for (int k = 0; k < 30; ++k) {
      AcGePoint3d pt;
      if (k % 3 == 0) {
        pt.set(coord(rng), coord(rng), 0);
      } else {
        // Beside an edge, within a few tolerances of it, or at a vertex.
        int i = static_cast<int>(unit01(rng) * n) % n;
        AcGePoint3d a = v[i], b = v[(i + 1) % n];
        // The offset lies within 2e-7 to either side, twice the vertex tolerance, so points fall
        // on both sides of the limit. With t = 0 the point sits beside vertex a.
        double t = k % 3 == 1 ? unit01(rng) : 0.0, off = (unit01(rng) - 0.5) * 4e-7;
        AcGeVector3d e = b - a;
        AcGeVector3d normal(-e.y, e.x, 0);
        pt = a + e * t + normal.normal() * off;
      }
      SCOPED_TRACE("polygon " + std::to_string(poly) + ", point " + std::to_string(k));
      int expected = hostProcedure(pt, v);
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, v), expected);
      inside += expected;
      ++total;
    }
  }
  // Both answers occur, so the comparison says something.
  EXPECT_GT(inside, total / 4);
  EXPECT_LT(inside, total);
}

// The direct computation without any screening of edges: every edge goes
// through the boundary tests and the crossing tests. The library skips edges
// that its cheap screen shows can affect neither; this is the reference it
// must agree with exactly.
int unscreenedLoop(AcGePoint3d pt, AcGePoint3dArray v) {
  // Works on copies, as hostProcedure does, but wraps the index instead of appending a closing
  // vertex. If the ring already repeats its first vertex, the wrapped edge has zero length and the
  // steps below allow for that.
  pt.z = 0;
  if (v.length() < 3) return 0;
  ArxJudgeClass::Arx_AdjustPointXYCoord(pt, v);
  const int n = v.length();
  // Distance from the origin, where the judged point now is, to the segment from p to q. The
  // parameter t is clamped to 0..1 so that an end is the nearest point when the foot of the
  // perpendicular falls outside. A zero-length edge takes t = 0 and gives the distance to p.
  auto toSegment = [](double px, double py, double qx, double qy) {
    double ex = qx - px, ey = qy - py, len2 = ex * ex + ey * ey;
    double t = len2 > 0.0 ? -(px * ex + py * ey) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    double x = px + t * ex, y = py + t * ey;
    return std::sqrt(x * x + y * y);
  };
  for (int i = 0; i < n; ++i) {
    const AcGePoint3d &p = v[i], &q = v[(i + 1) % n];
    double a = std::sqrt(p.x * p.x + p.y * p.y), b = std::sqrt(q.x * q.x + q.y * q.y);
    if (a < 1e-7 || b < 1e-7) return 1;
    double c = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
    // The length test comes first, then the true distance, which takes the place of the host's
    // closest-point query.
    if (std::fabs(c - b - a) < 1e-7 || toSegment(p.x, p.y, q.x, q.y) < 1e-7) return 1;
  }
  auto count = [&](double dx, double dy) {
    std::vector<double> along;
    for (int i = 0; i < n; ++i) {
      const AcGePoint3d &p = v[i], &q = v[(i + 1) % n];
      // As (dx, dy) has length 1, these are the signed distances of both ends from the ray's line.
      // When both are more than 1e-10 off on the same side, the edge cannot reach the line.
      double s0 = dx * p.y - dy * p.x, s1 = dx * q.y - dy * q.x;
      if ((s0 > 1e-10 && s1 > 1e-10) || (s0 < -1e-10 && s1 < -1e-10)) continue;
      double ex = q.x - p.x, ey = q.y - p.y, len = std::sqrt(ex * ex + ey * ey), den = dx * ey - dy * ex;
      // The zero length is tested first because it would make den zero too. The ratio den / len is
      // the sine of the angle between ray and edge, so nearly parallel edges are left out before
      // the division.
      if (len == 0.0 || std::fabs(den) <= 1e-12 * len) continue;
      // Solves t * d = p + s * e, with s along the edge and t along the ray. For d = (1,0), p =
      // (2,-1) and q = (2,1): s0 = -1 and den = 2, so s = 0.5 and t = 2, a hit at (2,0).
      double s = -s0 / den, t = (p.x * ey - p.y * ex) / den;
      // Multiplying by len turns the overshoot past either end into a distance, so the slack of
      // 1e-10 means the same on short and long edges. A negative t lies behind the base point.
      if (s * len < -1e-10 || (s - 1.0) * len > 1e-10 || t < -1e-10) continue;
      double x = t * dx, y = t * dy;
      // Checks the computed hit against its edge once more, matching the 1e-7 filter in
      // hostProcedure.
      if (toSegment(p.x - x, p.y - y, q.x - x, q.y - y) > 1e-7) continue;
      along.push_back(t);
    }
    // All hits lie on one ray, so differences in t are distances between them. Sorting puts
    // near-equal hits side by side and one pass can merge them: 2, 2.00000004 and 5 count as two.
    std::sort(along.begin(), along.end());
    int k = 0;
    double kept = 0;
    for (double t : along)
      if (k == 0 || t - kept >= 1e-7) kept = t, ++k;
    return k;
  };
  // The tests in count take t and the side values as lengths, which holds only for a direction of
  // length 1.
  auto unit = [](double x, double y) {
    double l = std::sqrt(x * x + y * y);
    return std::make_pair(x / l, y / l);
  };
  auto turned = [&](std::pair<double, double> d) {
    const double c = std::cos(1.5707963), s = std::sin(1.5707963);
    return unit(d.first * c - d.second * s, d.first * s + d.second * c);
  };
  for (auto d : {unit(1.6348672, -2.718357), unit(2.718357, 1.8049723)}) {
    int k = count(d.first, d.second);
    if (k == 1) return 1;
    // Here k is 0 or more and not 1, so an odd value means at least 3 crossings, the case that
    // needs confirming.
    if (k % 2 == 1) {
      auto c = turned(d);
      if (count(c.first, c.second) % 2 == 1) return 1;
    }
  }
  return 0;
}

// Random star-shaped rings with long and short edges, repeated vertices and
// far offsets, points within a few tolerances of edges (where the length
// test's band is widest) and at vertices: the screened loop answers as the
// unscreened one does.
TEST(JudgeRegionTest, ScreenedLoopAgreesWithTheUnscreenedOne) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> unit01(0, 1);
  const double offsets[] = {0.0, 3.7e5, 2.5e7};  // the last one beyond the screen's range
  // The largest rings reach beyond the bound of the screen by classes of
  // vertices, which then screens edge by edge.
  const double scales[] = {1e4, 1e-3, 50.0, 50.0, 1e4, 1e-3, 50.0, 2e6};
  int inside = 0, total = 0;
  for (int poly = 0; poly < 32; ++poly) {
    const int n = 3 + static_cast<int>(unit01(rng) * 140);
    // Eight scales and three offsets have no common factor, so the first 24 rings already pair
    // each entry of one list with each entry of the other.
    const double scale = scales[poly % 8];
    const double off = offsets[poly % 3];
    AcGePoint3dArray v;
    for (int i = 0; i < n; ++i) {
      double ang = 6.283185307179586 * (i + 0.8 * unit01(rng)) / n, r = scale * (0.2 + unit01(rng));
      v.append(AcGePoint3d(off + r * std::cos(ang), off + r * std::sin(ang), 0));
      if (unit01(rng) < 0.05) v.append(v.last());
    }
    for (int k = 0; k < 40; ++k) {
      AcGePoint3d pt;
      // The repeated vertices make the ring longer than n, so the index is drawn from its actual
      // length. The remainder guards against a product that rounds up to the length itself.
      const int i = static_cast<int>(unit01(rng) * v.length()) % v.length();
      const AcGePoint3d a = v[i], b = v[(i + 1) % v.length()];
      if (k % 4 == 0) {
        pt.set(off + scale * (2.4 * unit01(rng) - 1.2), off + scale * (2.4 * unit01(rng) - 1.2), 0);
      } else if (k % 4 == 3) {
        pt = a + AcGeVector3d((unit01(rng) - 0.5) * 3e-7, (unit01(rng) - 0.5) * 3e-7, 0);
      } else {
        // Beside the edge, at u along it from an end, off it by up to 1.5
        // times the length test's band there, sqrt(2 u 1e-7); near the end
        // (k % 4 == 2) the edge may cross neither ray's line.
        AcGeVector3d e = b - a;
        // The fourth power crowds the points towards the end of the edge: a draw of 0.5 gives t =
        // 0.000625, and t never exceeds 0.01.
        const double t = k % 4 == 1 ? unit01(rng) : 0.01 * std::pow(unit01(rng), 4);
        // Halfway along an edge 50 long the distance from the end is 25, so the band is 1.5 *
        // sqrt(2 * 25 * 1e-7), about 0.0034. Points thus fall both inside and outside the length
        // test's reach.
        const double band = 1.5 * std::sqrt(2 * t * e.length() * 1e-7);
        AcGeVector3d normal(-e.y, e.x, 0);
        // A repeated vertex gives an edge without direction. Its normal then stays zero, and the
        // point lands on the vertex itself.
        if (normal.length() > 0) normal.normalize();
        pt = a + e * t + normal * ((unit01(rng) - 0.5) * 2 * band);
      }
      SCOPED_TRACE("polygon " + std::to_string(poly) + ", point " + std::to_string(k));
      const int expected = unscreenedLoop(pt, v);
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, v), expected);
      inside += expected;
      ++total;
    }
  }
  EXPECT_GT(inside, total / 4);
  EXPECT_LT(inside, total);
}

// Rings of thousands of vertices (more runs of edges than the screen keeps
// in place): the screened loop still answers as the unscreened one.
TEST(JudgeRegionTest, LargeRingsAgreeWithTheUnscreenedLoop) {
  std::mt19937 rng(5150);
  std::uniform_real_distribution<double> unit01(0, 1);
  for (int ringNo = 0; ringNo < 2; ++ringNo) {
    // Gives rings of 2600 and 5000 vertices.
    const int n = 2600 + 2400 * ringNo;
    AcGePoint3dArray v;
    for (int i = 0; i < n; ++i) {
      const double ang = 6.283185307179586 * (i + 0.8 * unit01(rng)) / n, r = 100 * (0.2 + unit01(rng));
      v.append(AcGePoint3d(r * std::cos(ang), r * std::sin(ang), 0));
    }
    int inside = 0;
    for (int k = 0; k < 60; ++k) {
      const int i = static_cast<int>(unit01(rng) * n) % n;
      const AcGePoint3d a = v[i], b = v[(i + 1) % n];
      AcGePoint3d pt(240 * unit01(rng) - 120, 240 * unit01(rng) - 120, 0);
      // A third of the points lie on an edge up to rounding and another third beside a vertex, so
      // the boundary tests are exercised as well as the ray counts. The rest keep their place in a
      // box that just holds the largest radius, 120.
      if (k % 3 == 1) pt = a + (b - a) * unit01(rng);
      if (k % 3 == 2) pt = a + AcGeVector3d((unit01(rng) - 0.5) * 3e-7, (unit01(rng) - 0.5) * 3e-7, 0);
      SCOPED_TRACE("ring " + std::to_string(ringNo) + ", point " + std::to_string(k));
      const int expected = unscreenedLoop(pt, v);
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, v), expected);
      inside += expected;
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 60);
  }
}

// ---- Containment by boundary entity ----------------------------------------

TEST_F(JudgeTest, RegionByPolylineReadsVerticesNotBulges) {
  AcDbObjectId square = append(lwPolyline(kSquare, true));
  // The edge from (1,0) to (1,1) is a semicircle bulging away from the square.
  AcDbObjectId bulged = append(lwPolyline(kSquare, true, {0, 1.0, 0, 0}));
  AcDbObjectId square3d = append(new AcDb3dPolyline(AcDb::k3dSimplePoly, kSquare, true));
  for (AcDbObjectId id : {square, bulged, square3d}) {
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(0.5, 0.5, 3), id), 1);
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(1, 0.5, 0), id), 1);
    // The arc reaches x = 1.5 at this height, so the point is within the drawn outline but outside
    // the ring of vertices. The answer 0 shows that the bulge is not followed.
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(1.3, 0.5, 0), id), 0);
  }
}

// A lightweight polyline is asked in place when it lies in plan, and by
// its world vertices otherwise: either way as the vertex form answers on
// the vertices Arx_TakeAllPLinePtArr gives. Its elevation plays no part;
// one upside down (normal -z) has its world x mirrored.
TEST_F(JudgeTest, RegionByPolylineAnswersAsTheVertexFormOnItsVertices) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit01(0, 1);
  for (int poly = 0; poly < 12; ++poly) {
    const int n = 3 + static_cast<int>(unit01(rng) * 60);
    auto* pl = new AcDbPolyline();
    for (int i = 0; i < n; ++i) {
      const double ang = 6.283185307179586 * (i + 0.8 * unit01(rng)) / n, r = 10 + 40 * unit01(rng);
      pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(r * std::cos(ang), r * std::sin(ang)));
    }
    // Half of the polylines are left open; the vertex form closes the ring in any case, so both
    // kinds must answer alike.
    pl->setClosed(poly % 2 == 0);
    pl->setElevation(poly % 3 == 0 ? 7.5 : 0.0);
    // Applies to polylines 1, 5 and 9, of which 9 also has the elevation of 7.5, so the two
    // settings are tried together as well.
    if (poly % 4 == 1) pl->setNormal(AcGeVector3d(0, 0, -1));
    const AcDbObjectId id = append(pl);
    AcGePoint3dArray vertices;
    ASSERT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(id, vertices), 1);
    int inside = 0;
    for (int k = 0; k < 60; ++k) {
      AcGePoint3d pt(100 * unit01(rng) - 50, 100 * unit01(rng) - 50, 0);
      // Some on a vertex, where the boundary tests answer.
      if (k % 10 == 0) pt = vertices[k % vertices.length()];
      SCOPED_TRACE("polyline " + std::to_string(poly) + ", point " + std::to_string(k));
      // The reference is the array overload, which the tests above compare with independent
      // computations. This test therefore checks how the vertices are read from the entity.
      const int expected = ArxJudgeClass::Arx_JudgePointInRegion(pt, vertices);
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, id), expected);
      inside += expected;
    }
    // Both answers must occur for every single polyline, so a ring read in the wrong place could
    // not pass by answering 0 throughout.
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 60);
  }
  // No vertex at all: the entity form, which finds nothing to cross.
  const AcDbObjectId empty = append(new AcDbPolyline());
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(0, 0, 0), empty), 0);
}

// A point with a coordinate that is not a number is inside nothing: the
// ring given open or closed, by identifier (a polyline in plan, a 3d one, a
// circle), or by the entity form.
TEST_F(JudgeTest, ANaNPointIsInsideNoBoundary) {
  // Ordered comparisons with NaN are false, so a check of the form "skip if beyond the limit"
  // skips nothing. Such a point could otherwise collect crossings, which is why the answer 0 is
  // pinned down here.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  AcGePoint3dArray closed = kSquare;
  closed.append(kSquare[0]);
  const AcDbObjectId light = append(lwPolyline(kSquare, true));
  // Not flagged as closed, but its fifth vertex repeats the first, so this and the flagged
  // polyline describe the same square.
  const AcDbObjectId lightRepeated = append(lwPolyline(closed, false));
  const AcDbObjectId three = append(new AcDb3dPolyline(AcDb::k3dSimplePoly, closed, false));
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0.5, 0.5, 0), AcGeVector3d::kZAxis, 1));
  for (const AcGePoint3d& pt :
       {AcGePoint3d(nan, 0.5, 0), AcGePoint3d(0.5, nan, 0), AcGePoint3d(nan, nan, 0)}) {
    SCOPED_TRACE(std::to_string(pt.x) + ", " + std::to_string(pt.y));
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, kSquare), 0);
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, closed), 0);
    for (AcDbObjectId id : {light, lightRepeated, three, circle}) {
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(pt, id), 0);
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion_ent(pt, id), 0);
    }
  }
}

TEST_F(JudgeTest, RegionByOtherEntitiesCastsRays) {
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));
  AcDbObjectId high = append(new AcDbCircle(AcGePoint3d(0, 0, 10), AcGeVector3d::kZAxis, 1));
  // From the origin the first ray of hostProcedure goes down to the right and reaches y = -5 at x
  // of about 3, within the line's extent. That single crossing is enough for the answer 1.
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(-5, -5, 0), AcGePoint3d(5, -5, 0)));
  struct Row {
    const char* name;
    AcGePoint3d pt;
    AcDbObjectId id;
    int expected;
  };
  // A raised point still answers 1 for the circle at z = 0, while a point at z = 10 answers 0 for
  // the circle at that height. The point's own height therefore does not lift the rays to the
  // boundary.
  const Row rows[] = {
      {"circle centre", AcGePoint3d(0, 0, 0), circle, 1},
      {"inside the circle, raised point", AcGePoint3d(0.5, 0.2, 4), circle, 1},
      {"outside the circle", AcGePoint3d(3, 3, 0), circle, 0},
      {"circle at elevation 10", AcGePoint3d(0, 0, 0), high, 0},
      {"circle at elevation 10, point there", AcGePoint3d(0, 0, 10), high, 0},
      // An open line met once by the first ray counts as inside.
      {"above an open line", AcGePoint3d(0, 0, 0), line, 1},
      {"null boundary", AcGePoint3d(0, 0, 0), AcDbObjectId(), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(r.pt, r.id), r.expected);
    // For boundaries that are not polylines the general form and the entity form must agree. For
    // polylines they need not, because the general form reads vertices there.
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion_ent(r.pt, r.id), r.expected);
  }
}

}  // namespace
