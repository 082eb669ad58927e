/*
 * Stores and evaluates the planar elliptic arc. Queries work from the centre, the two unit axes,
 * the two radii and the angle interval: evalPoint turns an angle into a point, and angleParamOf
 * goes back from a point to an angle. set sends its axes through setAxes, and both set and
 * setAngles order their angles before storing them. transformBy and reverseParam rewrite several
 * of these fields together, because the angles only have meaning relative to the axes.
 */
#include "ellip_arc2d.h"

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

AcGeEllipArc2d::AcGeEllipArc2d() = default;
AcGeEllipArc2d::AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                               const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                               double s, double e) {
  set(cent, majorAxis, minorAxis, majorRadius, minorRadius, s, e);
}
AcGeEllipArc2d::AcGeEllipArc2d(const AcGeCircArc2d& arc) { set(arc); }

bool AcGeEllipArc2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kEllipArc2d || entType == AcGe::kConic2d || AcGeCurve2d::isKindOf(entType);
}

AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                                    const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                                    double s, double e) {
  center_ = cent;
  setAxes(majorAxis, minorAxis);
  a_ = majorRadius > 0.0 ? majorRadius : 0.0;
  b_ = minorRadius > 0.0 ? minorRadius : 0.0;
  // One non-finite angle replaces both by 0, whereas setAngles leaves the arc as it was.
  if (!std::isfinite(s) || !std::isfinite(e)) {
    s = 0.0;
    e = 0.0;
  }
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGeCircArc2d& arc) {
  const AcGeVector2d ref = arc.refVec();
  // A clockwise arc gets its minor axis on the other side, so its start and end angles carry over
  // unchanged.
  const AcGeVector2d perp = arc.isClockWise() ? -ref.perpVector() : ref.perpVector();
  return set(arc.center(), ref, perp, arc.radius(), arc.radius(), arc.startAng(), arc.endAng());
}

AcGeEllipArc2d& AcGeEllipArc2d::setAxes(const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis) {
  const double ml = majorAxis.length();
  major_ = (ml > 0.0 && std::isfinite(ml)) ? majorAxis / ml : AcGeVector2d::kXAxis;
  // Removes the part of the minor axis along the major one: major (2, 0) and minor (3, 4) leave n
  // = (0, 4), so minor_ = (0, 1). A remainder that is tiny against the input has only rounding
  // noise for a direction, so the perpendicular replaces it; NaN fails the comparison and ends
  // there too.
  AcGeVector2d n = minorAxis - major_ * minorAxis.dotProduct(major_);
  const double nl = n.length();
  minor_ =
      (nl > 1e-12 * std::max(1.0, minorAxis.length()) && std::isfinite(nl)) ? n / nl : major_.perpVector();
  return *this;
}

AcGeEllipArc2d& AcGeEllipArc2d::setMajorRadius(double rad) {
  a_ = rad > 0.0 && !std::isinf(rad) ? rad : 0.0;
  return *this;
}
AcGeEllipArc2d& AcGeEllipArc2d::setMinorRadius(double rad) {
  b_ = rad > 0.0 && !std::isinf(rad) ? rad : 0.0;
  return *this;
}
AcGeEllipArc2d& AcGeEllipArc2d::setAngles(double s, double e) {
  if (!std::isfinite(s) || !std::isfinite(e)) return *this;
  orderAngles(s, e);
  startAng_ = s;
  endAng_ = e;
  return *this;
}

bool AcGeEllipArc2d::isCircular(const AcGeTol& tol) const { return std::fabs(a_ - b_) <= tol.equalPoint(); }

bool AcGeEllipArc2d::isInside(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  if (!(a_ > 0.0 && b_ > 0.0)) return false;
  const AcGeVector2d d = pnt - center_;
  // Maps the ellipse onto the unit circle, which is why the tolerance below is divided by a radius
  // as well.
  const double x = d.dotProduct(major_) / a_, y = d.dotProduct(minor_) / b_;
  const double r = std::sqrt(x * x + y * y);
  return r < 1.0 - tol.equalPoint() / b_;
}

double AcGeEllipArc2d::angleParamOf(const AcGePoint2d& pnt) const {
  const AcGeVector2d d = pnt - center_;
  double t0;
  // The arctangent divides by both radii; with a zero radius the angle is searched for numerically
  // over one full turn instead.
  if (a_ > 0.0 && b_ > 0.0) {
    t0 = std::atan2(d.dotProduct(minor_) / b_, d.dotProduct(major_) / a_);
  } else {
    t0 = vxhost::ge::closestParamNumeric(*this, pnt, startAng_, startAng_ + kTwoPi);
  }
  return startAng_ + normAngle(t0 - startAng_);
}

bool AcGeEllipArc2d::containsAngle(double param, double angTol) const {
  if (endAng_ - startAng_ >= kTwoPi) return true;
  const double t = startAng_ + normAngle(param - startAng_);
  // An angle just below the start wraps to nearly a full turn above it, so the second test is
  // needed. With start 0, end 1 and tolerance 0.01, -0.005 becomes about 6.278 and passes as at
  // least 6.273.
  return t <= endAng_ + angTol || t >= startAng_ + kTwoPi - angTol;
}

AcGePoint2d AcGeEllipArc2d::evalPoint(double t) const {
  return center_ + major_ * (a_ * std::cos(t)) + minor_ * (b_ * std::sin(t));
}

