/*
 * Supplies the shared constants and the out-of-line arithmetic of the 2D and 3D vectors and
 * points: rotation, reflection, angles, normalising and tolerance tests. Points rotate by taking
 * their offset from a centre, letting the vector method turn it and adding it back. Work that
 * needs a plane goes through AcGePlane, which supplies axes, signed distance or projection.
 * Mutating methods change the object and return it for chaining, while normal() works on a copy.
 * Several guards are written as !(len > 0.0) so that NaN takes the degenerate path along with
 * zero.
 */
#include <cmath>

#include "ge_internal.h"
#include "matrix2d.h"
#include "matrix3d.h"
#include "plane.h"
#include "point2d.h"
#include "point3d.h"
#include "vector2d.h"
#include "vector3d.h"

using vxhost::ge::kPi;
using vxhost::ge::kTwoPi;

// The constexpr constructors and literal arguments make these constants ready before any dynamic
// initialiser runs, so other static objects may use them.
const AcGeVector2d AcGeVector2d::kIdentity(0.0, 0.0);
const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);
const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);
const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);
const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

namespace vxhost {
namespace ge {

// Crosses a world axis with the unit normal to get a perpendicular x axis. For (0, 0, 1) it takes
// Y x n = (1, 0, 0); for (1, 0, 0) it takes Z x n = (0, 1, 0). Zero, NaN or infinite length gives
// the zero vector.
AcGeVector3d arbitraryXAxis(const AcGeVector3d& n) {
  const double len = n.length();
  if (!(len > 0.0) || !std::isfinite(len)) return AcGeVector3d();
  const AcGeVector3d u = n / len;
  // Near the Z axis, Z x u would be almost zero, so Y is used instead. Otherwise u.x or u.y is at
  // least 1/64 in size, which keeps the divisor below well away from zero.
  const double limit = 1.0 / 64.0;
  AcGeVector3d ax = (std::fabs(u.x) < limit && std::fabs(u.y) < limit) ? AcGeVector3d::kYAxis.crossProduct(u)
                                                                       : AcGeVector3d::kZAxis.crossProduct(u);
  return ax / ax.length();
}

}  // namespace ge
}  // namespace vxhost

// ---- AcGeVector2d ----

AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m) { return *this = m * *this; }

AcGeVector2d& AcGeVector2d::rotateBy(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Held in a temporary because the y line still needs the old x.
  const double nx = c * x - s * y;
  y = s * x + c * y;
  x = nx;
  return *this;
}

// Computes twice the projection on the line minus the vector, so line need not be unit length: (1,
// 2) across (1, 0) has k = 2 and becomes (1, -2). A zero line leaves the vector unchanged.
AcGeVector2d& AcGeVector2d::mirror(const AcGeVector2d& line) {
  const double l2 = line.lengthSqrd();
  if (!(l2 > 0.0)) return *this;
  const double k = 2.0 * dotProduct(line) / l2;
  x = k * line.x - x;
  y = k * line.y - y;
  return *this;
}

double AcGeVector2d::angle() const {
  if (x == 0.0 && y == 0.0) return 0.0;
  // atan2 is negative below the x axis, e.g. -pi/2 for (0, -1); normAngle brings it into the range
  // the header promises, here 3 pi/2.
  return vxhost::ge::normAngle(std::atan2(y, x));
}

double AcGeVector2d::angleTo(const AcGeVector2d& v) const {
  if ((x == 0.0 && y == 0.0) || (v.x == 0.0 && v.y == 0.0)) return 0.0;
  // The lengths cancel inside atan2, so neither vector needs normalising; fabs drops the turning
  // direction.
  return std::fabs(std::atan2(crossProduct(v), dotProduct(v)));
}

double AcGeVector2d::length() const { return std::hypot(x, y); }

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const {
  AcGeVector2d v = *this;
  return v.normalize(tol);
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) {
  const double len = length();
  // The finite check also stops NaN, which isZeroLength does not report as zero.
  if (isZeroLength(tol) || !std::isfinite(len)) return *this;
  x /= len;
  y /= len;
  return *this;
}

