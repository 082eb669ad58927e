// Identifiers, the object table, opening and closing, extended data and
// the object-level filing.
#include "db/dbobject.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/entity_geom_internal.h"
#include "db/symtab.h"
#include "testing/host_testing.h"

namespace vxhost {

namespace {

// Keeps every database object's identity and open state. An identifier leads through lookupSlot to
// a Slot in one process-wide table, and the acdbOpen functions reach the object from there,
// checking its state before Access::open counts a reader or sets the writer. While an object is
// open for write, assertWriteEnabled takes a snapshot before the first change; close throws it
// away and cancel restores from it. Snapshots and clones both run through dwgOutFields and
// dwgInFields on a MemoryDwgFiler, so these two must stay mirror images. Call assertWriteEnabled
// before changing a field, not after.
struct ObjectTable {
  std::vector<Slot> slots;
  std::vector<Adesk::UInt32> freeList;
};

ObjectTable& table() {
  // Allocated once and never deleted, so objects that go away during program exit still find the
  // table. The open set below is held the same way.
  static auto* t = new ObjectTable();
  return *t;
}

// The objects open now, in no order: each knows its place in the list, so
// that adding and removing one costs a few stores whatever the number of
// open objects (a drawing being read has all its new objects open at once).
class OpenSet {
 public:
  void insert(AcDbObject* obj) {
    Adesk::UInt32& slot = AcDbObject::Access::openSlot(obj);
    // An object already in the list is left alone, so a second reader does not enter it twice.
    if (slot != kNone) return;
    slot = static_cast<Adesk::UInt32>(list_.size());
    list_.push_back(obj);
  }
  void erase(AcDbObject* obj) {
    Adesk::UInt32& slot = AcDbObject::Access::openSlot(obj);
    if (slot == kNone) return;
    AcDbObject* last = list_.back();
    // The last object fills the hole: erasing A from [A, B, C] gives [C, B], with C now at place
    // 0. This changes the order of the list, so no caller may rely on it.
    list_[slot] = last;
    AcDbObject::Access::openSlot(last) = slot;
    list_.pop_back();
    // Must come last: when obj is itself the last object, the store through openSlot(last) writes
    // this same field, and kNone has to win.
    slot = kNone;
  }
  size_t size() const { return list_.size(); }
  template <typename F>
  void forEach(F f) const {
    for (AcDbObject* o : list_) f(o);
  }

 private:
  static constexpr Adesk::UInt32 kNone = 0xFFFFFFFFu;
  std::vector<AcDbObject*> list_;
};

OpenSet& openSet() {
  static auto* s = new OpenSet();
  return *s;
}

}  // namespace

// The low 32 bits of an identifier are a slot number counted from 1 and the high 32 bits its
// generation: 0x0000000200000005 means slots[4] at generation 2. The pointer returned points into
// the vector, so it must not be kept across allocateSlot or reserveSlots, which may move the
// slots. An erased object is still found here; erasure is for the caller to test.
Slot* lookupSlot(AcDbObjectId id, Acad::ErrorStatus* es) {
  Adesk::UInt64 raw = id.rawValue();
  auto index = static_cast<Adesk::UInt32>(raw & 0xFFFFFFFFu);
  auto gen = static_cast<Adesk::UInt32>(raw >> 32);
  ObjectTable& t = table();
  if (raw == 0) {
    if (es) *es = Acad::eNullObjectId;
    return nullptr;
  }
  if (index == 0 || index > t.slots.size() || gen == 0) {
    if (es) *es = Acad::eInvalidObjectId;
    return nullptr;
  }
  Slot& s = t.slots[index - 1];
  if (s.gen != gen || !s.obj) {
    // A generation below the slot's belonged to an object deleted for good; with the slot at 3, an
    // identifier of generation 2 gives ePermanentlyErased. A generation the slot has not reached
    // was never handed out.
    if (es) *es = gen < s.gen ? Acad::ePermanentlyErased : Acad::eInvalidObjectId;
    return nullptr;
  }
  if (es) *es = Acad::eOk;
  return &s;
}

// Takes the most recently freed slot if there is one, else appends. A reused slot keeps the
// generation releaseSlot moved on, so the new identifier differs from those that named the slot
// before.
AcDbObjectId allocateSlot(AcDbObject* obj, AcDbDatabase* db, Adesk::UInt64 handle) {
  ObjectTable& t = table();
  Adesk::UInt32 index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    t.slots.emplace_back();
    // The size after the append is the new slot's number counted from 1, which leaves 0 free to
    // mean no slot.
    index = static_cast<Adesk::UInt32>(t.slots.size());
  }
  Slot& s = t.slots[index - 1];
  s.obj = obj;
  s.db = db;
  s.handle = handle;
  return AcDbObjectId::fromRaw((static_cast<Adesk::UInt64>(s.gen) << 32) | index);
}

