// Selection sets, acedSSGet with its modes and filters, entity picks.
#include "ed/selection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "db/database.h"
#include "db/db_testing.h"
#include "db/entity.h"
#include "db/entity_geom_internal.h"
#include "db/symtab.h"
#include "ed/ed_internal.h"
#include "ed/input.h"
#include "ge/plane.h"

#if __has_include("db/polylines.h")
#include "db/polylines.h"
// Without this macro PathOutline builds nothing, and its meets() answers -1 for every entity.
#define VXHOST_ED_HAS_POLYLINE 1
#endif
#if __has_include("db/curves.h")
#include "db/curves.h"
// Without this macro pointOn() answers false, and outlineSides() goes straight to the pieces of
// the entity.
#define VXHOST_ED_HAS_CURVE 1
#endif

namespace vxhost {
namespace {

constexpr Adesk::LongPtr kSetTag = 0x5353;  // ss[1] of every selection set

// The open selection sets by key, and the entities of the last successful selection. The previous
// list is a copy of its own, so freeing a set leaves it usable. Keys are handed out upwards from 1
// and not reused, so the name of a freed set cannot come to mean a newer one.
struct SetTable {
  std::map<Adesk::LongPtr, std::vector<AcDbObjectId>> sets;
  Adesk::LongPtr next = 1;
  std::vector<AcDbObjectId> previous;
};

SetTable& sets() {
  static SetTable t;
  return t;
}

// The tag is compared before the key, so a name of another kind is refused even if its first word
// equals a key. The pointer leads into the map: adding other sets leaves it valid, erasing this
// one does not.
std::vector<AcDbObjectId>* findSet(const ads_name ss) {
  if (!ss || ss[1] != kSetTag) return nullptr;
  auto it = sets().sets.find(ss[0]);
  return it == sets().sets.end() ? nullptr : &it->second;
}

// Opening the object through an AcDbEntity pointer also refuses objects that are not entities. One
// that cannot be opened for reading counts as not live.
bool liveEntity(AcDbObjectId id) {
  if (id.isNull() || !id.isValid() || id.isErased()) return false;
  AcDbEntity* e = nullptr;
  if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return false;
  e->close();
  return true;
}

// ---- 2D geometry in the world XY plane.

using Poly = std::vector<AcGePoint2d>;
// The base tolerance. onSegment scales it with the length and the coordinates, since rounding
// errors grow with both.
constexpr double kEps = 1e-10;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction from o
// to a. With o (0,0), a (1,0) and b (0,1) it is 1.
double cross(const AcGePoint2d& o, const AcGePoint2d& a, const AcGePoint2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool onSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
  // Outside the segment's box grown by a bound of the tolerance below (the
  // length is at most the sum of the sides): not on it, without the root.
  const double bound =
      kEps * (1.0 + std::fabs(b.x - a.x) + std::fabs(b.y - a.y) + std::fabs(a.x) + std::fabs(a.y));
  if (p.x < std::min(a.x, b.x) - bound || p.x > std::max(a.x, b.x) + bound ||
      p.y < std::min(a.y, b.y) - bound || p.y > std::max(a.y, b.y) + bound)
    return false;
  // The cross product is the distance from the line times len, so it is compared with tol * len
  // and no division is needed. For a (0,0) and b (10,0), tol is 1.1e-9: a point at (5, 1e-9) gives
  // 1e-8 against 1.1e-8 and is on the segment. A segment of no length uses 1 as its factor and
  // leaves the decision to the box test that follows.
  double len = std::hypot(b.x - a.x, b.y - a.y);
  // The tolerance takes the coordinates of a, not of b, so swapping the ends can change a
  // borderline answer. PreparedPolygon has to keep the same order of ends to agree with this
  // function.
  double tol = kEps * (1.0 + len + std::fabs(a.x) + std::fabs(a.y));
  if (std::fabs(cross(a, b, p)) > tol * (len > 0 ? len : 1.0)) return false;
  return p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol &&
         p.y >= std::min(a.y, b.y) - tol && p.y <= std::max(a.y, b.y) + tol;
}

// Closed segments a-b and c-d meet.
bool segmentsMeet(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& c, const AcGePoint2d& d) {
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  // Strict signs on both sides mean a proper crossing. Touching ends and collinear overlaps give a
  // zero product and are left to the four onSegment tests.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return onSegment(a, c, d) || onSegment(b, c, d) || onSegment(c, a, b) || onSegment(d, a, b);
}

// The corners run counter-clockwise from lo, so corner k and corner (k + 1) % 4 bound one side.
// The loops over the sides depend on this order.
struct Box {
  AcGePoint2d lo, hi;
  Poly corners() const { return {lo, AcGePoint2d(hi.x, lo.y), hi, AcGePoint2d(lo.x, hi.y)}; }
};

// The path must hold at least one point, because the open case counts n - 1 segments. One point
// alone has no segment when open, and so meets no box.
bool pathMeetsBox(const Poly& path, bool closed, const Box& b) {
  Poly c = b.corners();
  size_t n = path.size();
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const AcGePoint2d& p = path[i];
    const AcGePoint2d& q = path[(i + 1) % n];
    // Testing the start of a segment is enough: if its end is in the box and its start is not, the
    // segment crosses a side and the loop below finds it.
    if (p.x >= b.lo.x && p.x <= b.hi.x && p.y >= b.lo.y && p.y <= b.hi.y) return true;
    for (int k = 0; k < 4; ++k)
      if (segmentsMeet(p, q, c[static_cast<size_t>(k)], c[static_cast<size_t>((k + 1) % 4)])) return true;
  }
  return false;
}

// A closed polygon prepared for many questions: its edges bucketed by the
// y-range they can touch (their tolerance included), so a question visits
// only the edges that can change its answer; each answer is the one a walk
// over every edge gives, computed over the same edges in the same
// orientation.
class PreparedPolygon {
 public:
  explicit PreparedPolygon(const Poly& poly) : poly_(poly) {
    const size_t n = poly.size();
    // An empty polygon leaves the buckets empty, so contains() and meetsBox() must return before
    // they call bucket().
    if (n == 0) return;
    double lo = poly[0].y, hi = poly[0].y;
    for (const AcGePoint2d& p : poly) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    // As many buckets as vertices, up to 4096, share the height evenly. A square from y 0 to 10
    // gets 4 buckets and inv_ 0.4, so y 5 falls in bucket 2. Its upright sides are listed in all
    // four buckets, its bottom side in bucket 0 and its top side in bucket 3.
    buckets_.assign(std::max<size_t>(1, std::min<size_t>(n, 4096)), {});
    y0_ = lo;
    // A flat polygon gets 0 here, which sends every y to bucket 0 instead of dividing by zero.
    inv_ = hi > lo ? static_cast<double>(buckets_.size()) / (hi - lo) : 0.0;
    stamp_.assign(n, 0);
    edgeTol_.resize(n);
    edgeLen_.resize(n);
    byX_.resize(n);
    for (size_t i = 0; i < n; ++i) byX_[i] = poly[i];
    std::sort(byX_.begin(), byX_.end(), [](const AcGePoint2d& p, const AcGePoint2d& q) { return p.x < q.x; });
    for (size_t i = 0; i < n; ++i) {
      const AcGePoint2d& a = poly[i];
      const AcGePoint2d& b = poly[(i + 1) % n];
      double len = std::hypot(b.x - a.x, b.y - a.y);
      // What onSegment(p, a, b) computes of the edge, once.
      edgeLen_[i] = len;
      // Taken from poly[i], the first end in the onSegment call that contains() reproduces. Using
      // the other end would change borderline answers.
      edgeTol_[i] = kEps * (1.0 + len + std::fabs(a.x) + std::fabs(a.y));
      // The larger of the tolerances onSegment uses for this edge, either way round.
      double tol =
          kEps * (1.0 + len + std::max(std::fabs(a.x) + std::fabs(a.y), std::fabs(b.x) + std::fabs(b.y)));
      // Widening by the tolerance keeps an edge findable for a point just above or below it that
      // falls in the neighbouring bucket. An edge that spans several buckets is listed in each of
      // them.
      size_t first = bucket(std::min(a.y, b.y) - tol), last = bucket(std::max(a.y, b.y) + tol);
      for (size_t k = first; k <= last; ++k) buckets_[k].push_back(static_cast<Adesk::UInt32>(i));
    }
  }

