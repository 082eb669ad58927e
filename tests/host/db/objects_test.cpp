// Conformance of the object model: identifiers, the open rules, erasing
// and the default drawing.
#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace {

using ObjectModelTest = HostTest;

// Checks that a new drawing already holds the records, the group dictionary and the current layer
// that other code takes for granted.
TEST_F(ObjectModelTest, DefaultDrawingHasThePlatformsRecords) {
  struct Row {
    const ACHAR* name;
    // A pointer to member function, so that one loop can ask the drawing for a different table in
    // each row.
    AcDbObjectId (AcDbDatabase::*table)() const;
  };
  const Row rows[] = {
      {ACDB_MODEL_SPACE, &AcDbDatabase::blockTableId},
      {ACDB_PAPER_SPACE, &AcDbDatabase::blockTableId},
      {L"0", &AcDbDatabase::layerTableId},
      {L"ByBlock", &AcDbDatabase::linetypeTableId},
      {L"BYLAYER", &AcDbDatabase::linetypeTableId},
      {L"Continuous", &AcDbDatabase::linetypeTableId},
      {L"Standard", &AcDbDatabase::textStyleTableId},
      {L"ACAD", &AcDbDatabase::regAppTableId},
      {L"*Active", &AcDbDatabase::viewportTableId},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.name).toUtf8());
    AcDbSymbolTable* table = nullptr;
    // Opened through the common base class, which is enough for has() and fits all the tables
    // listed.
    ASSERT_EQ(acdbOpenObject(table, (db->*r.table)(), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(table->has(r.name));
    table->close();
  }
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
  AcDbObjectId groups;
  EXPECT_EQ(nod->getAt(L"ACAD_GROUP", groups), Acad::eOk);
  // The named objects dictionary and the drawing's own accessor must lead to the same object.
  EXPECT_EQ(groups, db->groupDictionaryId());
  nod->close();
  AcDbObjectId zero;
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  layers->getAt(L"0", zero);
  layers->close();
  EXPECT_EQ(db->clayer(), zero);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), db);
}

