// Dimensions and leaders of drawings other programs wrote: read as their
// classes with the definition points, texts and pictures the file gives,
// saved so that ezdxf reads the same back, and carried by wblock.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// What ezdxf sees of the dimensions and leaders of a file, one line each,
// by handle: kind, flags, block, text, the number of the block's entities,
// the box of the block's lines and points, and the points by group code; of
// a leader its path type, vertices and the annotation it names (when that
// is an object of the file).
const char* kDescribe = R"(
import sys, ezdxf
def pt(v): return "%r %r %r" % (v[0], v[1], v[2])
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    aud = doc.audit()
    print("A\t%s\t%d\t%s" % (path, len(aud.errors) + len(aud.fixes),
          "; ".join(str(e.message) for e in (aud.errors + aud.fixes)[:3])))
    for layout in doc.layouts:
        for e in layout:
            t = e.dxftype()
            if t == "DIMENSION":
                pts = ";".join("%d %s" % (c, pt(e.dxf.get(a))) for c, a in
                               [(10, "defpoint"), (11, "text_midpoint"), (13, "defpoint2"),
                                (14, "defpoint3"), (15, "defpoint4"), (16, "defpoint5")] if e.dxf.hasattr(a))
                blk = doc.blocks.get(e.dxf.geometry)
                xs, ys, n = [], [], 0
                for x in (blk if blk is not None else []):
                    n += 1
                    if x.dxftype() == "LINE":
                        for v in (x.dxf.start, x.dxf.end):
                            xs.append(v[0]); ys.append(v[1])
                    elif x.dxftype() == "POINT":
                        xs.append(x.dxf.location[0]); ys.append(x.dxf.location[1])
                box = "%r %r %r %r" % (min(xs), min(ys), max(xs), max(ys)) if xs else ""
                print("H\t%s\t%s\t%d\t%s\t%s\t%d\t%s\t%s" % (path, e.dxf.handle, e.dxf.dimtype, e.dxf.geometry,
                      e.dxf.get("text", ""), n, box, pts))
            elif t == "LEADER":
                pts = ";".join("10 " + pt(v) for v in e.vertices)
                anno = e.dxf.get("annotation_handle", "")
                print("L\t%s\t%s\t%d\t%s\t%s" % (path, e.dxf.handle, e.dxf.get("path_type", 0), pts,
                      anno if anno in doc.entitydb else ""))
)";

// For a leader, flags holds the path type, and block, text, box and count keep their defaults. The
// annotation has no field of its own and is compared through line.
struct Seen {
  std::string kind;  // "H" a dimension, "L" a leader
  int flags = 0;
  std::string block, text, box;
  int count = 0;
  std::vector<std::pair<int, AcGePoint3d>> points;
  std::string line;  // as printed, for comparing two files
};
struct FileView {
  // Stays -1 until an audit line is read, so a script that failed or printed nothing is not taken
  // for a file with no errors.
  int auditErrors = -1;  // errors and fixes
  std::string auditText;
  std::map<std::string, Seen> byHandle;
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string c; std::getline(in, c, sep);) out.push_back(c);
  // getline gives no field after a final separator, so it is added here: "a\t" becomes "a" and an
  // empty text. A leader without an annotation ends in such a tab and needs its sixth column. An
  // empty input gives no fields.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Takes pieces such as "13 650000.0 4300000.0 0.0" divided by semicolons and keeps their order,
// which matters for a leader's vertices. A piece that does not hold a code and three numbers is
// passed over.
std::vector<std::pair<int, AcGePoint3d>> parsePoints(const std::string& s) {
  std::vector<std::pair<int, AcGePoint3d>> out;
  for (const std::string& one : split(s, ';')) {
    std::istringstream in(one);
    int code = 0;
    double x = 0, y = 0, z = 0;
    if (in >> code >> x >> y >> z) out.emplace_back(code, AcGePoint3d(x, y, z));
  }
  return out;
}

