// Registry values and the install folders of releases, on a store the test
// prepares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/registry_store.h"

namespace {

class ArxRegeditTest : public ::testing::Test {
 protected:
  TempRegistryStore store_;
};

// Writes a text value straight through the registry calls.
void put(HKEY hive, const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyW(hive, key, &h), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

bool keyExists(HKEY hive, const wchar_t* key) {
  HKEY h = nullptr;
  if (RegOpenKeyW(hive, key, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

std::string narrow(const CString& s) { return s.toUtf8(); }

TEST_F(ArxRegeditTest, ValuesGoAndComeBackInEachHive) {
  CString v;
  ASSERT_EQ(ArxRegedit::Arx_SetValueToReg(L"SOFTWARE\\Varnox\\Test", L"Folder", L"D:\\工程\\"), 1);
  ASSERT_EQ(ArxRegedit::Arx_SetValueToRegUser(L"SOFTWARE\\Varnox\\Test", L"Folder", L"E:\\user\\"), 1);
  EXPECT_EQ(ArxRegedit::Arx_GetValueToReg(L"software\\varnox\\TEST", L"folder", v), 1);
  EXPECT_EQ(narrow(v), "D:\\工程\\");
  EXPECT_EQ(ArxRegedit::Arx_GetValueToRegUser(L"SOFTWARE\\Varnox\\Test", L"Folder", v), 1);
  EXPECT_EQ(narrow(v), "E:\\user\\");
  // A missing value: 0 and empty. A missing key: 0, and the key is left
  // behind empty.
  v = L"stale";
  EXPECT_EQ(ArxRegedit::Arx_GetValueToReg(L"SOFTWARE\\Varnox\\Test", L"Nothing", v), 0);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Varnox\\Absent"));
  EXPECT_EQ(ArxRegedit::Arx_GetValueToReg(L"SOFTWARE\\Varnox\\Absent", L"x", v), 0);
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Varnox\\Absent"));
  // A value that is not text does not read as text.
  HKEY h = nullptr;
  DWORD number = 7;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Numbers", &h), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, L"n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(ArxRegedit::Arx_GetValueToRegUser(L"Numbers", L"n", v), 0);
  EXPECT_TRUE(v.IsEmpty());
}

TEST_F(ArxRegeditTest, LimitsOfTheBuffers) {
  struct Case {
    int keyChars, nameChars, valueChars, expected;
  };
  for (const Case& c : {Case{10, 10, 4095, 1}, Case{10, 10, 4096, 0}, Case{10, 4095, 10, 1},
                        Case{10, 4096, 10, 0}, Case{4096, 10, 10, 0}}) {
    SCOPED_TRACE(testing::Message() << c.keyChars << " " << c.nameChars << " " << c.valueChars);
    CString key(L'k', c.keyChars), name(L'n', c.nameChars), value(L'v', c.valueChars);
    EXPECT_EQ(ArxRegedit::Arx_SetValueToRegUser(key, name, value), c.expected);
    if (c.expected) {
      // The longest value takes the whole read buffer.
      HKEY h = nullptr;
      ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, key, &h), ERROR_SUCCESS);
      DWORD size = 0;
      ASSERT_EQ(RegQueryValueExW(h, name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
      RegCloseKey(h);
      EXPECT_EQ(size, static_cast<DWORD>((c.valueChars + 1) * sizeof(wchar_t)));
      CString back;
      EXPECT_EQ(ArxRegedit::Arx_GetValueToRegUser(key, name, back), 1);
      EXPECT_EQ(back, value);
    }
  }
  // A value stored by another writer that exceeds the read buffer is not
  // cut: the read fails.
  put(HKEY_CURRENT_USER, L"Long", L"v", std::wstring(4096, L'x'));
  CString v;
  EXPECT_EQ(ArxRegedit::Arx_GetValueToRegUser(L"Long", L"v", v), 0);
  EXPECT_TRUE(v.IsEmpty());
}

struct Release {
  const char* name;
  int (*get)(CString&);
  const wchar_t* releaseKey;
  const wchar_t* defaultProduct;
  bool userCurVer, machineCurVer, location;
};

const Release kReleases[] = {
    {"2000", &ArxRegedit::Arx_GetCAD2000Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0", L"", false, true, false},
    {"2004", &ArxRegedit::Arx_GetCAD2004Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R16.0", L"ACAD-201:804", true,
     true, false},
    {"2005", &ArxRegedit::Arx_GetCAD2005Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R16.1", L"ACAD-301:409", true,
     true, false},
    {"2006", &ArxRegedit::Arx_GetCAD2006Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R16.2", L"ACAD-4001:409", true,
     true, false},
    {"2007", &ArxRegedit::Arx_GetCAD2007Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R17.0", L"ACAD-5001:804", true,
     true, false},
    {"2008", &ArxRegedit::Arx_GetCAD2008Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R17.1", L"ACAD-6001:804", true,
     false, true},
    {"2009", &ArxRegedit::Arx_GetCAD2009Path, L"SOFTWARE\\Autodesk\\AutoCAD\\R17.2", L"ACAD-7001:804", true,
     false, true},
};

std::wstring productKey(const Release& r, const wchar_t* product) {
  return std::wstring(r.releaseKey) + L"\\" + product;
}

TEST_F(ArxRegeditTest, InstallFoldersOfEveryRelease) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    TempRegistryStore fresh;
    CString path = L"stale";
    // Nothing installed.
    EXPECT_EQ(r.get(path), 0);
    EXPECT_TRUE(path.IsEmpty());
    // The default product key, a folder without its trailing backslash.
    put(HKEY_LOCAL_MACHINE, productKey(r, r.defaultProduct).c_str(), L"AcadLocation",
        L"C:\\Program Files\\CAD");
    EXPECT_EQ(r.get(path), 1);
    EXPECT_EQ(narrow(path), "C:\\Program Files\\CAD\\");
    // "CurVer" under the local machine hive names another product key.
    put(HKEY_LOCAL_MACHINE, r.releaseKey, L"CurVer", L"ACAD-9:409");
    put(HKEY_LOCAL_MACHINE, productKey(r, L"ACAD-9:409").c_str(), L"AcadLocation", L"D:\\Machine\\");
    EXPECT_EQ(r.get(path), 1);
    EXPECT_EQ(narrow(path), r.machineCurVer ? "D:\\Machine\\" : "C:\\Program Files\\CAD\\");
    // "CurVer" under the current user hive comes first where it is read.
    put(HKEY_CURRENT_USER, r.releaseKey, L"CurVer", L"ACAD-8:804");
    put(HKEY_LOCAL_MACHINE, productKey(r, L"ACAD-8:804").c_str(), L"AcadLocation", L"E:\\User\\");
    EXPECT_EQ(r.get(path), 1);
    EXPECT_EQ(narrow(path), r.userCurVer ? "E:\\User\\" : "D:\\Machine\\");
    // The folder under "Location" where "AcadLocation" is missing.
    put(HKEY_LOCAL_MACHINE, productKey(r, L"ACAD-8:804").c_str(), L"AcadLocation", L"");
    put(HKEY_LOCAL_MACHINE, productKey(r, L"ACAD-8:804").c_str(), L"Location", L"F:\\Loc");
    path = L"stale";
    int found = r.get(path);
    if (!r.userCurVer) {
      EXPECT_EQ(found, 1);  // the user's "CurVer" is not read
    } else if (r.location) {
      EXPECT_EQ(found, 1);
      EXPECT_EQ(narrow(path), "F:\\Loc\\");
    } else {
      EXPECT_EQ(found, 0);
      EXPECT_TRUE(path.IsEmpty());
    }
  }
}

TEST_F(ArxRegeditTest, Map2000Folder) {
  const wchar_t* first = L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-1:804";
  const wchar_t* second = L"SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-2:804";
  CString path;
  EXPECT_EQ(ArxRegedit::Arx_GetMap2000Path(path), 0);
  struct Case {
    const wchar_t* firstFolder;   // null: no first key
    const wchar_t* secondFolder;  // null: no second key
    int expected;
    const char* path;
  };
  const Case cases[] = {
      {L"c:\\cad\\map2000", L"D:\\Other", 1, "C:\\CAD\\MAP2000\\"},
      {L"C:\\MAP\\", nullptr, 1, "C:\\MAP\\"},
      {L"c:\\cad 2000", L"d:\\Second\\", 1, "d:\\Second\\"},
      {nullptr, L"d:\\Second", 1, "d:\\Second\\"},
      {L"c:\\cad", nullptr, 0, ""},
      {nullptr, L"", 0, ""},
      {L"", L"d:\\Second", 1, "d:\\Second\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.expected);
    TempRegistryStore fresh;
    if (c.firstFolder) put(HKEY_LOCAL_MACHINE, first, L"AcadLocation", c.firstFolder);
    if (c.secondFolder) put(HKEY_LOCAL_MACHINE, second, L"AcadLocation", c.secondFolder);
    path = L"stale";
    EXPECT_EQ(ArxRegedit::Arx_GetMap2000Path(path), c.expected);
    EXPECT_EQ(narrow(path), c.path);
  }
  // A first folder longer than its 260-character buffer does not read, and
  // the second key is not tried.
  TempRegistryStore fresh;
  put(HKEY_LOCAL_MACHINE, first, L"AcadLocation", L"c:\\map\\" + std::wstring(260, L'x'));
  put(HKEY_LOCAL_MACHINE, second, L"AcadLocation", L"d:\\Second");
  path = L"stale";
  EXPECT_EQ(ArxRegedit::Arx_GetMap2000Path(path), 0);
  EXPECT_TRUE(path.IsEmpty());
}

}  // namespace
