// AcDbRegion: a planar area bounded by loops of lines and circular arcs in
// the plane of its object coordinate system, outer loops counter-clockwise
// and holes clockwise about its normal.
//
// createFromCurves makes one region per closed loop of the curves (each an
// AcDbCurve* the caller owns and keeps): every closed curve that does not
// cross itself is a loop of its own; open lines, arcs and polylines are
// joined end to end (within 1e-8 of the curves' size) and, where they cross
// or touch one another, split there, so that every bounded face they
// enclose becomes a loop (dangling pieces are dropped). Ellipses and
// splines are followed by chords within 1e-6 of their size; lines and
// circular arcs stay exact. The regions come in the order of the first
// curve that bounds them; the caller owns them. eInvalidInput for an empty
// list or a pointer that is not a curve; eOk with no region when no loop
// forms. Curves out of the plane of the first planar curve are left out.
//
// booleanOper unites, intersects or subtracts otherRegion, exactly: the
// boundaries are split where they meet, the pieces each operation keeps
// are joined into loops. otherRegion is left empty. An empty result is an
// empty region (isNull). eInvalidInput for a null other or the region
// itself, eNotApplicable for regions in planes that are not parallel.
#pragma once

#include <memory>

#include "base/ac_array.h"
#include "db/entity.h"

namespace AcDb {
enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
}

namespace vxhost {
struct RegionData;
}

class VXHOST_API AcDbRegion : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegion);
  AcDbRegion();
  ~AcDbRegion() override;

  static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions);

  Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDbRegion* otherRegion);
  Adesk::Boolean isNull() const;
  Acad::ErrorStatus getArea(double& area) const;
  Acad::ErrorStatus getPerimeter(double& perimeter) const;
  Acad::ErrorStatus getNormal(AcGeVector3d& normal) const;
  Acad::ErrorStatus getPlane(AcGePlane& plane) const;
  // Host extension: the number of loops.
  int vxNumLoops() const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // Moves, rotations, mirrors and uniform scales; eCannotScaleNonUniformly
  // for others.
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // The loops as lines and arcs (a loop that is one whole circle as a
  // circle), with the region's properties; the caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  std::unique_ptr<vxhost::RegionData> d_;
};
