// Reading a large drawing on several threads gives what reading it on one
// gives: the same objects with the same handles and values, the same
// warnings in the same order, and after an error the same first error and
// the same objects left behind, erased ones included.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dxf/dxf_testing.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

std::string hex(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", v);
  return buf;
}

std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

std::string entityHead(const char* type, unsigned long long handle, const std::string& layer,
                       const char* owner = nullptr) {
  return std::string("0\n") + type + "\n5\n" + hex(handle) + "\n" +
         (owner ? "330\n" + std::string(owner) + "\n" : "") + "100\nAcDbEntity\n8\n" + layer + "\n";
}

// Faults of entity i (a warning each, at different stages of the read).
bool every(int i, int period, int phase) { return i % period == phase; }

// A drawing of n entities of many kinds: lines, bulged polylines, texts
// (some in Chinese), circles, arcs, block references with attributes,
// points, with a module's entity every so often, and faults spread over
// the file. With errorAt >= 0 entity errorAt has a value that stops the
// read.
std::string drawing(int n, int errorAt = -1) {
  std::string s =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
      "0\nLAYER\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nwalls\n70\n0\n62\n3\n"
      "0\nLAYER\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n\xE5\xA2\x99\n70\n0\n62\n5\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n2\n10\n0\n20\n0\n30\n0\n"
      "0\nLINE\n5\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  unsigned long long h = 0x100;
  for (int i = 0; i < n; ++i) {
    double x = (i % 300) * 3.5, y = (i / 300) * 2.25;
    std::string layer = i % 5 == 0 ? "walls" : i % 5 == 1 ? "\xE5\xA2\x99" : i % 5 == 2 ? "WALLS" : "0";
    unsigned long long handle = every(i, 1901, 17) ? h - 1 : h;  // a handle used twice
    ++h;
    std::string common;
    if (every(i, 997, 3)) common += "370\n7\n";  // not a standard line weight
    // An owner that does not exist; a reference after the marker that the
    // entity does not keep.
    const char* owner = every(i, 1201, 7) ? "FFFFF" : nullptr;
    if (every(i, 1301, 8)) common += "340\n" + hex(h - 2) + "\n";
    std::string x10 = i == errorAt ? "not-a-number" : num(x);
    if (every(i, 1501, 11)) {
      s += entityHead("WIDGET", handle, layer);  // kept without a class
      continue;
    }
    if (every(i, 1003, 13)) {
      s += entityHead("VXTESTELEPOINT", handle, layer) + "100\nAcDbPoint\n10\n" + x10 + "\n20\n" + num(y) +
           "\n30\n0\n100\nVxTestElePoint\n40\n" + num(i) + "\n41\n2.5\n1\nE" + std::to_string(i) + "\n";
      continue;
    }
    switch (i % 7) {
      case 0:
        s += entityHead("LINE", handle, layer, owner) + common + "100\nAcDbLine\n10\n" + x10 + "\n20\n" +
             num(y) + "\n30\n0\n11\n" + num(x + 1) + "\n21\n" + num(y + 1) + "\n31\n0\n";
        break;
      case 1: {
        bool badCount = every(i, 11, 1);
        s += entityHead("LWPOLYLINE", handle, layer, owner) + common + "100\nAcDbPolyline\n90\n" +
             (badCount ? "7" : "3") + "\n70\n" + std::to_string(i % 2) + "\n10\n" + x10 + "\n20\n" + num(y) +
             "\n42\n0.41\n10\n" + num(x + 2) + "\n20\n" + num(y) + "\n10\n" + num(x + 2) + "\n20\n" +
             num(y + 1) + "\n42\n-1\n";
        break;
      }
      case 2: {
        std::string text = every(i, 13, 2) ? "bad \xFF byte"
                           : i % 3         ? "wall \xE5\xA2\x99 " + std::to_string(i)
                                           : "text " + std::to_string(i);
        s += entityHead("TEXT", handle, layer, owner) + common + "100\nAcDbText\n10\n" + x10 + "\n20\n" +
             num(y) + "\n30\n0\n40\n2.5\n1\n" + text + "\n50\n30\n7\nStandard\n100\nAcDbText\n";
        break;
      }
      case 3:
        // Without the entity's subclass marker first: its data does not read fully.
        if (every(i, 1251, 1242)) {
          s += "0\nCIRCLE\n5\n" + hex(handle) + "\n100\nAcDbCircle\n10\n" + x10 + "\n20\n0\n30\n0\n40\n1\n";
          break;
        }
        s += entityHead("CIRCLE", handle, layer, owner) + common + "100\nAcDbCircle\n10\n" + x10 + "\n20\n" +
             num(y) + "\n30\n0\n40\n" + num(1 + i % 4) + "\n";
        break;
      case 4:
        s += entityHead("ARC", handle, layer, owner) + common + "100\nAcDbCircle\n10\n" + x10 + "\n20\n" +
             num(y) + "\n30\n0\n40\n2\n100\nAcDbArc\n50\n15\n51\n" + num(100 + i % 90) + "\n";
        break;
      case 5:
        s += entityHead("INSERT", handle, layer, owner) + common +
             "100\nAcDbBlockReference\n66\n1\n2\nB\n10\n" + x10 + "\n20\n" + num(y) + "\n30\n0\n";
        s += entityHead("ATTRIB", h++, layer) + "100\nAcDbText\n10\n" + num(x) + "\n20\n" + num(y) +
             "\n30\n0\n40\n1\n1\nvalue " + std::to_string(i) + "\n100\nAcDbAttribute\n2\nTAG\n70\n0\n";
        s += "0\nSEQEND\n5\n" + hex(h++) + "\n100\nAcDbEntity\n8\n0\n";
        break;
      default:
        s += entityHead("POINT", handle, layer, owner) + common + "100\nAcDbPoint\n10\n" + x10 + "\n20\n" +
             num(y) + "\n30\n0\n";
        break;
    }
    // Extended data of applications the file does not register.
    if (every(i, 1777, 9))
      s += "1001\nVXAPP" + std::to_string(i % 3) + "\n1000\nnote " + std::to_string(i) + "\n1040\n" + num(x) +
           "\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Every object of the drawing by handle, erased ones too, with what it
// files in DXF.
std::string objects(AcDbDatabase* db) {
  std::string out;
  for (Adesk::UInt64 h = 1; h < db->handseed().value(); ++h) {
    AcDbObjectId id;
    if (db->getAcDbObjectId(id, false, AcDbHandle(h)) != Acad::eOk) continue;
    AcDbObject* obj = nullptr;
    out += hex(h) + " ";
    if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) {
      out += "(does not open)\n";
      continue;
    }
    out += CString(obj->isA()->name()).toUtf8() + (obj->isErased() ? " erased" : "") + ":";
    vxhost::MemoryDxfFiler filer(AcDb::kFileFiler, db);
    obj->dxfOutFields(&filer);
    resbuf* items = filer.items();
    for (const resbuf* rb = items; rb; rb = rb->rbnext) {
      out += " " + std::to_string(rb->restype) + "=";
      switch (vxhost::rbKindOf(rb->restype)) {
        case vxhost::RbKind::kReal:
          out += num(rb->resval.rreal);
          break;
        case vxhost::RbKind::kPoint:
          out +=
              num(rb->resval.rpoint[0]) + "," + num(rb->resval.rpoint[1]) + "," + num(rb->resval.rpoint[2]);
          break;
        case vxhost::RbKind::kShort:
          out += std::to_string(rb->resval.rint);
          break;
        case vxhost::RbKind::kLong:
          out += std::to_string(rb->resval.rlong);
          break;
        case vxhost::RbKind::kInt64:
          out += std::to_string(rb->resval.mnInt64);
          break;
        case vxhost::RbKind::kString:
        case vxhost::RbKind::kHandle:
          out += CString(rb->resval.rstring ? rb->resval.rstring : L"").toUtf8();
          break;
        case vxhost::RbKind::kName:
          out += hex(AcDbObjectId().setFromOldId(rb->resval.rlname[0]).handle().value());
          break;
        default:
          break;
      }
    }
    acutRelRb(items);
    obj->close();
    out += "\n";
  }
  return out;
}

struct Read {
  Acad::ErrorStatus es;
  vxhost::DxfReport report;
  std::string text, all;
};

// Reads file into db (a new database, deleted after, when none is given).
Read readWith(const std::string& file, int threads, size_t batch, AcDbDatabase* into = nullptr) {
  AcDbDatabase* db = into ? into : new AcDbDatabase(true, true);
  vxhost::dxf::ReadOptions opt;
  opt.threads = threads;
  opt.batchRecords = batch;
  Read r;
  r.es = vxhost::dxf::readDxfText(db, file.data(), file.size(), &opt);
  r.report = vxhost::lastDxfReport();
  r.text = dxftest::normalized(dxftest::writeText(db));
  r.all = objects(db);
  if (!into) delete db;
  return r;
}

void expectSameRead(const Read& one, const Read& many) {
  EXPECT_EQ(one.es, many.es);
  EXPECT_EQ(one.report.errors, many.report.errors);
  EXPECT_EQ(one.report.warnings, many.report.warnings);
  EXPECT_EQ(dxftest::firstDifference(one.text, many.text), "");
  EXPECT_EQ(dxftest::firstDifference(one.all, many.all), "");
}

class DxfParallelRead : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    dxftest::ElePoint::desc();
  }
};