// Runs the script once for all files and sorts its lines by path. The paths are put between single
// quotes, so they must not contain one. Callers index the result by path; a file that printed
// nothing gives them an empty view.
std::map<std::string, FileView> describe(const std::vector<std::string>& files) {
  std::string args;
  for (const auto& f : files) args += "'" + f + "' ";
  std::map<std::string, FileView> out;
  for (const std::string& line : peer::runPython("ezdxf_dims.py", kDescribe, args)) {
    auto cols = split(line, '\t');
    if (cols.size() < 3) continue;
    FileView& v = out[cols[1]];
    if (cols[0] == "A" && cols.size() >= 3) {
      v.auditErrors = std::stoi(cols[2]);
      if (cols.size() > 3) v.auditText = cols[3];
    } else if (cols[0] == "H" && cols.size() == 9) {
      Seen& s = v.byHandle[cols[2]];
      s.kind = "H";
      s.flags = std::stoi(cols[3]);
      s.block = cols[4];
      s.text = cols[5];
      s.count = std::stoi(cols[6]);
      s.box = cols[7];
      s.points = parsePoints(cols[8]);
      // The tab at position 1 follows the letter, so a search from 2 finds the one after the path.
      // What remains starts at the handle and can be compared between files with different paths.
      s.line = line.substr(line.find('\t', 2));
    } else if (cols[0] == "L" && cols.size() == 6) {
      // The vertices are stored with code 10 throughout, so their place in the list is what tells
      // them apart.
      Seen& s = v.byHandle[cols[2]];
      s.kind = "L";
      s.flags = std::stoi(cols[3]);
      s.points = parsePoints(cols[4]);
      s.line = line.substr(line.find('\t', 2));
    }
  }
  return out;
}

// The class a dimension of the kind (the low bits of its flags) is read as.
const ACHAR* classOfKind(int kind) {
  // The position in the array is the kind, 0 to 6, so the order must not change. Three bits can
  // also give 7, which has no class and yields an empty name that matches none.
  static const ACHAR* const names[] = {L"AcDbRotatedDimension",      L"AcDbAlignedDimension",
                                       L"AcDb2LineAngularDimension", L"AcDbDiametricDimension",
                                       L"AcDbRadialDimension",       L"AcDb3PointAngularDimension",
                                       L"AcDbOrdinateDimension"};
  return kind >= 0 && kind < 7 ? names[kind] : L"";
}

// The definition points of a dimension by the group code that holds them,
// through the accessors of its class.
std::map<int, AcGePoint3d> pointsOf(AcDbDimension* d) {
  // The text position is in group 11 for all kinds. The other codes change meaning with the class:
  // group 10 is a point on the dimension line for a rotated dimension, but the center for a radial
  // one.
  std::map<int, AcGePoint3d> p{{11, d->textPosition()}};
  if (auto* r = AcDbRotatedDimension::cast(d)) {
    p[13] = r->xLine1Point(), p[14] = r->xLine2Point(), p[10] = r->dimLinePoint();
  } else if (auto* a = AcDbAlignedDimension::cast(d)) {
    p[13] = a->xLine1Point(), p[14] = a->xLine2Point(), p[10] = a->dimLinePoint();
  } else if (auto* l = AcDb2LineAngularDimension::cast(d)) {
    // The four ends of the two lines are spread over 13, 14, 15 and 10, in that order, so the arc
    // point goes to 16.
    p[13] = l->xLine1Start(), p[14] = l->xLine1End(), p[15] = l->xLine2Start(), p[10] = l->xLine2End();
    p[16] = l->arcPoint();
  } else if (auto* t = AcDb3PointAngularDimension::cast(d)) {
    p[13] = t->xLine1Point(), p[14] = t->xLine2Point(), p[15] = t->centerPoint(), p[10] = t->arcPoint();
  } else if (auto* rd = AcDbRadialDimension::cast(d)) {
    p[10] = rd->center(), p[15] = rd->chordPoint();
  } else if (auto* dd = AcDbDiametricDimension::cast(d)) {
    // Both ends of the diameter are stored and there is no center: 10 holds the far end and 15 the
    // near one.
    p[10] = dd->farChordPoint(), p[15] = dd->chordPoint();
  } else if (auto* o = AcDbOrdinateDimension::cast(d)) {
    p[10] = o->origin(), p[13] = o->definingPoint(), p[14] = o->leaderEndPoint();
  }
  return p;
}

