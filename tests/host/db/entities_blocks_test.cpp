// Block references with attributes, cycle refusal, the spatial index and
// linetype loading.
#include <cstdio>
#include <memory>

#include "support/host_fixture.h"

namespace {

class BlockTest : public HostTest {
 protected:
  // Takes over the entities and appends them in the order given, so entityIds()[0] is the first of
  // the list. The new record stays open between add and close so that it can be filled.
  AcDbObjectId addBlock(const ACHAR* name, std::vector<AcDbEntity*> ents) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* btr = new AcDbBlockTableRecord();
    btr->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, btr), Acad::eOk);
    bt->close();
    for (AcDbEntity* e : ents) {
      EXPECT_EQ(btr->appendAcDbEntity(e), Acad::eOk);
      e->close();
    }
    btr->close();
    return id;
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

// The box of a reference has to come from its transformed content. Turning the box of the inner
// content and boxing it again would give a larger one, which the comparison with the exploded
// parts would show.
TEST_F(BlockTest, ExtentsOfRotatedScaledNestedReferenceEqualItsExplodedContent) {
  AcDbObjectId inner = addBlock(L"INNER", {new AcDbArc(AcGePoint3d(1, 0, 0), 1, 0, 2.0),
                                           new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 1, 0))});
  auto* nested = new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner);
  nested->setRotation(0.4);
  // Both scales are even in all directions, so circles and arcs stay circles and arcs at every
  // level.
  nested->setScaleFactors(AcGeScale3d(2, 2, 2));
  AcDbObjectId outer =
      addBlock(L"OUTER", {nested, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)});
  auto* ref = new AcDbBlockReference(AcGePoint3d(10, 10, 0), outer);
  ref->setRotation(1.1);
  ref->setScaleFactors(AcGeScale3d(1.5, 1.5, 1.5));
  AcDbObjectId refId = append(ref);

  AcDbBlockReference* r = nullptr;
  ASSERT_EQ(acdbOpenObject(r, refId, AcDb::kForRead), Acad::eOk);
  AcDbExtents whole;
  ASSERT_EQ(r->getGeomExtents(whole), Acad::eOk);
  AcDbVoidPtrArray parts;
  ASSERT_EQ(r->explode(parts), Acad::eOk);
  r->close();
  // One level is exploded: the nested reference, now carrying both transforms, and the circle.
  ASSERT_EQ(parts.length(), 2);
  // Starts as an empty box, so the first addExt sets it and the second widens it.
  AcDbExtents sum;
  for (void* p : parts) {
    AcDbExtents e;
    ASSERT_EQ(static_cast<AcDbEntity*>(p)->getGeomExtents(e), Acad::eOk);
    sum.addExt(e);
    delete static_cast<AcDbEntity*>(p);
  }
  EXPECT_NEAR(whole.minPoint().distanceTo(sum.minPoint()), 0, 1e-9);
  EXPECT_NEAR(whole.maxPoint().distanceTo(sum.maxPoint()), 0, 1e-9);
}

TEST_F(BlockTest, ExtentsOfAReferenceFollowEveryChangeOfItsBlocks) {
  auto* edge = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0));
  AcDbObjectId inner = addBlock(L"INNER", {edge});
  AcDbObjectId edgeId = edge->objectId();
  AcDbObjectId outer = addBlock(L"OUTER", {new AcDbBlockReference(AcGePoint3d(10, 0, 0), inner)});
  // The two insertions add up: the inner block's origin lands at 10 + 100 = 110, and the line from
  // 0 to 2 spans 110 to 112.
  AcDbObjectId refId = append(new AcDbBlockReference(AcGePoint3d(100, 0, 0), outer));
  // Opens the reference anew for each question. The reference itself is never changed in this
  // test, so a box remembered from an earlier answer would show as a wrong one.
  auto extents = [&] {
    AcDbBlockReference* r = nullptr;
    EXPECT_EQ(acdbOpenObject(r, refId, AcDb::kForRead), Acad::eOk);
    AcDbExtents e;
    EXPECT_EQ(r->getGeomExtents(e), Acad::eOk);
    r->close();
    return e;
  };
  auto expectBox = [&](double x0, double y0, double x1, double y1) {
    AcDbExtents e = extents();
    EXPECT_NEAR(e.minPoint().x, x0, 1e-12);
    EXPECT_NEAR(e.minPoint().y, y0, 1e-12);
    EXPECT_NEAR(e.maxPoint().x, x1, 1e-12);
    EXPECT_NEAR(e.maxPoint().y, y1, 1e-12);
  };
  expectBox(110, 0, 112, 0);
  {
    SCOPED_TRACE("an entity of the inner block changed");
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, edgeId, AcDb::kForWrite), Acad::eOk);
    // The end point (3, 4) moves the upper corner to 110 + 3 = 113 and 4. Each step below builds
    // on the state the last one left, so their order matters.
    l->setEndPoint(AcGePoint3d(3, 4, 0));
    l->close();
    expectBox(110, 0, 113, 4);
  }
  {
    SCOPED_TRACE("an entity added to the inner block");
    AcDbBlockTableRecord* b = nullptr;
    ASSERT_EQ(acdbOpenObject(b, inner, AcDb::kForWrite), Acad::eOk);
    // A circle of radius 1 about the inner origin reaches 109 and -1, while the line still sets
    // the upper corner.
    auto* c = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
    ASSERT_EQ(b->appendAcDbEntity(c), Acad::eOk);
    c->close();
    b->close();
    expectBox(109, -1, 113, 4);
  }
  {
    SCOPED_TRACE("the inner block's origin moved");
    AcDbBlockTableRecord* b = nullptr;
    ASSERT_EQ(acdbOpenObject(b, inner, AcDb::kForWrite), Acad::eOk);
    // The origin is the point placed at the insertion, so moving it by +1 shifts the content by
    // -1: 109..113 becomes 108..112.
    b->setOrigin(AcGePoint3d(1, 0, 0));
    b->close();
    expectBox(108, -1, 112, 4);
  }
  {
    SCOPED_TRACE("an entity of the inner block erased");
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, edgeId, AcDb::kForWrite), Acad::eOk);
    // With the line gone only the circle is left, about 109 with radius 1: 108..110 by -1..1.
    l->erase(true);
    l->close();
    expectBox(108, -1, 110, 1);
  }
}

