// Polylines: division points at a fixed spacing along a path.
#include <cmath>
#include <functional>
#include <memory>

#include "geometry/ArxPolyline.h"
#include "geometry/ArxPolyline_internal.h"

using namespace varnox_polyline;

namespace {

// Places the points of one segment of length len at distances partLen -
// carry, then partLen further each, up to and including len; pointAt maps
// a distance from the segment's measuring start to the point. Updates
// carry as the header states.
void divide(double len, double partLen, double& carry, AcGePoint3dArray& out,
            const std::function<AcGePoint2d(double)>& pointAt) {
  out.setLogicalLength(0);
  if (!(partLen > 0.0)) return;
  double acc = 0.0, step = partLen - carry;
  bool placed = false;
  while (acc + step <= len) {
    double next = acc + step;
    // A partLen too small to move acc any further would never end the loop.
    if (placed && !(next > acc)) break;
    acc = next;
    carry = 0.0;
    placed = true;
    out.append(at0(pointAt(acc)));
    step = partLen;
  }
  carry = placed ? len - acc : carry + len;
}

// Length of the arc, r * included angle with the constant full turn.
double arcLength(const AcGeCircArc2d& arc) {
  double t = arc.endAng() - arc.startAng();
  if (t < 0.0) t += 6.2831852;
  return arc.radius() * t;
}

// from turned about the arc's centre by arc length acc, in the direction
// sense (+1 counter-clockwise, -1 clockwise).
AcGePoint2d turnedBy(const AcGeCircArc2d& arc, const AcGePoint2d& from, double acc, double sense) {
  double r = arc.radius();
  double ang = r > 0.0 ? sense * acc / r : 0.0;
  AcGePoint2d p = from;
  return p.rotateBy(ang, arc.center());
}

void lineFrom(const AcGeLineSeg2d& seg, const AcGePoint2d& s, const AcGePoint2d& e, double partLen,
              double& carry, AcGePoint3dArray& out) {
  double a = angleXY(s, e);
  divide(s.distanceTo(e), partLen, carry, out, [&](double acc) {
    return seg.closestPointTo(AcGePoint2d(s.x + acc * std::cos(a), s.y + acc * std::sin(a)));
  });
}

// Walks the open path's segments forwards or backwards, passing the carry
// on; the temporary polyline only serves to build the segments.
int dividePath(const AcGePoint3dArray& pts, const AcGeDoubleArray& bulges, double partLen, bool fromEnd,
               AcGePoint3dArray& out) {
  out.setLogicalLength(0);
  int n = pts.length();
  if (n < 2 || !(partLen > 0.0)) return 1;
  std::unique_ptr<AcDbPolyline> pl(new AcDbPolyline(static_cast<unsigned int>(n)));
  for (int i = 0; i < n; ++i)
    pl->addVertexAt(static_cast<unsigned int>(i), xy(pts[i]), bulgeOr0(bulges, i), 0.0, 0.0);
  double carry = 0.0;
  AcGePoint3dArray part;
  for (int k = 0; k < n - 1; ++k) {
    int i = fromEnd ? n - 2 - k : k;
    auto index = static_cast<unsigned int>(i);
    AcGeCircArc2d arc;
    if (std::fabs(bulgeOr0(bulges, i)) >= 1e-10 && pl->getArcSegAt(index, arc) == Acad::eOk) {
      if (fromEnd)
        ArxPolyline::Arx_getPartPtArcSegFromEnd(arc, partLen, carry, part);
      else
        ArxPolyline::Arx_getPartPtArcSeg(arc, partLen, carry, part);
    } else {
      // A bulge the host refuses as an arc (too small, or on coinciding
      // ends) is the straight segment between the vertices.
      const AcGeLineSeg2d seg(xy(pts[i]), xy(pts[i + 1]));
      if (fromEnd)
        ArxPolyline::Arx_getPartPtLineSegFromEnd(seg, partLen, carry, part);
      else
        ArxPolyline::Arx_getPartPtLineSeg(seg, partLen, carry, part);
    }
    out.append(part);
  }
  return 1;
}

}  // namespace

void ArxPolyline::Arx_getPartPtLineSeg(AcGeLineSeg2d seg, double partLen, double& carry,
                                       AcGePoint3dArray& out) {
  lineFrom(seg, seg.startPoint(), seg.endPoint(), partLen, carry, out);
}

void ArxPolyline::Arx_getPartPtLineSegFromEnd(AcGeLineSeg2d seg, double partLen, double& carry,
                                              AcGePoint3dArray& out) {
  lineFrom(seg, seg.endPoint(), seg.startPoint(), partLen, carry, out);
}

void ArxPolyline::Arx_getPartPtArcSeg(AcGeCircArc2d seg, double partLen, double& carry,
                                      AcGePoint3dArray& out) {
  AcGePoint2d from = seg.startPoint();
  double sense = seg.isClockWise() ? -1.0 : 1.0;
  divide(arcLength(seg), partLen, carry, out, [&](double acc) { return turnedBy(seg, from, acc, sense); });
}

void ArxPolyline::Arx_getPartPtArcSegFromEnd(AcGeCircArc2d seg, double partLen, double& carry,
                                             AcGePoint3dArray& out) {
  AcGePoint2d from = seg.endPoint();
  double sense = seg.isClockWise() ? 1.0 : -1.0;
  divide(arcLength(seg), partLen, carry, out, [&](double acc) { return turnedBy(seg, from, acc, sense); });
}

int ArxPolyline::Arx_TakePartPoint(AcGePoint3dArray pts, AcGeDoubleArray bulges, double partLen,
                                   AcGePoint3dArray& out) {
  return dividePath(pts, bulges, partLen, false, out);
}

int ArxPolyline::Arx_TakePartPointFromEnd(AcGePoint3dArray pts, AcGeDoubleArray bulges, double partLen,
                                          AcGePoint3dArray& out) {
  return dividePath(pts, bulges, partLen, true, out);
}
