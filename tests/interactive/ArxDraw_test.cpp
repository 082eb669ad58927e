// Interactive drawing on scripted replies: the reference inputs, the
// polyline and outline loops with every keyword, tracking, and the arc drags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

const wchar_t* const kStart = L"\n指定起点[参照点<P>/参照线<L>]:";
const wchar_t* const kNext = L"\n指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/正交<O>/放弃<U>]:";
const wchar_t* const kNextTrack =
    L"\n指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/跟踪<T>/正交<O>/放弃<U>]:";

struct Path {
  std::vector<AcGePoint2d> pts;
  std::vector<double> bulges;
  bool closed = false;
};

size_t count(const std::wstring& s, const std::wstring& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::wstring::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

class DrawTest : public EditorTest {
 protected:
  Path path(AcDbObjectId id) {
    Path p;
    AcDbPolyline* pl = nullptr;
    EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    if (pl == nullptr) return p;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      AcGePoint2d v;
      pl->getPointAt(i, v);
      p.pts.push_back(v);
      double b = 0;
      pl->getBulgeAt(i, b);
      p.bulges.push_back(b);
    }
    p.closed = pl->isClosed();
    pl->close();
    return p;
  }
  void expectPoints(const Path& p, std::vector<AcGePoint2d> want, double tol = 1e-9) {
    ASSERT_EQ(p.pts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(p.pts[i].x, want[i].x, tol);
      EXPECT_NEAR(p.pts[i].y, want[i].y, tol);
    }
  }
  // Entities in model space that are not erased.
  int entityCount() {
    AcDbBlockTable* bt = nullptr;
    db->getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    int n = 0;
    for (; !it->done(); it->step()) ++n;
    delete it;
    ms->close();
    return n;
  }
  AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  AcDbObjectId lwpoly(std::vector<AcGePoint2d> pts, std::vector<double> bulges = {}, bool closed = false) {
    auto* pl = new AcDbPolyline();
    for (unsigned i = 0; i < pts.size(); ++i)
      pl->addVertexAt(i, pts[i], i < bulges.size() ? bulges[i] : 0.0, 0, 0);
    pl->setClosed(closed);
    return append(pl);
  }
  // Settings the loops must leave as they found them.
  void setUserSettings() {
    setShort(L"ORTHOMODE", 0);
    setShort(L"SNAPMODE", 0);
    setShort(L"OSMODE", 4133);
    setShort(L"COORDS", 1);
    setReal(L"SNAPANG", 0.25);
    setPoint(L"SNAPBASE", 3, 4, 0, RTPOINT);
    setPoint(L"SNAPUNIT", 2, 2, 0, RTPOINT);
  }
  void expectUserSettings() {
    EXPECT_EQ(getShort(L"ORTHOMODE"), 0);
    EXPECT_EQ(getShort(L"SNAPMODE"), 0);
    EXPECT_EQ(getShort(L"OSMODE"), 4133);
    EXPECT_EQ(getShort(L"COORDS"), 1);
    resbuf rb;
    acedGetVar(L"SNAPANG", &rb);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 0.25);
    acedGetVar(L"SNAPBASE", &rb);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 3);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[1], 4);
    acedGetVar(L"SNAPUNIT", &rb);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 2);
  }
};

// ---- The polyline loop ----

TEST_F(DrawTest, EnterOrEscAtTheStartDrawsNothing) {
  for (bool useEsc : {false, true}) {
    SCOPED_TRACE(useEsc);
    useEsc ? esc() : enter();
    AcDbObjectId id = AcDbObjectId::kNull;
    EXPECT_EQ(ArxDraw::Arx_Draw(id), 0);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(entityCount(), 0);
  }
  EXPECT_EQ(count(transcript(), kStart), 2u);
}

