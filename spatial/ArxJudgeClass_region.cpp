// Point containment: by boundary entity (rays intersected by the host) and
// by vertex array (ray casting with a boundary tolerance, merged duplicate
// crossings and two pairs of ray directions).
//
// The vertex form works on the closed straight ring through the vertices
// and a ray from the origin: the ring that a temporary closed lightweight
// polyline with zero bulges is, and the ray that a temporary ray entity is.
// Their closest point and their crossings are computed here directly on
// the vertices instead of through temporary host entities, which cost an
// allocation per segment on every query (see docs/design-notes.md).
//
// One pass over the vertices (two at a time where the processor has AVX)
// takes the bounding box of each run of kBlock edges, and of each group of
// four runs. A box bounds the floating-point sides of its vertices (the
// side's arithmetic is monotonic in each coordinate) and their distance
// from the origin, so the runs whose box stays clear of a ray's line, and
// of the origin, hold no edge that can cross the ray or pass a boundary
// test; the groups are asked first. Only the edges of the other runs are
// examined, exactly as every edge would be; a confirming ray asks the same
// boxes again. Nothing is kept between calls.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// VARNOX_REGION_SCALAR leaves the AVX path out, so that the scalar path
// alone is built and tested.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VARNOX_REGION_SCALAR)
#include <immintrin.h>
#define VARNOX_REGION_AVX 1
#endif

#include "frame/scoped_open_internal.h"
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

using varnox::detail::originToSegment;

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

// Side of a point relative to the line of the ray along d (signed
// distance).
inline double side(Dir d, double x, double y) { return d.x * y - d.y * x; }

// Whether an edge whose ends have sides s0 and s1 can meet the line of the
// ray: its ends are not both clearly on one side.
inline bool straddles(double s0, double s1) {
  return !((s0 > kEndTol && s1 > kEndTol) || (s0 < -kEndTol && s1 < -kEndTol));
}

// A few elements in place, more on the heap.
template <typename T, int N>
class Small {
 public:
  void push_back(const T& t) {
    if (size_ < N) {
      local_[size_] = t;
    } else {
      if (size_ == N) heap_.assign(local_, local_ + N);
      heap_.push_back(t);
    }
    ++size_;
  }
  int size() const { return size_; }
  const T* begin() const { return size_ <= N ? local_ : heap_.data(); }
  const T* end() const { return begin() + size_; }
  T* begin() { return size_ <= N ? local_ : heap_.data(); }
  T* end() { return begin() + size_; }
  void clear() {
    size_ = 0;
    heap_.clear();
  }

 private:
  T local_[N];
  int size_ = 0;
  std::vector<T> heap_;
};

// An edge examined: its ends, translated so that the test point is the
// origin.
struct Edge {
  double px, py, qx, qy;
};
using Edges = Small<Edge, 32>;

// The tests of a point on the boundary on the given edges: a vertex at the
// origin, the length test, and the ring's closest point. Each only answers
// yes, so the order of the edges does not matter.
bool onBoundary(const Edges& edges) {
  for (const Edge& e : edges) {
    const double px = e.px, py = e.py, qx = e.qx, qy = e.qy;
    const double a = std::sqrt(px * px + py * py), b = std::sqrt(qx * qx + qy * qy);
    if (a < kTol || b < kTol) return true;
    const double c = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
    if (std::fabs(c - b - a) < kTol) return true;
    if (originToSegment(px, py, qx, qy) < kTol) return true;
  }
  return false;
}

// The number of distinct crossings of the ray from the origin along d with
// the given edges (all edges that straddle the ray's line): crossings
// farther than tol from the ring are dropped, and of crossings closer than
// tol to each other along the ray the first stays. The order of the edges
// does not matter.
int crossingCount(Dir d, const Edges& edges) {
  Small<double, 32> along;
  for (const Edge& e : edges) {
    const double px = e.px, py = e.py, ex = e.qx - px, ey = e.qy - py;
    const double denom = d.x * ey - d.y * ex;
    const double t = (px * ey - py * ex) / denom;
    // Behind the ray's base (about half the edges met by its line): no
    // crossing. Each test only rejects, so their order does not matter.
    if (t < -kEndTol) continue;
    const double len = std::sqrt(ex * ex + ey * ey);
    // A degenerate edge, or one along the ray's line: no crossing.
    if (varnox::detail::parallelToRay(denom, len)) continue;
    const double s = -side(d, px, py) / denom;
    if (s * len < -kEndTol || (s - 1.0) * len > kEndTol) continue;
    // Kept only when the point lies on the ring within tol (the nearest
    // edge is no farther than its own).
    const double x = t * d.x, y = t * d.y;
    if (originToSegment(px - x, py - y, e.qx - x, e.qy - y) > kTol) continue;
    along.push_back(t);
  }
  std::sort(along.begin(), along.end());
  int count = 0;
  double kept = 0.0;
  for (double t : along) {
    if (count > 0 && t - kept < kTol) continue;
    kept = t;
    ++count;
  }
  return count;
}

