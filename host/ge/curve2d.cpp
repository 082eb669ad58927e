/*
 * Supplies default behaviour for 2D curves, built on the few operations that concrete kinds
 * implement: interval, point evaluation and closest parameter. Distance and on-curve tests go
 * through the closest parameter, while length, area and extents are worked out numerically. The
 * quadrature nodes and a sampler that splits composites into their pieces support this numeric
 * work. A kind with an exact formula can override a virtual default, and queries built on that
 * default then use its version.
 */
#include "curve2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "composite_curve2d.h"
#include "curve2d_internal.h"
#include "curve_numeric_internal.h"
#include "ge_internal.h"
#include "ge_numeric_internal.h"
#include "nurb_curve2d.h"

namespace vxhost {
namespace ge {

GaussLegendre16::GaussLegendre16() {
  // Roots of the Legendre polynomial P16 by Newton's method from Chebyshev
  // estimates; weights 2 / ((1 - x^2) P16'(x)^2) (Abramowitz & Stegun 25.4.29).
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
    double dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      // After the recurrence p1 holds P16(z) and p0 holds P15(z), which together give the
      // derivative without a second recurrence.
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      // Rounding can keep the step above 1e-17, in which case the 100-pass limit ends the search.
      if (std::fabs(dz) < 1e-17) break;
    }
    x[i] = z;
    w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

const GaussLegendre16& gaussLegendre16() {
  static const GaussLegendre16 g;
  return g;
}

bool boundedRange(const AcGeCurve2d& c, double& a, double& b) { return rangeOf(c, a, b); }

void sampleParams(const AcGeCurve2d& c, double a, double b, std::vector<double>& ts) {
  if (a < b && c.isKindOf(AcGe::kCompositeCrv2d)) {
    ts.clear();
    // Each piece sampled in its own way, mapped to the global parameter.
    const auto& cc = static_cast<const AcGeCompositeCurve2d&>(c);
    for (int i = 0; i < cc.numCurves(); ++i) {
      const AcGeCurve2d* piece = cc.curveAt(i);
      double pa, pb;
      if (!boundedRange(*piece, pa, pb)) continue;
      const double ga = cc.localToGlobalParam(pa, i), gb = cc.localToGlobalParam(pb, i);
      const double lo = std::max(a, ga), hi = std::min(b, gb);
      if (!(lo < hi)) continue;
      std::vector<double> local;
      // lo and hi are shifted into the piece's own range. If a piece over [2, 5] starts at global
      // 1, the global range [1, 2] becomes [2, 3]. A nested composite is split again by the
      // recursion.
      sampleParams(*piece, pa + (lo - ga), pa + (hi - ga), local);
      for (double t : local) {
        const double g = cc.localToGlobalParam(t, i);
        // Neighbouring pieces both sample their joint; accepting strictly larger values stores it
        // once and keeps ts increasing.
        if (ts.empty() || g > ts.back()) ts.push_back(g);
      }
    }
    // Both a and b must be present in the result, even where the pieces do not reach that far.
    if (ts.empty() || ts.front() > a) ts.insert(ts.begin(), a);
    if (ts.back() < b) ts.push_back(b);
    return;
  }
  sampleRange(c, a, b, ts);
}

void eval2(const AcGeCurve2d& c, double t, AcGePoint2d& p, AcGeVector2d& d1, AcGeVector2d& d2) {
  AcGeVector2dArray d;
  p = evalTwo(c, t, d1, d2, d);
}

double closestParamNumeric(const AcGeCurve2d& c, const AcGePoint2d& p, double a, double b) {
  return closestParamSampled(c, p, a, b);
}

// Measuring from p0 makes the closing chord contribute nothing, since it passes through p0, so
// integrating along the curve covers the whole loop. A descending range is integrated upwards and
// its sign flipped.
double areaNumeric(const AcGeCurve2d& c, double t1, double t2) {
  const AcGePoint2d p0 = c.evalPoint(t1);
  AcGeVector2dArray scratch;
  auto f = [&](double t) {
    const AcGePoint2d q = c.evalPoint(t, 1, scratch);
    const AcGeVector2d d = scratch.length() > 0 ? scratch[0] : AcGeVector2d();
    return 0.5 * (q - p0).crossProduct(d);
  };
  const double s = integrateSampled(c, f, std::min(t1, t2), std::max(t1, t2), 1e-13);
  return t2 >= t1 ? s : -s;
}

// Distance from the origin counts as well as size, because rounding error grows with the
// coordinates. A box from (100, 0) to (101, 2) has size 2 but scale 101.
double curveScale(const AcGeCurve2d& c) {
  const AcGeExtents2d e = c.boundBlock();
  if (!e.isValidExtents()) return 1.0;
  const double s =
      std::max(std::fabs(e.maxPoint().x - e.minPoint().x), std::fabs(e.maxPoint().y - e.minPoint().y));
  const double m = std::max(std::max(std::fabs(e.minPoint().x), std::fabs(e.maxPoint().x)),
                            std::max(std::fabs(e.minPoint().y), std::fabs(e.maxPoint().y)));
  return std::max(1.0, std::max(s, m));
}

}  // namespace ge
}  // namespace vxhost

