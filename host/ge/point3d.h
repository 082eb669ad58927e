// AcGePoint3d: a position in space.
//
// isEqualTo / == compare the distance with tol.equalPoint() (== uses
// AcGeContext::gTol). A NaN coordinate makes every comparison false.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "ge_tol.h"
#include "point2d.h"
#include "vector3d.h"

class AcGeMatrix3d;
class AcGePlane;

class VXHOST_API AcGePoint3d {
 public:
  constexpr AcGePoint3d() : x(0.0), y(0.0), z(0.0) {}
  constexpr AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  // The point of the plane with 2D coordinates (u, v) in the plane's system.
  AcGePoint3d(const AcGePlane& plane, const AcGePoint2d& pnt);

  static const AcGePoint3d kOrigin;

  AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  AcGePoint3d& operator+=(const AcGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  AcGePoint3d& operator-=(const AcGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  AcGePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
  AcGePoint3d operator/(double s) const { return {x / s, y / s, z / s}; }
  AcGePoint3d& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }

  AcGePoint3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  AcGeVector3d asVector() const { return {x, y, z}; }
  AcGePoint2d convert2d() const { return {x, y}; }  // drops z
  // The point's 2D coordinates in the plane's system (after orthogonal
  // projection onto the plane).
  AcGePoint2d convert2d(const AcGePlane& plane) const;
  AcGePoint3d& transformBy(const AcGeMatrix3d& m);
  AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& center = kOrigin);
  AcGePoint3d& scaleBy(double factor, const AcGePoint3d& center = kOrigin);
  AcGePoint3d& mirror(const AcGePlane& plane);
  // Orthogonal projection onto the plane.
  AcGePoint3d orthoProject(const AcGePlane& plane) const;
  // Projection onto the plane along dir; a dir parallel to the plane gives the
  // point unchanged.
  AcGePoint3d project(const AcGePlane& plane, const AcGeVector3d& dir) const;

  double distanceTo(const AcGePoint3d& p) const;
  bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
  bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }

  double x, y, z;
};

inline AcGePoint3d operator*(double s, const AcGePoint3d& p) { return p * s; }

using AcGePoint3dArray = AcArray<AcGePoint3d>;
