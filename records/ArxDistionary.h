// Drawing-wide data: xrecords under keys in the dictionaries of the named
// objects dictionary (named objects dictionary -> dictName -> key).
//
// Results are 1 for success and 0 for failure. A chain handed in to the add
// operation stays the caller's. Where a chain is handed back through the
// resbuf*& argument (reads and paste), the caller owns the chain it then
// points to and releases it with acutRelRb. A null name, key or data chain
// gives 0 and changes nothing. A failed add or paste leaves the argument as
// it was handed in; a sub-dictionary made on the way stays.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxDistionary {
  VARNOX_UTILITY_CLASS(ArxDistionary)

  // Makes what is missing on the path and sets the xrecord's data to a copy
  // of data. 0 when an entry on the way is of another kind.
  static int Arx_AddNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data);
  // Makes what is missing and appends data to the xrecord's data: the
  // stored values are the old ones followed by data's. On success data
  // points to the head of a chain of the old values linked to the caller's
  // own chain (which it now ends), so that the caller releases the whole.
  static int Arx_PasteNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data);
  // data receives a copy of the xrecord's data (null when it is missing).
  static int Arx_ReadNamedObjDict(const wchar_t* dictName, const wchar_t* key, resbuf*& data);
  // Erases the xrecord; a sub-dictionary left without entries is erased
  // too. 0 when there is no such xrecord.
  static int Arx_DeleteNamedObjDict(const wchar_t* dictName, const wchar_t* key);
  // The keys of the dictionary dictName, in dictionary order; 1 when the
  // dictionary was read.
  static int Arx_ReadDictRecNameArr(const wchar_t* dictName, CStringArray& names);
};
