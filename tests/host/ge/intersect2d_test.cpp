// Intersections of 2D curves: closed forms against quad-precision references,
// numeric ones against dense sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ge/ge.h"

namespace {

// Compares 2D curve intersections with answers worked out another way: hand-made tables, closed
// forms in quad precision, and crossings of dense polylines. The random tests draw curves from a
// seeded generator, compute the reference, skip figures too near a tolerance threshold or too fine
// for the reference, and then compare. Their closing counters make sure that the skips leave
// enough real comparisons. The helpers points() and contains() make a match independent of the
// order in which intersections come back; tests that care about order index the results directly.
constexpr double kPi = 3.14159265358979323846;
// A quad significand has 113 bits, so the product of two doubles (at most 106 bits) is exact.
// __extension__ keeps pedantic builds from warning about the non-standard type.
__extension__ typedef __float128 Q;

// Newton's iteration from the double square root, which needs no quad math library. A step about
// doubles the number of correct bits, so 53 bits become roughly 106 and then full precision; the
// remaining steps are margin.
Q qsqrt(Q x) {
  // Zero has to leave before the loop, which would divide by r = 0. A radicand that rounding made
  // slightly negative counts as zero too.
  if (x <= 0) return 0;
  Q r = std::sqrt(static_cast<double>(x));
  for (int i = 0; i < 4; ++i) r = 0.5 * (r + x / r);
  return r;
}

// Overlap ranges are not looked at, so an empty result does not by itself mean that the curves are
// apart.
std::vector<AcGePoint2d> points(const AcGeCurve2d& a, const AcGeCurve2d& b) {
  AcGeCurveCurveInt2d ci(a, b);
  std::vector<AcGePoint2d> out;
  for (int i = 0; i < ci.numIntPoints(); ++i) out.push_back(ci.intPoint(i));
  return out;
}

// Points are not paired off: two references may match the same reported point, so callers compare
// the sizes as well. A NaN distance fails the comparison and never matches.
bool contains(const std::vector<AcGePoint2d>& pts, const AcGePoint2d& p, double tol) {
  for (const AcGePoint2d& q : pts)
    if (q.distanceTo(p) <= tol) return true;
  return false;
}

TEST(GeIntersect2d, LinearCases) {
  struct Row {
    const char* name;
    AcGePoint2d a0, a1, b0, b1;
    int count;
    // Read only when count is nonzero; rows without a point leave it empty.
    AcGePoint2d at;
    int overlaps;
  } rows[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}, 0},
      {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 5}, 1, {1, 0}, 0},
      {"crossing beyond a segment", {0, 0}, {1, 0}, {2, 1}, {2, 2}, 0, {}, 0},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, {}, 0},
      {"collinear overlapping", {0, 0}, {3, 0}, {2, 0}, {5, 0}, 0, {}, 1},
      {"collinear end to end", {0, 0}, {3, 0}, {3, 0}, {5, 0}, 1, {3, 0}, 0},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {5, 0}, 0, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const AcGeLineSeg2d a(r.a0, r.a1), b(r.b0, r.b1);
    AcGeCurveCurveInt2d ci(a, b);
    ASSERT_EQ(ci.numIntPoints(), r.count);
    EXPECT_EQ(ci.overlapCount(), r.overlaps);
    if (r.count) {
      EXPECT_TRUE(ci.intPoint(0).isEqualTo(r.at));
    }
    // The linear-entity form reports no point for collinear entities.
    AcGePoint2d p;
    // The collinearity term matters for "collinear end to end": the curve form counts one shared
    // point there, yet this form has to return false. For "crossing" the right side is 1 == 1 &&
    // !false, so true.
    EXPECT_EQ(a.intersectWith(b, p), r.count == 1 && !a.isColinearTo(b));
  }
  // Unbounded kinds see the crossing a segment misses.
  AcGePoint2d p;
  // The same figure as "crossing beyond a segment", where the segments gave nothing: the lines y =
  // 0 and x = 2 meet at (2, 0), outside both defining point pairs.
  EXPECT_TRUE(AcGeLine2d(AcGePoint2d(0, 0), AcGePoint2d(1, 0))
                  .intersectWith(AcGeLine2d(AcGePoint2d(2, 1), AcGePoint2d(2, 2)), p));
  EXPECT_TRUE(p.isEqualTo(AcGePoint2d(2, 0)));
  // The ray runs towards negative x from the origin, so the crossing at x = 2 lies behind its
  // start.
  EXPECT_FALSE(AcGeRay2d(AcGePoint2d(0, 0), AcGeVector2d(-1, 0))
                   .intersectWith(AcGeLine2d(AcGePoint2d(2, 1), AcGePoint2d(2, 2)), p));
  AcGeCurveCurveInt2d ov(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(3, 0)),
                         AcGeRay2d(AcGePoint2d(2, 0), AcGeVector2d(1, 0)));
  ASSERT_EQ(ov.overlapCount(), 1);
  AcGeInterval r1, r2;
  // The ranges are in the parameters of their own curves. The segment runs from 0 to 1 over a
  // length of 3, so the shared part from x = 2 to x = 3 is 2/3 to 1; the ray is at x = 2 + t and
  // reaches the segment's end at t = 1.
  ov.getOverlapRanges(0, r1, r2);
  EXPECT_NEAR(r1.lowerBound(), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(r1.upperBound(), 1.0, 1e-15);
  EXPECT_NEAR(r2.upperBound(), 1.0, 1e-15);
}

