// Division of straight paths against Shapely's interpolate: the points of
// Arx_TakePartPoint lie at path distances k * partLen, those of
// Arx_TakePartPointFromEnd at length - k * partLen.
#include <gtest/gtest.h>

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

namespace {

bool havePeer() { return peer::haveShapely(); }

struct Case {
  AcGePoint3dArray pts;
  double partLen = 1.0;
};

// Random open straight path of 2 to 12 points in a 100-unit square, and a
// spacing of 1/40 to 1/2 of its length whose multiples keep clear of the
// path's end (so accumulated and direct distances agree on the count).
Case randomCase(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(2, 12);
  std::uniform_real_distribution<double> coord(0, 100), frac(1.0 / 40, 0.5);
  Case c;
  int n = count(rng);
  double len = 0;
  for (int i = 0; i < n; ++i) {
    c.pts.append(AcGePoint3d(coord(rng), coord(rng), 0));
    if (i > 0) len += c.pts[i - 1].distanceTo(c.pts[i]);
  }
  do {
    c.partLen = len * frac(rng);
    double q = len / c.partLen;
    if (std::fabs(q - std::round(q)) > 1e-6) break;
  } while (true);
  return c;
}

// Shapely's interpolate at k * partLen (or length - k * partLen) for every
// k with k * partLen <= length; one line of x y pairs per case.
std::vector<std::vector<double>> shapelyPoints(const std::vector<Case>& cases, bool fromEnd) {
  std::string input = ::testing::TempDir() + "division_peer_input.txt";
  {
    std::ofstream f(input);
    f.precision(17);
    for (const Case& c : cases) {
      f << c.partLen;
      for (int i = 0; i < c.pts.length(); ++i) f << ' ' << c.pts[i].x << ' ' << c.pts[i].y;
      f << '\n';
    }
  }
  const char* script =
      "import sys\n"
      "from shapely.geometry import LineString\n"
      "fromEnd = sys.argv[2] == '1'\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    d, g = v[0], LineString(list(zip(v[1::2], v[2::2])))\n"
      "    out, k = [], 1\n"
      "    while k * d <= g.length:\n"
      "        p = g.interpolate(g.length - k * d if fromEnd else k * d)\n"
      "        out.append('%.17g %.17g' % (p.x, p.y))\n"
      "        k += 1\n"
      "    print(' '.join(out))\n";
  return peer::runPythonNumbers("division_peer.py", script, input + (fromEnd ? " 1" : " 0"));
}

TEST(DivisionPeerTest, StraightPathsAgreeWithShapelyInterpolate) {
  if (!havePeer()) GTEST_SKIP() << "python3 with shapely is missing; .ci/run installs python3-shapely";
  std::mt19937 rng(20261222);
  std::vector<Case> cases;
  for (int i = 0; i < 200; ++i) cases.push_back(randomCase(rng));
  for (bool fromEnd : {false, true}) {
    SCOPED_TRACE(fromEnd ? "from the end" : "from the start");
    std::vector<std::vector<double>> want = shapelyPoints(cases, fromEnd);
    ASSERT_EQ(want.size(), cases.size()) << "the peer gave no answer";
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE("case " + std::to_string(i));
      AcGePoint3dArray out;
      int r =
          fromEnd
              ? ArxPolyline::Arx_TakePartPointFromEnd(cases[i].pts, AcGeDoubleArray(), cases[i].partLen, out)
              : ArxPolyline::Arx_TakePartPoint(cases[i].pts, AcGeDoubleArray(), cases[i].partLen, out);
      ASSERT_EQ(r, 1);
      ASSERT_EQ(2 * out.length(), static_cast<int>(want[i].size()));
      for (int k = 0; k < out.length(); ++k) {
        EXPECT_NEAR(out[k].x, want[i][2 * k], 1e-7);
        EXPECT_NEAR(out[k].y, want[i][2 * k + 1], 1e-7);
      }
    }
  }
}

}  // namespace
