// Offsetting a polyline path: move every segment sideways, trim or extend
// neighbours to meet, drop what collapsed.
#include <cmath>

#include "geometry/ArxPolyline.h"
#include "geometry/ArxPolyline_internal.h"

using namespace varnox_polyline;

namespace {

// The nearest non-null entry from index stepping by step (-1 or +1), or -1.
int nearestLive(const AcArray<AcGeCurve2d*>& segs, int index, int step) {
  for (int j = index + step; j >= 0 && j < segs.length(); j += step)
    if (segs[j] != nullptr) return j;
  return -1;
}

// Arx_getNewSegPoint on the caller's list, with the neighbour before index
// already known (prev; -1 for none), so that the offset's walk stays linear.
int newSegPoint(const AcArray<AcGeCurve2d*>& segs, int index, int prev, AcGePoint3d& newStart,
                AcGePoint3d& newEnd) {
  const AcGeCurve2d* cur = segs[index];
  if (cur == nullptr) return 0;
  AcGePoint3d ownStart, ownEnd;
  ArxPolyline::Arx_getSegVertex(cur, ownStart, ownEnd);
  int next = nearestLive(segs, index, +1);
  if (prev < 0 || ArxPolyline::Arx_intersectSeg(segs[prev], cur, newStart) == 0) newStart = ownStart;
  if (next < 0 || ArxPolyline::Arx_intersectSeg(cur, segs[next], newEnd) == 0) newEnd = ownEnd;
  return 1;
}

// Whether a trimmed segment now runs backwards (or shrank to a point). For
// a line this asks the sign of the direction against its source's rather
// than the host's vector equality: both lie on one support, and far from
// the origin rounding alone moves a unit direction by more than the default
// vector tolerance.
bool turnedRound(const AcGeCurve2d* seg, const AcGePoint3d& start, const AcGePoint3d& end, double bulge) {
  if (std::fabs(bulge) < 1e-6) {
    const AcGeLineSeg2d* line = asLine(seg);
    if (line == nullptr) return true;
    AcGeVector2d v = line->vector(), src = xy(end) - xy(start);
    return !(v.length() > 0.0) || v.dotProduct(src) <= 0.0;
  }
  return ArxPolyline::Arx_isSameDirection(seg, start, end, bulge) == 0;
}

void deleteAll(AcArray<AcGeCurve2d*>& segs) {
  for (int i = 0; i < segs.length(); ++i) {
    delete segs[i];
    segs[i] = nullptr;
  }
}

}  // namespace

int ArxPolyline::Arx_getOffsetDir(AcGePoint3d pick, const AcGeLineSeg2d* line) {
  if (line == nullptr) return 0;
  double a0 = angleXY(line->startPoint(), line->endPoint());
  double a1 = angleXY(line->startPoint(), xy(pick));
  double d = a1 - a0;
  if (d < 0) d += 6.2831852;
  if (d > 0 && d < 3.1415926) return 1;
  if (d > 3.1415926 && d < 6.2831852) return -1;
  return 0;
}

int ArxPolyline::Arx_getOffsetDir(AcGePoint3d pick, const AcGeCircArc2d* arc) {
  if (arc == nullptr) return 0;
  AcGePoint2d c = arc->center(), p = xy(pick);
  double r = arc->radius(), q = c.distanceTo(p);
  if (q < r) return -1;
  if (q == r) return 0;
  AcGePoint2d s = arc->startPoint(), e = arc->endPoint();
  if (s == e) return 1;
  double as = angleXY(c, s), ae = angleXY(c, e), ap = angleXY(c, p);
  // The arc's sector in counter-clockwise terms, [lo, hi).
  double lo = arc->isClockWise() ? ae : as, hi = arc->isClockWise() ? as : ae;
  if (hi < lo) hi += 6.2831852;
  if (ap < lo) ap += 6.2831852;
  return ap < hi ? 1 : -1;
}

int ArxPolyline::Arx_getOffsetDir(AcGePoint3d pick, AcGePoint3dArray pts, AcGeDoubleArray bulges) {
  AcGeCurve2d* seg = Arx_findNearSeg(pick, pts, bulges);
  if (seg == nullptr) return 0;
  int side = 0;
  if (const AcGeLineSeg2d* line = asLine(seg)) {
    side = Arx_getOffsetDir(pick, line);
  } else if (const AcGeCircArc2d* arc = asArc(seg)) {
    // Outside and inside of a counter-clockwise arc are right and left.
    side = Arx_getOffsetDir(pick, arc);
    if (Arx_getBulge(seg) > 0) side = -side;
  }
  delete seg;
  return side;
}

