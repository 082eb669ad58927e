// The current view: zooming to windows and entities, reading it, and the
// pixel of a point.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"

namespace {

// Reads the result of a zoom through the editor's system variables, so the tests do not depend on
// the view class to check itself.
class ArxViewTest : public EditorTest {
 protected:
  // Takes the point member of the result without looking at its type, so it suits only variables
  // that hold a point.
  static AcGePoint3d pointVar(const wchar_t* name) {
    resbuf rb;
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  }
  // The counterpart for variables that hold a real number.
  static double realVar(const wchar_t* name) {
    resbuf rb;
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return rb.resval.rreal;
  }
  // A moved, turned UCS and a twisted view looking down the world Z axis.
  void turnedSetup() {
    double a = 30 * M_PI / 180;
    // An ASSERT in this helper leaves only the helper. The calling test goes on and would then
    // fail on its own checks.
    ASSERT_EQ(db->setUcs(AcGePoint3d(10, -4, 0), AcGeVector3d(std::cos(a), std::sin(a), 0),
                         AcGeVector3d(-std::sin(a), std::cos(a), 0)),
              Acad::eOk);
    AcDbViewTableRecord view;
    view.setHeight(50);
    view.setWidth(80);
    view.setViewTwist(20 * M_PI / 180);
    view.setLensLength(35);
    // A null viewport pointer applies the view to the current viewport.
    ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  }
};

// A zoom may change the centre and the height, but twist, lens length and direction must stay as
// they were.
TEST_F(ArxViewTest, ZoomsToAWindow) {
  struct Case {
    const char* what;
    bool turned;
    double width, height;
  };
  // Negative sizes describe the same window with its corners swapped, so they must give the same
  // view as positive ones.
  for (const Case& c : {Case{"plan view", false, 100, 40}, Case{"negative sizes", false, -100, -40},
                        Case{"turned UCS, twisted view", true, 100, 40}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a new drawing, so the UCS and view of one cannot reach the next. It is
    // assigned to db because turnedSetup works through that member.
    db = vxhost::newDrawing();
    if (c.turned) turnedSetup();
    // Taken before the zoom, to be compared with the values after it.
    const double twist = realVar(L"VIEWTWIST"), lens = realVar(L"LENSLENGTH");
    const AcGePoint3d dir = pointVar(L"VIEWDIR");
    ArxView::Arx_ZoomViewOfWH(AcGePoint3d(50, 50, 7), c.width, c.height);
    AcGePoint3d ctr = pointVar(L"VIEWCTR");
    EXPECT_NEAR(ctr.x, 50, 1e-9);
    EXPECT_NEAR(ctr.y, 50, 1e-9);
    // The height is that of the corners in display coordinates: the
    // window's own height in an untwisted plan view.
    if (!c.turned) {
      EXPECT_NEAR(realVar(L"VIEWSIZE"), 40, 1e-9);
    }
    EXPECT_DOUBLE_EQ(realVar(L"VIEWTWIST"), twist);
    EXPECT_DOUBLE_EQ(realVar(L"LENSLENGTH"), lens);
    EXPECT_LT(pointVar(L"VIEWDIR").distanceTo(dir), 1e-12);
    AcDbViewTableRecord view;
    ArxView::Arx_getCurView(view);
    EXPECT_DOUBLE_EQ(view.height(), realVar(L"VIEWSIZE"));
    EXPECT_EQ(view.width(), 1.0);
    if (!c.turned) {
      EXPECT_TRUE(view.centerPoint().isEqualTo(AcGePoint2d(50, 50)));
      EXPECT_TRUE(view.viewDirection().isEqualTo(AcGeVector3d::kZAxis));
    }
  }
}

// Sets each property to a value that stands out, so that one left out or swapped with another
// shows.
TEST_F(ArxViewTest, ReadsTheCurrentView) {
  AcDbViewTableRecord set;
  set.setCenterPoint(AcGePoint2d(3, 4));
  set.setHeight(12);
  set.setWidth(30);
  set.setTarget(AcGePoint3d(1, 2, 3));
  set.setViewDirection(AcGeVector3d(1, -1, 1));
  set.setLensLength(35);
  set.setFrontClipDistance(2);
  set.setBackClipDistance(-5);
  // Front clipping is on and back clipping stays off, which would reveal the two flags being
  // exchanged.
  set.setFrontClipEnabled(true);
  set.setFrontClipAtEye(false);
  set.setViewTwist(0.25);
  ASSERT_EQ(acedSetCurrentView(&set, nullptr), Acad::eOk);
  // A UCS that moves and turns does not change what is read back.
  ASSERT_EQ(db->setUcs(AcGePoint3d(100, 0, 0), AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis), Acad::eOk);
  AcDbViewTableRecord view;
  // Set before the call because the function must not write this flag.
  view.setIsPaperspaceView(true);
  ArxView::Arx_getCurView(view);
  EXPECT_TRUE(view.centerPoint().isEqualTo(AcGePoint2d(3, 4)));
  EXPECT_DOUBLE_EQ(view.height(), 12);
  // The width of 30 set above is not carried over. The record reports 1.0, so a caller must not
  // take the width of the view from it.
  EXPECT_EQ(view.width(), 1.0);
  EXPECT_TRUE(view.target().isEqualTo(AcGePoint3d(1, 2, 3)));
  EXPECT_TRUE(view.viewDirection().isParallelTo(AcGeVector3d(1, -1, 1)));
  EXPECT_DOUBLE_EQ(view.lensLength(), 35);
  EXPECT_DOUBLE_EQ(view.frontClipDistance(), 2);
  EXPECT_DOUBLE_EQ(view.backClipDistance(), -5);
  EXPECT_TRUE(view.frontClipEnabled());
  EXPECT_FALSE(view.backClipEnabled());
  EXPECT_FALSE(view.frontClipAtEye());
  EXPECT_FALSE(view.perspectiveEnabled());
  EXPECT_DOUBLE_EQ(view.viewTwist(), 0.25);
  EXPECT_TRUE(view.isPaperspaceView());  // left as it was
}

// Zooming to an entity uses its extents, far from the origin too.
TEST_F(ArxViewTest, ZoomsToAnEntitysExtents) {
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(512000, 3350000, 0), AcGeVector3d::kZAxis, 10));
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(512000, 3350000, 0), AcGePoint3d(512100, 3350000, 0)));
  // A block reference: the extents of its content, scaled and moved.
  AcDbObjectIdArray content;
  // The radius 3 circle is inserted at scale 2, which makes the reference 12 units high.
  content.append(append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 3)));
  AcDbObjectId blockId = CArxBlock::Arx_MakeBlock(L"Ring", content);
  AcDbObjectId ref = CArxBlock::Arx_addblockspace(blockId, AcGePoint3d(512300, 3350300, 0), 2.0, 0.0);
  ASSERT_FALSE(ref.isNull());
  vxhost::setScreenSize(1000, 500);
  // The factor multiplies the height of the extents. The circle of radius 10 gives 20 at factor 1
  // and 40 at factor 2, while 0 and -3 count as 1.
  struct Case {
    AcDbObjectId id;
    int factor;
    AcGePoint3d centre;
    double size;
  };
  const Case cases[] = {
      {circle, 0, AcGePoint3d(512000, 3350000, 0), 20},
      {circle, -3, AcGePoint3d(512000, 3350000, 0), 20},
      {circle, 1, AcGePoint3d(512000, 3350000, 0), 20},
      {circle, 2, AcGePoint3d(512000, 3350000, 0), 40},
      // A horizontal line: the height its length takes in a 2:1 viewport.
      {line, 1, AcGePoint3d(512050, 3350000, 0), 50},
      {ref, 1, AcGePoint3d(512300, 3350300, 0), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " " << c.size);
    // Empties the log so that the single entry expected below can only come from this call.
    vxhost::clearDisplayLog();
    // The second argument is the redraw mode, and it must reach the log unchanged.
    EXPECT_EQ(ArxView::Arx_DispEntToView(c.id, 3, c.factor), 1);
    EXPECT_LT(pointVar(L"VIEWCTR").distanceTo(c.centre), 1e-6);
    EXPECT_NEAR(realVar(L"VIEWSIZE"), c.size, 1e-6);
    auto log = vxhost::redrawLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, c.id);
    EXPECT_EQ(log[0].mode, 3);
  }
  // Under a turned UCS the window is taken in user coordinates.
  double a = M_PI / 2;
  // A quarter turn moves the circle's user coordinates far from its world ones, yet its height
  // must still be 20.
  ASSERT_EQ(db->setUcs(AcGePoint3d(0, 0, 0), AcGeVector3d(std::cos(a), std::sin(a), 0),
                       AcGeVector3d(-std::sin(a), std::cos(a), 0)),
            Acad::eOk);
  EXPECT_EQ(ArxView::Arx_DispEntToView(circle, 1, 1), 1);
  EXPECT_NEAR(realVar(L"VIEWSIZE"), 20, 1e-6);
  // What cannot be opened: 0, the view as it was.
  const double size = realVar(L"VIEWSIZE");
  EXPECT_EQ(ArxView::Arx_DispEntToView(AcDbObjectId::kNull, 1, 1), 0);
  // A valid id that names a table and not an entity is refused just like the null id.
  EXPECT_EQ(ArxView::Arx_DispEntToView(db->layerTableId(), 1, 1), 0);
  EXPECT_DOUBLE_EQ(realVar(L"VIEWSIZE"), size);
}

