// Symbol tables, their records and iterators.
#include "db/symtab.h"

#include <algorithm>
#include <cwchar>
#include <unordered_map>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/group.h"

namespace {

// Builds the key of the name index by turning the name to upper case, so "Walls" and "WALLS" share
// the key "WALLS". Each insert and lookup in byName must pass through here, or an entry would be
// missed. A null name gives the key of an empty one.
std::wstring foldKey(const ACHAR* name) {
  CString s(name ? name : L"");
  s.MakeUpper();
  return s.str();
}

// Accepts names of 1 to 255 characters. With allowAnonymous a leading "*" lets the rest through
// unchecked, so "*U12" passes for a block while "A*B" is still refused.
bool validName(const ACHAR* name, bool allowAnonymous) {
  if (!name || !*name) return false;
  size_t n = std::wcslen(name);
  // Tested ahead of the "*" case, so the length limit holds for anonymous names too.
  if (n > 255) return false;
  // Must come before the scan below, which counts "*" among the refused characters.
  if (allowAnonymous && name[0] == L'*') return true;
  for (const ACHAR* p = name; *p; ++p)
    if (std::wcschr(L"<>/\\\":;?*|,=`", *p)) return false;
  // A name cannot start or end with a space.
  return name[0] != L' ' && name[n - 1] != L' ';
}

}  // namespace

// ---- iterators ----

AcDbSymbolTableIterator::AcDbSymbolTableIterator(AcDbObjectIdArray ids, bool atBeginning, bool skipDeleted)
    : ids_(std::move(ids)) {
  // The ids came in by value, so records added to or removed from the table later do not disturb a
  // walk in progress.
  start(atBeginning, skipDeleted);
}
AcDbSymbolTableIterator::~AcDbSymbolTableIterator() = default;

void AcDbSymbolTableIterator::skip(bool forward, bool skipDeleted) {
  while (pos_ >= 0 && pos_ < ids_.length() && skipDeleted && ids_[pos_].isErased()) pos_ += forward ? 1 : -1;
  while (pos_ >= 0 && pos_ < ids_.length() && !ids_[pos_].isValid()) pos_ += forward ? 1 : -1;
}
// atBeginning chooses the starting end and the direction of the first skip. An empty list gives
// position 0 or -1, and done() holds for both.
void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
  pos_ = atBeginning ? 0 : ids_.length() - 1;
  skip(atBeginning, skipDeleted);
}
bool AcDbSymbolTableIterator::done() const { return pos_ < 0 || pos_ >= ids_.length(); }
void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
  // Once past either end the position stays put. A step the other way does not bring it back;
  // start() or seek() does.
  if (done()) return;
  pos_ += forward ? 1 : -1;
  skip(forward, skipDeleted);
}
// Past the end, id is left as the caller passed it.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
  if (done()) return Acad::eInvalidIndex;
  id = ids_[pos_];
  return Acad::eOk;
}
// Opens the record at the current position. On eOk the caller has an open record and must close
// it.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                                     bool openErased) const {
  rec = nullptr;
  if (done()) return Acad::eInvalidIndex;
  return acdbOpenObject(rec, ids_[pos_], mode, openErased);
}
// Moves straight to the given id without skipping, so the position can rest on an erased record. A
// failed seek leaves the position where it was.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) {
  int at = -1;
  if (!ids_.find(id, at)) return Acad::eKeyNotFound;
  pos_ = at;
  return Acad::eOk;
}

// ---- AcDbSymbolTable ----

struct AcDbSymbolTable::Impl {
  // The order in which records were added. Iteration and filing follow this list, not the name
  // index.
  AcDbObjectIdArray ids;
  // Folded name to id. It is a multimap because an erased record keeps its entry while a live one
  // of the same name is added beside it. Whatever changes ids has to change this as well.
  std::unordered_multimap<std::wstring, AcDbObjectId> byName;
};

VXHOST_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject, nullptr, nullptr)
AcDbSymbolTable::AcDbSymbolTable() : impl_(new Impl()) {}
AcDbSymbolTable::~AcDbSymbolTable() { delete impl_; }

const AcDbObjectIdArray& AcDbSymbolTable::recordIds() const { return impl_->ids; }

// Looks through all records filed under the folded name. A live record wins wherever it stands
// among them; an erased one is given only on request and when no live one exists. The id is null
// on any failure.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErasedRecord) const {
  assertReadEnabled();
  id.setNull();
  if (!name) return Acad::eInvalidInput;
  auto range = impl_->byName.equal_range(foldKey(name));
  AcDbObjectId erased;
  for (auto it = range.first; it != range.second; ++it) {
    // An id that is no longer valid is passed over, even when erased records are asked for.
    if (!it->second.isValid()) continue;
    if (!it->second.isErased()) {
      id = it->second;
      return Acad::eOk;
    }
    // Kept as a fallback while the search goes on, since a live record may still follow under the
    // same key.
    erased = it->second;
  }
  if (getErasedRecord && !erased.isNull()) {
    id = erased;
    return Acad::eOk;
  }
  return Acad::eKeyNotFound;
}

