// Drawings from outside: the sample files made by many programs read with
// the entities a reference reader finds in them (MANIFEST.json beside
// them), except the kinds the host has no class for; and files in the
// forms other programs write (R12 with POLYLINE/VERTEX, R2000 with
// LWPOLYLINE, a Chinese drawing in GBK) read with their geometry and texts.
#include <gtest/gtest.h>

#include <set>

#include "db/curves.h"
#include "db/polylines.h"
#include "db/texts.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

// One sample file and what the reference reader found in it: readManifest fills it, and the first
// test compares counts, keyed by DXF name, with modelSpaceCounts. readable stays false, and counts
// empty, when the entry has no modelspace_entities object.
struct ManifestEntry {
  std::string file;
  bool readable = false;
  std::map<std::string, int> counts;
};

// The few fields of MANIFEST.json the test needs, found by their keys.
std::vector<ManifestEntry> readManifest(const std::string& path) {
  std::string j = dxftest::readFileBytes(path);
  std::vector<ManifestEntry> out;
  size_t pos = 0;
  while ((pos = j.find("\"file\": \"", pos)) != std::string::npos) {
    ManifestEntry e;
    // The key just found is 9 characters long, so pos now stands on the first character of the
    // file's name.
    pos += 9;
    e.file = j.substr(pos, j.find('"', pos) - pos);
    size_t next = j.find("\"file\": \"", pos);
    size_t m = j.find("\"modelspace_entities\": {", pos);
    // The object must lie before the next file key, or a file without one would take the counts of
    // a later file. For the last entry next is npos, the largest size_t, so the comparison still
    // holds.
    if (m != std::string::npos && m < next) {
      e.readable = true;
      size_t end = j.find('}', m);
      // The key with its brace is 24 characters, so body is what stands between the braces. An
      // empty object leaves counts empty but readable true.
      std::string body = j.substr(m + 24, end - m - 24);
      size_t q = 0;
      while ((q = body.find('"', q)) != std::string::npos) {
        size_t q2 = body.find('"', q + 1);
        std::string kind = body.substr(q + 1, q2 - q - 1);
        // stoi skips the space after the colon and stops at the comma, so " 3, ..." gives 3.
        e.counts[kind] = std::stoi(body.substr(body.find(':', q2) + 1));
        q = body.find(',', q2);
        if (q == std::string::npos) break;
      }
    }
    out.push_back(e);
  }
  return out;
}

class DxfSamples : public HostTest {};

TEST_F(DxfSamples, RealFilesReadWithTheEntitiesTheManifestLists) {
  std::string dir = dxftest::samplesDir();
  auto manifest = readManifest(dir + "/MANIFEST.json");
  // readFileBytes gives an empty string for a missing file, so a missing manifest comes out as an
  // empty list and skips the test.
  if (manifest.empty()) GTEST_SKIP() << "sample files not found at " << dir;
  // Kinds the host has no entity class for are kept as read.
  int read = 0;
  for (const ManifestEntry& e : manifest) {
    SCOPED_TRACE(e.file);
    auto* d = new AcDbDatabase(true, true);
    Acad::ErrorStatus es = d->readDwgFile(CString::fromUtf8(dir + "/" + e.file));
    if (!e.readable) {
      // What the reference reader cannot read: a status or warnings, and
      // no crash.
      if (es != Acad::eOk) {
        EXPECT_FALSE(vxhost::lastDxfReport().errors.empty());
      }
      delete d;
      continue;
    }
    ASSERT_EQ(es, Acad::eOk) << dxftest::joinMessages(vxhost::lastDxfReport().errors);
    ++read;
    auto ours = dxftest::modelSpaceCounts(d);
    // operator[] adds a 0 for a kind that was not read, which fails here against n. The added key
    // cannot trip the loop below, since the manifest has it; that loop catches kinds read beyond
    // the manifest.
    for (const auto& [kind, n] : e.counts) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(ours[kind], n);
    }
    for (const auto& [kind, n] : ours)
      EXPECT_TRUE(e.counts.count(kind)) << kind << " " << n << " not in the manifest";
    delete d;
  }
  // A lower bound, or the test would pass with hardly any entry marked readable.
  EXPECT_GE(read, 25);
}

