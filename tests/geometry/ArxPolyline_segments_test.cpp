// Polyline segments: building, bulges, trimming, junctions, nearest segment
// and the segments of old-style polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks how ArxPolyline turns vertices and bulges into 2d curve segments and back, and how those
// segments are dragged, intersected and searched. The tests build curves through seg, which owns
// them, and reach the concrete class through arcOf and lineOf. A bulge is the tangent of a quarter
// of the included angle, positive for counter-clockwise, so 1 is a half circle and tan(pi/8) a
// quarter. The last test works on a drawing, because it also takes polylines by identifier.
const double kPi = 3.14159265358979323846;
using Seg = std::unique_ptr<AcGeCurve2d>;

Seg seg(double x0, double y0, double x1, double y1, double bulge) {
  return Seg(ArxPolyline::Arx_CreateSeg(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0), bulge));
}
// Answers null for an empty pointer or a segment that is no arc, so tests assert on the result
// before they dereference it.
const AcGeCircArc2d* arcOf(const Seg& s) {
  return s && s->isKindOf(AcGe::kCircArc2d) ? static_cast<const AcGeCircArc2d*>(s.get()) : nullptr;
}
const AcGeLineSeg2d* lineOf(const Seg& s) {
  return s && s->isKindOf(AcGe::kLineSeg2d) ? static_cast<const AcGeLineSeg2d*>(s.get()) : nullptr;
}
// A function-local static, so the reference and the address taken from it stay valid after the
// call.
const AcGeCircArc2d& quarterOf() {
  static const AcGeCircArc2d q(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2);
  return q;
}
AcGePoint3d onUnit(double angle) { return AcGePoint3d(std::cos(angle), std::sin(angle), 0); }
// The tolerance covers x and y; z must be exactly 0, since a 2d segment carries no height.
void expectNear(const AcGePoint3d& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_EQ(p.z, 0.0);
}

TEST(PolylineSegmentTest, BuildsArcsOfTheBulgeAndReadsItBack) {
  // Bulge 5e-7 is small enough to give a straight line, while 1e-6 in the round trip below must
  // still give an arc.
  Seg ccw = seg(0, 0, 2, 0, 1.0), cw = seg(0, 0, 2, 0, -1.0), flat = seg(0, 0, 2, 0, 5e-7);
  ASSERT_NE(arcOf(ccw), nullptr);
  EXPECT_TRUE(arcOf(ccw)->center().isEqualTo(AcGePoint2d(1, 0)));
  EXPECT_NEAR(arcOf(ccw)->radius(), 1.0, 1e-12);
  EXPECT_FALSE(arcOf(ccw)->isClockWise());
  EXPECT_LT(ccw->distanceTo(AcGePoint2d(1, -1)), 1e-9);  // passes below the chord
  ASSERT_NE(arcOf(cw), nullptr);
  EXPECT_TRUE(arcOf(cw)->isClockWise());
  EXPECT_LT(cw->distanceTo(AcGePoint2d(1, 1)), 1e-9);
  EXPECT_NE(lineOf(flat), nullptr);
  EXPECT_EQ(ArxPolyline::Arx_getBulge(flat.get()), 0.0);

  // Round trip of the bulge, arcs above and below a half circle included.
  for (double b : {1e-6, 0.25, std::tan(kPi / 8), 1.0, 2.4142136, -0.7, -3.0}) {
    // 2.4142136 is tan(3 pi / 8), a 270 degree arc, so the centre lies on the other side of the
    // chord than for 0.25.
    SCOPED_TRACE(b);
    Seg s(ArxPolyline::Arx_CreateSeg(AcGePoint3d(1, 2, 3), AcGePoint3d(4, -2, 3), b));
    // The tolerance grows with the bulge; for 1e-6 it is about 1e-12, so a segment flattened to a
    // line, reading 0, would fail.
    EXPECT_NEAR(ArxPolyline::Arx_getBulge(s.get()), b, 1e-9 * std::fabs(b) + 1e-12);
    AcGePoint3d s0, s1;
    ArxPolyline::Arx_getSegVertex(s.get(), s0, s1);
    // The input points have z 3, yet the vertices come back with z 0.
    expectNear(s0, 1, 2);
    expectNear(s1, 4, -2);
  }
  // A quarter arc, built from centre and angles.
  AcGeCircArc2d quarter(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2);
  EXPECT_NEAR(ArxPolyline::Arx_getBulge(&quarter), 0.41421356, 1e-8);
  // Same centre and angles as above; the last argument alone turns the sense and with it the sign.
  // The reference vector is spelled out because that flag comes after it.
  AcGeCircArc2d quarterCw(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2, AcGeVector2d::kXAxis, true);
  EXPECT_NEAR(ArxPolyline::Arx_getBulge(&quarterCw), -0.41421356, 1e-8);
}

