// Offsetting polyline paths: side of a pick, one segment, whole paths and
// polyline entities.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

AcGePoint3d P(double x, double y, double z = 0) { return AcGePoint3d(x, y, z); }

void expectPath(const AcGePoint3dArray& pts, const AcGeDoubleArray& bulges, const AcGePoint3dArray& wantPts,
                const AcGeDoubleArray& wantBulges) {
  ASSERT_EQ(pts.length(), wantPts.length());
  ASSERT_EQ(bulges.length(), wantBulges.length());
  for (int i = 0; i < pts.length(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pts[i].x, wantPts[i].x, 1e-6);
    EXPECT_NEAR(pts[i].y, wantPts[i].y, 1e-6);
    EXPECT_EQ(pts[i].z, 0.0);
    EXPECT_NEAR(bulges[i], wantBulges[i], 1e-6);
  }
}

TEST(PolylineOffsetTest, PathExamples) {
  const AcGePoint3dArray corner{P(0, 0), P(10, 0), P(10, 10)};
  const AcGePoint3dArray lifted{P(0, 0, 5), P(10, 0, 5), P(10, 10, 5)};
  const AcGePoint3dArray half{P(0, 0), P(2, 0)};
  struct Row {
    const char* name;
    AcGePoint3dArray pts;
    AcGeDoubleArray bulges;
    AcGePoint3d pick;
    double dist;
    int side, result;
    AcGePoint3dArray outPts;
    AcGeDoubleArray outBulges;
  };
  const Row rows[] = {
      {"right of a corner",
       corner,
       {0, 0, 0},
       P(5, -5),
       1,
       -1,
       1,
       {P(0, -1), P(11, -1), P(11, 10)},
       {0, 0, 0}},
      {"left of a corner", corner, {0, 0, 0}, P(5, 5), 1, 1, 1, {P(0, 1), P(9, 1), P(9, 10)}, {0, 0, 0}},
      {"z is dropped", lifted, {0, 0, 0}, P(5, 5), 1, 1, 1, {P(0, 1), P(9, 1), P(9, 10)}, {0, 0, 0}},
      {"bulges missing count as 0",
       corner,
       {},
       P(5, -5),
       1,
       -1,
       1,
       {P(0, -1), P(11, -1), P(11, 10)},
       {0, 0, 0}},
      {"pick on the path", corner, {0, 0, 0}, P(5, 0), 1, 0, 0, {}, {}},
      {"half circle, beside its sector", half, {1}, P(1, 5), 0.5, 1, 1, {P(0.5, 0), P(1.5, 0)}, {1, 0}},
      {"half circle, outside", half, {1}, P(1, -5), 0.5, -1, 1, {P(-0.5, 0), P(2.5, 0)}, {1, 0}},
      {"half circle collapses", half, {1}, P(1, -0.5), 2, 1, 0, {}, {0}},
      {"one point", {P(1, 1)}, {0}, P(5, 5), 1, 0, 0, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(r.pick, r.pts, r.bulges), r.side);
    AcGePoint3dArray outPts{P(9, 9)};
    AcGeDoubleArray outBulges{9};
    EXPECT_EQ(ArxPolyline::Arx_offsetPline(r.pts, r.bulges, r.pick, r.dist, outPts, outBulges), r.result);
    expectPath(outPts, outBulges, r.outPts, r.outBulges);
  }
}

TEST(PolylineOffsetTest, SideRulesOfLinesAndArcs) {
  AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(3, 1), &line), 1);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(3, -1), &line), -1);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(30, 0), &line), 0);
  // Behind the start the angle difference is pi, just above the literal
  // half turn 3.1415926: right.
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(-3, 0), &line), -1);

  // The arc's own terms: inside -1, on the circle 0, outside in the sector 1.
  std::unique_ptr<AcGeCurve2d> arc(ArxPolyline::Arx_CreateSeg(P(0, 0), P(2, 0), -1.0));  // upper half, cw
  auto* a = static_cast<const AcGeCircArc2d*>(arc.get());
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(1, 0.5), a), -1);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(1, 1), a), 0);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(1, 3), a), 1);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(1, -3), a), -1);  // outside, beside the sector
  AcGeCircArc2d full(AcGePoint2d(0, 0), 1.0);
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(0, -3), &full), 1);
  // A clockwise arc: its outside is the left of travel.
  EXPECT_EQ(ArxPolyline::Arx_getOffsetDir(P(1, 3), AcGePoint3dArray{P(0, 0), P(2, 0)}, AcGeDoubleArray{-1.0}),
            1);
}

