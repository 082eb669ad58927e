// Numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks helpers for rounding, sorting, reversing and random numbers, and for the turning sense,
// circle centre and extents of points. Several of them write their result into an argument, so the
// tests look at the variable they passed in. The number tests run without a fixture, and the one
// that needs real identifiers makes its own drawing. The geometry tests use the host fixture,
// whose database lets them turn the user system.
TEST(ArxCalculateTest, RoundingKeepsItsResultsAndIsDefinedEverywhere) {
  struct Row {
    double x;
    int digits;
    double expected;
  };
  // The results follow from scaling, adding 0.5 and cutting toward zero, which is not symmetric:
  // -2.7 + 0.5 = -2.2 gives -2, while 12.5 + 0.5 = 13 gives 0.13. A negative digit count behaves
  // like 0, so 1.5 with -3 gives 2.
  const Row rows[] = {
      {3.14159, 3, 3.142},
      {0.125, 2, 0.13},
      {1.5, -3, 2.0},
      {-2.7, 0, -2.0},
      {-0.4, 0, 0.0},
      // Beyond the 32-bit range the same rule holds instead of overflowing.
      {5e9, 0, 5e9},
      {-5e9, 0, -4999999999.0},
      {123456.789, 4, 123456.789},
      {1e300, 5, 1e300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_DOUBLE_EQ(ArxCalculate::Arx_RoundDouble(r.x, r.digits), r.expected);
  }
  // Ten to the power 400 is beyond the range of a double, so the value has to come back unchanged
  // instead of becoming infinite or NaN.
  EXPECT_EQ(ArxCalculate::Arx_RoundDouble(2.5, 400), 2.5);
  // NaN equals nothing, not even itself, so it needs a check of its own outside the table.
  EXPECT_TRUE(std::isnan(ArxCalculate::Arx_RoundDouble(std::nan(""), 2)));
}

TEST(ArxCalculateTest, SortingLargestAndReversing) {
  AcArray<int> ints{3, 1, 2};
  // The second argument gives the direction: 1 sorts upward and 0 downward, both within the array
  // that was passed.
  ArxCalculate::Arx_TaxisNumArr(ints, 1);
  EXPECT_EQ(ints, (AcArray<int>{1, 2, 3}));
  ArxCalculate::Arx_TaxisNumArr(ints, 0);
  EXPECT_EQ(ints, (AcArray<int>{3, 2, 1}));
  AcGeDoubleArray ds{0.5, -1.0, 0.25};
  ArxCalculate::Arx_TaxisNumArr(ds, 1);
  EXPECT_EQ(ds, (AcGeDoubleArray{-1.0, 0.25, 0.5}));

  double v = -7;
  EXPECT_EQ(ArxCalculate::Arx_CalMostDou(AcGeDoubleArray{2.0, 5.0, 5.0, 1.0}, v), 1);
  EXPECT_EQ(v, 5.0);
  v = -7;
  // With no values there is no largest one: the answer is -1 and v keeps its -7.
  EXPECT_EQ(ArxCalculate::Arx_CalMostDou(AcGeDoubleArray(), v), -1);
  EXPECT_EQ(v, -7);

  // This test has no host fixture, so it needs a drawing of its own before it can ask for the
  // working database.
  vxhost::newDrawing();
  AcDbObjectIdArray ids;
  for (int i = 0; i < 3; ++i) {
    auto* p = new AcDbPoint();
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, acdbHostApplicationServices()->workingDatabase()->currentSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    ms->appendAcDbEntity(id, p);
    ms->close();
    // Once appended, the point belongs to the database, so it is closed here and not deleted.
    p->close();
    ids.append(id);
  }
  AcDbObjectIdArray expected{ids[2], ids[1], ids[0]};
  AcDbObjectIdArray* same = &ids;
  ArxCalculate::Arx_converseIdArr(ids);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(same, &ids);
  AcDbObjectIdArray empty;
  ArxCalculate::Arx_converseIdArr(empty);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(ArxCalculateTest, TurningSenseAndRandomRanges) {
  AcGePoint3d o(0, 0, 0), x(1, 0, 0), y(0, 1, 5);
  // From o over x to y the path turns counter-clockwise in plan, and that gives 1. The reverse
  // order and three points in line give 0, and the height 5 of y has no effect.
  EXPECT_EQ(ArxCalculate::Arx_isClockWise3Point(o, x, y), 1);
  EXPECT_EQ(ArxCalculate::Arx_isClockWise3Point(y, x, o), 0);
  EXPECT_EQ(ArxCalculate::Arx_isClockWise3Point(o, x, AcGePoint3d(2, 0, 0)), 0);
  // A fixed seed makes std::rand repeat the same sequence in each run.
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    double a = ArxCalculate::Arx_getRandAngle();
    EXPECT_GE(a, 0.0);
    // The bound lies just under a full turn, which is 6.28318531.
    EXPECT_LE(a, 6.2831852);
    double r = ArxCalculate::Arx_getRandNum(-2.0, 3.0);
    EXPECT_GE(r, -2.0);
    EXPECT_LE(r, 3.0);
  }
}

}  // namespace