// Random lines, many nearly parallel, against an exact-enough quad reference.
TEST(GeIntersect2d, LineLineMatchesQuadPrecision) {
  // The fixed seed repeats the same figures from run to run, so a printed index can be looked up
  // again. Another compiler or standard library may draw other figures, since argument evaluation
  // order and the distributions' algorithms are not fixed by the language.
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1e3, 1e3), tiny(-1e-6, 1e-6);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const AcGePoint2d p(u(rng), u(rng)), q(u(rng), u(rng));
    AcGeVector2d d1(u(rng), u(rng));
    // Every third pair is nearly parallel: both components of d1 change by a relative amount of at
    // most 1e-6, which keeps the sine of the angle to about 1e-6 or less.
    AcGeVector2d d2 = i % 3 == 0 ? AcGeVector2d(d1.x + tiny(rng) * d1.x, d1.y + tiny(rng) * d1.y)
                                 : AcGeVector2d(u(rng), u(rng));
    const AcGeLine2d l1(p, d1), l2(q, d2);
    // One factor is cast before multiplying; casting the finished product would keep the double
    // rounding that the reference must be free of.
    const Q den = static_cast<Q>(d1.x) * d2.y - static_cast<Q>(d1.y) * d2.x;
    const Q wx = static_cast<Q>(q.x) - p.x, wy = static_cast<Q>(q.y) - p.y;
    // Crossing p + t * d1 = q + s * d2 with d2 removes s and leaves t = (w x d2) / (d1 x d2). If
    // den is 0 this is not a usable number, but then sine is 0 as well and the parallel branch
    // below leaves before the result is used.
    const Q t = (wx * d2.y - wy * d2.x) / den;
    const double rx = static_cast<double>(p.x + t * d1.x), ry = static_cast<double>(p.y + t * d1.y);
    const double sine = std::fabs(static_cast<double>(den)) / (d1.length() * d2.length());
    AcGePoint2d x;
    const bool found = l1.intersectWith(l2, x);
    // Below half of the 1e-12 vector tolerance the lines must count as parallel, and from 2e-12
    // upwards they must meet. The band between is left open, as rounding may tip it either way.
    if (sine <= 1e-12 * 0.5) {
      EXPECT_FALSE(found);
      continue;
    }
    if (sine < 2e-12) continue;  // at the parallel threshold either answer is right
    ASSERT_TRUE(found) << i;
    // The allowed error grows with the coordinates of the crossing. Lines offset by 1e3 at a sine
    // of 1e-6 can meet near 1e9, where 1e-12 * scale is 1e-3.
    const double scale = std::max({1.0, std::fabs(rx), std::fabs(ry)});
    ASSERT_LE(std::hypot(x.x - rx, x.y - ry), 1e-12 * scale) << i << " sine " << sine;
    ++checked;
  }
  // Skipped and parallel pairs are not counted, so this fails if a change to the ranges or
  // thresholds leaves too little to compare.
  EXPECT_GT(checked, 15000);
}