TEST_F(DrawTest, PointsThenEnterOrEscLeaveTheWorkingPolyline) {
  for (bool useEsc : {false, true}) {
    SCOPED_TRACE(useEsc);
    vxhost::clearTranscript();
    point(0, 0);
    point(10, 0);
    point(10, 5);
    useEsc ? esc() : enter();
    AcDbObjectId id;
    ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
    Path p = path(id);
    expectPoints(p, {{0, 0}, {10, 0}, {10, 5}});
    EXPECT_FALSE(p.closed);
    // The prompt row changes with the number of points: one row of the
    // short list (one point so far), then the row with tracking.
    std::wstring t = transcript();
    EXPECT_EQ(t.find(kStart), 0u);
    EXPECT_EQ(count(t, kNext), 1u);
    EXPECT_EQ(count(t, kNextTrack), 2u);
  }
  // Only the two finished polylines remain: the working ones were erased.
  EXPECT_EQ(entityCount(), 2);
}

TEST_F(DrawTest, RepeatedLengthsInEveryTextForm) {
  struct Case {
    const wchar_t* text;  // nullptr: Esc at the length prompt
    std::vector<double> xs;
    const wchar_t* nextDefault;
  } cases[] = {
      {L"3*2.5", {13, 16}, L"<3.000>"},
      {L"2*5", {15, 20}, L"<5.000>"},
      {L"*4", {20, 30, 40, 50}, L"<10.000>"},
      {L"7", {17}, L"<7.000>"},
      {L"", {20}, L"<10.000>"},
      {nullptr, {20}, L"<10.000>"},
      {L"-7", {17}, L"<7.000>"},
      {L"nan", {}, L"<10.000>"},
      {L"inf*2", {}, L"<10.000>"},
      {L"3*0", {13}, L"<3.000>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? std::string(c.text, c.text + wcslen(c.text)) : "Esc");
    vxhost::clearTranscript();
    // Far from the origin, along a slanted first segment scaled to x.
    point(0, 0);
    point(10, 0);
    text(L"D");
    c.text ? text(c.text) : esc();
    text(L"d");
    enter();  // the default length once more, to see the new default
    enter();
    AcDbObjectId id;
    ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
    Path p = path(id);
    ASSERT_EQ(p.pts.size(), 2 + c.xs.size() + 1);
    for (size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_NEAR(p.pts[2 + i].x, c.xs[i], 1e-9);
      EXPECT_NEAR(p.pts[2 + i].y, 0, 1e-9);
    }
    EXPECT_NE(transcript().find(std::wstring(L"\n指定长度") + c.nextDefault + L":"), std::wstring::npos);
  }
}

TEST_F(DrawTest, RepeatedLengthFollowsTheLastChordFarFromTheOrigin) {
  point(500000, 4000000);
  point(500003, 4000004);  // a chord of 5 along (0.6, 0.8)
  text(L"D");
  text(L"2*10");
  text(L"D");
  text(L"*200000");  // too many segments: nothing drawn
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{500000, 4000000}, {500003, 4000004}, {500009, 4000012}, {500015, 4000020}}, 1e-6);
}

TEST_F(DrawTest, UndoAndKeywordsWhoseConditionIsNotMet) {
  point(0, 0);
  text(L"U");  // one point: nothing
  text(L"D");  // one point: nothing, no length prompt
  text(L"C");  // fewer than three points: nothing
  point(10, 0);
  point(10, 10);
  text(L"U");
  text(L"C");  // two points: nothing
  point(0, 10);
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{0, 0}, {10, 0}, {0, 10}});
  EXPECT_EQ(transcript().find(L"指定长度"), std::wstring::npos);
  EXPECT_EQ(entityCount(), 1);
}

TEST_F(DrawTest, UndoBackToOnePointRebuildsFromIt) {
  point(0, 0);
  point(10, 0);
  text(L"U");
  point(0, 7);
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{0, 0}, {0, 7}});
  EXPECT_EQ(entityCount(), 1);
}

