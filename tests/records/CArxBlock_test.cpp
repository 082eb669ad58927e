// Block definitions and references: making, writing, loading, inserting,
// reading and changing them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// Gives each test a scratch folder for the files it writes, plus helpers that open an object, copy
// out what is needed and close it again. No helper leaves anything open that could block a later
// write.
class CArxBlockTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The process id and the test name keep apart the folders of tests that run at the same time.
    dir_ = ::testing::TempDir() + "carxblock-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removes what an earlier run may have left under the same name before making the folder. The
    // quotes keep a path with spaces in one piece.
    std::string cmd = "rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    HostTest::TearDown();
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  static CString wide(const std::string& s) { return CString::fromUtf8(s); }

  AcDbObjectId addLine(AcGePoint3d a, AcGePoint3d b) { return append(new AcDbLine(a, b)); }
  AcDbObjectId addCircle(AcGePoint3d c, double r) {
    return append(new AcDbCircle(c, AcGeVector3d::kZAxis, r));
  }

  // Looked up through db on each call, so after a test switches to a new drawing this gives the
  // model space of that one.
  AcDbObjectId modelSpace() {
    AcDbObjectId id;
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, id), Acad::eOk);
    bt->close();
    return id;
  }

  // The entities of a block table record.
  static std::vector<AcDbObjectId> entitiesOf(AcDbObjectId blockId) {
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, blockId, AcDb::kForRead) != Acad::eOk) return out;
    AcDbBlockTableRecordIterator* it = nullptr;
    rec->newIterator(it);
    for (; !it->done(); it->step()) {
      AcDbObjectId id;
      it->getEntityId(id);
      out.push_back(id);
    }
    // The iterator was allocated for the caller and has to be deleted here.
    delete it;
    rec->close();
    return out;
  }

  // Counts all records of the working drawing, the spaces included, so only the difference between
  // two calls means anything.
  static int blockCount() {
    AcDbBlockTable* bt = nullptr;
    acdbHostApplicationServices()->workingDatabase()->getBlockTable(bt, AcDb::kForRead);
    int n = bt->recordIds().length();
    bt->close();
    return n;
  }

  // An id that cannot be opened gives untouched extents, with no failure reported here.
  static AcDbExtents extentsOf(AcDbObjectId id) {
    AcDbExtents ext;
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, id, AcDb::kForRead) == Acad::eOk) {
      EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
      e->close();
    }
    return ext;
  }

  // Starts from a zero scale, which none of the tests expects, so a reference that cannot be
  // opened fails the comparison.
  static AcGeScale3d scaleOf(AcDbObjectId refId) {
    AcDbBlockReference* ref = nullptr;
    AcGeScale3d s(0, 0, 0);
    if (acdbOpenObject(ref, refId, AcDb::kForRead) == Acad::eOk) {
      s = ref->scaleFactors();
      ref->close();
    }
    return s;
  }

  std::string dir_;
};

// The tolerance is absolute. At coordinates in the millions a double still resolves better than
// 1e-9, so 1e-6 leaves room for rounding.
bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-6) { return a.distanceTo(b) <= tol; }