// The erased flag goes both to the lookup and to the opening, because an erased record that was
// found must also be allowed to open.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErasedRecord) const {
  rec = nullptr;
  AcDbObjectId id;
  Acad::ErrorStatus es = getAt(name, id, openErasedRecord);
  if (es != Acad::eOk) return es;
  return acdbOpenObject(rec, id, mode, openErasedRecord);
}

// Erased records do not count, so the name of an erased record is free to be used again. A null
// name gives false.
bool AcDbSymbolTable::has(const ACHAR* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

// An erased record can still be in the list, so being listed is not enough.
bool AcDbSymbolTable::has(AcDbObjectId id) const { return impl_->ids.contains(id) && !id.isErased(); }

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec) {
  AcDbObjectId id;
  return add(id, rec);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec) {
  return vxAddChecked(recordId, rec, true);
}

// Does the work of both add() forms. All the tests run before the first change, so a refused
// record leaves the table as it was. On failure the caller still owns the record, as acdbRegApp
// shows by deleting it.
Acad::ErrorStatus AcDbSymbolTable::vxAddChecked(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec,
                                                bool checkName) {
  recordId.setNull();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!rec) return Acad::eNullObjectPointer;
  // recordClass() comes from the typed table. This test is what the static_casts in VX_TABLE_IMPL
  // rely on.
  if (!rec->isKindOf(recordClass())) return Acad::eWrongObjectType;
  if (rec->database()) return Acad::eAlreadyInDb;
  if (!database()) return Acad::eNoDatabase;
  const ACHAR* name = rec->name();
  // Blocks and viewports have names of the drawing's own that start with "*".
  bool starNames = isKindOf(AcDbBlockTable::desc()) || isKindOf(AcDbViewportTable::desc());
  if (checkName && !validName(name, starNames)) return Acad::eInvalidSymbolTableName;
  // Done even when checkName is false. The comparison ignores case, so "walls" is refused while a
  // live "Walls" exists.
  if (has(name)) return Acad::eDuplicateRecordName;
  // Has to come before the first change to the table, so that the earlier state can still be
  // recorded.
  assertWriteEnabled();
  // The id exists only from here on, so the owner, the list and the index are filled in after this
  // has succeeded.
  Acad::ErrorStatus es = database()->addAcDbObject(recordId, rec);
  if (es != Acad::eOk) return es;
  // setName() later finds the table through this owner id; without it a rename would bypass the
  // name index.
  AcDbObject::Access::setOwnerRaw(rec, objectId());
  impl_->ids.append(recordId);
  impl_->byName.emplace(foldKey(name), recordId);
  return Acad::eOk;
}

// Moves the index entry to the new name but leaves the name held in the record alone. setName()
// sets that one after this has returned eOk.
Acad::ErrorStatus AcDbSymbolTable::vxRename(AcDbSymbolTableRecord* rec, const ACHAR* newName) {
  if (!validName(newName, isKindOf(AcDbBlockTable::desc()))) return Acad::eInvalidSymbolTableName;
  AcDbObjectId other;
  // Finding the record itself is no clash, so changing only the case, "walls" to "Walls", is
  // allowed.
  if (getAt(newName, other) == Acad::eOk && other != rec->objectId()) return Acad::eDuplicateRecordName;
  // Searches by id rather than by the old name, because several records can share a key and only
  // this one's entry may go. The cost grows with the size of the table.
  for (auto it = impl_->byName.begin(); it != impl_->byName.end(); ++it) {
    if (it->second == rec->objectId()) {
      impl_->byName.erase(it);
      break;
    }
  }
  impl_->byName.emplace(foldKey(newName), rec->objectId());
  return Acad::eOk;
}

// Drops the id from both the list and the index. The name is not passed in, so the entry is found
// by its id; a record has at most one, hence the break.
void AcDbSymbolTable::vxRemoveOwned(AcDbObjectId id) {
  impl_->ids.remove(id);
  for (auto it = impl_->byName.begin(); it != impl_->byName.end(); ++it) {
    if (it->second == id) {
      impl_->byName.erase(it);
      break;
    }
  }
}

// The caller owns the new iterator and must delete it. It carries its own list of ids.
Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& it, bool atBeginning,
                                               bool skipDeleted) const {
  assertReadEnabled();
  it = new AcDbSymbolTableIterator(impl_->ids, atBeginning, skipDeleted);
  return Acad::eOk;
}

// Writes the count and then the ids. The name index is not written; dwgInFields builds it again
// from the records.
Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeInt32(impl_->ids.length());
  for (const AcDbObjectId& id : impl_->ids) filer->writeHardOwnershipId(id);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  // Both containers are emptied together, so nothing from before the read stays findable by name.
  impl_->ids.removeAll();
  impl_->byName.clear();
  // The status is tested on each pass, so a count larger than the data ends with the first failed
  // read instead of running on to n.
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbHardOwnershipId id;
    filer->readHardOwnershipId(&id);
    impl_->ids.append(id);
    // The name is taken from the record itself, so the record must be in its slot with its name
    // already read. An id whose slot holds no table record stays in the list but gets no entry by
    // name.
    vxhost::Slot* s = vxhost::lookupSlot(id);
    if (auto* rec = s ? dynamic_cast<AcDbSymbolTableRecord*>(s->obj) : nullptr)
      impl_->byName.emplace(foldKey(rec->name()), id);
  }
  return filer->filerStatus();
}

