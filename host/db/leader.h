// AcDbLeader (DXF LEADER): a path of vertices from an arrowhead to an
// annotation, straight or a spline through the vertices.
//
// Its extents, explode and intersections follow the path: a straight path
// is its segments (explode gives lines), a spline path the spline that the
// vertices fit (explode gives that spline). The groups of the file the host
// does not read are kept in order and written back in place.
#pragma once

#include "db/entity.h"

class VXHOST_API AcDbLeader : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLeader);
  AcDbLeader();
  ~AcDbLeader() override;

  int numVertices() const;
  // The vertex at index; the origin for an index out of range.
  AcGePoint3d vertexAt(int index) const;
  // Adesk::kFalse (nothing changes) for an index out of range or an object
  // not open for write.
  Adesk::Boolean setVertexAt(int index, const AcGePoint3d& p);
  Adesk::Boolean appendVertex(const AcGePoint3d& p);
  void removeLastVertex();
  AcGePoint3d firstVertex() const { return vertexAt(0); }
  AcGePoint3d lastVertex() const { return vertexAt(numVertices() - 1); }

  bool hasArrowHead() const;
  void enableArrowHead();
  void disableArrowHead();
  bool isSplined() const;
  void setToSplineLeader();
  void setToStraightLeader();
  bool hasHookLine() const;
  // The hook line's direction against the horizontal direction: true when
  // it points the same way.
  bool isHookLineSameDirection() const;
  // What the leader was made for: 0 text, 1 tolerance, 2 a block, 3 none.
  int annotationType() const;
  AcDbObjectId annotationObjId() const;
  Acad::ErrorStatus attachAnnotation(AcDbObjectId annoId);
  Acad::ErrorStatus detachAnnotation();
  double annoHeight() const;
  double annoWidth() const;
  AcDbObjectId dimensionStyle() const;
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId id);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  AcGeVector3d horizontalDirection() const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

  struct Data;

 private:
  Data* d_;
};
