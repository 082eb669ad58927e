// Polyface and polygon meshes with their vertices.
#include "db/meshes.h"

#include <algorithm>
#include <set>
#include <utility>

#include "db/curves.h"
#include "db/entity_geom_internal.h"
#include "db/faces.h"

namespace {

// Implements two mesh entities that own their vertices as separate entities, together with those
// vertex classes and the face record. Both meshes keep their sub-entities in an OwnedSubentities:
// ids for those in a database, pending objects for those that are not, which are handed to
// materialize when the mesh is added. A polyface mesh mixes vertices and face records, and its
// faces refer to vertices by 1-based position; a polygon mesh lays its vertices out as an M by N
// grid. Explode and intersections work on points resolved from these lists, while DWG filing of
// sub-entities depends on the filer type.
AcDbObjectIterator* iteratorOver(const vxhost::OwnedSubentities& subs) {
  std::vector<AcDbEntity*> ents;
  AcDbObjectIdArray ids;
  // An id whose object cannot be reached is left out of both lists, which have to match entry for
  // entry.
  for (const AcDbObjectId& id : subs.ids)
    if (auto* e = vxhost::peekObject<AcDbEntity>(id)) {
      ents.push_back(e);
      ids.append(id);
    }
  for (const auto& p : subs.pending) {
    ents.push_back(p.get());
    // A pending sub-entity has no id yet, so a null id holds its place.
    ids.append(AcDbObjectId());
  }
  return new AcDbObjectIterator(std::move(ents), std::move(ids));
}

// A mesh's vertices change in place, so none of those in the database may
// be open for read by someone else when the mesh is transformed.
bool anyVertexOpen(const std::vector<AcDbEntity*>& subs) {
  for (const AcDbEntity* s : subs)
    if (s->database() && s->isReadEnabled()) return true;
  return false;
}

// Sub-entities of more than one class through a copy filer: each carries
// its class (0 or 1 for the two classes of the owner) before its fields.
void copyOut(const vxhost::OwnedSubentities& subs, AcDbDwgFiler* filer, AcRxClass* second) {
  std::vector<AcDbEntity*> list = subs.entities();
  filer->writeInt32(static_cast<Adesk::Int32>(list.size()));
  for (AcDbEntity* s : list) {
    // Filing the fields reads the sub-entity, which may not be open; the peek lasts for this pass
    // of the loop.
    vxhost::PeekRead peek(s);
    // With no second class the tag is 0 for each entry, as for the polygon mesh, which passes
    // null.
    filer->writeInt16(second && s->isA() == second ? 1 : 0);
    s->dwgOutFields(filer);
  }
}
void copyIn(vxhost::OwnedSubentities& subs, AcDbDwgFiler* filer, AcRxClass* first, AcRxClass* second) {
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  // What the owner held before is dropped. The copies arrive as pending entities without ids, even
  // where the source's were in a database.
  subs.ids.removeAll();
  subs.pending.clear();
  // The filer status is tested on each pass so that the loop stops when reading fails before the
  // count is reached.
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    Adesk::Int16 which = 0;
    filer->readInt16(&which);
    AcRxClass* cls = which == 1 && second ? second : first;
    auto* sub = dynamic_cast<AcDbEntity*>(cls->create());
    if (!sub) return;
    sub->dwgInFields(filer);
    subs.pending.emplace_back(sub);
  }
}

void dwgOutSubs(const vxhost::OwnedSubentities& subs, AcDbDwgFiler* filer, AcRxClass* second) {
  // For a copy filer the sub-entities travel whole, class tag and fields, instead of through
  // OwnedSubentities::dwgOut. dwgInSubs makes the same test, and the two must agree or the reader
  // would expect another layout.
  if (filer->filerType() == AcDb::kCopyFiler) {
    copyOut(subs, filer, second);
    return;
  }
  subs.dwgOut(filer);
}
void dwgInSubs(vxhost::OwnedSubentities& subs, AcDbDwgFiler* filer, AcRxClass* first, AcRxClass* second) {
  if (filer->filerType() == AcDb::kCopyFiler) {
    copyIn(subs, filer, first, second);
    return;
  }
  subs.dwgIn(filer, first);
}

void addSegment(const AcGePoint3d& a, const AcGePoint3d& b, vxhost::IntersectGeometry& g) {
  if (!a.isEqualTo(b)) g.add(new AcGeLineSeg3d(a, b));
}

}  // namespace

// ---- AcDbPolyFaceMeshVertex ----

VXHOST_DEFINE_MEMBERS(AcDbPolyFaceMeshVertex, AcDbVertex, L"VERTEX", VXHOST_CREATOR(AcDbPolyFaceMeshVertex))

