// Intersections of entities through their outlines, and the geometry
// helpers entities share (exact boxes of curves, bulge arcs, owned objects).
#include <algorithm>
#include <cmath>
#include <limits>

#include "db/entity_geom_internal.h"
#include "db/symtab.h"

namespace vxhost {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Adds the extreme points of c + cos t * u + sin t * v over [t0, t1].
void addTrigExtremes(AcGeExtents3d& e, const AcGePoint3d& c, const AcGeVector3d& u, const AcGeVector3d& v,
                     double t0, double t1) {
  auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
  e.addPoint(at(t0));
  e.addPoint(at(t1));
  for (unsigned k = 0; k < 3; ++k) {
    // d/dt (u_k cos t + v_k sin t) = 0 at t = atan2(v_k, u_k) (+ pi).
    if (u[k] == 0.0 && v[k] == 0.0) continue;
    double base = std::atan2(v[k], u[k]);
    for (int m = -2; m <= 4; ++m) {
      double t = base + m * (kTwoPi / 2.0);
      if (t > t0 && t < t1) e.addPoint(at(t));
    }
  }
}

}  // namespace

AcGeExtents3d curveExtents(const AcGeCurve3d& c) {
  AcGeExtents3d e;
  AcGeInterval iv;
  c.getInterval(iv);
  if (!iv.isBounded()) return e;
  switch (c.type()) {
    case AcGe::kLineSeg3d: {
      const auto& s = static_cast<const AcGeLineSeg3d&>(c);
      e.addPoint(s.startPoint());
      e.addPoint(s.endPoint());
      return e;
    }
    case AcGe::kCircArc3d: {
      const auto& a = static_cast<const AcGeCircArc3d&>(c);
      AcGeVector3d u = a.refVec() * a.radius(), v = a.normal().crossProduct(a.refVec()) * a.radius();
      addTrigExtremes(e, a.center(), u, v, a.startAng(), a.endAng());
      return e;
    }
    case AcGe::kEllipArc3d: {
      const auto& a = static_cast<const AcGeEllipArc3d&>(c);
      addTrigExtremes(e, a.center(), a.majorAxis() * a.majorRadius(), a.minorAxis() * a.minorRadius(), a.startAng(),
                      a.endAng());
      return e;
    }
    default:
      return c.boundBlock();
  }
}

AcGeCircArc3d* bulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGeVector3d& normal) {
  double chord = a.distanceTo(b);
  if (std::fabs(bulge) < 1e-6 || chord <= 0.0) return nullptr;
  double theta = 4.0 * std::atan(std::fabs(bulge));
  AcGeVector3d n = bulge > 0.0 ? normal.normal() : -normal.normal();
  double r = chord / (2.0 * std::sin(theta / 2.0));
  // The centre is left of the chord (about n) for arcs under a half turn.
  AcGeVector3d left = n.crossProduct(b - a).normal();
  AcGePoint3d mid = a + (b - a) * 0.5;
  AcGePoint3d center = mid + left * (r * std::cos(theta / 2.0));
  AcGeVector3d ref = a - center;
  return new AcGeCircArc3d(center, n, ref, r, 0.0, theta);
}

Acad::ErrorStatus addOwnedObject(AcDbDatabase* db, AcDbObject* owner, AcDbObject* obj, AcDbObjectId& id) {
  Acad::ErrorStatus es = db->addAcDbObject(id, obj);
  if (es != Acad::eOk) return es;
  AcDbObject::Access::setOwnerRaw(obj, owner->objectId());
  return Acad::eOk;
}

AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n, double* scale) {
  AcGeVector3d nn = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
  AcGeVector3d x = ocsXAxis(nn), y = nn.crossProduct(x);
  AcGeVector3d tx = m * x, ty = m * y;
  AcGeVector3d out = tx.crossProduct(ty);
  double lx = tx.length(), ly = ty.length();
  if (scale) {
    bool uniform = lx > 0.0 && std::fabs(lx - ly) <= 1e-9 * lx && std::fabs(tx.dotProduct(ty)) <= 1e-9 * lx * ly;
    *scale = uniform ? lx : 0.0;
  }
  return out.isZeroLength() ? nn : out.normal();
}

