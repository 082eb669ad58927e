// Multiple inserts: a grid of copies of a block read from a drawing of
// another program keeps its rows and columns through a save, and its
// extents, explode, intersections and transforms see every copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

class DxfMInsert : public HostTest {};

constexpr double kPi = 3.14159265358979323846;

// ezdxf's account of a file's multiple insert: its audit errors; its
// columns, rows and spacings; the world box of model space; the insertion
// point of every copy.
const char* kDescribe = R"(import sys, ezdxf
from ezdxf import bbox
doc = ezdxf.readfile(sys.argv[1])
print("AUDIT %d" % len(doc.audit().errors))
m = doc.modelspace().query("INSERT")[0]
print("GRID %d %d %r %r" % (m.dxf.get("column_count", 1), m.dxf.get("row_count", 1),
                            m.dxf.get("column_spacing", 0.0), m.dxf.get("row_spacing", 0.0)))
e = bbox.extents(doc.modelspace())
print("BOX " + " ".join(repr(float(v)) for v in list(e.extmin) + list(e.extmax)))
for i in m.multi_insert():
    print("AT " + " ".join(repr(float(v)) for v in i.dxf.insert))
)";

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<double> out;
  for (double x; in >> x;) out.push_back(x);
  return out;
}

AcDbObjectId firstInModelSpace(AcDbDatabase* d) {
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId found;
  if (d->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return found;
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (!ms) return found;
  AcDbObjectIdArray ids = ms->entityIds();
  if (!ids.isEmpty()) found = ids[0];
  ms->close();
  return found;
}

// A turned grid of 3 rows and 4 columns at survey coordinates: read here,
// the extents are ezdxf's box and explode gives a reference at each of
// ezdxf's copies; saved as read and after a turn and a doubling, ezdxf reads
// the grid back (moved as the transform moves it).
TEST_F(DxfMInsert, GridComesBackAndEveryCopyCounts) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const char* make = R"(import sys, ezdxf
doc = ezdxf.new("R2013")
b = doc.blocks.new("B")
b.add_line((0, 0), (1, 0))
b.add_circle((0, 0), 0.5)
m = doc.modelspace().add_blockref("B", (5e5, 4e6), dxfattribs={"rotation": 30})
m.grid(size=(3, 4), spacing=(2, 5))
doc.saveas(sys.argv[1])
)";
  const std::string dir = dxftest::tempDir();
  const std::string made = dir + "/ezdxf-minsert.dxf", saved = dir + "/minsert-saved.dxf",
                    moved = dir + "/minsert-moved.dxf";
  peer::runPython("ezdxf_make_minsert.py", make, "'" + made + "'");
  std::vector<std::string> want = peer::runPython("ezdxf_minsert.py", kDescribe, "'" + made + "'");
  ASSERT_EQ(want.size(), 3u + 12u);

  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  const AcDbObjectId id = firstInModelSpace(d);
  AcGeMatrix3d m = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, AcGePoint3d(5e5, 4e6, 0)) *
                   AcGeMatrix3d::scaling(2.0, AcGePoint3d(5e5, 4e6, 0));
  {
    AcDbMInsertBlock* mi = nullptr;
    ASSERT_EQ(acdbOpenObject(mi, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(mi->columns(), 4);
    EXPECT_EQ(mi->rows(), 3);
    EXPECT_DOUBLE_EQ(mi->columnSpacing(), 5.0);
    EXPECT_DOUBLE_EQ(mi->rowSpacing(), 2.0);
    AcDbExtents ext;
    ASSERT_EQ(mi->getGeomExtents(ext), Acad::eOk);
    std::vector<double> box = numbers(want[2]);
    EXPECT_LT(ext.minPoint().distanceTo(AcGePoint3d(box[0], box[1], box[2])), 1e-6);
    EXPECT_LT(ext.maxPoint().distanceTo(AcGePoint3d(box[3], box[4], box[5])), 1e-6);
    AcDbVoidPtrArray parts;
    ASSERT_EQ(mi->explode(parts), Acad::eOk);
    ASSERT_EQ(parts.length(), 12);
    for (int i = 0; i < parts.length(); ++i) {
      auto* ref = static_cast<AcDbBlockReference*>(parts[i]);
      std::vector<double> at = numbers(want[3 + static_cast<size_t>(i)]);
      EXPECT_LT(ref->position().distanceTo(AcGePoint3d(at[0], at[1], at[2])), 1e-6) << "copy " << i;
      EXPECT_NEAR(ref->rotation(), kPi / 6, 1e-12);
      delete ref;
    }
    // A line through the last copy's circle only meets the grid there.
    std::vector<double> last = numbers(want.back());
    AcDbLine probe(AcGePoint3d(last[0] - 5, last[1] + 0.25, 0),
                   AcGePoint3d(last[0] - 0.2, last[1] + 0.25, 0));
    AcGePoint3dArray hits;
    EXPECT_EQ(mi->intersectWith(&probe, AcDb::kOnBothOperands, hits), Acad::eOk);
    EXPECT_EQ(hits.length(), 1);
    mi->close();
  }
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  EXPECT_EQ(peer::runPython("ezdxf_minsert.py", kDescribe, "'" + saved + "'"), want);

  {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(e->transformBy(m), Acad::eOk);
    e->close();
  }
  ASSERT_EQ(d->saveAs(CString::fromUtf8(moved)), Acad::eOk);
  delete d;
  std::vector<std::string> got = peer::runPython("ezdxf_minsert.py", kDescribe, "'" + moved + "'");
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got[0], "AUDIT 0");
  std::vector<double> grid = numbers(got[1]);
  ASSERT_EQ(grid.size(), 4u);
  EXPECT_EQ(grid[0], 4);
  EXPECT_EQ(grid[1], 3);
  EXPECT_NEAR(grid[2], 10.0, 1e-9);
  EXPECT_NEAR(grid[3], 4.0, 1e-9);
  for (size_t i = 3; i < want.size(); ++i) {
    std::vector<double> a = numbers(want[i]), b = numbers(got[i]);
    AcGePoint3d p(a[0], a[1], a[2]);
    p.transformBy(m);
    EXPECT_LT(p.distanceTo(AcGePoint3d(b[0], b[1], b[2])), 1e-6) << "copy " << i - 3;
  }
}

