// A boundary prepared for many containment questions.
//
// For each of the vertex form's four ray directions the edges are bucketed
// by the band of sides (signed distances across the ray's line) that they
// cover, so that a question looks only at the edges whose band covers the
// point's side. The index answers only when it can prove that the per-call
// steps (judgePointInVertices) give the same count along the ray; otherwise
// the per-call steps run on the stored vertices.
//
// Why the fast answer is the per-call answer. Let W = 2^-53 R, where R
// bounds |x| and |y| of every vertex and of the question; every rounding
// error below is a small multiple of W. The per-call steps work on the
// vertices translated by the point (error 2 W per coordinate); the index
// works on the untranslated ones. Both compute the same exact quantities up
// to a few tens of W:
// - Sides. An edge whose two ends lie farther than the margin
//   m = 1e-10 + 2000 W on one side of the ray's line does not straddle it
//   in the per-call steps; one whose ends lie farther than m on opposite
//   sides straddles it. Anything in between is undecided.
// - Crossings. For a straddling edge the per-call steps accept the
//   crossing (segment parameter inside [0, 1] by the margin, the crossing
//   within 1e-7 of its own edge) when the edge is not nearly parallel to
//   the ray (checked against the 1e-12 relative test) and the rounding
//   bound of its ray parameter, 96 W (1 / sin(angle) + 1), is well below
//   1e-7. The parameter decides whether the crossing lies ahead of the
//   ray's base when it is farther than that bound from -1e-10.
// - Merging. Crossings farther apart along the ray than 1e-7 plus both
//   bounds stay distinct in the per-call steps and keep their order.
// - Boundary tests. Along the first direction every edge is examined whose
//   band comes within its proximity radius of the point: the length test
//   a + b - c < 1e-7 holds only inside the ellipse with the edge's ends as
//   foci and major axis c + 1e-7, which lies within
//   sqrt(2 c tol + tol^2) / 2 of the edge (its half minor axis); with the
//   rounding of a, b and c added to tol this radius also covers the vertex
//   and closest-point tests. An edge closer than its radius makes the
//   question undecided. So when the index answers, no boundary test of the
//   per-call steps passes, and each ray's count is the number of crossings
//   found.
// The four counts then feed the same decision as the per-call steps.
#include <algorithm>
#include <cmath>
#include <limits>

#include "spatial/ArxJudgeClass_internal.h"

