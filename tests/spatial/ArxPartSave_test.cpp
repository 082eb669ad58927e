// Clipping lines, arcs, circles, polylines and block references against a
// closed boundary, trimming in place, and the whole-area driver.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Angles in these tests are in radians; the comments and the worked values beside them give some
// of them in degrees.
constexpr double kPi = 3.14159265358979323846;

// Plan path of a lightweight polyline. bulges[i] belongs to the segment that leaves pts[i] and is
// the tangent of a quarter of its arc angle, positive when it runs counter-clockwise, 0 when it is
// straight. bulges may be shorter than pts, even empty.
struct Path {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;
};

// Fixture with builders for boundaries and sources and with readers for what a clip produced. The
// readers open an entity, copy plain values out and close it again, so no entity stays open when
// the next clip runs.
class ClipTest : public EditorTest {
 protected:
  // A closed lightweight polyline through the points (bulges 0).
  AcDbObjectId closedPolyline(std::initializer_list<std::pair<double, double>> xy,
                              const ACHAR* layer = nullptr) {
    auto* pl = new AcDbPolyline();
    unsigned int i = 0;
    for (const auto& p : xy) pl->addVertexAt(i++, AcGePoint2d(p.first, p.second));
    pl->setClosed(true);
    if (layer) pl->setLayer(layer);
    return append(pl);
  }
  AcDbObjectId square() { return closedPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }
  // A U open at the top: arms 0..10 and 20..30 wide, the notch down to y 5.
  AcDbObjectId letterU() {
    // At any height between y 5 and y 20 a horizontal line is inside for x 0..10 and 20..30 and
    // outside in the notch between. Below y 5 the arms are joined and the whole width 0..30 is
    // inside. Many expected values below rest on these numbers.
    return closedPolyline({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 5}, {10, 5}, {10, 20}, {0, 20}});
  }
  AcDbObjectId openPolyline(const Path& path, bool closed = false) {
    auto* pl = new AcDbPolyline();
    // A vertex without an entry in path.bulges gets bulge 0, so straight paths can be written with
    // an empty second list.
    for (size_t i = 0; i < path.pts.size(); ++i)
      pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(path.pts[i].x, path.pts[i].y),
                      i < path.bulges.size() ? path.bulges[i] : 0.0);
    pl->setClosed(closed);
    return append(pl);
  }
  AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  AcDbObjectId circle(double x, double y, double r) {
    return append(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
  }

  static void lineEnds(AcDbObjectId id, AcGePoint3d& s, AcGePoint3d& e) {
    // A fatal assertion in a helper returns from the helper alone. The calling test runs on with s
    // and e as they were, so its point checks are likely to fail as well.
    ASSERT_EQ(ArxLine::Arx_GetLineSEPoint(id, s, e), 1);
  }
  static Path path(AcDbObjectId id) {
    Path p;
    AcDbPolyline* pl = nullptr;
    // The typed open fails for anything that is not a lightweight polyline. The path then comes
    // back empty, which is why tests check the number of points before they look at one.
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return p;
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      AcGePoint3d pt;
      double b = 0.0;
      pl->getPointAt(i, pt);
      pl->getBulgeAt(i, b);
      p.pts.push_back(pt);
      p.bulges.push_back(b);
    }
    pl->close();
    return p;
  }
  // The point halfway along a curve's parameter range.
  static AcGePoint3d midpoint(AcDbObjectId id) {
    // For a piece of one bulged segment the middle parameter is the middle of the arc. That shows
    // to which side the piece bows, which its two end points can't tell. For several segments it
    // is the middle by vertex count, not by length.
    AcDbCurve* c = nullptr;
    EXPECT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    double p0 = 0, p1 = 0;
    c->getStartParam(p0);
    c->getEndParam(p1);
    AcGePoint3d mid;
    c->getPointAtParam((p0 + p1) / 2, mid);
    c->close();
    return mid;
  }
  static bool isLine(AcDbObjectId id) { return ArxJudgeClass::Arx_JudgeIsAcDbLine(id) == 1; }
  // Counts the entities of the current space. The iterator passes over erased entities, so
  // differences of this count show how many a call has added net of what it erased. The caller
  // owns the iterator and has to delete it.
  int modelSpaceCount() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    int n = 0;
    for (; !it->done(); it->step()) ++n;
    delete it;
    ms->close();
    return n;
  }
};

// Compares in plan: z is not looked at, so tests that care about heights compare whole points
// instead.
void expectPoint(const AcGePoint3d& actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-9);
  EXPECT_NEAR(actual.y, y, 1e-9);
}

// ---- Lines ------------------------------------------------------------------

TEST_F(ClipTest, LinePiecesFollowTheirCrossings) {
  struct Row {
    const char* name;
    double x1, y1, x2, y2;
    double ex1, ey1, ex2, ey2;  // the reported piece
  };
  // The second row matters to callers: a line that never meets the boundary is copied even when it
  // lies outside. Dropping such lines is left to the selection in Arx_InterceptPark. The last row
  // runs from x -5 to 15 at y 4, so it is cut at x 0 and x 10.
  const Row rows[] = {
      {"wholly inside: a copy", 2, 2, 8, 3, 2, 2, 8, 3},
      {"wholly outside: a copy", 12, 2, 18, 3, 12, 2, 18, 3},
      {"inside to outside: start to crossing", 5, 5, 15, 5, 5, 5, 10, 5},
      {"outside to inside: crossing to end", -5, 5, 5, 5, 0, 5, 5, 5},
      {"through: between the crossings", -5, 4, 15, 4, 0, 4, 10, 4},
  };
  AcDbObjectId boundary = square();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbObjectId src = line(r.x1, r.y1, r.x2, r.y2);
    AcDbObjectId piece;
    ArxPartSave::InterceptLine(src, boundary, piece);
    ASSERT_FALSE(piece.isNull());
    // Even an uncut line has to come back as a new entity, or erasing the result would take the
    // source with it.
    EXPECT_NE(piece, src);
    AcGePoint3d s, e;
    lineEnds(piece, s, e);
    expectPoint(s, r.ex1, r.ey1);
    expectPoint(e, r.ex2, r.ey2);
    lineEnds(src, s, e);  // the source is unchanged
    expectPoint(s, r.x1, r.y1);
    expectPoint(e, r.x2, r.y2);
  }
}

// The source gets a layer, a colour and a line weight that differ from the defaults, so a piece
// that was merely created new would show up here. The layer is added before the line refers to it.
TEST_F(ClipTest, LinePiecesTakeTheSourceProperties) {
  addLayer(L"ROAD");
  auto* l = new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(15, 5, 0));
  l->setLayer(L"ROAD");
  l->setColorIndex(3);
  l->setLineWeight(AcDb::kLnWt050);
  AcDbObjectId src = append(l);
  AcDbObjectId piece;
  ArxPartSave::InterceptLine(src, square(), piece);
  CString layer;
  ASSERT_EQ(ArxEntity::Arx_GetEntLayer(piece, layer), 1);
  EXPECT_EQ(layer, CString(L"ROAD"));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, piece, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->colorIndex(), 3);
  EXPECT_EQ(ent->lineWeight(), AcDb::kLnWt050);
  ent->close();
}

