// AcGePlane: an unbounded plane given by a point and a unit normal, with a
// 2D coordinate system (origin, uAxis, vAxis) in it.
//
// AcGePlane(origin, normal) takes the u axis by the arbitrary-axis rule for
// object coordinate systems (see AcGeMatrix3d::planeToWorld), v = normal x u.
// AcGePlane(origin, uAxis, vAxis) keeps uAxis (normalised) and makes v
// orthogonal to it in the plane of the two vectors.
// Degenerate input (zero normal, parallel or zero axes) gives the world XY
// plane through the given origin; isValid() tells whether the input was
// usable.
#pragma once

#include "base/export.h"
#include "ge_tol.h"
#include "ge_types.h"
#include "point2d.h"
#include "point3d.h"
#include "vector3d.h"

class AcGeLinearEnt3d;
class AcGeMatrix3d;

class VXHOST_API AcGePlane {
 public:
  constexpr AcGePlane() = default;  // the world XY plane
  AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal);
  AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);
  // The plane through three points, origin at p1, u axis towards p2.
  AcGePlane(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);
  // The plane a x + b y + c z + d = 0.
  AcGePlane(double a, double b, double c, double d);

  static const AcGePlane kXYPlane;
  static const AcGePlane kYZPlane;
  static const AcGePlane kZXPlane;

  AcGe::EntityId type() const { return AcGe::kPlane; }
  bool isKindOf(AcGe::EntityId id) const {
    return id == AcGe::kPlane || id == AcGe::kPlanarEnt || id == AcGe::kSurface || id == AcGe::kEntity3d;
  }
  bool isValid() const { return valid_; }

  AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);
  AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);

  AcGeVector3d normal() const { return normal_; }
  AcGePoint3d pointOnPlane() const { return origin_; }
  void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& uAxis, AcGeVector3d& vAxis) const {
    origin = origin_;
    uAxis = u_;
    vAxis = v_;
  }
  // Coefficients of a x + b y + c z + d = 0 with (a, b, c) the unit normal.
  void getCoefficients(double& a, double& b, double& c, double& d) const;

  // Unsigned distance; signedDistanceTo is positive on the normal's side.
  double distanceTo(const AcGePoint3d& p) const;
  double signedDistanceTo(const AcGePoint3d& p) const;
  AcGePoint3d closestPointTo(const AcGePoint3d& p) const;
  bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
  // Orthogonal projection of a point (same as closestPointTo), or along dir;
  // projecting along a direction parallel to the plane fails (false).
  AcGePoint3d project(const AcGePoint3d& p) const { return closestPointTo(p); }
  bool project(const AcGePoint3d& p, const AcGeVector3d& dir, AcGePoint3d& result,
               const AcGeTol& tol = AcGeContext::gTol) const;
  // The 2D coordinates of p's projection in the plane's system, and back.
  AcGePoint2d paramOf(const AcGePoint3d& p) const;
  AcGePoint3d evalPoint(const AcGePoint2d& uv) const;

  // The point where the line, ray or segment meets the plane; false when it
  // is parallel to the plane (including lying in it) or, for bounded kinds,
  // meets it outside its extent.
  bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& point,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  // The line common to both planes; false for parallel planes.
  bool intersectWith(const AcGePlane& other, AcGePoint3d& linePoint, AcGeVector3d& lineDir,
                     const AcGeTol& tol = AcGeContext::gTol) const;

  bool isParallelTo(const AcGePlane& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isCoplanarTo(const AcGePlane& other, const AcGeTol& tol = AcGeContext::gTol) const;
  AcGePlane& transformBy(const AcGeMatrix3d& m);
  AcGePlane& reverseNormal();

 private:
  // Constant initialisation of the static planes.
  constexpr AcGePlane(const AcGeVector3d& n, const AcGeVector3d& u, const AcGeVector3d& v)
      : normal_(n), u_(u), v_(v) {}

  AcGePoint3d origin_;
  AcGeVector3d normal_{0.0, 0.0, 1.0};
  AcGeVector3d u_{1.0, 0.0, 0.0};
  AcGeVector3d v_{0.0, 1.0, 0.0};
  bool valid_ = true;
};
