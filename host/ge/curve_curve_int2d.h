// AcGeCurveCurveInt2d: the intersections of two 2D curves.
//
// Computed once, when the curves are given (constructor or set); the curves
// are only read then, and curve1()/curve2() hand back the given pointers.
// Each curve is taken as it is: a segment or arc is bounded, a line
// unbounded (build an AcGeLine2d or a full circle to intersect extensions).
//
// Lines and circles are intersected in closed form; elliptic arcs and NURBS
// numerically (dense subdivision of the parameter range, then Newton), to
// about 1e-10. A point where the curves touch (their distance is within
// tol.equalPoint() at a local minimum) is reported once, as tangential.
// Between lines, circles and ellipses that tolerance grows, far from the
// origin, to the rounding the operands' coordinates carry (16 units in the
// last place of the largest of them, 3.6e-8 at 1e7), so that a tangency
// built in floating point at survey coordinates stays one point.
// Points are ordered by their parameter on curve1; points closer than
// tol.equalPoint() are merged. Collinear segments and coincident arcs give
// overlaps (getOverlapRanges), not points; their end points are not repeated
// as intersection points.
#pragma once

#include <vector>

#include "base/export.h"
#include "curve2d.h"
#include "entity2d.h"
#include "interval.h"

class VXHOST_API AcGeCurveCurveInt2d : public AcGeEntity2d {
 public:
  AcGeCurveCurveInt2d() = default;
  AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                      const AcGeTol& tol = AcGeContext::gTol);

  AcGeCurveCurveInt2d& set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                           const AcGeTol& tol = AcGeContext::gTol);

  const AcGeCurve2d* curve1() const { return c1_; }
  const AcGeCurve2d* curve2() const { return c2_; }
  AcGeTol tolerance() const { return tol_; }

  int numIntPoints() const { return static_cast<int>(points_.size()); }
  // i in [0, numIntPoints()); out-of-range indices give the origin / 0.
  AcGePoint2d intPoint(int intNum) const;
  void getIntParams(int intNum, double& param1, double& param2) const;
  // Host extension: whether the curves touch rather than cross there.
  bool isTangential(int intNum) const;
  void getIntConfigs(int intNum, AcGe::AcGeXConfig& config1wrt2, AcGe::AcGeXConfig& config2wrt1) const;

  int overlapCount() const { return static_cast<int>(overlaps_.size()); }
  void getOverlapRanges(int overlapNum, AcGeInterval& range1, AcGeInterval& range2) const;

  AcGe::EntityId type() const override { return AcGe::kCurveCurveInt2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeCurveCurveInt2d(*this); }
  // Moves the stored points; the parameters are left as they are.
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;

 private:
  struct Point {
    AcGePoint2d p;
    double t1, t2;
    bool tangent;
    double cross;  // sign of tangent1 x tangent2 at the point
  };
  struct Range {
    double a1, b1, a2, b2;
  };
  const AcGeCurve2d* c1_ = nullptr;
  const AcGeCurve2d* c2_ = nullptr;
  AcGeTol tol_;
  std::vector<Point> points_;
  std::vector<Range> overlaps_;
};
