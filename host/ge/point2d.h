// AcGePoint2d: a position in the plane.
//
// isEqualTo / == compare the distance with tol.equalPoint() (== uses
// AcGeContext::gTol). A NaN coordinate makes every comparison false.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "ge_tol.h"
#include "vector2d.h"

class AcGeMatrix2d;

// Two bare doubles with no invariant between them, so callers may write x and y directly. The
// operators keep positions and displacements apart by type: point plus or minus vector is a point,
// and point minus point is a vector.
class VXHOST_API AcGePoint2d {
 public:
  constexpr AcGePoint2d() : x(0.0), y(0.0) {}
  constexpr AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const AcGePoint2d kOrigin;

  AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
  AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
  AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
  AcGePoint2d& operator+=(const AcGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  AcGePoint2d& operator-=(const AcGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  // Scaling about the origin.
  AcGePoint2d operator*(double s) const { return {x * s, y * s}; }
  AcGePoint2d operator/(double s) const { return {x / s, y / s}; }
  AcGePoint2d& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Index 0 is x; every other index, not just 1, selects y, without a range check.
  double operator[](unsigned int i) const { return i == 0 ? x : y; }
  double& operator[](unsigned int i) { return i == 0 ? x : y; }

  AcGePoint2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  AcGeVector2d asVector() const { return {x, y}; }
  AcGePoint2d& transformBy(const AcGeMatrix2d& m);
  AcGePoint2d& rotateBy(double angle, const AcGePoint2d& center = kOrigin);
  AcGePoint2d& scaleBy(double factor, const AcGePoint2d& center = kOrigin);
  AcGePoint2d& mirror(const AcGePoint2d& linePoint, const AcGeVector2d& lineDir);

  double distanceTo(const AcGePoint2d& p) const;
  // Closeness within a tolerance is not transitive: with equalPoint() at 0.1, points at x = 0,
  // 0.08 and 0.16 match as neighbours, but the outer two do not. That makes == unsuitable for hash
  // or sort keys.
  bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
  // True when a coordinate is NaN, so such a point differs even from itself.
  bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }

  double x, y;
};

inline AcGePoint2d operator*(double s, const AcGePoint2d& p) { return p * s; }

using AcGePoint2dArray = AcArray<AcGePoint2d>;