// A reference of one copy stays a plain reference, and a grid made here
// writes the grid's marker and groups.
TEST_F(DxfMInsert, PlainReferenceStaysPlainAndAGridMadeHereIsWritten) {
  const char* text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0"
      "\n11\n1\n"
      "21\n0\n31\n0\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n1\n20\n2\n30\n"
      "0\n0\n"
      "INSERT\n8\n0\n2\nB\n10\n1\n20\n2\n30\n0\n70\n2\n71\n0\n44\n3\n0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text, std::strlen(text)), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  AcDbObjectIdArray ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.length(), 2);
  EXPECT_EQ(ids[0].objectClass(), AcDbBlockReference::desc());
  ASSERT_EQ(ids[1].objectClass(), AcDbMInsertBlock::desc());
  AcDbMInsertBlock* mi = nullptr;
  ASSERT_EQ(acdbOpenObject(mi, ids[1], AcDb::kForRead), Acad::eOk);
  // A row count of 0, which no grid has, reads as one row.
  EXPECT_EQ(mi->rows(), 1);
  EXPECT_EQ(mi->columns(), 2);
  AcDbExtents ext;
  ASSERT_EQ(mi->getGeomExtents(ext), Acad::eOk);
  EXPECT_NEAR(ext.maxPoint().x, 1 + 3 + 1, 1e-12);
  mi->close();
  std::string out;
  ASSERT_EQ(vxhost::writeDxf(d, out), Acad::eOk);
  delete d;
  EXPECT_NE(out.find("AcDbMInsertBlock"), std::string::npos);
  EXPECT_EQ(out.find("AcDbMInsertBlock"), out.rfind("AcDbMInsertBlock"));
  EXPECT_NE(out.find("\n 44\n3.0"), std::string::npos) << out.substr(out.find("AcDbMInsertBlock"), 200);
}

}  // namespace
