// Clipping against a closed boundary entity.
//
// The intercept operations keep what lies inside the boundary: they never
// change the source entity, but append new entities to model space for the
// inside parts (or a whole copy when the entity does not meet the
// boundary) and hand back their identifiers. The trim operations remove
// what lies inside from the source entity itself.
//
// Inside means Arx_JudgePointInRegion(pt, boundary): a point on the
// boundary counts as inside, and a polyline boundary is taken by its chords
// (bulges are not read). Crossings are the points where the entity and the
// boundary meet as they are, projected on the WCS XY plane, in the host's
// order. A straight piece is a line made by ArxLine::Arx_CreateLine, a
// curved piece a two-vertex lightweight polyline with the bulge of the cut
// arc; every piece takes the source's properties, polyline pieces also its
// vertex widths by index. Nothing is printed but the progress label
// "正在处理..." of Arx_TrimEntity and Arx_InterceptPark.
//
// Where the plain steps would report a wrong result, these are mended:
// - A curve that meets the boundary is cut at every crossing, and a
//   stretch between neighbouring crossings is kept when its own midpoint
//   lies inside or on the boundary; kept neighbours make one piece. So a
//   crossing at a boundary vertex counts once, a touch does not change
//   side, a stretch along an edge counts as inside, and no piece has zero
//   length. For the usual counts (one crossing, or two through the
//   boundary) these are the pieces the crossings give.
// - A line that starts and ends inside and leaves the boundary in between
//   gets two pieces; InterceptLine reports the second (the one that starts
//   at the line's end), as before, but the driver and InterceptBlockRef
//   collect both. With more crossings, InterceptLine reports the last.
// - A circle crossed twice keeps the arc whose own midpoint lies inside
//   (CalCircelBugle signs the bulge by the side of the chord that midpoint
//   lies on); a circle inside all round, only touched, is copied whole.
// - A 3D polyline is cut in plan, its pieces are 3D polylines with the
//   heights along each segment.
// - Only a closed polyline (closed flag) gets its closing segment walked;
//   an open one is never given a segment it does not have.
// - A block reference is copied whole only when its extents lie inside and
//   no boundary edge reaches into them; nested references are cut as the
//   top one is, to any depth. The reference's attributes come out as texts
//   with their values, the block's attribute definitions not at all.
// - The driver never hands back a null identifier for a failed copy.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxPartSave {
  VARNOX_UTILITY_CLASS(ArxPartSave)

  // The inside part of a line as a new line: a whole copy when the line
  // does not cross the boundary, the inside stretches otherwise. newId is
  // the last piece made (the one that starts at the line's end when the
  // line starts inside and leaves and re-enters), null when nothing was
  // made.
  static void InterceptLine(AcDbObjectId line, AcDbObjectId boundary, AcDbObjectId& newId);
  // The inside parts of an arc as two-vertex polylines, in order from the
  // arc's start; a whole copy when it does not cross the boundary.
  static void InterceptArc(AcDbObjectId arc, AcDbObjectId boundary, AcDbObjectIdArray& newIds);
  // The inside arc of a circle crossed twice as a two-vertex polyline from
  // the first crossing to the second; a whole copy when it does not meet
  // the boundary or lies inside all round. newId is the last piece made,
  // null when nothing was made.
  static void InterceptCircle(AcDbObjectId circle, AcDbObjectId boundary, AcDbObjectId& newId);
  // A whole copy of an image that the boundary does not cross; null
  // otherwise.
  static void InterceptRasterImage(AcDbObjectId image, AcDbObjectId boundary, AcDbObjectId& newId);

  // The bulge of the part of an arc-shaped curve between p0 and p1: the
  // sagitta where the chord's perpendicular bisector meets the curve
  // (nearest such point) over half the chord, positive when sourceBulge is
  // positive and negative otherwise. 0 when the bisector misses the curve.
  static void CalPLineBugle(AcGePoint3d p0, AcGePoint3d p1, AcDbObjectId curve, double sourceBulge,
                            double& bulge);
  // The bulge of the arc of the circle between p0 and p1 whose midpoint
  // lies inside the boundary (the second one when neither does), signed so
  // that the polyline arc from p0 to p1 runs through that midpoint. 0 when
  // the circle cannot be read.
  static void CalCircelBugle(AcGePoint3d p0, AcGePoint3d p1, AcDbObjectId circle, AcDbObjectId boundary,
                             double& bulge);

  // Removes the inside part of a line in place: erases it when both ends
  // are inside; moves the end that is inside to the first crossing; leaves
  // a line with both ends outside as it is.
  static void TrimEntityLine(AcDbObjectId boundary, AcDbObjectId line);
  // The same for an arc, by its start and end angles; an arc that does not
  // cross the boundary is erased when its start is inside.
  static void TrimEntityArc(AcDbObjectId boundary, AcDbObjectId arc);
  // Trims every line and arc of ents, in order, with the status-bar
  // progress meter; other kinds are left alone.
  static void Arx_TrimEntity(AcDbObjectId boundary, AcDbObjectIdArray ents);

  // The inside parts of a lightweight or two-dimensional polyline as new
  // lightweight polylines, of a 3D polyline as new 3D polylines, in walk
  // order; a whole copy when it does not cross the boundary.
  static void InterceptPLine(AcDbObjectId pline, AcDbObjectId boundary, AcDbObjectIdArray& newIds);
  // The inside content of a block reference: one whole copy when its
  // extents lie inside and no boundary edge reaches into them, otherwise
  // its parts (exploded one level, moved to the reference's layer) clipped
  // by kind: nested references the same way, to any depth; the reference's
  // attributes as texts with their values (the block's attribute
  // definitions are left out); parts that cannot be clipped kept whole,
  // parts lying outside dropped.
  static void InterceptBlockRef(AcDbObjectId blockRef, AcDbObjectId boundary, AcDbObjectIdArray& newIds);
  // Multilines are not clipped: does nothing, newId is not touched.
  static void InterceptMline(AcDbObjectId mline, AcDbObjectId boundary, AcDbObjectId& newId);

  // The inside content of the area of a closed polyline boundary: selects
  // what lies inside or crosses its chord polygon (in the current UCS),
  // clips each entity by kind with a progress meter on the status bar,
  // copies kinds without a clipping rule whole, skips the boundary itself
  // and polylines with its vertices, and returns every new entity in
  // result. A boundary that is not a polyline leaves result empty and does
  // nothing else. The source entities are left as they were.
  static void Arx_InterceptPark(AcDbObjectId boundary, AcDbObjectIdArray& result);
};