TEST_F(BlockTest, ReferenceToABlockThatReachesItselfIsRefused) {
  AcDbObjectId a = addBlock(L"A", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
  // B already holds a reference to A, so a loop closes as soon as A comes to hold B.
  AcDbObjectId b = addBlock(L"B", {new AcDbBlockReference(AcGePoint3d(0, 0, 0), a)});
  // A reference to B inside A would make A contain itself.
  AcDbBlockTableRecord* btrA = nullptr;
  ASSERT_EQ(acdbOpenObject(btrA, a, AcDb::kForWrite), Acad::eOk);
  auto* loop = new AcDbBlockReference(AcGePoint3d(0, 0, 0), b);
  AcDbObjectId loopId;
  // A refused append leaves the id null and the entity in no database, so it still belongs to the
  // test, which deletes it below.
  EXPECT_EQ(btrA->appendAcDbEntity(loopId, loop), Acad::eSelfReference);
  EXPECT_TRUE(loopId.isNull());
  EXPECT_EQ(loop->database(), nullptr);
  // The same reference is accepted for model space, as no block refers back to that; the refusal
  // depends on the target block and not on the entity.
  EXPECT_EQ(loop->vxCheckAppend(modelSpace()), Acad::eOk);
  delete loop;
  // Changing a reference inside A to point at B is refused.
  btrA->close();
  AcDbObjectId d = addBlock(L"D", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0))});
  ASSERT_EQ(acdbOpenObject(btrA, a, AcDb::kForWrite), Acad::eOk);
  auto* plain = new AcDbBlockReference(AcGePoint3d(0, 0, 0), d);
  ASSERT_EQ(btrA->appendAcDbEntity(plain), Acad::eOk);
  btrA->close();
  // The second way into a loop: the reference is already inside A and only its target changes. The
  // refusal must keep the old target D.
  EXPECT_EQ(plain->setBlockTableRecord(b), Acad::eSelfReference);
  EXPECT_EQ(plain->blockTableRecord(), d);
  plain->close();
  // Extents of B still end although nothing stops A from being edited
  // into a loop through other calls.
  AcDbBlockReference probe(AcGePoint3d(0, 0, 0), b);
  AcDbExtents e;
  EXPECT_EQ(probe.getGeomExtents(e), Acad::eOk);
}

