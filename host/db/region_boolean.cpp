// Exact booleans of loops of lines and circular arcs.
//
// The boundaries of both operands are split where they meet (crossings,
// touching points, the ends of overlapping pieces), every split point made
// one shared vertex (points within the tolerance are one). Each piece is
// classified by a point inside it: inside or outside the other operand, or
// on its boundary running the same or the opposite way. Union keeps the
// pieces of each outside the other and one copy of the same-way shared
// ones; intersection those inside the other and the same-way shared ones;
// subtraction a's pieces outside b, b's pieces inside a reversed, and the
// opposite-way shared ones. The kept pieces are joined into loops, taking
// at each vertex the piece that turns most to the left, so that loops
// touching at a point stay apart. Arcs keep their centre and radius; no
// curve is flattened.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "db/region_internal.h"

namespace vxhost {
namespace rgn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double normAngle(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}
double angleOf(const AcGePoint2d& c, const AcGePoint2d& p) { return std::atan2(p.y - c.y, p.x - c.x); }
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The point at fraction f of the edge.
AcGePoint2d pointAt(const Edge& e, double f) {
  if (!e.arc) return AcGePoint2d(e.a.x + (e.b.x - e.a.x) * f, e.a.y + (e.b.y - e.a.y) * f);
  double t = angleOf(e.c, e.a) + sweep(e) * f;
  return AcGePoint2d(e.c.x + e.r * std::cos(t), e.c.y + e.r * std::sin(t));
}

// The unit direction of travel at fraction f.
AcGeVector2d tangentAt(const Edge& e, double f) {
  AcGeVector2d v;
  if (!e.arc) {
    v = e.b - e.a;
  } else {
    AcGePoint2d p = pointAt(e, f);
    AcGeVector2d rad = p - e.c;
    v = e.ccw ? AcGeVector2d(-rad.y, rad.x) : AcGeVector2d(rad.y, -rad.x);
  }
  double l = v.length();
  return l > 0 ? v / l : v;
}

struct Box {
  double x0, y0, x1, y1;
};

// The exact box of an edge: its ends and the points of the arc's circle in
// the four axis directions that the arc passes (by cross products: boxes
// are made often, and need no angles).
Box boxOf(const Edge& e) {
  Box b{std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y), std::max(e.a.x, e.b.x), std::max(e.a.y, e.b.y)};
  if (!e.arc) return b;
  // Counter-clockwise from u to v.
  AcGeVector2d u = (e.ccw ? e.a : e.b) - e.c, v = (e.ccw ? e.b : e.a) - e.c;
  bool full = e.a.x == e.b.x && e.a.y == e.b.y;
  bool small = cross(u.x, u.y, v.x, v.y) >= 0;  // the sweep is at most a half turn
  const double dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& d : dirs) {
    bool in;
    if (full) {
      in = true;
    } else {
      bool afterU = cross(u.x, u.y, d[0], d[1]) >= 0, beforeV = cross(d[0], d[1], v.x, v.y) >= 0;
      in = small ? (afterU && beforeV) : (afterU || beforeV);
    }
    if (!in) continue;
    double x = e.c.x + e.r * d[0], y = e.c.y + e.r * d[1];
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  }
  return b;
}

// Where p lies along e, as the fraction of the way (0 at a, 1 at b); p is
// taken to be on e's line or circle.
double fractionOf(const Edge& e, const AcGePoint2d& p) {
  if (!e.arc) {
    AcGeVector2d d = e.b - e.a;
    double l2 = d.lengthSqrd();
    return l2 > 0 ? (p - e.a).dotProduct(d) / l2 : 0.0;
  }
  double sw = sweep(e);
  double s = angleOf(e.c, e.a), t = angleOf(e.c, p);
  double off = sw > 0 ? normAngle(t - s) : normAngle(s - t);
  // Just before the start counts as the start.
  if (off > kTwoPi - 1e-12) off = 0;
  double f = off / std::fabs(sw);
  if (f > 1.0) {
    // Past the end: nearer the end or the start (negative).
    double beyond = (off - std::fabs(sw)) * e.r, before = (kTwoPi - off) * e.r;
    return before < beyond ? -before / (std::fabs(sw) * e.r) : f;
  }
  return f;
}