AcGeCurve2d* ArxPolyline::Arx_offsetSeg(AcGePoint3d start, AcGePoint3d end, double bulge, int side,
                                        double dist) {
  if (std::fabs(bulge) < 1e-6) {
    AcGeVector2d u = (xy(end) - xy(start)).normal();
    // The left normal: u turned by the quarter-turn constant.
    double c = std::cos(1.5707963), s = std::sin(1.5707963);
    AcGeVector2d n(u.x * c - u.y * s, u.x * s + u.y * c);
    AcGePoint2d a = xy(start) + n * (side * dist);
    return new AcGeLineSeg2d(a, a + u * start.distanceTo(end));
  }
  auto* arc = static_cast<AcGeCircArc2d*>(Arx_CreateSeg(start, end, bulge));
  if (bulge > 0) side = -side;
  double r = arc->radius() + side * dist;
  if (r < 0) {
    delete arc;
    return nullptr;
  }
  arc->setRadius(r);
  return arc;
}

int ArxPolyline::Arx_getNewSegPoint(AcArray<AcGeCurve2d*> segs, int index, AcGePoint3d& newStart,
                                    AcGePoint3d& newEnd) {
  if (index < 0 || index >= segs.length()) return 0;
  return newSegPoint(segs, index, nearestLive(segs, index, -1), newStart, newEnd);
}

int ArxPolyline::Arx_doLastPoint(AcArray<AcGeCurve2d*> segs, double dist, AcGePoint3d lastVertex,
                                 AcGePoint3d& pt) {
  int last = nearestLive(segs, segs.length(), -1);
  if (last < 0) return 0;
  AcGeCircArc2d circle(xy(lastVertex), dist);
  if (Arx_intersectSeg(&circle, segs[last], pt) == 1) return 1;
  AcGePoint3d s;
  Arx_getSegVertex(segs[last], s, pt);
  return 1;
}

int ArxPolyline::Arx_offsetPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pick, double dist,
                                 AcGePoint3dArray& outPts, AcGeDoubleArray& outBulges) {
  outPts.setLogicalLength(0);
  outBulges.setLogicalLength(0);
  int side = Arx_getOffsetDir(pick, pts, bulges);
  if (side == 0) return 0;
  const int n = pts.length();
  AcArray<AcGeCurve2d*> segs;
  segs.setLogicalLength(n - 1);
  for (int i = 0; i + 1 < n; ++i)
    segs[i] = Arx_offsetSeg(pts[i], pts[i + 1], bulgeOr0(bulges, i), side, dist);

  // Entries before i are final when i is reached, so the live neighbour
  // before i is the last survivor.
  int lastLive = -1;
  for (int i = 0; i + 1 < n; ++i) {
    AcGePoint3d p1, p2;
    if (newSegPoint(segs, i, lastLive, p1, p2) == 0) continue;
    Arx_dragSeg(segs[i], &p1, nullptr);
    Arx_dragSeg(segs[i], nullptr, &p2);
    if (turnedRound(segs[i], pts[i], pts[i + 1], bulgeOr0(bulges, i))) {
      // Trimmed past itself: the segment collapsed.
      delete segs[i];
      segs[i] = nullptr;
      continue;
    }
    if (outPts.isEmpty()) outPts.append(p1);
    outPts.append(p2);
    outBulges.append(Arx_getBulge(segs[i]));
    lastLive = i;
  }
  outBulges.append(0.0);

  AcGePoint3d end;
  int r = 0;
  if (lastLive >= 0) {
    AcArray<AcGeCurve2d*> survivor;
    survivor.append(segs[lastLive]);
    r = Arx_doLastPoint(survivor, dist, pts[n - 1], end);
  }
  if (r == 1 && !outPts.isEmpty()) outPts.last() = end;
  deleteAll(segs);
  return r;
}

int ArxPolyline::Arx_offsetPline(AcDbObjectId id, AcGePoint3d pick, double dist, AcDbObjectId& newId) {
  newId = AcDbObjectId::kNull;
  AcGePoint3dArray pts, outPts;
  AcGeDoubleArray bulges, outBulges;
  if (Arx_TakeAllPLinePtArr(id, pts, bulges) == 0) return 0;
  if (Arx_offsetPline(pts, bulges, pick, dist, outPts, outBulges) == 0) return 0;
  newId = Arx_CreatePolyine(outPts, outBulges);
  return newId.isNull() ? 0 : 1;
}
