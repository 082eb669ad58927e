// The current view.
#include "records/ArxView.h"

#include <climits>
#include <cmath>

#include "entity/ArxTransClass.h"
#include "frame/scoped_open_internal.h"

// Zooms the current viewport to a window or an entity, copies the current view into a record, and
// maps points to pixels. The state comes from the host's system variables, read through small
// helpers that return a fallback when a variable is missing or of another type. Those points are
// in user coordinates, so they are converted before they enter a view record: centres to display
// coordinates, targets and directions to world coordinates. Zooming to an entity reduces to the
// window zoom.
VARNOX_DEFINE_UTILITY_CLASS(ArxView)

namespace {

// Coordinate system codes of acedTrans.
constexpr short kWorld = 0, kUser = 1, kDisplay = 2;

double realVar(const wchar_t* name, double otherwise = 0.0) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTREAL) return otherwise;
  return rb.resval.rreal;
}

int shortVar(const wchar_t* name, int otherwise = 0) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSHORT) return otherwise;
  return rb.resval.rint;
}

// A 2D point gets z = 0, and a failed read gives the origin. Code that divides by a component has
// to allow for zero.
AcGePoint3d pointVar(const wchar_t* name) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || (rb.restype != RT3DPOINT && rb.restype != RTPOINT))
    return AcGePoint3d::kOrigin;
  return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1],
                     rb.restype == RT3DPOINT ? rb.resval.rpoint[2] : 0.0);
}

// A nonzero disp converts p as a displacement, without the shift between the two origins. When the
// conversion fails, p comes back unchanged.
AcGePoint3d trans(const AcGePoint3d& p, short from, short to, int disp = 0) {
  resbuf f, t;
  f.restype = RTSHORT;
  f.resval.rint = from;
  t.restype = RTSHORT;
  t.resval.rint = to;
  ads_point in = {p.x, p.y, p.z}, out = {p.x, p.y, p.z};
  if (acedTrans(in, &f, &t, disp, out) != RTNORM) return p;
  return AcGePoint3d(out[0], out[1], out[2]);
}

// The perspective and clipping modes of VIEWMODE.
void setModes(AcDbAbstractViewTableRecord& view, int mode) {
  view.setPerspectiveEnabled((mode & 1) != 0);
  view.setFrontClipEnabled((mode & 2) != 0);
  view.setBackClipEnabled((mode & 4) != 0);
  // Bit 16 means the front clip is not at the eye, so the test is inverted. Mode 22 (16 + 4 + 2)
  // turns on both clips with the front one away from the eye.
  view.setFrontClipAtEye((mode & 16) == 0);
}

long toPixel(double v) {
  // Only NaN differs from itself. The limits come before the cast because converting an
  // out-of-range double to long is undefined; values in range are cut toward zero, so 440.9
  // becomes 440.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(v);
}

}  // namespace

void ArxView::Arx_ZoomViewOfWH(AcGePoint3d center, double width, double height) {
  AcGePoint3d lower(center.x - width / 2, center.y - height / 2, 0.0);
  AcGePoint3d upper(center.x + width / 2, center.y + height / 2, 0.0);
  AcGePoint3d c = trans(AcGePoint3d(center.x, center.y, 0.0), kUser, kDisplay);
  lower = trans(lower, kUser, kDisplay);
  upper = trans(upper, kUser, kDisplay);
  AcDbViewTableRecord view;
  view.setCenterPoint(AcGePoint2d(c.x, c.y));
  double h = std::fabs(upper.y - lower.y), w = std::fabs(upper.x - lower.x);
  // A window without height (a horizontal line's extents) is shown by the
  // height its width takes in the viewport.
  AcGePoint3d screen = pointVar(L"SCREENSIZE");
  // On an 800 by 400 screen a window 200 wide and 0 high gets the height 200 * 400 / 800 = 100.
  if (!(h > 0) && w > 0 && screen.x > 0 && screen.y > 0) h = w * screen.y / screen.x;
  view.setHeight(h);
  view.setWidth(w);
  view.setLensLength(realVar(L"LENSLENGTH", 50.0));
  view.setViewTwist(realVar(L"VIEWTWIST"));
  setModes(view, shortVar(L"VIEWMODE"));
  // Paper space is current when TILEMODE is 0 and CVPORT is 1. The fallbacks 1 and 2 make
  // unreadable variables count as model space.
  bool paper = shortVar(L"TILEMODE", 1) == 0 && shortVar(L"CVPORT", 2) == 1;
  view.setIsPaperspaceView(paper);
  view.setFrontClipDistance(paper ? 0.0 : realVar(L"FRONTZ"));
  view.setBackClipDistance(paper ? 0.0 : realVar(L"BACKZ"));
  view.setTarget(trans(pointVar(L"TARGET"), kUser, kWorld));
  // The zoom keeps looking the way the view looks now; the direction is a
  // vector, so it turns into world coordinates without the UCS origin.
  AcGePoint3d dir = trans(pointVar(L"VIEWDIR"), kUser, kWorld, 1);
  AcGeVector3d d = dir - AcGePoint3d::kOrigin;
  // A zero vector, as a failed read yields, has no direction, so the record then keeps the one it
  // was constructed with.
  if (d.length() > 0) view.setViewDirection(d);
  acedSetCurrentView(&view, nullptr);
}

