// Entities and objects of kinds the host has no class for, kept as read.
#include "db/proxy.h"

#include <cmath>

#include "base/cstring.h"
#include "db/db_internal.h"

namespace {

// Every group up to the end of the object, copied.
resbuf* readAll(AcDbDxfFiler* filer) {
  resbuf* head = nullptr;
  // tail holds the address of the link the next copy goes into, first head itself and then the
  // rbnext of the last copy, so the groups keep their reading order without a walk along the
  // chain.
  resbuf** tail = &head;
  resbuf rb{};
  try {
    while (!filer->atEndOfObject() && filer->readItem(&rb) == Acad::eOk) {
      // rbCopyChain copies a whole chain, so the link is cleared to copy this one group alone.
      rb.rbnext = nullptr;
      *tail = vxhost::rbCopyChain(&rb);
      if (*tail) tail = &(*tail)->rbnext;
    }
  } catch (...) {
    // No object owns the chain yet, so it is released here before the exception goes on.
    acutRelRb(head);
    throw;
  }
  return head;
}

void writeAll(AcDbDxfFiler* filer, const resbuf* chain) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) filer->writeItem(*rb);
}

bool isPosition(int code) { return code >= 10 && code <= 18; }

// The point groups that a kind with a normal (210) holds in the plane of
// that normal, as bits (bit k for group 10 + k): every point of the planar
// kinds, the text and dimension-line points of dimensions; none for any
// other kind (its points are world points).
unsigned planePointGroups(const std::wstring& dxfName) {
  static const wchar_t* const kPlanar[] = {L"SHAPE",  L"TRACE",      L"SOLID",  L"CIRCLE",
                                           L"ARC",    L"TEXT",       L"ATTRIB", L"ATTDEF",
                                           L"INSERT", L"LWPOLYLINE", L"HATCH",  L"MPOLYGON"};
  for (const wchar_t* k : kPlanar)
    if (dxfName == k) return 0x1FF;
  // Bits 1, 2 and 6 stand for groups 11, 12 and 16; the other points, such as group 10, stay world
  // points.
  if (dxfName == L"DIMENSION" || dxfName == L"ARC_DIMENSION" || dxfName == L"LARGE_RADIAL_DIMENSION")
    return (1u << 1) | (1u << 2) | (1u << 6);
  return 0;
}

// The normal the groups give (the first 210), or false when there is none
// or it is no direction.
bool normalOf(const resbuf* chain, AcGeVector3d& n) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext)
    if (rb->restype == 210) {
      n = AcGeVector3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
      // The negated comparison also refuses a length that is not a number. n is overwritten even
      // then, so callers must go by the result; a later 210 is not tried.
      if (!(n.length() > 0.0) || !std::isfinite(n.length())) return false;
      n.normalize();
      return true;
    }
  return false;
}

AcGePoint3d pointOf(const resbuf* rb) {
  return AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
}
void setPoint(resbuf* rb, const AcGePoint3d& p) {
  rb->resval.rpoint[0] = p.x;
  rb->resval.rpoint[1] = p.y;
  rb->resval.rpoint[2] = p.z;
}

// Adds to ids without clearing it; null identifiers are left out, and one named twice is added
// twice.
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
// The pointer holds until the groups are read anew or the entity is deleted. transformBy changes
// the points in place, so a reader of the chain sees them move.
const resbuf* AcDbProxyEntity::keptGroups() const {
  assertReadEnabled();
  return data_;
}
// A null name becomes an empty one, as a std::wstring cannot be assigned from null. The DXF name
// also decides, through planePointGroups, which points lie in the plane of the normal.
void AcDbProxyEntity::vxSetOriginal(const ACHAR* dxfName, const ACHAR* className) {
  dxfName_ = dxfName ? dxfName : L"";
  className_ = className ? className : L"";
}