void reserveSlots(size_t more) {
  ObjectTable& t = table();
  size_t reused = std::min(more, t.freeList.size());
  size_t want = t.slots.size() + more - reused;
  // Grows by at least half, so that many small reservations do not each move the table. With 100
  // slots, capacity 100, 10 of them free and 30 more wanted, want is 120 and 150 are reserved.
  if (want > t.slots.capacity()) t.slots.reserve(std::max(want, t.slots.capacity() + t.slots.capacity() / 2));
}

// Releasing a stale identifier does nothing, so a second release of the same one cannot put the
// slot on the free list twice.
void releaseSlot(AcDbObjectId id) {
  Slot* s = lookupSlot(id);
  if (!s) return;
  s->obj = nullptr;
  s->db = nullptr;
  s->handle = 0;
  // A slot whose generation would wrap is retired rather than reused.
  if (++s->gen != 0) table().freeList.push_back(static_cast<Adesk::UInt32>(id.rawValue() & 0xFFFFFFFFu));
}

void trackOpen(AcDbObject* obj) { openSet().insert(obj); }
void untrackOpen(AcDbObject* obj) { openSet().erase(obj); }

int openObjectCount() { return static_cast<int>(openSet().size()); }

std::vector<AcDbObject*> openOutsideDatabases() {
  std::vector<AcDbObject*> out;
  openSet().forEach([&](AcDbObject* o) {
    if (!o->database()) out.push_back(o);
  });
  // The open set has no stable order, so the result is sorted by address.
  std::sort(out.begin(), out.end());
  return out;
}

void closeAllOpen(AcDbDatabase* db) {
  // The objects are gathered first because close takes them out of the open set, which would upset
  // a walk over it.
  std::vector<AcDbObject*> open;
  openSet().forEach([&](AcDbObject* o) {
    if (o->database() == db) open.push_back(o);
  });
  // An open a transaction holds does not end by a close: the bound stops
  // the loop there.
  for (AcDbObject* o : open)
    for (int n = 0; n < (1 << 16) && o->isReadEnabled(); ++n)
      if (o->close() != Acad::eOk) break;
}

std::string openObjectReport() {
  std::string out;
  openSet().forEach([&](AcDbObject* o) {
    ACHAR buf[32];
    o->objectHandle().getIntoAsciiBuffer(buf, 32);
    out += CString(o->isA()->name()).toUtf8() + " handle " + CString(buf).toUtf8() +
           (o->isWriteEnabled() ? " (write)" : " (read)") + (o->database() ? "" : " not in a database") +
           "\n";
  });
  return out;
}

// The filer type matters: under kUndoFiler dwgOutFields also files the extension dictionary's
// identifier, which it leaves out for kCopyFiler. Owner and erased flag are not part of the filed
// fields and are kept beside them.
std::unique_ptr<Snapshot> takeSnapshot(const AcDbObject* obj) {
  auto snap = std::make_unique<Snapshot>();
  snap->id = obj->objectId();
  snap->owner = obj->ownerId();
  snap->erased = obj->isErased();
  snap->data = std::make_unique<MemoryDwgFiler>(AcDb::kUndoFiler, obj->database());
  obj->dwgOutFields(snap->data.get());
  return snap;
}

namespace {
// A count rather than a flag, so that a restore inside another one does not end the outer one
// early.
int gRestoring = 0;
}

