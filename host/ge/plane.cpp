/*
 * Represents a plane by an origin and a right-handed orthonormal frame u_, v_, normal_, from which
 * distances, projections, parameters and intersections are computed. The constructors that take
 * points or coefficients and transformBy() go through the set() overloads, which normalize the
 * axes; the queries rely on that unit length. Input that determines no plane leaves the world XY
 * axes at the given origin with valid_ false.
 */
#include "plane.h"

#include <cmath>

#include "ge_internal.h"
#include "matrix3d.h"

const AcGePlane AcGePlane::kXYPlane;
// The last two vectors cross to the first, here y x z = x and for the next plane z x x = y.
const AcGePlane AcGePlane::kYZPlane(AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(0, 0, 1));
const AcGePlane AcGePlane::kZXPlane(AcGeVector3d(0, 1, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(1, 0, 0));
AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) { set(origin, normal); }
AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v) {
  set(origin, u, v);
}
AcGePlane::AcGePlane(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3) {
  set(p1, p2 - p1, p3 - p1);
}
AcGePlane::AcGePlane(double a, double b, double c, double d) {
  const AcGeVector3d n(a, b, c);
  // The origin becomes the plane's point nearest the world origin, -n * d / |n|^2: coefficients
  // (0, 0, 2, -6) give l2 = 4 and the point (0, 0, 3).
  const double l2 = n.lengthSqrd();
  if (!(l2 > 0.0) || !std::isfinite(l2) || !std::isfinite(d)) {
    set(AcGePoint3d::kOrigin, AcGeVector3d());
    return;
  }
  set(AcGePoint3d::kOrigin - n * (d / l2), n);
}

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& normal) {
  origin_ = origin;
  const double len = normal.length();
  // Written as a negated comparison so that a NaN length is rejected along with zero.
  if (!(len > 0.0) || !std::isfinite(len)) {
    normal_ = AcGeVector3d::kZAxis;
    u_ = AcGeVector3d::kXAxis;
    v_ = AcGeVector3d::kYAxis;
    valid_ = false;
    return *this;
  }
  normal_ = normal / len;
  u_ = vxhost::ge::arbitraryXAxis(normal_);
  // This operand order makes u_ x v_ equal normal_.
  v_ = normal_.crossProduct(u_);
  valid_ = true;
  return *this;
}

// Only u keeps its direction; v just picks the side and is replaced by a perpendicular. u =
// (2,0,0) and v = (1,3,0) give the axes x and y with normal z.
AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v) {
  const AcGeVector3d n = u.crossProduct(v);
  const double nl = n.length(), ul = u.length();
  if (!(nl > 0.0) || !std::isfinite(nl) || !(ul > 0.0)) {
    set(origin, AcGeVector3d());
    return *this;
  }
  origin_ = origin;
  normal_ = n / nl;
  u_ = u / ul;
  v_ = normal_.crossProduct(u_);
  valid_ = true;
  return *this;
}

// The coefficients are normalized, so a plane built from (0, 0, 2, -6) reports (0, 0, 1, -3).
void AcGePlane::getCoefficients(double& a, double& b, double& c, double& d) const {
  a = normal_.x;
  b = normal_.y;
  c = normal_.z;
  d = -normal_.dotProduct(origin_.asVector());
}

double AcGePlane::signedDistanceTo(const AcGePoint3d& p) const { return normal_.dotProduct(p - origin_); }
double AcGePlane::distanceTo(const AcGePoint3d& p) const { return std::fabs(signedDistanceTo(p)); }
AcGePoint3d AcGePlane::closestPointTo(const AcGePoint3d& p) const {
  return p - normal_ * signedDistanceTo(p);
}
bool AcGePlane::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
  return distanceTo(p) <= tol.equalPoint();
}

bool AcGePlane::project(const AcGePoint3d& p, const AcGeVector3d& dir, AcGePoint3d& result,
                        const AcGeTol& tol) const {
  const double len = dir.length();
  if (!(len > 0.0)) return false;
  const double nd = normal_.dotProduct(dir) / len;
  // nd is the cosine between dir and the normal; near zero the line runs along the plane, and
  // result is left untouched.
  if (std::fabs(nd) <= tol.equalVector()) return false;
  // The sign of dir does not matter, since nd flips with it. For the plane z = 0, p = (0,0,4) and
  // dir = (1,0,1) give (-4,0,0).
  result = p - (dir / len) * (signedDistanceTo(p) / nd);
  return true;
}

AcGePoint2d AcGePlane::paramOf(const AcGePoint3d& p) const {
  const AcGeVector3d d = p - origin_;
  return {d.dotProduct(u_), d.dotProduct(v_)};
}
AcGePoint3d AcGePlane::evalPoint(const AcGePoint2d& uv) const { return origin_ + u_ * uv.x + v_ * uv.y; }

bool AcGePlane::intersectWith(const AcGePlane& o, AcGePoint3d& linePoint, AcGeVector3d& lineDir,
                              const AcGeTol& tol) const {
  const AcGeVector3d d = normal_.crossProduct(o.normal_);
  const double dl = d.length();
  // dl is the sine of the angle between the unit normals, so coincident planes also return false.
  if (dl <= tol.equalVector()) return false;
  // The point of the line nearest the origin: solve n1.x = d1, n2.x = d2, d.x = 0.
  const double d1 = normal_.dotProduct(origin_.asVector());
  const double d2 = o.normal_.dotProduct(o.origin_.asVector());
  // For the planes z = 2 and x = 3, d is (0,1,0) and p is (3,0,2).
  const AcGeVector3d p = (o.normal_.crossProduct(d) * d1 + d.crossProduct(normal_) * d2) / (dl * dl);
  linePoint = AcGePoint3d::kOrigin + p;
  lineDir = d / dl;
  return true;
}

bool AcGePlane::isParallelTo(const AcGePlane& o, const AcGeTol& tol) const {
  return normal_.isParallelTo(o.normal_, tol);
}
bool AcGePlane::isCoplanarTo(const AcGePlane& o, const AcGeTol& tol) const {
  // Once the planes are parallel, testing one point is enough.
  return isParallelTo(o, tol) && isOn(o.origin_, tol);
}

AcGePlane& AcGePlane::transformBy(const AcGeMatrix3d& m) {
  const AcGePoint3d o = m * origin_;
  // Maps the in-plane axes and lets set() rebuild the normal, because a mapped normal need not
  // stay perpendicular under uneven scaling. A map that flattens the axes onto a line makes the
  // plane invalid.
  const AcGeVector3d u = m * u_, v = m * v_;
  return set(o, u, v);
}

AcGePlane& AcGePlane::reverseNormal() {
  normal_ = -normal_;
  // Swapping the axes keeps the frame right-handed, but paramOf() then exchanges its coordinates:
  // (2, 5) becomes (5, 2).
  std::swap(u_, v_);
  return *this;
}
