// Points, vectors, matrices, planes, intervals and extents.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ge/ge.h"

namespace {

// Checks the library's basic value types against small hand-worked numbers, plus seeded random
// transforms for the 3D matrix. The tests are independent and share just the global tolerance,
// which they read but do not change. Besides ordinary results they fix the answers for degenerate
// input: zero vectors, NaN coordinates, singular matrices, empty boxes and a plane without a
// normal. The first test fixes the default tolerances, and some later bounds sit just either side
// of values of that size.
constexpr double kPi = 3.14159265358979323846;

TEST(GeTol, DefaultsAndPointEqualityUseTheGlobalTolerance) {
  EXPECT_EQ(AcGeContext::gTol.equalPoint(), 1e-10);
  EXPECT_EQ(AcGeContext::gTol.equalVector(), 1e-12);
  // A shift of 5e-11 lies within the 1e-10 point tolerance, while 5e-10 lies outside it.
  EXPECT_TRUE(AcGePoint3d(1, 2, 3) == AcGePoint3d(1 + 5e-11, 2, 3));
  EXPECT_FALSE(AcGePoint3d(1, 2, 3) == AcGePoint3d(1 + 5e-10, 2, 3));
  AcGeTol loose;
  loose.setEqualPoint(1e-3);
  // The points are 7.1e-4 apart, which only the loosened tolerance of 1e-3 accepts.
  EXPECT_TRUE(AcGePoint2d(0, 0).isEqualTo(AcGePoint2d(5e-4, 5e-4), loose));
  const double nan = std::nan("");
  // Comparisons with NaN are false, so equality has to be phrased as "distance within tolerance",
  // not as "distance not above it".
  EXPECT_FALSE(AcGePoint2d(nan, 0) == AcGePoint2d(nan, 0));
}

TEST(GeVector2d, AngleNormalAndRelations) {
  struct Row {
    AcGeVector2d v;
    double angle;
  } rows[] = {{{1, 0}, 0},          {{0, 1}, kPi / 2}, {{-1, 0}, kPi},
              {{0, -1}, 1.5 * kPi}, {{1, -1e-20}, 0},  // rounds to a full turn: wraps to 0
              {{0, 0}, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.v.x << "," << r.v.y);
    const double a = r.v.angle();
    EXPECT_GE(a, 0.0);
    // The range is half-open. For (1, -1e-20), adding 2 pi to the tiny negative angle rounds to
    // exactly 2 pi, which would fail here without the wrap.
    EXPECT_LT(a, 2 * kPi);
    EXPECT_NEAR(a, r.angle, 1e-15);
  }
  AcGeVector2d z;
  EXPECT_TRUE(z.normal().isZeroLength());  // zero stays zero
  EXPECT_NEAR(AcGeVector2d(3, 4).normal().length(), 1.0, 1e-16);
  AcGeVector2d v(2, 0);
  // normalize() works in place and returns the same object, whereas normal() above leaves its
  // vector alone.
  EXPECT_EQ(&v.normalize(), &v);
  EXPECT_TRUE(AcGeVector2d(1, 1).isParallelTo(AcGeVector2d(-2, -2)));
  // Opposite vectors are parallel but not codirectional.
  EXPECT_FALSE(AcGeVector2d(1, 1).isCodirectionalTo(AcGeVector2d(-2, -2)));
  // The sine of this angle is 1e-9, far above the 1e-12 vector tolerance.
  EXPECT_FALSE(AcGeVector2d(1, 0).isParallelTo(AcGeVector2d(1, 1e-9)));
  // A zero vector has no direction and counts as parallel to nothing.
  EXPECT_FALSE(z.isParallelTo(AcGeVector2d(1, 0)));
  EXPECT_TRUE(AcGeVector2d(1, 2).isPerpendicularTo(AcGeVector2d(-2, 1)));
  AcGeVector2d r(1, 0);
  r.rotateBy(kPi / 2);
  EXPECT_TRUE(r.isEqualTo(AcGeVector2d(0, 1)));
  EXPECT_TRUE(AcGeVector2d(1, 0).perpVector().isEqualTo(AcGeVector2d(0, 1)));
  EXPECT_DOUBLE_EQ(AcGeVector2d(1, 0).crossProduct(AcGeVector2d(0, 2)), 2.0);
}

TEST(GeVector3d, CrossAngleRotation) {
  EXPECT_TRUE(AcGeVector3d::kXAxis.crossProduct(AcGeVector3d::kYAxis).isEqualTo(AcGeVector3d::kZAxis));
  EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d(0, -1, 0)), kPi / 2, 1e-15);
  // With a reference axis the angle is measured counterclockwise about it, so -y is three quarters
  // of a turn from x; without one the smaller angle, pi/2, is returned.
  EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d(0, -1, 0), AcGeVector3d::kZAxis), 1.5 * kPi, 1e-15);
  AcGeVector3d v(1, 0, 0);
  v.rotateBy(kPi / 2, AcGeVector3d::kZAxis);
  EXPECT_TRUE(v.isEqualTo(AcGeVector3d(0, 1, 0)));
  v.rotateBy(1.0, AcGeVector3d());  // zero axis: unchanged
  EXPECT_TRUE(v.isEqualTo(AcGeVector3d(0, 1, 0)));
  // The input has length 0.97, so the unit length checked below comes from perpVector() itself.
  const AcGeVector3d p = AcGeVector3d(0.3, -0.2, 0.9).perpVector();
  EXPECT_NEAR(p.dotProduct(AcGeVector3d(0.3, -0.2, 0.9)), 0.0, 1e-15);
  EXPECT_NEAR(p.length(), 1.0, 1e-15);
}

