// AcGeNurbCurve2d: a non-uniform rational B-spline curve in the plane.
//
// Defined by its degree 1 <= p <= 24, n control points, a non-decreasing knot
// vector of n + p + 1 values and optional positive weights (all 1 when
// absent). The parameter runs over [knot[p], knot[n]].
//
// Invalid definitions (degree below 1 or above 24, too few control points, a knot count
// other than n + p + 1, decreasing knots, an empty parameter range, weights
// that are not positive or of the wrong count, non-finite values) are kept
// but mark the curve invalid (isValid() false): it then evaluates to NaN,
// reports an empty interval [0, 0], has no intersections, and area() fails.
#pragma once

#include <vector>

#include "base/ac_array.h"
#include "base/export.h"
#include "curve2d.h"

class VXHOST_API AcGeNurbCurve2d : public AcGeCurve2d {
 public:
  AcGeNurbCurve2d();  // invalid until set
  AcGeNurbCurve2d(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& controlPoints,
                  bool isPeriodic = false);
  AcGeNurbCurve2d(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& controlPoints,
                  const AcGeDoubleArray& weights, bool isPeriodic = false);

  AcGeNurbCurve2d& set(int degree, const AcGeDoubleArray& knots, const AcGePoint2dArray& controlPoints,
                       const AcGeDoubleArray& weights, bool isPeriodic = false);

  bool isValid() const { return valid_; }
  int degree() const { return degree_; }
  int order() const { return degree_ + 1; }
  bool isRational() const;
  bool isPeriodic(double& period) const;
  int numControlPoints() const { return ctrl_.length(); }
  AcGePoint2d controlPointAt(int idx) const { return ctrl_[idx]; }
  AcGeNurbCurve2d& setControlPointAt(int idx, const AcGePoint2d& pnt);
  double weightAt(int idx) const { return weights_.isEmpty() ? 1.0 : weights_[idx]; }
  AcGeNurbCurve2d& setWeightAt(int idx, double val);
  int numKnots() const { return knots_.length(); }
  double knotAt(int idx) const { return knots_[idx]; }
  void getKnots(AcGeDoubleArray& knots) const { knots = knots_; }
  void getControlPoints(AcGePoint2dArray& controlPoints) const { controlPoints = ctrl_; }
  // All weights (1 for each point of a non-rational curve).
  void getWeights(AcGeDoubleArray& weights) const;
  void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeDoubleArray& knots,
                         AcGePoint2dArray& controlPoints, AcGeDoubleArray& weights) const;

  AcGe::EntityId type() const override { return AcGe::kNurbCurve2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeNurbCurve2d(*this); }
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;  // exact: control points move
  void getInterval(AcGeInterval& intrvl) const override;
  AcGePoint2d evalPoint(double param) const override;
  AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
  double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeExtents2d boundBlock() const override;
  AcGeCurve2d& reverseParam() override;

  // Host extension: the distinct knot values inside the parameter range,
  // ends included (the spans the curve is smooth on).
  void getSpanBreaks(AcGeDoubleArray& breaks) const;

 private:
  void validate();

  int degree_ = 0;
  AcGeDoubleArray knots_;
  AcGePoint2dArray ctrl_;
  AcGeDoubleArray weights_;   // empty: non-rational
  std::vector<double> flat_;  // control points as x0 y0 x1 y1 ...
  bool periodic_ = false;
  bool valid_ = false;
};