// A line that starts and ends inside the U and crosses the notch makes two
// pieces: the second (which starts at the line's end) is reported.
TEST_F(ClipTest, LineLeavingAndReenteringMakesTwoPiecesReportingTheSecond) {
  AcDbObjectId boundary = letterU();
  AcDbObjectId src = line(5, 10, 25, 10);
  // Counted after the source was appended, so the two extra entities are pieces alone. The line
  // meets the notch at x 10 and x 20, which leaves 5..10 and 20..25. The output holds one id, so
  // the count is how the first piece is seen at all.
  const int before = modelSpaceCount();
  AcDbObjectId piece;
  ArxPartSave::InterceptLine(src, boundary, piece);
  EXPECT_EQ(modelSpaceCount(), before + 2);
  AcGePoint3d s, e;
  lineEnds(piece, s, e);
  expectPoint(s, 25, 10);
  expectPoint(e, 20, 10);
}

// Three or four crossings: a piece for every inside stretch, the last
// reported.
TEST_F(ClipTest, LineCrossingAConcaveBoundaryOftenKeepsEveryInsideStretch) {
  AcDbObjectId boundary = letterU();
  struct Row {
    const char* name;
    double x1, x2;
  };
  // From x 5 the crossings are at 10, 20 and 30; from x -5 there is one more at 0. The first piece
  // is 5..10 or 0..10, and the last one is 20..30 in both rows, so one expectation serves both.
  for (const Row& r : {Row{"three crossings", 5, 35}, Row{"four crossings", -5, 35}}) {
    SCOPED_TRACE(r.name);
    const int before = modelSpaceCount();
    AcDbObjectId piece;
    ArxPartSave::InterceptLine(line(r.x1, 10, r.x2, 10), boundary, piece);
    // The source line is created inside the call above, after the count was taken: one for the
    // source and two for the pieces.
    EXPECT_EQ(modelSpaceCount(), before + 1 + 2);
    AcGePoint3d s, e;
    lineEnds(piece, s, e);
    expectPoint(s, 20, 10);
    expectPoint(e, 30, 10);
  }
}

// ---- Arcs and circles -------------------------------------------------------

TEST_F(ClipTest, ArcLeavingTheBoundaryKeepsItsCircle) {
  AcDbObjectId boundary = square();
  // A quarter circle from (9, 5) to (5, 9) stays within the square. An uncut arc remains an arc
  // entity, while the cut one further down comes back as a lightweight polyline with a bulge.
  AcDbObjectId arc = append(new AcDbArc(AcGePoint3d(5, 5, 0), 4.0, 0.0, kPi / 2));
  AcDbObjectIdArray pieces;
  ArxPartSave::InterceptArc(arc, boundary, pieces);
  ASSERT_EQ(pieces.length(), 1);  // inside: a copy
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbArc(pieces[0]), 1);

  // Radius 4 about (8, 5) from 90 to 360 degrees: starts at (8, 9) inside
  // and leaves through x = 10 at 300 degrees.
  AcDbObjectId leaving = append(new AcDbArc(AcGePoint3d(8, 5, 0), 4.0, kPi / 2, 2 * kPi));
  ArxPartSave::InterceptArc(leaving, boundary, pieces);
  ASSERT_EQ(pieces.length(), 1);
  Path p = path(pieces[0]);
  ASSERT_EQ(p.pts.size(), 2u);
  expectPoint(p.pts[0], 8, 9);
  expectPoint(p.pts[1], 10, 5 - std::sqrt(12.0));
  double sourceBulge = 0;
  AcGePoint3d s, e;
  // The sign that Arx_TransArcToPolyline gives the whole arc is the reference. A positive product
  // means that the piece turns the same way as its source.
  ASSERT_EQ(ArxArc::Arx_TransArcToPolyline(leaving, s, e, sourceBulge), 1);
  EXPECT_GT(p.bulges[0] * sourceBulge, 0.0);
  // The arc that is kept runs from 90 to 300 degrees, a sweep of 210, so the bulge is tan(52.5
  // degrees), about 1.303. A value above 1 means more than a half circle.
  EXPECT_NEAR(std::fabs(p.bulges[0]), std::tan((5 * kPi / 3 - kPi / 2) / 4), 1e-9);
  // The piece runs on the source's circle.
  EXPECT_NEAR(midpoint(pieces[0]).distanceTo(AcGePoint3d(8, 5, 0)), 4.0, 1e-9);
}

// The circle about (10, 5) with radius 2 meets x = 10 at (10, 3) and (10, 7). The inside part is a
// half circle, so the size of the bulge is tan(180 / 4 degrees) = 1. Its sign depends on which
// crossing comes first, so the midpoint (8, 5) decides whether the right half was kept.
TEST_F(ClipTest, CircleCrossedTwiceKeepsTheInsideArc) {
  AcDbObjectId boundary = square();
  AcDbObjectId c = circle(10, 5, 2);
  AcDbObjectId piece;
  ArxPartSave::InterceptCircle(c, boundary, piece);
  ASSERT_FALSE(piece.isNull());
  Path p = path(piece);
  ASSERT_EQ(p.pts.size(), 2u);
  EXPECT_NEAR(std::fabs(p.bulges[0]), 1.0, 1e-9);
  AcGePoint3d mid = midpoint(piece);
  expectPoint(mid, 8, 5);
}

TEST_F(ClipTest, CircleCrossedOftenOrOnlyTouched) {
  AcDbObjectId boundary = square();
  // Radius 6 about the centre crosses every side twice; its four arcs
  // towards the corners lie inside.
  const int before = modelSpaceCount();
  AcDbObjectId piece;
  ArxPartSave::InterceptCircle(circle(5, 5, 6), boundary, piece);
  ASSERT_FALSE(piece.isNull());
  // The count was taken before the circle was made: one for the circle and four for its arcs. Only
  // one id is returned, so the other three arcs are seen through the count.
  EXPECT_EQ(modelSpaceCount(), before + 1 + 4);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(midpoint(piece), boundary), 1);
  // Each side is 5 from the centre and cuts off acos(5/6), about 33.6 degrees, to either side of
  // its normal. Of the 90 degrees between two normals 90 - 67.1 = 22.9 remain inside, which gives
  // a bulge of tan(5.7 degrees), about 0.1.
  const double half = std::acos(5.0 / 6.0);
  EXPECT_NEAR(path(piece).bulges[0], std::tan((kPi / 2 - 2 * half) / 4), 1e-9);

  // Touching from inside: a copy; from outside: nothing.
  ArxPartSave::InterceptCircle(circle(5, 2, 2), boundary, piece);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbCircle(piece), 1);
  ArxPartSave::InterceptCircle(circle(5, -2, 2), boundary, piece);
  EXPECT_TRUE(piece.isNull());
}

TEST_F(ClipTest, BulgeOfAPartFollowsTheCurveAndTheSourceSign) {
  AcDbObjectId arc = append(new AcDbArc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kPi));
  const AcGePoint3d p0(5, 0, 0), p1(0, 5, 0);
  // Started at 1, as is none below, so that a call that fails to write its output can't pass.
  double forward = 0, backward = 0, unsigned0 = 1;
  ArxPartSave::CalPLineBugle(p0, p1, arc, 0.7, forward);
  ArxPartSave::CalPLineBugle(p1, p0, arc, 0.7, backward);
  ArxPartSave::CalPLineBugle(p0, p1, arc, 0.0, unsigned0);
  EXPECT_NEAR(forward, std::tan(kPi / 8), 1e-9);
  EXPECT_DOUBLE_EQ(forward, backward);
  EXPECT_LE(unsigned0, 0.0);
  double none = 1;
  ArxPartSave::CalPLineBugle(AcGePoint3d(20, 20, 0), AcGePoint3d(21, 20, 0), arc, 1.0, none);
  EXPECT_EQ(none, 0.0);
}

