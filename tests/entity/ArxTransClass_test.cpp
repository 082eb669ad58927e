// Coordinate conversions, system variables and the command shell.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Checks point and vector conversions between the world, user and display systems, the reading and
// writing of system variables, and the text that a sent command leaves on the command line.
// Conversion tests call moveUcs() first, so that a shift and a turn both enter the results. The
// other two groups use the plain editor fixture under their own names. Most tests write or convert
// a value and then bring it back, so the order of the statements within a test matters.
class TransTest : public EditorTest {
 protected:
  // A user system moved to (100, 50, 5) and turned by 30 degrees.
  void moveUcs() {
    // 30 degrees in radians. The axes built from it are x = (0.866, 0.5, 0) and y = (-0.5, 0.866,
    // 0), which are perpendicular and of unit length, so the system turns without scaling.
    double a = 3.14159265358979323846 / 6;
    // A failed ASSERT here leaves only this helper; the calling test goes on with the system it
    // had before.
    ASSERT_EQ(db->setUcs(AcGePoint3d(100, 50, 5), AcGeVector3d(std::cos(a), std::sin(a), 0),
                         AcGeVector3d(-std::sin(a), std::cos(a), 0)),
              Acad::eOk);
  }
};

TEST_F(TransTest, PointsRoundTripUnderAMovedRotatedUcs) {
  moveUcs();
  // The world origin, the origin of the user system, and a far point whose large y would show a
  // loss of precision.
  const AcGePoint3d pts[] = {AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 5), AcGePoint3d(-3.5, 1e4, 2)};
  for (const AcGePoint3d& p : pts) {
    AcGePoint3d u = ArxTransClass::Arx_WcsToUcsPoint(p);
    EXPECT_TRUE(ArxTransClass::Arx_UcsToWcsPoint(u).isEqualTo(p, AcGeTol()));
    double arr[3] = {p.x, p.y, p.z};
    // Source and target are the same array, so the conversion has to read all the coordinates it
    // needs before it overwrites the first one.
    ArxTransClass::Arx_WcsToUcsPoint(arr, arr);  // in place
    EXPECT_TRUE(AcGePoint3d(arr[0], arr[1], arr[2]).isEqualTo(u, AcGeTol()));
    AcGePoint3d d = ArxTransClass::Arx_WcsToDcsPoint(p);
    EXPECT_TRUE(ArxTransClass::Arx_DcsToWcsPoint(d).isEqualTo(p, AcGeTol()));
    // The expected value is p and not u, even though the moved system is current at this point.
    EXPECT_TRUE(ArxTransClass::Arx_DcsToUcsPoint(d).isEqualTo(p, AcGeTol()));  // to the world system
  }
  AcGePoint3d origin = ArxTransClass::Arx_WcsToUcsPoint(AcGePoint3d(100, 50, 5));
  EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(0, 0, 0), AcGeTol()));
  // The two-dimensional form drops the height: the user origin lies at (100, 50, 5) and comes back
  // as (100, 50).
  AcGePoint2d flat = ArxTransClass::Arx_UcsToWcsPoint(AcGePoint2d(0, 0));
  EXPECT_TRUE(flat.isEqualTo(AcGePoint2d(100, 50), AcGeTol()));
}

// Vectors convert as displacements: the shift between the origins of the
// two systems does not enter them.
TEST_F(TransTest, VectorsConvertAsDisplacements) {
  moveUcs();
  const AcGePoint3d a(3, 4, 0), b(-7, 2, 9);
  // w is (-10, -2, 9); its length, the square root of 185, must survive the turn.
  AcGeVector3d w = b - a;
  AcGeVector3d u = ArxTransClass::Arx_WcsToUcsVector(w);
  // Subtracting two converted points cancels the shift between the origins, which gives the
  // expected vector without using the vector conversion itself.
  AcGeVector3d expected = ArxTransClass::Arx_WcsToUcsPoint(b) - ArxTransClass::Arx_WcsToUcsPoint(a);
  EXPECT_TRUE(u.isEqualTo(expected, AcGeTol()));
  EXPECT_NEAR(u.length(), w.length(), 1e-9);
  EXPECT_TRUE(ArxTransClass::Arx_UcsToWcsVector(u).isEqualTo(w, AcGeTol()));
  // The normal of the world XY plane stays a unit normal in any UCS with the same z.
  EXPECT_TRUE(
      ArxTransClass::Arx_UcsToWcsVector(AcGeVector3d::kZAxis).isEqualTo(AcGeVector3d::kZAxis, AcGeTol()));
  // The user x axis turned by 30 degrees is about (0.866, 0.5) in the world, hence length 1 and an
  // angle of pi / 6.
  AcGeVector2d v2 = ArxTransClass::Arx_UcsToWcsVector(AcGeVector2d(1, 0));
  EXPECT_NEAR(v2.length(), 1.0, 1e-12);
  EXPECT_NEAR(v2.angle(), 3.14159265358979323846 / 6, 1e-12);
  EXPECT_TRUE(ArxTransClass::Arx_WcsToUcsVector(v2).isEqualTo(AcGeVector2d(1, 0), AcGeTol()));
}