// Walks one object through its open states: several readers or a single writer, and never both at
// once.
TEST_F(ObjectModelTest, OpenRulesForReadersAndWriters) {
  AcDbObjectId id = append(new AcDbPoint(AcGePoint3d(1, 2, 3)));
  AcDbObject* r1 = nullptr;
  AcDbObject* r2 = nullptr;
  AcDbObject* w = nullptr;
  ASSERT_EQ(acdbOpenAcDbObject(r1, id, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(acdbOpenAcDbObject(r2, id, AcDb::kForRead), Acad::eOk);
  // Both opens give the same object and not a copy, but they count as two and need two closes.
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(acdbOpenAcDbObject(w, id, AcDb::kForWrite), Acad::eWasOpenForRead);
  EXPECT_EQ(w, nullptr);
  // Upgrading needs the only reader.
  EXPECT_EQ(r1->upgradeOpen(), Acad::eWasOpenForRead);
  // Gives back one of the two read opens. The object stays open through r1, which is now the sole
  // reader and may upgrade.
  r2->close();
  EXPECT_EQ(r1->upgradeOpen(), Acad::eOk);
  EXPECT_TRUE(r1->isWriteEnabled());
  EXPECT_EQ(acdbOpenAcDbObject(r2, id, AcDb::kForRead), Acad::eWasOpenForWrite);
  EXPECT_EQ(acdbOpenAcDbObject(w, id, AcDb::kForWrite), Acad::eWasOpenForWrite);
  // Downgrading keeps the object open for reading, so the close below is still due.
  EXPECT_EQ(r1->downgradeOpen(), Acad::eOk);
  EXPECT_FALSE(r1->isWriteEnabled());
  EXPECT_TRUE(r1->isReadEnabled());
  r1->close();
  // Two opens succeeded and two closes followed. Refused opens, upgrades and downgrades must not
  // change the count.
  EXPECT_EQ(vxhost::openObjectCount(), 0);
}

TEST_F(ObjectModelTest, ClassTestOnOpen) {
  AcDbObjectId id = append(new AcDbPoint());
  AcDbLayerTableRecord* layer = nullptr;
  // An identifier does not tell the class of its object, so the typed open has to test it and
  // leave the pointer null on a mismatch.
  EXPECT_EQ(acdbOpenObject(layer, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(layer, nullptr);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(ent->isKindOf(AcDbPoint::desc()));
  EXPECT_TRUE(ent->isKindOf(AcDbEntity::desc()));
  EXPECT_FALSE(ent->isKindOf(AcDbSymbolTableRecord::desc()));
  // cast returns the same object under another type, or null when the class does not fit; it makes
  // no copy.
  EXPECT_EQ(AcDbPoint::cast(ent), ent);
  EXPECT_EQ(AcDbLayerTableRecord::cast(ent), nullptr);
  ent->close();
  AcDbEntity* notEntity = nullptr;
  // A layer record is a database object but not an entity.
  EXPECT_EQ(acdbOpenAcDbEntity(notEntity, db->clayer(), AcDb::kForRead), Acad::eNotThatKindOfClass);
}

TEST_F(ObjectModelTest, ErasedObjectsOpenOnlyWhenAsked) {
  AcDbObjectId id = append(new AcDbPoint());
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(obj->erase(), Acad::eOk);
  obj->close();
  // Erasing sets a mark and keeps the object, which is why the identifier can still answer and the
  // object can come back.
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eWasErased);
  // The last argument lets an erased object be opened. Without it the open fails with eWasErased,
  // as just seen.
  ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite, true), Acad::eOk);
  // Passing false takes the erase mark away again.
  EXPECT_EQ(obj->erase(false), Acad::eOk);
  obj->close();
  EXPECT_FALSE(id.isErased());
  // An erased entity is skipped by the block's iterator.
  ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
  obj->erase();
  obj->close();
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecordIterator* it = nullptr;
  ms->newIterator(it);
  // The point is the one entity this test adds, so an iterator that is done from the start has
  // skipped it. This relies on the current space being empty at the beginning.
  EXPECT_TRUE(it->done());
  // newIterator hands the iterator over to the caller.
  delete it;
  ms->close();
}

// A point that reports its own destruction through a flag held by the test. The flag lives outside
// the object because it is read when the object is gone, so it must outlive the probe.
struct Probe : AcDbPoint {
  explicit Probe(bool* deleted) : deleted_(deleted) {}
  ~Probe() override { *deleted_ = true; }
  bool* deleted_;
};

TEST_F(ObjectModelTest, CloseOfAnObjectInNoDatabaseDeletesIt) {
  bool deleted = false;
  auto* p = new Probe(&deleted);
  // A newly constructed object is already open for write and counts as open before it has an
  // identifier.
  EXPECT_TRUE(p->isWriteEnabled());
  EXPECT_EQ(vxhost::openObjectCount(), 1);
  // With no database to keep it, the object is destroyed by close, and p must not be used after
  // this line.
  EXPECT_EQ(p->close(), Acad::eOk);
  EXPECT_TRUE(deleted);
}

TEST_F(ObjectModelTest, StaleAndForgedIdentifiersFailCleanly) {
  AcDbObjectId id;
  {
    AcDbTransactionManager* tm = db->transactionManager();
    tm->startTransaction();
    // The identifier is declared outside the block so that it survives the transaction that made
    // its object.
    id = append(new AcDbPoint());
    ASSERT_TRUE(id.isValid());
    // Aborting undoes the append, so the object is gone for good. That is why the open below
    // answers ePermanentlyErased and not eWasErased, and why it could not be brought back.
    tm->abortTransaction();
  }
  AcDbObject* obj = nullptr;
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::ePermanentlyErased);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(id.database(), nullptr);

  // Raw values the drawing never handed out. The last one does not fit a signed 64-bit integer,
  // hence the cast from unsigned.
  const Adesk::IntPtr forged[] = {1, 0x7FFFFFFF, -1, static_cast<Adesk::IntPtr>(0xDEADBEEF00000001ull)};
  for (Adesk::IntPtr raw : forged) {
    SCOPED_TRACE(raw);
    AcDbObjectId f;
    f.setFromOldId(raw);
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, f, AcDb::kForRead);
    // Which error comes back may differ between the values; what matters is that none of them
    // opens and the pointer stays null.
    EXPECT_NE(es, Acad::eOk);
    EXPECT_EQ(obj, nullptr);
  }
  AcDbObjectId null;
  // A null identifier has a status of its own, distinct from a stale one.
  EXPECT_EQ(acdbOpenAcDbObject(obj, null, AcDb::kForRead), Acad::eNullObjectId);

  // Identifiers of a destroyed drawing are stale too.
  AcDbObjectId old = append(new AcDbPoint());
  vxhost::newDrawing();
  // The fixture's pointer still names the destroyed drawing, so it must be fetched again before
  // anything else uses db.
  db = acdbHostApplicationServices()->workingDatabase();
  EXPECT_EQ(acdbOpenAcDbObject(obj, old, AcDb::kForRead), Acad::ePermanentlyErased);
}

