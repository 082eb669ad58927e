// Offsetting polyline paths of growing size, half of the segments arcs:
// segments per second, and the fitted growth of the cost.
#include <benchmark/benchmark.h>

#include <cmath>

#include "VarnoxArxBase.h"

namespace {

// A path heading along x with alternating gentle turns; every odd segment
// an arc of bulge +-0.15, so nothing collapses at offset 0.5.
void makePath(int segments, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  double x = 0, y = 0;
  pts.append(AcGePoint3d(x, y, 0));
  for (int i = 0; i < segments; ++i) {
    double heading = (i % 4 < 2 ? 0.3 : -0.3);
    x += 10 * std::cos(heading);
    y += 10 * std::sin(heading);
    pts.append(AcGePoint3d(x, y, 0));
    bulges.append(i % 2 == 1 ? (i % 4 == 1 ? 0.15 : -0.15) : 0.0);
  }
  bulges.append(0.0);
}

void BM_OffsetPath(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AcGePoint3dArray pts, outPts;
  AcGeDoubleArray bulges, outBulges;
  makePath(n, pts, bulges);
  // Just left of the first segment's middle.
  const AcGePoint3d pick(5 * std::cos(0.3) - 0.01 * std::sin(0.3), 5 * std::sin(0.3) + 0.01 * std::cos(0.3),
                         0);
  for (auto _ : state) {
    int r = ArxPolyline::Arx_offsetPline(pts, bulges, pick, 0.5, outPts, outBulges);
    benchmark::DoNotOptimize(r);
  }
  if (outPts.length() != n + 1) state.SkipWithError("the offset dropped segments");
  state.counters["segments_per_second"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(n);
}
BENCHMARK(BM_OffsetPath)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
