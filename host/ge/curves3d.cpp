/*
 * Evaluates, measures, projects and intersects 3D curves. The base class supplies sampled numeric
 * answers built on getInterval and evalPoint, and linear entities and circular arcs replace some
 * of them with closed forms. Projected conics take a detour: their centre and two conjugate radius
 * vectors go into a plane's 2D coordinates, the 2D classes find the axes, and the result is lifted
 * back to 3D. Arcs keep unit axes and ordered angles through their set functions, while NURBS
 * curves keep a flat copy of their control points and a validity flag that validate() must refresh
 * after every change.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "circ_arc2d.h"
#include "circ_arc3d.h"
#include "curve3d.h"
#include "curve_numeric_internal.h"
#include "ellip_arc2d.h"
#include "ellip_arc3d.h"
#include "ge_internal.h"
#include "ge_numeric_internal.h"
#include "linear_ent2d.h"
#include "linear_ent3d.h"
#include "nurb_curve2d.h"
#include "nurb_curve3d.h"
#include "nurbs_internal.h"

using vxhost::ge::finite;
using vxhost::ge::kPi;
using vxhost::ge::kTwoPi;
using vxhost::ge::normAngle;
using vxhost::ge::orderAngles;

namespace {

// The 2D affine map of the plane's coordinates taking the unit circle to the
// conic centre + u cos t + v sin t (all projected orthogonally into the plane).
AcGeCurve2d* conicTo2d(const AcGePlane& plane, const AcGePoint3d& c, const AcGeVector3d& u,
                       const AcGeVector3d& v, double s, double e, const AcGeTol& tol) {
  // The curve is c + u cos t + v sin t. An affine map keeps that form, so mapping the centre and
  // the two radius vectors is enough. paramOf maps points, hence the vectors are mapped as c + u
  // and c + v with the centre's image subtracted.
  const AcGePoint2d c2 = plane.paramOf(c);
  const AcGeVector2d u2 = plane.paramOf(c + u) - c2, v2 = plane.paramOf(c + v) - c2;
  const double lu = u2.length(), lv = v2.length();
  // The image is a circle when u2 and v2 are perpendicular (relative to their lengths) and equally
  // long (within the point tolerance). A negative cross product means the angle runs clockwise in
  // the plane's coordinates: u2 = (1, 0) and v2 = (0, -1) give -1.
  if (std::fabs(u2.dotProduct(v2)) <= tol.equalVector() * lu * lv && std::fabs(lu - lv) <= tol.equalPoint()) {
    // Still a circle: keep the parameter exactly.
    return new AcGeCircArc2d(c2, lu, s, e, u2, u2.crossProduct(v2) < 0.0);
  }
  // Otherwise u2 and v2 may be neither perpendicular nor equally long, so they can't serve
  // directly as ellipse axes. The matrix sends (cos t, sin t) to c2 + u2 cos t + v2 sin t, and the
  // 2D ellipse's transformBy works out the real axes and angles. For u2 = (3, 0) and v2 = (0, 2)
  // the unit circle becomes an ellipse with radii 3 and 2.
  AcGeMatrix2d m;
  m.setCoordSystem(c2, u2, v2);
  auto* el =
      new AcGeEllipArc2d(AcGePoint2d::kOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 1.0, 1.0, s, e);
  el->transformBy(m);
  return el;
}

// The 3D conic whose projection into the plane is the 2D curve.
AcGeCurve3d* conicFrom2d(const AcGePlane& plane, const AcGeCurve2d* c2) {
  // Expects a circular or elliptic 2D arc: whatever is not a kCircArc2d is cast to an elliptic arc
  // without a check. The caller owns the result, and c2 is only read.
  AcGePoint3d o;
  AcGeVector3d pu, pv;
  plane.getCoordSystem(o, pu, pv);
  auto lift = [&](const AcGePoint2d& p) { return o + pu * p.x + pv * p.y; };
  auto liftV = [&](const AcGeVector2d& v) { return pu * v.x + pv * v.y; };
  if (c2->isKindOf(AcGe::kCircArc2d)) {
    const auto* a = static_cast<const AcGeCircArc2d*>(c2);
    // The 3D arc has no clockwise flag. Its second axis is normal x ref, so negating the normal
    // reverses the sense of the angle and lets the start and end angles be copied unchanged.
    const AcGeVector3d n = a->isClockWise() ? -plane.normal() : plane.normal();
    return new AcGeCircArc3d(lift(a->center()), n, liftV(a->refVec()), a->radius(), a->startAng(),
                             a->endAng());
  }
  const auto* e = static_cast<const AcGeEllipArc2d*>(c2);
  return new AcGeEllipArc3d(lift(e->center()), liftV(e->majorAxis()), liftV(e->minorAxis()), e->majorRadius(),
                            e->minorRadius(), e->startAng(), e->endAng());
}

}  // namespace

// ================================================================ bases

bool AcGeEntity3d::isKindOf(AcGe::EntityId entType) const {
  // Each level of the hierarchy answers for its own id and passes the rest to its base. The test
  // against the virtual type() makes an object match its concrete kind even from here.
  return entType == AcGe::kEntity3d || entType == type();
}
bool AcGeCurve3d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kCurve3d || AcGeEntity3d::isKindOf(entType);
}

double AcGeCurve3d::closestParamTo(const AcGePoint3d& pnt, const AcGeTol&) const {
  double a, b;
  // An unbounded curve has no range to sample, so it gets parameter 0 unless its class overrides
  // this function.
  if (!vxhost::ge::boundedRange(*this, a, b)) return 0.0;
  return vxhost::ge::closestParamSampled<AcGeCurve3d>(*this, pnt, a, b);
}
AcGePoint3d AcGeCurve3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol) const {
  return evalPoint(closestParamTo(pnt, tol));
}
double AcGeCurve3d::distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol) const {
  return closestPointTo(pnt, tol).distanceTo(pnt);
}
bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, const AcGeTol& tol) const {
  // The comparison is false for a NaN distance, so a curve that evaluates to NaN contains no
  // point.
  return distanceTo(pnt, tol) <= tol.equalPoint();
}
bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol) const {
  return vxhost::ge::onCurve<AcGeCurve3d>(*this, pnt, param, tol);
}
bool AcGeCurve3d::hasStartPoint(AcGePoint3d& p) const {
  return vxhost::ge::pointAtBound<AcGeCurve3d>(*this, false, p);
}
bool AcGeCurve3d::hasEndPoint(AcGePoint3d& p) const {
  return vxhost::ge::pointAtBound<AcGeCurve3d>(*this, true, p);
}
bool AcGeCurve3d::isClosed(const AcGeTol& tol) const {
  AcGePoint3d s, e;
  // A curve that is unbounded at either end has no such end point and is therefore not closed.
  return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}
double AcGeCurve3d::length(double from, double to, double tol) const {
  return vxhost::ge::lengthSampled<AcGeCurve3d>(*this, from, to, tol);
}
bool AcGeCurve3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const {
  double a, b;
  if (!vxhost::ge::boundedRange(*this, a, b)) return false;
  std::vector<double> ts;
  vxhost::ge::sampleParams(*this, a, b, ts);
  std::vector<AcGePoint3d> pts;
  for (double t : ts) pts.push_back(evalPoint(t));
  // The normal from the two most distant chords off the first point.
  AcGeVector3d n;
  // Keeps the largest cross product, that is the largest triangle with a corner at pts[0], because
  // the normal of a thin triangle is dominated by rounding. The pair loop makes the cost quadratic
  // in the number of samples.
  for (size_t i = 1; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j) {
      const AcGeVector3d c = (pts[i] - pts[0]).crossProduct(pts[j] - pts[0]);
      if (c.lengthSqrd() > n.lengthSqrd()) n = c;
    }
  // Without a usable triangle, as when the samples are collinear or coincide, there is no normal
  // to build a plane from. The negated test also catches NaN.
  if (!(n.lengthSqrd() > 0.0)) return false;
  const AcGePlane p(pts[0], n);
  // The plane comes from three samples, so the others must be checked against it. The output plane
  // is written only after they have passed.
  for (const AcGePoint3d& q : pts)
    if (!p.isOn(q, tol)) return false;
  plane = p;
  return true;
}
AcGeExtents3d AcGeCurve3d::boundBlock() const { return vxhost::ge::boundBlockSampled<AcGeCurve3d>(*this); }
void AcGeCurve3d::getSamplePoints(int numSample, AcGePoint3dArray& pts) const {
  vxhost::ge::samplePointsOf<AcGeCurve3d>(*this, numSample, pts);
}

bool AcGeCurve3d::intersectWith(const AcGePlane& plane, AcGePoint3dArray& points, const AcGeTol& tol) const {
  points.removeAll();
  double a, b;
  if (!vxhost::ge::boundedRange(*this, a, b)) return false;
  std::vector<double> ts;
  vxhost::ge::sampleParams(*this, a, b, ts);
  const AcGeVector3d n = plane.normal();
  bool allOn = true;
  // A curve whose samples are all within tolerance of the plane counts as lying in it. This is
  // decided before the root search, which would otherwise meet a function that is near zero over
  // the whole range.
  for (double t : ts)
    if (!plane.isOn(evalPoint(t), tol)) allOn = false;
  if (allOn) return false;
  // The function whose roots are sought is the signed distance to the plane, so the root tolerance
  // below is a length. Its derivative is the part of the curve's tangent along the plane normal.
  // The use of d[0] needs evalPoint to deliver at least one derivative when asked for one.
  auto eval = [&](double t, double& g, double& dg, double& grad) {
    AcGeVector3dArray d;
    const AcGePoint3d q = evalPoint(t, 1, d);
    g = plane.signedDistanceTo(q);
    dg = n.dotProduct(d[0]);
    grad = 1.0;
  };
  std::vector<vxhost::ge::Root1d> roots;
  vxhost::ge::findRootsSampled(eval, ts, tol.equalPoint(), roots);
  // The sort provides the promised parameter order, and among coinciding points the lowest
  // parameter comes first and is the one kept.
  std::sort(roots.begin(), roots.end(), [](const auto& x, const auto& y) { return x.t < y.t; });
  for (const auto& r : roots) {
    const AcGePoint3d q = evalPoint(r.t);
    bool dup = false;
    // Duplicates are judged by position, not by parameter, so a closed curve that meets the plane
    // at its seam, or a curve that crosses itself there, reports that point once.
    for (const AcGePoint3d& p : points)
      if (p.isEqualTo(q, tol)) dup = true;
    if (!dup && finite(q)) points.append(q);
  }
  return !points.isEmpty();
}

AcGeEntity3d* AcGeCurve3d::project(const AcGePlane& plane, const AcGeVector3d& dir,
                                   const AcGeTol& tol) const {
  const double dl = dir.length();
  // The quotient is the cosine of the angle between the direction and the plane normal (taking the
  // normal as unit length). Near zero the direction runs along the plane and the projection is
  // undefined. A zero or NaN direction also ends here.
  if (!(dl > 0.0) || std::fabs(plane.normal().dotProduct(dir)) / dl <= tol.equalVector()) return nullptr;
  const AcGeMatrix3d P = AcGeMatrix3d::projection(plane, dir);
  // Arcs can't take the copy-and-transform route below. AcGeCircArc3d::transformBy keeps a circle
  // a circle and scales its radius by the cube root of the determinant, which is 0 for a
  // projection.
  if (isKindOf(AcGe::kCircArc3d) || isKindOf(AcGe::kEllipArc3d)) {
    // Project the conjugate diameters, then find the image's axes in the plane.
    AcGePoint3d c;
    AcGeVector3d u, v;
    double s, e;
    if (isKindOf(AcGe::kCircArc3d)) {
      const auto& a = static_cast<const AcGeCircArc3d&>(*this);
      c = a.center();
      u = a.refVec() * a.radius();
      // The second radius vector must be normal x ref, as in AcGeCircArc3d::evalPoint, or the
      // start and end angles would refer to other points.
      v = a.normal().crossProduct(a.refVec()) * a.radius();
      s = a.startAng();
      e = a.endAng();
    } else {
      const auto& el = static_cast<const AcGeEllipArc3d&>(*this);
      c = el.center();
      u = el.majorAxis() * el.majorRadius();
      v = el.minorAxis() * el.minorRadius();
      s = el.startAng();
      e = el.endAng();
    }
    const AcGePoint3d pc = P * c;
    // The centre and vectors are already projected along dir, so the orthogonal mapping inside
    // conicTo2d only changes coordinates. The 2D curve is temporary and is freed here, while the
    // 3D curve goes to the caller.
    std::unique_ptr<AcGeCurve2d> c2(conicTo2d(plane, pc, P * u, P * v, s, e, tol));
    return conicFrom2d(plane, c2.get());
  }
  // Lines and NURBS are defined by points that an affine map may be applied to directly, so
  // transforming a copy projects the curve and leaves this one untouched.
  AcGeEntity3d* r = copy();
  r->transformBy(P);
  return r;
}

AcGeEntity3d* AcGeCurve3d::orthoProject(const AcGePlane& plane, const AcGeTol& tol) const {
  return project(plane, plane.normal(), tol);
}

// ================================================================ linear

const AcGeLine3d AcGeLine3d::kXAxis(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis);
const AcGeLine3d AcGeLine3d::kYAxis(AcGePoint3d::kOrigin, AcGeVector3d::kYAxis);
const AcGeLine3d AcGeLine3d::kZAxis(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);

bool AcGeLinearEnt3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(id);
}
bool AcGeLine3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kLine3d || AcGeLinearEnt3d::isKindOf(id);
}
bool AcGeLineSeg3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kLineSeg3d || AcGeLinearEnt3d::isKindOf(id);
}
bool AcGeRay3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kRay3d || AcGeLinearEnt3d::isKindOf(id);
}

AcGeVector3d AcGeLinearEnt3d::direction() const {
  const double l = dir_.length();
  // A zero, infinite or NaN length gives the zero vector instead of a division that would spread
  // NaN.
  if (!(l > 0.0) || !std::isfinite(l)) return AcGeVector3d();
  return dir_ / l;
}
double AcGeLinearEnt3d::clampParam(double t) const {
  // Each bound is applied only where the interval has one, so a line leaves t alone, a ray is
  // limited at its bounded end and a segment at both.
  AcGeInterval iv;
  getInterval(iv);
  if (iv.isBoundedBelow() && t < iv.lowerBound()) t = iv.lowerBound();
  if (iv.isBoundedAbove() && t > iv.upperBound()) t = iv.upperBound();
  return t;
}
AcGePoint3d AcGeLinearEnt3d::evalPoint(double t, int numDeriv, AcGeVector3dArray& d) const {
  d.removeAll();
  // The curve is linear in t: the first derivative is dir_ at its full length, not normalized, and
  // the higher ones are zero.
  for (int i = 0; i < numDeriv; ++i) d.append(i == 0 ? dir_ : AcGeVector3d());
  return evalPoint(t);
}
double AcGeLinearEnt3d::closestParamTo(const AcGePoint3d& p, const AcGeTol&) const {
  const double l2 = dir_.lengthSqrd();
  if (!(l2 > 0.0) || !std::isfinite(l2)) return clampParam(0.0);
  // Projects p onto the line in units of dir_, then limits the result to the entity. From the
  // origin with dir_ = (4, 0, 0), the point (3, 5, 0) gives 12 / 16 = 0.75. The point (6, 5, 0)
  // gives 1.5, which a segment clamps to 1.
  return clampParam((p - point_).dotProduct(dir_) / l2);
}
double AcGeLinearEnt3d::length(double from, double to, double) const {
  return std::fabs(to - from) * dir_.length();
}
bool AcGeLinearEnt3d::isPlanar(AcGePlane& plane, const AcGeTol&) const {
  if (!(dir_.lengthSqrd() > 0.0)) return false;
  plane = AcGePlane(point_, dir_, dir_.perpVector());
  return true;
}
AcGeEntity3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& m) {
  // The tip point_ + dir_ is mapped before point_ is overwritten. The difference of the two mapped
  // points is the new direction, free of the translation part, and keeps the parameter of each
  // point unchanged.
  const AcGePoint3d q = m * (point_ + dir_);
  point_ = m * point_;
  dir_ = q - point_;
  return *this;
}
bool AcGeLinearEnt3d::isParallelTo(const AcGeLinearEnt3d& l, const AcGeTol& tol) const {
  return dir_.isParallelTo(l.dir_, tol);
}
bool AcGeLinearEnt3d::isPerpendicularTo(const AcGeLinearEnt3d& l, const AcGeTol& tol) const {
  return dir_.isPerpendicularTo(l.dir_, tol);
}
bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& l, const AcGeTol& tol) const {
  if (!isParallelTo(l, tol)) return false;
  // With a unit direction the length of the cross product is the distance of l's base point from
  // this line. For direction (1, 0, 0) and offset (5, 3, 0) it is 3. The bounds of the entities
  // play no part, so two distant segments on one line are colinear.
  return direction().crossProduct(l.point_ - point_).length() <= tol.equalPoint();
}
void AcGeLinearEnt3d::getLine(AcGeLine3d& line) const { line.set(point_, dir_); }

bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& l, AcGePoint3d& intPnt, const AcGeTol& tol) const {
  const AcGeVector3d n = dir_.crossProduct(l.dir_);
  const double nn = n.lengthSqrd();
  if (!(nn > 0.0) || isParallelTo(l, tol)) return false;
  const AcGeVector3d w = l.point_ - point_;
  // Coplanar within the tolerance.
  if (std::fabs(w.dotProduct(n)) / std::sqrt(nn) > tol.equalPoint()) return false;
  // Solves point_ + t1 dir_ = l.point_ + t2 l.dir_ using the common normal n. With dir_ = (2, 0,
  // 0) from the origin and l running (0, 4, 0) from (1, -1, 0), n is (0, 0, 8) and nn is 64. Then
  // t1 = 4 * 8 / 64 = 0.5 and t2 = 2 * 8 / 64 = 0.25, which both give (1, 0, 0).
  const double t1 = w.crossProduct(l.dir_).dotProduct(n) / nn;
  const double t2 = w.crossProduct(dir_).dotProduct(n) / nn;
  AcGeInterval i1, i2;
  getInterval(i1);
  l.getInterval(i2);
  // The intervals are in parameter units, so the length tolerance is divided by the length of one
  // unit of parameter. The earlier test on nn rules out zero directions and makes the divisions
  // valid.
  i1.setTolerance(tol.equalPoint() / dir_.length());
  i2.setTolerance(tol.equalPoint() / l.dir_.length());
  if (!i1.contains(t1) || !i2.contains(t2)) return false;
  // The point is taken on this entity. If the two lines miss each other by less than the
  // tolerance, it need not lie exactly on l, and swapping the two can change the result slightly.
  intPnt = evalPoint(t1);
  return true;
}

bool AcGeLinearEnt3d::intersectWith(const AcGePlane& plane, AcGePoint3d& intPnt, const AcGeTol& tol) const {
  return plane.intersectWith(*this, intPnt, tol);
}

bool AcGePlane::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& point, const AcGeTol& tol) const {
  const AcGeVector3d d = line.vector();
  const double dl = d.length();
  if (!(dl > 0.0)) return false;
  const double nd = normal_.dotProduct(d);
  // nd / dl is the sine of the angle between the line and the plane. A line that is parallel
  // within tolerance gives no point, even when it lies in the plane.
  if (std::fabs(nd) / dl <= tol.equalVector()) return false;
  // nd is the signed distance gained per unit of parameter, so t is where the distance reaches
  // zero. From height 3 with direction (0, 0, -6), t = -3 / -6 = 0.5.
  const double t = -signedDistanceTo(line.pointOnLine()) / nd;
  AcGeInterval iv;
  line.getInterval(iv);
  iv.setTolerance(tol.equalPoint() / dl);
  if (!iv.contains(t)) return false;
  point = line.evalPoint(t);
  return true;
}

// Directions are resolved along the plane's axes alone. paramOf is for points and takes the
// plane's origin into account, which would be wrong for a vector.
static AcGeVector2d vec2In(const AcGePlane& plane, const AcGeVector3d& v) {
  AcGePoint3d o;
  AcGeVector3d u, w;
  plane.getCoordSystem(o, u, w);
  return {v.dotProduct(u), v.dotProduct(w)};
}

AcGeCurve2d* AcGeLine3d::convertTo2d(const AcGePlane& plane) const {
  return new AcGeLine2d(plane.paramOf(point_), vec2In(plane, dir_));
}
AcGeCurve2d* AcGeLineSeg3d::convertTo2d(const AcGePlane& plane) const {
  return new AcGeLineSeg2d(plane.paramOf(point_), vec2In(plane, dir_));
}
AcGeCurve2d* AcGeRay3d::convertTo2d(const AcGePlane& plane) const {
  return new AcGeRay2d(plane.paramOf(point_), vec2In(plane, dir_));
}

// ================================================================ circular arc

AcGeCircArc3d::AcGeCircArc3d() = default;
AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& c, const AcGeVector3d& n, double r) { set(c, n, r); }
AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& c, const AcGeVector3d& n, const AcGeVector3d& ref, double r,
                             double s, double e) {
  set(c, n, ref, r, s, e);
}
AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& sp, const AcGePoint3d& p, const AcGePoint3d& ep) {
  set(sp, p, ep);
}

bool AcGeCircArc3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kCircArc3d || AcGeCurve3d::isKindOf(id);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& c, const AcGeVector3d& n, double r) {
  // A full circle whose angle 0 is at the arbitrary axis derived from the normal, so the caller
  // has no control over the start point here.
  return set(c, n, vxhost::ge::arbitraryXAxis(n), r, 0.0, kTwoPi);
}

// Establishes the rule evalPoint relies on: normal_ and ref_ are unit vectors at right angles. A
// normal that is zero or not finite becomes the Z axis.
AcGeCircArc3d& AcGeCircArc3d::setAxes(const AcGeVector3d& n, const AcGeVector3d& ref) {
  const double nl = n.length();
  normal_ = (nl > 0.0 && std::isfinite(nl)) ? n / nl : AcGeVector3d::kZAxis;
  // normal_ must already be set, since the part of ref along it is removed here. If almost nothing
  // remains, because ref is zero or parallel to the normal, its direction would be rounding noise
  // and the arbitrary axis is used.
  AcGeVector3d r = ref - normal_ * ref.dotProduct(normal_);
  const double rl = r.length();
  ref_ = (rl > 1e-12 * std::max(1.0, ref.length()) && std::isfinite(rl))
             ? r / rl
             : vxhost::ge::arbitraryXAxis(normal_);
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& c, const AcGeVector3d& n, const AcGeVector3d& ref,
                                  double r, double s, double e) {
  center_ = c;
  setAxes(n, ref);
  // A negative, NaN or infinite radius becomes 0, so the arc collapses to its centre. The test is
  // written as r > 0.0 because NaN fails it.
  radius_ = r > 0.0 && !std::isinf(r) ? r : 0.0;
  if (!std::isfinite(s) || !std::isfinite(e)) s = e = 0.0;
  // Ensures startAng_ <= endAng_ <= startAng_ + 2 pi, which closestParamTo depends on. For
  // example, 3pi/2 to pi/2 is stored as 3pi/2 to 5pi/2.
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& sp, const AcGePoint3d& p, const AcGePoint3d& ep) {
  const AcGeVector3d b = p - sp, c = ep - sp;
  const AcGeVector3d n = b.crossProduct(c);
  const double nn = n.lengthSqrd();
  // nn is compared with the fourth power of the longer chord, which makes the collinearity test
  // independent of scale. Collinear, coincident or non-finite points leave a zero-radius arc at
  // sp. That includes sp equal to ep, so three points can't define a full circle this way.
  if (!(nn > 1e-30 * std::max(b.lengthSqrd(), c.lengthSqrd()) * std::max(b.lengthSqrd(), c.lengthSqrd())) ||
      !finite(sp) || !finite(p) || !finite(ep)) {
    center_ = sp;
    normal_ = AcGeVector3d::kZAxis;
    ref_ = AcGeVector3d::kXAxis;
    radius_ = 0.0;
    startAng_ = endAng_ = 0.0;
    return *this;
  }
  // Circumcentre: sp + (|b|^2 (c x n) + |c|^2 (n x b)) / (2 |n|^2).
  const AcGeVector3d u =
      (c.crossProduct(n) * b.lengthSqrd() + n.crossProduct(b) * c.lengthSqrd()) / (2.0 * nn);
  // For (1, 0, 0), (0, 1, 0), (-1, 0, 0): n = (0, 0, 2), nn = 4 and the sum is (-8, 0, 0), so u =
  // (-1, 0, 0). That puts the centre at the origin with radius 1.
  center_ = sp + u;
  radius_ = u.length();
  // The reference axis points at sp, which makes the start angle 0. Because n is b x c, angles
  // grow from sp through p to ep, so the end angle alone fixes the sweep: pi for the points above.
  setAxes(n, sp - center_);
  const AcGeVector3d y = normal_.crossProduct(ref_);
  const AcGeVector3d we = ep - center_;
  startAng_ = 0.0;
  endAng_ = normAngle(std::atan2(we.dotProduct(y), we.dotProduct(ref_)));
  // An end angle that rounds to 0 would leave an empty arc, so it is read as a full turn.
  if (endAng_ == 0.0) endAng_ = kTwoPi;
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setRadius(double r) {
  radius_ = r > 0.0 && !std::isinf(r) ? r : 0.0;
  return *this;
}
AcGeCircArc3d& AcGeCircArc3d::setAngles(double s, double e) {
  // Unlike set, which zeroes both angles, non-finite input leaves the present angles as they are.
  if (!std::isfinite(s) || !std::isfinite(e)) return *this;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

AcGePoint3d AcGeCircArc3d::evalPoint(double t) const {
  const AcGeVector3d y = normal_.crossProduct(ref_);
  return center_ + (ref_ * std::cos(t) + y * std::sin(t)) * radius_;
}
AcGePoint3d AcGeCircArc3d::evalPoint(double t, int numDeriv, AcGeVector3dArray& d) const {
  d.removeAll();
  const AcGeVector3d y = normal_.crossProduct(ref_);
  const double c = std::cos(t), s = std::sin(t);
  // Derivatives of (cos t, sin t) repeat with period four. Row k % 4 holds derivative k + 1, so
  // the fifth derivative (k = 4) uses the first row again.
  const double cs[4][2] = {{-s, c}, {-c, -s}, {s, -c}, {c, s}};
  for (int k = 0; k < numDeriv; ++k) d.append((ref_ * cs[k % 4][0] + y * cs[k % 4][1]) * radius_);
  return center_ + (ref_ * c + y * s) * radius_;
}
double AcGeCircArc3d::closestParamTo(const AcGePoint3d& p, const AcGeTol&) const {
  const AcGeVector3d w = p - center_;
  const AcGeVector3d y = normal_.crossProduct(ref_);
  const double x = w.dotProduct(ref_), yy = w.dotProduct(y);
  // A point on the circle's axis is equally far from all of the circle and has no angle, so the
  // start is returned, as it is for a zero radius or a non-finite point.
  if (!(radius_ > 0.0) || (x == 0.0 && yy == 0.0) || !std::isfinite(x + yy)) return startAng_;
  // The projection onto the circle's plane decides the angle.
  const double t = startAng_ + normAngle(std::atan2(yy, x) - startAng_);
  if (t <= endAng_) return t;
  // Off the arc the nearer end wins, and the start wins a tie. For the unit arc 0 to pi/2 and the
  // point (-1, 0, 0), the end is at 1.414 and the start at 2, so the end is returned.
  return p.distanceTo(endPoint()) < p.distanceTo(startPoint()) ? endAng_ : startAng_;
}
bool AcGeCircArc3d::isClosed(const AcGeTol& tol) const {
  // The sweep must exceed half a turn, because the ends of a very short arc also coincide within
  // the tolerance.
  return radius_ > 0.0 && endAng_ - startAng_ > kPi && startPoint().isEqualTo(endPoint(), tol);
}
double AcGeCircArc3d::length(double from, double to, double) const { return radius_ * std::fabs(to - from); }
bool AcGeCircArc3d::isPlanar(AcGePlane& plane, const AcGeTol&) const {
  plane = getPlane();
  return true;
}
AcGeCurve3d& AcGeCircArc3d::reverseParam() {
  // Flip the normal: angles then run clockwise as seen before; the old end
  // becomes the start.
  const double incl = endAng_ - startAng_;
  // Read while normal_ still has its old sign, since that sign decides where an angle lies.
  const AcGeVector3d e = (endPoint() - center_);
  normal_ = -normal_;
  const AcGeVector3d y = normal_.crossProduct(ref_);
  startAng_ = incl >= kTwoPi ? startAng_ : normAngle(std::atan2(e.dotProduct(y), e.dotProduct(ref_)));
  endAng_ = startAng_ + incl;
  return *this;
}
AcGeEntity3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& m) {
  const AcGeVector3d y = normal_.crossProduct(ref_);
  // Both in-plane axes are mapped and the normal is rebuilt from their cross product. A mapped
  // normal would point the wrong way after mirroring and reverse the sense of the angles.
  const AcGeVector3d mx = m * ref_, my = m * y;
  center_ = m * center_;
  const double det = m.det();
  // The cube root of the volume factor is the scale of a uniform scaling: a factor of 2 has
  // determinant 8 and doubles the radius. Under a non-uniform map the result remains a circle, so
  // AcGeEllipArc3d is the class to use there.
  radius_ *= std::cbrt(std::fabs(det));
  setAxes(mx.crossProduct(my), mx);
  return *this;
}
AcGeCurve2d* AcGeCircArc3d::convertTo2d(const AcGePlane& plane) const {
  const AcGeVector3d y = normal_.crossProduct(ref_);
  return conicTo2d(plane, plane.closestPointTo(center_), ref_ * radius_, y * radius_, startAng_, endAng_,
                   AcGeContext::gTol);
}

// ================================================================ elliptic arc

AcGeEllipArc3d::AcGeEllipArc3d() = default;
AcGeEllipArc3d::AcGeEllipArc3d(const AcGePoint3d& c, const AcGeVector3d& M, const AcGeVector3d& N, double a,
                               double b, double s, double e) {
  set(c, M, N, a, b, s, e);
}
AcGeEllipArc3d::AcGeEllipArc3d(const AcGeCircArc3d& arc) {
  set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
      arc.startAng(), arc.endAng());
}
bool AcGeEllipArc3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kEllipArc3d || id == AcGe::kConic3d || AcGeCurve3d::isKindOf(id);
}
AcGeEllipArc3d& AcGeEllipArc3d::set(const AcGePoint3d& c, const AcGeVector3d& M, const AcGeVector3d& N,
                                    double a, double b, double s, double e) {
  center_ = c;
  setAxes(M, N);
  a_ = a > 0.0 && !std::isinf(a) ? a : 0.0;
  b_ = b > 0.0 && !std::isinf(b) ? b : 0.0;
  if (!std::isfinite(s) || !std::isfinite(e)) s = e = 0.0;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}
AcGeEllipArc3d& AcGeEllipArc3d::setAxes(const AcGeVector3d& M, const AcGeVector3d& N) {
  const double ml = M.length();
  // The major axis takes precedence: the minor one is made perpendicular to it. If the given minor
  // axis is zero or parallel to the major, Z x major replaces it.
  major_ = (ml > 0.0 && std::isfinite(ml)) ? M / ml : AcGeVector3d::kXAxis;
  AcGeVector3d n = N - major_ * N.dotProduct(major_);
  const double nl = n.length();
  minor_ = (nl > 1e-12 * std::max(1.0, N.length()) && std::isfinite(nl))
               ? n / nl
               : AcGeVector3d::kZAxis.crossProduct(major_).normal();
  // Z x major vanishes when the major axis is along Z. The other outcomes have unit length, so a
  // squared length of 0.5 separates the two cases cleanly.
  if (!(minor_.lengthSqrd() > 0.5)) minor_ = vxhost::ge::arbitraryXAxis(major_);
  return *this;
}
AcGeEllipArc3d& AcGeEllipArc3d::setMajorRadius(double r) {
  a_ = r > 0.0 && !std::isinf(r) ? r : 0.0;
  return *this;
}
AcGeEllipArc3d& AcGeEllipArc3d::setMinorRadius(double r) {
  b_ = r > 0.0 && !std::isinf(r) ? r : 0.0;
  return *this;
}
AcGeEllipArc3d& AcGeEllipArc3d::setAngles(double s, double e) {
  if (!std::isfinite(s) || !std::isfinite(e)) return *this;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}
AcGePoint3d AcGeEllipArc3d::evalPoint(double t) const {
  return center_ + major_ * (a_ * std::cos(t)) + minor_ * (b_ * std::sin(t));
}
AcGePoint3d AcGeEllipArc3d::evalPoint(double t, int numDeriv, AcGeVector3dArray& d) const {
  d.removeAll();
  const double c = std::cos(t), s = std::sin(t);
  const double cs[4][2] = {{-s, c}, {-c, -s}, {s, -c}, {c, s}};
  for (int k = 0; k < numDeriv; ++k) d.append(major_ * (a_ * cs[k % 4][0]) + minor_ * (b_ * cs[k % 4][1]));
  return center_ + major_ * (a_ * c) + minor_ * (b_ * s);
}
bool AcGeEllipArc3d::isClosed(const AcGeTol& tol) const {
  return a_ > 0.0 && endAng_ - startAng_ > kPi && startPoint().isEqualTo(endPoint(), tol);
}
bool AcGeEllipArc3d::isPlanar(AcGePlane& plane, const AcGeTol&) const {
  plane = getPlane();
  return true;
}
AcGeCurve3d& AcGeEllipArc3d::reverseParam() {
  // Negating the minor axis turns t into -t, so the range [start, end] becomes [-end, -start]. It
  // is then shifted to a normalized start with the sweep preserved: 0 to pi/2 becomes 3pi/2 to
  // 2pi.
  minor_ = -minor_;
  const double s = -endAng_, e = -startAng_;
  startAng_ = normAngle(s);
  endAng_ = startAng_ + (e - s);
  return *this;
}
AcGeEntity3d& AcGeEllipArc3d::transformBy(const AcGeMatrix3d& m) {
  const AcGePoint3d c = m * center_;
  // The images of the two semi-axes are in general no longer perpendicular, so they are only
  // conjugate radius vectors of the new ellipse.
  const AcGeVector3d u = m * (major_ * a_), v = m * (minor_ * b_);
  const AcGeVector3d n = u.crossProduct(v);
  // Parallel or zero images span no plane, so the route through 2D below is not possible.
  if (!(n.lengthSqrd() > 0.0)) {
    center_ = c;
    a_ = u.length();
    b_ = 0.0;
    if (a_ > 0.0) major_ = u / a_;
    return *this;
  }
  const AcGePlane plane(c, u, v);
  // conicTo2d finds the true axes in the plane of the image, and conicFrom2d lifts them back.
  // Angles may be renumbered on the way, so parameters taken before the transform need not name
  // the same points afterwards.
  std::unique_ptr<AcGeCurve2d> c2(conicTo2d(plane, c, u, v, startAng_, endAng_, AcGeContext::gTol));
  std::unique_ptr<AcGeCurve3d> back(conicFrom2d(plane, c2.get()));
  // conicTo2d returns a circle when the radii agree within tolerance, and casting that to an
  // ellipse would be invalid. It is converted instead, and this object stays an elliptic arc with
  // equal radii.
  if (back->isKindOf(AcGe::kCircArc3d))
    *this = AcGeEllipArc3d(static_cast<const AcGeCircArc3d&>(*back));
  else
    *this = static_cast<const AcGeEllipArc3d&>(*back);
  return *this;
}
AcGeCurve2d* AcGeEllipArc3d::convertTo2d(const AcGePlane& plane) const {
  return conicTo2d(plane, plane.closestPointTo(center_), major_ * a_, minor_ * b_, startAng_, endAng_,
                   AcGeContext::gTol);
}

// ================================================================ NURBS

namespace nb = vxhost::ge::nurbs;

AcGeNurbCurve3d::AcGeNurbCurve3d() = default;
AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& ctrl,
                                 bool periodic) {
  set(degree, knots, ctrl, AcGeDoubleArray(), periodic);
}
AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& ctrl,
                                 const AcGeDoubleArray& weights, bool periodic) {
  set(degree, knots, ctrl, weights, periodic);
}
AcGeNurbCurve3d& AcGeNurbCurve3d::set(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& ctrl,
                                      const AcGeDoubleArray& weights, bool periodic) {
  degree_ = degree;
  knots_ = knots;
  ctrl_ = ctrl;
  weights_ = weights;
  periodic_ = periodic;
  validate();
  return *this;
}
void AcGeNurbCurve3d::validate() {
  // Every change to the degree, knots, control points or weights must end here. The evaluator
  // reads flat_, laid out as x, y, z per control point, and would otherwise go on using the old
  // points.
  valid_ = nb::validDefinition(degree_, ctrl_.length(), knots_.asArrayPtr(), knots_.length(),
                               weights_.asArrayPtr(), weights_.length());
  flat_.clear();
  for (const AcGePoint3d& p : ctrl_) {
    if (!finite(p)) valid_ = false;
    flat_.push_back(p.x);
    flat_.push_back(p.y);
    flat_.push_back(p.z);
  }
}
bool AcGeNurbCurve3d::isKindOf(AcGe::EntityId id) const {
  return id == AcGe::kNurbCurve3d || id == AcGe::kSplineEnt3d || AcGeCurve3d::isKindOf(id);
}
bool AcGeNurbCurve3d::isRational() const {
  // Equal weights cancel in the rational formula whatever their value, so the curve counts as
  // non-rational. An empty weight array does too.
  for (double w : weights_)
    if (w != weights_[0]) return true;
  return false;
}
AcGeNurbCurve3d& AcGeNurbCurve3d::setControlPointAt(int idx, const AcGePoint3d& pnt) {
  // idx is passed on without a range check here.
  ctrl_[idx] = pnt;
  validate();
  return *this;
}
void AcGeNurbCurve3d::getWeights(AcGeDoubleArray& w) const {
  w.removeAll();
  for (int i = 0; i < ctrl_.length(); ++i) w.append(weightAt(i));
}
void AcGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeDoubleArray& knots,
                                        AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights) const {
  degree = degree_;
  rational = isRational();
  periodic = periodic_;
  knots = knots_;
  controlPoints = ctrl_;
  getWeights(weights);
}
void AcGeNurbCurve3d::getSpanBreaks(AcGeDoubleArray& breaks) const {
  breaks.removeAll();
  if (!valid_) return;
  // The usable knots run from index degree to the number of control points. Repeated knots are
  // dropped so that no span is empty: degree 2 with 5 points and knots 0 0 0 1 1 2 2 2 gives 0, 1,
  // 2.
  for (int i = degree_; i <= ctrl_.length(); ++i)
    if (breaks.isEmpty() || knots_[i] > breaks.last()) breaks.append(knots_[i]);
}
void AcGeNurbCurve3d::getInterval(AcGeInterval& iv) const {
  if (!valid_) {
    // An invalid definition reports the bounded range [0, 0], so callers still get a finite
    // parameter, at which evalPoint returns NaN.
    iv = AcGeInterval(0.0, 0.0);
    return;
  }
  iv = AcGeInterval(knots_[degree_], knots_[ctrl_.length()]);
}
AcGePoint3d AcGeNurbCurve3d::evalPoint(double t) const {
  AcGeVector3dArray d;
  return evalPoint(t, 0, d);
}
AcGePoint3d AcGeNurbCurve3d::evalPoint(double t, int numDeriv, AcGeVector3dArray& d) const {
  d.removeAll();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The derivative array is filled to the requested count even on failure, so callers that index
  // it stay within bounds.
  if (!valid_ || !std::isfinite(t)) {
    for (int i = 0; i < numDeriv; ++i) d.append(AcGeVector3d(nan, nan, nan));
    return {nan, nan, nan};
  }
  double out[nb::kMaxDeriv + 1][3];
  const int nd = std::max(numDeriv, 0);
  nb::evalCurve<3>(degree_, knots_.asArrayPtr(), ctrl_.length(), flat_.data(),
                   weights_.isEmpty() ? nullptr : weights_.asArrayPtr(), t, nd, out);
  for (int k = 1; k <= nd; ++k) {
    d.append(k <= nb::kMaxDeriv ? AcGeVector3d(out[k][0], out[k][1], out[k][2]) : AcGeVector3d());
  }
  return {out[0][0], out[0][1], out[0][2]};
}
AcGeEntity3d& AcGeNurbCurve3d::transformBy(const AcGeMatrix3d& m) {
  // An affine map of the control points maps the curve itself, so knots, weights and parameters
  // stay as they are.
  for (AcGePoint3d& p : ctrl_) p = m * p;
  validate();
  return *this;
}
AcGeCurve3d& AcGeNurbCurve3d::reverseParam() {
  if (!valid_) return *this;
  const double a = knots_[degree_], b = knots_[ctrl_.length()];
  AcGeDoubleArray k(knots_.length());
  // Mirrors the knots within [a, b] and walks backwards to keep them ascending. The interval is
  // unchanged, and the old point at t is now at a + b - t. For degree 1, knots 0 0 1 3 3 become 0
  // 0 2 3 3.
  for (int i = knots_.length() - 1; i >= 0; --i) k.append(a + b - knots_[i]);
  knots_ = k;
  ctrl_.reverse();
  // Weights belong to control points by index, so both arrays must be reversed together.
  weights_.reverse();
  validate();
  return *this;
}
AcGeCurve2d* AcGeNurbCurve3d::convertTo2d(const AcGePlane& plane) const {
  AcGePoint2dArray pts;
  for (const AcGePoint3d& p : ctrl_) pts.append(plane.paramOf(p));
  return new AcGeNurbCurve2d(degree_, knots_, pts, weights_, periodic_);
}
