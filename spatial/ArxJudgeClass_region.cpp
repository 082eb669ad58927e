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
#include <memory>
#include <vector>

#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"

namespace {

// Absolute length tolerance of the vertex form.
constexpr double kTol = 1e-7;
// Tolerance of a crossing at a segment's end or on the ray's base, the
// host's default point tolerance.
constexpr double kEndTol = 1e-10;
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

// The tests of a point on the boundary: a vertex at the origin, the length
// test on each edge, and the ring's closest point. Each only answers yes,
// so they are made together, on the edges near the origin.
bool onBoundary(const AcGePoint3d* v, int n) {
  for (int i = 0; i < n; ++i) {
    const int j = next(i, n);
    const double px = v[i].x, py = v[i].y, qx = v[j].x, qy = v[j].y;
    if (!nearEdge(px, py, qx, qy)) continue;
    const double a = std::sqrt(px * px + py * py), b = std::sqrt(qx * qx + qy * qy);
    if (a < kTol || b < kTol) return true;
    const double c = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
    if (std::fabs(c - b - a) < kTol) return true;
    if (originToSegment(px, py, qx, qy) < kTol) return true;
  }
  return false;
}

// Side of a vertex relative to the line of the ray along d (signed
// distance).
inline double side(Dir d, const AcGePoint3d& p) { return d.x * p.y - d.y * p.x; }

// Whether edge i can meet the line of the ray: its ends are not both
// clearly on one side.
inline bool straddles(double s0, double s1) {
  return !((s0 > kEndTol && s1 > kEndTol) || (s0 < -kEndTol && s1 < -kEndTol));
}

// The number of distinct crossings of the ray from the origin along d with
// the candidate edges (all edges that straddle the ray's line): crossings
// farther than tol from the ring are dropped, and of crossings closer than
// tol to each other along the ray the first stays.
int crossingCount(const AcGePoint3d* v, int n, Dir d, const std::vector<int>& edges, std::vector<double>& along) {
  along.clear();
  for (int i : edges) {
    const int j = next(i, n);
    const double px = v[i].x, py = v[i].y, ex = v[j].x - px, ey = v[j].y - py;
    const double len = std::sqrt(ex * ex + ey * ey);
    const double denom = d.x * ey - d.y * ex;
    // A degenerate edge, or one along the ray's line: no crossing.
    if (len == 0.0 || std::fabs(denom) <= 1e-12 * len) continue;
    const double s = -side(d, v[i]) / denom;
    const double t = (px * ey - py * ex) / denom;
    if (s * len < -kEndTol || (s - 1.0) * len > kEndTol || t < -kEndTol) continue;
    // Kept only when the point lies on the ring within tol (the nearest
    // edge is no farther than its own).
    const double x = t * d.x, y = t * d.y;
    if (originToSegment(px - x, py - y, v[j].x - x, v[j].y - y) > kTol) continue;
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
void straddling(const AcGePoint3d* v, int n, Dir d, std::vector<int>& edges) {
  edges.clear();
  double s0 = side(d, v[0]);
  for (int i = 0; i < n; ++i) {
    const double s1 = side(d, v[next(i, n)]);
    if (straddles(s0, s1)) edges.push_back(i);
    s0 = s1;
  }
}

// One pass over the ring: whether any edge is near the origin, and the
// edges straddling the lines of both primary rays.
bool scan(const AcGePoint3d* v, int n, Dir d1, Dir d2, std::vector<int>& edges1, std::vector<int>& edges2) {
  edges1.assign(static_cast<size_t>(n), 0);
  edges2.assign(static_cast<size_t>(n), 0);
  size_t k1 = 0, k2 = 0;
  bool near = false;
  double a1 = side(d1, v[0]), a2 = side(d2, v[0]);
  for (int i = 0; i < n; ++i) {
    const AcGePoint3d& q = v[next(i, n)];
    near |= nearEdge(v[i].x, v[i].y, q.x, q.y);
    const double b1 = side(d1, q), b2 = side(d2, q);
    // Branch-free appends: the slot is overwritten unless the edge counts.
    edges1[k1] = i;
    k1 += straddles(a1, b1);
    edges2[k2] = i;
    k2 += straddles(a2, b2);
    a1 = b1;
    a2 = b2;
  }
  edges1.resize(k1);
  edges2.resize(k2);
  return near;
}

}  // namespace

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcDbObjectId boundary) {
  AcGePoint3dArray vertices;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, vertices);
  if (!vertices.isEmpty()) return Arx_JudgePointInRegion(pt, vertices);
  return Arx_JudgePointInRegion_ent(pt, boundary);
}

int ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d pt, AcGePoint3dArray vertices) {
  pt.z = 0.0;
  if (vertices.length() < 3) return 0;
  Arx_AdjustPointXYCoord(pt, vertices);
  // The ring is closed by its last edge back to vertex 0; a given closing
  // vertex (equal to the first) adds only an edge of no length.
  const AcGePoint3d* v = vertices.asArrayPtr();
  const int n = vertices.length();

  const Dir d1 = unit(1.6348672, -2.718357), d2 = unit(2.718357, 1.8049723);
  std::vector<int> edges1, edges2, confirm;
  std::vector<double> along;
  if (scan(v, n, d1, d2, edges1, edges2) && onBoundary(v, n)) return 1;
  // Pair 1: one crossing decides; an odd count of three or more must be
  // confirmed by the ray at a right angle.
  int count = crossingCount(v, n, d1, edges1, along);
  if (count == 1) return 1;
  if (count % 2 == 1) {
    const Dir c1 = turned(d1);
    straddling(v, n, c1, confirm);
    if (crossingCount(v, n, c1, confirm, along) % 2 == 1) return 1;
  }
  // Pair 2, the same way, has the last word.
  count = crossingCount(v, n, d2, edges2, along);
  if (count == 1) return 1;
  if (count % 2 == 1) {
    const Dir c2 = turned(d2);
    straddling(v, n, c2, confirm);
    if (crossingCount(v, n, c2, confirm, along) % 2 == 1) return 1;
  }
  return 0;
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
