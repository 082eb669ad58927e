// Small numeric helpers: random numbers and angles, turning sense, sorting,
// the largest element, rounding and reversing identifier arrays; and points
// inside and outside a closed boundary.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxCalculate {
  VARNOX_UTILITY_CLASS(ArxCalculate)

  // A random angle in [0, 6.2831852] from the C runtime's generator (never
  // seeded here), scaled from 0..32767.
  static double Arx_getRandAngle();
  // low + (high - low) * r / 32767 for r in 0..32767; both ends reachable.
  static double Arx_getRandNum(double low, double high);
  // 1 when p1, p2, p3 turn counter-clockwise in the XY plane (z ignored);
  // 0 when they turn clockwise or are collinear.
  static int Arx_isClockWise3Point(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3);
  // The centre of the circle through three points, from the crossing of the
  // perpendicular bisectors of p1-p2 and p2-p3 (each the half chord turned
  // by +1.5707963). Only x and y count; z of the result is 0. Collinear
  // points (parallel bisectors) give the origin.
  static AcGePoint3d Arx_calPtOfCircleCenter(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3);
  // Sorts in place, ascending when the flag is non-zero, else descending;
  // equal elements keep their order.
  static void Arx_TaxisNumArr(AcArray<int>& arr, int ascending);
  static void Arx_TaxisNumArr(AcGeDoubleArray& arr, int ascending);
  // The index of the largest element (the first of equal ones) and its
  // value; -1 and largest unchanged for an empty array.
  static int Arx_CalMostDou(AcGeDoubleArray arr, double& largest);
  // The corners of the box around pts in the current UCS (z dropped), each
  // converted back to world coordinates. Both start as the origin; 0 and
  // the origin for an empty array, else 1.
  static int Arx_getPLinePointOfLBRT(AcGePoint3dArray pts, AcGePoint3d& leftBottom, AcGePoint3d& rightTop);
  // x rounded to digits decimals (a negative count counts as 0): the value
  // x * 10^digits + 0.5 truncated toward zero, divided back. Positive
  // values round half up; negative ones round toward zero (-2.7 gives
  // -2.0). Defined for every finite x; when the scaled value is not finite,
  // x is returned as it is.
  static double Arx_RoundDouble(double x, int digits);
  // Reverses the array in place (the caller's array keeps its identity).
  static void Arx_converseIdArr(AcDbObjectIdArray& ids);

  // ---- Points inside and outside a boundary ----------------------------
  // The boundary is a polyline of any kind (lightweight, old-style 2d or
  // 3d), read by its vertices only (bulges play no part). Only pt.x and
  // pt.y are ever written; pt.z keeps the caller's value. Nothing is
  // printed.
  //
  // A point inside: 0 and pt unchanged for fewer than three vertices (also
  // for an entity that is not a polyline or does not open). Three vertices:
  // the midpoint of the median from vertex 2 (inside any non-degenerate
  // triangle, not tested), 1. More: the midpoints of vertex pairs i, j with
  // |i - j| > 1, i and then j running 0 .. n - 1 (each pair in both orders,
  // first and last vertex included), the first one that
  // ArxJudgeClass::Arx_JudgePointInRegion accepts (inside or on the
  // boundary); 1. 0 when none is accepted, pt then holding the last
  // candidate. Up to n^2 candidates are tested at a cost linear in n each.
  static int Arx_GetPointInRegion(AcDbObjectId boundary, AcGePoint3d& pt);
  // A point outside: from the inner point q above, a ray straight down the
  // world y axis; for each crossing s with the boundary (in the host's
  // order), the candidate q + (s - q) * (|s - q| + 10), which lies beyond
  // s; the first one that the containment test rejects, 1. 0 when there is
  // no inner point (pt unchanged), or no crossing or no candidate outside
  // (pt then holds the inner point or the last candidate). The crossings
  // are found in plan (ray and boundary projected onto the world XY
  // plane), so the boundary's elevation and the caller's pt.z play no
  // part; pt.z is never written.
  static int Arx_GetPointOutRegion(AcDbObjectId boundary, AcGePoint3d& pt);
};
