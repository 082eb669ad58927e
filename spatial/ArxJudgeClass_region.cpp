// Point containment: by boundary entity (rays intersected by the host) and
// by vertex array (ray casting with a boundary tolerance, merged duplicate
// crossings and two pairs of ray directions).
//
// The vertex form works on the closed straight ring through the vertices
// and a ray from the origin: the ring that a temporary closed lightweight
// polyline with zero bulges is, and the ray that a temporary ray entity is.
// Their closest point and their crossings are computed here directly on
// the vertex array instead of through temporary host entities, which cost
// an allocation per segment on every query (see docs/design-notes.md).
// One pass over the vertices (four at a time where the processor has
// AVX) sorts out the few edges near the point or the rays' lines; only
// those are examined, and a confirming ray costs one more pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VARNOX_REGION_AVX 1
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
// distances of its vertices to the lines of the two primary rays; a query
// fills only the entries of the edges it examines (fillEnds), or all of
// them beyond the screen's range (fill). Kept per thread so that a query
// allocates nothing once warm.
struct Ring {
  std::vector<double> x, y, s1, s2;
  std::vector<int> cand, edges1, edges2, nearEdges, confirm;
  std::vector<double> along;
  std::vector<std::uint64_t> bits;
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

// Keeps (in cand, in ring order) the edges that may straddle a primary
// ray's line or pass a boundary test, from the sides alone. With g1, g2
// the gaps between 0 and the edge's ranges of sides, an edge straddles a
// line only if its gap is at most kEndTol. An edge passing a boundary test lies within
// h = sqrt(2 c tol' + tol'^2) / 2 of the origin (the ellipse above lies in
// the band of that width round the edge), tol' <= 2 tol for sides within
// kFar; both gaps are at most that distance, a side being a projection.
// The two primary directions are 87 degrees apart, so
// c <= (|ds1| + |ds2|) / 0.977. The test below keeps every edge with
// min(g1, g2)^2 <= 4.1 tol (|ds1| + |ds2|) + 8 tol^2, twice h and more,
// which leaves room for the rounding of the sides.
inline void screenEdge(std::vector<int>& cand, int i, double a1, double b1, double a2, double b2) {
  const double g1 = std::max(std::min(a1, b1), -std::max(a1, b1));
  const double g2 = std::max(std::min(a2, b2), -std::max(a2, b2));
  const double g = std::max(std::min(g1, g2), 0.0);
  if (g * g <= (std::fabs(b1 - a1) + std::fabs(b2 - a2)) * (4.1 * kTol) + 8 * kTol * kTol) cand.push_back(i);
}

// The screen in one pass over the caller's vertices, nothing stored but
// the candidates; the sides are those of fill(), by the same operations.
// Returns fill()'s answer (every side finite and within kFar); when it is
// false the candidates are incomplete and unused.
bool screenScalar(std::vector<int>& cand, const AcGePoint3d* v, int from, int n, double x0, double y0, Dir d1,
                  Dir d2) {
  bool inRange = true;
  auto sides = [&](int j, double& a, double& b) {
    const double px = v[j].x - x0, py = v[j].y - y0;
    a = side(d1, px, py);
    b = side(d2, px, py);
    inRange &= std::fabs(a) <= kFar && std::fabs(b) <= kFar;
  };
  double a1, a2;
  sides(from, a1, a2);
  for (int i = from; i < n; ++i) {
    double b1, b2;
    if (i + 1 < n) {
      sides(i + 1, b1, b2);
    } else {
      // The closing edge back to vertex 0.
      const double px = v[0].x - x0, py = v[0].y - y0;
      b1 = side(d1, px, py);
      b2 = side(d2, px, py);
    }
    screenEdge(cand, i, a1, b1, a2, b2);
    a1 = b1;
    a2 = b2;
  }
  return inRange;
}

// The screen by classes of vertices. With every vertex's |s1| + |s2| at
// most a reach R, an edge's |ds1| + |ds2| is at most 2 R, so the edges the
// screen keeps have min(g1, g2) below band(R). An edge whose two ends lie
// farther than that on the same side of both lines (in the same quadrant)
// has both gaps above it and is dropped; every other edge is a candidate.
// That keeps a few more edges than the screen, which changes nothing: the
// tests below examine each candidate exactly, and the edges the screen
// drops pass none of them. Reaches beyond kReach (sides beyond kFar) are
// screened edge by edge.
constexpr double kReach = 1e6;

double band(double reach) { return std::sqrt(1.03 * (4.1 * kTol * 2 * reach + 8 * kTol * kTol)); }

// Per vertex 0 .. n (vertex n is vertex 0 again), in words of 64 (word w
// at bits[3 w ..]): whether its side on every line given lies farther than
// thr from 0 (bits[3 w]), and the sign bit of its side on line 1 and on
// line 2 (bits[3 w + 1], bits[3 w + 2]), for the one or two lines given.
// Also the largest |s1| + |s2|, and whether every one is at most reach
// (NaN is not).
struct SideBits {
  const AcGePoint3d* v;
  int n;
  double x0, y0;
  Dir d[2];
  int lines;
  double thr, reach;
};

bool sideBitsScalar(const SideBits& q, int from, std::uint64_t* bits, double& most) {
  bool inReach = true;
  for (int j = from; j <= q.n; ++j) {
    const AcGePoint3d& p = q.v[j < q.n ? j : 0];
    const double px = p.x - q.x0, py = p.y - q.y0;
    double sum = 0.0;
    bool far = true;
    const std::uint64_t bit = std::uint64_t{1} << (j & 63);
    std::uint64_t* w = bits + 3 * (j >> 6);
    for (int k = 0; k < q.lines; ++k) {
      const double sk = side(q.d[k], px, py);
      sum += std::fabs(sk);
      far &= std::fabs(sk) > q.thr;
      if (std::signbit(sk)) w[1 + k] |= bit;
    }
    if (far) w[0] |= bit;
    inReach &= sum <= q.reach;
    most = std::max(most, sum);
  }
  return inReach;
}

#if VARNOX_REGION_AVX
// Four vertices at a time; returns the first vertex left to the scalar
// pass. The sides are computed by the same operations as side(); the
// lanes hold the vertices j, j + 2, j + 1, j + 3, put back in order per
// word.
__attribute__((target("avx"))) int sideBitsAvx(const SideBits& q, std::uint64_t* bits, bool& inReach,
                                               double& most) {
  const AcGePoint3d* v = q.v;
  const __m256d o = _mm256_setr_pd(q.x0, q.y0, q.x0, q.y0);
  const __m256d sign = _mm256_set1_pd(-0.0), reach = _mm256_set1_pd(q.reach), thr = _mm256_set1_pd(q.thr);
  __m256d top = _mm256_setzero_pd();
  const __m256d ax = _mm256_set1_pd(q.d[0].x), ay = _mm256_set1_pd(q.d[0].y);
  const __m256d bx = _mm256_set1_pd(q.d[1].x), by = _mm256_set1_pd(q.d[1].y);
  const bool two = q.lines == 2;
  __m256d ok = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
  auto inOrder = [](std::uint64_t w) {
    return (w & 0x9999999999999999ull) | ((w & 0x2222222222222222ull) << 1) | ((w & 0x4444444444444444ull) >> 1);
  };
  int j = 0;
  // A word of 64 vertices is gathered in registers and stored once.
  while (j + 4 <= q.n) {
    std::uint64_t w0 = 0, w1 = 0, w2 = 0;
    const int first = j;
    for (int at = 0; at < 64 && j + 4 <= q.n; at += 4, j += 4) {
      const __m256d a = _mm256_sub_pd(
          _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&v[j].x)), _mm_loadu_pd(&v[j + 1].x), 1), o);
      const __m256d b = _mm256_sub_pd(
          _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&v[j + 2].x)), _mm_loadu_pd(&v[j + 3].x), 1), o);
      const __m256d x = _mm256_unpacklo_pd(a, b), y = _mm256_unpackhi_pd(a, b);
      const __m256d s1 = _mm256_sub_pd(_mm256_mul_pd(ax, y), _mm256_mul_pd(ay, x));
      __m256d abs = _mm256_andnot_pd(sign, s1);
      __m256d far = _mm256_cmp_pd(abs, thr, _CMP_GT_OQ);
      w1 |= static_cast<std::uint64_t>(_mm256_movemask_pd(s1)) << at;
      if (two) {
        const __m256d s2 = _mm256_sub_pd(_mm256_mul_pd(bx, y), _mm256_mul_pd(by, x));
        const __m256d abs2 = _mm256_andnot_pd(sign, s2);
        far = _mm256_and_pd(far, _mm256_cmp_pd(abs2, thr, _CMP_GT_OQ));
        w2 |= static_cast<std::uint64_t>(_mm256_movemask_pd(s2)) << at;
        abs = _mm256_add_pd(abs, abs2);
      }
      w0 |= static_cast<std::uint64_t>(_mm256_movemask_pd(far)) << at;
      ok = _mm256_and_pd(ok, _mm256_cmp_pd(abs, reach, _CMP_LE_OQ));
      top = _mm256_max_pd(top, abs);
    }
    std::uint64_t* w = bits + 3 * (first >> 6);
    w[0] = inOrder(w0);
    w[1] = inOrder(w1);
    w[2] = inOrder(w2);
  }
  inReach = _mm256_movemask_pd(ok) == 0xF;
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, top);
  most = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  return j;
}