TEST_F(DrawTest, CloseAppendsTheFirstPointUnlessTheLastIsOnIt) {
  struct Case {
    std::vector<AcGePoint2d> picks;
    std::vector<AcGePoint2d> want;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 5}}, {{0, 0}, {10, 0}, {10, 5}, {0, 0}}},
      {{{0, 0}, {10, 0}, {10, 5}, {0, 0}}, {{0, 0}, {10, 0}, {10, 5}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picks.size());
    for (auto& q : c.picks) point(q.x, q.y);
    text(L"close");
    AcDbObjectId id;
    ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
    Path p = path(id);
    EXPECT_TRUE(p.closed);
    expectPoints(p, c.want);
    EXPECT_EQ(vxhost::pendingReplies(), 0);
  }
  EXPECT_EQ(entityCount(), 2);
}

TEST_F(DrawTest, OrthoFollowsTheLastSegmentAndRestoresTheSettings) {
  setUserSettings();
  point(0, 0);
  point(10, 10);  // last segment at 45 degrees
  text(L"O");
  point(13, 7);  // across the last segment: stays at right angles
  text(L"O");
  point(20, 20);  // ortho off: taken as picked
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  // The quarter turn is the literal 1.5707963: within 1e-6 here.
  expectPoints(path(id), {{0, 0}, {10, 10}, {13, 7}, {20, 20}}, 1e-6);
  std::wstring t = transcript();
  EXPECT_NE(t.find(L"\n正交打开!"), std::wstring::npos);
  EXPECT_NE(t.find(L"\n正交关闭!"), std::wstring::npos);
  expectUserSettings();

  // A pick off the two directions is pulled onto the nearer one.
  point(0, 0);
  point(10, 0);
  text(L"o");
  point(12, 5);
  esc();
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{0, 0}, {10, 0}, {10, 5}}, 1e-6);
  expectUserSettings();
}

TEST_F(DrawTest, ReferenceInputsInsideTheLoop) {
  line(-100, 0, 100, 0);
  line(0, -100, 0, 100);
  setUserSettings();
  point(-5, -5);
  text(L"P");  // reference point
  point(10, 10);
  point(15, 10);
  text(L"L");  // reference lines
  pick(20, 0);
  distance(10);
  pick(0, 30);
  distance(5);
  // Cancelled half way: Esc at the distance keeps 0, Esc at the second
  // line gives the one-line mode, Enter at its point gives no point; the
  // drawing goes on unchanged.
  text(L"L");
  pick(20, 0);
  esc();
  esc();
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{-5, -5}, {15, 10}, {5, 10}});
  expectUserSettings();
}

TEST_F(DrawTest, ReferenceInputAtTheStartCancelledDrawsNothing) {
  setUserSettings();
  text(L"L");
  esc();
  AcDbObjectId id;
  EXPECT_EQ(ArxDraw::Arx_Draw(id), 0);
  text(L"P");
  point(1, 1);
  enter();
  EXPECT_EQ(ArxDraw::Arx_Draw(id), 0);
  EXPECT_EQ(entityCount(), 0);
  expectUserSettings();
}

TEST_F(DrawTest, ArcKeywordAddsTheDraggedArc) {
  line(-100, -50, 100, -50);
  setUserSettings();
  point(0, 0);
  point(10, 0);
  text(L"O");  // ortho on around the next-point prompts
  text(L"A");
  enter();     // Enter asks for the second point again
  text(L"L");  // a reference line given up at its first pick: asked again
  esc();
  point(11, 1);
  pick(12, 0);
  text(L"a");
  esc();  // cancelled at the second point: nothing added
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  Path p = path(id);
  expectPoints(p, {{0, 0}, {10, 0}, {12, 0}});
  EXPECT_NEAR(p.bulges[0], 0, 1e-12);
  EXPECT_NEAR(p.bulges[1], -1, 1e-9);
  EXPECT_EQ(entityCount(), 2);  // the line and the polyline: the dragged arc is gone
  expectUserSettings();
}

TEST_F(DrawTest, ReferencePointIsNotConvertedTwiceUnderAUserSystem) {
  AcGeMatrix3d ucs = AcGeMatrix3d::translation(AcGeVector3d(100, 100, 0));
  ASSERT_EQ(acedSetCurrentUCS(ucs), Acad::eOk);
  point(0, 0);
  text(L"P");
  point(10, 10);
  point(15, 10);
  text(L"@0,5");  // relative to the actual point, in user coordinates
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  expectPoints(path(id), {{100, 100}, {115, 110}, {115, 115}});
}

