// Intersections per second of the 2D geometry library's curve pairs.
//
// Each benchmark cycles through 1024 random pairs (seeded) inside a 20 x 20
// square, most of them crossing: segments of length up to ~28, arcs of radius
// 1..8 with random angles, ellipses with radii 1..8 and 0.5..4, cubic NURBS
// curves of 8 control points (5 spans). items_per_second counts computed
// pairs (one AcGeCurveCurveInt2d each).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "ge/ge.h"

namespace {

constexpr int kPairs = 1024;
constexpr double kPi = 3.14159265358979323846;

// The fixed seed and a fresh Rng in each benchmark repeat the same shapes on every run of a build,
// so timings can be compared. Each draw advances g, so an added or removed draw changes every
// shape after it.
struct Rng {
  std::mt19937_64 g{12345};
  double u(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
  AcGePoint2d point() { return AcGePoint2d(u(-10, 10), u(-10, 10)); }
};

std::vector<std::unique_ptr<AcGeCurve2d>> segments(Rng& r) {
  std::vector<std::unique_ptr<AcGeCurve2d>> v;
  for (int i = 0; i < kPairs; ++i) v.emplace_back(new AcGeLineSeg2d(r.point(), r.point()));
  return v;
}

std::vector<std::unique_ptr<AcGeCurve2d>> arcs(Rng& r) {
  std::vector<std::unique_ptr<AcGeCurve2d>> v;
  for (int i = 0; i < kPairs; ++i) {
    const double s = r.u(0, 2 * kPi);
    // The end angle is the start plus a sweep of 1 to 2 pi radians, so no arc is shorter than one
    // radian. The end is not wrapped: a start of 6 and a sweep of 3 give an end of 9.
    v.emplace_back(new AcGeCircArc2d(AcGePoint2d(r.u(-5, 5), r.u(-5, 5)), r.u(1, 8), s, s + r.u(1, 2 * kPi)));
  }
  return v;
}

std::vector<std::unique_ptr<AcGeCurve2d>> ellipses(Rng& r) {
  std::vector<std::unique_ptr<AcGeCurve2d>> v;
  for (int i = 0; i < kPairs; ++i) {
    // m is a unit vector at a random angle and gives the first axis; its perpendicular gives the
    // second. The radii are drawn independently, so the first may be the smaller, as with 1 and 4.
    const AcGeVector2d m = AcGeVector2d(1, 0).rotateBy(r.u(0, 2 * kPi));
    const double s = r.u(0, 2 * kPi);
    v.emplace_back(new AcGeEllipArc2d(AcGePoint2d(r.u(-5, 5), r.u(-5, 5)), m, m.perpVector(), r.u(1, 8),
                                      r.u(0.5, 4), s, s + r.u(1, 2 * kPi)));
  }
  return v;
}

std::vector<std::unique_ptr<AcGeCurve2d>> nurbs(Rng& r) {
  std::vector<std::unique_ptr<AcGeCurve2d>> v;
  // A cubic with 8 control points needs 8 + 3 + 1 = 12 knots. Repeating each end value four times
  // makes the curve start and end on its outer control points.
  const AcGeDoubleArray knots = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
  for (int i = 0; i < kPairs; ++i) {
    AcGePoint2dArray pts;
    // The x values step evenly from -10 at k = 0 to 10 at k = 7, and only y is random, so the
    // curve runs from left to right without turning back.
    for (int k = 0; k < 8; ++k) pts.append(AcGePoint2d(-10 + 20.0 * k / 7, r.u(-8, 8)));
    v.emplace_back(new AcGeNurbCurve2d(3, knots, pts));
  }
  return v;
}

// Both vectors must hold kPairs curves, since one index serves both: a[i] meets only b[i], never
// the other curves of b.
void run(benchmark::State& state, const std::vector<std::unique_ptr<AcGeCurve2d>>& a,
         const std::vector<std::unique_ptr<AcGeCurve2d>>& b) {
  size_t i = 0;
  long points = 0;
  for (auto _ : state) {
    AcGeCurveCurveInt2d ci(*a[i], *b[i]);
    // Reading the count inside the loop keeps the whole intersection in the timing, whether the
    // constructor or this call does the work.
    points += ci.numIntPoints();
    benchmark::DoNotOptimize(points);
    i = (i + 1) % kPairs;
  }
  state.SetItemsProcessed(state.iterations());
  // The mean number of intersections shows whether the shapes still cross as before: a faster run
  // with a different mean did different work.
  state.counters["points_per_pair"] = benchmark::Counter(static_cast<double>(points) / state.iterations());
}

void BM_LineArc(benchmark::State& state) {
  Rng r;
  // Declarators are evaluated from left to right, so the segments take their draws from r before
  // the arcs do. Swapping them changes both sets. Both are built before the timed loop starts.
  const auto a = segments(r), b = arcs(r);
  run(state, a, b);
}
void BM_ArcArc(benchmark::State& state) {
  Rng r;
  const auto a = arcs(r), b = arcs(r);
  run(state, a, b);
}
void BM_EllipseLine(benchmark::State& state) {
  Rng r;
  const auto a = ellipses(r), b = segments(r);
  run(state, a, b);
}
void BM_NurbsLine(benchmark::State& state) {
  Rng r;
  const auto a = nurbs(r), b = segments(r);
  run(state, a, b);
}
void BM_EllipseArc(benchmark::State& state) {
  Rng r;
  const auto a = ellipses(r), b = arcs(r);
  run(state, a, b);
}

BENCHMARK(BM_LineArc);
BENCHMARK(BM_ArcArc);
BENCHMARK(BM_EllipseLine);
BENCHMARK(BM_NurbsLine);
BENCHMARK(BM_EllipseArc);

}  // namespace

BENCHMARK_MAIN();
