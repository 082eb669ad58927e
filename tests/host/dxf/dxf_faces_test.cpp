// Faces, traces and polyline meshes in DXF: read as host entities from
// drawings ezdxf and other programs write, saved so that ezdxf reads the
// same geometry, and content that makes no mesh read with a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/faces.h"
#include "db/meshes.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

class DxfFaces : public HostTest {};

// ezdxf's account of the faces, traces and meshes of a file's model
// space, one line per entity (a tag and numbers), in file order: corners
// and invisible-edge flags of a 3DFACE; corners (in the trace's own
// coordinates), thickness and normal of a TRACE; vertices and signed face
// indexes of a polyface mesh; size, flags, densities, type and vertices of
// a polygon mesh. The first line of each file is its audit error count.
const char* kDescribe = R"(import sys, ezdxf
for path in sys.argv[1:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:
        print(path + "\tUNREADABLE")
        continue
    print(path + "\tAUDIT\t%d" % len(doc.audit().errors))
    for e in doc.modelspace():
        t = e.dxftype()
        nums = []
        if t == "3DFACE":
            for i in range(4):
                nums += list(e[i])
            nums.append(e.dxf.invisible)
        elif t == "TRACE":
            for i in range(4):
                nums += list(e[i])
            nums.append(e.dxf.thickness)
            nums += list(e.dxf.extrusion)
        elif t == "POLYLINE" and e.is_poly_face_mesh:
            t = "POLYFACE"
            for v in e.vertices:
                if v.is_face_record:
                    nums += [v.dxf.get(n, 0) for n in ("vtx0", "vtx1", "vtx2", "vtx3")]
                else:
                    nums += list(v.dxf.location)
        elif t == "POLYLINE" and e.is_polygon_mesh:
            t = "POLYMESH"
            nums += [e.dxf.m_count, e.dxf.n_count, e.dxf.flags & 33, e.dxf.get("m_smooth_density", 0),
                     e.dxf.get("n_smooth_density", 0), e.dxf.get("smooth_type", 0)]
            for v in e.vertices:
                nums += list(v.dxf.location)
        else:
            continue
        print(path + "\t" + t + "\t" + " ".join(repr(float(x)) for x in nums))
)";

struct Described {
  bool readable = false;
  int auditErrors = -1;
  std::vector<std::pair<std::string, std::vector<double>>> entities;
};

std::map<std::string, Described> describe(const std::vector<std::string>& files) {
  std::string args;
  for (const auto& f : files) args += "'" + f + "' ";
  std::map<std::string, Described> out;
  for (const std::string& line : peer::runPython("ezdxf_faces.py", kDescribe, args)) {
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    if (cols.size() < 2) continue;
    Described& d = out[cols[0]];
    if (cols[1] == "AUDIT" && cols.size() == 3) {
      d.readable = true;
      d.auditErrors = std::stoi(cols[2]);
    } else if (cols.size() == 3) {
      std::vector<double> nums;
      std::istringstream vals(cols[2]);
      for (double x; vals >> x;) nums.push_back(x);
      d.entities.emplace_back(cols[1], nums);
    }
  }
  return out;
}

// The two accounts list the same entities with the same numbers, to a
// millionth of a unit (a tenth of a micrometre in relative terms at survey
// coordinates).
void expectSame(const Described& want, const Described& got) {
  ASSERT_EQ(got.entities.size(), want.entities.size());
  for (size_t i = 0; i < want.entities.size(); ++i) {
    SCOPED_TRACE(want.entities[i].first + " #" + std::to_string(i));
    EXPECT_EQ(got.entities[i].first, want.entities[i].first);
    const auto& a = want.entities[i].second;
    const auto& b = got.entities[i].second;
    ASSERT_EQ(b.size(), a.size());
    for (size_t k = 0; k < a.size(); ++k)
      EXPECT_NEAR(b[k], a[k], 1e-6 + 1e-13 * std::fabs(a[k])) << "number " << k;
  }
}

