// Regions from curves and their booleans.
#include "spatial/ArxRegion.h"

#include "entity/ArxEntity.h"

// Turns closed curves into in-memory regions, combines them with boolean operations and puts only
// the combined region into model space. The overloads collect their operands through regionsOf,
// own them as raw pointers, hand the result to addRegion and delete the other regions before
// returning. They differ in the operation: subtracting from the first region, intersecting with an
// existing one, or intersecting two unions and subtracting a third.
VARNOX_DEFINE_UTILITY_CLASS(ArxRegion)

namespace {

// The regions of the curves that open (each closed again).
AcDbVoidPtrArray regionsOf(const AcDbObjectIdArray& ids) {
  AcDbVoidPtrArray curves, regions;
  AcArray<AcDbEntity*> open;
  for (AcDbObjectId id : ids) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    open.append(ent);
    if (AcDbCurve::cast(ent)) curves.append(ent);
  }
  // The curves must still be open while the regions are built from them, so closing comes after
  // this step.
  if (!curves.isEmpty()) AcDbRegion::createFromCurves(curves, regions);
  for (AcDbEntity* ent : open) ent->close();
  return regions;
}

void deleteAll(AcDbVoidPtrArray& regions, int from = 0) {
  for (int i = from; i < regions.length(); ++i) delete static_cast<AcDbRegion*>(regions[i]);
  regions.setLogicalLength(0);
}

// The union of the regions into the first, the others deleted.
AcDbRegion* unite(AcDbVoidPtrArray& regions) {
  // Needs at least one region; the callers test for an empty array first.
  auto* r = static_cast<AcDbRegion*>(regions[0]);
  for (int i = 1; i < regions.length(); ++i) {
    auto* other = static_cast<AcDbRegion*>(regions[i]);
    r->booleanOper(AcDb::kBoolUnite, other);
    delete other;
  }
  // Ownership passes to the caller with the returned pointer, so the array must not keep pointers
  // to it or to the deleted regions.
  regions.setLogicalLength(0);
  return r;
}

// Adds the region to model space and closes it; its identifier, or null.
AcDbObjectId addRegion(AcDbRegion* r) {
  AcDbObjectId id;
  Acad::ErrorStatus es = ArxEntity::Arx_addToModelSpace(r, id);
  r->close();
  return es == Acad::eOk ? id : AcDbObjectId();
}

}  // namespace

AcDbObjectId ArxRegion::Arx_CreateCommonRegion(AcDbObjectIdArray curves) {
  if (curves.isEmpty()) return AcDbObjectId();
  AcDbVoidPtrArray regions = regionsOf(curves);
  if (regions.isEmpty()) return AcDbObjectId();
  // The order decides the outline: regions R0, R1, R2 give (R0 - R1) - R2.
  auto* r = static_cast<AcDbRegion*>(regions[0]);
  for (int i = 1; i < regions.length(); ++i)
    r->booleanOper(AcDb::kBoolSubtract, static_cast<AcDbRegion*>(regions[i]));
  // A clone goes to the drawing, so the whole array, first region included, can be deleted below.
  auto* copy = AcDbRegion::cast(r->clone());
  AcDbObjectId id = copy ? addRegion(copy) : AcDbObjectId();
  deleteAll(regions);
  return id;
}

AcDbObjectId ArxRegion::Arx_CreateCommonRegion(AcDbObjectId first, AcDbObjectIdArray others) {
  AcDbObjectIdArray all;
  all.append(first);
  all.append(others);
  return Arx_CreateCommonRegion(all);
}

AcDbObjectId ArxRegion::Arx_CreateCommonRegion(AcDbObjectId region, AcDbObjectId curve) {
  AcDbObjectIdArray one;
  one.append(curve);
  AcDbVoidPtrArray regions = regionsOf(one);
  AcDbRegion* existing = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(existing, region, AcDb::kForRead) == Acad::eOk) {
    // The existing region is open for read only, so the intersection is done on a clone.
    auto* copy = AcDbRegion::cast(existing->clone());
    existing->close();
    if (copy && regions.length() == 1) {
      copy->booleanOper(AcDb::kBoolIntersect, static_cast<AcDbRegion*>(regions[0]));
      id = addRegion(copy);
    } else {
      delete copy;
    }
  }
  deleteAll(regions);
  return id;
}

AcDbObjectId ArxRegion::Arx_CreateCommonRegion(AcDbObjectIdArray a, AcDbObjectIdArray b,
                                               AcDbObjectIdArray c) {
  AcDbVoidPtrArray ra = regionsOf(a), rb = regionsOf(b);
  if (ra.isEmpty() || rb.isEmpty()) {
    deleteAll(ra);
    deleteAll(rb);
    return AcDbObjectId();
  }
  AcDbRegion* A = unite(ra);
  AcDbRegion* B = unite(rb);
  A->booleanOper(AcDb::kBoolIntersect, B);
  delete B;
  // Built only once a and b have both given regions, so the early return has nothing of c to
  // delete. When c forms no region, the intersection stays whole.
  AcDbVoidPtrArray rc = regionsOf(c);
  if (!rc.isEmpty()) {
    AcDbRegion* C = unite(rc);
    A->booleanOper(AcDb::kBoolSubtract, C);
    delete C;
  }
  return addRegion(A);
}
