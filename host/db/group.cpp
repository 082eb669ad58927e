// Groups and draw-order tables.
#include "db/group.h"

#include <algorithm>
#include <unordered_set>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/symtab.h"

// Keeps named lists of entities and, for one block, the order its entities are drawn in, and files
// both through AcDbDwgFiler. A group holds plain object ids in members_; an erased entity keeps
// its place there and is passed over by the queries that count or list entities. The draw-order
// table stores an order that may be stale or partial, so its edits start from fullOrder, which
// merges it with the block's present content, and then store the complete result. Edits test for
// write access and check their input first, and call assertWriteEnabled just before changing a
// field, so a refused call changes nothing.
VXHOST_DEFINE_MEMBERS(AcDbGroup, AcDbObject, nullptr, VXHOST_CREATOR(AcDbGroup))

AcDbGroup::AcDbGroup(const ACHAR* description, bool selectable)
    : description_(description ? description : L""), selectable_(selectable) {}
AcDbGroup::~AcDbGroup() = default;

// Looks the name up in the owner, since the group itself does not store it. An owner that cannot
// be opened as a dictionary gives an empty name and still eOk.
Acad::ErrorStatus AcDbGroup::getName(ACHAR*& name) const {
  assertReadEnabled();
  name = nullptr;
  AcDbDictionary* dict = nullptr;
  if (acdbOpenObject(dict, ownerId(), AcDb::kForRead) != Acad::eOk) {
    name = acutNewString(L"");
    return Acad::eOk;
  }
  CString key;
  // The result is not tested: when the dictionary has no entry for this id, key stays empty and an
  // empty string is returned.
  dict->nameAt(objectId(), key);
  // The dictionary was opened for read above and has to be closed again before leaving, or it
  // would stay open for later users.
  dict->close();
  name = acutNewString(key);
  return Acad::eOk;
}

const ACHAR* AcDbGroup::description() const { return description_.c_str(); }

// A null text is taken as an empty description.
Acad::ErrorStatus AcDbGroup::setDescription(const ACHAR* text) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  description_ = text ? text : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  selectable_ = selectable;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setAnonymous() {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  anonymous_ = true;
  return Acad::eOk;
}

// The one place where ids enter the group by editing: append and prepend come through here, so the
// member rules are tested once. An index equal to the member count is allowed and means the end.
Acad::ErrorStatus AcDbGroup::insertAt(Adesk::UInt32 index, AcDbObjectId id) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (id.isNull()) return Acad::eNullObjectId;
  vxhost::Slot* s = vxhost::lookupSlot(id);
  // An id without a slot has no object to look at, so this test must come before the cast below,
  // which reads s->obj.
  if (!s || s->obj->isErased()) return Acad::eInvalidInput;
  if (!AcDbEntity::cast(s->obj)) return Acad::eNotAnEntity;
  // A group that is in no database yet accepts entities of any database.
  if (database() && s->db != database()) return Acad::eWrongDatabase;
  if (std::find(members_.begin(), members_.end(), id) != members_.end()) return Acad::eDuplicateKey;
  if (index > members_.size()) return Acad::eInvalidIndex;
  assertWriteEnabled();
  // With members A, B, C, index 1 puts the new id between A and B; index 3 puts it after C.
  members_.insert(members_.begin() + index, id);
  return Acad::eOk;
}

// The index is the raw size of members_, erased members included, so the new id goes behind those
// too.
Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
  return insertAt(static_cast<Adesk::UInt32>(members_.size()), id);
}

// Stops at the first id that is refused and returns its error; the ids before it have been added
// and stay in the group.
Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
  for (const AcDbObjectId& id : ids) {
    Acad::ErrorStatus es = append(id);
    if (es != Acad::eOk) return es;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::prepend(AcDbObjectId id) { return insertAt(0, id); }

// Searches the raw list, so the id of an erased entity can still be taken out.
Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  auto it = std::find(members_.begin(), members_.end(), id);
  if (it == members_.end()) return Acad::eNotInGroup;
  assertWriteEnabled();
  members_.erase(it);
  return Acad::eOk;
}