TEST_F(BlockTest, AttributesAreOwnedByTheReference) {
  auto* def = new AcDbAttributeDefinition(AcGePoint3d(1, 0, 0), L"default", L"TAG", L"Value?");
  AcDbObjectId blk = addBlock(L"ATT", {def, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
  auto* ref = new AcDbBlockReference(AcGePoint3d(10, 0, 0), blk);
  AcDbObjectId refId = append(ref);
  AcDbBlockReference* r = nullptr;
  ASSERT_EQ(acdbOpenObject(r, refId, AcDb::kForWrite), Acad::eOk);
  AcDbAttributeDefinition* d = nullptr;
  AcDbBlockTableRecord* btr = nullptr;
  ASSERT_EQ(acdbOpenObject(btr, blk, AcDb::kForRead), Acad::eOk);
  // The definition was given first to addBlock, so it is the first id of the block.
  ASSERT_EQ(acdbOpenObject(d, btr->entityIds()[0], AcDb::kForRead), Acad::eOk);
  btr->close();
  auto* att = new AcDbAttribute();
  // The block transform carries the definition's point (1, 0) by the insertion (10, 0) to (11, 0),
  // the position checked below.
  ASSERT_EQ(att->setAttributeFromBlock(d, r->blockTransform()), Acad::eOk);
  d->close();
  // Replaces the definition's default text, so finding 42 later shows that the attribute was read
  // and not its definition.
  att->setTextString(L"42");
  AcDbObjectId attId;
  ASSERT_EQ(r->appendAttribute(attId, att), Acad::eOk);
  att->close();
  r->close();

  ASSERT_EQ(acdbOpenObject(r, refId, AcDb::kForRead), Acad::eOk);
  AcDbObjectIterator* it = r->attributeIterator();
  ASSERT_FALSE(it->done());
  AcDbAttribute* a = nullptr;
  ASSERT_EQ(acdbOpenObject(a, it->objectId(), AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(a->tagConst(), L"TAG");
  EXPECT_STREQ(a->textStringConst(), L"42");
  EXPECT_EQ(a->position(), AcGePoint3d(11, 0, 0));
  EXPECT_EQ(a->ownerId(), refId);
  a->close();
  it->step();
  // Exactly one attribute: the definition in the block is not listed beside it.
  EXPECT_TRUE(it->done());
  // The iterator belongs to the caller and is deleted by hand; the pointer is then used again for
  // the copy's attributes.
  delete it;

  // A copy appended elsewhere brings its own attributes along.
  AcDbEntity* copy = nullptr;
  ASSERT_EQ(r->getTransformedCopy(AcGeMatrix3d::translation(AcGeVector3d(0, 5, 0)), copy), Acad::eOk);
  r->close();
  AcDbObjectId copyId = append(copy);
  ASSERT_EQ(acdbOpenObject(r, copyId, AcDb::kForRead), Acad::eOk);
  it = r->attributeIterator();
  ASSERT_FALSE(it->done());
  // The copy must hold a new attribute object. It keeps the text and moves with the reference,
  // from (11, 0) to (11, 5).
  EXPECT_NE(it->objectId(), attId);
  ASSERT_EQ(acdbOpenObject(a, it->objectId(), AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(a->textStringConst(), L"42");
  EXPECT_EQ(a->position(), AcGePoint3d(11, 5, 0));
  a->close();
  delete it;
  r->close();
}

TEST_F(BlockTest, SpatialIndexFollowsAddsChangesErasesAndUnerases) {
  AcDbObjectId ms = modelSpace();
  std::vector<AcDbObjectId> ids;
  // Line i covers x from 10i to 10i + 1 and y from 0 to 1, so gaps of 9 keep the windows below
  // clear of neighbours.
  for (int i = 0; i < 600; ++i)
    ids.push_back(append(new AcDbLine(AcGePoint3d(i * 10, 0, 0), AcGePoint3d(i * 10 + 1, 1, 0))));
  std::vector<AcDbObjectId> out;
  vxhost::queryBox(ms, AcGePoint2d(95, -1), AcGePoint2d(125, 2), out);
  ASSERT_EQ(out.size(), 3u);  // lines 10, 11, 12 in block order
  EXPECT_EQ(out[0], ids[10]);
  EXPECT_EQ(out[2], ids[12]);
  AcDbLine* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, ids[11], AcDb::kForWrite), Acad::eOk);
  l->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 500, 0)));
  l->close();
  ASSERT_EQ(acdbOpenObject(l, ids[12], AcDb::kForWrite), Acad::eOk);
  l->erase();
  l->close();
  vxhost::queryBox(ms, AcGePoint2d(95, -1), AcGePoint2d(125, 2), out);
  ASSERT_EQ(out.size(), 1u);
  vxhost::queryBox(ms, AcGePoint2d(105, 499), AcGePoint2d(115, 502), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], ids[11]);
  AcDbObject* o = nullptr;
  // The last argument lets an erased object be opened, which is needed to bring it back.
  ASSERT_EQ(acdbOpenObject(o, ids[12], AcDb::kForWrite, true), Acad::eOk);
  o->erase(false);
  o->close();
  vxhost::queryBox(ms, AcGePoint2d(95, -1), AcGePoint2d(125, 2), out);
  EXPECT_EQ(out.size(), 2u);
  // An entity without extents is answered by every query.
  auto* r = new AcDbRay();
  AcDbObjectId rayId = append(r);
  // The window lies far from all 600 lines, so the ray is the only answer. It is added last
  // because it would raise the counts of the earlier queries.
  vxhost::queryBox(ms, AcGePoint2d(-1000, -1000), AcGePoint2d(-999, -999), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], rayId);
}

