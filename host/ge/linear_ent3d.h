// Straight 3D curves: AcGeLine3d (unbounded), AcGeLineSeg3d (over [0, 1])
// and AcGeRay3d (over [0, inf)), with their base AcGeLinearEnt3d.
// point(t) = pointOnLine() + t * the defining vector (for a segment
// end - start). A zero defining vector makes the entity a point.
#pragma once

#include "base/export.h"
#include "curve3d.h"

class AcGeLine3d;

// Both the position and the parameter scale depend on the length of dir_: with dir_ = (3, 4, 0),
// parameter 1 lies 5 units from point_. The constructors are protected, so objects are made
// through the line, segment and ray classes, which add the parameter range.
class VXHOST_API AcGeLinearEnt3d : public AcGeCurve3d {
 public:
  bool isKindOf(AcGe::EntityId entType) const override;

  // The crossing of two coplanar, non-parallel entities within both bounds.
  bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPnt,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  // The crossing with a plane within the entity's bounds; false when parallel.
  bool intersectWith(const AcGePlane& plane, AcGePoint3d& intPnt,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  using AcGeCurve3d::intersectWith;
  bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
  void getLine(AcGeLine3d& line) const;

  // For a segment this is the start, so it changes when reverseParam() swaps the ends.
  AcGePoint3d pointOnLine() const { return point_; }
  AcGeVector3d direction() const;               // unit; zero for a degenerate entity
  AcGeVector3d vector() const { return dir_; }  // host extension

  // The parameter is not clamped to the interval: on a segment, param 2 gives a point one full
  // length beyond the end.
  AcGePoint3d evalPoint(double param) const override { return point_ + dir_ * param; }
  AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
  double closestParamTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = 1e-12) const override;
  using AcGeCurve3d::length;
  bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

 protected:
  AcGeLinearEnt3d() : dir_(1.0, 0.0, 0.0) {}
  // v is stored as given. Scaling it to unit length here would move a segment's end, because
  // endPoint() is point_ + dir_.
  AcGeLinearEnt3d(const AcGePoint3d& p, const AcGeVector3d& v) : point_(p), dir_(v) {}
  double clampParam(double t) const;

  AcGePoint3d point_;
  AcGeVector3d dir_;
};

class VXHOST_API AcGeLine3d : public AcGeLinearEnt3d {
 public:
  AcGeLine3d() = default;
  AcGeLine3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
  // The difference puts parameter 0 at pnt1 and parameter 1 at pnt2: (1, 0, 0) and (4, 0, 0) give
  // dir_ = (3, 0, 0).
  AcGeLine3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) : AcGeLinearEnt3d(pnt1, pnt2 - pnt1) {}
  static const AcGeLine3d kXAxis;
  static const AcGeLine3d kYAxis;
  static const AcGeLine3d kZAxis;
  AcGeLine3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }
  AcGeLine3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2) {
    point_ = p1;
    dir_ = p2 - p1;
    return *this;
  }
  AcGe::EntityId type() const override { return AcGe::kLine3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  // Allocates a new object with its own point and vector; the caller must delete it.
  AcGeEntity3d* copy() const override { return new AcGeLine3d(*this); }
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(); }
  // point_ stays where it is, so what was at parameter t is now at -t.
  AcGeCurve3d& reverseParam() override {
    dir_ = -dir_;
    return *this;
  }
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;
};

class VXHOST_API AcGeLineSeg3d : public AcGeLinearEnt3d {
 public:
  AcGeLineSeg3d() = default;
  // Only the start and the difference are kept; endPoint() adds them again and can differ from p2
  // by rounding.
  AcGeLineSeg3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
  AcGeLineSeg3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
  AcGeLineSeg3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2) {
    point_ = p1;
    dir_ = p2 - p1;
    return *this;
  }
  // The type of the second argument picks the overload: a point is the end itself, a vector is the
  // offset from the start.
  AcGeLineSeg3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }
  AcGePoint3d startPoint() const { return point_; }
  AcGePoint3d endPoint() const { return point_ + dir_; }
  AcGePoint3d midPoint() const { return point_ + dir_ * 0.5; }
  // This overload hides the inherited ones of the same name, so the using-declaration below is
  // needed to keep length(fromParam, toParam) callable on a segment.
  double length() const { return dir_.length(); }
  using AcGeLinearEnt3d::length;
  AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity3d* copy() const override { return new AcGeLineSeg3d(*this); }
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(0.0, 1.0); }
  // point_ must move to the old end before dir_ is negated, or it would step away from the
  // segment. Start (1, 0, 0) with dir_ (3, 0, 0) becomes start (4, 0, 0) with dir_ (-3, 0, 0),
  // ending at (1, 0, 0); parameter t becomes 1 - t.
  AcGeCurve3d& reverseParam() override {
    point_ = point_ + dir_;
    dir_ = -dir_;
    return *this;
  }
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;
};

class VXHOST_API AcGeRay3d : public AcGeLinearEnt3d {
 public:
  AcGeRay3d() = default;
  AcGeRay3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
  // p2 only fixes the direction and the scale: it lies at parameter 1, and the ray runs on past
  // it.
  AcGeRay3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
  AcGeRay3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec) {
    point_ = pnt;
    dir_ = vec;
    return *this;
  }
  AcGeRay3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2) {
    point_ = p1;
    dir_ = p2 - p1;
    return *this;
  }
  AcGe::EntityId type() const override { return AcGe::kRay3d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity3d* copy() const override { return new AcGeRay3d(*this); }
  // Bounded below at 0 and open above.
  void getInterval(AcGeInterval& intrvl) const override { intrvl = AcGeInterval(true, 0.0); }
  AcGeCurve3d& reverseParam() override { return *this; }  // a ray cannot run backwards
  AcGeCurve2d* convertTo2d(const AcGePlane& plane) const override;
};