// A part far from the origin, written to a file and inserted into a new
// drawing: the reference shows the same geometry moved from the base point to
// the insertion point, and another reader opens the file.
TEST_F(CArxBlockTest, WrittenBlockInsertsIntoANewDrawing) {
  const AcGePoint3d base(512000, 3350000, 0);
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(512000, 3350000, 0), AcGePoint3d(512040, 3350010, 0)));
  ids.append(addCircle(AcGePoint3d(512020, 3350020, 0), 5));
  // Joins the two boxes now, while the source drawing is current, because its ids mean nothing
  // after the switch below. The result runs from (512000, 3350000) to (512040, 3350025), the top
  // coming from the circle at 3350020 + 5.
  const AcDbExtents partExt = [&] {
    AcDbExtents e = extentsOf(ids[0]);
    e.addExt(extentsOf(ids[1]));
    return e;
  }();
  const std::string file = path("part.dxf");
  ASSERT_EQ(CArxBlock::Arx_WBlock(wide(file), base, ids), 1);
  // The source drawing keeps its entities.
  EXPECT_EQ(entitiesOf(modelSpace()).size(), 2u);

  // A new drawing has no block "Part", so the insertion below has to read the file.
  db = vxhost::newDrawing();
  const AcGePoint3d at(100, 200, 0);
  AcDbObjectId refId = CArxBlock::Arx_InsertBlock(wide(file), L"Part", at, 1.0, 0.0);
  ASSERT_FALSE(refId.isNull());
  AcDbObjectId blockId;
  ASSERT_EQ(CArxBlock::Arx_getBlockFromName(L"Part", blockId), 1);
  EXPECT_EQ(entitiesOf(blockId).size(), 2u);
  CString name;
  EXPECT_EQ(CArxBlock::Arx_getBlockName(refId, name), 1);
  EXPECT_EQ(name, CString(L"Part"));
  AcDbExtents refExt = extentsOf(refId);
  // The shift is (-511900, -3349800), so the reference must span (100, 200) to (140, 225). Were
  // the base point lost in the file, it would land millions of units away.
  AcGeVector3d shift = at - base;
  EXPECT_TRUE(near(refExt.minPoint(), partExt.minPoint() + shift)) << refExt.minPoint().x;
  EXPECT_TRUE(near(refExt.maxPoint(), partExt.maxPoint() + shift)) << refExt.maxPoint().x;
  // The two-dimensional and the two-factor forms find the block now and
  // never look at the file.
  AcDbObjectId second =
      CArxBlock::Arx_InsertBlock(L"/no/such/file.dxf", L"PART", AcGePoint2d(7, 8), 2.0, 0.0);
  // "PART" finds the block stored as "Part", so the missing file does no harm.
  ASSERT_FALSE(second.isNull());
  AcGePoint3d pt;
  EXPECT_EQ(CArxBlock::Arx_GetBlockInsertPoint(second, pt), 1);
  EXPECT_TRUE(near(pt, AcGePoint3d(7, 8, 0)));
  AcDbObjectId third =
      CArxBlock::Arx_InsertBlock(L"/no/such/file.dxf", L"Part", AcGePoint3d(1, 2, 3), 2.0, 3.0, 0.5);
  // With two factors the third one is 1.
  EXPECT_TRUE(scaleOf(third).isEqualTo(AcGeScale3d(2, 3, 1)));
  // Just the three references. The line and circle belong to the block definition and are not
  // counted in model space.
  EXPECT_EQ(entitiesOf(modelSpace()).size(), 3u);

  // Without the module the test ends here, after the checks above have already run.
  if (!peer::havePythonModule("ezdxf")) GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed";
  // The script prints the base point first and then the entities sorted by type, so the order in
  // the file does not matter.
  std::vector<std::string> lines = peer::runPython("wblock_part.py", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
base = doc.header.get('$INSBASE', (0, 0, 0))
print('base %.3f %.3f' % (base[0], base[1]))
for e in sorted(doc.modelspace(), key=lambda e: e.dxftype()):
    if e.dxftype() == 'LINE':
        print('LINE %.3f %.3f %.3f %.3f' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif e.dxftype() == 'CIRCLE':
        print('CIRCLE %.3f %.3f %.3f' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    else:
        print(e.dxftype())
)",
                                                   "'" + file + "'");
  // The file must hold the original coordinates together with the base point, so the move happens
  // on insertion and not on writing.
  std::vector<std::string> want = {"base 512000.000 3350000.000", "CIRCLE 512020.000 3350020.000 5.000",
                                   "LINE 512000.000 3350000.000 512040.000 3350010.000"};
  EXPECT_EQ(lines, want);
}

// A file that cannot be read makes no block: the drawing stays as it was.
TEST_F(CArxBlockTest, LoadingAFileThatDoesNotReadMakesNoBlock) {
  std::ofstream(path("junk.dxf")) << "this is not a drawing\n";
  std::ofstream(path("empty.dxf")).flush();
  // A path without a file, a text that is no drawing, a file of zero length, and a folder in place
  // of a file.
  const std::string cases[] = {path("missing.dxf"), path("junk.dxf"), path("empty.dxf"), dir_};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    // Taken anew for each file, so a block left by one case is not blamed on the next.
    int before = blockCount();
    EXPECT_TRUE(CArxBlock::Arx_wblockInster(wide(file), L"Loaded").isNull());
    EXPECT_TRUE(CArxBlock::Arx_InsertBlock(wide(file), L"Loaded", AcGePoint3d(0, 0, 0), 1.0, 0.0).isNull());
    EXPECT_EQ(blockCount(), before);
    AcDbObjectId id;
    EXPECT_EQ(CArxBlock::Arx_getBlockFromName(L"Loaded", id), 0);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(entitiesOf(modelSpace()).empty());
  }
}