TEST(GeMatrix3d, TransformsComposeAndInvert) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 200; ++i) {
    const AcGeVector3d axis(u(rng), u(rng), u(rng));
    const AcGePoint3d c(u(rng), u(rng), u(rng)), p(u(rng), u(rng), u(rng));
    // Products apply from right to left: scale about c, rotate about c, then translate.
    const AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(u(rng), u(rng), u(rng))) *
                           AcGeMatrix3d::rotation(u(rng), axis, c) * AcGeMatrix3d::scaling(2.5, c);
    const AcGePoint3d q = m * p;
    EXPECT_TRUE((m.inverse() * q).isEqualTo(p, AcGeTol(1e-12 * 100, 1e-12)));
    EXPECT_TRUE(m.isUniScaledOrtho(AcGeTol(1e-10, 1e-10)));
    // Rotation and translation leave the determinant alone, so it is the cube of the scale,
    // 15.625.
    EXPECT_NEAR(m.det(), 2.5 * 2.5 * 2.5, 1e-11);
    AcGeMatrix3d pre = AcGeMatrix3d::scaling(2.5, c);
    // preMultBy() puts its argument on the left, so the rotation acts after the scaling already
    // held in pre.
    pre.preMultBy(AcGeMatrix3d::rotation(0.3, axis, c));
    EXPECT_TRUE(pre.isEqualTo(AcGeMatrix3d::rotation(0.3, axis, c) * AcGeMatrix3d::scaling(2.5, c)));
  }
  // Rotation about a centre keeps the centre.
  const AcGePoint3d c(1, 2, 3);
  EXPECT_TRUE((AcGeMatrix3d::rotation(1.1, AcGeVector3d(1, 1, 0), c) * c).isEqualTo(c));
  // Vectors ignore translation.
  EXPECT_TRUE((AcGeMatrix3d::translation(AcGeVector3d(5, 5, 5)) * AcGeVector3d(1, 0, 0))
                  .isEqualTo(AcGeVector3d(1, 0, 0)));
  AcGeMatrix3d s;
  s.setTranslation(AcGeVector3d(1, 2, 3));
  EXPECT_TRUE(s.translation().isEqualTo(AcGeVector3d(1, 2, 3)));
  // A singular matrix: inverse() gives the identity, invert() changes nothing.
  AcGeMatrix3d sing = AcGeMatrix3d::scaling(0.0);
  EXPECT_TRUE(sing.isSingular());
  EXPECT_TRUE(sing.inverse().isEqualTo(AcGeMatrix3d::kIdentity));
  AcGeMatrix3d keep = sing;
  EXPECT_TRUE(keep.invert().isEqualTo(sing));
}

