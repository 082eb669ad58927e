// AcGeCircArc3d: a circle or circular arc in space.
//
// Centre, unit normal, unit reference vector perpendicular to the normal,
// radius and angles startAng <= endAng measured counter-clockwise about the
// normal from the reference vector: point(t) = centre + radius * (cos t *
// ref + sin t * (normal x ref)).
//
// Degenerate input: a zero normal gives the z axis; a reference vector
// parallel to the normal (or zero) is replaced by the arbitrary-axis x axis
// of the normal; a negative or NaN radius is stored as 0; three collinear
// points give a radius-0 arc at the first point. Angles are ordered as for
// AcGeCircArc2d.
#pragma once

#include "base/export.h"
#include "curve3d.h"

class VXHOST_API AcGeCircArc3d : public AcGeCurve3d {
 public:
  AcGeCircArc3d();  // the unit circle in the XY plane
  AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
  AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec, double radius,
                double startAngle, double endAngle);
  // The arc from startPoint through pnt to endPoint.
  AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint);

  AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
  AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                     double radius, double startAngle, double endAngle);
  AcGeCircArc3d& set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt, const AcGePoint3d& endPoint);

  AcGePoint3d center() const { return center_; }
  AcGeVector3d normal() const { return normal_; }
  AcGeVector3d refVec() const { return ref_; }
  double radius() const { return radius_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  AcGePoint3d startPoint() const { return evalPoint(startAng_); }
  AcGePoint3d endPoint() const { return evalPoint(endAng_); }
  AcGePlane getPlane() const { return AcGePlane(center_, ref_, normal_.crossProduct(ref_)); }

  AcGeCircArc3d& setCenter(const AcGePoint3d& cent) {
    center_ = cent;
    return *this;
  }
  AcGeCircArc3d& setRadius(double radius);  // keeps centre and angles
  AcGeCircArc3d& setAngles(double startAngle, double endAngle);
  AcGeCircArc3d& setAxes(const AcGeVector3d& nrm, const AcGeVector3d& refVec);

  AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity3d* copy() const override { return new AcGeCircArc3d(*this); }
  // Similarities keep the arc exact; other maps scale the radius by the
  // cube root of |det| (project() gives the exact image as an ellipse).
  AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(startAng_, endAng_); }
  AcGePoint3d evalPoint(double param) const override;
  AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
  double closestParamTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = 1e-12) const override;
  using AcGeCurve3d::length;
  bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeCurve3d& reverseParam() override;
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;

 private:
  AcGePoint3d center_;
  AcGeVector3d normal_{0.0, 0.0, 1.0};
  AcGeVector3d ref_{1.0, 0.0, 0.0};
  double radius_ = 1.0;
  double startAng_ = 0.0;
  double endAng_ = 6.283185307179586;
};
