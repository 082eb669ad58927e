// Faces and traces.
#include "db/faces.h"

#include "db/curves.h"
#include "db/entity_geom_internal.h"
#include "db/quad_internal.h"

namespace {

// The sides of a four-corner outline taken in the order of ring, those of
// zero length left out.
void addRing(const AcGePoint3d* ring, int n, vxhost::IntersectGeometry& g) {
  // The modulo closes the ring: with n = 4, the side from ring[3] goes back to ring[0]. Passing
  // the corners in any order but around the outline would add diagonals instead of sides.
  for (int i = 0; i < n; ++i) {
    const AcGePoint3d& a = ring[i];
    const AcGePoint3d& b = ring[(i + 1) % n];
    if (!a.isEqualTo(b)) g.add(new AcGeLineSeg3d(a, b));
  }
}

}  // namespace

// ---- AcDbFace ----

VXHOST_DEFINE_MEMBERS(AcDbFace, AcDbEntity, L"3DFACE", VXHOST_CREATOR(AcDbFace))

AcDbFace::AcDbFace() = default;
// The arguments say which edges are visible, but the member stores the opposite, one bit per
// hidden edge. Hiding edges 1 and 3 gives 2 | 8 = 10, and all visible gives 0, the same as a
// default face.
AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   Adesk::Boolean e0vis, Adesk::Boolean e1vis, Adesk::Boolean e2vis, Adesk::Boolean e3vis)
    : pts_{p0, p1, p2, p3},
      invisible_(static_cast<Adesk::UInt16>((e0vis ? 0 : 1) | (e1vis ? 0 : 2) | (e2vis ? 0 : 4) |
                                            (e3vis ? 0 : 8))) {}
// Passing p2 twice makes edge 2 run from p2 to itself, so the side that closes the triangle from
// p2 to p0 is edge 3 and follows e3vis, not e2vis.
AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, Adesk::Boolean e0vis,
                   Adesk::Boolean e1vis, Adesk::Boolean e2vis, Adesk::Boolean e3vis)
    : AcDbFace(p0, p1, p2, p2, e0vis, e1vis, e2vis, e3vis) {}
AcDbFace::~AcDbFace() = default;

// The index is unsigned, so the one upper test covers the whole range. On a bad index p is left as
// the caller passed it.
Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 index, AcGePoint3d& p) const {
  assertReadEnabled();
  if (index > 3) return Acad::eInvalidIndex;
  p = pts_[index];
  return Acad::eOk;
}
// The range test comes before assertWriteEnabled and the assignment, so a rejected index leaves
// the corners as they were. The two edge setters below keep the same order.
Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 index, const AcGePoint3d& p) {
  VX_WRITE_GUARD();
  if (index > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  pts_[index] = p;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const {
  assertReadEnabled();
  if (index > 3) return Acad::eInvalidIndex;
  // With invisible_ = 10, index 1 tests 10 & 2 = 2, so the edge is hidden; index 2 tests 10 & 4 =
  // 0, so it is visible.
  visible = (invisible_ & (1u << index)) == 0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 index) {
  VX_WRITE_GUARD();
  if (index > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  // Clears one bit and keeps the others: showing edge 1 when invisible_ is 10 leaves 8. Showing an
  // edge that is already visible changes nothing.
  invisible_ = static_cast<Adesk::UInt16>(invisible_ & ~(1u << index));
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 index) {
  VX_WRITE_GUARD();
  if (index > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  invisible_ = static_cast<Adesk::UInt16>(invisible_ | (1u << index));
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  // Starts from a fresh box, so whatever the caller had in extents is dropped rather than
  // enlarged.
  extents = AcDbExtents();
  for (const AcGePoint3d& p : pts_) extents.addPoint(p);
  return Acad::eOk;
}
// Only the corners move. The edge bits go by corner index, so they stay right under any transform.
Acad::ErrorStatus AcDbFace::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    for (AcGePoint3d& p : pts_) p.transformBy(xform);
  });
}
Acad::ErrorStatus AcDbFace::explode(AcDbVoidPtrArray&) const {
  assertReadEnabled();
  return Acad::eNotApplicable;
}
void AcDbFace::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  for (int i = 0; i < 4; ++i) {
    const AcGePoint3d& a = pts_[i];
    const AcGePoint3d& b = pts_[(i + 1) % 4];
    // In a triangle corners 2 and 3 coincide, so edge 2 drops out here whatever its visibility bit
    // says.
    if (!(invisible_ & (1u << i)) && !a.isEqualTo(b)) geom.add(new AcGeLineSeg3d(a, b));
  }
}
// vxDwgInGeometry must read the same types in the same order, four points and then a UInt16,
// because the stream carries no names to match by.
Acad::ErrorStatus AcDbFace::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  for (const AcGePoint3d& p : pts_) filer->writePoint3d(p);
  filer->writeUInt16(invisible_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFace::vxDwgInGeometry(AcDbDwgFiler* filer) {
  for (AcGePoint3d& p : pts_) filer->readPoint3d(&p);
  filer->readUInt16(&invisible_);
  // Bits above the four edges are dropped, so a stored 26 (16 + 8 + 2) becomes 10.
  invisible_ &= 15;
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFace::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbFace");
  // Corner i goes out under group code 10 + i, so the corners take codes 10 to 13, which the
  // reader turns back into indices.
  for (int i = 0; i < 4; ++i) filer->writePoint3d(static_cast<AcDb::DxfCode>(10 + i), pts_[i]);
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(invisible_));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFace::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDbFace", [&](const resbuf& rb) {
    // Corners are placed by code and not by order of arrival: code 12 fills pts_[2]. A corner
    // whose code does not occur keeps its present value.
    if (rb.restype >= 10 && rb.restype <= 13) {
      pts_[rb.restype - 10] = vxhost::rbPoint(rb);
      return true;
    }
    if (rb.restype == 70) {
      // Only the four edge bits mean anything.
      invisible_ = static_cast<Adesk::UInt16>(rb.resval.rint & 15);
      return true;
    }
    return false;
  });
}

