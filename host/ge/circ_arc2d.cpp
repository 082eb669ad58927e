/*
 * Builds, edits, evaluates and measures circular arcs. The set overloads reduce their different
 * inputs to one state: centre, radius, unit reference vector, ordered angles and sense of travel.
 * Parameters grow along the arc in its own sense, so clockwise arcs negate direction angles when a
 * point becomes a parameter and flip the perpendicular when a parameter becomes a point. These two
 * conversions are inverses, and the closest-point, tangent and bounding code relies on them. A
 * zero radius marks a degenerate arc, which has to be ruled out before dividing by the radius.
 */
#include "circ_arc2d.h"

#include <algorithm>
#include <cmath>

#include "curve2d_internal.h"
#include "curve_numeric_internal.h"
#include "ge_internal.h"

using vxhost::ge::finite;
using vxhost::ge::kPi;
using vxhost::ge::kTwoPi;
using vxhost::ge::normAngle;
using vxhost::ge::orderAngles;
using vxhost::ge::xMinusSin;

AcGeCircArc2d::AcGeCircArc2d() = default;
AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius) { set(cent, radius); }
AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius, double s, double e,
                             const AcGeVector2d& ref, bool cw) {
  set(cent, radius, s, e, ref, cw);
}
AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& sp, const AcGePoint2d& p, const AcGePoint2d& ep) {
  set(sp, p, ep);
}
AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& sp, const AcGePoint2d& ep, double bulge, bool flag) {
  set(sp, ep, bulge, flag);
}

bool AcGeCircArc2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kCircArc2d || AcGeCurve2d::isKindOf(entType);
}

// The reference stays a unit vector, so evaluation at a finite parameter still works and gives the
// centre.
void AcGeCircArc2d::makeDegenerate(const AcGePoint2d& at) {
  center_ = at;
  radius_ = 0.0;
  startAng_ = endAng_ = 0.0;
  ref_ = AcGeVector2d::kXAxis;
  cw_ = false;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius) {
  return set(cent, radius, 0.0, kTwoPi, AcGeVector2d::kXAxis, false);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius, double s, double e,
                                  const AcGeVector2d& ref, bool cw) {
  // Only an infinite radius is caught here. A NaN radius passes and is stored as 0 below, with the
  // given angles and reference kept.
  if (!finite(cent) || !std::isfinite(s) || !std::isfinite(e) || std::isinf(radius)) {
    makeDegenerate(cent);
    return *this;
  }
  center_ = cent;
  radius_ = radius > 0.0 ? radius : 0.0;
  const double rl = ref.length();
  // evalPoint multiplies by radius_ alone, so the reference must have length 1; one that cannot be
  // normalised is replaced by the x axis.
  ref_ = (rl > 0.0 && std::isfinite(rl)) ? ref / rl : AcGeVector2d::kXAxis;
  cw_ = cw;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& sp, const AcGePoint2d& p, const AcGePoint2d& ep) {
  const AcGeVector2d b = p - sp, c = ep - sp;
  // The sign gives the turn from sp through p to ep: positive is counter-clockwise, negative
  // clockwise, and zero means the points are collinear.
  const double d = 2.0 * b.crossProduct(c);
  const double scale = std::max(b.lengthSqrd(), c.lengthSqrd());
  // The limit is relative to the squared chord lengths, so small triangles are not taken for
  // collinear ones. The negated comparison also catches NaN.
  if (!finite(sp) || !finite(p) || !finite(ep) || !(std::fabs(d) > 1e-15 * scale) || sp.isEqualTo(ep)) {
    makeDegenerate(sp);
    return *this;
  }
  // Circumcentre relative to the start point.
  const double b2 = b.lengthSqrd(), c2 = c.lengthSqrd();
  // For (1,0), (0,1), (-1,0): b = (-1,1), c = (-2,0), d = 4, so u = (-1,0), giving centre (0,0)
  // and radius 1.
  const AcGeVector2d u((c.y * b2 - b.y * c2) / d, (b.x * c2 - c.x * b2) / d);
  center_ = sp + u;
  radius_ = u.length();
  ref_ = AcGeVector2d::kXAxis;
  cw_ = d < 0.0;
  const double as = (sp - center_).angle(), ae = (ep - center_).angle();
  startAng_ = cw_ ? normAngle(-as) : as;
  // The end is the start plus the angle travelled, so it can pass 2 pi but is never less than the
  // start.
  endAng_ = startAng_ + (cw_ ? normAngle(as - ae) : normAngle(ae - as));
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& sp, const AcGePoint2d& ep, double value, bool flag) {
  const AcGeVector2d d = ep - sp;
  const double c = d.length();
  if (!finite(sp) || !finite(ep) || !std::isfinite(value) || value == 0.0 || !(c > 0.0)) {
    makeDegenerate(sp);
    return *this;
  }
  // Both input forms become a signed sagitta: a bulge of 0.5 on a chord of length 2 gives 0.5.
  const double sag = flag ? value : value * c * 0.5;
  const double bulge = 2.0 * sag / c;
  const double r = (0.25 * c * c + sag * sag) / (2.0 * std::fabs(sag));
  const AcGeVector2d rightN(d.y / c, -d.x / c);
  const AcGePoint2d mid = sp + d * 0.5;
  // The arc bulges to the right of the chord for a positive value; the centre
  // lies r back from the sagitta point.
  center_ = mid + rightN * (sag - (sag > 0.0 ? r : -r));
  radius_ = r;
  ref_ = AcGeVector2d::kXAxis;
  cw_ = sag < 0.0;
  const double as = (sp - center_).angle();
  startAng_ = cw_ ? normAngle(-as) : as;
  endAng_ = startAng_ + 4.0 * std::atan(std::fabs(bulge));
  return *this;
}

