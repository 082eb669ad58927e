// The offset against independent computations: Shapely's mitred parallel
// curve for straight paths, and the distance to the source for paths with
// arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/python_peer.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Case {
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  AcGePoint3d pick;
  double dist = 1.0;
  int side = 0;
  AcGePoint3dArray outPts;
  AcGeDoubleArray outBulges;
};

void pickAndOffset(Case& c, bool left);

// A gentle random open path: n segments of length 8 to 15 whose chords
// head within 45 degrees of one direction (so the path never comes back
// near itself), arcs (when wanted) of bulge up to 0.2 in size; offset by 0.2
// to 1 to the side of a pick just beside the first segment's middle.
Case randomCase(std::mt19937& rng, int n, bool arcs, AcGePoint2d origin = AcGePoint2d(0, 0)) {
  std::uniform_real_distribution<double> len(8, 15), heading0(-kPi / 4, kPi / 4), d(0.2, 1.0),
      bulge(-0.2, 0.2), coin(0, 1);
  Case c;
  double x = origin.x, y = origin.y, base = coin(rng) * 2 * kPi, heading = base + heading0(rng);
  c.pts.append(AcGePoint3d(x, y, 0));
  for (int i = 0; i < n; ++i) {
    double l = len(rng);
    x += l * std::cos(heading);
    y += l * std::sin(heading);
    c.pts.append(AcGePoint3d(x, y, 0));
    c.bulges.append(arcs && coin(rng) < 0.5 ? bulge(rng) : 0.0);
    heading = base + heading0(rng);
  }
  c.bulges.append(0.0);
  c.dist = d(rng);
  pickAndOffset(c, coin(rng) < 0.5);
  return c;
}

// Offsets the case to the side of a pick just beside its first segment's
// middle (to the left or to the right).
void pickAndOffset(Case& c, bool left) {
  std::unique_ptr<AcGeCurve2d> first(ArxPolyline::Arx_CreateSeg(c.pts[0], c.pts[1], c.bulges[0]));
  AcGeInterval iv;
  first->getInterval(iv);
  AcGeVector2dArray der;
  double t = 0.5 * (iv.lowerBound() + iv.upperBound());
  AcGePoint2d mid = first->evalPoint(t, 1, der);
  AcGeVector2d off = der[0].normal().perpVector() * (left ? 0.01 : -0.01);
  c.pick = AcGePoint3d(mid.x + off.x, mid.y + off.y, 0);
  c.side = ArxPolyline::Arx_getOffsetDir(c.pick, c.pts, c.bulges);
  ArxPolyline::Arx_offsetPline(c.pts, c.bulges, c.pick, c.dist, c.outPts, c.outBulges);
}

// Nothing dropped: one output point per input point.
bool nothingCollapsed(const Case& c) { return c.side != 0 && c.outPts.length() == c.pts.length(); }

bool havePeer() { return peer::haveShapely(); }

// Runs Shapely over the cases (one line each: dist, then x y pairs) and
// answers one line of x y pairs per case.
std::vector<std::vector<double>> shapelyOffsets(const std::vector<const Case*>& cases) {
  std::string input = ::testing::TempDir() + "offset_peer_input.txt";
  {
    std::ofstream f(input);
    f.precision(17);
    for (const Case* c : cases) {
      f << c->side * c->dist;
      for (int i = 0; i < c->pts.length(); ++i) f << ' ' << c->pts[i].x << ' ' << c->pts[i].y;
      f << '\n';
    }
  }
  // offset_curve where the Shapely release has it, else parallel_offset,
  // which reverses the right side with some GEOS releases: the result is
  // turned to start at the path's start.
  const char* script =
      "import sys, shapely\n"
      "from shapely.geometry import LineString\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    d, xy = v[0], list(zip(v[1::2], v[2::2]))\n"
      "    g = LineString(xy)\n"
      "    if hasattr(shapely, 'offset_curve'):\n"
      "        o = list(shapely.offset_curve(g, d, join_style='mitre', mitre_limit=1e6).coords)\n"
      "    else:\n"
      "        o = list(g.parallel_offset(abs(d), 'left' if d > 0 else 'right', join_style=2,\n"
      "                                   mitre_limit=1e6).coords)\n"
      "    p0 = xy[0]\n"
      "    dist2 = lambda q: (q[0] - p0[0]) ** 2 + (q[1] - p0[1]) ** 2\n"
      "    if dist2(o[-1]) < dist2(o[0]): o.reverse()\n"
      "    print(' '.join('%.17g %.17g' % p for p in o))\n";
  return peer::runPythonNumbers("offset_peer.py", script, input);
}

