// Arc computations.
#include "geometry/ArxArc.h"

#include <cmath>
#include <limits>
#include <memory>

#include "entity/ArxTransClass.h"
#include "frame/scoped_open_internal.h"
#include "geometry/ArxCalculate.h"
#include "spatial/ArxLine.h"

// Computes the tangent values of a curve given by two ends and a centre, and turns arc entities
// into bulge form. The three curve operations convert their points to the UCS and share
// tangentMeeting, differing only in what they take from the meeting point. The arc operations all
// rest on arcBulge; those given an id open the arc for reading just for the call.
VARNOX_DEFINE_UTILITY_CLASS(ArxArc)

using varnox::detail::ScopedOpen;
using varnox::detail::withOpen;

namespace {

double angleXY(const AcGePoint3d& from, const AcGePoint3d& to) {
  ads_point a = {from.x, from.y, from.z}, b = {to.x, to.y, to.z};
  return acutAngle(a, b);
}

// The meeting point of the end tangents in UCS values, written to p; false
// (p untouched) when the tangents are parallel. a, b, c are UCS values.
bool tangentMeeting(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c, AcGePoint3d& p) {
  // A tangent is used as an endless line, so turning both radii the same way is enough. For A
  // (10,0), B (0,10) and C (0,0) the tangents are x = 10 and y = 10, and P is (10,10).
  double angA = angleXY(a, c) + 1.5707963, angB = angleXY(b, c) + 1.5707963;
  AcGePoint3d qa(a.x + 10.0 * std::cos(angA), a.y + 10.0 * std::sin(angA), 0.0);
  AcGePoint3d qb(b.x + 10.0 * std::cos(angB), b.y + 10.0 * std::sin(angB), 0.0);
  // Parallel (a half circle) or one line (a = b): decided here rather than
  // by how the host's intersection treats nearly parallel lines.
  double cross = std::cos(angA) * std::sin(angB) - std::sin(angA) * std::cos(angB);
  // cross is the sine of the angle between the tangents, so the limit does not depend on the size
  // of the drawing.
  if (std::fabs(cross) < 1e-9) return false;
  return ArxLine::Arx_GetintersectPtOfLine(a, qa, b, qb, p) == 1;
}

// For entities that never join a drawing and so must be deleted rather than closed.
struct EntityDeleter {
  void operator()(AcDbEntity* e) const { delete e; }
};

// Sagitta over half chord. A quarter arc of radius 10 from (10,0) to (0,10) has its chord middle
// at (5,5) and half chord 7.071; the bisector meets the arc at (7.071,7.071), 2.929 away, giving
// 0.414, the tangent of a quarter of 90 degrees.
double arcBulge(const AcDbArc* arc) {
  AcGePoint3d s, e;
  arc->getStartPoint(s);
  arc->getEndPoint(e);
  AcGePoint3d m((s.x - e.x) * 0.5 + e.x, (s.y - e.y) * 0.5 + e.y, 0.0);
  double halfChord = m.distanceTo(s);
  if (!(halfChord > 0.0)) return 0.0;  // a full turn: no single segment
  // The chord's perpendicular bisector: the half chord turned a quarter turn.
  double c = std::cos(1.5707963), sn = std::sin(1.5707963);
  double vx = s.x - m.x, vy = s.y - m.y;
  AcGePoint3d n(m.x + vx * c - vy * sn, m.y + vx * sn + vy * c, 0.0);
  std::unique_ptr<AcDbLine, EntityDeleter> bisector(new AcDbLine(m, n));
  AcGePoint3dArray pts;
  // Only the line is extended, not the arc, so the circle's other crossing, on the missing part,
  // is not reported and pts[0] is the arc's own middle. An arc beyond a half circle thus gets a
  // bulge above 1.
  if (bisector->intersectWith(arc, AcDb::kExtendThis, pts) != Acad::eOk || pts.isEmpty()) return 0.0;
  AcGePoint3d x = pts[0];
  double bulge = x.distanceTo(m) / halfChord;
  if (ArxCalculate::Arx_isClockWise3Point(s, x, e) == 0) bulge = -bulge;
  return bulge;
}

}  // namespace

int ArxArc::Arx_CalArctangentLength(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, double& length) {
  AcGePoint3d a = ArxTransClass::Arx_WcsToUcsPoint(start), b = ArxTransClass::Arx_WcsToUcsPoint(end),
              c = ArxTransClass::Arx_WcsToUcsPoint(center);
  AcGePoint3d p(0.0, 0.0, 0.0);
  length = tangentMeeting(a, b, c, p) ? a.distanceTo(p) : std::numeric_limits<double>::infinity();
  return 1;
}

// For a quarter arc of radius 10 this is 14.142 - 10 = 4.142.
int ArxArc::Arx_CalArcOutSpaceLen(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, double& length) {
  AcGePoint3d a = ArxTransClass::Arx_WcsToUcsPoint(start), b = ArxTransClass::Arx_WcsToUcsPoint(end),
              c = ArxTransClass::Arx_WcsToUcsPoint(center);
  AcGePoint3d p(0.0, 0.0, 0.0);
  length = tangentMeeting(a, b, c, p) ? c.distanceTo(p) - c.distanceTo(a)
                                      : std::numeric_limits<double>::infinity();
  return 1;
}

int ArxArc::Arx_CalArcOutInterPt(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, AcGePoint3d& pt) {
  AcGePoint3d a = ArxTransClass::Arx_WcsToUcsPoint(start), b = ArxTransClass::Arx_WcsToUcsPoint(end),
              c = ArxTransClass::Arx_WcsToUcsPoint(center);
  AcGePoint3d p;
  // The return value is 1 even when pt was not written, so a caller that must notice parallel
  // tangents has to preset pt.
  if (tangentMeeting(a, b, c, p)) pt = ArxTransClass::Arx_UcsToWcsPoint(p);
  return 1;
}

int ArxArc::Arx_getArcBugle(AcDbArc* arc, double& bulge) {
  bulge = 0.0;
  if (arc == nullptr) return 0;
  bulge = arcBulge(arc);
  return 1;
}

int ArxArc::Arx_TransArcToPolyline(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end, double& bulge) {
  bulge = 0.0;
  // When the open fails, start and end keep the caller's values; only bulge has been reset.
  ScopedOpen<AcDbArc> arc(id, AcDb::kForRead);
  if (!arc) return 0;
  arc->getStartPoint(start);
  arc->getEndPoint(end);
  bulge = arcBulge(arc.get());
  return 1;
}

int ArxArc::Arx_TransArcToPolyline(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  // Emptied before the open, since a failed open never reaches the overload that would clear them.
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  return withOpen<AcDbArc>(id, AcDb::kForRead, 0,
                           [&](AcDbArc* arc) { return Arx_TransArcToPolyline(arc, pts, bulges); });
}

int ArxArc::Arx_TransArcToPolyline(AcDbArc* arc, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  if (arc == nullptr) return 0;
  AcGePoint3d s, e;
  arc->getStartPoint(s);
  arc->getEndPoint(e);
  pts.append(s);
  pts.append(e);
  // One bulge for two points: it belongs to the segment leaving pts[0], so bulges is one shorter
  // than pts.
  bulges.append(arcBulge(arc));
  return 1;
}