bool AcGeVector2d::isUnitLength(const AcGeTol& tol) const {
  return std::fabs(length() - 1.0) <= tol.equalVector();
}
bool AcGeVector2d::isZeroLength(const AcGeTol& tol) const { return length() <= tol.equalVector(); }

// The cross product over both lengths is the sine of the angle, so opposite directions count as
// parallel too. The length guards also keep the division away from zero.
bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  const double la = length(), lb = v.length();
  if (!(la > tol.equalVector()) || !(lb > tol.equalVector())) return false;
  return std::fabs(crossProduct(v)) / (la * lb) <= tol.equalVector();
}
bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  // The positive dot product rules out the opposite direction, which isParallelTo accepts.
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}
bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  const double la = length(), lb = v.length();
  if (!(la > tol.equalVector()) || !(lb > tol.equalVector())) return false;
  return std::fabs(dotProduct(v)) / (la * lb) <= tol.equalVector();
}
bool AcGeVector2d::isEqualTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
}

// ---- AcGePoint2d ----

AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m) { return *this = m * *this; }

AcGePoint2d& AcGePoint2d::rotateBy(double angle, const AcGePoint2d& center) {
  AcGeVector2d d = *this - center;
  d.rotateBy(angle);
  return *this = center + d;
}

AcGePoint2d& AcGePoint2d::scaleBy(double factor, const AcGePoint2d& center) {
  return *this = center + (*this - center) * factor;
}

AcGePoint2d& AcGePoint2d::mirror(const AcGePoint2d& linePoint, const AcGeVector2d& lineDir) {
  AcGeVector2d d = *this - linePoint;
  if (lineDir.lengthSqrd() > 0.0) {
    d.mirror(lineDir);
  } else {
    // With no direction to mirror across, the point is reflected through linePoint itself: (3, 1)
    // about (1, 1) becomes (-1, 1).
    d = -d;
  }
  return *this = linePoint + d;
}

double AcGePoint2d::distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }

bool AcGePoint2d::isEqualTo(const AcGePoint2d& p, const AcGeTol& tol) const {
  return distanceTo(p) <= tol.equalPoint();
}

// ---- AcGeVector3d ----

AcGeVector3d::AcGeVector3d(const AcGePlane& plane, const AcGeVector2d& v) {
  // The origin is fetched only because getCoordSystem returns it; a displacement depends on the
  // axes alone. w holds the plane's v axis, as v is the parameter.
  AcGePoint3d o;
  AcGeVector3d u, w;
  plane.getCoordSystem(o, u, w);
  *this = u * v.x + w * v.y;
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) { return *this = m * *this; }

// Only the direction of axis matters, since it is normalised first. Turning X about Z by pi/2
// leaves just the k x v term, giving Y.
AcGeVector3d& AcGeVector3d::rotateBy(double angle, const AcGeVector3d& axis) {
  const double len = axis.length();
  if (!(len > 0.0)) return *this;
  // Rodrigues' rotation formula.
  const AcGeVector3d k = axis / len;
  const double c = std::cos(angle), s = std::sin(angle);
  const AcGeVector3d v = *this;
  *this = v * c + k.crossProduct(v) * s + k * (k.dotProduct(v) * (1.0 - c));
  return *this;
}

// Removes the component along the normal twice; dividing by l2 lets the normal have any length.
// (1, 2, 3) with normal (0, 0, 2) loses (0, 0, 6) and becomes (1, 2, -3).
AcGeVector3d& AcGeVector3d::mirror(const AcGeVector3d& normalToPlane) {
  const double l2 = normalToPlane.lengthSqrd();
  if (!(l2 > 0.0)) return *this;
  *this -= normalToPlane * (2.0 * dotProduct(normalToPlane) / l2);
  return *this;
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
  if (lengthSqrd() == 0.0 || v.lengthSqrd() == 0.0) return 0.0;
  return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& reference) const {
  if (lengthSqrd() == 0.0 || v.lengthSqrd() == 0.0) return 0.0;
  const AcGeVector3d c = crossProduct(v);
  double a = std::atan2(c.length(), dotProduct(v));
  // The cross product pointing against reference means the turn is clockwise seen from its tip, so
  // the long way round is taken: X to Y about -Z gives 2 pi - pi/2 = 3 pi/2. A reference
  // perpendicular to the cross product leaves the unsigned angle.
  if (c.dotProduct(reference) < 0.0) a = kTwoPi - a;
  return vxhost::ge::normAngle(a);
}

