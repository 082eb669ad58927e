// Array searches and folder listings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks searches that answer the index of the first match or -1, and listings that fill a string
// array with the file names of a folder. The searches need no setup. The listings work on a
// temporary folder that ArkFindFilesTest makes before each test and removes afterwards, where it
// also checks that the current directory has not moved. Several tests pass one array to call after
// call, which fixes when a listing clears it and when it leaves it alone.
TEST(ArkFindTest, SearchesAnswerTheFirstMatch) {
  AcGeDoubleArray nums{0.5, 1.000000001, 1.0};
  // 1.000000001 is 1e-9 away from 1.0 and counts as equal, so index 1 is answered although the
  // exact value stands at index 2.
  EXPECT_EQ(ArkFind::Arx_FindNumInNumArr(1.0, nums), 1);
  EXPECT_EQ(ArkFind::Arx_FindNumInNumArr(1.00000002, AcGeDoubleArray{1.0}), -1);  // 2e-8 apart
  EXPECT_EQ(ArkFind::Arx_FindNumInNumArr(2, AcArray<int>{1, 2, 2}), 1);
  EXPECT_EQ(ArkFind::Arx_FindNumInNumArr(2.0, AcGeDoubleArray()), -1);
  EXPECT_EQ(ArkFind::Arx_FindNumInNumArr(7, AcArray<int>()), -1);

  CStringArray names;
  names.Add(L"LAYER");
  names.Add(L"Layer");
  // Case is ignored: "LAYER" at index 0 wins over the exact spelling at index 1.
  EXPECT_EQ(ArkFind::Arx_FindstrInstrArr(L"Layer", names), 0);
  CStringArray none;
  EXPECT_EQ(ArkFind::Arx_FindstrInstrArr(L"x", none), -1);

  AcGePoint3dArray pts{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0)};
  EXPECT_EQ(ArkFind::Arx_FindPointInPtArr(AcGePoint3d(1, 1 + 1e-12, 0), pts), 1);
  EXPECT_EQ(ArkFind::Arx_FindPointInPtArr(AcGePoint3d(2, 2, 0), pts), -1);

  AcDbObjectIdArray ids;
  // A null identifier is searched for like any other: -1 in an empty array, and 0 once one has
  // been appended.
  EXPECT_EQ(ArkFind::Arx_FindIdInIdArr(AcDbObjectId(), ids), -1);
  ids.append(AcDbObjectId());
  EXPECT_EQ(ArkFind::Arx_FindIdInIdArr(AcDbObjectId(), ids), 0);
}

class ArkFindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. The blank and the non-ASCII letters in the name take part in
    // each listing.
    char tmpl[] = "/tmp/arkfind-测试 XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The names cover a file equal to the prefix "ab", one that differs from it in case, one with
    // another extension and one without the prefix.
    for (const char* f : {"ab", "ABc.dwg", "abd.txt", "other.dwg"}) {
      std::FILE* fp = std::fopen((dir_ + "/" + f).c_str(), "w");
      ASSERT_NE(fp, nullptr);
      std::fclose(fp);
    }
    // A folder whose name fits both "*.dwg" and the prefix "ab", so a listing that does not tell
    // folders from files would show it.
    mkdir((dir_ + "/abdir.dwg").c_str(), 0755);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
  }
  void TearDown() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(cwd_, cwd) << "the current directory changed";
    // The quotes keep the shell from splitting the path at its blank.
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  CString folder() const { return CString(dir_.c_str()); }
  std::string dir_, cwd_;
};

TEST_F(ArkFindFilesTest, ListsFilesOnlyWithoutChangingTheCurrentDirectory) {
  CStringArray names;
  // A successful listing replaces the contents, so this entry must be gone afterwards.
  names.Add(L"stale");
  ArkFind::Arx_FindFile(folder(), L"*.dwg", names);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], L"ABc.dwg");
  EXPECT_EQ(names[1], L"other.dwg");
  // "*.*" also takes "ab", which has no dot, and that makes four files.
  ArkFind::Arx_FindFile(folder(), L"*.*", names);
  EXPECT_EQ(names.GetSize(), 4);  // the folder abdir.dwg is left out
}

TEST_F(ArkFindFilesTest, PrefixMustBeStrictlyShorterThanTheName) {
  CStringArray names;
  // "ab" is left out because nothing follows the prefix in it, while "ABc.dwg" fits since case is
  // ignored.
  EXPECT_TRUE(ArkFind::Arx_FindFile(folder(), L"ab", L"*", names));
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], L"ABc.dwg");
  EXPECT_EQ(names[1], L"abd.txt");
  // An empty prefix lets each name through, so the pattern alone decides.
  EXPECT_TRUE(ArkFind::Arx_FindFile(folder(), L"", L"*.txt", names));
  EXPECT_EQ(names.GetSize(), 1);
  // Finding nothing is still a success: the answer is true and the list is empty.
  EXPECT_TRUE(ArkFind::Arx_FindFile(folder(), L"zz", L"*", names));
  EXPECT_EQ(names.GetSize(), 0);

  names.Add(L"kept");
  // An empty pattern or folder is refused before the list is touched. A folder that does not exist
  // also answers false, but the list has been cleared by then.
  EXPECT_FALSE(ArkFind::Arx_FindFile(folder(), L"ab", L"", names));
  EXPECT_FALSE(ArkFind::Arx_FindFile(L"", L"ab", L"*", names));
  EXPECT_EQ(names.GetSize(), 1);  // untouched
  EXPECT_FALSE(ArkFind::Arx_FindFile(folder() + L"/missing", L"", L"*", names));
  EXPECT_EQ(names.GetSize(), 0);
}

// A folder written with backslashes, with or without a closing one, is the
// same folder.
TEST_F(ArkFindFilesTest, FoldersWrittenWithBackslashesAreFound) {
  CString back = folder();
  back.Replace(L'/', L'\\');
  for (const CString& f : {back, back + L"\\"}) {
    SCOPED_TRACE(f.toUtf8());
    CStringArray names;
    ArkFind::Arx_FindFile(f, L"*.dwg", names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[0], L"ABc.dwg");
    EXPECT_TRUE(ArkFind::Arx_FindFile(f, L"ab", L"*", names));
    EXPECT_EQ(names.GetSize(), 2);
  }
}

}  // namespace
