// Drawing files of a database: readDwgFile and saveAs on files whose names
// hold spaces and Chinese characters, saving through a temporary file,
// wblock and insert.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

#include "db/blockref.h"
#include "db/curves.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

class DxfFiles : public HostTest {
 protected:
  AcDbObjectId addLine(const AcGePoint3d& a, const AcGePoint3d& b, const ACHAR* layer = nullptr) {
    auto* l = new AcDbLine(a, b);
    if (layer) {
      EXPECT_EQ(l->setLayer(layer), Acad::eOk);
    }
    return append(l);
  }
  static int filesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
      closedir(d);
    }
    return n;
  }
};

TEST_F(DxfFiles, SaveAndReadBackUnderANameWithSpacesAndChinese) {
  addLayer(L"图层 A");
  addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), L"图层 A");
  addLine(AcGePoint3d(2, 0, 0), AcGePoint3d(3, 1, 0));
  std::string dir = dxftest::tempDir() + "/文件 夹";
  mkdir(dir.c_str(), 0777);
  CString name = CString::fromUtf8(dir + "/平面 图.dxf");
  ASSERT_EQ(db->saveAs(name), Acad::eOk) << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  EXPECT_EQ(filesIn(dir), 1);  // no temporary file left behind
  auto* back = new AcDbDatabase(true, true);
  ASSERT_EQ(back->readDwgFile(name), Acad::eOk) << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  const ACHAR* got = nullptr;
  back->getFilename(got);
  EXPECT_STREQ(got, name.GetString());
  EXPECT_EQ(dxftest::modelSpaceCounts(back), dxftest::modelSpaceCounts(db));
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(back->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(lt->has(L"图层 A"));
  lt->close();
  delete back;
}

