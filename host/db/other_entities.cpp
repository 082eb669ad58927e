// Solids, bodies, multilines and raster images.
#include "db/other_entities.h"

#include <cmath>

#include "db/curves.h"
#include "db/database.h"
#include "db/dictionary.h"
#include "db/entity_geom_internal.h"
#include "db/kept_fields_internal.h"
#include "db/quad_internal.h"

namespace {

// A closed outline gains its closing segment only with more than two points: three points give
// 0-1, 1-2 and 2-0, while two points give the single segment 0-1 rather than the same line twice.
void addPolyline(const std::vector<AcGePoint3d>& pts, bool closed, vxhost::IntersectGeometry& g) {
  size_t n = pts.size();
  // Testing i + 1 < n rather than i < n - 1 keeps an empty list from wrapping the unsigned count,
  // so zero or one point adds nothing. The modulo below matters only on the closing pass, where i
  // + 1 equals n.
  for (size_t i = 0; i + 1 < n || (closed && i < n && n > 2); ++i)
    g.add(new AcGeLineSeg3d(pts[i], pts[(i + 1) % n]));
}

}  // namespace

// ---- AcDbSolid ----

VXHOST_DEFINE_MEMBERS(AcDbSolid, AcDbEntity, L"SOLID", VXHOST_CREATOR(AcDbSolid))

AcDbSolid::AcDbSolid() = default;
AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2,
                     const AcGePoint3d& p3)
    : pts_{p0, p1, p2, p3} {}
// The repeated third corner is what vxIntersectGeometry looks for to outline three edges instead
// of four.
AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2)
    : pts_{p0, p1, p2, p2} {}
AcDbSolid::~AcDbSolid() = default;

Acad::ErrorStatus AcDbSolid::getPointAt(Adesk::UInt16 index, AcGePoint3d& p) const {
  assertReadEnabled();
  if (index > 3) return Acad::eInvalidIndex;
  p = pts_[index];
  return Acad::eOk;
}
// The index is tested before assertWriteEnabled, so a rejected call leaves the entity as it was.
// The entity holds four corners even as a triangle; moving corner 2 or 3 alone therefore turns a
// triangle into a quadrilateral.
Acad::ErrorStatus AcDbSolid::setPointAt(Adesk::UInt16 index, const AcGePoint3d& p) {
  VX_WRITE_GUARD();
  if (index > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  pts_[index] = p;
  return Acad::eOk;
}
double AcDbSolid::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbSolid::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbSolid::normal() const {
  assertReadEnabled();
  return normal_;
}
// The stored normal is kept at unit length. A zero vector has no direction to normalise, so it is
// refused and the old normal stays.
Acad::ErrorStatus AcDbSolid::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}
// The members as a quad; const callers only read through it.
vxhost::Quad AcDbSolid::quad() const {
  // The quad refers to the members instead of copying them. transformBy and the two read methods
  // depend on that: they change the solid through the temporary quad returned here.
  auto* self = const_cast<AcDbSolid*>(this);
  return vxhost::Quad{self->pts_, self->thickness_, self->normal_};
}
Acad::ErrorStatus AcDbSolid::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  quad().extents(extents);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] { quad().transformBy(xform); });
}
void AcDbSolid::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  // Corners 2 and 3 swap places because they are stored in zigzag order; joining them as 0, 1, 2,
  // 3 would draw a bow tie.
  std::vector<AcGePoint3d> ring{pts_[0], pts_[1], pts_[3], pts_[2]};
  // In a triangle corners 2 and 3 coincide, so the last ring entry (corner 2) goes. That leaves 0,
  // 1, 3 and avoids a zero-length edge.
  if (pts_[2].isEqualTo(pts_[3])) ring.pop_back();
  addPolyline(ring, true, geom);
}
Acad::ErrorStatus AcDbSolid::vxDwgOutGeometry(AcDbDwgFiler* filer) const { return quad().dwgOut(filer); }
Acad::ErrorStatus AcDbSolid::vxDwgInGeometry(AcDbDwgFiler* filer) { return quad().dwgIn(filer); }
Acad::ErrorStatus AcDbSolid::vxDxfOutGeometry(AcDbDxfFiler* filer) const { return quad().dxfOut(filer); }
Acad::ErrorStatus AcDbSolid::vxDxfInGeometry(AcDbDxfFiler* filer) { return quad().dxfIn(filer); }

// ---- AcDb3dSolid ----

VXHOST_DEFINE_MEMBERS(AcDb3dSolid, AcDbEntity, L"3DSOLID", VXHOST_CREATOR(AcDb3dSolid))

AcDb3dSolid::AcDb3dSolid() = default;
AcDb3dSolid::~AcDb3dSolid() = default;

