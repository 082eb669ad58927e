// Line entities and line intersections.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

AcGePoint3d P(double x, double y, double z = 0) { return AcGePoint3d(x, y, z); }

class LineTest : public EditorTest {};

TEST_F(LineTest, CreatesAndReadsLines) {
  AcDbObjectId id = ArxLine::Arx_CreateLine(AcGePoint2d(1, 2), AcGePoint2d(3, 4));
  ASSERT_FALSE(id.isNull());
  AcGePoint3d s, e;
  ASSERT_EQ(ArxLine::Arx_GetLineSEPoint(id, s, e), 1);
  EXPECT_EQ(s, P(1, 2, 0));
  EXPECT_EQ(e, P(3, 4, 0));
  CString lt;
  ArxEntity::Arx_GetEntLineType(id, lt);
  EXPECT_EQ(lt, CString(L"Continuous"));

  AcDbObjectId coloured = ArxLine::Arx_CreateLine(P(0, 0, 1), P(1, 0, 1), 3, 50);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, coloured, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->colorIndex(), 3);
  EXPECT_EQ(ent->lineWeight(), AcDb::kLnWt050);
  ent->close();

  AcDbObjectId circle = append(new AcDbCircle(P(0, 0), AcGeVector3d::kZAxis, 1.0));
  s = P(9, 9);
  EXPECT_EQ(ArxLine::Arx_GetLineSEPoint(circle, s, e), 0);
  EXPECT_EQ(s, P(9, 9));

  AcGePoint3d foot;
  ASSERT_EQ(ArxLine::Arx_getClosestPointTo(P(0, 0), P(2, 0), P(5, 3), foot), 1);
  EXPECT_TRUE(foot.isEqualTo(P(5, 0)));  // on the extension, not at b
}

TEST_F(LineTest, ExtensionModesOfTheFourPointQueries) {
  // The supports cross at (2, 0): inside p1-p2, beyond the end of p3-p4.
  const AcGePoint3d p1(0, 0, 0), p2(4, 0, 0), p3(2, 3, 0), p4(2, 1, 0);
  AcGePoint3d pt(9, 9, 9);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(p1, p2, p3, p4, pt), 0);
  EXPECT_EQ(pt, P(9, 9, 9));
  EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLinethis(p1, p2, p3, p4), 0);
  ASSERT_EQ(ArxLine::Arx_GetInterOfLineThis(p3, p4, p1, p2, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(2, 0)));
  EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLinethis(p3, p4, p1, p2), 1);
  pt = P(9, 9, 9);
  ASSERT_EQ(ArxLine::Arx_GetintersectPtOfLine(p1, p2, p3, p4, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(2, 0)));
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineNotBoth(p1, p2, p3, p4, pt), 0);
  EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLine(p1, p2, p3, p4), 0);
  EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLine(p1, p2, p3, P(2, -1)), 1);

  // Parallel lines: every form says no.
  const AcGePoint3d q1(0, 1, 0), q2(4, 1, 0);
  EXPECT_EQ(ArxLine::Arx_GetintersectPtOfLine(p1, p2, q1, q2, pt), 0);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(p1, p2, q1, q2, pt), 0);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineNotBoth(p1, p2, q1, q2, pt), 0);
  EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLinethis(p1, p2, q1, q2), 0);

  // The two segment tests are one test.
  const AcGePoint3d cases[][4] = {
      {p1, p2, p3, p4}, {p1, p2, p3, P(2, -1)}, {p1, p2, q1, q2}, {p1, p2, p2, P(5, 5)}};
  for (const auto& c : cases)
    EXPECT_EQ(ArxLine::Arx_JudgeIsInterOfLine(c[0], c[1], c[2], c[3]),
              ArxLine::Arx_JudgeIsInterOfLineNotBoth(c[0], c[1], c[2], c[3]));
}