TEST_F(DxfFiles, AFailedSaveLeavesTheOldFileAsItWas) {
  addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  std::string dir = dxftest::tempDir() + "/failed save";
  mkdir(dir.c_str(), 0777);
  // The target is a folder holding a file: the rename into place fails.
  std::string target = dir + "/old.dxf";
  mkdir(target.c_str(), 0777);
  std::string inside = target + "/keep.txt";
  FILE* f = std::fopen(inside.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("old", f);
  std::fclose(f);
  EXPECT_EQ(db->saveAs(CString::fromUtf8(target)), Acad::eFileAccessErr);
  EXPECT_FALSE(vxhost::lastDxfReport().errors.empty());
  EXPECT_EQ(dxftest::readFileBytes(inside), "old");
  EXPECT_EQ(filesIn(dir), 1);
  // A name in a folder that does not exist fails the same way.
  EXPECT_EQ(db->saveAs(CString::fromUtf8(dir + "/missing/x.dxf")), Acad::eFileAccessErr);
}

TEST_F(DxfFiles, ReadingAMissingOrBadFileGivesAStatus) {
  auto* d = new AcDbDatabase(true, true);
  EXPECT_EQ(d->readDwgFile(CString::fromUtf8(dxftest::tempDir() + "/none.dxf")), Acad::eFileNotFound);
  EXPECT_EQ(d->readDwgFile(L""), Acad::eInvalidFileName);
  delete d;
}

#if defined(__SANITIZE_ADDRESS__)
#define VX_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// Runs fn in a child process whose address space is limited to limitMb
// (where the sanitizer, which reserves much address space, allows it) and
// returns the status it gave, or -signal when it died.
template <class F>
int inLimitedChild(long limitMb, F fn) {
  pid_t child = fork();
  if (child == 0) {
#ifndef VX_TEST_ADDRESS_SANITIZER
    rlimit lim{static_cast<rlim_t>(limitMb) << 20, static_cast<rlim_t>(limitMb) << 20};
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(98);
#else
    (void)limitMb;
#endif
    _exit(fn());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string sparseFile(const std::string& name, std::uint64_t size) {
  std::string path = dxftest::tempDir() + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);
  return path;
}

TEST_F(DxfFiles, AFileTooLargeIsRefusedBeforeItIsTakenIn) {
  // At and past the limit of 4 GB, whatever the memory: a sparse file of
  // 100 GB is refused by its size, in a process that may not have 1 GB.
  for (std::uint64_t size : {std::uint64_t{100} << 30, std::uint64_t{5} << 30, std::uint64_t{0xFFFFFFF0u}}) {
    SCOPED_TRACE(size);
    std::string path = sparseFile("huge.dxf", size);
    int es = inLimitedChild(1024, [&] {
      auto* d = new AcDbDatabase(true, true);
      Acad::ErrorStatus r = d->readDwgFile(CString::fromUtf8(path));
      bool said =
          dxftest::joinMessages(vxhost::lastDxfReport().errors).find("larger than 4 GB") != std::string::npos;
      delete d;
      return said ? static_cast<int>(r) : 99;
    });
    EXPECT_EQ(es, Acad::eBadDwgFile);
    unlink(path.c_str());
  }
}

TEST_F(DxfFiles, MemoryThatRunsOutGivesAStatus) {
#ifdef VX_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
#endif
  // A file below the limit whose buffer the process may not have.
  std::string path = sparseFile("large.dxf", std::uint64_t{3} << 30);
  int es = inLimitedChild(1024, [&] {
    auto* d = new AcDbDatabase(true, true);
    Acad::ErrorStatus r = d->readDwgFile(CString::fromUtf8(path));
    delete d;
    return static_cast<int>(r);
  });
  EXPECT_EQ(es, Acad::eOutOfMemory);
  unlink(path.c_str());
  // A drawing of 100,000 lines read under limits from where the file alone
  // does not fit to where the whole read does: memory runs out at every
  // step of the read somewhere on the way, and each read gives a status.
  std::string big = dxftest::tempDir() + "/lines.dxf";
  {
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 100000; ++i)
      text += "0\nLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n" + std::to_string(i) +
              "\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    text += "0\nENDSEC\n0\nEOF\n";
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::map<int, int> outcomes;
  for (long mb = 40; mb <= 136; mb += 6) {
    int got = inLimitedChild(mb, [&] {
      auto* d = new AcDbDatabase(true, true);
      Acad::ErrorStatus r = d->readDwgFile(CString::fromUtf8(big));
      delete d;
      return static_cast<int>(r);
    });
    SCOPED_TRACE(mb);
    EXPECT_TRUE(got == Acad::eOk || got == Acad::eOutOfMemory) << got;
    ++outcomes[got];
  }
  EXPECT_GT(outcomes[Acad::eOutOfMemory], 0);
  EXPECT_GT(outcomes[Acad::eOk], 0);
  unlink(big.c_str());
}

TEST_F(DxfFiles, WhatIsReadFromAFileThatIsNotRegularIsBounded) {
  auto* d = new AcDbDatabase(true, true);
  // A device of zeros is no text, seen at its start.
  EXPECT_EQ(d->readDwgFile(L"/dev/zero"), Acad::eBadDwgFile);
  delete d;
  // A pipe whose writer never stops: taken up to the bound of 256 MB.
  std::string fifo = dxftest::tempDir() + "/endless";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Both ends open before the read, so that it does not find the pipe
  // without a writer (which reads as empty).
  int keep = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(keep, 0);
  ASSERT_GE(fd, 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    std::string chunk;
    for (int i = 0; i < 4096; ++i) chunk += "999\nendless\n";
    while (fd >= 0 && write(fd, chunk.data(), chunk.size()) > 0) {
    }
    _exit(0);
  }
  close(fd);
  int es = inLimitedChild(2048, [&] {
    auto* r = new AcDbDatabase(true, true);
    Acad::ErrorStatus got = r->readDwgFile(CString::fromUtf8(fifo));
    bool said = dxftest::joinMessages(vxhost::lastDxfReport().errors).find("256 MB") != std::string::npos;
    delete r;
    return said ? static_cast<int>(got) : 99;
  });
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  close(keep);
  EXPECT_EQ(es, Acad::eBadDwgFile);
}

TEST_F(DxfFiles, WblockMakesADrawingOfCopiesWithTheBasePoint) {
  AcDbObjectId walls = addLayer(L"Walls");
  AcDbObjectId a = addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), L"Walls");
  addLine(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 6, 0));
  AcDbObjectId c = append(new AcDbCircle(AcGePoint3d(2, 2, 0), AcGeVector3d::kZAxis, 1.0));
  AcDbObjectIdArray ids;
  ids.append(a);
  ids.append(c);
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(db->wblock(out, ids, AcGePoint3d(10, 20, 0)), Acad::eOk);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->insbase(), AcGePoint3d(10, 20, 0));
  auto counts = dxftest::modelSpaceCounts(out);
  EXPECT_EQ(counts["LINE"], 1);
  EXPECT_EQ(counts["CIRCLE"], 1);
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(out->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(lt->has(L"Walls"));
  lt->close();
  // The source is untouched.
  EXPECT_EQ(dxftest::modelSpaceCounts(db)["LINE"], 2);
  std::string file = dxftest::tempDir() + "/wblock out.dxf";
  EXPECT_EQ(out->saveAs(CString::fromUtf8(file)), Acad::eOk);
  delete out;
  AcDbObjectIdArray none;
  EXPECT_EQ(db->wblock(out, none, AcGePoint3d()), Acad::eInvalidInput);
  EXPECT_EQ(out, nullptr);
  (void)walls;
}

