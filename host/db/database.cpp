// The drawing database: object registry, default drawing, header
// variables, erase rules and host application services.
#include "db/database.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/group.h"
#include "db/symtab.h"
#include "db/transaction.h"
#include "db/tx_internal.h"
#include "testing/host_testing.h"

// Registers a drawing's objects under unique handles and holds the drawing-wide settings beside
// them. addAcDbObject takes a free handle from handseed, obtains a slot for the object, enters the
// pair in byHandle and reports the addition to the transaction stack; destroyObject and the
// database's destructor take objects out again. A new drawing is filled by the same route, tables
// first, and the ids of its fixed objects stay in Impl for the table getters and checkErase. Name
// lookups go through findRecordByName, which shares global state with two scopes: one caches ids
// already found, the other holds the symbol tables open for read.
struct AcDbDatabase::Impl {
  AcDbDatabase* self = nullptr;
  // The next handle to try, not necessarily a free one: addAcDbObject steps over handles that
  // byHandle already has. It starts at 1 because 0 stands for no handle.
  Adesk::UInt64 handseed = 1;
  // Must agree with the handle stored in each object's slot; changeHandle updates both together.
  std::unordered_map<Adesk::UInt64, AcDbObjectId> byHandle;
  // Handles a file gave to what the host keeps as no object of its own,
  // by the object it belongs to and its role.
  std::unordered_map<Adesk::UInt64, std::array<Adesk::UInt64, 5>> fileHandles;
  // Groups of a file that the host's class of an object does not read.
  std::unordered_map<Adesk::UInt64, resbuf*> keptGroups;
  // Set while objects may really be deleted; isDestroying reports it to code outside this struct.
  bool destroying = false;

  // These ids are null until buildDefaultDrawing has run, and a non-null blockTable is the sign
  // that it has.
  AcDbObjectId blockTable, layerTable, linetypeTable, textStyleTable, ucsTable, viewTable, viewportTable,
      dimStyleTable, regAppTable, nod, groupDict;
  AcDbObjectId modelSpace, paperSpace;
  AcDbObjectId layerZero, ltByLayer, ltByBlock, ltContinuous, styleStandard;

  // Current settings for new work. checkErase refuses to erase the current layer, linetype and
  // text style, so that these ids do not come to name an erased record.
  AcDbObjectId clayer, celtype, textstyle, ucsname;
  double celtscale = 1.0, ltscale = 1.0, pdsize = 0.0, textsize = 2.5;
  int pdmode = 0;
  AcDb::LineWeight celweight = AcDb::kLnWtByLayer;
  AcGePoint3d insbase, ucsorg;
  AcGeVector3d ucsxdir = AcGeVector3d::kXAxis, ucsydir = AcGeVector3d::kYAxis;
  bool tilemode = true;
  std::wstring filename;
  // Owned: created in the constructor and deleted in the destructor after the objects.
  AcDbTransactionManager* tm = nullptr;
  vxhost::TxStack tx;
};

