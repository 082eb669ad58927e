// Curve entities and the curve interface they share.
#include "db/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/entity_geom_internal.h"
#include "db/polylines.h"

using vxhost::CurveModel;
using vxhost::CurvePiece;

namespace {

// One full turn in radians. Arcs and ellipses add it to an end that does not lie past its start,
// so the parameter range they hand to the curve model runs upward.
constexpr double kTwoPi = 6.283185307179586;
// Serves as the open end in the parameter ranges of rays and construction lines, and as the
// starting distance in nearest point searches, where a result still at kInf means no candidate was
// found.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fills m from the entity's virtual vxCurveModel. An empty model counts as failure because callers
// go straight to pieces.front() and pieces.back(). The model is rebuilt for each query and owns
// its curves, so pointers into it must not outlive it.
bool buildModel(const AcDbCurve* c, CurveModel& m) {
  m.pieces.clear();
  return c->vxCurveModel(m) && !m.pieces.empty();
}

// Slack for comparing entity parameters: relative to the span, but at least 1e-9. A span of 100
// gives 1e-7; an infinite span is taken as 1.
double paramTol(const CurveModel& m) {
  double lo = m.pieces.front().p0, hi = m.pieces.back().p1;
  double span = std::isfinite(hi - lo) ? std::fabs(hi - lo) : 1.0;
  return 1e-9 * std::max(1.0, span);
}

// The piece holding param (the last one whose start is not beyond it).
const CurvePiece* pieceAt(const CurveModel& m, double param) {
  // Starting from the first piece means a parameter slightly below the start, which inRange
  // tolerates, still finds one. Pieces must be in rising order of p0. On a shared boundary the
  // later piece wins: with pieces 0..1 and 1..2, parameter 1 belongs to the second, so derivatives
  // at a vertex are those of the outgoing segment.
  const CurvePiece* found = &m.pieces.front();
  for (const CurvePiece& p : m.pieces) {
    if (param >= p.p0)
      found = &p;
    else
      break;
  }
  return found;
}

// Maps an entity parameter to the parameter of the piece's geometry curve. A line of length 10 has
// entity range 0..10 over ge range 0..1, so 2.5 becomes 0.25.
double geOf(const CurvePiece& p, double param) {
  if (!std::isfinite(p.p1 - p.p0)) return param;  // unbounded: parameters are distances
  return p.toGe(param);
}

// The inverse of geOf; it must treat unbounded pieces the same way, or a parameter found by
// getParamAtPoint would not lead back to the same point.
double entityOf(const CurvePiece& p, double g) {
  if (!std::isfinite(p.p1 - p.p0)) return g;
  return p.toEntity(g);
}

// Accepts parameters a rounding error outside the curve. A circle's span of about 6.28 lets
// through values up to about 6.28e-9 past either end.
bool inRange(const CurveModel& m, double param) {
  double tol = paramTol(m);
  return param >= m.pieces.front().p0 - tol && param <= m.pieces.back().p1 + tol;
}

// Takes the length between g0 and g1, not that of the whole geometry curve, since a piece may
// cover just part of its curve.
double pieceLength(const CurvePiece& p) { return p.curve->length(p.g0, p.g1); }

// Arc length is proportional to the parameter on lines and circular arcs.
bool isUniform(const AcGeCurve3d& c) {
  return c.isKindOf(AcGe::kLinearEnt3d) || c.type() == AcGe::kCircArc3d;
}

// The ge parameter at arc length len from g0 along the piece.
double geAtLength(const CurvePiece& p, double len) {
  // Lines and circular arcs are solved by proportion, as are pieces of no length; other curves
  // need the search below.
  double total = pieceLength(p);
  if (isUniform(*p.curve) || total <= 0.0) {
    // An unbounded piece has no total to take a fraction of, so the length is divided by the speed
    // at g0. A unit direction gives speed 1, and distance 7 along a ray lands at parameter 7.
    if (!std::isfinite(p.g1 - p.g0)) {
      AcGeVector3dArray d;
      p.curve->evalPoint(p.g0, 1, d);
      double speed = d[0].length();
      return speed > 0.0 ? p.g0 + len / speed : p.g0;
    }
    // A line of length 10 with ge range 0..1 and len 2.5 gives 0 + 1 * (2.5 / 10) = 0.25. A piece
    // of no length answers with its start instead of dividing by zero.
    return total > 0.0 ? p.g0 + (p.g1 - p.g0) * (len / total) : p.g0;
  }
  // Bisection with a secant start: the length is monotone in the parameter.
  double lo = p.g0, hi = p.g1;
  // Halves the interval, starting from the whole range g0..g1, until it is about 1e-14 wide
  // relative to hi; the count of 200 bounds the loop should rounding keep it from closing. Each
  // pass measures the length from g0 again, so this is the costly path. A len beyond the total
  // converges on g1.
  for (int i = 0; i < 200 && hi - lo > 1e-14 * std::max(1.0, std::fabs(hi)); ++i) {
    double mid = 0.5 * (lo + hi);
    if (p.curve->length(p.g0, mid) < len)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

double sizeOf(const CurveModel& m) {
  AcGeExtents3d e;
  for (const CurvePiece& p : m.pieces) e.addExt(vxhost::curveExtents(*p.curve));
  if (!e.isValidExtents()) return 1.0;
  return std::max(1.0, (e.maxPoint() - e.minPoint()).length());
}

// A unit normal by Newell's method over points sampled on the pieces; zero
// for a straight or degenerate curve.
AcGeVector3d modelNormal(const CurveModel& m) {
  AcGePoint3dArray pts;
  for (const CurvePiece& p : m.pieces) {
    // An infinite range cannot be sampled, so unbounded curves report the zero vector, and
    // getPlane then takes its straight branch for them.
    if (!std::isfinite(p.g1 - p.g0)) return AcGeVector3d();
    // Takes the start and seven inner points of the piece. Its end is left out because the next
    // piece starts there; the end of the last piece is appended after the loop.
    for (int k = 0; k < 8; ++k) pts.append(p.curve->evalPoint(p.g0 + (p.g1 - p.g0) * k / 8.0));
  }
  pts.append(m.pieces.back().curve->evalPoint(m.pieces.back().g1));
  AcGeVector3d n;
  for (int i = 0; i < pts.length(); ++i) {
    const AcGePoint3d& a = pts[i];
    // The index wraps, so an open curve is closed by a straight edge from its last point to its
    // first.
    const AcGePoint3d& b = pts[(i + 1) % pts.length()];
    // The finished sum points along the normal and is twice the enclosed area long. A unit square
    // run counterclockwise in the xy plane gives (0, 0, 2).
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  double len = n.length();
  double size = sizeOf(m);
  // The sum grows with area, so the threshold is scaled by the square of the size. Below it the
  // direction would be mostly rounding noise.
  if (len <= 1e-12 * size * size) return AcGeVector3d();
  return n / len;
}

// Writes/reads an entity normal only when it is not the z axis.
void dxfNormal(AcDbDxfFiler* filer, const AcGeVector3d& n) {
  // When the group is left out, the DXF readers here keep whatever normal_ the entity already
  // holds.
  if (n != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, n);
}

// Guards data read from DXF and constructor arguments, where a zero vector has no direction to
// normalize; the z axis stands in for it.
AcGeVector3d safeUnit(const AcGeVector3d& v) { return v.isZeroLength() ? AcGeVector3d::kZAxis : v.normal(); }

// Brings an angle into 0 up to but not including 2 pi. For example, -pi/2 becomes 3pi/2, and 2 pi
// becomes 0.
double normAngle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // A tiny negative remainder such as -1e-20 plus 2 pi rounds to exactly 2 pi, which would break
  // the half-open range; this step turns it into 0.
  if (r >= kTwoPi) r -= kTwoPi;
  return r;
}

}  // namespace

// ---- AcDbCurve ----

VXHOST_DEFINE_MEMBERS(AcDbCurve, AcDbEntity, nullptr, nullptr)

AcDbCurve::AcDbCurve() = default;
AcDbCurve::~AcDbCurve() = default;

// Compares the start of the first piece with the end of the last, within 1e-10 of the curve's
// size. Unbounded curves and curves without a model are not closed.
Adesk::Boolean AcDbCurve::isClosed() const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m) || m.unboundedStart || m.unboundedEnd) return false;
  const CurvePiece& a = m.pieces.front();
  const CurvePiece& b = m.pieces.back();
  AcGePoint3d s = a.curve->evalPoint(a.g0), e = b.curve->evalPoint(b.g1);
  // A single piece must also have length, or a line whose two ends coincide would count as closed.
  return s.distanceTo(e) <= 1e-10 * sizeOf(m) && (m.pieces.size() > 1 || pieceLength(a) > 0.0);
}