bool hasAvx() {
  static const bool yes = __builtin_cpu_supports("avx");
  return yes;
}
#endif

// Fills bits (see SideBits) for vertices 0 .. n; returns whether every
// vertex is within reach, and in most the largest |s1| + |s2| (NaN aside).
bool sideBits(const SideBits& q, std::vector<std::uint64_t>& bits, double& most) {
  bits.assign(3 * (static_cast<size_t>(q.n) / 64 + 1), 0);
  bool inReach = true;
  int from = 0;
  most = 0.0;
#if VARNOX_REGION_AVX
  if (hasAvx()) from = sideBitsAvx(q, bits.data(), inReach, most);
#endif
  return sideBitsScalar(q, from, bits.data(), most) && inReach;
}

// Appends to out, in ring order, the edges i (vertex i to i + 1) that the
// given word test keeps: keep(bits of the ends' vertices, bits of the next
// vertices) gives a word of kept edges.
template <typename Keep>
void keptEdges(const std::vector<std::uint64_t>& bits, int n, std::vector<int>& out, Keep keep) {
  out.clear();
  const size_t words = bits.size() / 3;
  for (size_t w = 0; w < words; ++w) {
    std::uint64_t here[3], next[3];
    for (int k = 0; k < 3; ++k) {
      here[k] = bits[3 * w + static_cast<size_t>(k)];
      next[k] = here[k] >> 1;
      if (w + 1 < words) next[k] |= bits[3 * (w + 1) + static_cast<size_t>(k)] << 63;
    }
    std::uint64_t word = keep(here, next);
    const int first = static_cast<int>(w * 64);
    if (n - first < 64) word &= (std::uint64_t{1} << (n - first)) - 1;
    while (word != 0) {
      out.push_back(first + __builtin_ctzll(word));
      word &= word - 1;
    }
  }
}

