// The current UCS set and read as a matrix: the UCS variables and acedTrans
// follow it, a matrix that is no rigid motion changes nothing, and a drawing
// saved and read again (here and by ezdxf) keeps it.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/python_peer.h"

namespace {

// A UCS far from the origin (survey coordinates), turned about a tilted
// axis so that all three of its axes differ from the world's.
AcGeMatrix3d surveyUcs() {
  // The rotation is 0.7 radians about (1, 2, 3), made unit length first. Because it turns about
  // the world origin it carries no translation of its own, so setTranslation can write the UCS
  // origin without disturbing the three axes. All three offsets are exact in binary.
  AcGeMatrix3d m = AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 2, 3).normal(), AcGePoint3d::kOrigin);
  m.setTranslation(AcGeVector3d(512345.25, 4212345.5, 123.75));
  return m;
}

// The helpers reach the UCS through the editor calls, which act on the working database, while
// addNamedUcs also writes through the fixture's db. The two must be the same drawing when
// addNamedUcs runs.
class CurrentUcsTest : public EditorTest {
 protected:
  // Coordinate system codes travel as short result buffers: 0 is the world, 1 the current UCS. The
  // fourth argument of acedTrans is 0, so the value is converted as a point and the UCS origin
  // counts; a displacement would only be turned.
  static AcGePoint3d trans(const AcGePoint3d& p, int from, int to) {
    resbuf f, t;
    f.restype = t.restype = RTSHORT;
    f.resval.rint = static_cast<short>(from);
    t.resval.rint = static_cast<short>(to);
    ads_point in = {p.x, p.y, p.z}, out;
    EXPECT_EQ(acedTrans(in, &f, &t, 0, out), RTNORM);
    return AcGePoint3d(out[0], out[1], out[2]);
  }
  static AcGePoint3d varPoint(const wchar_t* name) {
    resbuf rb;
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  }
  static std::wstring varString(const wchar_t* name) {
    resbuf rb;
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSTR) return L"<none>";
    std::wstring s = rb.resval.rstring;
    // The string in the result buffer belongs to the caller, so it is copied first and then
    // released.
    std::free(rb.resval.rstring);
    return s;
  }
  // With a tolerance of 0 this demands equal entries, and a NaN on either side fails.
  static void expectNear(const AcGeMatrix3d& a, const AcGeMatrix3d& b, double tol) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.entry[r][c], b.entry[r][c], tol) << "entry " << r << "," << c;
  }
  // A named UCS record, made current.
  AcDbObjectId addNamedUcs(const wchar_t* name, const AcGeMatrix3d& m) {
    AcGePoint3d o;
    AcGeVector3d x, y, z;
    // The record takes only the origin, X and Y; Z follows from them for a right-handed system.
    m.getCoordSystem(o, x, y, z);
    AcDbUCSTable* table = nullptr;
    EXPECT_EQ(db->getUCSTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbUCSTableRecord();
    rec->setName(name);
    rec->setOrigin(o);
    rec->setXAxis(x);
    rec->setYAxis(y);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    // Once added, the record belongs to the database, so it is closed and not deleted.
    rec->close();
    table->close();
    // The matrix and the name are set separately: first the axes become current, then the
    // drawing's UCS name is pointed at the record that holds the same axes.
    EXPECT_EQ(acedSetCurrentUCS(m), Acad::eOk);
    EXPECT_EQ(db->setUcsname(id), Acad::eOk);
    return id;
  }
};

