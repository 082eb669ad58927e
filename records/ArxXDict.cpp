// Xrecords in extension dictionaries.
#include "records/ArxXDict.h"

#include "records/ArxDistionary_internal.h"

// Each call goes from the object to its extension dictionary and from there to the xrecord under
// the key, and leaves the copying of chains to the varnox::detail helpers. The add and the paste
// share one path that makes what is missing; the read and the delete work only with what is
// already there.
VARNOX_DEFINE_UTILITY_CLASS(ArxXDict)

namespace {

// The identifier of the object's extension dictionary, made when missing
// (create true); null when the object cannot be opened or has none.
AcDbObjectId extensionDictionaryOf(AcDbObjectId id, bool create) {
  AcDbObject* obj = nullptr;
  // Making the dictionary needs the object open for write; a mere lookup gets by with read access.
  if (acdbOpenAcDbObject(obj, id, create ? AcDb::kForWrite : AcDb::kForRead) != Acad::eOk)
    return AcDbObjectId();
  AcDbObjectId dictId = obj->extensionDictionary();
  if (dictId.isNull() && create) {
    obj->createExtensionDictionary();
    // Asked again because the creation does not hand back the identifier. It stays null if the
    // creation failed, and the caller's attempt to open it then gives 0.
    dictId = obj->extensionDictionary();
  }
  obj->close();
  return dictId;
}

int addOrPaste(AcDbObjectId id, const wchar_t* key, resbuf*& data, bool append) {
  if (!key || !data) return 0;
  AcDbObjectId dictId = extensionDictionaryOf(id, true);
  AcDbDictionary* dict = nullptr;
  if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) return 0;
  AcDbObject* rec = varnox::detail::getOrCreateEntry(dict, key, AcDbXrecord::desc());
  dict->close();
  if (!rec) return 0;
  return varnox::detail::storeXrecordData(static_cast<AcDbXrecord*>(rec), data, append);
}

}  // namespace

int ArxXDict::Arx_AddObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data) {
  return addOrPaste(id, key, data, false);
}

int ArxXDict::Arx_PasteObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data) {
  return addOrPaste(id, key, data, true);
}

int ArxXDict::Arx_ReadObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data) {
  data = nullptr;
  if (!key) return 0;
  AcDbObjectId dictId = extensionDictionaryOf(id, false);
  AcDbDictionary* dict = nullptr;
  // A null dictId ends here too, so an object that cannot be opened and one without an extension
  // dictionary both give 0 with data null.
  if (acdbOpenObject(dict, dictId, AcDb::kForRead) != Acad::eOk) return 0;
  int result = varnox::detail::readXrecordData(dict, key, data);
  dict->close();
  return result;
}

int ArxXDict::Arx_DeleteObjExtDict(AcDbObjectId id, const wchar_t* key) {
  if (!key) return 0;
  AcDbObject* obj = nullptr;
  if (acdbOpenAcDbObject(obj, id, AcDb::kForWrite) != Acad::eOk) return 0;
  AcDbDictionary* dict = nullptr;
  if (acdbOpenObject(dict, obj->extensionDictionary(), AcDb::kForWrite) != Acad::eOk) {
    obj->close();
    return 0;
  }
  AcDbObjectId recId;
  // recId stays null when the key is missing, which skips the erase and makes the result 0.
  dict->getAt(key, recId);
  AcDbObject* rec = nullptr;
  if (!recId.isNull() && acdbOpenAcDbObject(rec, recId, AcDb::kForWrite) == Acad::eOk) {
    rec->erase(true);
    rec->close();
  }
  // By identifier: an erased entry is no longer found by its key.
  int result = !recId.isNull() && dict->remove(recId) == Acad::eOk ? 1 : 0;
  dict->close();
  obj->close();
  return result;
}
