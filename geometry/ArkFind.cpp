// Array searches and folder listings.
#include "geometry/ArkFind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "base/cfilefind.h"

// Finds values in arrays by linear scan and lists the files of a folder. Both listing calls go
// through listFiles, which builds one search path and filters what CFileFind reports. They differ
// in how they treat a folder that cannot be entered: one drops it and searches with the bare
// pattern, the other refuses.
VARNOX_DEFINE_UTILITY_CLASS(ArkFind)

long ArkFind::Arx_FindPointInPtArr(AcGePoint3d pt, AcGePoint3dArray arr) {
  for (int i = 0; i < arr.length(); ++i)
    if (arr[i] == pt) return i;
  return -1;
}

long ArkFind::Arx_FindNumInNumArr(double x, AcGeDoubleArray arr) {
  // The bound is strict, and a NaN on either side never matches because its comparison is false.
  for (int i = 0; i < arr.length(); ++i)
    if (std::fabs(arr[i] - x) < 1e-8) return i;
  return -1;
}

long ArkFind::Arx_FindNumInNumArr(int x, AcArray<int> arr) {
  for (int i = 0; i < arr.length(); ++i)
    if (arr[i] == x) return i;
  return -1;
}

long ArkFind::Arx_FindIdInIdArr(AcDbObjectId id, AcDbObjectIdArray arr) {
  for (int i = 0; i < arr.length(); ++i)
    if (arr[i] == id) return i;
  return -1;
}

long ArkFind::Arx_FindstrInstrArr(CString s, CStringArray& arr) {
  for (int i = 0; i < arr.GetSize(); ++i)
    if (s.CompareNoCase(arr[i]) == 0) return i;
  return -1;
}

namespace {

// A folder the process could make its current directory; a backslash
// separates folders, as it does for the host's calls.
bool canEnter(const CString& folder) {
  CString p = folder;
  p.Replace(L'\\', L'/');
  std::string path = p.toUtf8();
  struct stat st {};
  // X_OK on a directory asks for the right to pass through it, not to list it.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The files matching pattern, looked up in folder as if it were the
// current directory (an absolute pattern stands on its own).
void listFiles(const CString& folder, const CString& pattern, const CString& prefix, CStringArray& names) {
  CString p = pattern;
  bool absolute = !p.IsEmpty() && (p[0] == L'/' || p[0] == L'\\');
  if (!absolute && !folder.IsEmpty() && canEnter(folder)) {
    CString base = folder;
    base.Replace(L'\\', L'/');
    if (base.Right(1) != L"/") base += L"/";
    p = base + p;
  }
  CFileFind finder;
  BOOL more = finder.FindFile(p);
  while (more) {
    // FindNextFile loads the entry that the getters below read, and its result only says whether
    // another follows. The last file is therefore handled after more has turned false.
    more = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    CString name = finder.GetFileName();
    // With prefix "ab", "AB1.dxf" stays, while a file named just "ab" is dropped.
    if (!prefix.IsEmpty() &&
        !(name.GetLength() > prefix.GetLength() && name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0))
      continue;
    names.Add(name);
  }
  finder.Close();
}

}  // namespace

void ArkFind::Arx_FindFile(CString folder, CString pattern, CStringArray& names) {
  names.RemoveAll();
  listFiles(folder, pattern, CString(), names);
}

bool ArkFind::Arx_FindFile(CString folder, CString prefix, CString pattern, CStringArray& names) {
  if (pattern.IsEmpty() || folder.IsEmpty()) return false;
  names.RemoveAll();
  // Tested before listFiles, which would otherwise fall back to the bare pattern.
  if (!canEnter(folder)) return false;
  listFiles(folder, pattern, prefix, names);
  return true;
}