TEST_F(CurrentUcsTest, SetAndGetRoundTripAndTheVariablesAndConversionsFollow) {
  AcGeMatrix3d start;
  ASSERT_EQ(acedGetCurrentUCS(start), Acad::eOk);
  expectNear(start, AcGeMatrix3d::kIdentity, 0);

  const AcGeMatrix3d m = surveyUcs();
  ASSERT_EQ(acedSetCurrentUCS(m), Acad::eOk);
  AcGeMatrix3d got;
  ASSERT_EQ(acedGetCurrentUCS(got), Acad::eOk);
  // Near 4212345.5 neighbouring doubles lie about 9.3e-10 apart, so 1e-9 leaves room for roughly
  // one rounding step in the origin.
  expectNear(got, m, 1e-9);

  AcGePoint3d o;
  AcGeVector3d x, y, z;
  m.getCoordSystem(o, x, y, z);
  EXPECT_LT(varPoint(L"UCSORG").distanceTo(o), 1e-9);
  // The direction variables are read as points, so each unit axis is added to the origin to
  // compare like with like.
  EXPECT_LT(varPoint(L"UCSXDIR").distanceTo(AcGePoint3d::kOrigin + x), 1e-12);
  EXPECT_LT(varPoint(L"UCSYDIR").distanceTo(AcGePoint3d::kOrigin + y), 1e-12);
  EXPECT_EQ(varString(L"UCSNAME"), L"");
  EXPECT_EQ(getShort(L"WORLDUCS"), 0);

  // User to world is the matrix itself; world to user its inverse.
  const AcGePoint3d pts[] = {{0, 0, 0}, {12.5, -3, 7}, {-250, 1e3, 40}};
  for (const AcGePoint3d& p : pts) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    // Survey-sized coordinates pass through both conversions, hence 1e-8 here instead of the
    // tighter bound used for directions.
    AcGePoint3d w = trans(p, 1, 0);
    EXPECT_LT(w.distanceTo(m * p), 1e-8);
    EXPECT_LT(trans(w, 0, 1).distanceTo(p), 1e-8);
  }

  // Back to the world UCS.
  ASSERT_EQ(acedSetCurrentUCS(AcGeMatrix3d::kIdentity), Acad::eOk);
  EXPECT_EQ(getShort(L"WORLDUCS"), 1);
  EXPECT_LT(trans(AcGePoint3d(1, 2, 3), 1, 0).distanceTo(AcGePoint3d(1, 2, 3)), 1e-15);
}

TEST_F(CurrentUcsTest, AMatrixThatIsNoRigidMotionChangesNothing) {
  // Starting from a named UCS lets each rejected matrix show that the name survives as well as the
  // axes.
  const AcDbObjectId named = addNamedUcs(L"Site", surveyUcs());
  AcGeMatrix3d before;
  ASSERT_EQ(acedGetCurrentUCS(before), Acad::eOk);

  struct Case {
    const char* name;
    AcGeMatrix3d (*make)();
  };
  // The slight scale is off by one part in a million and must still be refused, which limits how
  // loose the check may be. The mirror keeps lengths and right angles, so only its handedness
  // gives it away.
  const Case cases[] = {
      {"scaled", [] { return AcGeMatrix3d::scaling(2.0, AcGePoint3d(1, 1, 1)); }},
      {"scaled slightly", [] { return AcGeMatrix3d::scaling(1 + 1e-6, AcGePoint3d::kOrigin); }},
      {"mirrored",
       [] { return AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis)); }},
      {"skewed",
       [] {
         AcGeMatrix3d m;
         // The Y axis becomes (0.2, 1, 0), no longer square to X, although the determinant is
         // still 1.
         m.entry[0][1] = 0.2;
         return m;
       }},
      {"flattened",
       [] {
         AcGeMatrix3d m;
         m.entry[2][2] = 0;
         return m;
       }},
      {"perspective",
       [] {
         AcGeMatrix3d m;
         // A rigid motion needs (0, 0, 0, 1) as its last row.
         m.entry[3][2] = 0.01;
         return m;
       }},
      {"not a number",
       [] {
         AcGeMatrix3d m;
         // The rotation part stays the identity, so checking the axes alone would miss this. NaN
         // also makes every ordered comparison false.
         m.entry[0][3] = std::nan("");
         return m;
       }},
      {"infinite origin",
       [] {
         AcGeMatrix3d m;
         m.entry[1][3] = HUGE_VAL;
         return m;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acedSetCurrentUCS(c.make()), Acad::eInvalidInput);
    AcGeMatrix3d after;
    ASSERT_EQ(acedGetCurrentUCS(after), Acad::eOk);
    // Both matrices come from the same getter, so an unchanged UCS must match exactly.
    expectNear(after, before, 0);
    EXPECT_EQ(db->ucsname(), named);
    EXPECT_EQ(varString(L"UCSNAME"), L"Site");
  }
}

