// Division points along a polyline path, from the start and from the end,
// and the segment operations that carry the spacing across vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks the points that ArxPolyline sets at a fixed spacing along a path of lines and arcs,
// walking from either end. Hand-worked tables cover the named cases, and random paths are compared
// with a separate geometric model, RefSegment. The later tests call the single-segment operations
// directly, where a carry passed by reference hands the distance since the last point from one
// segment to the next. Throughout, the output array is expected to be emptied before it is filled.
const double kPi = 3.14159265358979323846;

struct XY {
  double x, y;
};

AcGePoint3dArray path(const std::vector<XY>& xy, double z = 0.0) {
  AcGePoint3dArray pts;
  for (const XY& p : xy) pts.append(AcGePoint3d(p.x, p.y, z));
  return pts;
}

AcGeDoubleArray doubles(const std::vector<double>& v) {
  AcGeDoubleArray a;
  for (double d : v) a.append(d);
  return a;
}

// A failed count ends only this helper, not the calling test, and keeps the loop from indexing
// past want. The z is compared exactly, since division points are expected at z = 0 rather than
// near it.
void expectPoints(const AcGePoint3dArray& got, const std::vector<XY>& want, double tol = 1e-9) {
  ASSERT_EQ(got.length(), static_cast<int>(want.size()));
  for (int i = 0; i < got.length(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_NEAR(got[i].x, want[i].x, tol);
    EXPECT_NEAR(got[i].y, want[i].y, tol);
    EXPECT_EQ(got[i].z, 0.0);
  }
}

// A path with its spacing and expected points. The points in want stand in the order of the walk,
// so with fromEnd the first is the one nearest the path's end. The bulges may be fewer than the
// segments.
struct PathCase {
  const char* name;
  std::vector<XY> pts;
  std::vector<double> bulges;
  double partLen;
  bool fromEnd;
  std::vector<XY> want;
};

TEST(PolylineDivisionTest, PlacesPointsAtTheSpacingAlongThePath) {
  // Sine and cosine of 45 degrees, for points an eighth of a turn apart on the unit half circle.
  const double r2 = std::sqrt(0.5);
  // Unlike the ArxCurve division, a multiple that falls on the far end counts. Example of spacing
  // 4 over three sides of 3: the first side holds no point and carries 3, so the first point lies
  // 1 into the second side, at (3, 1). That side has 2 left, so the next lies 2 into the third, at
  // (5, 3). For arcs, a bulge of 1 over chord 2 is a half circle of radius 1, below the chord when
  // travelling in +x, so spacing pi / 2 gives (1, -1) and then the end.
  const PathCase cases[] = {
      {"line, spacing 4", {{0, 0}, {10, 0}}, {}, 4, false, {{4, 0}, {8, 0}}},
      {"line, end point at a multiple", {{0, 0}, {10, 0}}, {}, 5, false, {{5, 0}, {10, 0}}},
      {"line from the end, start at a multiple", {{0, 0}, {10, 0}}, {}, 5, true, {{5, 0}, {0, 0}}},
      {"line longer than the spacing", {{0, 0}, {10, 0}}, {}, 11, false, {}},
      {"spacing runs on across vertices",
       {{0, 0}, {3, 0}, {3, 3}, {6, 3}},
       {0, 0, 0},
       4,
       false,
       {{3, 1}, {5, 3}}},
      {"across vertices from the end",
       {{0, 0}, {3, 0}, {3, 3}, {6, 3}},
       {0, 0, 0},
       4,
       true,
       {{3, 2}, {1, 0}}},
      {"a vertex at a multiple is not repeated", {{0, 0}, {4, 0}, {4, 4}}, {}, 4, false, {{4, 0}, {4, 4}}},
      {"counter-clockwise half circle", {{0, 0}, {2, 0}}, {1.0}, kPi / 2, false, {{1, -1}, {2, 0}}},
      {"clockwise half circle",
       {{0, 0}, {2, 0}},
       {-1.0},
       kPi / 4,
       false,
       {{1 - r2, r2}, {1, 1}, {1 + r2, r2}, {2, 0}}},
      {"half circle from the end",
       {{0, 0}, {2, 0}},
       {1.0},
       kPi / 4,
       true,
       {{1 + r2, -r2}, {1, -1}, {1 - r2, -r2}, {0, 0}}},
      {"half circle of chord 4", {{0, 0}, {4, 0}}, {1.0}, kPi, false, {{2, -2}, {4, 0}}},
      {"clockwise quarter circle of chord 1e3 x sqrt 2, from the end",
       {{1e3, 0}, {0, -1e3}},
       {-std::tan(kPi / 8)},
       kPi * 1e3 / 6,
       true,
       {{1e3 * std::cos(kPi / 3), -1e3 * std::sin(kPi / 3)},
        {1e3 * std::cos(kPi / 6), -1e3 * std::sin(kPi / 6)},
        {1e3, 0}}},
      {"arc then line",
       {{0, 0}, {2, 0}, {2, 3}},
       {1.0, 0.0},
       2.0,
       false,
       {{1 - std::cos(2.0), -std::sin(2.0)}, {2, 4 - kPi}, {2, 6 - kPi}}},
      {"a bulge below 1e-10 is straight", {{0, 0}, {10, 0}}, {5e-11}, 4, false, {{4, 0}, {8, 0}}},
      {"an arc the host refuses is straight",
       {{100, 100}, {102, 100}},
       {1e-8},
       1,
       false,
       {{101, 100}, {102, 100}}},
      {"a refused arc from the end", {{100, 100}, {102, 100}}, {-1e-7}, 1, true, {{101, 100}, {100, 100}}},
      {"a repeated vertex with a bulge is nothing",
       {{0, 0}, {0, 0}, {3, 0}},
       {0.5, 0},
       1,
       false,
       {{1, 0}, {2, 0}, {3, 0}}},
      {"a repeated vertex with a bulge, from the end",
       {{0, 0}, {3, 0}, {3, 0}},
       {0, 0.5},
       1,
       true,
       {{2, 0}, {1, 0}, {0, 0}}},
      {"missing bulges are straight", {{0, 0}, {3, 0}, {3, 3}}, {}, 2, false, {{2, 0}, {3, 1}, {3, 3}}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    AcGePoint3dArray out;
    out.append(AcGePoint3d(99, 99, 99));  // emptied first
    int r = c.fromEnd ? ArxPolyline::Arx_TakePartPointFromEnd(path(c.pts), doubles(c.bulges), c.partLen, out)
                      : ArxPolyline::Arx_TakePartPoint(path(c.pts), doubles(c.bulges), c.partLen, out);
    EXPECT_EQ(r, 1);
    expectPoints(out, c.want, 1e-7);
  }
}

TEST(PolylineDivisionTest, DropsTheZOfThePath) {
  AcGePoint3dArray out;
  ASSERT_EQ(ArxPolyline::Arx_TakePartPoint(path({{0, 0}, {10, 0}}, 7.0), AcGeDoubleArray(), 4, out), 1);
  expectPoints(out, {{4, 0}, {8, 0}});
}

// The path written out independently: each segment's length and its point
// at a distance from its start, in coordinates relative to a base point.
struct RefSegment {
  XY a, b, center;
  double radius = 0, sweep = 0, length = 0;  // signed sweep; radius 0 for a line

  // Example: from (0, 0) to (2, 0) with bulge 1 the offset is 0, so the centre is (1, 0), the
  // radius 2 * 2 / 4 = 1, and sweep and length are both pi.
  RefSegment(XY a0, XY b0, double bulge) : a(a0), b(b0), center(a0) {
    const double dx = b.x - a.x, dy = b.y - a.y, c = std::hypot(dx, dy);
    // A line must leave before the division by bulge below. Its radius stays 0, which is how at()
    // tells it from an arc.
    if (bulge == 0) {
      length = c;
      return;
    }
    // Centre off the chord's middle along its left normal by
    // c (1 - bulge^2) / (4 bulge); radius c (1 + bulge^2) / (4 |bulge|).
    const double off = (1 - bulge * bulge) / (4 * bulge);
    center = {(a.x + b.x) / 2 - dy * off, (a.y + b.y) / 2 + dx * off};
    radius = c * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    // A bulge is the tangent of a quarter of the included angle, and its sign gives the sense. The
    // largest used here, 2.4, gives about 4.704 radians, just under three quarters of a turn.
    sweep = 4 * std::atan(bulge);
    length = radius * std::fabs(sweep);
  }
  // The distance s is measured along the segment from a. A line divides by its length, so it must
  // not be of zero length; the chords drawn below are at least 1e-3.
  XY at(double s) const {
    if (radius == 0) return {a.x + (b.x - a.x) * s / length, a.y + (b.y - a.y) * s / length};
    // Arc length over radius is the angle travelled, added for a counter-clockwise sweep and
    // subtracted for a clockwise one.
    const double t = std::atan2(a.y - center.y, a.x - center.x) + (sweep > 0 ? s : -s) / radius;
    return {center.x + radius * std::cos(t), center.y + radius * std::sin(t)};
  }
};

// Random paths of lines and arcs (radii from a thousandth to thousands,
// both senses, up to three quarters of a turn), chords from 1e-3 to 1e4,
// from the origin out to 1e7: every point lies on the path at its multiple
// of the spacing from the start (or from the end), and none is missing.
TEST(PolylineDivisionTest, RandomPathsWithArcsAgreeWithTheirGeometry) {
  // The fixed seed makes a failing trial repeatable with the same standard library; the
  // distribution's values may differ between libraries.
  std::mt19937 rng(20260519);
  std::uniform_real_distribution<double> u(0, 1);
  const double bases[] = {0, 1e3, 5e5, 3e6, 1e7};
  const double bulgeSet[] = {0, 0.05, 0.3, 1, 2, 2.4};
  for (int trial = 0; trial < 400; ++trial) {
    const double base = bases[trial % 5];
    const XY origin{base * (u(rng) < 0.5 ? 1 : -0.5), base * u(rng)};
    // Gives 2 to 8 vertices, so there is at least one segment.
    const int n = 2 + static_cast<int>(u(rng) * 7);
    std::vector<XY> rel{{0, 0}};
    std::vector<double> bulges;
    const double maxLogChord = 4 - 2 * (trial % 3);  // 1e4, 1e2 and 1 at most
    for (int i = 1; i < n; ++i) {
      // The exponent is uniform, not the chord, so short chords are as common as long ones and can
      // stand next to each other in one path.
      const double chord = std::pow(10.0, -3 + (maxLogChord + 3) * u(rng));
      const double dir = 6.283185307179586 * u(rng);
      rel.push_back({rel.back().x + chord * std::cos(dir), rel.back().y + chord * std::sin(dir)});
      const double b = bulgeSet[static_cast<int>(u(rng) * 6)];
      bulges.push_back(u(rng) < 0.5 ? b : -b);
    }
    // Fills up to one bulge per vertex; the last one has no segment to act on.
    bulges.push_back(0);
    AcGePoint3dArray pts;
    for (const XY& p : rel) pts.append(AcGePoint3d(origin.x + p.x, origin.y + p.y, 0));
    // The reference starts from the vertices as they are stored.
    std::vector<RefSegment> segs;
    // The origin's coordinates plus the path length bound the size of the numbers involved, and
    // rounding error grows with that size.
    double total = 0, extent = std::fabs(origin.x) + std::fabs(origin.y);
    for (int i = 0; i + 1 < n; ++i) {
      // Adding an origin near 1e7 rounds each vertex. Subtracting it again from the stored value
      // gives the model the same rounded vertices as the code under test, so that rounding is not
      // counted as an error.
      segs.emplace_back(XY{pts[i].x - origin.x, pts[i].y - origin.y},
                        XY{pts[i + 1].x - origin.x, pts[i + 1].y - origin.y}, bulges[i]);
      total += segs.back().length;
      extent += segs.back().length;
    }
    // The divisor lies between 1.5 and 31.5, so each path should hold between 1 and 31 points.
    const double partLen = total / (1.5 + 30 * u(rng));
    // Relative, not fixed: an extent of 1e7 allows 3e-7, and an extent of 100 allows 3e-12.
    const double tol = 3e-14 * extent;
    for (bool fromEnd : {false, true}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (fromEnd ? " from the end" : ""));
      AcGePoint3dArray out;
      if (fromEnd)
        ASSERT_EQ(ArxPolyline::Arx_TakePartPointFromEnd(pts, doubles(bulges), partLen, out), 1);
      else
        ASSERT_EQ(ArxPolyline::Arx_TakePartPoint(pts, doubles(bulges), partLen, out), 1);
      // A last multiple within the tolerance of the end may fall either way.
      const int want = static_cast<int>(std::floor(total / partLen));
      const bool endAmbiguous =
          std::fabs(total - (want + 1) * partLen) < tol || std::fabs(total - want * partLen) < tol;
      // Even in the ambiguous case the count may be off by one at most.
      if (!(endAmbiguous && std::abs(out.length() - want) <= 1)) {
        ASSERT_EQ(out.length(), want);
      }
      for (int k = 0; k < out.length(); ++k) {
        double s = (k + 1) * partLen;
        // Converts a distance from the end into one from the start: total 10 and spacing 4 give 6
        // and then 2.
        if (fromEnd) s = total - s;
        // Takes off whole segments until s falls inside one. The walk stops at the last segment,
        // and the clamp below absorbs a rounding excess at either end.
        size_t i = 0;
        while (i + 1 < segs.size() && s > segs[i].length) s -= segs[i++].length;
        const XY p = segs[i].at(std::min(std::max(s, 0.0), segs[i].length));
        const double err = std::hypot(out[k].x - origin.x - p.x, out[k].y - origin.y - p.y);
        EXPECT_LE(err, tol) << "point " << k;
        EXPECT_EQ(out[k].z, 0.0);
      }
    }
  }
}

// Degenerate input never loops and always answers 1 with no points.
TEST(PolylineDivisionTest, DegenerateInputGivesNoPoints) {
  // The NaN row matters because every ordered comparison with NaN is false, so a guard written as
  // partLen <= 0 would let it through.
  struct Case {
    const char* name;
    std::vector<XY> pts;
    double partLen;
  } cases[] = {
      {"no point", {}, 4},
      {"one point", {{1, 1}}, 4},
      {"zero part length", {{0, 0}, {10, 0}}, 0},
      {"negative part length", {{0, 0}, {10, 0}}, -4},
      {"NaN part length", {{0, 0}, {10, 0}}, std::numeric_limits<double>::quiet_NaN()},
      {"repeated point", {{2, 2}, {2, 2}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool fromEnd : {false, true}) {
      AcGePoint3dArray out;
      // A leftover point, to show that the array is emptied even when there is nothing to divide.
      out.append(AcGePoint3d(1, 2, 3));
      int r = fromEnd ? ArxPolyline::Arx_TakePartPointFromEnd(path(c.pts), AcGeDoubleArray(), c.partLen, out)
                      : ArxPolyline::Arx_TakePartPoint(path(c.pts), AcGeDoubleArray(), c.partLen, out);
      EXPECT_EQ(r, 1);
      EXPECT_EQ(out.length(), 0);
    }
  }
}

// The carry is the distance already covered since the last point, so the first step is the spacing
// less the carry. On the line of length 10 with spacing 4 and carry 1, points fall at 3 and 7 and
// 3 is carried on. With spacing 14 the first step of 13 does not fit, so the carry grows to 1 + 10
// = 11. On the arc of radius 4, spacing pi is an angle of pi / 4, and a carry of pi / 2 puts the
// first point at pi / 8.
TEST(PolylineDivisionTest, SegmentOperationsCarryTheRemainder) {
  const AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
  // Counter-clockwise quarter circle of radius 4 about the origin, length 2 pi.
  const AcGeCircArc2d arc(AcGePoint2d(0, 0), 4.0, 0.0, kPi / 2);
  struct Case {
    const char* name;
    bool isArc, fromEnd;
    double partLen, carryIn, carryOut;
    std::vector<XY> want;
  } cases[] = {
      {"line, carry shortens the first step", false, false, 4, 1, 3, {{3, 0}, {7, 0}}},
      {"line too short: carry grows", false, false, 14, 1, 11, {}},
      {"line, point on the end leaves carry 0", false, false, 5, 0, 0, {{5, 0}, {10, 0}}},
      {"line from the end", false, true, 4, 1, 3, {{7, 0}, {3, 0}}},
      {"line, no carry", false, false, 4, 0, 2, {{4, 0}, {8, 0}}},
      {"arc by arc length, with carry",
       true,
       false,
       kPi,
       kPi / 2,
       kPi / 2,
       {{4 * std::cos(kPi / 8), 4 * std::sin(kPi / 8)},
        {4 * std::cos(3 * kPi / 8), 4 * std::sin(3 * kPi / 8)}}},
      {"arc from the end, start at a multiple",
       true,
       true,
       kPi,
       0,
       0,
       {{4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4)}, {4, 0}}},
      {"non-positive part length: nothing, carry kept", false, false, 0, 1.5, 1.5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double carry = c.carryIn;
    AcGePoint3dArray out;
    // This point must be gone afterwards: a segment operation replaces the array's contents, so a
    // caller that joins segments has to collect the points after each call.
    out.append(AcGePoint3d(9, 9, 9));
    if (c.isArc && c.fromEnd)
      ArxPolyline::Arx_getPartPtArcSegFromEnd(arc, c.partLen, carry, out);
    else if (c.isArc)
      ArxPolyline::Arx_getPartPtArcSeg(arc, c.partLen, carry, out);
    else if (c.fromEnd)
      ArxPolyline::Arx_getPartPtLineSegFromEnd(line, c.partLen, carry, out);
    else
      ArxPolyline::Arx_getPartPtLineSeg(line, c.partLen, carry, out);
    EXPECT_NEAR(carry, c.carryOut, 1e-9);
    expectPoints(out, c.want);
  }
}

// A carry far beyond the part length (only a caller can pass one) makes
// steps too small to move on; the operation still ends.
TEST(PolylineDivisionTest, EndsWhenTheStepNoLongerMoves) {
  const AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
  // Doubles near 1e20 are 16384 apart, so adding a spacing of 1.0 to such a number leaves it
  // unchanged.
  double carry = 1e20;
  AcGePoint3dArray out;
  ArxPolyline::Arx_getPartPtLineSeg(line, 1.0, carry, out);
  // Returning at all is the main check; the count only rules out a run of repeated points.
  EXPECT_LE(out.length(), 1);
}

}  // namespace
