// What a drawing file holds of kinds the host has no class for, kept as
// read: AcDbProxyEntity (an entity of such a kind) and AcDbProxyObject (an
// object). Each keeps the kind's DXF name, its class name where the file's
// CLASSES section gives one, and its groups in order past those the host
// reads itself (the handle, owner, reactors, extension dictionary and the
// common entity properties, which are the entity's own); references to
// other objects among them are held as identifiers, so that they follow
// those objects when handles change. A save writes them back in place.
#pragma once

#include <string>

#include "db/entity.h"

class VXHOST_API AcDbProxyEntity : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbProxyEntity);
  AcDbProxyEntity();
  ~AcDbProxyEntity() override;

  // The DXF name of the kept kind ("MULTILEADER") and its class name
  // ("AcDbMLeader"; empty when the file gives none).
  const ACHAR* originalDxfName() const;
  const ACHAR* originalClassName() const;
  // The kept groups, for reading (owned by the entity).
  const resbuf* keptGroups() const;

  // The extents of the points among the groups (codes 10 to 18), in world
  // coordinates; eInvalidExtents when there is none.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // Moves those points.
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;
  // Host internals: the kind, set by the reader before the groups.
  void vxSetOriginal(const ACHAR* dxfName, const ACHAR* className);

 private:
  std::wstring dxfName_, className_;
  resbuf* data_ = nullptr;
};

class VXHOST_API AcDbProxyObject : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbProxyObject);
  AcDbProxyObject();
  ~AcDbProxyObject() override;

  const ACHAR* originalDxfName() const;
  const ACHAR* originalClassName() const;
  const resbuf* keptGroups() const;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  void vxSetOriginal(const ACHAR* dxfName, const ACHAR* className);

 private:
  std::wstring dxfName_, className_;
  resbuf* data_ = nullptr;
};
