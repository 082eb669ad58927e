// Helpers shared by the segment and offset units of ArxPolyline.
#pragma once

#include "host.h"

namespace varnox_polyline {

// Direction angle from a to b in the XY plane, counter-clockwise from the x
// axis in [0, 2 pi) (the editor's acutAngle).
inline double angleXY(const AcGePoint2d& a, const AcGePoint2d& b) {
  ads_point p = {a.x, a.y, 0.0}, q = {b.x, b.y, 0.0};
  return acutAngle(p, q);
}

inline AcGePoint3d at0(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
inline AcGePoint2d xy(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

inline const AcGeLineSeg2d* asLine(const AcGeCurve2d* c) {
  return c != nullptr && c->isKindOf(AcGe::kLineSeg2d) ? static_cast<const AcGeLineSeg2d*>(c) : nullptr;
}
inline const AcGeCircArc2d* asArc(const AcGeCurve2d* c) {
  return c != nullptr && c->isKindOf(AcGe::kCircArc2d) ? static_cast<const AcGeCircArc2d*>(c) : nullptr;
}

inline double bulgeOr0(const AcGeDoubleArray& bulges, int i) { return i < bulges.length() ? bulges[i] : 0.0; }

}  // namespace varnox_polyline