AcGePoint2d AcGeEllipArc2d::evalPoint(double t, int numDeriv, AcGeVector2dArray& derivArray) const {
  derivArray.removeAll();
  const double c = std::cos(t), s = std::sin(t);
  // Rows hold the factors of the first to fourth derivatives of (cos t, sin t); the cycle then
  // repeats, hence k % 4. derivArray[0] is the first derivative.
  const double cs[4][2] = {{-s, c}, {-c, -s}, {s, -c}, {c, s}};
  for (int k = 0; k < numDeriv; ++k) {
    const double* q = cs[k % 4];
    derivArray.append(major_ * (a_ * q[0]) + minor_ * (b_ * q[1]));
  }
  return center_ + major_ * (a_ * c) + minor_ * (b_ * s);
}

double AcGeEllipArc2d::closestParamTo(const AcGePoint2d& pnt, const AcGeTol&) const {
  if (!finite(pnt) || !finite(center_)) return startAng_;
  return vxhost::ge::closestParamNumeric(*this, pnt, startAng_, endAng_);
}

bool AcGeEllipArc2d::isClosed(const AcGeTol& tol) const {
  // The sweep test keeps a very short arc, whose ends coincide within tolerance, from counting as
  // closed.
  return a_ > 0.0 && endAng_ - startAng_ > kPi && startPoint().isEqualTo(endPoint(), tol);
}

// Area between the arc from t1 to t2 and its chord, negative for a clockwise ellipse. With radii 2
// and 1 and a sweep of pi it gives pi, half the ellipse. On failure value is 0.
bool AcGeEllipArc2d::area(double t1, double t2, double& value, const AcGeTol&) const {
  value = 0.0;
  if (!std::isfinite(t1) || !std::isfinite(t2) || !finite(center_)) return false;
  // Elliptic segment: a b / 2 (phi - sin phi), the affine image of the circular one.
  value = 0.5 * a_ * b_ * xMinusSin(t2 - t1);
  if (isClockWise()) value = -value;
  return true;
}

AcGeExtents2d AcGeEllipArc2d::boundBlock() const {
  AcGeExtents2d e;
  e.addPoint(startPoint());
  e.addPoint(endPoint());
  for (unsigned i = 0; i < 2; ++i) {
    // x_i(t) = a M_i cos t + b N_i sin t is extreme at atan2(b N_i, a M_i) and opposite.
    const double t0 = std::atan2(b_ * minor_[i], a_ * major_[i]);
    // An extreme counts only if the arc reaches it. A quarter arc from 0 to pi / 2 with radii 2
    // and 1 on the x and y axes gets the box (0, 0) to (2, 1).
    for (double t : {t0, t0 + kPi})
      if (containsAngle(t, 0.0)) e.addPoint(evalPoint(t));
  }
  return e;
}

AcGeCurve2d& AcGeEllipArc2d::reverseParam() {
  // point(t) with the minor axis negated runs the other way: t -> -t.
  minor_ = -minor_;
  const double s = -endAng_, e = -startAng_;
  // Only the start is normalised and the sweep is added back, so the end cannot wrap below it: 0
  // to pi / 2 becomes 3 pi / 2 to 2 pi.
  startAng_ = normAngle(s);
  endAng_ = startAng_ + (e - s);
  return *this;
}

AcGeEntity2d& AcGeEllipArc2d::transformBy(const AcGeMatrix2d& m) {
  const AcGePoint2d c = m * center_;
  const AcGeVector2d u = m * (major_ * a_), v = m * (minor_ * b_);
  // The conjugate diameters u, v of the image; its axes lie at the parameter
  // t0 where |u cos t + v sin t| is extreme: tan 2 t0 = 2 u.v / (u.u - v.v).
  double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.lengthSqrd() - v.lengthSqrd());
  // The image at t equals A cos(t - t0) + B sin(t - t0), with A and B perpendicular. For u = (1,
  // 0) and v = (0, 3), t0 is pi / 2, A = (0, 3) and B = (-1, 0).
  AcGeVector2d A = u * std::cos(t0) + v * std::sin(t0);
  AcGeVector2d B = v * std::cos(t0) - u * std::sin(t0);
  // t0 already makes A the longer axis up to rounding. The swap is a quarter turn that keeps the
  // same points, hence the sign of B and the shift of t0.
  if (B.lengthSqrd() > A.lengthSqrd()) {
    const AcGeVector2d t = A;
    A = B;
    B = -t;
    t0 += 0.5 * kPi;
  }
  const double na = A.length(), nb = B.length();
  center_ = c;
  a_ = na;
  b_ = nb;
  if (na > 0.0) major_ = A / na;
  const double det = m.entry[0][0] * m.entry[1][1] - m.entry[0][1] * m.entry[1][0];
  const AcGeVector2d oldMinorSide =
      (major_.crossProduct(minor_) < 0.0) == (det < 0.0) ? major_.perpVector() : -major_.perpVector();
  minor_ = nb > 0.0 ? B / nb : oldMinorSide;
  const double incl = endAng_ - startAng_;
  // Each point's parameter drops by t0, so both ends shift alike and the sweep is kept; startAng_
  // may become negative.
  startAng_ -= t0;
  endAng_ = startAng_ + incl;
  return *this;
}
