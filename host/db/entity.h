// AcDbEntity: an object of a drawing that has a place in a block, common
// properties and geometry; AcDbPoint, the point entity.
//
// Properties: colour (by layer unless set), layer, linetype (by layer
// unless set), linetype scale (1.0), line weight (by layer) and visibility.
// Setters need the entity open for write (eNotOpenForWrite otherwise, and
// nothing changes). Setting a layer or linetype by name or identifier needs
// a record of the entity's database (eKeyNotFound / eInvalidInput); a
// layer that is hidden is refused unless allowed. A colour index above 256
// is refused (eOutOfRange), as are a linetype scale that is not positive
// and a line weight that is not one of the standard values (eInvalidInput).
//
// Filing: AcDbEntity::dwgOutFields / dxfOutFields write the common entity
// data followed by the geometry of the host entity class the object is made
// of (a point's position, thickness, normal and angle), so a class derived
// from a host entity keeps its inherited geometry whichever level of the
// filing it calls. The groups of the common part that the host does not
// interpret (transparency, material, plot style, shadow mode, a colour's
// name and so on) are kept as read and written back after the common
// properties; see vxKeptGroups.
#pragma once

#include <string>
#include <vector>

#include "base/cmcolor.h"
#include "db/dbobject.h"
#include "ge/extents.h"
#include "ge/matrix3d.h"
#include "ge/plane.h"
#include "ge/point3d.h"
#include "ge/vector3d.h"

namespace vxhost {
struct IntersectGeometry;
}

class VXHOST_API AcDbEntity : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEntity);
  ~AcDbEntity() override;

  AcDbObjectId blockId() const { return ownerId(); }

  // Colour.
  AcCmColor color() const { return color_; }
  Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
  Adesk::UInt16 colorIndex() const { return color_.colorIndex(); }
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, bool doSubents = true);

  // Layer: the name is a copy the caller frees with acutDelString.
  ACHAR* layer() const;
  AcDbObjectId layerId() const { return layer_; }
  Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
  Acad::ErrorStatus setLayer(AcDbObjectId id, bool doSubents = true, bool allowHiddenLayer = false);

  // Linetype: the name is a copy the caller frees with acutDelString.
  ACHAR* linetype() const;
  AcDbObjectId linetypeId() const { return linetype_; }
  Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
  Acad::ErrorStatus setLinetype(AcDbObjectId id, bool doSubents = true);
  double linetypeScale() const { return ltScale_; }
  Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);

  AcDb::LineWeight lineWeight() const { return weight_; }
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, bool doSubents = true);
  AcDb::Visibility visibility() const { return visible_; }
  Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, bool doSubents = true);

  // Copies colour, layer, linetype, linetype scale, line weight and
  // visibility from another entity (the layer and linetype by name when
  // the two are in different databases).
  Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* source, bool doSubents = true);
  // Sets every property to the current one of the database (the working
  // database when null).
  void setDatabaseDefaults(AcDbDatabase* db = nullptr);

  // Geometry. Classes without geometry of that kind answer eNotApplicable.
  virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
  virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
  // A transformed copy in no database, with this entity's properties.
  virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const;
  virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
  // Intersections with another entity, appended to points. Curves meet
  // where they cross or touch; texts, points, block references, solids and
  // images meet through their outlines (a block reference through its
  // exploded content). type says which operand is extended: a line or ray
  // to its infinite line, an arc to its circle, an elliptic arc to its
  // ellipse, an open polyline at its first and last segments; closed curves
  // stay as they are. The points come ordered along this entity, coincident
  // points merged. The first form is true 3D (entities at different heights
  // do not meet); the second projects both entities onto projPlane along
  // its normal, and the points it gives lie on this entity.
  // eNullEntityPointer for a null other; eOk with no points when nothing
  // meets, or for entities without an outline.
  virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                          AcGePoint3dArray& points, Adesk::GsMarker thisMarker = 0,
                                          Adesk::GsMarker otherMarker = 0) const;
  virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                          const AcGePlane& projPlane, AcGePoint3dArray& points,
                                          Adesk::GsMarker thisMarker = 0,
                                          Adesk::GsMarker otherMarker = 0) const;

  // Draws the entity: the host has no display, so a draw is recorded (see
  // vxhost::drawLog) with the number of outline pieces drawn.
  virtual Acad::ErrorStatus draw();

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  // Host internals: the outline of the entity in world coordinates as
  // curves and isolated points, for intersections and drawing; with extend,
  // the outline as the extend modes of intersectWith have it.
  virtual void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const;
  // Host internals: called once the entity has been given an identifier in
  // a database by appendAcDbEntity (sub-entities made before go in then).
  virtual void vxAddedToDatabase() {}
  // Host internals: whether the entity may go into the block (a block
  // reference refuses a block that its own block reaches); appending hosts
  // ask before adding.
  virtual Acad::ErrorStatus vxCheckAppend(AcDbObjectId ownerBlock) const { return Acad::eOk; }

  // Host internals: the database defaults for properties an appended entity
  // lacks, and the filing of a host entity class's own geometry.
  void vxApplyDefaultsForAppend(AcDbDatabase* db);
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  virtual Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const;
  virtual Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer);
  virtual Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const;
  virtual Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer);
  // Host internals: entities that own entities (a polyline its vertices, a
  // block reference its attributes) list them in order and take new ones.
  virtual void vxOwnedSubentities(AcDbObjectIdArray& ids) const {}
  virtual Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) { return Acad::eNotApplicable; }
  // Host internals: the groups of the common part of the entity that the
  // host does not interpret (440 transparency, 347 material, 348 visual
  // style, 390 plot style and 380 its type, 284 shadow mode, 430 colour
  // name, the proxy picture 92/160/310 of a kept kind...), in the order
  // read; references among them are identifiers. Owned by the entity;
  // filed with it (copies, undo) and written after the common properties.
  // A new colour drops a kept colour name. vxSetKeptGroups takes the chain.
  const resbuf* vxKeptGroups() const { return kept_; }
  void vxSetKeptGroups(resbuf* chain);

 protected:
  AcDbEntity();

 private:
  AcCmColor color_;
  AcDbObjectId layer_;
  AcDbObjectId linetype_;
  double ltScale_ = 1.0;
  AcDb::LineWeight weight_ = AcDb::kLnWtByLayer;
  AcDb::Visibility visible_ = AcDb::kVisible;
  resbuf* kept_ = nullptr;
};

class VXHOST_API AcDbPoint : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPoint);
  AcDbPoint();
  explicit AcDbPoint(const AcGePoint3d& position);
  ~AcDbPoint() override;

  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double ecsRotation() const;
  Acad::ErrorStatus setEcsRotation(double angle);

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;

 private:
  AcGePoint3d position_;
  double thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
  double ecsRotation_ = 0.0;
};
