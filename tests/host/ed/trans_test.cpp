// acedTrans between world, user and display coordinates; the current view.
#include <cmath>

#include "support/editor_fixture.h"

namespace {

// Checks acedTrans between systems 0 (world), 1 (user) and 2 (display), and the view that
// acedSetCurrentView installs. Results depend on the drawing's UCS and the current view, so a test
// that needs other than the defaults sets them before transforming. trans() wraps a call that must
// succeed, which is why the refusals call acedTrans directly. rotatedSetup() turns both UCS and
// view, so that a mistake in either shows.
class TransTest : public EditorTest {
 protected:
  // The codes travel as integers in two buffers. A nonzero disp makes p a displacement, which is
  // turned but not shifted.
  static AcGePoint3d trans(const AcGePoint3d& p, int from, int to, int disp = 0) {
    resbuf f, t;
    f.restype = t.restype = RTSHORT;
    f.resval.rint = static_cast<short>(from);
    t.resval.rint = static_cast<short>(to);
    ads_point in = {p.x, p.y, p.z}, out;
    EXPECT_EQ(acedTrans(in, &f, &t, disp, out), RTNORM);
    return AcGePoint3d(out[0], out[1], out[2]);
  }
  // A UCS turned 30 degrees about z, moved to (10, -4, 2); a view looking
  // from (1, -1, 1) at (3, 4, 5), twisted by 20 degrees.
  void rotatedSetup() {
    double a = 30 * M_PI / 180;
    // The axes are (cos, sin) and (-sin, cos), so they are unit length and perpendicular, which
    // the length checks below depend on.
    ASSERT_EQ(db->setUcs(AcGePoint3d(10, -4, 2), AcGeVector3d(std::cos(a), std::sin(a), 0),
                         AcGeVector3d(-std::sin(a), std::cos(a), 0)),
              Acad::eOk);
    AcDbViewTableRecord view;
    view.setCenterPoint(AcGePoint2d(1, 2));
    view.setHeight(50);
    view.setWidth(80);
    view.setTarget(AcGePoint3d(3, 4, 5));
    // Its length is the square root of 3, not 1, so the host has to normalise it for displacements
    // to keep their length.
    view.setViewDirection(AcGeVector3d(1, -1, 1));
    view.setViewTwist(20 * M_PI / 180);
    ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  }
};

TEST_F(TransTest, KnownValuesUnderAMovedRotatedUcs) {
  ASSERT_EQ(db->setUcs(AcGePoint3d(10, 0, 0), AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis), Acad::eOk);
  // Taking off the origin leaves (0,5,1). User x is world y, giving 5, user y is negative world x,
  // giving 0, and z stays 1.
  AcGePoint3d u = trans(AcGePoint3d(10, 5, 1), 0, 1);
  EXPECT_TRUE(u.isEqualTo(AcGePoint3d(5, 0, 1))) << u.x << "," << u.y << "," << u.z;
  // One unit along user x is one unit along world y, counted from the origin (10,0,0).
  AcGePoint3d w = trans(AcGePoint3d(1, 0, 0), 1, 0);
  EXPECT_TRUE(w.isEqualTo(AcGePoint3d(10, 1, 0)));
  // A displacement does not take the origin's shift.
  AcGePoint3d d = trans(AcGePoint3d(1, 0, 0), 1, 0, 1);
  EXPECT_TRUE(d.isEqualTo(AcGePoint3d(0, 1, 0)));
  // The default view: plan view of the target at the origin.
  EXPECT_TRUE(trans(AcGePoint3d(3, 4, 0), 0, 2).isEqualTo(AcGePoint3d(3, 4, 0)));
}

TEST_F(TransTest, RoundTripsUnderRotatedUcsAndTwistedView) {
  rotatedSetup();
  const int pairs[][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}};
  const AcGePoint3d pts[] = {{0, 0, 0}, {1, 2, 3}, {-100, 250.5, -7}, {1e4, -1e4, 3e3}};
  for (auto& pr : pairs) {
    for (int disp = 0; disp < 2; ++disp) {
      for (const AcGePoint3d& p : pts) {
        SCOPED_TRACE(testing::Message() << pr[0] << "->" << pr[1] << " disp " << disp << " (" << p.x << ")");
        AcGePoint3d q = trans(p, pr[0], pr[1], disp);
        AcGePoint3d back = trans(q, pr[1], pr[0], disp);
        // The tolerance grows with the distance from the origin, since rounding does too: the last
        // point, about 14457 away, is allowed roughly 1.4e-5.
        EXPECT_LT(back.distanceTo(p), 1e-9 * (1 + AcGePoint3d::kOrigin.distanceTo(p)));
        // Lengths of displacements are kept: the systems are orthonormal.
        if (disp) {
          // Checked for displacements only; a point's distance from the origin changes when the
          // origin moves.
          double len = (p - AcGePoint3d::kOrigin).length();
          EXPECT_NEAR((q - AcGePoint3d::kOrigin).length(), len, 1e-9 * (1 + len));
        }
      }
    }
  }
  // The target is the display origin; the view direction is display z.
  EXPECT_LT(trans(AcGePoint3d(3, 4, 5), 0, 2).distanceTo(AcGePoint3d::kOrigin), 1e-12);
  // Sent as a displacement, the view direction must lie wholly on display z and keep its length,
  // the square root of 3. The twist turns about that axis and cannot affect it.
  AcGePoint3d z = trans(AcGePoint3d(1, -1, 1), 0, 2, 1);
  EXPECT_NEAR(z.x, 0, 1e-12);
  EXPECT_NEAR(z.y, 0, 1e-12);
  EXPECT_NEAR(z.z, std::sqrt(3.0), 1e-12);
}

