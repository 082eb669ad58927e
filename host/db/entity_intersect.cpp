// Intersections of entities through their outlines, and the geometry
// helpers entities share (exact boxes of curves, bulge arcs, owned objects).
#include <algorithm>
#include <cmath>
#include <limits>

#include "db/entity_geom_internal.h"
#include "db/polylines.h"
#include "db/symtab.h"

namespace vxhost {

namespace {

// Finds where two entities meet by turning each into an outline of curves and isolated points,
// boxing the pieces, and testing only pairs whose boxes come close. Both intersectWith forms and
// PreparedOutline end in intersectGeometries, which takes two Operands, collects Hits, orders them
// along the first entity and appends the merged points. Large lightweight polylines used as the
// second entity stay prepared in a small shared cache, so forgetIntersectGeometry has to be called
// once such an object may have changed. The curve boxes, bulge arcs, owned-object and normal
// helpers are also offered to other host code, and draw() uses the same outlines to log a piece
// count.
constexpr double kTwoPi = 6.283185307179586;

// Adds the extreme points of c + cos t * u + sin t * v over [t0, t1].
void addTrigExtremes(AcGeExtents3d& e, const AcGePoint3d& c, const AcGeVector3d& u, const AcGeVector3d& v,
                     double t0, double t1) {
  // The ends go in first; interior extremes are then added per axis. For the unit circle over [0,
  // 3pi/4], y has u = 0 and v = 1, so base = pi/2 lies inside and adds (0, 1), which neither end
  // reaches.
  auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
  e.addPoint(at(t0));
  e.addPoint(at(t1));
  for (unsigned k = 0; k < 3; ++k) {
    // d/dt (u_k cos t + v_k sin t) = 0 at t = atan2(v_k, u_k) (+ pi).
    if (u[k] == 0.0 && v[k] == 0.0) continue;
    double base = std::atan2(v[k], u[k]);
    // Extremes repeat every half turn. As base lies in [-pi, pi], the steps from -2 to 4 half
    // turns cover at least [-pi, 3pi], so arcs whose end angle passes 2pi still get theirs.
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
  // The empty box is how an unbounded curve is reported; pieceBox turns it into an infinite one.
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
      // v is u turned a quarter about the normal, so t in addTrigExtremes is the arc's own angle
      // and the start and end angles can be passed as they are.
      AcGeVector3d u = a.refVec() * a.radius(), v = a.normal().crossProduct(a.refVec()) * a.radius();
      addTrigExtremes(e, a.center(), u, v, a.startAng(), a.endAng());
      return e;
    }
    case AcGe::kEllipArc3d: {
      const auto& a = static_cast<const AcGeEllipArc3d&>(c);
      addTrigExtremes(e, a.center(), a.majorAxis() * a.majorRadius(), a.minorAxis() * a.minorRadius(),
                      a.startAng(), a.endAng());
      return e;
    }
    default:
      return c.boundBlock();
  }
}

// Returns a new arc that the caller owns, or null when the other form reports a straight segment.
AcGeCircArc3d* bulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge,
                        const AcGeVector3d& normal) {
  AcGeCircArc3d arc;
  return bulgeArc(a, b, bulge, normal, arc) ? new AcGeCircArc3d(arc) : nullptr;
}

bool bulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGeVector3d& normal,
              AcGeCircArc3d& arc) {
  double chord = a.distanceTo(b);
  if (std::fabs(bulge) < 1e-6 || chord <= 0.0) return false;
  // From (0,0) to (2,0) with bulge 0.41421 about +Z, theta is pi/2, r is 2 / (2 sin 45°) =
  // 1.41421, and the centre lies 1 left of the midpoint, at (1,1). With bulge 1, theta is pi, the
  // cosine is 0 and the centre is the midpoint; above 1 the cosine turns negative and moves the
  // centre to the other side.
  double theta = 4.0 * std::atan(std::fabs(bulge));
  // A clockwise segment is expressed by flipping the normal, so the sweep stays positive and the
  // arc still runs from a to b.
  AcGeVector3d n = bulge > 0.0 ? normal.normal() : -normal.normal();
  double r = chord / (2.0 * std::sin(theta / 2.0));
  // The centre is left of the chord (about n) for arcs under a half turn.
  AcGeVector3d left = n.crossProduct(b - a).normal();
  AcGePoint3d mid = a + (b - a) * 0.5;
  AcGePoint3d center = mid + left * (r * std::cos(theta / 2.0));
  AcGeVector3d ref = a - center;
  // The reference vector points from the centre to a, which makes angle 0 the start point and
  // theta the end point b.
  arc.set(center, n, ref, r, 0.0, theta);
  return true;
}

