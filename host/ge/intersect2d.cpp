// Intersections of 2D curves.
//
// Closed forms (computed in extended precision) for line/line, line/circle,
// circle/circle and line/ellipse; the circle and ellipse formulas are the
// usual ones of elementary analytic geometry (e.g. P. Bourke, "Intersection
// of two circles", 1997). Every other pair is reduced to roots of one
// function of one parameter where one curve has an implicit form (line,
// circle, ellipse): g(t) = F(C(t)), searched along a dense sampling of C's
// parameter range (sign changes, plus extrema of g for tangencies). Two NURBS
// curves (or degenerate conics) are intersected by subdividing both into
// sampled chords, pairing chords that come near, and refining each pair by
// Newton's method on the squared distance, which stays regular at tangencies.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "circ_arc2d.h"
#include "composite_curve2d.h"
#include "curve2d_internal.h"
#include "curve_curve_int2d.h"
#include "ellip_arc2d.h"
#include "ge_internal.h"
#include "ge_numeric_internal.h"
#include "intersect2d_internal.h"
#include "linear_ent2d.h"
#include "nurb_curve2d.h"

namespace vxhost {
namespace ge {
namespace {

using LD = long double;

// The tag that picks an algorithm in rawIntersect and guards the static_casts in the helpers
// below. A kOther curve gets no closed form, box or implicit form, so it can take part only as the
// sampled side.
enum class Kind { kLinear, kArc, kEllipse, kNurbs, kComposite, kOther };

// Asks isKindOf about the class families, so segments, rays and lines all land in kLinear and
// share one code path. The casts elsewhere depend on this mapping, and changing a branch here
// changes which cast is valid.
Kind kindOf(const AcGeCurve2d& c) {
  if (c.isKindOf(AcGe::kLinearEnt2d)) return Kind::kLinear;
  if (c.isKindOf(AcGe::kCircArc2d)) return Kind::kArc;
  if (c.isKindOf(AcGe::kEllipArc2d)) return Kind::kEllipse;
  if (c.isKindOf(AcGe::kNurbCurve2d)) return Kind::kNurbs;
  if (c.isKindOf(AcGe::kCompositeCrv2d)) return Kind::kComposite;
  return Kind::kOther;
}

// tolParam is in parameter units, so callers divide their distance tolerance by the curve's speed:
// 1e-10 on a segment whose vector has length 10 becomes 1e-11. A NaN fails both comparisons and
// would slip through, hence the finite test at the end.
bool inRange(const AcGeCurve2d& c, double t, double tolParam) {
  AcGeInterval iv;
  c.getInterval(iv);
  if (iv.isBoundedBelow() && t < iv.lowerBound() - tolParam) return false;
  if (iv.isBoundedAbove() && t > iv.upperBound() + tolParam) return false;
  return std::isfinite(t);
}

// Used after a test with slack has accepted t, so that a parameter a hair outside the bounds is
// reported as the bound itself. An open side leaves t alone.
double clampToRange(const AcGeCurve2d& c, double t) {
  AcGeInterval iv;
  c.getInterval(iv);
  if (iv.isBoundedBelow() && t < iv.lowerBound()) t = iv.lowerBound();
  if (iv.isBoundedAbove() && t > iv.upperBound()) t = iv.upperBound();
  return t;
}

// A curve collapsed to a single point, and that point.
bool asPoint(const AcGeCurve2d& c, AcGePoint2d& p) {
  // The zero tests are exact, with no tolerance: a tiny segment or circle is still treated as a
  // curve. Non-point curves leave p untouched.
  switch (kindOf(c)) {
    case Kind::kLinear: {
      const auto& l = static_cast<const AcGeLinearEnt2d&>(c);
      if (l.vector().lengthSqrd() != 0.0) return false;
      p = l.pointOnLine();
      return true;
    }
    case Kind::kArc: {
      const auto& a = static_cast<const AcGeCircArc2d&>(c);
      if (a.radius() > 0.0) return false;
      p = a.center();
      return true;
    }
    case Kind::kEllipse: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      // Both radii must vanish. An ellipse with just one zero radius is a flat stroke, not a
      // point; hasImplicit turns it down later, and it goes to the sampling code.
      if (e.majorRadius() > 0.0 || e.minorRadius() > 0.0) return false;
      p = e.center();
      return true;
    }
    default:
      return false;
  }
}

// Turns away NaN and infinite definitions before any formula sees them. Composites pass through
// the default branch, but rawIntersect has already split them by then, so their pieces are checked
// one at a time in the recursive calls.
bool finiteDefinition(const AcGeCurve2d& c) {
  switch (kindOf(c)) {
    case Kind::kLinear: {
      const auto& l = static_cast<const AcGeLinearEnt2d&>(c);
      return finite(l.pointOnLine()) && finite(l.vector());
    }
    case Kind::kArc: {
      const auto& a = static_cast<const AcGeCircArc2d&>(c);
      return finite(a.center()) && std::isfinite(a.radius());
    }
    case Kind::kEllipse: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      return finite(e.center()) && std::isfinite(e.majorRadius()) && std::isfinite(e.minorRadius());
    }
    case Kind::kNurbs:
      return static_cast<const AcGeNurbCurve2d&>(c).isValid();
    default:
      return true;
  }
}

// Exchanges the roles of the two curves in the entries from the given indices on. Earlier entries
// may come from other pieces of a composite and are already in the right order, so they must not
// be touched.
void swapHits(std::vector<Hit2d>& hits, std::vector<Overlap2d>& ovl, size_t fromHit, size_t fromOvl) {
  for (size_t i = fromHit; i < hits.size(); ++i) std::swap(hits[i].t1, hits[i].t2);
  for (size_t i = fromOvl; i < ovl.size(); ++i) {
    std::swap(ovl[i].a1, ovl[i].a2);
    std::swap(ovl[i].b1, ovl[i].b2);
  }
}

// ---------------------------------------------------------------- closed forms

// a * d - b * c with the products split exactly (fma gives the rounding
// error of a product), so that nearly parallel directions keep their digits.
LD crossExact(double a, double b, double c, double d) {
  // Example: a = d = 1 + 2^-30, b = 1, c = 1 + 2^-29. Both products round to 1 + 2^-29, so a plain
  // difference is 0, but ep holds the lost 2^-60 and the result is 2^-60. This works even where
  // long double is no wider than double.
  const double p = a * d, q = b * c;
  const double ep = std::fma(a, d, -p), eq = std::fma(b, c, -q);
  return (static_cast<LD>(p) - q) + (static_cast<LD>(ep) - eq);
}

// Solves p1 + t1 d1 = p2 + t2 d2, with parameters counted in lengths of each line's own vector. It
// yields one hit, one overlap or nothing. Both vectors must be nonzero, which the asPoint checks
// in rawIntersect ensure, since n1 and n2 are divided by.
void lineLine(const AcGeLinearEnt2d& l1, const AcGeLinearEnt2d& l2, const AcGeTol& tol,
              std::vector<Hit2d>& hits, std::vector<Overlap2d>& ovl) {
  const AcGePoint2d p1 = l1.pointOnLine(), p2 = l2.pointOnLine();
  const AcGeVector2d d1 = l1.vector(), d2 = l2.vector();
  const LD wx = static_cast<LD>(p2.x) - p1.x, wy = static_cast<LD>(p2.y) - p1.y;
  const LD den = crossExact(d1.x, d1.y, d2.x, d2.y);
  const LD n1 = std::sqrt(static_cast<LD>(d1.x) * d1.x + static_cast<LD>(d1.y) * d1.y);
  const LD n2 = std::sqrt(static_cast<LD>(d2.x) * d2.x + static_cast<LD>(d2.y) * d2.y);
  const double tolP = tol.equalPoint();
  // den is |d1| |d2| times the sine of the angle between the lines, so this compares the sine with
  // equalVector whatever the lengths of the vectors.
  if (std::fabs(den) <= static_cast<LD>(tol.equalVector()) * n1 * n2) {
    // Parallel: collinear when p2 lies on the first line.
    const LD off = (static_cast<LD>(d1.x) * wy - static_cast<LD>(d1.y) * wx) / n1;
    if (std::fabs(off) > tolP) return;
    const LD l2sq = n1 * n1;
    // s is the first line's parameter at p2, and k is how far that parameter moves per unit of the
    // second's. For p1 = (0,0), d1 = (10,0), p2 = (4,0), d2 = (-2,0), s is 0.4 and k is -0.2, so
    // the second line's [0, 1] covers 0.4 down to 0.2 on the first.
    const double s = static_cast<double>((wx * d1.x + wy * d1.y) / l2sq);
    const double k =
        static_cast<double>((static_cast<LD>(d2.x) * d1.x + static_cast<LD>(d2.y) * d1.y) / l2sq);
    AcGeInterval i1, i2;
    l1.getInterval(i1);
    l2.getInterval(i2);
    const double inf = std::numeric_limits<double>::infinity();
    const double lo2 = i2.isBoundedBelow() ? i2.lowerBound() : -inf,
                 hi2 = i2.isBoundedAbove() ? i2.upperBound() : inf;
    double x = s + k * lo2, y = s + k * hi2;
    // Zero times infinity gives NaN, which the min and max below cannot order, so an infinity
    // takes its place.
    if (std::isnan(x)) x = k > 0 ? -inf : inf;
    if (std::isnan(y)) y = k > 0 ? inf : -inf;
    const double lo1 = i1.isBoundedBelow() ? i1.lowerBound() : -inf,
                 hi1 = i1.isBoundedAbove() ? i1.upperBound() : inf;
    // The common stretch, in the first line's parameter. min and max put x and y in order because
    // they come out reversed when the lines run in opposite directions.
    const double a = std::max(lo1, std::min(x, y)), b = std::min(hi1, std::max(x, y));
    const double tolParam = tolP / static_cast<double>(n1);
    if (a > b + tolParam) return;
    const double toOther = 1.0 / k;
    // Segments that meet end to end share a stretch of zero length, or miss by less than the
    // tolerance so that a slightly exceeds b. Both cases become one hit at the midpoint instead of
    // a degenerate overlap.
    if ((b - a) <= tolParam) {
      const double t1 = 0.5 * (a + b);
      hits.push_back({t1, (t1 - s) * toOther, l1.evalPoint(t1), false});
      return;
    }
    double a2 = (a - s) * toOther, b2 = (b - s) * toOther;
    // Overlap ranges are kept in rising order on both curves. With opposite directions a2
    // therefore belongs to b rather than to a; in the example above, 0.2 maps to 1 and 0.4 maps to
    // 0, stored as [0, 1].
    if (a2 > b2) std::swap(a2, b2);
    ovl.push_back({a, b, a2, b2});
    return;
  }
  // Crossing both sides of the equation with d2 or d1 removes one unknown. For p1 = (0,0), d1 =
  // (2,0), p2 = (1,-1), d2 = (0,2), w is (1,-1), den is 4 and both parameters are 0.5, the point
  // (1,0).
  const LD t1 = (wx * d2.y - wy * d2.x) / den;
  const LD t2 = (wx * d1.y - wy * d1.x) / den;
  if (!inRange(l1, static_cast<double>(t1), tolP / static_cast<double>(n1)) ||
      !inRange(l2, static_cast<double>(t2), tolP / static_cast<double>(n2)))
    return;
  const AcGePoint2d p(static_cast<double>(p1.x + t1 * d1.x), static_cast<double>(p1.y + t1 * d1.y));
  hits.push_back({static_cast<double>(t1), static_cast<double>(t2), p, false});
}

// The largest coordinate in absolute value, since the rounding error of a coordinate grows with
// its size.
double magnitudeOf(const AcGePoint2d& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

// The tolerance of a tangency test: the caller's, or the rounding that
// coordinates of the given magnitude carry (a few units in their last
// place), whichever is larger. A figure built in floating point far from
// the origin (survey coordinates) then decides as the same figure does at
// the origin, where the caller's tolerance covers the rounding.
double tangencyTol(double tolP, double magnitude) {
  // An infinite magnitude would make the tolerance infinite and turn everything into a tangency.
  if (!std::isfinite(magnitude)) return tolP;
  // At coordinates near 1e6 the second term is about 3.6e-9 and replaces a tolerance of 1e-10;
  // near 1000 it is about 3.6e-12 and the caller's value stands.
  return std::max(tolP, 16 * std::numeric_limits<double>::epsilon() * magnitude);
}

// Crossings of the line p + t d with the circle (c, r), as line parameters
// and points; one point for a tangency within tolP, or within the rounding
// of the operands' coordinates where that is larger.
int lineCircleRaw(const AcGePoint2d& p, const AcGeVector2d& d, const AcGePoint2d& c, double r, double tolP,
                  double ts[2], AcGePoint2d pts[2]) {
  // Works with true distances along the unit direction u: tf is the distance from p to the foot of
  // the perpendicular from the centre, and h is the length of that perpendicular. Results are
  // divided by dl to return to the line's own parameter. d must not be zero, and the line's bounds
  // are left to the caller.
  const LD dl = std::sqrt(static_cast<LD>(d.x) * d.x + static_cast<LD>(d.y) * d.y);
  const LD ux = d.x / dl, uy = d.y / dl;
  const LD wx = static_cast<LD>(c.x) - p.x, wy = static_cast<LD>(c.y) - p.y;
  const LD tf = wx * ux + wy * uy;
  const LD h = std::fabs(ux * wy - uy * wx);
  const LD R = r;
  // tf belongs in the maximum because a foot far from p carries rounding of the size of tf even
  // when p and c are near the origin.
  tolP = tangencyTol(tolP, std::max({magnitudeOf(p), magnitudeOf(c), r, std::fabs(static_cast<double>(tf))}));
  if (h > R + tolP) return 0;
  // The band reaches to both sides of the circle, so a line that just misses and one that just
  // cuts both give a single point. That point is the foot on the line, not the nearest point of
  // the circle.
  if (std::fabs(R - h) <= tolP) {
    ts[0] = static_cast<double>(tf / dl);
    pts[0].set(static_cast<double>(p.x + ux * tf), static_cast<double>(p.y + uy * tf));
    return 1;
  }
  // The half chord by Pythagoras. The product form keeps digits that R * R - h * h loses when h is
  // close to R. With R = 5 and h = 3 it is sqrt(2 * 8) = 4. The minus sign comes first, so the
  // parameters rise.
  const LD s = std::sqrt((R - h) * (R + h));
  for (int k = 0; k < 2; ++k) {
    const LD t = tf + (k == 0 ? -s : s);
    ts[k] = static_cast<double>(t / dl);
    pts[k].set(static_cast<double>(p.x + ux * t), static_cast<double>(p.y + uy * t));
  }
  return 2;
}

void lineArc(const AcGeLinearEnt2d& l, const AcGeCircArc2d& a, const AcGeTol& tol, std::vector<Hit2d>& hits) {
  double ts[2];
  AcGePoint2d pts[2];
  const double tolP = tol.equalPoint();
  const int n = lineCircleRaw(l.pointOnLine(), l.vector(), a.center(), a.radius(), tolP, ts, pts);
  // A distance divided by the radius is an angle, so the same distance tolerance serves as slack
  // on the arc's parameter. The radius is above zero here because point-like arcs were handled
  // earlier.
  const double tolL = tolP / l.vector().length(), tolA = tolP / a.radius();
  for (int k = 0; k < n; ++k) {
    const double ta = a.angleParamOf(pts[k]);
    if (!inRange(l, ts[k], tolL) || !a.containsAngle(ta, tolA)) continue;
    // The tangent flag looks at n, the count for the unbounded line and full circle. A segment
    // ending inside the circle loses one of two crossings but the other is still a true crossing.
    hits.push_back({ts[k], clampToRange(a, ta), pts[k], n == 1});
  }
}

// Absolute (counter-clockwise from x) angular interval [start, start + span]
// covered by the arc.
void absoluteSpan(const AcGeCircArc2d& a, double& start, double& span) {
  // The arc's angles run from refVec in the arc's own direction, so a clockwise arc covers ref -
  // end to ref - start. With ref at 0 and a clockwise range of 0 to 90 degrees, the result is
  // start 270 and span 90.
  span = a.endAng() - a.startAng();
  const double ref = a.refVec().angle();
  start = a.isClockWise() ? normAngle(ref - a.endAng()) : normAngle(ref + a.startAng());
}

// Splits on the distance d between the centres: coincident centres lead to overlaps, too far apart
// or one inside the other gives nothing, a near touch gives one tangency, and the rest gives two
// crossings. Both radii must be above zero.
void arcArc(const AcGeCircArc2d& a1, const AcGeCircArc2d& a2, const AcGeTol& tol, std::vector<Hit2d>& hits,
            std::vector<Overlap2d>& ovl) {
  const AcGePoint2d c1 = a1.center(), c2 = a2.center();
  const double tolP =
      tangencyTol(tol.equalPoint(), std::max({magnitudeOf(c1), magnitudeOf(c2), a1.radius(), a2.radius()}));
  const LD r1 = a1.radius(), r2 = a2.radius();
  const LD wx = static_cast<LD>(c2.x) - c1.x, wy = static_cast<LD>(c2.y) - c1.y;
  const LD d = std::sqrt(wx * wx + wy * wy);
  const double tolA1 = tolP / a1.radius(), tolA2 = tolP / a2.radius();
  // Every single point, whichever case found it, passes through here to be tested against the
  // bounds of both arcs.
  auto add = [&](const AcGePoint2d& p, bool tangent) {
    const double t1 = a1.angleParamOf(p), t2 = a2.angleParamOf(p);
    if (!a1.containsAngle(t1, tolA1) || !a2.containsAngle(t2, tolA2)) return;
    hits.push_back({clampToRange(a1, t1), clampToRange(a2, t2), p, tangent});
  };
  if (d <= tolP) {
    if (std::fabs(r1 - r2) > tolP) return;
    // One circle: the common pieces of the two angular intervals.
    double s1, w1, s2, w2;
    absoluteSpan(a1, s1, w1);
    absoluteSpan(a2, s2, w2);
    const double r = a1.radius();
    // Turns a common absolute angle range into parameters of both arcs. A range whose arc length
    // is within the tolerance, such as two half circles sharing an end, is reported as a point.
    auto emit = [&](double lo, double hi) {
      if ((hi - lo) * r <= tolP) {
        add(c1 + AcGeVector2d(std::cos(lo), std::sin(lo)) * r, false);
        return;
      }
      const AcGePoint2d pl = c1 + AcGeVector2d(std::cos(lo), std::sin(lo)) * r;
      const AcGePoint2d ph = c1 + AcGeVector2d(std::cos(hi), std::sin(hi)) * r;
      double x1 = a1.angleParamOf(pl), y1 = a1.angleParamOf(ph);
      double x2 = a2.angleParamOf(pl), y2 = a2.angleParamOf(ph);
      // A piece that ends at the arc's end maps back to its upper bound.
      if (a1.isClockWise()) std::swap(x1, y1);
      // Parameters of a clockwise arc fall as the absolute angle rises, so its ends trade places
      // to keep the range rising.
      if (a2.isClockWise()) std::swap(x2, y2);
      // A piece that passes the zero angle can get an end parameter below its start; a full turn
      // restores the order. For example, a start of 6 and an end of 0.5 become 6 and about 6.78.
      if (y1 < x1) y1 += kTwoPi;
      if (y2 < x2) y2 += kTwoPi;
      ovl.push_back({x1, std::min(y1, a1.endAng()), x2, std::min(y2, a2.endAng())});
    };
    // When one arc is a full circle the common piece is the whole of the other, so the shifting
    // below is not needed.
    if (w1 >= kTwoPi) {
      emit(s2, s2 + w2);
      return;
    }
    if (w2 >= kTwoPi) {
      emit(s1, s1 + w1);
      return;
    }
    // Both starts lie in [0, 2 pi) but the spans can run past a full turn, so the second interval
    // is also tried one turn lower and higher. Two pieces can result: arcs of 270 degrees starting
    // at 0 and 180 share 180 to 270 for k = 0 and 0 to 90 for k = -1.
    for (int k = -1; k <= 1; ++k) {
      const double lo = std::max(s1, s2 + k * kTwoPi), hi = std::min(s1 + w1, s2 + w2 + k * kTwoPi);
      // Intervals that miss by less than the tolerance still count as touching; raising hi to lo
      // gives an empty piece, which emit reports as a point.
      if (hi >= lo - tolA1) emit(lo, std::max(lo, hi));
    }
    return;
  }
  if (d > r1 + r2 + tolP || d < std::fabs(r1 - r2) - tolP) return;
  const LD ux = wx / d, uy = wy / d;
  if (std::fabs(d - (r1 + r2)) <= tolP || std::fabs(d - std::fabs(r1 - r2)) <= tolP) {
    const bool external = std::fabs(d - (r1 + r2)) <= tolP;
    // The touching point lies from c1 towards c2, except when the first circle sits inside a
    // larger second one: then it is on the far side. With r1 = 1 at (0,0) and r2 = 3 at (2,0) the
    // circles touch at (-1,0).
    const LD k = (external || r1 >= r2) ? r1 : -r1;
    add(AcGePoint2d(static_cast<double>(c1.x + ux * k), static_cast<double>(c1.y + uy * k)), true);
    return;
  }
  // a is the distance from c1 along the line of centres to the common chord, and h is half that
  // chord. For r1 = r2 = 5 and d = 6, a is 3 and h is 4, so with c1 at the origin and c2 at (6,0)
  // the points are (3,4) and (3,-4).
  const LD a = (d * d + (r1 - r2) * (r1 + r2)) / (2.0L * d);
  const LD h2 = (r1 - a) * (r1 + a);
  // Rounding can push h2 slightly below zero close to a tangency; sqrt would then give NaN.
  const LD h = h2 > 0 ? std::sqrt(h2) : 0;
  const LD bx = c1.x + ux * a, by = c1.y + uy * a;
  add(AcGePoint2d(static_cast<double>(bx - uy * h), static_cast<double>(by + ux * h)), false);
  add(AcGePoint2d(static_cast<double>(bx + uy * h), static_cast<double>(by - ux * h)), false);
}

void lineEllipse(const AcGeLinearEnt2d& l, const AcGeEllipArc2d& e, const AcGeTol& tol,
                 std::vector<Hit2d>& hits) {
  // The affine map onto the unit circle keeps the line's parameter.
  const AcGeVector2d M = e.majorAxis(), N = e.minorAxis();
  // Both radii are divisors here and must be above zero; the dispatcher ensures it through
  // hasImplicit. Example: with a = 4, b = 2 and a line from (-8,0) along (1,0), the mapped start
  // is (-2,0) and direction (0.25,0), giving t = 4 and t = 12, which are x = -4 and x = 4.
  const double a = e.majorRadius(), b = e.minorRadius();
  const AcGeVector2d w = l.pointOnLine() - e.center();
  const AcGeVector2d d = l.vector();
  const AcGePoint2d p1(w.dotProduct(M) / a, w.dotProduct(N) / b);
  const AcGeVector2d d1(d.dotProduct(M) / a, d.dotProduct(N) / b);
  const double tolP =
      tangencyTol(tol.equalPoint(), std::max({magnitudeOf(l.pointOnLine()), magnitudeOf(e.center()), a}));
  double ts[2];
  AcGePoint2d pts[2];
  // In the unit frame distances shrink by at most 1 / b: a band of tolP / a
  // there is within tolP of the ellipse.
  int n = lineCircleRaw(p1, d1, AcGePoint2d::kOrigin, 1.0, tolP / a, ts, pts);
  if (n == 0) {
    // Near miss within the tolerance in the original space: one tangency.
    double tt[2];
    AcGePoint2d pp[2];
    const int m = lineCircleRaw(p1, d1, AcGePoint2d::kOrigin, 1.0, tolP / b, tt, pp);
    if (m == 0) return;
    const double t = m == 1 ? tt[0] : 0.5 * (tt[0] + tt[1]);
    const AcGePoint2d q = l.evalPoint(t);
    // The second band, tolP / b, is wide enough for the flat sides but too wide near the ends of
    // the major axis, where unit distances stand for up to a times as much. The true distance
    // therefore decides.
    if (e.closestPointTo(q).distanceTo(q) > tolP) return;
    ts[0] = t;
    n = 1;
  }
  AcGePoint2d q[2];
  // The points from the unit frame are dropped and evaluated again on the line, so that they are
  // in the original coordinates.
  for (int k = 0; k < n; ++k) q[k] = l.evalPoint(ts[k]);
  // Two crossings closer than the tolerance are one touch; the middle parameter stands for both,
  // and n = 1 marks it as tangent.
  if (n == 2 && q[0].distanceTo(q[1]) <= tolP) {
    ts[0] = 0.5 * (ts[0] + ts[1]);
    q[0] = l.evalPoint(ts[0]);
    n = 1;
  }
  const double tolL = tolP / d.length(), tolE = tolP / b;
  for (int k = 0; k < n; ++k) {
    const double te = e.angleParamOf(q[k]);
    if (!inRange(l, ts[k], tolL) || !e.containsAngle(te, tolE)) continue;
    hits.push_back({ts[k], clampToRange(e, te), q[k], n == 1});
  }
}

// ------------------------------------------------------ implicit versus sampled

// A box that surely holds the bounded curve (NURBS: its control points);
// false for unbounded curves.
bool conservativeBox(const AcGeCurve2d& c, AcGeExtents2d& box) {
  // The caller passes an empty box, since the linear and NURBS cases just add points to it. A
  // result of false means that no box is known, and callers must not reject a pair because of it.
  switch (kindOf(c)) {
    case Kind::kLinear: {
      double a, b;
      if (!boundedRange(c, a, b)) return false;
      box.addPoint(c.evalPoint(a));
      box.addPoint(c.evalPoint(b));
      return true;
    }
    case Kind::kArc:
    case Kind::kEllipse:
      box = c.boundBlock();
      return box.isValidExtents();
    case Kind::kNurbs: {
      const auto& n = static_cast<const AcGeNurbCurve2d&>(c);
      for (int i = 0; i < n.numControlPoints(); ++i) box.addPoint(n.controlPointAt(i));
      return box.isValidExtents();
    }
    default:
      return false;
  }
}

// One curve written as a function g that is zero on it, so that an intersection becomes a root
// search along the other curve. Build it only where hasImplicit holds: any kind besides linear and
// arc is cast to an ellipse, and the radii are divisors. It keeps a pointer to the curve, which
// must outlive it.
struct Implicit {
  Kind kind;
  const AcGeCurve2d* curve;
  // A point on the line, or the centre of the circle or ellipse.
  AcGePoint2d p;
  AcGeVector2d u, M, N;
  double r = 0, a = 0, b = 0;

  explicit Implicit(const AcGeCurve2d& c) : kind(kindOf(c)), curve(&c) {
    if (kind == Kind::kLinear) {
      const auto& l = static_cast<const AcGeLinearEnt2d&>(c);
      p = l.pointOnLine();
      u = l.direction();
    } else if (kind == Kind::kArc) {
      const auto& ar = static_cast<const AcGeCircArc2d&>(c);
      p = ar.center();
      r = ar.radius();
    } else {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      p = e.center();
      M = e.majorAxis();
      N = e.minorAxis();
      a = e.majorRadius();
      b = e.minorRadius();
    }
  }

  // g and its gradient at q: a signed distance for lines and circles, the
  // scaled quadratic form for ellipses.
  void eval(const AcGePoint2d& q, double& g, AcGeVector2d& grad) const {
    const AcGeVector2d w = q - p;
    if (kind == Kind::kLinear) {
      // The cross product with a unit direction is the distance from the line, positive on its
      // left. implicitSampled uses this sign to tell the two sides apart.
      g = u.crossProduct(w);
      grad = u.perpVector();
    } else if (kind == Kind::kArc) {
      const double L = w.length();
      g = L - r;
      // The distance has no direction at the centre itself, so the gradient is zero there instead
      // of a division by zero.
      grad = L > 0.0 ? w / L : AcGeVector2d();
    } else {
      const double x = w.dotProduct(M), y = w.dotProduct(N);
      // This is not a distance, but g divided by the gradient's length is close to one near the
      // curve, which is why the gradient is passed along to the root search. With a = 4, b = 2 and
      // q = (4.1, 0), g is 0.0253 and the gradient 0.256, a ratio of 0.099 for a true distance of
      // 0.1.
      g = 0.5 * (x * x / (a * a) + y * y / (b * b) - 1.0);
      grad = M * (x / (a * a)) + N * (y / (b * b));
    }
  }

  // The curve's parameter of a point on it and whether it is within bounds.
  bool param(const AcGePoint2d& q, double tolP, double& t) const {
    // q is taken to be near the curve already; just the bounds are checked. t is written before
    // the bounds test in all three cases, so it has a value even when the result is false.
    if (kind == Kind::kLinear) {
      const auto& l = static_cast<const AcGeLinearEnt2d&>(*curve);
      const AcGeVector2d d = l.vector();
      t = (q - l.pointOnLine()).dotProduct(d) / d.lengthSqrd();
      if (!inRange(l, t, tolP / d.length())) return false;
      t = clampToRange(l, t);
      return true;
    }
    if (kind == Kind::kArc) {
      const auto& ar = static_cast<const AcGeCircArc2d&>(*curve);
      t = ar.angleParamOf(q);
      if (!ar.containsAngle(t, tolP / r)) return false;
      t = clampToRange(ar, t);
      return true;
    }
    const auto& e = static_cast<const AcGeEllipArc2d&>(*curve);
    t = e.angleParamOf(q);
    if (!e.containsAngle(t, tolP / b)) return false;
    t = clampToRange(e, t);
    return true;
  }
};

// The conditions under which Implicit can be built without dividing by zero. Flattened ellipses
// fail and have to be sampled.
bool hasImplicit(const AcGeCurve2d& c) {
  switch (kindOf(c)) {
    case Kind::kLinear:
      return static_cast<const AcGeLinearEnt2d&>(c).vector().lengthSqrd() > 0.0;
    case Kind::kArc:
      return static_cast<const AcGeCircArc2d&>(c).radius() > 0.0;
    case Kind::kEllipse: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      return e.minorRadius() > 0.0 && e.majorRadius() > 0.0;
    }
    default:
      return false;
  }
}

// Hits with t1 on the sampled curve s and t2 on the implicit curve.
void implicitSampled(const AcGeCurve2d& ic, const AcGeCurve2d& s, const AcGeTol& tol,
                     std::vector<Hit2d>& hits, std::vector<Overlap2d>& ovl) {
  double a, b;
  // An unbounded curve cannot be sampled; the dispatcher passes a bounded one as s.
  if (!boundedRange(s, a, b)) return;
  const Implicit F(ic);
  const double tolP = tol.equalPoint();
  std::vector<double> ts;
  if (kindOf(s) == Kind::kNurbs) {
    // Sample only the spans whose control points (which hold the span) could
    // meet the implicit curve: its box, and for a line both of its sides.
    const auto& n = static_cast<const AcGeNurbCurve2d&>(s);
    AcGeExtents2d ibox;
    const bool haveBox = conservativeBox(ic, ibox);
    const int p = n.degree();
    std::vector<double> active;
    // The span between knots span and span + 1 depends on control points span - p to span; for
    // degree 3 the first span uses points 0 to 3. Repeated knots make empty spans, which are
    // skipped.
    for (int span = p; span < n.numControlPoints(); ++span) {
      const double k0 = n.knotAt(span), k1 = n.knotAt(span + 1);
      if (!(k0 < k1)) continue;
      AcGeExtents2d cbox;
      bool pos = false, neg = false;
      for (int i = span - p; i <= span; ++i) {
        const AcGePoint2d q = n.controlPointAt(i);
        cbox.addPoint(q);
        double g;
        AcGeVector2d grad;
        F.eval(q, g, grad);
        // A control point within the tolerance sets both flags, so a span that merely touches the
        // line is kept.
        if (g >= -tolP) pos = true;
        if (g <= tolP) neg = true;
      }
      if (haveBox && !cbox.intersects(ibox, tol)) continue;
      // Control points all on one side of a line keep the span there too. The argument fails for
      // circles and ellipses, since points that all lie outside can still have a curve passing
      // through the inside, so those rely on the boxes alone.
      if (F.kind == Kind::kLinear && !(pos && neg)) continue;
      std::vector<double> local;
      sampleParams(s, k0, k1, local);
      // Neighbouring active spans both sample the knot they share; dropping one copy keeps the
      // list strictly increasing.
      if (!active.empty() && active.back() == local.front()) active.pop_back();
      active.insert(active.end(), local.begin(), local.end());
    }
    // Skipped spans between active ones hold no root and no near extremum
    // (the curve keeps to one side there), so one sample list serves.
    ts.swap(active);
    if (ts.size() < 2) return;
  } else {
    sampleParams(s, a, b, ts);
  }
  AcGeVector2dArray d;
  auto eval = [&](double t, double& g, double& dg, double& gradNorm) {
    const AcGePoint2d q = s.evalPoint(t, 1, d);
    AcGeVector2d grad;
    F.eval(q, g, grad);
    // The chain rule: the slope of g along the curve is its gradient times the curve's derivative.
    // findRootsSampled needs it for the Newton steps and to notice extrema between samples.
    dg = grad.dotProduct(d[0]);
    gradNorm = grad.length();
  };
  std::vector<Root1d> roots;
  std::vector<double> gs, grads;
  findRootsSampled(eval, ts, tolP, roots, &gs, &grads);
  // Runs of samples lying on the implicit curve within its bounds: overlaps.
  std::vector<char> on(ts.size(), 0);
  size_t nearCount = 0;
  for (size_t i = 0; i < ts.size(); ++i) {
    double tp;
    // Compares distance with tolerance without dividing, so a zero gradient does no harm.
    // nearCount also includes samples beyond the implicit curve's bounds, while on does not.
    if (std::fabs(gs[i]) <= tolP * grads[i]) {
      ++nearCount;
      on[i] = F.param(s.evalPoint(ts[i]), tolP, tp);
    }
  }
  std::vector<std::pair<double, double>> runs;
  for (size_t i = 0; nearCount >= 3 && i < ts.size();) {
    size_t j = i;
    while (j < ts.size() && on[j]) ++j;
    // Three samples in a row are needed to call it an overlap, because one or two may just be
    // separate crossings or a touch.
    if (j - i >= 3) {
      double lo = ts[i], hi = ts[j - 1];
      // Extend the run's ends to the implicit curve's end points where it stops early.
      AcGePoint2d e0, e1;
      const bool hs = ic.hasStartPoint(e0), he = ic.hasEndPoint(e1);
      for (double* end : {&lo, &hi}) {
        // A run that reaches the first or last sample already ends where the sampled list does.
        // Elsewhere the true end lies between two samples, and it is an end point of the implicit
        // curve that also lies on s.
        const bool atOwnEnd = (end == &lo) ? i == 0 : j == ts.size();
        if (atOwnEnd) continue;
        const AcGePoint2d q = s.evalPoint(*end);
        double best = *end, bestD = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 2; ++k) {
          if (!(k == 0 ? hs : he)) continue;
          const AcGePoint2d ep = k == 0 ? e0 : e1;
          if (ep.distanceTo(q) < bestD && s.isOn(ep, tol)) {
            bestD = ep.distanceTo(q);
            best = s.closestParamTo(ep, tol);
          }
        }
        *end = best;
      }
      runs.emplace_back(lo, hi);
      double p0, p1;
      F.param(s.evalPoint(lo), tolP, p0);
      F.param(s.evalPoint(hi), tolP, p1);
      // min and max keep the second range rising when the two curves run in opposite directions.
      ovl.push_back({lo, hi, std::min(p0, p1), std::max(p0, p1)});
    }
    // An empty run still has to advance by one sample, or the loop would never end.
    i = j == i ? i + 1 : j;
  }
  for (const Root1d& rt : roots) {
    bool inRun = false;
    for (const auto& r : runs)
      if (rt.t >= r.first - 1e-12 && rt.t <= r.second + 1e-12) inRun = true;
    // Along a shared stretch g hovers around zero and yields many false roots, so those inside a
    // run are dropped.
    if (inRun) continue;
    const AcGePoint2d q = s.evalPoint(rt.t);
    double t2;
    // The roots belong to the full line, circle or ellipse; this drops the ones outside the bounds
    // of the actual curve.
    if (!F.param(q, tolP, t2)) continue;
    hits.push_back({rt.t, t2, q, rt.tangent});
  }
}