// The kinds of the model space by class name.
std::map<std::string, int> classCounts(AcDbDatabase* d) {
  std::map<std::string, int> out;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return out;
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (!ms) return out;
  for (const AcDbObjectId& id : ms->entityIds())
    if (!id.isErased()) out[CString(id.objectClass()->name()).toUtf8()]++;
  ms->close();
  return out;
}

// The reads and saves of one file: read here, saved, read and saved again
// (to the same bytes unless the drawing has entities in planes other than
// the world's, whose coordinates move in their last bits); the saved
// file's path.
std::string readAndSaveTwice(const std::string& path, const std::string& name,
                             std::map<std::string, int>* classes, bool sameBytes = true) {
  std::string saved = dxftest::tempDir() + "/" + name;
  auto* d = new AcDbDatabase(true, true);
  EXPECT_EQ(d->readDwgFile(CString::fromUtf8(path)), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  for (const auto& kept : vxhost::lastDxfReport().keptWithoutClass)
    EXPECT_TRUE(kept.first != "3DFACE" && kept.first != "TRACE" && kept.first != "POLYLINE")
        << kept.first << " kept without a class";
  if (classes) *classes = classCounts(d);
  EXPECT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  delete d;
  auto* again = new AcDbDatabase(true, true);
  EXPECT_EQ(again->readDwgFile(CString::fromUtf8(saved)), Acad::eOk);
  EXPECT_EQ(again->saveAs(CString::fromUtf8(saved + ".2")), Acad::eOk);
  delete again;
  std::string first = dxftest::readFileBytes(saved), second = dxftest::readFileBytes(saved + ".2");
  if (sameBytes) {
    EXPECT_TRUE(first == second) << dxftest::firstDifference(first, second);
  }
  return saved;
}

// A drawing ezdxf writes at survey coordinates: read here as host faces,
// traces and meshes with the geometry ezdxf gave them; saved, it reads in
// ezdxf with the same entities and numbers and no audit error.
TEST_F(DxfFaces, EzdxfFacesAndMeshesAtSurveyCoordinatesComeBackAsWritten) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const char* make = R"(import sys, ezdxf
X, Y = 6.5e5, 4.3e6
doc = ezdxf.new("R2013")
msp = doc.modelspace()
msp.add_3dface([(X, Y, 0), (X + 10, Y, 0), (X + 10, Y + 5, 2), (X, Y + 5, 2)], dxfattribs={"invisible": 5})
msp.add_3dface([(X, Y, 0), (X + 4, Y + 1, 1), (X + 2, Y + 3, 0), (X + 2, Y + 3, 0)])
msp.add_trace([(X, Y, 0), (X + 6, Y, 0), (X, Y + 1, 0), (X + 6, Y + 1, 0)], dxfattribs={"thickness": 1.5})
msp.add_trace([(1, 2, 3), (4, 2, 3), (1, 5, 3), (4, 5, 3)], dxfattribs={"extrusion": (0.6, 0.0, 0.8)})
pf = msp.add_polyface()
pf.append_faces([[(X, Y, 0), (X + 1, Y, 0), (X + 1, Y + 1, 0), (X, Y + 1, 0)],
                 [(X + 1, Y, 0), (X + 2, Y, 1), (X + 1, Y + 1, 0)]])
pf.optimize()
for v in pf.vertices:
    if v.is_face_record:
        v.dxf.vtx1 = -abs(v.dxf.vtx1)
        break
pm = msp.add_polymesh(size=(3, 4))
for m in range(3):
    for n in range(4):
        pm.set_mesh_vertex((m, n), (X + n, Y + m, 0.5 * m * n))
pm.close(m_close=False, n_close=True)
pm.dxf.m_smooth_density = 6
pm.dxf.n_smooth_density = 8
doc.saveas(sys.argv[1])
)";
  const std::string made = dxftest::tempDir() + "/ezdxf-faces.dxf";
  peer::runPython("ezdxf_make_faces.py", make, "'" + made + "'");
  std::map<std::string, int> classes;
  std::string saved = readAndSaveTwice(made, "saved-faces.dxf", &classes);
  EXPECT_EQ(classes["AcDbFace"], 2);
  EXPECT_EQ(classes["AcDbTrace"], 2);
  EXPECT_EQ(classes["AcDbPolyFaceMesh"], 1);
  EXPECT_EQ(classes["AcDbPolygonMesh"], 1);

  // The host's own reading of what ezdxf wrote.
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  const AcGePoint3d base(6.5e5, 4.3e6, 0);
  int faces = 0, traces = 0;
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (auto* f = AcDbFace::cast(e); f && faces++ == 0) {
      AcGePoint3d p;
      f->getVertexAt(2, p);
      EXPECT_EQ(p, base + AcGeVector3d(10, 5, 2));
      Adesk::Boolean vis[4];
      for (Adesk::UInt16 i = 0; i < 4; ++i) f->isEdgeVisibleAt(i, vis[i]);
      EXPECT_FALSE(vis[0]);
      EXPECT_TRUE(vis[1]);
      EXPECT_FALSE(vis[2]);
      EXPECT_TRUE(vis[3]);
    } else if (auto* t = AcDbTrace::cast(e); t && traces++ == 1) {
      // Its corners are given in the coordinates of its normal.
      EXPECT_TRUE(t->normal().isEqualTo(AcGeVector3d(0.6, 0, 0.8)));
      AcGePoint3d p;
      t->getPointAt(0, p);
      EXPECT_TRUE(p.isEqualTo(AcGeMatrix3d::planeToWorld(AcGeVector3d(0.6, 0, 0.8)) * AcGePoint3d(1, 2, 3)));
    } else if (auto* pf = AcDbPolyFaceMesh::cast(e)) {
      // The two faces share two of their corners.
      EXPECT_EQ(pf->numVertices(), 5);
      EXPECT_EQ(pf->numFaces(), 2);
      AcDbExtents ext;
      ASSERT_EQ(pf->getGeomExtents(ext), Acad::eOk);
      EXPECT_EQ(ext.maxPoint(), base + AcGeVector3d(2, 1, 1));
    } else if (auto* pm = AcDbPolygonMesh::cast(e)) {
      EXPECT_EQ(pm->mSize(), 3);
      EXPECT_EQ(pm->nSize(), 4);
      EXPECT_FALSE(pm->isMClosed());
      EXPECT_TRUE(pm->isNClosed());
      EXPECT_EQ(pm->mSurfaceDensity(), 6);
      EXPECT_EQ(pm->nSurfaceDensity(), 8);
      AcDbVoidPtrArray parts;
      ASSERT_EQ(pm->explode(parts), Acad::eOk);
      EXPECT_EQ(parts.length(), 8);
      for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    }
    e->close();
  }
  ms->close();
  delete d;
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(traces, 2);

  auto views = describe({made, saved});
  ASSERT_TRUE(views[made].readable);
  ASSERT_TRUE(views[saved].readable) << "ezdxf does not read the saved file";
  EXPECT_EQ(views[saved].auditErrors, 0);
  EXPECT_EQ(views[made].entities.size(), 6u);
  expectSame(views[made], views[saved]);
}