// ---- AcDbSymbolTableRecord ----

VXHOST_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject, nullptr, nullptr)
AcDbSymbolTableRecord::AcDbSymbolTableRecord() = default;
AcDbSymbolTableRecord::~AcDbSymbolTableRecord() = default;

// Hands out a fresh copy, which the caller must free with acutDelString. The two overloads below
// need no such call.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
  assertReadEnabled();
  name = acutNewString(name_.c_str());
  return Acad::eOk;
}
// Points into the record: the pointer holds only until the name changes or the record goes away.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
  assertReadEnabled();
  name = name_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbSymbolTableRecord::getName(CString& name) const {
  assertReadEnabled();
  name = name_.c_str();
  return Acad::eOk;
}
// Same pointer into the record as above, but without the check that the record is open for read,
// so the table code can call it on records found through their slots.
const ACHAR* AcDbSymbolTableRecord::name() const { return name_.c_str(); }

// Outside a database the name is simply stored, and the full check waits until add(). Inside one,
// the owning table has to agree first, so that its index and the record keep the same name.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!name || !*name) return Acad::eInvalidSymbolTableName;
  if (database()) {
    // Reaches the table through its slot rather than by opening it, so a rename does not depend on
    // how the table is open at the moment.
    vxhost::Slot* s = vxhost::lookupSlot(ownerId());
    auto* table = s ? dynamic_cast<AcDbSymbolTable*>(s->obj) : nullptr;
    // For a record that may not be erased, a new name differing only in case still gets through
    // this first test. Layers are left to the test after it.
    if (table) {
      // Names of the records the drawing itself needs stay as they are.
      if (vxhost::checkErase(this) == Acad::eCannotBeErasedByCaller &&
          CString(name_).CompareNoCase(name) != 0 && !isKindOf(AcDbLayerTableRecord::desc()))
        return Acad::eIllegalReplacement;
      if (objectId() == database()->layerTableId() ||
          (isKindOf(AcDbLayerTableRecord::desc()) && name_ == L"0"))
        return Acad::eIllegalReplacement;
      // The table goes first because it can still refuse. If it does, the record keeps its old
      // name and the index is unchanged.
      Acad::ErrorStatus es = table->vxRename(this, name);
      if (es != Acad::eOk) return es;
    }
  }
  assertWriteEnabled();
  name_ = name;
  return Acad::eOk;
}

// Names brought in from an external reference have the form "drawing|layer". The checked add()
// refuses "|", so such a name cannot come in that way.
bool AcDbSymbolTableRecord::isDependent() const { return name_.find(L'|') != std::wstring::npos; }

// The base class fields go first and the name follows. dwgInFields must read in the same order,
// and derived records put their own fields after these.
Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeString(name_.c_str());
  return filer->filerStatus();
}
// Sets the name without telling the table. The index picks it up when the table itself is read.
Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  CString name;
  filer->readString(name);
  name_ = name.str();
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeSubclassMarker(L"AcDbSymbolTableRecord");
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
  if (es != Acad::eOk) return es;
  filer->atSubclassData(L"AcDbSymbolTableRecord");
  return filer->filerStatus();
}

// ---- typed tables ----

#define VX_TABLE_IMPL(TABLE, RECORD)                                                                       \
  VXHOST_DEFINE_MEMBERS(TABLE, AcDbSymbolTable, nullptr, nullptr)                                          \
  TABLE::TABLE() = default;                                                                                \
  AcRxClass* TABLE::recordClass() const { return RECORD::desc(); }                                         \
  Acad::ErrorStatus TABLE::getAt(const ACHAR* name, RECORD*& rec, AcDb::OpenMode mode,                     \
                                 bool openErasedRecord) const {                                            \
    AcDbSymbolTableRecord* r = nullptr;                                                                    \
    Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, r, mode, openErasedRecord);                        \
    rec = static_cast<RECORD*>(r);                                                                         \
    return es;                                                                                             \
  }                                                                                                        \
  Acad::ErrorStatus TABLE::newIterator(TABLE##Iterator*& it, bool atBeginning, bool skipDeleted) const {   \
    assertReadEnabled();                                                                                   \
    it = new TABLE##Iterator(recordIds(), atBeginning, skipDeleted);                                       \
    return Acad::eOk;                                                                                      \
  }                                                                                                        \
  Acad::ErrorStatus TABLE##Iterator::getRecord(RECORD*& rec, AcDb::OpenMode mode, bool openErased) const { \
    AcDbSymbolTableRecord* r = nullptr;                                                                    \
    Acad::ErrorStatus es = AcDbSymbolTableIterator::getRecord(r, mode, openErased);                        \
    rec = static_cast<RECORD*>(r);                                                                         \
    return es;                                                                                             \
  }

