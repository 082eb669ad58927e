// Arc computations: tangent values of a curve and arcs in polyline form.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Checks the tangent length, the outer distance and the tangent intersection worked out from an
// arc's start, end and centre, and then the conversion of arc entities into two points and a
// bulge. The first test passes bare points; the second appends entities to the fixture's drawing
// and converts them by identifier. For the same arc, the array form, the single-value form and the
// form taking an open arc have to agree, and the segment builder must give the same bulge back.
const double kPi = 3.14159265358979323846;
AcGePoint3d P(double x, double y, double z = 0) { return AcGePoint3d(x, y, z); }

class ArcTest : public EditorTest {};

TEST_F(ArcTest, TangentValuesOfACurve) {
  // A quarter circle of radius 10 given as start, end and centre. The tangent length is 10 * tan
  // 45° = 10, the outer distance 10 * (1 / cos 45° - 1) = 4.142, and the tangents meet at (10,
  // 10).
  const AcGePoint3d a(10, 0, 0), b(0, 10, 0), c(0, 0, 0);
  double len = 0;
  AcGePoint3d pt;
  EXPECT_EQ(ArxArc::Arx_CalArctangentLength(a, b, c, len), 1);
  EXPECT_NEAR(len, 10.0, 1e-5);
  EXPECT_EQ(ArxArc::Arx_CalArcOutSpaceLen(a, b, c, len), 1);
  EXPECT_NEAR(len, 4.1421356, 1e-5);
  EXPECT_EQ(ArxArc::Arx_CalArcOutInterPt(a, b, c, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(10, 10), AcGeTol(1e-5, 1e-5)));

  // The classic values for other included angles, under a moved UCS.
  ASSERT_EQ(db->setUcs(P(100, 50, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)), Acad::eOk);
  // The user system set above must not enter the results. For 60 degrees and r = 7 the tangent
  // length is 4.041, the outer distance 1.083 and the intersection 8.083 from the centre.
  for (double deg : {20.0, 60.0, 135.0}) {
    SCOPED_TRACE(deg);
    double d = deg * kPi / 180, r = 7;
    AcGePoint3d cen(3, 4, 0), s(3 + r, 4, 0), e(3 + r * std::cos(d), 4 + r * std::sin(d), 0);
    ArxArc::Arx_CalArctangentLength(s, e, cen, len);
    EXPECT_NEAR(len, r * std::tan(d / 2), 1e-5);
    ArxArc::Arx_CalArcOutSpaceLen(s, e, cen, len);
    EXPECT_NEAR(len, r * (1 / std::cos(d / 2) - 1), 1e-5);
    ArxArc::Arx_CalArcOutInterPt(s, e, cen, pt);
    EXPECT_NEAR(pt.distanceTo(cen), r / std::cos(d / 2), 1e-5);
  }

  // A half circle: the tangents are parallel.
  pt = P(-1, -1, -1);
  // The calls still answer 1 for a half circle. The two lengths become infinite, and the
  // intersection point keeps the value it had before the call.
  EXPECT_EQ(ArxArc::Arx_CalArctangentLength(P(1, 0), P(-1, 0), P(0, 0), len), 1);
  EXPECT_TRUE(std::isinf(len));
  EXPECT_EQ(ArxArc::Arx_CalArcOutSpaceLen(P(1, 0), P(-1, 0), P(0, 0), len), 1);
  EXPECT_TRUE(std::isinf(len));
  EXPECT_EQ(ArxArc::Arx_CalArcOutInterPt(P(1, 0), P(-1, 0), P(0, 0), pt), 1);
  EXPECT_EQ(pt, P(-1, -1, -1));
}

TEST_F(ArcTest, ArcEntitiesInPolylineForm) {
  struct Row {
    const char* name;
    AcGeVector3d normal;
    double start, end, bulge;
  };
  // The bulge is the tangent of a quarter of the included angle: tan 22.5° = 0.41421356 for 90
  // degrees, tan 67.5° = 2.4142136 for 270, and tan 45° = 1 for a half circle. An arc with its
  // normal turned down runs clockwise in plan, which makes the sign negative.
  const Row rows[] = {
      {"quarter, counter-clockwise", AcGeVector3d::kZAxis, 0, kPi / 2, 0.41421356},
      {"quarter seen from below", -AcGeVector3d::kZAxis, 0, kPi / 2, -0.41421356},
      {"270 degrees", AcGeVector3d::kZAxis, 0, 1.5 * kPi, 2.4142136},
      {"half circle", AcGeVector3d::kZAxis, kPi / 3, kPi / 3 + kPi, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbObjectId id = append(new AcDbArc(P(2, 3), r.normal, 1.0, r.start, r.end));
    AcGePoint3dArray pts;
    AcGeDoubleArray bulges;
    ASSERT_EQ(ArxArc::Arx_TransArcToPolyline(id, pts, bulges), 1);
    ASSERT_EQ(pts.length(), 2);
    ASSERT_EQ(bulges.length(), 1);
    EXPECT_NEAR(bulges[0], r.bulge, 1e-6);
    AcGePoint3d s, e;
    double b = 0;
    ASSERT_EQ(ArxArc::Arx_TransArcToPolyline(id, s, e, b), 1);
    EXPECT_EQ(s, pts[0]);
    EXPECT_EQ(e, pts[1]);
    // Compared exactly, so both forms have to work out the bulge in the same way.
    EXPECT_EQ(b, bulges[0]);
    // The path rebuilds the arc: same bulge from the segment builder.
    std::unique_ptr<AcGeCurve2d> seg(ArxPolyline::Arx_CreateSeg(s, e, b));
    EXPECT_NEAR(ArxPolyline::Arx_getBulge(seg.get()), r.bulge, 1e-6);
    AcDbArc* arc = nullptr;
    ASSERT_EQ(acdbOpenObject(arc, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ArxArc::Arx_getArcBugle(arc, b), 1);
    EXPECT_EQ(b, bulges[0]);
    // This arc was opened by hand and no holder closes it, so the close has to be reached in each
    // round.
    arc->close();
  }

  // Off the plane z = 0 the bisector misses: bulge 0.
  AcDbObjectId high = append(new AcDbArc(P(0, 0, 5), 1.0, 0, kPi / 2));
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  ASSERT_EQ(ArxArc::Arx_TransArcToPolyline(high, pts, bulges), 1);
  EXPECT_EQ(bulges[0], 0.0);
  // A full turn: ends coincide, bulge 0.
  AcDbObjectId full = append(new AcDbArc(P(0, 0), 1.0, 0.5, 0.5));
  ASSERT_EQ(ArxArc::Arx_TransArcToPolyline(full, pts, bulges), 1);
  EXPECT_EQ(bulges[0], 0.0);

  AcDbObjectId line = append(new AcDbLine(P(0, 0), P(1, 0)));
  // Filled beforehand to show that a refused entity empties the output arrays instead of leaving
  // old points in them.
  pts = AcGePoint3dArray{P(1, 1)};
  EXPECT_EQ(ArxArc::Arx_TransArcToPolyline(line, pts, bulges), 0);
  EXPECT_TRUE(pts.isEmpty());
  EXPECT_TRUE(bulges.isEmpty());
  double b = 5;
  // A null arc answers 0 and also sets the bulge back from 5 to 0.
  EXPECT_EQ(ArxArc::Arx_getArcBugle(nullptr, b), 0);
  EXPECT_EQ(b, 0.0);
  // The cast selects the overload that takes an arc pointer.
  EXPECT_EQ(ArxArc::Arx_TransArcToPolyline(static_cast<AcDbArc*>(nullptr), pts, bulges), 0);
}

}  // namespace