// The image at (2, 2) is 3 wide and 2 high and fits in the square. The one at (9, 2) reaches to x
// 12 and crosses the boundary; it is not cut, so the result has to be null.
TEST_F(ClipTest, ImagesAreCopiedOnlyWhenTheBoundaryMissesThem) {
  AcDbObjectId boundary = square();
  auto image = [&](double x, double y) {
    auto* img = new AcDbRasterImage();
    img->setOrientation(AcGePoint3d(x, y, 0), AcGeVector3d(3, 0, 0), AcGeVector3d(0, 2, 0));
    return append(img);
  };
  AcDbObjectId copy, none;
  ArxPartSave::InterceptRasterImage(image(2, 2), boundary, copy);
  EXPECT_EQ(ArxEntity::Arx_JudgeEntityIsVisibility(copy), 1);
  // Holds a real id before the call, so the null afterwards proves that the output was reset and
  // not just left alone.
  none = copy;
  ArxPartSave::InterceptRasterImage(image(9, 2), boundary, none);
  EXPECT_TRUE(none.isNull());
}

// No entity at all makes nothing; a line operation on a text neither.
TEST_F(ClipTest, MissingOrWrongEntitiesMakeNothing) {
  AcDbObjectId boundary = square();
  AcDbObjectId text = append(new AcDbText(AcGePoint3d(5, 5, 0), L"T", AcDbObjectId::kNull, 2.0));
  const int before = modelSpaceCount();
  // Both outputs start filled for the same reason: an operation without a result must clear what
  // the caller passed in.
  AcDbObjectId one = boundary;
  AcDbObjectIdArray many;
  many.append(boundary);
  ArxPartSave::InterceptLine(AcDbObjectId(), boundary, one);
  EXPECT_TRUE(one.isNull());
  ArxPartSave::InterceptPLine(AcDbObjectId(), boundary, many);
  EXPECT_TRUE(many.isEmpty());
  ArxPartSave::InterceptArc(AcDbObjectId(), boundary, many);
  EXPECT_TRUE(many.isEmpty());
  ArxPartSave::InterceptBlockRef(AcDbObjectId(), boundary, many);
  EXPECT_TRUE(many.isEmpty());
  one = boundary;
  ArxPartSave::InterceptLine(text, boundary, one);
  EXPECT_TRUE(one.isNull());
  // Mind the argument order: the trim operations take the boundary first and the entity second,
  // while the Intercept operations take the source first.
  ArxPartSave::TrimEntityLine(boundary, text);
  ArxPartSave::TrimEntityArc(boundary, text);
  EXPECT_EQ(modelSpaceCount(), before);
  EXPECT_FALSE(text.isErased());
}

// ---- Trimming ---------------------------------------------------------------

TEST_F(ClipTest, TrimmingLinesErasesShortensOrLeaves) {
  // Trimming is the opposite of clipping: it works on the source itself and takes away what lies
  // inside. From (5, 5)-(15, 5) the part up to x = 10 goes and (10, 5)-(15, 5) stays. The line
  // that crosses twice has its outside at both ends and is left unchanged.
  AcDbObjectId boundary = square();
  AcDbObjectId inside = line(2, 2, 8, 8);
  AcDbObjectId leaving = line(5, 5, 15, 5);
  AcDbObjectId entering = line(-5, 5, 5, 5);
  AcDbObjectId through = line(-5, 3, 15, 3);
  AcDbObjectIdArray all;
  for (AcDbObjectId id : {inside, leaving, entering, through}) all.append(id);
  ArxPartSave::Arx_TrimEntity(boundary, all);
  EXPECT_TRUE(inside.isErased());
  AcGePoint3d s, e;
  lineEnds(leaving, s, e);
  expectPoint(s, 10, 5);
  expectPoint(e, 15, 5);
  lineEnds(entering, s, e);
  expectPoint(s, -5, 5);
  expectPoint(e, 0, 5);
  lineEnds(through, s, e);
  expectPoint(s, -5, 3);
  expectPoint(e, 15, 3);
  std::vector<vxhost::ProgressEvent> log = vxhost::progressLog();
  // The meter is sized by the number of ids passed in, here 4, before any of them is handled, and
  // its last event restores it.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front().label, L"正在处理...");
  EXPECT_EQ(log.front().maxPos, 4);
  EXPECT_EQ(log.back().kind, vxhost::ProgressEvent::kRestore);
}

// An arc wholly inside is erased and one wholly outside is left alone. The third runs from 180 to
// 360 degrees and leaves through x = 10 at 300 degrees, so only its last 60 degrees remain, under
// the same id.
TEST_F(ClipTest, TrimmingArcsByTheirAngles) {
  AcDbObjectId boundary = square();
  AcDbObjectId inside = append(new AcDbArc(AcGePoint3d(5, 5, 0), 2.0, 0.0, 1.0));
  AcDbObjectId outside = append(new AcDbArc(AcGePoint3d(5, -20, 0), 2.0, 0.0, 1.0));
  // Radius 4 about (8, 5) from 180 to 360 degrees: starts at (4, 5) inside,
  // ends at (12, 5) outside.
  AcDbObjectId leaving = append(new AcDbArc(AcGePoint3d(8, 5, 0), 4.0, kPi, 2 * kPi));
  AcDbObjectIdArray all;
  for (AcDbObjectId id : {inside, outside, leaving}) all.append(id);
  ArxPartSave::Arx_TrimEntity(boundary, all);
  EXPECT_TRUE(inside.isErased());
  EXPECT_FALSE(outside.isErased());
  AcDbArc* a = nullptr;
  ASSERT_EQ(acdbOpenObject(a, leaving, AcDb::kForRead), Acad::eOk);
  AcGePoint3d start;
  a->getStartPoint(start);
  a->close();
  // What remains starts where the arc crosses x = 10.
  EXPECT_NEAR(start.x, 10, 1e-9);
  EXPECT_NEAR(start.y, 5 - std::sqrt(12.0), 1e-9);
}

// An empty list must not skip the closing of the meter, or a progress bar would stay on the user's
// screen.
TEST_F(ClipTest, TrimmingNothingStillShowsAndRestoresTheMeter) {
  ArxPartSave::Arx_TrimEntity(square(), AcDbObjectIdArray());
  std::vector<vxhost::ProgressEvent> log = vxhost::progressLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, vxhost::ProgressEvent::kRestore);
  EXPECT_FALSE(vxhost::progressMeterShown());
}

// ---- Polylines --------------------------------------------------------------

TEST_F(ClipTest, OpenPolylineThroughTheSquareGivesOnePiecePerPassingSegment) {
  AcDbObjectId boundary = square();
  // All vertices outside; segments 0 and 2 pass through, segment 1 does not.
  AcDbObjectId src = openPolyline({{{-5, 2, 0}, {15, 4, 0}, {15, 6, 0}, {-5, 8, 0}}, {}});
  AcDbObjectIdArray pieces;
  ArxPartSave::InterceptPLine(src, boundary, pieces);
  ASSERT_EQ(pieces.length(), 2);
  Path a = path(pieces[0]), b = path(pieces[1]);
  ASSERT_EQ(a.pts.size(), 2u);
  ASSERT_EQ(b.pts.size(), 2u);
  expectPoint(a.pts[0], 0, 2.5);
  expectPoint(a.pts[1], 10, 3.5);
  expectPoint(b.pts[0], 10, 6.5);  // nearer the segment's start
  expectPoint(b.pts[1], 0, 7.5);
}