AcDbObjectId byHandle(AcDbDatabase* d, const std::string& h) {
  AcDbObjectId id;
  // The handle is read as hexadecimal. The status is not looked at: callers open the resulting id
  // and check that open instead.
  d->getAcDbObjectId(id, false, AcDbHandle(std::stoull(h, nullptr, 16)));
  return id;
}

// Each dimension and leader ezdxf lists in view is read here as its class,
// with the same points, text and block, extents over the block's lines and
// points, and an explode into the block's entities.
void expectReadAsSeen(AcDbDatabase* d, const FileView& view) {
  for (const auto& [handle, seen] : view.byHandle) {
    SCOPED_TRACE("handle " + handle);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, byHandle(d, handle), AcDb::kForRead), Acad::eOk);
    // Leaders have no picture block, text or kind bits, so they are finished here and the
    // dimension checks below are passed over.
    if (seen.kind == "L") {
      auto* l = AcDbLeader::cast(e);
      ASSERT_NE(l, nullptr) << CString(e->isA()->name()).toUtf8();
      EXPECT_EQ(l->isSplined(), seen.flags == 1);
      // Must hold before the loop, which uses the same index for our vertices and for those ezdxf
      // listed.
      ASSERT_EQ(l->numVertices(), static_cast<int>(seen.points.size()));
      for (int i = 0; i < l->numVertices(); ++i) EXPECT_EQ(l->vertexAt(i), seen.points[i].second) << i;
      e->close();
      continue;
    }
    auto* dim = AcDbDimension::cast(e);
    ASSERT_NE(dim, nullptr) << CString(e->isA()->name()).toUtf8();
    // The low three bits carry the kind and the higher ones are separate flags: 33 is 32 + 1, so
    // it is an aligned dimension.
    EXPECT_STREQ(dim->isA()->name(), classOfKind(seen.flags & 7));
    auto ours = pointsOf(dim);
    for (const auto& [code, p] : seen.points) {
      // ezdxf may list a group that the accessors of this class do not cover, and such a point is
      // not compared.
      if (!ours.count(code)) continue;
      EXPECT_EQ(ours[code], p) << "group " << code;
    }
    // The text is handed over as a new string, which the caller frees with acutDelString.
    ACHAR* text = dim->dimensionText();
    EXPECT_EQ(CString(text).toUtf8(), seen.text);
    acutDelString(text);
    AcDbBlockTableRecord* btr = nullptr;
    ASSERT_EQ(acdbOpenObject(btr, dim->dimBlockId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(CString(btr->name()).toUtf8(), seen.block);
    btr->close();
    AcDbExtents ext;
    ASSERT_EQ(dim->getGeomExtents(ext), Acad::eOk);
    std::istringstream box(seen.box);
    double x0, y0, x1, y1;
    // Without lines or points in the block the box text is empty, the read fails and the
    // comparison is left out. The comparison is one-sided because texts and arcs of the picture
    // are not in the box but may widen the extents.
    if (box >> x0 >> y0 >> x1 >> y1) {
      const double tol = 1e-6;
      EXPECT_LE(ext.minPoint().x, x0 + tol);
      EXPECT_LE(ext.minPoint().y, y0 + tol);
      EXPECT_GE(ext.maxPoint().x, x1 - tol);
      EXPECT_GE(ext.maxPoint().y, y1 - tol);
    }
    AcDbVoidPtrArray parts;
    // A dimension whose block holds nothing has nothing to explode into, and explode() says so
    // with eNotApplicable.
    EXPECT_EQ(dim->explode(parts), seen.count > 0 ? Acad::eOk : Acad::eNotApplicable);
    EXPECT_EQ(parts.length(), seen.count);
    // The parts belong to no database, so whoever called explode() deletes them.
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    e->close();
  }
}

class DxfDimension : public HostTest {};

