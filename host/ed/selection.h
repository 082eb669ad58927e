// Selection sets: named sets of entities made by acedSSGet and acedSSAdd,
// owned by the caller, who frees them with acedSSFree.
//
// acedSSGet modes (points are user coordinates):
//   nullptr  interactive: picks add the entity under the pick box; a point on
//            empty space starts a window whose second corner follows (left to
//            right a window, right to left a crossing window); typed "W",
//            "C", "ALL" or "L" select as those modes; Enter ends, Esc cancels.
//   "W"/"C"  window / crossing window between pt1 and pt2 (ads_point).
//   "WP"/"CP" window / crossing polygon: pt1 is a chain of RTPOINT or
//            RT3DPOINT nodes; fewer than three distinct points fail.
//   "F"      fence: a chain of points (two distinct points at least); picks
//            what the polyline through them meets.
//   "X"      every entity of the drawing's spaces (model space and the
//            layouts), on any layer, with the filter.
//   "L"      the last entity appended.
//   "P"      the previous selection.
// Window, polygon, fence, pick and "L" modes take only visible entities of
// the current space on layers that are on and thawed. "W"/"WP" take entities
// whose extents lie inside; "C"/"CP" also entities whose outline meets the
// boundary (by their extents when the entity cannot intersect).
// The filter is a chain of (group code, value): 0 (or RTDXF0, as acutBuildList
// needs it) entity type (its DXF name),
// 8 layer, 6 linetype, 62 colour index, and -3 followed by 1001 names
// (entities with extended data of a matching application). All conditions
// must hold; text values are wildcard patterns (acutWcMatch) compared
// ignoring case.
// Answers RTNORM and a new set in ss; RTERROR when nothing is selected or
// the mode or points are invalid (ss untouched); RTCAN on Esc.
#pragma once

#include <climits>
#include <type_traits>

#include "base/ads.h"
#include "base/export.h"

VXHOST_API int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter,
                         ads_name ss);
VXHOST_API int acedSSFree(const ads_name sname);
// The number of entities of a set, as a 32-bit count or as the `long` that
// plug-ins written for this interface release declare.
VXHOST_API int acedSSLength(const ads_name sname, Adesk::Int32* len);
VXHOST_API int acedSSLength(const ads_name sname, long* len);
// The entity at index i (0-based); RTERROR out of range or for a bad set.
// The index is a 32-bit or a `long` one; an index of another integer type
// is taken by value, so that no call is ambiguous.
VXHOST_API int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
VXHOST_API int acedSSName(const ads_name ss, long i, ads_name entres);
template <typename I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, Adesk::Int32>::value &&
                                           !std::is_same<I, long>::value,
                                       int> = 0>
inline int acedSSName(const ads_name ss, I i, ads_name entres) {
  if (std::is_unsigned<I>::value &&
      static_cast<unsigned long long>(i) > static_cast<unsigned long long>(LONG_MAX))
    return RTERROR;
  return acedSSName(ss, static_cast<long>(i), entres);
}
// Both names null: a new empty set in result. ename only: a new set holding
// it. Both: adds ename to the set sname (no duplicates) and copies sname to
// result. RTERROR for an invalid entity or set.
VXHOST_API int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// Removes an entity from a set; RTERROR when it is not a member.
VXHOST_API int acedSSDel(const ads_name ename, const ads_name ss);
// RTNORM when the entity is a member of the set.
VXHOST_API int acedSSMemb(const ads_name ename, const ads_name ss);

// The last live entity appended to the drawing's spaces; RTERROR when there
// is none.
VXHOST_API int acdbEntLast(ads_name result);

// Wildcard match of a whole string, case sensitive: # a digit, @ a letter,
// . a character that is neither, * any run (also empty), ? any character,
// ~ at the start negates the pattern, [abc] [a-z] one of, [~...] none of,
// commas separate alternatives, ` takes the next character literally.
// RTNORM on a match, RTERROR otherwise (also for null arguments).
VXHOST_API int acutWcMatch(const ACHAR* string, const ACHAR* pattern);
// As acutWcMatch, ignoring case when ignoreCase is true.
VXHOST_API int acutWcMatchEx(const ACHAR* string, const ACHAR* pattern, bool ignoreCase);