// Random line/circle and circle/circle pairs, including near tangency.
TEST(GeIntersect2d, LineCircleAndCircleCircleMatchQuadPrecision) {
  std::mt19937_64 rng(2);
  // eps is a power of ten: offsets run from 1e-12 to 0.1, spread evenly over the magnitudes rather
  // than crowding at the large end.
  std::uniform_real_distribution<double> u(-100, 100), r(0.1, 50), ang(0, 2 * kPi), eps(-12, -1);
  const double tolP = AcGeContext::gTol.equalPoint();
  int checkedLC = 0, checkedCC = 0;
  for (int i = 0; i < 20000; ++i) {
    const AcGePoint2d c(u(rng), u(rng));
    const double rad = r(rng);
    // A line at distance rad * (1 -/+ 10^e) from the centre.
    const double a = ang(rng), e = std::pow(10.0, eps(rng)) * (i % 2 ? 1 : -1);
    const AcGeVector2d n(std::cos(a), std::sin(a));
    // The first term puts the line at distance rad * (1 + e) from the centre, and the second
    // slides its base point away from the foot. Even i gives a negative e and a crossing: with rad
    // = 10 and e = -1e-3 the distance is 9.99 and half the chord about 0.447.
    const AcGePoint2d p = c + n * (rad * (1 + e)) + n.perpVector() * u(rng);
    const AcGeLine2d line(p, n.perpVector() * r(rng));
    const AcGeCircArc2d circle(c, rad);
    {
      const AcGeVector2d d = line.vector();
      // The reference starts from the doubles handed to the curves, not from n and e, so rounding
      // while building the figure does not count as an intersection error.
      const Q dl = qsqrt(static_cast<Q>(d.x) * d.x + static_cast<Q>(d.y) * d.y);
      const Q ux = d.x / dl, uy = d.y / dl;
      const Q wx = static_cast<Q>(c.x) - p.x, wy = static_cast<Q>(c.y) - p.y;
      // tf is the distance along the line from p to the foot of the centre; h is the signed
      // distance of the centre from the line.
      const Q tf = wx * ux + wy * uy, h = ux * wy - uy * wx;
      const Q ah = h < 0 ? -h : h;
      const Q gap = static_cast<Q>(rad) - ah;
      // This continue ends the whole iteration, so the circle pair further down is skipped along
      // with the line.
      if (std::fabs(static_cast<double>(gap)) < 3 * tolP) continue;  // at the tangency threshold
      std::vector<AcGePoint2d> ref;
      if (gap > 0) {
        // The factored form of rad^2 - ah^2 avoids subtracting two nearly equal squares close to
        // tangency.
        const Q s = qsqrt((static_cast<Q>(rad) - ah) * (static_cast<Q>(rad) + ah));
        for (Q sg : {-s, s})
          ref.push_back(AcGePoint2d(static_cast<double>(p.x + ux * (tf + sg)),
                                    static_cast<double>(p.y + uy * (tf + sg))));
      }
      const std::vector<AcGePoint2d> got = points(line, circle);
      ASSERT_EQ(got.size(), ref.size()) << i;
      const double scale = std::max({1.0, std::fabs(c.x) + rad, std::fabs(c.y) + rad});
      for (const AcGePoint2d& q : ref) ASSERT_TRUE(contains(got, q, 1e-12 * scale)) << i;
      ++checkedLC;
    }
    {
      // A second circle whose centre distance is near r1 + r2 or |r1 - r2|.
      const double r2 = r(rng);
      // Together with the sign of e, which alternates with i, the four residues cover both sides
      // of both tangencies. With radii 10 and 4 and |e| = 0.01, i % 4 == 1 gives 14.14 (apart) and
      // i % 4 == 3 gives 6.06 (crossing).
      const double dist = (i % 4 < 2 ? rad + r2 : std::fabs(rad - r2)) * (1 + e);
      const AcGePoint2d c2 = c + n * dist;
      const AcGeCircArc2d other(c2, r2);
      const Q dx = static_cast<Q>(c2.x) - c.x, dy = static_cast<Q>(c2.y) - c.y;
      const Q d = qsqrt(dx * dx + dy * dy);
      const Q R1 = rad, R2 = r2;
      // gapOut is positive when the circles lie apart; gapIn is negative when one lies inside the
      // other. Two crossings need gapOut < 0 and gapIn > 0.
      const double gapOut = static_cast<double>(d - (R1 + R2)),
                   gapIn = static_cast<double>(d - (R1 > R2 ? R1 - R2 : R2 - R1));
      // Nearly concentric circles are left out too, because the reference divides by d.
      if (std::fabs(gapOut) < 3 * tolP || std::fabs(gapIn) < 3 * tolP || d < 1e-6) continue;
      std::vector<AcGePoint2d> ref;
      if (gapOut < 0 && gapIn > 0) {
        // aa is the distance from c along the centre line to the common chord, and h is half that
        // chord. Radii 5 and 5 at d = 6 give aa = 36 / 12 = 3 and h = 4.
        const Q aa = (d * d + R1 * R1 - R2 * R2) / (2 * d);
        const Q h = qsqrt(R1 * R1 - aa * aa);
        const Q ux = dx / d, uy = dy / d;
        for (Q sg : {h, -h})
          ref.push_back(AcGePoint2d(static_cast<double>(c.x + ux * aa - uy * sg),
                                    static_cast<double>(c.y + uy * aa + ux * sg)));
      }
      const std::vector<AcGePoint2d> got = points(circle, other);
      ASSERT_EQ(got.size(), ref.size()) << i;
      const double scale = std::max({1.0, std::fabs(c.x) + rad + r2, std::fabs(c.y) + rad + r2});
      for (const AcGePoint2d& q : ref) ASSERT_TRUE(contains(got, q, 1e-12 * scale)) << i;
      ++checkedCC;
    }
  }
  EXPECT_GT(checkedLC, 15000);
  EXPECT_GT(checkedCC, 15000);
}

