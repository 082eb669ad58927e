// Polyline segments: building, measuring, trimming and intersecting them.
#include <cmath>

#include "geometry/ArxPolyline.h"
#include "geometry/ArxPolyline_internal.h"

using namespace varnox_polyline;

// Turns vertex pairs with bulges into flat 2D line and arc curves, and measures, moves and
// intersects those curves. An old-style polyline is walked vertex by vertex into an array of such
// curves; a lightweight one is converted to the old style first. Arx_intersectSeg picks the
// routine for the two kinds of curve it gets. Curves made here are allocated with new and belong
// to the caller, including those placed in arrays.
AcGeCurve2d* ArxPolyline::Arx_CreateSeg(AcGePoint3d start, AcGePoint3d end, double bulge) {
  if (std::fabs(bulge) < 1e-6) return new AcGeLineSeg2d(xy(start), xy(end));
  // The host's arc from its ends and sagitta; for ends at equal z this is
  // exactly the arc of that bulge.
  double chord = start.distanceTo(end);
  // Sagitta is chord times bulge over two: a chord of 10 with bulge 1 gives 5, a half circle. The
  // sign of the bulge carries the turning direction.
  return new AcGeCircArc2d(xy(start), xy(end), chord * bulge * 0.5, true);
}

double ArxPolyline::Arx_getBulge(const AcGeCurve2d* seg) {
  const AcGeCircArc2d* arc = asArc(seg);
  if (arc == nullptr) return 0.0;
  // Bulge is the tangent of a quarter of the swept angle, so a half circle gives tan(pi/4) = 1.
  // The sign is added afterwards from the direction.
  double b = std::tan((arc->endAng() - arc->startAng()) * 0.25);
  return arc->isClockWise() ? -b : b;
}

// For a curve that is neither line nor arc, or null, start and end keep the values they came with.
void ArxPolyline::Arx_getSegVertex(const AcGeCurve2d* seg, AcGePoint3d& start, AcGePoint3d& end) {
  if (const AcGeLineSeg2d* line = asLine(seg)) {
    start = at0(line->startPoint());
    end = at0(line->endPoint());
  } else if (const AcGeCircArc2d* arc = asArc(seg)) {
    start = at0(arc->startPoint());
    end = at0(arc->endPoint());
  }
}

void ArxPolyline::Arx_dragSeg(AcGeCurve2d* seg, const AcGePoint3d* newStart, const AcGePoint3d* newEnd) {
  AcGePoint3d s, e;
  Arx_getSegVertex(seg, s, e);
  if (newStart != nullptr) s = *newStart;
  if (newEnd != nullptr) e = *newEnd;
  if (asLine(seg) != nullptr) {
    static_cast<AcGeLineSeg2d*>(seg)->set(xy(s), xy(e));
    return;
  }
  if (asArc(seg) == nullptr) return;
  auto* arc = static_cast<AcGeCircArc2d*>(seg);
  // Taken before the arc is set anew, since the new sweep is measured around the old centre.
  AcGePoint2d c = arc->center();
  double as = angleXY(c, xy(s)), ae = angleXY(c, xy(e));
  bool cw = arc->isClockWise();
  double theta = cw ? as - ae : ae - as;
  // Brings the sweep back to a positive turn: a counter-clockwise arc from angle 4.71 to 0 gives
  // -4.71, which becomes about 1.57, a quarter circle.
  if (theta < 0) theta += 6.2831852;
  double b = std::tan(theta * 0.25);
  if (cw) b = -b;
  arc->set(xy(s), xy(e), xy(s).distanceTo(xy(e)) * b * 0.5, true);
}

int ArxPolyline::Arx_isSameDirection(const AcGeCurve2d* seg, AcGePoint3d start, AcGePoint3d end,
                                     double bulge) {
  if (std::fabs(bulge) < 1e-6) {
    const AcGeLineSeg2d* line = asLine(seg);
    if (line == nullptr) return 0;
    AcGeLineSeg2d ref(xy(start), xy(end));
    // Directions are unit vectors, so length and position do not matter, but a reversed line gives
    // 0.
    return ref.direction() == line->direction() ? 1 : 0;
  }
  const AcGeCircArc2d* arc = asArc(seg);
  if (arc == nullptr) return 0;
  AcGeCircArc2d ref(xy(start), xy(end), start.distanceTo(end) * bulge * 0.5, true);
  // For arcs only the turning sense is compared; centre, radius and ends play no part.
  return ref.isClockWise() == arc->isClockWise() ? 1 : 0;
}

