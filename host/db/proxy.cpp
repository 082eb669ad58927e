// Entities and objects of kinds the host has no class for, kept as read.
#include "db/proxy.h"

#include "base/cstring.h"
#include "db/db_internal.h"

namespace {

// Every group up to the end of the object, copied.
resbuf* readAll(AcDbDxfFiler* filer) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  resbuf rb{};
  while (!filer->atEndOfObject() && filer->readItem(&rb) == Acad::eOk) {
    rb.rbnext = nullptr;
    *tail = vxhost::rbCopyChain(&rb);
    if (*tail) tail = &(*tail)->rbnext;
  }
  return head;
}

void writeAll(AcDbDxfFiler* filer, const resbuf* chain) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) filer->writeItem(*rb);
}

bool isPosition(int code) { return code >= 10 && code <= 18; }

void collect(const resbuf* chain, AcDbObjectIdArray& ids) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext)
    if (vxhost::rbKindOf(rb->restype) == vxhost::RbKind::kName) {
      AcDbObjectId id;
      id.setFromOldId(rb->resval.rlname[0]);
      if (!id.isNull()) ids.append(id);
    }
}

}  // namespace

// ---- AcDbProxyEntity ----

VXHOST_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity, L"", VXHOST_CREATOR(AcDbProxyEntity))

AcDbProxyEntity::AcDbProxyEntity() = default;
AcDbProxyEntity::~AcDbProxyEntity() { acutRelRb(data_); }

const ACHAR* AcDbProxyEntity::originalDxfName() const {
  assertReadEnabled();
  return dxfName_.c_str();
}
const ACHAR* AcDbProxyEntity::originalClassName() const {
  assertReadEnabled();
  return className_.c_str();
}
const resbuf* AcDbProxyEntity::keptGroups() const {
  assertReadEnabled();
  return data_;
}
void AcDbProxyEntity::vxSetOriginal(const ACHAR* dxfName, const ACHAR* className) {
  dxfName_ = dxfName ? dxfName : L"";
  className_ = className ? className : L"";
}

Acad::ErrorStatus AcDbProxyEntity::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  bool any = false;
  for (const resbuf* rb = data_; rb; rb = rb->rbnext)
    if (isPosition(rb->restype)) {
      extents.addPoint(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
      any = true;
    }
  return any ? Acad::eOk : Acad::eInvalidExtents;
}

Acad::ErrorStatus AcDbProxyEntity::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    for (resbuf* rb = data_; rb; rb = rb->rbnext)
      if (isPosition(rb->restype)) {
        AcGePoint3d p(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        p.transformBy(xform);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
      }
  });
}

void AcDbProxyEntity::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  collect(data_, ids);
}

Acad::ErrorStatus AcDbProxyEntity::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeString(dxfName_.c_str());
  filer->writeString(className_.c_str());
  vxhost::writeChain(filer, data_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyEntity::vxDwgInGeometry(AcDbDwgFiler* filer) {
  CString name, cls;
  filer->readString(name);
  filer->readString(cls);
  dxfName_ = static_cast<const wchar_t*>(name);
  className_ = static_cast<const wchar_t*>(cls);
  acutRelRb(data_);
  data_ = vxhost::readChain(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyEntity::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  writeAll(filer, data_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyEntity::vxDxfInGeometry(AcDbDxfFiler* filer) {
  acutRelRb(data_);
  data_ = readAll(filer);
  return filer->filerStatus();
}

// ---- AcDbProxyObject ----

VXHOST_DEFINE_MEMBERS(AcDbProxyObject, AcDbObject, L"", VXHOST_CREATOR(AcDbProxyObject))

AcDbProxyObject::AcDbProxyObject() = default;
AcDbProxyObject::~AcDbProxyObject() { acutRelRb(data_); }

const ACHAR* AcDbProxyObject::originalDxfName() const {
  assertReadEnabled();
  return dxfName_.c_str();
}
const ACHAR* AcDbProxyObject::originalClassName() const {
  assertReadEnabled();
  return className_.c_str();
}
const resbuf* AcDbProxyObject::keptGroups() const {
  assertReadEnabled();
  return data_;
}
void AcDbProxyObject::vxSetOriginal(const ACHAR* dxfName, const ACHAR* className) {
  dxfName_ = dxfName ? dxfName : L"";
  className_ = className ? className : L"";
}

void AcDbProxyObject::vxCollectReferences(AcDbObjectIdArray& ids) const { collect(data_, ids); }

Acad::ErrorStatus AcDbProxyObject::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbObject::dwgOutFields(filer);
  filer->writeString(dxfName_.c_str());
  filer->writeString(className_.c_str());
  vxhost::writeChain(filer, data_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyObject::dwgInFields(AcDbDwgFiler* filer) {
  AcDbObject::dwgInFields(filer);
  CString name, cls;
  filer->readString(name);
  filer->readString(cls);
  dxfName_ = static_cast<const wchar_t*>(name);
  className_ = static_cast<const wchar_t*>(cls);
  acutRelRb(data_);
  data_ = vxhost::readChain(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyObject::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbObject::dxfOutFields(filer);
  writeAll(filer, data_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* filer) {
  AcDbObject::dxfInFields(filer);
  acutRelRb(data_);
  data_ = readAll(filer);
  return filer->filerStatus();
}