  // Inside or on the boundary (even-odd rule).
  bool contains(const AcGePoint2d& p) const {
    const size_t n = poly_.size();
    if (n == 0) return false;
    bool in = false;
    // One bucket lists an edge at most once, so no edge flips the parity twice. A point above or
    // below the polygon is clamped to an end bucket, where the tests below still turn it away.
    for (Adesk::UInt32 e : buckets_[bucket(p.y)]) {
      // Edge e joins poly[e] and poly[e + 1], taken from its end (e + 1) as the even-odd walk does.
      size_t i = (e + 1) % n, j = e;
      const AcGePoint2d& a = poly_[i];
      const AcGePoint2d& b = poly_[j];
      // onSegment(p, b, a) with the edge's length and tolerance kept.
      const double tol = edgeTol_[e], len = edgeLen_[e];
      // The boundary comes before the parity result: a point on an edge is inside, however many
      // edges have been counted so far.
      if (p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol &&
          p.y >= std::min(a.y, b.y) - tol && p.y <= std::max(a.y, b.y) + tol &&
          !(std::fabs(cross(b, a, p)) > tol * (len > 0 ? len : 1.0)))
        return true;
      // An edge counts when exactly one of its ends is above p.y. This skips level edges, so the
      // division is never by zero, and counts a vertex at that height once where the outline
      // passes through it. For (5,5) in a square from 0 to 10, the right side flips the parity and
      // the left side does not, which gives inside.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  }

  // The boundary passes through the box (as pathMeetsBox of the closed polygon).
  bool meetsBox(const Box& b) const {
    const size_t n = poly_.size();
    if (n == 0) return false;
    Poly c = b.corners();
    // segmentsMeet also tests polygon vertices against the sides of the box, with a tolerance
    // taken from the side. The bucket range must be widened by the largest of these, or a touching
    // edge in the next bucket would be missed.
    double boxTol = 0.0;
    for (int k = 0; k < 4; ++k) {
      const AcGePoint2d& u = c[static_cast<size_t>(k)];
      const AcGePoint2d& v = c[static_cast<size_t>((k + 1) % 4)];
      boxTol =
          std::max(boxTol, kEps * (1.0 + std::hypot(v.x - u.x, v.y - u.y) + std::fabs(u.x) + std::fabs(u.y)));
    }
    // A new visit number makes all older stamps stale without clearing the array. It is raised
    // before use, since 0 in stamp_ means not yet visited. Const calls write to these members, so
    // two threads must not question one instance at the same time.
    ++visit_;
    size_t first = bucket(b.lo.y - boxTol), last = bucket(b.hi.y + boxTol);
    for (size_t k = first; k <= last; ++k) {
      for (Adesk::UInt32 e : buckets_[k]) {
        if (stamp_[e] == visit_) continue;
        stamp_[e] = visit_;
        const AcGePoint2d& p = poly_[e];
        const AcGePoint2d& q = poly_[(e + 1) % n];
        if (p.x >= b.lo.x && p.x <= b.hi.x && p.y >= b.lo.y && p.y <= b.hi.y) return true;
        for (int m = 0; m < 4; ++m)
          if (segmentsMeet(p, q, c[static_cast<size_t>(m)], c[static_cast<size_t>((m + 1) % 4)])) return true;
      }
    }
    return false;
  }

  // The box lies inside (its corners inside and no vertex strictly inside
  // it), and the box and the polygon meet. Each corner is tested once; a
  // box of no size has one corner.
  void classifyBox(const Box& b, bool& holds, bool& meets) const {
    // Answers both questions from one set of corner tests. If the corners are inside but a notch
    // of the polygon has a vertex in the box, holds is false and meets is true.
    Poly corners = b.corners();
    const bool point = b.lo.x == b.hi.x && b.lo.y == b.hi.y;
    bool all = true, any = false;
    for (size_t k = 0; k < (point ? 1u : 4u); ++k) {
      const bool in = contains(corners[k]);
      all = all && in;
      any = any || in;
    }
    holds = all && noVertexStrictlyIn(b);
    // The edge walk runs only when no corner is inside. It finds a polygon that cuts through the
    // box between its corners or lies wholly within it.
    meets = holds || any || meetsBox(b);
  }

 private:
  // Vertices on the border of the box do not count, within kEps. A window drawn exactly on an
  // entity's box therefore still holds it, although the window's own corners lie on that box.
  bool noVertexStrictlyIn(const Box& b) const {
    // A box without area holds no vertex strictly inside it.
    if (b.hi.x - b.lo.x <= 2 * kEps || b.hi.y - b.lo.y <= 2 * kEps) return true;
    // The vertices within the box's x range, by the vertices sorted by x.
    auto from = std::upper_bound(byX_.begin(), byX_.end(), b.lo.x + kEps,
                                 [](double x, const AcGePoint2d& v) { return x < v.x; });
    // The x order lets the scan stop at the first vertex that reaches the right side.
    for (auto v = from; v != byX_.end() && v->x < b.hi.x - kEps; ++v)
      if (v->y > b.lo.y + kEps && v->y < b.hi.y - kEps) return false;
    return true;
  }
  // Never decreases as y grows, so first <= last holds for every range asked for. The limits are
  // tested before the cast because converting a double that is too large, or not a number, to
  // size_t is undefined.
  size_t bucket(double y) const {
    double f = (y - y0_) * inv_;
    if (!(f > 0)) return 0;
    size_t k = f >= static_cast<double>(buckets_.size()) ? buckets_.size() - 1 : static_cast<size_t>(f);
    return k;
  }
  const Poly& poly_;  // the caller's polygon, which outlives this
  std::vector<std::vector<Adesk::UInt32>> buckets_;
  std::vector<double> edgeTol_, edgeLen_;
  std::vector<AcGePoint2d> byX_;  // the vertices sorted by x
  double y0_ = 0.0, inv_ = 0.0;
  // For each edge, the visit that last tested it, so that meetsBox handles an edge listed in
  // several buckets once per call.
  mutable std::vector<Adesk::UInt32> stamp_;
  mutable Adesk::UInt32 visit_ = 0;
};

// ---- Exact tests through the entity's own intersection, where the
// entity classes allow it. Answers -1 when no exact answer is available.
// The outline of the selection path as the second operand of the
// entity's intersection, made once per selection.
class PathOutline {
 public:
  // Builds a polyline through the path with zero bulges, so its sides are straight. It stays open
  // for a fence and is closed for an area.
  PathOutline(const Poly& path, bool closed) {
#ifdef VXHOST_ED_HAS_POLYLINE
    auto* outline = new AcDbPolyline();
    for (size_t i = 0; i < path.size(); ++i)
      outline->addVertexAt(static_cast<unsigned int>(i), path[i], 0.0, 0.0, 0.0);
    outline->setClosed(closed);
    prepared_ = std::make_unique<PreparedOutline>(outline);
    outline->close();
#else
    (void)path;
    (void)closed;
#endif
  }
  // Whether the entity meets the path; -1 when no exact answer is
  // available.
  int meets(const AcDbEntity* ent) const {
    // Callers must keep -1 apart from 0. A fence or crossing area takes the entity on -1, while a
    // window takes it only on a definite 0.
    if (!prepared_) return -1;
    AcGePoint3dArray pts;
    // The intersection is projected on the world XY plane, so entities at other elevations meet
    // the path as they do in plan.
    prepared_->intersect(ent, &AcGePlane::kXYPlane, pts);
    return pts.isEmpty() ? 0 : 1;
  }

 private:
  std::unique_ptr<PreparedOutline> prepared_;
};

// A point of the entity in world XY, when the entity is a curve.
bool pointOn(const AcDbEntity* ent, AcGePoint2d& p) {
#ifdef VXHOST_ED_HAS_CURVE
  // A curve that cannot give a start point answers false, and outlineSides() then samples its
  // pieces instead.
  if (const AcDbCurve* c = AcDbCurve::cast(ent)) {
    AcGePoint3d s;
    if (c->getStartPoint(s) == Acad::eOk) {
      p = AcGePoint2d(s.x, s.y);
      return true;
    }
  }
#endif
  (void)ent;
  (void)p;
  return false;
}

// Where the outline of an entity that meets no edge of the area lies: each
// of its curves and points is wholly on one side, so one point of each
// tells (allInside only of the part of a very large block's content that
// its outline holds). A curve gives its start; a block reference, a multiple insert or
// another entity of many pieces gives a point of every piece. False when
// the entity has no outline.
bool outlineSides(const AcDbEntity* ent, const PreparedPolygon& area, bool& anyInside, bool& allInside) {
  AcGePoint2d p;
  if (pointOn(ent, p)) {
    anyInside = allInside = area.contains(p);
    return true;
  }
  vxhost::IntersectGeometry g;
  ent->vxIntersectGeometry(g, false);
  bool any = false;
  // These start values also stand when there are no pieces, so the flags mean nothing unless the
  // function returns true.
  anyInside = false;
  allInside = true;
  auto side = [&](const AcGePoint3d& q) {
    any = true;
    bool in = area.contains(AcGePoint2d(q.x, q.y));
    anyInside = anyInside || in;
    allInside = allInside && in;
  };
  for (size_t i = 0; i < g.curves.size(); ++i) {
    AcGeInterval iv;
    g.curves[i]->getInterval(iv);
    // Starts from the lower bound, else the upper bound, else 0, and then clamps to the piece's
    // own range. An unbounded line used from 2 to 8 starts at 0 and is sampled at 2.
    double t = iv.isBoundedBelow() ? iv.lowerBound() : iv.isBoundedAbove() ? iv.upperBound() : 0.0;
    t = std::min(std::max(t, g.ranges[i].first), g.ranges[i].second);
    side(g.curves[i]->evalPoint(t));
  }
  for (const AcGePoint3d& q : g.points) side(q);
  return any;
}

// ---- Filters.

struct Filter {
  // The lists are joined by "and", and so are the entries within one list. Colours 1 and 2
  // together match nothing, since an entity has one colour index.
  std::vector<std::wstring> types, layers, linetypes, apps;
  std::vector<int> colors;
  bool valid = true;
  bool empty() const {
    return types.empty() && layers.empty() && linetypes.empty() && apps.empty() && colors.empty();
  }
};

// A null chain gives an empty, valid filter that lets everything pass. The string pointer is read
// before the type is known, but only the cases for string codes look at it.
Filter parseFilter(const resbuf* rb) {
  Filter f;
  bool inXdata = false;
  for (; rb; rb = rb->rbnext) {
    const ACHAR* s = rb->resval.rstring;
    switch (rb->restype) {
      case 0:
      case RTDXF0:
        if (!s)
          f.valid = false;
        else
          f.types.push_back(s);
        inXdata = false;
        break;
      case 8:
        if (!s)
          f.valid = false;
        else
          f.layers.push_back(s);
        inXdata = false;
        break;
      case 6:
        if (!s)
          f.valid = false;
        else
          f.linetypes.push_back(s);
        inXdata = false;
        break;
      case 62:
        f.colors.push_back(rb->resval.rint);
        inXdata = false;
        break;
      case -3:
        // Application names count only after a -3 entry. The codes for type, layer, linetype and
        // colour end that section again, so a 1001 after one of them makes the filter invalid.
        inXdata = true;
        break;
      case 1001:
        if (!inXdata || !s)
          f.valid = false;
        else
          f.apps.push_back(s);
        break;
      default:
        // A code not handled above, the -4 operators included, makes the whole filter invalid.
        // Ignoring it would select more than was asked for.
        f.valid = false;
        break;
    }
  }
  return f;
}

// What one selection call needs to know of layers, cached per call.
struct LayerInfo {
  // If the layer cannot be opened the defaults stand: the name is empty and the layer counts as
  // visible.
  std::wstring name;
  bool visible = true;
};

// Judges open entities against one filter. The caches are not refreshed, so a selector should live
// no longer than one selection call; a later change to a layer would go unseen.
class Selector {
 public:
  Selector(const Filter& f, bool onlyVisible) : filter_(f), onlyVisible_(onlyVisible) {}

  // Whether an open entity passes the visibility rules and the filter.
  bool accepts(const AcDbEntity* e) {
    if (onlyVisible_ && e->visibility() != AcDb::kVisible) return false;
    // The layer is looked up when visibility or a layer pattern needs it. Mode X without a layer
    // filter skips the lookup.
    if (onlyVisible_ || !filter_.layers.empty()) {
      const LayerInfo& li = layer(e->layerId());
      if (onlyVisible_ && !li.visible) return false;
      if (!anyMatch(li.name, filter_.layers)) return false;
    }
    if (!filter_.types.empty()) {
      const ACHAR* dxf = e->isA()->dxfName();
      // A class without a DXF name is matched by its class name.
      std::wstring t = dxf ? dxf : e->isA()->name();
      if (!anyMatch(t, filter_.types)) return false;
    }
    if (!filter_.linetypes.empty()) {
      auto it = names_.find(e->linetypeId());
      if (it == names_.end()) it = names_.emplace(e->linetypeId(), recordName(e->linetypeId())).first;
      if (!anyMatch(it->second, filter_.linetypes)) return false;
    }
    // Compares the entity's own index. An entity coloured by layer has 256 and does not match the
    // colour of its layer.
    for (int c : filter_.colors)
      if (e->colorIndex() != c) return false;
    if (!filter_.apps.empty()) {
      // Null asks for the data of every application. The chain belongs to the caller, so the names
      // are copied before it is released.
      resbuf* xd = e->xData(nullptr);
      std::vector<std::wstring> apps;
      for (resbuf* r = xd; r; r = r->rbnext)
        if (r->restype == 1001 && r->resval.rstring) apps.emplace_back(r->resval.rstring);
      acutRelRb(xd);
      // An entity can carry several application names, so each pattern needs just one of them to
      // match, but every pattern must find one.
      for (const std::wstring& pat : filter_.apps) {
        bool any = false;
        for (const std::wstring& a : apps)
          if (acutWcMatchEx(a.c_str(), pat.c_str(), true) == RTNORM) any = true;
        if (!any) return false;
      }
    }
    return true;
  }

 private:
  // True when the value matches every pattern, ignoring case; an empty list passes. With "A*" and
  // "*1", "A1" passes and "A2" does not.
  static bool anyMatch(const std::wstring& value, const std::vector<std::wstring>& pats) {
    for (const std::wstring& p : pats)
      if (acutWcMatchEx(value.c_str(), p.c_str(), true) != RTNORM) return false;
    return true;
  }

  // The reference stays valid while other layers are added, as map entries do not move.
  const LayerInfo& layer(AcDbObjectId id) {
    auto it = layers_.find(id);
    if (it != layers_.end()) return it->second;
    LayerInfo li;
    AcDbLayerTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForRead) == Acad::eOk) {
      const ACHAR* n = nullptr;
      if (rec->getName(n) == Acad::eOk && n) li.name = n;
      li.visible = !rec->isOff() && !rec->isFrozen();
      rec->close();
    }
    return layers_.emplace(id, li).first->second;
  }