// True for a curve made of one circular or elliptical piece that closes on itself. A closed curve
// of several pieces is not periodic, because its parameters do not repeat through one formula.
Adesk::Boolean AcDbCurve::isPeriodic() const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m) || m.pieces.size() != 1) return false;
  const AcGeCurve3d& c = *m.pieces.front().curve;
  return (c.type() == AcGe::kCircArc3d || c.type() == AcGe::kEllipArc3d) && c.isClosed();
}

Adesk::Boolean AcDbCurve::isPlanar() const {
  AcGePlane plane;
  AcDb::Planarity type;
  return getPlane(plane, type) == Acad::eOk;
}

// Takes a candidate normal from modelNormal, then tests sampled points against the plane it gives.
// On failure, type is kNonPlanar and plane is left as it was.
Acad::ErrorStatus AcDbCurve::getPlane(AcGePlane& plane, AcDb::Planarity& type) const {
  assertReadEnabled();
  type = AcDb::kNonPlanar;
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  AcGeVector3d n = modelNormal(m);
  const CurvePiece& first = m.pieces.front();
  // A construction line starts at minus infinity, where no point can be evaluated, so its base
  // point at parameter 0 is used.
  AcGePoint3d origin = first.curve->evalPoint(std::isfinite(first.g0) ? first.g0 : 0.0);
  if (n.isZeroLength()) {
    // Straight: any plane through it.
    AcGePlane p;
    if (!first.curve->isPlanar(p)) return Acad::eNotApplicable;
    plane = p;
    type = AcDb::kLinear;
    return Acad::eOk;
  }
  // The normal is an average over the samples, so a twisted curve has one too. The loop below
  // checks nine points of each piece, both ends included, and refuses the plane if one lies off it
  // by more than 1e-9 of the size.
  AcGePlane p(origin, n);
  double tol = 1e-9 * sizeOf(m);
  for (const CurvePiece& piece : m.pieces)
    for (int k = 0; k <= 8; ++k)
      if (p.distanceTo(piece.curve->evalPoint(piece.g0 + (piece.g1 - piece.g0) * k / 8.0)) > tol)
        return Acad::eNotApplicable;
  plane = p;
  type = AcDb::kPlanar;
  return Acad::eOk;
}

// A construction line yields minus infinity with eOk here, while getStartPoint refuses it; callers
// should test the value before calculating with it.
Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  param = m.pieces.front().p0;
  return Acad::eOk;
}

// Rays and construction lines yield plus infinity. For an arc that crosses angle zero the end
// parameter exceeds 2 pi, because vxCurveModel keeps the range rising.
Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  param = m.pieces.back().p1;
  return Acad::eOk;
}

// Evaluates at g0 of the first piece, not at the start of its geometry curve, which the piece may
// cover just in part.
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m) || m.unboundedStart) return Acad::eNotApplicable;
  point = m.pieces.front().curve->evalPoint(m.pieces.front().g0);
  return Acad::eOk;
}

// The counterpart of getStartPoint. A ray has a start point but no end point, hence the separate
// flags in the model.
Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m) || m.unboundedEnd) return Acad::eNotApplicable;
  point = m.pieces.back().curve->evalPoint(m.pieces.back().g1);
  return Acad::eOk;
}

// Non-finite parameters are refused separately because an infinite one would pass inRange on an
// unbounded curve.
Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  if (!std::isfinite(param) || !inRange(m, param)) return Acad::eInvalidInput;
  const CurvePiece* p = pieceAt(m, param);
  point = p->curve->evalPoint(geOf(*p, param));
  return Acad::eOk;
}

// Finds the nearest point on each piece and keeps the closest. The strict comparison lets the
// earlier piece win a tie, so a vertex shared by two segments is normally reported from the
// segment that ends there.
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  double best = kInf;
  double bestParam = 0.0;
  for (const CurvePiece& p : m.pieces) {
    double g = p.curve->closestParamTo(point);
    double d = p.curve->evalPoint(g).distanceTo(point);
    if (d < best) {
      best = d;
      bestParam = entityOf(p, g);
    }
  }
  // The point must lie on the curve to within 1e-6 of its size, which is never less than 1.
  // Written as a negated comparison so that a NaN distance fails as well.
  if (!(best <= 1e-6 * std::max(1.0, sizeOf(m)))) return Acad::eInvalidInput;
  param = bestParam;
  return Acad::eOk;
}

// Adds the full lengths of the pieces before the one holding param, then the partial length inside
// it. With pieces of length 3 and 4 and a parameter halfway along a straight second piece, the
// result is 3 + 2 = 5.
Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  if (!std::isfinite(param) || !inRange(m, param)) return Acad::eInvalidInput;
  if (m.unboundedStart) {
    // An xline measures from its base point (parameter 0), signed.
    dist = param;
    return Acad::eOk;
  }
  double sum = 0.0;
  for (const CurvePiece& p : m.pieces) {
    // pieceAt returns an address inside m.pieces, so the loop must run by reference for this
    // comparison to match.
    if (&p == pieceAt(m, param)) {
      // A parameter accepted slightly below the start is raised to it, so no length is measured
      // backwards.
      double g = geOf(p, std::max(param, p.p0));
      sum += p.curve->length(p.g0, g);
      break;
    }
    sum += pieceLength(p);
  }
  dist = sum;
  return Acad::eOk;
}

// The inverse of getDistAtParam: walks the pieces, taking their lengths off the distance until the
// rest fits. With lengths 3 and 4, distance 5 leaves 2 to go along the second piece.
Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const {
  assertReadEnabled();
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  if (!std::isfinite(dist)) return Acad::eInvalidInput;
  // The construction line is measured from its base point, so negative distances are valid here;
  // they are refused for other curves below.
  if (m.unboundedStart) {
    param = dist;
    return Acad::eOk;
  }
  if (dist < -1e-9 * sizeOf(m)) return Acad::eInvalidInput;
  // A distance negative by no more than rounding is treated as the start.
  double rem = std::max(dist, 0.0);
  for (const CurvePiece& p : m.pieces) {
    // A ray's piece counts as infinitely long, so a distance of whatever size fits into it.
    double len = std::isfinite(p.g1 - p.g0) ? pieceLength(p) : kInf;
    // The last piece also takes a remainder larger than its length, so that rounding at the end
    // point is forgiven within the tolerance and a real overshoot is refused.
    if (rem <= len || &p == &m.pieces.back()) {
      if (rem > len + 1e-9 * std::max(1.0, len)) return Acad::eInvalidInput;
      param = entityOf(p, geAtLength(p, std::min(rem, len)));
      return Acad::eOk;
    }
    rem -= len;
  }
  return Acad::eInvalidInput;
}

