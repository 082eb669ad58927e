// Dimensions through their pictures (extents, explode, intersections,
// transforms of the picture's block, copies, undo) and leaders through
// their paths, at survey coordinates.
#include <memory>
#include <vector>

#include "support/host_fixture.h"

namespace {

// At 4.3e6 neighbouring doubles lie about 1e-9 apart, so a calculation that loses digits far from
// the origin shows up here where it would pass near zero.
const AcGeVector3d kSurvey(6.5e5, 4.3e6, 0.0);
// Lets the tests write small local numbers; the offset is added in this one place, and z stays 0.
AcGePoint3d at(double x, double y) { return AcGePoint3d(x, y, 0) + kSurvey; }

class DimensionTest : public HostTest {
 protected:
  // An anonymous block holding a picture: the dimension line from (0, -3)
  // to (10, -3) and the two extension lines.
  AcDbObjectId addPicture(const ACHAR* name = L"*D1") {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    // The record is handed to the block table by add and stays open afterwards, so the lines can
    // be appended before it is closed.
    auto* btr = new AcDbBlockTableRecord();
    btr->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, btr), Acad::eOk);
    bt->close();
    // The extension lines run down to y = -4, one past the dimension line, so the picture's box is
    // (0, -4) to (10, 0). The dimension's own points reach only y = -3, which tells the two
    // sources of extents apart.
    for (AcDbEntity* e :
         std::vector<AcDbEntity*>{new AcDbLine(at(0, -3), at(10, -3)), new AcDbLine(at(0, 0), at(0, -4)),
                                  new AcDbLine(at(10, 0), at(10, -4))}) {
      EXPECT_EQ(btr->appendAcDbEntity(e), Acad::eOk);
      e->close();
    }
    btr->close();
    return id;
  }
  // Measures from (0, 0) to (10, 0) at rotation 0 with the dimension line through (0, -3). A null
  // picture id leaves the dimension without a block.
  AcDbObjectId addDimension(AcDbObjectId picture) {
    auto* d = new AcDbRotatedDimension(0.0, at(0, 0), at(10, 0), at(0, -3), L"<>");
    d->setTextPosition(at(5, -2.5));
    if (!picture.isNull()) {
      EXPECT_EQ(d->setDimBlockId(picture), Acad::eOk);
    }
    return append(d);
  }
  // If the object does not open, the failure is recorded and a default box returned, so the
  // caller's comparison still runs.
  AcDbExtents extentsOf(AcDbObjectId id) {
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents ext;
    if (e) {
      EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
      e->close();
    }
    return ext;
  }
  AcDbObjectId blockOf(AcDbObjectId dimId) {
    AcDbDimension* d = nullptr;
    EXPECT_EQ(acdbOpenObject(d, dimId, AcDb::kForRead), Acad::eOk);
    AcDbObjectId b = d ? d->dimBlockId() : AcDbObjectId();
    if (d) d->close();
    return b;
  }
  // The object is closed whatever transformBy answers, so a refused transform does not leave it
  // open for the checks that follow.
  Acad::ErrorStatus transform(AcDbObjectId id, const AcGeMatrix3d& m) {
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    if (!e) return Acad::eNullObjectPointer;
    Acad::ErrorStatus es = e->transformBy(m);
    e->close();
    return es;
  }
  AcDbObjectId modelSpace() {
    AcDbBlockTable* bt = nullptr;
    db->getBlockTable(bt, AcDb::kForRead);
    AcDbObjectId id;
    bt->getAt(ACDB_MODEL_SPACE, id);
    bt->close();
    return id;
  }
};

void expectNear(const AcGePoint3d& got, const AcGePoint3d& want) {
  // On failure the point is printed less the survey offset, in the same local numbers the tests
  // are written in.
  EXPECT_LT(got.distanceTo(want), 1e-7) << got.x - kSurvey.x << " " << got.y - kSurvey.y << " " << got.z;
}
void expectBox(const AcDbExtents& got, const AcGePoint3d& lo, const AcGePoint3d& hi) {
  expectNear(got.minPoint(), lo);
  expectNear(got.maxPoint(), hi);
}

