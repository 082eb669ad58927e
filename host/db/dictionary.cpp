// Dictionaries and xrecords.
#include "db/dictionary.h"

#include <algorithm>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/group.h"

namespace {
// Every key comparison goes through this upper-cased form, so "Walls" and "WALLS" are one key. A
// null key folds like an empty one, which lets lookups take null without a check of their own.
std::wstring fold(const ACHAR* key) {
  CString s(key ? key : L"");
  s.MakeUpper();
  return s.str();
}
}  // namespace

// ---- iterator ----

AcDbDictionaryIterator::AcDbDictionaryIterator(std::vector<Entry> entries) : entries_(std::move(entries)) {}
AcDbDictionaryIterator::~AcDbDictionaryIterator() = default;
bool AcDbDictionaryIterator::done() const { return pos_ >= entries_.size(); }
// The bounds test keeps the position from running past the end, so further calls on a finished
// iterator go on returning false.
bool AcDbDictionaryIterator::next() {
  if (pos_ < entries_.size()) ++pos_;
  return !done();
}
// The text belongs to the iterator's own copy of the entries, so the pointer must not outlive the
// iterator.
const ACHAR* AcDbDictionaryIterator::name() const { return done() ? nullptr : entries_[pos_].key.c_str(); }
AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : entries_[pos_].id; }
// The entries were copied when the iterator was made, so the object may have been erased since;
// the open then fails and reports it. After a success the caller has to close the object.
Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) {
  obj = nullptr;
  if (done()) return Acad::eInvalidIndex;
  return acdbOpenAcDbObject(obj, entries_[pos_].id, mode);
}
// Searches from the start whatever the current position, so it can also go back or revive a
// finished iterator. An identifier that isn't found leaves the position as it was.
bool AcDbDictionaryIterator::setPosition(AcDbObjectId id) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id == id) {
      pos_ = i;
      return true;
    }
  }
  return false;
}

// ---- dictionary ----

struct AcDbDictionary::Impl {
  // Insertion order; lookups go through the folded key.
  std::vector<AcDbDictionaryIterator::Entry> entries;
  // Holds positions in entries, not copies, so any change that shifts entries or alters a key must
  // be followed by reindex().
  std::unordered_map<std::wstring, size_t> byKey;
  // The last number given to an anonymous key. It is filed with the dictionary, so numbering goes
  // on from there after a reload.
  Adesk::UInt64 anonymousCounter = 0;

  void reindex() {
    byKey.clear();
    for (size_t i = 0; i < entries.size(); ++i) byKey[fold(entries[i].key.c_str())] = i;
  }
  // An entry whose object is erased stays in the vector but counts as absent here; code that must
  // see such entries uses byKey directly. The pointer returned goes stale as soon as entries
  // changes.
  const AcDbDictionaryIterator::Entry* find(const ACHAR* key) const {
    auto it = byKey.find(fold(key));
    if (it == byKey.end()) return nullptr;
    const auto& e = entries[it->second];
    if (!e.id.isValid() || e.id.isErased()) return nullptr;
    return &e;
  }
};

VXHOST_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, nullptr, VXHOST_CREATOR(AcDbDictionary))
AcDbDictionary::AcDbDictionary() : impl_(new Impl()) {}
AcDbDictionary::~AcDbDictionary() { delete impl_; }

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObjectId& id) const {
  assertReadEnabled();
  id.setNull();
  const auto* e = impl_->find(key);
  if (!e) return Acad::eKeyNotFound;
  id = e->id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObject*& obj, AcDb::OpenMode mode) const {
  obj = nullptr;
  AcDbObjectId id;
  Acad::ErrorStatus es = getAt(key, id);
  if (es != Acad::eOk) return es;
  return acdbOpenAcDbObject(obj, id, mode);
}

// On success the caller owns the string and frees it with acutDelString; on failure key is null.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, ACHAR*& key) const {
  key = nullptr;
  CString k;
  Acad::ErrorStatus es = nameAt(id, k);
  if (es == Acad::eOk) key = acutNewString(k);
  return es;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, CString& key) const {
  assertReadEnabled();
  for (const auto& e : impl_->entries) {
    if (e.id == id && !id.isErased()) {
      key = e.key.c_str();
      return Acad::eOk;
    }
  }
  return Acad::eKeyNotFound;
}

bool AcDbDictionary::has(const ACHAR* key) const {
  assertReadEnabled();
  return impl_->find(key) != nullptr;
}

bool AcDbDictionary::has(AcDbObjectId id) const {
  assertReadEnabled();
  for (const auto& e : impl_->entries)
    if (e.id == id) return !id.isErased();
  return false;
}

