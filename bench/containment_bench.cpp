// Point containment and polygon selection on the shared peer workload: the
// 1,000-vertex star boundary and one million points written by
// ../shared/bench-peers/gen.py (default folder /tmp/bench-peers-data, or
// VARNOX_BENCH_DATA). Beside the library's operations, in the same run:
// a plain even-odd loop over the boundary's edges, and GEOS prepared
// containment (libgeos_c loaded at run time; skipped when it is missing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "geos_runtime.h"
#include "peer_workload.h"
#include "spatial/ArxJudgeClass_internal.h"
#include "testing/host_testing.h"

namespace {

// Coordinates sit in parallel arrays: bx[i] pairs with by[i], px[i] with py[i]. The ring does not
// repeat its first vertex, so each user has to supply the closing edge itself.
struct Workload {
  std::vector<double> bx, by;  // boundary, open ring
  std::vector<double> px, py;  // points
  bool ok = false;
};

// The static local reads the data on the first call and every later call returns the same object.
// The benchmarks reach it through ready() before their loops, so file reading stays out of the
// measured time.
const Workload& workload() {
  static Workload w = [] {
    Workload out;
    bench::readBoundary(out.bx, out.by);
    const std::vector<double> xy = bench::readDoubles("points.bin");
    // Testing i + 1 drops an unpaired last value: five doubles give two points.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      out.px.push_back(xy[i]);
      out.py.push_back(xy[i + 1]);
    }
    out.ok = out.bx.size() >= 3 && !out.px.empty();
    return out;
  }();
  return w;
}

// SkipWithError only marks the run as failed and does not leave the benchmark, so callers must
// return when this gives false.
bool ready(benchmark::State& state) {
  if (workload().ok) return true;
  state.SkipWithError(bench::kNoWorkload);
  return false;
}

AcGePoint3dArray boundaryArray() {
  const Workload& w = workload();
  AcGePoint3dArray pts;
  for (size_t i = 0; i < w.bx.size(); ++i) pts.append(AcGePoint3d(w.bx[i], w.by[i], 0));
  return pts;
}

// Items are iterations times points, so the reported rate is points per second. The inside counter
// holds the last iteration's total, which lets the methods' answers be compared as well as their
// speed.
void finish(benchmark::State& state, long inside) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(workload().px.size()));
  state.counters["inside"] = static_cast<double>(inside);
}

void BM_JudgePointInRegion_Vertices(benchmark::State& state) {
  if (!ready(state)) return;
  const Workload& w = workload();
  const AcGePoint3dArray boundary = boundaryArray();
  long inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t i = 0; i < w.px.size(); ++i)
      inside += ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(w.px[i], w.py[i], 0), boundary);
  }
  finish(state, inside);
}

void BM_JudgePointInRegion_Id(benchmark::State& state) {
  if (!ready(state)) return;
  const Workload& w = workload();
  vxhost::newDrawing();
  auto* pl = new AcDbPolyline();
  for (size_t i = 0; i < w.bx.size(); ++i)
    pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(w.bx[i], w.by[i]));
  // The vertices form an open ring; this flag adds the edge from the last one back to the first.
  pl->setClosed(true);
  AcDbObjectId id;
  ArxEntity::Arx_addToModelSpace(pl, id);
  pl->close();
  long inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t i = 0; i < w.px.size(); ++i)
      inside += ArxJudgeClass::Arx_JudgePointInRegion(AcGePoint3d(w.px[i], w.py[i], 0), id);
  }
  finish(state, inside);
}

// The boundary prepared once (the clipping driver's form), then asked
// about every point.
void BM_PreparedRegion(benchmark::State& state) {
  if (!ready(state)) return;
  const Workload& w = workload();
  const varnox::detail::PreparedRegion prepared(boundaryArray());
  long inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t i = 0; i < w.px.size(); ++i) inside += prepared.contains(AcGePoint3d(w.px[i], w.py[i], 0));
  }
  finish(state, inside);
}

