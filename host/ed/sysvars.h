// System variables: one table of name, type, default, range and read-only
// flag (see sysvars.cpp). Names are matched ignoring case.
//
// acedGetVar fills result with the variable's own type (RTSHORT, RTREAL,
// RTPOINT, RT3DPOINT or RTSTR); a string is allocated with malloc and the
// caller frees it with free. Unknown name: RTERROR and result untouched.
//
// acedSetVar takes the variable's type; an integer variable also takes
// RTLONG, a real one RTSHORT, RTLONG and RTANG, a point variable RTPOINT or
// RT3DPOINT (a 2D point gets z 0). Unknown name: RTERROR. Read-only
// variable, value of the wrong type or out of range: RTREJ, and nothing
// changes.
#pragma once

#include "base/ads.h"
#include "base/export.h"

VXHOST_API int acedGetVar(const ACHAR* sym, resbuf* result);
VXHOST_API int acedSetVar(const ACHAR* sym, const resbuf* val);
