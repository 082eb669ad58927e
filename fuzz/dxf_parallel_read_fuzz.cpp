// Fuzz target of the DXF reader on several threads: any bytes read with
// workers (batches of a few entities, so that even a small file takes that
// path) must give exactly what a read on one thread gives: the status, the
// warnings and errors, and the drawing as written.
//
// Run: ./a.out -max_len=65536 -timeout=10 -rss_limit_mb=2048 CORPUS tests/data/dxf
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/database.h"
#include "dxf/dxf_testing.h"

namespace {

struct Outcome {
  Acad::ErrorStatus es;
  vxhost::DxfReport report;
  std::string text;
};

Outcome readWith(const std::uint8_t* data, size_t size, int threads) {
  auto* db = new AcDbDatabase(true, true);
  vxhost::dxf::ReadOptions opt;
  opt.threads = threads;
  opt.batchRecords = 3;
  Outcome out;
  out.es = vxhost::dxf::readDxfText(db, reinterpret_cast<const char*>(data), size, &opt);
  out.report = vxhost::lastDxfReport();
  vxhost::writeDxf(db, out.text);
  delete db;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const Outcome one = readWith(data, size, 1);
  const Outcome many = readWith(data, size, 3);
  if (one.es != many.es || one.report.errors != many.report.errors ||
      one.report.warnings != many.report.warnings || one.text != many.text) {
    std::fprintf(stderr, "a read on three threads differs from the read on one\n");
    std::abort();
  }
  return 0;
}