// Goes through the parameter, so it keeps getParamAtPoint's tolerance and its choice of piece when
// two are equally near. The read check happens in the called methods.
Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtPoint(point, param);
  if (es != Acad::eOk) return es;
  return getDistAtParam(param, dist);
}

// Any error from getParamAtDist, such as a distance beyond the end, is returned unchanged and
// point stays untouched.
Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtDist(dist, param);
  if (es != Acad::eOk) return es;
  return getPointAtParam(param, point);
}

namespace {

// The first or second (order) derivative of the curve at param: its
// piece's, from the piece's own parameter to the entity's.
Acad::ErrorStatus derivativeAt(const AcDbCurve* c, double param, int order, AcGeVector3d& deriv) {
  CurveModel m;
  if (!buildModel(c, m)) return Acad::eNotApplicable;
  if (!std::isfinite(param) || !inRange(m, param)) return Acad::eInvalidInput;
  const CurvePiece* p = pieceAt(m, param);
  AcGeVector3dArray d;
  p->curve->evalPoint(geOf(*p, param), order, d);
  // The chain rule for the linear map between the two parameters. A line of length 5 has scale
  // 1/5, and its ge derivative, the vector from start to end, becomes a unit vector. Unbounded or
  // empty ranges use 1.
  double scale = std::isfinite(p->p1 - p->p0) && p->p1 != p->p0 ? (p->g1 - p->g0) / (p->p1 - p->p0) : 1.0;
  // The map is linear, so the second derivative needs just the square of the scale. If the
  // evaluation supplies fewer derivatives than asked for, the result is the zero vector.
  deriv = d.length() >= order ? d[order - 1] * (order == 1 ? scale : scale * scale) : AcGeVector3d();
  return Acad::eOk;
}

}  // namespace

// Does the read check that derivativeAt leaves to its callers.
Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& deriv) const {
  assertReadEnabled();
  return derivativeAt(this, param, 1, deriv);
}

// At a vertex the segment is chosen by the parameter, through pieceAt, and not by whichever piece
// getParamAtPoint found nearest.
Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& deriv) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtPoint(point, param);
  if (es != Acad::eOk) return es;
  return getFirstDeriv(param, deriv);
}

Acad::ErrorStatus AcDbCurve::getSecondDeriv(double param, AcGeVector3d& deriv) const {
  assertReadEnabled();
  return derivativeAt(this, param, 2, deriv);
}

// Searches the intersection geometry instead of the curve model, so extend works: an extended line
// becomes infinite, and the answer may lie past its ends.
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                               Adesk::Boolean extend) const {
  assertReadEnabled();
  vxhost::IntersectGeometry g;
  vxIntersectGeometry(g, extend);
  if (g.curves.empty()) return Acad::eNotApplicable;
  double best = kInf;
  for (const auto& c : g.curves) {
    AcGePoint3d p = c->closestPointTo(givenPoint);
    double d = p.distanceTo(givenPoint);
    if (d < best) {
      best = d;
      pointOnCurve = p;
    }
  }
  // best stays at kInf when no comparison succeeded, for instance when the given point has NaN
  // coordinates; pointOnCurve is then untouched.
  return best < kInf ? Acad::eOk : Acad::eInvalidInput;
}

// Refuses a zero direction because it defines no viewing plane. Distance is measured in that
// plane, so the returned point may be far from givenPoint along direction.
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                               AcGePoint3d& pointOnCurve, Adesk::Boolean extend) const {
  assertReadEnabled();
  if (direction.isZeroLength()) return Acad::eInvalidInput;
  vxhost::IntersectGeometry g;
  vxIntersectGeometry(g, extend);
  if (g.curves.empty()) return Acad::eNotApplicable;
  // Seen along direction: the nearest point of the projected curve, lifted
  // back onto the curve.
  AcGePlane plane(givenPoint, direction.normal());
  // The plane passes through givenPoint, so its own coordinates there are the target of the 2d
  // search.
  AcGePoint2d target = plane.paramOf(givenPoint);
  double best = kInf;
  for (const auto& c : g.curves) {
    std::unique_ptr<AcGeCurve2d> c2(c->convertTo2d(plane));
    // A curve with no 2d projection is passed over. If that happens to every curve, best is still
    // kInf and the call returns eInvalidInput.
    if (!c2) continue;
    AcGePoint2d q = c2->closestPointTo(target);
    double d = q.distanceTo(target);
    if (d < best) {
      best = d;
      pointOnCurve = vxhost::liftToCurve(*c, *c2, plane, q);
    }
  }
  return best < kInf ? Acad::eOk : Acad::eInvalidInput;
}

// Works on open curves too, as if a straight line joined the end to the start. The open path
// (0,0), (4,0), (4,3) gives chord terms 0 and 6 and a closing term 0, so the area is 6.
Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
  assertReadEnabled();
  area = 0.0;
  CurveModel m;
  if (!buildModel(this, m)) return Acad::eNotApplicable;
  if (m.unboundedStart || m.unboundedEnd) return Acad::eInvalidInput;
  AcGeVector3d n = modelNormal(m);
  // Without a normal there is no enclosed region to measure; the result is the 0 stored above,
  // with eOk.
  if (n.isZeroLength()) return Acad::eOk;
  // The curve is projected onto this plane before measuring, so for a curve that is not flat the
  // result is the area of its projection.
  AcGePlane plane(m.pieces.front().curve->evalPoint(m.pieces.front().g0), n);
  // Green's theorem: the areas between each piece and its chord, plus the
  // polygon of the chords closed back to the start.
  double sum = 0.0;
  AcGePoint2dArray chord;
  for (const CurvePiece& p : m.pieces) {
    std::unique_ptr<AcGeCurve2d> c2(p.curve->convertTo2d(plane));
    if (!c2) continue;
    AcGeInterval iv;
    c2->getInterval(iv);
    double lo = iv.lowerBound(), hi = iv.upperBound();
    if (c2->isKindOf(AcGe::kLinearEnt2d)) {
      // Lines keep their parameter; segments of a piece may be partial.
      lo = p.g0;
      hi = p.g1;
    }
    double a = 0.0;
    if (c2->area(lo, hi, a)) sum += a;
    // Each piece adds its start and the last one its end as well, so shared vertices enter the
    // chord polygon once. For a full circle the two points coincide, the polygon adds nothing, and
    // the whole area comes from the curve term.
    chord.append(c2->evalPoint(lo));
    if (&p == &m.pieces.back()) chord.append(c2->evalPoint(hi));
  }
  for (int i = 0; i + 1 < chord.length(); ++i)
    sum += 0.5 * (chord[i].x * chord[i + 1].y - chord[i + 1].x * chord[i].y);
  // The closing edge from the last vertex back to the first. Without it the shoelace sum would
  // depend on where the origin of the plane lies.
  if (chord.length() > 1) sum += 0.5 * (chord.last().x * chord.first().y - chord.first().x * chord.last().y);
  // The sign of the sum depends on the direction of travel, which is of no interest to callers.
  area = std::fabs(sum);
  return Acad::eOk;
}

