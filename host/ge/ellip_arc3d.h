// AcGeEllipArc3d: an ellipse or elliptic arc in space.
//
// point(t) = centre + majorRadius * cos t * majorAxis + minorRadius * sin t *
// minorAxis, the axes unit and perpendicular; the normal is majorAxis x
// minorAxis. Axes are normalised and the minor one made perpendicular to the
// major one (a parallel or zero minor axis is replaced by the arbitrary-axis
// perpendicular of the major one); negative or NaN radii are stored as 0.
#pragma once

#include <cmath>

#include "base/export.h"
#include "circ_arc3d.h"
#include "curve3d.h"

class VXHOST_API AcGeEllipArc3d : public AcGeCurve3d {
 public:
  AcGeEllipArc3d();  // the unit circle in the XY plane
  AcGeEllipArc3d(const AcGePoint3d& cent, const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle = 0.0,
                 double endAngle = 6.283185307179586);
  explicit AcGeEllipArc3d(const AcGeCircArc3d& arc);

  AcGeEllipArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle = 0.0,
                      double endAngle = 6.283185307179586);

  AcGePoint3d center() const { return center_; }
  AcGeVector3d majorAxis() const { return major_; }
  AcGeVector3d minorAxis() const { return minor_; }
  AcGeVector3d normal() const { return major_.crossProduct(minor_); }
  double majorRadius() const { return a_; }
  double minorRadius() const { return b_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  AcGePoint3d startPoint() const { return evalPoint(startAng_); }
  AcGePoint3d endPoint() const { return evalPoint(endAng_); }
  AcGePlane getPlane() const { return AcGePlane(center_, major_, minor_); }
  bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const {
    return std::fabs(a_ - b_) <= tol.equalPoint();
  }

  AcGeEllipArc3d& setCenter(const AcGePoint3d& cent) {
    center_ = cent;
    return *this;
  }
  AcGeEllipArc3d& setAxes(const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis);
  AcGeEllipArc3d& setMajorRadius(double rad);
  AcGeEllipArc3d& setMinorRadius(double rad);
  AcGeEllipArc3d& setAngles(double startAngle, double endAngle);

  AcGe::EntityId type() const override { return AcGe::kEllipArc3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity3d* copy() const override { return new AcGeEllipArc3d(*this); }
  // Exact for every affine map that keeps the ellipse non-degenerate.
  AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(startAng_, endAng_); }
  AcGePoint3d evalPoint(double param) const override;
  AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeCurve3d& reverseParam() override;
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;

 private:
  AcGePoint3d center_;
  AcGeVector3d major_{1.0, 0.0, 0.0};
  AcGeVector3d minor_{0.0, 1.0, 0.0};
  double a_ = 1.0;
  double b_ = 1.0;
  double startAng_ = 0.0;
  double endAng_ = 6.283185307179586;
};
