// AcRxDictionary: the name-to-object table of the run-time system, and the
// system registry that holds the class dictionary and the dynamic linker.
#pragma once

#include "rx/rxobject.h"

class VXHOST_API AcRxDictionaryIterator : public AcRxObject {
 public:
  virtual bool done() const = 0;
  virtual bool next() = 0;
  virtual AcRxObject* object() const = 0;
  virtual const ACHAR* key() const = 0;
};

class VXHOST_API AcRxDictionary : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxDictionary);
  AcRxDictionary();
  ~AcRxDictionary() override;
  AcRxDictionary(const AcRxDictionary&) = delete;
  AcRxDictionary& operator=(const AcRxDictionary&) = delete;

  // The entry under key, or null.
  AcRxObject* at(const ACHAR* key) const;
  // Stores obj under key and returns the object it replaced (or null). The
  // dictionary does not own its entries.
  AcRxObject* atPut(const ACHAR* key, AcRxObject* obj);
  // Removes the entry and returns it (or null).
  AcRxObject* remove(const ACHAR* key);
  bool has(const ACHAR* key) const;
  Adesk::UInt32 numEntries() const;
  // An iterator in key order; the caller deletes it.
  AcRxDictionaryIterator* newIterator() const;

 private:
  struct Impl;
  Impl* impl_;
};

// The system registry: "ClassDictionary" and "DynamicLinker" among others.
VXHOST_API AcRxDictionary* acrxSysRegistry();
#define ACRX_CLASS_DICTIONARY L"ClassDictionary"
#define ACRX_DYNAMIC_LINKER L"DynamicLinker"
#define acrxClassDictionary AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))
