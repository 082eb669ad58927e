// Straight 2D curves: the unbounded line AcGeLine2d, the segment
// AcGeLineSeg2d and the ray AcGeRay2d, with their base AcGeLinearEnt2d.
//
// Parametrisation: point(t) = pointOnLine() + t * (the defining vector), the
// vector as given (for a segment, end - start, so a segment runs over
// [0, 1]); a line runs over (-inf, inf), a ray over [0, inf).
//
// Degenerate input: a zero defining vector (a zero-length segment, a line
// through two equal points) makes the entity a single point: it lies on
// itself, is its own closest point, and intersects what passes through it;
// direction() is then the zero vector. Non-finite coordinates give NaN
// results and no intersections.
#pragma once

#include "base/export.h"
#include "curve2d.h"

class AcGeLine2d;

class VXHOST_API AcGeLinearEnt2d : public AcGeCurve2d {
 public:
  bool isKindOf(AcGe::EntityId entType) const override;

  // The intersection of the two entities (each within its own bounds);
  // false for parallel or coincident entities and when the crossing of the
  // supporting lines lies outside either entity.
  bool intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  using AcGeCurve2d::intersectWith;
  // The common part of two collinear entities as a new entity (segment, ray
  // or line) owned by the caller; false (overlap null) when they are not
  // collinear or do not share a piece of positive length.
  bool overlap(const AcGeLinearEnt2d& line, AcGeLinearEnt2d*& overlap,
               const AcGeTol& tol = AcGeContext::gTol) const;
  bool isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  // Parallel, and each supporting line passes through the other's point.
  bool isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  // The line through pnt perpendicular to this one.
  void getPerpLine(const AcGePoint2d& pnt, AcGeLine2d& perpLine) const;
  // The unbounded supporting line.
  void getLine(AcGeLine2d& line) const;

  AcGePoint2d pointOnLine() const { return point_; }
  // Unit direction (the zero vector for a degenerate entity).
  AcGeVector2d direction() const;

  AcGePoint2d evalPoint(double param) const override;
  AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
  double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = 1e-12) const override;
  using AcGeCurve2d::length;
  double paramAtLength(double datumParam, double len, bool posParamDir = true,
                       double tol = 1e-12) const override;
  bool area(double startParam, double endParam, double& value,
            const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;

  // Host extension: the defining vector (not normalised).
  AcGeVector2d vector() const { return dir_; }

 protected:
  AcGeLinearEnt2d() : dir_(1.0, 0.0) {}
  AcGeLinearEnt2d(const AcGePoint2d& p, const AcGeVector2d& v) : point_(p), dir_(v) {}
  double clampParam(double t) const;

  AcGePoint2d point_;
  AcGeVector2d dir_;
};

class VXHOST_API AcGeLine2d : public AcGeLinearEnt2d {
 public:
  AcGeLine2d() = default;  // the x axis
  AcGeLine2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
  AcGeLine2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}

  static const AcGeLine2d kXAxis;
  static const AcGeLine2d kYAxis;

  AcGeLine2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }
  AcGeLine2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) {
    point_ = pnt1;
    dir_ = pnt2 - pnt1;
    return *this;
  }

  AcGe::EntityId type() const override { return AcGe::kLine2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeLine2d(*this); }
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(); }
  AcGeCurve2d& reverseParam() override {
    dir_ = -dir_;
    return *this;
  }
};

class VXHOST_API AcGeLineSeg2d : public AcGeLinearEnt2d {
 public:
  AcGeLineSeg2d() = default;  // (0, 0) to (1, 0)
  AcGeLineSeg2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}
  // From pnt to pnt + vec.
  AcGeLineSeg2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}

  AcGeLineSeg2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) {
    point_ = pnt1;
    dir_ = pnt2 - pnt1;
    return *this;
  }
  AcGeLineSeg2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }

  AcGePoint2d startPoint() const { return point_; }
  AcGePoint2d endPoint() const { return point_ + dir_; }
  AcGePoint2d midPoint() const { return point_ + dir_ * 0.5; }
  // The point (1 - blendCoeff) * start + blendCoeff * end.
  AcGePoint2d baryComb(double blendCoeff) const { return point_ + dir_ * blendCoeff; }
  // Length of the whole segment.
  double length() const { return dir_.length(); }
  using AcGeLinearEnt2d::length;
  // The perpendicular bisector (a degenerate segment gives a degenerate line).
  void getBisector(AcGeLine2d& line) const;

  AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeLineSeg2d(*this); }
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(0.0, 1.0); }
  AcGeCurve2d& reverseParam() override {
    point_ = point_ + dir_;
    dir_ = -dir_;
    return *this;
  }
};

class VXHOST_API AcGeRay2d : public AcGeLinearEnt2d {
 public:
  AcGeRay2d() = default;  // from the origin along the x axis
  AcGeRay2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
  // From pnt1 through pnt2.
  AcGeRay2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) : AcGeLinearEnt2d(pnt1, pnt2 - pnt1) {}

  AcGeRay2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }
  AcGeRay2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) {
    point_ = pnt1;
    dir_ = pnt2 - pnt1;
    return *this;
  }

  AcGe::EntityId type() const override { return AcGe::kRay2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeRay2d(*this); }
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(true, 0.0); }
  // A ray cannot run the other way over the same points: left unchanged.
  AcGeCurve2d& reverseParam() override { return *this; }
};