// The index counts places in members_, as getIndex gives them, not places in the list from
// allEntityIds, which leaves erased entities out.
Acad::ErrorStatus AcDbGroup::removeAt(Adesk::UInt32 index) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (index >= members_.size()) return Acad::eInvalidIndex;
  assertWriteEnabled();
  members_.erase(members_.begin() + index);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::clear() {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  members_.clear();
  return Acad::eOk;
}

bool AcDbGroup::has(const AcDbEntity* entity) const { return entity && has(entity->objectId()); }

// An erased entity gives false even though its id may still be in members_.
bool AcDbGroup::has(AcDbObjectId id) const {
  assertReadEnabled();
  return !id.isErased() && std::find(members_.begin(), members_.end(), id) != members_.end();
}

// Tests each member at the time of the call, so the count follows erasing without any change to
// the group. With three members of which one is erased it gives 2.
Adesk::UInt32 AcDbGroup::numEntities() const {
  assertReadEnabled();
  Adesk::UInt32 n = 0;
  for (const AcDbObjectId& id : members_)
    if (id.isValid() && !id.isErased()) ++n;
  return n;
}

// Replaces what ids held before, keeps the group's order and returns the number of ids given.
Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
  assertReadEnabled();
  ids.removeAll();
  for (const AcDbObjectId& id : members_)
    if (id.isValid() && !id.isErased()) ids.append(id);
  return static_cast<Adesk::UInt32>(ids.length());
}

// Gives the place in members_, erased members counted. With A erased in A, B, C, the index of B is
// 1, though allEntityIds lists B first. On eNotInGroup index is left as it was.
Acad::ErrorStatus AcDbGroup::getIndex(AcDbObjectId id, Adesk::UInt32& index) const {
  assertReadEnabled();
  auto it = std::find(members_.begin(), members_.end(), id);
  if (it == members_.end()) return Acad::eNotInGroup;
  index = static_cast<Adesk::UInt32>(it - members_.begin());
  return Acad::eOk;
}

// The order of the writes is the file format: dwgInFields must read the same types in the same
// order. The member count goes ahead of the ids, so the reader knows where they stop.
Acad::ErrorStatus AcDbGroup::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeString(description_.c_str());
  filer->writeBool(selectable_);
  filer->writeBool(anonymous_);
  filer->writeInt32(static_cast<Adesk::Int32>(members_.size()));
  for (const AcDbObjectId& id : members_) filer->writeHardPointerId(id);
  // The single writes are not tested; a failure stays in the filer's status and is returned here.
  return filer->filerStatus();
}

// Reads in the order dwgOutFields wrote and replaces the members held before.
Acad::ErrorStatus AcDbGroup::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  CString d;
  filer->readString(d);
  description_ = d.str();
  filer->readBool(&selectable_);
  filer->readBool(&anonymous_);
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  members_.clear();
  // Testing the status on each turn ends the loop at the first failed read, so a count larger than
  // the data does not keep it running.
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbHardPointerId id;
    filer->readHardPointerId(&id);
    members_.push_back(id);
  }
  return filer->filerStatus();
}

// ---- draw order ----

VXHOST_DEFINE_MEMBERS(AcDbSortentsTable, AcDbObject, nullptr, VXHOST_CREATOR(AcDbSortentsTable))
AcDbSortentsTable::AcDbSortentsTable() = default;
AcDbSortentsTable::~AcDbSortentsTable() = default;

Acad::ErrorStatus AcDbSortentsTable::setBlockId(AcDbObjectId id) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  block_ = id;
  return Acad::eOk;
}

