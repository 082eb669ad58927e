// Registry values and install folders.
#include "records/ArxRegedit.h"

#include <algorithm>
#include <cwchar>

VARNOX_DEFINE_UTILITY_CLASS(ArxRegedit)

namespace {

constexpr int kReadBufferChars = 4096;
constexpr int kWriteBufferChars = 4096;
constexpr int kFolderBufferChars = 260;

// The module's one read buffer.
wchar_t gReadBuffer[kReadBufferChars];

// Queries a text value of an open key into the read buffer, offering
// chars characters of it; 1 and the text when it fits and is text.
int queryText(HKEY key, const wchar_t* valueName, int chars, CString& value) {
  const DWORD bytes = static_cast<DWORD>(chars * sizeof(wchar_t));
  DWORD type = REG_NONE, size = bytes;
  if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(gReadBuffer), &size) !=
      ERROR_SUCCESS)
    return 0;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return 0;
  // A value stored without its terminator ends at the size read.
  std::size_t got = std::min<std::size_t>(size, bytes) / sizeof(wchar_t);
  value = CString(gReadBuffer, static_cast<int>(wcsnlen(gReadBuffer, got)));
  return 1;
}

int getValue(HKEY hive, const CString& key, const CString& valueName, CString& value) {
  value = L"";
  HKEY h = nullptr;
  if (RegCreateKeyW(hive, key, &h) != ERROR_SUCCESS) return 0;
  int ok = queryText(h, valueName, kReadBufferChars, value);
  RegCloseKey(h);
  if (!ok) value = L"";
  return ok;
}

int setValue(HKEY hive, const CString& key, const CString& valueName, const CString& value) {
  // Each text goes through a buffer of 4096 characters: a longer one is
  // refused rather than cut.
  if (key.GetLength() >= kWriteBufferChars || valueName.GetLength() >= kWriteBufferChars ||
      value.GetLength() >= kWriteBufferChars)
    return 0;
  HKEY h = nullptr;
  if (RegCreateKeyExW(hive, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  DWORD bytes = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
  LSTATUS es = RegSetValueExW(h, valueName, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(static_cast<const wchar_t*>(value)), bytes);
  RegCloseKey(h);
  return es == ERROR_SUCCESS ? 1 : 0;
}

void endWithBackslash(CString& path) {
  if (path.IsEmpty() || path[path.GetLength() - 1] != L'\\') path += L"\\";
}

// Where a release records its folder.
struct Release {
  const wchar_t* releaseKey;  // below the local machine hive
  bool curVerUser;            // "CurVer" looked for below the current user hive
  bool curVerMachine;         // then below the local machine hive
  const wchar_t* defaultProduct;
  bool tryLocation;  // "Location" after "AcadLocation"
};

int releasePath(const Release& r, CString& path) {
  path = L"";
  CString releaseKey = r.releaseKey;
  CString product;
  if (r.curVerUser) ArxRegedit::Arx_GetValueToRegUser(releaseKey, L"CurVer", product);
  if (product.IsEmpty() && r.curVerMachine) ArxRegedit::Arx_GetValueToReg(releaseKey, L"CurVer", product);
  if (product.IsEmpty()) product = r.defaultProduct;
  CString folderKey;
  folderKey.Format(L"%s\\%s", static_cast<const wchar_t*>(releaseKey), static_cast<const wchar_t*>(product));
  CString folder;
  ArxRegedit::Arx_GetValueToReg(folderKey, L"AcadLocation", folder);
  if (folder.IsEmpty() && r.tryLocation) ArxRegedit::Arx_GetValueToReg(folderKey, L"Location", folder);
  if (folder.IsEmpty()) return 0;
  endWithBackslash(folder);
  path = folder;
  return 1;
}

CString releaseKeyOf(const wchar_t* release) {
  CString key;
  key.Format(L"SOFTWARE\\Autodesk\\AutoCAD\\%s", release);
  return key;
}

// The "AcadLocation" of a key opened for reading; 0 when the key does not
// open (opened then says so) or the value cannot be read.
int readFolder(const wchar_t* key, CString& folder, bool& opened) {
  folder = L"";
  HKEY h = nullptr;
  opened = RegOpenKeyW(HKEY_LOCAL_MACHINE, key, &h) == ERROR_SUCCESS;
  if (!opened) return 0;
  int ok = queryText(h, L"AcadLocation", kFolderBufferChars, folder);
  RegCloseKey(h);
  return ok;
}

}  // namespace

int ArxRegedit::Arx_GetValueToReg(CString key, CString valueName, CString& value) {
  return getValue(HKEY_LOCAL_MACHINE, key, valueName, value);
}

int ArxRegedit::Arx_GetValueToRegUser(CString key, CString valueName, CString& value) {
  return getValue(HKEY_CURRENT_USER, key, valueName, value);
}

int ArxRegedit::Arx_SetValueToReg(CString key, CString valueName, CString value) {
  return setValue(HKEY_LOCAL_MACHINE, key, valueName, value);
}

int ArxRegedit::Arx_SetValueToRegUser(CString key, CString valueName, CString value) {
  return setValue(HKEY_CURRENT_USER, key, valueName, value);
}

int ArxRegedit::Arx_GetCAD2000Path(CString& path) {
  return releasePath({L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0", false, true, L"", false}, path);
}

int ArxRegedit::Arx_GetCAD2004Path(CString& path) {
  return releasePath({L"SOFTWARE\\Autodesk\\AutoCAD\\R16.0", true, true, L"ACAD-201:804", false}, path);
}

int ArxRegedit::Arx_GetCAD2005Path(CString& path) {
  return releasePath({L"SOFTWARE\\Autodesk\\AutoCAD\\R16.1", true, true, L"ACAD-301:409", false}, path);
}

int ArxRegedit::Arx_GetCAD2006Path(CString& path) {
  return releasePath({L"SOFTWARE\\Autodesk\\AutoCAD\\R16.2", true, true, L"ACAD-4001:409", false}, path);
}

int ArxRegedit::Arx_GetCAD2007Path(CString& path) {
  return releasePath({L"SOFTWARE\\Autodesk\\AutoCAD\\R17.0", true, true, L"ACAD-5001:804", false}, path);
}

int ArxRegedit::Arx_GetCAD2008Path(CString& path) {
  CString key = releaseKeyOf(L"R17.1");
  return releasePath({key, true, false, L"ACAD-6001:804", true}, path);
}

int ArxRegedit::Arx_GetCAD2009Path(CString& path) {
  CString key = releaseKeyOf(L"R17.2");
  return releasePath({key, true, false, L"ACAD-7001:804", true}, path);
}

int ArxRegedit::Arx_GetMap2000Path(CString& path) {
  path = L"";
  CString folder;
  bool opened = false;
  int ok = readFolder(L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-1:804", folder, opened);
  if (opened) {
    if (!ok) return 0;
    folder.MakeUpper();
    if (folder.Find(L"MAP") >= 0) {
      endWithBackslash(folder);
      path = folder;
      return 1;
    }
  }
  if (!readFolder(L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-2:804", folder, opened)) return 0;
  if (folder.IsEmpty()) return 0;
  endWithBackslash(folder);
  path = folder;
  return 1;
}