// Reads the fields back as if the object were open for write, whatever its real state, then puts
// the writer flag back. While gRestoring is above zero assertWriteEnabled returns early, so the
// restore neither takes a new snapshot nor records a modification of its own.
void restoreSnapshot(AcDbObject* obj, const Snapshot& snap) {
  bool& w = AcDbObject::Access::writer(obj);
  bool wasWriter = w;
  w = true;
  ++gRestoring;
  snap.data->rewind();
  obj->dwgInFields(snap.data.get());
  --gRestoring;
  AcDbObject::Access::setOwnerRaw(obj, snap.owner);
  AcDbObject::Access::setErasedRaw(obj, snap.erased);
  w = wasWriter;
  forgetIntersectGeometry(obj);
  notifyEntityModified(obj);
}

bool isRestoring() { return gRestoring > 0; }

}  // namespace vxhost

namespace vxhost {

// Files the number of items, then for each its group code and a value whose type follows from the
// code. A null chain is filed as the count 0. readChain has to read the same types in the same
// order, so a kind added here must be added there too.
void writeChain(AcDbDwgFiler* filer, const resbuf* chain) {
  Adesk::Int32 n = 0;
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) ++n;
  filer->writeInt32(n);
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    filer->writeInt16(rb->restype);
    switch (vxhost::rbKindOf(rb->restype)) {
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle:
        filer->writeString(rb->resval.rstring);
        break;
      case vxhost::RbKind::kPoint:
        filer->writePoint3d(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
        break;
      case vxhost::RbKind::kReal:
        filer->writeDouble(rb->resval.rreal);
        break;
      case vxhost::RbKind::kShort:
        filer->writeInt16(rb->resval.rint);
        break;
      case vxhost::RbKind::kLong:
        filer->writeInt32(rb->resval.rlong);
        break;
      case vxhost::RbKind::kBinary:
        filer->writeBChunk(rb->resval.rbinary);
        break;
      case vxhost::RbKind::kInt64:
        filer->writeInt64(rb->resval.mnInt64);
        break;
      case vxhost::RbKind::kName:
        // Only the first half of the entity name is filed; it holds the whole identifier, as
        // acdbGetAdsName shows by setting the second half to 0.
        filer->writeSoftPointerId(AcDbObjectId().setFromOldId(rb->resval.rlname[0]));
        break;
      case vxhost::RbKind::kNone:
        break;
    }
  }
}

// The caller owns the chain returned. The loop ends at the first filer error and what was read so
// far is still returned, so callers learn of a failure from filerStatus and not from the result.
resbuf* readChain(AcDbDwgFiler* filer) {
  Adesk::Int32 n = 0;
  if (filer->readInt32(&n) != Acad::eOk) return nullptr;
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    Adesk::Int16 code = 0;
    filer->readInt16(&code);
    resbuf* rb = acutNewRb(code);
    switch (vxhost::rbKindOf(code)) {
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle:
        filer->readString(&rb->resval.rstring);
        break;
      case vxhost::RbKind::kPoint: {
        AcGePoint3d p;
        filer->readPoint3d(&p);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
        break;
      }
      case vxhost::RbKind::kReal:
        filer->readDouble(&rb->resval.rreal);
        break;
      case vxhost::RbKind::kShort:
        filer->readInt16(&rb->resval.rint);
        break;
      case vxhost::RbKind::kLong:
        filer->readInt32(&rb->resval.rlong);
        break;
      case vxhost::RbKind::kBinary:
        filer->readBChunk(&rb->resval.rbinary);
        break;
      case vxhost::RbKind::kInt64:
        filer->readInt64(&rb->resval.mnInt64);
        break;
      case vxhost::RbKind::kName: {
        AcDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        rb->resval.rlname[0] = id.asOldId();
        break;
      }
      case vxhost::RbKind::kNone:
        break;
    }
    *tail = rb;
    // Keeping the address of the last link lets items be appended in order without walking the
    // chain.
    tail = &rb->rbnext;
  }
  return head;
}

}  // namespace vxhost

// ---- AcDbHandle ----