  Filter filter_;
  bool onlyVisible_;
  std::map<AcDbObjectId, LayerInfo> layers_;
  std::map<AcDbObjectId, std::wstring> names_;
};

// Collects model space, paper space and the other layouts, and leaves out ordinary block
// definitions. The table is closed before its records are opened.
std::vector<AcDbObjectId> layoutBlocks(AcDbDatabase* db) {
  std::vector<AcDbObjectId> out;
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return out;
  AcDbObjectIdArray ids = bt->recordIds();
  bt->close();
  for (int i = 0; i < ids.length(); ++i) {
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, ids[i], AcDb::kForRead) != Acad::eOk) continue;
    const ACHAR* n = nullptr;
    rec->getName(n);
    std::wstring name = n ? n : L"";
    if (rec->isLayout() || equalsNoCase(name, ACDB_MODEL_SPACE) || equalsNoCase(name, ACDB_PAPER_SPACE))
      out.push_back(ids[i]);
    rec->close();
  }
  return out;
}

// Returns a copy of the list, so the block is closed again before its entities are opened. A block
// that cannot be opened gives an empty list.
AcDbObjectIdArray blockEntities(AcDbObjectId blockId) {
  AcDbObjectIdArray ids;
  AcDbBlockTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, blockId, AcDb::kForRead) != Acad::eOk) return ids;
  ids = rec->entityIds();
  rec->close();
  return ids;
}