// Each line gives one table its constructor, its recordClass() and typed forms of getAt,
// newIterator and the iterator's getRecord. The typed forms call the general ones and cast the
// result; a null record stays null through the cast, so a failed call hands back null. A new table
// type needs its line here.
VX_TABLE_IMPL(AcDbBlockTable, AcDbBlockTableRecord)
VX_TABLE_IMPL(AcDbLayerTable, AcDbLayerTableRecord)
VX_TABLE_IMPL(AcDbLinetypeTable, AcDbLinetypeTableRecord)
VX_TABLE_IMPL(AcDbTextStyleTable, AcDbTextStyleTableRecord)
VX_TABLE_IMPL(AcDbUCSTable, AcDbUCSTableRecord)
VX_TABLE_IMPL(AcDbViewTable, AcDbViewTableRecord)
VX_TABLE_IMPL(AcDbViewportTable, AcDbViewportTableRecord)
VX_TABLE_IMPL(AcDbDimStyleTable, AcDbDimStyleTableRecord)
VX_TABLE_IMPL(AcDbRegAppTable, AcDbRegAppTableRecord)

// ---- AcDbBlockTableRecord ----

struct AcDbBlockTableRecord::Impl {
  // Ids in the order of appending; vxCancelOwnChanges depends on new ones going to the end.
  AcDbObjectIdArray entities;
  AcGePoint3d origin;
  std::wstring comments;
  // The length of the entity list before the first append of this open,
  // when that append came before any full copy for cancel(); -1 otherwise.
  // Appending then costs no copy of the list, however long it is.
  int appendBase = -1;
};

VXHOST_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbBlockTableRecord))
AcDbBlockTableRecord::AcDbBlockTableRecord() : impl_(new Impl()) {}
AcDbBlockTableRecord::~AcDbBlockTableRecord() { delete impl_; }

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
  AcDbObjectId id;
  return appendAcDbEntity(id, entity);
}

// Checks first, then prepares for a cancel, then enters the entity in the database and last in the
// list. A refusal by any of the checks leaves the block untouched.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
  id.setNull();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!entity) return Acad::eNullEntityPointer;
  if (entity->database()) return Acad::eAlreadyInDb;
  if (!database()) return Acad::eNotInDatabase;
  // A block reference that would make this block contain itself is refused.
  Acad::ErrorStatus check = entity->vxCheckAppend(objectId());
  if (check != Acad::eOk) return check;
  // With a full copy already taken, cancel can restore from that and the ordinary write notice
  // will do. Otherwise only the list's length is remembered.
  if (vxHasCancelCopy()) {
    assertWriteEnabled();
  } else {
    // Set by the first append alone. With 1000 entities and three appends it stays at 1000, and a
    // cancel cuts the list from 1003 back to 1000.
    if (impl_->appendBase < 0) impl_->appendBase = impl_->entities.length();
    // The first argument turns off the automatic undo recording, so the change is reported by the
    // call that follows instead.
    assertWriteEnabled(false, true);
    vxhost::recordModification(this);
  }
  Acad::ErrorStatus es = database()->addAcDbObject(id, entity);
  if (es != Acad::eOk) return es;
  // The owner is set before the defaults are applied and before the notice goes out, so both see
  // an entity that already belongs to this block.
  AcDbObject::Access::setOwnerRaw(entity, objectId());
  entity->vxApplyDefaultsForAppend(database());
  // Reached only when the database has taken the entity, so a failed add leaves no id behind in
  // the list.
  impl_->entities.append(id);
  vxhost::notifyEntityModified(entity);
  return Acad::eOk;
}

// Takes the id out of the list and does nothing to the entity itself.
void AcDbBlockTableRecord::vxRemoveEntity(AcDbObjectId id) { impl_->entities.remove(id); }

// Closing makes the appends final. A base left standing would let a cancel in a later open cut off
// entities that this one kept.
void AcDbBlockTableRecord::subClose() {
  impl_->appendBase = -1;
  AcDbSymbolTableRecord::subClose();
}

// Undoes the cheap appends by shortening the list: with a base of 10 and 13 entities, the last
// three ids go. A base of -1 means there is nothing to cut.
void AcDbBlockTableRecord::vxCancelOwnChanges() {
  // A full copy taken after the appends holds them at the end.
  if (impl_->appendBase >= 0 && impl_->appendBase < impl_->entities.length())
    impl_->entities.setLogicalLength(impl_->appendBase);
  impl_->appendBase = -1;
}
// Adds the id alone. The checks, the owner, the notice and the base for cancel that
// appendAcDbEntity sees to are not handled here.
void AcDbBlockTableRecord::vxInsertEntity(AcDbObjectId id) { impl_->entities.append(id); }

// The iterator gets its own list, so entities can be appended during a walk and will not turn up
// in it. The caller deletes the iterator.
Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const {
  assertReadEnabled();
  it = new AcDbBlockTableRecordIterator(impl_->entities, atBeginning, skipDeleted);
  return Acad::eOk;
}

// A reference to the live list, not a copy: appending or removing an entity while looping over it
// changes the list under the loop.
const AcDbObjectIdArray& AcDbBlockTableRecord::entityIds() const { return impl_->entities; }

