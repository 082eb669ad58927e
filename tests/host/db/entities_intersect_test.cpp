// intersectWith between entity kinds, both forms, with the extend modes.
#include <functional>
#include <memory>

#include "support/host_fixture.h"

namespace {

using Maker = std::function<AcDbEntity*()>;

// Each maker captures its arguments by value, since the returned lambda runs later, in the test
// loop, after these parameters are gone. Every call allocates a new entity that the caller must
// own.
Maker line(double x0, double y0, double z0, double x1, double y1, double z1) {
  return [=] { return new AcDbLine(AcGePoint3d(x0, y0, z0), AcGePoint3d(x1, y1, z1)); };
}
Maker circle(double x, double y, double r) {
  return [=] { return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r); };
}
Maker ray(double x, double y, double dx, double dy) {
  return [=] {
    auto* r = new AcDbRay();
    r->setBasePoint(AcGePoint3d(x, y, 0));
    // The direction is passed on as given, so a row has to supply unit length, as (1, 0) does.
    r->setUnitDir(AcGeVector3d(dx, dy, 0));
    return r;
  };
}
// The three numbers of a vertex are x, y and bulge, not z. A bulge shapes the segment that starts
// at its vertex: -1 on (-1, 0) followed by (1, 0) is a clockwise half circle over the top, so the
// line x = 0 meets it at (0, 1).
Maker polyline(std::vector<std::array<double, 3>> v, bool closed) {
  return [=] {
    auto* p = new AcDbPolyline();
    // Inserting at the current vertex count appends, which keeps the vertices in list order.
    for (const auto& e : v) p->addVertexAt(p->numVerts(), AcGePoint2d(e[0], e[1]), e[2]);
    p->setClosed(closed);
    return p;
  };
}

struct Row {
  const char* name;
  // intersectWith is called on a with b as its argument, so kExtendThis lengthens a and kExtendArg
  // lengthens b. Swapping the two can change the expected points as well as their order.
  Maker a, b;
  AcDb::Intersect mode;
  // Chooses the overload that takes a plane, here XY. Its points lie on a: crossing lines at z = 0
  // and z = 5 give (1, 1, 0) or (1, 1, 5), depending on which comes first.
  bool projected;
  std::vector<AcGePoint3d> expected;  // in order along a
};