TEST_F(TransTest, TwistTurnsTheDisplayCounterClockwise) {
  AcDbViewTableRecord view;
  view.setHeight(10);
  view.setViewTwist(M_PI / 2);
  ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  // A quarter turn moves world x onto display y, which fixes the sign of the twist; the round
  // trips would pass with either sign.
  EXPECT_TRUE(trans(AcGePoint3d(1, 0, 0), 0, 2).isEqualTo(AcGePoint3d(0, 1, 0)));
  resbuf rb;
  ASSERT_EQ(acedGetVar(L"VIEWTWIST", &rb), RTNORM);
  EXPECT_DOUBLE_EQ(rb.resval.rreal, M_PI / 2);
}

TEST_F(TransTest, SetCurrentViewUpdatesTheViewVariables) {
  // Leaves a height of 50 and a twist of 20 degrees behind, so the new view must replace them; the
  // 0 expected for VIEWTWIST comes from a record that never sets it.
  rotatedSetup();
  AcDbViewTableRecord view;
  view.setCenterPoint(AcGePoint2d(7, 8));
  view.setHeight(40);
  view.setWidth(100);
  view.setTarget(AcGePoint3d(1, 1, 0));
  view.setViewDirection(AcGeVector3d(0, 0, 2));
  view.setLensLength(35);
  view.setFrontClipDistance(3);
  view.setBackClipDistance(-4);
  view.setFrontClipEnabled(true);
  view.setBackClipEnabled(true);
  view.setFrontClipAtEye(false);
  view.setPerspectiveEnabled(true);
  ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  resbuf rb;
  struct Real {
    const wchar_t* name;
    double value;
  };
  for (const Real& r : {Real{L"VIEWSIZE", 40}, Real{L"LENSLENGTH", 35}, Real{L"FRONTZ", 3},
                        Real{L"BACKZ", -4}, Real{L"VIEWTWIST", 0}}) {
    SCOPED_TRACE(std::string(r.name, r.name + wcslen(r.name)));
    ASSERT_EQ(acedGetVar(r.name, &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, r.value);
  }
  // Perspective is 1, front clipping 2, back clipping 4, and a front plane not at the eye 16,
  // which makes 23.
  EXPECT_EQ(getShort(L"VIEWMODE"), 1 + 2 + 4 + 16);
  // TARGET, VIEWCTR and VIEWDIR are user coordinates.
  ASSERT_EQ(acedGetVar(L"TARGET", &rb), RTNORM);
  AcGePoint3d t(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  EXPECT_LT(t.distanceTo(trans(AcGePoint3d(1, 1, 0), 0, 1)), 1e-9);
  ASSERT_EQ(acedGetVar(L"VIEWCTR", &rb), RTNORM);
  AcGePoint3d c(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  // VIEWCTR is read in user coordinates, so going from user to display must give back the centre
  // (7,8) set on the view.
  AcGePoint3d cd = trans(c, 1, 2);
  EXPECT_NEAR(cd.x, 7, 1e-9);
  EXPECT_NEAR(cd.y, 8, 1e-9);
  ASSERT_EQ(acedGetVar(L"VIEWDIR", &rb), RTNORM);
  // The UCS is turned about z only, so the direction (0,0,2) keeps its z, and its length is not
  // reduced to 1.
  EXPECT_NEAR(rb.resval.rpoint[2], 2, 1e-12);
  EXPECT_EQ(acedSetCurrentView(nullptr, nullptr), Acad::eInvalidInput);
  AcDbViewTableRecord flat;
  // A view without height is refused just like a null one.
  flat.setHeight(0);
  EXPECT_EQ(acedSetCurrentView(&flat, nullptr), Acad::eInvalidInput);
}

TEST_F(TransTest, RefusesUnknownSystems) {
  resbuf f, t;
  f.restype = t.restype = RTSHORT;
  f.resval.rint = 0;
  t.resval.rint = 7;
  ads_point p = {1, 2, 3}, out;
  EXPECT_EQ(acedTrans(p, &f, &t, 0, out), RTERROR);
  // A buffer that is neither an integer code nor a direction is refused too.
  t.restype = RTSTR;
  EXPECT_EQ(acedTrans(p, &f, &t, 0, out), RTERROR);
  // The result may be the input array.
  t.restype = RT3DPOINT;
  // A point buffer names a system by its z direction. (0,0,1) is that of the world, so the point
  // must come back unchanged.
  t.resval.rpoint[0] = t.resval.rpoint[1] = 0;
  t.resval.rpoint[2] = 1;
  EXPECT_EQ(acedTrans(p, &f, &t, 0, p), RTNORM);
  EXPECT_DOUBLE_EQ(p[0], 1);
  EXPECT_DOUBLE_EQ(p[2], 3);
}

}  // namespace
