// Reading and writing a large drawing in DXF: the 166 MB drawing of the
// peer baselines (500,000 lines, 50,000 bulged polylines, 20,000 texts,
// some in Chinese), made by ../shared/bench-peers/gen.py into
// /tmp/bench-peers-data (or the file VARNOX_BENCH_DXF names).
//
// Run: build/default/bench/dxf_bench [--benchmark_filter=...]
// Reported per case: time, MB/s (bytes of the file per second) and the
// process's peak resident memory so far (peak_rss_MB; run one case per
// process with --benchmark_filter for the peak of each).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/db_testing.h"
#include "db/symtab.h"
#include "dxf/dxf_testing.h"
#include "peer_workload.h"

namespace {

// The large drawing of the peer workload, or the file VARNOX_BENCH_DXF names.
std::string benchFile() {
  const char* env = std::getenv("VARNOX_BENCH_DXF");
  return env ? env : bench::workloadDir() + "/large.dxf";
}

size_t fileSize() {
  struct stat st {};
  return stat(benchFile().c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The whole file from disk into a new drawing, as readDwgFile does.
void BM_ReadFile(benchmark::State& state) {
  CString name = CString::fromUtf8(benchFile());
  size_t size = fileSize();
  if (size == 0) {
    state.SkipWithError(bench::kNoWorkload);
    return;
  }
  for (auto _ : state) {
    auto* db = new AcDbDatabase(true, true);
    Acad::ErrorStatus es = db->readDwgFile(name);
    if (es != Acad::eOk) state.SkipWithError("the read failed");
    state.PauseTiming();
    delete db;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text already in memory into a new drawing with the reader's thread
// count set (0: its own choice, as readDwgFile makes it), for the part of
// the read that the count decides.
void BM_ReadTextThreads(benchmark::State& state) {
  std::ifstream in(benchFile(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) {
    state.SkipWithError(bench::kNoWorkload);
    return;
  }
  vxhost::dxf::ReadOptions opt;
  opt.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* db = new AcDbDatabase(true, true);
    if (vxhost::dxf::readDxfText(db, text.data(), text.size(), &opt) != Acad::eOk)
      state.SkipWithError("the read failed");
    state.PauseTiming();
    delete db;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadTextThreads)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The read, then the first box query of model space, which packs the
// spatial index that the read leaves to be made when first needed.
void BM_ReadFileThenFirstQuery(benchmark::State& state) {
  CString name = CString::fromUtf8(benchFile());
  size_t size = fileSize();
  if (size == 0) {
    state.SkipWithError(bench::kNoWorkload);
    return;
  }
  size_t found = 0;
  for (auto _ : state) {
    auto* db = new AcDbDatabase(true, true);
    if (db->readDwgFile(name) != Acad::eOk) state.SkipWithError("the read failed");
    AcDbObjectId ms;
    {
      AcDbBlockTable* bt = nullptr;
      if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
        bt->getAt(ACDB_MODEL_SPACE, ms);
        bt->close();
      }
    }
    std::vector<AcDbObjectId> ids;
    vxhost::queryBox(ms, AcGePoint2d(4000, 4000), AcGePoint2d(4100, 4100), ids);
    found = ids.size();
    state.PauseTiming();
    delete db;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ReadFileThenFirstQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawing as DXF text into memory, then saved through a temporary file.
void BM_WriteFile(benchmark::State& state) {
  if (fileSize() == 0) {
    state.SkipWithError(bench::kNoWorkload);
    return;
  }
  auto* db = new AcDbDatabase(true, true);
  if (db->readDwgFile(CString::fromUtf8(benchFile())) != Acad::eOk) {
    state.SkipWithError("the read failed");
    delete db;
    return;
  }
  CString out = CString::fromUtf8("/tmp/vx_dxf_bench_out.dxf");
  size_t written = 0;
  for (auto _ : state) {
    if (db->saveAs(out) != Acad::eOk) state.SkipWithError("the save failed");
    state.PauseTiming();
    std::ifstream f("/tmp/vx_dxf_bench_out.dxf", std::ios::binary | std::ios::ate);
    written = static_cast<size_t>(f.tellg());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["peak_rss_MB"] = peakRssMb();
  std::remove("/tmp/vx_dxf_bench_out.dxf");
  delete db;
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
