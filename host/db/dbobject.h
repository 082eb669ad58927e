// AcDbObject: every object a database holds, and the calls that open
// objects by identifier.
//
// Open rules: an object is open for read by up to 256 readers at a time, or
// for write by one writer. Opening for read an object open for write fails
// with eWasOpenForWrite; opening for write an object open for read fails
// with eWasOpenForRead, and one open for write with eWasOpenForWrite. An
// erased object opens only when asked (openErased), else eWasErased. A null
// identifier gives eNullObjectId, a stale one ePermanentlyErased, a forged
// one eInvalidObjectId, and a class test that fails eNotThatKindOfClass.
// close() ends one open; on an object that is in no database it deletes
// the object. cancel() ends a write open and undoes the changes made in it.
#pragma once

#include <cassert>

#include "base/ads.h"
#include "base/cstring.h"
#include "db/dbid.h"
#include "db/filer.h"
#include "rx/rxobject.h"

class AcDbDictionary;

class VXHOST_API AcDbObject : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbObject);
  ~AcDbObject() override;
  AcDbObject(const AcDbObject&) = delete;
  AcDbObject& operator=(const AcDbObject&) = delete;

  // Identity.
  AcDbObjectId objectId() const { return id_; }
  AcDbObjectId ownerId() const { return owner_; }
  virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
  AcDbDatabase* database() const { return db_; }
  AcDbHandle objectHandle() const;
  void getAcDbHandle(AcDbHandle& handle) const { handle = objectHandle(); }
  // The version of the host the object was made by (for objects read from
  // a file, the version of the file).
  Acad::ErrorStatus getObjectBirthVersion(AcDb::AcDbDwgVersion& ver,
                                          AcDb::MaintenanceReleaseVersion& maintVer) const;

  // Open state.
  Acad::ErrorStatus close();
  Acad::ErrorStatus cancel();
  Acad::ErrorStatus upgradeOpen();
  Acad::ErrorStatus downgradeOpen();
  bool isReadEnabled() const;
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const { return false; }
  bool isNewObject() const { return newObject_; }
  bool isModified() const { return modified_; }
  bool isTransactionResident() const { return txHolds_ > 0; }
  // Programmer-error checks: they assert when the object is not open as
  // required (the host's test build keeps asserts on). The read check is
  // inline, so that a getter costs no call for it in a release build.
  void assertReadEnabled() const { assert(isReadEnabled() && "object not open for read"); }
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
  void assertNotifyEnabled() const {}

  // Erasing keeps the object, so that it can be unerased; the database
  // refuses to erase objects it needs (see AcDbDatabase).
  Acad::ErrorStatus erase(bool erasing = true);
  bool isErased() const { return erased_; }

  // Extended data: groups of values under registered application names.
  // xData(nullptr) gives every group, xData(name) the group of one name;
  // the caller frees the chain with acutRelRb (null when there is none).
  // setXData replaces the groups of the names it holds; a group that holds
  // only its name removes that name's data. It needs the object open for
  // write and, for an object in a database, every name registered
  // (eRegappIdNotFound); codes outside 1000-1071 give eInvalidResBuf; more
  // than 16 KB in all gives eXdataSizeExceeded.
  resbuf* xData(const ACHAR* regappName = nullptr) const;
  Acad::ErrorStatus setXData(const resbuf* xdata);
  Acad::ErrorStatus xDataTransformBy(const class AcGeMatrix3d& m);

  // Extension dictionary, made on demand; releasing it needs it empty.
  AcDbObjectId extensionDictionary() const { return extDict_; }
  Acad::ErrorStatus createExtensionDictionary();
  Acad::ErrorStatus releaseExtensionDictionary();

  // Filing. The base writes the object-level data (extended data and the
  // extension dictionary); derived classes call their parent first.
  virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
  virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
  virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
  virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer) { return dwgInFields(filer); }
  Acad::ErrorStatus dwgOut(AcDbDwgFiler* filer) const { return dwgOutFields(filer); }

  // A copy of the object, in no database, made through a copy filer.
  AcRxObject* clone() const override;

  // Host internals: what an owner does when an object it owns goes away
  // for good, and the identifiers of the records an object refers to (so
  // that the database refuses to erase a record still in use).
  struct Access;
  virtual void vxRemoveOwned(AcDbObjectId id) {}
  virtual void vxCollectReferences(AcDbObjectIdArray& ids) const {}

 protected:
  AcDbObject();
  // Called when an object open for write is closed: derived classes keep
  // their indexes current here.
  virtual void subClose() {}
  // Changes an object undoes itself on cancel() instead of through a full
  // copy of its state taken when the open first changes it (a block's
  // appended entities): vxHasCancelCopy says whether this open already holds
  // such a copy (or the object is new, which needs none), and
  // vxCancelOwnChanges runs in cancel() after the copy is restored.
  bool vxHasCancelCopy() const { return cancelSnapshot_ != nullptr || newObject_; }
  virtual void vxCancelOwnChanges() {}

 private:
  friend struct Access;
  AcDbObjectId id_;
  AcDbObjectId owner_;
  AcDbDatabase* db_ = nullptr;
  AcDbObjectId extDict_;
  resbuf* xdata_ = nullptr;
  int readers_ = 0;
  // Place among the open objects (the host's list of them), or none.
  Adesk::UInt32 openSlot_ = 0xFFFFFFFFu;
  bool writer_ = false;
  int txHolds_ = 0;
  bool erased_ = false;
  bool newObject_ = true;
  bool modified_ = false;
  AcDb::AcDbDwgVersion birthVer_ = AcDb::kDHL_CURRENT;
  AcDb::MaintenanceReleaseVersion birthMaint_ = AcDb::kMReleaseCurrent;
  void* cancelSnapshot_ = nullptr;
  Adesk::UInt64 recordedInTx_ = 0;
};

class AcDbEntity;

VXHOST_API Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                                bool openErased = false);
VXHOST_API Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                                bool openErased = false);
// Opens with a class test: fails with eNotThatKindOfClass (and obj null,
// nothing open) when the object is not of the class or derived from it. A
// null class opens any object. Plug-ins name the class before the mode or,
// with acdbOpenAcDbObject, after the erased flag; all three forms are one.
VXHOST_API Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, const AcRxClass* cls,
                                            AcDb::OpenMode mode, bool openErased = false);
inline Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                        bool openErased, const AcRxClass* cls) {
  return acdbOpenObject(obj, id, cls, mode, openErased);
}
inline Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                            bool openErased, const AcRxClass* cls) {
  return acdbOpenObject(obj, id, cls, mode, openErased);
}

// The typed open: T's class is tested; the mode is read unless given.
template <typename T>
inline Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                                        bool openErased = false) {
  AcDbObject* o = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(o, id, T::desc(), mode, openErased);
  obj = es == Acad::eOk ? static_cast<T*>(o) : nullptr;
  return es;
}
inline Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id,
                                        AcDb::OpenMode mode = AcDb::kForRead, bool openErased = false) {
  return acdbOpenAcDbObject(obj, id, mode, openErased);
}

// Entity names and identifiers.
VXHOST_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
VXHOST_API Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