TEST_F(DrawTest, RefreshDisplayUpdatesTheDisplayOnly) {
  int before = vxhost::displayUpdateCount();
  ArxDraw::Arx_RefreshDisplay();
  EXPECT_EQ(vxhost::displayUpdateCount(), before + 1);
  EXPECT_EQ(entityCount(), 0);
}

// ---- Tracking ----

TEST_F(DrawTest, TrackingRepeatsAPolylineVertexForVertex) {
  lwpoly({{10, 0}, {20, 0}, {20, 10}, {30, 10}}, {0.5, 0, -0.25});
  point(0, 0);
  point(10, 0);
  text(L"T");
  point(30, 20);
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  Path p = path(id);
  expectPoints(p, {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}});
  std::vector<double> want = {0, 0.5, 0, -0.25, 0, 0};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(p.bulges[i], want[i], 1e-12) << i;
}

TEST_F(DrawTest, TrackingBackwardsFromThePolylineEndNegatesTheBulges) {
  lwpoly({{10, 0}, {20, 0}, {30, 0}}, {0.5, 0.2});
  point(40, 5);
  point(30, 0);
  text(L"T");
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  Path p = path(id);
  expectPoints(p, {{40, 5}, {30, 0}, {20, 0}, {10, 0}});
  EXPECT_NEAR(p.bulges[1], -0.2, 1e-12);
  EXPECT_NEAR(p.bulges[2], -0.5, 1e-12);
}

TEST_F(DrawTest, TrackingFollowsAChainOfLinesAndArcs) {
  line(10, 0, 20, 0);
  auto* arc = new AcDbArc(AcGePoint3d(20, 5, 0), 5, -M_PI / 2, M_PI / 2);  // (20,0) to (20,10), ccw
  append(arc);
  line(30, 10, 20, 10);  // drawn towards the arc's end
  point(0, 0);
  point(10, 0);
  text(L"T");
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
  Path p = path(id);
  expectPoints(p, {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {30, 10}}, 1e-9);
  EXPECT_NEAR(p.bulges[1], 0, 1e-12);
  EXPECT_NEAR(p.bulges[2], 1, 1e-9);  // the half circle, counter-clockwise
  EXPECT_NEAR(p.bulges[3], 0, 1e-12);
}