// The centre of the view maps to the middle of the screen, and one view height spans the full
// screen height.
TEST_F(ArxViewTest, PixelsFollowTheView) {
  struct Case {
    double sw, sh;
  };
  // The odd size has half-pixel centres: 1001 / 2 = 500.5 must become 500, so the fraction is
  // dropped and not rounded.
  for (const Case& s : {Case{1280, 720}, Case{1001, 601}}) {
    SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh);
    vxhost::setScreenSize(s.sw, s.sh);
    ArxView::Arx_ZoomViewOfWH(AcGePoint3d(500000, 3000000, 0), 10, 100);
    // Read back instead of assumed, since the scale is screen height over view height. The rows
    // below step by this distance to land on known pixels.
    const double vs = realVar(L"VIEWSIZE");
    struct Row {
      AcGePoint3d pt;
      long x, y;
    };
    // At 1280 x 720 the centre is (640, 360). One view height up gives y 360 - 720 = -360, half a
    // height down gives 720, and one height to the right gives x 640 + 720 = 1360. Points outside
    // the screen are not clipped to it.
    const Row rows[] = {
        {AcGePoint3d(500000, 3000000, 0), static_cast<long>(s.sw / 2), static_cast<long>(s.sh / 2)},
        {AcGePoint3d(500000, 3000000 + vs, 0), static_cast<long>(s.sw / 2),
         static_cast<long>(s.sh / 2 - s.sh)},
        {AcGePoint3d(500000, 3000000 - vs / 2, 0), static_cast<long>(s.sw / 2), static_cast<long>(s.sh)},
        {AcGePoint3d(500000 + vs, 3000000, 0), static_cast<long>(s.sw / 2 + s.sh),
         static_cast<long>(s.sh / 2)},
    };
    for (const Row& r : rows) {
      CPoint px;
      ArxView::Arx_AcGePtToScreen(r.pt, px);
      EXPECT_EQ(px.x, r.x) << r.pt.x;
      EXPECT_EQ(px.y, r.y) << r.pt.y;
    }
  }
  // Beyond any pixel: held within the range.
  CPoint px;
  // Pixel y grows downwards, so the hugely negative y also ends at the upper limit. Converting
  // such a double to long without a bound is undefined in C++.
  ArxView::Arx_AcGePtToScreen(AcGePoint3d(1e300, -1e300, 0), px);
  EXPECT_EQ(px.x, LONG_MAX);
  EXPECT_EQ(px.y, LONG_MAX);
}

}  // namespace