using namespace vxhost::ge;

bool AcGeEntity2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kEntity2d || entType == type();
}

bool AcGeCurve2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kCurve2d || AcGeEntity2d::isKindOf(entType);
}

void AcGeCurve2d::getInterval(AcGeInterval& intrvl, AcGePoint2d& start, AcGePoint2d& end) const {
  getInterval(intrvl);
  if (intrvl.isBoundedBelow()) start = evalPoint(intrvl.lowerBound());
  if (intrvl.isBoundedAbove()) end = evalPoint(intrvl.upperBound());
}

double AcGeCurve2d::paramOf(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  return closestParamTo(pnt, tol);
}

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  return evalPoint(closestParamTo(pnt, tol));
}

void AcGeCurve2d::getClosestPointTo(const AcGePoint2d& pnt, AcGePointOnCurve2d& pntOnCrv,
                                    const AcGeTol& tol) const {
  pntOnCrv.setCurve(*this);
  pntOnCrv.setParameter(closestParamTo(pnt, tol));
}

double AcGeCurve2d::distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  return closestPointTo(pnt, tol).distanceTo(pnt);
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  // A NaN distance fails this comparison, so such a point is reported as off the curve.
  return distanceTo(pnt, tol) <= tol.equalPoint();
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol) const {
  return onCurve<AcGeCurve2d>(*this, pnt, param, tol);
}

bool AcGeCurve2d::isOn(double param, const AcGeTol& tol) const {
  AcGeInterval iv;
  getInterval(iv);
  // The point tolerance is applied here in parameter units, and a wider tolerance already on the
  // interval is kept.
  iv.setTolerance(std::max(iv.tolerance(), tol.equalPoint()));
  return iv.contains(param);
}

bool AcGeCurve2d::hasStartPoint(AcGePoint2d& startPnt) const {
  return pointAtBound<AcGeCurve2d>(*this, false, startPnt);
}

bool AcGeCurve2d::hasEndPoint(AcGePoint2d& endPnt) const {
  return pointAtBound<AcGeCurve2d>(*this, true, endPnt);
}

bool AcGeCurve2d::isClosed(const AcGeTol& tol) const {
  AcGePoint2d s, e;
  return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

double AcGeCurve2d::length(double fromParam, double toParam, double tol) const {
  return lengthSampled<AcGeCurve2d>(*this, fromParam, toParam, tol);
}

double AcGeCurve2d::paramAtLength(double datumParam, double len, bool posParamDir, double tol) const {
  AcGeInterval iv;
  getInterval(iv);
  const double dir = posParamDir ? 1.0 : -1.0;
  // Written as a negation so that a NaN length also returns the datum.
  if (!(len > 0.0)) return datumParam;
  // Find a bracket, then bisect on the arc length (monotone in the parameter).
  double end;
  if (dir > 0.0 && iv.isBoundedAbove()) {
    end = iv.upperBound();
  } else if (dir < 0.0 && iv.isBoundedBelow()) {
    end = iv.lowerBound();
  } else {
    // With no bound to stop at, the step doubles until the arc is long enough: for length 10 on a
    // unit-speed line it tries 1, 2, 4, 8 and 16.
    double step = 1.0;
    end = datumParam + dir * step;
    for (int i = 0; i < 200 && length(datumParam, end, tol) < len; ++i) {
      step *= 2.0;
      end = datumParam + dir * step;
    }
  }
  if (length(datumParam, end, tol) <= len) return end;
  // lo stays on the side that is too short and hi on the other. Going backwards, hi is the smaller
  // parameter, which works because length ignores argument order.
  double lo = datumParam, hi = end;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (length(datumParam, mid, tol) < len)
      lo = mid;
    else
      hi = mid;
    if (std::fabs(hi - lo) <= 1e-15 * std::max(1.0, std::fabs(mid))) break;
  }
  return 0.5 * (lo + hi);
}

bool AcGeCurve2d::area(double startParam, double endParam, double& value, const AcGeTol& tol) const {
  value = 0.0;
  if (!std::isfinite(startParam) || !std::isfinite(endParam)) return false;
  // Non-finite end points are caught before any quadrature is spent on them, leaving value at 0.
  if (!vxhost::ge::finite(evalPoint(startParam)) || !vxhost::ge::finite(evalPoint(endParam))) return false;
  value = areaNumeric(*this, startParam, endParam);
  return std::isfinite(value);
}

void AcGeCurve2d::getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const {
  samplePointsOf<AcGeCurve2d>(*this, numSample, pointArray);
}

AcGeExtents2d AcGeCurve2d::boundBlock() const { return boundBlockSampled<AcGeCurve2d>(*this); }
