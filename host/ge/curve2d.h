// AcGeCurve2d: a parametric curve in the plane, the base of lines, segments,
// rays, circular and elliptic arcs, NURBS curves and composite curves.
//
// Parameters: each kind documents its own (segments run over [0, 1], arcs
// over their angles, composites over the concatenation of their pieces).
//
// Tolerances: "on the curve" means within tol.equalPoint(). Closest points,
// parameters and intersections of the numeric kinds (elliptic arcs, NURBS
// and composites containing them) converge to about 1e-10 of the curve's
// size or better.
//
// Degenerate curves (a zero-length segment, a zero radius, a NURBS curve
// whose definition is invalid) never crash: a curve collapsed to a point
// behaves as that point (it is on the curve, it is the closest point);
// non-finite coordinates make distances NaN and intersections empty.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "entity2d.h"
#include "extents.h"
#include "ge_tol.h"
#include "interval.h"
#include "point2d.h"
#include "vector2d.h"

class AcGePointOnCurve2d;

class VXHOST_API AcGeCurve2d : public AcGeEntity2d {
 public:
  bool isKindOf(AcGe::EntityId entType) const override;

  // The parameter range; unbounded kinds report unbounded ends.
  virtual void getInterval(AcGeInterval& intrvl) const = 0;
  void getInterval(AcGeInterval& intrvl, AcGePoint2d& start, AcGePoint2d& end) const;

  // The point at param, and with numDeriv > 0 the first numDeriv derivatives
  // with respect to the parameter (derivArray is emptied first). Parameters
  // outside the interval extrapolate the curve's formula (segments extend,
  // arcs continue round their circle, NURBS continue their end span).
  virtual AcGePoint2d evalPoint(double param) const = 0;
  virtual AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const = 0;

  // The parameter of the curve point nearest to pnt (on the bounded curve).
  virtual double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;

  // The point of the curve (within its interval) nearest to pnt. When
  // several points are equally near (pnt at a circle's centre), the one with
  // the lowest parameter is returned.
  virtual AcGePoint2d closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  void getClosestPointTo(const AcGePoint2d& pnt, AcGePointOnCurve2d& pntOnCrv,
                         const AcGeTol& tol = AcGeContext::gTol) const;
  // Host extension: the parameter of closestPointTo.
  virtual double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  double distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;

  // pnt lies within tol.equalPoint() of the curve; the second form also
  // reports the parameter of the nearest curve point.
  bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
  // param lies within the parameter interval.
  bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;

  // The ends of a bounded curve; false (point unchanged) for an open end.
  bool hasStartPoint(AcGePoint2d& startPnt) const;
  bool hasEndPoint(AcGePoint2d& endPnt) const;
  // Bounded, with start and end points equal within tol.equalPoint().
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
  // Arc length between two parameters (the order does not matter); tol is
  // the relative accuracy of the numeric kinds.
  virtual double length(double fromParam, double toParam, double tol = 1e-12) const;
  // The parameter at arc length len from datumParam, forwards or backwards.
  // A length beyond a bounded end gives that end's parameter.
  virtual double paramAtLength(double datumParam, double len, bool posParamDir = true,
                               double tol = 1e-12) const;

  // The signed area enclosed by the curve from startParam to endParam and the
  // chord from its end back to its start (Green's theorem): positive when
  // that loop runs counter-clockwise. false for an unbounded range or a
  // degenerate curve (value is then 0). A closed curve over its whole
  // interval gives its enclosed area.
  virtual bool area(double startParam, double endParam, double& value,
                    const AcGeTol& tol = AcGeContext::gTol) const;

  // numSample points evenly spaced in parameter over the bounded interval
  // (both ends included; at least 2). pointArray is emptied first; an
  // unbounded curve gives none.
  void getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const;
  // The extents of the bounded curve (empty for unbounded kinds).
  virtual AcGeExtents2d boundBlock() const;

  // Reverses the direction of parametrisation, keeping the point set.
  virtual AcGeCurve2d& reverseParam() = 0;

  // Host extension: every intersection with other (both curves as they are,
  // bounded or not), ordered along this curve, coincident points merged.
  // Overlapping pieces contribute their end points. See AcGeCurveCurveInt2d.
  bool intersectWith(const AcGeCurve2d& other, AcGePoint2dArray& points,
                     const AcGeTol& tol = AcGeContext::gTol) const;

  AcGeCurve2d* copyCurve() const { return static_cast<AcGeCurve2d*>(copy()); }

 protected:
  AcGeCurve2d() = default;
  AcGeCurve2d(const AcGeCurve2d&) = default;
  AcGeCurve2d& operator=(const AcGeCurve2d&) = default;
};

// A point given by its curve and parameter. The curve is referenced, not
// owned: it must outlive the object while point() is used.
class VXHOST_API AcGePointOnCurve2d {
 public:
  AcGePointOnCurve2d() = default;
  AcGePointOnCurve2d(const AcGeCurve2d& crv, double param = 0.0) : curve_(&crv), param_(param) {}

  const AcGeCurve2d* curve() const { return curve_; }
  double parameter() const { return param_; }
  // The point at the parameter; the origin when no curve is set.
  AcGePoint2d point() const { return curve_ ? curve_->evalPoint(param_) : AcGePoint2d::kOrigin; }
  AcGePoint2d point(double param) {
    param_ = param;
    return point();
  }
  AcGePointOnCurve2d& setCurve(const AcGeCurve2d& crv) {
    curve_ = &crv;
    return *this;
  }
  AcGePointOnCurve2d& setParameter(double param) {
    param_ = param;
    return *this;
  }

 private:
  const AcGeCurve2d* curve_ = nullptr;
  double param_ = 0.0;
};
