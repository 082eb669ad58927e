// Xrecords in dictionaries of the named objects dictionary.
#include "records/ArxDistionary.h"

#include "records/ArxDistionary_internal.h"

// Stores, extends, reads, lists and deletes resbuf chains held in xrecords two levels below the
// named objects dictionary. Adding and pasting share one path: openOrCreate() walks down and makes
// what is missing, then storeXrecordData() writes the chain and closes the record. Reading and
// listing go through openSubForRead(), which creates nothing. An object returned open by a helper
// is closed by whoever receives it, and a parent dictionary is closed as soon as its child is
// open, except in deletion, which may still have to change the parent.
VARNOX_DEFINE_UTILITY_CLASS(ArxDistionary)

namespace varnox {
namespace detail {

AcDbObject* getOrCreateEntry(AcDbDictionary* dict, const wchar_t* key, AcRxClass* kind) {
  AcDbObject* entry = nullptr;
  Acad::ErrorStatus es = dict->getAt(key, entry, AcDb::kForWrite);
  // Just a missing key leads to creation. Any other error returns null, so that an entry which
  // exists but cannot be opened is not replaced.
  if (es == Acad::eKeyNotFound) {
    entry = kind == AcDbDictionary::desc() ? static_cast<AcDbObject*>(new AcDbDictionary())
                                           : static_cast<AcDbObject*>(new AcDbXrecord());
    AcDbObjectId id;
    // A stored object belongs to the database and stays open for the caller; a refused one has no
    // owner and must be deleted here.
    if (dict->setAt(key, entry, id) != Acad::eOk) {
      delete entry;
      return nullptr;
    }
    return entry;
  }
  if (es != Acad::eOk) return nullptr;
  if (!entry->isKindOf(kind)) {
    entry->close();
    return nullptr;
  }
  return entry;
}

int storeXrecordData(AcDbXrecord* xrec, resbuf*& data, bool append) {
  resbuf* head = data;
  resbuf* last = nullptr;
  if (append) {
    resbuf* old = nullptr;
    xrec->rbChain(&old);
    if (old) {
      for (last = old; last->rbnext; last = last->rbnext) {
      }
      // Links the caller's chain behind the copy of the old values, without copying it. Stored A,
      // B and new C become A, B, C with last at B. An empty xrecord leaves last null, and data is
      // stored as it came.
      last->rbnext = data;
      head = old;
    }
  }
  Acad::ErrorStatus es = xrec->setFromRbChain(*head, nullptr);
  xrec->close();
  if (es == Acad::eOk) {
    data = head;
    return 1;
  }
  // The caller keeps its own chain as it was.
  if (last) {
    // Cutting after last separates the two chains again, so that the release frees the old values
    // and not the caller's nodes.
    last->rbnext = nullptr;
    acutRelRb(head);
  }
  return 0;
}

int readXrecordData(AcDbDictionary* dict, const wchar_t* key, resbuf*& data) {
  AcDbObject* obj = nullptr;
  if (dict->getAt(key, obj, AcDb::kForRead) != Acad::eOk) return 0;
  int result = 0;
  // data is not touched when the key is missing or holds another kind of object, which is why
  // Arx_ReadNamedObjDict sets it to null first.
  if (auto* xrec = AcDbXrecord::cast(obj)) result = xrec->rbChain(&data) == Acad::eOk ? 1 : 0;
  obj->close();
  return result;
}

}  // namespace detail
}  // namespace varnox