// ------------------------------------------------------- sampled versus sampled

// Newton's method on |C1(t1) - C2(t2)|^2 / 2 inside the two ranges; returns
// the final distance.
double refinePair(const AcGeCurve2d& c1, const AcGeCurve2d& c2, double a1, double b1, double a2, double b2,
                  double& t1, double& t2) {
  AcGePoint2d p, q;
  AcGeVector2d p1, p2, q1, q2;
  eval2(c1, t1, p, p1, p2);
  eval2(c2, t2, q, q1, q2);
  double dist = p.distanceTo(q);
  for (int it = 0; it < 60 && dist > 0.0; ++it) {
    const AcGeVector2d D = p - q;
    // With D the vector between the two points, g1 and g2 are the first derivatives of |D|^2 / 2,
    // and h11, h12 and h22 the second ones. The step solves that 2 by 2 system by Cramer's rule.
    const double g1 = D.dotProduct(p1), g2 = -D.dotProduct(q1);
    const double h11 = p1.dotProduct(p1) + D.dotProduct(p2), h22 = q1.dotProduct(q1) - D.dotProduct(q2);
    const double h12 = -p1.dotProduct(q1);
    const double det = h11 * h22 - h12 * h12;
    double s1, s2;
    if (std::fabs(det) > 1e-300 && std::isfinite(det)) {
      s1 = -(h22 * g1 - h12 * g2) / det;
      s2 = -(h11 * g2 - h12 * g1) / det;
    } else {
      // Where the system is singular, a scaled step straight downhill replaces Newton's. If both
      // first derivatives vanish there is no direction to go.
      const double n = p1.lengthSqrd() + q1.lengthSqrd();
      if (!(n > 0.0)) break;
      s1 = -g1 / n;
      s2 = -g2 / n;
    }
    // Damped step, kept inside the ranges, accepted when it does not move away.
    double lambda = 1.0, nd = dist, n1 = t1, n2 = t2;
    // Halves the step until the distance does not grow. Clamping each trial to the ranges lets the
    // search settle on an end of a curve.
    for (int k = 0; k < 30; ++k) {
      n1 = std::min(std::max(t1 + lambda * s1, a1), b1);
      n2 = std::min(std::max(t2 + lambda * s2, a2), b2);
      nd = c1.evalPoint(n1).distanceTo(c2.evalPoint(n2));
      if (nd <= dist) break;
      lambda *= 0.5;
    }
    // Written so that a NaN distance also stops the loop.
    if (!(nd <= dist)) break;
    // Steps of equal distance are accepted above, so a step at the level of rounding has to end
    // the loop; the new values are stored first so that dist matches t1 and t2.
    const bool small = std::fabs(n1 - t1) <= 1e-16 * std::max(1.0, std::fabs(t1)) &&
                       std::fabs(n2 - t2) <= 1e-16 * std::max(1.0, std::fabs(t2));
    t1 = n1;
    t2 = n2;
    eval2(c1, t1, p, p1, p2);
    eval2(c2, t2, q, q1, q2);
    dist = p.distanceTo(q);
    if (small) break;
  }
  return dist;
}