AcGePoint3d AcDbBlockTableRecord::origin() const { return impl_->origin; }
Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& p) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  impl_->origin = p;
  return Acad::eOk;
}
// The text is a fresh copy for the caller to free with acutDelString.
Acad::ErrorStatus AcDbBlockTableRecord::comments(ACHAR*& text) const {
  assertReadEnabled();
  text = acutNewString(impl_->comments.c_str());
  return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockTableRecord::setComments(const ACHAR* text) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  // A null text clears the comments. Assigning a null pointer to a std::wstring directly is not
  // allowed.
  impl_->comments = text ? text : L"";
  return Acad::eOk;
}
// Layout blocks start with "*" as well and are ruled out: "*U3" is anonymous, "*Model_Space" is
// not.
bool AcDbBlockTableRecord::isAnonymous() const {
  const ACHAR* n = name();
  return n[0] == L'*' && !isLayout();
}
namespace {
// Whether s starts with the ASCII text ascii, letters in either case (no
// other letter folds to an ASCII one); whole: and ends there.
bool startsNoCase(const ACHAR* s, const ACHAR* ascii, bool whole) {
  // Adds 32 to A to Z only, so "M" (77) becomes "m" (109) and all else is compared as it stands.
  auto fold = [](ACHAR c) { return c >= L'A' && c <= L'Z' ? static_cast<ACHAR>(c + 32) : c; };
  // If s is the shorter one, its closing zero differs from the next letter of ascii and the loop
  // returns, so nothing past the end of s is read.
  for (; *ascii; ++s, ++ascii)
    if (fold(*s) != fold(*ascii)) return false;
  return !whole || *s == 0;
}
}  // namespace

// (Asked each time an entity of a block ends a write open: no copies.)
bool AcDbBlockTableRecord::isLayout() const {
  const ACHAR* n = name();
  // Model space must match in full, while paper space matches as a prefix because further ones
  // carry a number, as in "*Paper_Space0".
  return startsNoCase(n, ACDB_MODEL_SPACE, true) || startsNoCase(n, ACDB_PAPER_SPACE, false);
}
// Reads the class from the id, so no entity has to be opened. The class name must match exactly; a
// class derived from the attribute definition does not count.
bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
  for (const AcDbObjectId& id : impl_->entities) {
    AcRxClass* cls = id.objectClass();
    if (cls && !id.isErased() && CString(cls->name()) == L"AcDbAttributeDefinition") return true;
  }
  return false;
}

// Finds the sort table under the block's extension dictionary. With createIfNecessary it makes
// whichever of the two is absent; without it, either one being absent gives eKeyNotFound. The
// table comes back open in the given mode and the caller closes it.
Acad::ErrorStatus AcDbBlockTableRecord::getSortentsTable(AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                                         bool createIfNecessary) {
  table = nullptr;
  if (!database()) return Acad::eNotInDatabase;
  AcDbObjectId ext = extensionDictionary();
  if (ext.isNull() || !ext.isValid() || ext.isErased()) {
    if (!createIfNecessary) return Acad::eKeyNotFound;
    // Giving the block a dictionary changes the block, so it must be open for write. When the
    // dictionary already exists this is not asked.
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    Acad::ErrorStatus es = createExtensionDictionary();
    if (es != Acad::eOk) return es;
    // Read again, since the id fetched above dates from before the dictionary existed.
    ext = extensionDictionary();
  }
  AcDbDictionary* dict = nullptr;
  // Whether an entry is missing is known only after opening, so the dictionary is opened for write
  // whenever one may have to be added.
  Acad::ErrorStatus es = acdbOpenObject(dict, ext, createIfNecessary ? AcDb::kForWrite : AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbObjectId tid;
  if (dict->getAt(L"ACAD_SORTENTS", tid) != Acad::eOk) {
    if (!createIfNecessary) {
      dict->close();
      return Acad::eKeyNotFound;
    }
    auto* made = new AcDbSortentsTable();
    // Ties the table to this block before it goes into the dictionary.
    made->setBlockId(objectId());
    es = dict->setAt(L"ACAD_SORTENTS", made, tid);
    if (es != Acad::eOk) {
      // The dictionary did not take the object, so it still belongs to this method.
      delete made;
      dict->close();
      return es;
    }
    // Still open from being created. It has to be closed before the last line can open it in the
    // mode the caller wants.
    made->close();
  }
  dict->close();
  return acdbOpenObject(table, tid, mode);
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writePoint3d(impl_->origin);
  filer->writeString(impl_->comments.c_str());
  // The copy filer gets the origin and comments but no entity list. dwgInFields has the same test,
  // and the two must stay alike or reading would look for a count that was not written.
  if (filer->filerType() != AcDb::kCopyFiler) {
    filer->writeInt32(impl_->entities.length());
    for (const AcDbObjectId& id : impl_->entities) filer->writeHardOwnershipId(id);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readPoint3d(&impl_->origin);
  CString c;
  filer->readString(c);
  impl_->comments = c.str();
  // With the copy filer the entity list stays exactly as it is in this record.
  if (filer->filerType() != AcDb::kCopyFiler) {
    Adesk::Int32 n = 0;
    filer->readInt32(&n);
    impl_->entities.removeAll();
    // Stops at the first bad status, so a count that exceeds the data does not keep the loop
    // going.
    for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      AcDbHardOwnershipId id;
      filer->readHardOwnershipId(&id);
      impl_->entities.append(id);
    }
  }
  return filer->filerStatus();
}

// ---- block iterator ----

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(AcDbObjectIdArray ids, bool atBeginning,
                                                           bool skipDeleted)
    : ids_(std::move(ids)) {
  start(atBeginning, skipDeleted);
}
AcDbBlockTableRecordIterator::~AcDbBlockTableRecordIterator() = default;
// Tests both conditions for each id, so a mixed run of invalid and erased ids is passed in one go.
// Invalid ids are skipped even when skipDeleted is false.
void AcDbBlockTableRecordIterator::skip(bool forward, bool skipDeleted) {
  while (pos_ >= 0 && pos_ < ids_.length() &&
         (!ids_[pos_].isValid() || (skipDeleted && ids_[pos_].isErased())))
    pos_ += forward ? 1 : -1;
}
// Starts at the first or the last entity and skips inwards. An empty block is done at once from
// either end.
void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
  pos_ = atBeginning ? 0 : ids_.length() - 1;
  skip(atBeginning, skipDeleted);
}
bool AcDbBlockTableRecordIterator::done() const { return pos_ < 0 || pos_ >= ids_.length(); }
void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
  // Keeps the position from drifting further out when step() is called after the end.
  if (done()) return;
  pos_ += forward ? 1 : -1;
  skip(forward, skipDeleted);
}
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
  if (done()) return Acad::eInvalidIndex;
  id = ids_[pos_];
  return Acad::eOk;
}
// On eOk the entity is open and the caller must close it. On a position past the end, ent is null.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& ent, AcDb::OpenMode mode,
                                                          bool openErased) const {
  ent = nullptr;
  if (done()) return Acad::eInvalidIndex;
  return acdbOpenAcDbEntity(ent, ids_[pos_], mode, openErased);
}
// Goes to the id even if it is erased, and stays where it was when the id is not in the block.
Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) {
  int at = -1;
  if (!ids_.find(id, at)) return Acad::eKeyNotFound;
  pos_ = at;
  return Acad::eOk;
}