int ArxPolyline::Arx_lineIntersectLine(const AcGeLineSeg2d* first, const AcGeLineSeg2d* second,
                                       AcGePoint3d& pt) {
  if (first == nullptr || second == nullptr) return 0;
  // Unbounded lines through the segments, so the meeting point may lie beyond their ends. Parallel
  // lines give 0 and leave pt alone.
  AcGeLine2d a(first->startPoint(), first->endPoint()), b(second->startPoint(), second->endPoint());
  AcGePoint2d p;
  if (!a.intersectWith(b, p)) return 0;
  pt = at0(p);
  return 1;
}

int ArxPolyline::Arx_arcIntersectLine(const AcGeCircArc2d* arc, bool atArcStart, const AcGeLineSeg2d* line,
                                      AcGePoint3d& pt) {
  if (arc == nullptr || line == nullptr) return 0;
  AcGeCircArc2d circle(arc->center(), arc->radius());
  AcGeLine2d support(line->startPoint(), line->endPoint());
  int n = 0;
  AcGePoint2d p1, p2;
  if (!circle.intersectWith(support, n, p1, p2) || n == 0) return 0;
  AcGePoint2d chosen = p1;
  // Two hits: take the one nearer the arc end being joined. For radius 5 about the origin and the
  // line y = 0, an arc end at (4, 3) is about 3.2 from (5, 0) and 9.5 from (-5, 0), so (5, 0) is
  // chosen.
  if (n == 2) {
    AcGePoint2d s = arc->startPoint(), e = arc->endPoint();
    AcGePoint2d ref = atArcStart ? s : e;
    // A full circle has no ends of its own: measure from the line's.
    if (s == e) ref = atArcStart ? line->startPoint() : line->endPoint();
    if (p2.distanceTo(ref) < p1.distanceTo(ref)) chosen = p2;
  }
  pt = at0(chosen);
  return 1;
}

bool ArxPolyline::Arx_arcIntersectArc(const AcGeCircArc2d* first, const AcGeCircArc2d* second,
                                      AcGePoint3d& pt) {
  if (first == nullptr || second == nullptr) return false;
  AcGeCircArc2d a(first->center(), first->radius()), b(second->center(), second->radius());
  int n = 0;
  AcGePoint2d p1, p2;
  if (!a.intersectWith(b, n, p1, p2) || n == 0) return false;
  AcGePoint2d chosen = p1;
  if (n == 2) {
    // The joint is expected at the end of first, so swapping the arguments can select the other
    // hit.
    AcGePoint2d ref = first->endPoint();
    if (p2.distanceTo(ref) < p1.distanceTo(ref)) chosen = p2;
  }
  pt = at0(chosen);
  return true;
}

int ArxPolyline::Arx_intersectSeg(const AcGeCurve2d* first, const AcGeCurve2d* second, AcGePoint3d& pt) {
  const AcGeCircArc2d *a1 = asArc(first), *a2 = asArc(second);
  const AcGeLineSeg2d *l1 = asLine(first), *l2 = asLine(second);
  if (a1 && a2) return Arx_arcIntersectArc(a1, a2, pt) ? 1 : 0;
  if (a1 && l2) return Arx_arcIntersectLine(a1, false, l2, pt);
  // The arc comes second here, so its start is the end at the joint; in the case above it comes
  // first and its end is used.
  if (l1 && a2) return Arx_arcIntersectLine(a2, true, l1, pt);
  if (l1 && l2) return Arx_lineIntersectLine(l1, l2, pt);
  return 0;
}

