// AcGeVector2d: a displacement in the plane.
//
// Comparisons take a tolerance (AcGeContext::gTol by default):
// - isEqualTo: |this - v| <= tol.equalVector().
// - isZeroLength: length() <= tol.equalVector().
// - isParallelTo / isCodirectionalTo / isPerpendicularTo compare unit
//   directions: the sine (cosine) of the angle between them must not exceed
//   tol.equalVector(). A zero-length vector is parallel, codirectional or
//   perpendicular to nothing (the tests answer false).
// NaN components make every comparison false and lengths NaN.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "ge_tol.h"

class AcGeMatrix2d;

class VXHOST_API AcGeVector2d {
 public:
  constexpr AcGeVector2d() : x(0.0), y(0.0) {}
  constexpr AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  static const AcGeVector2d kIdentity;  // (0, 0): the additive identity
  static const AcGeVector2d kXAxis;
  static const AcGeVector2d kYAxis;

  AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
  AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
  AcGeVector2d operator-() const { return {-x, -y}; }
  AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
  AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
  AcGeVector2d& operator+=(const AcGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  AcGeVector2d& operator-=(const AcGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  AcGeVector2d& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  AcGeVector2d& operator/=(double s) {
    x /= s;
    y /= s;
    return *this;
  }
  double operator[](unsigned int i) const { return i == 0 ? x : y; }
  double& operator[](unsigned int i) { return i == 0 ? x : y; }

  AcGeVector2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  AcGeVector2d& negate() {
    x = -x;
    y = -y;
    return *this;
  }
  AcGeVector2d& transformBy(const AcGeMatrix2d& m);  // ignores the translation
  // Counter-clockwise rotation by angle radians.
  AcGeVector2d& rotateBy(double angle);
  AcGeVector2d& mirror(const AcGeVector2d& line);

  // Direction angle measured counter-clockwise from the x axis, in [0, 2 pi);
  // 0 for the zero vector.
  double angle() const;
  // Unsigned angle between the two directions, in [0, pi]; 0 if either is zero.
  double angleTo(const AcGeVector2d& v) const;

  double length() const;
  double lengthSqrd() const { return x * x + y * y; }
  double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
  // z component of the 3D cross product (this, 0) x (v, 0): positive when v
  // lies counter-clockwise of this.
  double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
  // The vector turned a quarter turn counter-clockwise: (-y, x).
  AcGeVector2d perpVector() const { return {-y, x}; }

  // Unit vector of the same direction; a vector with isZeroLength(tol) is
  // returned unchanged.
  AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);

  bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }

  double x, y;
};

inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

using AcGeVector2dArray = AcArray<AcGeVector2d>;