namespace vxhost {

namespace {

// Record ids found by name, valid for one database while at least one RecordNameCacheScope on it
// is alive.
struct NameCache {
  AcDbDatabase* db = nullptr;
  // Number of nested active scopes; 0 means the cache is off.
  int depth = 0;
  // Value of gRecordGeneration when the contents were gathered. A difference at lookup time makes
  // the contents stale.
  Adesk::UInt64 generation = 0;
  std::deque<std::wstring> names;  // the keys' storage; a deque keeps them in place
  // The inner keys are views into names, so these maps must be cleared before the deque that holds
  // their characters.
  std::unordered_map<Adesk::UInt64, std::unordered_map<std::wstring_view, AcDbObjectId>> found;  // by table
};

NameCache gNameCache;
Adesk::UInt64 gRecordGeneration = 0;

// The tables a RecordNameReadScope holds open for read.
struct ReadOnlyNames {
  // Null while no read scope is alive; findRecordByName takes the held tables only for this
  // database.
  AcDbDatabase* db = nullptr;
  std::vector<std::pair<AcDbObjectId, AcDbSymbolTable*>> tables;
};
ReadOnlyNames gReadOnlyNames;

// The plain lookup behind the cache: opens the table, asks it and closes it again. The id stays
// null when the table cannot be opened or has no such name.
AcDbObjectId lookUpRecord(AcDbObjectId tableId, const ACHAR* name) {
  AcDbObjectId id;
  AcDbSymbolTable* t = nullptr;
  if (acdbOpenObject(t, tableId, AcDb::kForRead) == Acad::eOk) {
    t->getAt(name, id);
    t->close();
  }
  return id;
}

}  // namespace

// Only a counter moves here; the cache compares it at its next lookup and empties itself then.
// That keeps the call cheap for code that changes many records in a row.
void recordsMayHaveChanged() { ++gRecordGeneration; }

namespace {
std::atomic<Adesk::UInt64> gBlockContentVersion{0};
}

// Relaxed order is enough for a plain change counter, but it publishes no other memory: a reader
// that sees a new version may not conclude that the changed block data is visible to its thread.
void blockContentChanged() { gBlockContentVersion.fetch_add(1, std::memory_order_relaxed); }
Adesk::UInt64 blockContentVersion() { return gBlockContentVersion.load(std::memory_order_relaxed); }

// Scopes nest on one database. A scope for a null database, or for a second database while another
// has the cache, stays inactive and its lookups go the plain way.
RecordNameCacheScope::RecordNameCacheScope(AcDbDatabase* db) {
  if (!db || (gNameCache.depth > 0 && gNameCache.db != db)) return;
  if (gNameCache.depth++ == 0) {
    gNameCache.db = db;
    // Taken only by the outermost scope; an inner one shares what has been gathered so far.
    gNameCache.generation = gRecordGeneration;
  }
  active_ = true;
}

RecordNameCacheScope::~RecordNameCacheScope() {
  // An inactive scope did not raise depth, so it must not lower it. Of the active ones only the
  // last to end empties the cache.
  if (!active_ || --gNameCache.depth > 0) return;
  gNameCache.found.clear();
  gNameCache.names.clear();
  gNameCache.db = nullptr;
}

// Holds the nine symbol tables open for read until the scope ends, so that each lookup saves an
// open and a close. Code inside the scope must not count on opening these tables for write.
RecordNameReadScope::RecordNameReadScope(AcDbDatabase* db) {
  assert(!gReadOnlyNames.db && "one read-only name scope at a time");
  if (!db) return;
  gReadOnlyNames.db = db;
  const AcDbObjectId ids[] = {db->blockTableId(),     db->layerTableId(),    db->linetypeTableId(),
                              db->textStyleTableId(), db->UCSTableId(),      db->viewTableId(),
                              db->viewportTableId(),  db->dimStyleTableId(), db->regAppTableId()};
  for (const AcDbObjectId& id : ids) {
    AcDbSymbolTable* t = nullptr;
    // A table that does not open is left out of the list, and only those in it are closed by the
    // destructor.
    if (acdbOpenObject(t, id, AcDb::kForRead) == Acad::eOk) gReadOnlyNames.tables.emplace_back(id, t);
  }
}

RecordNameReadScope::~RecordNameReadScope() {
  for (auto& held : gReadOnlyNames.tables) held.second->close();
  gReadOnlyNames.tables.clear();
  gReadOnlyNames.db = nullptr;
}

// Three routes: the tables held by a read scope, the name cache, or a plain lookup. All give a
// null id when nothing is found.
AcDbObjectId findRecordByName(AcDbDatabase* db, AcDbObjectId tableId, const ACHAR* name) {
  if (db && gReadOnlyNames.db == db) {
    // Open for write when the scope began, or no table: lookUpRecord finds
    // nothing there either.
    AcDbObjectId id;
    for (const auto& held : gReadOnlyNames.tables)
      if (held.first == tableId) {
        held.second->getAt(name, id);
        break;
      }
    return id;
  }
  NameCache& c = gNameCache;
  // A null name must not reach the cache, where it would be made into a string view.
  if (c.depth == 0 || c.db != db || !name) return lookUpRecord(tableId, name);
  // Some record may have been added, renamed or erased since the cache was filled, so the whole of
  // it is dropped, not just one table's part.
  if (c.generation != gRecordGeneration) {
    c.found.clear();
    c.names.clear();
    c.generation = gRecordGeneration;
  }
  Slot* ts = lookupSlot(tableId);
  // A table open for write may be changing at this moment, before any generation step, so the
  // cache is passed over.
  if (!ts || !ts->obj || ts->obj->isWriteEnabled()) return lookUpRecord(tableId, name);
  auto& byName = c.found[tableId.rawValue()];
  auto it = byName.find(std::wstring_view(name));
  if (it != byName.end()) {
    // A hit is checked against the record itself: erased or open for write, it may no longer
    // answer to this name, and the table is asked again.
    Slot* rs = lookupSlot(it->second);
    if (rs && rs->obj && !rs->obj->isErased() && !rs->obj->isWriteEnabled()) return it->second;
    return lookUpRecord(tableId, name);
  }
  AcDbObjectId id = lookUpRecord(tableId, name);
  // Only records found are kept: a name that finds nothing may find a
  // record renamed to it before that record closes.
  if (!id.isNull()) {
    // The name is copied first and the key made from the copy, since the caller's buffer may be
    // gone before the next lookup.
    c.names.emplace_back(name);
    byName.emplace(c.names.back(), id);
  }
  return id;
}

bool isDestroying(const AcDbDatabase* db) { return db && db->impl()->destroying; }

TxStack& txStack(AcDbDatabase* db) { return db->impl()->tx; }

void recordAdded(AcDbDatabase* db, AcDbObject* obj) { txRecordAdded(db->impl()->tx, obj); }

// Objects outside a database have no transaction stack, so their changes are not recorded.
void recordModification(AcDbObject* obj) {
  AcDbDatabase* db = obj->database();
  if (db) txRecordModification(db->impl()->tx, obj);
}

void reserveObjects(AcDbDatabase* db, size_t more) {
  // Small additions grow as they go: reserving each time would give up the
  // growth by steps of a database that many small reads add to.
  if (more < 4096) return;
  auto& map = db->impl()->byHandle;
  // reserve takes a total, not an increment: with 10000 objects present and 5000 to come it is
  // asked for 15000.
  map.reserve(map.size() + more);
  reserveSlots(more);
}

// Sets the seed without comparing it with handles in use; addAcDbObject still skips those one by
// one. Zero leaves the seed as it was.
void setNextHandle(AcDbDatabase* db, Adesk::UInt64 handle) {
  if (handle) db->impl()->handseed = handle;
}

// Gives an object the handle it had in a file, for instance. It fails for an unknown id, an object
// of another database, handle 0 or a handle held by a different object; asking for the handle it
// already has succeeds. The seed is not moved.
bool changeHandle(AcDbDatabase* db, AcDbObjectId id, Adesk::UInt64 handle) {
  Slot* s = lookupSlot(id);
  if (!s || s->db != db || handle == 0) return false;
  if (s->handle == handle) return true;
  auto& map = db->impl()->byHandle;
  if (map.count(handle)) return false;
  // The old entry goes out as the new one comes in. After a change from 0x2A to 0x30, a search for
  // 0x2A finds nothing and 0x30 leads to the same id.
  map.erase(s->handle);
  map.emplace(handle, id);
  s->handle = handle;
  return true;
}

// Walks the whole unordered map, so the cost grows with the drawing; 0 for an empty one.
Adesk::UInt64 largestHandle(const AcDbDatabase* db) {
  Adesk::UInt64 maxUsed = 0;
  for (const auto& kv : db->impl()->byHandle) maxUsed = std::max(maxUsed, kv.first);
  return maxUsed;
}

void setFileHandle(AcDbDatabase* db, AcDbObjectId id, FileHandleRole role, Adesk::UInt64 handle) {
  if (!db || id.isNull()) return;
  auto& map = db->impl()->fileHandles;
  auto it = map.find(id.rawValue());
  if (it == map.end()) {
    // Clearing a handle that was not set creates no entry.
    if (!handle) return;
    it = map.emplace(id.rawValue(), std::array<Adesk::UInt64, 5>{}).first;
  }
  // The role is the array index and must stay below 5. The roles not yet set read as 0, because a
  // new array starts zeroed.
  it->second[static_cast<size_t>(role)] = handle;
}

Adesk::UInt64 fileHandle(const AcDbDatabase* db, AcDbObjectId id, FileHandleRole role) {
  if (!db || id.isNull()) return 0;
  auto it = db->impl()->fileHandles.find(id.rawValue());
  return it == db->impl()->fileHandles.end() ? 0 : it->second[static_cast<size_t>(role)];
}

// Takes over the chain in every case, even when the database or id is null, so the caller must not
// release it afterwards. A null chain just drops what was kept. Do not pass in the chain already
// kept: the old one is released first.
void setKeptGroups(AcDbDatabase* db, AcDbObjectId id, resbuf* chain) {
  if (!db || id.isNull()) {
    acutRelRb(chain);
    return;
  }
  auto& map = db->impl()->keptGroups;
  auto it = map.find(id.rawValue());
  if (it != map.end()) {
    acutRelRb(it->second);
    map.erase(it);
  }
  try {
    if (chain) map.emplace(id.rawValue(), chain);
  } catch (...) {
    acutRelRb(chain);  // the chain is the database's to let go, kept or not
    throw;
  }
}

// The chain still belongs to the database and lasts until setKeptGroups is called for this id or
// the object is destroyed.
const resbuf* keptGroups(const AcDbDatabase* db, AcDbObjectId id) {
  if (!db || id.isNull()) return nullptr;
  auto it = db->impl()->keptGroups.find(id.rawValue());
  return it == db->impl()->keptGroups.end() ? nullptr : it->second;
}

// Removes one object for good, unlike erasing, which only marks it. The owner forgets it first,
// then the handle map and kept groups, and its slot goes before the object itself, so that the id
// no longer leads to it during its destructor.
void destroyObject(AcDbObject* obj) {
  AcDbDatabase* db = obj->database();
  assert(db);
  AcDbObjectId id = obj->objectId();
  AcDbObject* owner = nullptr;
  vxhost::Slot* os = lookupSlot(obj->ownerId());
  // An object that is recorded as its own owner needs no notice.
  if (os && os->obj != obj) {
    owner = os->obj;
    owner->vxRemoveOwned(id);
  }
  db->impl()->byHandle.erase(id.handle().value());
  setKeptGroups(db, id, nullptr);
  // The former value is put back instead of false, so that a nested call does not end the outer
  // destruction early.
  bool wasDestroying = db->impl()->destroying;
  db->impl()->destroying = true;  // lets the object's destructor run
  releaseSlot(id);
  delete obj;
  db->impl()->destroying = wasDestroying;
}

// Reads the layer through its slot without opening it, so the answer does not depend on how the
// layer is open. An entity outside a database, without a layer, or whose layer cannot be resolved
// counts as unlocked.
Acad::ErrorStatus checkLayerUnlocked(const AcDbEntity* ent) {
  if (!ent->database() || ent->layerId().isNull()) return Acad::eOk;
  Slot* s = lookupSlot(ent->layerId());
  auto* layer = s ? dynamic_cast<AcDbLayerTableRecord*>(s->obj) : nullptr;
  return (layer && layer->isLocked()) ? Acad::eOnLockedLayer : Acad::eOk;
}

namespace {

// Asks the drawing's objects one after another for their references and stops at the first match.
// References from erased objects do not count. The cost is a walk over the full drawing when
// nothing refers to the target.
bool isReferenced(AcDbDatabase* db, AcDbObjectId target) {
  for (const auto& kv : db->impl()->byHandle) {
    Slot* s = lookupSlot(kv.second);
    if (!s || s->obj->isErased()) continue;
    AcDbObjectIdArray refs;
    s->obj->vxCollectReferences(refs);
    if (refs.contains(target)) return true;
  }
  return false;
}

}  // namespace

Acad::ErrorStatus checkErase(const AcDbObject* obj) {
  AcDbDatabase* db = obj->database();
  const AcDbDatabase::Impl* d = db->impl();
  AcDbObjectId id = obj->objectId();
  // These comparisons are cheap and come before the scan below. They cover the fixed objects and
  // the records that the current settings name.
  if (id == d->blockTable || id == d->layerTable || id == d->linetypeTable || id == d->textStyleTable ||
      id == d->ucsTable || id == d->viewTable || id == d->viewportTable || id == d->dimStyleTable ||
      id == d->regAppTable || id == d->nod || id == d->groupDict || id == d->modelSpace ||
      id == d->paperSpace || id == d->layerZero || id == d->clayer || id == d->ltByLayer ||
      id == d->ltByBlock || id == d->ltContinuous || id == d->textstyle || id == d->celtype)
    return Acad::eCannotBeErasedByCaller;
  // Registered application records are exempt from the reference search; other symbol table
  // records can go only when no live object refers to them.
  if (obj->isKindOf(AcDbSymbolTableRecord::desc()) && !obj->isKindOf(AcDbRegAppTableRecord::desc()) &&
      isReferenced(db, id))
    return Acad::eObjectIsReferenced;
  return Acad::eOk;
}

AcDbDatabase* newDrawing();

}  // namespace vxhost

