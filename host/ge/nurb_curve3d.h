// AcGeNurbCurve3d: a non-uniform rational B-spline curve in space; the
// definition and its validity rules are those of AcGeNurbCurve2d (an invalid
// definition evaluates to NaN, has an empty interval and no intersections).
#pragma once

#include <vector>

#include "base/ac_array.h"
#include "base/export.h"
#include "curve3d.h"

// Holds a spatial B-spline as degree, knots, control points and optional weights, and offers it
// through the AcGeCurve3d interface. The inline accessors hand out the stored data without
// consulting valid_, so a caller that derives indices from the degree should test isValid() first.
class VXHOST_API AcGeNurbCurve3d : public AcGeCurve3d {
 public:
  AcGeNurbCurve3d();
  AcGeNurbCurve3d(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                  bool isPeriodic = false);
  AcGeNurbCurve3d(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                  const AcGeDoubleArray& weights, bool isPeriodic = false);

  AcGeNurbCurve3d& set(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& weights, bool isPeriodic = false);

  bool isValid() const { return valid_; }
  int degree() const { return degree_; }
  bool isRational() const;
  int numControlPoints() const { return ctrl_.length(); }
  AcGePoint3d controlPointAt(int idx) const { return ctrl_[idx]; }
  AcGeNurbCurve3d& setControlPointAt(int idx, const AcGePoint3d& pnt);
  // With no stored weights the answer is 1 whatever idx is; otherwise idx must lie in 0 to
  // numControlPoints() - 1.
  double weightAt(int idx) const { return weights_.isEmpty() ? 1.0 : weights_[idx]; }
  // A valid curve has numControlPoints() + degree() + 1 knots, so a cubic with four points has 8.
  int numKnots() const { return knots_.length(); }
  double knotAt(int idx) const { return knots_[idx]; }
  void getKnots(AcGeDoubleArray& knots) const { knots = knots_; }
  void getControlPoints(AcGePoint3dArray& controlPoints) const { controlPoints = ctrl_; }
  void getWeights(AcGeDoubleArray& weights) const;
  void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeDoubleArray& knots,
                         AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights) const;
  // Host extension: the distinct knot values of the parameter range.
  void getSpanBreaks(AcGeDoubleArray& breaks) const;

  AcGe::EntityId type() const override { return AcGe::kNurbCurve3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  // The result is allocated with new and belongs to the caller.
  AcGeEntity3d* copy() const override { return new AcGeNurbCurve3d(*this); }
  // A perspective map divides each point by its own factor, which moving the control points alone
  // cannot reproduce.
  AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;  // exact for affine maps
  void getInterval(AcGeInterval& intrvl) const override;
  AcGePoint3d evalPoint(double param) const override;
  AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
  AcGeCurve3d& reverseParam() override;
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;

 private:
  void validate();

  // Zero is below the lowest valid degree, in keeping with valid_ starting out false.
  int degree_ = 0;
  AcGeDoubleArray knots_;
  AcGePoint3dArray ctrl_;
  AcGeDoubleArray weights_;
  // evalCurve() takes coordinates packed as ctrl[i * D + c]; with D = 3, the y of point 2 is at
  // index 7.
  std::vector<double> flat_;
  bool periodic_ = false;
  bool valid_ = false;
};