// ---- Runs of edges and their boxes -------------------------------------------

constexpr int kBlock = 8;

// The vertices of a caller's array.
struct ArrayVertices {
  const AcGePoint3d* v;
  int n;
  void xy(int i, double& x, double& y) const {
    x = v[i].x;
    y = v[i].y;
  }
#if VARNOX_REGION_AVX
  __m128d load(int i) const { return _mm_loadu_pd(&v[i].x); }
#endif
};

// The vertices of a lightweight polyline in its own plane, open for read.
// Every index asked is below n, the vertex count read at the same open (the
// loops stop there): test builds assert it, release builds let the compiler
// rely on it, which also lets it drop the host's own range test on this hot
// path. A vertex that fails to read all the same reads as the origin and
// sets `failed`, and the caller discards the answer.
struct PolylineVertices {
  const AcDbPolyline* pl;
  int n;
  mutable bool failed = false;
  AcGePoint2d at(int i) const {
#ifdef NDEBUG
    if (static_cast<unsigned int>(i) >= pl->numVerts()) __builtin_unreachable();
#else
    assert(static_cast<unsigned int>(i) < pl->numVerts());
#endif
    AcGePoint2d p;
    if (pl->getPointAt(static_cast<unsigned int>(i), p) != Acad::eOk) {
      failed = true;
      p = AcGePoint2d();
    }
    return p;
  }
  void xy(int i, double& x, double& y) const {
    const AcGePoint2d p = at(i);
    x = p.x;
    y = p.y;
  }
#if VARNOX_REGION_AVX
  __m128d load(int i) const {
    const AcGePoint2d p = at(i);
    return _mm_loadu_pd(&p.x);
  }
#endif
};

// The boxes of the runs, translated by (-x0, -y0): run b holds edges
// kBlock b .. kBlock b + kBlock - 1 (edge i from vertex i to vertex i + 1,
// the last back to vertex 0), and its box the vertices of those edges.
// Per run its low corner (x, y) and its high corner, padded to a multiple
// of four runs.
class Runs {
 public:
  explicit Runs(int n)
      : count_((n + kBlock - 1) / kBlock),
        padded_((count_ + 3) / 4 * 4),
        groupsPadded_((padded_ / 4 + 3) / 4 * 4) {
    const size_t size = 4 * static_cast<size_t>(padded_) + 4 * static_cast<size_t>(groupsPadded_);
    if (size <= sizeof(local_) / sizeof(double)) {
      lo_ = local_;
    } else {
      heap_.reset(new double[size]);
      lo_ = heap_.get();
    }
    hi_ = lo_ + 2 * static_cast<size_t>(padded_);
    groupLo_ = hi_ + 2 * static_cast<size_t>(padded_);
    groupHi_ = groupLo_ + 2 * static_cast<size_t>(groupsPadded_);
    // Padding runs hold no edge; their marks are cleared.
    for (int r = count_; r < padded_; ++r) set(r, 0.0, 0.0, 0.0, 0.0);
    for (int g = 2 * groups(); g < 2 * groupsPadded_; ++g) groupLo_[g] = groupHi_[g] = 0.0;
  }
  int count() const { return count_; }
  int padded() const { return padded_; }
  const double* lo() const { return lo_; }
  const double* hi() const { return hi_; }
  double* lo() { return lo_; }
  double* hi() { return hi_; }
  void set(int b, double x0, double y0, double x1, double y1) {
    lo_[2 * b] = x0;
    lo_[2 * b + 1] = y0;
    hi_[2 * b] = x1;
    hi_[2 * b + 1] = y1;
  }
  double lx(int b) const { return lo_[2 * b]; }
  double ly(int b) const { return lo_[2 * b + 1]; }
  double hx(int b) const { return hi_[2 * b]; }
  double hy(int b) const { return hi_[2 * b + 1]; }
  // Groups of four runs (group g: runs 4 g .. 4 g + 3), with the boxes
  // round theirs, padded to a multiple of four groups.
  int groups() const { return padded_ / 4; }
  int groupsPadded() const { return groupsPadded_; }
  const double* groupLo() const { return groupLo_; }
  const double* groupHi() const { return groupHi_; }
  double* groupLo() { return groupLo_; }
  double* groupHi() { return groupHi_; }
  // Fills the boxes of the groups from the runs' boxes, from group `from`
  // on.
  void group(int from) {
    int g = from;
    for (; g < groups(); ++g) {
      const int last = std::min(4 * g + 4, count_);
      double lx0 = lx(4 * g), ly0 = ly(4 * g), hx0 = hx(4 * g), hy0 = hy(4 * g);
      for (int r = 4 * g + 1; r < last; ++r) {
        lx0 = std::min(lx0, lx(r));
        ly0 = std::min(ly0, ly(r));
        hx0 = std::max(hx0, hx(r));
        hy0 = std::max(hy0, hy(r));
      }
      groupLo_[2 * g] = lx0;
      groupLo_[2 * g + 1] = ly0;
      groupHi_[2 * g] = hx0;
      groupHi_[2 * g + 1] = hy0;
    }
  }

