// Named user coordinate systems.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using ArxUCSTest = HostTest;

// Shorter than pi by about 5e-8. The expected axes must be computed with this value: with M_PI the
// sine of 30 degrees would differ by some 8e-9, far outside the 1e-15 the tests allow.
constexpr double kHalfTurn = 3.1415926;

CStringArray namesOf(std::initializer_list<const wchar_t*> names) {
  CStringArray out;
  for (const wchar_t* n : names) out.Add(n);
  return out;
}

AcGeDoubleArray values(std::initializer_list<double> v) {
  AcGeDoubleArray out;
  for (double d : v) out.append(d);
  return out;
}

// Returns the record open for read, and the caller must close it before anything writes to that
// system. An unknown name gives a null pointer.
AcDbUCSTableRecord* openUcs(const wchar_t* name) {
  AcDbObjectId id;
  if (ArxUCS::Arx_getCoordinate(name, id) != 1) return nullptr;
  AcDbUCSTableRecord* rec = nullptr;
  acdbOpenObject(rec, id, AcDb::kForRead);
  return rec;
}

// The first call creates the record, and the second, with the same name, must change that record
// in place.
TEST_F(ArxUCSTest, WritingCreatesThenUpdatesTheSameRecord) {
  CStringArray names = namesOf({L"桥台"});
  AcGePoint3dArray origins;
  origins.append(AcGePoint3d(100, 200, 0));
  ASSERT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, values({30})), 1);
  AcDbObjectId first;
  ASSERT_EQ(ArxUCS::Arx_getCoordinate(L"桥台", first), 1);
  AcDbUCSTableRecord* rec = openUcs(L"桥台");
  ASSERT_NE(rec, nullptr);
  // Angles are passed in degrees and stored as axes: 30 / 180 * 3.1415926 is about 0.5236 radians.
  double a = 30.0 / 180.0 * kHalfTurn;
  EXPECT_EQ(rec->origin(), AcGePoint3d(100, 200, 0));
  EXPECT_NEAR(rec->xAxis().x, std::cos(a), 1e-15);
  EXPECT_NEAR(rec->xAxis().y, std::sin(a), 1e-15);
  EXPECT_NEAR(rec->xAxis().dotProduct(rec->yAxis()), 0.0, 1e-15);
  // The tolerance is zero, so the y axis must lie exactly in the plane.
  EXPECT_NEAR(rec->yAxis().z, 0.0, 0.0);
  // A z component near 1 shows that the axes are right-handed and of unit length. The dot product
  // alone would also accept a flipped y axis.
  EXPECT_GT(rec->xAxis().crossProduct(rec->yAxis()).z, 0.999999);
  rec->close();

  origins[0] = AcGePoint3d(4.5e6, 3.2e6, 12);
  ASSERT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, values({-60})), 1);
  AcDbObjectId second;
  ASSERT_EQ(ArxUCS::Arx_getCoordinate(L"桥台", second), 1);
  // Keeping the id matters because other objects may refer to the system by it.
  EXPECT_EQ(first, second);
  rec = openUcs(L"桥台");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->origin(), AcGePoint3d(4.5e6, 3.2e6, 12));
  EXPECT_NEAR(rec->xAxis().y, std::sin(-60.0 / 180.0 * kHalfTurn), 1e-15);
  rec->close();

  // Starts from a valid id to show that a failed lookup clears it.
  AcDbObjectId none = first;
  EXPECT_EQ(ArxUCS::Arx_getCoordinate(L"Missing", none), 0);
  EXPECT_TRUE(none.isNull());
}

