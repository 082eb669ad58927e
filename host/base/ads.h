// The editor's C-level types: reals, points, entity and selection-set names,
// result codes, value type codes and the result buffer chain.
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

typedef Adesk::LongPtr ads_name[2];
typedef ads_real ads_matrix[4][4];
enum { X = 0, Y = 1, Z = 2, T = 3 };

#define RTFAIL (-5004)
#define RTINPUTTRUNCATED (-5008)

// Value type codes of a result buffer that is not a drawing group code.
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDOTE 5018
#define RTNIL 5019
#define RTDXF0 5020
#define RTT 5021
#define RTRESBUF 5023
#define RTMODELESS 5027
#define RTINT64 5031

struct ads_binary {
  short clen;
  char* buf;
};

union ads_u_val {
  ads_real rreal;
  ads_real rpoint[3];
  short rint;
  ACHAR* rstring;
  Adesk::LongPtr rlname[2];
  Adesk::Int32 rlong;
  Adesk::Int64 mnInt64;
  ads_binary rbinary;
  unsigned char ihandle[8];
};

struct resbuf {
  resbuf* rbnext;
  short restype;
  ads_u_val resval;
};

// A new result buffer of the given type, its value zeroed; null on failure.
VXHOST_API resbuf* acutNewRb(int type);
// Releases a whole chain, with its strings and binary chunks.
VXHOST_API int acutRelRb(resbuf* rb);
// Builds a chain from (type, value) pairs ended by RTNONE or 0 (group code
// 0 is written RTDXF0). Values: a real for real types, a pointer to 3 reals
// (ads_point) for point types, an int for shorts, an Int32 for longs, an
// Int64 for 64-bit, a wide string for text, an ads_name for names, a pointer
// to ads_binary for binary. RTLB, RTLE, RTDOTE, RTNIL, RTT, RTVOID and -3
// take no value. A type code that is none of these ends the build: nothing
// after it is read (its value's size is not known) and the answer is null,
// with everything built so far released.
VXHOST_API resbuf* acutBuildList(int type, ...);

// Entity and selection-set names.
VXHOST_API int ads_name_equal(const ads_name a, const ads_name b);
VXHOST_API void ads_name_set(const ads_name from, ads_name to);
VXHOST_API void ads_name_clear(ads_name n);
VXHOST_API int ads_name_nil(const ads_name n);
VXHOST_API void ads_point_set(const ads_point from, ads_point to);
#define acdbNameSet ads_name_set
#define acdbNameClear ads_name_clear
#define acdbNameNil ads_name_nil
#define acdbNameEqual ads_name_equal
#define acdbPointSet ads_point_set