using SysVarTest = EditorTest;

TEST_F(SysVarTest, TypedFormsReadAndWrite) {
  int osmode = 0;
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"OSMODE", 2593), 1);
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"OSMODE", osmode), 1);
  EXPECT_EQ(osmode, 2593);
  // The integer form cuts the value to 16 bits.
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"OSMODE", 65536 + 37), 1);
  // 65536 + 37 is 65573, whose low 16 bits are 37. The write above still answers 1, so the cut is
  // visible only on reading back.
  ArxSystemVar::Arx_getSysVar(L"OSMODE", osmode);
  EXPECT_EQ(osmode, 37);

  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"SNAPANG", 0.5), 1);
  double ang = 0;
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"SNAPANG", ang), 1);
  EXPECT_DOUBLE_EQ(ang, 0.5);
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"SNAPBASE", AcGePoint2d(2, 3)), 1);
  AcGePoint2d base;
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"SNAPBASE", base), 1);
  EXPECT_TRUE(base.isEqualTo(AcGePoint2d(2, 3)));
  AcGePoint3d last;
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"LASTPOINT", AcGePoint3d(1, 2, 3)), 1);
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"LASTPOINT", last), 1);
  EXPECT_TRUE(last.isEqualTo(AcGePoint3d(1, 2, 3)));

  // The layer has to exist before it can be made current; the last check shows that an unknown
  // layer name is refused with 0.
  addLayer(L"Walls");
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"CLAYER", CString(L"Walls")), 1);
  // Starts with a text that is no expected answer, so a read that leaves the string alone is
  // noticed.
  CString layer = L"?";
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"CLAYER", layer), 1);
  EXPECT_EQ(layer.CompareNoCase(L"Walls"), 0);
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"CLAYER", CString(L"NoSuchLayer")), 0);
}

// A failed read answers 0 and sets numbers and points to zero, but leaves a string as it was. The
// variables start with other values so that each of these effects shows.
TEST_F(SysVarTest, UnknownNamesFailWithTheirResetValues) {
  int i = 5;
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"NOSUCHVAR", i), 0);
  EXPECT_EQ(i, 0);
  double d = 5;
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"NOSUCHVAR", d), 0);
  EXPECT_EQ(d, 0.0);
  AcGePoint3d p(1, 1, 1);
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"NOSUCHVAR", p), 0);
  EXPECT_TRUE(p.isEqualTo(AcGePoint3d::kOrigin));
  CString s = L"kept";
  EXPECT_EQ(ArxSystemVar::Arx_getSysVar(L"NOSUCHVAR", s), 0);
  EXPECT_EQ(s, L"kept");
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"NOSUCHVAR", 1), 0);
  EXPECT_EQ(ArxSystemVar::Arx_setSysVar(L"ORTHOMODE", 7), 0);  // out of range
}

using ShellTest = EditorTest;

// The rows fix the rule: outer blanks are trimmed, letters become capitals, inner blanks stay, and
// one blank is added at the end. So "  line " becomes "LINE ", and an empty command still types a
// single blank.
TEST_F(ShellTest, TypesTheCommandIntoTheCommandLine) {
  const struct {
    const wchar_t* command;
    const wchar_t* typed;
  } rows[] = {{L"  line ", L"LINE "}, {L"", L" "}, {L"_.zoom e", L"_.ZOOM E "}};
  for (const auto& r : rows) {
    vxhost::clearCommandLineText();
    ArxShell::Arx_sendCommandToAutoCAD(r.command);
    EXPECT_EQ(vxhost::commandLineText(), r.typed);
  }
  vxhost::clearCommandLineText();
  // Without a command line window the command is dropped and nothing is typed.
  vxhost::setCommandLineWindowAvailable(false);
  ArxShell::Arx_sendCommandToAutoCAD(L"LINE");
  EXPECT_EQ(vxhost::commandLineText(), L"");
  // The switch belongs to the host and not to this test, so it is turned on again before the test
  // ends.
  vxhost::setCommandLineWindowAvailable(true);
}

}  // namespace