// Builds the box in three steps that depend on their order: the curve itself, then the band of a
// wide polyline, then the sweep by thickness, which moves the box gathered so far.
Acad::ErrorStatus AcDbCurve::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  // Compares the exact class, so an entity of a class derived from AcDbPolyline takes the general
  // route through the model.
  if (isA() == AcDbPolyline::desc()) {
    // The common case without building the model.
    if (!static_cast<const AcDbPolyline*>(this)->vxAddPieceExtents(extents)) return Acad::eInvalidExtents;
  } else {
    CurveModel m;
    if (!buildModel(this, m)) return Acad::eInvalidExtents;
    if (m.unboundedStart || m.unboundedEnd) return Acad::eInvalidExtents;
    for (const CurvePiece& p : m.pieces) {
      AcGeExtents3d e = vxhost::curveExtents(*p.curve);
      if (e.isValidExtents()) {
        extents.addPoint(e.minPoint());
        extents.addPoint(e.maxPoint());
      }
    }
  }
  // A wide lightweight polyline covers a band along each segment: straight
  // segments add the corners of their band, arcs the arcs at radius r - w/2
  // and r + w/2 (for a width that changes along an arc, the wider end's
  // width, which gives a box that holds the band).
  if (auto* wide = AcDbPolyline::cast(this); wide && wide->hasWidth()) {
    const unsigned int n = wide->numVerts();
    // A closed polyline has a segment from its last vertex to its first, hence n segments instead
    // of n - 1. The test for zero keeps the unsigned subtraction from wrapping round.
    const unsigned int segments = wide->isClosed() ? n : (n > 0 ? n - 1 : 0);
    const AcGeVector3d nrm = wide->normal();
    for (unsigned int i = 0; i < segments; ++i) {
      double ws = 0, we = 0;
      wide->getWidthsAt(i, ws, we);
      if (ws == 0.0 && we == 0.0) continue;
      if (wide->segType(i) == AcDbPolyline::kArc) {
        AcGeCircArc3d arc;
        if (wide->getArcSegAt(i, arc) != Acad::eOk) continue;
        const double half = std::max(ws, we) / 2.0;
        // For radius 5 and widths 2 and 4, half is 2 and the box takes in arcs at radii 3 and 7.
        for (double r : {arc.radius() - half, arc.radius() + half}) {
          // When the band is at least as wide as the radius allows, the inner arc shrinks to
          // nothing and the centre stands in for it.
          if (r <= 0.0) {
            extents.addPoint(arc.center());
            continue;
          }
          AcGeCircArc3d band(arc.center(), arc.normal(), arc.refVec(), r, arc.startAng(), arc.endAng());
          AcGeExtents3d e = vxhost::curveExtents(band);
          if (e.isValidExtents()) {
            extents.addPoint(e.minPoint());
            extents.addPoint(e.maxPoint());
          }
        }
      } else if (wide->segType(i) == AcDbPolyline::kLine) {
        AcGeLineSeg3d seg;
        if (wide->getLineSegAt(i, seg) != Acad::eOk) continue;
        // The direction across the segment in the polyline's plane. A segment of no length has
        // none, and it is skipped before normalizing.
        AcGeVector3d side = nrm.crossProduct(seg.endPoint() - seg.startPoint());
        if (side.isZeroLength()) continue;
        side.normalize();
        // Widths are full widths, so half goes to each side. The start uses ws and the end we,
        // which gives the four corners of a tapering band.
        extents.addPoint(seg.startPoint() + side * (ws / 2));
        extents.addPoint(seg.startPoint() - side * (ws / 2));
        extents.addPoint(seg.endPoint() + side * (we / 2));
        extents.addPoint(seg.endPoint() - side * (we / 2));
      }
    }
  }
  // A curve with thickness sweeps its outline along the normal: the box of
  // the sweep is the box of the curve and of the curve moved to its top.
  double thickness = 0.0;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  if (auto* c = AcDbCircle::cast(this)) {
    thickness = c->thickness();
    normal = c->normal();
  } else if (auto* a = AcDbArc::cast(this)) {
    thickness = a->thickness();
    normal = a->normal();
  } else if (auto* pl = AcDbPolyline::cast(this)) {
    thickness = pl->thickness();
    normal = pl->normal();
  } else if (auto* p2 = AcDb2dPolyline::cast(this)) {
    thickness = p2->thickness();
    normal = p2->normal();
  }
  if (thickness != 0.0 && extents.isValidExtents()) {
    AcGeVector3d up = normal * thickness;
    // Both corners are copied before the first addPoint, because the box grows with it and its
    // maximum could no longer be the one to move.
    AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // Moving the two extreme corners is enough, since a moved box is spanned by its moved corners.
    // A circle of radius 1 with thickness 3 along z grows from z 0..0 to 0..3.
    extents.addPoint(lo + up);
    extents.addPoint(hi + up);
  }
  return extents.isValidExtents() ? Acad::eOk : Acad::eInvalidExtents;
}

// With extend set, the work goes to the virtual vxExtendedGeometry, whose default calls back here
// with false. An override of this method must therefore not send the false case there, or the two
// would call each other without end.
void AcDbCurve::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const {
  if (extend) {
    vxExtendedGeometry(geom);
    return;
  }
  CurveModel m;
  if (!buildModel(this, m)) return;
  for (CurvePiece& p : m.pieces) {
    // Pieces that cover part of their geometry curve are cut to it.
    if (p.curve->isKindOf(AcGe::kLinearEnt3d) && std::isfinite(p.g1 - p.g0) && (p.g0 != 0.0 || p.g1 != 1.0)) {
      geom.add(new AcGeLineSeg3d(p.curve->evalPoint(p.g0), p.curve->evalPoint(p.g1)));
      continue;
    }
    // Ownership passes out of the local model, which is discarded on return.
    geom.add(std::move(p.curve));
  }
}

// The default for curves with no natural extension: they take part at their actual extent.
void AcDbCurve::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  vxIntersectGeometry(geom, false);
}

// ---- AcDbLine ----

VXHOST_DEFINE_MEMBERS(AcDbLine, AcDbCurve, L"LINE", VXHOST_CREATOR(AcDbLine))

AcDbLine::AcDbLine() = default;
AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
AcDbLine::~AcDbLine() = default;

AcGePoint3d AcDbLine::startPoint() const {
  assertReadEnabled();
  return start_;
}
Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { start_ = p; });
}
AcGePoint3d AcDbLine::endPoint() const {
  assertReadEnabled();
  return end_;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { end_ = p; });
}
double AcDbLine::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbLine::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbLine::normal() const {
  assertReadEnabled();
  return normal_;
}
// The flag passed to writeChange marks a zero vector as bad input, since it cannot be normalized.
// normal_ stays a unit vector, which transformBy and getGeomExtents rely on when they scale by
// thickness_.
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}

// Thickness follows the stretch along the normal: a uniform scale by 2 turns thickness 3 into 6.
// If the matrix flattens the normal to zero, the old normal and thickness are kept, as there is no
// direction to take.
Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    start_.transformBy(xform);
    end_.transformBy(xform);
    AcGeVector3d n = xform * normal_;
    if (!n.isZeroLength()) {
      thickness_ *= n.length();
      normal_ = n.normal();
    }
  });
}

// Replaces the general version because two points, or four with thickness, give the box directly
// without a curve model.
Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  extents.addPoint(start_);
  extents.addPoint(end_);
  if (thickness_ != 0.0) {
    extents.addPoint(start_ + normal_ * thickness_);
    extents.addPoint(end_ + normal_ * thickness_);
  }
  return Acad::eOk;
}

