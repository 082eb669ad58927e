// Named user coordinate systems (UCS) of the working database, exchanged as
// (name, origin, angle) triples of planar systems: the angle is the turn of
// the X axis about the world Z axis, in degrees, converted to and from
// radians with the constant 3.1415926.
//
// Results are 1 for success and 0 for failure.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxUCS {
  VARNOX_UTILITY_CLASS(ArxUCS)

  // 1 and the identifier of the named UCS (null otherwise).
  static int Arx_getCoordinate(CString name, AcDbObjectId& ucsId);
  // Creates or updates one named UCS per name: origin origins[i], X axis
  // turned by angles[i] degrees from the world X axis, Y axis a quarter turn
  // further, both in the world XY plane. Names without an origin and an
  // angle (the arrays are shorter) are passed over, as are records that
  // cannot be opened or names the table refuses. 1 unless the UCS table
  // cannot be opened.
  static int Arx_setAllCoordinate(CStringArray& names, AcGePoint3dArray origins, AcGeDoubleArray angles);
  // The same with origins at z = 0.
  static int Arx_setAllCoordinate(CStringArray& names, AcGePoint2dArray origins, AcGeDoubleArray angles);
  // Every named UCS in table order: name, origin and the angle of its X axis
  // about the world Z axis in degrees, from -180 to 180 (the direction of
  // the X axis projected on the XY plane). 1 when at least one was read.
  static int Arx_getAllCoordinate(CStringArray& names, AcGePoint3dArray& origins, AcGeDoubleArray& angles);
  // The same with the origins' x and y.
  static int Arx_getAllCoordinate(CStringArray& names, AcGePoint2dArray& origins, AcGeDoubleArray& angles);
  // Erases the named UCSs that exist; 1 when at least one was erased.
  static int Arx_DelCoordinate(CStringArray& names);
  // The angle of the current named UCS's X axis in the XY plane, radians
  // from 0 to 2 pi. 0 with angle 0.0 when the current UCS has no name.
  static int Arx_getcCoordinateXangle(double& angle);
  // The X and Y axes of the current named UCS; 0 with the vectors left as
  // they were when the current UCS has no name.
  static int Arx_getcCoordinateaxisVector(AcGeVector3d& xAxis, AcGeVector3d& yAxis);
};