double distanceToEdge(const Edge& e, const AcGePoint2d& p) {
  double f = fractionOf(e, p);
  if (f <= 0) return p.distanceTo(e.a);
  if (f >= 1) return p.distanceTo(e.b);
  if (!e.arc) return p.distanceTo(pointAt(e, f));
  return std::fabs(p.distanceTo(e.c) - e.r);
}

// Points where two edges meet (crossings, touchings, the ends of an
// overlap), and whether they overlap.
void meet(const Edge& e, const Edge& g, double tol, std::vector<AcGePoint2d>& out, bool& overlap) {
  overlap = false;
  auto onBoth = [&](const AcGePoint2d& p) {
    return distanceToEdge(e, p) <= tol && distanceToEdge(g, p) <= tol;
  };
  // Ends of one on the other.
  for (const AcGePoint2d& p : {g.a, g.b})
    if (distanceToEdge(e, p) <= tol) out.push_back(p);
  for (const AcGePoint2d& p : {e.a, e.b})
    if (distanceToEdge(g, p) <= tol) out.push_back(p);
  if (!e.arc && !g.arc) {
    AcGeVector2d d1 = e.b - e.a, d2 = g.b - g.a;
    double den = cross(d1.x, d1.y, d2.x, d2.y);
    double l1 = d1.length(), l2 = d2.length();
    if (std::fabs(den) <= 1e-14 * l1 * l2) {
      // Parallel: they overlap when collinear and two ends were found.
      if (out.size() >= 2 && std::fabs(cross(d1.x, d1.y, g.a.x - e.a.x, g.a.y - e.a.y)) <= tol * l1)
        overlap = true;
      return;
    }
    AcGeVector2d w = g.a - e.a;
    double t = cross(w.x, w.y, d2.x, d2.y) / den;
    AcGePoint2d p = e.a + d1 * t;
    if (onBoth(p)) out.push_back(p);
    return;
  }
  if (e.arc && g.arc) {
    double d = e.c.distanceTo(g.c);
    if (d <= tol && std::fabs(e.r - g.r) <= tol) {
      overlap = out.size() >= 2;
      return;
    }
    if (d > e.r + g.r + tol || d < std::fabs(e.r - g.r) - tol || d == 0.0) return;
    double a = (e.r * e.r - g.r * g.r + d * d) / (2 * d);
    double h2 = e.r * e.r - a * a;
    double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    AcGeVector2d u = (g.c - e.c) / d, v(-u.y, u.x);
    AcGePoint2d m = e.c + u * a;
    for (const AcGePoint2d& p : {m + v * h, m - v * h})
      if (onBoth(p)) out.push_back(p);
    return;
  }
  const Edge& ln = e.arc ? g : e;
  const Edge& ar = e.arc ? e : g;
  AcGeVector2d d = ln.b - ln.a;
  double l = d.length();
  if (!(l > 0)) return;
  AcGeVector2d u = d / l;
  double t0 = (ar.c - ln.a).dotProduct(u);
  AcGePoint2d foot = ln.a + u * t0;
  double dist = foot.distanceTo(ar.c);
  if (dist > ar.r + tol) return;
  double h2 = ar.r * ar.r - dist * dist;
  double h = h2 > 0 ? std::sqrt(h2) : 0.0;
  for (const AcGePoint2d& p : {foot + u * h, foot - u * h})
    if (onBoth(p)) out.push_back(p);
}

// Shared vertices: points within tol are one.
class Vertices {
 public:
  explicit Vertices(double tol) : tol_(tol), cell_(tol * 4.0) {}
  int id(const AcGePoint2d& p) {
    long long cx = static_cast<long long>(std::floor(p.x / cell_)),
              cy = static_cast<long long>(std::floor(p.y / cell_));
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = grid_.find(key(cx + dx, cy + dy));
        if (it == grid_.end()) continue;
        for (int v : it->second)
          if (pts_[static_cast<size_t>(v)].distanceTo(p) <= tol_) return v;
      }
    int v = static_cast<int>(pts_.size());
    pts_.push_back(p);
    grid_[key(cx, cy)].push_back(v);
    return v;
  }
  // A vertex no later point joins (far from everything that is split).
  int fresh(const AcGePoint2d& p) {
    pts_.push_back(p);
    return static_cast<int>(pts_.size()) - 1;
  }
  const AcGePoint2d& at(int v) const { return pts_[static_cast<size_t>(v)]; }
  size_t size() const { return pts_.size(); }

 private:
  static long long key(long long x, long long y) { return x * 73856093LL ^ y * 19349663LL; }
  double tol_, cell_;
  std::vector<AcGePoint2d> pts_;
  std::unordered_map<long long, std::vector<int>> grid_;
};