// One sampled piece of a curve: its parameter range, its end points, and a box widened so that the
// curve between them fits in, not just the straight chord.
struct Chord {
  double t0, t1;
  AcGePoint2d p0, p1;
  double margin;
  AcGeExtents2d box;
};

void chords(const AcGeCurve2d& c, double a, double b, double tolP, std::vector<Chord>& out) {
  std::vector<double> ts;
  sampleParams(c, a, b, ts);
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    Chord ch;
    ch.t0 = ts[i];
    ch.t1 = ts[i + 1];
    ch.p0 = c.evalPoint(ch.t0);
    ch.p1 = c.evalPoint(ch.t1);
    const AcGePoint2d mid = c.evalPoint(0.5 * (ch.t0 + ch.t1));
    // Twice the midpoint deviation bounds the gap between chord and arc for
    // a gently curved piece.
    ch.margin = 2.0 * mid.distanceTo(ch.p0 + (ch.p1 - ch.p0) * 0.5) + tolP;
    ch.box.addPoint(ch.p0);
    ch.box.addPoint(ch.p1);
    // expandBy moves the max corner for positive components and the min corner for negative ones,
    // so it takes both calls to grow the box on all sides.
    ch.box.expandBy(AcGeVector2d(ch.margin, ch.margin));
    ch.box.expandBy(AcGeVector2d(-ch.margin, -ch.margin));
    out.push_back(ch);
  }
}