// Sample drawings of other programs with faces, traces and a polyface
// mesh: read as host entities, saved, and read by ezdxf with the same
// geometry and no audit error.
TEST_F(DxfFaces, SampleFacesTracesAndMeshesReadAsHostEntities) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  struct Sample {
    const char* file;
    std::map<std::string, int> classes;
    bool sameBytes;
  };
  const Sample samples[] = {
      {"3dface.dxf", {{"AcDbFace", 2}}, true},
      {"additional-entities.dxf", {{"AcDbTrace", 1}}, true},
      {"3d.dxf", {{"AcDbPolyFaceMesh", 1}}, false},
      {"ocs2wcs2.dxf", {{"AcDbFace", 4}}, false},
  };
  std::vector<std::string> paths;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    std::string path = dxftest::samplesDir() + "/" + s.file;
    if (dxftest::readFileBytes(path).empty())
      GTEST_SKIP() << "sample files not found at " << dxftest::samplesDir();
    std::map<std::string, int> classes;
    paths.push_back(path);
    paths.push_back(readAndSaveTwice(path, std::string("faces-") + s.file, &classes, s.sameBytes));
    for (const auto& [cls, n] : s.classes) EXPECT_EQ(classes[cls], n) << cls;
  }
  auto views = describe(paths);
  for (size_t i = 0; i + 1 < paths.size(); i += 2) {
    SCOPED_TRACE(paths[i]);
    ASSERT_TRUE(views[paths[i]].readable);
    ASSERT_TRUE(views[paths[i + 1]].readable) << "ezdxf does not read the saved file";
    EXPECT_EQ(views[paths[i + 1]].auditErrors, 0);
    EXPECT_FALSE(views[paths[i]].entities.empty());
    expectSame(views[paths[i]], views[paths[i + 1]]);
  }
}

