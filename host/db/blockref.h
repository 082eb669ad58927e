// AcDbBlockReference: an insertion of a block, with the attributes it owns.
//
// The block transform maps the block's coordinates (relative to its base
// point) into the world: scaled by the scale factors, turned by rotation
// about the normal, placed in the plane of the normal at position. Extents,
// intersections and explode work through the block's content transformed
// so (explode one level: nested references come out as references).
//
// A reference whose block contains, directly or through nested references,
// the block the reference sits in would never end: setBlockTableRecord
// refuses such a block (eSelfReference), and so does vxCheckAppend (called
// by the host before a reference enters a block); expansion also stops at
// any block already being expanded.
//
// Attributes appended to a reference in a database get an identifier and
// stay open as they were; appended to a reference in no database they are
// copied (the caller still closes its own) and enter the database with it.
#pragma once

#include "db/entity.h"
#include "db/polylines.h"
#include "db/texts.h"
#include "ge/scale3d.h"

class VXHOST_API AcDbBlockReference : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockReference);
  AcDbBlockReference();
  AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);
  ~AcDbBlockReference() override;

  AcDbObjectId blockTableRecord() const;
  Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double rotation() const;
  Acad::ErrorStatus setRotation(double r);
  AcGeScale3d scaleFactors() const;
  Acad::ErrorStatus setScaleFactors(const AcGeScale3d& s);  // eInvalidInput for a zero factor
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  AcGeMatrix3d blockTransform() const;

  Acad::ErrorStatus appendAttribute(AcDbAttribute* attr);
  Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attr);
  AcDbObjectIterator* attributeIterator() const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // eCannotScaleNonUniformly when the result has no rotation and scale
  // factors (a shear of the block).
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  void vxOwnedSubentities(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) override;
  void vxRemoveOwned(AcDbObjectId id) override;
  void vxAddedToDatabase() override;
  // eSelfReference when this reference may not go into the block.
  Acad::ErrorStatus vxCheckAppend(AcDbObjectId ownerBlock) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 protected:
  // The grid of copies a multiple insert writes with its reference groups
  // (columns, rows, spacings); a plain reference has none.
  virtual bool vxGrid(Adesk::UInt16& columns, Adesk::UInt16& rows, double& columnSpacing,
                      double& rowSpacing) const;
  virtual void vxSetGrid(Adesk::UInt16 columns, Adesk::UInt16 rows, double columnSpacing, double rowSpacing);

 private:
  std::unique_ptr<vxhost::OwnedSubentities> subs_;
  AcDbObjectId block_;
  AcGePoint3d position_;
  double rotation_ = 0.0;
  AcGeScale3d scale_;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A multiple insert: the reference repeated in a grid of columns and rows,
// their spacings measured along the reference's rotated axes in the plane
// of its normal (not scaled by its scale factors). Extents, intersections
// and selection see every copy; explode gives one block reference per copy.
class VXHOST_API AcDbMInsertBlock : public AcDbBlockReference {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMInsertBlock);
  AcDbMInsertBlock();
  AcDbMInsertBlock(const AcGePoint3d& position, AcDbObjectId blockTableRecord, Adesk::UInt16 columns,
                   Adesk::UInt16 rows, double columnSpacing, double rowSpacing);
  ~AcDbMInsertBlock() override;

  Adesk::UInt16 columns() const;
  Acad::ErrorStatus setColumns(Adesk::UInt16 n);  // eInvalidInput for 0
  Adesk::UInt16 rows() const;
  Acad::ErrorStatus setRows(Adesk::UInt16 n);  // eInvalidInput for 0
  double columnSpacing() const;
  Acad::ErrorStatus setColumnSpacing(double d);
  double rowSpacing() const;
  Acad::ErrorStatus setRowSpacing(double d);
  // The world vectors from one copy to the next column's and row's.
  AcGeVector3d vxColumnStep() const;
  AcGeVector3d vxRowStep() const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;

 protected:
  bool vxGrid(Adesk::UInt16& columns, Adesk::UInt16& rows, double& columnSpacing,
              double& rowSpacing) const override;
  void vxSetGrid(Adesk::UInt16 columns, Adesk::UInt16 rows, double columnSpacing, double rowSpacing) override;

 private:
  // The rotated axes of the grid in the world.
  AcGeVector3d axis(int which) const;
  Adesk::UInt16 columns_ = 1, rows_ = 1;
  double columnSpacing_ = 0.0, rowSpacing_ = 0.0;
};

namespace vxhost {
// Whether the block reaches target through the references it holds
// (directly or nested); a block reaches itself.
VXHOST_API bool blockReaches(AcDbObjectId block, AcDbObjectId target);
}  // namespace vxhost