TEST_F(BlockTest, LinetypesLoadFromBuiltInAndOtherFiles) {
  EXPECT_EQ(acdbLoadLineTypeFile(L"DASHED", L"acad.lin", db), Acad::eOk);
  // A name already in the table is reported and not loaded a second time.
  EXPECT_EQ(acdbLoadLineTypeFile(L"DASHED", L"acad.lin", db), Acad::eDuplicateRecordName);
  EXPECT_EQ(acdbLoadLineTypeFile(L"NOSUCH", L"acadiso.lin", db), Acad::eUndefinedLineType);
  // The built-in file is found by its name alone, whatever the folder and the case of the letters.
  // The wildcard also brings in CENTER2, which is looked up below.
  EXPECT_EQ(acdbLoadLineTypeFile(L"CENTER*", L"C:\\fonts\\ACADISO.LIN", db), Acad::eOk);
  EXPECT_EQ(acdbLoadLineTypeFile(L"*", L"/no/such/file.lin", db), Acad::eFileNotFound);
  AcDbLinetypeTable* lt = nullptr;
  ASSERT_EQ(db->getLinetypeTable(lt, AcDb::kForRead), Acad::eOk);
  AcDbLinetypeTableRecord* rec = nullptr;
  ASSERT_EQ(lt->getAt(L"CENTER2", rec, AcDb::kForRead), Acad::eOk);
  // The pattern's lengths in inches are turned to millimetres: (0.75 + 0.375) * 25.4 = 28.575.
  EXPECT_NEAR(rec->patternLength(), (0.75 + 0.125 * 3) * 25.4, 1e-9);
  rec->close();
  lt->close();

  std::string path = ::testing::TempDir() + "/entities_custom.lin";
  FILE* f = std::fopen(path.c_str(), "w");
  // The bracketed text sits between the dashes and is not counted as one, so 1.0, -0.5 and -0.5
  // make the three expected below.
  std::fputs(";; custom\n*RAIL,Rail -|-|-\nA,1.0,-0.5,[\"X\",STANDARD,S=.1],-0.5\n", f);
  std::fclose(f);
  // The name is given in small letters and the file has RAIL, so the match ignores case.
  ASSERT_EQ(acdbLoadLineTypeFile(L"rail", CString::fromUtf8(path), db), Acad::eOk);
  ASSERT_EQ(db->getLinetypeTable(lt, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(lt->getAt(L"RAIL", rec, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(rec->numDashes(), 3);
  rec->close();
  lt->close();
  std::remove(path.c_str());
}

TEST_F(BlockTest, TextExtentsFollowTheMetricModel) {
  // "AB" narrow: 2 * 0.6 * h * wf; a full-width character: h * wf.
  struct Row {
    const wchar_t* text;
    AcDb::TextHorzMode h;
    AcDb::TextVertMode v;
    AcGePoint3d min, max;
  };
  // With height 2 and width factor 1, AB is 2 * 0.6 * 2 = 2.4 wide. Left and base put it at
  // 10..12.4, right and top at 7.6..10 by 18..20, and middle spreads it by 1.2 and 1 to each side
  // of the point. The full-width character is 2 wide.
  const Row rows[] = {
      {L"AB", AcDb::kTextLeft, AcDb::kTextBase, {10, 20, 0}, {12.4, 22, 0}},
      {L"中", AcDb::kTextLeft, AcDb::kTextBase, {10, 20, 0}, {12, 22, 0}},
      {L"AB", AcDb::kTextRight, AcDb::kTextTop, {7.6, 18, 0}, {10, 20, 0}},
      {L"AB", AcDb::kTextMid, AcDb::kTextBase, {8.8, 19, 0}, {11.2, 21, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.h));
    AcDbText t(AcGePoint3d(10, 20, 0), r.text, AcDbObjectId(), 2.0);
    t.setHorizontalMode(r.h);
    t.setVerticalMode(r.v);
    t.setAlignmentPoint(AcGePoint3d(10, 20, 0));
    AcDbExtents e;
    ASSERT_EQ(t.getGeomExtents(e), Acad::eOk);
    EXPECT_NEAR(e.minPoint().distanceTo(r.min), 0, 1e-9);
    EXPECT_NEAR(e.maxPoint().distanceTo(r.max), 0, 1e-9);
  }
  AcDbMText m;
  m.setTextHeight(3);
  // The font code takes no width and \P starts a second line. The longer line abcd gives 4 * 0.6 *
  // 3 = 7.2; the height is 3 for the first line plus a line step of 5/3 * 3 = 5.
  m.setContents(L"{\\fArial;ab}\\Pabcd");
  EXPECT_NEAR(m.actualWidth(), 4 * 0.6 * 3, 1e-12);
  EXPECT_NEAR(m.actualHeight(), 3 + 5.0, 1e-12);
}

}  // namespace