// At the origin and in national grid coordinates (x about 5e5, y 3e6 to
// 5e6).
TEST(OffsetPeerTest, StraightPathsMatchTheMitredParallelCurve) {
  if (!havePeer()) GTEST_SKIP() << "python3 with shapely is missing; the peer check did not run";
  std::mt19937 rng(20240521);
  std::vector<Case> all;
  const AcGePoint2d origins[] = {{0, 0}, {5.2e5, 3.1e6}, {4.8e5, 4.9e6}};
  for (int k = 0; k < 300; ++k) all.push_back(randomCase(rng, 2 + k % 9, false, origins[k % 3]));
  std::vector<const Case*> usable;
  for (const Case& c : all)
    if (nothingCollapsed(c)) usable.push_back(&c);
  ASSERT_GT(usable.size(), 200u) << "the generator should rarely collapse a segment";
  std::vector<std::vector<double>> peer = shapelyOffsets(usable);
  ASSERT_EQ(peer.size(), usable.size());
  for (size_t k = 0; k < usable.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    const Case& c = *usable[k];
    ASSERT_EQ(peer[k].size(), static_cast<size_t>(2 * c.outPts.length()));
    for (int i = 0; i < c.outPts.length(); ++i) {
      // The quarter-turn constant is not exactly pi/2: about 3e-8 per unit.
      EXPECT_NEAR(c.outPts[i].x, peer[k][2 * i], 1e-5) << "point " << i;
      EXPECT_NEAR(c.outPts[i].y, peer[k][2 * i + 1], 1e-5) << "point " << i;
    }
  }
}

// The distance from p to the source path (its open segments).
double distanceToPath(const Case& c, const AcGePoint2d& p) {
  double best = HUGE_VAL;
  for (int i = 0; i + 1 < c.pts.length(); ++i) {
    std::unique_ptr<AcGeCurve2d> s(ArxPolyline::Arx_CreateSeg(c.pts[i], c.pts[i + 1], c.bulges[i]));
    best = std::fmin(best, s->distanceTo(p));
  }
  return best;
}

TEST(OffsetPeerTest, PathsWithArcsKeepTheDistanceAtEverySegmentMiddle) {
  std::mt19937 rng(77);
  int checked = 0;
  for (int k = 0; k < 300; ++k) {
    Case c = randomCase(rng, 2 + k % 9, true);
    if (!nothingCollapsed(c)) continue;
    ++checked;
    SCOPED_TRACE("case " + std::to_string(k));
    ASSERT_EQ(c.outBulges.length(), c.outPts.length());
    for (int i = 0; i + 1 < c.outPts.length(); ++i) {
      std::unique_ptr<AcGeCurve2d> s(
          ArxPolyline::Arx_CreateSeg(c.outPts[i], c.outPts[i + 1], c.outBulges[i]));
      AcGeInterval iv;
      s->getInterval(iv);
      AcGePoint2d mid = s->evalPoint(0.5 * (iv.lowerBound() + iv.upperBound()));
      EXPECT_NEAR(distanceToPath(c, mid), c.dist, 1e-5) << "segment " << i;
      // The segment keeps the kind and turning sense of its source.
      EXPECT_EQ(std::fabs(c.outBulges[i]) < 1e-6, std::fabs(c.bulges[i]) < 1e-6) << "segment " << i;
      EXPECT_EQ(c.outBulges[i] > 0, c.bulges[i] > 0) << "segment " << i;
    }
  }
  EXPECT_GT(checked, 200);
}

// The same paths, with and without arcs, far from the origin (1e6 and 1e7,
// and national grid coordinates) give the offset they give at the origin:
// the far path is made first, and the origin path is its exact difference
// from the base point, so both are one figure.
TEST(OffsetPeerTest, OffsetsFarFromTheOriginAreTheSameAsAtTheOrigin) {
  std::mt19937 rng(4242);
  const AcGePoint2d bases[] = {{1e6, 1e6}, {5.2e5, 3.1e6}, {-1e7, 1e7}};
  int checked = 0;
  for (int k = 0; k < 240; ++k) {
    const AcGePoint2d base = bases[k % 3];
    Case far = randomCase(rng, 2 + k % 7, k % 2 == 1, base);
    Case near;
    for (const AcGePoint3d& p : far.pts) near.pts.append(AcGePoint3d(p.x - base.x, p.y - base.y, 0));
    near.bulges = far.bulges;
    near.dist = far.dist;
    near.pick = AcGePoint3d(far.pick.x - base.x, far.pick.y - base.y, 0);
    near.side = ArxPolyline::Arx_getOffsetDir(near.pick, near.pts, near.bulges);
    ArxPolyline::Arx_offsetPline(near.pts, near.bulges, near.pick, near.dist, near.outPts, near.outBulges);
    if (!nothingCollapsed(near)) continue;
    ++checked;
    SCOPED_TRACE("case " + std::to_string(k));
    EXPECT_EQ(far.side, near.side);
    ASSERT_EQ(far.outPts.length(), near.outPts.length());
    // The rounding of the far coordinates, a few hundred units in their last
    // place where two nearly parallel segments meet.
    const double tol = 1e-13 * (std::fabs(base.x) + std::fabs(base.y));
    for (int i = 0; i < far.outPts.length(); ++i) {
      const double err = std::hypot(far.outPts[i].x - base.x - near.outPts[i].x,
                                    far.outPts[i].y - base.y - near.outPts[i].y);
      EXPECT_LE(err, tol) << "point " << i;
      EXPECT_NEAR(far.outBulges[i], near.outBulges[i], 1e-8) << "point " << i;
    }
  }
  EXPECT_GT(checked, 160);
}

}  // namespace