AcDbHandle::AcDbHandle(const ACHAR* hex) {
  if (!hex || !*hex) return;
  Adesk::UInt64 v = 0;
  int digits = 0;
  for (const ACHAR* p = hex; *p; ++p) {
    ACHAR c = *p;
    int d;
    if (c >= L'0' && c <= L'9')
      d = c - L'0';
    else if (c >= L'a' && c <= L'f')
      d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
      d = c - L'A' + 10;
    else
      return;
    // Leading zeros count towards the 16 digits as well. Each early return leaves v_ at 0, the
    // null handle, because v is stored only at the end: "1F" gives 1, then 1 * 16 + 15 = 31.
    if (++digits > 16) return;
    v = (v << 4) | static_cast<Adesk::UInt64>(d);
  }
  v_ = v;
}

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buf, size_t nBufLen) const {
  if (!buf || nBufLen == 0) return false;
  ACHAR tmp[17];
  int n = 0;
  Adesk::UInt64 v = v_;
  // Digits come out lowest first and are reversed below: 0x1A3 fills tmp with 3, A, 1 and is
  // written as "1A3", which needs a buffer of 4. Testing after the first pass makes 0 give one
  // digit.
  do {
    int d = static_cast<int>(v & 0xF);
    tmp[n++] = static_cast<ACHAR>(d < 10 ? L'0' + d : L'A' + d - 10);
    v >>= 4;
  } while (v);
  if (static_cast<size_t>(n) + 1 > nBufLen) {
    buf[0] = 0;
    return false;
  }
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  buf[n] = 0;
  return true;
}

// ---- AcDbObjectId ----

const AcDbObjectId AcDbObjectId::kNull;

// True for an erased object too, since erasing keeps its slot; use isErased to tell them apart.
bool AcDbObjectId::isValid() const { return vxhost::lookupSlot(*this) != nullptr; }

bool AcDbObjectId::isErased() const {
  vxhost::Slot* s = vxhost::lookupSlot(*this);
  return s && s->obj->isErased();
}

AcDbDatabase* AcDbObjectId::database() const {
  vxhost::Slot* s = vxhost::lookupSlot(*this);
  return s ? s->db : nullptr;
}

AcDbHandle AcDbObjectId::handle() const {
  vxhost::Slot* s = vxhost::lookupSlot(*this);
  return s ? AcDbHandle(s->handle) : AcDbHandle();
}

// Asks the object through its slot without opening it, so the open state plays no part.
AcRxClass* AcDbObjectId::objectClass() const {
  vxhost::Slot* s = vxhost::lookupSlot(*this);
  return s ? s->obj->isA() : nullptr;
}

// ---- AcDbObject ----

VXHOST_DEFINE_MEMBERS(AcDbObject, AcRxObject, nullptr, nullptr)

// A new object is open for write by its maker until it is closed.
AcDbObject::AcDbObject() : writer_(true) { vxhost::trackOpen(this); }

AcDbObject::~AcDbObject() {
  assert((db_ == nullptr || vxhost::isDestroying(db_)) && "an object of a database is closed, never deleted");
  // A deleted object must not stay in the open set, which holds plain pointers. For one already
  // closed this does nothing.
  vxhost::untrackOpen(this);
  acutRelRb(xdata_);
  delete static_cast<vxhost::Snapshot*>(cancelSnapshot_);
}

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId) {
  assertWriteEnabled();
  owner_ = ownerId;
  return Acad::eOk;
}

AcDbHandle AcDbObject::objectHandle() const { return id_.handle(); }

Acad::ErrorStatus AcDbObject::getObjectBirthVersion(AcDb::AcDbDwgVersion& ver,
                                                    AcDb::MaintenanceReleaseVersion& maintVer) const {
  ver = birthVer_;
  maintVer = birthMaint_;
  return Acad::eOk;
}

// An object has either one writer or up to 256 readers. Any mode other than kForWrite, kForNotify
// included, is counted as a reader.
Acad::ErrorStatus AcDbObject::Access::open(AcDbObject* obj, AcDb::OpenMode mode) {
  if (mode == AcDb::kForWrite) {
    if (obj->writer_) return Acad::eWasOpenForWrite;
    if (obj->readers_ > 0) return Acad::eWasOpenForRead;
    obj->writer_ = true;
  } else {
    if (obj->writer_) return Acad::eWasOpenForWrite;
    if (obj->readers_ >= 256) return Acad::eAtMaxReaders;
    ++obj->readers_;
  }
  vxhost::trackOpen(obj);
  return Acad::eOk;
}