VXHOST_DEFINE_MEMBERS(AcDbDatabase, AcRxObject, nullptr, nullptr)

namespace {

// Passes the Impl field itself as the id to fill, so the field is set as soon as the object is in.
// The new table comes back open for write and has to be closed here.
template <typename Table>
AcDbObjectId addTable(AcDbDatabase* db, AcDbObjectId& slot) {
  auto* t = new Table();
  db->addAcDbObject(slot, t);
  t->close();
  return slot;
}

// Adds a named record, made with default values unless the caller hands over a prepared one. The
// name is set before the table receives the record. The id is null if the table did not open.
template <typename Record>
AcDbObjectId addRecord(AcDbObjectId tableId, const ACHAR* name, Record* rec = nullptr) {
  if (!rec) rec = new Record();
  rec->setName(name);
  AcDbSymbolTable* table = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(table, tableId, AcDb::kForWrite) == Acad::eOk) {
    table->add(id, rec);
    table->close();
  }
  rec->close();
  return id;
}

}  // namespace

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool) : impl_(new Impl()) {
  impl_->self = this;
  // The manager and impl_ must exist before the default drawing is built, because adding objects
  // already uses the transaction stack in Impl.
  impl_->tm = new AcDbTransactionManager(this);
  if (buildDefaultDrawing) vxhost::buildDefaultDrawing(this);
}

