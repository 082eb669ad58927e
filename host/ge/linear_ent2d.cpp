/*
 * Implements the geometry shared by lines, rays and segments, all held as point_ + dir_ * t.
 * Because dir_ keeps its length, parameters and distances differ by that factor, and the methods
 * convert between them. Subclasses differ here mainly in the range getInterval reports, which
 * clampParam applies to computed parameters. The colinearity test builds on the parallel test and
 * in turn decides whether intersectWith or overlap can succeed.
 */
#include "linear_ent2d.h"

#include <cmath>
#include <limits>

#include "ge_internal.h"

const AcGeLine2d AcGeLine2d::kXAxis(AcGePoint2d::kOrigin, AcGeVector2d::kXAxis);
const AcGeLine2d AcGeLine2d::kYAxis(AcGePoint2d::kOrigin, AcGeVector2d::kYAxis);

bool AcGeLinearEnt2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(entType);
}
bool AcGeLine2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kLine2d || AcGeLinearEnt2d::isKindOf(entType);
}
bool AcGeLineSeg2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kLineSeg2d || AcGeLinearEnt2d::isKindOf(entType);
}
bool AcGeRay2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kRay2d || AcGeLinearEnt2d::isKindOf(entType);
}

AcGeVector2d AcGeLinearEnt2d::direction() const {
  const double len = dir_.length();
  // Written as a negated comparison so that a NaN length is also caught before the division.
  if (!(len > 0.0) || !std::isfinite(len)) return AcGeVector2d();
  return dir_ / len;
}

double AcGeLinearEnt2d::clampParam(double t) const {
  AcGeInterval iv;
  getInterval(iv);
  if (iv.isBoundedBelow() && t < iv.lowerBound()) t = iv.lowerBound();
  if (iv.isBoundedAbove() && t > iv.upperBound()) t = iv.upperBound();
  return t;
}

AcGePoint2d AcGeLinearEnt2d::evalPoint(double param) const { return point_ + dir_ * param; }

AcGePoint2d AcGeLinearEnt2d::evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const {
  derivArray.removeAll();
  // The first derivative is the constant dir_; higher ones are default vectors.
  for (int i = 0; i < numDeriv; ++i) derivArray.append(i == 0 ? dir_ : AcGeVector2d());
  return evalPoint(param);
}

double AcGeLinearEnt2d::closestParamTo(const AcGePoint2d& pnt, const AcGeTol&) const {
  const double l2 = dir_.lengthSqrd();
  if (!(l2 > 0.0) || !std::isfinite(l2)) return clampParam(0.0);
  // Dividing by the squared length gives a parameter, not a distance: with point_ (0,0), dir_
  // (4,0) and pnt (2,3), 8 / 16 = 0.5. Clamping then moves a projection beyond an end onto that
  // end.
  return clampParam((pnt - point_).dotProduct(dir_) / l2);
}

double AcGeLinearEnt2d::length(double fromParam, double toParam, double) const {
  return std::fabs(toParam - fromParam) * dir_.length();
}

double AcGeLinearEnt2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const {
  const double l = dir_.length();
  if (!(l > 0.0)) return datumParam;
  // Distance becomes parameter by dividing by the length of dir_, so going 2 units along a dir_ of
  // length 4 adds 0.5. The result stops at a bounded end.
  return clampParam(datumParam + (posParamDir ? len : -len) / l);
}

bool AcGeLinearEnt2d::area(double startParam, double endParam, double& value, const AcGeTol&) const {
  value = 0.0;
  return std::isfinite(startParam) && std::isfinite(endParam);
}

AcGeEntity2d& AcGeLinearEnt2d::transformBy(const AcGeMatrix2d& xfm) {
  point_ = xfm * point_;
  // dir_ is not renormalised, so a scaling changes lengths while each parameter still names the
  // image of the same point.
  dir_ = xfm * dir_;
  return *this;
}

bool AcGeLinearEnt2d::isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
  return dir_.isParallelTo(line.dir_, tol);
}
bool AcGeLinearEnt2d::isPerpendicularTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
  return dir_.isPerpendicularTo(line.dir_, tol);
}
bool AcGeLinearEnt2d::isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const {
  if (!isParallelTo(line, tol)) return false;
  const AcGeVector2d u = direction();
  // With a unit direction the cross product is the perpendicular distance, so it can be compared
  // with a point tolerance.
  return std::fabs(u.crossProduct(line.point_ - point_)) <= tol.equalPoint();
}

void AcGeLinearEnt2d::getPerpLine(const AcGePoint2d& pnt, AcGeLine2d& perpLine) const {
  perpLine.set(pnt, dir_.perpVector());
}
void AcGeLinearEnt2d::getLine(AcGeLine2d& line) const { line.set(point_, dir_); }

bool AcGeLinearEnt2d::intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                                    const AcGeTol& tol) const {
  AcGePoint2dArray pts;
  // Colinear entities have no single crossing point, so they are rejected first. intPnt is written
  // only on success.
  if (isColinearTo(line, tol)) return false;
  if (!AcGeCurve2d::intersectWith(line, pts, tol) || pts.length() != 1) return false;
  intPnt = pts[0];
  return true;
}

bool AcGeLinearEnt2d::overlap(const AcGeLinearEnt2d& line, AcGeLinearEnt2d*& result,
                              const AcGeTol& tol) const {
  result = nullptr;
  if (!isColinearTo(line, tol)) return false;
  const double l2 = dir_.lengthSqrd();
  AcGeInterval mine, other;
  getInterval(mine);
  line.getInterval(other);
  // The other entity's range in this entity's parameter.
  const double s = (line.point_ - point_).dotProduct(dir_) / l2;
  // s is where the other entity's parameter 0 falls in this one's parameter, and k is the change
  // per unit of its parameter, negative when the directions oppose. With dir_ (4,0) from (0,0) and
  // the other (-4,0) from (6,0), s = 1.5 and k = -1, so its range 0 to 1 maps to 0.5 to 1.5.
  const double k = line.dir_.dotProduct(dir_) / l2;
  AcGeInterval mapped;
  if (other.isBounded()) {
    const double x = s + k * other.lowerBound(), y = s + k * other.upperBound();
    mapped.set(std::fmin(x, y), std::fmax(x, y));
  } else if (other.isBoundedBelow()) {
    // Opposed directions turn a lower bound into an upper one.
    mapped.set(k > 0.0, s + k * other.lowerBound());
  } else if (other.isBoundedAbove()) {
    mapped.set(k < 0.0, s + k * other.upperBound());
  }
  AcGeInterval common;
  if (!mine.intersectWith(mapped, common)) return false;
  if (common.isBounded()) {
    // Scaled to a distance, so pieces that merely touch at an end are not an overlap.
    if (common.length() * std::sqrt(l2) <= tol.equalPoint()) return false;
    // The result is allocated with new and handed to the caller to delete.
    result = new AcGeLineSeg2d(evalPoint(common.lowerBound()), evalPoint(common.upperBound()));
  } else if (common.isBoundedBelow()) {
    result = new AcGeRay2d(evalPoint(common.lowerBound()), dir_);
  } else if (common.isBoundedAbove()) {
    // The common part runs towards decreasing parameters, hence the reversed direction.
    result = new AcGeRay2d(evalPoint(common.upperBound()), -dir_);
  } else {
    result = new AcGeLine2d(point_, dir_);
  }
  return true;
}

void AcGeLineSeg2d::getBisector(AcGeLine2d& line) const { line.set(midPoint(), dir_.perpVector()); }
