// The pure geometric helpers of the editor's utility set, on ads_point
// (double[3]) arguments, and the result codes they share with the editor.
#pragma once

#include "base/adesk.h"
#include "base/export.h"

#ifndef VXHOST_ADS_TYPES_DEFINED
#define VXHOST_ADS_TYPES_DEFINED
typedef double ads_real;
typedef ads_real ads_point[3];
// Result codes of the editor's functions.
#define RTNONE 5000
#define RTNORM 5100
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTKWORD (-5005)
#endif

// Direction angle of the line pt1 -> pt2 projected on the XY plane, measured
// counter-clockwise from the x axis, in [0, 2 pi). Equal points (in XY) give
// 0; a non-finite coordinate gives NaN.
VXHOST_API ads_real acutAngle(const ads_point pt1, const ads_point pt2);

// The point at dist from pt in the XY direction angle; z is pt's z. RTNORM.
VXHOST_API int acutPolar(const ads_point pt, ads_real angle, ads_real dist, ads_point result);

// Distance between two points in space.
VXHOST_API ads_real acutDistance(const ads_point pt1, const ads_point pt2);

// The intersection of line from1-to1 with line from2-to2 (in space: the lines
// must meet within 1e-10 of their size). With teston nonzero the point must
// lie on both segments (within 1e-10 of their length), else the lines are
// taken as infinite. RTNORM and the point on success; RTNONE for parallel,
// skew or zero-length lines and for a crossing outside a segment (result
// unchanged); RTERROR for a null pointer or a non-finite coordinate.
VXHOST_API int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2,
                          const ads_point to2, int teston, ads_point result);

// Formats val as text in str with prec decimal places (0..8; -1 means 4)
// and unit: 1 scientific ("1.2500E+01"), 2 decimal ("12.50"), 3 engineering
// (feet and decimal inches, "1'-0.50\""), 4 architectural (feet and
// fractional inches, "1'-0 1/2\""), 5 fractional ("12 1/2"), -1 decimal.
// Always with '.' as decimal point, whatever the locale. str must hold 64
// characters. RTNORM on success; RTERROR (str set to "") for a null str, a
// non-finite value or an unknown unit.
VXHOST_API int acdbRToS(ads_real val, int unit, int prec, ACHAR* str);