// A face record naming a vertex the mesh lacks, and a grid whose vertex
// count is not M * N: read with a warning at the record, kept and written
// back as read, and left out of the mesh's geometry.
TEST_F(DxfFaces, MeshContentThatMakesNoMeshReadsWithAWarning) {
  auto vertex = [](const char* h, const char* owner, int x, int y, int flags, const char* cls) {
    return std::string("0\nVERTEX\n5\n") + h + "\n330\n" + owner +
           "\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\n" + cls + "\n10\n" + std::to_string(x) + "\n20\n" +
           std::to_string(y) + "\n30\n0\n70\n" + std::to_string(flags) + "\n";
  };
  auto face = [](const char* h, const char* owner, int a, int b, int c) {
    return std::string("0\nVERTEX\n5\n") + h + "\n330\n" + owner +
           "\n100\nAcDbEntity\n8\n0\n100\nAcDbFaceRecord\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" +
           std::to_string(a) + "\n72\n" + std::to_string(b) + "\n73\n" + std::to_string(c) + "\n";
  };
  std::string polyface =
      "0\nPOLYLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyFaceMesh\n66\n1\n70\n64\n71\n3\n72\n2\n" +
      vertex("31", "30", 0, 0, 192, "AcDbPolyFaceMeshVertex") +
      vertex("32", "30", 1, 0, 192, "AcDbPolyFaceMeshVertex") +
      vertex("33", "30", 0, 1, 192, "AcDbPolyFaceMeshVertex") + face("34", "30", 1, 2, 3);
  const std::string badFace = face("35", "30", 1, 2, -9);
  std::string grid =
      "0\nSEQEND\n5\n36\n330\n30\n100\nAcDbEntity\n8\n0\n"
      "0\nPOLYLINE\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbPolygonMesh\n66\n1\n70\n16\n71\n2\n72\n3\n" +
      vertex("41", "40", 0, 5, 64, "AcDbPolygonMeshVertex") +
      vertex("42", "40", 1, 5, 64, "AcDbPolygonMeshVertex") +
      vertex("43", "40", 2, 5, 64, "AcDbPolygonMeshVertex") +
      "0\nSEQEND\n5\n44\n330\n40\n100\nAcDbEntity\n8\n0\n";
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const std::string text = head + polyface + badFace + grid + "0\nENDSEC\n0\nEOF\n";
  auto lineOf = [&](const std::string& part) {
    size_t at = text.find(part);
    return 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
  };
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
  std::string warnings = dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  EXPECT_NE(warnings.find("line " + std::to_string(lineOf(badFace) + 1) + ": the face record names vertex 9"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("line " + std::to_string(lineOf("0\nPOLYLINE\n5\n40") + 1) +
                          ": the polygon mesh of 2 by 3 vertices holds 3"),
            std::string::npos)
      << warnings;
  AcDbObjectId pfId, gridId;
  ASSERT_EQ(d->getAcDbObjectId(pfId, false, AcDbHandle(0x30)), Acad::eOk);
  ASSERT_EQ(d->getAcDbObjectId(gridId, false, AcDbHandle(0x40)), Acad::eOk);
  for (AcDbObjectId id : {pfId, gridId}) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    AcDbVoidPtrArray parts;
    EXPECT_EQ(e->explode(parts), Acad::eOk);
    EXPECT_EQ(parts.length(), id == pfId ? 1 : 0);
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    AcDbExtents ext;
    EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
    e->close();
  }
  // Written back as read: the face's indexes and the grid's size.
  auto ps = dxftest::pairs(dxftest::writeText(d));
  auto holds = [&](const std::vector<std::pair<int, std::string>>& run) {
    return std::search(ps.begin(), ps.end(), run.begin(), run.end()) != ps.end();
  };
  EXPECT_TRUE(holds({{71, "1"}, {72, "2"}, {73, "-9"}}));
  EXPECT_TRUE(holds({{70, "16"}, {71, "2"}, {72, "3"}}));
  delete d;
}