// Parameters (0..1 on each) of the closest approach of two segments.
void segSegClosest(const AcGePoint2d& p0, const AcGePoint2d& p1, const AcGePoint2d& q0, const AcGePoint2d& q1,
                   double& s, double& t) {
  const AcGeVector2d d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = d1.lengthSqrd(), e = d2.lengthSqrd(), f = d2.dotProduct(r);
  const double c = d1.dotProduct(r), b = d1.dotProduct(d2);
  const double den = a * e - b * b;
  // Finds the best s on the endless lines, clamps it, and derives t from it; if t then leaves
  // 0..1, t is clamped and s computed again. For parallel segments den vanishes and s starts at 0.
  // Example: (0,0)-(4,0) and (1,2)-(1,1) give s = 0.25 and t = 2, so t becomes 1 and s stays 0.25.
  s = (den > 1e-300) ? std::min(std::max((b * f - c * e) / den, 0.0), 1.0) : 0.0;
  t = e > 0.0 ? (b * s + f) / e : 0.0;
  if (t < 0.0) {
    t = 0.0;
    s = a > 0.0 ? std::min(std::max(-c / a, 0.0), 1.0) : 0.0;
  } else if (t > 1.0) {
    t = 1.0;
    s = a > 0.0 ? std::min(std::max((b - c) / a, 0.0), 1.0) : 0.0;
  }
}