// The vertex at x 15 is replaced by the crossing at x 10, and this crossing takes the widths
// stored at index 2. Nothing is interpolated: the cut segment keeps the end width 4 of its source
// vertex although it is now shorter.
TEST_F(ClipTest, PolylinePiecesTakeTheSourceWidthsByIndex) {
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(5, 5), 0, 1.0, 2.0);
  pl->addVertexAt(1, AcGePoint2d(8, 5), 0, 3.0, 4.0);
  pl->addVertexAt(2, AcGePoint2d(15, 5), 0, 5.0, 6.0);
  AcDbObjectId src = append(pl);
  AcDbObjectIdArray pieces;
  ArxPartSave::InterceptPLine(src, square(), pieces);
  ASSERT_EQ(pieces.length(), 1);
  AcGeDoubleArray starts, ends;
  ArxPolyline::Arx_GetAllPLWidth(pieces[0], starts, ends);
  ASSERT_EQ(starts.length(), 3);
  EXPECT_EQ(starts[0], 1.0);
  EXPECT_EQ(ends[1], 4.0);
  EXPECT_EQ(starts[2], 5.0);
  Path p = path(pieces[0]);
  expectPoint(p.pts[2], 10, 5);
}

// Only a closed polyline walks its closing segment.
TEST_F(ClipTest, ClosingSegmentOnlyForClosedPolylines) {
  AcDbObjectId boundary = square();
  // Open, the path leaves through x = 10 on its first segment and never comes back. Closed, the
  // segment from (15, 2) to (5, 5) comes in again at (10, 3.5). That makes a second piece, which
  // is not joined to the first although both have the vertex (5, 5).
  const Path vee{{{5, 5, 0}, {15, 8, 0}, {15, 2, 0}}, {}};
  AcDbObjectIdArray open, closed;
  ArxPartSave::InterceptPLine(openPolyline(vee), boundary, open);
  ASSERT_EQ(open.length(), 1);
  EXPECT_EQ(path(open[0]).pts.size(), 2u);  // (5,5) to x = 10 only

  ArxPartSave::InterceptPLine(openPolyline(vee, true), boundary, closed);
  ASSERT_EQ(closed.length(), 2);
  Path last = path(closed[1]);
  ASSERT_EQ(last.pts.size(), 2u);
  expectPoint(last.pts[0], 10, 3.5);
  expectPoint(last.pts[1], 5, 5);
}

// A straight segment from inside the U to outside crossing three times,
// and one inside to inside crossing the notch.
TEST_F(ClipTest, SegmentsCrossingMoreThanTheWalkExpectsChangeSideAtEach) {
  AcDbObjectId boundary = letterU();
  AcDbObjectIdArray pieces;
  // The crossings are at x 10, 20 and 30. Starting inside, the side changes at each of them: in to
  // 10, out to 20, in to 30, which makes two pieces.
  ArxPartSave::InterceptPLine(openPolyline({{{5, 10, 0}, {35, 10, 0}}, {}}), boundary, pieces);
  ASSERT_EQ(pieces.length(), 2);
  expectPoint(path(pieces[0]).pts[1], 10, 10);
  expectPoint(path(pieces[1]).pts[0], 20, 10);
  expectPoint(path(pieces[1]).pts[1], 30, 10);

  // The same array is passed again and still ends up with two entries, so the call empties it
  // first. The second piece starts in the middle of a segment at (20, 10) and runs on through the
  // source vertex (25, 10) to the end.
  ArxPartSave::InterceptPLine(openPolyline({{{5, 10, 0}, {25, 10, 0}, {25, 2, 0}}, {}}), boundary, pieces);
  ASSERT_EQ(pieces.length(), 2);
  Path second = path(pieces[1]);
  ASSERT_EQ(second.pts.size(), 3u);
  expectPoint(second.pts[0], 20, 10);
  expectPoint(second.pts[2], 25, 2);
}

TEST_F(ClipTest, BulgedSegmentPiecesStayOnTheirCircle) {
  AcDbObjectId boundary = square();
  // Both ends inside, the chord too; the arc bulges out through x = 10 (to
  // x = 10.4) and back.
  AcDbObjectId src = openPolyline({{{6, 3, 0}, {6, 7, 0}}, {2.2}});
  AcDbObjectIdArray pieces;
  ArxPartSave::InterceptPLine(src, boundary, pieces);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, src, AcDb::kForRead), Acad::eOk);
  // The circle is read from the stored source segment, so the pieces are held against the geometry
  // they came from and not against a centre worked out again here.
  AcGeCircArc3d arc;
  ASSERT_EQ(pl->getArcSegAt(0, arc), Acad::eOk);
  pl->close();
  ASSERT_EQ(pieces.length(), 2);
  for (AcDbObjectId piece : pieces) {
    Path p = path(piece);
    for (const AcGePoint3d& v : p.pts) EXPECT_NEAR(v.distanceTo(arc.center()), arc.radius(), 1e-9);
    // The end points would lie on the circle with any bulge. The midpoint does so only when the
    // bulge fits the shortened arc.
    EXPECT_NEAR(midpoint(piece).distanceTo(arc.center()), arc.radius(), 1e-9);
    EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(midpoint(piece), boundary), 1);
  }
}

// An arc segment over a half turn that passes through the square near its
// end: its crossings come nearer to the start the farther along they lie,
// and the piece runs between them the way the arc runs.
TEST_F(ClipTest, LongArcSegmentsKeepTheirOrderAlongTheArc) {
  AcDbObjectId boundary = square();
  const double deg = kPi / 180, r = 4;
  // Point at a degrees on the circle of radius 4 about (12, 5). The segment starts at 310 degrees
  // and sweeps 310 further to 620, which is 260 again. It meets x = 10 first at 480 (120) and then
  // at 600 (240).
  auto at = [&](double a) { return AcGePoint3d(12 + r * std::cos(a * deg), 5 + r * std::sin(a * deg), 0); };
  AcDbObjectId src = openPolyline({{at(310), at(260)}, {std::tan(310 * deg / 4)}});
  AcDbObjectIdArray pieces;
  ArxPartSave::InterceptPLine(src, boundary, pieces);
  ASSERT_EQ(pieces.length(), 1);
  Path p = path(pieces[0]);
  ASSERT_EQ(p.pts.size(), 2u);
  expectPoint(p.pts[0], 10, 5 + std::sqrt(12.0));
  expectPoint(p.pts[1], 10, 5 - std::sqrt(12.0));
  // From 120 to 240 degrees the sweep is 120, so the bulge is tan(30 degrees), about 0.577. It is
  // positive because the source runs counter-clockwise, and the middle at 180 degrees is (8, 5).
  EXPECT_NEAR(p.bulges[0], std::tan(kPi / 6), 1e-9);
  expectPoint(midpoint(pieces[0]), 8, 5);
}

// ---- Block references -------------------------------------------------------

class BlockClipTest : public ClipTest {
 protected:
  // A block of a 4 x 2 frame of lines and a text, inserted at pos.
  AcDbObjectId insert(double x, double y) {
    // The first call defines the block and later calls in the same test reuse its id, so the name
    // is added once.
    if (block.isNull()) {
      AcDbBlockTable* bt = nullptr;
      EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
      auto* rec = new AcDbBlockTableRecord();
      rec->setName(L"PLOT");
      // The record stays open after it has been added, so entities can be appended to it. Each one
      // is closed after its append, and the record last.
      EXPECT_EQ(bt->add(block, rec), Acad::eOk);
      bt->close();
      const double xy[][4] = {{0, 0, 4, 0}, {4, 0, 4, 2}, {4, 2, 0, 2}, {0, 2, 0, 0}};
      for (const auto& l : xy) {
        auto* line = new AcDbLine(AcGePoint3d(l[0], l[1], 0), AcGePoint3d(l[2], l[3], 0));
        rec->appendAcDbEntity(line);
        line->close();
      }
      auto* text = new AcDbText(AcGePoint3d(1.6, 0.5, 0), L"A1", AcDbObjectId::kNull, 1.0);
      rec->appendAcDbEntity(text);
      text->close();
      rec->close();
    }
    auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), block);
    // The lines and the text in the block set no layer of their own. What comes out of a cut
    // reference is expected on this layer, so the tests add LOTS before they insert.
    ref->setLayer(L"LOTS");
    return append(ref);
  }
  AcDbObjectId block;
};

