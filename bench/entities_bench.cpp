// Entities of the host: appending, intersecting and the spatial index.
//
// Sizes: one million lines appended to model space; a line against a closed
// polyline of 10,000 segments; a box query (a window meeting about 25
// entities) on a drawing of one million lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host.h"
#include "testing/host_testing.h"

namespace {

AcDbObjectId modelSpaceId(AcDbDatabase* db) {
  AcDbBlockTable* bt = nullptr;
  db->getBlockTable(bt, AcDb::kForRead);
  AcDbObjectId id;
  bt->getAt(ACDB_MODEL_SPACE, id);
  bt->close();
  return id;
}

// A grid of 1000 x 1000 short lines, one per unit cell.
void appendGrid(AcDbDatabase* db, int side) {
  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, modelSpaceId(db), AcDb::kForWrite);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      auto* l = new AcDbLine(AcGePoint3d(i, j, 0), AcGePoint3d(i + 0.5, j + 0.5, 0));
      ms->appendAcDbEntity(l);
      l->close();
    }
  ms->close();
}

void BM_AppendMillionLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AcDbDatabase* db = vxhost::newDrawing();
    state.ResumeTiming();
    appendGrid(db, 1000);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_AppendMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LineAgainstPolylineOf10000Segments(benchmark::State& state) {
  AcDbPolyline pl;
  const int n = 10000;
  for (int i = 0; i < n; ++i) {
    double a = 2 * 3.141592653589793 * i / n;
    pl.addVertexAt(i, AcGePoint2d(100 * std::cos(a), 100 * std::sin(a)), i % 2 ? 0.01 : 0.0);
  }
  pl.setClosed(true);
  AcDbLine line(AcGePoint3d(-200, 3, 0), AcGePoint3d(200, 7, 0));
  for (auto _ : state) {
    AcGePoint3dArray pts;
    line.intersectWith(&pl, AcDb::kOnBothOperands, pts);
    if (pts.length() != 2) state.SkipWithError("expected two points");
    benchmark::DoNotOptimize(pts);
  }
}
BENCHMARK(BM_LineAgainstPolylineOf10000Segments)->Unit(benchmark::kMicrosecond);

void BM_BoxQueryOnMillionEntities(benchmark::State& state) {
  AcDbDatabase* db = vxhost::newDrawing();
  appendGrid(db, 1000);
  AcDbObjectId ms = modelSpaceId(db);
  std::vector<AcDbObjectId> out;
  vxhost::queryBox(ms, AcGePoint2d(0, 0), AcGePoint2d(1, 1), out);  // builds the index
  double x = 0;
  for (auto _ : state) {
    x = std::fmod(x + 37.0, 990.0);
    vxhost::queryBox(ms, AcGePoint2d(x, x), AcGePoint2d(x + 4.2, x + 4.2), out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["hits"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BoxQueryOnMillionEntities)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