struct Piece {
  Edge e;
  int va = -1, vb = -1;
  int from = 0;     // operand
  int parent = -1;  // the edge it was split from
  bool used = false;
};

// Splits every edge at the points where it meets edges of the other set
// (or, with self, of any set).
// ends (optional): the vertices of each edge's ends, made by the caller;
// touched (optional): the edges that may meet another (others are not
// examined); hits (optional) receives the vertices where edges meet.
void splitAll(const std::vector<Edge>& edges, const std::vector<int>& operand, double tol, bool self,
              Vertices& verts, std::vector<Piece>& pieces, std::vector<std::vector<int>>* overlapsOut,
              const std::vector<std::pair<int, int>>* ends = nullptr,
              const std::vector<char>* touched = nullptr, std::vector<int>* hits = nullptr) {
  size_t n = edges.size();
  std::vector<std::vector<std::pair<double, int>>> cuts(n);
  std::vector<Box> boxes(n);
  std::vector<size_t> order;
  order.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    boxes[i] = boxOf(edges[i]);
    if (!touched || (*touched)[i]) order.push_back(i);
    int va = ends ? (*ends)[i].first : verts.id(edges[i].a);
    int vb = ends ? (*ends)[i].second : verts.id(edges[i].b);
    cuts[i].emplace_back(0.0, va);
    cuts[i].emplace_back(1.0, vb);
  }
  std::vector<std::vector<int>> overlaps(n);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].x0 < boxes[b].x0; });
  const size_t m = order.size();
  std::vector<AcGePoint2d> pts;
  for (size_t oi = 0; oi < m; ++oi) {
    size_t i = order[oi];
    for (size_t oj = oi + 1; oj < m; ++oj) {
      size_t j = order[oj];
      if (boxes[j].x0 > boxes[i].x1 + tol) break;
      if (!self && operand[i] == operand[j]) continue;
      if (boxes[j].y0 > boxes[i].y1 + tol || boxes[i].y0 > boxes[j].y1 + tol) continue;
      pts.clear();
      bool overlap = false;
      meet(edges[i], edges[j], tol, pts, overlap);
      if (overlap) {
        overlaps[i].push_back(static_cast<int>(j));
        overlaps[j].push_back(static_cast<int>(i));
      }
      for (const AcGePoint2d& p : pts) {
        int v = verts.id(p);
        if (hits) hits->push_back(v);
        cuts[i].emplace_back(fractionOf(edges[i], verts.at(v)), v);
        cuts[j].emplace_back(fractionOf(edges[j], verts.at(v)), v);
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    auto& c = cuts[i];
    int va = c[0].second, vb = c[1].second;
    for (auto& cut : c) {
      if (cut.second == va) cut.first = 0.0;
      if (cut.second == vb) cut.first = 1.0;
      cut.first = std::min(1.0, std::max(0.0, cut.first));
    }
    std::sort(c.begin(), c.end());
    int last = -1;
    for (size_t k = 0; k < c.size(); ++k) {
      int v = c[k].second;
      if (last >= 0 && v != last) {
        Piece p;
        p.e = edges[i];
        p.e.a = verts.at(last);
        p.e.b = verts.at(v);
        p.va = last;
        p.vb = v;
        p.from = operand[i];
        p.parent = static_cast<int>(i);
        // An arc piece whose ends coincide after snapping is dropped.
        if (!(p.e.arc && p.va == p.vb)) pieces.push_back(p);
      }
      if (last < 0 || v != last) last = v;
      if (v == vb && k + 1 < c.size() && c[k + 1].first >= 1.0) break;
    }
  }
  if (overlapsOut) *overlapsOut = std::move(overlaps);
}

// Winding number of the loops about p, exactly for arcs: the polygon of the
// edges' chords, plus or minus one for each arc whose segment (between
// chord and arc) holds p. ambiguous is set when p is too near a chord or an
// edge to tell.
int winding(const std::vector<const Edge*>& edges, const AcGePoint2d& p, double tol, bool& ambiguous) {
  int w = 0;
  for (const Edge* e : edges) {
    const AcGePoint2d &a = e->a, &b = e->b;
    double side = cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
    double len = a.distanceTo(b);
    if (std::fabs(side) <= tol * len && p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol &&
        p.y >= std::min(a.y, b.y) - tol && p.y <= std::max(a.y, b.y) + tol)
      ambiguous = true;
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0) ++w;
    } else if (b.y <= p.y && side < 0) {
      --w;
    }
    if (e->arc) {
      double dc = p.distanceTo(e->c);
      if (std::fabs(dc - e->r) <= tol) ambiguous = true;
      if (dc < e->r) {
        AcGePoint2d m = pointAt(*e, 0.5);
        double sm = cross(b.x - a.x, b.y - a.y, m.x - a.x, m.y - a.y);
        if (side * sm > 0) w += e->ccw ? 1 : -1;
      }
    }
  }
  return w;
}