TEST_F(ObjectModelTest, HandlesAreUniqueAndResolve) {
  AcDbObjectId a = append(new AcDbPoint());
  AcDbObjectId b = append(new AcDbPoint());
  EXPECT_NE(a.handle(), b.handle());
  AcDbObjectId found;
  // The false argument asks for a lookup only, with no new identifier made for an unknown handle.
  EXPECT_EQ(db->getAcDbObjectId(found, false, b.handle()), Acad::eOk);
  EXPECT_EQ(found, b);
  ACHAR buf[32];
  // A 64-bit handle needs at most 16 hexadecimal digits and a terminator, so 32 characters are
  // ample.
  ASSERT_TRUE(b.handle().getIntoAsciiBuffer(buf, 32));
  EXPECT_EQ(AcDbHandle(buf), b.handle());
  // One character has room for the terminator alone, so the conversion must report failure and not
  // write past the end.
  ACHAR tiny[1];
  EXPECT_FALSE(b.handle().getIntoAsciiBuffer(tiny, 1));
  // A seed below a handle in use is raised past it.
  EXPECT_NE(db->setHandseed(AcDbHandle(1)), Acad::eOk);
  // The seed supplies the next handle. Were it left at 1, later objects could be given handles
  // already in use.
  EXPECT_GT(db->handseed().value(), b.handle().value());
}

TEST_F(ObjectModelTest, AppendTakesTheDrawingsDefaults) {
  AcDbObjectId layer = addLayer(L"Walls");
  // Must come before the append, because that is when an entity without a layer takes the current
  // one.
  ASSERT_EQ(db->setClayer(layer), Acad::eOk);
  AcDbObjectId id = append(new AcDbPoint());
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->layerId(), layer);
  ACHAR* name = ent->layer();
  EXPECT_STREQ(name, L"Walls");
  // layer() returns a string that the caller has to free.
  acutDelString(name);
  EXPECT_TRUE(ent->color().isByLayer());
  // 256 is the colour index that means by layer.
  EXPECT_EQ(ent->colorIndex(), 256);
  EXPECT_EQ(ent->linetypeId(), db->celtype());
  EXPECT_EQ(ent->ownerId(), db->currentSpaceId());
  ent->close();

  // An entity already in a database is refused.
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  AcDbObjectId again;
  // The entity is open and valid, so its being in a database already is the ground for refusal.
  // The output identifier must stay null.
  EXPECT_EQ(ms->appendAcDbEntity(again, ent), Acad::eAlreadyInDb);
  EXPECT_TRUE(again.isNull());
  ent->close();
  ms->close();
}

// A vertex belongs to its polyline: a block does not take a bare one.
TEST_F(ObjectModelTest, BlocksRefuseBareVertices) {
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
  const int before = ms->entityIds().length();
  AcDbEntity* vertices[] = {new AcDb2dVertex(), new AcDb3dPolylineVertex()};
  for (AcDbEntity* v : vertices) {
    SCOPED_TRACE(v->isA()->name());
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, v), Acad::eWrongObjectType);
    EXPECT_TRUE(id.isNull());
    // A refused vertex was not attached to the drawing, so it still belongs to the test and can be
    // deleted directly.
    EXPECT_EQ(v->database(), nullptr);
    delete v;
  }
  EXPECT_EQ(ms->entityIds().length(), before);
  ms->close();
}

// A layer's colour is a palette colour (1-255) or a true colour; by block,
// by layer and indices outside the palette leave it as it was.
TEST_F(ObjectModelTest, LayersRefuseColoursOutsideThePalette) {
  AcDbObjectId id = addLayer(L"Walls");
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForWrite), Acad::eOk);
  AcCmColor green;
  green.setColorIndex(3);
  // Index 3 is the known starting value: after each refused colour below the record must still
  // show it.
  rec->setColor(green);
  for (int index : {0, -1, 256, 257, 1000}) {
    SCOPED_TRACE(index);
    AcCmColor c;
    // The setter takes 16 unsigned bits, so -1 arrives as 65535. 0 and 256 are the indices for by
    // block and by layer.
    c.setColorIndex(static_cast<Adesk::UInt16>(index));
    rec->setColor(c);
    EXPECT_EQ(rec->color().colorIndex(), 3);
    EXPECT_TRUE(rec->color().isByACI());
  }
  AcCmColor byBlock;
  byBlock.setByBlock();
  rec->setColor(byBlock);
  EXPECT_EQ(rec->color().colorIndex(), 3);
  AcCmColor rgb;
  rgb.setRGB(10, 20, 30);
  rec->setColor(rgb);
  EXPECT_TRUE(rec->color().isByColor());
  AcCmColor last;
  // 255 is the top of the palette and must be accepted, while 256 above was refused.
  last.setColorIndex(255);
  rec->setColor(last);
  EXPECT_EQ(rec->color().colorIndex(), 255);
  rec->close();
}

