// Paths given to the host's calls as plug-ins write them: a backslash
// separates folders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "db/linetypes.h"
#include "support/host_fixture.h"

namespace {

// Gives each test its own temporary folder with a "sub" folder inside. The base class is set up
// first and torn down last.
class HostPathsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A writable array, because mkdtemp replaces the six X's in place.
    char tmpl[] = "/tmp/vxpaths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    HostTest::TearDown();
  }
  // dir/sub/name written with backslashes.
  CString backslashed(const char* name) const {
    CString p = CString::fromUtf8(dir_ + "/sub/" + name);
    p.Replace(L'/', L'\\');
    return p;
  }
  // Asks the system directly, with forward slashes, so a file whose name merely contains
  // backslashes would not count as found.
  bool exists(const char* name) const {
    struct stat st {};
    return stat((dir_ + "/sub/" + name).c_str(), &st) == 0;
  }
  std::string dir_;
};

TEST_F(HostPathsTest, DrawingFilesLinetypeFilesAndListings) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  ASSERT_EQ(db->saveAs(backslashed("plan.dxf")), Acad::eOk);
  EXPECT_TRUE(exists("plan.dxf"));
  AcDbDatabase* back = new AcDbDatabase(false, true);
  EXPECT_EQ(back->readDwgFile(backslashed("plan.dxf")), Acad::eOk);
  delete back;

  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(dir_ + "/sub/mine.lin") << "*MINE,dash dot\nA,0.5,-0.25,0,-0.25\n";
  EXPECT_EQ(acdbLoadLineTypeFile(L"MINE", backslashed("mine.lin"), db), Acad::eOk);

  CFileFind finder;
  BOOL more = finder.FindFile(backslashed("*.dxf"));
  ASSERT_TRUE(more);
  // FindFile only starts the search; the names can be read after this call. Its result, which says
  // whether more files follow, is not needed for one file.
  finder.FindNextFile();
  EXPECT_EQ(finder.GetFileName(), L"plan.dxf");
  // The path comes back in the form the caller wrote.
  EXPECT_EQ(finder.GetFilePath(), backslashed("plan.dxf"));
  finder.Close();
}

}  // namespace
