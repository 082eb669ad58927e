// Dictionaries (string keys to owned objects), their iterators, and
// xrecords (chains of typed values kept in a dictionary).
//
// Keys compare without regard to case and keep the case they were given.
// setAt needs the dictionary open for write; an object in no database is
// added to the dictionary's database; an object already owned elsewhere is
// refused (eAlreadyInDb). A key that starts with "*" asks for an anonymous
// entry: the dictionary makes a unique key ("*A1", "*A2", ...). setAt under
// an existing key erases the object it replaces. remove() takes the entry
// out without erasing its object, which is then owned by nobody. Erased
// entries are not found and not iterated.
#pragma once

#include <string>
#include <vector>

#include "db/dbobject.h"

class VXHOST_API AcDbDictionaryIterator {
 public:
  virtual ~AcDbDictionaryIterator();
  bool done() const;
  bool next();
  const ACHAR* name() const;
  AcDbObjectId objectId() const;
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode);
  bool setPosition(AcDbObjectId id);

  struct Entry {
    std::wstring key;
    AcDbObjectId id;
  };
  explicit AcDbDictionaryIterator(std::vector<Entry> entries);

 private:
  std::vector<Entry> entries_;
  size_t pos_ = 0;
};

namespace AcRx {
enum DictIterType { kDictCollated = 0, kDictSorted = 1 };
}

class VXHOST_API AcDbDictionary : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDictionary);
  AcDbDictionary();
  ~AcDbDictionary() override;

  Acad::ErrorStatus getAt(const ACHAR* key, AcDbObject*& obj, AcDb::OpenMode mode) const;
  Acad::ErrorStatus getAt(const ACHAR* key, AcDbObjectId& id) const;
  // The key of an entry, as a copy the caller frees with acutDelString.
  Acad::ErrorStatus nameAt(AcDbObjectId id, ACHAR*& key) const;
  Acad::ErrorStatus nameAt(AcDbObjectId id, CString& key) const;
  bool has(const ACHAR* key) const;
  bool has(AcDbObjectId id) const;
  Adesk::UInt32 numEntries() const;
  Acad::ErrorStatus remove(const ACHAR* key);
  Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& removedId);
  Acad::ErrorStatus remove(AcDbObjectId id);
  bool setName(const ACHAR* oldKey, const ACHAR* newKey);
  Acad::ErrorStatus setAt(const ACHAR* key, AcDbObject* obj, AcDbObjectId& id);
  // Entries in insertion order (collated) or in key order (sorted); the
  // caller deletes the iterator.
  AcDbDictionaryIterator* newIterator(AcRx::DictIterType type = AcRx::kDictCollated) const;
  bool isTreatElementsAsHard() const { return true; }

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  void vxRemoveOwned(AcDbObjectId id) override;

 private:
  struct Impl;
  Impl* impl_;
};

class VXHOST_API AcDbXrecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbXrecord);
  AcDbXrecord();
  ~AcDbXrecord() override;
  // A copy of the values; the caller frees it with acutRelRb.
  Acad::ErrorStatus rbChain(resbuf** head, AcDbDatabase* auxDb = nullptr) const;
  // Replaces the values with a copy of the chain (null empties them).
  Acad::ErrorStatus setFromRbChain(const resbuf& head, AcDbDatabase* auxDb = nullptr);
  Acad::ErrorStatus setFromRbChain(const resbuf* head, AcDbDatabase* auxDb = nullptr);
  bool isXlateReferences() const { return true; }

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  resbuf* data_ = nullptr;
};

// A dictionary with a default entry: the object a lookup falls back to
// (the plot style dictionary's "Normal", for one).
class VXHOST_API AcDbDictionaryWithDefault : public AcDbDictionary {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDictionaryWithDefault);
  AcDbDictionaryWithDefault();
  ~AcDbDictionaryWithDefault() override;
  // eNotOpenForWrite unless open for write.
  Acad::ErrorStatus setDefaultId(const AcDbObjectId& id);
  AcDbObjectId defaultId() const;

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

 private:
  AcDbObjectId default_;
};

// An object that holds nothing, standing in an entry whose value does not
// matter (the plot style "Normal" of a drawing, for one).
class VXHOST_API AcDbPlaceHolder : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPlaceHolder);
  AcDbPlaceHolder();
  ~AcDbPlaceHolder() override;
};
