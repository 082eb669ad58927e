// Host internals of transactions: the stack of active levels of one
// database and what each level records.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "db/db_internal.h"

namespace vxhost {

struct TxHold {
  AcDbObject* obj;
  bool write;
};

struct TxLevel {
  AcTransaction* tx = nullptr;
  Adesk::UInt64 serial = 0;
  std::vector<std::unique_ptr<Snapshot>> snapshots;
  std::unordered_set<Adesk::UInt64> recorded;  // ids snapshotted or added here
  std::vector<AcDbObjectId> added;
  std::vector<TxHold> held;
};

struct TxStack {
  std::vector<std::unique_ptr<TxLevel>> levels;
};

TxStack& txStack(AcDbDatabase* db);
void txRecordAdded(TxStack& stack, AcDbObject* obj);
void txRecordModification(TxStack& stack, AcDbObject* obj);
// Forgets every level without closing or undoing (the database is going).
void txDiscardAll(TxStack& stack);

}  // namespace vxhost

struct AcTransaction::Impl {
  AcDbDatabase* db;
  vxhost::TxLevel* level;
};
