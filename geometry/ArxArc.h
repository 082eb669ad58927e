// Arc computations: the tangent values of a circular curve between two
// straight lines, and an arc entity in polyline form.
//
// Curve design (start A, end B, centre C, world coordinates): the work is
// done in the current UCS. The tangent at each end is the line through it
// perpendicular to its radius (direction to the centre turned by
// 1.5707963); P is where the two tangents meet. For a true arc of radius R
// and included angle D the tangent length is R tan(D/2) and the external
// distance R (1/cos(D/2) - 1). The operations do not check |A-C| = |B-C|.
//
// Parallel tangents (a half circle, or A = B): the tangents do not meet.
// The operations still answer 1; the tangent length and the external
// distance are then +infinity (the limit of both values as the arc opens to
// a half circle) and the meeting point is left as the caller gave it.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxArc {
  VARNOX_UTILITY_CLASS(ArxArc)

  // |A - P|, in UCS values. Always 1.
  static int Arx_CalArctangentLength(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, double& length);
  // |C - P| - |C - A|, the distance from the arc to P along the line from
  // the centre. Always 1.
  static int Arx_CalArcOutSpaceLen(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, double& length);
  // P in world coordinates. Always 1.
  static int Arx_CalArcOutInterPt(AcGePoint3d start, AcGePoint3d end, AcGePoint3d center, AcGePoint3d& pt);

  // The bulge of the single polyline segment from the arc's start point to
  // its end point that reproduces it: the sagitta (found where the chord's
  // perpendicular bisector, built at z = 0, meets the arc) over half the
  // chord, negative when the arc turns clockwise seen from above. An arc
  // that does not reach the plane z = 0 gives 0. An arc whose ends coincide
  // (a full turn) cannot be one segment: its bulge is 0. bulge is set to 0
  // first; 0 for a null arc, else 1. The arc stays open as it was given.
  static int Arx_getArcBugle(AcDbArc* arc, double& bulge);
  // start and end point and bulge of the arc id (opened for read and
  // closed); 0 when id is not an arc that opens.
  static int Arx_TransArcToPolyline(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end, double& bulge);
  // The arc as a path: pts = {start, end}, bulges = {bulge}. Both arrays are
  // emptied first; 0 for a null arc or an id that is not an arc.
  static int Arx_TransArcToPolyline(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges);
  static int Arx_TransArcToPolyline(AcDbArc* arc, AcGePoint3dArray& pts, AcGeDoubleArray& bulges);
};
