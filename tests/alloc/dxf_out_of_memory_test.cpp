// Memory that runs out at any one allocation of a read or a write of DXF
// text in memory: the call gives a status (no exception leaves it) and
// leaves nothing open. This program's own operator new fails the one
// allocation it is told to, counted from when it is armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "db/database.h"
#include "dxf/dxf_testing.h"
#include "testing/host_testing.h"

namespace {
// Allocations before the one that fails; below zero: none fails.
std::atomic<long> gCountdown{-1};
}  // namespace

namespace {
void* allocate(std::size_t size) {
  if (gCountdown.load(std::memory_order_relaxed) >= 0 && gCountdown.fetch_sub(1) == 0) return nullptr;
  return std::malloc(size ? size : 1);
}
}  // namespace

// Every form of the plain operators, so that each allocation counts and
// each pair matches (the sanitizer checks that it does).
void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// (The compiler takes the replaced pairs for mismatched ones.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
  Acad::ErrorStatus es = Acad::eOk;
  bool threw = false;
  bool failed = false;  // the allocation that fails was reached
  long left = 0;        // of the count, at the end
};

// Runs op (a read or a write) with the allocation after `before` others
// failing (none for before < 0).
template <class Op>
Outcome run(long before, Op op) {
  Outcome o;
  gCountdown.store(before);
  try {
    o.es = op();
  } catch (...) {
    o.threw = true;
  }
  o.left = gCountdown.exchange(-1);
  o.failed = before >= 0 && o.left < 0;
  return o;
}

// Fails each allocation of op in turn (every step-th of a long one), on a
// fresh database from make each time: every run gives eOk or, when memory
// ran out, eOutOfMemory, and leaves no object open.
template <class Make, class Op>
void failEachAllocation(Make make, Op op) {
  long total = 0;
  {
    AcDbDatabase* db = make();
    const long kMany = 1L << 40;
    Outcome o = run(kMany, [&] { return op(db); });
    total = kMany - o.left;
    delete db;
    ASSERT_FALSE(o.threw);
    ASSERT_EQ(o.es, Acad::eOk);
  }
  ASSERT_GT(total, 0);
  const long step = std::max(1L, total / 1500);
  int outOfMemory = 0;
  for (long n = 0; n < total && !testing::Test::HasFailure(); n += step) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    AcDbDatabase* db = make();
    Outcome o = run(n, [&] { return op(db); });
    EXPECT_FALSE(o.threw);
    EXPECT_TRUE(o.es == Acad::eOk || (o.failed && o.es == Acad::eOutOfMemory)) << o.es;
    EXPECT_EQ(vxhost::openObjectCount(), 0);
    outOfMemory += o.es == Acad::eOutOfMemory;
    delete db;
  }
  EXPECT_GT(outOfMemory, 0);
}

const struct {
  const char* name;
  std::string path;
} kDrawings[] = {
    // Every kind the reader knows, and one nobody here wrote (blocks in
    // blocks, with attributes).
    {"every kind", std::string(VARNOX_TEST_DATA_DIR) + "/dxf/r2007_every_kind.dxf"},
    {"nested attributes",
     std::string(VARNOX_TEST_DATA_DIR) + "/../../../shared/dxf-samples/gdal/attrib-nested.dxf"},
};

TEST(DxfOutOfMemory, AtEveryAllocationAReadGivesAStatusAndLeavesNothingOpen) {
  for (const auto& d : kDrawings) {
    SCOPED_TRACE(d.name);
    std::string text = fileText(d.path);
    ASSERT_FALSE(text.empty()) << d.path;
    failEachAllocation([] { return new AcDbDatabase(true, true); },
                       [&](AcDbDatabase* db) { return vxhost::readDxf(db, text.data(), text.size()); });
  }
}

TEST(DxfOutOfMemory, AtEveryAllocationAWriteGivesAStatusAndLeavesNothingOpen) {
  for (const auto& d : kDrawings) {
    SCOPED_TRACE(d.name);
    std::string text = fileText(d.path);
    ASSERT_FALSE(text.empty()) << d.path;
    auto make = [&] {
      auto* db = new AcDbDatabase(true, true);
      EXPECT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk);
      return db;
    };
    failEachAllocation(make, [](AcDbDatabase* db) {
      std::string out;
      return vxhost::writeDxf(db, out);
    });
  }
}

}  // namespace