// Tries all pairs of chords, drops the distant ones cheaply, and polishes the rest. It reports
// points, not ranges.
void sampledSampled(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeTol& tol,
                    std::vector<Hit2d>& hits) {
  double a1, b1, a2, b2;
  if (!boundedRange(c1, a1, b1) || !boundedRange(c2, a2, b2)) return;
  const double tolP = tol.equalPoint();
  std::vector<Chord> k1, k2;
  chords(c1, a1, b1, tolP, k1);
  chords(c2, a2, b2, tolP, k2);
  for (const Chord& x : k1) {
    for (const Chord& y : k2) {
      if (!x.box.intersects(y.box)) continue;
      double s, t;
      segSegClosest(x.p0, x.p1, y.p0, y.p1, s, t);
      const AcGePoint2d px = x.p0 + (x.p1 - x.p0) * s, py = y.p0 + (y.p1 - y.p0) * t;
      // The margins bound how far each curve strays from its chord, so chords further apart than
      // their sum belong to pieces that do not meet.
      if (px.distanceTo(py) > x.margin + y.margin) continue;
      double t1 = x.t0 + (x.t1 - x.t0) * s, t2 = y.t0 + (y.t1 - y.t0) * t;
      // The chords just supply the starting guess; refinement may move over the full ranges.
      // Several pairs can thus end at the same point, and intersectCurves merges them.
      const double d = refinePair(c1, c2, a1, b1, a2, b2, t1, t2);
      if (d > tolP) continue;
      AcGeVector2dArray d1, d2;
      c1.evalPoint(t1, 1, d1);
      c2.evalPoint(t2, 1, d2);
      // The sine of the angle between the curves, below 1e-7 for a tangency. The lower limit on
      // the divisor avoids 0 / 0 when a derivative vanishes, and such a point counts as tangent.
      const double sine =
          std::fabs(d1[0].crossProduct(d2[0])) / std::max(d1[0].length() * d2[0].length(), 1e-300);
      hits.push_back({t1, t2, c1.evalPoint(t1), sine < 1e-7});
    }
  }
}