// The owner is written only after the database has accepted the object; on failure the error is
// passed on and the owner is left as it was. The owner needs its identifier already, since that is
// what gets stored.
Acad::ErrorStatus addOwnedObject(AcDbDatabase* db, AcDbObject* owner, AcDbObject* obj, AcDbObjectId& id) {
  Acad::ErrorStatus es = db->addAcDbObject(id, obj);
  if (es != Acad::eOk) return es;
  AcDbObject::Access::setOwnerRaw(obj, owner->objectId());
  return Acad::eOk;
}

// Crosses the transformed plane axes instead of transforming n itself, because an uneven scale
// would not keep n perpendicular to the plane. A mirror in x gives (-1,0,0) x (0,1,0), so +Z
// becomes -Z.
AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n, double* scale) {
  AcGeVector3d nn = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
  AcGeVector3d x = ocsXAxis(nn), y = nn.crossProduct(x);
  AcGeVector3d tx = m * x, ty = m * y;
  AcGeVector3d out = tx.crossProduct(ty);
  double lx = tx.length(), ly = ty.length();
  if (scale) {
    // The scale is reported only when both axes keep equal length and stay perpendicular: scaling
    // x and y by 2 gives 2, scaling x alone gives 0. Callers must read 0 as "no single factor",
    // not as a length.
    bool uniform =
        lx > 0.0 && std::fabs(lx - ly) <= 1e-9 * lx && std::fabs(tx.dotProduct(ty)) <= 1e-9 * lx * ly;
    *scale = uniform ? lx : 0.0;
  }
  // A transform that flattens the plane leaves no cross product, so the old unit normal is kept.
  return out.isZeroLength() ? nn : out.normal();
}

AcGePoint3d liftToCurve(const AcGeCurve3d& c, const AcGeCurve2d& c2, const AcGePlane& plane,
                        const AcGePoint2d& q) {
  // Lines and NURBS keep their parameter in the projection.
  if (c.isKindOf(AcGe::kLinearEnt3d) || c.type() == AcGe::kNurbCurve3d) return c.evalPoint(c2.paramOf(q));
  AcGePlane own;
  AcGePoint3d onPlane = plane.evalPoint(q);
  // For other planar curves the point is moved along the projection normal into the curve's own
  // plane, then snapped to the curve. If that projection fails, the point on the projection plane
  // is snapped directly.
  if (c.isPlanar(own)) {
    AcGePoint3d hit;
    if (own.project(onPlane, plane.normal(), hit)) return c.closestPointTo(hit);
  }
  return c.closestPointTo(onPlane);
}