 private:
  int count_, padded_, groupsPadded_;
  double* lo_ = nullptr;
  double* hi_ = nullptr;
  double* groupLo_ = nullptr;
  double* groupHi_ = nullptr;
  double local_[4 * 256 + 4 * 64];
  std::unique_ptr<double[]> heap_;
};

// One bit per run (or group).
struct RunMask {
  std::uint64_t w[4];
  std::vector<std::uint64_t> more;
  // Cleared words for the given number of runs.
  std::uint64_t* words(int runs) {
    if (runs > 4 * 64) {
      more.assign((static_cast<size_t>(runs) + 63) / 64, 0);
      return more.data();
    }
    w[0] = w[1] = w[2] = w[3] = 0;
    return w;
  }
};

// Boxes of the runs from `from` on, vertex by vertex; returns the sum of
// the coordinates seen (not finite when one of them is not).
template <typename Src>
double boxesScalar(const Src& src, int from, double x0, double y0, Runs& runs) {
  double sum = 0.0;
  for (int b = from; b < runs.count(); ++b) {
    const int first = b * kBlock, last = std::min(first + kBlock, src.n);
    double lx, ly;
    src.xy(first, lx, ly);
    double hx = lx, hy = ly;
    for (int j = first; j <= last; ++j) {
      double x, y;
      src.xy(j < src.n ? j : 0, x, y);
      if (j < last) sum += x + y;
      lx = std::min(lx, x);
      ly = std::min(ly, y);
      hx = std::max(hx, x);
      hy = std::max(hy, y);
    }
    runs.set(b, lx - x0, ly - y0, hx - x0, hy - y0);
  }
  return sum;
}

// Marks (in words of run bits) the runs whose box may hold an edge
// straddling the line of each ask, with `near` those whose box may hold an
// edge passing a boundary test.
struct Ask {
  Dir d;
  std::uint64_t* mark;
};

#if VARNOX_REGION_AVX
bool hasAvx() {
  static const bool yes = __builtin_cpu_supports("avx");
  return yes;
}

// Vertex i (x, y) in the low half, vertex j in the high half.
template <typename Src>
__attribute__((target("avx"))) inline __m256d twoVertices(const Src& src, int i, int j) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(src.load(i)), src.load(j), 1);
}

template <typename Src>
__attribute__((target("avx"))) inline __m256d pairAvx(const Src& src, int i) {
  return twoVertices(src, i, i + 1);
}

// The boxes of runs b and b + 1 (whole runs), translated: low corners in
// lo, high ones in hi (run b in the low half); the runs' vertices are
// added to total.
template <typename Src>
__attribute__((target("avx"))) inline void twoRunsAvx(const Src& src, int b, __m256d o2, __m256d& total,
                                                      __m256d& lo, __m256d& hi) {
  const int j = b * kBlock;
  __m256d mn[2], mx[2];
  for (int r = 0; r < 2; ++r) {
    const int k = j + r * kBlock;
    const __m256d p0 = pairAvx(src, k), p1 = pairAvx(src, k + 2), p2 = pairAvx(src, k + 4),
                  p3 = pairAvx(src, k + 6);
    mn[r] = _mm256_min_pd(_mm256_min_pd(p0, p1), _mm256_min_pd(p2, p3));
    mx[r] = _mm256_max_pd(_mm256_max_pd(p0, p1), _mm256_max_pd(p2, p3));
    total = _mm256_add_pd(total, _mm256_add_pd(_mm256_add_pd(p0, p1), _mm256_add_pd(p2, p3)));
  }
  // The vertex after each run.
  const __m256d next = twoVertices(src, j + kBlock, j + 2 * kBlock);
  lo = _mm256_min_pd(
      _mm256_min_pd(_mm256_permute2f128_pd(mn[0], mn[1], 0x20), _mm256_permute2f128_pd(mn[0], mn[1], 0x31)),
      next);
  hi = _mm256_max_pd(
      _mm256_max_pd(_mm256_permute2f128_pd(mx[0], mx[1], 0x20), _mm256_permute2f128_pd(mx[0], mx[1], 0x31)),
      next);
  lo = _mm256_sub_pd(lo, o2);
  hi = _mm256_sub_pd(hi, o2);
}

