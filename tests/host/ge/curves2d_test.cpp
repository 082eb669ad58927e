// 2D curves: construction, evaluation, closest points, lengths and areas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ge/ge.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A bulge is the tangent of a quarter of the included angle, positive for counter-clockwise, so 1
// is a half circle. The sagitta is the arc's height over its chord. For height 0.5 on chord 2 the
// radius is (1 + 0.25) / (2 * 0.5) = 1.25, which puts the centre 0.75 above the chord.
TEST(GeCircArc2d, StartEndValueConstructor) {
  // value, flag (true: sagitta, false: bulge) -> centre, radius, clockwise, a point on the arc
  struct Row {
    AcGePoint2d s, e;
    double value;
    bool sagitta;
    AcGePoint2d center;
    double radius;
    bool cw;
    AcGePoint2d through;
  } rows[] = {
      {{0, 0}, {2, 0}, 1.0, false, {1, 0}, 1.0, false, {1, -1}},  // half circle, ccw
      {{0, 0}, {2, 0}, -1.0, false, {1, 0}, 1.0, true, {1, 1}},   // half circle, cw
      {{0, 0}, {2, 0}, 1.0, true, {1, 0}, 1.0, false, {1, -1}},   // sagitta 1 on chord 2: the same arc
      {{0, 0}, {2, 0}, 0.5, true, {1, 0.75}, 1.25, false, {1, -0.5}},
      {{1, 1},
       {1, 3},
       -std::tan(kPi / 8),
       false,
       {2, 2},
       std::sqrt(2.0),
       true,
       {1 - (std::sqrt(2.0) - 1), 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "value " << r.value << " sagitta " << r.sagitta);
    const AcGeCircArc2d a(r.s, r.e, r.value, r.sagitta);
    EXPECT_TRUE(a.center().isEqualTo(r.center, AcGeTol(1e-12, 1e-12)));
    EXPECT_NEAR(a.radius(), r.radius, 1e-14);
    EXPECT_EQ(a.isClockWise(), r.cw);
    EXPECT_TRUE(a.startPoint().isEqualTo(r.s, AcGeTol(1e-12, 1e-12)));
    EXPECT_TRUE(a.endPoint().isEqualTo(r.e, AcGeTol(1e-12, 1e-12)));
    EXPECT_TRUE(a.isOn(r.through, AcGeTol(1e-12, 1e-12)));
    // Height equals bulge times half the chord, so a sagitta converts to 2 * value / chord: 0.5 on
    // chord 2 is bulge 0.5.
    const double bulge = r.sagitta ? 2.0 * r.value / r.s.distanceTo(r.e) : r.value;
    EXPECT_NEAR(a.bulge(), bulge, 1e-14);
    // The angles increase from start to end in both directions, so the sign has to come from
    // isClockWise.
    EXPECT_NEAR(std::tan((a.endAng() - a.startAng()) * 0.25) * (a.isClockWise() ? -1 : 1), bulge, 1e-14);
  }
}

TEST(GeCircArc2d, BulgeRoundTripOnRandomChords) {
  // A fixed seed makes the same chords come up on each run, so a failure can be repeated.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-100, 100), b(-3, 3);
  for (int i = 0; i < 500; ++i) {
    const AcGePoint2d s(u(rng), u(rng)), e(u(rng), u(rng));
    double bulge = b(rng);
    // A bulge near zero means a nearly straight arc with an enormous radius, and zero itself is
    // degenerate, so such draws are replaced.
    if (std::fabs(bulge) < 1e-6) bulge = 0.5;
    const AcGeCircArc2d a(s, e, bulge, false);
    // The slope of the tangent is 1 + bulge squared, so an error in the angle grows by that factor
    // in the bulge.
    ASSERT_NEAR(a.bulge(), bulge, 1e-11 * (1 + bulge * bulge));
    ASSERT_TRUE(a.startPoint().isEqualTo(s, AcGeTol(1e-9, 1e-12)));
    ASSERT_TRUE(a.endPoint().isEqualTo(e, AcGeTol(1e-9, 1e-12)));
    // Positive bulge: counter-clockwise, the arc lies right of the chord.
    const AcGePoint2d mid = a.evalPoint(0.5 * (a.startAng() + a.endAng()));
    // For the half circle from (0, 0) to (2, 0) with bulge 1 the midpoint is (1, -1), and the
    // cross product is -2: negative means right of the chord.
    ASSERT_EQ((e - s).crossProduct(mid - s) < 0, bulge > 0);
  }
}

TEST(GeCircArc2d, SetRadiusKeepsCentreAndAngles) {
  AcGeCircArc2d a(AcGePoint2d(1, 1), 2.0, 0.5, 2.0, AcGeVector2d::kXAxis, true);
  a.setRadius(3.0);
  EXPECT_TRUE(a.center().isEqualTo(AcGePoint2d(1, 1)));
  EXPECT_EQ(a.startAng(), 0.5);
  EXPECT_EQ(a.endAng(), 2.0);
  EXPECT_TRUE(a.isClockWise());
  EXPECT_NEAR(a.startPoint().distanceTo(a.center()), 3.0, 1e-15);
  a.setRadius(0.0);  // degenerate, evaluates to the centre
  EXPECT_TRUE(a.startPoint().isEqualTo(AcGePoint2d(1, 1)));
  // A negative radius is clamped to zero, not mirrored or taken as its absolute value.
  a.setRadius(-2.0);
  EXPECT_EQ(a.radius(), 0.0);
}

TEST(GeCircArc2d, ClockwiseAnglesAndThreePoints) {
  // Clockwise arc: angles measured clockwise from the reference vector.
  const AcGeCircArc2d cw(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2, AcGeVector2d::kXAxis, true);
  // A quarter turn clockwise from (1, 0) ends at (0, -1); counter-clockwise it would be (0, 1).
  EXPECT_TRUE(cw.endPoint().isEqualTo(AcGePoint2d(0, -1)));
  const AcGeCircArc2d three(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(-1, 0));
  EXPECT_FALSE(three.isClockWise());
  EXPECT_TRUE(three.center().isEqualTo(AcGePoint2d(0, 0)));
  EXPECT_NEAR(three.endAng() - three.startAng(), kPi, 1e-15);
  // The same three points in reverse order describe the same half circle, so only the direction
  // changes.
  const AcGeCircArc2d back(AcGePoint2d(-1, 0), AcGePoint2d(0, 1), AcGePoint2d(1, 0));
  EXPECT_TRUE(back.isClockWise());
  EXPECT_TRUE(back.isOn(AcGePoint2d(0, 1)));
  // This point is on the full circle but outside the arc's sweep, so isOn must test the angle as
  // well as the radius.
  EXPECT_FALSE(back.isOn(AcGePoint2d(0, -1)));
  AcGeCircArc2d rev = three;
  // Reversing swaps the ends and keeps the set of points.
  rev.reverseParam();
  EXPECT_TRUE(rev.startPoint().isEqualTo(three.endPoint()));
  EXPECT_TRUE(rev.isOn(AcGePoint2d(0, 1)));
}

TEST(GeCurve2d, ClosestPointsOfLinesAndArcs) {
  struct Row {
    const char* name;
    const AcGeCurve2d* curve;
    AcGePoint2d query, expected;
  };
  const AcGeLineSeg2d seg(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
  const AcGeLine2d line(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
  const AcGeRay2d ray(AcGePoint2d(0, 0), AcGeVector2d(1, 0));
  // This arc runs from (2, 0) to (0, 2). Queries outside its sector must fall back to the nearer
  // end: (-1, 0.5) is about 1.80 from (0, 2) and 3.04 from (2, 0).
  const AcGeCircArc2d quarter(AcGePoint2d(0, 0), 2.0, 0.0, kPi / 2);
  // At the centre every point of the arc is equally far away, so the expected start point fixes
  // which one is chosen.
  const Row rows[] = {
      {"segment beyond end", &seg, {15, 3}, {10, 0}},
      {"segment inside", &seg, {4, -3}, {4, 0}},
      {"line beyond end", &line, {15, 3}, {15, 0}},
      {"ray behind start", &ray, {-5, 2}, {0, 0}},
      {"arc inside sector", &quarter, {1, 1}, {std::sqrt(2.0), std::sqrt(2.0)}},
      {"arc outside sector nearer end", &quarter, {-1, 0.5}, {0, 2}},
      {"arc outside sector nearer start", &quarter, {1, -3}, {2, 0}},
      {"arc at centre takes the start", &quarter, {0, 0}, {2, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(r.curve->closestPointTo(r.query).isEqualTo(r.expected, AcGeTol(1e-14, 1e-14)));
    EXPECT_NEAR(r.curve->distanceTo(r.query), r.query.distanceTo(r.expected), 1e-14);
    EXPECT_TRUE(r.curve->isOn(r.expected));
  }
}

// Reference closest point by dense sampling, then a local golden-section polish.
double sampledDistance(const AcGeCurve2d& c, const AcGePoint2d& p) {
  // Sampling needs a bounded parameter range, so an infinite line cannot be passed here.
  AcGeInterval iv;
  c.getInterval(iv);
  const double a = iv.lowerBound(), b = iv.upperBound();
  const int n = 20000;
  double best = 1e300, bt = a;
  for (int i = 0; i <= n; ++i) {
    const double t = a + (b - a) * i / n;
    const double d = c.evalPoint(t).distanceTo(p);
    if (d < best) best = d, bt = t;
  }
  // The bracket reaches one sample step to either side of the best sample and is clamped so that
  // it stays on the curve.
  double lo = std::max(a, bt - (b - a) / n), hi = std::min(b, bt + (b - a) / n);
  for (int i = 0; i < 200; ++i) {
    // 0.381966 is one minus the inverse golden ratio. Each round keeps about 0.618 of the bracket,
    // so 200 rounds shrink it to the limit of double precision.
    const double m1 = lo + (hi - lo) * 0.381966, m2 = hi - (hi - lo) * 0.381966;
    if (c.evalPoint(m1).distanceTo(p) < c.evalPoint(m2).distanceTo(p))
      hi = m2;
    else
      lo = m1;
  }
  // Taking the smaller value means the polish can never make the sampled result worse.
  return std::min(best, c.evalPoint(0.5 * (lo + hi)).distanceTo(p));
}

// Builds a valid clamped curve of degree 2 or 3. Weights are drawn from 0.3 to 3 because a zero
// weight would make the definition invalid.
AcGeNurbCurve2d randomNurbs(std::mt19937_64& rng, bool rational) {
  std::uniform_real_distribution<double> u(-5, 5), w(0.3, 3);
  const int degree = 2 + static_cast<int>(rng() % 2);
  const int n = degree + 1 + static_cast<int>(rng() % 4);
  AcGePoint2dArray pts;
  AcGeDoubleArray weights, knots;
  for (int i = 0; i < n; ++i) {
    pts.append(AcGePoint2d(u(rng), u(rng)));
    weights.append(rational ? w(rng) : 1.0);
  }
  // End knots repeat degree + 1 times, so the curve starts and ends at its outer control points,
  // with whole-number knots between. Degree 2 with 4 points gives 0 0 0 1 2 2 2: seven knots, the
  // required 4 + 2 + 1.
  for (int i = 0; i <= degree; ++i) knots.append(0.0);
  for (int i = 1; i < n - degree; ++i) knots.append(static_cast<double>(i));
  for (int i = 0; i <= degree; ++i) knots.append(static_cast<double>(n - degree));
  return AcGeNurbCurve2d(degree, knots, pts, weights);
}

TEST(GeCurve2d, NumericClosestPointsMatchDenseSampling) {
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> u(-6, 6), r(0.2, 4), ang(0, 2 * kPi);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const AcGeVector2d major = AcGeVector2d(1, 0).rotateBy(ang(rng));
    const double s = ang(rng);
    // Flipping the minor axis on alternate rounds covers both turning directions. The sweep starts
    // at a random angle and spans up to a full turn, so ranges that pass 2 pi occur too.
    const AcGeEllipArc2d e(AcGePoint2d(u(rng), u(rng)), major, (i % 2 ? 1.0 : -1.0) * major.perpVector(), 4.0,
                           r(rng), s, s + ang(rng));
    const AcGeNurbCurve2d n = randomNurbs(rng, i % 3 == 0);
    for (const AcGeCurve2d* c : {static_cast<const AcGeCurve2d*>(&e), static_cast<const AcGeCurve2d*>(&n)}) {
      const AcGePoint2d p(u(rng), u(rng));
      const double t = c->closestParamTo(p);
      const double d = c->evalPoint(t).distanceTo(p);
      const double ref = sampledDistance(*c, p);
      // The check is one-sided: the solver may beat the sampled reference but must not be worse,
      // which also catches a stop at a merely local minimum.
      ASSERT_LE(d, ref + 1e-10);
      ASSERT_TRUE(c->isOn(c->closestPointTo(p)));
    }
  }
}

TEST(GeNurbCurve2d, EvaluationDerivativesAndRationalCircle) {
  // A quadratic Bezier as a NURBS: B(t) = (1-t)^2 P0 + 2t(1-t) P1 + t^2 P2.
  const AcGePoint2dArray pts = {AcGePoint2d(0, 0), AcGePoint2d(1, 2), AcGePoint2d(3, 0)};
  const AcGeDoubleArray knots = {0, 0, 0, 1, 1, 1};
  const AcGeNurbCurve2d bez(2, knots, pts);
  ASSERT_TRUE(bez.isValid());
  for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    SCOPED_TRACE(t);
    // The zero terms stand for control points with a zero coordinate. At t = 0.5 the result is
    // (0.5 + 0.75, 1) = (1.25, 1).
    const AcGePoint2d ref((1 - t) * (1 - t) * 0 + 2 * t * (1 - t) * 1 + t * t * 3, 2 * t * (1 - t) * 2);
    AcGeVector2dArray d;
    // Asking for two derivatives fills d with the first at index 0 and the second at index 1.
    EXPECT_TRUE(bez.evalPoint(t, 2, d).isEqualTo(ref, AcGeTol(1e-15, 1e-15)));
    const AcGeVector2d d1(2 * (1 - t) * 1 + 2 * t * (3 - 1), 2 * (1 - t) * 2 + 2 * t * (0 - 2));
    EXPECT_TRUE(d[0].isEqualTo(d1, AcGeTol(1e-14, 1e-14)));
    // A quadratic has a constant second derivative, 2 (P0 - 2 P1 + P2), here (2, -8) for every t.
    EXPECT_TRUE(
        d[1].isEqualTo(AcGeVector2d(2 * (3 - 2 * 1 + 0), 2 * (0 - 2 * 2 + 0)), AcGeTol(1e-13, 1e-13)));
  }
  // Quarter circle with weights 1, sqrt(2)/2, 1: every point at radius 1, and
  // the numeric area of the piece matches the circular segment.
  const AcGePoint2dArray qp = {AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)};
  const AcGeDoubleArray w = {1, std::sqrt(0.5), 1};
  const AcGeNurbCurve2d quarter(2, knots, qp, w);
  EXPECT_TRUE(quarter.isRational());
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(quarter.evalPoint(i / 20.0).asVector().length(), 1.0, 1e-15);
  double a = 0;
  EXPECT_TRUE(quarter.area(0, 1, a));
  // Area is measured between the curve and its chord, not from the centre: the sector pi/4 less
  // the triangle 1/2, about 0.285.
  EXPECT_NEAR(a, 0.5 * (kPi / 2 - 1), 1e-13);
  EXPECT_NEAR(quarter.length(0, 1), kPi / 2, 1e-12);
}

TEST(GeCurve2d, SegmentAreasAndLengths) {
  const double r = 2.0;
  // The sweep is 1.7 radians, and the area between arc and chord is r^2 / 2 * (angle -
  // sin(angle)), about 1.417 here. The clockwise twin and a swapped parameter range must each turn
  // the sign.
  const AcGeCircArc2d ccw(AcGePoint2d(5, 5), r, 0.3, 2.0);
  const AcGeCircArc2d cw(AcGePoint2d(5, 5), r, 0.3, 2.0, AcGeVector2d::kXAxis, true);
  const AcGeEllipArc2d el(AcGePoint2d(-1, 2), AcGeVector2d(1, 1), AcGeVector2d(-1, 1), 3.0, 1.5, 0.2, 4.0);
  struct Row {
    const char* name;
    const AcGeCurve2d* c;
    double t1, t2, area, length;
  } rows[] = {
      {"ccw arc", &ccw, 0.3, 2.0, 0.5 * r * r * (1.7 - std::sin(1.7)), r * 1.7},
      {"cw arc is negative", &cw, 0.3, 2.0, -0.5 * r * r * (1.7 - std::sin(1.7)), r * 1.7},
      {"backwards flips the sign", &ccw, 2.0, 0.3, -0.5 * r * r * (1.7 - std::sin(1.7)), r * 1.7},
      {"tiny arc keeps precision", &ccw, 0.3, 0.3 + 1e-4, 0.5 * r * r * (1e-12 / 6), r * 1e-4},
      {"ellipse", &el, 0.2, 4.0, 0.5 * 3 * 1.5 * (3.8 - std::sin(3.8)), -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double a = 0;
    ASSERT_TRUE(row.c->area(row.t1, row.t2, a));
    // The tiny arc's area is only about 3.3e-13, from the series angle^3 / 6, so the absolute part
    // of the tolerance has to stay near 1e-14 for that row to prove anything.
    EXPECT_NEAR(a, row.area, 1e-14 * std::max(1.0, std::fabs(row.area)) + std::fabs(row.area) * 1e-9);
    // A length of -1 marks the partial ellipse, which has no elementary formula to compare with.
    if (row.length >= 0) {
      EXPECT_NEAR(row.c->length(row.t1, row.t2), row.length, 1e-13);
    }
  }
  // Ramanujan's approximation is very close for this full ellipse.
  const AcGeEllipArc2d full(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3, 1);
  // For radii 3 and 1 this is 4 / 16 = 0.25.
  const double h = (3.0 - 1.0) * (3.0 - 1.0) / ((3.0 + 1.0) * (3.0 + 1.0));
  const double ram = kPi * 4 * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
  EXPECT_NEAR(full.length(0, 2 * kPi), ram, 1e-4);
  EXPECT_NEAR(full.length(0, 2 * kPi), 13.364893220555, 1e-11);  // complete elliptic integral value
}

// Closed composites of lines, arcs and elliptic arcs: exact area, both ways.
TEST(GeCompositeCurve2d, AreaOfClosedLoopsBothOrientations) {
  // Square 2x2 capped on its left side by a half circle of radius 1 bulging out.
  const AcGeLineSeg2d s1(AcGePoint2d(0, 0), AcGePoint2d(2, 0)), s2(AcGePoint2d(2, 0), AcGePoint2d(2, 2)),
      s3(AcGePoint2d(2, 2), AcGePoint2d(0, 2));
  // Going down from (0, 2) to (0, 0), a positive bulge lies to the right of travel, so the cap
  // passes through (-1, 1) and adds half a unit disc to the square.
  const AcGeCircArc2d cap(AcGePoint2d(0, 2), AcGePoint2d(0, 0), 1.0, false);
  // Half ellipse below the x axis from (3, 0) to (-3, 0) clockwise, closed by the axis.
  const AcGeEllipArc2d lower(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, -1), 3.0, 1.5, 0.0, kPi);
  const AcGeLineSeg2d axis(AcGePoint2d(-3, 0), AcGePoint2d(3, 0));
  // A full circle split in two arcs, plus a notch: the area is pi r^2 exactly.
  const AcGeCircArc2d top(AcGePoint2d(1, 1), 2.0, 0.0, kPi), bottom(AcGePoint2d(1, 1), 2.0, kPi, 2 * kPi);
  struct Row {
    const char* name;
    std::vector<const AcGeCurve2d*> pieces;
    double area;  // counter-clockwise value
  } rows[] = {
      {"square with half disc", {&s1, &s2, &s3, &cap}, 4.0 + kPi / 2},
      {"half ellipse", {&lower, &axis}, -0.5 * kPi * 3.0 * 1.5},
      {"two half circles", {&top, &bottom}, kPi * 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcArray<AcGeCurve2d*> list;
    // The list type wants non-const pointers, but the pieces are const locals, so nothing may
    // write through them.
    for (const AcGeCurve2d* c : row.pieces) list.append(const_cast<AcGeCurve2d*>(c));
    AcGeCompositeCurve2d cc(list);
    ASSERT_TRUE(cc.isClosed());
    AcGeInterval iv;
    cc.getInterval(iv);
    // The composite's parameter starts at 0 whatever ranges its pieces have of their own.
    EXPECT_EQ(iv.lowerBound(), 0.0);
    double a = 0;
    ASSERT_TRUE(cc.area(iv.lowerBound(), iv.upperBound(), a));
    EXPECT_NEAR(a, row.area, 4 * std::numeric_limits<double>::epsilon() * 16);
    // The two halves of the parameter range add up to the whole.
    double a1 = 0, a2 = 0;
    // Each half is closed by its own chord. On a closed loop the two chords are the same line run
    // in opposite directions, so they cancel in the sum.
    const double m = iv.upperBound() * 0.5;
    ASSERT_TRUE(cc.area(iv.lowerBound(), m, a1));
    ASSERT_TRUE(cc.area(m, iv.upperBound(), a2));
    EXPECT_NEAR(a1 + a2, row.area, 1e-13);
    // The copy is reversed so that cc keeps its direction, and the range is read again before the
    // area is taken.
    AcGeCompositeCurve2d rev = cc;
    rev.reverseParam();
    rev.getInterval(iv);
    ASSERT_TRUE(rev.area(iv.lowerBound(), iv.upperBound(), a));
    EXPECT_NEAR(a, -row.area, 1e-13);
  }
}

TEST(GeCompositeCurve2d, ParametersAndPieces) {
  const AcGeLineSeg2d s1(AcGePoint2d(0, 0), AcGePoint2d(2, 0));
  // The arc starts at (2, 0), where the segment ends, then passes (3, 1) and finishes at (2, 2).
  const AcGeCircArc2d arc(AcGePoint2d(2, 1), 1.0, 1.5 * kPi, 2.5 * kPi);
  const AcGeLine2d unbounded;
  AcArray<AcGeCurve2d*> list = {const_cast<AcGeLineSeg2d*>(&s1), const_cast<AcGeLine2d*>(&unbounded), nullptr,
                                const_cast<AcGeCircArc2d*>(&arc)};
  const AcGeCompositeCurve2d cc(list);
  ASSERT_EQ(cc.numCurves(), 2);  // the line and the null entry are skipped
  AcGeInterval iv;
  cc.getInterval(iv);
  // Each piece contributes the width of its own parameter range: 1 for the segment, despite its
  // length of 2, and pi for the arc.
  EXPECT_NEAR(iv.upperBound(), 1.0 + kPi, 1e-15);
  EXPECT_TRUE(cc.evalPoint(0.5).isEqualTo(AcGePoint2d(1, 0)));
  EXPECT_TRUE(cc.evalPoint(1.0 + kPi / 2).isEqualTo(AcGePoint2d(3, 1)));
  int seg = -1;
  // Subtracting the segment's share of 1 leaves pi/2, added to the arc's start at 1.5 pi. The
  // index counts only pieces that were kept, so the arc is 1 although it stood at index 3 in the
  // list.
  EXPECT_NEAR(cc.globalToLocalParam(1.0 + kPi / 2, seg), 2.0 * kPi, 1e-15);
  EXPECT_EQ(seg, 1);
  // True length differs from parameter width: 2 + pi against 1 + pi.
  EXPECT_NEAR(cc.length(0, iv.upperBound()), 2.0 + kPi, 1e-13);
  EXPECT_TRUE(cc.closestPointTo(AcGePoint2d(5, 1)).isEqualTo(AcGePoint2d(3, 1)));
  AcArray<AcGeCurve2d*> copies;
  // The returned curves are new objects owned by the caller, so they are deleted below.
  cc.getCurveList(copies);
  ASSERT_EQ(copies.length(), 2);
  EXPECT_TRUE(copies[1]->isKindOf(AcGe::kCircArc2d));
  for (AcGeCurve2d* c : copies) delete c;
}

TEST(GeCurve2d, KindCodes) {
  const AcGeLineSeg2d seg;
  const AcGeCircArc2d arc;
  const AcGeEllipArc2d el;
  const AcGeNurbCurve2d nurb;
  const AcGeCompositeCurve2d comp;
  // type gives the exact class, while isKindOf also accepts its base classes. A segment and an
  // unbounded line share the linear base, but neither is a kind of the other.
  EXPECT_EQ(seg.type(), AcGe::kLineSeg2d);
  EXPECT_TRUE(seg.isKindOf(AcGe::kLinearEnt2d));
  EXPECT_TRUE(seg.isKindOf(AcGe::kCurve2d));
  EXPECT_TRUE(seg.isKindOf(AcGe::kEntity2d));
  EXPECT_FALSE(seg.isKindOf(AcGe::kCircArc2d));
  EXPECT_FALSE(seg.isKindOf(AcGe::kLine2d));
  EXPECT_TRUE(arc.isKindOf(AcGe::kCircArc2d));
  EXPECT_FALSE(arc.isKindOf(AcGe::kLinearEnt2d));
  EXPECT_TRUE(el.isKindOf(AcGe::kConic2d));
  EXPECT_TRUE(nurb.isKindOf(AcGe::kSplineEnt2d));
  EXPECT_EQ(comp.type(), AcGe::kCompositeCrv2d);
  // The copy comes back as a base pointer, so its type must be found at run time; the caller owns
  // it.
  std::unique_ptr<AcGeEntity2d> copy(arc.copy());
  EXPECT_EQ(copy->type(), AcGe::kCircArc2d);
}

// Degenerate and non-finite input: defined results, no crash, no endless loop.
TEST(GeCurve2d, DegenerateInputGivesDefinedResults) {
  const AcGePoint2d p(1, 1);
  const AcGeLineSeg2d point(p, p);
  EXPECT_TRUE(point.isOn(p));
  EXPECT_TRUE(point.closestPointTo(AcGePoint2d(5, 5)).isEqualTo(p));
  EXPECT_TRUE(point.direction().isZeroLength());
  // Starting from 1 shows that the call really writes the zero.
  double a = 1;
  EXPECT_TRUE(point.area(0, 1, a));
  EXPECT_EQ(a, 0.0);

  const AcGeCircArc2d flat(AcGePoint2d(0, 0), AcGePoint2d(2, 0), 0.0, false);  // zero bulge
  EXPECT_TRUE(flat.isDegenerate());
  EXPECT_TRUE(flat.center().isEqualTo(AcGePoint2d(0, 0)));
  const AcGeCircArc2d same(p, p, 0.5, false);  // coincident ends
  EXPECT_TRUE(same.isDegenerate());
  // No finite circle passes through three points on one line.
  const AcGeCircArc2d collinear(AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0));
  EXPECT_TRUE(collinear.isDegenerate());
  EXPECT_FALSE(flat.area(0, 1, a));
  // With no usable circle the closest parameter falls back to the start angle.
  EXPECT_EQ(flat.closestParamTo(p), flat.startAng());

  const AcGeCircArc2d nanArc(AcGePoint2d(kNaN, 0), AcGePoint2d(2, 0), 1.0, false);
  EXPECT_TRUE(nanArc.isDegenerate());
  const AcGeLineSeg2d nanSeg(AcGePoint2d(kNaN, 0), AcGePoint2d(1, 1));
  // NaN input must not pass as a hit: isOn says no and the distance stays NaN.
  EXPECT_FALSE(nanSeg.isOn(p));
  EXPECT_TRUE(std::isnan(nanSeg.distanceTo(p)));
  const AcGeLineSeg2d infSeg(AcGePoint2d(-INFINITY, 0), AcGePoint2d(1, 1));
  AcGePoint2dArray pts;
  EXPECT_FALSE(infSeg.intersectWith(AcGeLine2d(AcGePoint2d(0, 0), AcGeVector2d(0, 1)), pts));

  // Invalid NURBS definitions: NaN points, empty interval, area fails.
  const AcGePoint2dArray cp = {AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(2, 0)};
  struct Bad {
    const char* name;
    int degree;
    AcGeDoubleArray knots;
    AcGeDoubleArray weights;
  } bad[] = {{"degree 0", 0, {0, 1, 2}, {}},
             {"wrong knot count", 2, {0, 0, 1, 1}, {}},
             {"decreasing knots", 2, {0, 0, 1, 0, 1, 1}, {}},
             {"empty range", 2, {0, 0, 0, 0, 0, 0}, {}},
             {"zero weight", 2, {0, 0, 0, 1, 1, 1}, {1, 0, 1}},
             {"NaN knot", 2, {0, 0, 0, kNaN, 1, 1}, {}}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    const AcGeNurbCurve2d n(b.degree, b.knots, cp, b.weights);
    EXPECT_FALSE(n.isValid());
    // An invalid curve reports itself through NaN points and a range of zero length, so callers
    // can detect it without checking isValid first.
    EXPECT_TRUE(std::isnan(n.evalPoint(0.5).x));
    AcGeInterval iv;
    n.getInterval(iv);
    EXPECT_EQ(iv.length(), 0.0);
    EXPECT_FALSE(n.area(0, 1, a));
    EXPECT_FALSE(n.intersectWith(AcGeLine2d(), pts));
  }
  // A zero-radius ellipse collapses to its centre.
  const AcGeEllipArc2d dot(p, AcGeVector2d(1, 0), AcGeVector2d(0, 1), 0.0, -1.0);
  // The minor radius given is -1, and it is clamped to zero just as a negative circle radius is.
  EXPECT_EQ(dot.minorRadius(), 0.0);
  EXPECT_TRUE(dot.closestPointTo(AcGePoint2d(9, 9)).isEqualTo(p));
  // The line passes through the centre, so the collapsed ellipse still counts as met at that one
  // point.
  EXPECT_TRUE(dot.intersectWith(AcGeLine2d(p, AcGeVector2d(1, 1)), pts));
}

}  // namespace