// ---- other records ----

#define VX_SET(FIELD, VALUE) \
  assertWriteEnabled();      \
  FIELD = VALUE;

VXHOST_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbLayerTableRecord))
AcDbLayerTableRecord::AcDbLayerTableRecord() { color_.setColorIndex(7); }
// VX_SET brings its own semicolons, so its uses have none. It expands to two statements, the write
// check and the assignment, and so must not be the lone body of an if without braces.
void AcDbLayerTableRecord::setIsOff(bool off){
    // The test for the current layer in setIsFrozen applies only when freezing. It comes before
    // the write notice, so a refused call records no change.
    VX_SET(off_, off)} Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  // The current layer cannot be frozen.
  if (frozen && database() && database()->clayer() == objectId()) return Acad::eInvalidLayer;
  VX_SET(frozen_, frozen)
  return Acad::eOk;
}
void AcDbLayerTableRecord::setIsLocked(bool locked){
    VX_SET(locked_, locked)} Acad::ErrorStatus AcDbLayerTableRecord::setIsHidden(bool hidden) {
  VX_SET(hidden_, hidden)
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
  VX_SET(plottable_, plottable)
  return Acad::eOk;
}
// A layer has a colour of its own: by layer, by block and no colour leave
// the one it has.
void AcDbLayerTableRecord::setColor(const AcCmColor& color) {
  if (color.isByLayer() || color.isByBlock() || color.isNone()) return;
  VX_SET(color_, color)
}
void AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id){
    VX_SET(linetype_, id)} Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight) {
  VX_SET(weight_, weight)
  return Acad::eOk;
}
// Field order is the format here: a field added or moved must be added or moved in dwgInFields
// too. The colour goes out as one 32-bit value and the line weight as an Int32.
Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeBool(off_);
  filer->writeBool(frozen_);
  filer->writeBool(locked_);
  filer->writeBool(hidden_);
  filer->writeBool(plottable_);
  filer->writeUInt32(color_.color());
  filer->writeHardPointerId(linetype_);
  filer->writeInt32(weight_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readBool(&off_);
  filer->readBool(&frozen_);
  filer->readBool(&locked_);
  filer->readBool(&hidden_);
  filer->readBool(&plottable_);
  // The colour, linetype and line weight are read into locals because the members have other types
  // than the filer reads.
  Adesk::UInt32 c = 0;
  filer->readUInt32(&c);
  color_.setColor(c);
  AcDbHardPointerId lt;
  filer->readHardPointerId(&lt);
  linetype_ = lt;
  Adesk::Int32 w = 0;
  filer->readInt32(&w);
  weight_ = static_cast<AcDb::LineWeight>(w);
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbLinetypeTableRecord))
AcDbLinetypeTableRecord::AcDbLinetypeTableRecord() = default;
// Points into the record, unlike the block record's comments(), so the caller must not free it.
Acad::ErrorStatus AcDbLinetypeTableRecord::comments(const ACHAR*& text) const {
  text = comments_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* text) {
  VX_SET(comments_, std::wstring(text ? text : L""))
  return Acad::eOk;
}
// Stored as given. It is not worked out from the dashes, and changing a dash does not change it.
void AcDbLinetypeTableRecord::setPatternLength(double length) { VX_SET(patternLength_, length) }
// Growing from 2 to 4 dashes keeps the first two and adds two of length 0.0; shrinking drops the
// last ones. A negative count is taken as 0.
void AcDbLinetypeTableRecord::setNumDashes(int count) {
  assertWriteEnabled();
  dashes_.resize(static_cast<size_t>(std::max(count, 0)), 0.0);
}
// An index out of range gives 0.0, which is also a legal length, that of a dot. Compare with
// numDashes() to tell them apart.
double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
  return (index >= 0 && index < numDashes()) ? dashes_[static_cast<size_t>(index)] : 0.0;
}
// Does not extend the list: an index out of range is ignored without any error, so setNumDashes()
// has to be called first.
void AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  if (index < 0 || index >= numDashes()) return;
  assertWriteEnabled();
  dashes_[static_cast<size_t>(index)] = length;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeString(comments_.c_str());
  filer->writeDouble(patternLength_);
  filer->writeInt32(static_cast<Adesk::Int32>(dashes_.size()));
  for (double d : dashes_) filer->writeDouble(d);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  CString c;
  filer->readString(c);
  comments_ = c.str();
  filer->readDouble(&patternLength_);
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  // Cleared before the loop, because the loop appends and would otherwise add to dashes already
  // held.
  dashes_.clear();
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    double d = 0;
    filer->readDouble(&d);
    dashes_.push_back(d);
  }
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbTextStyleTableRecord))
AcDbTextStyleTableRecord::AcDbTextStyleTableRecord() = default;
Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
  // Written as a negated test so that NaN is refused along with negative sizes. Zero is allowed
  // and means the style has no fixed height.
  if (!(size >= 0.0)) return Acad::eInvalidInput;
  VX_SET(textSize_, size)
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
  // Zero is refused here, unlike the text size, and NaN fails the test as well.
  if (!(scale > 0.0)) return Acad::eInvalidInput;
  VX_SET(xScale_, scale)
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
  VX_SET(oblique_, angle)
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size) {
  VX_SET(priorSize_, size)
  return Acad::eOk;
}
// The pointer is into the record and lasts until the file name is set again.
Acad::ErrorStatus AcDbTextStyleTableRecord::fileName(const ACHAR*& name) const {
  name = file_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name) {
  // A null name is stored as an empty string, so fileName() still hands out a usable pointer.
  VX_SET(file_, std::wstring(name ? name : L""))
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::bigFontFileName(const ACHAR*& name) const {
  name = bigFont_.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const ACHAR* name) {
  VX_SET(bigFont_, std::wstring(name ? name : L""))
  return Acad::eOk;
}
void AcDbTextStyleTableRecord::setIsVertical(bool vertical) { VX_SET(vertical_, vertical) }
void AcDbTextStyleTableRecord::setFlagBits(Adesk::UInt8 flags){
    VX_SET(flags_,
           flags)} Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeDouble(textSize_);
  filer->writeDouble(xScale_);
  filer->writeDouble(oblique_);
  filer->writeDouble(priorSize_);
  filer->writeString(file_.c_str());
  filer->writeString(bigFont_.c_str());
  filer->writeBool(vertical_);
  filer->writeUInt8(flags_);
  return filer->filerStatus();
}
// Mirrors dwgOutFields field by field. The two font names are both strings, so swapping their
// reads would go unnoticed by the filer.
Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readDouble(&textSize_);
  filer->readDouble(&xScale_);
  filer->readDouble(&oblique_);
  filer->readDouble(&priorSize_);
  CString f, b;
  filer->readString(f);
  filer->readString(b);
  file_ = f.str();
  bigFont_ = b.str();
  filer->readBool(&vertical_);
  filer->readUInt8(&flags_);
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbUCSTableRecord, AcDbSymbolTableRecord, nullptr, VXHOST_CREATOR(AcDbUCSTableRecord))
AcDbUCSTableRecord::AcDbUCSTableRecord() = default;
void AcDbUCSTableRecord::setOrigin(const AcGePoint3d& p) { VX_SET(origin_, p) }
// The axes are kept as given, with no scaling to unit length and no test that they are at right
// angles; that is up to the caller.
void AcDbUCSTableRecord::setXAxis(const AcGeVector3d& v) { VX_SET(xAxis_, v) }
void AcDbUCSTableRecord::setYAxis(const AcGeVector3d& v){
    VX_SET(yAxis_, v)} Acad::ErrorStatus AcDbUCSTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writePoint3d(origin_);
  filer->writeVector3d(xAxis_);
  filer->writeVector3d(yAxis_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbUCSTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readPoint3d(&origin_);
  filer->readVector3d(&xAxis_);
  filer->readVector3d(&yAxis_);
  return filer->filerStatus();
}