TEST_F(BlockClipTest, ReferenceInsideIsCopiedWhole) {
  addLayer(L"LOTS");
  // The frame covers x 2..6 and y 2..4, clear of every side, so there is no need to explode it.
  AcDbObjectId ref = insert(2, 2);
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(ref, square(), out);
  ASSERT_EQ(out.length(), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(out[0]), 1);
  EXPECT_NE(out[0], ref);
}

TEST_F(BlockClipTest, StraddlingReferenceIsExplodedAndItsPartsClipped) {
  addLayer(L"LOTS");
  AcDbObjectId boundary = square();
  // The frame spans x 8..12: its bottom and top lines are cut at x = 10, its
  // right side lies outside, the text crosses x = 10 and stays whole.
  AcDbObjectId ref = insert(8, 4);
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(ref, boundary, out);
  int lines = 0, texts = 0;
  for (AcDbObjectId id : out) {
    // Parts that were made for cutting and then replaced by their pieces must not be reported, so
    // every returned id has to be alive.
    ASSERT_FALSE(id.isErased());
    CString layer;
    ArxEntity::Arx_GetEntLayer(id, layer);
    EXPECT_EQ(layer, CString(L"LOTS"));
    if (isLine(id)) {
      ++lines;
      AcGePoint3d s, e;
      lineEnds(id, s, e);
      EXPECT_LE(std::max(s.x, e.x), 10 + 1e-9);
    } else if (ArxJudgeClass::Arx_JudgeIsAcDbText(id)) {
      ++texts;
    }
  }
  EXPECT_EQ(lines, 3);  // bottom, top and the left side
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(ref), 1);  // the source stays
}

// ---- The whole area -----------------------------------------------------------

TEST_F(BlockClipTest, AreaDriverClipsEveryKindAndLeavesTheSources) {
  addLayer(L"LOTS");
  AcDbObjectId boundary = letterU();
  // The same U with its vertex list started one corner earlier. It coincides with the boundary
  // without being the same entity, and the driver is expected to treat it like the boundary: not
  // copied, not cut, not erased.
  AcDbObjectId twin =
      closedPolyline({{0, 20}, {0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 5}, {10, 5}, {10, 20}});
  AcDbObjectId crossingNotch = line(5, 10, 25, 10);  // two pieces, both kept
  AcDbObjectId inside = line(1, 1, 4, 1);
  line(40, 40, 50, 50);  // not selected
  AcDbObjectId text = append(new AcDbText(AcGePoint3d(2, 15, 0), L"内", AcDbObjectId::kNull, 1.0));
  // The circle about (30, 10) is halved by the right side of the U, which gives one arc. The frame
  // below covers x 28..32 and is cut at x = 30, so it loses its right side.
  AcDbObjectId c = circle(30, 10, 2);
  AcDbObjectId ref = insert(28, 2);
  const int before = modelSpaceCount();

  AcDbObjectIdArray result;
  result.append(AcDbObjectId());  // emptied first
  ArxPartSave::Arx_InterceptPark(boundary, result);

  int lines = 0, polylines = 0, texts = 0;
  for (AcDbObjectId id : result) {
    ASSERT_FALSE(id.isNull());
    ASSERT_FALSE(id.isErased());
    EXPECT_NE(id, boundary);
    EXPECT_NE(id, twin);
    if (isLine(id)) ++lines;
    if (ArxJudgeClass::Arx_JudgeIsAcDbPolyline(id)) ++polylines;
    if (ArxJudgeClass::Arx_JudgeIsAcDbText(id)) ++texts;
  }
  // Lines: 2 of the notch line, the inside one, and 3 of the frame; texts:
  // the drawing's and the block's; the circle's inside arc.
  EXPECT_EQ(lines, 2 + 1 + 3);
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(polylines, 1);
  // The three kinds add up to the whole result, so nothing else came out, such as an uncut circle
  // or a whole block reference.
  EXPECT_EQ(result.length(), lines + texts + polylines);
  // The sources are all still there and unchanged.
  for (AcDbObjectId id : {boundary, twin, crossingNotch, inside, text, c, ref}) EXPECT_FALSE(id.isErased());
  AcGePoint3d s, e;
  lineEnds(crossingNotch, s, e);
  expectPoint(s, 5, 10);
  expectPoint(e, 25, 10);
  // Each new entity is in the result. Parts left over from exploding the reference, such as the
  // right side of the frame, would make this count larger.
  EXPECT_EQ(modelSpaceCount(), before + result.length());

  std::vector<vxhost::ProgressEvent> log = vxhost::progressLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().kind, vxhost::ProgressEvent::kStart);
  EXPECT_EQ(log.front().label, L"正在处理...");
  // The meter counts what was selected, the boundary and its twin among them, and not what gets
  // clipped.
  EXPECT_EQ(log.front().maxPos, 7);  // every entity but the far line
  EXPECT_EQ(log.back().kind, vxhost::ProgressEvent::kRestore);
}

// The circle encloses the line, yet it is not accepted as a boundary. The result is still emptied,
// and since no progress event is logged the driver gives up before the meter starts.
TEST_F(ClipTest, AreaDriverNeedsAPolylineBoundary) {
  AcDbObjectId c = circle(0, 0, 10);
  line(1, 1, 2, 2);
  AcDbObjectIdArray result;
  result.append(c);
  ArxPartSave::Arx_InterceptPark(c, result);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(vxhost::progressLog().empty());
}

// The multiline crosses x = 10. InterceptMline leaves the output null, while the driver hands back
// one whole multiline that reaches beyond the boundary, so its results are not all confined to the
// area.
TEST_F(ClipTest, MultilinesAreNotClippedButCopiedByTheDriver) {
  AcDbObjectId boundary = square();
  auto* ml = new AcDbMline();
  ml->appendSeg(AcGePoint3d(5, 5, 0));
  ml->appendSeg(AcGePoint3d(15, 5, 0));
  AcDbObjectId mline = append(ml);
  AcDbObjectId untouched = AcDbObjectId();
  ArxPartSave::InterceptMline(mline, boundary, untouched);
  EXPECT_TRUE(untouched.isNull());
  AcDbObjectIdArray result;
  ArxPartSave::Arx_InterceptPark(boundary, result);
  ASSERT_EQ(result.length(), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbMline(result[0]), 1);
}

}  // namespace

// ---- Boundary vertices, edges and touches -------------------------------------

