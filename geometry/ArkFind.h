// Searching arrays for a value, and listing the files of a folder.
//
// Searches scan from index 0 and answer the first match, or -1 (also for an
// empty array). The file listings enumerate the folder directly and leave
// the process's current directory alone; names come without their folder,
// in name order, directories and "." / ".." left out.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArkFind {
  VARNOX_UTILITY_CLASS(ArkFind)

  // By point equality under the global tolerance.
  static long Arx_FindPointInPtArr(AcGePoint3d pt, AcGePoint3dArray arr);
  // By an absolute difference strictly below 1e-8.
  static long Arx_FindNumInNumArr(double x, AcGeDoubleArray arr);
  static long Arx_FindNumInNumArr(int x, AcArray<int> arr);
  static long Arx_FindIdInIdArr(AcDbObjectId id, AcDbObjectIdArray arr);
  // Case-insensitively.
  static long Arx_FindstrInstrArr(CString s, CStringArray& arr);
  // The files of folder matching pattern. A folder that does not exist is
  // searched for as the current directory would be (pattern relative to it).
  static void Arx_FindFile(CString folder, CString pattern, CStringArray& names);
  // The same, keeping only names strictly longer than prefix that start with
  // it (case-blind; an empty prefix keeps all). False, names untouched, for
  // an empty pattern or folder; false, names empty, for a folder that cannot
  // be entered; true otherwise, also when nothing matched.
  static bool Arx_FindFile(CString folder, CString prefix, CString pattern, CStringArray& names);
};
