// Point containment by vertex array, for the library's own use: the
// computation behind ArxJudgeClass::Arx_JudgePointInRegion(pt, vertices)
// on a vertex list that is not copied, and a boundary prepared once for
// many questions. The symbols are exported for the library's tests only;
// they are no part of the library's interface.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/ArxExport.h"
#include "host.h"

namespace varnox {
namespace detail {

// Tolerances of the vertex form: the absolute length tolerance of the
// boundary tests and of merging crossings, and the tolerance of a crossing
// at an edge's end or at the ray's base (the host's default point
// tolerance).
constexpr double kRegionTol = 1e-7;
constexpr double kRegionEndTol = 1e-10;
// An edge of length len whose cross product with a ray's unit direction is
// at most this times len counts as parallel to the ray: it has no crossing.
constexpr double kRegionParallelTol = 1e-12;

// Whether an edge of length len with cross product cross against a ray's
// unit direction is degenerate or parallel to the ray (no crossing).
inline bool parallelToRay(double cross, double len) {
  return len == 0.0 || std::fabs(cross) <= kRegionParallelTol * len;
}

// Distance from the origin to the segment p-q (its closest point by the
// clamped projection). The vertex form and the prepared boundary use this
// one computation, so that their answers agree bit for bit.
inline double originToSegment(double px, double py, double qx, double qy) {
  const double ex = qx - px, ey = qy - py;
  const double len2 = ex * ex + ey * ey;
  double t = len2 > 0.0 ? -(px * ex + py * ey) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  const double x = px + t * ex, y = py + t * ey;
  return std::sqrt(x * x + y * y);
}

// The answer of Arx_JudgePointInRegion(pt, vertices) for the n vertices at
// v (read, not copied or changed; n < 3 gives 0). No cache is consulted.
VARNOX_ARX_API int judgePointInVertices(const AcGePoint3d& pt, const AcGePoint3d* v, int n);

// A unit direction in the XY plane.
struct RayDir {
  double x, y;
};

// The four ray directions of the vertex form, as unit vectors, in the
// order primary 1, confirming 1, primary 2, confirming 2. The same values
// (bit for bit) as the vertex form uses.
VARNOX_ARX_API const RayDir* vertexFormDirections();

// A boundary prepared for many containment questions. contains(pt) is
// exactly judgePointInVertices(pt, vertices) for the vertices given at
// construction, for every pt (NaN and huge coordinates included): an index
// built once answers when it can prove that the per-call steps give the
// same result (no vertex, edge or crossing near a decision threshold), and
// otherwise the per-call steps run on the stored vertices.
//
// The object owns a copy of the vertices; it does not follow later changes
// of the caller's array or of an entity. Building costs O(n log n) time and
// O(n) memory for a boundary whose edges are small against its extent.
// contains() may be called from several threads at once.
class VARNOX_ARX_API PreparedRegion {
 public:
  // vertices: the boundary's vertex list as Arx_TakeAllPLinePtArr gives it
  // (may be open or closed, any z).
  explicit PreparedRegion(const AcGePoint3dArray& vertices);
  PreparedRegion(const AcGePoint3d* vertices, int n);

  // 1 inside or on the boundary, else 0; see the class comment.
  int contains(const AcGePoint3d& pt) const;

  // Whether the index is in use (false for fewer than three vertices and
  // for non-finite or huge coordinates, where every question runs the
  // per-call steps).
  bool indexed() const { return indexed_; }

 private:
  // One edge as seen along one ray direction: sides (distance across the
  // ray's line) and abscissae (along it) of its two ends, its length, the
  // distance within which it must be examined, and its proximity radius.
  struct Edge {
    double s0, s1, t0, t1, len, gap, near;
  };
  // The edges of one direction, bucketed by the band of sides they cover.
  struct Slab {
    RayDir d;
    std::vector<Edge> edges;
    std::vector<std::uint32_t> start;  // bucket k holds items[start[k] .. start[k+1])
    std::vector<std::uint32_t> items;
    double origin = 0.0, scale = 0.0;
    int buckets = 1;
  };

  void build(int k, bool proximity);
  int bucketOf(const Slab& slab, double s) const;
  // The vertex form's crossing count along direction k from (x0, y0), or
  // -1 when the index cannot prove it. With proximity, also -1 when an edge
  // may pass one of the boundary tests.
  int count(int k, double x0, double y0, bool proximity) const;

  std::vector<AcGePoint3d> vertices_;
  bool indexed_ = false;
  double reach_ = 0.0;   // largest |x|, |y| of a query the bounds cover
  double unit_ = 0.0;    // rounding unit: 2^-53 times reach_
  double margin_ = 0.0;  // sides within this of 0 are undecided
  Slab slabs_[4];
};

}  // namespace detail
}  // namespace varnox