// The loops made of the kept pieces, each vertex leaving by the piece that
// turns most to the left.
std::vector<Loop> joinPieces(std::vector<Piece>& kept, size_t vertexCount) {
  std::vector<std::vector<int>> out(vertexCount);
  for (size_t i = 0; i < kept.size(); ++i)
    out[static_cast<size_t>(kept[i].va)].push_back(static_cast<int>(i));
  std::vector<Loop> loops;
  for (size_t s = 0; s < kept.size(); ++s) {
    if (kept[s].used) continue;
    Loop loop;
    std::vector<int> chain;
    int cur = static_cast<int>(s);
    bool closed = false;
    while (true) {
      Piece& p = kept[static_cast<size_t>(cur)];
      p.used = true;
      chain.push_back(cur);
      if (p.vb == kept[s].va) {
        closed = true;
        break;
      }
      AcGeVector2d din = tangentAt(p.e, 1.0);
      int best = -1;
      double bestTurn = -10.0;
      for (int k : out[static_cast<size_t>(p.vb)]) {
        if (kept[static_cast<size_t>(k)].used) continue;
        AcGeVector2d dout = tangentAt(kept[static_cast<size_t>(k)].e, 0.0);
        double turn = std::atan2(cross(din.x, din.y, dout.x, dout.y), din.dotProduct(dout));
        // A piece that goes straight back is the last choice.
        if (turn >= kPi - 1e-12) turn = -kPi;
        if (turn > bestTurn) {
          bestTurn = turn;
          best = k;
        }
      }
      if (best < 0) break;
      cur = best;
    }
    if (!closed) continue;
    for (int k : chain) loop.push_back(kept[static_cast<size_t>(k)].e);
    if (std::fabs(loopArea(loop)) > 0.0) loops.push_back(std::move(loop));
  }
  return loops;
}

double scaleOf(const std::vector<Edge>& edges, double& cx, double& cy) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Edge& e : edges) {
    Box b = boxOf(e);
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
  }
  cx = 0.5 * (x0 + x1);
  cy = 0.5 * (y0 + y1);
  return std::max(x1 - x0, y1 - y0);
}

Edge moved(Edge e, double dx, double dy) {
  AcGeVector2d v(dx, dy);
  e.a += v;
  e.b += v;
  e.c += v;
  return e;
}

}  // namespace

double sweep(const Edge& e) {
  if (!e.arc) return 0.0;
  double s = angleOf(e.c, e.a), t = angleOf(e.c, e.b);
  double sw = e.ccw ? normAngle(t - s) : -normAngle(s - t);
  if (sw == 0.0) sw = e.ccw ? kTwoPi : -kTwoPi;
  return sw;
}

double edgeLength(const Edge& e) { return e.arc ? std::fabs(sweep(e)) * e.r : e.a.distanceTo(e.b); }