double AcGeVector3d::angleOnPlane(const AcGePlane& plane) const {
  AcGePoint3d o;
  AcGeVector3d u, w;
  plane.getCoordSystem(o, u, w);
  // Dotting with the two axes projects the vector; one that projects to exactly (0, 0) gets angle
  // 0.
  const AcGeVector2d p(dotProduct(u), dotProduct(w));
  return p.angle();
}

double AcGeVector3d::length() const { return std::sqrt(x * x + y * y + z * z); }

AcGeVector3d AcGeVector3d::perpVector() const { return vxhost::ge::arbitraryXAxis(*this); }

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
  AcGeVector3d v = *this;
  return v.normalize(tol);
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) {
  const double len = length();
  // Both cases keep the vector as it was, so callers cannot assume a unit result.
  if (isZeroLength(tol) || !std::isfinite(len)) return *this;
  x /= len;
  y /= len;
  z /= len;
  return *this;
}

bool AcGeVector3d::isUnitLength(const AcGeTol& tol) const {
  return std::fabs(length() - 1.0) <= tol.equalVector();
}
bool AcGeVector3d::isZeroLength(const AcGeTol& tol) const { return length() <= tol.equalVector(); }

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  const double la = length(), lb = v.length();
  // Written as !(a > b) so that a NaN length answers false as well as a short one.
  if (!(la > tol.equalVector()) || !(lb > tol.equalVector())) return false;
  return crossProduct(v).length() / (la * lb) <= tol.equalVector();
}
bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}
bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  const double la = length(), lb = v.length();
  if (!(la > tol.equalVector()) || !(lb > tol.equalVector())) return false;
  return std::fabs(dotProduct(v)) / (la * lb) <= tol.equalVector();
}
bool AcGeVector3d::isEqualTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  return (*this - v).length() <= tol.equalVector();
}

// ---- AcGePoint3d ----

AcGePoint3d::AcGePoint3d(const AcGePlane& plane, const AcGePoint2d& pnt) { *this = plane.evalPoint(pnt); }

AcGePoint2d AcGePoint3d::convert2d(const AcGePlane& plane) const { return plane.paramOf(*this); }

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) { return *this = m * *this; }

AcGePoint3d& AcGePoint3d::rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
  AcGeVector3d d = *this - center;
  d.rotateBy(angle, axis);
  return *this = center + d;
}

AcGePoint3d& AcGePoint3d::scaleBy(double factor, const AcGePoint3d& center) {
  return *this = center + (*this - center) * factor;
}

AcGePoint3d& AcGePoint3d::mirror(const AcGePlane& plane) {
  // The distance is signed, so stepping back 2d along the unit normal crosses the plane from
  // either side: against world XY, z = 3 becomes -3.
  const double d = plane.signedDistanceTo(*this);
  return *this = *this - plane.normal() * (2.0 * d);
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const { return plane.closestPointTo(*this); }

AcGePoint3d AcGePoint3d::project(const AcGePlane& plane, const AcGeVector3d& dir) const {
  AcGePoint3d r;
  // A failed projection is not reported: the caller just gets the original point, which may lie
  // off the plane. Use AcGePlane::project directly to tell the cases apart.
  if (!plane.project(*this, dir, r)) return *this;
  return r;
}

double AcGePoint3d::distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }

bool AcGePoint3d::isEqualTo(const AcGePoint3d& p, const AcGeTol& tol) const {
  // Points compare against equalPoint(), whereas vectors use equalVector(), so the two tolerances
  // can be set apart.
  return distanceTo(p) <= tol.equalPoint();
}
