/*
 * Stores a planar B-spline definition and answers queries on it, leaving the basis-function
 * arithmetic to the shared nurbs helpers. Changes to the definition end in validate(), which
 * judges it afresh and rebuilds flat_, the packed coordinates that evalPoint() reads in place of
 * ctrl_. A bad definition is stored and flagged, so the methods that use knots_[degree_] as the
 * start of the range test valid_ first.
 */
#include "nurb_curve2d.h"

#include <array>
#include <cmath>
#include <limits>

#include "curve2d_internal.h"
#include "ge_internal.h"
#include "nurbs_internal.h"

namespace nb = vxhost::ge::nurbs;

AcGeNurbCurve2d::AcGeNurbCurve2d() = default;
AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& ctrl,
                                 bool periodic) {
  set(degree, knots, ctrl, AcGeDoubleArray(), periodic);
}
AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& ctrl,
                                 const AcGeDoubleArray& weights, bool periodic) {
  set(degree, knots, ctrl, weights, periodic);
}

AcGeNurbCurve2d& AcGeNurbCurve2d::set(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& ctrl,
                                      const AcGeDoubleArray& weights, bool periodic) {
  degree_ = degree;
  knots_ = knots;
  ctrl_ = ctrl;
  weights_ = weights;
  periodic_ = periodic;
  validate();
  return *this;
}

// Must run after each change to the points, knots, weights or degree; otherwise evalPoint() would
// work from stale coordinates in flat_ or an outdated valid_.
void AcGeNurbCurve2d::validate() {
  valid_ = nb::validDefinition(degree_, ctrl_.length(), knots_.asArrayPtr(), knots_.length(),
                               weights_.asArrayPtr(), weights_.length());
  flat_.clear();
  for (const AcGePoint2d& p : ctrl_) {
    // validDefinition() sees only the number of points, so non-finite coordinates have to be
    // caught here.
    if (!vxhost::ge::finite(p)) valid_ = false;
    flat_.push_back(p.x);
    flat_.push_back(p.y);
  }
}

bool AcGeNurbCurve2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kNurbCurve2d || entType == AcGe::kSplineEnt2d || AcGeCurve2d::isKindOf(entType);
}

// Equal weights cancel in the rational quotient, so {2, 2, 2} counts as non-rational, as does an
// empty array. The comparison is exact, without a tolerance.
bool AcGeNurbCurve2d::isRational() const {
  for (double w : weights_)
    if (w != weights_[0]) return true;
  return false;
}

// period is written only when the result is true.
bool AcGeNurbCurve2d::isPeriodic(double& period) const {
  if (!periodic_ || !valid_) return false;
  period = knots_[ctrl_.length()] - knots_[degree_];
  return true;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::setControlPointAt(int idx, const AcGePoint2d& pnt) {
  ctrl_[idx] = pnt;
  validate();
  return *this;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::setWeightAt(int idx, double val) {
  // An empty array stands for all ones, so it is expanded before a single element can be changed.
  if (weights_.isEmpty()) weights_.setLogicalLength(ctrl_.length()).setAll(1.0);
  weights_[idx] = val;
  validate();
  return *this;
}

void AcGeNurbCurve2d::getWeights(AcGeDoubleArray& weights) const {
  weights.removeAll();
  for (int i = 0; i < ctrl_.length(); ++i) weights.append(weightAt(i));
}

// The weights come back at full length even when rational is false.
void AcGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeDoubleArray& knots,
                                        AcGePoint2dArray& controlPoints, AcGeDoubleArray& weights) const {
  degree = degree_;
  rational = isRational();
  periodic = periodic_;
  knots = knots_;
  controlPoints = ctrl_;
  getWeights(weights);
}

void AcGeNurbCurve2d::getInterval(AcGeInterval& intrvl) const {
  if (!valid_) {
    intrvl = AcGeInterval(0.0, 0.0);
    return;
  }
  // The outer degree_ knots at each end lie outside the range: degree 2 with four points and knots
  // 0 to 6 gives [2, 4].
  intrvl = AcGeInterval(knots_[degree_], knots_[ctrl_.length()]);
}

void AcGeNurbCurve2d::getSpanBreaks(AcGeDoubleArray& breaks) const {
  breaks.removeAll();
  if (!valid_) return;
  const int n = ctrl_.length();
  // The strict comparison collapses repeated knots: degree 2 with knots {0,0,0,1,1,2,2,2} gives 0,
  // 1, 2.
  for (int i = degree_; i <= n; ++i)
    if (breaks.isEmpty() || knots_[i] > breaks.last()) breaks.append(knots_[i]);
}

AcGePoint2d AcGeNurbCurve2d::evalPoint(double param) const {
  AcGeVector2dArray d;
  return evalPoint(param, 0, d);
}

AcGePoint2d AcGeNurbCurve2d::evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const {
  derivArray.removeAll();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Validity also caps the degree at kMaxDegree, on which the evaluator's fixed scratch arrays
  // depend. The derivative array still gets numDeriv entries, so callers can index it.
  if (!valid_ || !std::isfinite(param)) {
    for (int i = 0; i < numDeriv; ++i) derivArray.append(AcGeVector2d(nan, nan));
    return {nan, nan};
  }
  double out[nb::kMaxDeriv + 1][2];
  const int nd = std::max(numDeriv, 0);
  // Only the span is clamped, not param, so a value beyond the range extrapolates the polynomial
  // piece at that end.
  nb::evalCurve<2>(degree_, knots_.asArrayPtr(), ctrl_.length(), flat_.data(),
                   weights_.isEmpty() ? nullptr : weights_.asArrayPtr(), param, nd, out);
  for (int k = 1; k <= nd; ++k) {
    // out has no rows above kMaxDeriv, so higher orders are filled in without reading it.
    derivArray.append(k <= nb::kMaxDeriv ? AcGeVector2d(out[k][0], out[k][1]) : AcGeVector2d());
  }
  return {out[0][0], out[0][1]};
}

double AcGeNurbCurve2d::closestParamTo(const AcGePoint2d& pnt, const AcGeTol&) const {
  if (!valid_) return 0.0;
  return vxhost::ge::closestParamNumeric(*this, pnt, knots_[degree_], knots_[ctrl_.length()]);
}

AcGeExtents2d AcGeNurbCurve2d::boundBlock() const {
  if (!valid_) return AcGeExtents2d();
  return AcGeCurve2d::boundBlock();
}

AcGeEntity2d& AcGeNurbCurve2d::transformBy(const AcGeMatrix2d& xfm) {
  // Each curve point is an affine combination of control points, so knots and weights can stay as
  // they are.
  for (AcGePoint2d& p : ctrl_) p = xfm * p;
  validate();
  return *this;
}

AcGeCurve2d& AcGeNurbCurve2d::reverseParam() {
  if (!valid_) return *this;
  const double a = knots_[degree_], b = knots_[ctrl_.length()];
  AcGeDoubleArray k(knots_.length());
  // Mirrors the knots within the range and reads them backwards to keep them non-decreasing:
  // degree 1 with {0,0,1,3,3} becomes {0,0,2,3,3}. The interval is unchanged, and the point once
  // at u is now at a + b - u.
  for (int i = knots_.length() - 1; i >= 0; --i) k.append(a + b - knots_[i]);
  knots_ = k;
  ctrl_.reverse();
  // Weights belong to points by index, so both arrays must be reversed together.
  weights_.reverse();
  validate();
  return *this;
}