// The entity parameter of a line is the distance from its start: 0..length is laid over the
// segment's own 0..1.
bool AcDbLine::vxCurveModel(CurveModel& m) const {
  double len = start_.distanceTo(end_);
  m.add(new AcGeLineSeg3d(start_, end_), 0.0, len, 0.0, 1.0);
  return true;
}

// An infinite line needs a direction, which coinciding end points cannot give, so such a line
// stays a segment of no length.
void AcDbLine::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  if (start_.isEqualTo(end_))
    geom.add(new AcGeLineSeg3d(start_, end_));
  else
    geom.add(new AcGeLine3d(start_, end_));
}

// The values carry no labels, so vxDwgInGeometry must read them in this same order; a new field
// has to be added to both.
Acad::ErrorStatus AcDbLine::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(start_);
  filer->writePoint3d(end_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLine::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&start_);
  filer->readPoint3d(&end_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  return filer->filerStatus();
}
// Thickness 0 and a z-axis normal are left out, so reading relies on the entity already holding
// those values.
Acad::ErrorStatus AcDbLine::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbLine");
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  filer->writePoint3d(AcDb::kDxfXCoord, start_);
  filer->writePoint3d(static_cast<AcDb::DxfCode>(11), end_);
  dxfNormal(filer, normal_);
  return filer->filerStatus();
}
// The lambda returns true for the groups it takes and false for the rest, which tells
// readDxfSubclass whether the group was used.
Acad::ErrorStatus AcDbLine::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDbLine", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        start_ = vxhost::rbPoint(rb);
        return true;
      case 11:
        end_ = vxhost::rbPoint(rb);
        return true;
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      case 210:
        normal_ = safeUnit(vxhost::rbVector(rb));
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbRay and AcDbXline ----