TEST(PolylineSegmentTest, DraggingMovesEndsAndKeepsTheCircle) {
  Seg line = seg(0, 0, 4, 0, 0);
  AcGePoint3d s(1, 0, 0);
  // A null pointer leaves that end where it is, so the end stays at (4, 0).
  ArxPolyline::Arx_dragSeg(line.get(), &s, nullptr);
  EXPECT_TRUE(lineOf(line)->startPoint().isEqualTo(AcGePoint2d(1, 0)));
  EXPECT_TRUE(lineOf(line)->endPoint().isEqualTo(AcGePoint2d(4, 0)));

  // The counter-clockwise quarter of the unit circle, its start moved to
  // -pi/4: same circle, same sense, bulge tan(3 pi / 16).
  Seg arc = seg(1, 0, 0, 1, std::tan(kPi / 8));
  // b is the arc's present end (0, 1), so only the start really moves. The sweep grows from 90 to
  // 135 degrees, and a quarter of 135 degrees is 3 pi / 16, a bulge of about 0.668.
  AcGePoint3d a = onUnit(-kPi / 4), b = onUnit(kPi / 2);
  ArxPolyline::Arx_dragSeg(arc.get(), &a, &b);
  EXPECT_NEAR(ArxPolyline::Arx_getBulge(arc.get()), std::tan(3 * kPi / 16), 1e-7);
  EXPECT_TRUE(arcOf(arc)->center().isEqualTo(AcGePoint2d(0, 0), AcGeTol(1e-7, 1e-7)));
  EXPECT_NEAR(arcOf(arc)->radius(), 1.0, 1e-7);
  EXPECT_FALSE(arcOf(arc)->isClockWise());
  // The same on a clockwise arc keeps it clockwise.
  Seg cw = seg(0, 1, 1, 0, -std::tan(kPi / 8));
  // The clockwise arc runs from (0, 1) to (1, 0), so b is now the start and a the end.
  ArxPolyline::Arx_dragSeg(cw.get(), &b, &a);
  EXPECT_NEAR(ArxPolyline::Arx_getBulge(cw.get()), -std::tan(3 * kPi / 16), 1e-7);
}

TEST(PolylineSegmentTest, DirectionTest) {
  Seg line = seg(0, 0, 4, 0, 0), back = seg(4, 0, 0, 0, 0), ccw = seg(0, 0, 2, 0, 0.5);
  AcGePoint3d o(0, 0, 0), e(10, 0, 0);
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(line.get(), o, e, 0.0), 1);
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(back.get(), o, e, 0.0), 0);
  // The arc has bulge 0.5 and a chord of 2, the query bulge 0.3 and a chord of 10. The answer is
  // still 1, so the turning sense must agree but neither size nor length.
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(ccw.get(), o, e, 0.3), 1);
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(ccw.get(), o, e, -0.3), 0);
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(ccw.get(), o, e, 0.0), 0);  // an arc is no line
  // A segment of zero length has no direction, so it matches nothing here.
  Seg point = seg(1, 1, 1, 1, 0);
  EXPECT_EQ(ArxPolyline::Arx_isSameDirection(point.get(), o, e, 0.0), 0);
}

