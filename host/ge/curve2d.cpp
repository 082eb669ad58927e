#include "curve2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "composite_curve2d.h"
#include "curve2d_internal.h"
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
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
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

bool boundedRange(const AcGeCurve2d& c, double& a, double& b) {
  AcGeInterval iv;
  c.getInterval(iv);
  if (!iv.isBounded()) return false;
  a = iv.lowerBound();
  b = iv.upperBound();
  return std::isfinite(a) && std::isfinite(b);
}

void sampleParams(const AcGeCurve2d& c, double a, double b, std::vector<double>& ts) {
  ts.clear();
  if (!(a < b)) {
    ts.push_back(a);
    ts.push_back(b);
    return;
  }
  std::vector<double> breaks;
  int per = 4;
  if (c.isKindOf(AcGe::kNurbCurve2d)) {
    const auto& n = static_cast<const AcGeNurbCurve2d&>(c);
    AcGeDoubleArray kb;
    n.getSpanBreaks(kb);
    breaks.push_back(a);
    for (double k : kb)
      if (k > a && k < b) breaks.push_back(k);
    breaks.push_back(b);
    per = 4 * (n.degree() + 1);
  } else if (c.isKindOf(AcGe::kCompositeCrv2d)) {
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
      sampleParams(*piece, pa + (lo - ga), pa + (hi - ga), local);
      for (double t : local) {
        const double g = cc.localToGlobalParam(t, i);
        if (ts.empty() || g > ts.back()) ts.push_back(g);
      }
    }
    if (ts.empty() || ts.front() > a) ts.insert(ts.begin(), a);
    if (ts.back() < b) ts.push_back(b);
    return;
  } else if (c.isKindOf(AcGe::kCircArc2d) || c.isKindOf(AcGe::kEllipArc2d)) {
    breaks.push_back(a);
    breaks.push_back(b);
    per = std::max(8, static_cast<int>(std::ceil((b - a) / kTwoPi * 64.0)));
  } else {
    breaks.push_back(a);
    breaks.push_back(b);
  }
  sampleBetween(breaks, per, ts);
}

void eval2(const AcGeCurve2d& c, double t, AcGePoint2d& p, AcGeVector2d& d1, AcGeVector2d& d2) {
  AcGeVector2dArray d;
  p = c.evalPoint(t, 2, d);
  d1 = d.length() > 0 ? d[0] : AcGeVector2d();
  d2 = d.length() > 1 ? d[1] : AcGeVector2d();
}

double closestParamNumeric(const AcGeCurve2d& c, const AcGePoint2d& p, double a, double b) {
  std::vector<double> ts;
  sampleParams(c, a, b, ts);
  AcGeVector2dArray der;
  auto h = [&](double t, double& g, double& dg) {
    const AcGePoint2d q = c.evalPoint(t, 2, der);
    g = (q - p).dotProduct(der[0]);
    dg = der[0].dotProduct(der[0]) + (q - p).dotProduct(der[1]);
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
    // A minimum of the distance: the derivative of |C - p|^2 / 2 goes from - to +.
    if (gPrev < 0.0 && g >= 0.0) consider(solveBracketed(h, ts[i - 1], ts[i], gPrev, g));
    gPrev = g;
  }
  return best;
}

double areaNumeric(const AcGeCurve2d& c, double t1, double t2) {
  const AcGePoint2d p0 = c.evalPoint(t1);
  auto f = [&](double t) {
    AcGeVector2dArray d;
    const AcGePoint2d q = c.evalPoint(t, 1, d);
    return 0.5 * (q - p0).crossProduct(d[0]);
  };
  std::vector<double> ts;
  const double lo = std::min(t1, t2), hi = std::max(t1, t2);
  sampleParams(c, lo, hi, ts);
  double s = 0.0;
  // Integrate span by span of a coarser partition: every 4th sample.
  for (size_t i = 0; i + 1 < ts.size(); i += 4) {
    const size_t j = std::min(i + 4, ts.size() - 1);
    s += integrate(f, ts[i], ts[j]);
    if (j == ts.size() - 1) break;
  }
  return t2 >= t1 ? s : -s;
}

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
  return distanceTo(pnt, tol) <= tol.equalPoint();
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol) const {
  const double t = closestParamTo(pnt, tol);
  if (!(evalPoint(t).distanceTo(pnt) <= tol.equalPoint())) return false;
  param = t;
  return true;
}

