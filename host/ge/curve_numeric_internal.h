// The numerics that the 2D and 3D curves share, written once for both
// dimensions: the angle helpers of the arcs, the sampling of a parameter
// range for the numeric searches, evaluation with two derivatives, the
// closest parameter, arc length, extents and sample points.
//
// The templates take the curve's base class (AcGeCurve2d or AcGeCurve3d) and
// reach the dimension's types through CurveTraits. They call sampleParams and
// boundedRange by overload, so that the 2D composite curve is sampled piece by
// piece wherever a 2D curve is sampled.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "curve2d.h"
#include "curve2d_internal.h"
#include "curve3d.h"
#include "ge_internal.h"
#include "ge_numeric_internal.h"
#include "nurb_curve2d.h"
#include "nurb_curve3d.h"

namespace vxhost {
namespace ge {

// Puts end >= start, at most a full turn beyond it (the arcs' angle range).
inline void orderAngles(double& s, double& e) {
  if (e < s) e = s + normAngle(e - s);
  if (e - s > kTwoPi) e = s + kTwoPi;
}

// x - sin x without cancellation for small x (Taylor series below 0.01): the
// area between an arc of angle x on the unit circle and its chord, doubled.
inline double xMinusSin(double x) {
  if (std::fabs(x) < 1e-2) {
    const double x2 = x * x;
    return x * x2 * (1.0 / 6.0 - x2 * (1.0 / 120.0 - x2 * (1.0 / 5040.0 - x2 / 362880.0)));
  }
  return x - std::sin(x);
}

template <class Curve>
struct CurveTraits;

template <>
struct CurveTraits<AcGeCurve2d> {
  using Point = AcGePoint2d;
  using Vector = AcGeVector2d;
  using PointArray = AcGePoint2dArray;
  using VectorArray = AcGeVector2dArray;
  using Extents = AcGeExtents2d;
  using Nurb = AcGeNurbCurve2d;
  static constexpr unsigned kDim = 2;
  static constexpr AcGe::EntityId kNurb = AcGe::kNurbCurve2d;
  static constexpr AcGe::EntityId kCircArc = AcGe::kCircArc2d;
  static constexpr AcGe::EntityId kEllipArc = AcGe::kEllipArc2d;
};

template <>
struct CurveTraits<AcGeCurve3d> {
  using Point = AcGePoint3d;
  using Vector = AcGeVector3d;
  using PointArray = AcGePoint3dArray;
  using VectorArray = AcGeVector3dArray;
  using Extents = AcGeExtents3d;
  using Nurb = AcGeNurbCurve3d;
  static constexpr unsigned kDim = 3;
  static constexpr AcGe::EntityId kNurb = AcGe::kNurbCurve3d;
  static constexpr AcGe::EntityId kCircArc = AcGe::kCircArc3d;
  static constexpr AcGe::EntityId kEllipArc = AcGe::kEllipArc3d;
};

// The bounded parameter range [a, b]; false for a curve unbounded at either
// end or with a bound that is not finite.
template <class Curve>
bool rangeOf(const Curve& c, double& a, double& b) {
  AcGeInterval iv;
  c.getInterval(iv);
  if (!iv.isBounded()) return false;
  a = iv.lowerBound();
  b = iv.upperBound();
  return std::isfinite(a) && std::isfinite(b);
}

// The sampling of sampleParams for every kind but the 2D composite curve:
// NURBS span by span (4 (degree + 1) samples a span), arcs by at least 64
// samples a turn (at least 8), other curves 4 samples. An empty or reversed
// range (or a NaN bound) gives just its two ends.
template <class Curve>
void sampleRange(const Curve& c, double a, double b, std::vector<double>& ts) {
  using T = CurveTraits<Curve>;
  ts.clear();
  if (!(a < b)) {
    ts.push_back(a);
    ts.push_back(b);
    return;
  }
  std::vector<double> breaks{a};
  int per = 4;
  if (c.isKindOf(T::kNurb)) {
    const auto& n = static_cast<const typename T::Nurb&>(c);
    AcGeDoubleArray kb;
    n.getSpanBreaks(kb);
    for (double k : kb)
      if (k > a && k < b) breaks.push_back(k);
    per = 4 * (n.degree() + 1);
  } else if (c.isKindOf(T::kCircArc) || c.isKindOf(T::kEllipArc)) {
    per = std::max(8, static_cast<int>(std::ceil((b - a) / kTwoPi * 64.0)));
  }
  breaks.push_back(b);
  sampleBetween(breaks, per, ts);
}

// The 3D curves' counterparts of the 2D declarations in curve2d_internal.h.
inline bool boundedRange(const AcGeCurve3d& c, double& a, double& b) { return rangeOf(c, a, b); }
inline void sampleParams(const AcGeCurve3d& c, double a, double b, std::vector<double>& ts) {
  sampleRange(c, a, b, ts);
}

// The point at the lower bound of the curve's interval (upper: at its upper
// bound); false when the interval is unbounded there.
template <class Curve>
bool pointAtBound(const Curve& c, bool upper, typename CurveTraits<Curve>::Point& p) {
  AcGeInterval iv;
  c.getInterval(iv);
  if (upper ? !iv.isBoundedAbove() : !iv.isBoundedBelow()) return false;
  p = c.evalPoint(upper ? iv.upperBound() : iv.lowerBound());
  return true;
}

// Whether pnt lies within the tolerance of the curve's closest point; param
// receives the closest parameter when it does (and is left alone otherwise).
template <class Curve>
bool onCurve(const Curve& c, const typename CurveTraits<Curve>::Point& pnt, double& param,
             const AcGeTol& tol) {
  const double t = c.closestParamTo(pnt, tol);
  if (!(c.evalPoint(t).distanceTo(pnt) <= tol.equalPoint())) return false;
  param = t;
  return true;
}

// Point at t, with the first two derivatives in d1 and d2 (zero where the
// curve gives fewer). scratch holds the derivatives between calls.
template <class Curve>
typename CurveTraits<Curve>::Point evalTwo(const Curve& c, double t, typename CurveTraits<Curve>::Vector& d1,
                                           typename CurveTraits<Curve>::Vector& d2,
                                           typename CurveTraits<Curve>::VectorArray& scratch) {
  using Vector = typename CurveTraits<Curve>::Vector;
  const typename CurveTraits<Curve>::Point p = c.evalPoint(t, 2, scratch);
  d1 = scratch.length() > 0 ? scratch[0] : Vector();
  d2 = scratch.length() > 1 ? scratch[1] : Vector();
  return p;
}

// The first derivative at t (zero where the curve gives none).
template <class Curve>
typename CurveTraits<Curve>::Vector firstDerivative(const Curve& c, double t,
                                                    typename CurveTraits<Curve>::VectorArray& scratch) {
  c.evalPoint(t, 1, scratch);
  return scratch.length() > 0 ? scratch[0] : typename CurveTraits<Curve>::Vector();
}

// Numeric closest parameter on [a, b]: roots of (C(t) - p) . C'(t) going from
// negative to non-negative along the sampled range (minima of the distance),
// plus both ends; the nearest one kept, the lowest parameter on ties.
template <class Curve>
double closestParamSampled(const Curve& c, const typename CurveTraits<Curve>::Point& p, double a, double b) {
  using T = CurveTraits<Curve>;
  std::vector<double> ts;
  sampleParams(c, a, b, ts);
  typename T::VectorArray scratch;
  auto h = [&](double t, double& g, double& dg) {
    typename T::Vector d1, d2;
    const typename T::Point q = evalTwo(c, t, d1, d2, scratch);
    g = (q - p).dotProduct(d1);
    dg = d1.dotProduct(d1) + (q - p).dotProduct(d2);
  };
  double best = a, bestD = c.evalPoint(a).distanceTo(p);
  auto consider = [&](double t) {
    const double d = c.evalPoint(t).distanceTo(p);
    if (d < bestD || (d == bestD && t < best)) {
      bestD = d;
      best = t;
    }
  };
  consider(b);
  double gPrev = 0.0, dPrev = 0.0;
  h(ts[0], gPrev, dPrev);
  for (size_t i = 1; i < ts.size(); ++i) {
    double g, dg;
    h(ts[i], g, dg);
    if (gPrev < 0.0 && g >= 0.0) consider(solveBracketed(h, ts[i - 1], ts[i], gPrev, g));
    gPrev = g;
  }
  return best;
}

// Integral of f over the sampled range [lo, hi] (lo <= hi), span by span of
// a coarser partition: every 4th sample.
template <class Curve, class F>
double integrateSampled(const Curve& c, const F& f, double lo, double hi, double relTol) {
  std::vector<double> ts;
  sampleParams(c, lo, hi, ts);
  double s = 0.0;
  for (size_t i = 0; i + 1 < ts.size(); i += 4) {
    const size_t j = std::min(i + 4, ts.size() - 1);
    s += integrate(f, ts[i], ts[j], relTol);
    if (j == ts.size() - 1) break;
  }
  return s;
}

// Arc length between two parameters (either order); infinite for a
// parameter that is not finite.
template <class Curve>
double lengthSampled(const Curve& c, double from, double to, double tol) {
  if (!std::isfinite(from) || !std::isfinite(to)) return std::numeric_limits<double>::infinity();
  const double lo = std::min(from, to), hi = std::max(from, to);
  typename CurveTraits<Curve>::VectorArray scratch;
  auto speed = [&](double t) { return firstDerivative(c, t, scratch).length(); };
  return integrateSampled(c, speed, lo, hi, std::max(tol, 1e-15));
}

// Extents of the bounded curve: the sampled points and, per coordinate, the
// points where its derivative changes sign between samples. Empty extents for
// an unbounded curve.
template <class Curve>
typename CurveTraits<Curve>::Extents boundBlockSampled(const Curve& c) {
  using T = CurveTraits<Curve>;
  typename T::Extents e;
  double a, b;
  if (!boundedRange(c, a, b)) return e;
  std::vector<double> ts;
  sampleParams(c, a, b, ts);
  typename T::VectorArray scratch;
  std::vector<typename T::Vector> d(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    e.addPoint(c.evalPoint(ts[i], 1, scratch));
    d[i] = scratch.length() > 0 ? scratch[0] : typename T::Vector();
  }
  for (unsigned k = 0; k < T::kDim; ++k) {
    auto h = [&](double t) { return firstDerivative(c, t, scratch)[k]; };
    for (size_t i = 0; i + 1 < ts.size(); ++i)
      if ((d[i][k] < 0.0) != (d[i + 1][k] < 0.0) && d[i][k] != 0.0 && d[i + 1][k] != 0.0)
        e.addPoint(c.evalPoint(solveIllinois(h, ts[i], ts[i + 1], d[i][k], d[i + 1][k])));
  }
  return e;
}

// numSample (at least 2) points evenly spaced in parameter over the bounded
// range, both ends included; none for an unbounded curve.
template <class Curve>
void samplePointsOf(const Curve& c, int numSample, typename CurveTraits<Curve>::PointArray& pts) {
  pts.removeAll();
  double a, b;
  if (!boundedRange(c, a, b)) return;
  const int n = std::max(numSample, 2);
  for (int i = 0; i < n; ++i) pts.append(c.evalPoint(a + (b - a) * i / (n - 1)));
}

}  // namespace ge
}  // namespace vxhost
