// Helpers of the DXF tests: a custom entity registered by a "module", text
// forms of a drawing to compare, counts of entities per kind, and paths.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf_testing.h"
#include "host.h"

namespace dxftest {

// A point with two elevations and a text handle, filed like the library's
// elevation point: its own subclass after the point's data. Registered
// with an application name, as a module's class is.
class ElePoint : public AcDbPoint {
 public:
  static inline AcRxClass* gpDesc = nullptr;
  static AcRxClass* desc() {
    if (!gpDesc)
      gpDesc = newAcRxClass(
          L"VxTestElePoint", L"AcDbPoint", 27, 2, 0xBFF, []() -> AcRxObject* { return new ElePoint(); },
          L"VXTESTELEPOINT", L"VxTestApp");
    return gpDesc;
  }
  AcRxClass* isA() const override { return desc(); }

  double origin = 99999999999.0, design = 99999999999.0;
  CString textHandle;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
    AcDbEntity::dwgOutFields(f);
    f->writeDouble(origin);
    f->writeDouble(design);
    f->writeString(textHandle);
    return f->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
    AcDbEntity::dwgInFields(f);
    f->readDouble(&origin);
    f->readDouble(&design);
    f->readString(textHandle);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override {
    AcDbEntity::dxfOutFields(f);
    f->writeSubclassMarker(L"VxTestElePoint");
    f->writeDouble(AcDb::kDxfReal, origin);
    f->writeDouble(AcDb::kDxfTxtStyleXScale, design);
    f->writeString(AcDb::kDxfText, textHandle);
    return Acad::eOk;
  }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override {
    AcDbEntity::dxfInFields(f);
    if (!f->atSubclassData(L"VxTestElePoint")) return Acad::eOk;
    resbuf rb{};
    while (f->readItem(&rb) == Acad::eOk) {
      if (rb.restype == 40)
        origin = rb.resval.rreal;
      else if (rb.restype == 41)
        design = rb.resval.rreal;
      else if (rb.restype == 1)
        textHandle = rb.resval.rstring;
      else {
        f->pushBackItem();
        break;
      }
    }
    return Acad::eOk;
  }
};

inline std::string writeText(AcDbDatabase* db) {
  std::string out;
  EXPECT_EQ(vxhost::writeDxf(db, out), Acad::eOk);
  return out;
}

// The groups of a DXF text as (code, value) pairs, values trimmed of a
// trailing CR.
inline std::vector<std::pair<int, std::string>> pairs(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(text);
  std::string c, v;
  while (std::getline(in, c) && std::getline(in, v)) {
    if (!v.empty() && v.back() == '\r') v.pop_back();
    out.emplace_back(std::stoi(c), v);
  }
  return out;
}

// The text with what the writer makes up for each write (handles of
// BLOCK/ENDBLK/SEQEND/LAYOUT and of the layout dictionary, the handle seed)
// replaced by their order of appearance, so that two writes of the same
// drawing compare equal.
inline std::string normalized(const std::string& text) {
  auto ps = pairs(text);
  std::map<std::string, std::string> made;
  for (size_t i = 0; i + 1 < ps.size(); ++i) {
    if (ps[i].first == 0 &&
        (ps[i].second == "BLOCK" || ps[i].second == "ENDBLK" || ps[i].second == "SEQEND" ||
         ps[i].second == "LAYOUT") &&
        ps[i + 1].first == 5)
      made.emplace(ps[i + 1].second, "");
    if (ps[i].first == 3 && ps[i].second == "ACAD_LAYOUT" && ps[i + 1].first == 350)
      made.emplace(ps[i + 1].second, "");
  }
  int n = 0;
  std::string out;
  for (size_t i = 0; i < ps.size(); ++i) {
    auto [code, value] = ps[i];
    if (i > 0 && ps[i - 1].first == 9 && ps[i - 1].second == "$HANDSEED") value = "seed";
    bool handleCode = code == 5 || code == 105 || (code >= 320 && code <= 369);
    auto it = made.find(value);
    if (handleCode && it != made.end()) {
      if (it->second.empty()) it->second = "S" + std::to_string(++n);
      value = it->second;
    }
    out += std::to_string(code) + "|" + value + "\n";
  }
  return out;
}

// Entities of model space per DXF name.
inline std::map<std::string, int> modelSpaceCounts(AcDbDatabase* db) {
  std::map<std::string, int> counts;
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return counts;
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (!ms) return counts;
  for (const AcDbObjectId& id : ms->entityIds()) {
    if (id.isErased()) continue;
    AcDbProxyEntity* kept = nullptr;
    if (acdbOpenObject(kept, id, AcDb::kForRead) == Acad::eOk) {
      counts[CString(kept->originalDxfName()).toUtf8()]++;
      kept->close();
      continue;
    }
    const AcRxClass* c = id.objectClass();
    while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
    counts[c ? CString(c->dxfName()).toUtf8() : "?"]++;
  }
  ms->close();
  return counts;
}

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string dataDir() { return VARNOX_TEST_DATA_DIR; }
// The shared sample drawings beside the repository (or where
// VARNOX_DXF_SAMPLES says).
inline std::string samplesDir() {
  if (const char* env = std::getenv("VARNOX_DXF_SAMPLES")) return env;
  return std::string(VARNOX_TEST_DATA_DIR) + "/../../../shared/dxf-samples/gdal";
}

// A folder of this test program's own, removed when the program ends.
inline std::string& tempDirPath() {
  static std::string dir;
  return dir;
}
inline std::string tempDir() {
  std::string& dir = tempDirPath();
  if (dir.empty()) {
    char tmpl[] = "/tmp/vxdxf-XXXXXX";
    if (const char* d = mkdtemp(tmpl)) {
      dir = d;
      std::atexit([] {
        std::string cmd = "rm -rf '" + tempDirPath() + "'";
        if (std::system(cmd.c_str()) != 0)
          std::fprintf(stderr, "could not remove %s\n", tempDirPath().c_str());
      });
    }
  }
  return dir;
}

// Switches the process to a locale whose decimal separator is a comma,
// building one with localedef when none is installed; false when neither
// works.
inline bool useDecimalCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) return true;
  std::string dir = tempDir() + "/locale";
  std::string cmd =
      "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// The first place where two texts differ, with a few lines around it.
inline std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::vector<std::string> la, lb;
  for (std::string l; std::getline(ia, l);) la.push_back(l);
  for (std::string l; std::getline(ib, l);) lb.push_back(l);
  size_t i = 0;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
  if (i == la.size() && i == lb.size()) return "";
  std::string out = "first difference at line " + std::to_string(i + 1) + "\n";
  for (size_t k = i >= 3 ? i - 3 : 0; k < i + 4; ++k)
    out += (k < la.size() ? la[k] : "<end>") + "    |    " + (k < lb.size() ? lb[k] : "<end>") + "\n";
  return out;
}

inline std::string joinMessages(const std::vector<std::string>& m) {
  std::string s;
  for (const auto& x : m) s += x + "\n";
  return s;
}

}  // namespace dxftest
