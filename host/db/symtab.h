// Symbol tables and their records: blocks, layers, linetypes, text styles,
// user coordinate systems, views, viewports, dimension styles and
// registered applications.
//
// Names compare without regard to case. A name is valid when it is 1 to
// 255 characters long and holds none of < > / \ " : ; ? * | , = `
// (eInvalidSymbolTableName); the anonymous block names "*Model_Space",
// "*Paper_Space..." and "*U..." are allowed for blocks. add() needs the
// table open for write and a record in no database with a name no other
// live record has (eDuplicateRecordName). Iterators visit records in the
// order they were added and skip erased ones unless asked.
#pragma once

#include <string>
#include <vector>

#include "base/cmcolor.h"
#include "db/dbobject.h"
#include "ge/point2d.h"
#include "ge/point3d.h"
#include "ge/vector3d.h"

class AcDbSymbolTableRecord;
class AcDbEntity;

class VXHOST_API AcDbSymbolTableIterator {
 public:
  virtual ~AcDbSymbolTableIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
  Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                              bool openErased = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);

  // Host internals.
  AcDbSymbolTableIterator(AcDbObjectIdArray ids, bool atBeginning, bool skipDeleted);

 private:
  void skip(bool forward, bool skipDeleted);
  AcDbObjectIdArray ids_;
  int pos_ = 0;
};

class VXHOST_API AcDbSymbolTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
  ~AcDbSymbolTable() override;

  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErasedRecord = false) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                          bool openErasedRecord = false) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  Acad::ErrorStatus add(AcDbSymbolTableRecord* rec);
  Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec);
  Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // The records' identifiers in table order, erased ones included.
  const AcDbObjectIdArray& recordIds() const;

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

  // Host internals: the class of record the table holds, and renaming.
  virtual AcRxClass* recordClass() const = 0;
  Acad::ErrorStatus vxRename(AcDbSymbolTableRecord* rec, const ACHAR* newName);
  Acad::ErrorStatus vxAddChecked(AcDbObjectId& recordId, AcDbSymbolTableRecord* rec, bool checkName);
  void vxRemoveOwned(AcDbObjectId id) override;

 protected:
  AcDbSymbolTable();

 private:
  struct Impl;
  Impl* impl_;
};

class VXHOST_API AcDbSymbolTableRecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);
  ~AcDbSymbolTableRecord() override;

  // A copy the caller frees with acutDelString.
  Acad::ErrorStatus getName(ACHAR*& name) const;
  // A pointer into the record, valid while it is open.
  Acad::ErrorStatus getName(const ACHAR*& name) const;
  Acad::ErrorStatus getName(CString& name) const;
  const ACHAR* name() const;
  Acad::ErrorStatus setName(const ACHAR* name);
  bool isDependent() const;
  bool isResolved() const { return true; }

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  // Host internals.
  void vxSetNameUnchecked(const ACHAR* name) { name_ = name ? name : L""; }

 protected:
  AcDbSymbolTableRecord();

 private:
  std::wstring name_;
};

// Typed tables share one shape.
#define VXHOST_SYMBOL_TABLE(TABLE, RECORD)                                                         \
  class RECORD;                                                                                    \
  class VXHOST_API TABLE##Iterator : public AcDbSymbolTableIterator {                              \
   public:                                                                                         \
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;                                        \
    using AcDbSymbolTableIterator::getRecord;                                                      \
    Acad::ErrorStatus getRecord(RECORD*& rec, AcDb::OpenMode mode, bool openErased = false) const; \
  };                                                                                               \
  class VXHOST_API TABLE : public AcDbSymbolTable {                                                \
   public:                                                                                         \
    ACRX_DECLARE_MEMBERS(TABLE);                                                                   \
    TABLE();                                                                                       \
    using AcDbSymbolTable::getAt;                                                                  \
    using AcDbSymbolTable::newIterator;                                                            \
    Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& rec, AcDb::OpenMode mode,                  \
                            bool openErasedRecord = false) const;                                  \
    Acad::ErrorStatus newIterator(TABLE##Iterator*& it, bool atBeginning = true,                   \
                                  bool skipDeleted = true) const;                                  \
    AcRxClass* recordClass() const override;                                                       \
  };

VXHOST_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord)
VXHOST_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord)
VXHOST_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord)
VXHOST_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord)
VXHOST_SYMBOL_TABLE(AcDbUCSTable, AcDbUCSTableRecord)
VXHOST_SYMBOL_TABLE(AcDbViewTable, AcDbViewTableRecord)
VXHOST_SYMBOL_TABLE(AcDbViewportTable, AcDbViewportTableRecord)
VXHOST_SYMBOL_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord)
VXHOST_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord)