TEST_F(CurrentUcsTest, ASavedDrawingKeepsItsCurrentUcs) {
  // One drawing with an unnamed UCS, one with a named one.
  struct Case {
    const char* name;
    const wchar_t* ucsName;
  };
  const Case cases[] = {{"unnamed", nullptr}, {"named", L"测量 Survey"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = vxhost::newDrawing();
    const AcGeMatrix3d m = surveyUcs();
    if (c.ucsName)
      addNamedUcs(c.ucsName, m);
    else
      ASSERT_EQ(acedSetCurrentUCS(m), Acad::eOk);
    // The file name contains a space, which is why the path is quoted when it is handed to Python.
    const std::string path = ::testing::TempDir() + "ucs " + c.name + ".dxf";
    ASSERT_EQ(db->saveAs(CString::fromUtf8(path)), Acad::eOk);

    // The first argument leaves the database empty, as readDwgFile requires.
    auto* other = new AcDbDatabase(false, true);
    ASSERT_EQ(other->readDwgFile(CString::fromUtf8(path)), Acad::eOk);
    // The getters read the working database, so the reloaded drawing is switched in for the checks
    // and db is put back before other is deleted.
    acdbHostApplicationServices()->setWorkingDatabase(other);
    AcGeMatrix3d got;
    EXPECT_EQ(acedGetCurrentUCS(got), Acad::eOk);
    expectNear(got, m, 1e-9);
    EXPECT_EQ(varString(L"UCSNAME"), c.ucsName ? c.ucsName : L"");
    const AcGePoint3d p(10, 20, 30);
    EXPECT_LT(trans(p, 1, 0).distanceTo(m * p), 1e-8);
    acdbHostApplicationServices()->setWorkingDatabase(db);
    delete other;

    // Another reader finds the same UCS in the file's header.
    if (!peer::havePythonModule("ezdxf")) {
      std::printf("skipped the ezdxf check: ezdxf for /usr/bin/python3 is not installed (python3-ezdxf)\n");
    } else {
      // The script prints 17 significant digits, enough to restore each double exactly. It flushes
      // the text layer before writing the name as raw UTF-8 bytes, otherwise the fourth line could
      // overtake the first three.
      const std::vector<std::string> lines = peer::runPython("ucs_header.py", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for var in ("$UCSORG", "$UCSXDIR", "$UCSYDIR"):
    print("%.17g %.17g %.17g" % tuple(doc.header[var]))
sys.stdout.flush()
sys.stdout.buffer.write(doc.header.get("$UCSNAME", "").encode("utf-8") + b"\n")
)",
                                                             "'" + path + "'");
      ASSERT_EQ(lines.size(), 4u);
      AcGePoint3d o;
      AcGeVector3d x, y, z;
      m.getCoordSystem(o, x, y, z);
      const AcGePoint3d expected[] = {o, AcGePoint3d::kOrigin + x, AcGePoint3d::kOrigin + y};
      for (int i = 0; i < 3; ++i) {
        // If a line holds fewer than three numbers, a NaN remains and the distance check fails.
        double v[3] = {NAN, NAN, NAN};
        std::sscanf(lines[i].c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]);
        EXPECT_LT(AcGePoint3d(v[0], v[1], v[2]).distanceTo(expected[i]), 1e-9) << "header line " << lines[i];
      }
      EXPECT_EQ(lines[3], CString(c.ucsName ? c.ucsName : L"").toUtf8());
    }
    std::remove(path.c_str());
  }
}

}  // namespace