// Ends a write open for good: without the snapshot the changes can no longer be cancelled, and
// with newObject_ cleared the next write open will take one. close and downgradeOpen both clear
// writer_ before they call this.
void AcDbObject::Access::finishWrite(AcDbObject* obj) {
  delete static_cast<vxhost::Snapshot*>(obj->cancelSnapshot_);
  obj->cancelSnapshot_ = nullptr;
  obj->newObject_ = false;
  obj->subClose();
  vxhost::forgetIntersectGeometry(obj);
  vxhost::notifyEntityModified(obj);
}

// Ends one open, the writer's or one reader's. After closing an object that is in no database the
// pointer is dead, even though eOk is returned.
Acad::ErrorStatus AcDbObject::close() {
  if (!db_) {
    // An object in no database is deleted by its close.
    delete this;
    return Acad::eOk;
  }
  // The open a transaction holds ends with the transaction, not here.
  if (txHolds_ > 0 && (writer_ || readers_ <= txHolds_)) return Acad::eOk;
  if (writer_) {
    writer_ = false;
    // Closed even when memory runs out while the change is made known: the
    // exception goes on, the object is no longer open.
    try {
      Access::finishWrite(this);
    } catch (...) {
      if (readers_ == 0 && txHolds_ == 0) vxhost::untrackOpen(this);
      throw;
    }
  } else if (readers_ > 0) {
    --readers_;
  } else {
    return Acad::eNotOpenForRead;
  }
  if (!writer_ && readers_ == 0 && txHolds_ == 0) vxhost::untrackOpen(this);
  return Acad::eOk;
}

// Ends the write open and takes the object back to the snapshot. There is none when nothing was
// changed through assertWriteEnabled, or when the object is new and has no earlier state.
Acad::ErrorStatus AcDbObject::cancel() {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (!db_) {
    delete this;
    return Acad::eOk;
  }
  auto* snap = static_cast<vxhost::Snapshot*>(cancelSnapshot_);
  if (snap) {
    cancelSnapshot_ = nullptr;
    vxhost::restoreSnapshot(this, *snap);
    delete snap;
  }
  vxCancelOwnChanges();
  writer_ = false;
  newObject_ = false;
  vxhost::forgetIntersectGeometry(this);
  vxhost::notifyEntityModified(this);
  if (readers_ == 0 && txHolds_ == 0) vxhost::untrackOpen(this);
  return Acad::eOk;
}

// Turns the only reader into the writer. A second reader would see the object change under it, so
// readers_ 2 gives eWasOpenForRead. The object is already in the open set and stays there.
Acad::ErrorStatus AcDbObject::upgradeOpen() {
  if (writer_) return Acad::eOk;
  if (readers_ == 0) return Acad::eNotOpenForRead;
  if (readers_ > 1) return Acad::eWasOpenForRead;
  readers_ = 0;
  writer_ = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (!db_) return Acad::eNotInDatabase;
  writer_ = false;
  // The changes are settled here as in a close, so a later cancel cannot take them back. The
  // object then stays open with one reader and is not taken out of the open set.
  Access::finishWrite(this);
  readers_ = 1;
  return Acad::eOk;
}

bool AcDbObject::isReadEnabled() const { return writer_ || readers_ > 0; }
bool AcDbObject::isWriteEnabled() const { return writer_; }

// Call this before each change: the snapshot taken on the first call of a write open must hold the
// old state. Later calls keep that snapshot but still pass through recordModification. Objects in
// no database, and those being restored, record nothing.
void AcDbObject::assertWriteEnabled(bool autoUndo, bool recordModified) {
  assert(writer_ && "object not open for write");
  if (!db_ || vxhost::isRestoring()) return;
  if (autoUndo) {
    if (!cancelSnapshot_ && !newObject_) cancelSnapshot_ = vxhost::takeSnapshot(this).release();
    vxhost::recordModification(this);
  }
  if (recordModified) modified_ = true;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (erasing == erased_) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
  if (erasing && db_) {
    // Only erasing can be refused, not unerasing. The check runs before assertWriteEnabled, so a
    // refused erase leaves no snapshot or undo record behind.
    Acad::ErrorStatus es = vxhost::checkErase(this);
    if (es != Acad::eOk) return es;
  }
  assertWriteEnabled();
  erased_ = erasing;
  return Acad::eOk;
}

