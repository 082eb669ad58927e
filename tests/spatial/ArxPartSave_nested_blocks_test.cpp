// Clipping a reference to blocks nested many levels deep: the cut reaches
// the innermost level. (How deep nesting can go without a call per level
// is tested on the host's walks, at 25,000 levels; the cut here explodes
// level by level, so its work grows with the square of the depth.)
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

class NestedBlockClipTest : public EditorTest {};

TEST_F(NestedBlockClipTest, AReferenceThreeHundredBlocksDeepIsCutAtItsInnermostLevel) {
  const int levels = 300;
  // Blocks B0..B299, each holding a reference to the next one unit to the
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
  // The line lies from x = 299 to 301; the boundary takes its first half.
  const double x = levels - 1;
  auto* pl = new AcDbPolyline();
  unsigned int k = 0;
  for (auto [px, py] : {std::pair{x - 1, -1.0}, {x + 1, -1.0}, {x + 1, 1.0}, {x - 1, 1.0}})
    pl->addVertexAt(k++, AcGePoint2d(px, py));
  pl->setClosed(true);
  AcDbObjectId boundary = append(pl);
  // One reference at a time and through the area clipping, which selects
  // by the boundary: the innermost line, cut at the boundary.
  for (bool area : {false, true}) {
    SCOPED_TRACE(area ? "area" : "one reference");
    AcDbObjectIdArray out;
    if (area)
      ArxPartSave::Arx_InterceptPark(boundary, out);
    else
      ArxPartSave::InterceptBlockRef(ref, boundary, out);
    ASSERT_EQ(out.length(), 1);
    AcDbLine* piece = nullptr;
    ASSERT_EQ(acdbOpenObject(piece, out[0], AcDb::kForRead), Acad::eOk);
    AcGePoint3d lo = piece->startPoint(), hi = piece->endPoint();
    piece->close();
    if (lo.x > hi.x) std::swap(lo, hi);
    EXPECT_NEAR(lo.x, x, 1e-9);
    EXPECT_NEAR(hi.x, x + 1, 1e-9);
    ArxEntity::Arx_EraseEntity(out[0]);
  }
  EXPECT_FALSE(ref.isErased());
}

}  // namespace