namespace {

AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

// The xrecord dictName/key, made when missing, open for write; null on
// failure.
AcDbXrecord* openOrCreate(const wchar_t* dictName, const wchar_t* key) {
  AcDbDictionary* nod = nullptr;
  if (workingDb()->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk) return nullptr;
  AcDbObject* sub = varnox::detail::getOrCreateEntry(nod, dictName, AcDbDictionary::desc());
  nod->close();
  if (!sub) return nullptr;
  AcDbObject* rec =
      varnox::detail::getOrCreateEntry(static_cast<AcDbDictionary*>(sub), key, AcDbXrecord::desc());
  sub->close();
  // The cast is valid because getOrCreateEntry() has checked the kind; a null passes through.
  return static_cast<AcDbXrecord*>(rec);
}

// The sub-dictionary dictName opened for read; null when missing.
AcDbDictionary* openSubForRead(const wchar_t* dictName) {
  AcDbDictionary* nod = nullptr;
  if (workingDb()->getNamedObjectsDictionary(nod, AcDb::kForRead) != Acad::eOk) return nullptr;
  AcDbObject* sub = nullptr;
  Acad::ErrorStatus es = nod->getAt(dictName, sub, AcDb::kForRead);
  nod->close();
  if (es != Acad::eOk) return nullptr;
  if (!AcDbDictionary::cast(sub)) {
    sub->close();
    return nullptr;
  }
  return static_cast<AcDbDictionary*>(sub);
}

int addOrPaste(const wchar_t* dictName, const wchar_t* key, resbuf*& data, bool append) {
  // Checked before anything is opened, so bad arguments create no dictionary, and
  // storeXrecordData() can dereference data.
  if (!dictName || !key || !data) return 0;
  AcDbXrecord* xrec = openOrCreate(dictName, key);
  if (!xrec) return 0;
  return varnox::detail::storeXrecordData(xrec, data, append);
}

}  // namespace

int ArxDistionary::Arx_AddNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data) {
  return addOrPaste(dictName, key, data, false);
}

int ArxDistionary::Arx_PasteNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data) {
  return addOrPaste(dictName, key, data, true);
}

int ArxDistionary::Arx_ReadNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data) {
  data = nullptr;
  if (!dictName || !key) return 0;
  AcDbDictionary* sub = openSubForRead(dictName);
  if (!sub) return 0;
  int result = varnox::detail::readXrecordData(sub, key, data);
  sub->close();
  return result;
}

int ArxDistionary::Arx_DeleteNamedObjDict(const wchar_t* dictName, const wchar_t* key) {
  if (!dictName || !key) return 0;
  AcDbDictionary* nod = nullptr;
  if (workingDb()->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk) return 0;
  AcDbObject* obj = nullptr;
  if (nod->getAt(dictName, obj, AcDb::kForWrite) != Acad::eOk) {
    nod->close();
    return 0;
  }
  auto* sub = AcDbDictionary::cast(obj);
  if (!sub) {
    obj->close();
    nod->close();
    return 0;
  }
  int result = 0;
  AcDbObjectId recId;
  sub->getAt(key, recId);
  AcDbObject* rec = nullptr;
  if (!recId.isNull() && acdbOpenAcDbObject(rec, recId, AcDb::kForWrite) == Acad::eOk) {
    if (rec->erase(true) == Acad::eOk) result = 1;
    rec->close();
  }
  // By identifier: an erased entry is no longer found by its key.
  if (!recId.isNull()) sub->remove(recId);
  // The count is taken after the removal above, so deleting the last record gives 0 here. The
  // parent was opened for write because its entry goes too.
  if (sub->numEntries() == 0) {
    AcDbObjectId subId = sub->objectId();
    if (sub->erase(true) == Acad::eOk) nod->remove(subId);
  }
  sub->close();
  nod->close();
  return result;
}

int ArxDistionary::Arx_ReadDictRecNameArr(const wchar_t* dictName, CStringArray& names) {
  names.RemoveAll();
  if (!dictName) return 0;
  AcDbDictionary* sub = openSubForRead(dictName);
  if (!sub) return 0;
  AcDbDictionaryIterator* it = sub->newIterator();
  for (; !it->done(); it->next()) names.Add(it->name());
  // The iterator belongs to the caller of newIterator() and is freed before its dictionary is
  // closed.
  delete it;
  sub->close();
  return 1;
}