// The members the ray and the construction line share: a base point and a
// unit direction, filed under the class's subclass marker.
#define VX_UNBOUNDED_LINE_MEMBERS(CLASS)                                                                \
  CLASS::CLASS() = default;                                                                             \
  CLASS::~CLASS() = default;                                                                            \
  AcGePoint3d CLASS::basePoint() const {                                                                \
    assertReadEnabled();                                                                                \
    return base_;                                                                                       \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::setBasePoint(const AcGePoint3d& p) {                                         \
    return vxhost::writeChange(this, [&] { base_ = p; });                                               \
  }                                                                                                     \
  AcGeVector3d CLASS::unitDir() const {                                                                 \
    assertReadEnabled();                                                                                \
    return dir_;                                                                                        \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::setUnitDir(const AcGeVector3d& v) {                                          \
    return vxhost::writeChange(this, v.isZeroLength(), [&] { dir_ = v.normal(); });                     \
  }                                                                                                     \
  AcGePoint3d CLASS::secondPoint() const {                                                              \
    assertReadEnabled();                                                                                \
    return base_ + dir_;                                                                                \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::setSecondPoint(const AcGePoint3d& p) {                                       \
    return vxhost::writeChange(this, (p - base_).isZeroLength(), [&] { dir_ = (p - base_).normal(); }); \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::transformBy(const AcGeMatrix3d& xform) {                                     \
    AcGeVector3d d = xform * dir_;                                                                      \
    return vxhost::writeChange(this, d.isZeroLength(), [&] {                                            \
      base_.transformBy(xform);                                                                         \
      dir_ = d.normal();                                                                                \
    });                                                                                                 \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::getGeomExtents(AcDbExtents& extents) const {                                 \
    assertReadEnabled();                                                                                \
    extents = AcDbExtents();                                                                            \
    return Acad::eInvalidExtents;                                                                       \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::getArea(double& area) const {                                                \
    assertReadEnabled();                                                                                \
    area = 0.0;                                                                                         \
    return Acad::eOk;                                                                                   \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::vxDwgOutGeometry(AcDbDwgFiler* filer) const {                                \
    filer->writePoint3d(base_);                                                                         \
    filer->writeVector3d(dir_);                                                                         \
    return filer->filerStatus();                                                                        \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::vxDwgInGeometry(AcDbDwgFiler* filer) {                                       \
    filer->readPoint3d(&base_);                                                                         \
    filer->readVector3d(&dir_);                                                                         \
    return filer->filerStatus();                                                                        \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::vxDxfOutGeometry(AcDbDxfFiler* filer) const {                                \
    filer->writeSubclassMarker(L## #CLASS);                                                             \
    filer->writePoint3d(AcDb::kDxfXCoord, base_);                                                       \
    filer->writeVector3d(static_cast<AcDb::DxfCode>(11), dir_);                                         \
    return filer->filerStatus();                                                                        \
  }                                                                                                     \
  Acad::ErrorStatus CLASS::vxDxfInGeometry(AcDbDxfFiler* filer) {                                       \
    return vxhost::readDxfSubclass(filer, L## #CLASS, [&](const resbuf& rb) {                           \
      switch (rb.restype) {                                                                             \
        case 10:                                                                                        \
          base_ = vxhost::rbPoint(rb);                                                                  \
          return true;                                                                                  \
        case 11:                                                                                        \
          dir_ = safeUnit(vxhost::rbVector(rb));                                                        \
          return true;                                                                                  \
        default:                                                                                        \
          return false;                                                                                 \
      }                                                                                                 \
    });                                                                                                 \
  }

// The shared members keep dir_ at unit length, also after transformBy, so parameters stay
// distances: under a scale by 2 the point at parameter 3 moves to parameter 6. Extents are refused
// with eInvalidExtents, and getArea gives 0 with eOk where the base class would refuse an
// unbounded curve.
VXHOST_DEFINE_MEMBERS(AcDbRay, AcDbCurve, L"RAY", VXHOST_CREATOR(AcDbRay))
VX_UNBOUNDED_LINE_MEMBERS(AcDbRay)

bool AcDbRay::vxCurveModel(CurveModel& m) const {
  // Entity and ge parameters coincide and run from 0 at the base point to infinity. The flag set
  // next makes getEndPoint refuse instead of evaluating at infinity.
  m.add(new AcGeRay3d(base_, dir_), 0.0, kInf, 0.0, kInf);
  m.unboundedEnd = true;
  return true;
}

// Extending a ray opens its start too, so it behaves as the full line through the base point.
void AcDbRay::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  geom.add(new AcGeLine3d(base_, dir_));
}

// There is no vxExtendedGeometry for this class: the line is already infinite both ways, so the
// base version, which returns the plain geometry, is enough.
VXHOST_DEFINE_MEMBERS(AcDbXline, AcDbCurve, L"XLINE", VXHOST_CREATOR(AcDbXline))
VX_UNBOUNDED_LINE_MEMBERS(AcDbXline)

bool AcDbXline::vxCurveModel(CurveModel& m) const {
  // Parameter 0 is the base point and negative values lie behind it. getDistAtParam and
  // getParamAtDist test unboundedStart to use these signed values directly.
  m.add(new AcGeLine3d(base_, dir_), -kInf, kInf, -kInf, kInf);
  m.unboundedStart = m.unboundedEnd = true;
  return true;
}

// ---- AcDbCircle ----

VXHOST_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, L"CIRCLE", VXHOST_CREATOR(AcDbCircle))

AcDbCircle::AcDbCircle() = default;
// A radius that is negative or NaN becomes 0, and a zero normal becomes the z axis, since a
// constructor has no status to return. setRadius is stricter and accepts no zero.
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : center_(center), radius_(radius > 0.0 ? radius : 0.0), normal_(safeUnit(normal)) {}
AcDbCircle::~AcDbCircle() = default;

AcGePoint3d AcDbCircle::center() const {
  assertReadEnabled();
  return center_;
}
Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& c) {
  return vxhost::writeChange(this, [&] { center_ = c; });
}
double AcDbCircle::radius() const {
  assertReadEnabled();
  return radius_;
}
Acad::ErrorStatus AcDbCircle::setRadius(double r) {
  // The negated comparison also catches NaN, which a plain r <= 0.0 would let through.
  return vxhost::writeChange(this, !(r > 0.0) || !std::isfinite(r), [&] { radius_ = r; });
}
double AcDbCircle::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbCircle::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbCircle::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}
double AcDbCircle::circumference() const {
  assertReadEnabled();
  return kTwoPi * radius_;
}
double AcDbCircle::diameter() const {
  assertReadEnabled();
  return 2.0 * radius_;
}

// Works for matrices that keep the circle a circle; for others it returns
// eCannotScaleNonUniformly, and getTransformedCopy can produce an ellipse instead.
Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double scale = 0.0;
  AcGeVector3d n = vxhost::transformNormal(xform, normal_, &scale);
  // Tested before assertWriteEnabled and before the first assignment, so a refused transform
  // leaves the circle as it was.
  if (scale <= 0.0) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  center_.transformBy(xform);
  radius_ *= scale;
  // Must be taken from the old normal_, before it is replaced. The stretch along the normal may
  // differ from the one in the plane: with 2 in the plane and 3 along the normal, radius 5 becomes
  // 10 and thickness 1 becomes 3.
  AcGeVector3d tn = xform * normal_;
  thickness_ *= tn.length();
  normal_ = n;
  return Acad::eOk;
}

// Uses the ordinary copy when the scale in the circle's plane is even. Otherwise it builds an
// equal ellipse with ratio 1 and transforms that, so the copy may be of another class than the
// original.
Acad::ErrorStatus AcDbCircle::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const {
  assertReadEnabled();
  double scale = 0.0;
  vxhost::transformNormal(xform, normal_, &scale);
  if (scale > 0.0) return AcDbEntity::getTransformedCopy(xform, copy);
  // A circle scaled unevenly is an ellipse.
  copy = nullptr;
  // The same x axis as in vxCurveModel, so the ellipse's parameters start at the same point as the
  // circle's.
  AcGeVector3d x = vxhost::ocsXAxis(normal_);
  auto* e = new AcDbEllipse(center_, normal_, x * radius_, 1.0);
  e->setPropertiesFrom(this);
  Acad::ErrorStatus es = e->transformBy(xform);
  // The new ellipse belongs to this method until it is stored in copy; on failure it is deleted
  // and copy stays null.
  if (es != Acad::eOk) {
    delete e;
    return es;
  }
  copy = e;
  return Acad::eOk;
}

// The parameter is the angle in radians from the axis given by ocsXAxis. On a circle of radius 2,
// parameter pi is at distance 2 pi.
bool AcDbCircle::vxCurveModel(CurveModel& m) const {
  AcGeVector3d x = vxhost::ocsXAxis(normal_);
  m.add(new AcGeCircArc3d(center_, normal_, x, radius_, 0.0, kTwoPi), 0.0, kTwoPi, 0.0, kTwoPi);
  return true;
}

Acad::ErrorStatus AcDbCircle::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(center_);
  filer->writeDouble(radius_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbCircle::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&center_);
  filer->readDouble(&radius_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  return filer->filerStatus();
}
// DXF holds the centre in the coordinate system derived from the normal, so it is converted on the
// way out and back again on reading.
Acad::ErrorStatus AcDbCircle::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbCircle");
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  filer->writePoint3d(AcDb::kDxfXCoord, vxhost::toOcs(normal_, center_));
  filer->writeDouble(AcDb::kDxfReal, radius_);
  dxfNormal(filer, normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbCircle::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // Starts from the present centre, so that it survives if the data has no group 10.
  AcGePoint3d ocs = vxhost::toOcs(normal_, center_);
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbCircle", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        ocs = vxhost::rbPoint(rb);
        return true;
      case 40:
        radius_ = rb.resval.rreal;
        return true;
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      case 210:
        normal_ = safeUnit(vxhost::rbVector(rb));
        return true;
      default:
        return false;
    }
  });
  // Converted after the loop because the centre depends on the normal, and group 210 may come
  // after group 10; converting at once would use the old normal.
  center_ = vxhost::fromOcs(normal_, ocs);
  return es;
}

// ---- AcDbArc ----

VXHOST_DEFINE_MEMBERS(AcDbArc, AcDbCurve, L"ARC", VXHOST_CREATOR(AcDbArc))

AcDbArc::AcDbArc() = default;
// Both angles are brought into 0..2 pi, so an arc from 0 to 2 pi is stored as 0 and 0. Equal
// angles therefore mean a full turn, as totalAngle reads them.
AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : center_(center),
      radius_(radius > 0.0 ? radius : 0.0),
      start_(normAngle(startAngle)),
      end_(normAngle(endAngle)) {}
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : center_(center),
      radius_(radius > 0.0 ? radius : 0.0),
      start_(normAngle(startAngle)),
      end_(normAngle(endAngle)),
      normal_(safeUnit(normal)) {}
AcDbArc::~AcDbArc() = default;

AcGePoint3d AcDbArc::center() const {
  assertReadEnabled();
  return center_;
}
Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& c) {
  return vxhost::writeChange(this, [&] { center_ = c; });
}
double AcDbArc::radius() const {
  assertReadEnabled();
  return radius_;
}
Acad::ErrorStatus AcDbArc::setRadius(double r) {
  return vxhost::writeChange(this, !(r > 0.0) || !std::isfinite(r), [&] { radius_ = r; });
}
double AcDbArc::startAngle() const {
  assertReadEnabled();
  return start_;
}
Acad::ErrorStatus AcDbArc::setStartAngle(double a) {
  return vxhost::writeChange(this, !std::isfinite(a), [&] { start_ = normAngle(a); });
}
double AcDbArc::endAngle() const {
  assertReadEnabled();
  return end_;
}
Acad::ErrorStatus AcDbArc::setEndAngle(double a) {
  return vxhost::writeChange(this, !std::isfinite(a), [&] { end_ = normAngle(a); });
}
// The sweep runs counterclockwise from start to end. Start 3pi/2 and end pi/2 differ by -pi, which
// becomes pi; equal angles give 2 pi, never 0.
double AcDbArc::totalAngle() const {
  assertReadEnabled();
  double t = end_ - start_;
  return t <= 0.0 ? t + kTwoPi : t;
}
double AcDbArc::length() const { return radius_ * totalAngle(); }
double AcDbArc::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbArc::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbArc::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}