// The angle reads back with its quadrant: a system written at 135 degrees
// does not come back as -45.
TEST_F(ArxUCSTest, EveryAngleWrittenReadsBack) {
  // Covers the four quadrants, the axes between them, both signs of the half turn, and two angles
  // beyond it that must come back reduced.
  const double angles[] = {0, 30, 90, 135, 180, -180, -135, -90, -30, 270, 359};
  CStringArray names;
  AcGePoint2dArray origins;
  AcGeDoubleArray written;
  for (double a : angles) {
    // The name is built from the angle, as in "135度", so each system has its own name and none
    // overwrites another.
    names.Add(CString(std::to_wstring(static_cast<int>(a)).c_str()) + L"度");
    // Each angle gives a different origin, so a mix-up between records would show. These are
    // two-dimensional points, which use the other overload.
    origins.append(AcGePoint2d(a, -a));
    written.append(a);
  }
  ASSERT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, written), 1);
  CStringArray readNames;
  AcGePoint2dArray readOrigins;
  AcGeDoubleArray readAngles;
  ASSERT_EQ(ArxUCS::Arx_getAllCoordinate(readNames, readOrigins, readAngles), 1);
  ASSERT_EQ(readNames.GetSize(), names.GetSize());
  ASSERT_EQ(readOrigins.length(), names.GetSize());
  for (int i = 0; i < names.GetSize(); ++i) {
    SCOPED_TRACE(angles[i]);
    EXPECT_EQ(readNames[i], names[i]);
    EXPECT_EQ(readOrigins[i], origins[i]);
    // Reduces to the nearest turn: 270 becomes -90 and 359 becomes -1, while 135 stays as it is.
    // For 180 and -180 the quotient is a tie that rounds to 0, so each keeps its sign.
    double expected = std::remainder(angles[i], 360.0);
    if (angles[i] == 180.0) expected = 180.0;
    // Beyond a half turn the written and the read constant part ways by
    // a few millionths of a degree.
    EXPECT_NEAR(readAngles[i], expected, 1e-5);
    EXPECT_GE(readAngles[i], -180.0 - 1e-9);
    EXPECT_LE(readAngles[i], 180.0 + 1e-9);
  }
}

// Each output starts with an old value, and both overloads must empty them even though they answer
// 0.
TEST_F(ArxUCSTest, ReadingAnEmptyTableAnswersZeroAndEmptiesTheOutputs) {
  CStringArray names = namesOf({L"stale"});
  AcGePoint2dArray o2;
  o2.append(AcGePoint2d(1, 1));
  AcGePoint3dArray o3;
  o3.append(AcGePoint3d(1, 1, 1));
  AcGeDoubleArray angles = values({5});
  EXPECT_EQ(ArxUCS::Arx_getAllCoordinate(names, o2, angles), 0);
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_EQ(o2.length(), 0);
  EXPECT_EQ(angles.length(), 0);
  EXPECT_EQ(ArxUCS::Arx_getAllCoordinate(names, o3, angles), 0);
  EXPECT_EQ(o3.length(), 0);
}

TEST_F(ArxUCSTest, ShortArraysAndRefusedNamesArePassedOver) {
  // Four names and four origins meet three angles. "bad*name" is refused and "NoAngle" has no
  // angle, so two systems remain, and the call still answers 1.
  CStringArray names = namesOf({L"A", L"bad*name", L"C", L"NoAngle"});
  AcGePoint3dArray origins;
  for (int i = 0; i < 4; ++i) origins.append(AcGePoint3d(i, 0, 0));
  EXPECT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, values({0, 10, 20})), 1);
  CStringArray read;
  AcGePoint3dArray readOrigins;
  AcGeDoubleArray readAngles;
  ASSERT_EQ(ArxUCS::Arx_getAllCoordinate(read, readOrigins, readAngles), 1);
  ASSERT_EQ(read.GetSize(), 2);
  EXPECT_EQ(read[0], L"A");
  EXPECT_EQ(read[1], L"C");
  // "C" keeps its own index 2 after the refused name: origin x 2 and angle 20, not the values of
  // the entry that was passed over.
  EXPECT_EQ(readOrigins[1], AcGePoint3d(2, 0, 0));
  EXPECT_NEAR(readAngles[1], 20.0, 1e-6);
}

