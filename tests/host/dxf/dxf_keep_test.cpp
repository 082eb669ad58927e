// Drawings keep what they hold through a read and a save: the file's
// handles name the same objects afterwards, the records of the drawing
// read into take the file's handles, and a second read and save of a saved
// drawing gives the same bytes.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/texts.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

std::vector<std::string> sampleFiles() {
  std::vector<std::string> out;
  DIR* d = opendir(dxftest::samplesDir().c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dxf") == 0) out.push_back(n);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// Handle -> object kind of the objects of a DXF text (what carries a 5, or
// a 105 in a DIMSTYLE record).
std::map<std::string, std::string> handlesOf(const std::string& text) {
  auto ps = dxftest::pairs(text);
  std::map<std::string, std::string> out;
  std::string type;
  bool took = false;
  for (const auto& [code, value] : ps) {
    if (code == 0) {
      type = value;
      took = type == "SECTION";  // the header's handle seed is no object's
    } else if (!took && (code == 5 || (code == 105 && type == "DIMSTYLE"))) {
      out.emplace(value, type);
      took = true;
    }
  }
  return out;
}

std::string saved(AcDbDatabase* d, const std::string& name) {
  std::string path = dxftest::tempDir() + "/" + name;
  EXPECT_EQ(d->saveAs(CString::fromUtf8(path)), Acad::eOk);
  return dxftest::readFileBytes(path);
}

class DxfKeep : public HostTest {};

const std::set<std::string> kPlaneDrift = {"3d.dxf", "mtext-ocs-reduced.dxf", "ocs2wcs2.dxf", "ocs2wcs3.dxf"};

// Every handle of the file names an object of the same kind in the saved
// file, and the saved file read and saved again is the same to the byte.
TEST_F(DxfKeep, SampleDrawingsKeepTheirHandlesAndSaveTheSameTwice) {
  auto files = sampleFiles();
  if (files.empty()) GTEST_SKIP() << "sample files not found at " << dxftest::samplesDir();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string path = dxftest::samplesDir() + "/" + file;
    auto* d = new AcDbDatabase(true, true);
    if (d->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) {
      delete d;
      continue;
    }
    std::string first = saved(d, "keep1.dxf");
    delete d;
    auto before = handlesOf(dxftest::readFileBytes(path));
    auto after = handlesOf(first);
    // A handle of the file names the same object in the saved file, or
    // nothing (a kind the host does not keep).
    for (const auto& [h, kind] : before) {
      auto it = after.find(h);
      if (it == after.end()) continue;
      EXPECT_EQ(it->second, kind) << "handle " << h;
    }
    auto* again = new AcDbDatabase(true, true);
    ASSERT_EQ(again->readDwgFile(CString::fromUtf8(dxftest::tempDir() + "/keep1.dxf")), Acad::eOk);
    std::string second = saved(again, "keep2.dxf");
    delete again;
    if (first == second) continue;
    // Entities in a plane other than the world's are held in world
    // coordinates; the round trip through their plane moves the last bits
    // of a coordinate, which these drawings show. Everything else is the same.
    EXPECT_TRUE(kPlaneDrift.count(file)) << dxftest::firstDifference(first, second);
    auto a = dxftest::pairs(first), b = dxftest::pairs(second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      SCOPED_TRACE("group " + std::to_string(i) + " (code " + std::to_string(a[i].first) + ")");
      ASSERT_EQ(a[i].first, b[i].first);
      double x = std::stod(a[i].second), y = std::stod(b[i].second);
      EXPECT_LE(std::fabs(x - y), 1e-12 * std::max({1.0, std::fabs(x), std::fabs(y)}));
    }
  }
}

}  // namespace