TEST_F(DxfParallelRead, GivesWhatOneThreadGives) {
  const std::string file = drawing(2500);
  const Read one = readWith(file, 1, 0);
  ASSERT_EQ(one.es, Acad::eOk) << dxftest::joinMessages(one.report.errors);
  // The faults are all there to compare: each kind of warning, and the
  // module's entities between the workers' stretches.
  for (const char* want : {"line weight", "does not match", "not valid in the file's encoding", "owner",
                           "used twice", "did not read fully"})
    EXPECT_NE(dxftest::joinMessages(one.report.warnings).find(want), std::string::npos) << want;
  ASSERT_EQ(one.report.keptWithoutClass.size(), 1u);
  EXPECT_EQ(one.report.keptWithoutClass[0].first, "WIDGET");
  EXPECT_NE(one.text.find("WIDGET"), std::string::npos);
  EXPECT_NE(one.text.find("VXTESTELEPOINT"), std::string::npos);
  EXPECT_NE(one.text.find("VXAPP1"), std::string::npos);

  struct Case {
    const char* name;
    int threads;
    size_t batch;
  };
  const Case cases[] = {
      {"two threads, one batch", 2, 0},
      {"four threads, batches smaller than the stretches", 4, 300},
      {"more threads than blocks, batches of two entities", 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameRead(one, readWith(file, c.threads, c.batch));
  }
}

TEST_F(DxfParallelRead, AnErrorStopsTheReadWhereOneThreadStops) {
  struct Case {
    const char* name;
    int errorAt;
    int threads;
    size_t batch;
  };
  const Case cases[] = {
      {"in the middle of a stretch, later blocks read ahead", 600, 4, 0},
      {"in the first block of a batch", 1047, 4, 300},
      {"in the first entity", 0, 4, 0},
      {"in the last entity", 2499, 3, 0},
      {"in a module's entity", 1016, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = drawing(2500, c.errorAt);
    const Read one = readWith(file, 1, 0);
    ASSERT_EQ(one.es, Acad::eBadDxfSequence);
    ASSERT_EQ(one.report.errors.size(), 1u);
    expectSameRead(one, readWith(file, c.threads, c.batch));
  }
}

// The file is split into groups in parts: the line numbers of errors and
// the first error are those of a split from the start.
TEST_F(DxfParallelRead, SplitErrorsAreThoseOfASplitFromTheStart) {
  const std::string file = drawing(800);
  const size_t middle = file.find("\n0\nLINE\n", file.size() / 2) + 1;
  std::string crlf;
  for (char ch : file) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"a code that is no number in the middle", file.substr(0, middle) + "x1\n" + file.substr(middle)},
      {"two bad codes, the first counts", file.substr(0, middle / 2) + "bad\n" +
                                              file.substr(middle / 2, middle - middle / 2) + "x1\n" +
                                              file.substr(middle)},
      {"cut after a group code", file.substr(0, middle + 2)},
      {"cut inside a value line", file.substr(0, middle + 7)},
      {"without the last line feed", file.substr(0, file.size() - 1)},
      {"lines ended by CR LF", crlf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read one = readWith(c.text, 1, 0);
    for (int threads : {2, 5}) {
      SCOPED_TRACE(threads);
      expectSameRead(one, readWith(c.text, threads, 0));
    }
  }
}

}  // namespace

// Inside a transaction the read on several threads gives the same drawing,
// and aborting the transaction undoes it all: the entities the workers
// fill are new in it, so their changes record nothing more.
TEST_F(DxfParallelRead, InsideATransactionTheReadIsUndoneWithIt) {
  const std::string file = drawing(2500);
  const Read one = readWith(file, 1, 0);
  auto* db = new AcDbDatabase(true, true);
  const std::string before = objects(db);
  db->transactionManager()->startTransaction();
  expectSameRead(one, readWith(file, 4, 300, db));
  EXPECT_EQ(db->transactionManager()->abortTransaction(), Acad::eOk);
  EXPECT_EQ(dxftest::firstDifference(before, objects(db)), "");
  delete db;
}

// Drawings of other programs, and the reader's seed files, read on several
// threads (a few entities a batch) as on one.
TEST_F(DxfParallelRead, FilesOfOtherProgramsReadAsOnOneThread) {
  std::vector<std::string> paths;
  for (const std::string& dir : {dxftest::samplesDir(), dxftest::dataDir() + "/dxf"}) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dxf") == 0) paths.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string file = dxftest::readFileBytes(path);
    expectSameRead(readWith(file, 1, 0), readWith(file, 4, 2));
  }
}
