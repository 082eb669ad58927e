// A drawing the reader accepts stays safe to use however deep its blocks
// nest: selection, the spatial index, extents, intersection, transforms,
// explode and writing walk the levels without a call per level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db/blockref.h"
#include "db/curves.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

// Model space holds a reference to B0; block Bi holds a reference to Bi+1
// one unit to the right, and the last block a vertical line of length 1 at
// its origin: the line lies at x = levels - 1.
std::string nestedDrawing(int levels) {
  std::string blocks;
  blocks.reserve(static_cast<size_t>(levels) * 200);
  auto insert = [](const std::string& name, int x) {
    return "0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\n" + name + "\n10\n" +
           std::to_string(x) + "\n20\n0\n30\n0\n";
  };
  for (int i = 0; i < levels; ++i) {
    std::string name = "B" + std::to_string(i);
    blocks += "0\nBLOCK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n" + name +
              "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
    if (i + 1 < levels)
      blocks += insert("B" + std::to_string(i + 1), 1);
    else
      blocks += "0\nLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n";
    blocks += "0\nENDBLK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n";
  }
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks +
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("B0", 0) + "0\nENDSEC\n0\nEOF\n";
}

int selected(const ACHAR* mode, const AcGePoint3d& a, const AcGePoint3d& b) {
  ads_point p1 = {a.x, a.y, a.z}, p2 = {b.x, b.y, b.z};
  ads_name ss;
  if (acedSSGet(mode, p1, p2, nullptr, ss) != RTNORM) return 0;
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  acedSSFree(ss);
  return n;
}

AcDbObjectId firstInModelSpace(AcDbDatabase* db) {
  AcDbBlockTable* bt = nullptr;
  AcDbBlockTableRecord* ms = nullptr;
  AcDbObjectId id;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return id;
  if (bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead) == Acad::eOk) {
    if (!ms->entityIds().isEmpty()) id = ms->entityIds()[0];
    ms->close();
  }
  bt->close();
  return id;
}

class DxfNesting : public HostTest {};

// Blocks B0..B(levels-1), each but the last referencing the next twice, at
// x 0 and 1; the last holds a vertical line of length 1 at its origin.
std::string doublingDrawing(int levels) {
  std::string blocks;
  auto insert = [](const std::string& name, int x) {
    return "0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\n" + name + "\n10\n" +
           std::to_string(x) + "\n20\n0\n30\n0\n";
  };
  for (int i = 0; i < levels; ++i) {
    std::string name = "B" + std::to_string(i), next = "B" + std::to_string(i + 1);
    blocks += "0\nBLOCK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n" + name +
              "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
    if (i + 1 < levels)
      blocks += insert(next, 0) + insert(next, 1);
    else
      blocks += "0\nLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n";
    blocks += "0\nENDBLK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n";
  }
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks +
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("B0", 0) + "0\nENDSEC\n0\nEOF\n";
}

