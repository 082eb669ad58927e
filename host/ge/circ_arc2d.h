// AcGeCircArc2d: a circle or circular arc in the plane.
//
// The arc is centre, radius, a reference vector (unit) and the angles
// startAng <= endAng (endAng - startAng at most 2 pi), measured from the
// reference vector counter-clockwise, or clockwise when isClockWise(). The
// parameter is that angle: point(t) = centre + radius * (cos t * ref +
// sin t * ref') with ref' the reference turned a quarter turn in the arc's
// direction. A full circle runs over [0, 2 pi].
//
// Construction from start, end and a value (bulge constructor and set):
// with the bulge flag set the value is the signed sagitta (the greatest
// distance between arc and chord), clear it is the bulge, the tangent of a
// quarter of the included angle; a positive value gives a counter-clockwise
// arc. Such arcs take the x axis as reference, so startAng() is the
// direction angle of the start point seen from the centre (measured in the
// arc's sense) and endAng() = startAng() + included angle.
//
// Degenerate input: a zero value, equal start and end points, three
// collinear points or non-finite input give a degenerate arc of radius 0
// centred at the first point, with both angles 0 (isDegenerate() true). A
// negative or NaN radius is stored as 0. Angles are put in order: if end <
// start, end is raised by whole turns; an included angle above 2 pi is
// reduced to a full turn.
#pragma once

#include "base/export.h"
#include "curve2d.h"
#include "linear_ent2d.h"

class VXHOST_API AcGeCircArc2d : public AcGeCurve2d {
 public:
  AcGeCircArc2d();  // the unit circle
  AcGeCircArc2d(const AcGePoint2d& cent, double radius);
  AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
  // The arc from startPoint through point to endPoint.
  AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& point, const AcGePoint2d& endPoint);
  AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                bool bulgeFlag = true);

  AcGeCircArc2d& set(const AcGePoint2d& cent, double radius);
  AcGeCircArc2d& set(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                     const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
  AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& point, const AcGePoint2d& endPoint);
  AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                     bool bulgeFlag = true);

  AcGePoint2d center() const { return center_; }
  double radius() const { return radius_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  bool isClockWise() const { return cw_; }
  AcGeVector2d refVec() const { return ref_; }
  AcGePoint2d startPoint() const { return evalPoint(startAng_); }
  AcGePoint2d endPoint() const { return evalPoint(endAng_); }
  bool isDegenerate() const { return !(radius_ > 0.0); }
  // Host extension: the bulge of the arc, tan(included angle / 4), negative
  // for a clockwise arc.
  double bulge() const;

  AcGeCircArc2d& setCenter(const AcGePoint2d& cent) {
    center_ = cent;
    return *this;
  }
  // Keeps centre and angles.
  AcGeCircArc2d& setRadius(double radius);
  AcGeCircArc2d& setAngles(double startAng, double endAng);
  AcGeCircArc2d& setRefVec(const AcGeVector2d& vec);
  AcGeCircArc2d& setToComplement();  // the rest of the circle, same sense
  AcGeCircArc2d& setClockWise(bool cw) {
    cw_ = cw;
    return *this;
  }  // host extension

  // pnt lies strictly inside the full circle (by more than tol).
  bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  // The tangent line at pnt (which must be on the arc); false otherwise.
  bool tangent(const AcGePoint2d& pnt, AcGeLine2d& line, const AcGeTol& tol = AcGeContext::gTol) const;

  // Intersections within the bounds of both entities: intn is 0, 1 (a
  // tangency counts once) or 2, the points in order along the line (along
  // this arc for two arcs). Coincident circles give false with intn 0.
  bool intersectWith(const AcGeLinearEnt2d& line, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersectWith(const AcGeCircArc2d& arc, int& intn, AcGePoint2d& p1, AcGePoint2d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  using AcGeCurve2d::intersectWith;

  // Host extension: the parameter of the circle point in direction pnt -
  // center, placed in [startAng, startAng + 2 pi).
  double angleParamOf(const AcGePoint2d& pnt) const;
  // Host extension: whether param (reduced by whole turns) lies on the arc,
  // with an angular tolerance.
  bool containsAngle(double param, double angTol) const;

  AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeCircArc2d(*this); }
  // Similarities keep the arc exact; other affine maps move the centre and
  // scale the radius by the square root of |det| (use an elliptic arc to keep
  // the exact image).
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(startAng_, endAng_); }
  AcGePoint2d evalPoint(double param) const override;
  AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
  double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = 1e-12) const override;
  using AcGeCurve2d::length;
  double paramAtLength(double datumParam, double len, bool posParamDir = true,
                       double tol = 1e-12) const override;
  bool area(double startParam, double endParam, double& value,
            const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeExtents2d boundBlock() const override;
  AcGeCurve2d& reverseParam() override;

 private:
  void makeDegenerate(const AcGePoint2d& at);
  double refAngle() const { return ref_.angle(); }

  AcGePoint2d center_;
  double radius_ = 1.0;
  double startAng_ = 0.0;
  double endAng_ = 6.283185307179586;
  AcGeVector2d ref_{1.0, 0.0};
  bool cw_ = false;
};