// Curves that touch the unit circle, tried in both argument orders, must give one tangential point
// per contact instead of none or a close pair.
TEST(GeIntersect2d, TangenciesGiveOnePoint) {
  const AcGeCircArc2d unit(AcGePoint2d(0, 0), 1.0);
  struct Row {
    const char* name;
    const AcGeCurve2d* other;
    AcGePoint2d at;
  };
  const AcGeLine2d top(AcGePoint2d(-5, 1), AcGeVector2d(1, 0));
  const AcGeLine2d slanted(AcGePoint2d(std::sqrt(0.5), std::sqrt(0.5)), AcGeVector2d(1, -1));
  // The three circles touch at (1, 0): 3 - 2, 0.5 + 0.5 and -1 + 2 are all 1.
  const AcGeCircArc2d outside(AcGePoint2d(3, 0), 2.0), inside(AcGePoint2d(0.5, 0), 0.5),
      around(AcGePoint2d(-1, 0), 2.0);
  const AcGeEllipArc2d ellipse(AcGePoint2d(0, 3), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 4.0, 2.0);
  const AcGeEllipArc2d wide(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3.0, 1.0);
  // Collinear, evenly spaced control points make x = 4t - 2 and y = 1, so this is the line on top
  // again in NURBS form, touching at t = 0.5.
  const AcGePoint2dArray bp = {AcGePoint2d(-2, 1), AcGePoint2d(0, 1), AcGePoint2d(2, 1)};
  const AcGeNurbCurve2d flatNurbs(2, AcGeDoubleArray{0, 0, 0, 1, 1, 1}, bp);
  const Row rows[] = {
      {"line on top", &top, {0, 1}},        {"slanted line", &slanted, {std::sqrt(0.5), std::sqrt(0.5)}},
      {"circle outside", &outside, {1, 0}}, {"circle inside", &inside, {1, 0}},
      {"circle around", &around, {1, 0}},   {"ellipse above", &ellipse, {0, 1}},
      {"ellipse around", &wide, {0, 1}},  // touches at (0, +-1): two tangencies
      {"NURBS line", &flatNurbs, {0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (bool swap : {false, true}) {
      AcGeCurveCurveInt2d ci =
          swap ? AcGeCurveCurveInt2d(*r.other, unit) : AcGeCurveCurveInt2d(unit, *r.other);
      const int expected = r.other == &wide ? 2 : 1;
      ASSERT_EQ(ci.numIntPoints(), expected);
      // With two contacts the expected one may come first or last; with one contact both terms
      // test the same point.
      EXPECT_TRUE(ci.intPoint(0).isEqualTo(r.at, AcGeTol(1e-9, 1e-12)) ||
                  ci.intPoint(expected - 1).isEqualTo(r.at, AcGeTol(1e-9, 1e-12)));
      EXPECT_TRUE(ci.isTangential(0));
    }
  }
}

// Tangencies built in floating point far from the origin (survey
// coordinates) stay single points where the same figures at the origin
// are: a line at the radius from the centre, circles at the sum and at the
// difference of their radii. The point is the same as at the origin.
TEST(GeIntersect2d, TangenciesFarFromTheOriginGiveOnePoint) {
  const AcGePoint2d bases[] = {{0, 0}, {1e5, 1e5}, {5e5, 3e6}, {1e6, 1e6}, {-4e6, 5e6}, {1e7, 1e7}};
  for (const AcGePoint2d& base : bases) {
    for (double rad : {0.5, 1.0, 30.0}) {
      // The angles are 3.7, 13.7, 23.7 degrees and so on, so no contact normal falls on an axis.
      for (int k = 0; k < 36; ++k) {
        SCOPED_TRACE("base " + std::to_string(base.x) + " radius " + std::to_string(rad) + " angle " +
                     std::to_string(k));
        const double a = 2 * kPi * (k + 0.37) / 36;
        const AcGeVector2d n(std::cos(a), std::sin(a));
        const double scale = std::fabs(base.x) + std::fabs(base.y) + 2 * rad;
        // Doubles near 1e7 are about 2e-9 apart, more than the 1e-10 point tolerance, so the
        // figure itself is tangent only to within rounding. At the base (1e7, 1e7) the second term
        // allows about 2e-7.
        const double tol = 1e-9 + 1e-14 * scale;
        const AcGePoint2d c = base + AcGeVector2d(0.3, -0.2) * rad;
        const AcGeCircArc2d circle(c, rad);
        const AcGePoint2d touch = c + n * rad;
        // Rebuilt for each base, radius and angle, and owned by the rows. In units of rad the
        // circles have centres at 1.7 and 0.6 with radii 0.7 and 0.4, so both touch at 1; the
        // segment meets the circle in its interior, at 3/5 of its length.
        struct {
          const char* name;
          std::unique_ptr<AcGeCurve2d> other;
        } rows[] = {
            {"tangent line", std::make_unique<AcGeLine2d>(touch, n.perpVector())},
            {"tangent segment", std::make_unique<AcGeLineSeg2d>(touch - n.perpVector() * 3 * rad,
                                                                touch + n.perpVector() * 2 * rad)},
            {"circle outside", std::make_unique<AcGeCircArc2d>(c + n * (rad + 0.7 * rad), 0.7 * rad)},
            {"circle inside", std::make_unique<AcGeCircArc2d>(c + n * (rad - 0.4 * rad), 0.4 * rad)},
        };
        for (const auto& r : rows) {
          SCOPED_TRACE(r.name);
          const std::vector<AcGePoint2d> got = points(circle, *r.other);
          EXPECT_EQ(got.size(), 1u);
          for (const AcGePoint2d& q : got) EXPECT_NEAR(q.distanceTo(touch), 0, tol);
        }
      }
    }
  }
}

// Crossings of the underlying circle and line count only where they fall within the arc and the
// segment, ends included.
TEST(GeIntersect2d, BoundedArcsAndOverlaps) {
  // Upper half of the unit circle against the x axis: only the ends.
  const AcGeCircArc2d upper(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
  const AcGeLineSeg2d axis(AcGePoint2d(-2, 0), AcGePoint2d(2, 0));
  int n;
  AcGePoint2d p1, p2;
  ASSERT_TRUE(upper.intersectWith(axis, n, p1, p2));
  EXPECT_EQ(n, 2);
  // The order follows the segment, which starts at x = -2, although the arc is the receiver and
  // itself starts at (1, 0).
  EXPECT_TRUE(p1.isEqualTo(AcGePoint2d(-1, 0)));  // along the line
  EXPECT_TRUE(p2.isEqualTo(AcGePoint2d(1, 0)));
  // The full circle would be cut at x = +-0.866, but both points lie on the lower half that the
  // arc lacks.
  const AcGeLineSeg2d below(AcGePoint2d(-2, -0.5), AcGePoint2d(2, -0.5));
  EXPECT_FALSE(upper.intersectWith(below, n, p1, p2));
  EXPECT_EQ(n, 0);
  // Concentric circles of different radius: nothing.
  EXPECT_FALSE(upper.intersectWith(AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), n, p1, p2));
  // Two arcs of one circle: an overlap and no points; a clockwise one too.
  const AcGeCircArc2d right(AcGePoint2d(0, 0), 1.0, -kPi / 2, kPi / 2);
  AcGeCurveCurveInt2d ci(upper, right);
  EXPECT_EQ(ci.numIntPoints(), 0);
  ASSERT_EQ(ci.overlapCount(), 1);
  AcGeInterval r1, r2;
  // upper covers 0 to pi and right covers -pi/2 to pi/2, so they share the quarter from 0 to pi/2.
  ci.getOverlapRanges(0, r1, r2);
  EXPECT_NEAR(r1.lowerBound(), 0.0, 1e-15);
  EXPECT_NEAR(r1.upperBound(), kPi / 2, 1e-15);
  EXPECT_FALSE(upper.intersectWith(right, n, p1, p2));
  // The range is symmetric about the reference axis, so turning the other way still covers the
  // right half.
  const AcGeCircArc2d cwRight(AcGePoint2d(0, 0), 1.0, -kPi / 2, kPi / 2, AcGeVector2d::kXAxis, true);
  EXPECT_EQ(AcGeCurveCurveInt2d(upper, cwRight).overlapCount(), 1);
  // Arcs of one circle meeting end to end: one point.
  const AcGeCircArc2d lower(AcGePoint2d(0, 0), 1.0, kPi, 1.5 * kPi);
  AcGeCurveCurveInt2d touch(upper, lower);
  EXPECT_EQ(touch.overlapCount(), 0);
  ASSERT_EQ(touch.numIntPoints(), 1);
  EXPECT_TRUE(touch.intPoint(0).isEqualTo(AcGePoint2d(-1, 0)));
}

// A dense polyline reference: crossings of two fine polylines.
struct Crossing {
  AcGePoint2d p;
  // Sine of the angle between the two chords; a small value marks a near tangency, where chords
  // are a poor guide to the curves.
  double sine;
};

// Takes n + 1 points at even parameter steps. The curve must have a bounded interval, since the
// step is derived from its length.
std::vector<AcGePoint2d> polyline(const AcGeCurve2d& c, int n) {
  AcGeInterval iv;
  c.getInterval(iv);
  std::vector<AcGePoint2d> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(c.evalPoint(iv.lowerBound() + iv.length() * i / n));
  return pts;
}

// Intersects the chords of both polylines. Comparing all pairs would take 2.25 million tests per
// call, so b's chords are sorted into cells and a chord of a meets just those in the cells its own
// box covers.
std::vector<Crossing> referenceCrossings(const AcGeCurve2d& a, const AcGeCurve2d& b) {
  const std::vector<AcGePoint2d> pa = polyline(a, 1500), pb = polyline(b, 1500);
  // A uniform grid over b's chords keeps the pairing near linear.
  AcGeExtents2d box;
  for (const AcGePoint2d& p : pb) box.addPoint(p);
  const int g = 64;
  // The floor keeps the cell size above zero when b is exactly horizontal or vertical; cell()
  // divides by it.
  const double w = std::max(box.maxPoint().x - box.minPoint().x, 1e-9) / g;
  const double h = std::max(box.maxPoint().y - box.minPoint().y, 1e-9) / g;
  // Clamped because the upper edge of the box computes to index 64, one past the last cell, and
  // because chords of a may stick out of the box.
  auto cell = [&](double v, double lo, double size) {
    return std::min(g - 1, std::max(0, static_cast<int>((v - lo) / size)));
  };
  std::vector<std::vector<int>> grid(g * g);
  for (size_t j = 0; j + 1 < pb.size(); ++j) {
    // A chord is filed in every cell its bounding box covers, so two chords that cross share at
    // least one cell.
    const int x0 = cell(std::min(pb[j].x, pb[j + 1].x), box.minPoint().x, w),
              x1 = cell(std::max(pb[j].x, pb[j + 1].x), box.minPoint().x, w);
    const int y0 = cell(std::min(pb[j].y, pb[j + 1].y), box.minPoint().y, h),
              y1 = cell(std::max(pb[j].y, pb[j + 1].y), box.minPoint().y, h);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) grid[x * g + y].push_back(static_cast<int>(j));
  }
  // Holds the last chord of a tested against chord j. Two chords can share several cells, and
  // without this mark their crossing would be listed more than once.
  std::vector<int> seen(pb.size(), -1);
  std::vector<Crossing> out;
  for (size_t i = 0; i + 1 < pa.size(); ++i) {
    const double ax0 = std::min(pa[i].x, pa[i + 1].x), ax1 = std::max(pa[i].x, pa[i + 1].x);
    const double ay0 = std::min(pa[i].y, pa[i + 1].y), ay1 = std::max(pa[i].y, pa[i + 1].y);
    if (ax1 < box.minPoint().x || ax0 > box.maxPoint().x || ay1 < box.minPoint().y || ay0 > box.maxPoint().y)
      continue;
    for (int x = cell(ax0, box.minPoint().x, w); x <= cell(ax1, box.minPoint().x, w); ++x) {
      for (int y = cell(ay0, box.minPoint().y, h); y <= cell(ay1, box.minPoint().y, h); ++y) {
        for (int j : grid[x * g + y]) {
          if (seen[j] == static_cast<int>(i)) continue;
          seen[j] = static_cast<int>(i);
          const AcGeVector2d d1 = pa[i + 1] - pa[i], d2 = pb[j + 1] - pb[j], wv = pb[j] - pa[i];
          const double den = d1.crossProduct(d2);
          if (den == 0) continue;
          // From pa + s * d1 = pb + t * d2: crossing with d2 gives s, crossing with d1 gives t.
          const double s = wv.crossProduct(d2) / den, t = wv.crossProduct(d1) / den;
          // Half-open ranges assign a crossing at a shared vertex to the chord that starts there,
          // not to both neighbours. A crossing exactly at the final point of a polyline is
          // therefore not listed.
          if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
          out.push_back({pa[i] + d1 * s, std::fabs(den) / (d1.length() * d2.length())});
        }
      }
    }
  }
  return out;
}

// Random rational curve of degree 2 or 3 with two to four more control points than its degree. The
// weights are positive, so the denominator cannot vanish.
AcGeNurbCurve2d randomNurbs(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-4, 4), w(0.5, 2);
  const int degree = 2 + static_cast<int>(rng() % 2), n = degree + 2 + static_cast<int>(rng() % 3);
  AcGePoint2dArray pts;
  AcGeDoubleArray weights, knots;
  for (int i = 0; i < n; ++i) pts.append(AcGePoint2d(u(rng), u(rng))), weights.append(w(rng));
  // Clamped knots, n + degree + 1 of them: degree 3 with 5 points gives 0 0 0 0 1 2 2 2 2.
  for (int i = 0; i <= degree; ++i) knots.append(0.0);
  for (int i = 1; i < n - degree; ++i) knots.append(static_cast<double>(i));
  for (int i = 0; i <= degree; ++i) knots.append(static_cast<double>(n - degree));
  return AcGeNurbCurve2d(degree, knots, pts, weights);
}

