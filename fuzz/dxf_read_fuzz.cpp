// Fuzz target of the DXF reader: any bytes read into a fresh drawing must
// give a status, never a crash, a hang or an unbounded allocation; a file
// that reads must also write and be inserted into another drawing.
//
// Build (clang): clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
//   -DVXHOST_BUILDING -Ihost fuzz/dxf_read_fuzz.cpp host/{base,ge,rx,db,ap,ed,dxf,testing}/*.cpp -ldl
// Run: ./a.out -max_len=65536 -timeout=10 -rss_limit_mb=2048 CORPUS tests/data/dxf
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/database.h"
#include "dxf/dxf_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto* db = new AcDbDatabase(true, true);
  Acad::ErrorStatus es = vxhost::readDxf(db, reinterpret_cast<const char*>(data), size);
  if (es == Acad::eOk) {
    std::string out;
    vxhost::writeDxf(db, out);
    auto* into = new AcDbDatabase(true, true);
    AcDbObjectId block;
    into->insert(block, L"FUZZ", db);
    delete into;
  }
  delete db;
  return 0;
}