namespace {

bool isXDataCode(int code) { return code >= 1000 && code <= 1071; }

// Counts 2 for the group code plus the value, strings by their characters without the terminator.
// A 1001 item "APP" counts 5 and a real 10, together 15 towards the limit in setXData.
size_t itemSize(const resbuf* rb) {
  switch (vxhost::rbKindOf(rb->restype)) {
    case vxhost::RbKind::kString:
    case vxhost::RbKind::kHandle:
      return 2 + (rb->resval.rstring ? std::wcslen(rb->resval.rstring) : 0);
    case vxhost::RbKind::kPoint:
      return 2 + 24;
    case vxhost::RbKind::kReal:
      return 2 + 8;
    case vxhost::RbKind::kShort:
      return 2 + 2;
    case vxhost::RbKind::kLong:
      return 2 + 4;
    case vxhost::RbKind::kBinary:
      return 3 + static_cast<size_t>(rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0);
    default:
      return 2;
  }
}

// Splits extended data into its application groups.
// The items of one application in a chain: its 1001 item and what follows,
// up to the next 1001 (end, not included); start null once dropped.
struct XGroup {
  std::wstring app;
  // Both pointers refer into the chain that was split, which must not be freed while the group is
  // in use.
  const resbuf* start;
  const resbuf* end;
};

// Takes the first item as the start of a group without looking at its code, so the chain has to
// begin with a 1001 item, as setXData makes sure. The chain 1001 A, 1070, 1001 B gives group A
// with two items and B with one.
std::vector<XGroup> splitGroups(const resbuf* chain) {
  std::vector<XGroup> groups;
  while (chain) {
    const resbuf* start = chain;
    chain = chain->rbnext;
    while (chain && chain->restype != AcDb::kDxfRegAppName) chain = chain->rbnext;
    groups.push_back({start->resval.rstring ? start->resval.rstring : L"", start, chain});
  }
  return groups;
}

// Copies of the groups' items in one chain; memory that runs out on the way
// lets go of what was copied.
resbuf* joinGroups(const std::vector<XGroup>& groups) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  try {
    for (const XGroup& g : groups)
      for (const resbuf* rb = g.start; rb != g.end; rb = rb->rbnext) {
        // A copy cut off from its neighbours, so that rbCopyChain copies this one item and not the
        // rest of the chain.
        resbuf one = *rb;
        one.rbnext = nullptr;
        *tail = vxhost::rbCopyChain(&one);
        while (*tail) tail = &(*tail)->rbnext;
      }
  } catch (...) {
    acutRelRb(head);
    throw;
  }
  return head;
}

bool sameApp(const std::wstring& a, const std::wstring& b) {
  return CString(a).CompareNoCase(b.c_str()) == 0;
}

}  // namespace

// Returns a copy that the caller frees: all the data for a null name, else the group of that
// application, found without regard to case. Null means there is no such data.
resbuf* AcDbObject::xData(const ACHAR* regappName) const {
  assertReadEnabled();
  if (!xdata_) return nullptr;
  if (!regappName) return vxhost::rbCopyChain(xdata_);
  for (const resbuf* rb = xdata_; rb; rb = rb->rbnext) {
    if (rb->restype != AcDb::kDxfRegAppName || !rb->resval.rstring) continue;
    if (!sameApp(rb->resval.rstring, regappName)) continue;
    resbuf* head = nullptr;
    resbuf** tail = &head;
    // The test r == rb lets the group's own 1001 item through; the next 1001 item ends the copy.
    for (const resbuf* r = rb; r && (r == rb || r->restype != AcDb::kDxfRegAppName); r = r->rbnext) {
      resbuf one = *r;
      one.rbnext = nullptr;
      *tail = vxhost::rbCopyChain(&one);
      tail = &(*tail)->rbnext;
    }
    return head;
  }
  return nullptr;
}