// Boxes of the whole runs (those whose next vertex is not vertex 0 again),
// two vertices to a register; returns the number of runs done and adds
// the coordinates seen to sum.
template <typename Src>
__attribute__((target("avx"))) int boxesAvx(const Src& src, double x0, double y0, Runs& runs, double& sum) {
  static_assert(kBlock == 8, "four pairs of vertices to a run");
  const int whole = (src.n - 1) / kBlock;
  const __m128d o = _mm_set_pd(y0, x0);
  __m256d total = _mm256_setzero_pd();
  double* low = runs.lo();
  double* high = runs.hi();
  // Runs two at a time: the halves of two runs' registers are brought
  // together, so that both boxes take one.
  const __m256d o2 = _mm256_setr_pd(x0, y0, x0, y0);
  int b = 0;
  for (; b + 2 <= whole; b += 2) {
    __m256d lo, hi;
    twoRunsAvx(src, b, o2, total, lo, hi);
    _mm256_storeu_pd(low + 2 * b, lo);
    _mm256_storeu_pd(high + 2 * b, hi);
  }
  for (; b < whole; ++b) {
    const int j = b * kBlock;
    const __m256d p0 = pairAvx(src, j), p1 = pairAvx(src, j + 2), p2 = pairAvx(src, j + 4),
                  p3 = pairAvx(src, j + 6);
    const __m256d mn = _mm256_min_pd(_mm256_min_pd(p0, p1), _mm256_min_pd(p2, p3));
    const __m256d mx = _mm256_max_pd(_mm256_max_pd(p0, p1), _mm256_max_pd(p2, p3));
    total = _mm256_add_pd(total, _mm256_add_pd(_mm256_add_pd(p0, p1), _mm256_add_pd(p2, p3)));
    const __m128d next = src.load(j + kBlock);
    __m128d lo = _mm_min_pd(_mm_min_pd(_mm256_castpd256_pd128(mn), _mm256_extractf128_pd(mn, 1)), next);
    __m128d hi = _mm_max_pd(_mm_max_pd(_mm256_castpd256_pd128(mx), _mm256_extractf128_pd(mx, 1)), next);
    _mm_storeu_pd(low + 2 * b, _mm_sub_pd(lo, o));
    _mm_storeu_pd(high + 2 * b, _mm_sub_pd(hi, o));
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, total);
  sum += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  return whole;
}

// The boxes of the whole groups (four runs of boxesAvx's), from the runs'
// boxes as boxesAvx stored them (two to a register); returns the number
// of groups done.
__attribute__((target("avx"))) int groupsAvx(Runs& runs, int wholeRuns) {
  int g = 0;
  // Two groups to a register, so that the asks' loads meet whole stores.
  for (; 4 * g + 8 <= wholeRuns; g += 2) {
    const double* l = runs.lo() + 8 * g;
    const double* h = runs.hi() + 8 * g;
    const __m256d low0 = _mm256_min_pd(_mm256_loadu_pd(l), _mm256_loadu_pd(l + 4));
    const __m256d low1 = _mm256_min_pd(_mm256_loadu_pd(l + 8), _mm256_loadu_pd(l + 12));
    const __m256d high0 = _mm256_max_pd(_mm256_loadu_pd(h), _mm256_loadu_pd(h + 4));
    const __m256d high1 = _mm256_max_pd(_mm256_loadu_pd(h + 8), _mm256_loadu_pd(h + 12));
    _mm256_storeu_pd(runs.groupLo() + 2 * g, _mm256_min_pd(_mm256_permute2f128_pd(low0, low1, 0x20),
                                                           _mm256_permute2f128_pd(low0, low1, 0x31)));
    _mm256_storeu_pd(runs.groupHi() + 2 * g, _mm256_max_pd(_mm256_permute2f128_pd(high0, high1, 0x20),
                                                           _mm256_permute2f128_pd(high0, high1, 0x31)));
  }
  for (; 4 * g + 4 <= wholeRuns; ++g) {
    const double* l = runs.lo() + 8 * g;
    const double* h = runs.hi() + 8 * g;
    const __m256d low = _mm256_min_pd(_mm256_loadu_pd(l), _mm256_loadu_pd(l + 4));
    const __m256d high = _mm256_max_pd(_mm256_loadu_pd(h), _mm256_loadu_pd(h + 4));
    _mm_storeu_pd(runs.groupLo() + 2 * g,
                  _mm_min_pd(_mm256_castpd256_pd128(low), _mm256_extractf128_pd(low, 1)));
    _mm_storeu_pd(runs.groupHi() + 2 * g,
                  _mm_max_pd(_mm256_castpd256_pd128(high), _mm256_extractf128_pd(high, 1)));
  }
  return g;
}