namespace {

// A meeting point with its sort key: piece is the index of the first operand's curve, or the curve
// count plus the point index for an isolated point, and t is the parameter on that curve.
struct Hit {
  AcGePoint3d p;
  size_t piece;
  double t;
};

// The 1e-9 slack is in parameter units and keeps hits exactly on a limit. Curves added without
// limits carry -1e300 to 1e300.
bool withinRange(const IntersectGeometry& g, size_t i, double t) {
  double tol = 1e-9;
  return t >= g.ranges[i].first - tol && t <= g.ranges[i].second + tol;
}

// The box of a piece, infinite for unbounded curves.
AcGeExtents3d pieceBox(const AcGeCurve3d& c) {
  AcGeExtents3d e = curveExtents(c);
  // Without this, a ray or xline would have an empty box and could be dropped before its curve is
  // tested.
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
  // Testing x is enough, because pieceBox sets the three axes to the infinite values together. The
  // projection is skipped, since arithmetic on such values would give no usable box.
  if (e.minPoint().x < -1e299 || e.maxPoint().x > 1e299) {
    out.set(AcGePoint2d(-1e300, -1e300), AcGePoint2d(1e300, 1e300));
    return out;
  }
  // All eight corners are projected, as the plane may be tilted against the axes. The result
  // encloses the projected piece but can be larger, which only costs an extra curve test.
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
    // Parallel lines give no normal through their directions, so the offset w between them is
    // used. If w is parallel too, the lines coincide and a plane through a serves for both.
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
    // w along the common normal is the distance between the lines. The x axis and a line parallel
    // to y at z = 5 give 5, so they are skew and share no plane.
    if (std::fabs(w.dotProduct(n)) > tol) return false;
    plane = AcGePlane(A.pointOnLine(), n);
    return true;
  }
  AcGePlane pa, pb;
  // Lines are left out here because one line fixes no plane; only the curved operand can supply a
  // plane for the other to be tested against.
  bool hasA = !la && a.isPlanar(pa), hasB = !lb && b.isPlanar(pb);
  auto liesIn = [&](const AcGeCurve3d& c, const AcGePlane& p) {
    AcGeInterval iv;
    c.getInterval(iv);
    double lo = iv.isBoundedBelow() ? iv.lowerBound() : -1.0,
           hi = iv.isBoundedAbove() ? iv.upperBound() : 1.0;
    // A line or conic that is not in a plane meets it in at most two points, so five samples tell
    // the two cases apart. An open end of the interval is replaced by -1 or 1 to have something to
    // sample.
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

void intersectInPlane(const AcGeCurve3d& a, const AcGeCurve3d& b, const AcGePlane& plane,
                      std::vector<AcGePoint3d>& out, bool liftOntoA) {
  // Both curves become 2D curves in the plane's coordinates, owned here; if either cannot be
  // converted, no points are added.
  std::unique_ptr<AcGeCurve2d> a2(a.convertTo2d(plane)), b2(b.convertTo2d(plane));
  if (!a2 || !b2) return;
  AcGePoint2dArray pts;
  a2->intersectWith(*b2, pts);
  // When the plane contains both curves, evaluating it gives the 3D point. For a projection the
  // curves may lie off the plane, so the point is lifted back onto a.
  for (const AcGePoint2d& q : pts)
    out.push_back(liftOntoA ? liftToCurve(a, *a2, plane, q) : plane.evalPoint(q));
}

// The points where a crosses the plane of b (or a plane containing b) and
// that lie on b.
void intersectAcross(const AcGeCurve3d& a, const AcGeCurve3d& b, std::vector<AcGePoint3d>& out, double tol) {
  AcGePlane pb;
  // With b in no plane, the roles swap: b is cut by a's plane, and cuts close to a are snapped
  // onto a, so the result is again a point of the first curve.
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

// An operand of an intersection with the boxes of its pieces, the union
// of its finite boxes and points, and (for one projection plane at a time)
// the projected boxes.
struct Operand {
  // Not owned. The outline must outlive the operand at the same address and gain no curves
  // afterwards, because boxes is built once and matched to curves by index.
  const IntersectGeometry* geom = nullptr;
  std::vector<AcGeExtents3d> boxes;
  // Unbounded pieces are left out so that the tolerance derived from this box stays finite.
  AcGeExtents3d finite;
  std::vector<AcGeExtents2d> boxes2;
  bool hasBoxes2 = false;
  AcGePoint3d planeOrigin;
  AcGeVector3d planeU, planeV;

 private:
  // Piece indices ordered by the low x of their boxes, those low values in the same order, and the
  // largest box width, which bounds how far left a search must start.
  struct Sorted {
    bool built = false;
    std::vector<size_t> order;
    std::vector<double> low;
    double widest = 0.0;
  };
  Sorted sorted2_, sorted3_;

 public:
  explicit Operand(const IntersectGeometry& g) : geom(&g) {
    boxes.reserve(g.curves.size());
    for (const auto& c : g.curves) {
      boxes.push_back(pieceBox(*c));
      const AcGeExtents3d& e = boxes.back();
      if (e.minPoint().x > -1e299 && e.maxPoint().x < 1e299) finite.addExt(e);
    }
    for (const AcGePoint3d& p : g.points) finite.addPoint(p);
  }

  // The pieces whose box may meet [x0, x1] in x (projected or in space), in
  // piece order: all of them for a small operand, else found through the
  // pieces sorted by the low x of their boxes.
  void candidates(double x0, double x1, double tol, bool inPlane, std::vector<size_t>& out) {
    out.clear();
    const size_t n = boxes.size();
    // A small operand is returned whole; the caller still tests each box. For inPlane, projected()
    // must have run first, because boxes2 is read here.
    if (n < 32) {
      for (size_t j = 0; j < n; ++j) out.push_back(j);
      return;
    }
    Sorted& s = inPlane ? sorted2_ : sorted3_;
    if (!s.built) {
      s.order.resize(n);
      for (size_t j = 0; j < n; ++j) s.order[j] = j;
      auto lowX = [&](size_t j) { return inPlane ? boxes2[j].minPoint().x : boxes[j].minPoint().x; };
      auto highX = [&](size_t j) { return inPlane ? boxes2[j].maxPoint().x : boxes[j].maxPoint().x; };
      std::sort(s.order.begin(), s.order.end(), [&](size_t a, size_t b) { return lowX(a) < lowX(b); });
      s.low.resize(n);
      s.widest = 0.0;
      for (size_t k = 0; k < n; ++k) {
        s.low[k] = lowX(s.order[k]);
        s.widest = std::max(s.widest, highX(s.order[k]) - s.low[k]);
      }
      s.built = true;
    }
    // One unbounded piece makes widest about 2e300, which leaves no useful window, so the whole
    // operand is returned.
    if (!(s.widest < 1e299) || !(x0 > -1e299) || !(x1 < 1e299)) {
      for (size_t j = 0; j < n; ++j) out.push_back(j);
      return;
    }
    // A box with low x below x0 - tol - widest ends before x0 - tol.
    auto from = std::lower_bound(s.low.begin(), s.low.end(), x0 - tol - s.widest);
    // With widest 3 and a query of [10, 12], boxes with low x from 7 to 12 are taken, give or take
    // tol. Some may end before 10; the caller's box test removes them.
    auto to = std::upper_bound(from, s.low.end(), x1 + tol);
    for (auto k = from; k != to; ++k) out.push_back(s.order[static_cast<size_t>(k - s.low.begin())]);
    // Back to piece order, so that large and small operands produce hits in the same sequence,
    // which matters for ties in the stable sort and for which coincident point is kept.
    std::sort(out.begin(), out.end());
  }

  const std::vector<AcGeExtents2d>& projected(const AcGePlane& plane) {
    AcGePoint3d o;
    AcGeVector3d u, v;
    plane.getCoordSystem(o, u, v);
    // The stored axes are compared exactly: repeated calls with the same plane reuse the boxes,
    // and any difference rebuilds them.
    if (!hasBoxes2 || !(o.x == planeOrigin.x && o.y == planeOrigin.y && o.z == planeOrigin.z) ||
        !(u.x == planeU.x && u.y == planeU.y && u.z == planeU.z) ||
        !(v.x == planeV.x && v.y == planeV.y && v.z == planeV.z)) {
      boxes2.clear();
      for (const auto& e : boxes) boxes2.push_back(projectBox(e, plane));
      hasBoxes2 = true;
      // The x order was taken from the old projected boxes, so it must be rebuilt with them. The
      // order in space does not depend on the plane.
      sorted2_.built = false;
      planeOrigin = o;
      planeU = u;
      planeV = v;
    }
    return boxes2;
  }
};

void intersectGeometries(Operand& oa, Operand& ob, const AcGePlane* proj, AcGePoint3dArray& points) {
  const IntersectGeometry& ga = *oa.geom;
  const IntersectGeometry& gb = *ob.geom;
  std::vector<Hit> hits;
  const std::vector<AcGeExtents3d>& boxesA = oa.boxes;
  const std::vector<AcGeExtents3d>& boxesB = ob.boxes;
  AcGeExtents3d all = oa.finite;
  if (ob.finite.isValidExtents()) all.addExt(ob.finite);
  // The tolerance grows with the drawing: a joint diagonal of 5000 gives 5e-6, while anything
  // below 1 uses 1e-9.
  double size = all.isValidExtents() ? std::max(1.0, (all.maxPoint() - all.minPoint()).length()) : 1.0;
  double tol = 1e-9 * size;
  static const std::vector<AcGeExtents2d> kNone;
  // Projected before the loop, because candidates() and the 2D box test rely on these boxes being
  // there.
  const std::vector<AcGeExtents2d>& boxesB2 = proj ? ob.projected(*proj) : kNone;
  std::vector<size_t> candidates;
  for (size_t i = 0; i < ga.curves.size(); ++i) {
    const AcGeCurve3d& a = *ga.curves[i];
    const AcGeExtents3d& boxA = boxesA[i];
    AcGeExtents2d boxA2;
    if (proj) boxA2 = projectBox(boxA, *proj);
    if (proj)
      ob.candidates(boxA2.minPoint().x, boxA2.maxPoint().x, tol, true, candidates);
    else
      ob.candidates(boxA.minPoint().x, boxA.maxPoint().x, tol, false, candidates);
    for (size_t j : candidates) {
      const AcGeCurve3d& b = *gb.curves[j];
      // Pieces whose boxes are apart cannot meet.
      if (proj ? !boxes2dMeet(boxA2, boxesB2[j], tol) : !boxesMeet(boxA, boxesB[j], tol)) continue;
      std::vector<AcGePoint3d> found;
      if (proj) {
        intersectInPlane(a, b, *proj, found, true);
      } else {
        AcGePlane plane;
        if (commonPlane(a, b, plane, tol))
          intersectInPlane(a, b, plane, found, false);
        else
          intersectAcross(a, b, found, tol);
      }
      for (const AcGePoint3d& p : found) {
        // The parameter serves twice, for the range limit of an extended end segment and later as
        // the sort key along this entity.
        double t = a.closestParamTo(p);
        if (!withinRange(ga, i, t)) continue;
        // The other operand's range is tested at the point found.
        if (gb.ranges[j].first > -1e299 || gb.ranges[j].second < 1e299) {
          // In a projection p lies on a and may be far from b, so the point of b with the same
          // plane coordinates is found before its parameter is checked.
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
    // Numbered after the curves: with 3 curves, the point with index 1 gets piece 4, so isolated
    // points follow the curve hits in outline order.
    if (on) hits.push_back({p, ga.curves.size() + k, 0.0});
  }
  // Ordered along the first operand; coincident points merged.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
    return x.piece != y.piece ? x.piece < y.piece : x.t < y.t;
  });
  double mergeTol = std::max(1e-9 * size, 1e-10);
  std::vector<AcGePoint3d> kept;
  // Each hit is compared with all points kept so far, not just the last, because a closed outline
  // can give its joint on both the first and the last piece. Points the caller already had in the
  // array are not compared.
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

// The default for entities without an outline: intersections find nothing yet still answer eOk,
// and draw() records 0 pieces.
void AcDbEntity::vxIntersectGeometry(vxhost::IntersectGeometry&, bool) const {}

namespace vxhost {
namespace {

// The prepared outlines of the few large lightweight polylines asked most
// recently (a boundary asked about many entities in a row), by identifier
// and extension; forgotten whenever the polyline changes.
struct CachedOperand {
  Adesk::UInt64 id = 0;
  bool extended = false;
  // Held by pointer so that its address survives when the entry moves within the vector; operand
  // keeps a plain pointer to it. Being declared first, it is also destroyed after operand.
  std::unique_ptr<IntersectGeometry> geom;
  std::unique_ptr<Operand> operand;
};

constexpr size_t kCachedOperands = 4;
constexpr size_t kCacheFromPieces = 32;

std::vector<CachedOperand>& operandCache() {
  static std::vector<CachedOperand> cache;
  return cache;
}

// The identifier is the cache key, so a database is required, and an entity open for write may
// change between calls. The class is matched exactly, since a derived class may supply a different
// outline. Vertices are counted only after the class test has passed.
bool cacheable(const AcDbEntity* e) {
  // A lightweight polyline holds its whole outline; other entities may
  // depend on objects of their own (vertices, blocks) that change apart.
  return e->database() != nullptr && !e->isWriteEnabled() && e->isA() == AcDbPolyline::desc() &&
         AcDbPolyline::cast(e)->numVerts() >= kCacheFromPieces;
}

// Intersects a with b, b's outline taken from the cache when it may be.
void intersectEntities(const AcDbEntity* a, bool extendA, const AcDbEntity* b, bool extendB,
                       const AcGePlane* proj, AcGePoint3dArray& points) {
  IntersectGeometry ga;
  a->vxIntersectGeometry(ga, extendA);
  Operand oa(ga);
  if (!cacheable(b)) {
    IntersectGeometry gb;
    b->vxIntersectGeometry(gb, extendB);
    Operand ob(gb);
    intersectGeometries(oa, ob, proj, points);
    return;
  }
  std::vector<CachedOperand>& cache = operandCache();
  const Adesk::UInt64 key = b->objectId().rawValue();
  auto it = std::find_if(cache.begin(), cache.end(),
                         [&](const CachedOperand& c) { return c.id == key && c.extended == extendB; });
  // New entries go to the front and a hit does not reorder them, so the one dropped at the limit
  // is the one built longest ago. The outline is filled before its Operand is made, because the
  // constructor boxes the curves it finds.
  if (it == cache.end()) {
    if (cache.size() >= kCachedOperands) cache.pop_back();
    CachedOperand c;
    c.id = key;
    c.extended = extendB;
    c.geom = std::make_unique<IntersectGeometry>();
    b->vxIntersectGeometry(*c.geom, extendB);
    c.operand = std::make_unique<Operand>(*c.geom);
    cache.insert(cache.begin(), std::move(c));
    it = cache.begin();
  }
  // The cached operand is passed as modifiable, so the projected boxes and x order built in this
  // call are there for the next one.
  intersectGeometries(oa, *it->operand, proj, points);
}

}  // namespace

struct PreparedOperandImpl {
  IntersectGeometry geom;
  std::unique_ptr<Operand> operand;
};

PreparedOutline::PreparedOutline(const AcDbEntity* entity) : impl_(new PreparedOperandImpl()) {
  entity->vxIntersectGeometry(impl_->geom, false);
  impl_->operand = std::make_unique<Operand>(impl_->geom);
}

// Defaulted here, where PreparedOperandImpl is a complete type, which unique_ptr needs in order to
// delete it.
PreparedOutline::~PreparedOutline() = default;

// Only first is outlined anew, so it must not be null. Though const, the call can fill or replace
// the projected boxes and x order kept in the prepared operand.
void PreparedOutline::intersect(const AcDbEntity* first, const AcGePlane* proj,
                                AcGePoint3dArray& points) const {
  IntersectGeometry ga;
  first->vxIntersectGeometry(ga, false);
  Operand oa(ga);
  intersectGeometries(oa, *impl_->operand, proj, points);
}

void forgetIntersectGeometry(const AcDbObject* obj) {
  std::vector<CachedOperand>& cache = operandCache();
  if (cache.empty() || !obj) return;
  const Adesk::UInt64 key = obj->objectId().rawValue();
  // Removes both the extended and the unextended entry of the object, since each is cached
  // separately.
  cache.erase(std::remove_if(cache.begin(), cache.end(), [&](const CachedOperand& c) { return c.id == key; }),
              cache.end());
}

}  // namespace vxhost

// Splits type into one extend flag per operand; kExtendBoth sets both. The null plane selects the
// true 3D path, and the markers are ignored.
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points, Adesk::GsMarker,
                                            Adesk::GsMarker) const {
  assertReadEnabled();
  if (!other) return Acad::eNullEntityPointer;
  vxhost::intersectEntities(this, type == AcDb::kExtendThis || type == AcDb::kExtendBoth, other,
                            type == AcDb::kExtendArg || type == AcDb::kExtendBoth, nullptr, points);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            const AcGePlane& projPlane, AcGePoint3dArray& points,
                                            Adesk::GsMarker, Adesk::GsMarker) const {
  assertReadEnabled();
  if (!other) return Acad::eNullEntityPointer;
  // Checked before any outline is built, as the plane's coordinate system is used throughout;
  // points is left untouched on this error.
  if (!projPlane.isValid()) return Acad::eInvalidInput;
  vxhost::intersectEntities(this, type == AcDb::kExtendThis || type == AcDb::kExtendBoth, other,
                            type == AcDb::kExtendArg || type == AcDb::kExtendBoth, &projPlane, points);
  return Acad::eOk;
}

// Contributes its position only; thickness plays no part and there is nothing to extend.
void AcDbPoint::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  geom.points.push_back(position_);
}

namespace vxhost {
namespace {
// Created on first use and shared by draw(), drawLog() and clearDrawLog(). The reference drawLog()
// returns shows later draws and clears as well.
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
  // A class without a name is logged with an empty one, as a null pointer cannot be turned into a
  // string.
  rec.className = isA()->name() ? isA()->name() : L"";
  // Curves and isolated points of the unextended outline count alike, so a point entity gives 1.
  // Each call adds a record, even with 0 pieces, until the log is cleared.
  rec.pieces = static_cast<int>(g.curves.size() + g.points.size());
  vxhost::drawLogStore().push_back(rec);
  return Acad::eOk;
}