TEST(GeMatrix3d, AlignCoordSysMirroringAndPlaneFrames) {
  const AcGePoint3d fo(1, 2, 3), to(-4, 0, 7);
  const AcGeVector3d fx(0, 1, 0), fy(-1, 0, 0), fz(0, 0, 1);
  const AcGeVector3d tx(0, 0, 1), ty(1, 0, 0), tz(0, 1, 0);
  // Both frames are right-handed with unit axes, so m is a rigid motion that carries origin to
  // origin and axis to axis.
  const AcGeMatrix3d m = AcGeMatrix3d::alignCoordSys(fo, fx, fy, fz, to, tx, ty, tz);
  EXPECT_TRUE((m * fo).isEqualTo(to));
  EXPECT_TRUE((m * (fo + fx * 2.0)).isEqualTo(to + tx * 2.0));
  EXPECT_TRUE((m * fy).isEqualTo(ty));
  // Degenerate source system: identity.
  EXPECT_TRUE(AcGeMatrix3d::alignCoordSys(fo, fx, fx, fz, to, tx, ty, tz).isEqualTo(AcGeMatrix3d::kIdentity));

  const AcGePlane pl(AcGePoint3d(0, 0, 2), AcGeVector3d(0, 0, 1));
  // Mirroring in z = 2 maps z = 5 to 2 * 2 - 5 = -1.
  EXPECT_TRUE((AcGeMatrix3d::mirroring(pl) * AcGePoint3d(1, 1, 5)).isEqualTo(AcGePoint3d(1, 1, -1)));
  EXPECT_TRUE(
      (AcGeMatrix3d::mirroring(AcGePoint3d(1, 1, 1)) * AcGePoint3d(0, 0, 0)).isEqualTo(AcGePoint3d(2, 2, 2)));

  // Arbitrary-axis rule: the z normal gives the world frame, the x normal
  // takes its x axis as Wz x N = (0, 1, 0).
  EXPECT_TRUE(AcGeMatrix3d::planeToWorld(AcGeVector3d::kZAxis).isEqualTo(AcGeMatrix3d::kIdentity));
  const AcGeMatrix3d px = AcGeMatrix3d::planeToWorld(AcGeVector3d(1, 0, 0));
  EXPECT_TRUE((px * AcGeVector3d::kXAxis).isEqualTo(AcGeVector3d(0, 1, 0)));
  EXPECT_TRUE((px * AcGeVector3d::kYAxis).isEqualTo(AcGeVector3d(0, 0, 1)));
  // Both 0.01 and 0.005 are below 1/64 = 0.015625. The world z axis is almost parallel to such a
  // normal and would give a poorly defined cross product.
  const AcGeVector3d n(0.01, 0.005, 1);  // within 1/64 of z: Wy x N
  const AcGeMatrix3d w2p = AcGeMatrix3d::worldToPlane(n), p2w = AcGeMatrix3d::planeToWorld(n);
  EXPECT_TRUE((w2p * p2w).isEqualTo(AcGeMatrix3d::kIdentity));
  const AcGeVector3d ax = p2w * AcGeVector3d::kXAxis;
  // Compared by direction only, since the cross product with a non-unit n does not have unit
  // length.
  EXPECT_TRUE(ax.isCodirectionalTo(AcGeVector3d::kYAxis.crossProduct(n)));
}

TEST(GeMatrix2d, RotationMirrorAlign) {
  const AcGePoint2d c(2, 1);
  // (3, 1) is (1, 0) from the centre; a quarter turn makes that (0, 1), hence (2, 2).
  EXPECT_TRUE((AcGeMatrix2d::rotation(kPi / 2, c) * AcGePoint2d(3, 1)).isEqualTo(AcGePoint2d(2, 2)));
  EXPECT_TRUE((AcGeMatrix2d::mirroring(AcGePoint2d(0, 1), AcGeVector2d(1, 0)) * AcGePoint2d(5, 3))
                  .isEqualTo(AcGePoint2d(5, -1)));
  const AcGeMatrix2d a =
      AcGeMatrix2d::alignCoordSys(AcGePoint2d(1, 1), AcGeVector2d(1, 0), AcGeVector2d(0, 1),
                                  AcGePoint2d(0, 0), AcGeVector2d(0, 2), AcGeVector2d(-2, 0));
  // The target axes have length 2, so the result is a quarter turn with scale 2: (2, 1) lies (1,
  // 0) from the source origin and lands on (0, 2).
  EXPECT_TRUE((a * AcGePoint2d(2, 1)).isEqualTo(AcGePoint2d(0, 2)));
  EXPECT_TRUE((a.inverse() * a).isEqualTo(AcGeMatrix2d::kIdentity));
  EXPECT_TRUE(a.isUniScaledOrtho());
  EXPECT_DOUBLE_EQ(a.scale(), 2.0);
}