// The asks on the four boxes at index b of the corner columns low and
// high: a nibble of bits per ask and one of near bits, in order.
template <int kAsks, bool kNear>
__attribute__((target("avx"))) inline void askFour(const double* low, const double* high, int b,
                                                   const __m256d* ax, const __m256d* ay, unsigned* bits,
                                                   unsigned& nearBits) {
  const __m256d tol = _mm256_set1_pd(kEndTol), ntol = _mm256_set1_pd(-kEndTol);
  const __m256d l0 = _mm256_loadu_pd(low + 2 * b), l1 = _mm256_loadu_pd(low + 2 * b + 4);
  const __m256d h0 = _mm256_loadu_pd(high + 2 * b), h1 = _mm256_loadu_pd(high + 2 * b + 4);
  // Lanes hold boxes b, b + 2, b + 1, b + 3.
  const __m256d lx = _mm256_unpacklo_pd(l0, l1), ly = _mm256_unpackhi_pd(l0, l1);
  const __m256d hx = _mm256_unpacklo_pd(h0, h1), hy = _mm256_unpackhi_pd(h0, h1);
  auto inOrder = [](int m) { return static_cast<unsigned>((m & 9) | ((m & 2) << 1) | ((m & 4) >> 1)); };
  for (int k = 0; k < kAsks; ++k) {
    // The largest and smallest side d.x y - d.y x over the box: each
    // product is monotonic in its coordinate.
    const __m256d yHi = _mm256_mul_pd(ax[k], hy), yLo = _mm256_mul_pd(ax[k], ly);
    const __m256d xLo = _mm256_mul_pd(ay[k], lx), xHi = _mm256_mul_pd(ay[k], hx);
    const __m256d sMax = _mm256_sub_pd(_mm256_max_pd(yHi, yLo), _mm256_min_pd(xLo, xHi));
    const __m256d sMin = _mm256_sub_pd(_mm256_min_pd(yHi, yLo), _mm256_max_pd(xLo, xHi));
    const __m256d keep =
        _mm256_and_pd(_mm256_cmp_pd(sMin, tol, _CMP_NGT_UQ), _mm256_cmp_pd(sMax, ntol, _CMP_NLT_UQ));
    bits[k] = inOrder(_mm256_movemask_pd(keep));
  }
  if (kNear) {
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    const __m256d twoTol = _mm256_set1_pd(2 * kTol), tol2 = _mm256_set1_pd(4 * kTol * kTol);
    const __m256d gx = _mm256_max_pd(_mm256_max_pd(lx, _mm256_xor_pd(hx, sign)), zero);
    const __m256d gy = _mm256_max_pd(_mm256_max_pd(ly, _mm256_xor_pd(hy, sign)), zero);
    const __m256d g2 = _mm256_add_pd(_mm256_mul_pd(gx, gx), _mm256_mul_pd(gy, gy));
    const __m256d span = _mm256_add_pd(_mm256_sub_pd(hx, lx), _mm256_sub_pd(hy, ly));
    const __m256d m2 = _mm256_add_pd(_mm256_mul_pd(span, twoTol), tol2);
    nearBits = inOrder(_mm256_movemask_pd(_mm256_cmp_pd(g2, m2, _CMP_NGT_UQ)));
  }
}

// The asks in two levels: the groups' boxes first, then the runs of the
// groups that any ask marks. A run's box lies in its group's, so its side
// bounds lie within the group's (the arithmetic is monotonic) and an
// unmarked group holds no marked run.
template <int kAsks, bool kNear>
__attribute__((target("avx"))) void askAvx(const Runs& runs, const Ask* asks, std::uint64_t* near) {
  __m256d ax[kAsks], ay[kAsks];
  for (int k = 0; k < kAsks; ++k) {
    ax[k] = _mm256_set1_pd(asks[k].d.x);
    ay[k] = _mm256_set1_pd(asks[k].d.y);
  }
  // Level one: a mark per group that any ask marks, and one per group
  // that the near test marks.
  RunMask groupMarks, nearMarks;
  std::uint64_t* marked = groupMarks.words(runs.groups());
  std::uint64_t* nearGroups = nearMarks.words(runs.groups());
  const int nWords = (runs.groups() + 63) / 64;
  for (int q = 0; q < runs.groupsPadded(); q += 4) {
    unsigned bits[kAsks], nearBits = 0;
    askFour<kAsks, kNear>(runs.groupLo(), runs.groupHi(), q, ax, ay, bits, nearBits);
    unsigned any = nearBits;
    for (int k = 0; k < kAsks; ++k) any |= bits[k];
    if (q < runs.groups()) {
      marked[q >> 6] |= static_cast<std::uint64_t>(any) << (q & 63);
      if (kNear) nearGroups[q >> 6] |= static_cast<std::uint64_t>(nearBits) << (q & 63);
    }
  }
  // The padding groups are no groups.
  if (runs.groups() % 64 != 0) marked[nWords - 1] &= (std::uint64_t{1} << (runs.groups() % 64)) - 1;

  // Level two: the runs of the marked groups (the near test only in the
  // groups it marks), the marks of one word of runs gathered in registers.
  std::uint64_t acc[kAsks] = {}, accNear = 0;
  int word = 0;
  auto flush = [&]() {
    for (int k = 0; k < kAsks; ++k) asks[k].mark[word] |= acc[k];
    if (kNear) near[word] |= accNear;
  };
  for (int w = 0; w < nWords; ++w) {
    std::uint64_t any = marked[w];
    while (any != 0) {
      const int g = w * 64 + __builtin_ctzll(any);
      any &= any - 1;
      unsigned runBits[kAsks], runNear = 0;
      const int b = 4 * g;
      if (kNear && ((nearGroups[w] >> (g & 63)) & 1)) {
        askFour<kAsks, kNear>(runs.lo(), runs.hi(), b, ax, ay, runBits, runNear);
      } else {
        askFour<kAsks, false>(runs.lo(), runs.hi(), b, ax, ay, runBits, runNear);
      }
      if (b >> 6 != word) {
        flush();
        word = b >> 6;
        for (int k = 0; k < kAsks; ++k) acc[k] = 0;
        accNear = 0;
      }
      for (int k = 0; k < kAsks; ++k) acc[k] |= static_cast<std::uint64_t>(runBits[k]) << (b & 63);
      if (kNear) accNear |= static_cast<std::uint64_t>(runNear) << (b & 63);
    }
  }
  flush();
}
#endif

