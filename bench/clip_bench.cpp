// Clipping a whole area (ArxPartSave::Arx_InterceptPark) against the
// 1,000-vertex star boundary of ../shared/bench-peers/gen.py: on the
// 500,000 lines of its large drawing alone, and on generated drawings of
// 10,000 and 500,000 entities of every kind the driver cuts (lines, arcs,
// circles, bulged polylines, texts, block references). Beside them, in the
// same run, GEOS clipping the same lines by the same polygon (prepared
// containment keeps wholly inside lines as they are, the rest go through
// intersects and intersection), loaded at run time; skipped when missing.
//
// Data: /tmp/bench-peers-data (or VARNOX_BENCH_DATA): boundary.txt,
// large_lines.bin. Each case builds its drawing outside the timed part and
// runs the driver once per iteration on a fresh drawing.
//
// Run: build/default/bench/clip_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "geos_runtime.h"
#include "peer_workload.h"
#include "testing/host_testing.h"

namespace {

struct Workload {
  std::vector<double> bx, by;  // boundary, open ring
  std::vector<double> lines;   // x1 y1 x2 y2 per line
  bool ok = false;
};

const Workload& workload() {
  static Workload w = [] {
    Workload out;
    bench::readBoundary(out.bx, out.by);
    out.lines = bench::readDoubles("large_lines.bin");
    out.lines.resize(out.lines.size() / 4 * 4);
    out.ok = out.bx.size() >= 3 && !out.lines.empty();
    return out;
  }();
  return w;
}

bool ready(benchmark::State& state) {
  if (workload().ok) return true;
  state.SkipWithError(bench::kNoWorkload);
  return false;
}

// ---- Drawings --------------------------------------------------------------

class ModelSpace {
 public:
  explicit ModelSpace(AcDbDatabase* db) { acdbOpenObject(ms_, db->currentSpaceId(), AcDb::kForWrite); }
  ~ModelSpace() {
    if (ms_) ms_->close();
  }
  AcDbObjectId add(AcDbEntity* e) {
    AcDbObjectId id;
    ms_->appendAcDbEntity(id, e);
    e->close();
    return id;
  }

 private:
  AcDbBlockTableRecord* ms_ = nullptr;
};

AcDbObjectId addBoundary(ModelSpace& ms) {
  const Workload& w = workload();
  auto* pl = new AcDbPolyline();
  for (size_t i = 0; i < w.bx.size(); ++i)
    pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(w.bx[i], w.by[i]));
  pl->setClosed(true);
  return ms.add(pl);
}

AcDbObjectId linesDrawing() {
  vxhost::newDrawing();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  ModelSpace ms(db);
  AcDbObjectId boundary = addBoundary(ms);
  const std::vector<double>& l = workload().lines;
  for (size_t k = 0; k + 3 < l.size(); k += 4)
    ms.add(new AcDbLine(AcGePoint3d(l[k], l[k + 1], 0), AcGePoint3d(l[k + 2], l[k + 3], 0)));
  return boundary;
}

// A block of a 40 x 30 lot: its outline, a circle and a text.
AcDbObjectId lotBlock(AcDbDatabase* db) {
  AcDbBlockTable* bt = nullptr;
  db->getBlockTable(bt, AcDb::kForWrite);
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"LOT");
  AcDbObjectId id;
  bt->add(id, rec);
  bt->close();
  const double xy[][4] = {{0, 0, 40, 0}, {40, 0, 40, 30}, {40, 30, 0, 30}, {0, 30, 0, 0}};
  for (const auto& s : xy) {
    auto* line = new AcDbLine(AcGePoint3d(s[0], s[1], 0), AcGePoint3d(s[2], s[3], 0));
    rec->appendAcDbEntity(line);
    line->close();
  }
  auto* c = new AcDbCircle(AcGePoint3d(20, 15, 0), AcGeVector3d::kZAxis, 6);
  rec->appendAcDbEntity(c);
  c->close();
  auto* t = new AcDbText(AcGePoint3d(2, 2, 0), L"地块", AcDbObjectId::kNull, 3.0);
  rec->appendAcDbEntity(t);
  t->close();
  rec->close();
  return id;
}