TEST_F(LineTest, EntityQueries) {
  AcDbObjectId circle = append(new AcDbCircle(P(0, 0), AcGeVector3d::kZAxis, 1.0));
  AcDbObjectId l1 = append(new AcDbLine(P(0, 0), P(1, 0))), l2 = append(new AcDbLine(P(3, 1), P(3, 2)));
  AcGePoint3d pt;
  ASSERT_EQ(ArxLine::Arx_GetintersectPtOfLine(l1, l2, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(3, 0)));
  EXPECT_EQ(ArxLine::Arx_GetintersectPtOfLine(l1, circle, pt), 0);  // lines only

  // Rays: twice through a circle is no answer, leaving it once is.
  EXPECT_EQ(ArxLine::Arx_GetInterOfRay(P(-5, 0), P(0, 0), circle, pt), 0);
  ASSERT_EQ(ArxLine::Arx_GetInterOfRay(P(0, 0), P(0, 5), circle, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(0, 1)));

  // Short segment towards the circle: only the extended line reaches it.
  EXPECT_EQ(ArxLine::Arx_JudgeInterOfLineNotBoth(P(-5, 0), P(-3, 0), circle), 0);
  ASSERT_EQ(ArxLine::Arx_GetInterOfLineThis(P(-5, 0), P(-3, 0), circle, pt), 1);
  EXPECT_TRUE(pt.isEqualTo(P(-1, 0)));  // the first along the line
  // The argument extended: a short line reaches the extension of l2.
  EXPECT_EQ(ArxLine::Arx_JudgeInterOfLineNotBoth(P(2, 0), P(4, 0), l2), 0);
  EXPECT_EQ(ArxLine::Arx_JudgeInterOfLineArg(P(2, 0), P(4, 0), l2), 1);

  AcGePoint3dArray pts{P(7, 7)};
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(P(-5, 0), P(-3, 0), circle, pts, 7), 1);  // as mode 0
  EXPECT_TRUE(pts.isEmpty());
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(P(-5, 0), P(-3, 0), circle, pts, 1), 1);
  EXPECT_EQ(pts.length(), 2);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(P(-5, 0), P(-3, 0), AcDbObjectId::kNull, pts, 3), 0);
  EXPECT_TRUE(pts.isEmpty());

  auto* pl = new AcDbPolyline();
  const AcGePoint2d sq[] = {AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4), AcGePoint2d(0, 4)};
  for (int i = 0; i < 4; ++i) pl->addVertexAt(i, sq[i]);
  pl->setClosed(true);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(P(5, 1), P(6, 1), pl, pt), 1);
  EXPECT_EQ(ArxLine::Arx_GetInterOfLineThis(P(5, 1), P(6, 1), static_cast<AcDbPolyline*>(nullptr), pt), 0);
  AcDbObjectId square = append(pl);

  AcGePoint3d lo, hi;
  ASSERT_EQ(ArxLine::Arx_GetintersectPtOfLineX(P(6, 1), P(5, 1), square, lo, hi), 1);
  EXPECT_TRUE(lo.isEqualTo(P(0, 1)));
  EXPECT_TRUE(hi.isEqualTo(P(4, 1)));
  ASSERT_EQ(ArxLine::Arx_GetintersectPtOfLineY(P(1, 9), P(1, 8), square, lo, hi), 1);
  EXPECT_TRUE(lo.isEqualTo(P(1, 0)));
  EXPECT_TRUE(hi.isEqualTo(P(1, 4)));
  // Touching at one point only.
  EXPECT_EQ(ArxLine::Arx_GetintersectPtOfLineX(P(1, -5), P(1, 5), circle, lo, hi), 0);
  // Extremes are by the user system's axes: a UCS turned a quarter turn
  // swaps what is left and right.
  ASSERT_EQ(db->setUcs(P(0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)), Acad::eOk);
  ASSERT_EQ(ArxLine::Arx_GetintersectPtOfLineX(P(1, 9), P(1, 8), square, lo, hi), 1);
  EXPECT_TRUE(lo.isEqualTo(P(1, 0)));
  EXPECT_TRUE(hi.isEqualTo(P(1, 4)));
}

}  // namespace