TEST(PolylineSegmentTest, JunctionsOnTheUnboundedSupports) {
  // The odd value is a marker: finding it unchanged after an answer of 0 shows that the output was
  // not written.
  AcGePoint3d pt(7, 7, 7);
  Seg a = seg(0, 0, 1, 0, 0), b = seg(0, 1, 1, 1, 0), c = seg(2, 1, 2, 2, 0);
  EXPECT_EQ(ArxPolyline::Arx_intersectSeg(a.get(), b.get(), pt), 0);  // parallel
  EXPECT_EQ(pt, AcGePoint3d(7, 7, 7));
  // The supports are y = 0 and x = 2. They meet at (2, 0), outside both segments, and this still
  // counts as a junction.
  ASSERT_EQ(ArxPolyline::Arx_intersectSeg(a.get(), c.get(), pt), 1);  // beyond both ends
  expectNear(pt, 2, 0);

  // The upper half of the unit circle, counter-clockwise from (1,0) to (-1,0).
  Seg upper(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi));
  auto* arcp = static_cast<const AcGeCircArc2d*>(upper.get());
  Seg across = seg(-2, 0, 2, 0, 0);
  const AcGeLineSeg2d* l = lineOf(across);
  // The line crosses the circle at (1, 0) and (-1, 0). The flag picks the crossing nearer the
  // arc's start when true and nearer its end when false.
  ASSERT_EQ(ArxPolyline::Arx_arcIntersectLine(arcp, true, l, pt), 1);
  expectNear(pt, 1, 0);
  ASSERT_EQ(ArxPolyline::Arx_arcIntersectLine(arcp, false, l, pt), 1);
  expectNear(pt, -1, 0);
  // A full circle measures from the line's ends instead.
  AcGeCircArc2d full(AcGePoint2d(0, 0), 1.0);
  Seg leftward = seg(2, 0, -2, 0, 0);
  ASSERT_EQ(ArxPolyline::Arx_arcIntersectLine(&full, true, lineOf(leftward), pt), 1);
  expectNear(pt, 1, 0);
  // The circle's own start and end coincide at (1, 0). Getting (-1, 0) here therefore shows that
  // the line's end (-2, 0) decides.
  ASSERT_EQ(ArxPolyline::Arx_arcIntersectLine(&full, false, lineOf(leftward), pt), 1);
  expectNear(pt, -1, 0);
  // Missing the circle, and touching it.
  Seg far = seg(-2, 3, 2, 3, 0), touch = seg(-2, 1, 2, 1, 0);
  // The marker is set again because the successful calls above have overwritten it.
  pt = AcGePoint3d(7, 7, 7);
  EXPECT_EQ(ArxPolyline::Arx_arcIntersectLine(arcp, true, lineOf(far), pt), 0);
  EXPECT_EQ(pt, AcGePoint3d(7, 7, 7));
  // The line y = 1 touches the circle at (0, 1), and a touch counts as a junction. The looser
  // tolerance is needed because a height error of 1e-14 shifts a tangent crossing sideways by
  // about sqrt(2e-14), or 1.4e-7.
  ASSERT_EQ(ArxPolyline::Arx_arcIntersectLine(arcp, true, lineOf(touch), pt), 1);
  expectNear(pt, 0, 1, 1e-6);

  // Concentric circles never meet; crossing ones answer the crossing
  // nearer first's end.
  AcGeCircArc2d big(AcGePoint2d(0, 0), 2.0, 0.0, 1.0);
  pt = AcGePoint3d(7, 7, 7);
  EXPECT_FALSE(ArxPolyline::Arx_arcIntersectArc(arcp, &big, pt));
  EXPECT_EQ(pt, AcGePoint3d(7, 7, 7));
  // This circle crosses the unit circle at (0.5, 0.866) and (0.5, -0.866). Both points lie outside
  // its own sweep of 0 to 1 radian, so the full circles are intersected, not the arcs.
  AcGeCircArc2d shifted(AcGePoint2d(1, 0), 1.0, 0.0, 1.0);
  AcGeCircArc2d third(AcGePoint2d(0, 0), 1.0, kPi, 1.5 * kPi);  // ends at (0, -1)
  ASSERT_TRUE(ArxPolyline::Arx_arcIntersectArc(&third, &shifted, pt));
  expectNear(pt, 0.5, -std::sqrt(0.75));
  ASSERT_TRUE(ArxPolyline::Arx_arcIntersectArc(&quarterOf(), &shifted, pt));  // ends at (0, 1)
  expectNear(pt, 0.5, std::sqrt(0.75));
  // The dispatcher: an arc then a line uses the arc's end, a line then an
  // arc the arc's start.
  ASSERT_EQ(ArxPolyline::Arx_intersectSeg(upper.get(), across.get(), pt), 1);
  expectNear(pt, -1, 0);
  ASSERT_EQ(ArxPolyline::Arx_intersectSeg(across.get(), upper.get(), pt), 1);
  expectNear(pt, 1, 0);
}

