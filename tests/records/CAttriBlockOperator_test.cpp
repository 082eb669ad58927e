// Records written to, read from and updated in block references with
// attributes.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

class AttrBlockTest : public HostTest {
 protected:
  struct Def {
    const wchar_t* tag;
    AcGePoint3d at;
    bool constant = false;
    bool invisible = false;
  };

  // A block definition with the given origin, a line and one attribute
  // definition per entry.
  AcDbObjectId makeBlock(const wchar_t* name, AcGePoint3d origin, std::initializer_list<Def> defs) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    block->setName(name);
    block->setOrigin(origin);
    AcDbObjectId id;
    // Once added, the record belongs to the database. It stays open for the entities that follow,
    // while the table itself can be closed at once.
    EXPECT_EQ(bt->add(id, block), Acad::eOk);
    bt->close();
    auto* line = new AcDbLine(origin, origin + AcGeVector3d(1, 0, 0));
    EXPECT_EQ(block->appendAcDbEntity(line), Acad::eOk);
    line->close();
    for (const Def& d : defs) {
      auto* def = new AcDbAttributeDefinition(d.at, L"default", d.tag, L"prompt");
      def->setConstant(d.constant);
      def->setInvisible(d.invisible);
      def->setColorIndex(3);
      def->setRotation(0.25);
      def->setFieldLength(12);
      def->setHeight(7.0);
      AcDbObjectId defId;
      EXPECT_EQ(block->appendAcDbEntity(defId, def), Acad::eOk);
      def->close();
    }
    block->close();
    return id;
  }

  struct Attr {
    CString tag, text;
    AcGePoint3d position;
    double rotation, height;
    int color;
    bool invisible;
    int fieldLength;
  };

  // Reads the attributes in the order of the reference's iterator; tests index the result by that
  // order. If the reference does not open, the expectation fails and an empty list comes back, so
  // nothing is dereferenced.
  std::vector<Attr> attributesOf(AcDbObjectId refId) {
    std::vector<Attr> out;
    AcDbBlockReference* ref = nullptr;
    EXPECT_EQ(acdbOpenObject(ref, refId, AcDb::kForRead), Acad::eOk);
    if (!ref) return out;
    AcDbObjectIterator* it = ref->attributeIterator();
    ref->close();
    for (it->start(); !it->done(); it->step()) {
      AcDbAttribute* a = nullptr;
      if (acdbOpenObject(a, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      // The values are matched to the fields of Attr by position, so both lists must be changed
      // together.
      out.push_back({a->tagConst(), a->textStringConst(), a->position(), a->rotation(), a->height(),
                     a->colorIndex(), a->isInvisible() != 0, a->fieldLength()});
      a->close();
    }
    delete it;
    return out;
  }

  // Appends an attribute to an existing reference.
  void addAttribute(AcDbObjectId refId, const wchar_t* tag, const wchar_t* text) {
    AcDbBlockReference* ref = nullptr;
    ASSERT_EQ(acdbOpenObject(ref, refId, AcDb::kForWrite), Acad::eOk);
    auto* a = new AcDbAttribute(AcGePoint3d::kOrigin, text, tag);
    AcDbObjectId id;
    EXPECT_EQ(ref->appendAttribute(id, a), Acad::eOk);
    a->close();
    ref->close();
  }

  // Inserts the reference directly, not through the operator under test, so it starts without
  // attributes even if its block has definitions.
  AcDbObjectId insertPlain(AcDbObjectId blockId) {
    return append(new AcDbBlockReference(AcGePoint3d::kOrigin, blockId));
  }

  // Counts the entities of the current space that are not erased. An entity that was added and
  // then erased again therefore does not change the count.
  int modelSpaceCount() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
    int n = 0;
    for (const AcDbObjectId& id : ms->entityIds())
      if (!id.isErased()) ++n;
    ms->close();
    return n;
  }
};