TEST_F(DimensionTest, ThePictureGivesExtentsExplodeIntersectionsAndSelection) {
  AcDbObjectId id = addDimension(addPicture());
  expectBox(extentsOf(id), at(0, -4), at(10, 0));
  std::vector<AcDbObjectId> found;
  // The window spans x 4 to 6 and y -3.5 to -3.2, which no line of the picture crosses: the
  // dimension line is at y = -3 and the extension lines at x = 0 and 10. The hit therefore comes
  // from the dimension's box. The picture's lines are not answered themselves, as they belong to
  // another block.
  vxhost::queryBox(modelSpace(), AcGePoint2d(at(4, -3.5).x, at(4, -3.5).y),
                   AcGePoint2d(at(6, -3.2).x, at(6, -3.2).y), found);
  EXPECT_EQ(found, std::vector<AcDbObjectId>{id});

  AcDbDimension* d = nullptr;
  ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForRead), Acad::eOk);
  double value = 0;
  EXPECT_EQ(d->measurement(value), Acad::eOk);
  EXPECT_DOUBLE_EQ(value, 10.0);
  AcDbVoidPtrArray parts;
  ASSERT_EQ(d->explode(parts), Acad::eOk);
  ASSERT_EQ(parts.length(), 3);
  auto* first = AcDbLine::cast(static_cast<AcDbEntity*>(parts[0]));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->startPoint(), at(0, -3));
  // The exploded parts belong to no database, so the test deletes them itself.
  EXPECT_EQ(first->database(), nullptr);
  for (void* p : parts) delete static_cast<AcDbEntity*>(p);
  // A line across the dimension line meets the picture there.
  AcDbLine cross(at(5, -10), at(5, 10));
  AcGePoint3dArray pts;
  ASSERT_EQ(d->intersectWith(&cross, AcDb::kOnBothOperands, pts), Acad::eOk);
  ASSERT_EQ(pts.length(), 1);
  expectNear(pts[0], at(5, -3));
  d->close();
}

TEST_F(DimensionTest, WithoutAPictureItHasTheExtentsOfItsPointsAndNothingToExplode) {
  AcDbObjectId picture = addPicture();
  AcDbObjectId id = addDimension(AcDbObjectId());
  // Without a picture the box spans the definition points (0, 0), (10, 0) and (0, -3); the text
  // position (5, -2.5) lies within it.
  expectBox(extentsOf(id), at(0, -3), at(10, 0));
  AcDbDimension* d = nullptr;
  ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForWrite), Acad::eOk);
  AcDbVoidPtrArray parts;
  EXPECT_EQ(d->explode(parts), Acad::eNotApplicable);
  EXPECT_EQ(parts.length(), 0);
  // Placed at a block position, the picture moves with it.
  EXPECT_EQ(d->setDimBlockId(picture), Acad::eOk);
  EXPECT_EQ(d->setDimBlockPosition(AcGePoint3d(0, 100, 0)), Acad::eOk);
  // Model space is refused as a picture, and the refusal must leave the earlier block set: the box
  // below is still that picture, raised by 100 from y -4..0 to 96..100.
  EXPECT_EQ(d->setDimBlockId(modelSpace()), Acad::eInvalidInput);
  d->close();
  expectBox(extentsOf(id), at(0, 96), at(10, 100));
}