// The Z coordinate is dropped after the transformation, not before: in a tilted user system it
// contributes to world X and Y.
Poly toWorldXY(const std::vector<AcGePoint3d>& ucsPts) {
  AcGeMatrix3d m = ucsToWcsMatrix(workingDb());
  Poly out;
  for (const AcGePoint3d& p : ucsPts) {
    AcGePoint3d w = m * p;
    out.emplace_back(w.x, w.y);
  }
  return out;
}

// Distinct points of a path (consecutive repeats and a closing repeat
// dropped).
Poly distinct(const Poly& in, bool closed) {
  // A closed path (0,0), (0,0), (5,0), (5,5), (0,0) becomes three points. An open one keeps its
  // last point, because a fence that returns to its start has that leg as well.
  Poly out;
  for (const AcGePoint2d& p : in)
    if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > kEps) out.push_back(p);
  if (closed && out.size() > 1 &&
      std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= kEps)
    out.pop_back();
  return out;
}

// A null chain succeeds with no points, so the caller must check the count. On false, pts may hold
// the points read before the bad entry.
bool pointsFromChain(const void* chain, std::vector<AcGePoint3d>& pts) {
  for (auto* rb = static_cast<const resbuf*>(chain); rb; rb = rb->rbnext) {
    if (rb->restype != RTPOINT && rb->restype != RT3DPOINT) return false;
    pts.emplace_back(rb->resval.rpoint[0], rb->resval.rpoint[1],
                     rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
  }
  return true;
}

// An empty result is an error and changes neither ss nor the previous set, so mode P still finds
// the earlier selection.
int finish(std::vector<AcDbObjectId>& ids, ads_name ss) {
  if (ids.empty()) return RTERROR;
  if (!newSelectionSet(ids, ss)) return RTERROR;
  rememberPrevious(ids);
  return RTNORM;
}

// Interactive selection from the reply queue.
int interactive(const Filter& f, ads_name ss) {
  // Collects picks until Enter or Esc. An invalid answer prompts again and keeps what has been
  // gathered; Esc drops it.
  std::vector<AcDbObjectId> ids;
  auto addAll = [&ids](const std::vector<AcDbObjectId>& more) {
    for (AcDbObjectId id : more)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  auto window = [&](const AcGePoint3d& a, const AcGePoint3d& b, bool crossing) {
    // The corners follow the axes of the user system. selectArea turns them into world points, so
    // in a rotated user system the rectangle is rotated too.
    std::vector<AcGePoint3d> c = {a, AcGePoint3d(b.x, a.y, a.z), b, AcGePoint3d(a.x, b.y, a.z)};
    std::vector<AcDbObjectId> found;
    selectArea(c, crossing ? AreaMode::kCrossing : AreaMode::kWindow, nullptr, found);
    return found;
  };
  auto corner = [](const wchar_t* prompt, AcGePoint3d& p) {
    emitEcho(prompt);
    Reply r = nextReply();
    if (r.kind == Reply::kPoint || r.kind == Reply::kPick) {
      p = r.pt;
      return RTNORM;
    }
    if (r.kind == Reply::kText && parsePoint(r.text, nullptr, p)) return RTNORM;
    // Esc must stay distinct from other unusable answers: it cancels the whole selection, while
    // RTERROR only gives up this window.
    return r.kind == Reply::kEsc ? RTCAN : RTERROR;
  };
  Selector sel(f, true);
  auto filtered = [&](const std::vector<AcDbObjectId>& in) {
    std::vector<AcDbObjectId> out;
    for (AcDbObjectId id : in) {
      AcDbEntity* e = nullptr;
      if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
      if (sel.accepts(e)) out.push_back(id);
      e->close();
    }
    return out;
  };
  for (;;) {
    emitEcho(L"\nSelect objects: ");
    Reply r = nextReply();
    AcGePoint3d p;
    bool havePoint = false;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        return finish(ids, ss);
      case Reply::kDistance:
        emitEcho(L"\n*Invalid selection*\n");
        continue;
      case Reply::kEntity:
      case Reply::kSelection: {
        // An entity given by name, or the members of a selection set.
        std::vector<AcDbObjectId> given;
        AcDbObjectId id;
        // The comma expression adds the entity to the list once it has been found and is not
        // erased.
        bool ok = r.kind == Reply::kEntity ? acdbGetObjectId(id, r.name) == Acad::eOk && !id.isErased() &&
                                                 (given.push_back(id), true)
                                           : selectionSetIds(r.name, given);
        if (ok) {
          std::vector<AcDbObjectId> taken = filtered(given);
          // A single entity that the filter refuses is reported as invalid. A set is accepted even
          // if the filter leaves none of its members.
          ok = r.kind == Reply::kSelection || !taken.empty();
          addAll(taken);
        }
        if (!ok) emitEcho(L"\n*Invalid selection*\n");
        continue;
      }
      case Reply::kPoint:
      case Reply::kPick:
        p = r.pt;
        havePoint = true;
        break;
      case Reply::kText: {
        std::wstring t = trim(r.text);
        if (equalsNoCase(t, L"W") || equalsNoCase(t, L"C")) {
          AcGePoint3d a, b;
          int s1 = corner(L"\nSpecify first corner: ", a);
          if (s1 == RTCAN) {
            emitCancel();
            return RTCAN;
          }
          // When the first corner failed, its status is carried over and the second prompt is
          // skipped.
          int s2 = s1 == RTNORM ? corner(L"\nSpecify opposite corner: ", b) : s1;
          if (s2 == RTCAN) {
            emitCancel();
            return RTCAN;
          }
          if (s2 == RTNORM) addAll(filtered(window(a, b, equalsNoCase(t, L"C"))));
          continue;
        }
        if (equalsNoCase(t, L"ALL")) {
          ads_name all;
          // Mode X also returns hidden entities, and those of other layouts. filtered() then
          // removes the hidden ones and applies the caller's filter. The temporary set is freed
          // once its members have been copied.
          if (acedSSGet(L"X", nullptr, nullptr, nullptr, all) == RTNORM) {
            std::vector<AcDbObjectId> found;
            selectionSetIds(all, found);
            acedSSFree(all);
            addAll(filtered(found));
          }
          continue;
        }
        if (equalsNoCase(t, L"L")) {
          ads_name last;
          if (acdbEntLast(last) == RTNORM) {
            AcDbObjectId id;
            acdbGetObjectId(id, last);
            addAll(filtered({id}));
          }
          continue;
        }
        // Tried after the keywords, so a text is read as a point only when it is none of them.
        if (parsePoint(t, nullptr, p)) {
          havePoint = true;
          break;
        }
        emitEcho(L"\n*Invalid selection*\n");
        continue;
      }
    }
    if (!havePoint) continue;
    AcDbObjectId hit = pickEntityAt(p);
    // An entity under the point settles the pick even if the filter refuses it; no window is
    // started in that case.
    if (!hit.isNull()) {
      addAll(filtered({hit}));
      continue;
    }
    // Empty space: the first corner of a window.
    AcGePoint3d b;
    int s = corner(L"\nSpecify opposite corner: ", b);
    if (s == RTCAN) {
      emitCancel();
      return RTCAN;
    }
    // Dragging to the left makes a crossing window: from x 10 to x 2 it crosses, from 2 to 10 it
    // must enclose. Equal x values give an enclosing window.
    if (s == RTNORM) addAll(filtered(window(p, b, b.x < p.x)));
  }
}

}  // namespace