// The records every drawing has; an empty database gets them before a file
// is read into it.
void vxhost::buildDefaultDrawing(AcDbDatabase* db) {
  // Makes a second call harmless: a database that has its block table already is left alone.
  if (!db->blockTableId().isNull()) return;
  AcDbDatabase* self = db;
  AcDbDatabase::Impl& d = *db->impl();
  // Tables and the named objects dictionary first, so that handles of the
  // default drawing are the same in every new drawing.
  addTable<AcDbBlockTable>(self, d.blockTable);
  // In a new database the seed starts at 1, so the block table has handle 1, this table 2, and so
  // on to the dimension styles at 9 and the named objects dictionary at 10. Reordering these lines
  // would change the handles.
  addTable<AcDbLayerTable>(self, d.layerTable);
  addTable<AcDbTextStyleTable>(self, d.textStyleTable);
  addTable<AcDbLinetypeTable>(self, d.linetypeTable);
  addTable<AcDbViewTable>(self, d.viewTable);
  addTable<AcDbUCSTable>(self, d.ucsTable);
  addTable<AcDbViewportTable>(self, d.viewportTable);
  addTable<AcDbRegAppTable>(self, d.regAppTable);
  addTable<AcDbDimStyleTable>(self, d.dimStyleTable);
  auto* nod = new AcDbDictionary();
  self->addAcDbObject(d.nod, nod);
  auto* groups = new AcDbDictionary();
  AcDbObjectId gid;
  // setAt brings the new dictionary into the database and gives its id, so addAcDbObject is not
  // called for it here.
  nod->setAt(L"ACAD_GROUP", groups, gid);
  d.groupDict = gid;
  groups->close();
  nod->close();

  // Linetypes precede layers because layer 0 needs the id of Continuous.
  d.ltByBlock = addRecord<AcDbLinetypeTableRecord>(d.linetypeTable, L"ByBlock");
  d.ltByLayer = addRecord<AcDbLinetypeTableRecord>(d.linetypeTable, L"ByLayer");
  auto* cont = new AcDbLinetypeTableRecord();
  cont->setComments(L"Solid line");
  d.ltContinuous = addRecord<AcDbLinetypeTableRecord>(d.linetypeTable, L"Continuous", cont);
  auto* zero = new AcDbLayerTableRecord();
  AcCmColor white;
  white.setColorIndex(7);
  zero->setColor(white);
  zero->setLinetypeObjectId(d.ltContinuous);
  d.layerZero = addRecord<AcDbLayerTableRecord>(d.layerTable, L"0", zero);
  d.styleStandard = addRecord<AcDbTextStyleTableRecord>(d.textStyleTable, L"Standard");
  addRecord<AcDbRegAppTableRecord>(d.regAppTable, L"ACAD");
  addRecord<AcDbDimStyleTableRecord>(d.dimStyleTable, L"Standard");
  addRecord<AcDbViewportTableRecord>(d.viewportTable, L"*Active");
  d.modelSpace = addRecord<AcDbBlockTableRecord>(d.blockTable, ACDB_MODEL_SPACE);
  d.paperSpace = addRecord<AcDbBlockTableRecord>(d.blockTable, ACDB_PAPER_SPACE);
  // The current settings point at records made above, so they come last.
  d.clayer = d.layerZero;
  d.celtype = d.ltByLayer;
  d.textstyle = d.styleStandard;
}