// ------------------------------------------------------------------ dispatch

void rawIntersect(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeTol& tol, std::vector<Hit2d>& hits,
                  std::vector<Overlap2d>& ovl) {
  // Order matters here: composites are split first, invalid definitions and points are dealt with
  // next, then come the closed forms, and sampling is last. The later steps rely on what the
  // earlier ones ruled out.
  const Kind k1 = kindOf(c1), k2 = kindOf(c2);
  if (k1 == Kind::kComposite) {
    const auto& cc = static_cast<const AcGeCompositeCurve2d&>(c1);
    for (int i = 0; i < cc.numCurves(); ++i) {
      const size_t h0 = hits.size(), o0 = ovl.size();
      rawIntersect(*cc.curveAt(i), c2, tol, hits, ovl);
      // The recursive call reports parameters of piece i; just the entries it added are converted
      // to the composite's parameter.
      for (size_t j = h0; j < hits.size(); ++j) hits[j].t1 = cc.localToGlobalParam(hits[j].t1, i);
      for (size_t j = o0; j < ovl.size(); ++j) {
        ovl[j].a1 = cc.localToGlobalParam(ovl[j].a1, i);
        ovl[j].b1 = cc.localToGlobalParam(ovl[j].b1, i);
      }
    }
    return;
  }
  if (k2 == Kind::kComposite) {
    const size_t h0 = hits.size(), o0 = ovl.size();
    // c1 is not a composite at this point, so the exchanged call goes to the branch above and
    // cannot bounce back.
    rawIntersect(c2, c1, tol, hits, ovl);
    swapHits(hits, ovl, h0, o0);
    return;
  }
  // Must precede asPoint, whose radius tests would take a NaN radius for a point.
  if (!finiteDefinition(c1) || !finiteDefinition(c2)) return;
  AcGePoint2d pt;
  if (asPoint(c1, pt)) {
    double t2;
    if (c2.isOn(pt, t2, tol)) hits.push_back({c1.closestParamTo(pt), t2, pt, false});
    return;
  }
  if (asPoint(c2, pt)) {
    double t1;
    if (c1.isOn(pt, t1, tol)) hits.push_back({t1, c2.closestParamTo(pt), pt, false});
    return;
  }
  const size_t h0 = hits.size(), o0 = ovl.size();
  // Runs a handler that expects the other order of curves, then exchanges the results back.
  auto swapped = [&](void (*f)(const AcGeCurve2d&, const AcGeCurve2d&, const AcGeTol&, std::vector<Hit2d>&,
                               std::vector<Overlap2d>&)) {
    f(c2, c1, tol, hits, ovl);
    swapHits(hits, ovl, h0, o0);
  };
  using CC = const AcGeCurve2d&;
  // These lambdas adapt the handlers to one signature. They must stay without captures, because
  // swapped takes a plain function pointer.
  auto ll = [](CC a, CC b, const AcGeTol& t, std::vector<Hit2d>& h, std::vector<Overlap2d>& o) {
    lineLine(static_cast<const AcGeLinearEnt2d&>(a), static_cast<const AcGeLinearEnt2d&>(b), t, h, o);
  };
  auto la = [](CC a, CC b, const AcGeTol& t, std::vector<Hit2d>& h, std::vector<Overlap2d>&) {
    lineArc(static_cast<const AcGeLinearEnt2d&>(a), static_cast<const AcGeCircArc2d&>(b), t, h);
  };
  auto aa = [](CC a, CC b, const AcGeTol& t, std::vector<Hit2d>& h, std::vector<Overlap2d>& o) {
    arcArc(static_cast<const AcGeCircArc2d&>(a), static_cast<const AcGeCircArc2d&>(b), t, h, o);
  };
  auto le = [](CC a, CC b, const AcGeTol& t, std::vector<Hit2d>& h, std::vector<Overlap2d>&) {
    lineEllipse(static_cast<const AcGeLinearEnt2d&>(a), static_cast<const AcGeEllipArc2d&>(b), t, h);
  };
  // implicit curve second, sampled first
  auto sampledFirst = [](CC s, CC i, const AcGeTol& t, std::vector<Hit2d>& h, std::vector<Overlap2d>& o) {
    implicitSampled(i, s, t, h, o);
  };
  if (k1 == Kind::kLinear && k2 == Kind::kLinear) return ll(c1, c2, tol, hits, ovl);
  if (k1 == Kind::kLinear && k2 == Kind::kArc) return la(c1, c2, tol, hits, ovl);
  if (k1 == Kind::kArc && k2 == Kind::kLinear) return swapped(la);
  if (k1 == Kind::kArc && k2 == Kind::kArc) return aa(c1, c2, tol, hits, ovl);
  const bool i1 = hasImplicit(c1), i2 = hasImplicit(c2);
  if (k1 == Kind::kLinear && k2 == Kind::kEllipse && i2) return le(c1, c2, tol, hits, ovl);
  if (k1 == Kind::kEllipse && k2 == Kind::kLinear && i1) return swapped(le);
  // The numeric pairs first check that their boxes meet.
  AcGeExtents2d b1, b2;
  // Rejects only when both boxes are known; an unbounded curve has none.
  if (conservativeBox(c1, b1) && conservativeBox(c2, b2) && !b1.intersects(b2, tol)) return;
  // One implicit curve: sample the other, preferring to sample the bounded
  // curve and, between conics, to take the circle as the implicit one.
  double a, b;
  // Just the return values matter; a and b are overwritten and not used.
  const bool bounded1 = boundedRange(c1, a, b), bounded2 = boundedRange(c2, a, b);
  // Example: for a bounded arc c1 and a bounded ellipse c2 no alternative in the bracket holds, so
  // the next line samples the ellipse against the circle. With the two exchanged, k2 is kArc and
  // the ellipse is again the sampled one.
  if (i2 && bounded1 && (!i1 || k2 == Kind::kArc || k1 == Kind::kLinear || !bounded2 || k1 != Kind::kArc))
    return sampledFirst(c1, c2, tol, hits, ovl);
  if (i1 && bounded2) return swapped(sampledFirst);
  sampledSampled(c1, c2, tol, hits);
}

}  // namespace