// Building the prepared boundary.
void BM_PreparedRegionBuild(benchmark::State& state) {
  if (!ready(state)) return;
  const AcGePoint3dArray boundary = boundaryArray();
  for (auto _ : state) {
    // Built and destroyed within each iteration, so the time covers both.
    const varnox::detail::PreparedRegion prepared(boundary);
    benchmark::DoNotOptimize(prepared.indexed());
  }
}

// The textbook even-odd test (crossings of the horizontal ray to +x).
void BM_PlainEvenOddLoop(benchmark::State& state) {
  if (!ready(state)) return;
  const Workload& w = workload();
  const size_t n = w.bx.size();
  long inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t k = 0; k < w.px.size(); ++k) {
      const double x = w.px[k], y = w.py[k];
      bool in = false;
      // j trails i by one and starts at n - 1, so the closing edge is tested first: for n = 4 the
      // pairs are (0,3), (1,0), (2,1), (3,2).
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // An edge counts only when its ends lie on different sides of y, with an end exactly at y
        // taken as not above. A vertex shared by two edges is thus not counted twice on a pass
        // through, and horizontal edges drop out before the division. For i = (0,0), j = (10,10)
        // and y = 4 the crossing is at x = 4: a point at x = 3 toggles, one at x = 5 does not.
        if ((w.by[i] > y) != (w.by[j] > y) &&
            x < (w.bx[j] - w.bx[i]) * (y - w.by[i]) / (w.by[j] - w.by[i]) + w.bx[i])
          in = !in;
      }
      inside += in;
    }
    benchmark::DoNotOptimize(inside);
  }
  finish(state, inside);
}

using bench::geos;
using bench::Geos;

void BM_GeosPreparedContains(benchmark::State& state) {
  if (!ready(state)) return;
  const Geos& g = geos();
  if (!g.ok) {
    state.SkipWithError(bench::kNoGeos);
    return;
  }
  const Workload& w = workload();
  // Prepared before the loop, so the time covers only making, testing and destroying the points.
  const bench::GeosArea area(g, w.bx, w.by);
  GEOSContextHandle_t ctx = area.ctx;
  const GEOSPreparedGeometry* prepared = area.prepared;
  long inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t k = 0; k < w.px.size(); ++k) {
      GEOSGeometry* pt = g.point(ctx, w.px[k], w.py[k]);
      // GEOS returns 2 on an exception, so comparing with 1 keeps a failed test out of the count.
      // Points exactly on the boundary are not contained by its definition.
      inside += g.contains(ctx, prepared, pt) == 1;
      g.destroy(ctx, pt);
    }
  }
  finish(state, inside);
}

// The crossing polygon of the boundary on a drawing of one point entity at
// each of the million points.
void BM_SelectEntOfPointArr(benchmark::State& state) {
  if (!ready(state)) return;
  const Workload& w = workload();
  vxhost::newDrawing();
  AcDbBlockTable* bt = nullptr;
  acdbHostApplicationServices()->workingDatabase()->getBlockTable(bt, AcDb::kForRead);
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
  bt->close();
  for (size_t k = 0; k < w.px.size(); ++k) {
    auto* p = new AcDbPoint(AcGePoint3d(w.px[k], w.py[k], 0));
    AcDbObjectId id;
    ms->appendAcDbEntity(id, p);
    // Once appended, the point belongs to the database, so it is closed here and not deleted.
    p->close();
  }
  // The record was opened for write; it is closed before the selection needs to read model space.
  ms->close();
  const AcGePoint3dArray boundary = boundaryArray();
  AcDbObjectIdArray ids;
  for (auto _ : state) {
    ArxSelectEntity::Arx_SelectEntOfPointArr(boundary, ids);
    benchmark::DoNotOptimize(ids.length());
  }
  // The rate is still per workload point, while the inside counter here is the number of entities
  // selected.
  finish(state, ids.length());
}

BENCHMARK(BM_JudgePointInRegion_Vertices)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JudgePointInRegion_Id)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreparedRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
// No fixed iteration count here: one build is short, so the library chooses how many to run. The
// others pass over the whole point set per iteration and are pinned to a few.
BENCHMARK(BM_PreparedRegionBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEvenOddLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosPreparedContains)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SelectEntOfPointArr)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