// n entities in the 10,000-unit square: half lines, a tenth each arcs,
// circles and texts, 15 % bulged polylines, 5 % block references.
AcDbObjectId mixedDrawing(int n) {
  vxhost::newDrawing();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbObjectId block = lotBlock(db);
  ModelSpace ms(db);
  AcDbObjectId boundary = addBoundary(ms);
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<double> u(0, 1);
  const double area = 10000.0, pi = 3.14159265358979;
  auto clamp = [&](double v) { return std::min(std::max(v, 0.0), area); };
  for (int i = 0; i < n; ++i) {
    const double x = u(rng) * area, y = u(rng) * area, kind = u(rng);
    if (kind < 0.5) {
      double a = u(rng) * 2 * pi, len = 1 + u(rng) * 499;
      ms.add(new AcDbLine(AcGePoint3d(x, y, 0),
                          AcGePoint3d(clamp(x + len * std::cos(a)), clamp(y + len * std::sin(a)), 0)));
    } else if (kind < 0.6) {
      double a = u(rng) * 2 * pi;
      ms.add(new AcDbArc(AcGePoint3d(x, y, 0), 5 + u(rng) * 195, a, a + 0.3 + u(rng) * 5));
    } else if (kind < 0.7) {
      ms.add(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, 5 + u(rng) * 195));
    } else if (kind < 0.85) {
      auto* pl = new AcDbPolyline();
      const int m = 10 + static_cast<int>(u(rng) * 41);
      double px = x, py = y;
      for (int j = 0; j < m; ++j) {
        double b = u(rng) < 0.25 ? u(rng) * 2 - 1 : 0.0;
        pl->addVertexAt(static_cast<unsigned int>(j), AcGePoint2d(px, py), b);
        double a = u(rng) * 2 * pi, step = 10 + u(rng) * 190;
        px = clamp(px + step * std::cos(a));
        py = clamp(py + step * std::sin(a));
      }
      pl->setClosed(u(rng) < 0.3);
      ms.add(pl);
    } else if (kind < 0.95) {
      ms.add(new AcDbText(AcGePoint3d(x, y, 0), i % 4 == 0 ? L"消防通道" : L"TXT", AcDbObjectId::kNull,
                          2.5 + u(rng) * 47.5));
    } else {
      auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), block);
      ref->setRotation(u(rng) * 2 * pi);
      ms.add(ref);
    }
  }
  return boundary;
}

void runDriver(benchmark::State& state, AcDbObjectId (*build)(int), int n) {
  if (!ready(state)) return;
  long made = 0;
  long entities = 0;
  double keptLength = 0;
  for (auto _ : state) {
    AcDbObjectId boundary = build(n);
    entities = n > 0 ? n : static_cast<long>(workload().lines.size() / 4);
    AcDbObjectIdArray result;
    auto t0 = std::chrono::steady_clock::now();
    ArxPartSave::Arx_InterceptPark(boundary, result);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    made = result.length();
    keptLength = 0;
    for (AcDbObjectId id : result) {
      AcDbLine* line = nullptr;
      if (acdbOpenObject(line, id, AcDb::kForRead) != Acad::eOk) continue;
      keptLength += line->startPoint().distanceTo(line->endPoint());
      line->close();
    }
  }
  state.counters["kept_line_length"] = keptLength;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entities);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["made"] = static_cast<double>(made);
}

AcDbObjectId buildLines(int) { return linesDrawing(); }

void BM_InterceptPark_Lines500k(benchmark::State& state) { runDriver(state, buildLines, 0); }
void BM_InterceptPark_Mixed(benchmark::State& state) {
  runDriver(state, mixedDrawing, static_cast<int>(state.range(0)));
}

// ---- GEOS ------------------------------------------------------------------

using bench::geos;
using bench::Geos;

// GEOS on the same lines: wholly inside kept as they are, the rest cut.
void BM_Geos_ClipLines500k(benchmark::State& state) {
  if (!ready(state)) return;
  const Geos& g = geos();
  if (!g.ok) {
    state.SkipWithError(bench::kNoGeos);
    return;
  }
  const Workload& w = workload();
  const bench::GeosArea area(g, w.bx, w.by);
  GEOSContextHandle_t ctx = area.ctx;
  GEOSGeometry* poly = area.poly;
  const GEOSPreparedGeometry* prepared = area.prepared;
  double kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (size_t k = 0; k + 3 < w.lines.size(); k += 4) {
      GEOSCoordSequence* s = g.seqCreate(ctx, 2, 2);
      g.seqSetXY(ctx, s, 0, w.lines[k], w.lines[k + 1]);
      g.seqSetXY(ctx, s, 1, w.lines[k + 2], w.lines[k + 3]);
      GEOSGeometry* line = g.lineString(ctx, s);
      if (g.contains(ctx, prepared, line) == 1) {
        kept += std::hypot(w.lines[k + 2] - w.lines[k], w.lines[k + 3] - w.lines[k + 1]);
      } else if (g.intersects(ctx, prepared, line) == 1) {
        GEOSGeometry* r = g.intersection(ctx, line, poly);
        double len = 0;
        if (r) {
          g.length(ctx, r, &len);
          g.destroy(ctx, r);
        }
        kept += len;
      }
      g.destroy(ctx, line);
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(w.lines.size() / 4));
  state.counters["kept_length"] = kept;
}

}  // namespace

BENCHMARK(BM_InterceptPark_Lines500k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Geos_ClipLines500k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterceptPark_Mixed)
    ->Arg(10000)
    ->Arg(500000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
