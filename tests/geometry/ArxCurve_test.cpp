// Curve queries: end, middle and nearest points, area, division points.
#include <gtest/gtest.h>

#include <string>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Builds small entities in a host database and puts each one through the ArxCurve queries, which
// return 1 or 0 and hand their answer back through reference parameters. The fixture's helpers
// append an entity and yield its identifier, so the tests pass identifiers rather than open
// objects. Most expected values can be worked out by hand; the division points are instead
// compared with the host's own getPointAtDist on the same curve.
const double kPi = 3.14159265358979323846;

class CurveFixture : public HostTest {
 protected:
  // The corners run from the origin along x, then up and back. Without the closed flag the path
  // ends at (0, side) and has three sides; the flag adds the fourth.
  AcDbObjectId square(double side, bool closed) {
    auto* pl = new AcDbPolyline();
    const double xy[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (unsigned i = 0; i < 4; ++i) pl->addVertexAt(i, AcGePoint2d(xy[i][0], xy[i][1]));
    pl->setClosed(closed);
    return append(pl);
  }
  AcDbObjectId line(AcGePoint3d a, AcGePoint3d b) { return append(new AcDbLine(a, b)); }
  AcDbObjectId text() {
    auto* t = new AcDbText();
    t->setTextString(L"x");
    return append(t);
  }
};

TEST_F(CurveFixture, EndAndMiddlePoints) {
  AcDbObjectId l = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2));
  AcGePoint3d start, end, mid;
  EXPECT_EQ(ArxCurve::Arx_GetCurveSEPoint(l, start, end), 1);
  EXPECT_EQ(start, AcGePoint3d(0, 0, 0));
  EXPECT_EQ(end, AcGePoint3d(10, 0, 0));
  EXPECT_EQ(ArxCurve::Arx_GetCurveMidPoint(l, mid), 1);
  EXPECT_EQ(mid, AcGePoint3d(5, 0, 0));
  // A closed circle: opposite its start point.
  EXPECT_EQ(ArxCurve::Arx_GetCurveSEPoint(circle, start, end), 1);
  EXPECT_EQ(ArxCurve::Arx_GetCurveMidPoint(circle, mid), 1);
  // Mirrors start through the centre (1, 1), so the check holds wherever the host begins the
  // circle.
  EXPECT_TRUE(mid.isEqualTo(AcGePoint3d(2 * 1 - start.x, 2 * 1 - start.y, 0), AcGeTol()));
  // A closed square polyline: the opposite corner.
  EXPECT_EQ(ArxCurve::Arx_GetCurveMidPoint(square(2, true), mid), 1);
  // Half of the perimeter of 8 is 4, which is two sides of 2 from (0, 0).
  EXPECT_EQ(mid, AcGePoint3d(2, 2, 0));
}

TEST_F(CurveFixture, NearestPointStaysOnTheBoundedCurve) {
  AcDbObjectId l = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  AcGePoint3d closest;
  EXPECT_EQ(ArxCurve::Arx_getClosestPointTo(l, AcGePoint3d(15, 3, 0), closest), 1);
  // The foot of the perpendicular would be (15, 0, 0), beyond the line, so the answer is held at
  // the end point.
  EXPECT_EQ(closest, AcGePoint3d(10, 0, 0));
  EXPECT_EQ(ArxCurve::Arx_getClosestPointTo(l, AcGePoint3d(4, -3, 2), closest), 1);
  EXPECT_EQ(closest, AcGePoint3d(4, 0, 0));
}

TEST_F(CurveFixture, Area) {
  double area = -1;
  EXPECT_EQ(ArxCurve::Arx_GetCurveArea(square(2, true), area), 1);
  EXPECT_DOUBLE_EQ(area, 4.0);
  EXPECT_EQ(
      ArxCurve::Arx_GetCurveArea(append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)), area),
      1);
  EXPECT_NEAR(area, kPi, 1e-9);
}

TEST_F(CurveFixture, EntitiesThatAreNotCurvesGiveZeroAndLeaveOutputs) {
  const AcDbObjectId ids[] = {text(), append(new AcDbPoint(AcGePoint3d(1, 1, 1))), AcDbObjectId()};
  for (AcDbObjectId id : ids) {
    SCOPED_TRACE(id.isNull() ? "null" : "not a curve");
    // Each output starts with its own value, so a write on failure shows up below.
    AcGePoint3d start(7, 7, 7), end(8, 8, 8), mid(9, 9, 9), closest(6, 6, 6);
    double area = 5;
    AcGePoint3dArray out;
    out.append(AcGePoint3d());
    EXPECT_EQ(ArxCurve::Arx_GetCurveSEPoint(id, start, end), 0);
    EXPECT_EQ(ArxCurve::Arx_GetCurveMidPoint(id, mid), 0);
    EXPECT_EQ(ArxCurve::Arx_getClosestPointTo(id, AcGePoint3d(), closest), 0);
    EXPECT_EQ(ArxCurve::Arx_GetCurveArea(id, area), 0);
    EXPECT_EQ(ArxCurve::Arx_TakePartPoint(id, 1.0, out), 0);
    EXPECT_EQ(start, AcGePoint3d(7, 7, 7));
    EXPECT_EQ(end, AcGePoint3d(8, 8, 8));
    EXPECT_EQ(mid, AcGePoint3d(9, 9, 9));
    EXPECT_EQ(closest, AcGePoint3d(6, 6, 6));
    // The area and the point array differ from the point outputs: they are reset to 0 and to empty
    // even when the query fails.
    EXPECT_EQ(area, 0.0);
    EXPECT_TRUE(out.isEmpty());
  }
}

TEST_F(CurveFixture, DivisionPointsLieStrictlyBeforeTheEnd) {
  AcDbObjectId l = line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  const double c = 12.0;
  // The radius is derived from a circumference of 12, so spacing 4 has multiples 4, 8 and 12, and
  // the last one, being the end, is left out.
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, c / (2 * kPi)));
  struct Row {
    const char* name;
    AcDbObjectId id;
    double partLen;
    // The result is 0 whenever no point is produced: with spacing 10 the only multiple on the line
    // is its end.
    int result;
    std::vector<double> distances;
  };
  const Row rows[] = {
      {"line by 5", l, 5, 1, {5}},
      {"line by 3", l, 3, 1, {3, 6, 9}},
      {"line by 10", l, 10, 0, {}},
      {"line by 12", l, 12, 0, {}},
      {"circle by 4", circle, 4, 1, {4, 8}},
      {"part length below 1e-7", l, 1e-8, 0, {}},
      {"negative part length", l, -2, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcGePoint3dArray out;
    out.append(AcGePoint3d(1, 2, 3));
    EXPECT_EQ(ArxCurve::Arx_TakePartPoint(r.id, r.partLen, out), r.result);
    // Stops here on a wrong count, because the loop below indexes distances by the position in
    // out.
    ASSERT_EQ(out.length(), static_cast<int>(r.distances.size()));
    AcDbCurve* curve = nullptr;
    ASSERT_EQ(acdbOpenObject(curve, r.id, AcDb::kForRead), Acad::eOk);
    for (int i = 0; i < out.length(); ++i) {
      AcGePoint3d expected;
      curve->getPointAtDist(r.distances[static_cast<size_t>(i)], expected);
      EXPECT_TRUE(out[i].isEqualTo(expected, AcGeTol())) << "point " << i;
    }
    curve->close();
  }
}

}  // namespace