// Everything a clip made, in order, by the area driver's rules for one
// entity.
class BoundaryContactTest : public BlockClipTest {
 protected:
  // Inside is where |x - ox| + |y - oy| is at most 10. The corners lie on the axes through the
  // centre, so a horizontal line through the centre passes exactly through two vertices and not
  // through the middle of an edge.
  AcDbObjectId diamond(double ox = 0, double oy = 0) {
    return closedPolyline({{ox, oy - 10}, {ox + 10, oy}, {ox, oy + 10}, {ox - 10, oy}});
  }
  // The stretches of a line or polyline piece, for comparing against the
  // expected vertex lists.
  static std::vector<AcGePoint3d> vertices(AcDbObjectId id) {
    // The ends are given in the order they are stored, so comparing with a list also checks the
    // direction of a piece.
    if (isLine(id)) {
      AcGePoint3d s, e;
      ArxLine::Arx_GetLineSEPoint(id, s, e);
      return {s, e};
    }
    return path(id).pts;
  }
  // A block "RING" of one circle of radius 10 about its base point.
  AcDbObjectId ring10() {
    // A test may ask for the ring several times, so it is defined once and its id kept.
    if (!ring_.isNull()) return ring_;
    ring_ = defineBlock(L"RING", {new AcDbCircle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 10)});
    return ring_;
  }
  // The entities pass to the new record and are closed here, so the caller must not use the
  // pointers again. Blocks that refer to other blocks have to be defined after them, because a
  // reference needs the id.
  AcDbObjectId defineBlock(const ACHAR* name, std::initializer_list<AcDbEntity*> ents) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, rec), Acad::eOk);
    bt->close();
    for (AcDbEntity* e : ents) {
      EXPECT_EQ(rec->appendAcDbEntity(e), Acad::eOk);
      e->close();
    }
    rec->close();
    return id;
  }
  static void expectNear(const AcGePoint3d& p, double x, double y, double tol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
  }
  AcDbObjectId ring_;
  static double length(AcDbObjectId id) {
    AcDbCurve* c = nullptr;
    // A negative length fails the checks against zero-length pieces, so an entity that can't be
    // opened as a curve does not slip through.
    if (acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk) return -1;
    double p1 = 0, len = 0;
    c->getEndParam(p1);
    c->getDistAtParam(p1, len);
    c->close();
    return len;
  }
};

using Points = std::vector<std::pair<double, double>>;

// Pieces and their vertices are compared in order. The reader is passed in because it is a
// protected member of the fixture, which this free function can't name. The size checks return
// early, so the loops never index past either list.
void expectPieces(const AcDbObjectIdArray& got, const std::vector<Points>& want,
                  std::vector<AcGePoint3d> (*vertices)(AcDbObjectId)) {
  ASSERT_EQ(got.length(), static_cast<int>(want.size()));
  for (int i = 0; i < got.length(); ++i) {
    std::vector<AcGePoint3d> v = vertices(got[i]);
    ASSERT_EQ(v.size(), want[i].size()) << "piece " << i;
    for (size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(v[k].x, want[i][k].first, 1e-6) << "piece " << i << " vertex " << k;
      EXPECT_NEAR(v[k].y, want[i][k].second, 1e-6) << "piece " << i << " vertex " << k;
    }
  }
}