namespace varnox {
namespace detail {

namespace {

constexpr double kTol = kRegionTol;
constexpr double kEndTol = kRegionEndTol;
// Crossings of one ray the index keeps; more make the question undecided.
constexpr int kMaxCrossings = 64;

}  // namespace

PreparedRegion::PreparedRegion(const AcGePoint3dArray& vertices)
    : PreparedRegion(vertices.asArrayPtr(), vertices.length()) {}

PreparedRegion::PreparedRegion(const AcGePoint3d* vertices, int n) {
  if (n > 0) vertices_.assign(vertices, vertices + n);
  if (n < 3) return;
  double extent = 1.0;
  for (const AcGePoint3d& p : vertices_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    extent = std::max(extent, std::max(std::fabs(p.x), std::fabs(p.y)));
  }
  reach_ = 2.0 * extent;
  unit_ = std::ldexp(reach_, -53);
  // Beyond this the smallest crossing bound reaches 1e-7: no question
  // could be answered by the index.
  if (!(320.0 * unit_ < kTol)) return;
  margin_ = kEndTol + 2000.0 * unit_;
  for (int k = 0; k < 4; ++k) build(k, k == 0);
  indexed_ = true;
}

int PreparedRegion::bucketOf(const Slab& slab, double s) const {
  const double f = (s - slab.origin) * slab.scale;
  if (!(f > 0.0)) return 0;
  if (f >= slab.buckets) return slab.buckets - 1;
  return static_cast<int>(f);
}

void PreparedRegion::build(int k, bool proximity) {
  Slab& sl = slabs_[k];
  sl.d = vertexFormDirections()[k];
  const int n = static_cast<int>(vertices_.size());
  const double w = unit_;
  sl.edges.resize(static_cast<size_t>(n));
  double smin = std::numeric_limits<double>::infinity(), smax = -smin;
  for (int i = 0; i < n; ++i) {
    const AcGePoint3d& p = vertices_[static_cast<size_t>(i)];
    const AcGePoint3d& q = vertices_[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
    Edge& e = sl.edges[static_cast<size_t>(i)];
    // The same expressions as the question's side and abscissa.
    e.s0 = sl.d.x * p.y - sl.d.y * p.x;
    e.s1 = sl.d.x * q.y - sl.d.y * q.x;
    e.t0 = sl.d.x * p.x + sl.d.y * p.y;
    e.t1 = sl.d.x * q.x + sl.d.y * q.y;
    const double ex = q.x - p.x, ey = q.y - p.y;
    e.len = std::sqrt(ex * ex + ey * ey);
    if (proximity) {
      // Half minor axis of the length test's ellipse, tol widened by the
      // rounding of a, b and c; at least tol for the other two tests.
      const double tol = kTol + 128.0 * w;
      const double axis = 0.5 * std::sqrt(2.0 * (e.len + 8.0 * w) * tol + tol * tol);
      e.near = std::max(axis, kTol + 128.0 * w) * (1.0 + 1e-9) + 64.0 * w;
      e.gap = e.near + margin_;
    } else {
      e.near = 0.0;
      e.gap = margin_;
    }
    smin = std::min(smin, e.s0);
    smax = std::max(smax, e.s0);
  }

  // Buckets over the vertices' sides; fewer when edges span many of them.
  const double range = smax - smin;
  int buckets = std::max(1, std::min(2 * n, 1 << 16));
  sl.origin = smin;
  std::vector<int> lo(static_cast<size_t>(n)), hi(static_cast<size_t>(n));
  for (;;) {
    sl.buckets = buckets;
    sl.scale = range > 0.0 && std::isfinite(buckets / range) ? buckets / range : 0.0;
    if (sl.scale == 0.0) sl.buckets = 1;
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
      const Edge& e = sl.edges[static_cast<size_t>(i)];
      const double widen = e.gap * (1.0 + 1e-6);
      lo[static_cast<size_t>(i)] = bucketOf(sl, std::min(e.s0, e.s1) - widen);
      hi[static_cast<size_t>(i)] = bucketOf(sl, std::max(e.s0, e.s1) + widen);
      total += static_cast<size_t>(hi[static_cast<size_t>(i)] - lo[static_cast<size_t>(i)] + 1);
    }
    if (sl.buckets == 1 || total <= 16 * static_cast<size_t>(n) + 64) break;
    buckets = std::max(1, buckets / 4);
  }
  sl.start.assign(static_cast<size_t>(sl.buckets) + 1, 0);
  for (int i = 0; i < n; ++i)
    for (int b = lo[static_cast<size_t>(i)]; b <= hi[static_cast<size_t>(i)]; ++b)
      ++sl.start[static_cast<size_t>(b) + 1];
  for (int b = 0; b < sl.buckets; ++b)
    sl.start[static_cast<size_t>(b) + 1] += sl.start[static_cast<size_t>(b)];
  sl.items.resize(sl.start.back());
  std::vector<std::uint32_t> fill(sl.start.begin(), sl.start.end() - 1);
  for (int i = 0; i < n; ++i)
    for (int b = lo[static_cast<size_t>(i)]; b <= hi[static_cast<size_t>(i)]; ++b)
      sl.items[fill[static_cast<size_t>(b)]++] = static_cast<std::uint32_t>(i);
}

int PreparedRegion::count(int k, double x0, double y0, bool proximity) const {
  const Slab& sl = slabs_[k];
  const double w = unit_, m = margin_;
  const double sp = sl.d.x * y0 - sl.d.y * x0;
  const double tp = sl.d.x * x0 + sl.d.y * y0;
  const int b = bucketOf(sl, sp);
  double along[kMaxCrossings], err[kMaxCrossings];
  int found = 0;
  const std::uint32_t* it = sl.items.data() + sl.start[static_cast<size_t>(b)];
  const std::uint32_t* end = sl.items.data() + sl.start[static_cast<size_t>(b) + 1];
  for (; it != end; ++it) {
    const Edge& e = sl.edges[*it];
    const double a = e.s0 - sp, c = e.s1 - sp;
    const double lo = std::min(a, c), hi = std::max(a, c);
    if (lo > e.gap || hi < -e.gap) continue;
    if (lo < -m && hi > m) {
      // Ends clearly on opposite sides: the edge straddles the line.
      const double diff = a - c, ad = std::fabs(diff);
      // Nearly parallel: the parallel test of the per-call steps, widened by
      // the rounding of the cross product and of the length, may go either way.
      if (ad - 64.0 * w <= 1.001 * kRegionParallelTol * (e.len + 64.0 * w)) return -1;
      const double inv = 1.0 / diff;
      const double t = e.t0 + (e.t1 - e.t0) * (a * inv) - tp;
      const double bound = 96.0 * w * (e.len * std::fabs(inv) + 1.0);
      if (bound + 128.0 * w >= kTol) return -1;
      // The point's distance to the edge's line is |t| sin(angle).
      if (proximity && (std::fabs(t) - bound) * (ad - 32.0 * w) <= (e.near + 64.0 * w) * (e.len + 4.0 * w))
        return -1;
      if (t < -kEndTol - bound) continue;
      if (t <= -kEndTol + bound || found == kMaxCrossings) return -1;
      along[found] = t;
      err[found] = bound;
      ++found;
    } else if (proximity && (lo > m || hi < -m)) {
      // Clearly on one side but within reach: the distance in the ray's
      // frame decides whether a boundary test may pass.
      if (originToSegment(e.t0 - tp, a, e.t1 - tp, c) <= e.near + 128.0 * w) return -1;
    } else {
      return -1;
    }
  }
  // Insertion sort along the ray; neighbours must be clearly apart.
  for (int i = 1; i < found; ++i) {
    const double t = along[i], r = err[i];
    int j = i;
    for (; j > 0 && along[j - 1] > t; --j) {
      along[j] = along[j - 1];
      err[j] = err[j - 1];
    }
    along[j] = t;
    err[j] = r;
  }
  for (int i = 1; i < found; ++i)
    if (along[i] - along[i - 1] <= kTol + err[i] + err[i - 1]) return -1;
  return found;
}

int PreparedRegion::contains(const AcGePoint3d& pt) const {
  const int n = static_cast<int>(vertices_.size());
  if (n < 3) return 0;
  const double x0 = pt.x, y0 = pt.y;
  if (!indexed_ || !(std::fabs(x0) <= reach_) || !(std::fabs(y0) <= reach_))
    return judgePointInVertices(pt, vertices_.data(), n);
  // The decision of the per-call steps on the counts; the first count also
  // rules out the boundary tests.
  int c = count(0, x0, y0, true);
  if (c < 0) return judgePointInVertices(pt, vertices_.data(), n);
  if (c == 1) return 1;
  if (c % 2 == 1) {
    const int confirm = count(1, x0, y0, false);
    if (confirm < 0) return judgePointInVertices(pt, vertices_.data(), n);
    if (confirm % 2 == 1) return 1;
  }
  c = count(2, x0, y0, false);
  if (c < 0) return judgePointInVertices(pt, vertices_.data(), n);
  if (c == 1) return 1;
  if (c % 2 == 1) {
    const int confirm = count(3, x0, y0, false);
    if (confirm < 0) return judgePointInVertices(pt, vertices_.data(), n);
    if (confirm % 2 == 1) return 1;
  }
  return 0;
}

}  // namespace detail
}  // namespace varnox