AcDbDatabase::~AcDbDatabase() {
  // Must be set before any object is deleted, as isDestroying has to report true while their
  // destructors run.
  impl_->destroying = true;
  // Transaction records refer to objects, so they are dropped while those still exist.
  vxhost::txDiscardAll(impl_->tx);
  // The ids are copied so that the deletion loop does not depend on the map staying unchanged.
  std::vector<AcDbObjectId> ids;
  ids.reserve(impl_->byHandle.size());
  for (const auto& kv : impl_->byHandle) ids.push_back(kv.second);
  for (AcDbObjectId id : ids) {
    vxhost::Slot* s = vxhost::lookupSlot(id);
    // Deleting one object may already have removed another.
    if (!s) continue;
    AcDbObject* obj = s->obj;
    vxhost::releaseSlot(id);
    delete obj;
  }
  // The loop above does not pass through destroyObject, so the kept chains are still here to
  // release.
  for (auto& kv : impl_->keptGroups) acutRelRb(kv.second);
  delete impl_->tm;
  delete impl_;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* obj) {
  id.setNull();
  if (!obj) return Acad::eNullObjectPointer;
  if (obj->database()) return Acad::eAlreadyInDb;
  // The seed ends one past the handle taken. With seed 5 and handles 5 and 6 in use, the object
  // gets 7 and the seed becomes 8.
  Adesk::UInt64 handle = impl_->handseed++;
  while (impl_->byHandle.count(handle)) handle = impl_->handseed++;
  // Memory that runs out before the object is in leaves everything as it
  // was (the handle's entry, then its slot); after that, the object is in
  // the database, open for write, for the caller to close.
  auto entry = impl_->byHandle.emplace(handle, AcDbObjectId()).first;
  try {
    id = vxhost::allocateSlot(obj, this, handle);
  } catch (...) {
    impl_->byHandle.erase(entry);
    throw;
  }
  entry->second = id;
  // The object learns its id and database before the transaction stack is told of it.
  AcDbObject::Access::setIdentity(obj, id, this);
  vxhost::recordAdded(this, obj);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* obj) {
  AcDbObjectId id;
  return addAcDbObject(id, obj);
}