TEST(PolylineOffsetTest, SegmentsAndJunctionHelpers) {
  // A line keeps its 3d length; an arc changes radius, or collapses.
  std::unique_ptr<AcGeCurve2d> line(ArxPolyline::Arx_offsetSeg(P(0, 0, 0), P(3, 0, 4), 0.0, 1, 2.0));
  AcGePoint3d s, e;
  ArxPolyline::Arx_getSegVertex(line.get(), s, e);
  EXPECT_TRUE(s.isEqualTo(P(0, 2), AcGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(e.isEqualTo(P(5, 2), AcGeTol(1e-6, 1e-6)));
  std::unique_ptr<AcGeCurve2d> exact(ArxPolyline::Arx_offsetSeg(P(0, 0), P(2, 0), 1.0, 1, 1.0));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(static_cast<AcGeCircArc2d*>(exact.get())->radius(), 0.0);  // degenerate, kept
  EXPECT_EQ(ArxPolyline::Arx_offsetSeg(P(0, 0), P(2, 0), 1.0, 1, 1.5), nullptr);

  // Trimmed ends: the junctions with the live neighbours, own ends at the
  // path's ends; a null entry gives 0.
  std::unique_ptr<AcGeCurve2d> a(ArxPolyline::Arx_offsetSeg(P(0, 0), P(10, 0), 0, 1, 1));
  std::unique_ptr<AcGeCurve2d> b(ArxPolyline::Arx_offsetSeg(P(10, 0), P(10, 10), 0, 1, 1));
  AcArray<AcGeCurve2d*> segs{a.get(), nullptr, b.get()};
  ASSERT_EQ(ArxPolyline::Arx_getNewSegPoint(segs, 0, s, e), 1);
  const AcGeTol tol(1e-6, 1e-6);  // the quarter-turn constant is not exact
  EXPECT_TRUE(s.isEqualTo(P(0, 1), tol));
  EXPECT_TRUE(e.isEqualTo(P(9, 1), tol));
  ASSERT_EQ(ArxPolyline::Arx_getNewSegPoint(segs, 2, s, e), 1);
  EXPECT_TRUE(s.isEqualTo(P(9, 1), tol));
  EXPECT_TRUE(e.isEqualTo(P(9, 10), tol));
  EXPECT_EQ(ArxPolyline::Arx_getNewSegPoint(segs, 1, s, e), 0);

  AcGePoint3d last;
  ASSERT_EQ(ArxPolyline::Arx_doLastPoint(segs, 1, P(10, 10), last), 1);
  EXPECT_TRUE(last.isEqualTo(P(9, 10), tol));
  // The trailing segment dropped: where the last survivor passes at dist
  // from the final vertex (on the circle about it).
  AcArray<AcGeCurve2d*> head{a.get(), nullptr};
  ASSERT_EQ(ArxPolyline::Arx_doLastPoint(head, 1, P(10, 0), last), 1);
  EXPECT_TRUE(last.isEqualTo(P(10, 1), AcGeTol(1e-6, 1e-6)));
  EXPECT_EQ(ArxPolyline::Arx_doLastPoint(AcArray<AcGeCurve2d*>{nullptr}, 1, P(0, 0), last), 0);
}

TEST(PolylineOffsetTest, ASegmentThatTurnsRoundIsDropped) {
  // A U turn narrower than twice the offset, offset inwards: the short
  // middle segment runs backwards once trimmed and is dropped. The next
  // survivor has no junction with the first (parallel), so it starts from
  // the previous output point.
  AcGePoint3dArray pts{P(0, 0), P(10, 0), P(10, 1), P(0, 1)};
  AcGePoint3dArray out;
  AcGeDoubleArray bulges;
  ASSERT_EQ(ArxPolyline::Arx_offsetPline(pts, AcGeDoubleArray{0, 0, 0}, P(5, 0.5), 2.0, out, bulges), 1);
  expectPath(out, bulges, {P(0, 2), P(8, 2), P(0, -1)}, {0, 0, 0});
}

class PolylineEntityOffsetTest : public HostTest {};

TEST_F(PolylineEntityOffsetTest, ClosedPolylinesAreOffsetAsOpenPaths) {
  auto* pl = new AcDbPolyline();
  const AcGePoint2d sq[] = {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)};
  for (int i = 0; i < 4; ++i) pl->addVertexAt(i, sq[i]);
  pl->setClosed(true);
  AcDbObjectId src = append(pl);
  AcDbObjectId made;
  ASSERT_EQ(ArxPolyline::Arx_offsetPline(src, P(5, 5), 1.0, made), 1);
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  ASSERT_EQ(ArxPolyline::Arx_TakePolylinePtArr(made, pts, bulges), 1);
  expectPath(pts, bulges, {P(0, 1), P(9, 1), P(9, 9), P(0, 9)}, {0, 0, 0, 0});
  AcDbPolyline* got = nullptr;
  ASSERT_EQ(acdbOpenObject(got, made, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(got->isClosed());
  got->close();
  // The source is unchanged.
  ASSERT_EQ(ArxPolyline::Arx_TakePolylinePtArr(src, pts, bulges), 1);
  EXPECT_EQ(pts[1], P(10, 0));

  EXPECT_EQ(ArxPolyline::Arx_offsetPline(src, P(5, 0), 1.0, made), 0);  // on the path
  EXPECT_TRUE(made.isNull());
  AcDbObjectId line = append(new AcDbLine(P(0, 0), P(1, 0)));
  EXPECT_EQ(ArxPolyline::Arx_offsetPline(line, P(5, 5), 1.0, made), 0);
}

}  // namespace

namespace {

// Regression: far from the origin, rounding moved trimmed directions by more
// than the default vector tolerance and the offset dropped segments that
// had not turned round.
TEST(PolylineOffsetTest, PathsFarFromTheOriginKeepEverySegment) {
  AcGePoint3dArray pts;
  double x = 1e6, y = 7e5;
  pts.append(AcGePoint3d(x, y, 0));
  for (int i = 0; i < 40; ++i) {
    double heading = i % 4 < 2 ? 0.3 : -0.3;
    x += 10 * std::cos(heading);
    y += 10 * std::sin(heading);
    pts.append(AcGePoint3d(x, y, 0));
  }
  AcGePoint3d pick(pts[0].x + 5 * std::cos(0.3) - 0.01 * std::sin(0.3),
                   pts[0].y + 5 * std::sin(0.3) + 0.01 * std::cos(0.3), 0);
  AcGePoint3dArray out;
  AcGeDoubleArray bulges;
  ASSERT_EQ(ArxPolyline::Arx_offsetPline(pts, AcGeDoubleArray(), pick, 0.5, out, bulges), 1);
  EXPECT_EQ(out.length(), pts.length());
}

}  // namespace