double loopArea(const Loop& loop) {
  // About the loop's first point: far from the origin the terms would cancel.
  if (loop.empty()) return 0.0;
  const AcGePoint2d o = loop[0].a;
  double a = 0.0;
  for (const Edge& e : loop) {
    a += 0.5 * cross(e.a.x - o.x, e.a.y - o.y, e.b.x - o.x, e.b.y - o.y);
    if (e.arc) {
      // The circular segment between the chord and the arc.
      double sw = sweep(e);
      a += 0.5 * e.r * e.r * (sw - std::sin(sw));
    }
  }
  return a;
}

Edge reversed(const Edge& e) {
  Edge r = e;
  std::swap(r.a, r.b);
  r.ccw = !e.ccw;
  return r;
}

Loop circleLoop(const AcGePoint2d& c, double r, int src) {
  Loop loop;
  for (int k = 0; k < 3; ++k) {
    Edge e;
    e.arc = true;
    e.c = c;
    e.r = r;
    e.ccw = true;
    e.src = src;
    double t0 = k * kTwoPi / 3, t1 = (k + 1) * kTwoPi / 3;
    e.a = AcGePoint2d(c.x + r * std::cos(t0), c.y + r * std::sin(t0));
    e.b = k == 2 ? loop.front().a : AcGePoint2d(c.x + r * std::cos(t1), c.y + r * std::sin(t1));
    loop.push_back(e);
  }
  return loop;
}

namespace {

std::vector<Loop> booleanNear(const std::vector<Loop>& a, const std::vector<Loop>& b, int op);

Box loopBox(const Loop& l) {
  Box b{1e300, 1e300, -1e300, -1e300};
  for (const Edge& e : l) {
    Box eb = boxOf(e);
    b = {std::min(b.x0, eb.x0), std::min(b.y0, eb.y0), std::max(b.x1, eb.x1), std::max(b.y1, eb.y1)};
  }
  return b;
}
Box unite(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
bool apart(const Box& a, const Box& b, double tol) {
  return a.x0 > b.x1 + tol || b.x0 > a.x1 + tol || a.y0 > b.y1 + tol || b.y0 > a.y1 + tol;
}

}  // namespace

// Loops whose box is apart from the whole other operand neither meet it nor
// hold it nor lie in it: they are kept or dropped whole (union keeps both
// sides', intersection neither, subtraction a's), and only the others go
// through the splitting.
std::vector<Loop> booleanOp(const std::vector<Loop>& a, const std::vector<Loop>& b, int op) {
  Box all[2] = {{1e300, 1e300, -1e300, -1e300}, {1e300, 1e300, -1e300, -1e300}};
  std::vector<Box> boxA, boxB;
  for (const Loop& l : a) all[0] = unite(all[0], boxA.emplace_back(loopBox(l)));
  for (const Loop& l : b) all[1] = unite(all[1], boxB.emplace_back(loopBox(l)));
  Box both = unite(all[0], all[1]);
  double tol = std::max(both.x1 - both.x0, both.y1 - both.y0) * 1e-9;
  std::vector<Loop> nearA, nearB, out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!apart(boxA[i], all[1], tol))
      nearA.push_back(a[i]);
    else if (op != 1)
      out.push_back(a[i]);
  }
  for (size_t i = 0; i < b.size(); ++i) {
    if (!apart(boxB[i], all[0], tol))
      nearB.push_back(b[i]);
    else if (op == 0)
      out.push_back(b[i]);
  }
  std::vector<Loop> core = booleanNear(nearA, nearB, op);
  out.insert(out.end(), std::make_move_iterator(core.begin()), std::make_move_iterator(core.end()));
  return out;
}

