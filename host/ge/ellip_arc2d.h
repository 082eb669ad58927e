// AcGeEllipArc2d: an ellipse or elliptic arc in the plane.
//
// The arc is a centre, a unit major axis, a unit minor axis perpendicular to
// it (on either side: a minor axis clockwise of the major one makes a
// clockwise ellipse), the two radii and the angles startAng <= endAng. The
// parameter is the eccentric angle: point(t) = centre + majorRadius * cos t *
// majorAxis + minorRadius * sin t * minorAxis. A full ellipse runs over
// [0, 2 pi].
//
// Axes given to the constructor or set are normalised, and the minor axis is
// made perpendicular to the major one, keeping its side. Degenerate input:
// a zero major axis gives the x axis; a minor axis parallel to the major one
// gives the counter-clockwise perpendicular; negative or NaN radii are stored
// as 0. A radius of 0 makes the arc a segment (or a point) traversed by the
// same formula; it still evaluates, measures and intersects as that point
// set. Angles are put in order as for AcGeCircArc2d.
#pragma once

#include "base/export.h"
#include "circ_arc2d.h"
#include "curve2d.h"
#include "linear_ent2d.h"

class VXHOST_API AcGeEllipArc2d : public AcGeCurve2d {
 public:
  AcGeEllipArc2d();  // the unit circle
  AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle = 0.0,
                 double endAngle = 6.283185307179586);
  explicit AcGeEllipArc2d(const AcGeCircArc2d& arc);

  AcGeEllipArc2d& set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle = 0.0,
                      double endAngle = 6.283185307179586);
  AcGeEllipArc2d& set(const AcGeCircArc2d& arc);

  AcGePoint2d center() const { return center_; }
  AcGeVector2d majorAxis() const { return major_; }
  AcGeVector2d minorAxis() const { return minor_; }
  double majorRadius() const { return a_; }
  double minorRadius() const { return b_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  AcGePoint2d startPoint() const { return evalPoint(startAng_); }
  AcGePoint2d endPoint() const { return evalPoint(endAng_); }
  bool isClockWise() const { return major_.crossProduct(minor_) < 0.0; }
  bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const;
  // pnt lies strictly inside the full ellipse.
  bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;

  AcGeEllipArc2d& setCenter(const AcGePoint2d& cent) {
    center_ = cent;
    return *this;
  }
  AcGeEllipArc2d& setMajorRadius(double rad);
  AcGeEllipArc2d& setMinorRadius(double rad);
  AcGeEllipArc2d& setAxes(const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis);
  AcGeEllipArc2d& setAngles(double startAngle, double endAngle);

  // Intersections within the bounds of both entities (closed form): intn is
  // 0, 1 (tangency) or 2, in order along the line.
  bool intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  using AcGeCurve2d::intersectWith;

  // Host extension: the eccentric angle of pnt (after the affine map onto the
  // unit circle) placed in [startAng, startAng + 2 pi).
  double angleParamOf(const AcGePoint2d& pnt) const;
  bool containsAngle(double param, double angTol) const;

  AcGe::EntityId type() const override { return AcGe::kEllipArc2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeEllipArc2d(*this); }
  // Exact for every affine map (the image's axes are recomputed).
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(startAng_, endAng_); }
  AcGePoint2d evalPoint(double param) const override;
  AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
  double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  bool area(double startParam, double endParam, double& value,
            const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeExtents2d boundBlock() const override;
  AcGeCurve2d& reverseParam() override;

 private:
  AcGePoint2d center_;
  AcGeVector2d major_{1.0, 0.0};
  AcGeVector2d minor_{0.0, 1.0};
  double a_ = 1.0;
  double b_ = 1.0;
  double startAng_ = 0.0;
  double endAng_ = 6.283185307179586;
};