// Two dimensions showing one block: the one transformed gets a copy of the
// block, the other keeps its picture; a block of its own is then changed in
// place.
TEST_F(DimensionTest, ATransformCopiesASharedPictureAndChangesAnOwnOneInPlace) {
  AcDbObjectId picture = addPicture();
  AcDbObjectId moved = addDimension(picture), still = addDimension(picture);
  // A quarter turn about the local origin takes (x, y) to (-y, x). The box 0..10 by -4..0 becomes
  // 0..4 by 0..10, the second extension point (10, 0) becomes (0, 10) and the text (5, -2.5)
  // becomes (2.5, 5).
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(1.5707963267948966, AcGeVector3d::kZAxis, at(0, 0));
  ASSERT_EQ(transform(moved, turn), Acad::eOk);
  AcDbObjectId own = blockOf(moved);
  EXPECT_NE(own, picture);
  EXPECT_EQ(blockOf(still), picture);
  expectBox(extentsOf(moved), at(0, 0), at(4, 10));
  // If the shared block had been turned in place, this dimension would have turned with it.
  expectBox(extentsOf(still), at(0, -4), at(10, 0));
  {
    AcDbRotatedDimension* d = nullptr;
    ASSERT_EQ(acdbOpenObject(d, moved, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(d->isDimBlockUnique());
    expectNear(d->xLine2Point(), at(0, 10));
    expectNear(d->textPosition(), at(2.5, 5));
    EXPECT_NEAR(d->rotation(), 1.5707963267948966, 1e-12);
    double value = 0;
    d->measurement(value);
    EXPECT_NEAR(value, 10.0, 1e-9);
    d->close();
  }
  ASSERT_EQ(transform(moved, AcGeMatrix3d::scaling(2.0, at(0, 0))), Acad::eOk);
  // The block now serves this dimension alone, so scaling keeps its id and doubles the box from
  // (4, 10) to (8, 20).
  EXPECT_EQ(blockOf(moved), own);
  expectBox(extentsOf(moved), at(0, 0), at(8, 20));
}

// A copy in no database carries its moved picture, and appended it shows
// it from a block of its own.
TEST_F(DimensionTest, ACopyKeepsItsMovedPictureWhenAppended) {
  AcDbObjectId picture = addPicture();
  AcDbObjectId id = addDimension(picture);
  AcDbEntity* copy = nullptr;
  {
    AcDbDimension* d = nullptr;
    ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(d->getTransformedCopy(AcGeMatrix3d::translation(AcGeVector3d(0, 50, 0)), copy), Acad::eOk);
    d->close();
  }
  // Measured while the copy is in no database, so the moved picture has to come from the copy
  // itself: y -4..0 plus 50 gives 46..50.
  AcDbExtents before;
  ASSERT_EQ(copy->getGeomExtents(before), Acad::eOk);
  expectBox(before, at(0, 46), at(10, 50));
  AcDbObjectId copied = append(copy);
  EXPECT_NE(blockOf(copied), picture);
  expectBox(extentsOf(copied), at(0, 46), at(10, 50));
  // The original still shows its block where it was, so the move was not written into the shared
  // picture.
  expectBox(extentsOf(id), at(0, -4), at(10, 0));
}

// Aborting a transaction undoes a transform: of a picture of its own, its
// content; of a shared one, the copy made for it.
TEST_F(DimensionTest, AbortUndoesTheTransformOfThePicture) {
  AcDbObjectId shared = addPicture();
  AcDbObjectId id = addDimension(shared), other = addDimension(shared);
  // The shared pass has to come first. The second pass moves the dimension by 1 outside any
  // transaction, which gives it a block of its own, and from then on it no longer shares.
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own picture" : "shared picture");
    if (own) {
      ASSERT_EQ(transform(id, AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eOk);
    }
    const AcDbObjectId before = blockOf(id);
    const AcDbExtents box = extentsOf(id);
    AcDbTransactionManager* tm = db->transactionManager();
    tm->startTransaction();
    AcDbObject* obj = nullptr;
    ASSERT_EQ(tm->getObject(obj, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(AcDbEntity::cast(obj)->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 7, 0))),
              Acad::eOk);
    const AcDbObjectId during = AcDbDimension::cast(obj)->dimBlockId();
    // With an own picture the block id stays the same during the transform; with a shared one it
    // differs, because a copy has just been made.
    EXPECT_EQ(during == before, own);
    EXPECT_EQ(tm->abortTransaction(), Acad::eOk);
    EXPECT_EQ(blockOf(id), before);
    if (!own) {
      // The copied block was created inside the transaction, so the abort takes it away and its id
      // no longer leads to anything.
      EXPECT_FALSE(during.isValid());
    }
    expectBox(extentsOf(id), box.minPoint(), box.maxPoint());
    expectBox(extentsOf(other), at(0, -4), at(10, 0));
  }
}

TEST_F(DimensionTest, APictureInUseIsNotErased) {
  AcDbObjectId picture = addPicture();
  AcDbObjectId id = addDimension(picture);
  AcDbBlockTableRecord* btr = nullptr;
  ASSERT_EQ(acdbOpenObject(btr, picture, AcDb::kForWrite), Acad::eOk);
  // The dimension still shows this block. An erase that went through would leave it without the
  // content its extents are taken from.
  EXPECT_NE(btr->erase(), Acad::eOk);
  EXPECT_FALSE(btr->isErased());
  btr->close();
  expectBox(extentsOf(id), at(0, -4), at(10, 0));
}

// Pictures that hold dimensions showing further pictures, two in each of
// thirty blocks, the last showing itself: the walks end (a count of copies
// doubling at each block would never finish), the nearest pictures drawn.
TEST_F(DimensionTest, PicturesWithinPicturesEnd) {
  std::vector<AcDbObjectId> blocks;
  // All blocks are made before any is filled, since each one refers to the next.
  for (int i = 0; i < 30; ++i) blocks.push_back(addPicture((L"*D" + std::to_wstring(i + 1)).c_str()));
  for (int i = 0; i < 30; ++i) {
    AcDbBlockTableRecord* btr = nullptr;
    ASSERT_EQ(acdbOpenObject(btr, blocks[i], AcDb::kForWrite), Acad::eOk);
    for (int k = 0; k < 2; ++k) {
      auto* d = new AcDbAlignedDimension(at(0, 0), at(10, 0), at(0, -3));
      // Block i shows block i + 1, and min holds the last at 29, so it shows itself. A walk that
      // follows both dimensions each time would reach the last block 2^29 times, over 500 million,
      // before even entering the loop.
      d->setDimBlockId(blocks[std::min(i + 1, 29)]);
      EXPECT_EQ(btr->appendAcDbEntity(d), Acad::eOk);
      d->close();
    }
    btr->close();
  }
  AcDbObjectId id = addDimension(blocks[0]);
  expectBox(extentsOf(id), at(0, -4), at(10, 0));
  AcDbDimension* d = nullptr;
  ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForRead), Acad::eOk);
  AcDbVoidPtrArray parts;
  EXPECT_EQ(d->explode(parts), Acad::eOk);
  // Exploding goes one level deep: the three lines and the two dimensions of the first block.
  EXPECT_EQ(parts.length(), 5);
  for (void* p : parts) delete static_cast<AcDbEntity*>(p);
  AcDbLine cross(at(5, -10), at(5, 10));
  AcGePoint3dArray pts;
  EXPECT_EQ(d->intersectWith(&cross, AcDb::kOnBothOperands, pts), Acad::eOk);
  // Every nested picture has its dimension line in the same place, so further crossings would fall
  // on (5, -3) again and must not add points.
  EXPECT_EQ(pts.length(), 1);
  d->close();
}