// Stores a copy of the list under a new key. An empty list is allowed here, which acedSSAdd uses
// to make an empty set.
bool newSelectionSet(const std::vector<AcDbObjectId>& ids, ads_name ss) {
  SetTable& t = sets();
  Adesk::LongPtr key = t.next++;
  t.sets[key] = ids;
  ss[0] = key;
  ss[1] = kSetTag;
  return true;
}

bool selectionSetIds(const ads_name ss, std::vector<AcDbObjectId>& ids) {
  std::vector<AcDbObjectId>* s = findSet(ss);
  if (!s) return false;
  ids = *s;
  return true;
}

// The key counter is kept, so names given out before the reset do not match sets made after it.
void resetSelectionSets() {
  sets().sets.clear();
  sets().previous.clear();
}

void rememberPrevious(const std::vector<AcDbObjectId>& ids) { sets().previous = ids; }

// Narrows in stages: candidates by box, then visibility and filter, then the box against the path,
// and the entity's own geometry only where the box leaves the answer open. An invalid filter or a
// missing drawing gives an empty result without an error.
void selectArea(const std::vector<AcGePoint3d>& ucsPts, AreaMode mode, const resbuf* filterRb,
                std::vector<AcDbObjectId>& out) {
  out.clear();
  AcDbDatabase* db = workingDb();
  if (!db || ucsPts.empty()) return;
  Filter f = parseFilter(filterRb);
  if (!f.valid) return;
  bool fence = mode == AreaMode::kFence;
  // Four equal corners, as from a crossing window of zero size, shrink to one point here.
  // PreparedPolygon treats it as a single edge of no length.
  Poly path = distinct(toWorldXY(ucsPts), !fence);
  if (path.empty()) return;
  Box bound{path[0], path[0]};
  for (const AcGePoint2d& p : path) {
    bound.lo = AcGePoint2d(std::min(bound.lo.x, p.x), std::min(bound.lo.y, p.y));
    bound.hi = AcGePoint2d(std::max(bound.hi.x, p.x), std::max(bound.hi.y, p.y));
  }
  std::vector<AcDbObjectId> candidates;
  queryBox(db->currentSpaceId(), bound.lo, bound.hi, candidates);
  Selector sel(f, true);
  const PreparedPolygon prepared(path);
  const PathOutline outline(path, !fence);
  // The order of the candidates must be kept: pickEntityAt takes the last one found as the
  // topmost.
  for (AcDbObjectId id : candidates) {
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
    bool take = false;
    AcDbExtents ext;
    // The filter runs before the geometry, which costs more. An entity without extents is not
    // taken.
    if (sel.accepts(e) && e->getGeomExtents(ext) == Acad::eOk) {
      Box b{AcGePoint2d(ext.minPoint().x, ext.minPoint().y), AcGePoint2d(ext.maxPoint().x, ext.maxPoint().y)};
      if (fence) {
        if (pathMeetsBox(path, false, b)) {
          int exact = path.size() >= 2 ? outline.meets(e) : -1;
          // The path meets the box at this point. An exact 0 rejects the entity; without an exact
          // answer the box decides.
          take = exact != 0;
        }
      } else if (bool holds = false, meets = false; prepared.classifyBox(b, holds, meets), holds) {
        // An entity whose box lies inside lies inside itself, so window and crossing both take it
        // without an intersection.
        take = true;
      } else if (meets) {
        // The box lies across the boundary or around the area. An exact 1 means that the entity
        // crosses the boundary, so a crossing takes it and a window does not. With 0 it is on one
        // side, and a point of it tells which: a circle whose box pokes out of a slanted window,
        // while the curve itself does not, is still taken.
        int exact = outline.meets(e);
        AcGePoint2d on;
        bool anyInside = false, allInside = false;
        // A crossing area takes what has a piece inside; a window only a
        // curve wholly inside (of an entity of many pieces, the outline may
        // be a bounded part: its box must lie inside).
        if (mode == AreaMode::kCrossing)
          take = exact != 0 || (outlineSides(e, prepared, anyInside, allInside) && anyInside);
        else
          take = exact == 0 && pointOn(e, on) && prepared.contains(on);
      }
    }
    e->close();
    if (take) out.push_back(id);
  }
}