// askAvx, run by run.
void askScalar(const Runs& runs, const Ask* asks, int nAsks, std::uint64_t* near) {
  for (int b = 0; b < runs.count(); ++b) {
    const double lx = runs.lx(b), ly = runs.ly(b), hx = runs.hx(b), hy = runs.hy(b);
    const std::uint64_t bit = std::uint64_t{1} << (b & 63);
    for (int k = 0; k < nAsks; ++k) {
      const Dir d = asks[k].d;
      const double sMax = side(d, d.y >= 0 ? lx : hx, d.x >= 0 ? hy : ly);
      const double sMin = side(d, d.y >= 0 ? hx : lx, d.x >= 0 ? ly : hy);
      if (!(sMin > kEndTol) && !(sMax < -kEndTol)) asks[k].mark[b >> 6] |= bit;
    }
    if (near) {
      const double gx = std::max(std::max(lx, -hx), 0.0), gy = std::max(std::max(ly, -hy), 0.0);
      const double m2 = ((hx - lx) + (hy - ly)) * 2 * kTol + 4 * kTol * kTol;
      if (!(gx * gx + gy * gy > m2)) near[b >> 6] |= bit;
    }
  }
}

// Marks the runs for each ask (and near ones when near is given); every
// run when the boxes cannot be trusted.
void ask(const Runs& runs, bool trusted, const Ask* asks, int nAsks, std::uint64_t* near) {
  if (!trusted) {
    for (int b = 0; b < runs.count(); ++b) {
      const std::uint64_t bit = std::uint64_t{1} << (b & 63);
      for (int k = 0; k < nAsks; ++k) asks[k].mark[b >> 6] |= bit;
      if (near) near[b >> 6] |= bit;
    }
    return;
  }
#if VARNOX_REGION_AVX
  if (hasAvx()) {
    if (nAsks == 2 && near) {
      askAvx<2, true>(runs, asks, near);
    } else if (nAsks == 1 && !near) {
      askAvx<1, false>(runs, asks, nullptr);
    } else {
      askScalar(runs, asks, nAsks, near);
      return;
    }
    // The padding runs are no runs.
    if (runs.count() % 64 != 0) {
      const std::uint64_t keep = (std::uint64_t{1} << (runs.count() % 64)) - 1;
      for (int k = 0; k < nAsks; ++k) asks[k].mark[runs.count() / 64] &= keep;
      if (near) near[runs.count() / 64] &= keep;
    }
    return;
  }
#endif
  askScalar(runs, asks, nAsks, near);
}

// A line whose straddling edges are collected.
struct Line {
  Dir d;
  Edges* out;
};

// The edge from vertex i to the next one, translated.
template <typename Src>
Edge edgeAt(const Src& src, int i, double x0, double y0) {
  Edge e;
  src.xy(i, e.px, e.py);
  src.xy(i + 1 < src.n ? i + 1 : 0, e.qx, e.qy);
  e.px -= x0;
  e.py -= y0;
  e.qx -= x0;
  e.qy -= y0;
  return e;
}

// Collects the edges of run b that straddle each line given, and with
// nearOut those that may pass a boundary test, edge by edge.
template <typename Src>
void examineScalar(const Src& src, int b, double x0, double y0, const Line* lines, int nLines,
                   Edges* nearOut) {
  const int first = b * kBlock, last = std::min(first + kBlock, src.n);
  for (int i = first; i < last; ++i) {
    const Edge e = edgeAt(src, i, x0, y0);
    if (nearOut && nearEdge(e.px, e.py, e.qx, e.qy)) nearOut->push_back(e);
    for (int k = 0; k < nLines; ++k) {
      const Dir d = lines[k].d;
      if (straddles(side(d, e.px, e.py), side(d, e.qx, e.qy))) lines[k].out->push_back(e);
    }
  }
}