TEST_F(ObjectModelTest, EntitySettersNeedWriteAndRefuseBadValues) {
  AcDbObjectId id = append(new AcDbPoint());
  AcDbObjectId locked = addLayer(L"Locked");
  {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, locked, AcDb::kForWrite), Acad::eOk);
    rec->setIsLocked(true);
    rec->close();
  }
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  // The entity is open for read, so the setter must refuse and the next line must still see by
  // layer.
  EXPECT_EQ(ent->setColorIndex(1), Acad::eNotOpenForWrite);
  EXPECT_EQ(ent->colorIndex(), 256);
  ent->close();
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
  // Colour indices end at 256, so 300 is out of range.
  EXPECT_EQ(ent->setColorIndex(300), Acad::eOutOfRange);
  EXPECT_EQ(ent->setLinetypeScale(0.0), Acad::eInvalidInput);
  // 7 is not among the enumeration's line weights, and the cast lets it past the compiler.
  EXPECT_EQ(ent->setLineWeight(static_cast<AcDb::LineWeight>(7)), Acad::eInvalidInput);
  EXPECT_EQ(ent->setLinetype(L"NoSuchType"), Acad::eUndefinedLineType);
  EXPECT_EQ(ent->setLayer(L"NoSuchLayer"), Acad::eKeyNotFound);
  // The layer exists, unlike the one named above; its lock alone is the reason for refusal.
  EXPECT_EQ(ent->setLayer(locked), Acad::eOnLockedLayer);
  EXPECT_EQ(ent->setColorIndex(3), Acad::eOk);
  EXPECT_EQ(ent->setLinetype(L"continuous"), Acad::eOk);
  ent->close();
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->colorIndex(), 3);
  ACHAR* lt = ent->linetype();
  // The type was set in lower case but reads back in the spelling of its record.
  EXPECT_STREQ(lt, L"Continuous");
  acutDelString(lt);
  ent->close();
}

TEST_F(ObjectModelTest, TheDrawingRefusesToEraseWhatItNeeds) {
  AcDbObjectId walls = addLayer(L"Walls");
  AcDbObjectId spare = addLayer(L"Spare");
  AcDbObjectId zero;
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(db->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  lt->getAt(L"0", zero);
  lt->close();
  ASSERT_EQ(db->setClayer(walls), Acad::eOk);
  AcDbObjectId used = addLayer(L"Used");
  auto* p = new AcDbPoint();
  // Set before the append, so the point keeps this layer instead of taking the current one, Walls.
  // The point is what makes the layer count as in use.
  p->setLayer(used);
  append(p);

  struct Row {
    const char* what;
    AcDbObjectId id;
    Acad::ErrorStatus expected;
  };
  const Row rows[] = {
      {"layer 0", zero, Acad::eCannotBeErasedByCaller},
      {"current layer", walls, Acad::eCannotBeErasedByCaller},
      {"layer in use", used, Acad::eObjectIsReferenced},
      {"model space", db->currentSpaceId(), Acad::eCannotBeErasedByCaller},
      {"linetype Continuous", db->celtype(), Acad::eCannotBeErasedByCaller},
      {"layer table", db->layerTableId(), Acad::eCannotBeErasedByCaller},
      {"unused layer", spare, Acad::eOk},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AcDbObject* obj = nullptr;
    // Even a protected object opens for write; the refusal comes from erase itself.
    ASSERT_EQ(acdbOpenAcDbObject(obj, r.id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->erase(), r.expected);
    // The mark must agree with the status, so a refused erase leaves the object as it was.
    EXPECT_EQ(obj->isErased(), r.expected == Acad::eOk);
    obj->close();
  }
}

TEST_F(ObjectModelTest, SymbolNamesAreCheckedAndCaseBlind) {
  addLayer(L"Walls");
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
  const ACHAR* bad[] = {L"a<b", L"x*", L"", L"semi;colon"};
  for (const ACHAR* name : bad) {
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    // setName's status is not looked at: the test asks only that no record with such a name enters
    // the table.
    EXPECT_NE(lt->add(rec), Acad::eOk) << CString(name).toUtf8();
    // A refused record was not taken over by the table, so the caller still has to delete it.
    delete rec;
  }
  auto* dup = new AcDbLayerTableRecord();
  dup->setName(L"WALLS");
  // Names are compared without regard to case, so WALLS collides with Walls.
  EXPECT_EQ(lt->add(dup), Acad::eDuplicateRecordName);
  delete dup;
  EXPECT_TRUE(lt->has(L"walls"));
  lt->close();
}

}  // namespace