AcDbObjectId pickEntityAt(const AcGePoint3d& ucsPt) {
  AcGePoint2d screen = screenSize();
  ViewData v;
  readView(workingDb(), v);
  // The pick box is PICKBOX pixels on each side at the current view scale.
  double half = varShort(L"PICKBOX") * v.height / (screen.y > 0 ? screen.y : 1.0);
  // Keeps the pick area a real square when the size comes out as zero. Its side of 2e-9 is larger
  // than kEps, so distinct() does not merge the corners.
  if (!(half > 0)) half = 1e-9;
  std::vector<AcGePoint3d> box = {AcGePoint3d(ucsPt.x - half, ucsPt.y - half, ucsPt.z),
                                  AcGePoint3d(ucsPt.x + half, ucsPt.y - half, ucsPt.z),
                                  AcGePoint3d(ucsPt.x + half, ucsPt.y + half, ucsPt.z),
                                  AcGePoint3d(ucsPt.x - half, ucsPt.y + half, ucsPt.z)};
  // No filter is passed on, so the topmost visible entity is found first and the caller decides
  // whether it is acceptable.
  std::vector<AcDbObjectId> found;
  selectArea(box, AreaMode::kCrossing, nullptr, found);
  // The entity drawn last is on top.
  return found.empty() ? AcDbObjectId() : found.back();
}

}  // namespace vxhost