TEST_F(BoundaryContactTest, LinesAtVerticesAndAlongEdgesKeepWhatLiesInsideOrOn) {
  struct Row {
    const char* name;
    bool concave;  // the U instead of the diamond
    double x1, y1, x2, y2;
    std::vector<Points> want;
  };
  // Contact with the boundary counts as inside, but a single touching point gives no piece. The
  // steep line meets (10, 0) and is at (9, -2) next, where 9 + 2 is more than 10, so it stays
  // outside. The line through (10, 5) touches the notch's corner and must come out whole, not
  // split there.
  const Row rows[] = {
      {"touching a vertex from outside", false, 10, -5, 10, 5, {}},
      {"touching a vertex at a steep angle", false, 12, 4, 6, -8, {}},
      {"from a vertex into the inside", false, 10, 0, 0, 0, {{{10, 0}, {0, 0}}}},
      {"from a vertex through the opposite one", false, 10, 0, -20, 0, {{{10, 0}, {-10, 0}}}},
      {"through two vertices", false, 20, 0, -20, 0, {{{10, 0}, {-10, 0}}}},
      {"on an edge, within it", false, 2, -8, 8, -2, {{{2, -8}, {8, -2}}}},
      {"along an edge and beyond it", false, -2, -12, 5, -5, {{{0, -10}, {5, -5}}}},
      {"through a reflex vertex, inside on both sides", true, 5, 10, 15, 0, {{{5, 10}, {15, 0}}}},
      {"along the notch's floor", true, 12, 5, 18, 5, {{{12, 5}, {18, 5}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbObjectId boundary = r.concave ? letterU() : diamond();
    AcDbObjectId src = line(r.x1, r.y1, r.x2, r.y2);
    AcDbObjectIdArray out;
    ArxPartSave::Arx_InterceptPark(boundary, out);
    AcDbObjectIdArray mine;
    for (AcDbObjectId id : out) {
      if (id.isNull()) continue;
      EXPECT_GT(length(id), 1e-9) << "no zero-length piece";
      mine.append(id);
    }
    expectPieces(mine, r.want, vertices);
    AcDbObjectId reported;
    ArxPartSave::InterceptLine(src, boundary, reported);
    EXPECT_EQ(reported.isNull(), r.want.empty());
    // The driver selects whatever the drawing holds at the boundary, so sources, boundaries and
    // pieces have to go before the next row, or they would turn up in its result.
    ArxEntity::Arx_EraseEntity(src);
    ArxEntity::Arx_EraseEntity(boundary);
    for (AcDbObjectId id : out) ArxEntity::Arx_EraseEntity(id);
    if (!reported.isNull()) ArxEntity::Arx_EraseEntity(reported);
  }
}

TEST_F(BoundaryContactTest, PolylinesAtVerticesAndAlongEdges) {
  struct Row {
    const char* name;
    Points pts;
    std::vector<Points> want;
  };
  // In the third row the vertex (2, -12) lies on the extension of an edge but before its corner,
  // so the piece has to begin at (0, -10), a point the source has no vertex for. In the last row
  // the run meets (10, 0) from inside and must not be split there.
  const Row rows[] = {
      {"along an edge from a vertex, then inside", {{10, 0}, {5, -5}, {0, 0}}, {{{10, 0}, {5, -5}, {0, 0}}}},
      {"touching a vertex from outside", {{20, 0}, {10, 0}, {20, 5}}, {}},
      {"outside, along an edge, outside", {{10, -20}, {2, -12}, {-5, -5}, {-5, -20}}, {{{0, -10}, {-5, -5}}}},
      {"from outside to a vertex and along the edges",
       {{20, 0}, {10, 0}, {0, 10}, {-10, 0}},
       {{{10, 0}, {0, 10}, {-10, 0}}}},
      {"an inside run touching a vertex from inside", {{0, 0}, {10, 0}, {0, 5}}, {{{0, 0}, {10, 0}, {0, 5}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbObjectId boundary = diamond();
    Path p;
    for (const auto& xy : r.pts) p.pts.emplace_back(xy.first, xy.second, 0);
    AcDbObjectId src = openPolyline(p);
    AcDbObjectIdArray out;
    ArxPartSave::InterceptPLine(src, boundary, out);
    for (AcDbObjectId id : out) EXPECT_GT(length(id), 1e-9) << "no zero-length piece";
    expectPieces(out, r.want, vertices);
    ArxEntity::Arx_EraseEntity(src);
    ArxEntity::Arx_EraseEntity(boundary);
    for (AcDbObjectId id : out) ArxEntity::Arx_EraseEntity(id);
  }
}

// An arc starting at a vertex and one touching it from outside.
TEST_F(BoundaryContactTest, ArcsAtVertices) {
  AcDbObjectId boundary = diamond();
  // Centre (0,0), radius 10: through the vertices (10,0) and (0,10),
  // outside between them.
  AcDbObjectId around = append(new AcDbArc(AcGePoint3d(0, 0, 0), 10, 0, kPi / 2));
  AcDbObjectIdArray out;
  ArxPartSave::InterceptArc(around, boundary, out);
  EXPECT_TRUE(out.isEmpty()) << "touching at two vertices, outside between";
  // Centre (20,0), radius 10: touches the vertex (10,0) from outside.
  AcDbObjectId outward = append(new AcDbArc(AcGePoint3d(20, 0, 0), 10, kPi / 2, 3 * kPi / 2));
  ArxPartSave::InterceptArc(outward, boundary, out);
  EXPECT_TRUE(out.isEmpty());
  // Centre (10,-10), radius 10 from angle pi/2 (the vertex (10,0)) to pi
  // (the vertex (0,-10)): wholly inside between two vertices.
  AcDbObjectId inward = append(new AcDbArc(AcGePoint3d(10, -10, 0), 10, kPi / 2, kPi));
  ArxPartSave::InterceptArc(inward, boundary, out);
  ASSERT_EQ(out.length(), 1);
  expectPoint(path(out[0]).pts.front(), 10, 0);
  expectPoint(path(out[0]).pts.back(), 0, -10);
  // The chord between the two ends is about 14.14 long and the quarter circle about 15.71, so this
  // tells a curved piece from a straight one.
  EXPECT_NEAR(length(out[0]), 10 * kPi / 2, 1e-6);
}

// A circle crossed twice by a concave boundary whose inside also holds the
// mirror image of the inside arc's midpoint across the chord: the piece
// stays on the circle, through the inside arc, near and far from the origin.
TEST_F(BoundaryContactTest, CircleCrossedTwiceBowsThroughItsOwnInsideArc) {
  // The second round moves everything to about (3000000, 1000000), the size of map coordinates,
  // where differences of squares lose digits that a method near the origin would still have.
  for (double off : {0.0, 3.0e6}) {
    SCOPED_TRACE(off);
    const double ox = off, oy = off / 3;
    // A box above y = -5 with a hook that reaches round under the circle
    // to (0,-20), the mirror of the top (0,10) across y = -5.
    AcDbObjectId boundary = closedPolyline({{ox - 20, oy - 5},
                                            {ox + 12, oy - 5},
                                            {ox + 12, oy - 19},
                                            {ox - 1, oy - 19},
                                            {ox - 1, oy - 22},
                                            {ox + 14, oy - 22},
                                            {ox + 14, oy - 5},
                                            {ox + 20, oy - 5},
                                            {ox + 20, oy + 20},
                                            {ox - 20, oy + 20}});
    AcDbObjectId c = circle(ox, oy, 10);
    AcDbObjectId piece;
    ArxPartSave::InterceptCircle(c, boundary, piece);
    ASSERT_FALSE(piece.isNull());
    // At the far position this allows 3 units. The wrong arc would have its middle at 20 below the
    // centre instead of 10 above it, 30 away, so the two are still told apart.
    const double tol = 1e-6 * std::max(1.0, off);
    expectNear(midpoint(piece), ox, oy + 10, tol);
    // Points along the piece are tested as well as its middle, so an arc with another radius that
    // happens to pass through the right midpoint is caught near its ends.
    for (double t : {0.1, 0.3, 0.7, 0.9}) {
      AcDbCurve* curve = nullptr;
      ASSERT_EQ(acdbOpenObject(curve, piece, AcDb::kForRead), Acad::eOk);
      double p1 = 0;
      curve->getEndParam(p1);
      AcGePoint3d at;
      curve->getPointAtParam(p1 * t, at);
      curve->close();
      EXPECT_NEAR(at.distanceTo(AcGePoint3d(ox, oy, 0)), 10, tol) << "on the circle";
      EXPECT_EQ(ArxJudgeClass::Arx_JudgePointInRegion(at, boundary), 1);
    }
    // The bulge operation alone says the same.
    Path p = path(piece);
    double beta = 0;
    // The ends are passed in the order in which the piece stores them, and the results are
    // compared with their sign, so both the size and the side have to agree.
    ArxPartSave::CalCircelBugle(p.pts[0], p.pts[1], c, boundary, beta);
    EXPECT_NEAR(beta, p.bulges[0], 1e-9);
    // Inside a block reference too.
    AcDbObjectId ring = ring10();
    auto* ref = new AcDbBlockReference(AcGePoint3d(ox, oy, 0), ring);
    AcDbObjectIdArray out;
    ArxPartSave::InterceptBlockRef(append(ref), boundary, out);
    ASSERT_EQ(out.length(), 1);
    expectNear(midpoint(out[0]), ox, oy + 10, tol);
  }
}

// ---- 3D polylines -------------------------------------------------------------

TEST_F(BoundaryContactTest, ThreeDPolylinesAreCutInPlanWithTheirHeights) {
  AcDbObjectId boundary = square();
  struct Row {
    const char* name;
    std::vector<AcGePoint3d> pts;
    std::vector<AcGePoint3d> want;  // the one piece
  };
  // Heights follow the plan distance. The first row runs 20 units in x while it rises 100, so it
  // is at z 25 after a quarter of the way (x 0) and at z 75 after three quarters (x 10).
  const Row rows[] = {
      {"rising from z 0 to 100 through the square", {{-5, 5, 0}, {15, 5, 100}}, {{0, 5, 25}, {10, 5, 75}}},
      {"level at z 100, entering and leaving",
       {{-5, 5, 100}, {5, 5, 100}, {5, 15, 100}},
       {{0, 5, 100}, {5, 5, 100}, {5, 10, 100}}},
      {"wholly inside: kept whole", {{1, 1, 0}, {9, 1, 100}, {9, 9, 0}}, {{1, 1, 0}, {9, 1, 100}, {9, 9, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcGePoint3dArray pts;
    for (const AcGePoint3d& p : r.pts) pts.append(p);
    AcDbObjectId src = append(new AcDb3dPolyline(AcDb::k3dSimplePoly, pts));
    AcDbObjectIdArray out;
    ArxPartSave::Arx_InterceptPark(boundary, out);
    ASSERT_EQ(out.length(), 1);
    // The result has to remain a polyline with its own vertex objects; a lightweight polyline has
    // a single elevation and could not hold the differing heights.
    EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsPolyline(out[0]), 1);
    AcDb3dPolyline* piece = nullptr;
    ASSERT_EQ(acdbOpenObject(piece, out[0], AcDb::kForRead), Acad::eOk);
    AcDbObjectIterator* it = piece->vertexIterator();
    size_t k = 0;
    for (; !it->done(); it->step(), ++k) {
      AcDb3dPolylineVertex* v = nullptr;
      ASSERT_EQ(acdbOpenObject(v, it->objectId(), AcDb::kForRead), Acad::eOk);
      // Stops before reading past the expected list when there are too many vertices. The
      // comparison after the loop catches too few.
      ASSERT_LT(k, r.want.size());
      EXPECT_LT(v->position().distanceTo(r.want[k]), 1e-9) << "vertex " << k;
      v->close();
    }
    delete it;
    piece->close();
    EXPECT_EQ(k, r.want.size());
    ArxEntity::Arx_EraseEntity(out[0]);
    ArxEntity::Arx_EraseEntity(src);
  }
}

// ---- Nested, notched, mirrored and attributed references ---------------------

TEST_F(BoundaryContactTest, NestedReferencesAreCutToAnyDepth) {
  AcDbObjectId boundary = square();
  // INNER: a line 0..4 along x; MIDDLE: INNER at the origin; OUTER: MIDDLE
  // moved up by 1.
  AcDbObjectId inner = defineBlock(L"INNER", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0))});
  AcDbObjectId middle = defineBlock(L"MIDDLE", {new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner)});
  AcDbObjectId outer = defineBlock(L"OUTER", {new AcDbBlockReference(AcGePoint3d(0, 1, 0), middle)});
  for (AcDbObjectId block : {middle, outer}) {
    SCOPED_TRACE(block == middle ? "two levels" : "three levels");
    AcDbObjectId ref = append(new AcDbBlockReference(AcGePoint3d(8, 3, 0), block));
    AcDbObjectIdArray out;
    ArxPartSave::InterceptBlockRef(ref, boundary, out);
    ASSERT_EQ(out.length(), 1);
    ASSERT_TRUE(isLine(out[0]));
    // The line covers x 8..12 and is cut at 10 in both cases. The shift by 1 in OUTER must be
    // added to the insertion at y 3, so a level whose transformation got lost would show in y.
    const double y = block == middle ? 3 : 4;
    AcGePoint3d s, e;
    lineEnds(out[0], s, e);
    expectPoint(s, 8, y);
    expectPoint(e, 10, y);
  }
  // A nested reference wholly inside stays one whole reference; one wholly
  // outside is dropped without being cut.
  AcDbObjectId two = defineBlock(L"TWO", {new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner),
                                          new AcDbBlockReference(AcGePoint3d(10, 0, 0), inner),
                                          new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(14, 0, 0))});
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(append(new AcDbBlockReference(AcGePoint3d(2, 5, 0), two)), boundary, out);
  int refs = 0, lines = 0;
  for (AcDbObjectId id : out) {
    refs += ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(id);
    lines += isLine(id) ? 1 : 0;
  }
  EXPECT_EQ(refs, 1);
  EXPECT_EQ(lines, 1);
}

// Extents with both corners inside the U's arms, content crossing the
// notch: cut, not copied whole.
TEST_F(BoundaryContactTest, ReferenceReachingIntoANotchIsCut) {
  AcDbObjectId boundary = letterU();
  AcDbObjectId bar = defineBlock(L"BAR", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0))});
  AcDbObjectId ref = append(new AcDbBlockReference(AcGePoint3d(5, 15, 0), bar));
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(ref, boundary, out);
  // The second piece runs from the line's far end back to the notch, the same direction a single
  // line gives when it starts and ends inside.
  expectPieces(out, {{{5, 15}, {10, 15}}, {{25, 15}, {20, 15}}}, vertices);
  // Far inside, the same block is one whole copy.
  AcDbObjectId low = append(new AcDbBlockReference(AcGePoint3d(5, 2, 0), bar));
  ArxPartSave::InterceptBlockRef(low, boundary, out);
  ASSERT_EQ(out.length(), 1);
  EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(out[0]), 1);
}