// The new drawing holds the records its entities need, through the blocks
// they insert, and the defaults; not the source's other layers and blocks.
TEST_F(DxfFiles, WblockBringsOnlyTheRecordsItsEntitiesNeed) {
  addLayer(L"Walls");
  addLayer(L"Unused");
  addLayer(L"Inner");
  AcDbObjectId inner, spare;
  {
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    for (auto [name, id] : {std::pair<const ACHAR*, AcDbObjectId*>{L"DOOR", &inner}, {L"SPARE", &spare}}) {
      auto* rec = new AcDbBlockTableRecord();
      rec->setName(name);
      ASSERT_EQ(bt->add(*id, rec), Acad::eOk);
      auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
      l->setLayer(L"Inner");
      rec->appendAcDbEntity(l);
      l->close();
      rec->close();
    }
    bt->close();
  }
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), L"Walls"));
  ids.append(append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), inner)));
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(db->wblock(out, ids, AcGePoint3d()), Acad::eOk);
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(out->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(lt->has(L"0"));
  EXPECT_TRUE(lt->has(L"Walls"));
  EXPECT_TRUE(lt->has(L"Inner"));
  EXPECT_FALSE(lt->has(L"Unused"));
  lt->close();
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(out->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(bt->has(L"DOOR"));
  EXPECT_FALSE(bt->has(L"SPARE"));
  EXPECT_TRUE(bt->has(ACDB_MODEL_SPACE));
  bt->close();
  auto counts = dxftest::modelSpaceCounts(out);
  EXPECT_EQ(counts["INSERT"], 1);
  delete out;
}

TEST_F(DxfFiles, InsertBringsADrawingInAsABlockWithWhatItNeeds) {
  // The other drawing, read from a file as a block operation does.
  auto* src = new AcDbDatabase(true, true);
  {
    AcDbLayerTable* lt = nullptr;
    ASSERT_EQ(src->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(L"Doors");
    AcCmColor red;
    red.setColorIndex(1);
    rec->setColor(red);
    AcDbObjectId doorsSrc;
    ASSERT_EQ(lt->add(doorsSrc, rec), Acad::eOk);
    rec->close();
    lt->close();
    src->setInsbase(AcGePoint3d(1, 2, 0));
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(src->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    l->setDatabaseDefaults(src);
    ASSERT_EQ(l->setLayer(doorsSrc), Acad::eOk);
    ASSERT_EQ(ms->appendAcDbEntity(l), Acad::eOk);
    l->close();
    auto* c = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0);
    ASSERT_EQ(ms->appendAcDbEntity(c), Acad::eOk);
    c->close();
    ms->close();
  }
  std::string file = dxftest::tempDir() + "/door 门.dxf";
  ASSERT_EQ(src->saveAs(CString::fromUtf8(file)), Acad::eOk);
  delete src;
  auto* tmp = new AcDbDatabase(true, true);
  ASSERT_EQ(tmp->readDwgFile(CString::fromUtf8(file), 0x20), Acad::eOk);
  // A layer of the same name here keeps its own colour.
  AcDbObjectId doors = addLayer(L"Doors");
  AcDbObjectId blockId;
  ASSERT_EQ(db->insert(blockId, L"DOOR", tmp, true), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  ASSERT_FALSE(blockId.isNull());
  AcDbBlockTableRecord* b = nullptr;
  ASSERT_EQ(acdbOpenObject(b, blockId, AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(b->name(), L"DOOR");
  EXPECT_EQ(b->origin(), AcGePoint3d(1, 2, 0));
  int lines = 0, circles = 0;
  for (const AcDbObjectId& id : b->entityIds()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (AcDbLine::cast(e)) {
      ++lines;
      EXPECT_EQ(e->layerId(), doors);
    }
    if (AcDbCircle::cast(e)) ++circles;
    e->close();
  }
  b->close();
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(circles, 1);
  AcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(acdbOpenObject(layer, doors, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(layer->color().colorIndex(), 7);
  layer->close();
  // Model space here is as it was, and a second block of that name is refused.
  EXPECT_TRUE(dxftest::modelSpaceCounts(db).empty());
  EXPECT_EQ(db->insert(blockId, L"DOOR", tmp, true), Acad::eDuplicateRecordName);
  delete tmp;
}

}  // namespace