// Each mode gathers identifiers and ends in finish(), so finding nothing is RTERROR. Modes are
// compared as whole words, ignoring case, and an unknown one is refused.
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
  using namespace vxhost;
  if (!ss) return RTERROR;
  // Checked here because selectArea answers a bad filter with an empty result and the interactive
  // path does not check it at all.
  Filter f = parseFilter(filter);
  if (!f.valid) return RTERROR;
  std::wstring mode = str ? str : L"";
  std::vector<AcDbObjectId> ids;
  if (mode.empty()) return interactive(f, ss);
  AcDbDatabase* db = workingDb();
  if (!db) return RTERROR;
  if (equalsNoCase(mode, L"W") || equalsNoCase(mode, L"C")) {
    if (!pt1 || !pt2) return RTERROR;
    // Both points are read as arrays of reals, three from the first and two from the second. The
    // first point's Z serves for all four corners.
    auto* a = static_cast<const ads_real*>(pt1);
    auto* b = static_cast<const ads_real*>(pt2);
    std::vector<AcGePoint3d> c = {AcGePoint3d(a[0], a[1], a[2]), AcGePoint3d(b[0], a[1], a[2]),
                                  AcGePoint3d(b[0], b[1], a[2]), AcGePoint3d(a[0], b[1], a[2])};
    // A window needs an area; a crossing window of zero size picks at a point.
    bool crossing = equalsNoCase(mode, L"C");
    if (!crossing && (a[0] == b[0] || a[1] == b[1])) return RTERROR;
    selectArea(c, crossing ? AreaMode::kCrossing : AreaMode::kWindow, filter, ids);
    return finish(ids, ss);
  }
  if (equalsNoCase(mode, L"CP") || equalsNoCase(mode, L"WP") || equalsNoCase(mode, L"F")) {
    std::vector<AcGePoint3d> pts;
    if (!pointsFromChain(pt1, pts)) return RTERROR;
    bool fence = equalsNoCase(mode, L"F");
    // Reduced here only to check the shape. selectArea receives the original points and reduces
    // them again in the same way.
    Poly d = distinct(toWorldXY(pts), !fence);
    if (d.size() < (fence ? 2u : 3u)) return RTERROR;
    if (!fence) {
      // Collinear points enclose no area.
      double area2 = 0;
      for (size_t i = 0; i < d.size(); ++i) {
        const AcGePoint2d& p = d[i];
        const AcGePoint2d& q = d[(i + 1) % d.size()];
        // Sums to twice the signed area: (0,0), (4,0), (4,3) gives 12, and (0,0), (1,1), (2,2)
        // gives 0 and is refused. The sign is ignored, so either direction will do.
        area2 += p.x * q.y - q.x * p.y;
      }
      if (std::fabs(area2) <= kEps) return RTERROR;
    }
    selectArea(pts,
               fence                       ? AreaMode::kFence
               : equalsNoCase(mode, L"CP") ? AreaMode::kCrossing
                                           : AreaMode::kWindow,
               filter, ids);
    return finish(ids, ss);
  }
  if (equalsNoCase(mode, L"X")) {
    // Hidden entities and those on layers that are off or frozen are included; the filter alone
    // decides, across every layout.
    Selector sel(f, false);
    for (AcDbObjectId block : layoutBlocks(db)) {
      AcDbObjectIdArray ents = blockEntities(block);
      for (int i = 0; i < ents.length(); ++i) {
        if (ents[i].isErased()) continue;
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, ents[i], AcDb::kForRead) != Acad::eOk) continue;
        if (sel.accepts(e)) ids.push_back(ents[i]);
        e->close();
      }
    }
    return finish(ids, ss);
  }
  if (equalsNoCase(mode, L"L")) {
    ads_name last;
    if (acdbEntLast(last) != RTNORM) return RTERROR;
    AcDbObjectId id;
    acdbGetObjectId(id, last);
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return RTERROR;
    Selector sel(f, true);
    // acdbEntLast looks at all layouts, so the newest entity may be outside the current space, and
    // the mode then fails. The test has to come before close().
    bool ok = sel.accepts(e) && e->blockId() == db->currentSpaceId();
    e->close();
    if (ok) ids.push_back(id);
    return finish(ids, ss);
  }
  if (equalsNoCase(mode, L"P")) {
    // Entities erased since that selection are left out, and finish() then remembers the shorter
    // list.
    for (AcDbObjectId id : sets().previous)
      if (liveEntity(id)) ids.push_back(id);
    return finish(ids, ss);
  }
  return RTERROR;
}

