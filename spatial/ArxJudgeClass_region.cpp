// Point containment: by boundary entity (rays intersected by the host) and
// by vertex array (ray casting with a boundary tolerance, merged duplicate
// crossings and two pairs of ray directions).
//
// The vertex form works on the closed straight ring through the vertices
// and a ray from the origin: the ring that a temporary closed lightweight
// polyline with zero bulges is, and the ray that a temporary ray entity is.
// Their closest point and their crossings are computed here directly on
// the vertex array, in one pass per ray, instead of through temporary host
// entities, which cost an allocation per segment on every query (see
// docs/design-notes.md).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxJudgeClass_internal.h"

namespace {

constexpr double kTol = varnox::detail::kRegionTol;
constexpr double kEndTol = varnox::detail::kRegionEndTol;
// The library's quarter turn (not the exact value).
constexpr double kQuarterTurn = 1.5707963;

struct Dir {
  double x, y;
};

Dir unit(double x, double y) {
  double len = std::sqrt(x * x + y * y);
  return Dir{x / len, y / len};
}

// Counter-clockwise by the library's quarter turn.
Dir turned(Dir d) {
  const double c = std::cos(kQuarterTurn), s = std::sin(kQuarterTurn);
  return unit(d.x * c - d.y * s, d.x * s + d.y * c);
}

// Distance from the origin to the segment p-q.
double originToSegment(double px, double py, double qx, double qy) {
  double ex = qx - px, ey = qy - py;
  double len2 = ex * ex + ey * ey;
  double t = len2 > 0.0 ? -(px * ex + py * ey) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  double x = px + t * ex, y = py + t * ey;
  return std::sqrt(x * x + y * y);
}

// Edge i of the closed ring runs from vertex i to vertex i + 1, the last
// one back to vertex 0.
inline int next(int i, int n) { return i + 1 < n ? i + 1 : 0; }

// Whether edge p-q may pass a boundary test: a + b - c < tol holds only
// inside the ellipse with foci p and q and major axis c + tol, whose half
// minor axis is sqrt(2 c tol + tol^2) / 2; the margin round the edge's box
// doubles it (and is at least 2 tol, for the closest-point test).
inline bool nearEdge(double px, double py, double qx, double qy) {
  const double gx = std::max(std::max(std::min(px, qx), -std::max(px, qx)), 0.0);
  const double gy = std::max(std::max(std::min(py, qy), -std::max(py, qy)), 0.0);
  const double m2 = (std::fabs(qx - px) + std::fabs(qy - py)) * 2 * kTol + 4 * kTol * kTol;
  return gx * gx + gy * gy <= m2;
}

// The translated ring, closed (entry n repeats entry 0), with the signed
// distances of its vertices to the lines of the two primary rays. Kept per
// thread so that a query allocates nothing once warm.
struct Ring {
  std::vector<double> x, y, s1, s2;
  std::vector<int> cand, edges1, edges2, nearEdges, confirm;
  std::vector<double> along;
};

Ring& scratch() {
  thread_local Ring ring;
  return ring;
}

// Side of a point relative to the line of the ray along d (signed
// distance).
inline double side(Dir d, double x, double y) { return d.x * y - d.y * x; }

// Whether an edge whose ends have sides s0 and s1 can meet the line of the
// ray: its ends are not both clearly on one side.
inline bool straddles(double s0, double s1) {
  return !((s0 > kEndTol && s1 > kEndTol) || (s0 < -kEndTol && s1 < -kEndTol));
}

// Fills the ring translated by (-x0, -y0), as Arx_AdjustPointXYCoord
// translates, and the sides. Returns whether every side is finite and at
// most kFar in size, the range in which the edge screen below is sound.
constexpr double kFar = 1e7;
bool fill(Ring& r, const AcGePoint3d* v, int n, double x0, double y0, Dir d1, Dir d2) {
  const size_t m = static_cast<size_t>(n) + 1;
  r.x.resize(m);
  r.y.resize(m);
  r.s1.resize(m);
  r.s2.resize(m);
  double* x = r.x.data();
  double* y = r.y.data();
  double* s1 = r.s1.data();
  double* s2 = r.s2.data();
  int far = 0, i = 0;
#if defined(__SSE2__)
  // Two vertices at a time; x and y of a vertex are adjacent in memory.
  const __m128d o = _mm_set1_pd(x0), oy = _mm_set1_pd(y0);
  const __m128d d1x = _mm_set1_pd(d1.x), d1y = _mm_set1_pd(d1.y), d2x = _mm_set1_pd(d2.x), d2y = _mm_set1_pd(d2.y);
  const __m128d sign = _mm_set1_pd(-0.0), limit = _mm_set1_pd(kFar);
  __m128d inRange = _mm_castsi128_pd(_mm_set1_epi32(-1));
  for (; i + 2 <= n; i += 2) {
    const __m128d p = _mm_loadu_pd(&v[i].x), q = _mm_loadu_pd(&v[i + 1].x);
    const __m128d px = _mm_sub_pd(_mm_unpacklo_pd(p, q), o), py = _mm_sub_pd(_mm_unpackhi_pd(p, q), oy);
    const __m128d a = _mm_sub_pd(_mm_mul_pd(d1x, py), _mm_mul_pd(d1y, px));
    const __m128d b = _mm_sub_pd(_mm_mul_pd(d2x, py), _mm_mul_pd(d2y, px));
    _mm_storeu_pd(x + i, px);
    _mm_storeu_pd(y + i, py);
    _mm_storeu_pd(s1 + i, a);
    _mm_storeu_pd(s2 + i, b);
    // A NaN compares false and so leaves the range.
    inRange = _mm_and_pd(inRange, _mm_cmple_pd(_mm_andnot_pd(sign, a), limit));
    inRange = _mm_and_pd(inRange, _mm_cmple_pd(_mm_andnot_pd(sign, b), limit));
  }
  far = _mm_movemask_pd(inRange) != 3;
#endif
  for (; i < n; ++i) {
    const double px = v[i].x - x0, py = v[i].y - y0;
    const double a = side(d1, px, py), b = side(d2, px, py);
    x[i] = px;
    y[i] = py;
    s1[i] = a;
    s2[i] = b;
    far |= !(std::fabs(a) <= kFar) | !(std::fabs(b) <= kFar);
  }
  x[n] = x[0];
  y[n] = y[0];
  s1[n] = s1[0];
  s2[n] = s2[0];
  return far == 0;
}

// Lists (in r.cand, in ring order) the edges that may straddle a primary ray's line or pass a
// boundary test, from the sides alone. With g1, g2 the gaps between 0 and
// the edge's ranges of sides, an edge straddles a line only if its gap is
// at most kEndTol. An edge passing a boundary test lies within
// h = sqrt(2 c tol' + tol'^2) / 2 of the origin (the ellipse above lies in
// the band of that width round the edge), tol' <= 2 tol for sides within
// kFar; both gaps are at most that distance, a side being a projection.
// The two primary directions are 87 degrees apart, so
// c <= (|ds1| + |ds2|) / 0.977. The test below keeps every edge with
// min(g1, g2)^2 <= 4.1 tol (|ds1| + |ds2|) + 8 tol^2, twice h and more,
// which leaves room for the rounding of the sides.
void screen(Ring& r, int n) {
  r.cand.clear();
  const double* s1 = r.s1.data();
  const double* s2 = r.s2.data();
  const double k1 = 4.1 * kTol, k2 = 8 * kTol * kTol;
  int i = 0;
#if defined(__SSE2__)
  // Two edges at a time, the marks of 64 edges gathered in a word, as
  // nearly all are clear. The sides are finite here, so minpd and maxpd
  // are the plain minimum and maximum.
  const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
  const __m128d c1 = _mm_set1_pd(k1), c2 = _mm_set1_pd(k2);
  for (; i + 2 <= n;) {
    const int base = i;
    std::uint64_t word = 0;
    for (int k = 0; k < 64 && i + 2 <= n; k += 2, i += 2) {
      const __m128d a1 = _mm_loadu_pd(s1 + i), b1 = _mm_loadu_pd(s1 + i + 1);
      const __m128d a2 = _mm_loadu_pd(s2 + i), b2 = _mm_loadu_pd(s2 + i + 1);
      const __m128d g1 = _mm_max_pd(_mm_min_pd(a1, b1), _mm_xor_pd(_mm_max_pd(a1, b1), sign));
      const __m128d g2 = _mm_max_pd(_mm_min_pd(a2, b2), _mm_xor_pd(_mm_max_pd(a2, b2), sign));
      const __m128d g = _mm_max_pd(_mm_min_pd(g1, g2), zero);
      const __m128d span = _mm_add_pd(_mm_andnot_pd(sign, _mm_sub_pd(b1, a1)), _mm_andnot_pd(sign, _mm_sub_pd(b2, a2)));
      const __m128d keep = _mm_cmple_pd(_mm_mul_pd(g, g), _mm_add_pd(_mm_mul_pd(span, c1), c2));
      word |= static_cast<std::uint64_t>(_mm_movemask_pd(keep)) << k;
    }
    while (word != 0) {
      r.cand.push_back(base + __builtin_ctzll(word));
      word &= word - 1;
    }
  }
#endif
  for (; i < n; ++i) {
    const double a1 = s1[i], b1 = s1[i + 1], a2 = s2[i], b2 = s2[i + 1];
    const double g1 = std::max(std::min(a1, b1), -std::max(a1, b1));
    const double g2 = std::max(std::min(a2, b2), -std::max(a2, b2));
    const double g = std::max(std::min(g1, g2), 0.0);
    if (g * g <= (std::fabs(b1 - a1) + std::fabs(b2 - a2)) * k1 + k2) r.cand.push_back(i);
  }
}

// The tests of a point on the boundary on the given edges: a vertex at the
// origin, the length test, and the ring's closest point. Each only answers
// yes, so the order of the edges does not matter.
bool onBoundary(const Ring& r, const std::vector<int>& edges) {
  for (int i : edges) {
    const double px = r.x[i], py = r.y[i], qx = r.x[i + 1], qy = r.y[i + 1];
    const double a = std::sqrt(px * px + py * py), b = std::sqrt(qx * qx + qy * qy);
    if (a < kTol || b < kTol) return true;
    const double c = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
    if (std::fabs(c - b - a) < kTol) return true;
    if (originToSegment(px, py, qx, qy) < kTol) return true;
  }
  return false;
}

// Sorts the candidate edges into those straddling the primary lines and
// those near the origin (by nearEdge), in ring order.
void classify(Ring& r, const std::vector<int>& cand) {
  r.edges1.clear();
  r.edges2.clear();
  r.nearEdges.clear();
  for (int i : cand) {
    if (nearEdge(r.x[i], r.y[i], r.x[i + 1], r.y[i + 1])) r.nearEdges.push_back(i);
    if (straddles(r.s1[i], r.s1[i + 1])) r.edges1.push_back(i);
    if (straddles(r.s2[i], r.s2[i + 1])) r.edges2.push_back(i);
  }
}

// The number of distinct crossings of the ray from the origin along d with
// the candidate edges (all edges that straddle the ray's line): crossings
// farther than tol from the ring are dropped, and of crossings closer than
// tol to each other along the ray the first stays.
int crossingCount(Ring& r, Dir d, const std::vector<int>& edges) {
  std::vector<double>& along = r.along;
  along.clear();
  for (int i : edges) {
    const double px = r.x[i], py = r.y[i], ex = r.x[i + 1] - px, ey = r.y[i + 1] - py;
    const double len = std::sqrt(ex * ex + ey * ey);
    const double denom = d.x * ey - d.y * ex;
    // A degenerate edge, or one along the ray's line: no crossing.
    if (len == 0.0 || std::fabs(denom) <= 1e-12 * len) continue;
    const double s = -side(d, px, py) / denom;
    const double t = (px * ey - py * ex) / denom;
    if (s * len < -kEndTol || (s - 1.0) * len > kEndTol || t < -kEndTol) continue;
    // Kept only when the point lies on the ring within tol (the nearest
    // edge is no farther than its own).
    const double x = t * d.x, y = t * d.y;
    if (originToSegment(px - x, py - y, r.x[i + 1] - x, r.y[i + 1] - y) > kTol) continue;
    along.push_back(t);
  }
  std::sort(along.begin(), along.end());
  int count = 0;
  double kept = 0.0;
  for (size_t k = 0; k < along.size(); ++k) {
    if (count > 0 && along[k] - kept < kTol) continue;
    kept = along[k];
    ++count;
  }
  return count;
}

// The edges that straddle the line of the ray along d.
void straddling(const Ring& r, int n, Dir d, std::vector<int>& edges) {
  edges.assign(static_cast<size_t>(n), 0);
  size_t k = 0;
  double s0 = side(d, r.x[0], r.y[0]);
  for (int i = 0; i < n; ++i) {
    const double s1 = side(d, r.x[i + 1], r.y[i + 1]);
    // Branch-free append: the slot is overwritten unless the edge counts.
    edges[k] = i;
    k += straddles(s0, s1);
    s0 = s1;
  }
  edges.resize(k);
}

}  // namespace

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcDbObjectId boundary) {
  AcGePoint3dArray vertices;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, vertices);
  // The vertex form, without copying the list once more.
  if (!vertices.isEmpty())
    return varnox::detail::judgePointInVertices(pt, vertices.asArrayPtr(), vertices.length());
  return Arx_JudgePointInRegion_ent(pt, boundary);
}