// The common entry point. It clears both outputs, gathers raw results, then returns hits in rising
// t1 with duplicates and points inside overlaps removed.
void intersectCurves(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeTol& tol,
                     std::vector<Hit2d>& hits, std::vector<Overlap2d>& overlaps) {
  hits.clear();
  overlaps.clear();
  std::vector<Hit2d> raw;
  rawIntersect(c1, c2, tol, raw, overlaps);
  std::sort(raw.begin(), raw.end(), [](const Hit2d& x, const Hit2d& y) { return x.t1 < y.t1; });
  const double tolP = tol.equalPoint();
  for (const Hit2d& h : raw) {
    if (!finite(h.p)) continue;
    bool inside = false;
    for (const Overlap2d& o : overlaps) {
      const double slack = 1e-9 * std::max(1.0, std::fabs(o.b1 - o.a1));
      if (h.t1 >= o.a1 - slack && h.t1 <= o.b1 + slack) inside = true;
    }
    if (inside) continue;
    bool merged = false;
    for (Hit2d& k : hits) {
      // Duplicates are recognised by position, not by parameter, so a curve passing twice through
      // one point yields one hit with the lowest t1. It is tangent if any of the merged hits was.
      if (k.p.distanceTo(h.p) <= tolP) {
        k.tangent = k.tangent || h.tangent;
        merged = true;
        break;
      }
    }
    if (!merged) hits.push_back(h);
  }
}

}  // namespace ge
}  // namespace vxhost