// Ellipse and NURBS intersections: every transversal crossing of the dense
// reference is found, and every reported point lies on both curves.
TEST(GeIntersect2d, NumericPairsMatchDenseSampling) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> u(-3, 3), r(0.3, 4), ang(0, 2 * kPi);
  int compared = 0;
  for (int i = 0; i < 240; ++i) {
    SCOPED_TRACE(i);
    // Either orientation of the second axis can occur, and about a third of the ellipses are
    // partial arcs.
    auto ellipse = [&] {
      const AcGeVector2d m = AcGeVector2d(1, 0).rotateBy(ang(rng));
      const double s = ang(rng);
      return AcGeEllipArc2d(AcGePoint2d(u(rng), u(rng)), m, rng() % 2 ? m.perpVector() : -m.perpVector(),
                            r(rng), r(rng) * 0.5, s, s + (rng() % 3 ? 2 * kPi : ang(rng)));
    };
    const AcGeEllipArc2d e1 = ellipse(), e2 = ellipse();
    const AcGeNurbCurve2d n1 = randomNurbs(rng), n2 = randomNurbs(rng);
    const AcGeCircArc2d circle(AcGePoint2d(u(rng), u(rng)), r(rng), ang(rng), ang(rng) + 4.0);
    const AcGeLineSeg2d seg(AcGePoint2d(u(rng) * 2, u(rng) * 2), AcGePoint2d(u(rng) * 2, u(rng) * 2));
    const AcGeCurve2d* pairs[][2] = {{&e1, &seg},    {&e1, &e2}, {&e1, &circle}, {&n1, &seg},
                                     {&n1, &circle}, {&n1, &e2}, {&n1, &n2}};
    for (auto& pr : pairs) {
      const AcGeCurve2d& a = *pr[0];
      const AcGeCurve2d& b = *pr[1];
      AcGeCurveCurveInt2d ci(a, b);
      // Checked for each pair, including those the reference skips below, because it needs only
      // the result and the two curves.
      for (int k = 0; k < ci.numIntPoints(); ++k) {
        double t1, t2;
        ci.getIntParams(k, t1, t2);
        ASSERT_LE(a.evalPoint(t1).distanceTo(b.evalPoint(t2)), 1e-10) << a.type() << " " << b.type();
        ASSERT_LE(a.evalPoint(t1).distanceTo(ci.intPoint(k)), 1e-10);
        ASSERT_TRUE(a.isOn(t1) && b.isOn(t2));
      }
      const std::vector<Crossing> ref = referenceCrossings(a, b);
      bool clear = true;  // skip configurations the reference cannot resolve
      for (size_t x = 0; x < ref.size(); ++x) {
        // 0.05 is an angle of about 3 degrees. The spacing of 1e-3 is ten times the matching
        // distance, so one reported point cannot satisfy two references.
        if (ref[x].sine < 0.05) clear = false;
        for (size_t y = x + 1; y < ref.size(); ++y)
          if (ref[x].p.distanceTo(ref[y].p) < 1e-3) clear = false;
      }
      if (!clear) continue;
      std::vector<AcGePoint2d> got;
      for (int k = 0; k < ci.numIntPoints(); ++k) got.push_back(ci.intPoint(k));
      // The 1e-4 leaves room for the chords' own error: with 1500 steps around a circle of radius
      // 4 a chord strays about 9e-6 from the arc.
      for (const Crossing& c : ref) ASSERT_TRUE(contains(got, c.p, 1e-4)) << a.type() << " " << b.type();
      EXPECT_EQ(got.size(), ref.size()) << a.type() << " " << b.type();
      ++compared;
    }
  }
  // 240 rounds of 7 pairs make 1680 candidates, of which more than 1000 must survive the filter.
  EXPECT_GT(compared, 1000);
}

