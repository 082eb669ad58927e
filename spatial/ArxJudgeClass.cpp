// Type tests, digit texts, loaded modules, points on curves, intersection
// tests and polyline comparison. Containment is in ArxJudgeClass_region.cpp.
#include "spatial/ArxJudgeClass.h"

#include <initializer_list>

#include "frame/scoped_open_internal.h"
#include "geometry/ArkFind.h"
#include "geometry/ArxPolyline.h"
#include "spatial/ArxSelectEntity.h"

// Answers questions about drawing entities, texts and modules with 1 or 0. The type tests rest on
// isKindOfAny, which accepts derived classes too, and the two intersection tests rest on
// intersects and differ in its mode alone; in both groups an entity that does not open gives 0.
// The other methods stand on their own, among them one that moves points to a local origin and one
// that compares polylines by their vertices.
VARNOX_DEFINE_UTILITY_CLASS(ArxJudgeClass)

using varnox::detail::ScopedOpen;

namespace {

// 1 when the entity opens for read and is of one of the classes, tested in
// order; null classes never match.
int isKindOfAny(AcDbObjectId id, std::initializer_list<AcRxClass*> classes) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  for (AcRxClass* cls : classes)
    if (cls != nullptr && ent->isKindOf(cls)) return 1;
  return 0;
}

int intersects(AcDbObjectId a, AcDbObjectId b, AcDb::Intersect mode) {
  ScopedOpen<AcDbEntity> first(a, AcDb::kForRead);
  if (!first) return 0;
  ScopedOpen<AcDbEntity> second(b, AcDb::kForRead);
  if (!second) return 0;
  AcGePoint3dArray pts;
  return first->intersectWith(second.get(), mode, pts) == Acad::eOk && !pts.isEmpty() ? 1 : 0;
}

}  // namespace