// Counted afresh on each call, because erasing an object doesn't touch its entry: with 5 entries
// of which 2 are erased, this gives 3 while the vector still holds 5.
Adesk::UInt32 AcDbDictionary::numEntries() const {
  assertReadEnabled();
  Adesk::UInt32 n = 0;
  for (const auto& e : impl_->entries)
    if (e.id.isValid() && !e.id.isErased()) ++n;
  return n;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key) {
  AcDbObjectId id;
  return remove(key, id);
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& removedId) {
  removedId.setNull();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  const auto* e = impl_->find(key);
  if (!e) return Acad::eKeyNotFound;
  // Copied out first, since e points into the vector that the call below shrinks.
  removedId = e->id;
  return remove(removedId);
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  auto& v = impl_->entries;
  auto it =
      std::find_if(v.begin(), v.end(), [&](const AcDbDictionaryIterator::Entry& e) { return e.id == id; });
  if (it == v.end()) return Acad::eKeyNotFound;
  // Comes after the checks and before the first change, so a refused call records nothing and the
  // undo state is that from before the removal.
  assertWriteEnabled();
  v.erase(it);
  impl_->reindex();
  // The object stays in the database, owned by nobody.
  if (vxhost::Slot* s = vxhost::lookupSlot(id)) {
    // The owner is changed through the slot without opening the object, so the modification has to
    // be recorded by hand, and before the change.
    vxhost::recordModification(s->obj);
    AcDbObject::Access::setOwnerRaw(s->obj, AcDbObjectId());
  }
  return Acad::eOk;
}

// Unlike remove(), this asks for no write open and leaves the object's owner alone, as the object
// itself is going away. An identifier with no entry changes nothing.
void AcDbDictionary::vxRemoveOwned(AcDbObjectId id) {
  auto& v = impl_->entries;
  v.erase(
      std::remove_if(v.begin(), v.end(), [&](const AcDbDictionaryIterator::Entry& e) { return e.id == id; }),
      v.end());
  impl_->reindex();
}

bool AcDbDictionary::setName(const ACHAR* oldKey, const ACHAR* newKey) {
  if (!isWriteEnabled() || !newKey || !*newKey) return false;
  auto it = impl_->byKey.find(fold(oldKey));
  if (it == impl_->byKey.end()) return false;
  // A name held by another live entry is refused, but one that differs from the old only in case
  // is let through, so "walls" can become "Walls".
  if (impl_->find(newKey) && fold(newKey) != fold(oldKey)) return false;
  assertWriteEnabled();
  impl_->entries[it->second].key = newKey;
  impl_->reindex();
  return true;
}

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* key, AcDbObject* obj, AcDbObjectId& id) {
  id.setNull();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!obj) return Acad::eNullObjectPointer;
  if (!key || !*key) return Acad::eInvalidKey;
  if (!database()) return Acad::eNoDatabase;
  if (obj->database() && obj->database() != database()) return Acad::eWrongDatabase;
  // An object without an owner passes, so one taken out with remove() can be set again here or in
  // another dictionary of the same database.
  if (obj->database() && !obj->ownerId().isNull() && obj->ownerId() != objectId()) return Acad::eAlreadyInDb;
  std::wstring k = key;
  // Only the first character counts: "*" and "*Foo" both get a generated key. With the counter at
  // 0 the first try is "*A1", and numbers in use by live entries are skipped. The caller can learn
  // the key through nameAt().
  bool anonymous = key[0] == L'*';
  if (anonymous) {
    do {
      k = L"*A" + std::to_wstring(++impl_->anonymousCounter);
    } while (impl_->find(k.c_str()));
  }
  assertWriteEnabled();
  // An entry under the same key is replaced, and its object erased.
  auto existing = impl_->byKey.find(fold(k.c_str()));
  // Looked up in byKey rather than with find(), so an entry whose object is already erased is
  // dropped too and can't leave a second entry under the key.
  if (existing != impl_->byKey.end()) {
    AcDbObjectId old = impl_->entries[existing->second].id;
    // Setting an object again under its own key must not erase it; its entry just moves to the
    // end.
    if (old != obj->objectId()) {
      AcDbObject* o = nullptr;
      if (acdbOpenAcDbObject(o, old, AcDb::kForWrite) == Acad::eOk) {
        AcDbObject::Access::setOwnerRaw(o, AcDbObjectId());
        o->erase(true);
        o->close();
      }
    }
    impl_->entries.erase(impl_->entries.begin() + static_cast<long>(existing->second));
    impl_->reindex();
  }
  if (!obj->database()) {
    Acad::ErrorStatus es = database()->addAcDbObject(id, obj);
    if (es != Acad::eOk) return es;
  } else {
    id = obj->objectId();
    vxhost::recordModification(obj);
  }
  AcDbObject::Access::setOwnerRaw(obj, objectId());
  if (anonymous)
    if (auto* group = AcDbGroup::cast(obj)) group->vxSetAnonymous(true);
  impl_->entries.push_back({k, id});
  // Adding at the end shifts no other entry, so one new index is enough: with 3 entries before,
  // the new one is at 3.
  impl_->byKey[fold(k.c_str())] = impl_->entries.size() - 1;
  return Acad::eOk;
}

