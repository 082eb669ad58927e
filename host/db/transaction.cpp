// Transactions: holding objects open, recording changes and undoing them.
#include "db/transaction.h"

#include <algorithm>

#include "db/database.h"
#include "db/tx_internal.h"

// Keeps a stack of transaction levels, where a level lists the objects it holds open, snapshots of
// objects changed while it was on top, and objects added then. getObject fills the hold list, the
// txRecord functions fill the others, and endTransaction or abortTransaction uses them up. An
// inner end merges its lists into the enclosing level, so an abort there still undoes the inner
// work. Reader count, writer flag and hold count sit on the objects and must stay in step with the
// hold lists.
VXHOST_DEFINE_MEMBERS(AcTransaction, AcRxObject, nullptr, nullptr)
VXHOST_DEFINE_MEMBERS(AcDbTransactionManager, AcRxObject, nullptr, nullptr)

AcTransaction::~AcTransaction() { delete impl_; }

namespace vxhost {

namespace {

Adesk::UInt64 nextSerial() {
  static Adesk::UInt64 serial = 0;
  return ++serial;
}

using Access = AcDbObject::Access;

// Searches the whole nest, so an inner transaction does not hold again what an outer one already
// holds. The pointer goes into a vector and is good only until that level's held list changes.
TxHold* findHold(TxStack& stack, AcDbObject* obj) {
  for (auto& level : stack.levels)
    for (auto& h : level->held)
      if (h.obj == obj) return &h;
  return nullptr;
}

// A write hold clears the writer flag and finishes the write; a read hold gives back one reader.
// The hold count drops first, because the untracking test at the end must not count this hold.
void releaseHolds(TxLevel& level) {
  for (TxHold& h : level.held) {
    AcDbObject* o = h.obj;
    --Access::txHolds(o);
    if (h.write) {
      Access::writer(o) = false;
      Access::finishWrite(o);
    } else if (Access::readers(o) > 0) {
      --Access::readers(o);
    }
    if (!o->isReadEnabled() && Access::txHolds(o) == 0) untrackOpen(o);
  }
  level.held.clear();
}

}  // namespace

void txRecordAdded(TxStack& stack, AcDbObject* obj) {
  if (stack.levels.empty()) return;
  TxLevel& top = *stack.levels.back();
  top.added.push_back(obj->objectId());
  // Counts the new object as recorded so that txRecordModification takes no snapshot of it: an
  // abort destroys it, so there is no earlier state to restore.
  top.recorded.insert(obj->objectId().rawValue());
  Access::recordedInTx(obj) = top.serial;
}

void txRecordModification(TxStack& stack, AcDbObject* obj) {
  if (stack.levels.empty()) return;
  TxLevel& top = *stack.levels.back();
  // The mark remembers only the last serial. An object recorded in levels 5 and 6 carries 6; after
  // 6 ends, a change in 5 gets past this test, but the recorded set stops it and the older
  // snapshot stands.
  if (Access::recordedInTx(obj) == top.serial) return;
  Access::recordedInTx(obj) = top.serial;
  if (!top.recorded.insert(obj->objectId().rawValue()).second) return;
  // An abort puts this state back, so the call must come before the object is changed.
  top.snapshots.push_back(takeSnapshot(obj));
}

void txDiscardAll(TxStack& stack) {
  for (auto& level : stack.levels) {
    for (TxHold& h : level->held) --Access::txHolds(h.obj);
    delete level->tx;
  }
  stack.levels.clear();
}

}  // namespace vxhost

// ---- AcTransaction ----

Acad::ErrorStatus AcTransaction::getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                           bool openErased) {
  obj = nullptr;
  vxhost::TxStack& stack = vxhost::txStack(impl_->db);
  Acad::ErrorStatus es;
  vxhost::Slot* s = vxhost::lookupSlot(id, &es);
  if (!s) return es;
  if (s->db != impl_->db) return Acad::eWrongDatabase;
  AcDbObject* o = s->obj;
  if (vxhost::TxHold* h = vxhost::findHold(stack, o)) {
    if (o->isErased() && !openErased) return Acad::eWasErased;
    if (mode == AcDb::kForWrite && !h->write) {
      // The one reader allowed is this hold itself; a count of 2 means someone else is reading,
      // and the upgrade is refused. A hold found in an outer level is upgraded in place and stays
      // with that level.
      if (AcDbObject::Access::readers(o) != 1) return Acad::eWasOpenForRead;
      AcDbObject::Access::readers(o) = 0;
      AcDbObject::Access::writer(o) = true;
      h->write = true;
    }
    obj = o;
    return Acad::eOk;
  }
  AcDbObject* opened = nullptr;
  es = acdbOpenAcDbObject(opened, id, mode == AcDb::kForWrite ? AcDb::kForWrite : AcDb::kForRead, openErased);
  if (es != Acad::eOk) return es;
  ++AcDbObject::Access::txHolds(opened);
  impl_->level->held.push_back({opened, mode == AcDb::kForWrite});
  obj = opened;
  return Acad::eOk;
}

