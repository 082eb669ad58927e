// Host internals of the database: the object table, open tracking and the
// undo records of transactions.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ads_internal.h"
#include "db/database.h"
#include "db/db_testing.h"
#include "db/dbobject.h"
#include "db/transaction.h"

// In a member of an object that changes it: returns eNotOpenForWrite unless
// the object is open for write. A member that checks its arguments and
// makes one change uses vxhost::writeChange instead.
#define VX_WRITE_GUARD()                                  \
  do {                                                    \
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite; \
  } while (0)

namespace vxhost {

// A member that changes an object, in one step: eNotOpenForWrite when the
// object is not open for write, then eInvalidInput when invalid (nothing
// changes either way); otherwise the change is recorded for undo and
// notification (assertWriteEnabled), made, and eOk returned. invalid is
// computed before the call, so it reads only the arguments and fields.
template <typename Change>
Acad::ErrorStatus writeChange(AcDbObject* obj, bool invalid, Change&& change) {
  if (!obj->isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (invalid) return Acad::eInvalidInput;
  obj->assertWriteEnabled();
  change();
  return Acad::eOk;
}
template <typename Change>
Acad::ErrorStatus writeChange(AcDbObject* obj, Change&& change) {
  return writeChange(obj, false, std::forward<Change>(change));
}

struct Slot {
  AcDbObject* obj = nullptr;
  AcDbDatabase* db = nullptr;
  Adesk::UInt32 gen = 1;
  Adesk::UInt64 handle = 0;
};

// The process-wide object table.
Slot* lookupSlot(AcDbObjectId id, Acad::ErrorStatus* es = nullptr);
AcDbObjectId allocateSlot(AcDbObject* obj, AcDbDatabase* db, Adesk::UInt64 handle);
void releaseSlot(AcDbObjectId id);
void reserveSlots(size_t more);

// A saved state of an object, for cancel and for aborting a transaction.
struct Snapshot {
  AcDbObjectId id;
  AcDbObjectId owner;
  bool erased = false;
  std::unique_ptr<MemoryDwgFiler> data;
};
std::unique_ptr<Snapshot> takeSnapshot(const AcDbObject* obj);
void restoreSnapshot(AcDbObject* obj, const Snapshot& snap);

// Database hooks used by objects.
void recordAdded(AcDbDatabase* db, AcDbObject* obj);
void recordModification(AcDbObject* obj);
Acad::ErrorStatus checkErase(const AcDbObject* obj);
void notifyEntityModified(AcDbObject* obj);
// While paused for a database (a reader loading it), changes to its
// entities leave the spatial index alone and only note their blocks; the
// resume that matches the first pause rebuilds the index of each block
// noted, packed, from the block's live entities. Pauses nest.
void pauseSpatialIndex(AcDbDatabase* db);
void resumeSpatialIndex(AcDbDatabase* db);

// The record of a symbol table by name, as getAt gives it with the table
// open for read: null when the table does not open for read or has no live
// record of that name. While a name cache is active for db (a reader
// loading it), found records are remembered; a remembered one is answered
// only while the table is not open for write, the record is neither open
// for write nor erased, and no table, record or other non-entity object
// has ended a write open since (recordsMayHaveChanged).
AcDbObjectId findRecordByName(AcDbDatabase* db, AcDbObjectId tableId, const ACHAR* name);
// Called when a non-entity object ends a write open or is restored.
void recordsMayHaveChanged();
// A count that moves whenever the content of a block definition may have
// changed: an entity of a block that is not a layout ended a write open, was
// added or restored, or a block record that is not a layout did. What is derived from block content is valid
// while it stands.
void blockContentChanged();
Adesk::UInt64 blockContentVersion();
// The name cache for one database, for the life of the scope. One database
// at a time: a scope for another while one is active caches nothing.
class RecordNameCacheScope {
 public:
  explicit RecordNameCacheScope(AcDbDatabase* db);
  ~RecordNameCacheScope();
  RecordNameCacheScope(const RecordNameCacheScope&) = delete;
  RecordNameCacheScope& operator=(const RecordNameCacheScope&) = delete;

 private:
  bool active_ = false;
};
// For the life of the scope, findRecordByName for db looks names up in the
// symbol tables themselves, which the scope holds open for read, and
// changes nothing (the name cache is neither used nor filled): it may then
// be called from several threads at once, as long as nothing changes db or
// any other database meanwhile. Its answers are those it gives without the
// scope; a table open for write when the scope begins answers nothing.
// Made and ended on the thread that owns the database, one at a time.
class RecordNameReadScope {
 public:
  explicit RecordNameReadScope(AcDbDatabase* db);
  ~RecordNameReadScope();
  RecordNameReadScope(const RecordNameReadScope&) = delete;
  RecordNameReadScope& operator=(const RecordNameReadScope&) = delete;
};
// Handles as a file gave them. The next object added gets handle (or the
// first free one above it), whatever the objects of db hold; a reader sets
// the seed back above every handle when it is done.
void setNextHandle(AcDbDatabase* db, Adesk::UInt64 handle);
// Room for that many more objects in the database and the object table,
// made at once rather than as they are added (a large read).
void reserveObjects(AcDbDatabase* db, size_t more);
// Gives the object id of db the handle; false when another object holds
// it (nothing changes then).
bool changeHandle(AcDbDatabase* db, AcDbObjectId id, Adesk::UInt64 handle);
Adesk::UInt64 largestHandle(const AcDbDatabase* db);
// What the file writes without the host keeping an object for it: the
// BLOCK and ENDBLK of a block, the SEQEND after an entity's sub-entities,
// the layouts and their dictionary. The handle a read gave it, by the
// object it belongs to, for the next save to write again (0 when none).
enum FileHandleRole { kBlockBeginHandle, kBlockEndHandle, kSeqendHandle, kLayoutHandle, kLayoutDictHandle };
void setFileHandle(AcDbDatabase* db, AcDbObjectId id, FileHandleRole role, Adesk::UInt64 handle);
Adesk::UInt64 fileHandle(const AcDbDatabase* db, AcDbObjectId id, FileHandleRole role);
// The groups of a file that the host's class of a record does not read (a
// layer's plot style and material), in order, for a save to write after
// the record's own (the chain is taken; null removes them).
void setKeptGroups(AcDbDatabase* db, AcDbObjectId id, resbuf* chain);
const resbuf* keptGroups(const AcDbDatabase* db, AcDbObjectId id);
// Deletes an object for good: out of its owner, out of the table.
void destroyObject(AcDbObject* obj);

bool isDestroying(const AcDbDatabase* db);
// Gives an empty database the records of the default drawing (once).
void buildDefaultDrawing(AcDbDatabase* db);
bool isRestoring();
// eOnLockedLayer when the entity lies on a locked layer.
Acad::ErrorStatus checkLayerUnlocked(const class ::AcDbEntity* ent);

// Result-buffer chains in DWG filing.
void writeChain(AcDbDwgFiler* filer, const resbuf* chain);
resbuf* readChain(AcDbDwgFiler* filer);

// Open tracking.
void trackOpen(AcDbObject* obj);
void untrackOpen(AcDbObject* obj);
// Closes every object of db that is still open, each of its opens: for a
// read of a file that stopped on an exception (memory that ran out).
void closeAllOpen(AcDbDatabase* db);
// The objects in no database that are open (made and not yet added, or
// never to be added), in the order of their addresses.
std::vector<AcDbObject*> openOutsideDatabases();

struct DatabaseImplAccess;

// The file side of a database (readDwgFile, saveAs, wblock, insert). The
// drawing files (host/dxf) sit above the database and hand their calls in
// through a static object of this kind; a call not handed in answers
// eNotImplementedYet.
struct DrawingFileCalls {
  Acad::ErrorStatus (*read)(AcDbDatabase* db, const ACHAR* fileName) = nullptr;
  Acad::ErrorStatus (*save)(AcDbDatabase* db, const ACHAR* fileName) = nullptr;
  Acad::ErrorStatus (*wblock)(AcDbDatabase* db, AcDbDatabase*& newDb, const AcDbObjectIdArray& ids,
                              const AcGePoint3d& base) = nullptr;
  Acad::ErrorStatus (*insert)(AcDbDatabase* db, AcDbObjectId& blockId, const ACHAR* blockName,
                              AcDbDatabase* source) = nullptr;
};
class DrawingFiles {
 public:
  explicit DrawingFiles(const DrawingFileCalls& calls);
};

}  // namespace vxhost

struct AcDbObject::Access {
  static Acad::ErrorStatus open(AcDbObject* obj, AcDb::OpenMode mode);
  static void setIdentity(AcDbObject* obj, AcDbObjectId id, AcDbDatabase* db) {
    obj->id_ = id;
    obj->db_ = db;
  }
  static void setOwnerRaw(AcDbObject* obj, AcDbObjectId owner) { obj->owner_ = owner; }
  static void setErasedRaw(AcDbObject* obj, bool erased) { obj->erased_ = erased; }
  static bool& writer(AcDbObject* obj) { return obj->writer_; }
  static int& readers(AcDbObject* obj) { return obj->readers_; }
  static int& txHolds(AcDbObject* obj) { return obj->txHolds_; }
  static Adesk::UInt32& openSlot(AcDbObject* obj) { return obj->openSlot_; }
  static Adesk::UInt64& recordedInTx(AcDbObject* obj) { return obj->recordedInTx_; }
  static void setNew(AcDbObject* obj, bool isNew) { obj->newObject_ = isNew; }
  static void setBirth(AcDbObject* obj, AcDb::AcDbDwgVersion v, AcDb::MaintenanceReleaseVersion m) {
    obj->birthVer_ = v;
    obj->birthMaint_ = m;
  }
  static void setExtDict(AcDbObject* obj, AcDbObjectId id) { obj->extDict_ = id; }
  static void runSubClose(AcDbObject* obj) { obj->subClose(); }
  static void finishWrite(AcDbObject* obj);
};