class LeaderTest : public HostTest {};

TEST_F(LeaderTest, APathGivesExtentsExplodeAndIntersections) {
  struct Case {
    bool spline;
    const char* what;
  };
  // Both passes use the same three vertices, so only the kind of path differs.
  for (const Case& c : {Case{false, "straight"}, Case{true, "spline"}}) {
    SCOPED_TRACE(c.what);
    auto* l = new AcDbLeader();
    for (const AcGePoint3d& p : {at(0, 0), at(4, 4), at(8, 4)}) EXPECT_TRUE(l->appendVertex(p));
    if (c.spline) l->setToSplineLeader();
    AcDbObjectId id = append(l);
    AcDbLeader* r = nullptr;
    ASSERT_EQ(acdbOpenObject(r, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(r->numVertices(), 3);
    EXPECT_TRUE(r->hasArrowHead());
    AcDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Acad::eOk);
    // The bounds are one-sided because a spline may swing out beyond its vertices.
    EXPECT_LE(ext.minPoint().x, at(0, 0).x);
    EXPECT_GE(ext.maxPoint().y, at(0, 4).y - 1e-9);
    AcDbVoidPtrArray parts;
    ASSERT_EQ(r->explode(parts), Acad::eOk);
    // Three vertices make two straight legs, each a part of its own, while the spline comes out as
    // one curve.
    ASSERT_EQ(parts.length(), c.spline ? 1 : 2);
    auto* curve = AcDbCurve::cast(static_cast<AcDbEntity*>(parts[0]));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(c.spline, AcDbSpline::cast(curve) != nullptr);
    AcGePoint3d start;
    curve->getStartPoint(start);
    expectNear(start, at(0, 0));
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    // A vertical line at x = 2 meets the first leg once.
    AcDbLine cross(at(2, -5), at(2, 10));
    AcGePoint3dArray pts;
    ASSERT_EQ(r->intersectWith(&cross, AcDb::kOnBothOperands, pts), Acad::eOk);
    ASSERT_EQ(pts.length(), 1);
    // Only x is compared: the straight leg is crossed at y = 2, the spline at a height of its own.
    EXPECT_NEAR(pts[0].x, at(2, 0).x, 1e-6);
    r->close();
  }
}

}  // namespace
