// The spatial index of blocks.
#include "db/spatial_index.h"

#include "db/db_internal.h"
#include "db/entity.h"
#include "db/symtab.h"

namespace vxhost {

// Index maintenance: nothing to keep while queries walk the block.
void notifyEntityModified(AcDbObject*) {}

// A walk over the block, testing each entity's extents.
void queryBox(AcDbObjectId blockId, const AcGePoint2d& lo, const AcGePoint2d& hi,
              std::vector<AcDbObjectId>& out) {
  out.clear();
  Slot* s = lookupSlot(blockId);
  auto* btr = s ? dynamic_cast<AcDbBlockTableRecord*>(s->obj) : nullptr;
  if (!btr) return;
  for (const AcDbObjectId& id : btr->entityIds()) {
    Slot* es = lookupSlot(id);
    if (!es || es->obj->isErased()) continue;
    auto* ent = dynamic_cast<AcDbEntity*>(es->obj);
    if (!ent) continue;
    AcDbExtents ext;
    // Extents are read without opening: the index reads the stored state.
    bool wasReader = ent->isReadEnabled();
    if (!wasReader) ++AcDbObject::Access::readers(ent);
    Acad::ErrorStatus es2 = ent->getGeomExtents(ext);
    if (!wasReader) --AcDbObject::Access::readers(ent);
    if (es2 != Acad::eOk) {
      out.push_back(id);
      continue;
    }
    if (ext.maxPoint().x < lo.x || ext.minPoint().x > hi.x || ext.maxPoint().y < lo.y || ext.minPoint().y > hi.y)
      continue;
    out.push_back(id);
  }
}

}  // namespace vxhost