Acad::ErrorStatus AcDb3dSolid::createBox(double xLen, double yLen, double zLen) {
  // Written as a negated "all greater than zero" so that a NaN length is refused too, since every
  // comparison with NaN is false.
  return vxhost::writeChange(this, !(xLen > 0.0 && yLen > 0.0 && zLen > 0.0), [&] {
    // Starting again from the identity discards any earlier rotation or translation, which is what
    // puts the new box back on the origin. The lengths then go on the diagonal, scaling the unit
    // cube along each axis.
    shape_ = AcGeMatrix3d();
    shape_.entry[0][0] = xLen;
    shape_.entry[1][1] = yLen;
    shape_.entry[2][2] = zLen;
    hasShape_ = true;
  });
}
Adesk::Boolean AcDb3dSolid::isNull() const {
  assertReadEnabled();
  return !hasShape_;
}
// The bits of the index choose the side of the cube: bit 1 for x, bit 2 for y, bit 4 for z. Corner
// 5 (4 + 1) is shape_ applied to (0.5, -0.5, 0.5). vxIntersectGeometry relies on this numbering to
// find the edges.
void AcDb3dSolid::corners(AcGePoint3d c[8]) const {
  for (int i = 0; i < 8; ++i)
    c[i] = shape_ * AcGePoint3d((i & 1) ? 0.5 : -0.5, (i & 2) ? 0.5 : -0.5, (i & 4) ? 0.5 : -0.5);
}
Acad::ErrorStatus AcDb3dSolid::getArea(double& area) const {
  assertReadEnabled();
  area = 0.0;
  // A body without a shape has area 0 and still reports success, as in getVolume; only
  // getGeomExtents treats it as an error.
  if (!hasShape_) return Acad::eOk;
  // The first three columns of the matrix are the images of the cube's unit edges, so they are the
  // three edge vectors of the body, whatever transforms it has been through.
  AcGeVector3d a(shape_.entry[0][0], shape_.entry[1][0], shape_.entry[2][0]);
  AcGeVector3d b(shape_.entry[0][1], shape_.entry[1][1], shape_.entry[2][1]);
  AcGeVector3d c(shape_.entry[0][2], shape_.entry[1][2], shape_.entry[2][2]);
  // Each cross product is the area of one face, and opposite faces are equal. A box of 2 by 3 by 4
  // gives 2 * (6 + 12 + 8) = 52. Because cross products are used, the result also holds for a box
  // that has been skewed into a parallelepiped.
  area = 2.0 * (a.crossProduct(b).length() + b.crossProduct(c).length() + c.crossProduct(a).length());
  return Acad::eOk;
}
Acad::ErrorStatus AcDb3dSolid::getVolume(double& volume) const {
  assertReadEnabled();
  // The unit cube has volume 1, so the determinant is the volume: 24 for a box of 2 by 3 by 4.
  // Mirroring makes the determinant negative, hence the absolute value.
  volume = hasShape_ ? std::fabs(shape_.det()) : 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDb3dSolid::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  // The caller's extents are emptied first, so they hold no earlier points even when the call
  // fails for want of a shape.
  extents = AcDbExtents();
  if (!hasShape_) return Acad::eInvalidExtents;
  AcGePoint3d c[8];
  corners(c);
  for (const AcGePoint3d& p : c) extents.addPoint(p);
  return Acad::eOk;
}
Acad::ErrorStatus AcDb3dSolid::transformBy(const AcGeMatrix3d& xform) {
  // The new transform multiplies from the left and so acts after those already in shape_. Swapping
  // the operands would apply it in the cube's own coordinates, before the box is sized and placed.
  return vxhost::writeChange(this, [&] { shape_ = xform * shape_; });
}
void AcDb3dSolid::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  if (!hasShape_) return;
  AcGePoint3d c[8];
  corners(c);
  // The twelve edges: corners differing in one coordinate bit.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) geom.add(new AcGeLineSeg3d(c[i], c[i | bit]));
}
// All sixteen entries are written even without a shape, so the record has a fixed length and
// vxDwgInGeometry can read it without branching. The two must keep the same row-by-row order.
Acad::ErrorStatus AcDb3dSolid::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeBool(hasShape_);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) filer->writeDouble(shape_.entry[r][c]);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dSolid::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readBool(&hasShape_);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) filer->readDouble(&shape_.entry[r][c]);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dSolid::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  // The body data of the format is not produced; the host keeps its box in
  // its own items (a version marker 70 and the twelve matrix entries).
  filer->writeSubclassMarker(L"AcDbModelerGeometry");
  filer->writeInt16(AcDb::kDxfInt16, 1);
  // Twelve reals or none: their presence is how vxDxfInGeometry tells a body with a shape from one
  // without. The bottom row is left out because the reader restores it from the identity.
  if (hasShape_)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) filer->writeDouble(AcDb::kDxfXReal, shape_.entry[r][c]);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dSolid::vxDxfInGeometry(AcDbDxfFiler* filer) {
  std::vector<double> vals;
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbModelerGeometry", [&](const resbuf& rb) {
    // These groups are accepted without being used, so that they do not count as unknown data.
    if (rb.restype == 70 || rb.restype == 1 || rb.restype == 3 || rb.restype == 290 || rb.restype == 2)
      return true;
    if (rb.restype == 140) {
      vals.push_back(rb.resval.rreal);
      return true;
    }
    return false;
  });
  // Only a full set of twelve is taken as a matrix; with any other number shape_ and hasShape_
  // keep their values.
  if (vals.size() == 12) {
    shape_ = AcGeMatrix3d();
    // The values come row by row, four to a row: value 7 lands in row 1, column 3, the y
    // translation. The fourth row stays 0, 0, 0, 1 from the identity above.
    for (int i = 0; i < 12; ++i) shape_.entry[i / 4][i % 4] = vals[i];
    hasShape_ = true;
  }
  return es;
}

