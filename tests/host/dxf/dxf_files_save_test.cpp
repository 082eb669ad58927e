// Saving respects what is at the path: a symbolic link is saved through,
// what is not a regular file is refused, the old file's mode and owner
// carry over, a read-only file is refused, temporary files never collide
// and a save killed at any point leaves the old file whole and nothing
// behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "db/curves.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

class DxfSave : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    auto* l = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
    append(l);
  }
  void TearDown() override {
    vxhost::setSaveTestHooks(nullptr);
    HostTest::TearDown();
  }
  // A fresh folder of its own for each test.
  std::string folder(const std::string& name) {
    std::string dir = dxftest::tempDir() + "/" + name;
    EXPECT_EQ(mkdir(dir.c_str(), 0777), 0) << dir;
    return dir;
  }
  Acad::ErrorStatus save(const std::string& path) { return db->saveAs(CString::fromUtf8(path)); }
  static std::string errors() { return dxftest::joinMessages(vxhost::lastDxfReport().errors); }
  // The drawing the file holds has this drawing's one line.
  static bool holdsTheDrawing(const std::string& path) {
    auto* back = new AcDbDatabase(true, true);
    bool ok = back->readDwgFile(CString::fromUtf8(path)) == Acad::eOk &&
              dxftest::modelSpaceCounts(back) == std::map<std::string, int>{{"LINE", 1}};
    delete back;
    return ok;
  }
};