TEST_F(AttrBlockTest, WriteCreatesAttributesFromTheDefinitions) {
  // One ordinary definition, one constant and one invisible. Only the constant one is expected to
  // yield no attribute.
  AcDbObjectId block =
      makeBlock(L"桩号", AcGePoint3d::kOrigin,
                {{L"NAME", {1, 0, 0}}, {L"CONST", {0, 1, 0}, true}, {L"NOTE", {0, 2, 0}, false, true}});
  CstrRecord rec;
  // NOTE is set before NAME, the reverse of the definitions, so the order checked below can come
  // only from the block. UNUSED matches no definition and must not produce an attribute.
  rec.SetValue(L"NOTE", L"备注");
  rec.SetValue(L"NAME", L"一号桥");
  rec.SetValue(L"UNUSED", L"x");
  AcDbObjectId refId;
  ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(block, rec, db->currentSpaceId(),
                                                      AcGePoint3d(10, 10, 0), 2.0, kHalfPi, refId),
            Acad::eOk);
  ASSERT_FALSE(refId.isNull());

  AcDbBlockReference* ref = nullptr;
  ASSERT_EQ(acdbOpenObject(ref, refId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ref->blockTableRecord(), block);
  EXPECT_EQ(ref->position(), AcGePoint3d(10, 10, 0));
  EXPECT_DOUBLE_EQ(ref->rotation(), kHalfPi);
  EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 2.0);
  EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, 2.0);
  // The scale factor applies to x and y alone; z keeps a factor of 1.
  EXPECT_DOUBLE_EQ(ref->scaleFactors().sz, 1.0);
  EXPECT_TRUE(ref->normal().isEqualTo(AcGeVector3d::kZAxis));
  ref->close();

  // The constant definition gives nothing; the others in definition order.
  std::vector<Attr> attrs = attributesOf(refId);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].tag, L"NAME");
  EXPECT_EQ(attrs[0].text, L"一号桥");
  // The definition at (1, 0, 0) is scaled by 2 to (2, 0, 0), turned a quarter to (0, 2, 0) and
  // moved by the insertion point to (10, 12, 0).
  EXPECT_TRUE(attrs[0].position.isEqualTo(AcGePoint3d(10, 12, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_DOUBLE_EQ(attrs[0].rotation, 0.25);  // the definition's, the reference's not added
  EXPECT_EQ(attrs[0].color, 3);
  EXPECT_FALSE(attrs[0].invisible);
  EXPECT_EQ(attrs[0].fieldLength, 12);
  // The height is a new attribute's, not the definition's.
  AcDbAttribute fresh;
  // Comparing with a freshly built attribute avoids writing its default height into the test. The
  // definition's 7.0 is not carried over.
  EXPECT_DOUBLE_EQ(attrs[0].height, fresh.height());
  EXPECT_EQ(attrs[1].tag, L"NOTE");
  EXPECT_EQ(attrs[1].text, L"备注");
  EXPECT_TRUE(attrs[1].invisible);
}

TEST_F(AttrBlockTest, AttributePositionsFollowTheWrittenFormula) {
  // position = O + Rz(rotation) * scale * (P - O) + insertPoint.
  struct Row {
    const char* what;
    AcGePoint3d origin, def, insert;
    double scale, rotation;
    AcGePoint3d expected;
  } rows[] = {
      {"origin at zero", {0, 0, 0}, {1, 0, 0}, {10, 10, 0}, 2.0, kHalfPi, {10, 12, 0}},
      {"origin off zero", {1, 1, 0}, {2, 1, 0}, {10, 10, 0}, 2.0, kHalfPi, {11, 13, 0}},
      {"unturned", {0, 0, 0}, {3, 4, 5}, {-1, -2, -3}, 1.0, 0.0, {2, 2, 2}},
      {"survey coordinates",
       {0, 0, 0},
       {1, 1, 0},
       {4.5e6, 3.2e6, 0},
       0.5,
       0.0,
       {4.5e6 + 0.5, 3.2e6 + 0.5, 0}},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The blocks of all rows go into the same block table, so each needs a name of its own.
    std::wstring name = L"B" + std::to_wstring(n++);
    AcDbObjectId block = makeBlock(name.c_str(), r.origin, {{L"T", r.def}});
    CstrRecord rec;
    AcDbObjectId refId;
    // The space is given by name here, where the other successful writes pass its object id.
    ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(block, rec, CString(L"*Model_Space"), r.insert,
                                                        r.scale, r.rotation, refId),
              Acad::eOk);
    std::vector<Attr> attrs = attributesOf(refId);
    ASSERT_EQ(attrs.size(), 1u);
    // The record is empty, yet the attribute is still created. It gets empty text and not the
    // definition's "default".
    EXPECT_EQ(attrs[0].text, L"");
    EXPECT_TRUE(attrs[0].position.isEqualTo(r.expected, AcGeTol(1e-9, 1e-9)))
        << attrs[0].position.x << " " << attrs[0].position.y << " " << attrs[0].position.z;
  }
}

TEST_F(AttrBlockTest, BlocksWithoutWritableDefinitionsGetAReferenceOnly) {
  AcDbObjectId none = makeBlock(L"Plain", AcGePoint3d::kOrigin, {});
  AcDbObjectId constant = makeBlock(L"Const", AcGePoint3d::kOrigin, {{L"C", {0, 0, 0}, true}});
  CstrRecord rec;
  // The record has a value for the constant tag, so the missing attribute is due to the definition
  // being constant and not to a lack of data.
  rec.SetValue(L"C", L"x");
  for (AcDbObjectId block : {none, constant}) {
    AcDbObjectId refId;
    ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(block, rec, db->currentSpaceId(),
                                                        AcGePoint3d::kOrigin, 1.0, 0.0, refId),
              Acad::eOk);
    EXPECT_FALSE(refId.isNull());
    EXPECT_TRUE(attributesOf(refId).empty());
  }
  // Field names differing from the tags only in case do not match.
  AcDbObjectId tagged = makeBlock(L"Tagged", AcGePoint3d::kOrigin, {{L"NAME", {0, 0, 0}}});
  CstrRecord lower;
  lower.SetValue(L"name", L"x");
  AcDbObjectId refId;
  ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(tagged, lower, db->currentSpaceId(),
                                                      AcGePoint3d::kOrigin, 1.0, 0.0, refId),
            Acad::eOk);
  std::vector<Attr> attrs = attributesOf(refId);
  // The attribute exists although the lower-case field does not match; only its text stays empty.
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0].text, L"");
}