// A polyline's vertices keep the order of the file when their handles do
// not ascend (a vertex inserted later has a larger handle).
TEST_F(DxfFaces, VerticesKeepTheOrderOfTheFileWhateverTheirHandles) {
  auto vertex = [](const char* h, int x) {
    return std::string("0\nVERTEX\n5\n") + h +
           "\n330\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n" +
           std::to_string(x) + "\n20\n0\n30\n0\n70\n32\n";
  };
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n5\n30\n100\nAcDbEntity\n8\n0\n"
      "100\nAcDb3dPolyline\n66\n1\n70\n8\n" +
      vertex("50", 0) + vertex("40", 1) + vertex("60", 2) + vertex("31", 3) +
      "0\nSEQEND\n5\n70\n330\n30\n100\nAcDbEntity\n8\n0\n0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(0x30)), Acad::eOk);
  AcDb3dPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
  std::vector<double> xs;
  std::vector<Adesk::UInt64> handles;
  std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
  for (it->start(); !it->done(); it->step()) {
    AcDb3dPolylineVertex* v = nullptr;
    ASSERT_EQ(acdbOpenObject(v, it->objectId(), AcDb::kForRead), Acad::eOk);
    xs.push_back(v->position().x);
    handles.push_back(v->objectId().handle().value());
    v->close();
  }
  pl->close();
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(handles, (std::vector<Adesk::UInt64>{0x50, 0x40, 0x60, 0x31}));
  delete d;
}

// An R12 drawing (no subclass markers) that ezdxf wrote: its face, trace
// and meshes read by their flags alone.
TEST_F(DxfFaces, AnR12DrawingReadsItsFacesAndMeshesWithoutSubclassMarkers) {
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(dxftest::dataDir() + "/dxf/r12_faces_meshes.dxf")), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  EXPECT_TRUE(vxhost::lastDxfReport().warnings.empty())
      << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  EXPECT_EQ(classCounts(d),
            (std::map<std::string, int>{
                {"AcDbFace", 1}, {"AcDbTrace", 1}, {"AcDbPolyFaceMesh", 1}, {"AcDbPolygonMesh", 1}}));
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (auto* f = AcDbFace::cast(e)) {
      Adesk::Boolean vis = true;
      f->isEdgeVisibleAt(1, vis);
      EXPECT_FALSE(vis);
    } else if (auto* pf = AcDbPolyFaceMesh::cast(e)) {
      EXPECT_EQ(pf->numVertices(), 5);
      EXPECT_EQ(pf->numFaces(), 2);
    } else if (auto* pm = AcDbPolygonMesh::cast(e)) {
      EXPECT_EQ(pm->mSize(), 2);
      EXPECT_EQ(pm->nSize(), 3);
      AcDbExtents ext;
      ASSERT_EQ(pm->getGeomExtents(ext), Acad::eOk);
      EXPECT_EQ(ext.maxPoint(), AcGePoint3d(22, 1, 0.5));
    }
    e->close();
  }
  ms->close();
  delete d;
}

}  // namespace