namespace {

class CalculateGeometryTest : public HostTest {};

TEST_F(CalculateGeometryTest, CircleCentreThroughThreePoints) {
  // The right angle is at the first point, so the centre is the middle of the opposite side, (1,
  // 1).
  AcGePoint3d c =
      ArxCalculate::Arx_calPtOfCircleCenter(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 2, 0));
  EXPECT_TRUE(c.isEqualTo(AcGePoint3d(1, 1, 0), AcGeTol(1e-6, 1e-6)));
  c = ArxCalculate::Arx_calPtOfCircleCenter(AcGePoint3d(5, 1, 3), AcGePoint3d(1, 5, -2),
                                            AcGePoint3d(-3, 1, 7));
  EXPECT_TRUE(c.isEqualTo(AcGePoint3d(1, 1, 0), AcGeTol(1e-6, 1e-6)));  // only x and y count
  // Three points on one line have no circle through them, and the answer is then (0, 0, 0).
  c = ArxCalculate::Arx_calPtOfCircleCenter(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(3, 3, 0));
  EXPECT_EQ(c, AcGePoint3d(0, 0, 0));
}

TEST_F(CalculateGeometryTest, ExtentsOfPointsInTheUcs) {
  AcGePoint3d lb(9, 9, 9), rt(9, 9, 9);
  // An empty array answers 0 and also resets both corners, which held 9s before.
  EXPECT_EQ(ArxCalculate::Arx_getPLinePointOfLBRT(AcGePoint3dArray(), lb, rt), 0);
  EXPECT_EQ(lb, AcGePoint3d(0, 0, 0));
  EXPECT_EQ(rt, AcGePoint3d(0, 0, 0));
  // A single point is both corners at once, and its height 4 is dropped.
  ASSERT_EQ(ArxCalculate::Arx_getPLinePointOfLBRT(AcGePoint3dArray{AcGePoint3d(2, 3, 4)}, lb, rt), 1);
  EXPECT_EQ(lb, AcGePoint3d(2, 3, 0));
  EXPECT_EQ(rt, AcGePoint3d(2, 3, 0));
  AcGePoint3dArray pts{AcGePoint3d(1, 5, 0), AcGePoint3d(-2, 0, 1), AcGePoint3d(4, 2, 0)};
  ASSERT_EQ(ArxCalculate::Arx_getPLinePointOfLBRT(pts, lb, rt), 1);
  EXPECT_EQ(lb, AcGePoint3d(-2, 0, 0));
  EXPECT_EQ(rt, AcGePoint3d(4, 5, 0));
  // A UCS turned a quarter turn about z: its x runs along world y.
  ASSERT_EQ(db->setUcs(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)), Acad::eOk);
  // In this system a world point (x, y) has the coordinates (y, -x), so the points become (5, -1),
  // (0, 2) and (2, -4). Their extents run from (0, -4) to (5, 2), which is (4, 0) to (-2, 5) back
  // in the world. The left bottom corner can therefore have the larger world x.
  ASSERT_EQ(ArxCalculate::Arx_getPLinePointOfLBRT(pts, lb, rt), 1);
  EXPECT_TRUE(lb.isEqualTo(AcGePoint3d(4, 0, 0)));
  EXPECT_TRUE(rt.isEqualTo(AcGePoint3d(-2, 5, 0)));
}

}  // namespace