int acedSSFree(const ads_name sname) {
  using namespace vxhost;
  if (!findSet(sname)) return RTERROR;
  sets().sets.erase(sname[0]);
  return RTNORM;
}

// Counts members as stored, including entities erased since they were added.
int acedSSLength(const ads_name sname, Adesk::Int32* len) {
  std::vector<AcDbObjectId>* s = vxhost::findSet(sname);
  if (!s || !len) return RTERROR;
  *len = static_cast<Adesk::Int32>(s->size());
  return RTNORM;
}

// The index starts at 0: a set of three takes 0 to 2, and anything else is RTERROR.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres) {
  std::vector<AcDbObjectId>* s = vxhost::findSet(ss);
  if (!s || !entres || i < 0 || static_cast<size_t>(i) >= s->size()) return RTERROR;
  acdbGetAdsName(entres, (*s)[static_cast<size_t>(i)]);
  return RTNORM;
}

int acedSSLength(const ads_name sname, long* len) {
  Adesk::Int32 n = 0;
  if (!len) return RTERROR;
  const int st = acedSSLength(sname, &n);
  if (st == RTNORM) *len = n;
  return st;
}

int acedSSName(const ads_name ss, long i, ads_name entres) {
  // Checked before narrowing. Where long has 64 bits, 4294967296 would otherwise become 0 and name
  // the first entity.
  if (i < 0 || i > INT32_MAX) return RTERROR;
  return acedSSName(ss, static_cast<Adesk::Int32>(i), entres);
}

// Without sname it makes a new set, empty or holding the entity. With sname it changes that set in
// place, and result names the same set, not a copy. A null ename with a given set adds nothing and
// succeeds.
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result) {
  using namespace vxhost;
  if (!result) return RTERROR;
  AcDbObjectId id;
  // Done before any set is touched, so a bad entity name neither makes nor changes one.
  if (ename) {
    if (acdbGetObjectId(id, ename) != Acad::eOk || !liveEntity(id)) return RTERROR;
  }
  if (!sname) {
    std::vector<AcDbObjectId> ids;
    if (ename) ids.push_back(id);
    return newSelectionSet(ids, result) ? RTNORM : RTERROR;
  }
  std::vector<AcDbObjectId>* s = findSet(sname);
  if (!s) return RTERROR;
  // Adding a member a second time succeeds and leaves the set as it is, so a set built this way
  // holds no duplicates.
  if (ename && std::find(s->begin(), s->end(), id) == s->end()) s->push_back(id);
  result[0] = sname[0];
  result[1] = sname[1];
  return RTNORM;
}

int acedSSDel(const ads_name ename, const ads_name ss) {
  std::vector<AcDbObjectId>* s = vxhost::findSet(ss);
  AcDbObjectId id;
  if (!s || !ename || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
  auto it = std::find(s->begin(), s->end(), id);
  if (it == s->end()) return RTERROR;
  // The other members keep their order and those after it move down by one, which shifts the
  // indices acedSSName takes.
  s->erase(it);
  return RTNORM;
}

int acedSSMemb(const ads_name ename, const ads_name ss) {
  std::vector<AcDbObjectId>* s = vxhost::findSet(ss);
  AcDbObjectId id;
  if (!s || !ename || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
  return std::find(s->begin(), s->end(), id) == s->end() ? RTERROR : RTNORM;
}

// Compares the last live entity of each layout and keeps the one with the highest handle, as
// handles grow with creation. If model space ends with 2A and a paper layout with 2F, the answer
// is 2F.
int acdbEntLast(ads_name result) {
  using namespace vxhost;
  if (!result) return RTERROR;
  AcDbDatabase* db = workingDb();
  if (!db) return RTERROR;
  AcDbObjectId best;
  AcDbHandle bestHandle;
  for (AcDbObjectId block : layoutBlocks(db)) {
    AcDbObjectIdArray ents = blockEntities(block);
    // The newest live entity of a block is its last live one.
    for (int i = ents.length() - 1; i >= 0; --i) {
      if (ents[i].isErased()) continue;
      AcDbHandle h = ents[i].handle();
      // The null test comes first, because bestHandle holds nothing useful until one entity has
      // been found.
      if (best.isNull() || bestHandle < h) {
        best = ents[i];
        bestHandle = h;
      }
      break;
    }
  }
  if (best.isNull()) return RTERROR;
  acdbGetAdsName(result, best);
  return RTNORM;
}