// Every kind of dimension ezdxf makes, each with its picture, and leaders,
// far from the origin: read here as ezdxf reads them; saved, ezdxf reads the
// same entities, points and pictures without an audit error; a second save
// gives the same bytes.
TEST_F(DxfDimension, EzdxfDimensionsAndLeadersComeBackAsEzdxfWroteThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  // P moves the points to 650000, 4300000, where lost digits would show. render() makes the
  // picture block of a dimension. The aligned one gets the type 1 | 32, so that its low bits say
  // aligned whatever ezdxf set.
  const char* make = R"(import sys, ezdxf
X, Y = 6.5e5, 4.3e6
def P(x, y): return (X + x, Y + y)
doc = ezdxf.new("R2013", setup=True)
msp = doc.modelspace()
msp.add_linear_dim(base=P(0, -3), p1=P(0, 0), p2=P(10, 0)).render()
msp.add_linear_dim(base=P(30, 10), p1=P(20, 0), p2=P(25, 8), angle=90).render()
a = msp.add_aligned_dim(p1=P(0, 10), p2=P(5, 15), distance=1)
a.render()
a.dimension.dxf.dimtype = 1 | 32
msp.add_angular_dim_2l(base=P(45, 5), line1=(P(40, 0), P(50, 0)), line2=(P(40, 0), P(48, 6))).render()
msp.add_angular_dim_3p(base=P(65, 5), center=P(60, 0), p1=P(70, 0), p2=P(66, 6)).render()
msp.add_radius_dim(center=P(80, 0), radius=3, angle=45).render()
msp.add_diameter_dim(center=P(90, 0), radius=2, angle=30, override={"dimtxt": 0.5}).render()
msp.add_ordinate_x_dim(feature_location=P(100, 5), offset=(2, -3), origin=P(95, 0)).render()
msp.add_ordinate_y_dim(feature_location=P(100, 5), offset=(3, 2), origin=P(95, 0)).render()
t = msp.add_linear_dim(base=P(0, -13), p1=P(0, -10), p2=P(10, -10), text="span <>")
t.render()
msp.add_leader([P(0, 20), P(3, 23), P(5, 23)])
l = msp.add_leader([P(10, 20), P(12, 24), P(15, 25), P(18, 25)])
l.dxf.path_type = 1
doc.saveas(sys.argv[1])
)";
  const std::string made = dxftest::tempDir() + "/dims.dxf", saved = dxftest::tempDir() + "/dims-saved.dxf";
  peer::runPython("ezdxf_make_dims.py", make, "'" + made + "'");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  const FileView theirs = describe({made})[made];
  // Counts the dimensions by kind, since comparing a file that lacks some kinds would prove less
  // than the test claims. The two ordinate dimensions share kind 6, and the three linear ones kind
  // 0.
  std::map<int, int> kinds;
  for (const auto& [h, s] : theirs.byHandle)
    if (s.kind == "H") ++kinds[s.flags & 7];
  ASSERT_EQ(kinds.size(), 7u) << "ezdxf made fewer kinds than expected";
  // A fatal failure in there returns from the helper and not from this test, so the saving below
  // is still tried.
  expectReadAsSeen(d, theirs);
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  delete d;

  // The saved file, not the one ezdxf made, is read and saved again, because what must be stable
  // is our own output.
  auto* again = new AcDbDatabase(true, true);
  ASSERT_EQ(again->readDwgFile(CString::fromUtf8(saved)), Acad::eOk);
  ASSERT_EQ(again->saveAs(CString::fromUtf8(saved + ".2")), Acad::eOk);
  delete again;
  std::string first = dxftest::readFileBytes(saved), second = dxftest::readFileBytes(saved + ".2");
  // The texts are compared outside the macro, so that a failure prints the first difference and
  // not two whole files.
  EXPECT_TRUE(first == second) << dxftest::firstDifference(first, second);

  const FileView ours = describe({saved})[saved];
  EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
  // With equal numbers, and each handle of the first file found in the second, the two sets of
  // handles are the same.
  ASSERT_EQ(ours.byHandle.size(), theirs.byHandle.size());
  for (const auto& [h, s] : theirs.byHandle) {
    auto it = ours.byHandle.find(h);
    ASSERT_NE(it, ours.byHandle.end()) << h;
    // Compares the whole printed line, which takes in the box and entity count of the picture and
    // the annotation of a leader.
    EXPECT_EQ(it->second.line, s.line);
  }
}