TEST_F(DxfSamples, AnR12DrawingWithPolylinesAndACodePage) {
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(dxftest::dataDir() + "/dxf/r12_polyline.dxf")), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  auto counts = dxftest::modelSpaceCounts(d);
  EXPECT_EQ(counts["POLYLINE"], 1);
  EXPECT_EQ(counts["LINE"], 1);
  EXPECT_EQ(counts["CIRCLE"], 1);
  EXPECT_EQ(counts["POINT"], 1);
  EXPECT_EQ(counts["TEXT"], 1);
  EXPECT_EQ(counts["INSERT"], 1);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(bt->has(L"TÜR"));  // cp1252 in the file
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (auto* p = AcDb2dPolyline::cast(e)) {
      EXPECT_TRUE(p->isClosed());
      AcDbObjectIdArray vs;
      p->vxOwnedSubentities(vs);
      EXPECT_EQ(vs.length(), 3);
      // The string belongs to the caller, hence the acutDelString.
      ACHAR* layer = p->layer();
      EXPECT_STREQ(layer, L"MAUER");
      acutDelString(layer);
    }
    if (auto* l = AcDbLine::cast(e)) {
      EXPECT_EQ(l->startPoint(), AcGePoint3d(1.5, 2.5, 0));
      EXPECT_EQ(l->endPoint(), AcGePoint3d(4, 6, 0));
      EXPECT_EQ(l->colorIndex(), 3);
    }
    if (auto* t = AcDbText::cast(e)) {
      EXPECT_STREQ(t->textStringConst(), L"Grüße");  // \U+ escapes
    }
    e->close();
  }
  ms->close();
  delete d;
}

TEST_F(DxfSamples, AnR2000DrawingWithLightweightPolylines) {
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(dxftest::dataDir() + "/dxf/r2000_lwpolyline.dxf")), Acad::eOk);
  EXPECT_TRUE(vxhost::lastDxfReport().warnings.empty())
      << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  AcDbObjectId id;
  // Found by the handle written in the file, so this also checks that reading keeps handles
  // instead of numbering anew.
  ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(0x30)), Acad::eOk);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(pl->numVerts(), 4u);
  EXPECT_TRUE(pl->isClosed());
  double bulge = 0;
  pl->getBulgeAt(1, bulge);
  // EXPECT_EQ on doubles is exact: the number in the file must parse to the same double as this
  // literal.
  EXPECT_EQ(bulge, 0.41421356237);
  AcGePoint2d p;
  pl->getPointAt(2, p);
  EXPECT_EQ(p, AcGePoint2d(100, 50));
  pl->close();
  // The seed is the next handle to give out. It must lie above the handles in use, such as 0x30
  // above, or a new object would clash with one read.
  EXPECT_GE(d->handseed().value(), 0x40u);
  delete d;
}

TEST_F(DxfSamples, AChineseDrawingInGbk) {
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(dxftest::dataDir() + "/dxf/gbk_chinese.dxf")), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(d->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  AcDbObjectId wall;
  EXPECT_EQ(lt->getAt(L"墙体", wall), Acad::eOk);
  lt->close();
  AcDbObjectId id;
  ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(0x31)), Acad::eOk);
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(e->layerId(), wall);
  // The chain begins with the application's name, so the first value is in rbnext. It is the
  // caller's own, which is why it can be read after e is closed and must be released.
  resbuf* xd = e->xData(L"ACAD");
  e->close();
  ASSERT_TRUE(xd && xd->rbnext);
  EXPECT_STREQ(xd->rbnext->resval.rstring, L"标高 ±0.000");
  acutRelRb(xd);
  // Written again, the texts are UTF-8 and read back the same.
  std::string text = dxftest::writeText(d);
  EXPECT_NE(text.find("墙体"), std::string::npos);
  auto* back = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(back, text.data(), text.size()), Acad::eOk);
  // Compared in normalized form, because the handles made up for each write may differ between the
  // two texts.
  EXPECT_EQ(dxftest::normalized(dxftest::writeText(back)), dxftest::normalized(text));
  delete back;
  delete d;
}

}  // namespace