// Gives a snapshot of the live entries that the caller deletes; later changes to the dictionary
// don't show in it.
AcDbDictionaryIterator* AcDbDictionary::newIterator(AcRx::DictIterType type) const {
  assertReadEnabled();
  std::vector<AcDbDictionaryIterator::Entry> live;
  for (const auto& e : impl_->entries)
    if (e.id.isValid() && !e.id.isErased()) live.push_back(e);
  // Sorting compares folded text, not numbers, so "10" comes before "9". Otherwise insertion order
  // is kept.
  if (type == AcRx::kDictSorted)
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return fold(a.key.c_str()) < fold(b.key.c_str()); });
  return new AcDbDictionaryIterator(std::move(live));
}

Acad::ErrorStatus AcDbDictionary::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeUInt64(impl_->anonymousCounter);
  // The count includes entries of erased objects, since the loop below writes those as well; the
  // two must agree for reading to stay in step.
  filer->writeInt32(static_cast<Adesk::Int32>(impl_->entries.size()));
  for (const auto& e : impl_->entries) {
    filer->writeString(e.key.c_str());
    filer->writeHardOwnershipId(e.id);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readUInt64(&impl_->anonymousCounter);
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  impl_->entries.clear();
  // Stops at the first filer error, so a wrong count can't keep the loop going over a failed
  // filer. A count of zero or less reads no entries.
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    CString key;
    AcDbHardOwnershipId id;
    filer->readString(key);
    filer->readHardOwnershipId(&id);
    impl_->entries.push_back({key.str(), id});
  }
  impl_->reindex();
  return filer->filerStatus();
}

// ---- xrecord ----

VXHOST_DEFINE_MEMBERS(AcDbXrecord, AcDbObject, nullptr, VXHOST_CREATOR(AcDbXrecord))
AcDbXrecord::AcDbXrecord() = default;
AcDbXrecord::~AcDbXrecord() { acutRelRb(data_); }

// The caller gets a copy of its own and frees it with acutRelRb.
Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** head, AcDbDatabase*) const {
  assertReadEnabled();
  if (!head) return Acad::eNullPtr;
  *head = vxhost::rbCopyChain(data_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& head, AcDbDatabase* auxDb) {
  return setFromRbChain(&head, auxDb);
}

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf* head, AcDbDatabase*) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // The whole chain is checked before anything is freed, so a refused one leaves the old data in
  // place.
  for (const resbuf* rb = head; rb; rb = rb->rbnext)
    if (rb->restype == 5 || rb->restype == 100 || rb->restype == 105 || rb->restype < 0)
      return Acad::eInvalidResBuf;
  assertWriteEnabled();
  acutRelRb(data_);
  data_ = vxhost::rbCopyChain(head);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXrecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  vxhost::writeChain(filer, data_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbXrecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  // Reading replaces the data, so the chain held until now is released first.
  acutRelRb(data_);
  data_ = vxhost::readChain(filer);
  return filer->filerStatus();
}

VXHOST_DEFINE_MEMBERS(AcDbPlaceHolder, AcDbObject, L"ACDBPLACEHOLDER", VXHOST_CREATOR(AcDbPlaceHolder))
AcDbPlaceHolder::AcDbPlaceHolder() = default;
AcDbPlaceHolder::~AcDbPlaceHolder() = default;

VXHOST_DEFINE_MEMBERS(AcDbDictionaryWithDefault, AcDbDictionary, L"ACDBDICTIONARYWDFLT",
                      VXHOST_CREATOR(AcDbDictionaryWithDefault))
AcDbDictionaryWithDefault::AcDbDictionaryWithDefault() = default;
AcDbDictionaryWithDefault::~AcDbDictionaryWithDefault() = default;

// The default is kept apart from the entries: setting it adds no entry and makes the dictionary no
// owner of the object.
Acad::ErrorStatus AcDbDictionaryWithDefault::setDefaultId(const AcDbObjectId& id) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  default_ = id;
  return Acad::eOk;
}

AcDbObjectId AcDbDictionaryWithDefault::defaultId() const {
  assertReadEnabled();
  return default_;
}

Acad::ErrorStatus AcDbDictionaryWithDefault::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbDictionary::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  // Written after the entries as a pointer, not as ownership; dwgInFields() must read it at the
  // same place.
  filer->writeHardPointerId(default_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionaryWithDefault::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbDictionary::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  filer->readHardPointerId(&default_);
  return filer->filerStatus();
}
