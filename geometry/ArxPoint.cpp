// Point entities.
#include "geometry/ArxPoint.h"

#include "entity/ArxEntity.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxPoint)

AcDbObjectId ArxPoint::Arx_CreatePoint(AcGePoint3d pos, int) {
  AcDbObjectId id;
  auto* point = new AcDbPoint();
  point->setPosition(pos);
  point->setColorIndex(3, true);
  ArxEntity::Arx_addToModelSpace(point, id);
  // Closing a point that no database took deletes it.
  point->close();
  return id;
}