AcGePoint3d liftToCurve(const AcGeCurve3d& c, const AcGeCurve2d& c2, const AcGePlane& plane, const AcGePoint2d& q) {
  // Lines and NURBS keep their parameter in the projection.
  if (c.isKindOf(AcGe::kLinearEnt3d) || c.type() == AcGe::kNurbCurve3d) return c.evalPoint(c2.paramOf(q));
  AcGePlane own;
  AcGePoint3d onPlane = plane.evalPoint(q);
  if (c.isPlanar(own)) {
    AcGePoint3d hit;
    if (own.project(onPlane, plane.normal(), hit)) return c.closestPointTo(hit);
  }
  return c.closestPointTo(onPlane);
}

namespace {

struct Hit {
  AcGePoint3d p;
  size_t piece;
  double t;
};

bool withinRange(const IntersectGeometry& g, size_t i, double t) {
  double tol = 1e-9;
  return t >= g.ranges[i].first - tol && t <= g.ranges[i].second + tol;
}

// The box of a piece, infinite for unbounded curves.
AcGeExtents3d pieceBox(const AcGeCurve3d& c) {
  AcGeExtents3d e = curveExtents(c);
  if (!e.isValidExtents()) e.set(AcGePoint3d(-1e300, -1e300, -1e300), AcGePoint3d(1e300, 1e300, 1e300));
  return e;
}

bool boxesMeet(const AcGeExtents3d& a, const AcGeExtents3d& b, double tol) {
  for (unsigned k = 0; k < 3; ++k)
    if (a.maxPoint()[k] + tol < b.minPoint()[k] || b.maxPoint()[k] + tol < a.minPoint()[k]) return false;
  return true;
}

AcGeExtents2d projectBox(const AcGeExtents3d& e, const AcGePlane& plane) {
  AcGeExtents2d out;
  if (e.minPoint().x < -1e299 || e.maxPoint().x > 1e299) {
    out.set(AcGePoint2d(-1e300, -1e300), AcGePoint2d(1e300, 1e300));
    return out;
  }
  for (int i = 0; i < 8; ++i) {
    AcGePoint3d p((i & 1) ? e.maxPoint().x : e.minPoint().x, (i & 2) ? e.maxPoint().y : e.minPoint().y,
                  (i & 4) ? e.maxPoint().z : e.minPoint().z);
    out.addPoint(plane.paramOf(p));
  }
  return out;
}

bool boxes2dMeet(const AcGeExtents2d& a, const AcGeExtents2d& b, double tol) {
  return !(a.maxPoint().x + tol < b.minPoint().x || b.maxPoint().x + tol < a.minPoint().x ||
           a.maxPoint().y + tol < b.minPoint().y || b.maxPoint().y + tol < a.minPoint().y);
}

// A plane containing both curves, when there is one.
bool commonPlane(const AcGeCurve3d& a, const AcGeCurve3d& b, AcGePlane& plane, double tol) {
  bool la = a.isKindOf(AcGe::kLinearEnt3d), lb = b.isKindOf(AcGe::kLinearEnt3d);
  if (la && lb) {
    const auto& A = static_cast<const AcGeLinearEnt3d&>(a);
    const auto& B = static_cast<const AcGeLinearEnt3d&>(b);
    AcGeVector3d da = A.vector(), db = B.vector();
    if (da.isZeroLength() || db.isZeroLength()) {
      AcGePlane p;
      if (!(da.isZeroLength() ? b : a).isPlanar(p)) return false;
      plane = p;
      return true;
    }
    AcGeVector3d w = B.pointOnLine() - A.pointOnLine();
    AcGeVector3d n = da.crossProduct(db);
    if (n.length() <= 1e-12 * da.length() * db.length()) {
      n = da.crossProduct(w);
      if (n.length() <= 1e-12 * da.length() * std::max(1.0, w.length())) {
        AcGePlane p;
        a.isPlanar(p);
        plane = p;
        return true;
      }
    }
    n = n.normal();
    if (std::fabs(w.dotProduct(n)) > tol) return false;
    plane = AcGePlane(A.pointOnLine(), n);
    return true;
  }
  AcGePlane pa, pb;
  bool hasA = !la && a.isPlanar(pa), hasB = !lb && b.isPlanar(pb);
  auto liesIn = [&](const AcGeCurve3d& c, const AcGePlane& p) {
    AcGeInterval iv;
    c.getInterval(iv);
    double lo = iv.isBoundedBelow() ? iv.lowerBound() : -1.0, hi = iv.isBoundedAbove() ? iv.upperBound() : 1.0;
    for (int k = 0; k <= 4; ++k)
      if (p.distanceTo(c.evalPoint(lo + (hi - lo) * k / 4.0)) > tol) return false;
    return true;
  };
  if (hasA && liesIn(b, pa)) {
    plane = pa;
    return true;
  }
  if (hasB && liesIn(a, pb)) {
    plane = pb;
    return true;
  }
  return false;
}

void intersectInPlane(const AcGeCurve3d& a, const AcGeCurve3d& b, const AcGePlane& plane, std::vector<AcGePoint3d>& out,
                      bool liftOntoA) {
  std::unique_ptr<AcGeCurve2d> a2(a.convertTo2d(plane)), b2(b.convertTo2d(plane));
  if (!a2 || !b2) return;
  AcGePoint2dArray pts;
  a2->intersectWith(*b2, pts);
  for (const AcGePoint2d& q : pts) out.push_back(liftOntoA ? liftToCurve(a, *a2, plane, q) : plane.evalPoint(q));
}

// The points where a crosses the plane of b (or a plane containing b) and
// that lie on b.
void intersectAcross(const AcGeCurve3d& a, const AcGeCurve3d& b, std::vector<AcGePoint3d>& out, double tol) {
  AcGePlane pb;
  if (!b.isPlanar(pb)) {
    AcGePlane pa;
    if (!a.isPlanar(pa)) return;  // two curves in no plane: not supported
    AcGePoint3dArray pts;
    b.intersectWith(pa, pts);
    for (const AcGePoint3d& p : pts)
      if (a.distanceTo(p) <= tol) out.push_back(a.closestPointTo(p));
    return;
  }
  AcGePoint3dArray pts;
  a.intersectWith(pb, pts);
  for (const AcGePoint3d& p : pts)
    if (b.distanceTo(p) <= tol) out.push_back(p);
}

void intersectGeometries(const IntersectGeometry& ga, const IntersectGeometry& gb, const AcGePlane* proj,
                         AcGePoint3dArray& points) {
  std::vector<Hit> hits;
  std::vector<AcGeExtents3d> boxesA, boxesB;
  AcGeExtents3d all;
  for (const auto& c : ga.curves) boxesA.push_back(pieceBox(*c));
  for (const auto& c : gb.curves) boxesB.push_back(pieceBox(*c));
  for (const auto* boxes : {&boxesA, &boxesB})
    for (const AcGeExtents3d& e : *boxes)
      if (e.minPoint().x > -1e299 && e.maxPoint().x < 1e299) all.addExt(e);
  for (const AcGePoint3d& p : ga.points) all.addPoint(p);
  for (const AcGePoint3d& p : gb.points) all.addPoint(p);
  double size = all.isValidExtents() ? std::max(1.0, (all.maxPoint() - all.minPoint()).length()) : 1.0;
  double tol = 1e-9 * size;
  std::vector<AcGeExtents2d> boxesB2;
  if (proj)
    for (const auto& e : boxesB) boxesB2.push_back(projectBox(e, *proj));
  for (size_t i = 0; i < ga.curves.size(); ++i) {
    const AcGeCurve3d& a = *ga.curves[i];
    const AcGeExtents3d& boxA = boxesA[i];
    AcGeExtents2d boxA2;
    if (proj) boxA2 = projectBox(boxA, *proj);
    for (size_t j = 0; j < gb.curves.size(); ++j) {
      const AcGeCurve3d& b = *gb.curves[j];
      // Pieces whose boxes are apart cannot meet.
      if (proj ? !boxes2dMeet(boxA2, boxesB2[j], tol) : !boxesMeet(boxA, boxesB[j], tol)) continue;
      std::vector<AcGePoint3d> found;
      if (proj) {
        intersectInPlane(a, b, *proj, found, true);
      } else {
        AcGePlane plane;
        if (commonPlane(a, b, plane, tol)) intersectInPlane(a, b, plane, found, false);
        else intersectAcross(a, b, found, tol);
      }
      for (const AcGePoint3d& p : found) {
        double t = a.closestParamTo(p);
        if (!withinRange(ga, i, t)) continue;
        // The other operand's range is tested at the point found.
        if (gb.ranges[j].first > -1e299 || gb.ranges[j].second < 1e299) {
          AcGePoint3d pb = p;
          if (proj) {
            std::unique_ptr<AcGeCurve2d> b2(b.convertTo2d(*proj));
            pb = b2 ? liftToCurve(b, *b2, *proj, proj->paramOf(p)) : p;
          }
          if (!withinRange(gb, j, b.closestParamTo(pb))) continue;
        }
        hits.push_back({p, i, t});
      }
    }
    // Isolated points of the other operand on this curve.
    for (const AcGePoint3d& q : gb.points) {
      if (proj) {
        std::unique_ptr<AcGeCurve2d> a2(a.convertTo2d(*proj));
        if (!a2) continue;
        AcGePoint2d uv = proj->paramOf(q);
        if (a2->distanceTo(uv) > tol) continue;
        AcGePoint3d p = liftToCurve(a, *a2, *proj, uv);
        hits.push_back({p, i, a.closestParamTo(p)});
      } else if (a.distanceTo(q) <= tol) {
        hits.push_back({a.closestPointTo(q), i, a.closestParamTo(q)});
      }
    }
  }
  // Isolated points of this operand on the other's curves or points.
  for (size_t k = 0; k < ga.points.size(); ++k) {
    const AcGePoint3d& p = ga.points[k];
    bool on = false;
    for (const auto& c : gb.curves) {
      if (proj) {
        std::unique_ptr<AcGeCurve2d> c2(c->convertTo2d(*proj));
        on = c2 && c2->distanceTo(proj->paramOf(p)) <= tol;
      } else {
        on = c->distanceTo(p) <= tol;
      }
      if (on) break;
    }
    for (const AcGePoint3d& q : gb.points) {
      if (on) break;
      on = proj ? proj->paramOf(p).distanceTo(proj->paramOf(q)) <= tol : p.distanceTo(q) <= tol;
    }
    if (on) hits.push_back({p, ga.curves.size() + k, 0.0});
  }
  // Ordered along the first operand; coincident points merged.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
    return x.piece != y.piece ? x.piece < y.piece : x.t < y.t;
  });
  double mergeTol = std::max(1e-9 * size, 1e-10);
  std::vector<AcGePoint3d> kept;
  for (const Hit& h : hits) {
    bool dup = false;
    for (const AcGePoint3d& k : kept)
      if (k.distanceTo(h.p) <= mergeTol) {
        dup = true;
        break;
      }
    if (!dup) kept.push_back(h.p);
  }
  for (const AcGePoint3d& p : kept) points.append(p);
}

}  // namespace
}  // namespace vxhost

