// Coordinate systems and the current view.
//
// acedTrans converts pt from one system to another; each system is a result
// buffer of type RTSHORT: 0 world (WCS), 1 the drawing's current UCS
// (UCSORG, UCSXDIR, UCSYDIR), 2 the display system of the current view
// (origin at the view's target, z along the view direction, x horizontal in
// the world, turned by the view twist), or RT3DPOINT: the object system of
// that extrusion direction (arbitrary axis rule). disp nonzero converts a
// displacement (no origin shift). pt and result may be the same array.
// RTNORM, or RTERROR for an unknown system or null argument.
#pragma once

#include "base/acad_status.h"
#include "base/ads.h"
#include "base/export.h"

class AcDbViewTableRecord;
class AcDbViewport;
class AcGeMatrix3d;

VXHOST_API int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp,
                         ads_point result);

// Makes the view's settings (centre in display coordinates, height, width,
// target, direction, twist, lens length, clipping) those of the current
// viewport; viewport names the viewport to change, null for the current one
// (the only one: a viewport given is taken as the current one too).
// eInvalidInput for a null view or a degenerate size or direction.
VXHOST_API Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport* viewport);

// The current UCS of the working database as a matrix from user to world
// coordinates: its columns are the x, y and z axes and the origin. eOk;
// eNoDatabase (mat unchanged) without a working database.
VXHOST_API Acad::ErrorStatus acedGetCurrentUCS(AcGeMatrix3d& mat);
// Makes the system of mat the current UCS, unnamed (UCSNAME ""), so that
// UCSORG, UCSXDIR, UCSYDIR and every conversion from and to user coordinates
// follow. mat must be a rigid motion: unit axes at right angles forming a
// right-handed system, no perspective; otherwise eInvalidInput and nothing
// changes. eNoDatabase without a working database.
VXHOST_API Acad::ErrorStatus acedSetCurrentUCS(const AcGeMatrix3d& mat);
