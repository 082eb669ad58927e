// The spatial index of a block's entities: a query by box answers the
// live entities whose extents meet the box, in block order.
//
// Entities without extents (getGeomExtents fails) are answered by every
// query, so that a caller that tests them exactly never misses one. The
// index is kept current as entities are added, changed, erased, unerased
// and undone.
#pragma once

#include <vector>

#include "db/dbid.h"
#include "ge/point2d.h"
#include "ge/point3d.h"

namespace vxhost {

// The entities of the block whose extents, projected on the world XY
// plane, meet the box [lo, hi] (boundaries included).
VXHOST_API void queryBox(AcDbObjectId blockId, const AcGePoint2d& lo, const AcGePoint2d& hi,
                         std::vector<AcDbObjectId>& out);

}  // namespace vxhost