TEST_F(DrawTest, TrackingDoesNothingAtABranchOrWithNothingThere) {
  struct Case {
    const char* name;
    bool branch;
  } cases[] = {{"two polylines meet", true}, {"nothing there", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxhost::newDrawing();
    db = acdbHostApplicationServices()->workingDatabase();
    if (c.branch) {
      lwpoly({{10, 0}, {20, 0}});
      lwpoly({{10, 0}, {10, 10}});
    }
    point(0, 0);
    point(10, 0);
    text(L"T");
    enter();
    AcDbObjectId id;
    ASSERT_EQ(ArxDraw::Arx_Draw(id), 1);
    expectPoints(path(id), {{0, 0}, {10, 0}});
  }
}

// ---- The outline loop ----

TEST_F(DrawTest, ArchCloseSquaresTheLastCorner) {
  struct Case {
    const char* name;
    bool orthoOff;
    std::vector<AcGePoint2d> picks, want;
  } cases[] = {
      {"parallel through the last point",
       false,
       {{0, 0}, {10, 0}, {10, 5}, {1, 5}},
       {{0, 0}, {10, 0}, {10, 5}, {1, 5}, {0, 5}}},
      {"perpendicular meets the last side",
       false,
       {{0, 0}, {10, 0}, {10, 5}, {-2, 5}},
       {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
      {"ortho off", true, {{0, 0}, {10, 0}, {10, 5}, {-2, 5}}, {{0, 0}, {10, 0}, {10, 5}, {-2, 5}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUserSettings();
    if (c.orthoOff) {
      point(c.picks[0].x, c.picks[0].y);
      text(L"O");
      for (size_t i = 1; i < c.picks.size(); ++i) point(c.picks[i].x, c.picks[i].y);
    } else {
      // Typed points are taken as typed, whatever the ortho mode.
      for (auto& q : c.picks) text((std::to_wstring(q.x) + L"," + std::to_wstring(q.y)).c_str());
    }
    text(L"C");
    AcDbObjectId id;
    ASSERT_EQ(ArxDraw::Arx_DrawArch(id), 1);
    Path p = path(id);
    EXPECT_TRUE(p.closed);
    expectPoints(p, c.want);
    expectUserSettings();
  }
  std::wstring t = transcript();
  EXPECT_EQ(count(t, kNextTrack), 0u);
  EXPECT_NE(t.find(L"\n正交关闭!"), std::wstring::npos);
}

TEST_F(DrawTest, ArchStartsInOrthoAndHasNoTracking) {
  setUserSettings();
  point(0, 0);
  point(10, 0);
  point(13, 4);  // pulled onto the right angle
  text(L"T");    // not a keyword here: asked again
  enter();
  AcDbObjectId id;
  ASSERT_EQ(ArxDraw::Arx_DrawArch(id), 1);
  expectPoints(path(id), {{0, 0}, {10, 0}, {10, 4}}, 1e-6);
  EXPECT_EQ(count(transcript(), kNext), 4u);
  expectUserSettings();
}

// ---- Reference inputs on their own ----

TEST_F(DrawTest, ReferencePointGivesTheActualPointAndSetsLastPoint) {
  point(10, 10);
  point(15, 10);
  AcGePoint3d pt;
  ASSERT_EQ(ArxDraw::Arx_getPtOfReferToPt(pt), 1);
  EXPECT_TRUE(pt.isEqualTo(AcGePoint3d(15, 10, 0)));
  resbuf rb;
  acedGetVar(L"LASTPOINT", &rb);
  EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 15);
  EXPECT_EQ(getShort(L"COORDS"), 2);
  EXPECT_EQ(transcript(), std::wstring(L"\n指定参照点:\n指定实际点:"));
  for (int cancelAt = 0; cancelAt < 4; ++cancelAt) {
    SCOPED_TRACE(cancelAt);
    if (cancelAt >= 2) point(1, 1);
    cancelAt % 2 ? enter() : esc();
    EXPECT_EQ(ArxDraw::Arx_getPtOfReferToPt(pt), 0);
  }
}

TEST_F(DrawTest, ReferenceLinesOffsetAndIntersect) {
  line(-100, 0, 100, 0);
  line(0, -100, 0, 100);
  line(100, 50, -100, 50);  // parallel to the first, drawn the other way
  struct Case {
    const char* name;
    double pick2y, d1, d2;
    int result;
    AcGePoint3d want;
    int osmode;
  } cases[] = {
      {"above", 30, 10, 5, 1, {5, 10, 0}, 2593},
      {"below", -30, 10, 5, 1, {5, -10, 0}, 2593},
      {"no first distance", 30, -1, 5, 1, {5, 0, 0}, 2593},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pick(20, 0);
    c.d1 < 0 ? enter() : distance(c.d1);
    pick(0, c.pick2y);
    distance(c.d2);
    AcGePoint3d pt;
    ASSERT_EQ(ArxDraw::Arx_getPtOfReferToLine(pt), c.result);
    EXPECT_NEAR(pt.x, c.want.x, 1e-9);
    EXPECT_NEAR(pt.y, c.want.y, 1e-9);
    EXPECT_EQ(getShort(L"OSMODE"), c.osmode);
    EXPECT_EQ(getShort(L"ORTHOMODE"), 0);
    EXPECT_EQ(getShort(L"SNAPMODE"), 0);
  }
  // Parallel lines (opposite directions): 0, OSMODE 0.
  pick(20, 0);
  distance(1);
  pick(20, 50);
  AcGePoint3d pt;
  EXPECT_EQ(ArxDraw::Arx_getPtOfReferToLine(pt), 0);
  EXPECT_EQ(getShort(L"OSMODE"), 0);
  EXPECT_EQ(vxhost::pendingReplies(), 0);
  std::wstring t = transcript();
  EXPECT_NE(t.find(L"\n指定第一条平行参照线:"), std::wstring::npos);
  EXPECT_NE(t.find(L"\n离线距离<0.0>:"), std::wstring::npos);
  EXPECT_NE(t.find(L"\n指定第二条参照线[平行参照<Enter>]:"), std::wstring::npos);
}

TEST_F(DrawTest, OneReferenceLineSnapsToRowsAlongIt) {
  line(-100, 0, 100, 0);
  setPoint(L"SNAPUNIT", 2, 2, 0, RTPOINT);
  pick(20, 0);
  distance(2);
  enter();           // one line only
  point(3.04, 4.9);  // snapped: 0.1 along, rows 2 apart across
  AcGePoint3d pt;
  ASSERT_EQ(ArxDraw::Arx_getPtOfReferToLine(pt), 1);
  EXPECT_NEAR(pt.x, 3.0, 1e-9);
  EXPECT_NEAR(pt.y, 4.0, 1e-9);
  resbuf rb;
  acedGetVar(L"SNAPUNIT", &rb);
  EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 2);  // restored
  EXPECT_EQ(getShort(L"SNAPMODE"), 0);
}

TEST_F(DrawTest, ReferenceSegmentOfAnOldStylePolyline) {
  // Picked near the third side, and near the closing side of a closed one.
  AcGePoint3dArray v;
  for (auto q : {AcGePoint3d(0, 0, 0), AcGePoint3d(50, 0, 0), AcGePoint3d(50, 40, 0), AcGePoint3d(0, 40, 0)})
    v.append(q);
  append(new AcDb2dPolyline(AcDb::k2dSimplePoly, v, 0, Adesk::kTrue));
  line(20, -100, 20, 100);
  // Line 2 for the closing side: y = 10.
  line(-100, 10, 100, 10);
  {
    SCOPED_TRACE("third side");
    pick(30, 40);
    distance(3);
    pick(20, -50);
    distance(0);
    AcGePoint3d pt;
    ASSERT_EQ(ArxDraw::Arx_getPtOfReferToLine(pt), 1);
    EXPECT_NEAR(pt.x, 20, 1e-9);
    EXPECT_NEAR(pt.y, 37, 1e-9);
  }
  {
    SCOPED_TRACE("closing side");
    pick(0, 30);
    distance(3);
    pick(80, 10);
    distance(0);
    AcGePoint3d pt;
    ASSERT_EQ(ArxDraw::Arx_getPtOfReferToLine(pt), 1);
    EXPECT_NEAR(pt.x, 3, 1e-9);
    EXPECT_NEAR(pt.y, 10, 1e-9);
  }
}

// ---- The arc drags ----

// The centre of the arc from a to b with bulge, and its radius.
void arcOf(AcGePoint2d a, AcGePoint2d b, double bulge, AcGePoint2d& c, double& r) {
  double chord = a.distanceTo(b);
  double theta = 4 * std::atan(bulge);
  r = chord / (2 * std::sin(std::fabs(theta) / 2));
  AcGePoint2d m((a.x + b.x) / 2, (a.y + b.y) / 2);
  double h = r * std::cos(theta / 2);  // signed distance of the centre from the chord
  AcGeVector2d n(-(b.y - a.y) / chord, (b.x - a.x) / chord);
  c = m + n * (bulge > 0 ? h : -h);
}

TEST_F(DrawTest, ThreePointArcBulgeGivesTheArcThroughThePoints) {
  struct Case {
    const char* name;
    AcGePoint2d second, cursor;
    double bulge;
  } cases[] = {
      {"half circle", {1, 1}, {2, 0}, -1},
      {"three quarters", {1, 1 + std::sqrt(2.0)}, {2, 0}, -(1 + std::sqrt(2.0))},
      {"small counter-clockwise", {1, -0.2}, {2, 0}, 0},
      {"collinear", {1, 0}, {2, 0}, 0},
      {"zero chord", {1, 1}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    point(c.second.x, c.second.y);
    point(c.cursor.x, c.cursor.y);
    esc();  // Esc ends the drag where the cursor was
    AcGePoint3d end;
    double bulge = 9;
    ASSERT_EQ(ArxDraw::Arx_DrawArcOf3pt(AcGePoint3d(0, 0, 0), end, bulge), 1);
    EXPECT_TRUE(end.isEqualTo(AcGePoint3d(c.cursor.x, c.cursor.y, 0)));
    if (std::string(c.name) == "small counter-clockwise") {
      // The segment built from the bulge passes through the second point.
      EXPECT_GT(bulge, 0);
      AcGePoint2d centre;
      double r;
      arcOf(AcGePoint2d(0, 0), c.cursor, bulge, centre, r);
      // The centre comes from bisectors turned by the literal quarter turn.
      EXPECT_NEAR(centre.distanceTo(c.second), r, 1e-6);
    } else {
      EXPECT_NEAR(bulge, c.bulge, 1e-6);
    }
  }
  EXPECT_EQ(entityCount(), 0);
  EXPECT_NE(transcript().find(L"\n指定圆弧的第二点[参照点<P>/参照线<L>]:\n指定圆弧的端点:"),
            std::wstring::npos);
}

TEST_F(DrawTest, ThreePointArcWithoutSampleAndCancelled) {
  AcGePoint3d end(7, 7, 7);
  double bulge = 9;
  esc();
  EXPECT_EQ(ArxDraw::Arx_DrawArcOf3pt(AcGePoint3d(0, 0, 0), end, bulge), 0);
  EXPECT_EQ(bulge, 0);
  EXPECT_TRUE(end.isEqualTo(AcGePoint3d(7, 7, 7)));
  // No cursor sample: the second point with bulge 0.
  point(4, 3);
  enter();
  ASSERT_EQ(ArxDraw::Arx_DrawArcOf3pt(AcGePoint3d(0, 0, 0), end, bulge), 1);
  EXPECT_TRUE(end.isEqualTo(AcGePoint3d(4, 3, 0)));
  EXPECT_EQ(bulge, 0);
  EXPECT_EQ(entityCount(), 0);
}

TEST_F(DrawTest, TangentArcBulges) {
  struct Case {
    double angle;
    AcGePoint2d cursor;
    double bulge;
  } cases[] = {
      {0, {10, 0}, 0},
      {0, {10, 10}, std::tan(M_PI / 8)},
      {0, {10, -10}, -std::tan(M_PI / 8)},
      {0, {-10, 10}, std::tan(3 * M_PI / 8)},
      {0, {-10, 0}, 0},
      {M_PI / 2, {-10, 10}, std::tan(M_PI / 8)},
      {M_PI, {-10, -10}, std::tan(M_PI / 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.cursor.x << "," << c.cursor.y);
    point(c.cursor.x, c.cursor.y);
    enter();
    AcGePoint3d end;
    double bulge = 9;
    ASSERT_EQ(ArxDraw::Arx_DrawArc(AcGePoint3d(0, 0, 0), c.angle, end, bulge), 1);
    EXPECT_NEAR(bulge, c.bulge, 1e-9);
    EXPECT_TRUE(end.isEqualTo(AcGePoint3d(c.cursor.x, c.cursor.y, 0)));
  }
  EXPECT_EQ(entityCount(), 0);
  EXPECT_NE(transcript().find(L"\n圆弧终点:"), std::wstring::npos);
}

TEST_F(DrawTest, TangentDragStartingWhereTheLastOneEndedStillUpdates) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    point(10, 10);
    pick(10, 10);
    AcGePoint3d end;
    double bulge = 0;
    ASSERT_EQ(ArxDraw::Arx_DrawArc(AcGePoint3d(0, 0, 0), 0.0, end, bulge), 1);
    EXPECT_NEAR(bulge, std::tan(M_PI / 8), 1e-9);
  }
}

}  // namespace
