// Other entities: AcDbSolid (a filled triangle or quadrilateral),
// AcDb3dSolid (a body; this host models box bodies), AcDbMline (a
// multiline of parallel elements) and AcDbRasterImage (an image in its
// frame). They meet other entities through their outlines: the solid's
// edges, the body's edges, the multiline's element lines, the image frame.
#pragma once

#include <memory>

#include "db/entity.h"

namespace vxhost {
class KeptFields;
}

namespace vxhost {
struct Quad;
}  // namespace vxhost

class VXHOST_API AcDbSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSolid);
  AcDbSolid();
  // Corners in the order of the DXF record: the outline runs 0, 1, 3, 2.
  // A triangle repeats its third corner as the fourth.
  AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);
  AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2);
  ~AcDbSolid() override;

  Acad::ErrorStatus getPointAt(Adesk::UInt16 index, AcGePoint3d& p) const;  // eInvalidIndex above 3
  Acad::ErrorStatus setPointAt(Adesk::UInt16 index, const AcGePoint3d& p);
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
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

// A body. The host builds boxes (createBox) and keeps them as a
// transformed unit cube; a body without a shape has no extents.
class VXHOST_API AcDb3dSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dSolid);
  AcDb3dSolid();
  ~AcDb3dSolid() override;

  // A box centred on the origin; eInvalidInput unless every size is > 0.
  Acad::ErrorStatus createBox(double xLen, double yLen, double zLen);
  Adesk::Boolean isNull() const;
  Acad::ErrorStatus getArea(double& area) const;
  Acad::ErrorStatus getVolume(double& volume) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  void corners(AcGePoint3d c[8]) const;
  bool hasShape_ = false;
  AcGeMatrix3d shape_;  // maps the cube [-0.5, 0.5]^3 onto the box
};

// A multiline: vertices joined by parallel elements at offsets from the
// justification line. One made here has the standard style's two elements
// at +0.5 and -0.5, times the scale, mitred at the joints. One read from a
// file keeps its style and the element parameters of each vertex as read
// (its elements follow them), until its vertices or its shape are edited:
// the standard elements are then computed again.
class VXHOST_API AcDbMline : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMline);
  enum Justification { kTop = 0, kZero = 1, kBottom = 2 };
  AcDbMline();
  ~AcDbMline() override;

  Acad::ErrorStatus appendSeg(const AcGePoint3d& p);
  Acad::ErrorStatus removeLastSeg(AcGePoint3d& lastPoint);
  int numVertices() const;
  AcGePoint3d vertexAt(int index) const;
  Acad::ErrorStatus moveVertexAt(int index, const AcGePoint3d& p);
  double scale() const;
  Acad::ErrorStatus setScale(double s);
  Justification justification() const;
  Acad::ErrorStatus setJustification(Justification j);
  Adesk::Boolean closedMline() const;
  Acad::ErrorStatus setClosedMline(Adesk::Boolean closed);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  // The element lines: one polyline of points per element offset.
  std::vector<std::vector<AcGePoint3d>> elements() const;
  // Whether the element parameters read with the vertices still apply.
  bool keptApplies() const;
  // Forgets the read element parameters; a style with other than the
  // standard two elements gives way to the standard one.
  void dropKept();
  // The drawing's style of the multiline's style name, and its name as the
  // drawing spells it.
  AcDbObjectId standardStyle(std::wstring& name) const;
  void standardOffsets(double offsets[2]) const;
  std::vector<std::pair<AcGeVector3d, AcGeVector3d>> standardJoints() const;
  // What a file gives each vertex: the direction of its segment, its mitre
  // and, per element, the parameters along the mitre and the segment (41)
  // and of the area fill (42).
  struct KeptVertex {
    AcGeVector3d dir, miter;
    std::vector<std::vector<double>> params, fills;
  };
  std::wstring styleName_ = L"STANDARD";
  AcDbObjectId style_;
  int elementCount_ = 2;
  int capFlags_ = 0;  // start and end caps suppressed (4, 8)
  std::vector<KeptVertex> kept_;
  AcGePoint3dArray verts_;
  double scale_ = 1.0;
  Justification just_ = kTop;
  bool closed_ = false;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A raster image placed in a parallelogram frame: origin (lower left),
// u (the bottom edge) and v (the left edge). It names its image definition
// and the reactor it owns that ties it to that definition; what a file gives
// of its display (brightness, contrast, fade, clip boundary in pixels and
// the like) is kept in order and written back.
class VXHOST_API AcDbRasterImage : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRasterImage);
  AcDbRasterImage();
  ~AcDbRasterImage() override;

  // eInvalidInput for parallel or zero edges.
  Acad::ErrorStatus setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v);
  void getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const;
  AcDbObjectId imageDefId() const;
  Acad::ErrorStatus setImageDefId(AcDbObjectId id);
  // The reactor object this image owns (null when none). A copy of the
  // image owns none.
  AcDbObjectId reactorId() const;
  Acad::ErrorStatus setReactorId(AcDbObjectId id);
  // The image's size in pixels as its file gave it ((1, 1) when not known).
  AcGeVector2d imageSize() const;
  // The clip boundary in pixel coordinates as its file gave it (empty when
  // the image is not clipped).
  Acad::ErrorStatus getClipBoundary(AcGePoint2dArray& pixels) const;
  // The frame's corners, counter-clockwise from the origin, closed (5).
  Acad::ErrorStatus getVertices(AcGePoint3dArray& verts) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d origin_;
  AcGeVector3d u_ = AcGeVector3d::kXAxis, v_ = AcGeVector3d::kYAxis;
  AcDbObjectId imageDef_, reactor_;
  AcGeVector2d size_{1.0, 1.0};
  std::shared_ptr<const vxhost::KeptFields> kept_;  // the file's other groups, in order
};
