// Faces and traces: AcDbFace (a three- or four-sided face in space whose
// edges may each be invisible) and AcDbTrace (a filled quadrilateral in the
// plane of its normal, drawn like a solid). They meet other entities
// through their outlines: the face's visible edges, the trace's boundary.
#pragma once

#include "db/entity.h"

// Corners in world coordinates, in order around the face; a triangle
// repeats its third corner as the fourth. Edge i runs from corner i to
// corner i + 1 (edge 3 back to corner 0). Indices above 3 give
// eInvalidIndex.
namespace vxhost {
struct Quad;
}  // namespace vxhost

class VXHOST_API AcDbFace : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbFace);
  AcDbFace();
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
           Adesk::Boolean e0vis = true, Adesk::Boolean e1vis = true, Adesk::Boolean e2vis = true,
           Adesk::Boolean e3vis = true);
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, Adesk::Boolean e0vis = true,
           Adesk::Boolean e1vis = true, Adesk::Boolean e2vis = true, Adesk::Boolean e3vis = true);
  ~AcDbFace() override;

  Acad::ErrorStatus getVertexAt(Adesk::UInt16 index, AcGePoint3d& p) const;
  Acad::ErrorStatus setVertexAt(Adesk::UInt16 index, const AcGePoint3d& p);
  Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const;
  Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 index);
  Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 index);

  // The box of the four corners, invisible edges included.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // A face does not break into simpler entities: eNotApplicable, nothing added.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // The visible edges of non-zero length.
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d pts_[4];
  Adesk::UInt16 invisible_ = 0;  // bit i: edge i is invisible
};

// Corners in the order of the DXF record, as for AcDbSolid: the outline
// runs 0, 1, 3, 2, and a triangle repeats its third corner as the fourth.
// The corners are kept in world coordinates; they lie in the plane of the
// normal.
class VXHOST_API AcDbTrace : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTrace);
  AcDbTrace();
  AcDbTrace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);
  ~AcDbTrace() override;

  Acad::ErrorStatus getPointAt(Adesk::UInt16 index, AcGePoint3d& p) const;  // eInvalidIndex above 3
  Acad::ErrorStatus setPointAt(Adesk::UInt16 index, const AcGePoint3d& p);
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // New lines along the outline, one per side of non-zero length, with
  // this trace's properties, thickness and normal; the caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  vxhost::Quad quad() const;
  AcGePoint3d pts_[4];
  double thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};
