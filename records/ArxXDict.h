// Data attached to one object: xrecords under keys in the object's
// extension dictionary.
//
// Results are 1 for success and 0 for failure; chains are owned as by
// ArxDistionary (the caller releases what it is handed back). A null key or
// data chain gives 0 and changes nothing. An extension dictionary made on
// the way stays, also when it ends empty.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxXDict {
  VARNOX_UTILITY_CLASS(ArxXDict)

  // Makes the extension dictionary and the xrecord when missing and sets
  // the xrecord's data to a copy of data.
  static int Arx_AddObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data);
  // The same, appending data to the xrecord's data (data then as in
  // ArxDistionary::Arx_PasteNamedObjDict).
  static int Arx_PasteObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data);
  // data receives a copy of the xrecord's data; 0 and null when the object
  // has no extension dictionary or no such key.
  static int Arx_ReadObjExtDict(AcDbObjectId id, const wchar_t* key, resbuf*& data);
  // Erases the xrecord and removes its key; 0 when there is no such key.
  static int Arx_DeleteObjExtDict(AcDbObjectId id, const wchar_t* key);
};