TEST(PolylineSegmentTest, NearestSegment) {
  Seg a = seg(0, 0, 2, 0, 0), b = seg(0, 2, 2, 2, 0), c = seg(5, 5, 6, 6, 0);
  // The array holds borrowed pointers: a, b and c keep ownership, and the search answers one of
  // these same pointers, which must not be deleted through the result.
  AcArray<AcGeCurve2d*> segs{a.get(), b.get(), c.get()};
  EXPECT_EQ(ArxPolyline::Arx_findNearSeg(AcGePoint3d(1, 1, 0), segs), a.get());  // a tie keeps the first
  EXPECT_EQ(ArxPolyline::Arx_findNearSeg(AcGePoint3d(1, 1.5, 9), segs), b.get());
  EXPECT_EQ(ArxPolyline::Arx_findNearSeg(AcGePoint3d(1, 1, 0), AcArray<AcGeCurve2d*>()), nullptr);

  // The path form: open (no closing segment), a short bulge array straight.
  AcGePoint3dArray pts{AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)};
  // Unlike the list form, this one answers a newly made segment that the caller owns, hence the
  // Seg around it.
  Seg near(ArxPolyline::Arx_findNearSeg(AcGePoint3d(9, 5, 0), pts, AcGeDoubleArray()));
  ASSERT_NE(lineOf(near), nullptr);
  EXPECT_TRUE(lineOf(near)->startPoint().isEqualTo(AcGePoint2d(10, 0)));
  // A closing segment from (10, 10) to (0, 0) would be about 6.0 away and win. Without it the
  // second segment wins at 9 against 9.5 for the first.
  Seg closing(ArxPolyline::Arx_findNearSeg(AcGePoint3d(1, 9.5, 0), pts, AcGeDoubleArray{0, 0, 0}));
  EXPECT_TRUE(lineOf(closing)->startPoint().isEqualTo(AcGePoint2d(10, 0)));  // nearest of the open path
  // Bulge 1 makes the first segment a half circle down to (5, -5), 1 away from the point. The
  // second segment has no bulge entry and counts as straight.
  Seg arcNear(ArxPolyline::Arx_findNearSeg(AcGePoint3d(5, -4, 0), pts, AcGeDoubleArray{1.0}));
  EXPECT_NE(arcOf(arcNear), nullptr);
  // One point makes no segment, so the answer is null.
  EXPECT_EQ(ArxPolyline::Arx_findNearSeg(AcGePoint3d(0, 0, 0), AcGePoint3dArray{AcGePoint3d(1, 1, 1)},
                                         AcGeDoubleArray{0}),
            nullptr);
}

class OldPolylineSegmentTest : public HostTest {};