namespace varnox {
namespace detail {

namespace {
struct Directions {
  RayDir d[4];
  Directions() {
    const Dir d1 = unit(1.6348672, -2.718357), d2 = unit(2.718357, 1.8049723);
    const Dir c1 = turned(d1), c2 = turned(d2);
    d[0] = {d1.x, d1.y};
    d[1] = {c1.x, c1.y};
    d[2] = {d2.x, d2.y};
    d[3] = {c2.x, c2.y};
  }
};
}  // namespace

const RayDir* vertexFormDirections() {
  static const Directions dirs;
  return dirs.d;
}

int judgePointInVertices(const AcGePoint3d& pt, const AcGePoint3d* v, int n) {
  if (n < 3) return 0;
  // The ring is closed by its last edge back to vertex 0; a given closing
  // vertex (equal to the first) adds only an edge of no length. Its
  // vertices are translated so that pt is the origin, the arithmetic of
  // Arx_AdjustPointXYCoord.
  Ring& r = scratch();
  const RayDir* dirs = vertexFormDirections();
  const Dir d1{dirs[0].x, dirs[0].y}, c1{dirs[1].x, dirs[1].y};
  const Dir d2{dirs[2].x, dirs[2].y}, c2{dirs[3].x, dirs[3].y};
  if (fill(r, v, n, pt.x, pt.y, d1, d2)) {
    screen(r, n);
  } else {
    // Beyond the screen's range every edge is examined.
    r.cand.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r.cand[static_cast<size_t>(i)] = i;
  }
  classify(r, r.cand);
  if (!r.nearEdges.empty() && onBoundary(r, r.nearEdges)) return 1;
  // Pair 1: one crossing decides; an odd count of three or more must be
  // confirmed by the ray at a right angle.
  int count = crossingCount(r, d1, r.edges1);
  if (count == 1) return 1;
  if (count % 2 == 1) {
    straddling(r, n, c1, r.confirm);
    if (crossingCount(r, c1, r.confirm) % 2 == 1) return 1;
  }
  // Pair 2, the same way, has the last word.
  count = crossingCount(r, d2, r.edges2);
  if (count == 1) return 1;
  if (count % 2 == 1) {
    straddling(r, n, c2, r.confirm);
    if (crossingCount(r, c2, r.confirm) % 2 == 1) return 1;
  }
  return 0;
}

}  // namespace detail
}  // namespace varnox

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcGePoint3dArray vertices) {
  return varnox::detail::judgePointInVertices(pt, vertices.asArrayPtr(), vertices.length());
}

int ArxJudgeClass::Arx_JudgePointInRegion_ent(AcGePoint3d pt, AcDbObjectId boundary) {
  pt.z = 0.0;
  std::unique_ptr<AcDbRay> ray(new AcDbRay());
  ray->setBasePoint(pt);
  ray->setUnitDir(AcGeVector3d(-1.05, -1.1, 0.0));
  // An odd number of crossings in space along the ray's current direction.
  auto oddCrossings = [&]() {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, boundary, AcDb::kForRead, false) != Acad::eOk) return false;
    AcGePoint3dArray pts;
    bool odd = ray->intersectWith(ent, AcDb::kOnBothOperands, pts) == Acad::eOk && pts.length() % 2 == 1;
    ent->close();
    return odd;
  };
  if (oddCrossings()) return 1;
  ray->setUnitDir(AcGeVector3d(1.12, 1.11, 0.0));
  return oddCrossings() ? 1 : 0;
}