// Merges by application: a group replaces the one of the same name, and a group that is just its
// 1001 item removes it. Other applications' data is kept. The whole input is checked before
// anything changes, so an invalid chain leaves the old data in place.
Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (!xdata) return Acad::eOk;
  if (xdata->restype != AcDb::kDxfRegAppName) return Acad::eInvalidResBuf;
  int braces = 0;
  for (const resbuf* rb = xdata; rb; rb = rb->rbnext) {
    if (!isXDataCode(rb->restype) || vxhost::rbKindOf(rb->restype) == vxhost::RbKind::kNone)
      return Acad::eInvalidResBuf;
    if (rb->restype == AcDb::kDxfRegAppName) {
      // A new application may not start inside open braces, so the braces balance within each
      // group and not just over the chain.
      if (braces != 0 || !rb->resval.rstring || !*rb->resval.rstring) return Acad::eInvalidResBuf;
      // In a database the application name must already be registered; an object outside one has
      // no table to ask.
      if (db_) {
        AcDbRegAppTable* apps = nullptr;
        if (db_->getRegAppTable(apps, AcDb::kForRead) != Acad::eOk) return Acad::eRegappIdNotFound;
        bool known = apps->has(rb->resval.rstring);
        apps->close();
        if (!known) return Acad::eRegappIdNotFound;
      }
    } else if (rb->restype == AcDb::kDxfXdControlString) {
      const ACHAR* s = rb->resval.rstring ? rb->resval.rstring : L"";
      if (std::wcscmp(s, L"{") == 0)
        ++braces;
      else if (std::wcscmp(s, L"}") == 0 && --braces < 0)
        return Acad::eInvalidResBuf;
      else if (std::wcscmp(s, L"{") != 0 && std::wcscmp(s, L"}") != 0)
        return Acad::eInvalidResBuf;
    }
  }
  if (braces != 0) return Acad::eInvalidResBuf;

  assertWriteEnabled();
  // The groups are worked out on the two chains as they are; the result is
  // copied only once it is known to fit.
  std::vector<XGroup> mine = splitGroups(xdata_);
  std::vector<XGroup> incoming = splitGroups(xdata);
  for (auto& in : incoming) {
    bool removeOnly = in.start->rbnext == in.end;
    bool placed = false;
    for (auto& g : mine) {
      if (!g.start || !sameApp(g.app, in.app)) continue;
      // A null start marks the group as dropped and the loop below skips it. A replacement takes
      // over the same place, so the order of applications does not change.
      g.start = nullptr;
      if (!removeOnly) g = in;
      placed = true;
      break;
    }
    // Added to mine, not to a separate list, so a later group of the same application in this call
    // replaces it instead of making a second one.
    if (!removeOnly && !placed) mine.push_back(in);
  }
  std::vector<XGroup> kept;
  size_t total = 0;
  for (auto& g : mine) {
    if (!g.start) continue;
    kept.push_back(g);
    for (const resbuf* rb = g.start; rb != g.end; rb = rb->rbnext) total += itemSize(rb);
  }
  if (total > 16383) return Acad::eXdataSizeExceeded;  // too much: the old data stays
  // Copied before the old chain is freed, because the kept groups still point into it. If the copy
  // throws, xdata_ is untouched.
  resbuf* joined = joinGroups(kept);
  acutRelRb(xdata_);
  xdata_ = joined;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::xDataTransformBy(const AcGeMatrix3d&) { return Acad::eOk; }

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (!db_) return Acad::eNotInDatabase;
  // An identifier that has gone stale does not count, so a new dictionary can take its place.
  if (!extDict_.isNull() && extDict_.isValid()) return Acad::eAlreadyInDb;
  auto* dict = new AcDbDictionary();
  AcDbObjectId id;
  Acad::ErrorStatus es = db_->addAcDbObject(id, dict);
  if (es != Acad::eOk) {
    // The dictionary did not get into the database, so it is deleted directly; the destructor's
    // assertion allows that only for such objects.
    delete dict;
    return es;
  }
  Access::setOwnerRaw(dict, id_);
  dict->close();
  assertWriteEnabled();
  extDict_ = id;
  return Acad::eOk;
}