int ArxJudgeClass::Arx_JudgeIsAcDbCurve(AcDbObjectId id) { return isKindOfAny(id, {AcDbCurve::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbPoint(AcDbObjectId id) { return isKindOfAny(id, {AcDbPoint::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbLine(AcDbObjectId id) { return isKindOfAny(id, {AcDbLine::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbXline(AcDbObjectId id) { return isKindOfAny(id, {AcDbXline::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbMline(AcDbObjectId id) { return isKindOfAny(id, {AcDbMline::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbCircle(AcDbObjectId id) { return isKindOfAny(id, {AcDbCircle::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbArc(AcDbObjectId id) { return isKindOfAny(id, {AcDbArc::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbEllipse(AcDbObjectId id) { return isKindOfAny(id, {AcDbEllipse::desc()}); }
// Attributes and attribute definitions pass as well, since both derive from AcDbText.
int ArxJudgeClass::Arx_JudgeIsAcDbText(AcDbObjectId id) {
  return isKindOfAny(id, {AcDbText::desc(), AcDbMText::desc()});
}
int ArxJudgeClass::Arx_JudgeIsAcDbHatch(AcDbObjectId id) { return isKindOfAny(id, {AcDbHatch::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbRegion(AcDbObjectId id) { return isKindOfAny(id, {AcDbRegion::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDb3dSolid(AcDbObjectId id) { return isKindOfAny(id, {AcDb3dSolid::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbSolid(AcDbObjectId id) { return isKindOfAny(id, {AcDbSolid::desc()}); }
int ArxJudgeClass::Arx_JudgeIsPolyline(AcDbObjectId id) {
  return isKindOfAny(id, {AcDbPolyline::desc(), AcDb2dPolyline::desc(), AcDb3dPolyline::desc()});
}
int ArxJudgeClass::Arx_JudgeIsSpline(AcDbObjectId id) { return isKindOfAny(id, {AcDbSpline::desc()}); }
int ArxJudgeClass::Arx_JudgeIsAcDbPolyline(AcDbObjectId id) {
  return isKindOfAny(id, {AcDbPolyline::desc()});
}
int ArxJudgeClass::Arx_JudgeIsAcDb2dPolyline(AcDbObjectId id) {
  return isKindOfAny(id, {AcDb2dPolyline::desc()});
}
int ArxJudgeClass::Arx_JudgeIsAcDbBlockReference(AcDbObjectId id) {
  return isKindOfAny(id, {AcDbBlockReference::desc()});
}

int ArxJudgeClass::Arx_JudgeIsDigitOfText(CString text) {
  if (text.IsEmpty()) return 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t ch = text.GetAt(i);
    // A sign, a decimal point or a blank fails the test: "007" gives 1, "-5" and "1.5" give 0.
    if (ch < L'0' || ch > L'9') return 0;
  }
  return 1;
}

int ArxJudgeClass::Arx_JudgeisModuleLoaded(CString name) {
  AcArray<ACHAR*>* apps = acrxLoadedApps();
  if (apps == nullptr) return 0;
  int found = 0;
  for (int i = 0; i < apps->length(); ++i) {
    // The whole name is compared, ignoring case, so a part of a name is no match. A hit does not
    // leave the loop, as the remaining strings still have to be released.
    if (!found && (*apps)[i] != nullptr && name.CollateNoCase((*apps)[i]) == 0) found = 1;
    // The list and its strings are ours to release, matched or not.
    acutDelString((*apps)[i]);
  }
  delete apps;
  return found;
}

void ArxJudgeClass::Arx_AdjustPointXYCoord(AcGePoint3d& pt, AcGePoint3dArray& pts) {
  // Copied first, because pt may itself be an element of pts and would then change during the
  // loop. With pt at (10, 5, 3), a point (12, 9, 7) becomes (2, 4, 0).
  const double x0 = pt.x, y0 = pt.y;
  for (int i = 0; i < pts.length(); ++i) {
    AcGePoint3d& p = pts[i];
    p.x -= x0;
    p.y -= y0;
    p.z = 0.0;
  }
  pt.set(0.0, 0.0, 0.0);
}

int ArxJudgeClass::Arx_JudgePointOnEnt(AcGePoint3d pt, AcDbObjectId curveId) {
  if (curveId.isNull()) return 0;
  ScopedOpen<AcDbCurve> curve(curveId, AcDb::kForRead);
  if (!curve) return 0;
  AcGePoint3d closest;
  // The false keeps the closest point on the curve itself, not on its extension. The distance is
  // taken in space, so a point 1 above a flat line is not on it.
  return curve->getClosestPointTo(pt, closest, false) == Acad::eOk && pt.distanceTo(closest) < 1e-6 ? 1 : 0;
}

int ArxJudgeClass::Arx_JudgePointOnEnt2(AcGePoint3d pt, AcDbObjectId ent) {
  if (ent.isNull()) return 0;
  AcDbObjectIdArray ids;
  ArxSelectEntity::Arx_SelectEntOfPassPoint(pt, ids);
  return ids.contains(ent) ? 1 : 0;
}

int ArxJudgeClass::Arx_JudgeIsIntersect(AcDbObjectId a, AcDbObjectId b) {
  // Both curves are extended: the segments (0, 0) to (1, 0) and (3, 1) to (3, 2) meet at (3, 0),
  // so this answers 1 where Arx_JudgeIsIntersectNExt answers 0.
  return intersects(a, b, AcDb::kExtendBoth);
}

int ArxJudgeClass::Arx_JudgeIsIntersectNExt(AcDbObjectId a, AcDbObjectId b) {
  return intersects(a, b, AcDb::kOnBothOperands);
}

int ArxJudgeClass::JudgeIsPLSame(AcDbObjectId pline1, AcDbObjectId pline2) {
  AcGePoint3dArray pts1, pts2;
  AcGeDoubleArray bulges1, bulges2;
  ArxPolyline::Arx_TakeAllPLinePtArr(pline1, pts1, bulges1);
  ArxPolyline::Arx_TakeAllPLinePtArr(pline2, pts2, bulges2);
  if (pts1.isEmpty() || pts2.isEmpty()) return 0;
  // Repeats the first vertex at the end unless it is already there, so that a ring stored with and
  // without that repetition gets the same number of points.
  auto closeRing = [](AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
    if (pts.last() == pts.first()) return;
    // A copy is passed, since append may reallocate the array that first() refers into.
    pts.append(AcGePoint3d(pts.first()));
    if (!bulges.isEmpty()) bulges.append(double(bulges.first()));
  };
  closeRing(pts1, bulges1);
  closeRing(pts2, bulges2);
  if (pts1.length() != pts2.length() || bulges1.length() != bulges2.length()) return 0;
  // A point may be found anywhere in the other list, so the starting vertex and the direction do
  // not matter: A B C and C A B become A B C A and C A B C, and match.
  for (int i = 0; i < pts1.length(); ++i)
    if (ArkFind::Arx_FindPointInPtArr(pts1[i], pts2) < 0) return 0;
  return 1;
}
