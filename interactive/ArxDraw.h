// Interactive drawing at the command line: points given relative to a
// reference point or to reference lines, a polyline drawn point by point
// (with arcs, repeated lengths, an ortho mode along the last segment,
// tracking, undo and close), an outline drawn with right-angled corners,
// and arcs dragged into place.
//
// Every prompt, keyword and message goes through the host's input
// functions, so the same code runs on scripted replies and at a terminal.
//
// Coordinates. Typed and picked points arrive in user coordinates.
// Arx_getPtOfReferToPt hands back world coordinates, Arx_getPtOfReferToLine
// user coordinates (z = 0); the drawing loops take each as what it is: the
// reference point's result is used as a world point, without a second
// conversion, the reference line's is converted from user to world like a
// picked point. The loops keep their vertices in world coordinates.
//
// System variables. The reference inputs, used on their own, end with the
// fixed values listed at each of them. The drawing loops (Arx_Draw,
// Arx_DrawArch) and Arx_DrawArcOf3pt save ORTHOMODE, SNAPMODE, SNAPANG,
// SNAPBASE, SNAPUNIT, OSMODE and COORDS when they start and write them back
// on every way out (Enter, Esc, close, an error, a drag ended half way), also
// when a reference input inside them changed them.
//
// Tracking ("Track" in Arx_Draw) copies the path of the one polyline, line
// or arc that starts or passes at the last vertex: the drawn polyline
// repeats the traced polyline vertex for vertex, each segment with its own
// bulge, up to the traced polyline's end (for a closed polyline the end of
// its vertex list: the closing side is not traced) or to its first vertex
// where another entity meets it; after a line or an arc it goes on from element
// to element along a chain of lines and arcs (an element traced once is not
// traced again), and stops at a branch, at a polyline's end, or where
// nothing continues. Nothing traced leaves the drawing as it was.
//
// Repeated lengths ("Dist"): the text is a length ("7"), a count ("*4") or
// both ("3*2.5", "2*5": the larger number is the length, the smaller, read
// as an integer, the count). A count above 100000 or a length that is not
// a finite number draws nothing; a last segment of no length gives no
// direction and draws nothing.
//
// The three-point arc with collinear points or a zero chord is shown and
// handed back as a straight segment (bulge 0).
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxDraw {
  VARNOX_UTILITY_CLASS(ArxDraw)

  // A reference point, then the actual point with a rubber band from it.
  // Prompts "\n指定参照点:" and "\n指定实际点:". 1 and pt in world
  // coordinates; 0 on Esc or Enter. Sets COORDS to 2 (left so) and
  // LASTPOINT to the actual point.
  static int Arx_getPtOfReferToPt(AcGePoint3d& pt);
  // One or two reference lines (lines, old-style 2d or 3d polylines), an
  // offset distance from each (default 0), and the intersection of the
  // offset lines; Enter at the second line gives a snap grid along the
  // first line (steps of 0.1 along it, of the first distance across it) for
  // the actual point. 1 and pt in user coordinates, z = 0; 0 when cancelled,
  // for parallel lines, or when the offset lines do not meet. Ends with
  // SNAPANG, SNAPBASE and SNAPUNIT as on entry, ORTHOMODE and SNAPMODE 0,
  // OSMODE 2593 (0 after parallel lines or lines that do not meet), COORDS
  // 2 once the first line was picked.
  static int Arx_getPtOfReferToLine(AcGePoint3d& pt);

  // A polyline drawn point by point. 1 when a polyline remains in the
  // drawing (its identifier in polylineId), 0 otherwise (null).
  static int Arx_Draw(AcDbObjectId& polylineId);
  // The same, set up for right-angled outlines: ortho along the last
  // segment from the start, no tracking, and close squares the last corner.
  static int Arx_DrawArch(AcDbObjectId& polylineId);
  // Flushes the queued graphics and updates the display.
  static void Arx_RefreshDisplay();

  // An arc through start (user coordinates), a second point asked for
  // ("Point" and "Line" give it by reference) and a dragged end point.
  // 1 with end (user coordinates) and the bulge of the arc from start to
  // end; 0 on Esc at the second point (bulge 0, end unchanged). Esc during
  // the drag keeps the last sampled position.
  static int Arx_DrawArcOf3pt(AcGePoint3d start, AcGePoint3d& end, double& bulge);
  // An arc leaving start (world coordinates) in the direction tangentAngle
  // and ending at the dragged point. 1 with end (user coordinates) and
  // bulge; 0 if the host appended nothing.
  static int Arx_DrawArc(AcGePoint3d start, double tangentAngle, AcGePoint3d& end, double& bulge);

 private:
  static int Arx_getPertPointFromP2L(AcGePoint3d pt, AcGePoint3d linePt1, AcGePoint3d linePt2,
                                     AcGePoint3d& foot);
  static void Arx_getLineOrPlinePtArr(AcDbObjectId id, AcGePoint3d pickPt, AcGePoint3d* segStart,
                                      AcGePoint3d* segEnd);
  static int Arx_getPtTrack(AcDbObjectIdArray excluded, AcGePoint3dArray& points, AcGeDoubleArray& bulges,
                            AcGePoint3d& lastPoint, double& lastBulge);
  static int Arx_getPtTrack_Next(AcDbObjectIdArray excluded, AcGePoint3d previous, AcGePoint3d last,
                                 AcDbObjectId traced, AcGePoint3dArray& points, AcGeDoubleArray& bulges);
  static void Arx_getPtTrack_passline(AcGePoint3d pt, AcDbObjectIdArray& ids);
  static void Arx_calArchClosePLine(AcGePoint3dArray& points, AcGeDoubleArray& bulges);
  // The loop behind Arx_Draw (arch 0) and Arx_DrawArch (arch 1).
  static int Arx_DrawLoop(AcDbObjectId& polylineId, int arch);
};