// The sample drawings' dimensions and leaders are read as their classes with
// the points ezdxf reads; saved, ezdxf reads them the same, audit clean.
TEST_F(DxfDimension, SampleDimensionsAndLeadersReadAsEzdxfReadsThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  struct Sample {
    const char* file;
    int dimensions, leaders;
  };
  // The counts are written down here and not taken from the reader, so a file in which ezdxf sees
  // nothing cannot pass.
  for (const Sample& s : {Sample{"byblock-bylayer.dxf", 1, 0}, Sample{"leader-mleader.dxf", 0, 7}}) {
    SCOPED_TRACE(s.file);
    const std::string path = dxftest::samplesDir() + "/" + s.file;
    const std::string out = dxftest::tempDir() + "/sample-" + s.file;
    auto* d = new AcDbDatabase(true, true);
    if (d->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) {
      // Deleted first, because GTEST_SKIP returns from the test at once.
      delete d;
      GTEST_SKIP() << "sample files not found at " << dxftest::samplesDir();
    }
    // Looks at the report of the read just done. A dimension or leader in this list would have
    // been carried along without becoming an object of its class.
    for (const auto& [kind, n] : vxhost::lastDxfReport().keptWithoutClass)
      EXPECT_TRUE(kind != "DIMENSION" && kind != "LEADER") << kind << " kept without a class";
    const FileView theirs = describe({path})[path];
    int dims = 0, leaders = 0;
    // The condition picks which of the two counters is raised.
    for (const auto& [h, seen] : theirs.byHandle) (seen.kind == "H" ? dims : leaders)++;
    EXPECT_EQ(dims, s.dimensions);
    EXPECT_EQ(leaders, s.leaders);
    expectReadAsSeen(d, theirs);
    ASSERT_EQ(d->saveAs(CString::fromUtf8(out)), Acad::eOk);
    delete d;
    const FileView ours = describe({out})[out];
    EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
    for (const auto& [h, seen] : theirs.byHandle) {
      auto it = ours.byHandle.find(h);
      ASSERT_NE(it, ours.byHandle.end()) << h;
      EXPECT_EQ(it->second.line, seen.line);
    }
  }
}

}  // namespace