TEST(GeIntersect2d, CompositeAgainstLineOrdersAndMergesJunctions) {
  const AcGeLineSeg2d s1(AcGePoint2d(0, 0), AcGePoint2d(2, 0)), s2(AcGePoint2d(2, 0), AcGePoint2d(2, 2));
  const AcGeCircArc2d cap(AcGePoint2d(2, 2), AcGePoint2d(0, 0), 1.0, false);
  // The list takes non-const pointers to const locals. Writing through them would be undefined
  // behaviour, so the composite must only read these curves.
  AcArray<AcGeCurve2d*> list = {const_cast<AcGeLineSeg2d*>(&s1), const_cast<AcGeLineSeg2d*>(&s2),
                                const_cast<AcGeCircArc2d*>(&cap)};
  const AcGeCompositeCurve2d loop(list);
  // The line x = 2 holds the side s2 (an overlap) and meets the cap and s1 only
  // at the junctions: the two ends of the side, each once.
  AcGePoint2dArray pts;
  ASSERT_TRUE(loop.intersectWith(AcGeLine2d(AcGePoint2d(2, -1), AcGeVector2d(0, 1)), pts));
  ASSERT_EQ(pts.length(), 2);
  EXPECT_TRUE(pts[0].isEqualTo(AcGePoint2d(2, 0)));
  EXPECT_TRUE(pts[1].isEqualTo(AcGePoint2d(2, 2)));
  // y = 1 misses s1 and meets the side s2 at (2, 1) before the cap, so the point on s2 has the
  // lower composite parameter.
  AcGeCurveCurveInt2d h(loop, AcGeLine2d(AcGePoint2d(0, 1), AcGeVector2d(1, 0)));
  ASSERT_EQ(h.numIntPoints(), 2);
  double t0, t1, dummy;
  h.getIntParams(0, t0, dummy);
  h.getIntParams(1, t1, dummy);
  EXPECT_LT(t0, t1);  // ordered along the composite
  EXPECT_TRUE(h.intPoint(0).isEqualTo(AcGePoint2d(2, 1)));
}

}  // namespace