namespace {

std::vector<Loop> booleanNear(const std::vector<Loop>& a, const std::vector<Loop>& b, int op) {
  std::vector<Edge> edges;
  std::vector<int> operand;
  std::vector<size_t> loopEnds;  // one past each loop's last edge
  for (const Loop& l : a) {
    for (const Edge& e : l) {
      edges.push_back(e);
      operand.push_back(0);
    }
    if (!l.empty()) loopEnds.push_back(edges.size());
  }
  size_t na = edges.size();
  for (const Loop& l : b) {
    for (const Edge& e : l) {
      edges.push_back(e);
      operand.push_back(1);
    }
    if (!l.empty()) loopEnds.push_back(edges.size());
  }
  if (na == 0) return op == 0 ? b : std::vector<Loop>();
  if (edges.size() == na) return op == 1 ? std::vector<Loop>() : a;
  // Work about the middle of the operands, with a tolerance of their size.
  double cx = 0, cy = 0;
  double size = scaleOf(edges, cx, cy);
  for (Edge& e : edges) e = moved(e, -cx, -cy);
  double tol = std::max(size, 1e-300) * 1e-9;
  std::vector<const Edge*> of[2];
  Box box[2] = {{1e300, 1e300, -1e300, -1e300}, {1e300, 1e300, -1e300, -1e300}};
  for (size_t i = 0; i < edges.size(); ++i) {
    of[operand[i]].push_back(&edges[i]);
    Box eb = boxOf(edges[i]);
    Box& bb = box[operand[i]];
    bb = {std::min(bb.x0, eb.x0), std::min(bb.y0, eb.y0), std::max(bb.x1, eb.x1), std::max(bb.y1, eb.y1)};
  }
  // Edges apart from the other operand's box meet nothing of it: their ends
  // need no merging with split points (consecutive edges of a loop share
  // their ends exactly).
  std::vector<char> touched(edges.size());
  for (size_t i = 0; i < edges.size(); ++i)
    touched[i] = !apart(boxOf(edges[i]), box[1 - operand[i]], 4 * tol);
  Vertices verts(tol);
  std::vector<std::pair<int, int>> ends(edges.size());
  size_t s0 = 0;
  for (size_t e0 : loopEnds) {
    for (size_t j = s0; j < e0; ++j) {
      size_t prev = j == s0 ? e0 - 1 : j - 1;
      ends[j].first = touched[j] || touched[prev] ? verts.id(edges[j].a) : verts.fresh(edges[j].a);
    }
    for (size_t j = s0; j < e0; ++j) ends[j].second = ends[j + 1 == e0 ? s0 : j + 1].first;
    s0 = e0;
  }
  std::vector<Piece> pieces;
  std::vector<std::vector<int>> overlaps;
  std::vector<int> hits;
  splitAll(edges, operand, tol, false, verts, pieces, &overlaps, &ends, &touched, &hits);
  // Along a loop a piece is where the one before it is, unless the other
  // operand's boundary passes the vertex between them.
  std::vector<char> hit(verts.size(), 0);
  for (int v : hits) hit[static_cast<size_t>(v)] = 1;
  std::vector<int> loopOf(edges.size());
  for (size_t li = 0, s1 = 0; li < loopEnds.size(); s1 = loopEnds[li++])
    for (size_t j = s1; j < loopEnds[li]; ++j) loopOf[j] = static_cast<int>(li);
  int prevCls = -1, prevLoop = -1, prevEnd = -1;
  enum { kOut, kIn, kSame, kOpposite };
  std::vector<Piece> kept;
  for (Piece& p : pieces) {
    int other = 1 - p.from;
    int cls = kOut;
    bool decided = false;
    int loop = loopOf[static_cast<size_t>(p.parent)];
    if ((prevCls == kIn || prevCls == kOut) && loop == prevLoop && p.va == prevEnd &&
        !hit[static_cast<size_t>(p.va)]) {
      cls = prevCls;
      decided = true;
    }
    prevLoop = loop;
    prevEnd = p.vb;
    // On the other's boundary: an overlapping edge holds the piece's middle.
    AcGePoint2d mid = decided ? AcGePoint2d() : pointAt(p.e, 0.5);
    for (int j : decided ? std::vector<int>() : overlaps[static_cast<size_t>(p.parent)]) {
      const Edge& g = edges[static_cast<size_t>(j)];
      if (distanceToEdge(g, mid) <= tol * 4) {
        double f = fractionOf(g, mid);
        cls = tangentAt(p.e, 0.5).dotProduct(tangentAt(g, std::min(1.0, std::max(0.0, f)))) > 0 ? kSame
                                                                                                : kOpposite;
        decided = true;
        break;
      }
    }
    if (!decided) {
      const Box& ob = box[other];
      if (mid.x < ob.x0 - tol || mid.x > ob.x1 + tol || mid.y < ob.y0 - tol || mid.y > ob.y1 + tol) {
        cls = kOut;
      } else {
        // Any point inside the piece tells; try others when one is too near
        // a chord or an edge of the other.
        static const double fractions[] = {0.5, 0.381966, 0.618034, 0.25, 0.75, 0.1, 0.9};
        int w = 0;
        for (double f : fractions) {
          bool ambiguous = false;
          w = winding(of[other], pointAt(p.e, f), tol, ambiguous);
          if (!ambiguous) break;
        }
        cls = w != 0 ? kIn : kOut;
      }
    }
    prevCls = cls;
    bool keep = false, reverse = false;
    if (op == 0) {
      keep = cls == kOut || (cls == kSame && p.from == 0);
    } else if (op == 1) {
      keep = cls == kIn || (cls == kSame && p.from == 0);
    } else {
      if (p.from == 0)
        keep = cls == kOut || cls == kOpposite;
      else {
        keep = cls == kIn;
        reverse = true;
      }
    }
    if (!keep) continue;
    if (reverse) {
      p.e = reversed(p.e);
      std::swap(p.va, p.vb);
    }
    kept.push_back(p);
  }
  int maxV = -1;
  for (const Piece& p : kept) maxV = std::max({maxV, p.va, p.vb});
  std::vector<Loop> loops = joinPieces(kept, static_cast<size_t>(maxV + 1));
  for (Loop& l : loops)
    for (Edge& e : l) e = moved(e, cx, cy);
  return loops;
}

}  // namespace

