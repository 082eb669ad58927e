// Block references and multiple inserts in crossing selections, at survey
// coordinates: an area that meets none of their content's curves takes them
// when a piece of the content lies inside it, as it takes a curve inside.
#include <algorithm>
#include <vector>

#include "db/blockref.h"
#include "db/curves.h"
#include "support/editor_fixture.h"

namespace {

class BlockSelectionTest : public EditorTest {
 protected:
  // A block of two circles of radius 1, at its origin and 20 to its right.
  AcDbObjectId pairBlock() {
    auto* btr = new AcDbBlockTableRecord();
    btr->setName(L"PAIR");
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, btr), Acad::eOk);
    bt->close();
    for (double x : {0.0, 20.0}) {
      auto* c = new AcDbCircle(AcGePoint3d(x, 0, 0), AcGeVector3d::kZAxis, 1.0);
      AcDbObjectId cid;
      EXPECT_EQ(btr->appendAcDbEntity(cid, c), Acad::eOk);
      c->close();
    }
    btr->close();
    return id;
  }
  static bool selects(const ACHAR* mode, double x0, double y0, double x1, double y1, AcDbObjectId id) {
    ads_point a = {x0, y0, 0}, b = {x1, y1, 0};
    ads_name ss;
    if (acedSSGet(mode, a, b, nullptr, ss) != RTNORM) return false;
    Adesk::Int32 n = 0;
    acedSSLength(ss, &n);
    bool found = false;
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name e;
      AcDbObjectId got;
      if (acedSSName(ss, i, e) == RTNORM && acdbGetObjectId(got, e) == Acad::eOk) found = found || got == id;
    }
    acedSSFree(ss);
    return found;
  }
};

TEST_F(BlockSelectionTest, CrossingAreasTakeAReferenceWithAPieceInside) {
  const double X = 6.5e5, Y = 4.3e6;
  const AcDbObjectId block = pairBlock();
  const AcDbObjectId ref = append(new AcDbBlockReference(AcGePoint3d(X, Y, 0), block));
  // A grid of three copies of the pair, 50 apart in x.
  const AcDbObjectId grid = append(new AcDbMInsertBlock(AcGePoint3d(X, Y + 100, 0), block, 3, 1, 50.0, 0.0));
  struct Case {
    const char* name;
    const ACHAR* mode;
    double x0, y0, x1, y1;
    AcDbObjectId id;
    bool taken;
  };
  const Case cases[] = {
      {"around the first circle", L"C", X - 2, Y - 2, X + 2, Y + 2, ref, true},
      {"between the circles", L"C", X + 5, Y - 2, X + 15, Y + 2, ref, false},
      {"around the first circle, a window", L"W", X - 2, Y - 2, X + 2, Y + 2, ref, false},
      {"around both circles, a window", L"W", X - 2, Y - 2, X + 22, Y + 2, ref, true},
      {"around a circle of the middle copy", L"C", X + 68, Y + 98, X + 72, Y + 102, grid, true},
      {"between the copies", L"C", X + 25, Y + 98, X + 45, Y + 102, grid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(selects(c.mode, c.x0, c.y0, c.x1, c.y1, c.id), c.taken);
  }
}

}  // namespace
