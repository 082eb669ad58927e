// 3D curves: construction, closest points, plane intersections, projections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ge/ge.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(GeCircArc3d, ThreePointsAndEvaluation) {
  const AcGeCircArc3d a(AcGePoint3d(1, 0, 2), AcGePoint3d(0, 1, 2), AcGePoint3d(-1, 0, 2));
  EXPECT_TRUE(a.center().isEqualTo(AcGePoint3d(0, 0, 2)));
  EXPECT_NEAR(a.radius(), 1.0, 1e-15);
  EXPECT_TRUE(a.normal().isEqualTo(AcGeVector3d::kZAxis));
  EXPECT_NEAR(a.endAng() - a.startAng(), kPi, 1e-15);
  EXPECT_TRUE(a.endPoint().isEqualTo(AcGePoint3d(-1, 0, 2)));
  EXPECT_TRUE(a.isOn(AcGePoint3d(0, 1, 2)));
  EXPECT_FALSE(a.isOn(AcGePoint3d(0, -1, 2)));
  // Closest point of a point above the arc's plane: the angle of its projection.
  EXPECT_TRUE(a.closestPointTo(AcGePoint3d(0, 5, 7)).isEqualTo(AcGePoint3d(0, 1, 2)));
  EXPECT_NEAR(a.length(a.startAng(), a.endAng()), kPi, 1e-15);
  const AcGeCircArc3d line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2));
  EXPECT_EQ(line.radius(), 0.0);  // collinear points: degenerate
  AcGeCircArc3d r = a;
  r.setRadius(3);
  EXPECT_TRUE(r.center().isEqualTo(a.center()));
  EXPECT_EQ(r.startAng(), a.startAng());
}

TEST(GeCurve3d, PlaneIntersections) {
  const AcGePlane xz(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0));
  const AcGeCircArc3d circle(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0), 2.0);  // in the YZ plane
  AcGePoint3dArray pts;
  ASSERT_TRUE(circle.intersectWith(xz, pts));
  ASSERT_EQ(pts.length(), 2);
  for (const AcGePoint3d& p : pts) {
    EXPECT_NEAR(std::fabs(p.z), 2.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
  }
  // Tangent plane: one point.
  ASSERT_TRUE(circle.intersectWith(AcGePlane(AcGePoint3d(0, 2, 0), AcGeVector3d(0, 1, 0)), pts));
  EXPECT_EQ(pts.length(), 1);
  // A curve lying in the plane gives none.
  EXPECT_FALSE(circle.intersectWith(AcGePlane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0)), pts));
  // A cubic NURBS crossing z = 0.5 three times.
  const AcGePoint3dArray cp = {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 2), AcGePoint3d(2, 0, -1),
                               AcGePoint3d(3, 0, 1)};
  const AcGeNurbCurve3d n(3, AcGeDoubleArray{0, 0, 0, 0, 1, 1, 1, 1}, cp);
  ASSERT_TRUE(n.intersectWith(AcGePlane(AcGePoint3d(0, 0, 0.5), AcGeVector3d(0, 0, 1)), pts));
  ASSERT_EQ(pts.length(), 3);
  for (const AcGePoint3d& p : pts) EXPECT_NEAR(p.z, 0.5, 1e-12);
  EXPECT_LT(pts[0].x, pts[1].x);
  AcGePoint3d x;
  EXPECT_TRUE(AcGeLineSeg3d(AcGePoint3d(0, -1, 0), AcGePoint3d(0, 1, 0)).intersectWith(xz, x));
  EXPECT_TRUE(x.isEqualTo(AcGePoint3d::kOrigin));
}