TEST_F(DxfSave, ASymbolicLinkIsSavedThroughToItsTarget) {
  std::string dir = folder("links");
  std::string real = dir + "/drawings", links = dir + "/links";
  ASSERT_EQ(mkdir(real.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(links.c_str(), 0777), 0);
  writeBytes(real + "/plan.dxf", "old");
  // A relative link, read from its own folder, and a link to that link.
  ASSERT_EQ(symlink("../drawings/plan.dxf", (links + "/plan.dxf").c_str()), 0);
  ASSERT_EQ(symlink((links + "/plan.dxf").c_str(), (dir + "/again.dxf").c_str()), 0);
  // A link whose target does not exist yet: the target is made.
  ASSERT_EQ(symlink("drawings/new.dxf", (dir + "/dangling.dxf").c_str()), 0);
  for (const char* name : {"links/plan.dxf", "again.dxf", "dangling.dxf"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save(dir + "/" + name), Acad::eOk) << errors();
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(holdsTheDrawing(dir + "/" + name));
  }
  EXPECT_TRUE(holdsTheDrawing(real + "/plan.dxf"));
  EXPECT_TRUE(holdsTheDrawing(real + "/new.dxf"));
  EXPECT_EQ(filesIn(real), (std::set<std::string>{"plan.dxf", "new.dxf"}));
  EXPECT_EQ(filesIn(links), std::set<std::string>{"plan.dxf"});
  // A loop of links has no target.
  ASSERT_EQ(symlink("loop-b.dxf", (dir + "/loop-a.dxf").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.dxf", (dir + "/loop-b.dxf").c_str()), 0);
  EXPECT_EQ(save(dir + "/loop-a.dxf"), Acad::eFileAccessErr);
}

TEST_F(DxfSave, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  std::string dir = folder("nodes");
  std::string fifo = dir + "/pipe", device = dir + "/null", sub = dir + "/folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
  ASSERT_EQ(symlink("pipe", (dir + "/to-pipe").c_str()), 0);
  // A character device like the system's null device, where the process may
  // make one.
  bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::vector<std::pair<std::string, mode_t>> cases = {
      {fifo, S_IFIFO}, {dir + "/to-pipe", S_IFIFO}, {sub, S_IFDIR}};
  if (haveDevice) cases.push_back({device, S_IFCHR});
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(save(path), Acad::eFileAccessErr);
    ASSERT_EQ(vxhost::lastDxfReport().errors.size(), 1u);
    EXPECT_EQ(vxhost::lastDxfReport().errors[0].rfind(path + ": ", 0), 0u) << errors();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, type);
  }
  std::set<std::string> expected{"pipe", "to-pipe", "folder"};
  if (haveDevice) expected.insert("null");
  EXPECT_EQ(filesIn(dir), expected);
  EXPECT_TRUE(filesIn(sub).empty());
  if (!haveDevice) GTEST_SKIP() << "no device node can be made here; the pipe and the folder were checked";
}

TEST_F(DxfSave, TheOldFilesModeAndOwnerCarryOver) {
  std::string dir = folder("modes");
  for (mode_t mode : {0600, 0640, 0664, 0755}) {
    SCOPED_TRACE(mode);
    std::string path = dir + "/m" + std::to_string(mode) + ".dxf";
    writeBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(save(path), Acad::eOk) << errors();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_TRUE(holdsTheDrawing(path));
  }
  // A new file gets what the process's mask allows.
  mode_t old = umask(027);
  ASSERT_EQ(save(dir + "/new.dxf"), Acad::eOk) << errors();
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/new.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The owner, where the process may set it.
  std::string owned = dir + "/owned.dxf";
  writeBytes(owned, "old");
  if (chown(owned.c_str(), 4321, 8765) != 0) GTEST_SKIP() << "the process may not give files away";
  ASSERT_EQ(save(owned), Acad::eOk) << errors();
  ASSERT_EQ(stat(owned.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
}

TEST_F(DxfSave, AReadOnlyFileIsRefused) {
  std::string dir = folder("read only");
  std::string path = dir + "/plan.dxf";
  writeBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Refused by its mode for every user, the administrator included.
  EXPECT_EQ(save(path), Acad::eFileAccessErr);
  EXPECT_NE(errors().find(path + ": "), std::string::npos) << errors();
  EXPECT_EQ(dxftest::readFileBytes(path), "old");
  EXPECT_EQ(filesIn(dir), std::set<std::string>{"plan.dxf"});
  // A file of another user that the process may not write, in a folder it
  // may write: the rename would be allowed, the save is not.
  if (geteuid() != 0) GTEST_SKIP() << "a user of its own needs the administrator";
  char tmpl[] = "/tmp/vxsave-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string open = tmpl;
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  std::string theirs = open + "/theirs.dxf";
  writeBytes(theirs, "old");
  ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    _exit(db->saveAs(CString::fromUtf8(theirs)));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), Acad::eFileAccessErr);
  EXPECT_EQ(dxftest::readFileBytes(theirs), "old");
  EXPECT_EQ(filesIn(open), std::set<std::string>{"theirs.dxf"});
  std::string cmd = "rm -rf '" + open + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(DxfSave, TemporaryNamesInUseAreSkippedAndStaleOnesRemoved) {
  std::string dir = folder("stale");
  std::string path = dir + "/plan.dxf";
  writeBytes(path, "old");
  // The temporary of a save running elsewhere (its lock held), one of a
  // save killed long ago, and one in the form of earlier versions.
  std::string live = path + ".vxsave-live", stale = path + ".vxsave-stale", older = path + ".vxsave-4242-0";
  writeBytes(live, "live");
  writeBytes(stale, "stale");
  writeBytes(older, "older");
  int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The save is made to pick the live one's name first.
  vxhost::setSaveTestHooks(nullptr, {"live", "next"});
  ASSERT_EQ(save(path), Acad::eOk) << errors();
  EXPECT_TRUE(holdsTheDrawing(path));
  EXPECT_EQ(dxftest::readFileBytes(live), "live");
  EXPECT_EQ(filesIn(dir), (std::set<std::string>{"plan.dxf", "plan.dxf.vxsave-live"}));
  close(held);
}

// The content saved by a child process that is killed, by a step of the
// save or after a random delay.
class DxfKilledSave : public DxfSave {
 protected:
  static inline const char* killAt = nullptr;
  static void killHere(const char* step) {
    if (killAt && std::strcmp(step, killAt) == 0) kill(getpid(), SIGKILL);
  }
  // Runs fn in a child and kills it (after delayMicros, when given); true
  // when it died of the kill.
  template <class F>
  static bool killed(F fn, long delayMicros = -1) {
    pid_t child = fork();
    if (child == 0) {
      fn();
      _exit(0);
    }
    if (child < 0) return false;
    if (delayMicros >= 0) {
      usleep(static_cast<useconds_t>(delayMicros));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

TEST_F(DxfKilledSave, AtEveryStepTheFileIsWholeAndNothingIsLeftBehind) {
  std::string dir = folder("killed");
  std::string path = dir + "/plan.dxf";
  std::string old = "old drawing";
  // With unnamed temporary files, and with named ones from the start.
  for (bool namedOnly : {false, true}) {
    for (const char* step : {"open", "head", "synced", "named", "renamed"}) {
      SCOPED_TRACE(std::string(step) + (namedOnly ? ", named from the start" : ""));
      writeBytes(path, old);
      killAt = step;
      ASSERT_TRUE(killed([&] {
        vxhost::setSaveTestHooks(&killHere, {}, namedOnly);
        db->saveAs(CString::fromUtf8(path));
      }));
      bool replaced = std::strcmp(step, "renamed") == 0;
      if (replaced)
        EXPECT_TRUE(holdsTheDrawing(path));
      else
        EXPECT_EQ(dxftest::readFileBytes(path), old);
      // A save killed while its temporary had a name leaves it (an unnamed
      // one gets its name only for the rename); the next save removes it.
      bool leaves = !replaced && (namedOnly || std::strcmp(step, "named") == 0);
      std::set<std::string> left = filesIn(dir);
      EXPECT_EQ(left.size(), leaves ? 2u : 1u);
      EXPECT_TRUE(left.count("plan.dxf"));
      vxhost::setSaveTestHooks(nullptr, {}, namedOnly);
      ASSERT_EQ(save(path), Acad::eOk) << errors();
      EXPECT_EQ(filesIn(dir), std::set<std::string>{"plan.dxf"});
    }
  }
}

TEST_F(DxfKilledSave, AtRandomMomentsTheFileIsOldOrNewAndNothingIsLeftBehind) {
  // A drawing of a megabyte or two, so that a save takes a while.
  for (int i = 0; i < 12000; ++i) append(new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0)));
  std::string dir = folder("killed at random");
  std::string path = dir + "/plan.dxf", old = "old drawing";
  ASSERT_EQ(save(path), Acad::eOk) << errors();
  std::string saved = dxftest::readFileBytes(path);
  // How long one save runs here, to spread the kills over it.
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(save(path), Acad::eOk) << errors();
  long span =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  std::mt19937 random(21);
  int replaced = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    writeBytes(path, old);
    std::uniform_int_distribution<long> delay(0, span + span / 4);
    ASSERT_TRUE(killed(
        [&] {
          for (;;) db->saveAs(CString::fromUtf8(path));
        },
        delay(random)));
    std::string now = dxftest::readFileBytes(path);
    EXPECT_TRUE(now == old || now == saved) << now.size() << " bytes";
    replaced += now == saved;
    EXPECT_LE(filesIn(dir).size(), 2u);
    // The next save leaves the target alone in its folder.
    ASSERT_EQ(save(path), Acad::eOk) << errors();
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"plan.dxf"});
  }
  RecordProperty("saves that completed before the kill", replaced);
}

}  // namespace