// The candidates of the vertex form from the caller's vertices (a superset
// of the screen's; see band()). Returns false when some vertex is beyond
// reach; then the screen runs per edge, and when that is out of its range
// too, the candidates are incomplete and unused.
bool screenFused(Ring& r, const AcGePoint3d* v, int n, double x0, double y0, Dir d1, Dir d2) {
  // The reach is guessed from a few vertices spread over the ring; when a
  // vertex lies beyond the guess, once more with the reach found.
  double guess = 0.0;
  for (int k = 0; k < 8; ++k) {
    const AcGePoint3d& p = v[static_cast<long long>(n) * k / 8];
    const double px = p.x - x0, py = p.y - y0;
    guess = std::max(guess, std::fabs(side(d1, px, py)) + std::fabs(side(d2, px, py)));
  }
  double reach = 2.0 * guess, most = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    if (!(reach <= kReach)) break;
    const SideBits q{v, n, x0, y0, {d1, d2}, 2, band(reach), reach};
    if (sideBits(q, r.bits, most)) {
      // Dropped: both ends far from both lines, on the same sides of them.
      keptEdges(r.bits, n, r.cand, [](const std::uint64_t* a, const std::uint64_t* b) {
        return ~(a[0] & b[0] & ~(a[1] ^ b[1]) & ~(a[2] ^ b[2]));
      });
      return true;
    }
    reach = most;
  }
  r.cand.clear();
  return screenScalar(r.cand, v, 0, n, x0, y0, d1, d2);
}