TEST(GeCurve3d, ProjectionOfATiltedCircleIsAnEllipse) {
  const double tilt = 0.7, r = 2.0;
  const AcGeVector3d n(0, std::sin(tilt), std::cos(tilt));
  const AcGeCircArc3d circle(AcGePoint3d(1, 2, 3), n, AcGeVector3d(1, 0, 0), r, 0.0, 2 * kPi);
  std::unique_ptr<AcGeEntity3d> proj(circle.orthoProject(AcGePlane::kXYPlane));
  ASSERT_TRUE(proj);
  ASSERT_TRUE(proj->isKindOf(AcGe::kEllipArc3d));
  const auto& e = static_cast<const AcGeEllipArc3d&>(*proj);
  EXPECT_NEAR(e.majorRadius(), r, 1e-12);
  EXPECT_NEAR(e.minorRadius(), r * std::cos(tilt), 1e-12);
  EXPECT_TRUE(e.center().isEqualTo(AcGePoint3d(1, 2, 0)));
  // Every projected sample of the circle lies on the ellipse.
  for (int i = 0; i < 16; ++i) {
    AcGePoint3d p = circle.evalPoint(i * kPi / 8);
    p.z = 0;
    EXPECT_TRUE(e.isOn(p, AcGeTol(1e-9, 1e-12)));
  }
  // A circle parallel to the plane stays a circle, in 2D as well.
  const AcGeCircArc3d flat(AcGePoint3d(0, 0, 5), AcGeVector3d(0, 0, -1), 1.5);
  std::unique_ptr<AcGeEntity3d> flatProj(flat.orthoProject(AcGePlane::kXYPlane));
  EXPECT_TRUE(flatProj->isKindOf(AcGe::kCircArc3d));
  std::unique_ptr<AcGeCurve2d> c2(flat.convertTo2d(AcGePlane::kXYPlane));
  ASSERT_TRUE(c2->isKindOf(AcGe::kCircArc2d));
  EXPECT_TRUE(static_cast<const AcGeCircArc2d&>(*c2).isClockWise());  // seen from +z
  // Projection along a direction parallel to the plane fails.
  EXPECT_EQ(circle.project(AcGePlane::kXYPlane, AcGeVector3d(1, 0, 0)), nullptr);
  // NURBS and segments keep their parameter in 2D.
  const AcGeLineSeg3d seg(AcGePoint3d(1, 1, 1), AcGePoint3d(3, 2, 9));
  std::unique_ptr<AcGeCurve2d> s2(seg.convertTo2d(AcGePlane::kXYPlane));
  EXPECT_TRUE(s2->evalPoint(0.5).isEqualTo(AcGePoint2d(2, 1.5)));
}

TEST(GeEllipArc3d, TransformKeepsTheCurve) {
  const AcGeEllipArc3d e(AcGePoint3d(1, 0, 0), AcGeVector3d(1, 1, 0), AcGeVector3d(-1, 1, 0.0), 3.0, 1.0, 0.3,
                         2.5);
  AcGeMatrix3d m = AcGeMatrix3d::rotation(0.4, AcGeVector3d(1, 2, 3), AcGePoint3d(0, 1, 0));
  m.entry[0][0] *= 1.7;  // a non-uniform part as well
  AcGeEllipArc3d t = e;
  t.transformBy(m);
  for (int i = 0; i <= 10; ++i) {
    const AcGePoint3d p = m * e.evalPoint(0.3 + 2.2 * i / 10);
    EXPECT_LE(t.distanceTo(p), 1e-10) << i;
  }
  EXPECT_TRUE(t.startPoint().isEqualTo(m * e.startPoint(), AcGeTol(1e-10, 1e-12)));
}