#define ACDB_MODEL_SPACE L"*Model_Space"
#define ACDB_PAPER_SPACE L"*Paper_Space"

class AcDbBlockTableRecordIterator;
class AcDbSortentsTable;

class VXHOST_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
  AcDbBlockTableRecord();
  ~AcDbBlockTableRecord() override;

  // Appends an entity that is in no database: it gets its identifier, the
  // block owns it, and properties it lacks take the database's current ones
  // (an entity without a layer goes on the current layer). Needs the block
  // open for write (eNotOpenForWrite); eAlreadyInDb for an entity that is in
  // a database already; the entity stays open as it was.
  Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
  Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
  Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // The entities in block order, erased ones included.
  const AcDbObjectIdArray& entityIds() const;

  AcGePoint3d origin() const;
  Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
  Acad::ErrorStatus comments(ACHAR*& text) const;
  Acad::ErrorStatus setComments(const ACHAR* text);
  bool isAnonymous() const;
  bool isLayout() const;
  bool hasAttributeDefinitions() const;
  bool isFromExternalReference() const { return false; }
  // The layout that shows this block (in the layout dictionary of the
  // block's database); null for a block that no layout shows.
  AcDbObjectId getLayoutId() const;

  // The block's draw-order table, in its extension dictionary under
  // "ACAD_SORTENTS"; made when asked and missing (eNotInDatabase for a
  // block in no database, eKeyNotFound when missing and not to be made).
  Acad::ErrorStatus getSortentsTable(AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                     bool createIfNecessary = false);

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

  // Host internals.
  void vxRemoveOwned(AcDbObjectId id) override { vxRemoveEntity(id); }
  void vxRemoveEntity(AcDbObjectId id);
  void vxInsertEntity(AcDbObjectId id);

 protected:
  void subClose() override;
  void vxCancelOwnChanges() override;

 private:
  struct Impl;
  Impl* impl_;
};

class VXHOST_API AcDbBlockTableRecordIterator {
 public:
  virtual ~AcDbBlockTableRecordIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
  Acad::ErrorStatus getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErased = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);
  AcDbBlockTableRecordIterator(AcDbObjectIdArray ids, bool atBeginning, bool skipDeleted);

 private:
  void skip(bool forward, bool skipDeleted);
  AcDbObjectIdArray ids_;
  int pos_ = 0;
};

class VXHOST_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
  AcDbLayerTableRecord();
  bool isOff() const { return off_; }
  void setIsOff(bool off);
  bool isFrozen() const { return frozen_; }
  Acad::ErrorStatus setIsFrozen(bool frozen);
  bool isLocked() const { return locked_; }
  void setIsLocked(bool locked);
  bool isHidden() const { return hidden_; }
  Acad::ErrorStatus setIsHidden(bool hidden);
  bool isPlottable() const { return plottable_; }
  Acad::ErrorStatus setIsPlottable(bool plottable);
  AcCmColor color() const { return color_; }
  // A palette colour (1-255) or a true colour; by layer, by block (how an
  // index outside 1-255 leaves an AcCmColor) and no colour are ignored.
  void setColor(const AcCmColor& color);
  AcDbObjectId linetypeObjectId() const { return linetype_; }
  void setLinetypeObjectId(AcDbObjectId id);
  AcDb::LineWeight lineWeight() const { return weight_; }
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
  void vxCollectReferences(AcDbObjectIdArray& ids) const override { ids.append(linetype_); }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  bool off_ = false, frozen_ = false, locked_ = false, hidden_ = false, plottable_ = true;
  AcCmColor color_;
  AcDbObjectId linetype_;
  AcDb::LineWeight weight_ = AcDb::kLnWtByLwDefault;
};

class VXHOST_API AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord);
  AcDbLinetypeTableRecord();
  Acad::ErrorStatus comments(const ACHAR*& text) const;
  Acad::ErrorStatus setComments(const ACHAR* text);
  double patternLength() const { return patternLength_; }
  void setPatternLength(double length);
  int numDashes() const { return static_cast<int>(dashes_.size()); }
  void setNumDashes(int count);
  double dashLengthAt(int index) const;
  void setDashLengthAt(int index, double length);
  bool isScaledToFit() const { return false; }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  std::wstring comments_;
  double patternLength_ = 0.0;
  std::vector<double> dashes_;
};