namespace {

// The same offset as in the script that makes dimensions with ezdxf: coordinates in the millions,
// where rounding shows.
const AcGeVector3d kSurvey(6.5e5, 4.3e6, 0.0);

// A picture block of db, an anonymous "*D" block holding ents.
AcDbObjectId addPictureBlock(AcDbDatabase* db, const ACHAR* name, std::vector<AcDbEntity*> ents) {
  // The entities pass to the new block and are closed here, so callers create them in the call and
  // keep no pointers. The record goes into the table first and stays open for write, which the
  // appends need.
  AcDbBlockTable* bt = nullptr;
  EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  auto* btr = new AcDbBlockTableRecord();
  btr->setName(name);
  AcDbObjectId id;
  EXPECT_EQ(bt->add(id, btr), Acad::eOk);
  bt->close();
  for (AcDbEntity* e : ents) {
    EXPECT_EQ(btr->appendAcDbEntity(e), Acad::eOk);
    e->close();
  }
  btr->close();
  return id;
}

// Closes the entity as well as the block, so the caller must not use its pointer afterwards but
// open the returned id again.
AcDbObjectId appendTo(AcDbDatabase* db, AcDbObjectId block, AcDbEntity* e) {
  AcDbBlockTableRecord* btr = nullptr;
  EXPECT_EQ(acdbOpenObject(btr, block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(btr->appendAcDbEntity(id, e), Acad::eOk);
  btr->close();
  e->close();
  return id;
}

AcDbObjectId spaceOf(AcDbDatabase* db, const ACHAR* name = ACDB_MODEL_SPACE) {
  AcDbBlockTable* bt = nullptr;
  // Stays null when the block table cannot be opened, which callers notice when they open or test
  // the id.
  AcDbObjectId id;
  if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(name, id);
    bt->close();
  }
  return id;
}

// The lines of a dimension's picture as it explodes, as text.
std::string pictureOf(AcDbObjectId dimId) {
  // Goes through explode() and not the block itself, so equal texts mean that two dimensions show
  // the same lines, whatever their blocks are called.
  AcDbDimension* d = nullptr;
  EXPECT_EQ(acdbOpenObject(d, dimId, AcDb::kForRead), Acad::eOk);
  if (!d) return "";
  AcDbVoidPtrArray parts;
  d->explode(parts);
  d->close();
  std::ostringstream out;
  // With the default 6 digits, 4299997 and 4300000 would both print as 4.3e+06 and a moved line
  // would go unnoticed. 17 digits tell any two doubles apart.
  out.precision(17);
  for (void* p : parts) {
    auto* e = static_cast<AcDbEntity*>(p);
    // Lines are written with their coordinates and other entities by class name alone, so this
    // text does not show a change in a circle's size or place.
    if (auto* l = AcDbLine::cast(e))
      out << "line " << l->startPoint().x << " " << l->startPoint().y << " " << l->endPoint().x << " "
          << l->endPoint().y << "\n";
    else
      out << CString(e->isA()->name()).toUtf8() << "\n";
    delete e;
  }
  return out.str();
}

// The dimension among the entities of a block.
AcDbObjectId dimensionIn(AcDbObjectId block) {
  // Reads the class from the id, so nothing but the block is opened, and accepts classes derived
  // from AcDbDimension. With several dimensions the last one wins; with none the id is null.
  AcDbBlockTableRecord* btr = nullptr;
  EXPECT_EQ(acdbOpenObject(btr, block, AcDb::kForRead), Acad::eOk);
  AcDbObjectId found;
  if (btr) {
    for (const AcDbObjectId& id : btr->entityIds())
      if (id.objectClass() && id.objectClass()->isDerivedFrom(AcDbDimension::desc())) found = id;
    btr->close();
  }
  return found;
}

// wblock of a window holding a dimension carries its picture; inserted into
// a drawing with a picture block of the same name, each dimension keeps its
// own picture.
TEST_F(DxfDimension, WblockAndInsertCarryThePicture) {
  AcDbObjectId picture =
      addPictureBlock(db, L"*D1",
                      {new AcDbLine(AcGePoint3d(0, -3, 0) + kSurvey, AcGePoint3d(10, -3, 0) + kSurvey),
                       new AcDbLine(AcGePoint3d(0, 0, 0) + kSurvey, AcGePoint3d(0, -4, 0) + kSurvey)});
  auto* dim = new AcDbAlignedDimension(AcGePoint3d(0, 0, 0) + kSurvey, AcGePoint3d(10, 0, 0) + kSurvey,
                                       AcGePoint3d(0, -3, 0) + kSurvey);
  // The link from the dimension to its picture is this id. The block's name plays no part in it,
  // which is what lets the link survive a change of name.
  ASSERT_EQ(dim->setDimBlockId(picture), Acad::eOk);
  AcDbObjectId dimId = appendTo(db, spaceOf(db), dim);
  // Lies about 100 units away and must stay out of the window. Finding just the dimension below
  // shows that the query really selects.
  appendTo(db, spaceOf(db),
           new AcDbLine(AcGePoint3d(100, 100, 0) + kSurvey, AcGePoint3d(110, 100, 0) + kSurvey));
  const std::string want = pictureOf(dimId);
  // The later comparisons with this text would mean nothing if it were empty.
  ASSERT_FALSE(want.empty());

  std::vector<AcDbObjectId> window;
  // Leaves a margin of 1 around the picture, which spans 0 to 10 in x and -4 to 0 in y from the
  // offset.
  vxhost::queryBox(spaceOf(db), AcGePoint2d(kSurvey.x - 1, kSurvey.y - 5),
                   AcGePoint2d(kSurvey.x + 11, kSurvey.y + 1), window);
  ASSERT_EQ(window, std::vector<AcDbObjectId>{dimId});
  AcDbObjectIdArray ids;
  ids.append(dimId);
  AcDbDatabase* part = nullptr;
  // The base point is the origin, so coordinates are not moved and the picture can be compared as
  // text.
  ASSERT_EQ(db->wblock(part, ids, AcGePoint3d::kOrigin), Acad::eOk);
  AcDbObjectId written = dimensionIn(spaceOf(part));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.objectClass(), AcDbAlignedDimension::desc());
  EXPECT_EQ(pictureOf(written), want);

  auto* target = new AcDbDatabase(true, true);
  // Takes the name "*D1" in the target before the part arrives. The circle makes this picture
  // different from the part's two lines, so a mix-up would be seen in either direction.
  AcDbObjectId own = addPictureBlock(
      target, L"*D1", {new AcDbCircle(AcGePoint3d(50, 50, 0) + kSurvey, AcGeVector3d::kZAxis, 2)});
  auto* ownDim =
      new AcDbRadialDimension(AcGePoint3d(50, 50, 0) + kSurvey, AcGePoint3d(52, 50, 0) + kSurvey, 1.0);
  ASSERT_EQ(ownDim->setDimBlockId(own), Acad::eOk);
  AcDbObjectId ownId = appendTo(target, spaceOf(target), ownDim);
  // Recorded before the insert, to show afterwards that the target's own dimension was left alone.
  const std::string ownPicture = pictureOf(ownId);
  AcDbObjectId inserted;
  ASSERT_EQ(target->insert(inserted, L"PART", part), Acad::eOk);
  // Looks inside the inserted block, as the target's model space still holds just its own
  // dimension.
  AcDbObjectId arrived = dimensionIn(inserted);
  ASSERT_FALSE(arrived.isNull());
  EXPECT_EQ(pictureOf(arrived), want);
  EXPECT_EQ(pictureOf(ownId), ownPicture);
  delete part;
  delete target;
}

}  // namespace