// The edges that straddle the line of the ray from (x0, y0) along d, as
// straddling() lists them, from the caller's vertices.
void straddlingFused(Ring& r, const AcGePoint3d* v, int n, double x0, double y0, Dir d) {
  const SideBits q{v, n, x0, y0, {d, d}, 1, kEndTol, std::numeric_limits<double>::infinity()};
  double most = 0.0;
  sideBits(q, r.bits, most);
  // Not straddling: both ends farther than kEndTol on the same side.
  keptEdges(r.bits, n, r.confirm,
            [](const std::uint64_t* a, const std::uint64_t* b) { return ~(a[0] & b[0] & ~(a[1] ^ b[1])); });
}

// Fills the ring's entries of the given edges' ends only, by fill()'s
// arithmetic; the other entries are left as they were.
void fillEnds(Ring& r, const std::vector<int>& edges, const AcGePoint3d* v, int n, double x0, double y0, Dir d1,
              Dir d2) {
  const size_t m = static_cast<size_t>(n) + 1;
  if (r.x.size() < m) {
    r.x.resize(m);
    r.y.resize(m);
    r.s1.resize(m);
    r.s2.resize(m);
  }
  auto put = [&](int j) {
    const AcGePoint3d& p = v[j < n ? j : 0];
    const double px = p.x - x0, py = p.y - y0;
    r.x[static_cast<size_t>(j)] = px;
    r.y[static_cast<size_t>(j)] = py;
    r.s1[static_cast<size_t>(j)] = side(d1, px, py);
    r.s2[static_cast<size_t>(j)] = side(d2, px, py);
  };
  for (int i : edges) {
    put(i);
    put(i + 1);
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
  // Most questions need only the few edges near the point or the rays'
  // lines: the ring is filled for those alone.
  if (screenFused(r, v, n, pt.x, pt.y, d1, d2)) {
    fillEnds(r, r.cand, v, n, pt.x, pt.y, d1, d2);
  } else {
    // Beyond the screen's range every edge is examined.
    fill(r, v, n, pt.x, pt.y, d1, d2);
    r.cand.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r.cand[static_cast<size_t>(i)] = i;
  }
  classify(r, r.cand);
  if (!r.nearEdges.empty() && onBoundary(r, r.nearEdges)) return 1;
  // The count along a confirming ray, on the edges straddling its line.
  auto confirmed = [&](Dir c) {
    straddlingFused(r, v, n, pt.x, pt.y, c);
    fillEnds(r, r.confirm, v, n, pt.x, pt.y, d1, d2);
    return crossingCount(r, c, r.confirm) % 2 == 1;
  };
  // Pair 1: one crossing decides; an odd count of three or more must be
  // confirmed by the ray at a right angle.
  int count = crossingCount(r, d1, r.edges1);
  if (count == 1) return 1;
  if (count % 2 == 1 && confirmed(c1)) return 1;
  // Pair 2, the same way, has the last word.
  count = crossingCount(r, d2, r.edges2);
  if (count == 1) return 1;
  if (count % 2 == 1 && confirmed(c2)) return 1;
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