// ---- AcDbMline ----

VXHOST_DEFINE_MEMBERS(AcDbMline, AcDbEntity, L"MLINE", VXHOST_CREATOR(AcDbMline))

AcDbMline::AcDbMline() = default;
AcDbMline::~AcDbMline() = default;

// kept_ runs parallel to verts_, and a new vertex also changes the mitre of its neighbour, so the
// element data read from a file no longer fits and is dropped. The other edits of vertices,
// justification, closure and normal do the same.
Acad::ErrorStatus AcDbMline::appendSeg(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] {
    verts_.append(p);
    dropKept();
  });
}
Acad::ErrorStatus AcDbMline::removeLastSeg(AcGePoint3d& lastPoint) {
  VX_WRITE_GUARD();
  // With no vertices the call fails before lastPoint is written, so the caller's point is
  // unchanged.
  if (verts_.isEmpty()) return Acad::eInvalidIndex;
  assertWriteEnabled();
  lastPoint = verts_.last();
  verts_.removeLast();
  dropKept();
  return Acad::eOk;
}
int AcDbMline::numVertices() const {
  assertReadEnabled();
  return verts_.length();
}
AcGePoint3d AcDbMline::vertexAt(int index) const {
  assertReadEnabled();
  // An index out of range yields the origin, not an error, so callers that must tell the two apart
  // have to compare with numVertices first.
  return index >= 0 && index < verts_.length() ? verts_[index] : AcGePoint3d();
}
Acad::ErrorStatus AcDbMline::moveVertexAt(int index, const AcGePoint3d& p) {
  VX_WRITE_GUARD();
  if (index < 0 || index >= verts_.length()) return Acad::eInvalidIndex;
  assertWriteEnabled();
  verts_[index] = p;
  dropKept();
  return Acad::eOk;
}
double AcDbMline::scale() const {
  assertReadEnabled();
  return scale_;
}
Acad::ErrorStatus AcDbMline::setScale(double s) {
  return vxhost::writeChange(this, !std::isfinite(s), [&] {
    // The read elements keep their places relative to the scale.
    if (scale_ != 0.0 && s != 0.0) {
      for (KeptVertex& k : kept_) {
        for (auto& list : k.params)
          for (double& v : list) v *= s / scale_;
        for (auto& list : k.fills)
          for (double& v : list) v *= s / scale_;
      }
    } else {
      dropKept();
    }
    // Assigned last because the loops above still divide by the old scale.
    scale_ = s;
  });
}
AcDbMline::Justification AcDbMline::justification() const {
  assertReadEnabled();
  return just_;
}
Acad::ErrorStatus AcDbMline::setJustification(Justification j) {
  return vxhost::writeChange(this, j < kTop || j > kBottom, [&] {
    just_ = j;
    dropKept();
  });
}
Adesk::Boolean AcDbMline::closedMline() const {
  assertReadEnabled();
  return closed_;
}
Acad::ErrorStatus AcDbMline::setClosedMline(Adesk::Boolean closed) {
  // Closing or opening the line changes the mitres at its first and last vertex, so the kept ones
  // cannot stay.
  return vxhost::writeChange(this, [&] {
    closed_ = closed;
    dropKept();
  });
}
AcGeVector3d AcDbMline::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbMline::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] {
    normal_ = n.normal();
    dropKept();
  });
}

bool AcDbMline::keptApplies() const {
  // There must be one entry for every vertex; the test for an empty list covers a multiline
  // without vertices, where both counts are 0. When any check here fails, the geometry falls back
  // to the two standard elements. The number of fill lists is not checked, so users of fills must
  // test their index.
  if (kept_.size() != static_cast<size_t>(verts_.length()) || kept_.empty()) return false;
  for (const KeptVertex& k : kept_)
    if (k.params.size() != static_cast<size_t>(elementCount_)) return false;
  return true;
}

void AcDbMline::dropKept() {
  kept_.clear();
  // The computed geometry has two elements, so a style with, say, three would contradict it. A
  // style that already has two keeps its name and id. Clearing style_ makes vxDxfOutGeometry look
  // the standard style up in the drawing.
  if (elementCount_ != 2) {
    styleName_ = L"STANDARD";
    style_ = AcDbObjectId();
    elementCount_ = 2;
  }
}

// The standard style of the drawing's multiline style dictionary, which a
// multiline made here names.
AcDbObjectId AcDbMline::standardStyle(std::wstring& name) const {
  AcDbDatabase* db = database();
  AcDbDictionary* nod = nullptr;
  AcDbObjectId id;
  // Without a database or its named objects dictionary the result is a null id and name is left as
  // the caller set it.
  if (!db || db->getNamedObjectsDictionary(nod, AcDb::kForRead) != Acad::eOk) return id;
  AcDbObjectId dictId;
  if (nod->getAt(L"ACAD_MLINESTYLE", dictId) == Acad::eOk) {
    AcDbDictionary* styles = nullptr;
    if (acdbOpenObject(styles, dictId, AcDb::kForRead) == Acad::eOk) {
      CString key;
      // The key is read back through nameAt so that the name written to the file is the
      // dictionary's own spelling of it.
      if (styles->getAt(styleName_.c_str(), id) == Acad::eOk && styles->nameAt(id, key) == Acad::eOk)
        name = static_cast<const ACHAR*>(key);
      // Each dictionary that was opened is closed again before returning; one left open for read
      // would block a later open for write.
      styles->close();
    }
  }
  nod->close();
  return id;
}