// Only an empty dictionary is let go; one with entries is closed again and stays. Having none at
// all counts as success.
Acad::ErrorStatus AcDbObject::releaseExtensionDictionary() {
  if (!writer_) return Acad::eNotOpenForWrite;
  if (extDict_.isNull()) return Acad::eOk;
  AcDbDictionary* dict = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(dict, extDict_, AcDb::kForWrite);
  if (es != Acad::eOk) return es;
  if (dict->numEntries() != 0) {
    dict->close();
    return Acad::eContainerNotEmpty;
  }
  dict->erase(true);
  dict->close();
  assertWriteEnabled();
  extDict_.setNull();
  return Acad::eOk;
}

// The object level files its extended data and, except in copies, its
// extension dictionary.
Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  vxhost::writeChain(filer, xdata_);
  if (filer->filerType() != AcDb::kCopyFiler) filer->writeHardOwnershipId(extDict_);
  return filer->filerStatus();
}

// Reads what dwgOutFields wrote, in the same order. With a copy filer the extension dictionary is
// neither written nor read, so a clone does not claim the original's dictionary as its own.
Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  resbuf* head = vxhost::readChain(filer);
  acutRelRb(xdata_);
  xdata_ = head;
  if (filer->filerType() != AcDb::kCopyFiler) {
    AcDbHardOwnershipId ext;
    filer->readHardOwnershipId(&ext);
    extDict_ = ext;
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  return filer->filerStatus();
}

// Makes an empty object of the same class and passes the fields through memory. The copy is in no
// database and still open for write from its constructor, which is what dwgInFields needs. The
// caller owns it.
AcRxObject* AcDbObject::clone() const {
  AcRxObject* made = isA()->create();
  auto* copy = dynamic_cast<AcDbObject*>(made);
  if (!copy) {
    delete made;
    return nullptr;
  }
  vxhost::MemoryDwgFiler filer(AcDb::kCopyFiler, db_);
  dwgOutFields(&filer);
  filer.rewind();
  if (copy->dwgInFields(&filer) != Acad::eOk) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// ---- opening ----

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  obj = nullptr;
  Acad::ErrorStatus es;
  vxhost::Slot* s = vxhost::lookupSlot(id, &es);
  if (!s) return es;
  AcDbObject* o = s->obj;
  if (o->isErased() && !openErased) return Acad::eWasErased;
  if (mode == AcDb::kForWrite) {
    // Only entities are tested for a locked layer, and only when opened for write; reading is not
    // held back.
    if (auto* ent = AcDbEntity::cast(o)) {
      es = vxhost::checkLayerUnlocked(ent);
      if (es != Acad::eOk) return es;
    }
  }
  es = AcDbObject::Access::open(o, mode);
  if (es == Acad::eOk) obj = o;
  return es;
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  AcDbObject* o = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(o, id, AcDbEntity::desc(), mode, openErased);
  // The cast holds because acdbOpenObject has already checked the class.
  ent = es == Acad::eOk ? static_cast<AcDbEntity*>(o) : nullptr;
  return es;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, const AcRxClass* cls, AcDb::OpenMode mode,
                                 bool openErased) {
  obj = nullptr;
  Acad::ErrorStatus es;
  vxhost::Slot* s = vxhost::lookupSlot(id, &es);
  if (!s) return es;
  // The class is tested before opening, so a mismatch leaves the reader and writer state as it
  // was. A null cls accepts any class.
  if (cls && !s->obj->isKindOf(cls)) return Acad::eNotThatKindOfClass;
  return acdbOpenAcDbObject(obj, id, mode, openErased);
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
  // id is set even when an error is returned, so a stale name still gives its stale identifier.
  id = AcDbObjectId().setFromOldId(name[0]);
  if (id.isNull()) return Acad::eNullObjectId;
  return id.isValid() ? Acad::eOk : Acad::eInvalidObjectId;
}

// Fills in the name whatever the status; a null identifier gives a name of two zeros together with
// eNullObjectId.
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
  name[0] = id.asOldId();
  name[1] = 0;
  if (id.isNull()) return Acad::eNullObjectId;
  return id.isValid() ? Acad::eOk : Acad::eInvalidObjectId;
}