#if VARNOX_REGION_AVX
// examineScalar on a whole run (its vertices first .. first + kBlock are
// all below n), the sides of its vertices four at a time by the same
// arithmetic; the near edges are left to the caller.
template <typename Src>
__attribute__((target("avx"))) void examineAvx(const Src& src, int b, double x0, double y0, const Line* lines,
                                               int nLines) {
  const int first = b * kBlock;
  const __m256d o = _mm256_setr_pd(x0, y0, x0, y0);
  // Vertices j and j + 2 in one register, j + 1 and j + 3 in the other:
  // their x and y then lie in order.
  __m256d xs[2], ys[2];
  for (int g = 0; g < 2; ++g) {
    const int j = first + 4 * g;
    const __m256d p = _mm256_sub_pd(twoVertices(src, j, j + 2), o);
    const __m256d q = _mm256_sub_pd(twoVertices(src, j + 1, j + 3), o);
    xs[g] = _mm256_unpacklo_pd(p, q);
    ys[g] = _mm256_unpackhi_pd(p, q);
  }
  double lastX, lastY;
  src.xy(first + kBlock, lastX, lastY);
  lastX -= x0;
  lastY -= y0;
  const __m256d tol = _mm256_set1_pd(kEndTol), ntol = _mm256_set1_pd(-kEndTol);
  for (int k = 0; k < nLines; ++k) {
    const Dir d = lines[k].d;
    const __m256d ax = _mm256_set1_pd(d.x), ay = _mm256_set1_pd(d.y);
    unsigned pos = 0, neg = 0;
    for (int g = 0; g < 2; ++g) {
      const __m256d sd = _mm256_sub_pd(_mm256_mul_pd(ax, ys[g]), _mm256_mul_pd(ay, xs[g]));
      pos |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(sd, tol, _CMP_GT_OQ))) << (4 * g);
      neg |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(sd, ntol, _CMP_LT_OQ))) << (4 * g);
    }
    const double sLast = side(d, lastX, lastY);
    pos |= static_cast<unsigned>(sLast > kEndTol) << kBlock;
    neg |= static_cast<unsigned>(sLast < -kEndTol) << kBlock;
    // Not straddling: both ends clearly on one side.
    unsigned edges = ~((pos & (pos >> 1)) | (neg & (neg >> 1))) & ((1u << kBlock) - 1);
    while (edges != 0) {
      const int i = first + __builtin_ctz(edges);
      edges &= edges - 1;
      lines[k].out->push_back(edgeAt(src, i, x0, y0));
    }
  }
}
#endif

// The edges of run b as examineScalar collects them.
template <typename Src>
void examine(const Src& src, int b, double x0, double y0, const Line* lines, int nLines, Edges* nearOut) {
#if VARNOX_REGION_AVX
  if ((b + 1) * kBlock < src.n && hasAvx()) {
    if (nLines > 0) examineAvx(src, b, x0, y0, lines, nLines);
    if (nearOut) examineScalar(src, b, x0, y0, nullptr, 0, nearOut);
    return;
  }
#endif
  examineScalar(src, b, x0, y0, lines, nLines, nearOut);
}

bool marked(const std::uint64_t* mark, int b) { return (mark[b >> 6] >> (b & 63)) & 1; }

// Calls visit(run) for every run marked in any of the given words.
template <typename Visit>
void forMarkedRuns(int runs, const std::uint64_t* const* marks, int nMarks, Visit visit) {
  const int words = (runs + 63) / 64;
  for (int w = 0; w < words; ++w) {
    std::uint64_t bits = 0;
    for (int k = 0; k < nMarks; ++k) bits |= marks[k][w];
    while (bits != 0) {
      visit(w * 64 + __builtin_ctzll(bits));
      bits &= bits - 1;
    }
  }
}