int ArxView::Arx_DispEntToView(AcDbObjectId id, int redrawMode, int factor) {
  if (factor <= 0) factor = 1;
  AcDbExtents ext;
  Acad::ErrorStatus es;
  {
    varnox::detail::ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return 0;
    es = ent->getGeomExtents(ext);
  }
  // Without extents the zoom is skipped, but the entity is still redrawn and the result is 1.
  if (es == Acad::eOk) {
    AcGePoint3d a = ArxTransClass::Arx_WcsToUcsPoint(ext.minPoint());
    AcGePoint3d b = ArxTransClass::Arx_WcsToUcsPoint(ext.maxPoint());
    AcGePoint3d centre((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    // A turned UCS can swap the order of the corners, hence the absolute values. The factor
    // enlarges the window, not the entity: a 10 by 5 box with factor 2 is shown in a 20 by 10
    // window.
    Arx_ZoomViewOfWH(centre, std::fabs(b.x - a.x) * factor, std::fabs(b.y - a.y) * factor);
  }
  ads_name name;
  if (acdbGetAdsName(name, id) == Acad::eOk) acedRedraw(name, redrawMode);
  return 1;
}

// Fills the caller's record without changing the display; properties not set here keep the values
// they came with.
void ArxView::Arx_getCurView(AcDbViewTableRecord& view) {
  setModes(view, shortVar(L"VIEWMODE"));
  view.setBackClipDistance(realVar(L"BACKZ"));
  AcGePoint3d c = trans(pointVar(L"VIEWCTR"), kUser, kDisplay);
  view.setCenterPoint(AcGePoint2d(c.x, c.y));
  view.setFrontClipDistance(realVar(L"FRONTZ"));
  view.setLensLength(realVar(L"LENSLENGTH", 50.0));
  view.setTarget(trans(pointVar(L"TARGET"), kUser, kWorld));
  AcGePoint3d dir = trans(pointVar(L"VIEWDIR"), kUser, kWorld, 1);
  view.setViewDirection(dir - AcGePoint3d::kOrigin);
  view.setHeight(realVar(L"VIEWSIZE", 1.0));
  view.setWidth(1.0);
  view.setViewTwist(realVar(L"VIEWTWIST"));
}

void ArxView::Arx_AcGePtToScreen(AcGePoint3d pt, CPoint& screenPt) {
  AcGePoint3d c = pointVar(L"VIEWCTR");
  AcGePoint3d screen = pointVar(L"SCREENSIZE");
  // Drawing units per pixel. With VIEWSIZE 100 and an 800 by 400 screen it is 0.25, so a point 10
  // right of and 10 above the centre lands at x = 40 + 400 = 440 and y = 200 - 40 = 160. Pixel
  // rows count downward, hence the subtraction for y.
  double units = realVar(L"VIEWSIZE", 1.0) / screen.y;
  screenPt.x = toPixel((pt.x - c.x) / units + screen.x * 0.5);
  screenPt.y = toPixel(screen.y * 0.5 - (pt.y - c.y) / units);
}
