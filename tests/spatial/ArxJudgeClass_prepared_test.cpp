// The prepared boundary answers exactly as the vertex form does, for
// random boundaries and for the points where the vertex form's thresholds
// decide: on and near vertices and edges, on the rays' lines through
// vertices, at repeated vertices and along collinear edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "spatial/ArxJudgeClass_internal.h"

namespace {

using varnox::detail::judgePointInVertices;
using varnox::detail::PreparedRegion;
using varnox::detail::RayDir;

AcGePoint3dArray toArray(const std::vector<AcGePoint3d>& pts) {
  AcGePoint3dArray out;
  for (const AcGePoint3d& p : pts) out.append(p);
  return out;
}

// Points where the vertex form's decisions are close: every vertex, points
// on and beside every edge (1e-3 down to 1e-8 off it, both sides, and along
// the length test's ellipse), points whose rays along each of the four
// directions pass through a vertex, ahead of and behind it, and random
// points round the boundary.
std::vector<AcGePoint3d> probes(const std::vector<AcGePoint3d>& v, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<AcGePoint3d> out;
  const size_t n = v.size();
  if (n == 0) return {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)};
  double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (const AcGePoint3d& p : v) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double size = std::max(x1 - x0, y1 - y0) + 1e-3;
  const RayDir* dirs = varnox::detail::vertexFormDirections();
  for (size_t i = 0; i < n; ++i) {
    const AcGePoint3d& p = v[i];
    const AcGePoint3d& q = v[(i + 1) % n];
    out.push_back(p);
    const double ex = q.x - p.x, ey = q.y - p.y, len = std::hypot(ex, ey);
    const double t = u(rng);
    const AcGePoint3d mid(p.x + t * ex, p.y + t * ey, 0);
    out.push_back(mid);
    if (len > 0) {
      const double nx = -ey / len, ny = ex / len;
      for (double off : {1e-3, 1e-4, 1e-5, 2e-6, 1e-6, 3e-7, 1e-7, 5e-8, 1e-8}) {
        out.emplace_back(mid.x + off * nx, mid.y + off * ny, 0);
        out.emplace_back(mid.x - off * nx, mid.y - off * ny, 0);
      }
      // The length test holds up to sqrt(2 c tol + tol^2) / 2 off the
      // middle of an edge; probe just inside and outside that.
      const double axis = 0.5 * std::sqrt(2 * len * 1e-7 + 1e-14);
      const AcGePoint3d centre(p.x + 0.5 * ex, p.y + 0.5 * ey, 0);
      for (double f : {0.9, 0.999, 1.001, 1.1})
        out.emplace_back(centre.x + f * axis * nx, centre.y + f * axis * ny, 0);
      // Just beyond an end, along the edge.
      out.emplace_back(q.x + 5e-8 * ex / len, q.y + 5e-8 * ey / len, 0);
    }
    for (int k = 0; k < 4; ++k) {
      const double s = size * (0.05 + 0.5 * u(rng));
      out.emplace_back(p.x - s * dirs[k].x, p.y - s * dirs[k].y, 0);  // ray ahead through p
      out.emplace_back(p.x + s * dirs[k].x, p.y + s * dirs[k].y, 0);  // p behind the base
      out.emplace_back(p.x - s * dirs[k].x + 1e-9, p.y - s * dirs[k].y, 0);
    }
  }
  for (int k = 0; k < 40; ++k)
    out.emplace_back(x0 - 0.2 * size + 1.4 * size * u(rng), y0 - 0.2 * size + 1.4 * size * u(rng),
                     10 * u(rng));
  return out;
}

// Compares the prepared boundary with the per-call steps on every probe;
// counts the answers 1.
int expectSameAnswers(const std::vector<AcGePoint3d>& v, const std::vector<AcGePoint3d>& points) {
  const AcGePoint3dArray array = toArray(v);
  const PreparedRegion prepared(array);
  int inside = 0, failures = 0;
  for (const AcGePoint3d& p : points) {
    const int want = judgePointInVertices(p, v.data(), static_cast<int>(v.size()));
    const int got = prepared.contains(p);
    const int viaArray = ArxJudgeClass::Arx_JudgePointInRegion(p, array);
    inside += want;
    if ((got != want || viaArray != want) && ++failures <= 5) {
      ADD_FAILURE() << "point (" << p.x << ", " << p.y << "): per-call " << want << ", prepared " << got
                    << ", by array " << viaArray;
    }
  }
  return inside;
}

// A star-shaped ring about (cx, cy) at sorted random angles: convex on a
// circle, else with random radii. Options repeat vertices, insert points
// along edges (collinear edges) and close the ring explicitly.
std::vector<AcGePoint3d> randomRing(std::mt19937& rng, int n, double cx, double cy, double r, bool convex,
                                    bool repeat, bool collinear, bool closed) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(6.283185307179586 * (i + 0.9 * u(rng)) / n);
  std::sort(angles.begin(), angles.end());
  std::vector<AcGePoint3d> v;
  for (double a : angles) {
    const double rr = convex ? r : r * (0.1 + 0.9 * u(rng));
    v.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a), 5 * u(rng));
  }
  if (collinear) {
    std::vector<AcGePoint3d> w;
    for (size_t i = 0; i < v.size(); ++i) {
      const AcGePoint3d& p = v[i];
      const AcGePoint3d& q = v[(i + 1) % v.size()];
      w.push_back(p);
      if (i % 2 == 0) w.emplace_back(0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0);
    }
    v = w;
  }
  if (repeat) v.insert(v.begin() + static_cast<long>(v.size() / 2), v[v.size() / 2]);
  if (closed) v.push_back(v.front());
  return v;
}