// A 3D curve in the XY plane answers its numeric queries exactly as the same
// curve in 2D: closest parameters (the lowest parameter where two are
// equally near), lengths, extents and sample points.
TEST(GeCurve3d, NumericQueriesAnswerAsThe2dCurveInItsPlane) {
  const AcGeDoubleArray knots{0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  const AcGePoint2dArray cp2 = {AcGePoint2d(0, 0), AcGePoint2d(1, 3), AcGePoint2d(2, -2), AcGePoint2d(4, 2),
                                AcGePoint2d(5, 0)};
  AcGePoint3dArray cp3;
  for (const AcGePoint2d& p : cp2) cp3.append(AcGePoint3d(p.x, p.y, 0));
  const AcGeNurbCurve2d n2(3, knots, cp2);
  const AcGeNurbCurve3d n3(3, knots, cp3);
  // At the centre of the arc from 0 to 3/2 pi of an ellipse with radii 2
  // and 1, the curve is nearest (at distance 1) both at pi / 2 and at its end.
  const AcGeEllipArc2d e2(AcGePoint2d(0, 0), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 2.0, 1.0, 0.0,
                          1.5 * kPi);
  const AcGeEllipArc3d e3(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, 2.0, 1.0, 0.0,
                          1.5 * kPi);
  struct Case {
    const char* name;
    const AcGeCurve2d& c2;
    const AcGeCurve3d& c3;
    AcGePoint2d query;
  };
  const Case cases[] = {
      {"nurbs above", n2, n3, AcGePoint2d(2.5, 3)},   {"nurbs below", n2, n3, AcGePoint2d(1.5, -4)},
      {"nurbs beyond", n2, n3, AcGePoint2d(7, 1)},    {"ellipse tie", e2, e3, AcGePoint2d(0, 0)},
      {"ellipse outside", e2, e3, AcGePoint2d(3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double t2 = c.c2.closestParamTo(c.query);
    EXPECT_EQ(c.c3.closestParamTo(AcGePoint3d(c.query.x, c.query.y, 0)), t2);
    AcGeInterval iv;
    c.c2.getInterval(iv);
    const double a = iv.lowerBound(), b = iv.upperBound();
    EXPECT_EQ(c.c3.length(a, b), c.c2.length(a, b));
    EXPECT_EQ(c.c3.length(b, 0.5 * (a + b)), c.c2.length(b, 0.5 * (a + b)));
    AcGePoint2dArray s2;
    AcGePoint3dArray s3;
    c.c2.getSamplePoints(7, s2);
    c.c3.getSamplePoints(7, s3);
    ASSERT_EQ(s3.length(), s2.length());
    for (int i = 0; i < s2.length(); ++i) EXPECT_TRUE(s3[i] == AcGePoint3d(s2[i].x, s2[i].y, 0)) << i;
  }
  EXPECT_NEAR(e3.closestParamTo(AcGePoint3d(0, 0, 0)), 0.5 * kPi, 1e-12);
  // Extents by the same numeric search (the 2D ellipse has its own).
  const AcGeExtents2d b2 = n2.boundBlock();
  const AcGeExtents3d b3 = n3.boundBlock();
  EXPECT_EQ(b3.minPoint(), AcGePoint3d(b2.minPoint().x, b2.minPoint().y, 0));
  EXPECT_EQ(b3.maxPoint(), AcGePoint3d(b2.maxPoint().x, b2.maxPoint().y, 0));
}

TEST(GeLinearEnt3d, CoplanarAndSkewLines) {
  AcGePoint3d x;
  const AcGeLine3d a(AcGePoint3d(0, 0, 1), AcGeVector3d(1, 0, 0));
  EXPECT_TRUE(a.intersectWith(AcGeLine3d(AcGePoint3d(2, -1, 1), AcGeVector3d(0, 1, 0)), x));
  EXPECT_TRUE(x.isEqualTo(AcGePoint3d(2, 0, 1)));
  EXPECT_FALSE(a.intersectWith(AcGeLine3d(AcGePoint3d(2, -1, 2), AcGeVector3d(0, 1, 0)), x));  // skew
  EXPECT_FALSE(a.intersectWith(AcGeLine3d(AcGePoint3d(0, 1, 1), AcGeVector3d(2, 0, 0)), x));   // parallel
  EXPECT_TRUE(AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0))
                  .closestPointTo(AcGePoint3d(15, 3, 0))
                  .isEqualTo(AcGePoint3d(10, 0, 0)));
  EXPECT_TRUE(a.closestPointTo(AcGePoint3d(15, 3, 0)).isEqualTo(AcGePoint3d(15, 0, 1)));
}

}  // namespace
