// Point entities.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxPoint {
  VARNOX_UTILITY_CLASS(ArxPoint)

  // A new point entity at pos in model space, colour index 3, closed. The
  // integer argument is accepted and has no effect. Its identifier, null
  // when the append failed (the point is then deleted).
  static AcDbObjectId Arx_CreatePoint(AcGePoint3d pos, int);
};
