// Line entities and line intersections.
//
// Every intersection query goes through the host's entity intersection,
// projected onto the world XY plane. A line given by two points is a
// temporary line entity (never in the drawing, deleted before returning);
// it is always the first operand. "Line p1-p2" below is the unbounded line
// through the points, "segment p1-p2" the bounded piece between them. Where
// one point is answered it is the first the host returns (ordered along the
// first operand); no sorting is applied. A failed query leaves its output
// point as it was. Every object opened is closed before returning.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxLine {
  VARNOX_UTILITY_CLASS(ArxLine)

  // Creation: a new line in model space, linetype "Continuous" (then colour
  // and line weight where given). The identifier, null when the append
  // failed. The 2d form puts both ends at z = 0.
  static AcDbObjectId Arx_CreateLine(AcGePoint3d start, AcGePoint3d end);
  static AcDbObjectId Arx_CreateLine(AcGePoint2d start, AcGePoint2d end);
  static AcDbObjectId Arx_CreateLine(AcGePoint3d start, AcGePoint3d end, int colorIndex, int lineWeight);
  static AcDbObjectId Arx_CreateLine(AcGePoint3d start, AcGePoint3d end, AcCmColor color, int lineWeight);

  // The end points of a line entity; 0 and the outputs unchanged when id is
  // not a line that opens.
  static int Arx_GetLineSEPoint(AcDbObjectId line, AcGePoint3d& start, AcGePoint3d& end);
  // The foot of the perpendicular from given on the unbounded line a-b
  // (also beyond a or b). 1 when the host found it.
  static int Arx_getClosestPointTo(AcGePoint3d a, AcGePoint3d b, AcGePoint3d given, AcGePoint3d& foot);

  // Both operands extended. The identifier form opens both as lines (any
  // other class fails); the pointer form takes open lines (null gives 0).
  static int Arx_GetintersectPtOfLine(AcDbObjectId line1, AcDbObjectId line2, AcGePoint3d& pt);
  static int Arx_GetintersectPtOfLine(AcDbLine* line1, AcDbLine* line2, AcGePoint3d& pt);
  static int Arx_GetintersectPtOfLine(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                      AcGePoint3d& pt);
  // Segment p1-p2 with segment p3-p4.
  static int Arx_GetInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                       AcGePoint3d& pt);
  // Line p1-p2 with segment p3-p4, with the bounded entity ent, or with the
  // given open polyline (null gives 0).
  static int Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4,
                                    AcGePoint3d& pt);
  static int Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& pt);
  static int Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbPolyline* pline, AcGePoint3d& pt);
  // All points of p1-p2 with ent; mode 1 extends the line, 2 the entity, 3
  // both, anything else neither. pts is emptied first; 1 whenever ent
  // opened, also when nothing was found.
  static int Arx_GetInterOfLineThis(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3dArray& pts,
                                    int mode);
  // Both extended; at least two points needed. The points of least and
  // greatest x (or y) in the current UCS, ties keeping the earlier point,
  // handed back in world coordinates. On 0 the outputs carry no result.
  static int Arx_GetintersectPtOfLineX(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& minPt,
                                       AcGePoint3d& maxPt);
  static int Arx_GetintersectPtOfLineY(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent, AcGePoint3d& minPt,
                                       AcGePoint3d& maxPt);
  // The ray from base through through, with ent bounded: 1 only for exactly
  // one crossing.
  static int Arx_GetInterOfRay(AcGePoint3d base, AcGePoint3d through, AcDbObjectId ent, AcGePoint3d& pt);

  // Yes/no forms. The first two are the same test (segment with segment).
  static int Arx_JudgeIsInterOfLine(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4);
  static int Arx_JudgeIsInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4);
  // Line p1-p2 with segment p3-p4.
  static int Arx_JudgeIsInterOfLinethis(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3, AcGePoint3d p4);
  // Segment p1-p2 with ent as it is, and with ent extended.
  static int Arx_JudgeInterOfLineNotBoth(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent);
  static int Arx_JudgeInterOfLineArg(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectId ent);
};
