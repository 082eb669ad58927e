// Steps shared by the named-dictionary and extension-dictionary operations.
#pragma once

#include "host.h"

namespace varnox {
namespace detail {

// The entry key of dict (open for write), opened for write, or a new object
// of kind (a dictionary or an xrecord) stored under key when the key is
// missing. Null when the lookup fails otherwise, the store fails (the new
// object is deleted) or the entry is of another kind (closed again).
AcDbObject* getOrCreateEntry(AcDbDictionary* dict, const wchar_t* key, AcRxClass* kind);

// Sets the xrecord's data to data (append false) or to its data followed by
// data (append true, data then pointing to the head of the joined chain);
// closes the xrecord. 1 on success; on failure data is as handed in.
int storeXrecordData(AcDbXrecord* xrec, resbuf*& data, bool append);

// A copy of the data of the xrecord key in dict (open for read), or null;
// 1 when the copy was taken. dict is not closed.
int readXrecordData(AcDbDictionary* dict, const wchar_t* key, resbuf*& data);

}  // namespace detail
}  // namespace varnox