AcDbPolyFaceMeshVertex::AcDbPolyFaceMeshVertex() = default;
AcDbPolyFaceMeshVertex::AcDbPolyFaceMeshVertex(const AcGePoint3d& position) : position_(position) {}
AcDbPolyFaceMeshVertex::~AcDbPolyFaceMeshVertex() = default;

AcGePoint3d AcDbPolyFaceMeshVertex::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { position_ = p; });
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] { position_.transformBy(xform); });
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(position_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&position_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbVertex");
  filer->writeSubclassMarker(L"AcDbPolyFaceMeshVertex");
  filer->writePoint3d(AcDb::kDxfXCoord, position_);
  // The flags are 128 + 64. A face record, which is also written as a VERTEX, has 128 alone, so
  // the 64 is what tells a position from a face.
  filer->writeInt16(AcDb::kDxfInt16, 192);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMeshVertex::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // Step to the AcDbVertex data first; the position and flags come under the second marker, in the
  // order vxDxfOutGeometry writes them.
  filer->atSubclassData(L"AcDbVertex");
  return vxhost::readDxfSubclass(filer, L"AcDbPolyFaceMeshVertex", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        position_ = vxhost::rbPoint(rb);
        return true;
      // Claimed but not stored: the flags are the same for each vertex of this class and are
      // written as a constant.
      case 70:
      case 91:
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbFaceRecord ----

VXHOST_DEFINE_MEMBERS(AcDbFaceRecord, AcDbVertex, L"VERTEX", VXHOST_CREATOR(AcDbFaceRecord))

AcDbFaceRecord::AcDbFaceRecord() = default;
// Corners are 1-based vertex numbers and 0 means no corner, so a negative argument becomes 0. The
// mask records hidden edges, bit i for the edge that starts at corner i: with the second and
// fourth edges hidden it is 2 | 8 = 10.
AcDbFaceRecord::AcDbFaceRecord(Adesk::Int16 vtx0, Adesk::Int16 vtx1, Adesk::Int16 vtx2, Adesk::Int16 vtx3,
                               Adesk::Boolean e0vis, Adesk::Boolean e1vis, Adesk::Boolean e2vis,
                               Adesk::Boolean e3vis)
    : vtx_{static_cast<Adesk::Int16>(std::max<int>(0, vtx0)),
           static_cast<Adesk::Int16>(std::max<int>(0, vtx1)),
           static_cast<Adesk::Int16>(std::max<int>(0, vtx2)),
           static_cast<Adesk::Int16>(std::max<int>(0, vtx3))},
      invisible_(static_cast<Adesk::UInt16>((e0vis ? 0 : 1) | (e1vis ? 0 : 2) | (e2vis ? 0 : 4) |
                                            (e3vis ? 0 : 8))) {}
AcDbFaceRecord::~AcDbFaceRecord() = default;

Acad::ErrorStatus AcDbFaceRecord::getVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16& vertexIndex) const {
  assertReadEnabled();
  if (faceIndex > 3) return Acad::eInvalidIndex;
  vertexIndex = vtx_[faceIndex];
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFaceRecord::setVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16 vertexIndex) {
  VX_WRITE_GUARD();
  if (faceIndex > 3) return Acad::eInvalidIndex;
  // Zero is allowed, as it empties the corner. Negative numbers are refused because in DXF the
  // sign carries the edge's visibility.
  if (vertexIndex < 0) return Acad::eInvalidInput;
  assertWriteEnabled();
  vtx_[faceIndex] = vertexIndex;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFaceRecord::isEdgeVisibleAt(Adesk::UInt16 faceIndex, Adesk::Boolean& visible) const {
  assertReadEnabled();
  if (faceIndex > 3) return Acad::eInvalidIndex;
  // The mask stores hidden edges, so a clear bit means visible.
  visible = (invisible_ & (1u << faceIndex)) == 0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFaceRecord::makeEdgeVisibleAt(Adesk::UInt16 faceIndex) {
  VX_WRITE_GUARD();
  if (faceIndex > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  invisible_ = static_cast<Adesk::UInt16>(invisible_ & ~(1u << faceIndex));
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFaceRecord::makeEdgeInvisibleAt(Adesk::UInt16 faceIndex) {
  VX_WRITE_GUARD();
  if (faceIndex > 3) return Acad::eInvalidIndex;
  assertWriteEnabled();
  invisible_ = static_cast<Adesk::UInt16>(invisible_ | (1u << faceIndex));
  return Acad::eOk;
}
Acad::ErrorStatus AcDbFaceRecord::transformBy(const AcGeMatrix3d&) {
  // A face record holds no point: it moves with the mesh's vertices.
  return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbFaceRecord::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  for (Adesk::Int16 v : vtx_) filer->writeInt16(v);
  filer->writeUInt16(invisible_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFaceRecord::vxDwgInGeometry(AcDbDwgFiler* filer) {
  for (Adesk::Int16& v : vtx_) filer->readInt16(&v);
  filer->readUInt16(&invisible_);
  // A face has four edges, so bits above the fourth are dropped.
  invisible_ &= 15;
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFaceRecord::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbFaceRecord");
  filer->writePoint3d(AcDb::kDxfXCoord, AcGePoint3d::kOrigin);
  filer->writeInt16(AcDb::kDxfInt16, 128);
  // The corners up to the last one there, an invisible edge's start negated.
  int last = 3;
  while (last > 0 && vtx_[last] == 0) --last;
  // Corners 5, 6, 7, 0 with the second edge hidden are written as 71 = 5, 72 = -6 and 73 = 7. A
  // zero between two corners is still written so that later ones keep their group codes, and 71 is
  // written even when all four are zero.
  for (int i = 0; i <= last; ++i) {
    Adesk::Int16 v = vtx_[i];
    if (invisible_ & (1u << i)) v = static_cast<Adesk::Int16>(-v);
    filer->writeInt16(static_cast<AcDb::DxfCode>(71 + i), v);
  }
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbFaceRecord::vxDxfInGeometry(AcDbDxfFiler* filer) {
  filer->atSubclassData(L"AcDbVertex");
  return vxhost::readDxfSubclass(filer, L"AcDbFaceRecord", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
      case 70:
      case 91:
        return true;
      case 71:
      case 72:
      case 73:
      case 74: {
        // Group 71 is corner 0 and 74 is corner 3. A value of -6 in group 72 thus stores vertex 6
        // at corner 1 and sets bit 1 of the mask; a positive value clears the bit, so an earlier
        // state does not linger.
        int i = rb.restype - 71;
        int v = rb.resval.rint;
        // The smallest 16-bit value has no positive counterpart: it names
        // no vertex of any mesh, and stays so.
        vtx_[i] = static_cast<Adesk::Int16>(v < 0 ? (v == -32768 ? 32767 : -v) : v);
        if (v < 0)
          invisible_ = static_cast<Adesk::UInt16>(invisible_ | (1u << i));
        else
          invisible_ = static_cast<Adesk::UInt16>(invisible_ & ~(1u << i));
        return true;
      }
      default:
        return false;
    }
  });
}

// ---- AcDbPolyFaceMesh ----

VXHOST_DEFINE_MEMBERS(AcDbPolyFaceMesh, AcDbEntity, L"POLYLINE", VXHOST_CREATOR(AcDbPolyFaceMesh))

AcDbPolyFaceMesh::AcDbPolyFaceMesh() : subs_(new vxhost::OwnedSubentities()) {}
AcDbPolyFaceMesh::~AcDbPolyFaceMesh() = default;

// Splits the mixed list in one pass and keeps its order. That order matters: face records name
// vertices by their position among the vertices alone, so a face record between two vertices does
// not shift the count.
void AcDbPolyFaceMesh::collect(std::vector<const AcDbPolyFaceMeshVertex*>& vertices,
                               std::vector<const AcDbFaceRecord*>& faces) const {
  for (AcDbEntity* e : subs_->entities()) {
    if (auto* v = dynamic_cast<const AcDbPolyFaceMeshVertex*>(e))
      vertices.push_back(v);
    else if (auto* f = dynamic_cast<const AcDbFaceRecord*>(e))
      faces.push_back(f);
  }
}

// Turns face records into corners with points. Empty corners are closed up, so a result has one to
// four corners without holes. One index beyond the vertex list drops the whole face rather than
// giving it a wrong shape, and a record with no corners gives nothing.
std::vector<AcDbPolyFaceMesh::Face> AcDbPolyFaceMesh::faces() const {
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  std::vector<Face> out;
  const int nv = static_cast<int>(vs.size());
  for (const AcDbFaceRecord* fr : fs) {
    Face f;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      int v = fr->vtx_[i];
      if (v == 0) continue;
      if (v < 0 || v > nv) {
        ok = false;
        break;
      }
      // The visibility bit moves with its corner when empty ones are closed up. For corners 3, 0,
      // 5, 7 with bit 2 set, vertex 5 lands at position 1, so the result has bit 1 set. This must
      // run before f.corners is incremented.
      if (fr->invisible_ & (1u << i))
        f.invisible = static_cast<Adesk::UInt16>(f.invisible | (1u << f.corners));
      f.vtx[f.corners] = v;
      // Vertex numbers start at 1, the vector at 0.
      f.pts[f.corners++] = vs[static_cast<size_t>(v - 1)]->position_;
    }
    if (ok && f.corners > 0) out.push_back(f);
  }
  return out;
}

Adesk::Int16 AcDbPolyFaceMesh::numVertices() const {
  assertReadEnabled();
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  // The return type is 16 bits wide, so a larger count is reported as 32767 instead of wrapping to
  // a negative number.
  return static_cast<Adesk::Int16>(std::min<size_t>(vs.size(), 32767));
}
Adesk::Int16 AcDbPolyFaceMesh::numFaces() const {
  assertReadEnabled();
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  return static_cast<Adesk::Int16>(std::min<size_t>(fs.size(), 32767));
}
Acad::ErrorStatus AcDbPolyFaceMesh::appendVertex(AcDbPolyFaceMeshVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}
Acad::ErrorStatus AcDbPolyFaceMesh::appendVertex(AcDbObjectId& id, AcDbPolyFaceMeshVertex* vertex) {
  // The id is cleared before the checks, so a caller never sees a stale id after a refused append.
  id.setNull();
  VX_WRITE_GUARD();
  if (!vertex) return Acad::eNullEntityPointer;
  if (vertex->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  return subs_->append(this, vertex, id, true);
}
Acad::ErrorStatus AcDbPolyFaceMesh::appendFaceRecord(AcDbFaceRecord* face) {
  AcDbObjectId id;
  return appendFaceRecord(id, face);
}
// The record's vertex numbers are not compared with the mesh here, so faces may be appended before
// the vertices they name; faces() checks the numbers at each use.
Acad::ErrorStatus AcDbPolyFaceMesh::appendFaceRecord(AcDbObjectId& id, AcDbFaceRecord* face) {
  id.setNull();
  VX_WRITE_GUARD();
  if (!face) return Acad::eNullEntityPointer;
  if (face->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  return subs_->append(this, face, id, true);
}
AcDbObjectIterator* AcDbPolyFaceMesh::vertexIterator() const {
  assertReadEnabled();
  return iteratorOver(*subs_);
}

Acad::ErrorStatus AcDbPolyFaceMesh::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  if (vs.empty()) return Acad::eInvalidExtents;
  // Each vertex counts, including those that no face refers to, so the box can be larger than the
  // exploded faces.
  for (const AcDbPolyFaceMeshVertex* v : vs) extents.addPoint(v->position_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyFaceMesh::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  // Checked before the first point moves, so a refusal leaves the mesh as it was and not half
  // transformed. Face records are tested too, as they share the list.
  if (anyVertexOpen(subs_->entities())) return Acad::eWasOpenForRead;
  assertWriteEnabled();
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  for (const AcDbPolyFaceMeshVertex* cv : vs) {
    auto* v = const_cast<AcDbPolyFaceMeshVertex*>(cv);
    // Only a vertex in a database gets its own modification record, and it must be made before the
    // position changes so that it holds the old point. Pending vertices skip it.
    if (v->database()) {
      // The undo record reads the vertex, which is not open.
      vxhost::PeekRead peek(v);
      vxhost::recordModification(v);
    }
    v->position_.transformBy(xform);
  }
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyFaceMesh::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  for (const Face& f : faces()) {
    AcDbEntity* piece = nullptr;
    auto vis = [&](int i) -> Adesk::Boolean { return (f.invisible & (1u << i)) == 0; };
    if (f.corners == 4) {
      piece = new AcDbFace(f.pts[0], f.pts[1], f.pts[2], f.pts[3], vis(0), vis(1), vis(2), vis(3));
    } else if (f.corners == 3) {
      // The closing edge of a triangle is its fourth, from the repeated corner.
      piece = new AcDbFace(f.pts[0], f.pts[1], f.pts[2], vis(0), vis(1), vis(2), vis(2));
    } else if (f.corners == 2 && !f.pts[0].isEqualTo(f.pts[1])) {
      piece = new AcDbLine(f.pts[0], f.pts[1]);
    }
    if (!piece) continue;
    piece->setPropertiesFrom(this);
    entitySet.append(piece);
  }
  return Acad::eOk;
}
void AcDbPolyFaceMesh::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  // A shared edge of two faces meets once.
  std::set<std::pair<int, int>> seen;
  for (const Face& f : faces()) {
    // Two corners share one edge; counting two would walk the same segment back again.
    int edges = f.corners == 2 ? 1 : f.corners;
    if (f.corners < 2) continue;
    for (int i = 0; i < edges; ++i) {
      // Hidden edges are passed over before the key is recorded. If they were recorded first, an
      // edge hidden in one face would also suppress the visible edge of its neighbour.
      if (f.invisible & (1u << i)) continue;
      int j = (i + 1) % f.corners;
      // Neighbouring faces usually run along a shared edge in opposite directions, so the smaller
      // number goes first: 3 to 5 and 5 to 3 both give the key (3, 5).
      std::pair<int, int> key(std::min(f.vtx[i], f.vtx[j]), std::max(f.vtx[i], f.vtx[j]));
      if (!seen.insert(key).second) continue;
      addSegment(f.pts[i], f.pts[j], geom);
    }
  }
}
// Pending sub-entities have no ids and are not reported here.
void AcDbPolyFaceMesh::vxOwnedSubentities(AcDbObjectIdArray& ids) const { ids.append(subs_->ids); }
Acad::ErrorStatus AcDbPolyFaceMesh::vxAppendOwnedSubentity(AcDbEntity* sub) {
  if (auto* v = AcDbPolyFaceMeshVertex::cast(sub)) return appendVertex(v);
  if (auto* f = AcDbFaceRecord::cast(sub)) return appendFaceRecord(f);
  return Acad::eWrongObjectType;
}
void AcDbPolyFaceMesh::vxRemoveOwned(AcDbObjectId id) { subs_->ids.remove(id); }
// From this point the mesh has a database, so the sub-entities held as pending can become
// residents of it.
void AcDbPolyFaceMesh::vxAddedToDatabase() { subs_->materialize(this, true); }

Acad::ErrorStatus AcDbPolyFaceMesh::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  // Naming AcDbFaceRecord as the second class gives face records tag 1 and vertices tag 0. The
  // reader passes its two classes in the matching order, first vertex, then face.
  dwgOutSubs(*subs_, filer, AcDbFaceRecord::desc());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMesh::vxDwgInGeometry(AcDbDwgFiler* filer) {
  dwgInSubs(*subs_, filer, AcDbPolyFaceMeshVertex::desc(), AcDbFaceRecord::desc());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMesh::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  std::vector<const AcDbPolyFaceMeshVertex*> vs;
  std::vector<const AcDbFaceRecord*> fs;
  collect(vs, fs);
  filer->writeSubclassMarker(L"AcDbPolyFaceMesh");
  filer->writeInt16(AcDb::kDxfHasSubentities, 1);
  filer->writePoint3d(AcDb::kDxfXCoord, AcGePoint3d::kOrigin);
  filer->writeInt16(AcDb::kDxfInt16, 64);
  // The counts are capped to fit the 16-bit groups. The reader ignores them and relies on the
  // sub-entities that follow.
  filer->writeInt16(static_cast<AcDb::DxfCode>(71),
                    static_cast<Adesk::Int16>(std::min<size_t>(vs.size(), 32767)));
  filer->writeInt16(static_cast<AcDb::DxfCode>(72),
                    static_cast<Adesk::Int16>(std::min<size_t>(fs.size(), 32767)));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyFaceMesh::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // The counts and flags follow from the vertices; nothing else is the mesh's.
  return vxhost::readDxfSubclass(filer, L"AcDbPolyFaceMesh", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 66:
      case 10:
      case 39:
      case 40:
      case 41:
      case 70:
      case 71:
      case 72:
      case 73:
      case 74:
      case 75:
      case 210:
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbPolygonMeshVertex ----

VXHOST_DEFINE_MEMBERS(AcDbPolygonMeshVertex, AcDbVertex, L"VERTEX", VXHOST_CREATOR(AcDbPolygonMeshVertex))

AcDbPolygonMeshVertex::AcDbPolygonMeshVertex() = default;
AcDbPolygonMeshVertex::AcDbPolygonMeshVertex(const AcGePoint3d& position) : position_(position) {}
AcDbPolygonMeshVertex::~AcDbPolygonMeshVertex() = default;

AcDb::Vertex3dType AcDbPolygonMeshVertex::vertexType() const {
  assertReadEnabled();
  return type_;
}
AcGePoint3d AcDbPolygonMeshVertex::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDbPolygonMeshVertex::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { position_ = p; });
}
Acad::ErrorStatus AcDbPolygonMeshVertex::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] { position_.transformBy(xform); });
}
Acad::ErrorStatus AcDbPolygonMeshVertex::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(position_);
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMeshVertex::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&position_);
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  // An unknown number falls back to a simple vertex, so type_ holds one of these three values
  // after reading.
  type_ = t == AcDb::k3dControlVertex ? AcDb::k3dControlVertex
          : t == AcDb::k3dFitVertex   ? AcDb::k3dFitVertex
                                      : AcDb::k3dSimpleVertex;
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMeshVertex::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbVertex");
  filer->writeSubclassMarker(L"AcDbPolygonMeshVertex");
  filer->writePoint3d(AcDb::kDxfXCoord, position_);
  // 64 is present for each vertex, with 16 added for a control vertex or 8 for a fit vertex: a
  // control vertex writes 80, a simple one 64.
  int flags = 64 | (type_ == AcDb::k3dControlVertex ? 16 : 0) | (type_ == AcDb::k3dFitVertex ? 8 : 0);
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(flags));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMeshVertex::vxDxfInGeometry(AcDbDxfFiler* filer) {
  filer->atSubclassData(L"AcDbVertex");
  return vxhost::readDxfSubclass(filer, L"AcDbPolygonMeshVertex", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        position_ = vxhost::rbPoint(rb);
        return true;
      case 70:
        // Bit 16 is tested first, so a vertex with both bits set counts as a control vertex.
        type_ = (rb.resval.rint & 16)  ? AcDb::k3dControlVertex
                : (rb.resval.rint & 8) ? AcDb::k3dFitVertex
                                       : AcDb::k3dSimpleVertex;
        return true;
      case 91:
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbPolygonMesh ----

VXHOST_DEFINE_MEMBERS(AcDbPolygonMesh, AcDbEntity, L"POLYLINE", VXHOST_CREATOR(AcDbPolygonMesh))

AcDbPolygonMesh::AcDbPolygonMesh() : subs_(new vxhost::OwnedSubentities()) {}
AcDbPolygonMesh::AcDbPolygonMesh(AcDb::PolyMeshType type, Adesk::Int16 mSize, Adesk::Int16 nSize,
                                 const AcGePoint3dArray& vertices, Adesk::Boolean mClosed,
                                 Adesk::Boolean nClosed)
    : subs_(new vxhost::OwnedSubentities()),
      type_(type),
      m_(mSize),
      n_(nSize),
      mClosed_(mClosed),
      nClosed_(nClosed) {
  // The points become pending vertices in the given order, which is read row by row with N running
  // fastest. Their number is not compared with mSize * nSize here; on a mismatch vxGrid returns an
  // empty grid.
  for (const AcGePoint3d& p : vertices) subs_->pending.emplace_back(new AcDbPolygonMeshVertex(p));
}
AcDbPolygonMesh::~AcDbPolygonMesh() = default;

std::vector<const AcDbPolygonMeshVertex*> AcDbPolygonMesh::liveVertices() const {
  std::vector<const AcDbPolygonMeshVertex*> out;
  for (AcDbEntity* e : subs_->entities())
    if (auto* v = dynamic_cast<const AcDbPolygonMeshVertex*>(e)) out.push_back(v);
  return out;
}

// Returns the points that form the grid, leaving out fit vertices. A 3 by 4 mesh needs exactly 12
// such points; with any other number, or a size below 1, the result is empty, so callers have to
// test for that before indexing.
std::vector<AcGePoint3d> AcDbPolygonMesh::vxGrid() const {
  std::vector<AcGePoint3d> pts;
  for (const AcDbPolygonMeshVertex* v : liveVertices())
    if (v->type_ != AcDb::k3dFitVertex) pts.push_back(v->position_);
  if (m_ < 1 || n_ < 1 || pts.size() != static_cast<size_t>(m_) * static_cast<size_t>(n_)) pts.clear();
  return pts;
}

AcDb::PolyMeshType AcDbPolygonMesh::polyMeshType() const {
  assertReadEnabled();
  return type_;
}
Acad::ErrorStatus AcDbPolygonMesh::setPolyMeshType(AcDb::PolyMeshType type) {
  bool known = type == AcDb::kSimpleMesh || type == AcDb::kQuadSurfaceMesh ||
               type == AcDb::kCubicSurfaceMesh || type == AcDb::kBezierSurfaceMesh;
  return vxhost::writeChange(this, !known, [&] { type_ = type; });
}
Adesk::Int16 AcDbPolygonMesh::mSize() const {
  assertReadEnabled();
  return m_;
}
Acad::ErrorStatus AcDbPolygonMesh::setMSize(Adesk::Int16 size) {
  // Changing a size adds and removes no vertices. Until the product of both sizes matches the
  // vertex count again, vxGrid is empty and explode gives no faces.
  return vxhost::writeChange(this, size < 1, [&] { m_ = size; });
}
Adesk::Int16 AcDbPolygonMesh::nSize() const {
  assertReadEnabled();
  return n_;
}
Acad::ErrorStatus AcDbPolygonMesh::setNSize(Adesk::Int16 size) {
  return vxhost::writeChange(this, size < 1, [&] { n_ = size; });
}
Adesk::Boolean AcDbPolygonMesh::isMClosed() const {
  assertReadEnabled();
  return mClosed_;
}
Acad::ErrorStatus AcDbPolygonMesh::makeMClosed() {
  return vxhost::writeChange(this, [&] { mClosed_ = true; });
}
Acad::ErrorStatus AcDbPolygonMesh::makeMOpen() {
  return vxhost::writeChange(this, [&] { mClosed_ = false; });
}
Adesk::Boolean AcDbPolygonMesh::isNClosed() const {
  assertReadEnabled();
  return nClosed_;
}
Acad::ErrorStatus AcDbPolygonMesh::makeNClosed() {
  return vxhost::writeChange(this, [&] { nClosed_ = true; });
}
Acad::ErrorStatus AcDbPolygonMesh::makeNOpen() {
  return vxhost::writeChange(this, [&] { nClosed_ = false; });
}
Adesk::Int16 AcDbPolygonMesh::mSurfaceDensity() const {
  assertReadEnabled();
  return mDensity_;
}
Acad::ErrorStatus AcDbPolygonMesh::setMSurfaceDensity(Adesk::Int16 density) {
  // Zero is accepted and is the value the DXF writer leaves out.
  return vxhost::writeChange(this, density < 0, [&] { mDensity_ = density; });
}
Adesk::Int16 AcDbPolygonMesh::nSurfaceDensity() const {
  assertReadEnabled();
  return nDensity_;
}
Acad::ErrorStatus AcDbPolygonMesh::setNSurfaceDensity(Adesk::Int16 density) {
  return vxhost::writeChange(this, density < 0, [&] { nDensity_ = density; });
}

Acad::ErrorStatus AcDbPolygonMesh::appendVertex(AcDbPolygonMeshVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}
Acad::ErrorStatus AcDbPolygonMesh::appendVertex(AcDbObjectId& id, AcDbPolygonMeshVertex* vertex) {
  id.setNull();
  VX_WRITE_GUARD();
  if (!vertex) return Acad::eNullEntityPointer;
  if (vertex->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  return subs_->append(this, vertex, id, true);
}
AcDbObjectIterator* AcDbPolygonMesh::vertexIterator() const {
  assertReadEnabled();
  return iteratorOver(*subs_);
}

Acad::ErrorStatus AcDbPolygonMesh::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  std::vector<const AcDbPolygonMeshVertex*> vs = liveVertices();
  if (vs.empty()) return Acad::eInvalidExtents;
  // Fit vertices are included here, unlike in vxGrid, and the extents do not depend on the sizes
  // matching the vertex count.
  for (const AcDbPolygonMeshVertex* v : vs) extents.addPoint(v->position_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  if (anyVertexOpen(subs_->entities())) return Acad::eWasOpenForRead;
  assertWriteEnabled();
  // Runs over fit vertices as well as grid points, so that both stay in step under the transform.
  for (const AcDbPolygonMeshVertex* cv : liveVertices()) {
    auto* v = const_cast<AcDbPolygonMeshVertex*>(cv);
    if (v->database()) {
      // The undo record reads the vertex, which is not open.
      vxhost::PeekRead peek(v);
      vxhost::recordModification(v);
    }
    v->position_.transformBy(xform);
  }
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  std::vector<AcGePoint3d> g = vxGrid();
  // A grid that is inconsistent or only one vertex wide has no cell to turn into a face; this is
  // reported as eOk with nothing appended.
  if (g.empty() || m_ < 2 || n_ < 2) return Acad::eOk;
  // A closed direction has one more strip, from the last row or column back to the first. With
  // only two vertices that strip would repeat the existing one, so it is left out. An open 3 by 4
  // mesh gives 2 * 3 = 6 faces, one closed both ways 3 * 4 = 12.
  const int rows = mClosed_ && m_ > 2 ? m_ : m_ - 1, cols = nClosed_ && n_ > 2 ? n_ : n_ - 1;
  // Indexes row by row and wraps at the end, which is what joins a closed mesh: with 3 by 4
  // vertices at(3, 1) is entry 0 * 4 + 1 = 1, in the first row.
  auto at = [&](int m, int n) { return g[static_cast<size_t>((m % m_) * n_ + (n % n_))]; };
  for (int m = 0; m < rows; ++m)
    for (int n = 0; n < cols; ++n) {
      // The corners go round the cell; taking them row by row would give a crossed face.
      auto* face = new AcDbFace(at(m, n), at(m, n + 1), at(m + 1, n + 1), at(m + 1, n));
      face->setPropertiesFrom(this);
      entitySet.append(face);
    }
  return Acad::eOk;
}
void AcDbPolygonMesh::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  std::vector<AcGePoint3d> g = vxGrid();
  // Only an empty grid stops here: a mesh with a single row still has its edges along N, though
  // explode makes no face of it.
  if (g.empty()) return;
  auto at = [&](int m, int n) { return g[static_cast<size_t>((m % m_) * n_ + (n % n_))]; };
  // Along N in each row, then along M in each column; a closed direction
  // of two vertices has no second edge between them.
  const int nEdges = nClosed_ && n_ > 2 ? n_ : n_ - 1, mEdges = mClosed_ && m_ > 2 ? m_ : m_ - 1;
  // Walking edges by direction and not by cell adds an edge shared by two cells once. An open 3 by
  // 4 mesh gives 3 * 3 edges along N and 4 * 2 along M, 17 in all, less any of zero length.
  for (int m = 0; m < m_; ++m)
    for (int n = 0; n < nEdges; ++n) addSegment(at(m, n), at(m, n + 1), geom);
  for (int n = 0; n < n_; ++n)
    for (int m = 0; m < mEdges; ++m) addSegment(at(m, n), at(m + 1, n), geom);
}
void AcDbPolygonMesh::vxOwnedSubentities(AcDbObjectIdArray& ids) const { ids.append(subs_->ids); }
Acad::ErrorStatus AcDbPolygonMesh::vxAppendOwnedSubentity(AcDbEntity* sub) {
  auto* v = AcDbPolygonMeshVertex::cast(sub);
  if (!v) return Acad::eWrongObjectType;
  return appendVertex(v);
}
void AcDbPolygonMesh::vxRemoveOwned(AcDbObjectId id) { subs_->ids.remove(id); }
void AcDbPolygonMesh::vxAddedToDatabase() { subs_->materialize(this, true); }

Acad::ErrorStatus AcDbPolygonMesh::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  // vxDwgInGeometry reads these fields in the same order, with the sub-entities last; a field
  // added to one must be added at the same place in the other.
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  filer->writeInt16(m_);
  filer->writeInt16(n_);
  filer->writeInt16(mDensity_);
  filer->writeInt16(nDensity_);
  filer->writeBool(mClosed_);
  filer->writeBool(nClosed_);
  dwgOutSubs(*subs_, filer, nullptr);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMesh::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  type_ = static_cast<AcDb::PolyMeshType>(t);
  filer->readInt16(&m_);
  filer->readInt16(&n_);
  filer->readInt16(&mDensity_);
  filer->readInt16(&nDensity_);
  filer->readBool(&mClosed_);
  filer->readBool(&nClosed_);
  dwgInSubs(*subs_, filer, AcDbPolygonMeshVertex::desc(), nullptr);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMesh::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbPolygonMesh");
  filer->writeInt16(AcDb::kDxfHasSubentities, 1);
  filer->writePoint3d(AcDb::kDxfXCoord, AcGePoint3d::kOrigin);
  // 16 is always set, 1 stands for closed in M and 32 for closed in N, so a mesh closed both ways
  // writes 49. The reader tests the same two bits.
  filer->writeInt16(AcDb::kDxfInt16,
                    static_cast<Adesk::Int16>(16 | (mClosed_ ? 1 : 0) | (nClosed_ ? 32 : 0)));
  filer->writeInt16(static_cast<AcDb::DxfCode>(71), m_);
  filer->writeInt16(static_cast<AcDb::DxfCode>(72), n_);
  // Zero densities and the simple type are left out, as a reader without these groups keeps the
  // values the mesh already has.
  if (mDensity_ != 0) filer->writeInt16(static_cast<AcDb::DxfCode>(73), mDensity_);
  if (nDensity_ != 0) filer->writeInt16(static_cast<AcDb::DxfCode>(74), nDensity_);
  if (type_ != AcDb::kSimpleMesh)
    filer->writeInt16(static_cast<AcDb::DxfCode>(75), static_cast<Adesk::Int16>(type_));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolygonMesh::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDbPolygonMesh", [&](const resbuf& rb) {
    switch (rb.restype) {
      // Returning true claims these groups as known, though their values are not used; the points
      // come from the vertex entities.
      case 66:
      case 10:
      case 39:
      case 40:
      case 41:
      case 210:
        return true;
      case 70:
        mClosed_ = (rb.resval.rint & 1) != 0;
        nClosed_ = (rb.resval.rint & 32) != 0;
        return true;
      case 71:
        m_ = rb.resval.rint;
        return true;
      case 72:
        n_ = rb.resval.rint;
        return true;
      case 73:
        mDensity_ = rb.resval.rint;
        return true;
      case 74:
        nDensity_ = rb.resval.rint;
        return true;
      case 75: {
        int t = rb.resval.rint;
        // Only 5, 6 and 8 name a smoothed surface; any other number becomes a simple mesh.
        type_ = t == 5   ? AcDb::kQuadSurfaceMesh
                : t == 6 ? AcDb::kCubicSurfaceMesh
                : t == 8 ? AcDb::kBezierSurfaceMesh
                         : AcDb::kSimpleMesh;
        return true;
      }
      default:
        return false;
    }
  });
}