// Builds the order the other methods work on: first the ids of order_ that are still live in the
// block, then the block's remaining live entities in block order. With order_ C, X, A and block A,
// B, C, D, where X is no longer in the block, it gives C, A, B, D. Without a valid block the
// result is empty.
std::vector<AcDbObjectId> AcDbSortentsTable::fullOrder() const {
  std::vector<AcDbObjectId> out;
  vxhost::Slot* s = vxhost::lookupSlot(block_);
  auto* btr = s ? dynamic_cast<AcDbBlockTableRecord*>(s->obj) : nullptr;
  if (!btr) return out;
  std::unordered_set<AcDbObjectId> inBlock;
  for (const AcDbObjectId& id : btr->entityIds())
    if (id.isValid() && !id.isErased()) inBlock.insert(id);
  std::unordered_set<AcDbObjectId> placed;
  for (const AcDbObjectId& id : order_) {
    // The insert into placed fails for an id already output, so an id repeated in order_ keeps
    // only its first place.
    if (inBlock.count(id) && placed.insert(id).second) out.push_back(id);
  }
  for (const AcDbObjectId& id : btr->entityIds())
    if (inBlock.count(id) && placed.insert(id).second) out.push_back(id);
  return out;
}

// Guards the edits: the ids must be live entities of the table's block. A table whose block id
// leads to no block table record refuses any edit, an empty list included.
Acad::ErrorStatus AcDbSortentsTable::checkMembers(const AcDbObjectIdArray& ids) const {
  vxhost::Slot* s = vxhost::lookupSlot(block_);
  auto* btr = s ? dynamic_cast<AcDbBlockTableRecord*>(s->obj) : nullptr;
  if (!btr) return Acad::eInvalidInput;
  for (const AcDbObjectId& id : ids)
    if (!btr->entityIds().contains(id) || id.isErased()) return Acad::eInvalidInput;
  return Acad::eOk;
}

namespace {

// Takes the moved entities out of the order, keeping their relative order.
std::vector<AcDbObjectId> extract(std::vector<AcDbObjectId>& order, const AcDbObjectIdArray& ids) {
  std::unordered_set<AcDbObjectId> moving(ids.begin(), ids.end());
  std::vector<AcDbObjectId> moved, rest;
  // Both lists are filled in the order of the walk, so moved follows the present draw order and
  // not the order of ids. From A, B, C, D with ids D, B it returns B, D and leaves A, C.
  for (const AcDbObjectId& id : order) (moving.count(id) ? moved : rest).push_back(id);
  order.swap(rest);
  return moved;
}

}  // namespace

// The front of the list is drawn first and so lies at the bottom. Moving D and B in A, B, C, D
// gives B, D, A, C.
Acad::ErrorStatus AcDbSortentsTable::moveToBottom(const AcDbObjectIdArray& ids) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  Acad::ErrorStatus es = checkMembers(ids);
  if (es != Acad::eOk) return es;
  assertWriteEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  std::vector<AcDbObjectId> moved = extract(order, ids);
  order.insert(order.begin(), moved.begin(), moved.end());
  // Stores the complete order, so entities that order_ did not list until now get a fixed place
  // too.
  order_ = order;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::moveToTop(const AcDbObjectIdArray& ids) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  Acad::ErrorStatus es = checkMembers(ids);
  if (es != Acad::eOk) return es;
  assertWriteEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  std::vector<AcDbObjectId> moved = extract(order, ids);
  // The end of the list is drawn last and so lies on top: moving A in A, B, C gives B, C, A.
  order.insert(order.end(), moved.begin(), moved.end());
  order_ = order;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target) {
  return moveNextTo(ids, target, false);
}

Acad::ErrorStatus AcDbSortentsTable::moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target) {
  return moveNextTo(ids, target, true);
}