void AcDbEntity::vxIntersectGeometry(vxhost::IntersectGeometry&, bool) const {}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                            Adesk::GsMarker, Adesk::GsMarker) const {
  assertReadEnabled();
  if (!other) return Acad::eNullEntityPointer;
  vxhost::IntersectGeometry ga, gb;
  vxIntersectGeometry(ga, type == AcDb::kExtendThis || type == AcDb::kExtendBoth);
  other->vxIntersectGeometry(gb, type == AcDb::kExtendArg || type == AcDb::kExtendBoth);
  vxhost::intersectGeometries(ga, gb, nullptr, points);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type, const AcGePlane& projPlane,
                                            AcGePoint3dArray& points, Adesk::GsMarker, Adesk::GsMarker) const {
  assertReadEnabled();
  if (!other) return Acad::eNullEntityPointer;
  if (!projPlane.isValid()) return Acad::eInvalidInput;
  vxhost::IntersectGeometry ga, gb;
  vxIntersectGeometry(ga, type == AcDb::kExtendThis || type == AcDb::kExtendBoth);
  other->vxIntersectGeometry(gb, type == AcDb::kExtendArg || type == AcDb::kExtendBoth);
  vxhost::intersectGeometries(ga, gb, &projPlane, points);
  return Acad::eOk;
}

void AcDbPoint::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const { geom.points.push_back(position_); }

namespace vxhost {
namespace {
std::vector<DrawRecord>& drawLogStore() {
  static std::vector<DrawRecord> log;
  return log;
}
}  // namespace
const std::vector<DrawRecord>& drawLog() { return drawLogStore(); }
void clearDrawLog() { drawLogStore().clear(); }
}  // namespace vxhost

Acad::ErrorStatus AcDbEntity::draw() {
  assertReadEnabled();
  vxhost::IntersectGeometry g;
  vxIntersectGeometry(g, false);
  vxhost::DrawRecord rec;
  rec.id = objectId();
  rec.className = isA()->name() ? isA()->name() : L"";
  rec.pieces = static_cast<int>(g.curves.size() + g.points.size());
  vxhost::drawLogStore().push_back(rec);
  return Acad::eOk;
}
