// Selection by crossing window and by crossing polygon (100 vertices) on a
// drawing of one million point entities on a 1000 x 1000 grid.
#include <benchmark/benchmark.h>

#include <cmath>

#include "host.h"
#include "testing/host_testing.h"

namespace {

constexpr int kSide = 1000;  // kSide * kSide entities

void buildDrawing() {
  static bool built = false;
  if (built) return;
  built = true;
  AcDbDatabase* db = vxhost::newDrawing();
  AcDbBlockTable* bt = nullptr;
  db->getBlockTable(bt, AcDb::kForRead);
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
  bt->close();
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      auto* p = new AcDbPoint(AcGePoint3d(i, j, 0));
      ms->appendAcDbEntity(p);
      p->close();
    }
  }
  ms->close();
}

void countAndFree(benchmark::State& state, int status, ads_name ss) {
  Adesk::Int32 n = 0;
  if (status == RTNORM) {
    acedSSLength(ss, &n);
    acedSSFree(ss);
  }
  state.counters["selected"] = n;
}

// A 50 x 50 crossing window: 2601 entities.
void BM_CrossingWindow(benchmark::State& state) {
  buildDrawing();
  ads_point a = {400, 400, 0}, b = {450, 450, 0};
  for (auto _ : state) {
    ads_name ss;
    int st = acedSSGet(L"C", a, b, nullptr, ss);
    countAndFree(state, st, ss);
  }
}
BENCHMARK(BM_CrossingWindow)->Unit(benchmark::kMillisecond);

// A crossing polygon of 100 vertices on a circle of radius 25.
void BM_CrossingPolygon100(benchmark::State& state) {
  buildDrawing();
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  for (int i = 0; i < 100; ++i) {
    double t = 2 * M_PI * i / 100;
    resbuf* rb = acutNewRb(RTPOINT);
    rb->resval.rpoint[0] = 500 + 25 * std::cos(t);
    rb->resval.rpoint[1] = 500 + 25 * std::sin(t);
    (tail ? tail->rbnext : head) = rb;
    tail = rb;
  }
  for (auto _ : state) {
    ads_name ss;
    int st = acedSSGet(L"CP", head, nullptr, nullptr, ss);
    countAndFree(state, st, ss);
  }
  acutRelRb(head);
}
BENCHMARK(BM_CrossingPolygon100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
