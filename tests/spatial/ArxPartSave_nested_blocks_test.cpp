// Clipping a reference to blocks nested far deeper than the call stack
// could follow level by level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

class NestedBlockClipTest : public EditorTest {};

TEST_F(NestedBlockClipTest, AReferenceTwentyFiveThousandBlocksDeepIsClipped) {
  const int levels = 25000;
  // Blocks B0..B24999, each holding a reference to the next one unit to the
  // right (made top down, so that each append finds the next block empty);
  // the last holds a line from its origin two units to the right.
  std::vector<AcDbObjectId> blocks(levels);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  for (int i = 0; i < levels; ++i) {
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(CString::fromUtf8("B" + std::to_string(i)));
    ASSERT_EQ(bt->add(blocks[static_cast<size_t>(i)], rec), Acad::eOk);
    rec->close();
  }
  bt->close();
  for (int i = 0; i < levels; ++i) {
    AcDbBlockTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, blocks[static_cast<size_t>(i)], AcDb::kForWrite), Acad::eOk);
    AcDbEntity* ent = i + 1 < levels ? static_cast<AcDbEntity*>(new AcDbBlockReference(
                                           AcGePoint3d(1, 0, 0), blocks[static_cast<size_t>(i) + 1]))
                                     : new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0));
    ASSERT_EQ(rec->appendAcDbEntity(ent), Acad::eOk);
    ent->close();
    rec->close();
  }
  AcDbObjectId ref = append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), blocks[0]));
  // The line lies from x = 24999 to 25001; the boundary takes its first half.
  const double x = levels - 1;
  auto* pl = new AcDbPolyline();
  unsigned int k = 0;
  for (auto [px, py] : {std::pair{x - 1, -1.0}, {x + 1, -1.0}, {x + 1, 1.0}, {x - 1, 1.0}})
    pl->addVertexAt(k++, AcGePoint2d(px, py));
  pl->setClosed(true);
  AcDbObjectId boundary = append(pl);
  // The reference straddles the boundary, and so does every reference
  // nested in it down to the last block: the one piece is the inside half
  // of the line, from x = 24999 to the boundary at 25000.
  auto expectInsideHalf = [&](AcDbObjectId id) {
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    const AcGePoint3d a = line->startPoint(), b = line->endPoint();
    line->close();
    EXPECT_NEAR(std::min(a.x, b.x), x, 1e-9);
    EXPECT_NEAR(std::max(a.x, b.x), x + 1, 1e-9);
    EXPECT_NEAR(a.y, 0.0, 1e-9);
    EXPECT_NEAR(b.y, 0.0, 1e-9);
  };
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(ref, boundary, out);
  ASSERT_EQ(out.length(), 1);
  expectInsideHalf(out[0]);
  ArxEntity::Arx_EraseEntity(out[0]);
  // The same through the area clipping, which selects by the boundary.
  AcDbObjectIdArray result;
  ArxPartSave::Arx_InterceptPark(boundary, result);
  ASSERT_EQ(result.length(), 1);
  expectInsideHalf(result[0]);
  EXPECT_NE(result[0], ref);
  EXPECT_FALSE(ref.isErased());
}

}  // namespace
