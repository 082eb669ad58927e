// Polylines: which segment holds a point, extents and length.
#include <cmath>
#include <memory>

#include "frame/scoped_open_internal.h"
#include "geometry/ArxCalculate.h"
#include "geometry/ArxPolyline.h"
#include "geometry/ArxPolyline_internal.h"

using namespace varnox_polyline;
using varnox::detail::ScopedOpen;

// Tests whether a point lies on a polyline's segments, and reads a polyline's extents and length.
// The overloads that take an object identifier first fetch the vertices, then hand them to code
// that works on arrays, where JudgeOnPLineSeg tests the segments in order until one holds the
// point. The Tazu_ methods only forward. Results are 1 or 0, and the answer itself comes back
// through reference arguments.
int ArxPolyline::JudgeOnPLineSeg(AcGePoint3d pt, AcGePoint3d start, AcGePoint3d end, double bulge) {
  if (std::fabs(bulge) < 1e-5) {
    double d1 = start.distanceTo(pt), d2 = pt.distanceTo(end), d = start.distanceTo(end);
    // A point between the ends adds nothing to the direct distance. With ends 10 apart, a point
    // 0.001 off the middle adds about 2e-7 and counts as on the line; one 0.01 off adds about 2e-5
    // and does not.
    return std::fabs(d - d2 - d1) < 1e-5 ? 1 : 0;
  }
  // The arc as a two-vertex polyline in no database, asked for its nearest
  // point without extension.
  std::unique_ptr<AcDbPolyline> pl(new AcDbPolyline(2));
  pl->addVertexAt(0, xy(start), bulge, 0.0, 0.0);
  pl->addVertexAt(1, xy(end), 0.0, 0.0, 0.0);
  AcGePoint3d nearest;
  if (pl->getClosestPointTo(pt, nearest, false) != Acad::eOk) return 0;
  return pt.distanceTo(nearest) < 0.001 ? 1 : 0;
}

int ArxPolyline::Tazu_JudgeOnPLineSeg(AcGePoint3d pt, AcGePoint3d start, AcGePoint3d end, double bulge) {
  return JudgeOnPLineSeg(pt, start, end, bulge);
}

// Inside segment i, index becomes i + 1; at a vertex it is the vertex number negated, so the joint
// of segments 0 and 1 gives -1 and the start of segment 0 gives 0. A miss leaves index unchanged.
int ArxPolyline::Arx_JudgeptOn2dPline(AcArray<AcGeCurve2d*>& segs, AcGePoint2d pt, int& index) {
  for (int i = 0; i < segs.length(); ++i) {
    const AcGeCurve2d* seg = segs[i];
    if (seg == nullptr || !seg->isOn(pt)) continue;
    AcGePoint2d s, e;
    if (seg->hasStartPoint(s) && s == pt)
      index = -i;
    else if (seg->hasEndPoint(e) && e == pt)
      index = -(i + 1);
    else
      index = i + 1;
    return 1;
  }
  return 0;
}

int ArxPolyline::Arx_JudgeptOn2dPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pt,
                                      int& index) {
  index = 0;
  int n = pts.length();
  if (n == 0) return 0;
  // Stays n - 1 when none of the segments between successive points holds pt; the first that does
  // wins.
  index = n - 1;
  for (int i = 0; i + 1 < n; ++i) {
    if (JudgeOnPLineSeg(pt, pts[i], pts[i + 1], bulgeOr0(bulges, i)) == 1) {
      index = i;
      break;
    }
  }
  return 1;
}

int ArxPolyline::Tazu_JudgeptOn2dPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pt,
                                       int& index) {
  return Arx_JudgeptOn2dPline(pts, bulges, pt, index);
}

int ArxPolyline::Arx_JudgeptOn2dPline(AcDbObjectId id, AcGePoint3d pt, int& index) {
  index = 0;
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  if (Arx_TakeAllPLinePtArr(id, pts, bulges) == 0) return 0;
  return Arx_JudgeptOn2dPline(pts, bulges, pt, index);
}

int ArxPolyline::Tazu_JudgeptOn2dPline(AcDbObjectId id, AcGePoint3d pt, int& index) {
  return Arx_JudgeptOn2dPline(id, pt, index);
}

int ArxPolyline::Arx_getPLinePointOfLBRT(AcDbObjectId id, AcGePoint3d& leftBottom, AcGePoint3d& rightTop) {
  AcGePoint3dArray pts;
  if (Arx_TakeAllPLinePtArr(id, pts) == 0 || pts.isEmpty()) return 0;
  return ArxCalculate::Arx_getPLinePointOfLBRT(pts, leftBottom, rightTop);
}

int ArxPolyline::Arx_getPLineDist(AcDbObjectId id, double& length) {
  length = 0.0;
  ScopedOpen<AcDbCurve> curve(id, AcDb::kForRead);
  if (!curve) return 0;
  double endParam = 0.0;
  curve->getEndParam(endParam);
  // The distance at the end parameter is the length of the whole curve.
  return curve->getDistAtParam(endParam, length) == Acad::eOk ? 1 : 0;
}