// The angles cannot be kept, because they are measured from an x axis derived from the normal, and
// the normal may change. The start point is transformed and its angle measured anew; the sweep
// stays the same, since an even scale preserves angles.
Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double scale = 0.0;
  AcGeVector3d n = vxhost::transformNormal(xform, normal_, &scale);
  if (scale <= 0.0) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  // Uses the old normal, centre and radius, so these points must be computed before the members
  // are overwritten below.
  AcGeVector3d x = vxhost::ocsXAxis(normal_), y = normal_.crossProduct(x);
  AcGePoint3d ps = center_ + (x * std::cos(start_) + y * std::sin(start_)) * radius_;
  AcGePoint3d pe = center_ + (x * std::cos(end_) + y * std::sin(end_)) * radius_;
  double total = end_ - start_;
  if (total <= 0.0) total += kTwoPi;
  center_.transformBy(xform);
  ps.transformBy(xform);
  pe.transformBy(xform);
  // Needs the old normal_, which the assignment two lines further down replaces.
  thickness_ *= (xform * normal_).length();
  radius_ *= scale;
  normal_ = n;
  AcGeVector3d nx = vxhost::ocsXAxis(n), ny = n.crossProduct(nx);
  AcGeVector3d vs = ps - center_;
  // Rotating an arc from 0 to pi/2 by a quarter turn about z puts the start point at angle pi/2,
  // and the end becomes pi/2 + pi/2 = pi. This relies on transformNormal giving a normal about
  // which the sweep still runs counterclockwise.
  start_ = normAngle(std::atan2(vs.dotProduct(ny), vs.dotProduct(nx)));
  end_ = normAngle(start_ + total);
  return Acad::eOk;
}

// Follows the circle's method: an uneven scale produces an elliptical arc, and a failed transform
// deletes it and leaves copy null.
Acad::ErrorStatus AcDbArc::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const {
  assertReadEnabled();
  double scale = 0.0;
  vxhost::transformNormal(xform, normal_, &scale);
  if (scale > 0.0) return AcDbEntity::getTransformedCopy(xform, copy);
  copy = nullptr;
  AcGeVector3d x = vxhost::ocsXAxis(normal_);
  double total = end_ - start_;
  if (total <= 0.0) total += kTwoPi;
  // The end is given as start plus sweep so that a full turn stays recognizable; with equal stored
  // angles the two arguments differ by 2 pi. With ratio 1, angles and ellipse parameters are the
  // same.
  auto* e = new AcDbEllipse(center_, normal_, x * radius_, 1.0, start_, start_ + total);
  e->setPropertiesFrom(this);
  Acad::ErrorStatus es = e->transformBy(xform);
  if (es != Acad::eOk) {
    delete e;
    return es;
  }
  copy = e;
  return Acad::eOk;
}

bool AcDbArc::vxCurveModel(CurveModel& m) const {
  AcGeVector3d x = vxhost::ocsXAxis(normal_);
  // Keeps the range rising: start 3pi/2 and end pi/2 give parameters 3pi/2 to 5pi/2. With equal
  // angles the range covers the full circle.
  double e = end_ <= start_ ? end_ + kTwoPi : end_;
  m.add(new AcGeCircArc3d(center_, normal_, x, radius_, start_, e), start_, e, start_, e);
  return true;
}

// Extending an arc completes its circle, beginning at the arc's own start angle.
void AcDbArc::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  geom.add(new AcGeCircArc3d(center_, normal_, vxhost::ocsXAxis(normal_), radius_, start_, start_ + kTwoPi));
}

Acad::ErrorStatus AcDbArc::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(center_);
  filer->writeDouble(radius_);
  filer->writeDouble(start_);
  filer->writeDouble(end_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbArc::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&center_);
  filer->readDouble(&radius_);
  filer->readDouble(&start_);
  filer->readDouble(&end_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  return filer->filerStatus();
}
// Writes two subclass sections, the circle's data first and then the angles. vxDxfInGeometry reads
// them in the same order, so they cannot be swapped on one side alone.
Acad::ErrorStatus AcDbArc::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbCircle");
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  filer->writePoint3d(AcDb::kDxfXCoord, vxhost::toOcs(normal_, center_));
  filer->writeDouble(AcDb::kDxfReal, radius_);
  dxfNormal(filer, normal_);
  filer->writeSubclassMarker(L"AcDbArc");
  filer->writeAngle(AcDb::kDxfAngle, start_);
  filer->writeAngle(static_cast<AcDb::DxfCode>(51), end_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbArc::vxDxfInGeometry(AcDbDxfFiler* filer) {
  AcGePoint3d ocs = vxhost::toOcs(normal_, center_);
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbCircle", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        ocs = vxhost::rbPoint(rb);
        return true;
      case 40:
        radius_ = rb.resval.rreal;
        return true;
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      case 210:
        normal_ = safeUnit(vxhost::rbVector(rb));
        return true;
      default:
        return false;
    }
  });
  center_ = vxhost::fromOcs(normal_, ocs);
  // A failed first section ends the reading before the angles are touched, although the circle
  // data read so far has already been stored.
  if (es != Acad::eOk) return es;
  return vxhost::readDxfSubclass(filer, L"AcDbArc", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 50:
        // Normalized on input, because totalAngle and vxCurveModel add at most one turn and so
        // need both angles within 0..2 pi.
        start_ = normAngle(rb.resval.rreal);
        return true;
      case 51:
        end_ = normAngle(rb.resval.rreal);
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbEllipse ----

VXHOST_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, L"ELLIPSE", VXHOST_CREATOR(AcDbEllipse))

AcDbEllipse::AcDbEllipse() = default;
// Keeps endParam_ above startParam_ by no more than about one turn, a rule the setters maintain as
// well. If either vector is zero, both keep their default values, so that no mismatched pair is
// stored.
AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle) {
  center_ = center;
  if (!unitNormal.isZeroLength() && !majorAxis.isZeroLength()) {
    normal_ = unitNormal.normal();
    major_ = majorAxis;
  }
  // Must be set before the next two lines, because paramAtAngle reads ratio_. A ratio outside 0..1
  // becomes 1, since the major axis has to be the longer one.
  ratio_ = (radiusRatio > 0.0 && radiusRatio <= 1.0) ? radiusRatio : 1.0;
  startParam_ = paramAtAngle(startAngle);
  endParam_ = paramAtAngle(endAngle);
  // Decided on the given angles, because paramAtAngle reduces its result to one turn and could not
  // tell a full ellipse from an empty one.
  if (std::fabs(endAngle - startAngle) >= kTwoPi - 1e-12)
    endParam_ = startParam_ + kTwoPi;
  else if (endParam_ <= startParam_)
    endParam_ += kTwoPi;
}
AcDbEllipse::~AcDbEllipse() = default;

