// Line entities and line intersections.
#include "spatial/ArxLine.h"

#include <memory>

#include "entity/ArxEntity.h"
#include "entity/ArxTransClass.h"
#include "frame/scoped_open_internal.h"

// Creates line entities in model space and answers closest-point and intersection queries on
// lines, rays and other entities. Creation builds a line, sets its properties while it is still
// outside the database, then hands it to a shared helper that appends and closes it. Queries given
// bare points build a temporary line that never enters the database; operands given by id are
// opened for read only while the call runs. The intersection mode decides which operand may be
// extended beyond its ends, so operand order matters. Integer results are 1 for success or yes and
// 0 otherwise.
VARNOX_DEFINE_UTILITY_CLASS(ArxLine)

using varnox::detail::ScopedOpen;

namespace {

// The projection plane of every query: the world XY plane.
AcGePlane worldXY() { return AcGePlane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis); }

// Temporary entities are never appended to a database, so their owner must delete them rather than
// close them. Taking the base class lets the same deleter serve both lines and rays.
struct TempDeleter {
  void operator()(AcDbEntity* e) const { delete e; }
};
using TempLine = std::unique_ptr<AcDbLine, TempDeleter>;

TempLine tempLine(const AcGePoint3d& a, const AcGePoint3d& b) { return TempLine(new AcDbLine(a, b)); }

// The host's intersection; a failing status counts as no point.
AcGePoint3dArray intersect(const AcDbEntity* first, const AcDbEntity* second, AcDb::Intersect mode) {
  AcGePoint3dArray pts;
  // The projection makes lines at different heights count as meeting when they cross in plan.
  // Truncating on failure drops anything already written, so callers need only test for an empty
  // array.
  if (first->intersectWith(second, mode, worldXY(), pts, 0, 0) != Acad::eOk) pts.setLogicalLength(0);
  return pts;
}

// A temporary line p1-p2 with the entity ent opened for read.
AcGePoint3dArray intersectWithId(const AcGePoint3d& p1, const AcGePoint3d& p2, AcDbObjectId ent,
                                 AcDb::Intersect mode, bool& opened) {
  AcGePoint3dArray pts;
  opened = false;
  TempLine line = tempLine(p1, p2);
  ScopedOpen<AcDbEntity> other(ent, AcDb::kForRead);
  // An entity that cannot be opened yields the same empty array as one that is not hit.
  if (!other) return pts;
  opened = true;
  pts = intersect(line.get(), other.get(), mode);
  return pts;
}

// Leaves pt untouched when there is no point, so callers must check the result before using it.
// With several points, the first in the host's order wins, not the nearest.
int firstPoint(const AcGePoint3dArray& pts, AcGePoint3d& pt) {
  if (pts.isEmpty()) return 0;
  pt = pts[0];
  return 1;
}

int lineWithSegment(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                    const AcGePoint3d& p4, AcDb::Intersect mode, AcGePoint3d& pt) {
  // p1-p2 is the first operand, so kExtendThis lengthens it and never p3-p4.
  TempLine a = tempLine(p1, p2), b = tempLine(p3, p4);
  return firstPoint(intersect(a.get(), b.get(), mode), pt);
}

// The points of least and greatest UCS coordinate (axis 0 x, 1 y).
int extremes(const AcGePoint3d& p1, const AcGePoint3d& p2, AcDbObjectId ent, int axis, AcGePoint3d& minPt,
             AcGePoint3d& maxPt) {
  bool opened = false;
  AcGePoint3dArray pts = intersectWithId(p1, p2, ent, AcDb::kExtendBoth, opened);
  // Two points are needed for a range; a failed open or a single touch ends here with minPt and
  // maxPt unchanged.
  if (pts.length() < 2) return 0;
  // Comparison happens in UCS because the axes may be rotated against the world. With UCS x values
  // 4, 9, 2, lo moves from 4 to 2 and hi from 4 to 9; strict comparisons keep the earlier point on
  // a tie.
  AcGePoint3d lo = ArxTransClass::Arx_WcsToUcsPoint(pts[0]), hi = lo;
  for (int i = 1; i < pts.length(); ++i) {
    AcGePoint3d u = ArxTransClass::Arx_WcsToUcsPoint(pts[i]);
    if (u[axis] < lo[axis]) lo = u;
    if (u[axis] > hi[axis]) hi = u;
  }
  // The intersection points came in as WCS, so the chosen ones are converted back before they
  // leave.
  minPt = ArxTransClass::Arx_UcsToWcsPoint(lo);
  maxPt = ArxTransClass::Arx_UcsToWcsPoint(hi);
  return 1;
}

