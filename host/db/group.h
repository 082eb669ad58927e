// Groups (named sets of entities, kept in the group dictionary) and the
// draw-order table of a block.
#pragma once

#include <string>
#include <vector>

#include "db/dbobject.h"

class VXHOST_API AcDbGroup : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbGroup);
  explicit AcDbGroup(const ACHAR* description = nullptr, bool selectable = true);
  ~AcDbGroup() override;

  // The key under which the group dictionary holds the group ("" when it
  // holds it not); a copy the caller frees with acutDelString.
  Acad::ErrorStatus getName(ACHAR*& name) const;
  const ACHAR* description() const;
  Acad::ErrorStatus setDescription(const ACHAR* text);
  bool isSelectable() const { return selectable_; }
  Acad::ErrorStatus setSelectable(bool selectable);
  bool isAnonymous() const { return anonymous_; }
  Acad::ErrorStatus setAnonymous();
  bool isNotAnonymous() const { return !anonymous_; }

  // Members: entities of the group's database, each at most once
  // (eDuplicateKey), erased entities not counted.
  Acad::ErrorStatus append(AcDbObjectId id);
  Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus prepend(AcDbObjectId id);
  Acad::ErrorStatus insertAt(Adesk::UInt32 index, AcDbObjectId id);
  Acad::ErrorStatus remove(AcDbObjectId id);
  Acad::ErrorStatus removeAt(Adesk::UInt32 index);
  Acad::ErrorStatus clear();
  bool has(const class AcDbEntity* entity) const;
  bool has(AcDbObjectId id) const;
  Adesk::UInt32 numEntities() const;
  Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;
  Acad::ErrorStatus getIndex(AcDbObjectId id, Adesk::UInt32& index) const;

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

  // Host internals.
  void vxSetAnonymous(bool anonymous) { anonymous_ = anonymous; }

 private:
  std::vector<AcDbObjectId> members_;
  std::wstring description_;
  bool selectable_ = true;
  bool anonymous_ = false;
};

// The draw order of one block's entities. Entities the table does not
// order are drawn in block order after those it orders; an entity appended
// after the table was made is drawn last (on top).
class VXHOST_API AcDbSortentsTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSortentsTable);
  AcDbSortentsTable();
  ~AcDbSortentsTable() override;

  AcDbObjectId blockId() const { return block_; }
  Acad::ErrorStatus setBlockId(AcDbObjectId id);
  // Each form keeps the relative order of the entities it moves. Entities
  // of another block give eInvalidInput and change nothing.
  Acad::ErrorStatus moveToBottom(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus moveToTop(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target);
  Acad::ErrorStatus moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target);
  Acad::ErrorStatus swapOrder(AcDbObjectId first, AcDbObjectId second);
  // Every live entity of the block, first drawn first.
  Acad::ErrorStatus getFullDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8 honorSortentsMask = 0) const;
  Acad::ErrorStatus getRelativeDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8 honorSortentsMask = 0) const;
  Acad::ErrorStatus setRelativeDrawOrder(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus firstEntityIsDrawnBeforeSecond(AcDbObjectId first, AcDbObjectId second,
                                                   bool& result) const;

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  std::vector<AcDbObjectId> fullOrder() const;
  Acad::ErrorStatus checkMembers(const AcDbObjectIdArray& ids) const;
  Acad::ErrorStatus moveNextTo(const AcDbObjectIdArray& ids, AcDbObjectId target, bool above);
  AcDbObjectId block_;
  std::vector<AcDbObjectId> order_;
};