// ids moved, in their order, to just before target (drawn below it) or
// just after it (above).
Acad::ErrorStatus AcDbSortentsTable::moveNextTo(const AcDbObjectIdArray& ids, AcDbObjectId target,
                                                bool above) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbObjectIdArray all = ids;
  // The target is checked together with the moved entities, because it has to be in the block's
  // order for the search below to find it.
  all.append(target);
  Acad::ErrorStatus es = checkMembers(all);
  // A target among the moved ids is refused, since extract would take it out of the order and
  // leave no place to insert at.
  if (es != Acad::eOk || ids.contains(target)) return Acad::eInvalidInput;
  assertWriteEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  std::vector<AcDbObjectId> moved = extract(order, ids);
  // The search must follow extract, which shifts places. Moving A above C in A, B, C, D leaves B,
  // C, D, and the insertion after C gives B, C, A, D.
  auto at = std::find(order.begin(), order.end(), target);
  order.insert(above ? at + 1 : at, moved.begin(), moved.end());
  order_ = order;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::swapOrder(AcDbObjectId first, AcDbObjectId second) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbObjectIdArray both;
  both.append(first);
  both.append(second);
  Acad::ErrorStatus es = checkMembers(both);
  if (es != Acad::eOk) return es;
  assertWriteEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  auto a = std::find(order.begin(), order.end(), first);
  auto b = std::find(order.begin(), order.end(), second);
  // checkMembers has tied both ids to the block, which is why the two iterators are used without a
  // test against the end.
  std::iter_swap(a, b);
  order_ = order;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::getFullDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8) const {
  assertReadEnabled();
  ids.removeAll();
  for (const AcDbObjectId& id : fullOrder()) ids.append(id);
  return Acad::eOk;
}

// ids is both input and output: the given entities come back sorted by draw order, and those not
// in the block's order are dropped.
Acad::ErrorStatus AcDbSortentsTable::getRelativeDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8) const {
  assertReadEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  // The wanted ids are copied before ids is emptied on the next line.
  std::unordered_set<AcDbObjectId> wanted(ids.begin(), ids.end());
  ids.removeAll();
  for (const AcDbObjectId& id : order)
    if (wanted.count(id)) ids.append(id);
  return Acad::eOk;
}

// Rearranges the given entities among the places they already hold; the others stay where they
// are. With order A, B, C, D and ids D, B the places of B and D are filled with D, then B, giving
// A, D, C, B.
Acad::ErrorStatus AcDbSortentsTable::setRelativeDrawOrder(const AcDbObjectIdArray& ids) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  Acad::ErrorStatus es = checkMembers(ids);
  if (es != Acad::eOk) return es;
  assertWriteEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  std::unordered_set<AcDbObjectId> wanted(ids.begin(), ids.end());
  // The given entities take the places they had, in the given order.
  int next = 0;
  for (auto& id : order)
    if (wanted.count(id)) id = ids[next++];
  order_ = order;
  return Acad::eOk;
}

// An entity that is not in the block's order gives eInvalidInput and leaves result untouched. The
// same entity given twice gives false.
Acad::ErrorStatus AcDbSortentsTable::firstEntityIsDrawnBeforeSecond(AcDbObjectId first, AcDbObjectId second,
                                                                    bool& result) const {
  assertReadEnabled();
  std::vector<AcDbObjectId> order = fullOrder();
  auto a = std::find(order.begin(), order.end(), first);
  auto b = std::find(order.begin(), order.end(), second);
  if (a == order.end() || b == order.end()) return Acad::eInvalidInput;
  result = a < b;
  return Acad::eOk;
}

// Writes order_ as stored, without merging it with the block; stale ids are filtered when
// fullOrder runs.
Acad::ErrorStatus AcDbSortentsTable::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeSoftPointerId(block_);
  filer->writeInt32(static_cast<Adesk::Int32>(order_.size()));
  for (const AcDbObjectId& id : order_) filer->writeSoftPointerId(id);
  return filer->filerStatus();
}

// Reads the block id, the count and the ids as dwgOutFields wrote them. The ids are not checked
// against the block here, as fullOrder does that at each use.
Acad::ErrorStatus AcDbSortentsTable::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  AcDbSoftPointerId b;
  filer->readSoftPointerId(&b);
  block_ = b;
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  order_.clear();
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbSoftPointerId id;
    filer->readSoftPointerId(&id);
    order_.push_back(id);
  }
  return filer->filerStatus();
}
