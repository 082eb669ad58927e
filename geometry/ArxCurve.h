// Queries on any curve entity of the drawing (line, arc, circle, ellipse,
// spline, polylines): end points, middle point, nearest point, area, and
// the points at a fixed spacing along it.
//
// Each operation opens the entity for read as a curve and closes it before
// returning; an identifier that is not an openable curve gives 0 with the
// point outputs unchanged (area 0, out empty). Points are world points as
// the host gives them.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxCurve {
  VARNOX_UTILITY_CLASS(ArxCurve)

  // 1 and the curve's start and end points (a closed curve: the same
  // point twice).
  static int Arx_GetCurveSEPoint(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end);
  // 1 and the point at half the curve's length along it (for a closed
  // curve half of the whole loop from its start); 0 when the host cannot
  // measure the curve (an unbounded ray or xline), mid then unchanged.
  static int Arx_GetCurveMidPoint(AcDbObjectId id, AcGePoint3d& mid);
  // 1 and the point of the curve as it is (not extended) nearest to pt.
  static int Arx_getClosestPointTo(AcDbObjectId id, AcGePoint3d pt, AcGePoint3d& closest);
  // 1 and the area the host reports (an open curve closed by its chord; 0
  // for a straight one).
  static int Arx_GetCurveArea(AcDbObjectId id, double& area);
  // The points at distances partLen, 2 partLen, ... strictly before the
  // curve's end, each asked of the host at k * partLen (not accumulated);
  // neither the start nor the end point is ever one of them, and a
  // position the host cannot compute is skipped. A closed curve is measured
  // once round. 1 when partLen is shorter than the curve; 0 when it is not,
  // when partLen < 1e-7 or the curve does not open (out empty then).
  static int Arx_TakePartPoint(AcDbObjectId id, double partLen, AcGePoint3dArray& out);
};