class VXHOST_API AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord);
  AcDbTextStyleTableRecord();
  double textSize() const { return textSize_; }
  Acad::ErrorStatus setTextSize(double size);
  double xScale() const { return xScale_; }
  Acad::ErrorStatus setXScale(double scale);
  double obliquingAngle() const { return oblique_; }
  Acad::ErrorStatus setObliquingAngle(double angle);
  double priorSize() const { return priorSize_; }
  Acad::ErrorStatus setPriorSize(double size);
  Acad::ErrorStatus fileName(const ACHAR*& name) const;
  Acad::ErrorStatus setFileName(const ACHAR* name);
  Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const;
  Acad::ErrorStatus setBigFontFileName(const ACHAR* name);
  // The typeface of a style drawn with a system font: its name (a copy the
  // caller frees with acutDelString, empty when the style has none), bold,
  // italic, character set and pitch and family. The record keeps it as its
  // extended data of the application "ACAD": {1000 typeface} {1071 flags},
  // the flags holding pitch and family in bits 0-7, the character set in
  // bits 8-15, bold as 0x1000000 and italic as 0x2000000. An empty or null
  // typeface removes it.
  Acad::ErrorStatus font(ACHAR*& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily);
  bool isShapeFile() const { return false; }
  bool isVertical() const { return vertical_; }
  void setIsVertical(bool vertical);
  Adesk::UInt8 flagBits() const { return flags_; }
  void setFlagBits(Adesk::UInt8 flags);
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  double textSize_ = 0.0, xScale_ = 1.0, oblique_ = 0.0, priorSize_ = 2.5;
  std::wstring file_ = L"txt", bigFont_;
  bool vertical_ = false;
  Adesk::UInt8 flags_ = 0;
};

class VXHOST_API AcDbUCSTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbUCSTableRecord);
  AcDbUCSTableRecord();
  AcGePoint3d origin() const { return origin_; }
  void setOrigin(const AcGePoint3d& p);
  AcGeVector3d xAxis() const { return xAxis_; }
  void setXAxis(const AcGeVector3d& v);
  AcGeVector3d yAxis() const { return yAxis_; }
  void setYAxis(const AcGeVector3d& v);
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  AcGePoint3d origin_;
  AcGeVector3d xAxis_ = AcGeVector3d::kXAxis, yAxis_ = AcGeVector3d::kYAxis;
};

// Views and viewports share their viewing settings.
class VXHOST_API AcDbAbstractViewTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAbstractViewTableRecord);
  AcGePoint2d centerPoint() const { return center_; }
  void setCenterPoint(const AcGePoint2d& p);
  double height() const { return height_; }
  void setHeight(double h);
  double width() const { return width_; }
  void setWidth(double w);
  AcGePoint3d target() const { return target_; }
  void setTarget(const AcGePoint3d& p);
  AcGeVector3d viewDirection() const { return dir_; }
  void setViewDirection(const AcGeVector3d& v);
  double viewTwist() const { return twist_; }
  void setViewTwist(double angle);
  double lensLength() const { return lens_; }
  void setLensLength(double length);
  double frontClipDistance() const { return front_; }
  void setFrontClipDistance(double d);
  double backClipDistance() const { return back_; }
  void setBackClipDistance(double d);
  bool perspectiveEnabled() const { return perspective_; }
  void setPerspectiveEnabled(bool on);
  bool frontClipEnabled() const { return frontOn_; }
  void setFrontClipEnabled(bool on);
  bool backClipEnabled() const { return backOn_; }
  void setBackClipEnabled(bool on);
  bool frontClipAtEye() const { return frontAtEye_; }
  void setFrontClipAtEye(bool on);
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 protected:
  AcDbAbstractViewTableRecord() = default;

 private:
  AcGePoint2d center_;
  double height_ = 1.0, width_ = 1.0, twist_ = 0.0, lens_ = 50.0, front_ = 0.0, back_ = 0.0;
  AcGePoint3d target_;
  AcGeVector3d dir_ = AcGeVector3d::kZAxis;
  bool perspective_ = false, frontOn_ = false, backOn_ = false, frontAtEye_ = true;
};

class VXHOST_API AcDbViewTableRecord : public AcDbAbstractViewTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewTableRecord);
  AcDbViewTableRecord();
  bool isPaperspaceView() const { return paper_; }
  void setIsPaperspaceView(bool paper);
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  bool paper_ = false;
};

class VXHOST_API AcDbViewportTableRecord : public AcDbAbstractViewTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewportTableRecord);
  AcDbViewportTableRecord();
};

class VXHOST_API AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimStyleTableRecord);
  AcDbDimStyleTableRecord();
};

class VXHOST_API AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord);
  AcDbRegAppTableRecord();
};

// Registers an application name for extended data in the working database:
// RTNORM when it is registered (also when it was already), RTERROR when it
// cannot be (no name, or the table refuses it).
VXHOST_API int acdbRegApp(const ACHAR* appName);