// Common base of the view and viewport records. It is registered without a creator, unlike those
// two.
VXHOST_DEFINE_MEMBERS(AcDbAbstractViewTableRecord, AcDbSymbolTableRecord, nullptr, nullptr)
void AcDbAbstractViewTableRecord::setCenterPoint(const AcGePoint2d& p) { VX_SET(center_, p) }
void AcDbAbstractViewTableRecord::setHeight(double h) { VX_SET(height_, h) }
void AcDbAbstractViewTableRecord::setWidth(double w) { VX_SET(width_, w) }
void AcDbAbstractViewTableRecord::setTarget(const AcGePoint3d& p) { VX_SET(target_, p) }
void AcDbAbstractViewTableRecord::setViewDirection(const AcGeVector3d& v) { VX_SET(dir_, v) }
void AcDbAbstractViewTableRecord::setViewTwist(double a) { VX_SET(twist_, a) }
void AcDbAbstractViewTableRecord::setLensLength(double l) { VX_SET(lens_, l) }
// The distance and its switch are separate fields: setting a clip distance does not turn clipping
// on, and turning it off keeps the distance.
void AcDbAbstractViewTableRecord::setFrontClipDistance(double d) { VX_SET(front_, d) }
void AcDbAbstractViewTableRecord::setBackClipDistance(double d) { VX_SET(back_, d) }
void AcDbAbstractViewTableRecord::setPerspectiveEnabled(bool on) { VX_SET(perspective_, on) }
void AcDbAbstractViewTableRecord::setFrontClipEnabled(bool on) { VX_SET(frontOn_, on) }
void AcDbAbstractViewTableRecord::setBackClipEnabled(bool on) { VX_SET(backOn_, on) }
void AcDbAbstractViewTableRecord::setFrontClipAtEye(bool on){
    VX_SET(frontAtEye_,
           on)} Acad::ErrorStatus AcDbAbstractViewTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  // Name first, then the view. AcDbViewTableRecord adds its own field after all of these, so a
  // change here shifts its data too.
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writePoint2d(center_);
  filer->writeDouble(height_);
  filer->writeDouble(width_);
  filer->writePoint3d(target_);
  filer->writeVector3d(dir_);
  filer->writeDouble(twist_);
  filer->writeDouble(lens_);
  filer->writeDouble(front_);
  filer->writeDouble(back_);
  filer->writeBool(perspective_);
  filer->writeBool(frontOn_);
  filer->writeBool(backOn_);
  filer->writeBool(frontAtEye_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAbstractViewTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readPoint2d(&center_);
  filer->readDouble(&height_);
  filer->readDouble(&width_);
  filer->readPoint3d(&target_);
  filer->readVector3d(&dir_);
  filer->readDouble(&twist_);
  filer->readDouble(&lens_);
  filer->readDouble(&front_);
  filer->readDouble(&back_);
  filer->readBool(&perspective_);
  filer->readBool(&frontOn_);
  filer->readBool(&backOn_);
  filer->readBool(&frontAtEye_);
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbViewTableRecord, AcDbAbstractViewTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbViewTableRecord))
AcDbViewTableRecord::AcDbViewTableRecord() = default;
void AcDbViewTableRecord::setIsPaperspaceView(bool paper){
    VX_SET(paper_, paper)} Acad::ErrorStatus AcDbViewTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbAbstractViewTableRecord::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeBool(paper_);
  return filer->filerStatus();
}
// The paper space flag comes last, after the whole abstract view, as dwgOutFields writes it.
Acad::ErrorStatus AcDbViewTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbAbstractViewTableRecord::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readBool(&paper_);
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbViewportTableRecord, AcDbAbstractViewTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbViewportTableRecord))
AcDbViewportTableRecord::AcDbViewportTableRecord() = default;
VXHOST_DEFINE_MEMBERS(AcDbDimStyleTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbDimStyleTableRecord))
AcDbDimStyleTableRecord::AcDbDimStyleTableRecord() = default;
VXHOST_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, nullptr,
                      VXHOST_CREATOR(AcDbRegAppTableRecord))
AcDbRegAppTableRecord::AcDbRegAppTableRecord() = default;

// Registers an application name in the working database. A name already there counts as success,
// so it can be called again for the same name.
int acdbRegApp(const ACHAR* appName) {
  if (!appName || !*appName) return RTERROR;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbRegAppTable* table = nullptr;
  if (!db || db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return RTERROR;
  // The table is first opened for read only, so a name already registered needs no write access.
  if (table->has(appName)) {
    table->close();
    return RTNORM;
  }
  if (table->upgradeOpen() != Acad::eOk) {
    table->close();
    return RTERROR;
  }
  auto* rec = new AcDbRegAppTableRecord();
  // A record outside a database takes any name that is not empty. The full check happens in add(),
  // so "A|B" is turned down there and ends in RTERROR.
  rec->setName(appName);
  Acad::ErrorStatus es = table->add(rec);
  // Closed before the result is looked at, so that both outcomes leave the table closed.
  table->close();
  if (es != Acad::eOk) {
    // The table did not take the record, so it is still owned here.
    delete rec;
    return RTERROR;
  }
  // The database owns the record now, so it is closed and not deleted.
  rec->close();
  return RTNORM;
}