// Other programs' drawings load as blocks holding what ezdxf finds in
// their model space, kind by kind, those the host keeps without a class
// (faces, 3DFACE) among them.
TEST_F(CArxBlockTest, SampleDrawingsLoadAsBlocks) {
  if (!peer::havePythonModule("ezdxf")) GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed";
  std::string dir = std::string(VARNOX_TEST_DATA_DIR) + "/../../../shared/dxf-samples/gdal";
  // The environment variable replaces the default folder when the samples are kept elsewhere.
  if (const char* env = std::getenv("VARNOX_DXF_SAMPLES")) dir = env;
  int compared = 0;
  for (const char* name :
       {"spline_closed.dxf", "utf-8.dxf", "attrib-nested.dxf", "closed_polyline_with_bulge.dxf",
        "LWPOLYLINE-OCS.dxf", "hatch_as_multipolygon.dxf", "ocs2wcs2.dxf"}) {
    SCOPED_TRACE(name);
    std::string file = dir + "/" + name;
    // A sample that is absent is passed over. So is one for which the script does not print
    // exactly one line.
    if (!std::ifstream(file)) continue;
    std::vector<std::string> want = peer::runPython("sample_kinds.py", R"(
import sys, ezdxf, collections
kinds = collections.Counter(e.dxftype() for e in ezdxf.readfile(sys.argv[1]).modelspace())
print(' '.join('%s=%d' % kv for kv in sorted(kinds.items())))
)",
                                                    "'" + file + "'");
    if (want.size() != 1) continue;
    // The file name makes the block name unique, as all samples load into the same drawing and a
    // name in use would be found instead of loaded.
    AcDbObjectId blockId = CArxBlock::Arx_wblockInster(wide(file), CString(L"S_") + CString::fromUtf8(name));
    ASSERT_FALSE(blockId.isNull());
    // The map is ordered by key, which matches the sorted output of the script. The two strings
    // can then be compared directly.
    std::map<std::string, int> kinds;
    for (AcDbObjectId id : entitiesOf(blockId)) {
      // What the host keeps without a class counts by the kind it was read as.
      AcDbProxyEntity* kept = nullptr;
      if (acdbOpenObject(kept, id, AcDb::kForRead) == Acad::eOk) {
        ++kinds[CString(kept->originalDxfName()).toUtf8()];
        kept->close();
        continue;
      }
      ++kinds[CString(id.objectClass()->dxfName()).toUtf8()];
    }
    std::string got;
    // Builds the script's format, such as "CIRCLE=1 LINE=2", with a space before each pair but the
    // first.
    for (const auto& kv : kinds) got += (got.empty() ? "" : " ") + kv.first + "=" + std::to_string(kv.second);
    EXPECT_EQ(got, want[0]);
    ++compared;
  }
  // Skips only when no sample at all was compared. A single one is enough for the test to count.
  if (compared == 0) GTEST_SKIP() << "sample files not found at " << dir;
}