// Expects segment i to run from point i to point (i + 1) % 4 with bulge i, so segment 3 closes the
// square back to point 0. A failed ASSERT leaves this helper but not the calling test.
void expectSegments(const AcArray<AcGeCurve2d*>& segs, const AcGePoint3dArray& pts,
                    const AcGeDoubleArray& bulges) {
  ASSERT_EQ(segs.length(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    AcGePoint3d s, e;
    ArxPolyline::Arx_getSegVertex(segs[i], s, e);
    expectNear(s, pts[i].x, pts[i].y);
    expectNear(e, pts[(i + 1) % 4].x, pts[(i + 1) % 4].y);
    EXPECT_NEAR(ArxPolyline::Arx_getBulge(segs[i]), bulges[i], 1e-9);
  }
}

TEST_F(OldPolylineSegmentTest, ClosedPolylinesGiveTheClosingSegmentLast) {
  AcGePoint3dArray pts{AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 4, 0),
                       AcGePoint3d(0, 4, 0)};
  AcGeDoubleArray bulges{0, 0.5, 0, -0.25};
  AcArray<AcGeCurve2d*> segs;
  // In no database, by pointer.
  auto* mem = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, true, 0, 0, &bulges);
  EXPECT_EQ(ArxPolyline::Arx_change2dPlineToSegs(mem, segs), 1);
  mem->close();  // in no database: deletes it
  // The polyline is already gone here, so the segments must not depend on it.
  expectSegments(segs, pts, bulges);
  // The caller owns the segments. The array keeps its stale pointers after this loop, and the next
  // call must replace them for the length to be 4 again.
  for (AcGeCurve2d* s : segs) delete s;

  AcDbObjectId old = append(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, true, 0, 0, &bulges));
  ASSERT_EQ(ArxPolyline::Arx_change2dPlineToSegs(old, segs), 1);
  expectSegments(segs, pts, bulges);
  for (AcGeCurve2d* s : segs) delete s;

  // A lightweight polyline is converted in place under its identifier.
  auto* light = new AcDbPolyline();
  for (int i = 0; i < 4; ++i) light->addVertexAt(i, AcGePoint2d(pts[i].x, pts[i].y), bulges[i]);
  light->setClosed(true);
  // Its extended data and extension dictionary survive the conversion.
  ASSERT_TRUE(acdbRegApp(L"SURVEY"));
  resbuf* xd = acutBuildList(AcDb::kDxfRegAppName, L"SURVEY", AcDb::kDxfXdInteger32, 42, 0);
  ASSERT_EQ(light->setXData(xd), Acad::eOk);
  // setXData has taken its own copy, so the list built here is released by the test.
  acutRelRb(xd);
  AcDbObjectId id = append(light);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(ent->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId dict = ent->extensionDictionary();
  // The conversion has to open this entity itself, which fails while it is still open for write.
  ent->close();
  ASSERT_EQ(ArxPolyline::Arx_change2dPlineToSegs(id, segs), 1);
  expectSegments(segs, pts, bulges);
  for (AcGeCurve2d* s : segs) delete s;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  // The identifier is the same but the class has changed, so asking for segments modifies the
  // drawing when the entity is a lightweight polyline.
  EXPECT_TRUE(ent->isKindOf(AcDb2dPolyline::desc()));
  resbuf* kept = ent->xData(L"SURVEY");
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->rbnext, nullptr);
  // The first entry of the list is the application name; the value follows it.
  EXPECT_EQ(kept->rbnext->resval.rlong, 42);
  acutRelRb(kept);
  EXPECT_EQ(ent->extensionDictionary(), dict);
  ent->close();

  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  EXPECT_EQ(ArxPolyline::Arx_change2dPlineToSegs(line, segs), 0);
  // The cast selects the pointer overload, as a bare nullptr does not name one.
  EXPECT_EQ(ArxPolyline::Arx_change2dPlineToSegs(static_cast<AcDb2dPolyline*>(nullptr), segs), 0);
  // segs still held four stale pointers from the last success, so the failing calls must have
  // emptied it.
  EXPECT_TRUE(segs.isEmpty());
}

}  // namespace