// The box spans the points in the chain and not the shapes they define: a CIRCLE kept this way
// would count with its centre alone.
Acad::ErrorStatus AcDbProxyEntity::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  AcGeVector3d n;
  const unsigned inPlane = normalOf(data_, n) ? planePointGroups(dxfName_) : 0;
  const AcGeMatrix3d toWorld = inPlane ? AcGeMatrix3d::planeToWorld(n) : AcGeMatrix3d();
  bool any = false;
  for (const resbuf* rb = data_; rb; rb = rb->rbnext)
    if (isPosition(rb->restype)) {
      AcGePoint3d p = pointOf(rb);
      // For a DIMENSION, group 11 tests bit 1, which is set, and is lifted to the world; group 10
      // tests bit 0 and stays as it is.
      if (inPlane & (1u << (rb->restype - 10))) p.transformBy(toWorld);
      extents.addPoint(p);
      any = true;
    }
  return any ? Acad::eOk : Acad::eInvalidExtents;
}

Acad::ErrorStatus AcDbProxyEntity::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    // Points in the plane of the normal go through the world and into the
    // plane of the moved normal; the normal turns with the entity.
    AcGeVector3d n;
    const bool hasNormal = normalOf(data_, n);
    const unsigned inPlane = hasNormal ? planePointGroups(dxfName_) : 0;
    AcGeVector3d moved = n;
    if (hasNormal) {
      moved.transformBy(xform);
      // A matrix that flattens the normal to nothing leaves no direction to normalize, so the old
      // normal is kept.
      if (moved.length() > 0.0)
        moved.normalize();
      else
        moved = n;
    }
    const AcGeMatrix3d fromPlane = inPlane ? AcGeMatrix3d::planeToWorld(n) : AcGeMatrix3d();
    const AcGeMatrix3d toPlane = inPlane ? AcGeMatrix3d::planeToWorld(moved).inverse() : AcGeMatrix3d();
    bool normalDone = false;
    for (resbuf* rb = data_; rb; rb = rb->rbnext) {
      if (isPosition(rb->restype)) {
        AcGePoint3d p = pointOf(rb);
        // The three steps must run in this order. With the normal (0, 0, -1) the plane point (2,
        // 3, 0) is (-2, 3, 0) in the world; a move by 10 in x makes it (8, 3, 0), which is stored
        // as (-8, 3, 0).
        if (inPlane & (1u << (rb->restype - 10))) {
          p.transformBy(fromPlane);
          p.transformBy(xform);
          p.transformBy(toPlane);
        } else {
          p.transformBy(xform);
        }
        setPoint(rb, p);
      } else if (rb->restype == 210 && hasNormal && !normalDone) {
        setPoint(rb, AcGePoint3d(moved.x, moved.y, moved.z));
        normalDone = true;
      }
    }
    // The file's picture of the entity no longer shows it.
    resbuf* kept = vxhost::rbCopyChain(vxKeptGroups());
    // The loop unlinks and releases groups, hence the copy. at is the address of the link to the
    // current group, so the first group is dropped in the same way as a later one.
    resbuf** at = &kept;
    while (*at) {
      int c = (*at)->restype;
      if (c == 92 || c == 160 || c == 310) {
        resbuf* gone = *at;
        *at = gone->rbnext;
        // Cut off from its followers first, because acutRelRb releases the whole chain from the
        // group it is given.
        gone->rbnext = nullptr;
        acutRelRb(gone);
      } else {
        at = &(*at)->rbnext;
      }
    }
    vxSetKeptGroups(kept);
  });
}

void AcDbProxyEntity::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  collect(data_, ids);
}

// Name, class name and chain go out in the order vxDwgInGeometry reads them; the two must change
// together.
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
// readAll takes everything up to the end of the object and sets no names, so these have to come
// from vxSetOriginal.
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

// The fields of AcDbObject go first, then the names and the chain, as dwgInFields reads them.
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
// The base class must take its groups first, as readAll leaves nothing for a later reader of the
// object.
Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* filer) {
  AcDbObject::dxfInFields(filer);
  acutRelRb(data_);
  data_ = readAll(filer);
  return filer->filerStatus();
}