// The result is an element of segs, not a copy, so it must not be deleted apart from the array.
// Null when there is nothing to choose from.
AcGeCurve2d* ArxPolyline::Arx_findNearSeg(AcGePoint3d pt, const AcArray<AcGeCurve2d*>& segs) {
  AcGeCurve2d* best = nullptr;
  double bestDist = 0.0;
  for (int i = 0; i < segs.length(); ++i) {
    if (segs[i] == nullptr) continue;
    double d = segs[i]->distanceTo(xy(pt));
    if (best == nullptr || d < bestDist) {
      best = segs[i];
      bestDist = d;
    }
  }
  return best;
}

// Unlike the overload above, the result is a new curve that the caller must delete. The losing
// candidates are freed along the way.
AcGeCurve2d* ArxPolyline::Arx_findNearSeg(AcGePoint3d pt, const AcGePoint3dArray& pts,
                                          const AcGeDoubleArray& bulges) {
  AcGeCurve2d* best = nullptr;
  double bestDist = 0.0;
  for (int i = 0; i + 1 < pts.length(); ++i) {
    AcGeCurve2d* seg = Arx_CreateSeg(pts[i], pts[i + 1], bulgeOr0(bulges, i));
    double d = seg->distanceTo(xy(pt));
    if (best == nullptr || d < bestDist) {
      delete best;
      best = seg;
      bestDist = d;
    } else {
      delete seg;
    }
  }
  return best;
}

namespace {

// The vertex the iterator stands on, opened for read (or, for a polyline in
// no database, the object itself); null when it does not open.
AcDb2dVertex* openVertex(const AcDbObjectIterator* it) {
  AcDbObjectId vid = it->objectId();
  if (vid.isNull()) return AcDb2dVertex::cast(it->entity());
  AcDb2dVertex* v = nullptr;
  return acdbOpenObject(v, vid, AcDb::kForRead) == Acad::eOk ? v : nullptr;
}

void closeVertex(AcDb2dVertex* v) {
  if (v != nullptr && !v->objectId().isNull()) v->close();
}

}  // namespace

int ArxPolyline::Arx_change2dPlineToSegs(AcDb2dPolyline* pline, AcArray<AcGeCurve2d*>& segs) {
  // Drops the pointers only; curves already in the array are not deleted.
  segs.setLogicalLength(0);
  if (pline == nullptr) return 0;
  AcDbObjectIterator* it = pline->vertexIterator();
  AcDb2dVertex* prev = nullptr;
  AcGePoint3d firstPos, lastPos;
  double lastBulge = 0.0;
  int count = 0, result = 1;
  for (it->start(); !it->done(); it->step()) {
    AcDb2dVertex* cur = openVertex(it);
    if (cur == nullptr) {
      result = 0;
      break;
    }
    // A segment takes the bulge of its starting vertex, so prev must stay open until cur has been
    // read.
    if (prev != nullptr) segs.append(Arx_CreateSeg(prev->position(), cur->position(), prev->bulge()));
    closeVertex(prev);
    if (count++ == 0) firstPos = cur->position();
    lastPos = cur->position();
    lastBulge = cur->bulge();
    prev = cur;
  }
  // Closes the last vertex after a full walk, or the one before a vertex that failed to open.
  closeVertex(prev);
  delete it;
  if (result == 1 && pline->isClosed() && count >= 2)
    segs.append(Arx_CreateSeg(lastPos, firstPos, lastBulge));
  return result;
}

int ArxPolyline::Arx_change2dPlineToSegs(AcDbObjectId id, AcArray<AcGeCurve2d*>& segs) {
  AcDbEntity* ent = nullptr;
  // Opened for write because a lightweight polyline is replaced in the drawing by its old-style
  // form, and stays so after the call.
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForWrite) != Acad::eOk) return 0;
  if (AcDbPolyline* light = AcDbPolyline::cast(ent)) {
    AcDb2dPolyline* old = nullptr;
    if (light->convertTo(old, true) != Acad::eOk || old == nullptr) {
      light->close();
      return 0;
    }
    // The old-style polyline now holds the identifier; the lightweight one
    // is in no database and ours to delete.
    int r = Arx_change2dPlineToSegs(old, segs);
    old->close();
    delete light;
    return r;
  }
  if (AcDb2dPolyline* old = AcDb2dPolyline::cast(ent)) {
    int r = Arx_change2dPlineToSegs(old, segs);
    old->close();
    return r;
  }
  ent->close();
  return 0;
}
