// Polylines: creating them, reading and changing their vertices, and the
// geometry of their segments (building, trimming, intersecting, offsetting).
//
// The polyline path: a pair of arrays, points and bulges, bulge i belonging
// to the segment from point i to point i + 1. A bulge is the tangent of a
// quarter of the arc's included angle, positive for an arc that runs
// counter-clockwise from the segment's start to its end, 0 for a straight
// segment. Paths read from a polyline carry one bulge per vertex (the last
// one belongs to the closing segment of a closed polyline); the closed flag
// is not part of the path and the first point is not repeated.
//
// Three kinds of polyline: lightweight (no prefix: AcDbPolyline, vertices by
// index), old-style 2d ("2d": AcDb2dPolyline, vertex objects) and 3d ("3d":
// AcDb3dPolyline, vertex objects without bulges or widths). "All" forms
// open the entity for read, pick the family by its class in the order each
// states, close it, and call that family.
//
// Missing bulges: wherever a path is turned into entities or segments
// (creation, the path form of Arx_findNearSeg, the side test and the
// offset), a bulge array shorter than the path needs counts the missing
// bulges as 0, i.e. those segments are straight.
//
// Segments are AcGeLineSeg2d or AcGeCircArc2d on the heap, handled as
// AcGeCurve2d; a bulge below 1e-6 in absolute value gives a line segment.
// Segment work is in the XY plane: z is dropped when a segment is built and
// points come back with z = 0. Other curve kinds are ignored by the segment
// operations (no change, 0, or the outputs left as they were).
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxPolyline {
  VARNOX_UTILITY_CLASS(ArxPolyline)

  // ---- Creation ----------------------------------------------------------
  // Each makes a new lightweight polyline in model space from x, y of the
  // points (no elevation or normal set), bulge i at vertex i (0 when
  // missing), start and end width = the width argument (0 when none), sets
  // the properties it names (a layer or linetype the drawing lacks is not
  // reported: the host keeps its default), closes it and asks the host to
  // draw it. The identifier forms return it (null on failure); the int
  // forms return 1 when the append succeeded and write id in any case.
  // Linetype "Continuous", open.
  static AcDbObjectId Arx_CreatePolyine(AcGePoint3dArray pts, AcGeDoubleArray bulges);
  static AcDbObjectId Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges);
  // Linetype "Continuous", closed.
  static AcDbObjectId Arx_CreateClosePolyine(AcGePoint3dArray pts, AcGeDoubleArray bulges);
  // Closed as asked, on layer, linetype "Continuous".
  static int Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, double width, CString layer,
                               int closed, AcDbObjectId& id);
  // Colour index, linetype and layer; open.
  static int Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, int colorIndex, double width,
                               CString linetype, CString layer, AcDbObjectId& id);
  // Colour index, linetype, layer, closed as asked.
  static int Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, int colorIndex, double width,
                               CString linetype, CString layer, int closed, AcDbObjectId& id);
  // One bulge for every vertex; closed as asked, on layer; no linetype set.
  static int Arx_CreatePolyine(AcGePoint2dArray pts, double bulge, double width, CString layer, int closed,
                               AcDbObjectId& id);

  // ---- Reading points and bulges -----------------------------------------
  // Each empties its outputs first and answers 1 when more than one point
  // was read (0 otherwise, the arrays keeping what was read; 0 and empty
  // arrays when id does not open as the family's class). Lightweight points
  // are world points (elevation included); 2d and 3d points are the vertex
  // positions as the host reports them. Vertices that fail to open are
  // skipped.
  static int Arx_TakePolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges);
  static int Arx_Take2dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges);
  // Old-style 2d, then lightweight; 0 for anything else (3d included). Both
  // outputs are emptied first, whatever the answer.
  static int Arx_TakeAllPLinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges);
  static int Arx_TakePolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts);
  static int Arx_Take2dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts);
  static int Arx_Take3dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts);
  // 3d, then old-style 2d, then lightweight.
  static int Arx_TakeAllPLinePtArr(AcDbObjectId id, AcGePoint3dArray& pts);

  // ---- Reading widths ----------------------------------------------------
  // Start widths into starts, end widths into ends, one entry per vertex.
  // The family readers empty both first and answer 1 once the polyline
  // opened (also with no vertex), except Arx_Get2dPLWidth, which answers 1
  // only when more than one vertex was read. The All forms (2d, then
  // lightweight) leave the arrays untouched when id does not open or is of
  // another class, and answer 0 then.
  static int Arx_TakePolylineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);
  static int Arx_Take2dPolylineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);
  static int Arx_TakeAllPLineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);
  static int Arx_GetPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);
  static int Arx_Get2dPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);
  static int Arx_GetAllPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends);

  // ---- Changing widths ---------------------------------------------------
  // All return 1 once the polyline opened for write, else 0. All forms try
  // old-style 2d, then lightweight.
  // Every vertex: start width = end width = width.
  static int Arx_ChangePLWidth(AcDbObjectId id, double width);
  static int Arx_Change2dPLWidth(AcDbObjectId id, double width);
  static int Arx_ChangeAllPLWidth(AcDbObjectId id, double width);
  // Widths at vertices: vertex k starts with widths[k] (or, beyond the
  // array, the last start width given; 0 before any) and ends with
  // widths[k + 1], or 0 when that entry is missing. So {1, 2} on four
  // vertices gives 1-2, 2-0, 2-0, 2-0. For a 2d polyline only vertices that
  // open for write count.
  static int Arx_ChangePLWidth(AcDbObjectId id, AcGeDoubleArray widths);
  static int Arx_Change2dPLWidth(AcDbObjectId id, AcGeDoubleArray widths);
  static int Arx_ChangeAllPLWidth(AcDbObjectId id, AcGeDoubleArray widths);
  // Per vertex k: lightweight sets both widths only where both arrays have
  // an entry k; 2d sets the start where starts has one and, separately, the
  // end where ends has one.
  static int Arx_ChangePLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends);
  static int Arx_Change2dPLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends);
  static int Arx_ChangeAllPLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends);

  // ---- Changing one vertex, and the elevation ----------------------------
  // 1 once the polyline opened for write, 0 otherwise; an index with no
  // vertex changes nothing and still gives 1. Vertices of 2d and 3d
  // polylines are counted from 0 in iterator order.
  static int Arx_SetPLBugle(AcDbObjectId id, int index, double bulge);
  static int Arx_Set2dPLBugle(AcDbObjectId id, int index, double bulge);
  // Old-style 2d, then lightweight.
  static int Arx_SetAllPLBugle(AcDbObjectId id, int index, double bulge);
  // Lightweight: the vertex moves to (pt.x, pt.y), z ignored. 2d and 3d:
  // the vertex position becomes pt.
  static int Arx_SetPLPoint(AcDbObjectId id, int index, AcGePoint3d pt);
  static int Arx_Set2dPLPoint(AcDbObjectId id, int index, AcGePoint3d pt);
  static int Arx_Set3dPLPoint(AcDbObjectId id, int index, AcGePoint3d pt);
  // 3d, then old-style 2d, then lightweight.
  static int Arx_SetAllPLPoint(AcDbObjectId id, int index, AcGePoint3d pt);
  // The elevation of an old-style 2d or lightweight polyline; 0 for 3d
  // polylines, other entities and a failing open.
  static int Arx_SetAllPLElevation(AcDbObjectId id, double elevation);

  // ---- Segments ----------------------------------------------------------
  // The segment from start to end with bulge: a line segment for |bulge| <
  // 1e-6, else the arc whose sagitta is (3d chord length) * bulge / 2,
  // counter-clockwise for a positive bulge. The caller owns and deletes it.
  static AcGeCurve2d* Arx_CreateSeg(AcGePoint3d start, AcGePoint3d end, double bulge);
  // 0 for a line segment; tan(included angle / 4) for an arc, negative when
  // it is clockwise.
  static double Arx_getBulge(const AcGeCurve2d* seg);
  // The end points of a line segment or arc (z = 0); other curves leave the
  // outputs unchanged.
  static void Arx_getSegVertex(const AcGeCurve2d* seg, AcGePoint3d& start, AcGePoint3d& end);
  // Moves the ends in place (a null pointer keeps that end). An arc keeps
  // its turning sense; its included angle is measured from the old centre
  // to the new ends (brought into [0, 6.2831852)), so ends on the old circle
  // keep the circle.
  static void Arx_dragSeg(AcGeCurve2d* seg, const AcGePoint3d* newStart, const AcGePoint3d* newEnd);
  // 1 when seg runs as the segment start-end with bulge would: for a line,
  // the same unit direction (a degenerate seg never matches); for an arc,
  // the same clockwise flag. A seg of the other kind gives 0.
  static int Arx_isSameDirection(const AcGeCurve2d* seg, AcGePoint3d start, AcGePoint3d end, double bulge);
  // Junctions, on the unbounded supports (a line segment's infinite line, an
  // arc's full circle). 1 (true) and pt with z = 0, or 0 (false) and pt
  // unchanged when the supports do not meet (parallel lines, separate or
  // concentric circles).
  static int Arx_lineIntersectLine(const AcGeLineSeg2d* first, const AcGeLineSeg2d* second, AcGePoint3d& pt);
  // Of two crossings the one nearer the arc's start (atArcStart) or end;
  // for a full circle the one nearer the line's start (atArcStart) or end.
  // Ties give the host's first.
  static int Arx_arcIntersectLine(const AcGeCircArc2d* arc, bool atArcStart, const AcGeLineSeg2d* line,
                                  AcGePoint3d& pt);
  // Of two crossings the one nearer first's end point.
  static bool Arx_arcIntersectArc(const AcGeCircArc2d* first, const AcGeCircArc2d* second, AcGePoint3d& pt);
  // The junction of first (before it) and second (after it): arc-arc and
  // line-line as above, an arc then a line by the arc's end, a line then an
  // arc by the arc's start. Other kinds: 0.
  static int Arx_intersectSeg(const AcGeCurve2d* first, const AcGeCurve2d* second, AcGePoint3d& pt);
  // The segment of segs nearest to (pt.x, pt.y), the earlier one on a tie;
  // one of the caller's pointers, null for an empty array.
  static AcGeCurve2d* Arx_findNearSeg(AcGePoint3d pt, const AcArray<AcGeCurve2d*>& segs);
  // The nearest segment of the open path (no closing segment), new and the
  // caller's; null for fewer than two points.
  static AcGeCurve2d* Arx_findNearSeg(AcGePoint3d pt, const AcGePoint3dArray& pts,
                                      const AcGeDoubleArray& bulges);
  // The segments of an old-style 2d polyline, in vertex order, with the
  // closing one last for a closed polyline of two or more vertices; new and
  // the caller's. segs is emptied first (what it held is not deleted). 0 for
  // a null polyline or when a vertex fails to open (the segments appended
  // so far stay in segs).
  static int Arx_change2dPlineToSegs(AcDb2dPolyline* pline, AcArray<AcGeCurve2d*>& segs);
  // The same by identifier, opened for write. A lightweight polyline is first
  // converted in place: the drawing holds an equivalent old-style 2d
  // polyline under the same identifier afterwards. 0 for other entities or
  // a failing open.
  static int Arx_change2dPlineToSegs(AcDbObjectId id, AcArray<AcGeCurve2d*>& segs);

  // ---- Offset ------------------------------------------------------------
  // Side codes: 1 the left of the direction of travel, -1 the right, 0 on
  // the path. Of a line: by the angle from start to pick against the
  // segment's direction (0 when the pick is on its line).
  static int Arx_getOffsetDir(AcGePoint3d pick, const AcGeLineSeg2d* line);
  // Of an arc, in the circle's terms: -1 inside, 0 on the circle, 1 outside
  // and within the arc's sector (or anywhere outside a full circle); a pick
  // outside the circle but beside the sector counts as inside (-1).
  static int Arx_getOffsetDir(AcGePoint3d pick, const AcGeCircArc2d* arc);
  // Of a path: the rule of its nearest segment, the arc rule negated for a
  // counter-clockwise arc. 0 for fewer than two points.
  static int Arx_getOffsetDir(AcGePoint3d pick, AcGePoint3dArray pts, AcGeDoubleArray bulges);
  // The segment start-end-bulge moved dist to side: a line parallel (its
  // length the 3d distance of its ends), an arc concentric with radius
  // changed by dist. New and the caller's; null when an arc's radius would
  // drop below 0 (radius 0 gives a degenerate arc).
  static AcGeCurve2d* Arx_offsetSeg(AcGePoint3d start, AcGePoint3d end, double bulge, int side, double dist);
  // The ends of segs[index] trimmed or extended to the junctions with the
  // nearest non-null entries before and after it (its own end where there
  // is none or the supports do not meet). 0 when segs[index] is null.
  static int Arx_getNewSegPoint(AcArray<AcGeCurve2d*> segs, int index, AcGePoint3d& newStart,
                                AcGePoint3d& newEnd);
  // The final point of an offset path: where the last non-null entry's
  // support meets the circle of radius dist about lastVertex (nearest the
  // line's end, or nearest (centre.x + dist, centre.y) for an arc), else its
  // end point. 0 when every entry is null.
  static int Arx_doLastPoint(AcArray<AcGeCurve2d*> segs, double dist, AcGePoint3d lastVertex,
                             AcGePoint3d& pt);
  // The path offset by dist to the side of pick, as an open path (no closing
  // segment is offset): every segment moved, neighbours trimmed or extended
  // to meet, collapsed arcs and segments that turned round dropped. One
  // bulge per output point (the last 0.0); output z = 0. Both outputs are
  // emptied first. 0 for a pick on the path (outputs empty), fewer than two
  // points, or when every segment collapses (outPts empty, outBulges {0.0}).
  // The cost grows linearly with the number of segments.
  static int Arx_offsetPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pick, double dist,
                             AcGePoint3dArray& outPts, AcGeDoubleArray& outBulges);
  // The polyline id (lightweight or old-style 2d, read as an open path)
  // offset as above into a new open lightweight polyline in model space
  // (linetype "Continuous", widths 0). newId is set to null first; 1 when
  // it was made. The source is not changed.
  static int Arx_offsetPline(AcDbObjectId id, AcGePoint3d pick, double dist, AcDbObjectId& newId);

  // ---- Division points along a path ------------------------------------
  // The points at path distances partLen, 2 partLen, ... from the start of
  // an open path (no closing segment), the spacing running on across
  // vertices. The start point is never one of them; the end point is when
  // the path length is an exact multiple of partLen. Segments are straight
  // when |bulge| < 1e-10 (a missing bulge is 0). Points come back with
  // z = 0 (the path's z is dropped). out is emptied first; the answer is
  // always 1. A path of fewer than two points gives no points. A partLen
  // that is not positive (0, negative or NaN) gives no points and still 1:
  // the operations never loop on it. The cost is proportional to the number
  // of points, path length / partLen.
  static int Arx_TakePartPoint(AcGePoint3dArray pts, AcGeDoubleArray bulges, double partLen,
                               AcGePoint3dArray& out);
  // The same measured from the path's end, out listing the points from the
  // end backwards; the end point is never one of them, the start point is
  // when the length is an exact multiple of partLen.
  static int Arx_TakePartPointFromEnd(AcGePoint3dArray pts, AcGeDoubleArray bulges, double partLen,
                                      AcGePoint3dArray& out);
  // One segment of such a division. carry is the distance travelled since
  // the last point placed (0 at the start of a path): the first point lies
  // partLen - carry along the segment, the next ones partLen further each;
  // a point exactly at the segment's far end is placed here. On return
  // carry is the distance from the last point placed to the segment's far
  // end, or carry + the segment's length when none was placed. out is
  // emptied first and holds only this segment's points (z = 0). A line's
  // points are snapped onto it; an arc's are its start (or end) turned about
  // the centre by arc length / radius. A partLen that is not positive
  // places nothing and leaves carry unchanged.
  static void Arx_getPartPtLineSeg(AcGeLineSeg2d seg, double partLen, double& carry, AcGePoint3dArray& out);
  static void Arx_getPartPtLineSegFromEnd(AcGeLineSeg2d seg, double partLen, double& carry,
                                          AcGePoint3dArray& out);
  static void Arx_getPartPtArcSeg(AcGeCircArc2d seg, double partLen, double& carry, AcGePoint3dArray& out);
  static void Arx_getPartPtArcSegFromEnd(AcGeCircArc2d seg, double partLen, double& carry,
                                         AcGePoint3dArray& out);

  // ---- Point on a polyline, extents and length -------------------------
  // 1 when pt lies on the segment start-end with bulge. Straight for
  // |bulge| < 1e-5: by path lengths in space, |AB - (AP + PB)| < 1e-5, so
  // z counts, both ends count as on it, and the distance allowed from the
  // segment grows with its length (0.01 beside the middle passes on a
  // segment of length 100, fails on one of length 1). An arc (in plan, the
  // ends' x and y): pt lies less than 0.001 from its nearest point of the
  // arc, measured in space from pt (so a z off 0 counts too).
  static int JudgeOnPLineSeg(AcGePoint3d pt, AcGePoint3d start, AcGePoint3d end, double bulge);
  static int Tazu_JudgeOnPLineSeg(AcGePoint3d pt, AcGePoint3d start, AcGePoint3d end, double bulge);
  // The first segment of segs that holds pt (host isOn, default
  // tolerance) decides: index = -i when pt is its start point (segment i),
  // -(i + 1) when pt is its end point, else i + 1; answer 1. 0 and index
  // unchanged when none holds it (an empty list included). Null entries
  // are skipped.
  static int Arx_JudgeptOn2dPline(AcArray<AcGeCurve2d*>& segs, AcGePoint2d pt, int& index);
  // On an open path (no closing segment is tested), by JudgeOnPLineSeg
  // with bulge i (0 when missing): index = the first segment i that holds
  // pt (a shared vertex gives the earlier segment), n - 1 when none does.
  // The answer is 1 for a path with a point, 0 (and index 0) for an empty
  // path; it does not say whether pt lies on the path.
  static int Arx_JudgeptOn2dPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pt, int& index);
  static int Tazu_JudgeptOn2dPline(AcGePoint3dArray pts, AcGeDoubleArray bulges, AcGePoint3d pt, int& index);
  // The path form on the vertices and bulges of an old-style 2d or
  // lightweight polyline (the three-argument Arx_TakeAllPLinePtArr); 0 and
  // index 0 when fewer than two vertices can be read.
  static int Arx_JudgeptOn2dPline(AcDbObjectId id, AcGePoint3d pt, int& index);
  static int Tazu_JudgeptOn2dPline(AcDbObjectId id, AcGePoint3d pt, int& index);
  // The corners of the box round the vertices of a polyline of any kind
  // in the current UCS (ArxCalculate::Arx_getPLinePointOfLBRT), converted
  // back to world coordinates; bulges are ignored, so an arc bulging past
  // its ends does not widen the box. 0 with both outputs unchanged when
  // fewer than two vertices can be read.
  static int Arx_getPLinePointOfLBRT(AcDbObjectId id, AcGePoint3d& leftBottom, AcGePoint3d& rightTop);
  // The length of any curve entity (the distance at its end parameter).
  // length is set to 0 first; 0 when id does not open as a curve or the
  // host cannot measure it (an unbounded ray or xline).
  static int Arx_getPLineDist(AcDbObjectId id, double& length);
};