AcGePoint3d AcDbEllipse::center() const {
  assertReadEnabled();
  return center_;
}
Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& c) {
  return vxhost::writeChange(this, [&] { center_ = c; });
}
AcGeVector3d AcDbEllipse::normal() const {
  assertReadEnabled();
  return normal_;
}
AcGeVector3d AcDbEllipse::majorAxis() const {
  assertReadEnabled();
  return major_;
}
// Derived on demand instead of stored. Its length is the minor radius, because normal_ is a unit
// vector perpendicular to major_.
AcGeVector3d AcDbEllipse::minorAxis() const {
  assertReadEnabled();
  return normal_.crossProduct(major_) * ratio_;
}
double AcDbEllipse::radiusRatio() const {
  assertReadEnabled();
  return ratio_;
}
// The stored parameters stay as they are, so on a partial ellipse the start and end angles shift
// with the ratio.
Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio) {
  return vxhost::writeChange(this, !(ratio > 0.0 && ratio <= 1.0), [&] { ratio_ = ratio; });
}
// Applies the constructor's rules for the range of parameters, but refuses bad vectors or a bad
// ratio with eInvalidInput before changing a member, and also requires the axes to be
// perpendicular.
Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
  VX_WRITE_GUARD();
  if (unitNormal.isZeroLength() || majorAxis.isZeroLength() || !unitNormal.isPerpendicularTo(majorAxis) ||
      !(radiusRatio > 0.0 && radiusRatio <= 1.0))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  center_ = center;
  normal_ = unitNormal.normal();
  major_ = majorAxis;
  ratio_ = radiusRatio;
  startParam_ = paramAtAngle(startAngle);
  endParam_ = paramAtAngle(endAngle);
  if (std::fabs(endAngle - startAngle) >= kTwoPi - 1e-12)
    endParam_ = startParam_ + kTwoPi;
  else if (endParam_ <= startParam_)
    endParam_ += kTwoPi;
  return Acad::eOk;
}
double AcDbEllipse::paramAtAngle(double angle) const {
  // The point at direction angle: tan(param) = tan(angle) / ratio.
  double p = std::atan2(std::sin(angle), ratio_ * std::cos(angle));
  return p < 0.0 ? p + kTwoPi : p;
}
// The inverse of paramAtAngle: with ratio 0.5, parameter 1.107 gives atan2(0.447, 0.447), which is
// pi/4.
double AcDbEllipse::angleAtParam(double param) const {
  double a = std::atan2(ratio_ * std::sin(param), std::cos(param));
  return a < 0.0 ? a + kTwoPi : a;
}
double AcDbEllipse::startAngle() const {
  assertReadEnabled();
  return angleAtParam(startParam_);
}
// The angle is converted with the current ratio_. A non-finite angle yields a NaN parameter, which
// setStartParam's check catches.
Acad::ErrorStatus AcDbEllipse::setStartAngle(double a) { return setStartParam(paramAtAngle(a)); }
double AcDbEllipse::endAngle() const {
  assertReadEnabled();
  return angleAtParam(endParam_);
}
Acad::ErrorStatus AcDbEllipse::setEndAngle(double a) { return setEndParam(paramAtAngle(a)); }
Acad::ErrorStatus AcDbEllipse::setStartParam(double p) {
  return vxhost::writeChange(this, !std::isfinite(p), [&] {
    startParam_ = normAngle(p);
    // Uses the new start just assigned, so the end point stays in place while its parameter is
    // moved to within one turn past the start. With range 0..2 pi, a start of pi/2 gives a span of
    // 3pi/2 and the end stays at 2 pi. The minimum of 1e-12 keeps the end past the start.
    endParam_ = startParam_ + std::max(1e-12, normAngle(endParam_ - startParam_));
  });
}
Acad::ErrorStatus AcDbEllipse::setEndParam(double p) {
  return vxhost::writeChange(this, !std::isfinite(p), [&] {
    double d = normAngle(p - startParam_);
    // An end that falls on the start means the full ellipse, not an empty one.
    endParam_ = startParam_ + (d == 0.0 ? kTwoPi : d);
  });
}
bool AcDbEllipse::isNull() const {
  assertReadEnabled();
  return major_.isZeroLength();
}

// Lets a temporary geometry arc do the transformation, so uneven scales work here, unlike for
// circles and arcs. Members change after the resulting radii have been found positive.
Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double a = major_.length();
  AcGeEllipArc3d arc(center_, major_ / a, normal_.crossProduct(major_ / a), a, a * ratio_, startParam_,
                     endParam_);
  arc.transformBy(xform);
  double ra = arc.majorRadius(), rb = arc.minorRadius();
  if (!(ra > 0.0) || !(rb > 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  AcGeVector3d ma = arc.majorAxis(), mi = arc.minorAxis();
  double s = arc.startAng(), e = arc.endAng();
  // Radii 4 and 2 stretched by 4 along the minor axis become 4 and 8, and the swap gives a major
  // radius of 8 with ratio 0.5. Without it ratio_ would exceed 1.
  if (rb > ra) {
    // The minor axis grew past the major one: swap them, shifting the
    // parameters by a quarter turn (see the parametric form).
    AcGeVector3d oldMajor = ma;
    ma = mi;
    // The sign keeps the cross product of the two axes, and so the normal and the direction of
    // travel, the same as before the swap.
    mi = -oldMajor;
    std::swap(ra, rb);
    s -= kTwoPi / 4.0;
    e -= kTwoPi / 4.0;
  }
  center_ = arc.center();
  normal_ = ma.crossProduct(mi).normal();
  major_ = ma * ra;
  ratio_ = rb / ra;
  // The span is taken before the start is normalized, and the end is rebuilt from it, so the arc
  // keeps its extent and its end stays past its start.
  double span = e - s;
  startParam_ = normAngle(s);
  endParam_ = startParam_ + span;
  return Acad::eOk;
}

bool AcDbEllipse::vxCurveModel(CurveModel& m) const {
  double a = major_.length();
  // A null ellipse has no model, so the queries built on one return eNotApplicable instead of
  // dividing by a zero length.
  if (a <= 0.0) return false;
  AcGeVector3d u = major_ / a;
  // Entity and ge parameters are the same, but arc length is not proportional to them, so
  // distances on an ellipse go through the search in geAtLength.
  m.add(new AcGeEllipArc3d(center_, u, normal_.crossProduct(u), a, a * ratio_, startParam_, endParam_),
        startParam_, endParam_, startParam_, endParam_);
  return true;
}

// Completes the ellipse from its own start. A null ellipse adds nothing, and getClosestPointTo
// then finds no curves and returns eNotApplicable.
void AcDbEllipse::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  double a = major_.length();
  if (a <= 0.0) return;
  AcGeVector3d u = major_ / a;
  geom.add(new AcGeEllipArc3d(center_, u, normal_.crossProduct(u), a, a * ratio_, startParam_,
                              startParam_ + kTwoPi));
}

Acad::ErrorStatus AcDbEllipse::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(center_);
  filer->writeVector3d(normal_);
  filer->writeVector3d(major_);
  filer->writeDouble(ratio_);
  filer->writeDouble(startParam_);
  filer->writeDouble(endParam_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbEllipse::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&center_);
  filer->readVector3d(&normal_);
  filer->readVector3d(&major_);
  filer->readDouble(&ratio_);
  filer->readDouble(&startParam_);
  filer->readDouble(&endParam_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbEllipse::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbEllipse");
  // Unlike the circle and arc, the centre and the major axis go out without conversion by the
  // normal, so reading needs no step after the loop.
  filer->writePoint3d(AcDb::kDxfXCoord, center_);
  // The major axis is a vector but is written through the point call as its tip measured from the
  // origin; group 11 is read back as a vector.
  filer->writePoint3d(static_cast<AcDb::DxfCode>(11), AcGePoint3d::kOrigin + major_);
  dxfNormal(filer, normal_);
  filer->writeDouble(AcDb::kDxfReal, ratio_);
  filer->writeDouble(static_cast<AcDb::DxfCode>(41), startParam_);
  filer->writeDouble(static_cast<AcDb::DxfCode>(42), endParam_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbEllipse::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDbEllipse", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        center_ = vxhost::rbPoint(rb);
        return true;
      case 11:
        major_ = vxhost::rbVector(rb);
        return true;
      case 210:
        normal_ = safeUnit(vxhost::rbVector(rb));
        return true;
      case 40:
        // Applies the constructor's rule, so a ratio outside the range cannot enter from a drawing
        // file; the parameters below are taken as they come.
        ratio_ = (rb.resval.rreal > 0.0 && rb.resval.rreal <= 1.0) ? rb.resval.rreal : 1.0;
        return true;
      case 41:
        startParam_ = rb.resval.rreal;
        return true;
      case 42:
        endParam_ = rb.resval.rreal;
        return true;
      default:
        return false;
    }
  });
}
