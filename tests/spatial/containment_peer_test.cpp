// Containment by vertex array against an independent computation:
// Shapely's Polygon.contains on random simple polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/python_peer.h"
#include "support/random_polygon.h"

namespace {

// Random polygons, convex and star-shaped, are paired with sample points, and
// Arx_JudgePointInRegion must give the answer Shapely gives. cases() makes both from a fixed seed,
// and shapelyContains hands them to a Python script through a text file, one case per line. The
// answers return in the same order as lines of digits, so indices k and i name the same polygon
// and point on both sides. Shapely's contains is false on the boundary, where the second test
// demands 1, so that test uses no peer.
struct Case {
  AcGePoint3dArray ring;
  std::vector<AcGePoint3d> points;
};

// Points in the polygon's box at least 0.01 from every edge.
Case randomCase(std::mt19937& rng, int n, bool convex) {
  std::uniform_real_distribution<double> u(0, 1);
  Case c;
  double cx = (u(rng) - 0.5) * 1000, cy = (u(rng) - 0.5) * 1000;
  c.ring = peer::randomPolygon(rng, n, convex, cx, cy);
  // Draws until 25 points are accepted. The box reaches 55 from the centre and the ring at most
  // 50, so some points fall outside even a convex ring.
  while (c.points.size() < 25) {
    AcGePoint3d p(cx + (u(rng) - 0.5) * 110, cy + (u(rng) - 0.5) * 110, u(rng) * 10);
    if (peer::distanceToRing(c.ring, p) >= 0.01) c.points.push_back(p);
  }
  return c;
}

bool havePeer() { return peer::haveShapely(); }

// Shapely's answers, one line of 0/1 per case.
std::vector<std::string> shapelyContains(const std::vector<Case>& cases) {
  std::string input = ::testing::TempDir() + "containment_peer_input.txt";
  {
    // The inner block closes the stream, so the file is complete on disk before Python opens it.
    std::ofstream f(input);
    // Seventeen significant digits bring a double back exactly, so both sides judge the same
    // coordinates.
    f.precision(17);
    for (const Case& c : cases) {
      f << c.ring.length();
      for (int i = 0; i < c.ring.length(); ++i) f << ' ' << c.ring[i].x << ' ' << c.ring[i].y;
      for (const AcGePoint3d& p : c.points) f << ' ' << p.x << ' ' << p.y;
      f << '\n';
    }
  }
  // Splits a line by its leading count. For a triangle n is 3, so v[1:7] is the ring and the
  // points start at v[7].
  const char* script =
      "import sys\n"
      "from shapely.geometry import Point, Polygon\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    n = int(v[0])\n"
      "    xy = v[1:1 + 2 * n]\n"
      "    poly = Polygon(list(zip(xy[0::2], xy[1::2])))\n"
      "    assert poly.is_valid\n"
      "    pts = v[1 + 2 * n:]\n"
      "    print(''.join('1' if poly.contains(Point(x, y)) else '0' for x, y in zip(pts[0::2], "
      "pts[1::2])))\n";
  return peer::runPython("containment_peer.py", script, input);
}

std::vector<Case> cases() {
  std::mt19937 rng(20261222);
  std::vector<Case> all;
  const int sizes[] = {3, 4, 5, 7, 12, 30, 64, 120, 200};
  for (int round = 0; round < 3; ++round)
    for (int n : sizes)
      for (bool convex : {true, false}) all.push_back(randomCase(rng, n, convex));
  return all;
}

TEST(ContainmentPeerTest, AgreesWithShapelyOffTheBoundary) {
  if (!havePeer()) GTEST_SKIP() << "python3 with shapely is missing; the peer check did not run";
  const std::vector<Case> all = cases();
  std::vector<std::string> peer = shapelyContains(all);
  // A script that fails prints fewer lines or none; stopping here keeps peer[k] within range.
  ASSERT_EQ(peer.size(), all.size());
  int inside = 0, total = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    ASSERT_EQ(peer[k].size(), all[k].points.size());
    for (size_t i = 0; i < all[k].points.size(); ++i) {
      SCOPED_TRACE("polygon " + std::to_string(k) + " (" + std::to_string(all[k].ring.length()) +
                   " vertices), point " + std::to_string(i));
      int expected = peer[k][i] == '1' ? 1 : 0;
      // The points have a z from 0 to 10 that Shapely never receives, so the answer must depend on
      // x and y alone.
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(all[k].points[i], all[k].ring), expected);
      inside += expected;
      ++total;
    }
  }
  // Guards against a one-sided sample: of 54 polygons with 25 points each, 1350 in all, more than
  // 270 and fewer than 1080 must lie inside.
  EXPECT_GT(inside, total / 5);
  EXPECT_LT(inside, total * 4 / 5);
}

// Vertices and points along the edges count as inside.
TEST(ContainmentPeerTest, VerticesAndEdgePointsAnswerOne) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (const Case& c : cases()) {
    const int n = c.ring.length();
    for (int i = 0; i < n; ++i) {
      const AcGePoint3d a = c.ring[i], b = c.ring[(i + 1) % n];
      SCOPED_TRACE(std::to_string(n) + " vertices, edge " + std::to_string(i));
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(a, c.ring), 1);
      // The computed point can miss the edge by a rounding error and must still count as on it.
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(a + (b - a) * u(rng), c.ring), 1);
    }
  }
}

}  // namespace