namespace {

// Dimensions of every kind made here, without a picture, and a leader:
// ezdxf reads them as made and its audit neither finds nor fixes anything
// (each dimension got a block of its own).
TEST_F(DxfDimension, DimensionsMadeHereAreReadByEzdxf) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const AcGePoint3d o = AcGePoint3d::kOrigin + kSurvey;
  // In the text, "<>" stands for the measured value. It must be saved as it is and not replaced by
  // the number.
  auto* rotated =
      new AcDbRotatedDimension(0.5, o, o + AcGeVector3d(10, 0, 0), o + AcGeVector3d(0, -3, 0), L"<> m");
  auto* radial = new AcDbRadialDimension(o, o + AcGeVector3d(2, 0, 0), 1.0);
  auto* ordinate = new AcDbOrdinateDimension();
  ordinate->setOrigin(o);
  ordinate->setDefiningPoint(o + AcGeVector3d(4, 5, 0));
  ordinate->setLeaderEndPoint(o + AcGeVector3d(4, 9, 0));
  // Makes it an ordinate along x, which the file marks with bit 64 of the flags, checked at the
  // end.
  ordinate->useXAxis();
  auto* leader = new AcDbLeader();
  leader->appendVertex(o);
  leader->appendVertex(o + AcGeVector3d(3, 3, 0));
  std::map<std::string, int> handles;
  std::vector<AcDbEntity*> made{
      rotated,
      new AcDbAlignedDimension(o, o + AcGeVector3d(3, 4, 0), o + AcGeVector3d(-1, 1, 0)),
      new AcDb2LineAngularDimension(),
      new AcDb3PointAngularDimension(),
      radial,
      new AcDbDiametricDimension(),
      ordinate,
      leader};
  for (AcDbEntity* e : made) {
    // The kind is taken before appendTo closes the entity. The leader is no dimension and gets -1,
    // which sends it to a branch of its own when the views are compared.
    int kind = AcDbDimension::cast(e) ? AcDbDimension::cast(e)->vxKind() : -1;
    AcDbObjectId id = appendTo(db, spaceOf(db), e);
    AcDbObject* obj = nullptr;
    // Opened again by id because appendTo has closed it. The handle as hexadecimal text is the key
    // under which ezdxf lists the entity.
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    ACHAR text[20];
    obj->objectHandle().getIntoAsciiBuffer(text);
    obj->close();
    handles[CString(text).toUtf8()] = kind;
  }
  const std::string path = dxftest::tempDir() + "/made-dims.dxf";
  ASSERT_EQ(db->saveAs(CString::fromUtf8(path)), Acad::eOk);
  const FileView view = describe({path})[path];
  EXPECT_EQ(view.auditErrors, 0) << view.auditText;
  ASSERT_EQ(view.byHandle.size(), handles.size());
  for (const auto& [h, kind] : handles) {
    SCOPED_TRACE("handle " + h);
    auto it = view.byHandle.find(h);
    ASSERT_NE(it, view.byHandle.end());
    if (kind < 0) {
      EXPECT_EQ(it->second.kind, "L");
      EXPECT_EQ(it->second.points.size(), 2u);
      continue;
    }
    EXPECT_EQ(it->second.flags & 7, kind);
    // No picture was set above, so a block name here was given during the save.
    EXPECT_FALSE(it->second.block.empty());
  }
  // Found by kind, since the handles are not known in advance. The test makes a single rotated
  // dimension, so the first match is the right one.
  auto rot = std::find_if(view.byHandle.begin(), view.byHandle.end(),
                          [](const auto& kv) { return kv.second.kind == "H" && (kv.second.flags & 7) == 0; });
  ASSERT_NE(rot, view.byHandle.end());
  EXPECT_EQ(rot->second.text, "<> m");
  auto ord = std::find_if(view.byHandle.begin(), view.byHandle.end(),
                          [](const auto& kv) { return kv.second.kind == "H" && (kv.second.flags & 7) == 6; });
  ASSERT_NE(ord, view.byHandle.end());
  EXPECT_TRUE(ord->second.flags & 64);
  for (const auto& [code, p] : ord->second.points) {
    // Group 13 holds the defining point, set above to (4, 5) from the offset origin. The other
    // codes are not checked here.
    if (code == 13) {
      EXPECT_EQ(p, o + AcGeVector3d(4, 5, 0));
    }
  }
}

}  // namespace

