// Multilines in DXF: one read from a drawing of another program keeps its
// style and the element parameters of its vertices through a save, and
// follows a transform; one made here names the drawing's standard style.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

class DxfMline : public HostTest {};

// ezdxf's account of a file's multilines: its audit (errors, fixes), then
// per multiline its style name, whether the style handle names a style,
// and per vertex the location, mitre and element parameters.
const char* kDescribe = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT %d %d" % (len(a.errors), len(a.fixes)))
for e in doc.modelspace().query("MLINE"):
    style = doc.entitydb.get(e.dxf.get("style_handle", "0"))
    print("MLINE %s %d %d" % (e.dxf.style_name, style is not None and style.dxftype() == "MLINESTYLE",
                             len(e.vertices)))
    for v in e.vertices:
        nums = list(v.location) + list(v.miter_direction)
        for p in v.line_params:
            nums += list(p)
        print("V " + " ".join(repr(float(x)) for x in nums))
)";

std::vector<std::string> describe(const std::string& path) {
  return peer::runPython("ezdxf_mlines.py", kDescribe, "'" + path + "'");
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<double> out;
  for (double x; in >> x;) out.push_back(x);
  return out;
}

AcDbObjectId firstOfClass(AcDbDatabase* d, const AcRxClass* cls) {
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId found;
  if (d->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return found;
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (!ms) return found;
  for (const AcDbObjectId& id : ms->entityIds())
    if (found.isNull() && id.objectClass() == cls) found = id;
  ms->close();
  return found;
}

Acad::ErrorStatus appendToModelSpace(AcDbDatabase* d, AcDbEntity* e) {
  AcDbBlockTable* bt = nullptr;
  Acad::ErrorStatus es = d->getBlockTable(bt, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbBlockTableRecord* ms = nullptr;
  es = bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
  bt->close();
  if (es != Acad::eOk) return es;
  AcDbObjectId id;
  es = ms->appendAcDbEntity(id, e);
  ms->close();
  if (es == Acad::eOk) e->close();
  return es;
}

// A three-element style at survey coordinates: read here, the extents
// reach the outer elements; saved (as read, and after a move), ezdxf reads
// the same style, vertices and parameters, with nothing to fix.
TEST_F(DxfMline, StyledMultilineKeepsItsElementsThroughSaveAndMove) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const char* make = R"(import sys, ezdxf
doc = ezdxf.new("R2013")
st = doc.mline_styles.new("TRIPLE")
for offset in (1.0, 0.25, -1.0):
    st.elements.append(offset, 1)
X, Y = 6.5e5, 4.3e6
doc.modelspace().add_mline([(X, Y), (X + 10, Y), (X + 10, Y + 5)], dxfattribs={"style_name": "TRIPLE"})
doc.saveas(sys.argv[1])
)";
  const std::string dir = dxftest::tempDir();
  const std::string made = dir + "/ezdxf-mline.dxf", saved = dir + "/mline-saved.dxf",
                    moved = dir + "/mline-moved.dxf";
  peer::runPython("ezdxf_make_mline.py", make, "'" + made + "'");
  std::vector<std::string> want = describe(made);
  ASSERT_EQ(want.size(), 5u);

  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  AcDbObjectId id = firstOfClass(d, AcDbMline::desc());
  ASSERT_FALSE(id.isNull());
  {
    // Top justified, the elements lie up to 2 units right of the path:
    // below the first segment and beyond the second.
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents ext;
    EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
    e->close();
    EXPECT_NEAR(ext.minPoint().x, 6.5e5, 1e-6);
    EXPECT_NEAR(ext.maxPoint().x, 6.5e5 + 12, 1e-6);
    EXPECT_NEAR(ext.maxPoint().y, 4.3e6 + 5, 1e-6);
    EXPECT_NEAR(ext.minPoint().y, 4.3e6 - 2, 1e-6);
  }
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  std::vector<std::string> got = describe(saved);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got[0], "AUDIT 0 0");
  EXPECT_EQ(got[1], "MLINE TRIPLE 1 3");
  for (size_t i = 2; i < want.size(); ++i) {
    std::vector<double> a = numbers(want[i]), b = numbers(got[i]);
    ASSERT_EQ(b.size(), a.size()) << got[i];
    for (size_t k = 0; k < a.size(); ++k)
      EXPECT_NEAR(b[k], a[k], 1e-9) << "vertex " << i - 2 << " number " << k;
  }

  // A quarter turn about the first vertex and a doubling: the mitres turn,
  // the parameters double.
  {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    AcGeMatrix3d m = AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis, AcGePoint3d(6.5e5, 4.3e6, 0)) *
                     AcGeMatrix3d::scaling(2.0, AcGePoint3d(6.5e5, 4.3e6, 0));
    EXPECT_EQ(e->transformBy(m), Acad::eOk);
    e->close();
  }
  ASSERT_EQ(d->saveAs(CString::fromUtf8(moved)), Acad::eOk);
  delete d;
  got = describe(moved);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got[0], "AUDIT 0 0");
  for (size_t i = 2; i < want.size(); ++i) {
    std::vector<double> a = numbers(want[i]), b = numbers(got[i]);
    ASSERT_EQ(b.size(), a.size());
    // location (x, y) -> (X - 2 (y - Y), Y + 2 (x - X)); mitre (x, y) -> (-y, x).
    EXPECT_NEAR(b[0], 6.5e5 - 2 * (a[1] - 4.3e6), 1e-6);
    EXPECT_NEAR(b[1], 4.3e6 + 2 * (a[0] - 6.5e5), 1e-6);
    EXPECT_NEAR(b[3], -a[4], 1e-9);
    EXPECT_NEAR(b[4], a[3], 1e-9);
    for (size_t k = 6; k < a.size(); ++k) EXPECT_NEAR(b[k], 2 * a[k], 1e-9) << "parameter " << k;
  }
}

// A multiline made here in a drawing read from another program names the
// drawing's standard style, and its elements are written with it, so the
// saved file needs no fixing.
TEST_F(DxfMline, MadeHereNamesTheStandardStyle) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const std::string dir = dxftest::tempDir();
  const std::string made = dir + "/ezdxf-empty.dxf", saved = dir + "/mline-made.dxf";
  peer::runPython("ezdxf_make_empty.py", "import sys, ezdxf\nezdxf.new('R2013').saveas(sys.argv[1])\n",
                  "'" + made + "'");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  auto* ml = new AcDbMline();
  for (AcGePoint3d p :
       {AcGePoint3d(5e5, 4e6, 0), AcGePoint3d(5e5 + 8, 4e6, 0), AcGePoint3d(5e5 + 8, 4e6 + 3, 0)})
    ml->appendSeg(p);
  ml->setScale(2.0);
  ml->setJustification(AcDbMline::kZero);
  EXPECT_EQ(appendToModelSpace(d, ml), Acad::eOk);
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  delete d;
  std::vector<std::string> got = describe(saved);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "AUDIT 0 0");
  EXPECT_EQ(got[1], "MLINE Standard 1 3");
  // The standard elements at +1 and -1 of a scale of 2: at the corner the
  // mitre is the diagonal, lengthened by the square root of 2.
  std::vector<double> corner = numbers(got[3]);
  ASSERT_EQ(corner.size(), 10u);
  EXPECT_NEAR(corner[6], std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(corner[8], -std::sqrt(2.0), 1e-9);
}

}  // namespace