// Forty blocks, each referencing the next twice: the expanded content holds
// 2^39 lines, more than any memory, in a file of a few kilobytes.
TEST_F(DxfNesting, ContentTooLargeToExpandIsBoundedByTheBlocksBoxes) {
  const int levels = 40;
  std::string text = doublingDrawing(levels);
  ASSERT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  const double x = levels - 1;  // the farthest copy of the line
  EXPECT_EQ(selected(L"W", AcGePoint3d(-0.5, -0.5, 0), AcGePoint3d(x + 0.5, 1.5, 0)), 1);
  EXPECT_EQ(selected(L"W", AcGePoint3d(-0.5, -0.5, 0), AcGePoint3d(x - 0.5, 1.5, 0)), 0);
  AcDbBlockReference* ref = nullptr;
  ASSERT_EQ(acdbOpenObject(ref, firstInModelSpace(db), AcDb::kForRead), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(ref->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.minPoint(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(x, 1, 0));
  // Intersection takes a bounded part of the content: its points are
  // points of the content, and it ends.
  AcDbLine across(AcGePoint3d(-1, 0.5, 0), AcGePoint3d(x + 1, 0.5, 0));
  AcGePoint3dArray pts;
  ASSERT_EQ(ref->intersectWith(&across, AcDb::kOnBothOperands, pts), Acad::eOk);
  ASSERT_FALSE(pts.isEmpty());
  for (const AcGePoint3d& p : pts) {
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_TRUE(p.x >= 0 && p.x <= x);
  }
  ref->close();
  std::string out;
  ASSERT_EQ(vxhost::writeDxf(db, out), Acad::eOk);
  auto* back = new AcDbDatabase(true, true);
  EXPECT_EQ(vxhost::readDxf(back, out.data(), out.size()), Acad::eOk);
  delete back;
}

TEST_F(DxfNesting, TwentyFiveThousandLevelsAreUsedWithoutACallPerLevel) {
  const int levels = 25000;
  std::string text = nestedDrawing(levels);
  ASSERT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  EXPECT_TRUE(vxhost::lastDxfReport().warnings.empty())
      << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  const double x = levels - 1;
  // Selection through the spatial index, whose build asks the reference's
  // extents.
  EXPECT_EQ(selected(L"W", AcGePoint3d(x - 0.5, -0.5, 0), AcGePoint3d(x + 0.5, 1.5, 0)), 1);
  EXPECT_EQ(selected(L"C", AcGePoint3d(x - 0.5, 0.4, 0), AcGePoint3d(x + 0.5, 0.6, 0)), 1);
  EXPECT_EQ(selected(L"W", AcGePoint3d(x - 0.5, -0.5, 0), AcGePoint3d(x + 0.5, 0.5, 0)), 0);
  AcDbObjectId refId = firstInModelSpace(db);
  AcDbBlockReference* ref = nullptr;
  ASSERT_EQ(acdbOpenObject(ref, refId, AcDb::kForWrite), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(ref->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.minPoint(), AcGePoint3d(x, 0, 0));
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(x, 1, 0));
  // Intersection with the innermost line.
  AcDbLine across(AcGePoint3d(x - 1, 0.5, 0), AcGePoint3d(x + 1, 0.5, 0));
  AcGePoint3dArray pts;
  ASSERT_EQ(ref->intersectWith(&across, AcDb::kOnBothOperands, pts), Acad::eOk);
  ASSERT_EQ(pts.length(), 1);
  EXPECT_TRUE(pts[0].isEqualTo(AcGePoint3d(x, 0.5, 0)));
  // A transformed copy and the reference itself moved.
  AcGeMatrix3d up = AcGeMatrix3d::translation(AcGeVector3d(0, 10, 0));
  AcDbEntity* copy = nullptr;
  ASSERT_EQ(ref->getTransformedCopy(up, copy), Acad::eOk);
  ASSERT_EQ(copy->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.minPoint(), AcGePoint3d(x, 10, 0));
  delete copy;
  ASSERT_EQ(ref->transformBy(up), Acad::eOk);
  ASSERT_EQ(ref->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(x, 11, 0));
  // Explode gives the next level.
  AcDbVoidPtrArray parts;
  ASSERT_EQ(ref->explode(parts), Acad::eOk);
  ASSERT_EQ(parts.length(), 1);
  auto* inner = AcDbBlockReference::cast(static_cast<AcDbEntity*>(parts[0]));
  ASSERT_TRUE(inner);
  AcDbExtents innerExt;
  ASSERT_EQ(inner->getGeomExtents(innerExt), Acad::eOk);
  EXPECT_EQ(innerExt.minPoint(), AcGePoint3d(x, 10, 0));
  delete inner;
  ref->close();
  EXPECT_EQ(selected(L"W", AcGePoint3d(x - 0.5, 9.5, 0), AcGePoint3d(x + 0.5, 11.5, 0)), 1);
  // Written and read back whole.
  std::string out;
  ASSERT_EQ(vxhost::writeDxf(db, out), Acad::eOk);
  auto* back = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(back, out.data(), out.size()), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(back->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(bt->has(CString::fromUtf8("B" + std::to_string(levels - 1))));
  bt->close();
  delete back;
}

}  // namespace