TEST(GeExtents, EmptyGrowTransform) {
  AcDbExtents e;
  EXPECT_FALSE(e.isValidExtents());
  // The first point sets both corners, so no made-up initial corner remains in the box.
  e.addPoint(AcGePoint3d(1, 2, 3));
  EXPECT_TRUE(e.isValidExtents());
  EXPECT_TRUE(e.minPoint().isEqualTo(AcGePoint3d(1, 2, 3)));
  e.addPoint(AcGePoint3d(std::nan(""), 0, 0));  // ignored
  e.addPoint(AcGePoint3d(-1, 4, 3));
  EXPECT_TRUE(e.minPoint().isEqualTo(AcGePoint3d(-1, 2, 3)));
  EXPECT_TRUE(e.maxPoint().isEqualTo(AcGePoint3d(1, 4, 3)));
  e.addExt(AcDbExtents());  // empty: nothing changes
  EXPECT_TRUE(e.maxPoint().isEqualTo(AcGePoint3d(1, 4, 3)));
  // expandBy() joins the box with a copy of itself moved by the vector: x grows up from 1 to 2 and
  // y grows down from 2 to 1.
  e.expandBy(AcGeVector3d(1, -1, 0));
  EXPECT_TRUE(e.minPoint().isEqualTo(AcGePoint3d(-1, 1, 3)));
  EXPECT_TRUE(e.maxPoint().isEqualTo(AcGePoint3d(2, 4, 3)));
  // The box of the rotated box: the unit square turned 45 degrees.
  AcGeExtents3d sq(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  // All corners have to be transformed. The old minimum and maximum alone would both land on x =
  // 0, while the other two corners reach +-0.707.
  sq.transformBy(AcGeMatrix3d::rotation(kPi / 4, AcGeVector3d::kZAxis));
  EXPECT_NEAR(sq.minPoint().x, -std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(sq.maxPoint().x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(sq.maxPoint().y, std::sqrt(2.0), 1e-15);
  AcDbExtents empty;
  // An empty box has no corners to move, so it must not become valid through a transform.
  empty.transformBy(AcGeMatrix3d::scaling(2));
  EXPECT_FALSE(empty.isValidExtents());
}

TEST(GePlane, DistanceProjectionIntersection) {
  // The normal is given with length 2 and has to be normalized; otherwise the distance of 3 below
  // would come out as 6.
  const AcGePlane p(AcGePoint3d(0, 0, 1), AcGeVector3d(0, 0, 2));
  EXPECT_TRUE(p.normal().isEqualTo(AcGeVector3d::kZAxis));
  EXPECT_DOUBLE_EQ(p.distanceTo(AcGePoint3d(3, 4, -2)), 3.0);
  EXPECT_DOUBLE_EQ(p.signedDistanceTo(AcGePoint3d(3, 4, -2)), -3.0);
  EXPECT_TRUE(p.closestPointTo(AcGePoint3d(3, 4, -2)).isEqualTo(AcGePoint3d(3, 4, 1)));
  AcGePoint3d x;
  // The line is (1 + t, 1, t), which reaches z = 1 at t = 1.
  EXPECT_TRUE(p.intersectWith(AcGeLine3d(AcGePoint3d(1, 1, 0), AcGeVector3d(1, 0, 1)), x));
  EXPECT_TRUE(x.isEqualTo(AcGePoint3d(2, 1, 1)));
  EXPECT_FALSE(
      p.intersectWith(AcGeLineSeg3d(AcGePoint3d(0, 0, -5), AcGePoint3d(0, 0, 0)), x));        // short of it
  EXPECT_FALSE(p.intersectWith(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0)), x));  // parallel
  AcGePoint3d o;
  AcGeVector3d u, v;
  p.getCoordSystem(o, u, v);
  // The plane's own axes form a right-handed frame with its normal.
  EXPECT_TRUE(u.crossProduct(v).isEqualTo(p.normal()));
  // A zero normal leaves the plane invalid, yet normal() still answers with the z axis.
  const AcGePlane bad(AcGePoint3d(1, 1, 1), AcGeVector3d());
  EXPECT_FALSE(bad.isValid());
  EXPECT_TRUE(bad.normal().isEqualTo(AcGeVector3d::kZAxis));
  // A point in the plane survives the trip to plane parameters and back.
  const AcGePoint3d round(p, p.paramOf(AcGePoint3d(5, -2, 1)));
  EXPECT_TRUE(round.isEqualTo(AcGePoint3d(5, -2, 1)));
}

TEST(GeInterval, BoundsAndContainment) {
  const AcGeInterval all;
  EXPECT_TRUE(all.isUnBounded());
  EXPECT_TRUE(all.contains(1e300));
  EXPECT_TRUE(std::isinf(all.length()));
  const AcGeInterval b(1.0, 3.0);
  EXPECT_TRUE(b.isBounded());
  EXPECT_DOUBLE_EQ(b.length(), 2);
  // Containment allows a slack between 1e-13 and 1e-11 past the bound.
  EXPECT_TRUE(b.contains(3 + 1e-13));
  EXPECT_FALSE(b.contains(3 + 1e-11));
  EXPECT_FALSE(b.contains(std::nan("")));
  // The flag selects which side is bounded: true with 0 means from 0 upwards, so the intersection
  // with [1, 3] is [1, 3] itself.
  const AcGeInterval below(true, 0.0);
  EXPECT_TRUE(below.isBoundedBelow());
  EXPECT_FALSE(below.isBoundedAbove());
  AcGeInterval common;
  EXPECT_TRUE(b.intersectWith(below, common));
  EXPECT_TRUE(common == AcGeInterval(1.0, 3.0));
  EXPECT_FALSE(b.intersectWith(AcGeInterval(4.0, 5.0), common));
}

}  // namespace