namespace {

// A drawing whose handles fall on those of the drawing read into, one used
// twice, one not valid and a seed below them: the file's handles name its
// objects, layer "0" takes the file's handle, the two others get new ones
// with warnings, and the seed ends above every handle.
TEST_F(DxfKeep, TheFilesHandlesNameItsObjects) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n3\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n40\n0\nLAYER\n5\n41\n2\n0\n70\n0\n62\n7\n"
      "0\nLAYER\n5\n1\n2\nWalls\n70\n0\n62\n1\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n2\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
      "0\nLINE\n5\n2\n8\nWalls\n10\n5\n20\n0\n30\n0\n11\n6\n21\n0\n31\n0\n"
      "0\nLINE\n5\nZZ\n8\nWalls\n10\n7\n20\n0\n30\n0\n11\n8\n21\n0\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
  auto warnings = dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  EXPECT_NE(warnings.find("used twice"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("not valid"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("handle seed"), std::string::npos) << warnings;
  auto at = [&](unsigned h) {
    AcDbObjectId id;
    d->getAcDbObjectId(id, false, AcDbHandle(h));
    return id;
  };
  AcDbObjectId zero;
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(d->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  lt->getAt(L"0", zero);
  lt->close();
  EXPECT_EQ(at(0x41), zero);
  EXPECT_EQ(at(0x40), d->layerTableId());
  AcDbLine* first = nullptr;
  ASSERT_EQ(acdbOpenObject(first, at(2), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(first->startPoint(), AcGePoint3d(0, 0, 0));
  AcDbObjectId walls = first->layerId();
  first->close();
  EXPECT_EQ(walls, at(1));
  EXPECT_GT(d->handseed().value(), 0x41u);
  // The saved file's seed lies above every handle it holds.
  std::string saved = dxftest::writeText(d);
  std::uint64_t largest = 0, seed = 0;
  for (const auto& kv : handlesOf(saved))
    largest = std::max<std::uint64_t>(largest, std::stoull(kv.first, nullptr, 16));
  auto ps = dxftest::pairs(saved);
  for (size_t i = 0; i + 1 < ps.size(); ++i)
    if (ps[i].first == 9 && ps[i].second == "$HANDSEED") seed = std::stoull(ps[i + 1].second, nullptr, 16);
  EXPECT_GT(seed, largest);
  delete d;
}

}  // namespace

namespace {

// What ezdxf sees of a file: whether it reads it, its audit errors, and
// the entities of every block (the spaces included) per kind.
struct PeerView {
  bool readable = false;
  int auditErrors = 0;
  std::string auditText;
  std::set<std::string> plotStyled;  // layers whose plot style names an object of the file
  // handle -> transparency, shadow mode and material of the entities that give one
  std::map<std::string, std::string> entityGroups;
  std::map<std::string, std::map<std::string, int>> blocks;
};

std::map<std::string, PeerView> ezdxfViews(const std::vector<std::string>& files) {
  const char* script = R"(
import sys, collections, ezdxf
for path in sys.argv[1:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:
        print(path + "\tUNREADABLE\t" + type(e).__name__)
        continue
    auditor = doc.audit()
    print(path + "\tAUDIT\t%d\t%s" % (len(auditor.errors), "; ".join(str(e.message) for e in auditor.errors[:3])))
    for l in doc.layers:
        if l.dxf.hasattr("plotstyle_handle") and l.dxf.plotstyle_handle in doc.entitydb:
            print(path + "\tPLOTSTYLED\t" + l.dxf.name)
    for block in doc.blocks:
        for e in block:
            kept = [str(e.dxf.get(k)) for k in ("transparency", "shadow_mode") if e.dxf.hasattr(k)]
            if e.dxf.hasattr("material_handle") and e.dxf.material_handle in doc.entitydb:
                kept.append("material")
            if kept: print(path + "\tKEPT\t" + e.dxf.handle + "\t" + " ".join(kept))
        for kind, n in collections.Counter(e.dxftype() for e in block).items():
            print(path + "\tCOUNT\t" + block.name.upper() + "\t" + kind + "\t%d" % n)
)";
  std::string args;
  for (const auto& f : files) args += "'" + f + "' ";
  std::map<std::string, PeerView> out;
  for (const std::string& line : peer::runPython("ezdxf_views.py", script, args)) {
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    if (cols.size() < 2) continue;
    PeerView& v = out[cols[0]];
    if (cols[1] == "AUDIT" && cols.size() >= 3) {
      v.readable = true;
      v.auditErrors = std::stoi(cols[2]);
      if (cols.size() > 3) v.auditText = cols[3];
    } else if (cols[1] == "KEPT" && cols.size() == 4) {
      v.entityGroups[cols[2]] = cols[3];
    } else if (cols[1] == "PLOTSTYLED" && cols.size() == 3) {
      v.plotStyled.insert(cols[2]);
    } else if (cols[1] == "COUNT" && cols.size() == 5) {
      v.blocks[cols[2]][cols[3]] = std::stoi(cols[4]);
    }
  }
  return out;
}

// Every sample drawing ezdxf reads, read here and saved, reads in ezdxf
// with the same entities per kind in every block and no audit error.
TEST_F(DxfKeep, EzdxfSeesTheSampleDrawingsSavedAsItSawThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  auto files = sampleFiles();
  if (files.empty()) GTEST_SKIP() << "sample files not found at " << dxftest::samplesDir();
  std::vector<std::string> paths;
  std::map<std::string, std::string> savedOf;
  for (const std::string& file : files) {
    std::string path = dxftest::samplesDir() + "/" + file;
    auto* d = new AcDbDatabase(true, true);
    if (d->readDwgFile(CString::fromUtf8(path)) == Acad::eOk) {
      std::string out = dxftest::tempDir() + "/peer-" + file;
      EXPECT_EQ(d->saveAs(CString::fromUtf8(out)), Acad::eOk) << file;
      paths.push_back(path);
      paths.push_back(out);
      savedOf[path] = out;
    }
    delete d;
  }
  auto views = ezdxfViews(paths);
  int compared = 0;
  for (const auto& [path, out] : savedOf) {
    SCOPED_TRACE(path);
    const PeerView& theirs = views[path];
    if (!theirs.readable) continue;
    const PeerView& ours = views[out];
    ASSERT_TRUE(ours.readable) << "ezdxf does not read the saved file";
    ++compared;
    EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
    for (const std::string& layer : theirs.plotStyled)
      EXPECT_TRUE(ours.plotStyled.count(layer)) << "layer " << layer << " lost its plot style";
    for (const auto& [handle, groups] : theirs.entityGroups) {
      auto it = ours.entityGroups.find(handle);
      EXPECT_EQ(it == ours.entityGroups.end() ? "lost" : it->second, groups) << "entity " << handle;
    }
    for (const auto& [block, counts] : theirs.blocks) {
      auto ourBlock = ours.blocks.find(block);
      for (const auto& [kind, n] : counts) {
        int got =
            ourBlock == ours.blocks.end() || !ourBlock->second.count(kind) ? 0 : ourBlock->second.at(kind);
        EXPECT_EQ(got, n) << block << " " << kind;
      }
    }
  }
  EXPECT_GE(compared, 20);
}

}  // namespace

namespace {

AcDbObjectId modelSpaceOf(AcDbDatabase* d) {
  AcDbObjectId ms;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, ms);
    bt->close();
  }
  return ms;
}

// An entity of a kind the host has no class for: kept with its groups in
// order and its reference to another entity, seen by a window through its
// points, listed in the report, and written back where it stood.
TEST_F(DxfKeep, AnEntityWithoutAClassIsKeptAsRead) {
  const std::string widget =
      "0\nWIDGET\n5\n31\n100\nAcDbEntity\n8\n0\n100\nAcDbWidget\n1\nlabel\n10\n100\n20\n200\n30\n0\n"
      "40\n2.5\n11\n110\n21\n230\n31\n0\n340\n30\n";
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n" + widget +
      "0\nLINE\n5\n32\n8\n0\n10\n5\n20\n0\n30\n0\n11\n6\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
  const auto& report = vxhost::lastDxfReport();
  EXPECT_TRUE(report.warnings.empty()) << dxftest::joinMessages(report.warnings);
  ASSERT_EQ(report.keptWithoutClass.size(), 1u);
  EXPECT_EQ(report.keptWithoutClass[0], std::make_pair(std::string("WIDGET"), 1));
  AcDbObjectId id;
  ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(0x31)), Acad::eOk);
  AcDbProxyEntity* kept = nullptr;
  ASSERT_EQ(acdbOpenObject(kept, id, AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(kept->originalDxfName(), L"WIDGET");
  AcDbExtents ext;
  ASSERT_EQ(kept->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.minPoint(), AcGePoint3d(100, 200, 0));
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(110, 230, 0));
  kept->close();
  std::vector<AcDbObjectId> found;
  vxhost::queryBox(modelSpaceOf(d), AcGePoint2d(90, 190), AcGePoint2d(120, 240), found);
  EXPECT_EQ(found, std::vector<AcDbObjectId>{id});
  // Written between the two lines, its groups as read, the reference to
  // the first line by that line's handle.
  std::string saved = dxftest::writeText(d);
  size_t at = saved.find("WIDGET\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(saved.find("  5\n30\n"), at);
  EXPECT_GT(saved.find("  5\n32\n"), at);
  std::string body = saved.substr(at, saved.find("  0\n", at) - at);
  EXPECT_NE(
      body.find(
          "100\nAcDbWidget\n  1\nlabel\n 10\n100.0\n 20\n200.0\n 30\n0.0\n 40\n2.5\n 11\n110.0\n 21\n230.0\n"
          " 31\n0.0\n340\n30\n"),
      std::string::npos)
      << body;
  delete d;
}

// Layers, linetypes and text styles that entities name and the tables
// lack are made, and the report says so.
TEST_F(DxfKeep, RecordsThatEntitiesNameAreMade) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\nWalls\n6\nDASHED\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0"
      "\n"
      "0\nTEXT\n5\n31\n8\nWalls\n10\n0\n20\n0\n30\n0\n40\n1\n1\nhi\n7\nNotes\n0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
  const auto& report = vxhost::lastDxfReport();
  EXPECT_EQ(report.madeRecords,
            (std::vector<std::string>{"layer \"Walls\"", "linetype \"DASHED\"", "text style \"Notes\""}));
  EXPECT_NE(dxftest::joinMessages(report.warnings).find("layer \"Walls\" is not defined; it is made"),
            std::string::npos);
  AcDbObjectId lineId;
  ASSERT_EQ(d->getAcDbObjectId(lineId, false, AcDbHandle(0x30)), Acad::eOk);
  AcDbEntity* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForRead), Acad::eOk);
  ACHAR* layer = line->layer();
  EXPECT_STREQ(layer, L"Walls");
  acutDelString(layer);
  ACHAR* ltype = line->linetype();
  EXPECT_STREQ(ltype, L"DASHED");
  acutDelString(ltype);
  line->close();
  AcDbText* t = nullptr;
  AcDbObjectId textId;
  ASSERT_EQ(d->getAcDbObjectId(textId, false, AcDbHandle(0x31)), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(t, textId, AcDb::kForRead), Acad::eOk);
  AcDbTextStyleTableRecord* style = nullptr;
  ASSERT_EQ(acdbOpenObject(style, t->textStyle(), AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(style->name(), L"Notes");
  style->close();
  t->close();
  delete d;
}

}  // namespace

namespace {

// Drawings ezdxf writes at four versions with the entity kinds it makes,
// read here and saved: ezdxf reads them with the same entities in every
// block and no audit error, and a second read and save gives the same bytes.
TEST_F(DxfKeep, DrawingsEzdxfWritesComeBackAsItWroteThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const char* script = R"(import sys, ezdxf
from ezdxf.math import Vec3, Vec2
out = sys.argv[1]
for ver in ["R2000", "R2007", "R2013", "R2018"]:
    doc = ezdxf.new(ver, setup=True)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5))
    msp.add_circle((5, 5), 2)
    msp.add_arc((5, 5), 3, 10, 80)
    msp.add_lwpolyline([(0, 0), (3, 0, 0.5), (3, 3)], format="xyb", close=True)
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 4, 1)])
    msp.add_text("hello", dxfattribs={"height": 1}).set_placement((1, 1))
    msp.add_mtext("multi\\Pline", dxfattribs={"char_height": 1}).set_location((2, 8))
    msp.add_point((7, 7))
    msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5)
    msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 1), (0, 2, 1)])
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_xline((0, 0), (1, 1))
    msp.add_ray((0, 0), (1, 0))
    blk = doc.blocks.new("B1")
    blk.add_line((0, 0), (1, 1))
    blk.add_attdef("TAG", (0, 0), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("B1", (20, 20))
    ref.add_auto_attribs({"TAG": "value"})
    h = msp.add_hatch(color=2)
    h.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
    d = msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0))
    d.render()
    a = msp.add_aligned_dim(p1=(0, 0), p2=(5, 5), distance=1)
    a.render()
    r = msp.add_radius_dim(center=(5, 5), radius=2, angle=45)
    r.render()
    msp.add_leader([(0, 0), (3, 3), (5, 3)])
    try:
        ml = msp.add_multileader_mtext("Standard")
        ml.set_content("note")
        ml.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [Vec2(-5, -5)])
        ml.build(insert=Vec2(0, 0))
    except Exception as e:
        print("no mleader", ver, e, file=sys.stderr)
    mesh = msp.add_mesh()
    with mesh.edit_data() as m:
        m.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
        m.faces = [(0, 1, 2, 3)]
    pf = msp.add_polyface()
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    idef = doc.add_image_def(filename="img.png", size_in_pixel=(64, 64))
    msp.add_image(idef, insert=(30, 30), size_in_units=(6.4, 6.4))
    msp.add_wipeout([(0, 0), (2, 0), (2, 2)])
    psp = doc.layout("Layout1")
    psp.add_viewport(center=(100, 100), size=(50, 50), view_center_point=(5, 5), view_height=20)
    psp.add_line((0, 0), (10, 10))
    doc.saveas(f"{out}/ezdxf-{ver}.dxf")
)";
  const std::string dir = dxftest::tempDir();
  peer::runPython("ezdxf_make.py", script, "'" + dir + "'");
  std::vector<std::string> paths;
  for (const char* version : {"R2000", "R2007", "R2013", "R2018"}) {
    SCOPED_TRACE(version);
    std::string made = dir + "/ezdxf-" + version + ".dxf", saved = dir + "/saved-" + version + ".dxf";
    auto* d = new AcDbDatabase(true, true);
    ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk)
        << dxftest::joinMessages(vxhost::lastDxfReport().errors);
    ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
    delete d;
    auto* again = new AcDbDatabase(true, true);
    ASSERT_EQ(again->readDwgFile(CString::fromUtf8(saved)), Acad::eOk);
    std::string first = dxftest::readFileBytes(saved);
    ASSERT_EQ(again->saveAs(CString::fromUtf8(saved + ".2")), Acad::eOk);
    delete again;
    std::string second = dxftest::readFileBytes(saved + ".2");
    EXPECT_TRUE(first == second) << dxftest::firstDifference(first, second);
    paths.push_back(made);
    paths.push_back(saved);
  }
  auto views = ezdxfViews(paths);
  for (size_t i = 0; i + 1 < paths.size(); i += 2) {
    SCOPED_TRACE(paths[i]);
    const PeerView& theirs = views[paths[i]];
    const PeerView& ours = views[paths[i + 1]];
    ASSERT_TRUE(theirs.readable);
    ASSERT_TRUE(ours.readable) << "ezdxf does not read the saved file";
    EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
    EXPECT_GE(theirs.blocks.at("*MODEL_SPACE").size(), 20u);
    for (const auto& [block, counts] : theirs.blocks) {
      auto ourBlock = ours.blocks.find(block);
      ASSERT_NE(ourBlock, ours.blocks.end()) << block;
      for (const auto& [kind, n] : counts) {
        int got = ourBlock->second.count(kind) ? ourBlock->second.at(kind) : 0;
        EXPECT_EQ(got, n) << block << " " << kind;
      }
    }
  }
}

}  // namespace