double AcGeCircArc2d::bulge() const {
  // As the arc nears a full turn the quarter angle nears pi / 2 and the result grows without
  // bound.
  const double b = std::tan((endAng_ - startAng_) * 0.25);
  return cw_ ? -b : b;
}

AcGeCircArc2d& AcGeCircArc2d::setRadius(double radius) {
  radius_ = radius > 0.0 && !std::isinf(radius) ? radius : 0.0;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setAngles(double s, double e) {
  // Bad angles leave the arc as it was, unlike in set, where they make it degenerate.
  if (!std::isfinite(s) || !std::isfinite(e)) return *this;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setRefVec(const AcGeVector2d& vec) {
  const double l = vec.length();
  if (l > 0.0 && std::isfinite(l)) ref_ = vec / l;
  return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setToComplement() {
  const double incl = endAng_ - startAng_;
  // A full circle has no remainder and is left alone. Otherwise an arc over [0, pi/2] becomes
  // [pi/2, 2 pi].
  if (incl >= kTwoPi) return *this;
  const double s = endAng_;
  startAng_ = s;
  endAng_ = s + (kTwoPi - incl);
  return *this;
}

bool AcGeCircArc2d::isInside(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  return pnt.distanceTo(center_) < radius_ - tol.equalPoint();
}

bool AcGeCircArc2d::tangent(const AcGePoint2d& pnt, AcGeLine2d& line, const AcGeTol& tol) const {
  if (!isOn(pnt, tol) || isDegenerate()) return false;
  AcGeVector2dArray d;
  evalPoint(closestParamTo(pnt, tol), 1, d);
  // The first derivative has length radius_, so the division gives a unit direction; the
  // degenerate check above keeps the divisor positive.
  line.set(pnt, d[0] / radius_);
  return true;
}

double AcGeCircArc2d::angleParamOf(const AcGePoint2d& pnt) const {
  const double a = (pnt - center_).angle();
  const double t0 = cw_ ? refAngle() - a : a - refAngle();
  // Moves the angle by whole turns to at or after the start. With start 3 pi/2 and t0 = pi/4, the
  // difference -5 pi/4 becomes 3 pi/4 and the result is 9 pi/4.
  return startAng_ + normAngle(t0 - startAng_);
}

bool AcGeCircArc2d::containsAngle(double param, double angTol) const {
  if (endAng_ - startAng_ >= kTwoPi) return true;
  const double t = startAng_ + normAngle(param - startAng_);
  // A parameter just before the start wraps to almost a full turn after it, so the second test
  // applies the tolerance at that end.
  return t <= endAng_ + angTol || t >= startAng_ + kTwoPi - angTol;
}

AcGePoint2d AcGeCircArc2d::evalPoint(double t) const {
  const AcGeVector2d perp = cw_ ? -ref_.perpVector() : ref_.perpVector();
  return center_ + (ref_ * std::cos(t) + perp * std::sin(t)) * radius_;
}

AcGePoint2d AcGeCircArc2d::evalPoint(double t, int numDeriv, AcGeVector2dArray& derivArray) const {
  derivArray.removeAll();
  const AcGeVector2d perp = cw_ ? -ref_.perpVector() : ref_.perpVector();
  const double c = std::cos(t), s = std::sin(t);
  // d^k/dt^k (cos t, sin t) cycles through (-s, c), (-c, -s), (s, -c), (c, s).
  const double cs[4][2] = {{-s, c}, {-c, -s}, {s, -c}, {c, s}};
  for (int k = 0; k < numDeriv; ++k) {
    // Entry k holds derivative k + 1, since the point itself is returned and not stored.
    const double* q = cs[k % 4];
    derivArray.append((ref_ * q[0] + perp * q[1]) * radius_);
  }
  return center_ + (ref_ * c + perp * s) * radius_;
}

double AcGeCircArc2d::closestParamTo(const AcGePoint2d& pnt, const AcGeTol&) const {
  // All points of the circle are equally far from its centre, so the start is chosen there.
  if (isDegenerate() || !finite(pnt) || (pnt.x == center_.x && pnt.y == center_.y)) return startAng_;
  const double t = angleParamOf(pnt);
  if (t <= endAng_) return t;
  // The direction falls in the gap, so the nearest arc point is one of the ends; a tie goes to the
  // start.
  const double ds = pnt.distanceTo(startPoint()), de = pnt.distanceTo(endPoint());
  return de < ds ? endAng_ : startAng_;
}

bool AcGeCircArc2d::isClosed(const AcGeTol& tol) const {
  // The half-turn condition keeps a tiny arc, whose ends also coincide within tol, from counting
  // as closed.
  return radius_ > 0.0 && endAng_ - startAng_ > kPi && startPoint().isEqualTo(endPoint(), tol);
}

double AcGeCircArc2d::length(double fromParam, double toParam, double) const {
  return radius_ * std::fabs(toParam - fromParam);
}

double AcGeCircArc2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const {
  if (isDegenerate()) return datumParam;
  const double t = datumParam + (posParamDir ? len : -len) / radius_;
  // A length running past either end stops at that end.
  return std::min(std::max(t, startAng_), endAng_);
}

bool AcGeCircArc2d::area(double t1, double t2, double& value, const AcGeTol&) const {
  value = 0.0;
  if (isDegenerate() || !std::isfinite(t1) || !std::isfinite(t2)) return false;
  // Circular segment: r^2 / 2 (phi - sin phi), signed by the sense of travel.
  value = 0.5 * radius_ * radius_ * xMinusSin(t2 - t1);
  if (cw_) value = -value;
  return true;
}

AcGeExtents2d AcGeCircArc2d::boundBlock() const {
  AcGeExtents2d e;
  e.addPoint(startPoint());
  e.addPoint(endPoint());
  for (int k = 0; k < 4; ++k) {
    const AcGePoint2d q = center_ + AcGeVector2d(std::cos(k * kPi / 2), std::sin(k * kPi / 2)) * radius_;
    // An axis extreme counts only if the arc reaches it. A counter-clockwise arc from pi/4 to 3
    // pi/4 about the x axis takes only the top point, which neither end point supplies.
    if (containsAngle(angleParamOf(q), 0.0)) e.addPoint(q);
  }
  return e;
}

AcGeCurve2d& AcGeCircArc2d::reverseParam() {
  const double incl = endAng_ - startAng_;
  // Must be read before cw_ flips, because evaluation depends on the sense.
  const AcGePoint2d e = endPoint();
  cw_ = !cw_;
  const double a = (e - center_).angle();
  // The old end becomes the new start, measured in the new sense. A counter-clockwise arc over [0,
  // pi/2] becomes a clockwise one over [3 pi/2, 2 pi].
  const double t0 = cw_ ? refAngle() - a : a - refAngle();
  startAng_ = incl >= kTwoPi ? startAng_ : normAngle(t0);
  endAng_ = startAng_ + incl;
  return *this;
}

AcGeEntity2d& AcGeCircArc2d::transformBy(const AcGeMatrix2d& m) {
  const double det = m.entry[0][0] * m.entry[1][1] - m.entry[0][1] * m.entry[1][0];
  center_ = m * center_;
  // A uniform scale by 2 has determinant 4, so the radius doubles.
  radius_ *= std::sqrt(std::fabs(det));
  AcGeVector2d r = m * ref_;
  const double l = r.length();
  if (l > 0.0 && std::isfinite(l)) ref_ = r / l;
  // A mirroring map reverses the sense of travel. The angles need no change, being measured from
  // the reference vector, which has been mapped too.
  if (det < 0.0) cw_ = !cw_;
  return *this;
}