TEST_F(AttrBlockTest, FailedWritesAddNothing) {
  AcDbObjectId block = makeBlock(L"B", AcGePoint3d::kOrigin, {{L"T", {0, 0, 0}}});
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  CstrRecord rec;
  rec.SetValue(L"T", L"v");
  // Taken after the line has been appended, so the line is part of the baseline and only entities
  // left behind by a failed write would change the count.
  int before = modelSpaceCount();
  // Each row spoils a single argument and keeps the other valid, so a failure can be traced to the
  // owner or to the block. The line serves as an id that is valid but of the wrong class.
  struct Row {
    const char* what;
    AcDbObjectId block, space;
  } rows[] = {
      {"owner is no block", block, line},
      {"owner is null", block, AcDbObjectId()},
      {"block is a line", line, db->currentSpaceId()},
      {"block is null", AcDbObjectId(), db->currentSpaceId()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AcDbObjectId refId;
    EXPECT_NE(CAttriBlockOperator::WriteDataToAttrBlock(r.block, rec, r.space, AcGePoint3d::kOrigin, 1.0, 0.0,
                                                        refId),
              Acad::eOk);
    // After a failure the output id must still be null, so a caller cannot mistake it for an
    // inserted reference.
    EXPECT_TRUE(refId.isNull());
    EXPECT_EQ(modelSpaceCount(), before);
  }
  AcDbObjectId refId;
  // An unknown space name has a definite error code, unlike the rows above, which only require
  // something other than eOk.
  EXPECT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(block, rec, CString(L"NoSuchSpace"),
                                                      AcGePoint3d::kOrigin, 1.0, 0.0, refId),
            Acad::eKeyNotFound);
  EXPECT_EQ(modelSpaceCount(), before);
  // Every failing path above must have ended its transaction; one left open would show up in this
  // count.
  EXPECT_EQ(acDocManagerPtr()->curDocument()->transactionManager()->numActiveTransactions(), 0);
}