AcDbObjectId appendLine(AcDbLine* line) {
  AcDbObjectId id;
  ArxEntity::Arx_addToModelSpace(line, id);
  // Once in the database the line belongs to it, so it is closed here, not deleted; the pointer
  // must not be used afterwards.
  line->close();
  return id;
}

}  // namespace

AcDbObjectId ArxLine::Arx_CreateLine(AcGePoint3d start, AcGePoint3d end) {
  auto* line = new AcDbLine(start, end);
  line->setLinetype(L"Continuous", true);
  return appendLine(line);
}

AcDbObjectId ArxLine::Arx_CreateLine(AcGePoint2d start, AcGePoint2d end) {
  // Places the line at elevation 0 and shares the 3D overload's defaults.
  return Arx_CreateLine(AcGePoint3d(start.x, start.y, 0.0), AcGePoint3d(end.x, end.y, 0.0));
}

AcDbObjectId ArxLine::Arx_CreateLine(AcGePoint3d start, AcGePoint3d end, int colorIndex, int lineWeight) {
  auto* line = new AcDbLine(start, end);
  line->setLinetype(L"Continuous", true);
  line->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  line->setLineWeight(static_cast<AcDb::LineWeight>(lineWeight), true);
  return appendLine(line);
}

AcDbObjectId ArxLine::Arx_CreateLine(AcGePoint3d start, AcGePoint3d end, AcCmColor color, int lineWeight) {
  auto* line = new AcDbLine(start, end);
  line->setLinetype(L"Continuous", true);
  line->setColor(color, true);
  line->setLineWeight(static_cast<AcDb::LineWeight>(lineWeight), true);
  return appendLine(line);
}

int ArxLine::Arx_GetLineSEPoint(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  ScopedOpen<AcDbLine> line(id, AcDb::kForRead);
  if (!line) return 0;
  start = line->startPoint();
  end = line->endPoint();
  return 1;
}

int ArxLine::Arx_getClosestPointTo(AcGePoint3d a, AcGePoint3d b, AcGePoint3d given, AcGePoint3d& foot) {
  TempLine line = tempLine(a, b);
  // The true flag extends the line, so the foot may lie outside a-b: for (0,0,0)-(10,0,0) and
  // given (15,5,0) it is (15,0,0).
  return line->getClosestPointTo(given, foot, true) == Acad::eOk ? 1 : 0;
}

int ArxLine::Arx_GetintersectPtOfLine(AcDbObjectId id1, AcDbObjectId id2, AcGePoint3d& pt) {
  ScopedOpen<AcDbLine> l1(id1, AcDb::kForRead);
  if (!l1) return 0;
  ScopedOpen<AcDbLine> l2(id2, AcDb::kForRead);
  if (!l2) return 0;
  return firstPoint(intersect(l1.get(), l2.get(), AcDb::kExtendBoth), pt);
}

int ArxLine::Arx_GetintersectPtOfLine(AcDbLine* line1, AcDbLine* line2, AcGePoint3d& pt) {
  if (line1 == nullptr || line2 == nullptr) return 0;
  return firstPoint(intersect(line1, line2, AcDb::kExtendBoth), pt);
}

int ArxLine::Arx_GetintersectPtOfLine(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                      AcGePoint3d& pt) {
  return lineWithSegment(p1, p2, p3, p4, AcDb::kExtendBoth, pt);
}

// Both segments must really reach the crossing. (0,0)-(1,0) and (5,-1)-(5,1) give 0 here, while
// the variant extending both operands finds (5,0).
int ArxLine::Arx_GetInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                       AcGePoint3d& pt) {
  return lineWithSegment(p1, p2, p3, p4, AcDb::kOnBothOperands, pt);
}