std::vector<std::vector<AcGePoint3d>> AcDbMline::elements() const {
  // There are two sources for the element lines: the parameters read from a file while they still
  // match the vertices, otherwise the mitres and offsets of the standard style.
  if (keptApplies()) {
    // Each element starts its first parameter along the vertex's mitre.
    std::vector<std::vector<AcGePoint3d>> out(static_cast<size_t>(elementCount_));
    for (int i = 0; i < verts_.length(); ++i) {
      // An element with no parameters at a vertex falls back to offset 0 and so passes through the
      // vertex itself.
      const KeptVertex& k = kept_[static_cast<size_t>(i)];
      for (size_t e = 0; e < out.size(); ++e)
        out[e].push_back(verts_[i] + k.miter * (k.params[e].empty() ? 0.0 : k.params[e][0]));
    }
    return out;
  }
  std::vector<std::vector<AcGePoint3d>> out(2);
  // With fewer than two vertices there are no joints, so both lines come back empty;
  // getGeomExtents has a fallback for that. The mitres here are deliberately not of unit length,
  // and the offsets are multiplied by them as they are.
  std::vector<std::pair<AcGeVector3d, AcGeVector3d>> joints = standardJoints();
  double offsets[2];
  standardOffsets(offsets);
  for (size_t i = 0; i < joints.size(); ++i)
    for (int e = 0; e < 2; ++e) out[e].push_back(verts_[static_cast<int>(i)] + joints[i].second * offsets[e]);
  return out;
}

// Offsets of the standard style's two elements from the justification
// line, to the left of the direction of travel.
void AcDbMline::standardOffsets(double offsets[2]) const {
  // The shift puts one element on the justification line or centres both on it. At scale 2, kTop
  // gives 0 and -2, kZero gives 1 and -1, and kBottom gives 2 and 0.
  double shift = just_ == kTop ? -0.5 : just_ == kBottom ? 0.5 : 0.0;
  offsets[0] = (0.5 + shift) * scale_;
  offsets[1] = (-0.5 + shift) * scale_;
}

// Each vertex's segment direction and mitre: the bisector of the
// neighbouring segments' normals, lengthened so that each element keeps
// its distance. Fewer than two vertices have none.
std::vector<std::pair<AcGeVector3d, AcGeVector3d>> AcDbMline::standardJoints() const {
  int n = verts_.length();
  std::vector<std::pair<AcGeVector3d, AcGeVector3d>> out;
  if (n < 2) return out;
  // The direction from vertex i to the next, wrapping from the last to the first for a closed
  // line. Coincident vertices have no direction, so the X axis stands in and later steps still get
  // a unit vector.
  auto dirAt = [&](int i) {
    AcGeVector3d d = verts_[(i + 1) % n] - verts_[i];
    return d.isZeroLength() ? AcGeVector3d::kXAxis : d.normal();
  };
  for (int i = 0; i < n; ++i) {
    // Only the two ends of an open multiline lack a neighbour on one side.
    bool hasPrev = closed_ || i > 0, hasNext = closed_ || i < n - 1;
    // The last vertex of an open line starts no segment, so it takes the direction of the one that
    // arrives there.
    AcGeVector3d dir = dirAt(hasNext ? i : i - 1), left;
    if (hasPrev && hasNext) {
      // The normal crossed with a direction points to the left of travel: with normal Z, travel
      // along X gives Y. l0 belongs to the arriving segment and l1 to the leaving one.
      AcGeVector3d l0 = normal_.crossProduct(dirAt((i + n - 1) % n)), l1 = normal_.crossProduct(dirAt(i));
      AcGeVector3d m = l0 + l1;
      // c is the cosine of half the turning angle, and dividing the unit bisector by it restores
      // the perpendicular distance. For (0,0), (10,0), (10,10) the mitre at the corner is (-1, 1),
      // of length 1.414, so offset 0.5 gives (9.5, 0.5), which lies 0.5 from both segments.
      double c = m.isZeroLength() ? 0.0 : m.normal().dotProduct(l1);
      // When the line doubles back on itself the two normals cancel and the mitre would be
      // infinitely long; the normal of the leaving segment is used instead.
      left = (m.isZeroLength() || c < 1e-6) ? l1 : m.normal() / c;
    } else {
      left = normal_.crossProduct(dir);
    }
    out.emplace_back(dir, left);
  }
  return out;
}