// The two unnamed arguments have no effect: an unknown handle creates nothing and gives
// eKeyNotFound with a null id. An erased object is still found while it stays in byHandle.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool, const AcDbHandle& handle,
                                                Adesk::UInt32) {
  id.setNull();
  auto it = impl_->byHandle.find(handle.value());
  if (it == impl_->byHandle.end()) return Acad::eKeyNotFound;
  id = it->second;
  return Acad::eOk;
}

// Makes two methods per table: a getSymbolTable overload, selected by the type of the caller's
// pointer, and the getter of the table's id.
#define VX_TABLE_GETTER(TYPE, FIELD, IDNAME)                                          \
  Acad::ErrorStatus AcDbDatabase::getSymbolTable(TYPE*& table, AcDb::OpenMode mode) { \
    return acdbOpenObject(table, impl_->FIELD, mode);                                 \
  }                                                                                   \
  AcDbObjectId AcDbDatabase::IDNAME() const { return impl_->FIELD; }
VX_TABLE_GETTER(AcDbBlockTable, blockTable, blockTableId)
VX_TABLE_GETTER(AcDbLayerTable, layerTable, layerTableId)
VX_TABLE_GETTER(AcDbLinetypeTable, linetypeTable, linetypeTableId)
VX_TABLE_GETTER(AcDbTextStyleTable, textStyleTable, textStyleTableId)
VX_TABLE_GETTER(AcDbUCSTable, ucsTable, UCSTableId)
VX_TABLE_GETTER(AcDbViewTable, viewTable, viewTableId)
VX_TABLE_GETTER(AcDbViewportTable, viewportTable, viewportTableId)
VX_TABLE_GETTER(AcDbDimStyleTable, dimStyleTable, dimStyleTableId)
VX_TABLE_GETTER(AcDbRegAppTable, regAppTable, regAppTableId)
#undef VX_TABLE_GETTER

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
  return acdbOpenObject(dict, impl_->nod, mode);
}
Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
  return acdbOpenObject(dict, impl_->groupDict, mode);
}
AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() const { return impl_->nod; }
AcDbObjectId AcDbDatabase::groupDictionaryId() const { return impl_->groupDict; }

