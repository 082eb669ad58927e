// Regions made from closed curves and combined: an outline with holes, the
// common part of two areas, or the common part of two groups minus a
// third, added to model space as one region.
//
// Regions are made from the curves with the host's createFromCurves (one
// per closed loop, in the host's order); entities that do not open are
// left out. Only the final region reaches the drawing; every other region
// made is deleted. The result is the new region's identifier, null when
// no region could be formed.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxRegion {
  VARNOX_UTILITY_CLASS(ArxRegion)

  // The first region of the curves minus every other region of them.
  static AcDbObjectId Arx_CreateCommonRegion(AcDbObjectIdArray curves);
  // The same for [first] followed by others.
  static AcDbObjectId Arx_CreateCommonRegion(AcDbObjectId first, AcDbObjectIdArray others);
  // The existing region (left unchanged) intersected with the region of one
  // closed curve; null when region is not a region or the curve does not
  // form exactly one region.
  static AcDbObjectId Arx_CreateCommonRegion(AcDbObjectId region, AcDbObjectId curve);
  // (union of a) intersected with (union of b), minus (union of c); null
  // when a or b forms no region.
  static AcDbObjectId Arx_CreateCommonRegion(AcDbObjectIdArray a, AcDbObjectIdArray b, AcDbObjectIdArray c);
};