Acad::ErrorStatus AcDbMline::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  for (const auto& el : elements())
    for (const AcGePoint3d& p : el) extents.addPoint(p);
  // A single vertex without usable kept data yields no element points, so the bare vertices give
  // the extents. With no vertices at all the call ends in eInvalidExtents.
  if (!extents.isValidExtents())
    for (const AcGePoint3d& p : verts_) extents.addPoint(p);
  return extents.isValidExtents() ? Acad::eOk : Acad::eInvalidExtents;
}
Acad::ErrorStatus AcDbMline::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double s = 0.0;
  AcGeVector3d n = vxhost::transformNormal(xform, normal_, &s);
  // s is the scale factor that goes with the transformed normal. A value that is not positive is
  // refused before anything has changed, since one scale_ cannot describe unequal scaling.
  if (s <= 0.0) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  for (int i = 0; i < verts_.length(); ++i) verts_[i].transformBy(xform);
  // The kept data survives a uniform transform. Directions and mitres go back to unit length, and
  // the parameters carry the scale: with s = 2 an offset of 0.5 becomes 1.0. Leaving out the
  // normalising would apply the scale twice.
  for (KeptVertex& k : kept_) {
    k.dir = xform * k.dir;
    k.miter = xform * k.miter;
    if (!k.dir.isZeroLength()) k.dir.normalize();
    if (!k.miter.isZeroLength()) k.miter.normalize();
    for (auto& list : k.params)
      for (double& v : list) v *= s;
    for (auto& list : k.fills)
      for (double& v : list) v *= s;
  }
  scale_ *= s;
  normal_ = n;
  return Acad::eOk;
}
// Yields one line per element and segment, with the closing segment under the same rule as
// addPolyline; caps and fills produce nothing. The new lines are not in a database, and the caller
// takes them over through entitySet.
Acad::ErrorStatus AcDbMline::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  for (const auto& el : elements()) {
    size_t n = el.size();
    for (size_t i = 0; i + 1 < n || (closed_ && i < n && n > 2); ++i) {
      auto* line = new AcDbLine(el[i], el[(i + 1) % n]);
      line->setPropertiesFrom(this);
      entitySet.append(line);
    }
  }
  return Acad::eOk;
}
void AcDbMline::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  for (const auto& el : elements()) addPolyline(el, closed_, geom);
}
// Every list is preceded by its length, and vxDwgInGeometry reads the fields in exactly this
// order, so a change to one needs the same change in the other.
Acad::ErrorStatus AcDbMline::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeInt32(verts_.length());
  for (const AcGePoint3d& p : verts_) filer->writePoint3d(p);
  filer->writeDouble(scale_);
  filer->writeInt16(static_cast<Adesk::Int16>(just_));
  filer->writeBool(closed_);
  filer->writeVector3d(normal_);
  filer->writeString(styleName_.c_str());
  filer->writeHardPointerId(style_);
  filer->writeInt32(elementCount_);
  filer->writeInt32(capFlags_);
  // Written apart from the vertex count because the two can differ: after an edit kept_ is empty
  // while the vertices remain.
  filer->writeInt32(static_cast<Adesk::Int32>(kept_.size()));
  auto writeLists = [&](const std::vector<std::vector<double>>& lists) {
    filer->writeInt32(static_cast<Adesk::Int32>(lists.size()));
    for (const auto& list : lists) {
      filer->writeInt32(static_cast<Adesk::Int32>(list.size()));
      for (double v : list) filer->writeDouble(v);
    }
  };
  for (const KeptVertex& k : kept_) {
    filer->writeVector3d(k.dir);
    filer->writeVector3d(k.miter);
    writeLists(k.params);
    writeLists(k.fills);
  }
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMline::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  verts_.removeAll();
  // The filer's status is checked on every pass, here and in the loops below, so that a count
  // larger than the data stops at the first failed read. A negative count reads nothing.
  for (int i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcGePoint3d p;
    filer->readPoint3d(&p);
    verts_.append(p);
  }
  filer->readDouble(&scale_);
  Adesk::Int16 j = 0;
  filer->readInt16(&j);
  just_ = static_cast<Justification>(j);
  filer->readBool(&closed_);
  filer->readVector3d(&normal_);
  ACHAR* name = nullptr;
  filer->readString(&name);
  styleName_ = name ? name : L"STANDARD";
  // The string read from the filer belongs to this method, so it is released once styleName_ has
  // its copy.
  acutDelString(name);
  AcDbHardPointerId style;
  filer->readHardPointerId(&style);
  style_ = style;
  Adesk::Int32 count = 0, vertices = 0;
  filer->readInt32(&count);
  elementCount_ = count;
  Adesk::Int32 caps = 0;
  filer->readInt32(&caps);
  // Only the two cap bits are kept; vxDxfOutGeometry works out the bits for vertices and closure
  // afresh from verts_ and closed_.
  capFlags_ = caps & 12;
  filer->readInt32(&vertices);
  kept_.clear();
  auto readLists = [&](std::vector<std::vector<double>>& lists) {
    Adesk::Int32 m = 0;
    filer->readInt32(&m);
    for (Adesk::Int32 i = 0; i < m && filer->filerStatus() == Acad::eOk; ++i) {
      Adesk::Int32 len = 0;
      filer->readInt32(&len);
      // The list is added before its values are read, so an empty one still takes its place and
      // the later lists keep matching their elements.
      lists.emplace_back();
      for (Adesk::Int32 v = 0; v < len && filer->filerStatus() == Acad::eOk; ++v) {
        double value = 0.0;
        filer->readDouble(&value);
        lists.back().push_back(value);
      }
    }
  };
  for (Adesk::Int32 i = 0; i < vertices && filer->filerStatus() == Acad::eOk; ++i) {
    KeptVertex k;
    filer->readVector3d(&k.dir);
    filer->readVector3d(&k.miter);
    readLists(k.params);
    readLists(k.fills);
    kept_.push_back(std::move(k));
  }
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMline::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  bool kept = keptApplies();
  std::wstring name = styleName_;
  // A stored style id is used as it is. Without one the style is looked up by name, which may also
  // replace the local copy of the name; the member itself does not change.
  AcDbObjectId style = style_.isNull() ? standardStyle(name) : style_;
  filer->writeSubclassMarker(L"AcDbMline");
  filer->writeString(AcDb::kDxfMstyleName, name.c_str());
  if (!style.isNull()) filer->writeObjectId(AcDb::kDxfHardPointerId, style);
  filer->writeDouble(AcDb::kDxfReal, scale_);
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(just_));
  // Bit 1 says there are vertices, bit 2 that the line is closed, and 4 and 8 are the cap bits. A
  // closed line with vertices and its start cap suppressed gives 1 + 2 + 4 = 7.
  int flags = (verts_.isEmpty() ? 0 : 1) | (closed_ ? 2 : 0) | capFlags_;
  filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(flags));
  filer->writeInt16(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(verts_.length()));
  // This count must agree with the parameter lists written per vertex below, or keptApplies would
  // turn the data down when it is read again.
  filer->writeInt16(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(kept ? elementCount_ : 2));
  filer->writePoint3d(AcDb::kDxfXCoord, verts_.isEmpty() ? AcGePoint3d() : verts_.first());
  filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  auto writeList = [&](int countCode, int valueCode, const std::vector<double>& list) {
    filer->writeInt16(static_cast<AcDb::DxfCode>(countCode), static_cast<Adesk::Int16>(list.size()));
    for (double v : list) filer->writeDouble(static_cast<AcDb::DxfCode>(valueCode), v);
  };
  std::vector<std::pair<AcGeVector3d, AcGeVector3d>> joints;
  double offsets[2];
  // The offsets are filled in only on this path, and only the branch for standard elements below
  // reads them.
  if (!kept) {
    joints = standardJoints();
    standardOffsets(offsets);
  }
  for (int i = 0; i < verts_.length(); ++i) {
    filer->writePoint3d(static_cast<AcDb::DxfCode>(11), verts_[i]);
    if (kept) {
      const KeptVertex& k = kept_[static_cast<size_t>(i)];
      filer->writeVector3d(static_cast<AcDb::DxfCode>(12), k.dir);
      filer->writeVector3d(static_cast<AcDb::DxfCode>(13), k.miter);
      for (size_t e = 0; e < k.params.size(); ++e) {
        writeList(74, 41, k.params[e]);
        // A file may give fewer fill lists than parameter lists; an empty list is then written so
        // that each element still has its pair of 74 and 75 groups.
        writeList(75, 42, e < k.fills.size() ? k.fills[e] : std::vector<double>());
      }
    } else if (static_cast<size_t>(i) < joints.size()) {
      // The standard elements: continuous, offset along the unit mitre.
      const AcGeVector3d& left = joints[static_cast<size_t>(i)].second;
      filer->writeVector3d(static_cast<AcDb::DxfCode>(12), joints[static_cast<size_t>(i)].first);
      filer->writeVector3d(static_cast<AcDb::DxfCode>(13), left.normal());
      for (double offset : offsets) {
        // The mitre goes out at unit length, so its stretch moves into the parameter: at a
        // right-angled corner 0.5 becomes 0.5 * 1.414 = 0.707. elements() multiplies the two again
        // and reaches the same point. The second value, 0.0, starts the element right at the
        // mitre.
        writeList(74, 41, {offset * left.length(), 0.0});
        writeList(75, 42, {});
      }
    }
  }
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMline::vxDxfInGeometry(AcDbDxfFiler* filer) {
  verts_.removeAll();
  kept_.clear();
  styleName_ = L"STANDARD";
  style_ = AcDbObjectId();
  elementCount_ = 2;
  capFlags_ = 0;
  return vxhost::readDxfSubclass(filer, L"AcDbMline", [&](const resbuf& rb) {
    // Group 11 opens a vertex, and the groups that follow belong to the newest one; before the
    // first vertex they are accepted and ignored. The pointer is fetched anew for each group
    // because adding a vertex can move the vector's storage.
    KeptVertex* k = kept_.empty() ? nullptr : &kept_.back();
    switch (rb.restype) {
      case 2:
        if (rb.resval.rstring && *rb.resval.rstring) styleName_ = rb.resval.rstring;
        return true;
      case 340:
        style_ = AcDbObjectId().setFromOldId(rb.resval.rlname[0]);
        return true;
      case 73:
        elementCount_ = std::max<int>(0, rb.resval.rint);
        return true;
      // Neither the vertex count nor the start point is stored: the vertices come from the 11
      // groups, and vxDxfOutGeometry derives both from verts_.
      case 72:
      case 10:
        return true;
      case 12:
        if (k) k->dir = vxhost::rbVector(rb);
        return true;
      case 13:
        if (k) k->miter = vxhost::rbVector(rb);
        return true;
      // The count only marks the start of the next element's list; the values are gathered from
      // the 41 groups that follow, however many there are. Groups 75 and 42 do the same for fills.
      case 74:
        if (k) k->params.emplace_back();
        return true;
      case 41:
        if (k && !k->params.empty()) k->params.back().push_back(rb.resval.rreal);
        return true;
      case 75:
        if (k) k->fills.emplace_back();
        return true;
      case 42:
        if (k && !k->fills.empty()) k->fills.back().push_back(rb.resval.rreal);
        return true;
      case 40:
        scale_ = rb.resval.rreal;
        return true;
      case 70:
        // Clamped before the cast so that just_ holds one of the three values: 5 becomes kBottom,
        // -1 becomes kTop.
        just_ = static_cast<Justification>(std::max(0, std::min<int>(2, rb.resval.rint)));
        return true;
      case 71:
        closed_ = (rb.resval.rint & 2) != 0;
        capFlags_ = rb.resval.rint & 12;
        return true;
      case 210: {
        AcGeVector3d n = vxhost::rbVector(rb);
        // A zero vector cannot be normalised and would make every computed mitre vanish, so the Z
        // axis is used.
        normal_ = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        return true;
      }
      case 11:
        verts_.append(vxhost::rbPoint(rb));
        // Adding the entry together with the vertex keeps kept_ and verts_ the same length, which
        // keptApplies requires.
        kept_.emplace_back();
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbRasterImage ----

VXHOST_DEFINE_MEMBERS(AcDbRasterImage, AcDbEntity, L"IMAGE", VXHOST_CREATOR(AcDbRasterImage))

AcDbRasterImage::AcDbRasterImage() = default;
AcDbRasterImage::~AcDbRasterImage() = default;

Acad::ErrorStatus AcDbRasterImage::setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u,
                                                  const AcGeVector3d& v) {
  // The edges need not be perpendicular or of equal length, but they must span a plane; otherwise
  // the frame would have no area.
  return vxhost::writeChange(this, u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v), [&] {
    origin_ = origin;
    u_ = u;
    v_ = v;
  });
}
void AcDbRasterImage::getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const {
  assertReadEnabled();
  origin = origin_;
  u = u_;
  v = v_;
}
AcDbObjectId AcDbRasterImage::imageDefId() const {
  assertReadEnabled();
  return imageDef_;
}
Acad::ErrorStatus AcDbRasterImage::setImageDefId(AcDbObjectId id) {
  return vxhost::writeChange(this, [&] { imageDef_ = id; });
}
AcDbObjectId AcDbRasterImage::reactorId() const {
  assertReadEnabled();
  return reactor_;
}
Acad::ErrorStatus AcDbRasterImage::setReactorId(AcDbObjectId id) {
  return vxhost::writeChange(this, [&] { reactor_ = id; });
}
AcGeVector2d AcDbRasterImage::imageSize() const {
  assertReadEnabled();
  return size_;
}
Acad::ErrorStatus AcDbRasterImage::getClipBoundary(AcGePoint2dArray& pixels) const {
  assertReadEnabled();
  pixels.removeAll();
  if (!kept_) return Acad::eOk;
  const resbuf* clipping = kept_->find(280);
  // A zero in group 280 switches clipping off even when the file carries boundary points, so the
  // result is empty. If the group is absent, the points are returned.
  if (clipping && clipping->resval.rint == 0) return Acad::eOk;
  for (const resbuf* rb = kept_->chain(); rb; rb = rb->rbnext)
    if (rb->restype == 14) pixels.append(AcGePoint2d(rb->resval.rpoint[0], rb->resval.rpoint[1]));
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterImage::getVertices(AcGePoint3dArray& verts) const {
  assertReadEnabled();
  verts.removeAll();
  verts.append(origin_);
  verts.append(origin_ + u_);
  verts.append(origin_ + u_ + v_);
  verts.append(origin_ + v_);
  verts.append(origin_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterImage::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  extents.addPoint(origin_);
  extents.addPoint(origin_ + u_);
  extents.addPoint(origin_ + u_ + v_);
  extents.addPoint(origin_ + v_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterImage::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  // The new edges are computed and tested before anything is stored, so a transform that flattens
  // the frame leaves the image unchanged. As vectors they ignore any translation, which only the
  // origin takes on.
  AcGeVector3d u = xform * u_, v = xform * v_;
  if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v)) return Acad::eInvalidInput;
  assertWriteEnabled();
  origin_.transformBy(xform);
  u_ = u;
  v_ = v;
  return Acad::eOk;
}
void AcDbRasterImage::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  addPolyline({origin_, origin_ + u_, origin_ + u_ + v_, origin_ + v_}, true, geom);
}
void AcDbRasterImage::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  // The base class may already have listed the definition, so it is added only if not there yet.
  if (!imageDef_.isNull() && !ids.contains(imageDef_)) ids.append(imageDef_);
}
Acad::ErrorStatus AcDbRasterImage::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(origin_);
  filer->writeVector3d(u_);
  filer->writeVector3d(v_);
  filer->writeHardPointerId(imageDef_);
  // A copy is a new image: the reactor stays with this one.
  AcDb::FilerType type = filer->filerType();
  bool copy = type == AcDb::kCopyFiler || type == AcDb::kDeepCloneFiler || type == AcDb::kWblockCloneFiler;
  // A null id is written for a copy instead of leaving the field out, because vxDwgInGeometry
  // reads it at this position in every case.
  filer->writeHardOwnershipId(copy ? AcDbObjectId() : reactor_);
  filer->writeDouble(size_.x);
  filer->writeDouble(size_.y);
  // The flag tells the reader whether a block of kept fields follows.
  filer->writeBoolean(kept_ != nullptr);
  if (kept_) kept_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbRasterImage::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&origin_);
  filer->readVector3d(&u_);
  filer->readVector3d(&v_);
  AcDbHardPointerId id;
  filer->readHardPointerId(&id);
  imageDef_ = id;
  AcDbHardOwnershipId reactor;
  filer->readHardOwnershipId(&reactor);
  reactor_ = reactor;
  filer->readDouble(&size_.x);
  filer->readDouble(&size_.y);
  Adesk::Boolean kept = false;
  filer->readBoolean(&kept);
  if (kept) {
    // A fresh object is filled and then put in place, because kept_ points to const fields that
    // are replaced and not edited.
    auto k = std::make_shared<vxhost::KeptFields>();
    k->dwgIn(filer);
    kept_ = k;
  } else {
    kept_.reset();
  }
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbRasterImage::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbRasterImage");
  // u and v of one pixel; the frame is the image's size in pixels.
  AcGeVector3d u = u_ / size_.x, v = v_ / size_.y;
  auto link = [&](int code, AcDbObjectId id) {
    if (!id.isNull()) filer->writeObjectId(static_cast<AcDb::DxfCode>(code), id);
  };
  // An image that was not read from a DXF record has no stored order to follow, so a complete
  // record is written in a fixed one.
  if (!kept_) {
    filer->writeInt32(AcDb::kDxfInt32, 0);
    filer->writePoint3d(AcDb::kDxfXCoord, origin_);
    filer->writeVector3d(static_cast<AcDb::DxfCode>(11), u);
    filer->writeVector3d(static_cast<AcDb::DxfCode>(12), v);
    filer->writePoint2d(static_cast<AcDb::DxfCode>(13), AcGePoint2d(size_.x, size_.y));
    link(340, imageDef_);
    filer->writeInt16(AcDb::kDxfInt16, 7);
    link(360, reactor_);
    return filer->filerStatus();
  }
  bool hasDef = kept_->has(340), hasReactor = kept_->has(360);
  // Walks along with the stored groups and puts the current value in place of each one the members
  // hold, so edits made since reading reach the file. Returning false leaves the group to the kept
  // fields.
  auto own = [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        filer->writePoint3d(AcDb::kDxfXCoord, origin_);
        return true;
      case 11:
        filer->writeVector3d(static_cast<AcDb::DxfCode>(11), u);
        return true;
      case 12:
        filer->writeVector3d(static_cast<AcDb::DxfCode>(12), v);
        return true;
      case 13:
        filer->writePoint2d(static_cast<AcDb::DxfCode>(13), AcGePoint2d(size_.x, size_.y));
        // An id set after reading may have no group of its own in the stored record. It is then
        // written right after the size; the two has() tests stop it from appearing twice when the
        // group does exist.
        if (!hasDef) link(340, imageDef_);
        if (!hasReactor) link(360, reactor_);
        return true;
      case 340:
        link(340, imageDef_);
        return true;
      case 360:
        link(360, reactor_);
        return true;
      default:
        return false;
    }
  };
  return kept_->write(filer, own, [](int code) { return code == 14; });
}
Acad::ErrorStatus AcDbRasterImage::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // If the record is not at this subclass, nothing of the image is changed.
  if (!filer->atSubclassData(L"AcDbRasterImage")) return filer->filerStatus();
  auto k = std::make_shared<vxhost::KeptFields>();
  Acad::ErrorStatus es = k->read(filer);
  AcGePoint2d size(1.0, 1.0);
  AcGeVector3d u = u_, v = v_;
  // Values are only gathered in this loop. The edges need the pixel size, which may come after
  // them in the record, so the multiplication waits until the end.
  for (const resbuf* rb = k->chain(); rb; rb = rb->rbnext) {
    switch (rb->restype) {
      case 10:
        origin_ = vxhost::rbPoint(*rb);
        break;
      case 11:
        u = vxhost::rbVector(*rb);
        break;
      case 12:
        v = vxhost::rbVector(*rb);
        break;
      case 13:
        size.set(rb->resval.rpoint[0], rb->resval.rpoint[1]);
        break;
      case 340:
        imageDef_.setFromOldId(rb->resval.rlname[0]);
        break;
      case 360:
        reactor_.setFromOldId(rb->resval.rlname[0]);
        break;
      default:
        break;
    }
  }
  // The negated test catches NaN as well as zero and negative sizes. Falling back to 1 by 1 keeps
  // the division in vxDxfOutGeometry from dividing by zero.
  if (!(size.x > 0.0 && size.y > 0.0 && std::isfinite(size.x) && std::isfinite(size.y))) size.set(1.0, 1.0);
  size_.set(size.x, size.y);
  // A pixel vector of (0.5, 0, 0) and a width of 400 give the edge (200, 0, 0).
  u_ = u * size.x;
  v_ = v * size.y;
  // vxDxfOutGeometry writes the origin, edges and size only where the stored record has these
  // groups, and hangs missing links on group 13, so a record that lacked them would lose them on
  // writing.
  for (int code : {10, 11, 12, 13}) k->ensure(code, {});
  kept_ = k;
  return es;
}