using vxhost::ge::Hit2d;
using vxhost::ge::Overlap2d;

// Returns the hits and the finite ends of overlaps as points ordered along this curve. Two
// coincident endless lines share a range without finite ends, so they give no points and the
// result is false.
bool AcGeCurve2d::intersectWith(const AcGeCurve2d& other, AcGePoint2dArray& points,
                                const AcGeTol& tol) const {
  points.removeAll();
  std::vector<Hit2d> hits;
  std::vector<Overlap2d> ovl;
  vxhost::ge::intersectCurves(*this, other, tol, hits, ovl);
  std::vector<std::pair<double, AcGePoint2d>> all;
  for (const Hit2d& h : hits) all.emplace_back(h.t1, h.p);
  for (const Overlap2d& o : ovl) {
    if (std::isfinite(o.a1)) all.emplace_back(o.a1, evalPoint(o.a1));
    if (std::isfinite(o.b1)) all.emplace_back(o.b1, evalPoint(o.b1));
  }
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& e : all) {
    bool dup = false;
    for (const AcGePoint2d& p : points)
      if (p.isEqualTo(e.second, tol)) dup = true;
    if (!dup) points.append(e.second);
  }
  return !points.isEmpty();
}

bool AcGeCircArc2d::intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
  intn = 0;
  std::vector<Hit2d> hits;
  std::vector<Overlap2d> ovl;
  // The line goes first so that the hits are sorted along it: p1 comes before p2 in the line's
  // direction. Outputs without a hit keep their old values, so callers must look at intn.
  vxhost::ge::intersectCurves(line, *this, tol, hits, ovl);
  if (hits.size() > 0) p1 = hits[0].p;
  if (hits.size() > 1) p2 = hits[1].p;
  intn = static_cast<int>(std::min<size_t>(hits.size(), 2));
  return intn > 0;
}

bool AcGeCircArc2d::intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
  intn = 0;
  std::vector<Hit2d> hits;
  std::vector<Overlap2d> ovl;
  vxhost::ge::intersectCurves(*this, arc, tol, hits, ovl);
  // Arcs sharing a stretch have no finite set of points, so the result is false with intn at 0
  // even though they meet.
  if (!ovl.empty()) return false;
  if (hits.size() > 0) p1 = hits[0].p;
  if (hits.size() > 1) p2 = hits[1].p;
  intn = static_cast<int>(std::min<size_t>(hits.size(), 2));
  return intn > 0;
}

bool AcGeEllipArc2d::intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                                   const AcGeTol& tol) const {
  intn = 0;
  std::vector<Hit2d> hits;
  std::vector<Overlap2d> ovl;
  // As with the circle, passing the line first orders p1 and p2 along the line.
  vxhost::ge::intersectCurves(line, *this, tol, hits, ovl);
  if (hits.size() > 0) p1 = hits[0].p;
  if (hits.size() > 1) p2 = hits[1].p;
  intn = static_cast<int>(std::min<size_t>(hits.size(), 2));
  return intn > 0;
}

// ------------------------------------------------------- AcGeCurveCurveInt2d

AcGeCurveCurveInt2d::AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                         const AcGeTol& tol) {
  set(curve1, curve2, tol);
}

AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                              const AcGeTol& tol) {
  // The addresses are stored, not copies, so this object does not own the curves. Calling set
  // again replaces all earlier results.
  c1_ = &curve1;
  c2_ = &curve2;
  tol_ = tol;
  points_.clear();
  overlaps_.clear();
  std::vector<Hit2d> hits;
  std::vector<Overlap2d> ovl;
  vxhost::ge::intersectCurves(curve1, curve2, tol, hits, ovl);
  for (const Hit2d& h : hits) {
    AcGeVector2dArray d1, d2;
    curve1.evalPoint(h.t1, 1, d1);
    curve2.evalPoint(h.t2, 1, d2);
    // The cross product of the two tangents is stored because its sign tells getIntConfigs which
    // way the curves cross.
    points_.push_back({h.p, h.t1, h.t2, h.tangent, d1[0].crossProduct(d2[0])});
  }
  for (const Overlap2d& o : ovl) overlaps_.push_back({o.a1, o.b1, o.a2, o.b2});
  return *this;
}

bool AcGeCurveCurveInt2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kCurveCurveInt2d || AcGeEntity2d::isKindOf(entType);
}

AcGePoint2d AcGeCurveCurveInt2d::intPoint(int i) const {
  // A bad index gives the origin, which can also be a real intersection, so check against
  // numIntPoints() first.
  if (i < 0 || i >= numIntPoints()) return AcGePoint2d::kOrigin;
  return points_[static_cast<size_t>(i)].p;
}

void AcGeCurveCurveInt2d::getIntParams(int i, double& param1, double& param2) const {
  if (i < 0 || i >= numIntPoints()) {
    param1 = param2 = 0.0;
    return;
  }
  param1 = points_[static_cast<size_t>(i)].t1;
  param2 = points_[static_cast<size_t>(i)].t2;
}

bool AcGeCurveCurveInt2d::isTangential(int i) const {
  // The bounds are tested before the element is read, so a bad index gives false.
  return i >= 0 && i < numIntPoints() && points_[static_cast<size_t>(i)].tangent;
}

void AcGeCurveCurveInt2d::getIntConfigs(int i, AcGe::AcGeXConfig& c1, AcGe::AcGeXConfig& c2) const {
  c1 = c2 = AcGe::kNotDefined;
  if (i < 0 || i >= numIntPoints()) return;
  const Point& p = points_[static_cast<size_t>(i)];
  if (p.tangent) {
    // At a tangency the cross product is close to zero and its sign says nothing about the sides.
    c1 = c2 = AcGe::kUnknown;
    return;
  }
  // curve2 crossing curve1 counter-clockwise runs from its right to its left.
  c1 = p.cross > 0.0 ? AcGe::kRightLeft : AcGe::kLeftRight;
  // With curve1 running along +x and curve2 along +y the product is positive: curve2 passes from
  // right to left of curve1, while curve1 passes from left to right of curve2.
  c2 = p.cross > 0.0 ? AcGe::kLeftRight : AcGe::kRightLeft;
}

void AcGeCurveCurveInt2d::getOverlapRanges(int i, AcGeInterval& range1, AcGeInterval& range2) const {
  // Unlike getIntParams, a bad index leaves the outputs as they were.
  if (i < 0 || i >= overlapCount()) return;
  const Range& r = overlaps_[static_cast<size_t>(i)];
  auto make = [](double a, double b) {
    AcGeInterval iv;
    // An infinite end becomes an open side of the interval instead of a stored infinity.
    if (std::isfinite(a)) iv.setLower(a);
    if (std::isfinite(b)) iv.setUpper(b);
    return iv;
  };
  range1 = make(r.a1, r.b1);
  range2 = make(r.a2, r.b2);
}

AcGeEntity2d& AcGeCurveCurveInt2d::transformBy(const AcGeMatrix2d& xfm) {
  // Moves the stored positions alone; the parameters still refer to the curves given to set.
  for (Point& p : points_) p.p = xfm * p.p;
  return *this;
}