// A mirrored placement can be written in more than one way: factors (-1, 1) without rotation look
// the same in plan as (1, -1) turned by 180 degrees. Scale, rotation, normal and position are
// compared one by one, so a copy that looks right but stores other values fails.
TEST_F(BoundaryContactTest, WholeCopyOfAMirroredReferenceKeepsItsOwnFactors) {
  AcDbObjectId boundary = closedPolyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  AcDbObjectId bar = defineBlock(L"BAR", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 2, 0))});
  struct Row {
    const char* name;
    AcGeScale3d scale;
    double rotation;
  };
  const Row rows[] = {
      {"mirrored in x", AcGeScale3d(-1, 1, 1), 0},
      {"mirrored in y and turned", AcGeScale3d(2, -2, 2), 0.5},
      {"mirrored in x and z", AcGeScale3d(-1, 1, -1), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* src = new AcDbBlockReference(AcGePoint3d(19, 16, 0), bar);
    src->setScaleFactors(r.scale);
    src->setRotation(r.rotation);
    AcDbObjectIdArray out;
    ArxPartSave::InterceptBlockRef(append(src), boundary, out);
    ASSERT_EQ(out.length(), 1);
    AcDbBlockReference* copy = nullptr;
    ASSERT_EQ(acdbOpenObject(copy, out[0], AcDb::kForRead), Acad::eOk);
    EXPECT_NEAR(copy->scaleFactors().sx, r.scale.sx, 1e-12);
    EXPECT_NEAR(copy->scaleFactors().sy, r.scale.sy, 1e-12);
    EXPECT_NEAR(copy->scaleFactors().sz, r.scale.sz, 1e-12);
    EXPECT_NEAR(copy->rotation(), r.rotation, 1e-12);
    EXPECT_TRUE(copy->normal() == AcGeVector3d::kZAxis);
    EXPECT_TRUE(copy->position() == AcGePoint3d(19, 16, 0));
    copy->close();
  }
}

TEST_F(BoundaryContactTest, AttributesOfACutReferenceBecomeTextsWithTheirValues) {
  addLayer(L"LOTS");
  addLayer(L"NOTES");
  AcDbObjectId boundary = square();
  auto* lot = new AcDbAttributeDefinition(AcGePoint3d(0, 0, 0), L"", L"LOT", L"Lot number");
  lot->setHeight(0.5);
  auto* owner = new AcDbAttributeDefinition(AcGePoint3d(0, 1, 0), L"", L"OWNER", L"Owner");
  owner->setHeight(0.5);
  auto* code = new AcDbAttributeDefinition(AcGePoint3d(0, 2, 0), L"", L"CODE", L"Code");
  code->setHeight(0.5);
  AcDbObjectId block =
      defineBlock(L"PARCEL", {new AcDbLine(AcGePoint3d(-1, -1, 0), AcGePoint3d(6, -1, 0)), lot, owner, code});
  auto* ref = new AcDbBlockReference(AcGePoint3d(7, 5, 0), block);
  ref->setLayer(L"LOTS");
  AcDbObjectId refId = append(ref);
  struct Value {
    const ACHAR* tag;
    const ACHAR* text;
    double y;
    bool hidden;
  };
  for (const Value& v :
       {Value{L"LOT", L"11", 5, false}, Value{L"OWNER", L"Chen", 6, false}, Value{L"CODE", L"X9", 7, true}}) {
    AcDbBlockReference* r = nullptr;
    ASSERT_EQ(acdbOpenObject(r, refId, AcDb::kForWrite), Acad::eOk);
    // An attribute is placed in drawing coordinates and belongs to the reference, unlike its
    // definition in the block: OWNER is defined at (0, 1) and its value stands at (7, 6).
    auto* a = new AcDbAttribute(AcGePoint3d(7, v.y, 0), v.text, v.tag);
    a->setHeight(0.5);
    a->setColorIndex(3);
    a->setInvisible(v.hidden);
    EXPECT_EQ(r->appendAttribute(a), Acad::eOk);
    a->close();
    r->close();
  }
  AcDbObjectIdArray out;
  ArxPartSave::InterceptBlockRef(refId, boundary, out);
  // Multisets ignore the order in which the texts come out but keep duplicates, so a value that is
  // produced twice fails the comparison.
  std::multiset<std::string> shown, hidden;
  for (AcDbObjectId id : out) {
    EXPECT_EQ(ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(id), 0);
    CString layer;
    ArxEntity::Arx_GetEntLayer(id, layer);
    EXPECT_EQ(layer, CString(L"LOTS"));
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(AcDbAttributeDefinition::cast(e)) << "no definition comes out";
    // Attributes and their definitions derive from the text class, so a cast would accept them
    // too. Comparing the exact class lets through plain texts alone.
    if (e->isA() == AcDbText::desc()) {
      auto* t = AcDbText::cast(e);
      std::string text = CString(t->textStringConst()).toUtf8();
      (t->visibility() == AcDb::kVisible ? shown : hidden).insert(text);
      EXPECT_EQ(t->colorIndex(), 3);
      EXPECT_DOUBLE_EQ(t->height(), 0.5);
    }
    e->close();
  }
  EXPECT_EQ(shown, (std::multiset<std::string>{"11", "Chen"}));
  EXPECT_EQ(hidden, (std::multiset<std::string>{"X9"}));
}
