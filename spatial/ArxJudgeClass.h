// Yes/no questions about entities and points: the class of an entity,
// digit texts, loaded modules, points on curves, intersecting entities,
// polylines with the same vertices, and whether a point lies inside a
// closed boundary.
//
// Every answer is 1 (yes) or 0 (no); an identifier that cannot be opened,
// a wrong class and a failing host query all answer 0. Nothing is printed.
// Every object opened is closed before returning; temporary entities used
// as geometric tools are never added to the drawing and are deleted before
// returning.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxJudgeClass {
  VARNOX_UTILITY_CLASS(ArxJudgeClass)

  // ---- Type tests --------------------------------------------------------
  // 1 when the entity opens for read (erased entities do not) and its class
  // is the named class or derives from it. Where several classes are named,
  // any of them gives 1. A class the host does not register (no entity can
  // be of it) gives 0.
  static int Arx_JudgeIsAcDbCurve(AcDbObjectId id);
  static int Arx_JudgeIsAcDbPoint(AcDbObjectId id);
  static int Arx_JudgeIsAcDbLine(AcDbObjectId id);
  static int Arx_JudgeIsAcDbXline(AcDbObjectId id);
  static int Arx_JudgeIsAcDbMline(AcDbObjectId id);
  static int Arx_JudgeIsAcDbCircle(AcDbObjectId id);
  static int Arx_JudgeIsAcDbArc(AcDbObjectId id);
  static int Arx_JudgeIsAcDbEllipse(AcDbObjectId id);
  // AcDbText (attributes and attribute definitions too), or AcDbMText.
  static int Arx_JudgeIsAcDbText(AcDbObjectId id);
  static int Arx_JudgeIsAcDbHatch(AcDbObjectId id);
  static int Arx_JudgeIsAcDbRegion(AcDbObjectId id);
  static int Arx_JudgeIsAcDb3dSolid(AcDbObjectId id);
  static int Arx_JudgeIsAcDbSolid(AcDbObjectId id);
  // Lightweight, old-style 2d or 3d polyline.
  static int Arx_JudgeIsPolyline(AcDbObjectId id);
  static int Arx_JudgeIsSpline(AcDbObjectId id);
  // The lightweight polyline only.
  static int Arx_JudgeIsAcDbPolyline(AcDbObjectId id);
  static int Arx_JudgeIsAcDb2dPolyline(AcDbObjectId id);
  static int Arx_JudgeIsAcDbBlockReference(AcDbObjectId id);

  // ---- Texts and modules -------------------------------------------------
  // 1 when text is not empty and every character is one of 0 to 9 (signs,
  // decimal points, blanks and non-ASCII digits are not).
  static int Arx_JudgeIsDigitOfText(CString text);
  // 1 when a module the host lists as loaded (acrxLoadedApps) has this
  // name, compared ignoring case; 0 when the host gives no list.
  static int Arx_JudgeisModuleLoaded(CString name);

  // ---- Points and entities -----------------------------------------------
  // Moves pt to the origin and every point of pts by the same plan offset
  // (pts[i].x -= pt.x, pts[i].y -= pt.y), and sets every z to 0. Both are
  // changed in place.
  static void Arx_AdjustPointXYCoord(AcGePoint3d& pt, AcGePoint3dArray& pts);
  // 1 when curve is a curve entity whose nearest point to pt (not
  // extended) lies less than 1e-6 from pt, in space. 0 for a null
  // identifier or anything that is not a curve.
  static int Arx_JudgePointOnEnt(AcGePoint3d pt, AcDbObjectId curve);
  // 1 when ent is among the entities that the crossing window of 1 x 1
  // drawing units centred on pt finds (ArxSelectEntity::
  // Arx_SelectEntOfPassPoint; pt in current UCS).
  static int Arx_JudgePointOnEnt2(AcGePoint3d pt, AcDbObjectId ent);
  // 1 when a and b meet in space with both extended (lines become infinite,
  // arcs full circles ...), respectively as they are.
  static int Arx_JudgeIsIntersect(AcDbObjectId a, AcDbObjectId b);
  static int Arx_JudgeIsIntersectNExt(AcDbObjectId a, AcDbObjectId b);

  // ---- Containment -------------------------------------------------------
  // Containment works in plan: the z of the test point (and of the
  // vertices) is ignored. A point on the boundary counts as inside.
  //
  // By boundary entity. A polyline (lightweight, 2d or 3d) is tested by its
  // vertices with the vertex form below: its bulges are not read, an arc
  // segment counts as its chord. Any other entity (circle, ellipse, spline,
  // region ...) goes to the entity form.
  static int Arx_JudgePointInRegion(AcGePoint3d pt, AcDbObjectId boundary);
  // By vertex array (the caller's array is not changed; the ring may be
  // given open or closed). Fewer than three vertices give 0. A point within
  // 1e-7 of a vertex, or on an edge by the length test |c - a - b| < 1e-7
  // (a, b the distances to the edge's ends, c the edge's length), or within
  // 1e-7 of the edge itself gives 1. A point with x or y NaN gives 0.
  // Otherwise rays are cast from pt in
  // fixed directions, crossings closer than 1e-7 to each other counting
  // once: one crossing along the first ray answers 1; an odd count of three
  // or more is confirmed by a ray at a right angle to it; failing that, the
  // same with a second pair of directions; otherwise 0.
  // CAVEAT: a ray that grazes a vertex of the boundary counts one crossing
  // there; for a point in general position the fixed directions make that
  // vanishingly rare.
  // The cost is linear in the number of vertices.
  static int Arx_JudgePointInRegion(AcGePoint3d pt, AcGePoint3dArray vertices);
  // By entity, for any boundary: 1 when a ray from (pt.x, pt.y, 0) towards
  // (-1.05, -1.1) meets the entity an odd number of times, or else a ray
  // towards (1.12, 1.11) does. An entity off the plane z = 0 (a circle at
  // an elevation) never answers 1; 0 when the boundary cannot be opened.
  static int Arx_JudgePointInRegion_ent(AcGePoint3d pt, AcDbObjectId boundary);

  // 1 when two polylines (lightweight or old-style 2d) have the same set of
  // vertices, each ring closed first (the first vertex repeated when the
  // last differs from it): equal vertex and bulge counts, and every vertex
  // of the first found in the second under the global point tolerance.
  // Bulge values, vertex order and repeated vertices are not compared. 0
  // when either has no vertex.
  static int JudgeIsPLSame(AcDbObjectId pline1, AcDbObjectId pline2);
};