// The result is 0 when no name matches and 1 when at least one does.
TEST_F(ArxUCSTest, DeletingErasesOnlyWhatExists) {
  CStringArray names = namesOf({L"A", L"B"});
  AcGePoint3dArray origins;
  origins.append(AcGePoint3d::kOrigin);
  origins.append(AcGePoint3d::kOrigin);
  ArxUCS::Arx_setAllCoordinate(names, origins, values({0, 0}));
  CStringArray missing = namesOf({L"X", L"Y"});
  EXPECT_EQ(ArxUCS::Arx_DelCoordinate(missing), 0);
  // The unknown "X" does not stop the rest, and "b" finds "B" because the lookup ignores case.
  CStringArray some = namesOf({L"X", L"b"});
  EXPECT_EQ(ArxUCS::Arx_DelCoordinate(some), 1);
  CStringArray read;
  AcGePoint3dArray o;
  AcGeDoubleArray a;
  ASSERT_EQ(ArxUCS::Arx_getAllCoordinate(read, o, a), 1);
  ASSERT_EQ(read.GetSize(), 1);
  EXPECT_EQ(read[0], L"A");
  CStringArray rest = namesOf({L"A"});
  EXPECT_EQ(ArxUCS::Arx_DelCoordinate(rest), 1);
  EXPECT_EQ(ArxUCS::Arx_getAllCoordinate(read, o, a), 0);
}

TEST_F(ArxUCSTest, CurrentNamedSystemGivesItsAngleAndAxes) {
  double angle = 9.0;
  // Seeded with values no axis would have. On failure the angle is set to zero, but the two
  // vectors are left alone.
  AcGeVector3d x(7, 7, 7), y(8, 8, 8);
  // The world system and an unnamed one have no record.
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateXangle(angle), 0);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateaxisVector(x, y), 0);
  EXPECT_EQ(x, AcGeVector3d(7, 7, 7));
  // The x axis points along world Y, a quarter turn. The angle must still be 0, which shows that
  // it comes from the named record and not from the current axes.
  AcGeMatrix3d turned;
  turned.setCoordSystem(AcGePoint3d(5, 5, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0),
                        AcGeVector3d::kZAxis);
  ASSERT_EQ(acedSetCurrentUCS(turned), Acad::eOk);
  angle = 9.0;
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateXangle(angle), 0);
  EXPECT_EQ(angle, 0.0);

  CStringArray names = namesOf({L"斜"});
  AcGePoint3dArray origins;
  origins.append(AcGePoint3d(5, 5, 0));
  // This only stores the record. It becomes current through setUcs, which gives the axes, and
  // setUcsname, which ties them to the record.
  ArxUCS::Arx_setAllCoordinate(names, origins, values({-45}));
  AcDbObjectId id;
  ASSERT_EQ(ArxUCS::Arx_getCoordinate(L"斜", id), 1);
  double a = -45.0 / 180.0 * kHalfTurn;
  ASSERT_EQ(db->setUcs(AcGePoint3d(5, 5, 0), AcGeVector3d(std::cos(a), std::sin(a), 0),
                       AcGeVector3d(-std::sin(a), std::cos(a), 0)),
            Acad::eOk);
  ASSERT_EQ(db->setUcsname(id), Acad::eOk);
  // The stored -45 degrees must come back as 2 pi - 0.785, about 5.498.
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateXangle(angle), 1);
  // Counter-clockwise from the x direction, from 0 to 2 pi.
  EXPECT_NEAR(angle, 2 * M_PI + a, 1e-12);
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateaxisVector(x, y), 1);
  EXPECT_NEAR(x.x, std::cos(a), 1e-15);
  EXPECT_NEAR(y.y, std::cos(a), 1e-15);

  // Setting the current system by its matrix leaves it unnamed.
  ASSERT_EQ(acedSetCurrentUCS(turned), Acad::eOk);
  EXPECT_EQ(ArxUCS::Arx_getcCoordinateXangle(angle), 0);
  EXPECT_EQ(angle, 0.0);
}

TEST(ArxUCSShape, CopiesCarryNothing) {
  ArxUCS a;
  ArxUCS b(a);
  b = a;
  // The size of a single pointer is what a class with virtual functions and no data members takes,
  // so copying an object has nothing to transfer.
  EXPECT_EQ(sizeof(ArxUCS), sizeof(void*));
}

}  // namespace