int AcTransaction::numOpenedObjects() const { return static_cast<int>(impl_->level->held.size()); }

Acad::ErrorStatus AcTransaction::getAllObjects(AcArray<AcDbObject*>& objects) const {
  objects.removeAll();
  for (auto& h : impl_->level->held) objects.append(h.obj);
  return Acad::eOk;
}

// ---- AcDbTransactionManager ----

AcTransaction* AcDbTransactionManager::startTransaction() {
  vxhost::TxStack& stack = vxhost::txStack(db_);
  auto level = std::make_unique<vxhost::TxLevel>();
  level->serial = vxhost::nextSerial();
  // The plain level pointer stays valid when the unique_ptr moves into the stack. The returned
  // transaction is deleted by the end or abort of its level.
  auto* impl = new AcTransaction::Impl{db_, level.get()};
  level->tx = new AcTransaction(impl);
  AcTransaction* tx = level->tx;
  stack.levels.push_back(std::move(level));
  return tx;
}

Acad::ErrorStatus AcDbTransactionManager::endTransaction() {
  vxhost::TxStack& stack = vxhost::txStack(db_);
  if (stack.levels.empty()) return Acad::eNoActiveTransactions;
  std::unique_ptr<vxhost::TxLevel> top = std::move(stack.levels.back());
  stack.levels.pop_back();
  if (stack.levels.empty()) {
    vxhost::releaseHolds(*top);
  } else {
    // The enclosing level takes over what this one held and recorded.
    vxhost::TxLevel& parent = *stack.levels.back();
    for (auto& h : top->held) parent.held.push_back(h);
    // Where both levels recorded an object, the parent's snapshot is the older state and is kept;
    // the inner one is dropped, as it is for an object the parent added.
    for (auto& snap : top->snapshots)
      if (parent.recorded.insert(snap->id.rawValue()).second) parent.snapshots.push_back(std::move(snap));
    for (AcDbObjectId id : top->added) {
      parent.added.push_back(id);
      parent.recorded.insert(id.rawValue());
    }
  }
  delete top->tx;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTransactionManager::abortTransaction() {
  vxhost::TxStack& stack = vxhost::txStack(db_);
  if (stack.levels.empty()) return Acad::eNoActiveTransactions;
  std::unique_ptr<vxhost::TxLevel> top = std::move(stack.levels.back());
  // Popped first, so a change recorded during the undo cannot land in the level being undone.
  stack.levels.pop_back();
  // Holds go before the added objects are destroyed, since releaseHolds reaches through their
  // pointers.
  vxhost::releaseHolds(*top);
  for (auto it = top->snapshots.rbegin(); it != top->snapshots.rend(); ++it) {
    vxhost::Slot* s = vxhost::lookupSlot((*it)->id);
    if (s) vxhost::restoreSnapshot(s->obj, **it);
  }
  for (auto it = top->added.rbegin(); it != top->added.rend(); ++it) {
    vxhost::Slot* s = vxhost::lookupSlot(*it);
    if (s) vxhost::destroyObject(s->obj);
  }
  delete top->tx;
  return Acad::eOk;
}

int AcDbTransactionManager::numActiveTransactions() const {
  return static_cast<int>(vxhost::txStack(db_).levels.size());
}

AcTransaction* AcDbTransactionManager::topTransaction() const {
  vxhost::TxStack& stack = vxhost::txStack(db_);
  return stack.levels.empty() ? nullptr : stack.levels.back()->tx;
}

Acad::ErrorStatus AcDbTransactionManager::getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                                    bool openErased) {
  obj = nullptr;
  AcTransaction* tx = topTransaction();
  if (!tx) return Acad::eNoActiveTransactions;
  return tx->getObject(obj, id, mode, openErased);
}

Acad::ErrorStatus AcDbTransactionManager::addNewlyCreatedDBRObject(AcDbObject* obj, bool add) {
  vxhost::TxStack& stack = vxhost::txStack(db_);
  if (stack.levels.empty()) return Acad::eNoActiveTransactions;
  if (!obj || obj->database() != db_) return Acad::eNotInDatabase;
  vxhost::TxLevel& top = *stack.levels.back();
  if (add) {
    if (vxhost::findHold(stack, obj)) return Acad::eOk;
    if (!obj->isWriteEnabled()) return Acad::eNotOpenForWrite;
    ++AcDbObject::Access::txHolds(obj);
    top.held.push_back({obj, true});
  } else {
    auto& h = top.held;
    auto it = std::find_if(h.begin(), h.end(), [obj](const vxhost::TxHold& x) { return x.obj == obj; });
    if (it == h.end()) return Acad::eNotInDatabase;
    // Only a hold of the top level can be withdrawn. The object stays open and closing it falls
    // back to the caller; the added list is untouched, so an abort still removes an object
    // recorded there.
    --AcDbObject::Access::txHolds(obj);
    h.erase(it);
  }
  return Acad::eOk;
}