// Only p1-p2 is extended: (0,0)-(1,0) against (5,-1)-(5,1) gives (5,0), but swapping the two pairs
// gives 0.
int ArxLine::Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                    AcGePoint3d& pt) {
  return lineWithSegment(p1, p2, p3, p4, AcDb::kExtendThis, pt);
}

int ArxLine::Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& pt) {
  bool opened = false;
  return firstPoint(intersectWithId(p1, p2, ent, AcDb::kExtendThis, opened), pt);
}

int ArxLine::Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbPolyline* pline, AcGePoint3d& pt) {
  if (pline == nullptr) return 0;
  TempLine line = tempLine(p1, p2);
  return firstPoint(intersect(line.get(), pline, AcDb::kExtendThis), pt);
}

int ArxLine::Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3dArray& pts,
                                    int mode) {
  // Cleared before anything can fail, so old points never survive into the result, even when the
  // entity does not open.
  pts.setLogicalLength(0);
  // A mode other than 1, 2 or 3 keeps this default, with neither operand extended.
  AcDb::Intersect how = AcDb::kOnBothOperands;
  if (mode == 1) how = AcDb::kExtendThis;
  if (mode == 2) how = AcDb::kExtendArg;
  if (mode == 3) how = AcDb::kExtendBoth;
  TempLine line = tempLine(p1, p2);
  ScopedOpen<AcDbEntity> other(ent, AcDb::kForRead);
  if (!other) return 0;
  // The host appends straight into the caller's array.
  line->intersectWith(other.get(), how, worldXY(), pts, 0, 0);
  // Here 1 means the entity was opened, not that it was hit; callers must look at the length of
  // pts.
  return 1;
}

int ArxLine::Arx_GetintersectPtOfLineX(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& minPt,
                                       AcGePoint3d& maxPt) {
  return extremes(p1, p2, ent, 0, minPt, maxPt);
}

int ArxLine::Arx_GetintersectPtOfLineY(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& minPt,
                                       AcGePoint3d& maxPt) {
  return extremes(p1, p2, ent, 1, minPt, maxPt);
}

int ArxLine::Arx_GetInterOfRay(AcGePoint3d base, AcGePoint3d through, AcDbObjectId ent, AcGePoint3d& pt) {
  std::unique_ptr<AcDbRay, TempDeleter> ray(new AcDbRay());
  ray->setBasePoint(base);
  // A direction the host rejects ends the query before the entity is opened.
  if (ray->setUnitDir(through - base) != Acad::eOk) return 0;
  AcGePoint3dArray pts;
  {
    ScopedOpen<AcDbEntity> other(ent, AcDb::kForRead);
    if (!other) return 0;
    pts = intersect(ray.get(), other.get(), AcDb::kOnBothOperands);
  }
  // Exactly one hit is accepted. A ray starting inside a circle leaves it once and succeeds; one
  // crossing it from outside hits twice and returns 0.
  if (pts.length() != 1) return 0;
  pt = pts[0];
  return 1;
}

int ArxLine::Arx_JudgeIsInterOfLine(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4) {
  AcGePoint3d pt;
  return Arx_GetInterOfLineNotBoth(p1, p2, p3, p4, pt);
}

int ArxLine::Arx_JudgeIsInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4) {
  return Arx_JudgeIsInterOfLine(p1, p2, p3, p4);
}

int ArxLine::Arx_JudgeIsInterOfLinethis(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4) {
  AcGePoint3d pt;
  return Arx_GetInterOfLineThis(p1, p2, p3, p4, pt);
}

int ArxLine::Arx_JudgeInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent) {
  bool opened = false;
  return intersectWithId(p1, p2, ent, AcDb::kOnBothOperands, opened).isEmpty() ? 0 : 1;
}

// Here the entity is extended while p1-p2 keeps its length. A result of 0 also covers an entity
// that could not be opened.
int ArxLine::Arx_JudgeInterOfLineArg(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent) {
  bool opened = false;
  return intersectWithId(p1, p2, ent, AcDb::kExtendArg, opened).isEmpty() ? 0 : 1;
}