TEST(PreparedRegionTest, AgreesWithThePerCallStepsOnRandomBoundaries) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(0, 1);
  int inside = 0, total = 0;
  for (int c = 0; c < 120; ++c) {
    const int n = 3 + static_cast<int>(u(rng) * 25);
    // Near the origin, at drawing-sized offsets and with small extents.
    const double offset = c % 3 == 0 ? 0.0 : (c % 3 == 1 ? 1e4 : 3e5);
    const double r = c % 4 == 0 ? 0.01 : 50.0;
    const std::vector<AcGePoint3d> v = randomRing(rng, n, offset * (u(rng) - 0.5), offset * (u(rng) - 0.5), r,
                                                  c % 5 == 0, c % 7 == 0, c % 4 == 1, c % 2 == 1);
    SCOPED_TRACE("case " + std::to_string(c) + ", " + std::to_string(v.size()) + " vertices");
    EXPECT_TRUE(PreparedRegion(toArray(v)).indexed());
    const std::vector<AcGePoint3d> points = probes(v, rng);
    inside += expectSameAnswers(v, points);
    total += static_cast<int>(points.size());
  }
  // Both answers occur often.
  EXPECT_GT(inside, total / 5);
  EXPECT_LT(inside, total * 4 / 5);
}

TEST(PreparedRegionTest, AgreesOnALargeStarBoundary) {
  // A 1,000-vertex star of 20 arms (the benchmark's shape): many edges per
  // bucket and rays with many crossings.
  std::vector<AcGePoint3d> v;
  for (int i = 0; i < 1000; ++i) {
    const double a = 6.283185307179586 * i / 1000, phase = std::fmod(i * 20.0 / 1000, 1.0);
    const double r = 2500 + 2000 * (1 - std::fabs(2 * phase - 1));
    v.emplace_back(5000 + r * std::cos(a), 5000 + r * std::sin(a), 0);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<AcGePoint3d> points;
  for (int k = 0; k < 600; ++k) points.emplace_back(1e4 * u(rng), 1e4 * u(rng), 0);
  for (int i = 0; i < 1000; i += 37) {
    const std::vector<AcGePoint3d> near =
        probes({v[static_cast<size_t>(i)], v[static_cast<size_t>(i) + 1]}, rng);
    points.insert(points.end(), near.begin(), near.end() - 40);
  }
  EXPECT_TRUE(PreparedRegion(toArray(v)).indexed());
  const int inside = expectSameAnswers(v, points);
  EXPECT_GT(inside, 100);
}

TEST(PreparedRegionTest, DegenerateAndOutOfRangeBoundaries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    std::vector<AcGePoint3d> v;
    bool indexed;
  };
  const std::vector<Row> rows = {
      {"empty", {}, false},
      {"one vertex", {{1, 1, 0}}, false},
      {"two vertices", {{0, 0, 0}, {1, 0, 0}}, false},
      {"three equal vertices", {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}}, true},
      {"collinear vertices", {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {2, 2, 0}}, true},
      {"unit square closed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true},
      {"repeated corners", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}}, true},
      {"self-crossing bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, true},
      {"far from the origin", {{1e6, 1e6, 0}, {1e6 + 3, 1e6, 0}, {1e6, 1e6 + 4, 0}}, true},
      {"huge coordinates", {{1e9, 1e9, 0}, {1e9 + 3, 1e9, 0}, {1e9, 1e9 + 4, 0}}, false},
      {"a NaN vertex", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}}, false},
      {"an infinite vertex", {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}}, false},
  };
  std::mt19937 rng(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PreparedRegion(toArray(row.v)).indexed(), row.indexed);
    std::vector<AcGePoint3d> points = probes(row.v, rng);
    points.insert(points.end(), {AcGePoint3d(nan, 0, 0), AcGePoint3d(0, nan, 0), AcGePoint3d(inf, 0.5, 0),
                                 AcGePoint3d(-1e300, 0.5, 0), AcGePoint3d(0.5, 1e12, 0)});
    expectSameAnswers(row.v, points);
  }
}

}  // namespace

namespace {

// The by-array form prepares a boundary it sees repeatedly; a changed
// vertex, even of the same count, must be seen on the next call.
TEST(PreparedRegionTest, ByArrayFormFollowsChangedVertices) {
  AcGePoint3dArray square = toArray({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const AcGePoint3d probe(1.5, 0.5, 0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(probe, square), 0) << i;
  square[1].x = 2;
  square[2].x = 2;
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(probe, square), 1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(probe, square), 1) << i;
  square[2].z = 7;  // z alone changes no answer
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(probe, square), 1);
  square[2].x = 1;
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(1.9, 0.9, 0), square), 0);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(probe, toArray({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})), 0);
}

}  // namespace
