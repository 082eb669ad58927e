// Transactions undo what was done in them; dictionaries, xrecords, extended
// data and groups keep what they are given.
#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace {

using TransactionTest = HostTest;

// Closes the point before returning, so a later open for write in the same test does not find it
// still open. A failed open is recorded without ending the test and gives a default point; the
// check is an EXPECT because ASSERT cannot be used in a function that returns a value.
AcGePoint3d positionOf(AcDbObjectId id) {
  AcDbPoint* p = nullptr;
  EXPECT_EQ(acdbOpenObject(p, id, AcDb::kForRead), Acad::eOk);
  AcGePoint3d pos = p ? p->position() : AcGePoint3d();
  if (p) p->close();
  return pos;
}

TEST_F(TransactionTest, AbortUndoesAppendsChangesAndErases) {
  // These two points exist before the transaction starts, so the abort must leave both in place
  // and give them back their old state.
  AcDbObjectId kept = append(new AcDbPoint(AcGePoint3d(1, 1, 0)));
  AcDbObjectId erased = append(new AcDbPoint(AcGePoint3d(2, 2, 0)));
  AcDbTransactionManager* tm = db->transactionManager();
  AcTransaction* tx = tm->startTransaction();
  // Appended without going through tx, yet while the transaction is active, so the abort has to
  // undo it too.
  AcDbObjectId added = append(new AcDbPoint(AcGePoint3d(3, 3, 0)));
  AcDbObject* obj = nullptr;
  ASSERT_EQ(tx->getObject(obj, kept, AcDb::kForWrite), Acad::eOk);
  AcDbPoint::cast(obj)->setPosition(AcGePoint3d(9, 9, 9));
  AcDbObject* again = nullptr;
  // The point is already open for write in this transaction. A second request, even for read, must
  // give the same object and not fail or hand out a copy.
  ASSERT_EQ(tx->getObject(again, kept, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(again, obj);
  ASSERT_EQ(tm->getObject(obj, erased, AcDb::kForWrite), Acad::eOk);
  obj->erase();
  EXPECT_EQ(tm->numActiveTransactions(), 1);
  EXPECT_EQ(tm->abortTransaction(), Acad::eOk);

  // The undone append leaves an id that no longer leads to an object.
  EXPECT_FALSE(added.isValid());
  EXPECT_TRUE(positionOf(kept).isEqualTo(AcGePoint3d(1, 1, 0)));
  EXPECT_FALSE(erased.isErased());
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  // Two are left, kept and erased. A surviving third point would make it 3, and an erase that
  // stuck would make it 1.
  EXPECT_EQ(ms->entityIds().length(), 2);
  ms->close();
  // The first abort closed the one active transaction, so there is nothing left to abort and the
  // status says so.
  EXPECT_EQ(tm->abortTransaction(), Acad::eNoActiveTransactions);
}

TEST_F(TransactionTest, EndKeepsChangesAndNestedAbortUndoesOnlyTheInnerLevel) {
  AcDbObjectId id = append(new AcDbPoint(AcGePoint3d(1, 0, 0)));
  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  AcDbObject* obj = nullptr;
  ASSERT_EQ(tm->getObject(obj, id, AcDb::kForWrite), Acad::eOk);
  AcDbPoint::cast(obj)->setPosition(AcGePoint3d(2, 0, 0));
  tm->startTransaction();
  AcDbObjectId inner = append(new AcDbPoint());
  // The point was opened by the outer transaction and is changed here through the same pointer,
  // without another getObject. The inner level must still record the change as its own.
  AcDbPoint::cast(obj)->setPosition(AcGePoint3d(3, 0, 0));
  // x went from 1 to 2 in the outer level and from 2 to 3 in the inner one. This abort goes back
  // one step to 2, not to 1.
  tm->abortTransaction();
  EXPECT_FALSE(inner.isValid());
  EXPECT_TRUE(AcDbPoint::cast(obj)->position().isEqualTo(AcGePoint3d(2, 0, 0)));
  EXPECT_EQ(tm->endTransaction(), Acad::eOk);
  // Read through a fresh open, since the objects a transaction handed out are closed when it ends.
  EXPECT_TRUE(positionOf(id).isEqualTo(AcGePoint3d(2, 0, 0)));
}

TEST_F(TransactionTest, CancelUndoesTheChangesOfOneOpen) {
  AcDbObjectId id = append(new AcDbPoint(AcGePoint3d(1, 2, 3)));
  AcDbPoint* p = nullptr;
  ASSERT_EQ(acdbOpenObject(p, id, AcDb::kForWrite), Acad::eOk);
  p->setPosition(AcGePoint3d(7, 7, 7));
  // cancel() also closes the object, so no close() follows and positionOf can open the point
  // again.
  EXPECT_EQ(p->cancel(), Acad::eOk);
  EXPECT_TRUE(positionOf(id).isEqualTo(AcGePoint3d(1, 2, 3)));
}

// A block's appends are undone by cancel() whether they came before or
// after other changes of the same open.
TEST_F(TransactionTest, CancelUndoesAppendsToABlock) {
  append(new AcDbPoint(AcGePoint3d(1, 0, 0)));
  // Counts the block's entities and checks in passing that its origin is still zero, which catches
  // an origin change that outlived cancel().
  auto entityCount = [&] {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
    int n = ms->entityIds().length();
    AcGePoint3d origin = ms->origin();
    ms->close();
    EXPECT_TRUE(origin.isEqualTo(AcGePoint3d::kOrigin));
    return n;
  };
  // The first pass must leave the block with its one point, because the second pass starts from
  // that state and expects the same count.
  for (bool changeBetween : {false, true}) {
    SCOPED_TRACE(changeBetween ? "origin changed between the appends" : "appends only");
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* a = new AcDbPoint(AcGePoint3d(2, 0, 0));
    ASSERT_EQ(ms->appendAcDbEntity(a), Acad::eOk);
    // The new point is closed while its block stays open for write, so cancel() has to take back
    // an entity that is itself no longer open.
    a->close();
    if (changeBetween) ms->setOrigin(AcGePoint3d(5, 5, 0));
    auto* b = new AcDbPoint(AcGePoint3d(3, 0, 0));
    ASSERT_EQ(ms->appendAcDbEntity(b), Acad::eOk);
    b->close();
    EXPECT_EQ(ms->cancel(), Acad::eOk);
    EXPECT_EQ(entityCount(), 1);
  }
  // A later open starts afresh.
  append(new AcDbPoint(AcGePoint3d(4, 0, 0)));
  // One point from the start and one from the append just made. Undo data left over from the
  // cancelled opens would show up here as another number.
  EXPECT_EQ(entityCount(), 2);
}

TEST_F(TransactionTest, DictionaryKeysAnonymousEntriesAndXrecords) {
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
  auto* xrec = new AcDbXrecord();
  // The list is pairs of group code and value ended by 0: a text outside ASCII, a real and a short
  // integer, so different kinds of value are compared below.
  resbuf* data = acutBuildList(1, L"高程", 40, 12.5, 70, 3, 0);
  EXPECT_EQ(xrec->setFromRbChain(*data), Acad::eOk);
  AcDbObjectId xid;
  EXPECT_EQ(nod->setAt(L"MyData", xrec, xid), Acad::eOk);
  xrec->close();
  // Stored as "MyData" and found as "MYDATA" and "mydata": lookup ignores case.
  EXPECT_TRUE(nod->has(L"MYDATA"));
  AcDbObjectId found;
  EXPECT_EQ(nod->getAt(L"mydata", found), Acad::eOk);
  EXPECT_EQ(found, xid);
  EXPECT_EQ(nod->getAt(L"missing", found), Acad::eKeyNotFound);
  nod->close();

  AcDbXrecord* back = nullptr;
  ASSERT_EQ(acdbOpenObject(back, xid, AcDb::kForRead), Acad::eOk);
  resbuf* got = nullptr;
  // rbChain() builds a new list that the caller frees, which is why got and data are released
  // separately.
  back->rbChain(&got);
  EXPECT_TRUE(vxhost::rbChainsEqual(got, data));
  acutRelRb(got);
  back->close();
  acutRelRb(data);

  AcDbDictionary* groups = nullptr;
  ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
  auto* g1 = new AcDbGroup(L"first");
  auto* g2 = new AcDbGroup(L"second");
  AcDbObjectId id1, id2;
  // The key "*" asks the dictionary to make up a name. The same key given twice must yield two
  // entries and not replace the first.
  EXPECT_EQ(groups->setAt(L"*", g1, id1), Acad::eOk);
  EXPECT_EQ(groups->setAt(L"*", g2, id2), Acad::eOk);
  EXPECT_TRUE(g1->isAnonymous());
  CString k1, k2;
  groups->nameAt(id1, k1);
  groups->nameAt(id2, k2);
  // The generated keys differ but both keep the leading asterisk that marks an anonymous name.
  EXPECT_NE(k1, k2);
  EXPECT_EQ(k1.Left(1), L"*");
  g1->close();
  g2->close();
  EXPECT_EQ(groups->numEntries(), 2u);
  groups->close();
}

TEST_F(TransactionTest, AbortRestoresAnXrecordWithAnObjectReference) {
  AcDbObjectId target = append(new AcDbPoint());
  ads_name name;
  acdbGetAdsName(name, target);
  // Group 330 holds an object reference, and 160 a 64-bit integer. The value 1 << 40 is
  // 1099511627776, which does not fit in 32 bits, so a restore that narrows it would be noticed.
  // The cast makes both the shift and the variable argument 64 bits wide.
  resbuf* data = acutBuildList(330, name, 160, static_cast<Adesk::Int64>(1) << 40, 1, L"ref", 0);
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
  auto* xrec = new AcDbXrecord();
  xrec->setFromRbChain(data);
  AcDbObjectId xid;
  ASSERT_EQ(nod->setAt(L"REF", xrec, xid), Acad::eOk);
  xrec->close();
  nod->close();
  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  AcDbObject* obj = nullptr;
  ASSERT_EQ(tm->getObject(obj, xid, AcDb::kForWrite), Acad::eOk);
  resbuf* other = acutBuildList(1, L"changed", 0);
  // Replaces all three values by one string, so the abort must bring back the whole list,
  // reference included. The record is compared with data, which is therefore kept until the end.
  AcDbXrecord::cast(obj)->setFromRbChain(other);
  acutRelRb(other);
  tm->abortTransaction();
  AcDbXrecord* back = nullptr;
  ASSERT_EQ(acdbOpenObject(back, xid, AcDb::kForRead), Acad::eOk);
  resbuf* got = nullptr;
  back->rbChain(&got);
  EXPECT_TRUE(vxhost::rbChainsEqual(got, data));
  acutRelRb(got);
  back->close();
  acutRelRb(data);
}

TEST_F(TransactionTest, ExtendedDataNeedsRegisteredApplications) {
  AcDbObjectId id = append(new AcDbPoint());
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
  resbuf* xd = acutBuildList(AcDb::kDxfRegAppName, L"SURVEY", AcDb::kDxfXdAsciiString, L"P1",
                             AcDb::kDxfXdReal, 3.25, 0);
  // The same list is refused here and accepted two lines on; the registration in between is the
  // one difference.
  EXPECT_EQ(obj->setXData(xd), Acad::eRegappIdNotFound);
  EXPECT_EQ(acdbRegApp(L"SURVEY"), RTNORM);
  EXPECT_EQ(obj->setXData(xd), Acad::eOk);
  // Group 40 is an ordinary real, while extended data uses codes from 1000 up, so the list is
  // refused although the application is registered.
  resbuf* bad = acutBuildList(AcDb::kDxfRegAppName, L"SURVEY", 40, 1.0, 0);
  EXPECT_EQ(obj->setXData(bad), Acad::eInvalidResBuf);
  acutRelRb(bad);
  // Read after the refused list, this also shows that a failed setXData leaves the earlier data
  // alone. The name is found in another case.
  resbuf* got = obj->xData(L"survey");
  EXPECT_TRUE(vxhost::rbChainsEqual(got, xd));
  acutRelRb(got);
  // A group holding only its name removes the application's data.
  resbuf* clear = acutBuildList(AcDb::kDxfRegAppName, L"SURVEY", 0);
  EXPECT_EQ(obj->setXData(clear), Acad::eOk);
  EXPECT_EQ(obj->xData(L"SURVEY"), nullptr);
  acutRelRb(clear);
  acutRelRb(xd);
  obj->close();
}

TEST_F(TransactionTest, SortentsTableOrdersTheBlock) {
  AcDbObjectId a = append(new AcDbPoint());
  AcDbObjectId b = append(new AcDbPoint());
  AcDbObjectId c = append(new AcDbPoint());
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbSortentsTable* st = nullptr;
  // With false the call does not create a table, and a block that was never ordered has none. With
  // true the next call makes it.
  EXPECT_EQ(ms->getSortentsTable(st, AcDb::kForWrite, false), Acad::eKeyNotFound);
  ASSERT_EQ(ms->getSortentsTable(st, AcDb::kForWrite, true), Acad::eOk);
  ms->close();
  AcDbObjectIdArray one;
  one.append(a);
  // Draw order runs from bottom to top, so moving a to the top turns a, b, c into b, c, a.
  EXPECT_EQ(st->moveToTop(one), Acad::eOk);
  AcDbObjectIdArray order;
  st->getFullDrawOrder(order);
  EXPECT_EQ(order, (AcDbObjectIdArray{b, c, a}));
  one[0] = c;
  // Works on the order left by the first move: c goes to the front of b, c, a, giving c, b, a.
  EXPECT_EQ(st->moveToBottom(one), Acad::eOk);
  st->getFullDrawOrder(order);
  EXPECT_EQ(order, (AcDbObjectIdArray{c, b, a}));
  st->close();
  AcDbObjectId d = append(new AcDbPoint());
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(ms->getSortentsTable(st, AcDb::kForRead), Acad::eOk);
  ms->close();
  st->getFullDrawOrder(order);
  // The point d was added after the table was last changed. It is drawn on top, and the order set
  // before it is kept.
  EXPECT_EQ(order, (AcDbObjectIdArray{c, b, a, d}));
  st->close();
}

}  // namespace