bool AcGeCurve2d::isOn(double param, const AcGeTol& tol) const {
  AcGeInterval iv;
  getInterval(iv);
  iv.setTolerance(std::max(iv.tolerance(), tol.equalPoint()));
  return iv.contains(param);
}

bool AcGeCurve2d::hasStartPoint(AcGePoint2d& startPnt) const {
  AcGeInterval iv;
  getInterval(iv);
  if (!iv.isBoundedBelow()) return false;
  startPnt = evalPoint(iv.lowerBound());
  return true;
}

bool AcGeCurve2d::hasEndPoint(AcGePoint2d& endPnt) const {
  AcGeInterval iv;
  getInterval(iv);
  if (!iv.isBoundedAbove()) return false;
  endPnt = evalPoint(iv.upperBound());
  return true;
}

bool AcGeCurve2d::isClosed(const AcGeTol& tol) const {
  AcGePoint2d s, e;
  return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

double AcGeCurve2d::length(double fromParam, double toParam, double tol) const {
  if (!std::isfinite(fromParam) || !std::isfinite(toParam)) return std::numeric_limits<double>::infinity();
  const double lo = std::min(fromParam, toParam), hi = std::max(fromParam, toParam);
  auto speed = [&](double t) {
    AcGeVector2dArray d;
    evalPoint(t, 1, d);
    return d[0].length();
  };
  std::vector<double> ts;
  sampleParams(*this, lo, hi, ts);
  double s = 0.0;
  for (size_t i = 0; i + 1 < ts.size(); i += 4) {
    const size_t j = std::min(i + 4, ts.size() - 1);
    s += integrate(speed, ts[i], ts[j], std::max(tol, 1e-15));
    if (j == ts.size() - 1) break;
  }
  return s;
}

double AcGeCurve2d::paramAtLength(double datumParam, double len, bool posParamDir, double tol) const {
  AcGeInterval iv;
  getInterval(iv);
  const double dir = posParamDir ? 1.0 : -1.0;
  if (!(len > 0.0)) return datumParam;
  // Find a bracket, then bisect on the arc length (monotone in the parameter).
  double end;
  if (dir > 0.0 && iv.isBoundedAbove()) {
    end = iv.upperBound();
  } else if (dir < 0.0 && iv.isBoundedBelow()) {
    end = iv.lowerBound();
  } else {
    double step = 1.0;
    end = datumParam + dir * step;
    for (int i = 0; i < 200 && length(datumParam, end, tol) < len; ++i) {
      step *= 2.0;
      end = datumParam + dir * step;
    }
  }
  if (length(datumParam, end, tol) <= len) return end;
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
  if (!vxhost::ge::finite(evalPoint(startParam)) || !vxhost::ge::finite(evalPoint(endParam))) return false;
  value = areaNumeric(*this, startParam, endParam);
  return std::isfinite(value);
}

void AcGeCurve2d::getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const {
  pointArray.removeAll();
  double a, b;
  if (!boundedRange(*this, a, b)) return;
  const int n = std::max(numSample, 2);
  for (int i = 0; i < n; ++i) pointArray.append(evalPoint(a + (b - a) * i / (n - 1)));
}

AcGeExtents2d AcGeCurve2d::boundBlock() const {
  AcGeExtents2d e;
  double a, b;
  if (!boundedRange(*this, a, b)) return e;
  std::vector<double> ts;
  sampleParams(*this, a, b, ts);
  std::vector<AcGeVector2d> d(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    AcGeVector2dArray der;
    e.addPoint(evalPoint(ts[i], 1, der));
    d[i] = der[0];
  }
  // Each coordinate is extreme where its derivative changes sign.
  for (unsigned c = 0; c < 2; ++c) {
    auto h = [&](double t) {
      AcGeVector2dArray der;
      evalPoint(t, 1, der);
      return der[0][c];
    };
    for (size_t i = 0; i + 1 < ts.size(); ++i)
      if ((d[i][c] < 0.0) != (d[i + 1][c] < 0.0) && d[i][c] != 0.0 && d[i + 1][c] != 0.0)
        e.addPoint(evalPoint(solveIllinois(h, ts[i], ts[i + 1], d[i][c], d[i + 1][c])));
  }
  return e;
}
