// AcDbDatabase: one drawing. It holds every object of the drawing, its
// symbol tables, its named objects dictionary and its header variables.
//
// A new database (buildDefaultDrawing true) has model space and paper
// space, layer "0", the linetypes "ByBlock", "ByLayer" and "Continuous",
// the text style "Standard", the application "ACAD" and a named objects
// dictionary holding the group dictionary "ACAD_GROUP".
//
// The database refuses to erase what the drawing needs: layer "0", the
// current layer, the three built-in linetypes, the text style in use as the
// current style, model space and paper space, the symbol tables and the
// named objects dictionary (eCannotBeErasedByCaller), and a layer,
// linetype, text style or block still referenced by an entity
// (eObjectIsReferenced).
#pragma once

#include "db/dbobject.h"
#include "ge/point3d.h"
#include "ge/vector3d.h"

class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbTextStyleTable;
class AcDbUCSTable;
class AcDbViewTable;
class AcDbViewportTable;
class AcDbDimStyleTable;
class AcDbRegAppTable;
class AcDbSymbolTable;
class AcDbDictionary;
class AcDbTransactionManager;

class VXHOST_API AcDbDatabase : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDatabase);
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  // Deletes every object of the drawing; identifiers of them become stale.
  ~AcDbDatabase() override;
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  // Adds an object that is in no database; the database then owns it and
  // the object is open for write as it was. eAlreadyInDb when it is in one.
  Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
  Acad::ErrorStatus addAcDbObject(AcDbObject* obj);
  // The identifier of the object with this handle (eKeyNotFound if none).
  Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                    Adesk::UInt32 reserved = 0);

  // Symbol tables, opened as the mode asks.
  Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbUCSTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbViewTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbViewportTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
  Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getUCSTable(AcDbUCSTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) {
    return getSymbolTable(table, mode);
  }
  AcDbObjectId blockTableId() const;
  AcDbObjectId layerTableId() const;
  AcDbObjectId linetypeTableId() const;
  AcDbObjectId textStyleTableId() const;
  AcDbObjectId UCSTableId() const;
  AcDbObjectId viewTableId() const;
  AcDbObjectId viewportTableId() const;
  AcDbObjectId dimStyleTableId() const;
  AcDbObjectId regAppTableId() const;

  // Dictionaries.
  Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
  Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
  AcDbObjectId namedObjectsDictionaryId() const;
  AcDbObjectId groupDictionaryId() const;

  // Header variables and current settings.
  AcDbObjectId clayer() const;
  Acad::ErrorStatus setClayer(AcDbObjectId layerId);
  AcDbObjectId celtype() const;
  Acad::ErrorStatus setCeltype(AcDbObjectId linetypeId);
  double celtscale() const;
  Acad::ErrorStatus setCeltscale(double scale);
  double ltscale() const;
  Acad::ErrorStatus setLtscale(double scale);
  AcDb::LineWeight celweight() const;
  Acad::ErrorStatus setCelweight(AcDb::LineWeight weight);
  AcDbObjectId textstyle() const;
  Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
  AcGePoint3d insbase() const;
  Acad::ErrorStatus setInsbase(const AcGePoint3d& base);
  // The current user coordinate system of model space.
  AcGePoint3d ucsorg() const;
  AcGeVector3d ucsxdir() const;
  AcGeVector3d ucsydir() const;
  AcDbObjectId ucsname() const;
  Acad::ErrorStatus setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis);
  Acad::ErrorStatus setUcsname(AcDbObjectId ucsRecId);
  // The next handle to be given out.
  AcDbHandle handseed() const;
  Acad::ErrorStatus setHandseed(const AcDbHandle& seed);
  int pdmode() const;
  Acad::ErrorStatus setPdmode(int mode);
  double pdsize() const;
  Acad::ErrorStatus setPdsize(double size);
  double textsize() const;
  Acad::ErrorStatus setTextsize(double size);
  bool tilemode() const;
  Acad::ErrorStatus setTilemode(bool mode);
  AcDbObjectId currentSpaceId() const;

  // Files. readDwgFile reads a drawing file (text DXF) into this database,
  // which must be empty (made with buildDefaultDrawing false); a file of
  // 4 GB or more is refused before it is read (eBadDwgFile), a stream that
  // is not a regular file is read up to 256 MB, and memory that runs out
  // gives eOutOfMemory. saveAs writes the drawing through a temporary file
  // renamed into place, so a failed save leaves an old file as it was: it
  // saves through a symbolic link to its target, keeps the old file's mode
  // and owner, and refuses with eFileAccessErr a target that is not a
  // regular file or is read-only (no write permission for anyone, or none
  // for the process). wblock makes a new database
  // holding copies of the given entities with base as its insertion base;
  // insert copies another database into this one as the block blockName and
  // answers the new block's identifier.
  Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0, bool allowCPConversion = false,
                                const wchar_t* password = nullptr);
  Acad::ErrorStatus saveAs(const ACHAR* fileName, const void* security = nullptr);
  Acad::ErrorStatus wblock(AcDbDatabase*& newDb, const AcDbObjectIdArray& entityIds, const AcGePoint3d& base);
  Acad::ErrorStatus insert(AcDbObjectId& blockId, const ACHAR* blockName, AcDbDatabase* source,
                           bool preserveSourceDatabase = true);
  // The drawing's file name (empty until read or saved).
  Acad::ErrorStatus getFilename(const ACHAR*& name) const;
  Acad::ErrorStatus vxSetFilename(const ACHAR* name);

  // The transactions of this database.
  AcDbTransactionManager* transactionManager() const;

  // Host internals.
  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

class VXHOST_API AcDbHostApplicationServices : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbHostApplicationServices);
  // The database the host works on: the current document's drawing unless
  // set otherwise.
  AcDbDatabase* workingDatabase() const;
  void setWorkingDatabase(AcDbDatabase* db);
  const ACHAR* product() const { return L"VarnoxHost"; }
  const ACHAR* program() const { return L"vxhost"; }
};

VXHOST_API AcDbHostApplicationServices* acdbHostApplicationServices();