TEST_F(CArxBlockTest, ReferencesTakeTheirScaleFactorsOrNothing) {
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbObjectId blockId = CArxBlock::Arx_MakeBlock(L"B", ids);
  ASSERT_FALSE(blockId.isNull());
  // A single factor applies to all three axes, and two factors leave z at 1. A negative factor is
  // allowed and mirrors, but a zero in either place makes no reference.
  struct Case {
    double x, y;
    bool twoFactors;
    AcGeScale3d expected;
    bool made;
  };
  const Case cases[] = {
      {2, 0, false, AcGeScale3d(2, 2, 2), true},
      {2, 3, true, AcGeScale3d(2, 3, 1), true},
      {-1, 0, false, AcGeScale3d(-1, -1, -1), true},
      {0, 0, false, AcGeScale3d(), false},
      {1, 0, true, AcGeScale3d(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    // The count already includes the source line and the references of earlier cases, so each case
    // is checked by its difference.
    std::size_t before = entitiesOf(modelSpace()).size();
    AcDbObjectId ref = c.twoFactors
                           ? CArxBlock::Arx_addblockspace(blockId, AcGePoint3d(5, 5, 0), c.x, c.y, 0.25)
                           : CArxBlock::Arx_addblockspace(blockId, AcGePoint3d(5, 5, 0), c.x, 0.25);
    EXPECT_EQ(!ref.isNull(), c.made);
    EXPECT_EQ(entitiesOf(modelSpace()).size(), before + (c.made ? 1 : 0));
    if (c.made) {
      EXPECT_TRUE(scaleOf(ref).isEqualTo(c.expected));
    }
  }
  // No reference to what is no block.
  std::size_t before = entitiesOf(modelSpace()).size();
  // The id of a line and a null id are both refused before anything is added.
  EXPECT_TRUE(CArxBlock::Arx_addblockspace(ids[0], AcGePoint3d(0, 0, 0), 1.0, 0.0).isNull());
  EXPECT_TRUE(CArxBlock::Arx_addblockspace(AcDbObjectId::kNull, AcGePoint3d(0, 0, 0), 1.0, 0.0).isNull());
  EXPECT_EQ(entitiesOf(modelSpace()).size(), before);
}

// One list serves both overloads, with and without a base point. It mixes two live entities with
// an erased and a null id.
TEST_F(CArxBlockTest, MakingABlockCopiesTheEntitiesAndLeavesThemInPlace) {
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(10, 10, 0), AcGePoint3d(20, 10, 0)));
  ids.append(addCircle(AcGePoint3d(15, 15, 0), 2));
  AcDbObjectId erased = addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  {
    AcDbEntity* e = nullptr;
    // Erasing needs a write open. The id itself stays non-null afterwards, so the function has to
    // notice the erased state.
    ASSERT_EQ(acdbOpenObject(e, erased, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
  }
  ids.append(erased);
  ids.append(AcDbObjectId::kNull);
  AcDbObjectId plain = CArxBlock::Arx_MakeBlock(L"Plain", ids);
  AcDbObjectId based = CArxBlock::Arx_MakeBlock(L"Based", AcGePoint3d(10, 10, 0), ids);
  ASSERT_FALSE(plain.isNull());
  ASSERT_FALSE(based.isNull());
  for (AcDbObjectId blockId : {plain, based}) {
    std::vector<AcDbObjectId> copies = entitiesOf(blockId);
    ASSERT_EQ(copies.size(), 2u);  // the erased and the null identifiers are passed over
    // A different id shows that the block holds a copy and not the source entity.
    EXPECT_NE(copies[0], ids[0]);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, copies[0], AcDb::kForRead), Acad::eOk);
    // The line starts at (10, 10) in both blocks. The base point is only stored as the block's
    // origin, and the copies are not moved by it.
    EXPECT_TRUE(near(line->startPoint(), AcGePoint3d(10, 10, 0)));
    line->close();
  }
  AcDbBlockTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, based, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(near(rec->origin(), AcGePoint3d(10, 10, 0)));
  rec->close();
  ASSERT_EQ(acdbOpenObject(rec, plain, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(near(rec->origin(), AcGePoint3d(0, 0, 0)));
  rec->close();
  // The sources stay in model space, unchanged.
  EXPECT_EQ(entitiesOf(modelSpace()).size(), 2u);
  AcDbLine* src = nullptr;
  ASSERT_EQ(acdbOpenObject(src, ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(near(src->endPoint(), AcGePoint3d(20, 10, 0)));
  src->close();
  // A name in use or not valid makes nothing.
  int before = blockCount();
  // "PLAIN" collides with "Plain" because names ignore case. The other name contains characters
  // that are not allowed.
  EXPECT_TRUE(CArxBlock::Arx_MakeBlock(L"PLAIN", ids).isNull());
  EXPECT_TRUE(CArxBlock::Arx_MakeBlock(L"bad<name>", ids).isNull());
  EXPECT_EQ(blockCount(), before);
}

// An empty list and a path that cannot be created both give 0.
TEST_F(CArxBlockTest, WritingNothingWritesNoFile) {
  AcDbObjectIdArray none;
  EXPECT_EQ(CArxBlock::Arx_WBlock(wide(path("none.dxf")), AcGePoint3d(0, 0, 0), none), 0);
  EXPECT_FALSE(std::ifstream(path("none.dxf")));
  // A folder that does not exist: no file, 0.
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  EXPECT_EQ(CArxBlock::Arx_WBlock(wide(path("no/such/folder.dxf")), AcGePoint3d(0, 0, 0), ids), 0);
}

TEST_F(CArxBlockTest, ReadsAndChangesReferences) {
  AcDbObjectIdArray ids;
  ids.append(addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // Both blocks can be made from the same line, since making the first leaves its source in place.
  AcDbObjectId a = CArxBlock::Arx_MakeBlock(L"Alpha", ids);
  AcDbObjectId b = CArxBlock::Arx_MakeBlock(L"Beta", ids);
  AcDbObjectId ref = CArxBlock::Arx_addblockspace(a, AcGePoint3d(3, 4, 5), 1.0, 0.0);
  ASSERT_FALSE(ref.isNull());
  // Despite its name this call sets the scale, the same on all three axes. The insertion point is
  // checked below to be unmoved.
  EXPECT_EQ(CArxBlock::Arx_ModifyBlockRefPoint(ref, 2.5), 1);
  EXPECT_TRUE(scaleOf(ref).isEqualTo(AcGeScale3d(2.5, 2.5, 2.5)));
  // Zero is refused, in line with the rule for new references.
  EXPECT_EQ(CArxBlock::Arx_ModifyBlockRefPoint(ref, 0.0), 0);
  AcGePoint3d pt;
  EXPECT_EQ(CArxBlock::Arx_GetBlockInsertPoint(ref, pt), 1);
  EXPECT_TRUE(near(pt, AcGePoint3d(3, 4, 5)));  // the scale does not move it
  // Swaps the definition under the same reference, whose id stays valid. The name read next must
  // then be that of the new block.
  EXPECT_EQ(CArxBlock::Arx_ReplaceBlockID(ref, b), 1);
  CString name;
  EXPECT_EQ(CArxBlock::Arx_getBlockName(ref, name), 1);
  EXPECT_EQ(name, CString(L"Beta"));
  // The reference is valid here, but the replacement is a line and not a block.
  EXPECT_EQ(CArxBlock::Arx_ReplaceBlockID(ref, ids[0]), 0);
  // What is no block reference gives 0 and is left alone.
  name = L"stale";
  // On failure the name is emptied, so the old text cannot be taken for an answer.
  EXPECT_EQ(CArxBlock::Arx_getBlockName(ids[0], name), 0);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(CArxBlock::Arx_GetBlockInsertPoint(ids[0], pt), 0);
  EXPECT_EQ(CArxBlock::Arx_ModifyBlockRefPoint(ids[0], 2.0), 0);
  EXPECT_EQ(CArxBlock::Arx_ReplaceBlockID(ids[0], a), 0);
  // Starts from a valid id to show that a name not found clears it.
  AcDbObjectId found = ref;
  EXPECT_EQ(CArxBlock::Arx_getBlockFromName(L"Gamma", found), 0);
  EXPECT_TRUE(found.isNull());
}

TEST_F(CArxBlockTest, ListsBlockNamesWithoutTheSpaces) {
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  // Adds one further paper space and one ordinary block. The model space that is already there
  // makes a second space that the list must leave out.
  for (const wchar_t* n : {L"*Paper_Space0", L"MyDoor"}) {
    auto* rec = new AcDbBlockTableRecord();
    ASSERT_EQ(rec->setName(n), Acad::eOk);
    ASSERT_EQ(bt->add(rec), Acad::eOk);
    rec->close();
  }
  // Closed before the names are read, because a table open for write cannot be opened a second
  // time.
  bt->close();
  CStringArray names;
  // Must be gone afterwards, since the function replaces the content of the array.
  names.Add(L"left over");
  EXPECT_EQ(CArxBlock::Arx_getAllBlockName(names), 1);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], CString(L"MyDoor"));
  // This form gives the names in capitals. It also starts by emptying the array, or "MyDoor" from
  // the call above would remain as a second entry.
  CArxBlock::Arx_GetCBlockNameArr(names);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], CString(L"MYDOOR"));
}

}  // namespace
