// Command-line input: every function reads the editor's queue of replies
// (point, typed text, distance, entity pick, Enter, Esc), filled by a test
// script or by the terminal (vxhost::setTerminalInput). Points typed or
// picked are user coordinates. Every prompt and printed text goes to the
// transcript (and to the terminal when one is attached).
//
// Results: RTNORM a value, RTNONE Enter (where allowed), RTCAN Esc (the
// transcript shows "*Cancel*"), RTKWORD a keyword (read it with
// acedGetInput), RTERROR where a function documents it. A reply of the wrong
// kind prints a message and asks again, as does Enter where acedInitGet
// refused it. An empty queue with no terminal answers as Esc does.
#pragma once

#include <cstddef>

#include "base/ads.h"
#include "base/export.h"

// acedInitGet flags: they and the keyword list apply to the next input call
// only.
#define RSG_NONULL 0x0001  // Enter is refused
#define RSG_NOZERO 0x0002  // zero is refused
#define RSG_NONEG 0x0004   // negative values are refused
#define RSG_NOLIM 0x0008   // no limits checking
#define RSG_GETZ 0x0010    // distances are measured in 3D
#define RSG_DASH 0x0020    // dashed rubber band
#define RSG_2D 0x0040      // distances are measured in the XY plane
#define RSG_OTHER 0x0080   // any text is taken as a keyword
#define RSG_DDISTFIRST 0x0100
#define RSG_TRACKUCS 0x0200
#define RSG_NOORTHOZ 0x0400
#define RSG_NOOSNAP 0x0800
#define RSG_NODDIST 0x1000

// Sets the flags and keywords of the next input call. kwl is a list of
// keywords separated by spaces; the capital letters of a keyword are its
// abbreviation. A reply matches a keyword, ignoring case, when it is the
// abbreviation or a prefix of the keyword that takes in all its capitals
// ("Arc": a, ar, arc; "eXit": x, ex, exi, exit). Keywords after a lone "_"
// are the global names of the local ones before it, in the same order; a
// reply starting with "_" matches the global names. acedGetInput gives the
// keyword as declared (its global name). Always RTNORM.
VXHOST_API int acedInitGet(int val, const ACHAR* kwl);

// A point. pt, when given, is the base point of the rubber band: a typed
// "@dx,dy[,dz]" is relative to it (to LASTPOINT without one), and picked
// points follow ORTHOMODE from it. Picked points follow SNAPMODE
// (SNAPBASE, SNAPANG, SNAPUNIT); typed "x,y[,z]" points are taken as typed
// (z is 0 when omitted). Sets LASTPOINT on RTNORM.
VXHOST_API int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
// The second corner of a window from pt (the base point is required).
VXHOST_API int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result);
// A distance: a typed number, a distance reply, or a point: the distance from
// pt to it, or, without pt, from it to a second point asked for. 3D unless
// RSG_2D. RSG_NOZERO / RSG_NONEG refuse zero / negative values.
VXHOST_API int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result);
// A real number, typed or as a distance reply.
VXHOST_API int acedGetReal(const ACHAR* prompt, ads_real* result);
// An integer from -32768 to 32767.
VXHOST_API int acedGetInt(const ACHAR* prompt, int* result);
// Text. With cronly 0 a space ends the input as Enter does (what follows the
// space is the next reply); otherwise only Enter ends it. Enter gives RTNORM
// and an empty string; acedInitGet does not apply. The result buffer holds
// bufLen characters (133 for the form without bufLen); longer text is cut to
// fit and answers RTINPUTTRUNCATED.
VXHOST_API int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result);
VXHOST_API int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);
// An entity picked at a point: the top-most entity of the current space
// (on a layer that is on and thawed) that meets the pick box (PICKBOX pixels
// at the current view scale) around the point. A pick on empty space or
// Enter answers RTERROR (ERRNO 7 and 52); a typed point picks there.
// ptres is the pick point in user coordinates.
VXHOST_API int acedEntSel(const ACHAR* prompt, ads_name entres, ads_point ptres);
// The keyword of the last input call that answered RTKWORD, as declared (or
// the text typed when RSG_OTHER took it); RTERROR and "" when there is none.
VXHOST_API int acedGetInput(ACHAR* str);
VXHOST_API int acedGetInput(ACHAR* str, size_t bufLen);

// Prints to the transcript. The format follows the Windows conventions for
// wide strings (%s is a wide string); the result is the number of characters.
VXHOST_API int acutPrintf(const ACHAR* format, ...);
VXHOST_API int acedPrompt(const ACHAR* str);
