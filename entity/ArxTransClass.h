// Conversions of points and vectors between the world system (WCS), the
// current user system (UCS) and the display system of the current view
// (DCS), through the host's acedTrans.
//
// Points convert as positions. Vectors convert as displacements, so a
// converted vector equals the difference of its converted end points
// whatever the origins of the two systems. The two-component forms convert
// with z = 0 and return x and y. When the host cannot convert, the result is
// what the host left (a default value for the value-returning forms).
// Arx_DcsToUcsPoint converts to the world system, like Arx_DcsToWcsPoint.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxTransClass {
  VARNOX_UTILITY_CLASS(ArxTransClass)

  static AcGePoint3d Arx_WcsToUcsPoint(AcGePoint3d pt);
  static AcGePoint2d Arx_WcsToUcsPoint(AcGePoint2d pt);
  // pt and result may be the same array.
  static void Arx_WcsToUcsPoint(double* const pt, double (&result)[3]);
  static AcGePoint3d Arx_WcsToDcsPoint(AcGePoint3d pt);
  static AcGePoint2d Arx_WcsToDcsPoint(AcGePoint2d pt);
  static void Arx_WcsToDcsPoint(double* const pt, double (&result)[3]);
  static AcGePoint3d Arx_UcsToWcsPoint(AcGePoint3d pt);
  static AcGePoint2d Arx_UcsToWcsPoint(AcGePoint2d pt);
  static void Arx_UcsToWcsPoint(double* const pt, double (&result)[3]);
  static AcGePoint3d Arx_DcsToWcsPoint(AcGePoint3d pt);
  static AcGePoint3d Arx_DcsToUcsPoint(AcGePoint3d pt);
  static AcGeVector3d Arx_WcsToUcsVector(AcGeVector3d v);
  static AcGeVector2d Arx_WcsToUcsVector(AcGeVector2d v);
  static AcGeVector3d Arx_UcsToWcsVector(AcGeVector3d v);
  static AcGeVector2d Arx_UcsToWcsVector(AcGeVector2d v);
};