namespace {
// Guards the header setters: the id must resolve to an object of this database that is not erased
// and has the expected class. It reads the slot directly, without opening the record.
template <typename Record>
bool isLiveRecordOf(AcDbObjectId id, AcDbDatabase* db) {
  vxhost::Slot* s = vxhost::lookupSlot(id);
  return s && s->db == db && !s->obj->isErased() && dynamic_cast<Record*>(s->obj) != nullptr;
}
}  // namespace

AcDbObjectId AcDbDatabase::clayer() const { return impl_->clayer; }
Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId) {
  if (!isLiveRecordOf<AcDbLayerTableRecord>(layerId, this)) return Acad::eInvalidInput;
  vxhost::Slot* s = vxhost::lookupSlot(layerId);
  auto* layer = static_cast<AcDbLayerTableRecord*>(s->obj);
  // A frozen layer cannot become current. Other layer states are not tested.
  if (layer->isFrozen()) return Acad::eInvalidLayer;
  impl_->clayer = layerId;
  return Acad::eOk;
}
AcDbObjectId AcDbDatabase::celtype() const { return impl_->celtype; }
Acad::ErrorStatus AcDbDatabase::setCeltype(AcDbObjectId id) {
  if (!isLiveRecordOf<AcDbLinetypeTableRecord>(id, this)) return Acad::eInvalidInput;
  impl_->celtype = id;
  return Acad::eOk;
}
double AcDbDatabase::celtscale() const { return impl_->celtscale; }
Acad::ErrorStatus AcDbDatabase::setCeltscale(double s) {
  // Written as a negated test so that NaN is refused along with zero and negative values; s <= 0.0
  // would let it pass.
  if (!(s > 0.0)) return Acad::eInvalidInput;
  impl_->celtscale = s;
  return Acad::eOk;
}
double AcDbDatabase::ltscale() const { return impl_->ltscale; }
Acad::ErrorStatus AcDbDatabase::setLtscale(double s) {
  if (!(s > 0.0)) return Acad::eInvalidInput;
  impl_->ltscale = s;
  return Acad::eOk;
}
AcDb::LineWeight AcDbDatabase::celweight() const { return impl_->celweight; }
Acad::ErrorStatus AcDbDatabase::setCelweight(AcDb::LineWeight w) {
  impl_->celweight = w;
  return Acad::eOk;
}
AcDbObjectId AcDbDatabase::textstyle() const { return impl_->textstyle; }
Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId id) {
  if (!isLiveRecordOf<AcDbTextStyleTableRecord>(id, this)) return Acad::eInvalidInput;
  impl_->textstyle = id;
  return Acad::eOk;
}
AcGePoint3d AcDbDatabase::insbase() const { return impl_->insbase; }
Acad::ErrorStatus AcDbDatabase::setInsbase(const AcGePoint3d& p) {
  impl_->insbase = p;
  return Acad::eOk;
}
AcGePoint3d AcDbDatabase::ucsorg() const { return impl_->ucsorg; }
AcGeVector3d AcDbDatabase::ucsxdir() const { return impl_->ucsxdir; }
AcGeVector3d AcDbDatabase::ucsydir() const { return impl_->ucsydir; }
AcDbObjectId AcDbDatabase::ucsname() const { return impl_->ucsname; }
// Lengths do not matter, only directions: (2,0,0) and (0,5,0) are stored as (1,0,0) and (0,1,0).
// Zero or non-perpendicular axes give eBadUCS and change nothing.
Acad::ErrorStatus AcDbDatabase::setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                       const AcGeVector3d& yAxis) {
  AcGeVector3d x = xAxis, y = yAxis;
  if (x.isZeroLength() || y.isZeroLength() || !x.isPerpendicularTo(y, AcGeTol())) return Acad::eBadUCS;
  impl_->ucsorg = origin;
  impl_->ucsxdir = x.normal();
  impl_->ucsydir = y.normal();
  // The new axes need not match the named system any more. To set both, call setUcsname after this
  // method.
  impl_->ucsname.setNull();
  return Acad::eOk;
}
// Stores the name only and does not load the record's origin or axes. A null id means an unnamed
// system.
Acad::ErrorStatus AcDbDatabase::setUcsname(AcDbObjectId id) {
  if (!id.isNull() && !isLiveRecordOf<AcDbUCSTableRecord>(id, this)) return Acad::eInvalidInput;
  impl_->ucsname = id;
  return Acad::eOk;
}
AcDbHandle AcDbDatabase::handseed() const { return AcDbHandle(impl_->handseed); }
Acad::ErrorStatus AcDbDatabase::setHandseed(const AcDbHandle& seed) {
  // A seed below a handle in use would hand that handle out again.
  Adesk::UInt64 maxUsed = 0;
  for (const auto& kv : impl_->byHandle) maxUsed = std::max(maxUsed, kv.first);
  // The seed is raised even when the call reports eInvalidInput: with 0x50 the largest handle in
  // use, a seed of 0x40 leaves 0x51.
  impl_->handseed = std::max(seed.value(), maxUsed + 1);
  return seed.value() > maxUsed ? Acad::eOk : Acad::eInvalidInput;
}
int AcDbDatabase::pdmode() const { return impl_->pdmode; }
Acad::ErrorStatus AcDbDatabase::setPdmode(int mode) {
  impl_->pdmode = mode;
  return Acad::eOk;
}
double AcDbDatabase::pdsize() const { return impl_->pdsize; }
Acad::ErrorStatus AcDbDatabase::setPdsize(double size) {
  impl_->pdsize = size;
  return Acad::eOk;
}
double AcDbDatabase::textsize() const { return impl_->textsize; }
Acad::ErrorStatus AcDbDatabase::setTextsize(double size) {
  if (!(size > 0.0)) return Acad::eInvalidInput;
  impl_->textsize = size;
  return Acad::eOk;
}
bool AcDbDatabase::tilemode() const { return impl_->tilemode; }
Acad::ErrorStatus AcDbDatabase::setTilemode(bool mode) {
  impl_->tilemode = mode;
  return Acad::eOk;
}
AcDbObjectId AcDbDatabase::currentSpaceId() const {
  return impl_->tilemode ? impl_->modelSpace : impl_->paperSpace;
}