// The vertex form on the ring of src's vertices, for the test point
// (x0, y0).
template <typename Src>
int judge(const Src& src, double x0, double y0) {
  if (src.n < 3) return 0;
  // A point that is not a number is inside nothing (the distance tests
  // would otherwise meet a closing edge of no length).
  if (std::isnan(x0) || std::isnan(y0)) return 0;
  const varnox::detail::RayDir* dirs = varnox::detail::vertexFormDirections();
  const Dir d1{dirs[0].x, dirs[0].y}, c1{dirs[1].x, dirs[1].y};
  const Dir d2{dirs[2].x, dirs[2].y}, c2{dirs[3].x, dirs[3].y};

  Runs runs(src.n);
  double sum = 0.0;
  int from = 0, groupsDone = 0;
#if VARNOX_REGION_AVX
  if (hasAvx()) {
    from = boxesAvx(src, x0, y0, runs, sum);
    groupsDone = groupsAvx(runs, from);
  }
#endif
  sum += boxesScalar(src, from, x0, y0, runs);
  runs.group(groupsDone);
  // A coordinate that is not finite can defeat the boxes' bounds: then
  // every edge is examined.
  const bool trusted = std::isfinite(sum) && std::isfinite(x0) && std::isfinite(y0);

  RunMask m1, m2, mNear;
  std::uint64_t* w1 = m1.words(runs.count());
  std::uint64_t* w2 = m2.words(runs.count());
  std::uint64_t* wNear = mNear.words(runs.count());
  const Ask primary[2] = {{d1, w1}, {d2, w2}};
  ask(runs, trusted, primary, 2, wNear);

  // The edges near the origin and those straddling the first primary
  // line; those of the second are collected when its ray is cast.
  Edges nearEdges, edges1;
  const std::uint64_t* firstMarks[2] = {w1, wNear};
  forMarkedRuns(runs.count(), firstMarks, 2, [&](int b) {
    const Line line{d1, &edges1};
    const bool straddling = marked(w1, b);
    examine(src, b, x0, y0, &line, straddling ? 1 : 0, marked(wNear, b) ? &nearEdges : nullptr);
  });
  if (nearEdges.size() > 0 && onBoundary(nearEdges)) return 1;

  // The count along a confirming ray, on the edges straddling its line.
  auto confirmed = [&](Dir c) {
    RunMask mc;
    std::uint64_t* wc = mc.words(runs.count());
    const Ask confirming{c, wc};
    ask(runs, trusted, &confirming, 1, nullptr);
    Edges edges;
    const Line line{c, &edges};
    const std::uint64_t* one[1] = {wc};
    forMarkedRuns(runs.count(), one, 1, [&](int b) { examine(src, b, x0, y0, &line, 1, nullptr); });
    return crossingCount(c, edges) % 2 == 1;
  };
  // Pair 1: one crossing decides; an odd count of three or more must be
  // confirmed by the ray at a right angle.
  int count = crossingCount(d1, edges1);
  if (count == 1) return 1;
  if (count % 2 == 1 && confirmed(c1)) return 1;
  // Pair 2, the same way, has the last word.
  Edges edges2;
  const std::uint64_t* secondMarks[1] = {w2};
  forMarkedRuns(runs.count(), secondMarks, 1, [&](int b) {
    const Line line{d2, &edges2};
    examine(src, b, x0, y0, &line, 1, nullptr);
  });
  count = crossingCount(d2, edges2);
  if (count == 1) return 1;
  if (count % 2 == 1 && confirmed(c2)) return 1;
  return 0;
}

}  // namespace

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcDbObjectId boundary) {
  // A lightweight polyline in plan (the common boundary) is asked in
  // place: its world vertices are its 2D points at its elevation, which
  // the vertex form ignores.
  {
    varnox::detail::ScopedOpen<AcDbEntity> ent(boundary, AcDb::kForRead);
    if (ent && ent->isKindOf(AcDbPolyline::desc())) {
      const auto* pl = static_cast<const AcDbPolyline*>(ent.get());
      const AcGeVector3d normal = pl->normal();
      const int n = static_cast<int>(pl->numVerts());
      if (n > 0 && normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) {
        const PolylineVertices src{pl, n};
        const int in = judge(src, pt.x, pt.y);
        if (!src.failed) return in;
        // A vertex that did not read: the general path below answers.
        assert(!"a polyline vertex below the vertex count did not read");
      }
    }
  }
  AcGePoint3dArray vertices;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, vertices);
  if (!vertices.isEmpty())
    return varnox::detail::judgePointInVertices(pt, std::as_const(vertices).asArrayPtr(), vertices.length());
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
  // The ring is closed by its last edge back to vertex 0; a given closing
  // vertex (equal to the first) adds only an edge of no length. Its
  // vertices are translated so that pt is the origin, the arithmetic of
  // Arx_AdjustPointXYCoord.
  return judge(ArrayVertices{v, n}, pt.x, pt.y);
}

}  // namespace detail
}  // namespace varnox

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcGePoint3dArray vertices) {
  // Read through the const interface: the caller's elements are shared,
  // not copied.
  const AcGePoint3dArray& v = vertices;
  return varnox::detail::judgePointInVertices(pt, v.asArrayPtr(), v.length());
}
int ArxJudgeClass::Arx_JudgePointInRegion_ent(AcGePoint3d pt, AcDbObjectId boundary) {
  pt.z = 0.0;
  std::unique_ptr<AcDbRay> ray(new AcDbRay());
  ray->setBasePoint(pt);
  ray->setUnitDir(AcGeVector3d(-1.05, -1.1, 0.0));
  // An odd number of crossings in space along the ray's current direction.
  auto oddCrossings = [&]() {
    varnox::detail::ScopedOpen<AcDbEntity> ent(boundary, AcDb::kForRead);
    if (!ent) return false;
    AcGePoint3dArray pts;
    return ray->intersectWith(ent.get(), AcDb::kOnBothOperands, pts) == Acad::eOk && pts.length() % 2 == 1;
  };
  if (oddCrossings()) return 1;
  ray->setUnitDir(AcGeVector3d(1.12, 1.11, 0.0));
  return oddCrossings() ? 1 : 0;
}
