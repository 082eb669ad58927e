// AcGeEntity3d and AcGeCurve3d: the base of the geometry library's 3D
// entities and curves (lines, segments, rays, circular and elliptic arcs,
// NURBS curves).
//
// Parameters follow the 2D kinds: segments run over [0, 1], arcs over their
// angles, NURBS over [knot[p], knot[n]]. Closest points and plane
// intersections of arcs and NURBS are numeric and converge to about 1e-10 of
// the curve's size. Degenerate curves behave as the point they collapse to;
// non-finite definitions give NaN results and no intersections.
#pragma once

#include "base/ac_array.h"
#include "base/export.h"
#include "extents.h"
#include "ge_tol.h"
#include "ge_types.h"
#include "interval.h"
#include "matrix3d.h"
#include "plane.h"
#include "point3d.h"
#include "vector3d.h"

class AcGeCurve2d;

class VXHOST_API AcGeEntity3d {
 public:
  virtual ~AcGeEntity3d() = default;
  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId entType) const;
  virtual AcGeEntity3d* copy() const = 0;
  virtual AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) = 0;
  AcGeEntity3d& translateBy(const AcGeVector3d& v) { return transformBy(AcGeMatrix3d::translation(v)); }
  AcGeEntity3d& rotateBy(double angle, const AcGeVector3d& axis,
                         const AcGePoint3d& center = AcGePoint3d::kOrigin) {
    return transformBy(AcGeMatrix3d::rotation(angle, axis, center));
  }
  AcGeEntity3d& scaleBy(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin) {
    return transformBy(AcGeMatrix3d::scaling(factor, center));
  }
  AcGeEntity3d& mirror(const AcGePlane& plane) { return transformBy(AcGeMatrix3d::mirroring(plane)); }

 protected:
  AcGeEntity3d() = default;
  AcGeEntity3d(const AcGeEntity3d&) = default;
  AcGeEntity3d& operator=(const AcGeEntity3d&) = default;
};

class VXHOST_API AcGeCurve3d : public AcGeEntity3d {
 public:
  bool isKindOf(AcGe::EntityId entType) const override;

  virtual void getInterval(AcGeInterval& intrvl) const = 0;
  virtual AcGePoint3d evalPoint(double param) const = 0;
  // The point and its first numDeriv derivatives (derivArray emptied first).
  virtual AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const = 0;

  // Host extension: the parameter of the nearest point of the bounded curve.
  virtual double closestParamTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  AcGePoint3d closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  double distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const {
    return closestParamTo(pnt, tol);
  }
  bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
  bool hasStartPoint(AcGePoint3d& startPnt) const;
  bool hasEndPoint(AcGePoint3d& endPnt) const;
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
  // Arc length between two parameters (order does not matter).
  virtual double length(double fromParam, double toParam, double tol = 1e-12) const;
  // Whether the bounded curve lies in one plane, and that plane (a line's
  // plane is any plane containing it: the one with its arbitrary-axis normal).
  virtual bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const;
  virtual AcGeExtents3d boundBlock() const;
  virtual AcGeCurve3d& reverseParam() = 0;
  void getSamplePoints(int numSample, AcGePoint3dArray& pointArray) const;

  // Host extension: the points where the curve crosses or touches the plane
  // (in parameter order); a curve lying in the plane gives none (false).
  virtual bool intersectWith(const AcGePlane& plane, AcGePoint3dArray& points,
                             const AcGeTol& tol = AcGeContext::gTol) const;
  // The projection onto the plane along dir (orthoProject: along the
  // plane's normal) as a new curve owned by the caller: lines stay lines,
  // NURBS stay NURBS, circular and elliptic arcs become elliptic arcs (or
  // circular arcs when the image is a circle). null when dir is parallel to
  // the plane.
  AcGeEntity3d* project(const AcGePlane& projectionPlane, const AcGeVector3d& projectDirection,
                        const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane, const AcGeTol& tol = AcGeContext::gTol) const;
  // Host extension: the orthogonal projection of the curve into the plane's
  // 2D coordinate system (see AcGePlane::paramOf) as a new 2D curve owned by
  // the caller. Lines, segments, rays and NURBS keep their parameter; conics
  // become AcGeCircArc2d (plane parallel to the circle) or AcGeEllipArc2d
  // whose parameter may be shifted (map points back with paramOf).
  virtual AcGeCurve2d* convertTo2d(const AcGePlane& plane) const = 0;

  AcGeCurve3d* copyCurve() const { return static_cast<AcGeCurve3d*>(copy()); }

 protected:
  AcGeCurve3d() = default;
  AcGeCurve3d(const AcGeCurve3d&) = default;
  AcGeCurve3d& operator=(const AcGeCurve3d&) = default;
};