// The pointer leads into the database's own string and holds only until the filename is set again
// or the database is deleted.
Acad::ErrorStatus AcDbDatabase::getFilename(const ACHAR*& name) const {
  name = impl_->filename.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::vxSetFilename(const ACHAR* name) {
  impl_->filename = name ? name : L"";
  return Acad::eOk;
}

AcDbTransactionManager* AcDbDatabase::transactionManager() const { return impl_->tm; }

// ---- host application services ----

VXHOST_DEFINE_MEMBERS(AcDbHostApplicationServices, AcRxObject, nullptr, nullptr)

namespace vxhost {
// Returns a reference, so the same function serves to read and to replace the working database.
AcDbDatabase*& workingDatabaseSlot() {
  static AcDbDatabase* db = nullptr;
  return db;
}
AcDbDatabase* currentDocumentDatabase();
}  // namespace vxhost

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const {
  AcDbDatabase*& db = vxhost::workingDatabaseSlot();
  // Falls back to the current document's database and keeps it for later calls. Setting the
  // working database to null makes the next call ask again.
  if (!db) db = vxhost::currentDocumentDatabase();
  return db;
}

void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* db) { vxhost::workingDatabaseSlot() = db; }

AcDbHostApplicationServices* acdbHostApplicationServices() {
  // Created at first use and not deleted, so it can still be used while static objects are
  // destroyed at exit.
  static auto* services = new AcDbHostApplicationServices();
  return services;
}

// Needs a working database or a current document's database, since the result is used without a
// null test.
AcDbTransactionManager* vxhostWorkingTransactionManager() {
  return acdbHostApplicationServices()->workingDatabase()->transactionManager();
}

void vxhost::setObjectBirthVersion(AcDbObject* obj, AcDb::AcDbDwgVersion ver,
                                   AcDb::MaintenanceReleaseVersion maintVer) {
  AcDbObject::Access::setBirth(obj, ver, maintVer);
}
