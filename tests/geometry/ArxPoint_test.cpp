// Point entities.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using PointTest = HostTest;

// Creates a point with three different integers and expects the same outcome each time: the
// position is kept, the colour index is 3 and the owner is model space. The point is closed before
// the block table is opened to look up that owner.
TEST_F(PointTest, CreatesAGreenPointInModelSpaceWhateverTheInteger) {
  for (int flag : {0, 1, -7}) {
    SCOPED_TRACE(flag);
    AcDbObjectId id = ArxPoint::Arx_CreatePoint(AcGePoint3d(1, 2, 3), flag);
    ASSERT_FALSE(id.isNull());
    AcDbPoint* p = nullptr;
    ASSERT_EQ(acdbOpenObject(p, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(p->position(), AcGePoint3d(1, 2, 3));
    EXPECT_EQ(p->colorIndex(), 3);
    AcDbObjectId owner = p->ownerId();
    p->close();
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbObjectId modelSpace;
    bt->getAt(ACDB_MODEL_SPACE, modelSpace);
    bt->close();
    EXPECT_EQ(owner, modelSpace);
  }
}

}  // namespace