std::vector<Loop> boundedFaces(const std::vector<Edge>& input) {
  if (input.empty()) return {};
  std::vector<Edge> edges = input;
  double cx = 0, cy = 0;
  double size = scaleOf(edges, cx, cy);
  for (Edge& e : edges) e = moved(e, -cx, -cy);
  double tol = std::max(size, 1e-300) * 1e-8;
  Vertices verts(tol);
  std::vector<Piece> pieces;
  std::vector<int> operand(edges.size(), 0);
  splitAll(edges, operand, tol, true, verts, pieces, nullptr);
  // Each piece both ways; overlapping duplicates (same ends, same middle)
  // kept once.
  std::vector<Piece> half;
  for (const Piece& p : pieces) {
    bool dup = false;
    AcGePoint2d m = pointAt(p.e, 0.5);
    for (const Piece& q : half)
      if (((q.va == p.va && q.vb == p.vb) || (q.va == p.vb && q.vb == p.va)) &&
          pointAt(q.e, 0.5).distanceTo(m) <= tol * 4) {
        dup = true;
        break;
      }
    if (dup) continue;
    half.push_back(p);
    Piece r = p;
    r.e = reversed(p.e);
    std::swap(r.va, r.vb);
    half.push_back(r);
  }
  // Drop dangling pieces: vertices met by one piece only, repeatedly.
  int maxV = -1;
  for (const Piece& p : half) maxV = std::max({maxV, p.va, p.vb});
  std::vector<int> degree(static_cast<size_t>(maxV + 1), 0);
  for (const Piece& p : half) ++degree[static_cast<size_t>(p.va)];
  std::vector<bool> alive(half.size(), true);
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < half.size(); ++i) {
      if (!alive[i]) continue;
      if (degree[static_cast<size_t>(half[i].va)] <= 1 || degree[static_cast<size_t>(half[i].vb)] <= 1) {
        alive[i] = false;
        --degree[static_cast<size_t>(half[i].va)];
        changed = true;
      }
    }
  }
  std::vector<Piece> live;
  for (size_t i = 0; i < half.size(); ++i)
    if (alive[i]) live.push_back(half[i]);
  std::vector<Loop> loops = joinPieces(live, static_cast<size_t>(maxV + 1));
  std::vector<Loop> faces;
  for (Loop& l : loops) {
    if (loopArea(l) <= tol * tol) continue;
    for (Edge& e : l) e = moved(e, cx, cy);
    faces.push_back(std::move(l));
  }
  return faces;
}

}  // namespace rgn
}  // namespace vxhost
