// AcGeVector3d: a displacement in space.
//
// Comparisons take a tolerance (AcGeContext::gTol by default), as for
// AcGeVector2d: isEqualTo compares |this - v| with tol.equalVector();
// isParallelTo / isCodirectionalTo / isPerpendicularTo compare the sine
// (cosine) of the angle with tol.equalVector(); a zero-length vector is
// parallel, codirectional or perpendicular to nothing. NaN components make
// every comparison false.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "ge_tol.h"
#include "vector2d.h"

class AcGeMatrix3d;
class AcGePlane;

class VXHOST_API AcGeVector3d {
 public:
  constexpr AcGeVector3d() : x(0.0), y(0.0), z(0.0) {}
  constexpr AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  // The vector of the plane's 2D coordinates (u, v) in space.
  AcGeVector3d(const AcGePlane& plane, const AcGeVector2d& v);

  static const AcGeVector3d kIdentity;  // (0, 0, 0)
  static const AcGeVector3d kXAxis;
  static const AcGeVector3d kYAxis;
  static const AcGeVector3d kZAxis;

  AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  AcGeVector3d operator-() const { return {-x, -y, -z}; }
  AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  AcGeVector3d& operator+=(const AcGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  AcGeVector3d& operator-=(const AcGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  AcGeVector3d& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  AcGeVector3d& operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }

  AcGeVector3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  AcGeVector3d& negate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }
  // Applies the linear part of m (the translation does not move vectors).
  AcGeVector3d& transformBy(const AcGeMatrix3d& m);
  // Right-handed rotation by angle radians about axis; a zero axis leaves the
  // vector unchanged.
  AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
  // Reflection in the plane through the origin with the given normal.
  AcGeVector3d& mirror(const AcGeVector3d& normalToPlane);
  // Drops z.
  AcGeVector2d convert2d() const { return {x, y}; }

  // Unsigned angle to v in [0, pi]; 0 if either vector is zero.
  double angleTo(const AcGeVector3d& v) const;
  // Angle from this to v counter-clockwise seen from the tip of reference
  // (right hand about reference), in [0, 2 pi).
  double angleTo(const AcGeVector3d& v, const AcGeVector3d& reference) const;
  // Angle of the projection onto the plane, counter-clockwise about the
  // plane's normal from its u axis, in [0, 2 pi).
  double angleOnPlane(const AcGePlane& plane) const;

  double length() const;
  double lengthSqrd() const { return x * x + y * y + z * z; }
  double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  AcGeVector3d crossProduct(const AcGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  // A unit vector perpendicular to this one, chosen by the arbitrary-axis rule
  // (the x axis of the object coordinate system with this normal); the zero
  // vector gives the zero vector.
  AcGeVector3d perpVector() const;

  AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);

  bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
  bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }

  double x, y, z;
};

inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

using AcGeVector3dArray = AcArray<AcGeVector3d>;