// ---- AcDbTrace ----

VXHOST_DEFINE_MEMBERS(AcDbTrace, AcDbEntity, L"TRACE", VXHOST_CREATOR(AcDbTrace))

AcDbTrace::AcDbTrace() = default;
AcDbTrace::AcDbTrace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2,
                     const AcGePoint3d& p3)
    : pts_{p0, p1, p2, p3} {}
AcDbTrace::~AcDbTrace() = default;

Acad::ErrorStatus AcDbTrace::getPointAt(Adesk::UInt16 index, AcGePoint3d& p) const {
  assertReadEnabled();
  if (index > 3) return Acad::eInvalidIndex;
  p = pts_[index];
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTrace::setPointAt(Adesk::UInt16 index, const AcGePoint3d& p) {
  VX_WRITE_GUARD();
  if (index > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  pts_[index] = p;
  return Acad::eOk;
}
double AcDbTrace::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbTrace::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbTrace::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbTrace::setNormal(const AcGeVector3d& n) {
  // The normal is stored at unit length, so (0, 0, 5) becomes (0, 0, 1). A zero vector has no
  // direction to scale, which is why that test is handed to writeChange along with the change.
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}
// The members as a quad; const callers only read through it.
vxhost::Quad AcDbTrace::quad() const {
  // The quad works on the members themselves, not on copies. This is how transformBy and the two
  // readers below change the trace through it, and why the const has to be cast away here.
  auto* self = const_cast<AcDbTrace*>(this);
  return vxhost::Quad{self->pts_, self->thickness_, self->normal_};
}
Acad::ErrorStatus AcDbTrace::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  quad().extents(extents);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbTrace::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] { quad().transformBy(xform); });
}
Acad::ErrorStatus AcDbTrace::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  // The last two corners are swapped to walk the outline. For corners (0,0), (1,0), (0,1), (1,1)
  // the ring is (0,0), (1,0), (1,1), (0,1); the stored order would cross the square along its
  // diagonals.
  const AcGePoint3d ring[4] = {pts_[0], pts_[1], pts_[3], pts_[2]};
  for (int i = 0; i < 4; ++i) {
    const AcGePoint3d& a = ring[i];
    const AcGePoint3d& b = ring[(i + 1) % 4];
    // A triangle has pts_[2] equal to pts_[3], so its third side is skipped and three lines come
    // out.
    if (a.isEqualTo(b)) continue;
    auto* line = new AcDbLine(a, b);
    line->setPropertiesFrom(this);
    line->setThickness(thickness_);
    line->setNormal(normal_);
    // Lines are added after whatever entitySet already holds; the array is not cleared first.
    entitySet.append(line);
  }
  return Acad::eOk;
}
void AcDbTrace::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  const AcGePoint3d ring[4] = {pts_[0], pts_[1], pts_[3], pts_[2]};
  addRing(ring, 4, geom);
}
Acad::ErrorStatus AcDbTrace::vxDwgOutGeometry(AcDbDwgFiler* filer) const { return quad().dwgOut(filer); }
Acad::ErrorStatus AcDbTrace::vxDwgInGeometry(AcDbDwgFiler* filer) { return quad().dwgIn(filer); }
Acad::ErrorStatus AcDbTrace::vxDxfOutGeometry(AcDbDxfFiler* filer) const { return quad().dxfOut(filer); }
Acad::ErrorStatus AcDbTrace::vxDxfInGeometry(AcDbDxfFiler* filer) { return quad().dxfIn(filer); }