namespace {

// Read into a block of another drawing, where the objects get new handles,
// a leader's annotation still names the text it named.
TEST_F(DxfDimension, ALeadersAnnotationFollowsItsTextToNewHandles) {
  // The text has handle 2A, that is 42, and the leader names it in group 340. The leader's two
  // vertices end near the text, at the same large offset as the other tests.
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nMTEXT\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n650010\n20\n4300005\n30\n0\n40\n1\n1\nnote"
      "\n"
      "0\nLEADER\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbLeader\n3\nStandard\n71\n1\n72\n0\n73\n0\n76\n2\n"
      "10\n650000\n20\n4300000\n30\n0\n10\n650009\n20\n4300005\n30\n0\n340\n2A\n"
      "0\nENDSEC\n0\nEOF\n";
  auto* source = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(source, text.data(), text.size()), Acad::eOk);
  // Taken handles push the inserted objects to new ones.
  for (int i = 0; i < 60; ++i) appendTo(db, spaceOf(db), new AcDbPoint(AcGePoint3d(i, 0, 0)));
  AcDbObjectId block;
  ASSERT_EQ(db->insert(block, L"NOTE", source), Acad::eOk);
  // The source is gone before anything is checked, so a reference that still led into it could not
  // pass.
  delete source;
  AcDbBlockTableRecord* btr = nullptr;
  ASSERT_EQ(acdbOpenObject(btr, block, AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids = btr->entityIds();
  btr->close();
  // The entities keep the order of the file: the text first, then the leader, which is why they
  // are taken by index below.
  ASSERT_EQ(ids.length(), 2);
  AcDbLeader* leader = nullptr;
  ASSERT_EQ(acdbOpenObject(leader, ids[1], AcDb::kForRead), Acad::eOk);
  // Compares ids, so the annotation must be the copied text in this drawing and not merely one
  // with the same content.
  EXPECT_EQ(leader->annotationObjId(), ids[0]);
  EXPECT_EQ(leader->numVertices(), 2);
  leader->close();
  std::string saved = dxftest::writeText(db);
  AcDbObject* mtext = nullptr;
  ASSERT_EQ(acdbOpenObject(mtext, ids[0], AcDb::kForRead), Acad::eOk);
  ACHAR h[20];
  mtext->objectHandle().getIntoAsciiBuffer(h);
  mtext->close();
  // Makes sure the handle did change. Had it stayed 2A, a number carried over untranslated would
  // pass the next check.
  EXPECT_NE(CString(h).toUtf8(), "2A");
  // In the written file too, the reference must name the new handle. The search starts at the
  // digits of the code, so spaces in front of it do not matter.
  EXPECT_NE(saved.find("340\n" + CString(h).toUtf8() + "\n"), std::string::npos);
}

}  // namespace