TEST_F(AttrBlockTest, ReadGivesOneFieldPerTagWithTheLastText) {
  AcDbObjectId block = makeBlock(L"B", AcGePoint3d::kOrigin, {});
  AcDbObjectId refId = insertPlain(block);
  addAttribute(refId, L"A", L"1");
  addAttribute(refId, L"B", L"2");
  // The second A adds no field. It replaces the text of the first, which keeps index 0, so the
  // record ends as A = "3", B = "2".
  addAttribute(refId, L"A", L"3");
  CstrRecord rec;
  rec.SetValue(L"OLD", L"gone");
  ASSERT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(refId, rec), Acad::eOk);
  EXPECT_EQ(rec.GetCount(), 2);
  EXPECT_EQ(rec.FindField(L"A"), 0);
  EXPECT_EQ(rec.GetValue(0), L"3");
  EXPECT_EQ(rec.FindField(L"B"), 1);
  EXPECT_EQ(rec.GetValue(1), L"2");
  EXPECT_EQ(rec.FindField(L"OLD"), -1);

  // Not a block reference: the record stays as it was.
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  // The wrong class is detected before the record is cleared, so the two fields read above survive
  // the failure. A null id behaves the same way.
  EXPECT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(line, rec), Acad::eNotThatKindOfClass);
  EXPECT_EQ(rec.GetCount(), 2);
  EXPECT_NE(CAttriBlockOperator::ReadDataFromAttrBlock(AcDbObjectId(), rec), Acad::eOk);
  EXPECT_EQ(rec.GetCount(), 2);
}

TEST_F(AttrBlockTest, UpdateSetsEveryAttributeAndAddsNone) {
  AcDbObjectId block = makeBlock(L"B", AcGePoint3d::kOrigin, {{L"A", {0, 0, 0}}, {L"B", {0, 1, 0}}});
  CstrRecord rec;
  rec.SetValue(L"A", L"a1");
  rec.SetValue(L"B", L"b1");
  AcDbObjectId refId;
  ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(block, rec, db->currentSpaceId(), AcGePoint3d::kOrigin,
                                                      1.0, 0.0, refId),
            Acad::eOk);
  CstrRecord update;
  update.SetValue(L"A", L"新值");
  // No attribute carries the tag C, and an update does not create one, so the reference still has
  // two attributes afterwards.
  update.SetValue(L"C", L"no attribute");
  ASSERT_EQ(CAttriBlockOperator::UpdateDataOfAttrBlock(refId, update), Acad::eOk);
  std::vector<Attr> attrs = attributesOf(refId);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].text, L"新值");
  EXPECT_EQ(attrs[1].text, L"");  // B is not in the record

  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  // For the same kind of wrong object the update returns eInvalidInput, where reading returns
  // eNotThatKindOfClass. Callers that test for a specific code must keep the two apart.
  EXPECT_EQ(CAttriBlockOperator::UpdateDataOfAttrBlock(line, update), Acad::eInvalidInput);
  EXPECT_NE(CAttriBlockOperator::UpdateDataOfAttrBlock(AcDbObjectId(), update), Acad::eOk);
  EXPECT_EQ(acDocManagerPtr()->curDocument()->transactionManager()->numActiveTransactions(), 0);
}

TEST(CAttriBlockOperatorShape, CopiesCarryNothing) {
  CAttriBlockOperator a;
  CAttriBlockOperator b(a);
  b = a;
  // The size of a single pointer leaves no room for a record or an object id beside a virtual
  // table pointer, so copying and assigning have no state to transfer.
  EXPECT_EQ(sizeof(CAttriBlockOperator), sizeof(void*));
}

}  // namespace