TEST_F(HostTest, IntersectionTableOfEntityPairs) {
  const double s = std::sqrt(0.5);
  // The extend rows reuse one geometry under different modes. The segment from x = 0 to 1 misses
  // the upright line at x = 2; extending the segment reaches (2, 0, 0), while extending the
  // upright line keeps it at x = 2 and finds nothing. A crossing at a shared vertex or a tangent
  // point is expected once, not twice.
  const Row rows[] = {
      {"lines crossing", line(0, 0, 0, 2, 2, 0), line(0, 2, 0, 2, 0, 0), AcDb::kOnBothOperands, false, {{1, 1, 0}}},
      {"lines at different heights, 3d", line(0, 0, 0, 2, 2, 0), line(0, 2, 5, 2, 0, 5), AcDb::kOnBothOperands, false, {}},
      {"lines at different heights, plan", line(0, 0, 0, 2, 2, 0), line(0, 2, 5, 2, 0, 5), AcDb::kOnBothOperands, true,
       {{1, 1, 0}}},
      {"skew lines in plan lie on the first", line(0, 2, 5, 2, 0, 5), line(0, 0, 0, 2, 2, 0), AcDb::kOnBothOperands,
       true, {{1, 1, 5}}},
      {"short lines apart", line(0, 0, 0, 1, 0, 0), line(2, -1, 0, 2, 1, 0), AcDb::kOnBothOperands, false, {}},
      {"first extended", line(0, 0, 0, 1, 0, 0), line(2, -1, 0, 2, 1, 0), AcDb::kExtendThis, false, {{2, 0, 0}}},
      {"argument extended only", line(0, 0, 0, 1, 0, 0), line(2, -1, 0, 2, 1, 0), AcDb::kExtendArg, false, {}},
      {"line through a polyline vertex", line(1, -1, 0, 1, 3, 0), polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false),
       AcDb::kOnBothOperands, false, {{1, 1, 0}}},
      {"tangent line and circle", line(-2, 1, 0, 2, 1, 0), circle(0, 0, 1), AcDb::kOnBothOperands, false, {{0, 1, 0}}},
      {"secant ordered along the line", line(2, 0, 0, -2, 0, 0), circle(0, 0, 1), AcDb::kOnBothOperands, false,
       {{1, 0, 0}, {-1, 0, 0}}},
      {"ray from inside a circle", ray(0, 0, 1, 0), circle(0, 0, 1), AcDb::kOnBothOperands, false, {{1, 0, 0}}},
      {"ray crossing a circle", ray(-3, 0, 1, 0), circle(0, 0, 1), AcDb::kOnBothOperands, false,
       {{-1, 0, 0}, {1, 0, 0}}},
      {"extended ray meets behind its base", ray(0, 0, 1, 0), circle(0, 0, 1), AcDb::kExtendThis, false,
       {{-1, 0, 0}, {1, 0, 0}}},
      {"arc extended to its circle",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, 1.0); }, line(-2, 0, 0, 0, 0, 0), AcDb::kExtendThis, false,
       {{-1, 0, 0}}},
      {"arc as it is", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, 1.0); }, line(-2, 0, 0, 0, 0, 0),
       AcDb::kOnBothOperands, false, {}},
      {"open polyline extended at its ends", polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false),
       line(-3, -1, 0, -3, 1, 0), AcDb::kExtendThis, false, {{-3, 0, 0}}},
      {"closed polyline does not extend", polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true),
       line(-3, -1, 0, -3, 1, 0), AcDb::kExtendThis, false, {}},
      {"bulge segment and line", polyline({{-1, 0, -1}, {1, 0, 0}}, false), line(0, -2, 0, 0, 2, 0),
       AcDb::kOnBothOperands, false, {{0, 1, 0}}},
      {"circles", circle(0, 0, 1), circle(1, 0, 1), AcDb::kOnBothOperands, false,
       {{0.5, std::sqrt(0.75), 0}, {0.5, -std::sqrt(0.75), 0}}},
      {"ellipse and line",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5); },
       line(0, -3, 0, 0, 3, 0), AcDb::kOnBothOperands, false, {{0, 1, 0}, {0, -1, 0}}},
      {"text box and line",
       [] { return new AcDbText(AcGePoint3d(0, 0, 0), L"AB", AcDbObjectId(), 1.0); },  // box 1.2 x 1
       line(0.6, -1, 0, 0.6, 2, 0), AcDb::kOnBothOperands, false, {{0.6, 0, 0}, {0.6, 1, 0}}},
      {"point on a line", [] { return new AcDbPoint(AcGePoint3d(1, 1, 0)); }, line(0, 0, 0, 2, 2, 0),
       AcDb::kOnBothOperands, false, {{1, 1, 0}}},
      {"line and circle out of plane", line(0, 0, -1, 0, 0, 1),
       [] { return new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, 1); }, AcDb::kOnBothOperands, false,
       {{0, 0, -1}, {0, 0, 1}}},
      {"solid and line", [] { return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 2, 0),
                                                   AcGePoint3d(2, 2, 0)); },
       line(-1, 1, 0, 3, 1, 0), AcDb::kOnBothOperands, false, {{2, 1, 0}, {0, 1, 0}}},
      {"diagonal through a square's corners", polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true),
       line(-1, -1, 0, 2, 2, 0), AcDb::kOnBothOperands, false, {{0, 0, 0}, {1, 1, 0}}},
  };
  (void)s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Neither entity is added to a database, so the test owns both and frees them after each row.
    std::unique_ptr<AcDbEntity> a(r.a()), b(r.b());
    AcGePoint3dArray pts;
    Acad::ErrorStatus es = r.projected ? a->intersectWith(b.get(), r.mode, AcGePlane::kXYPlane, pts)
                                       : a->intersectWith(b.get(), r.mode, pts);
    // Finding no intersection still counts as success: rows with an empty expected list must
    // return eOk too.
    ASSERT_EQ(es, Acad::eOk);
    // This has to stop the test on a mismatch, because the loop below indexes expected by the
    // positions in pts.
    ASSERT_EQ(pts.length(), static_cast<int>(r.expected.size()));
    for (int i = 0; i < pts.length(); ++i)
      EXPECT_NEAR(pts[i].distanceTo(r.expected[i]), 0, 1e-7) << "point " << i;
  }
}

TEST_F(HostTest, IntersectWithNullIsRefused) {
  AcDbLine l(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcGePoint3dArray pts;
  EXPECT_EQ(l.intersectWith(nullptr, AcDb::kOnBothOperands, pts), Acad::eNullEntityPointer);
}

}  // namespace
