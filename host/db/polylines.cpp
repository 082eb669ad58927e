// Polylines, old-style vertices and the vertex iterator.
#include "db/polylines.h"

#include <cmath>

#include "db/database.h"
#include "db/entity_geom_internal.h"

using vxhost::CurveModel;

namespace {

// Implements the polyline entities, their vertices and the vertex iterator. The light polyline
// keeps points and per-vertex attributes in two parallel arrays in plane coordinates; the 2D and
// 3D old-style ones own vertex entities through a common helper, which holds copies while the
// owner is outside a database and identifiers once it is inside. For curve geometry, vertices
// become world points and bulges and go to one segment builder, where segment i covers parameters
// i to i + 1. Each binary reader must take its fields in the order its writer puts them.
constexpr double kTwoPi = 6.283185307179586;

// Segments of a polyline through world points with bulges (about normal).
void segmentModel(const std::vector<AcGePoint3d>& pts, const std::vector<double>& bulges, bool closed,
                  const AcGeVector3d& normal, CurveModel& m) {
  int n = static_cast<int>(pts.size());
  if (n == 0) return;
  // A single vertex still gives one zero-length piece over parameters 0 to 0, so the model is not
  // empty and the entity has a place.
  if (n == 1) {
    m.add(new AcGeLineSeg3d(pts[0], pts[0]), 0.0, 0.0, 0.0, 1.0);
    return;
  }
  // Four vertices make four segments when closed and three when open; the modulo below leads the
  // closing one back to vertex 0. The bulge of a segment is stored at its starting vertex, so
  // bulges must be as long as pts.
  int segs = closed ? n : n - 1;
  for (int i = 0; i < segs; ++i) {
    const AcGePoint3d& a = pts[i];
    const AcGePoint3d& b = pts[(i + 1) % n];
    // A null result means there is no arc to build between the two points, and the segment is
    // added as a straight one.
    AcGeCircArc3d* arc = vxhost::bulgeArc(a, b, bulges[i], normal);
    if (arc)
      m.add(arc, i, i + 1, arc->startAng(), arc->endAng());
    else
      m.add(new AcGeLineSeg3d(a, b), i, i + 1, 0.0, 1.0);
  }
}

// The extend mode of an open polyline: its first segment extended before
// its start, its last beyond its end (an arc segment to its circle).
void extendedSegments(const std::vector<AcGePoint3d>& pts, const std::vector<double>& bulges, bool closed,
                      const AcGeVector3d& normal, vxhost::IntersectGeometry& g) {
  // The ordinary segments are built first, then just the two ends of an open polyline are replaced
  // by their extended forms.
  CurveModel m;
  segmentModel(pts, bulges, closed, normal, m);
  int n = static_cast<int>(m.pieces.size());
  for (int i = 0; i < n; ++i) {
    auto& c = m.pieces[i].curve;
    bool first = i == 0, last = i == n - 1;
    // Inner segments, and those of a closed polyline, have no free end and pass through unchanged,
    // with ownership moved to g.
    if (closed || pts.size() < 2 || (!first && !last)) {
      g.add(std::move(c));
      continue;
    }
    if (c->type() == AcGe::kCircArc3d) {
      auto* arc = static_cast<AcGeCircArc3d*>(c.get());
      // Center, axes and radius stay, and only the angle range is widened. The original arc is
      // still owned by m and is freed with it.
      g.add(new AcGeCircArc3d(arc->center(), arc->normal(), arc->refVec(), arc->radius(), 0.0, kTwoPi));
      continue;
    }
    // The cast rests on segmentModel making nothing but circular arcs and line segments.
    auto* seg = static_cast<AcGeLineSeg3d*>(c.get());
    // Coincident ends give no direction for an infinite line, so the segment goes in as it is.
    if (seg->startPoint().isEqualTo(seg->endPoint())) {
      g.add(std::move(c));
      continue;
    }
    // On the line the segment itself covers 0 to 1. The first segment therefore gets -1e300 to 1,
    // the last 0 to 1e300, and a lone segment is open on both sides.
    double lo = first ? -1e300 : 0.0, hi = last ? 1e300 : 1.0;
    g.add(new AcGeLine3d(seg->startPoint(), seg->endPoint()), lo, hi);
  }
}

}  // namespace

// ---- owned sub-entities ----

namespace vxhost {

// Lists database vertices first, then pending copies. Identifiers that yield no entity are
// skipped, so the result can be shorter than ids and its positions need not match. The pointers
// are borrowed.
std::vector<AcDbEntity*> OwnedSubentities::entities() const {
  std::vector<AcDbEntity*> out;
  for (const AcDbObjectId& id : ids)
    if (auto* e = peekObject<AcDbEntity>(id)) out.push_back(e);
  for (const auto& p : pending) out.push_back(p.get());
  return out;
}

// Takes one of two routes. With the owner in a database, sub itself is added there and id is set.
// Otherwise a clone is stored, id stays null and sub remains the caller's, so later changes to sub
// do not reach the polyline.
Acad::ErrorStatus OwnedSubentities::append(AcDbEntity* owner, AcDbEntity* sub, AcDbObjectId& id,
                                           bool takeOwnerProperties) {
  id.setNull();
  if (!sub) return Acad::eNullEntityPointer;
  if (sub->database()) return Acad::eAlreadyInDb;
  if (owner->database()) {
    Acad::ErrorStatus es = addOwnedObject(owner->database(), owner, sub, id);
    if (es != Acad::eOk) return es;
    // Defaults go on before the owner's properties, so where both set a value the owner's one
    // stays.
    sub->vxApplyDefaultsForAppend(owner->database());
    if (takeOwnerProperties) sub->setPropertiesFrom(owner);
    ids.append(id);
    return Acad::eOk;
  }
  auto* copy = dynamic_cast<AcDbEntity*>(sub->clone());
  if (!copy) return Acad::eNotApplicable;
  pending.emplace_back(copy);
  return Acad::eOk;
}

// Turns the pending copies into database objects once the owner is in a database. Without one it
// returns at once and the copies stay pending.
void OwnedSubentities::materialize(AcDbEntity* owner, bool takeOwnerProperties) {
  AcDbDatabase* db = owner->database();
  if (!db) return;
  // Closing a sub-entity asks the owner for its extents, which walk the
  // sub-entities: take the copies out of the list first.
  std::vector<std::unique_ptr<AcDbEntity>> items = std::move(pending);
  pending.clear();
  for (auto& p : items) {
    // Ownership leaves the smart pointer here. A copy the database refuses is deleted, and the
    // loop goes on with the rest.
    AcDbEntity* sub = p.release();
    AcDbObjectId id;
    if (addOwnedObject(db, owner, sub, id) != Acad::eOk) {
      delete sub;
      continue;
    }
    sub->vxApplyDefaultsForAppend(db);
    if (takeOwnerProperties) sub->setPropertiesFrom(owner);
    ids.append(id);
    // The identifier is listed before the close because closing makes the owner walk its
    // sub-entities, and this one should be among them.
    sub->close();
  }
}

// A copy filer gets the full fields of each vertex, so the copy ends up with vertices of its own;
// other filers get only the owned identifiers. The count comes first in both forms, as dwgIn
// expects.
void OwnedSubentities::dwgOut(AcDbDwgFiler* filer) const {
  if (filer->filerType() == AcDb::kCopyFiler) {
    // The count is taken from the resolved list rather than from ids, since unresolved identifiers
    // write no fields and pending copies have no identifier.
    std::vector<AcDbEntity*> subs = entities();
    filer->writeInt32(static_cast<Adesk::Int32>(subs.size()));
    for (AcDbEntity* s : subs) {
      PeekRead peek(s);
      s->dwgOutFields(filer);
    }
    return;
  }
  filer->writeInt32(ids.length());
  for (const AcDbObjectId& id : ids) filer->writeHardOwnershipId(id);
}

// Reverses dwgOut. Vertices read from a copy filer are created as subClass and land in pending, to
// be added to a database later by materialize; from other filers just the identifiers are
// restored.
void OwnedSubentities::dwgIn(AcDbDwgFiler* filer, AcRxClass* subClass) {
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  if (filer->filerType() == AcDb::kCopyFiler) {
    ids.removeAll();
    pending.clear();
    // Testing the status on each pass stops a wrong count from creating vertices after the data
    // has run out.
    for (int i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      auto* sub = dynamic_cast<AcDbEntity*>(subClass->create());
      if (!sub) return;
      sub->dwgInFields(filer);
      pending.emplace_back(sub);
    }
    return;
  }
  ids.removeAll();
  for (int i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbHardOwnershipId id;
    filer->readHardOwnershipId(&id);
    ids.append(id);
  }
}

}  // namespace vxhost

// ---- AcDbPolyline ----

VXHOST_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, L"LWPOLYLINE", VXHOST_CREATOR(AcDbPolyline))

AcDbPolyline::AcDbPolyline() = default;
AcDbPolyline::AcDbPolyline(unsigned int numVerts)
    : pts_(static_cast<int>(numVerts)), attrs_(static_cast<int>(numVerts)) {}
AcDbPolyline::~AcDbPolyline() = default;

// Fewer than two vertices give no segment even when closed, whereas a closed polyline of two
// vertices has two, out and back.
int AcDbPolyline::numSegs() const {
  int n = pts_.length();
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

AcGePoint3d AcDbPolyline::toWorld(const AcGePoint2d& p) const {
  return vxhost::fromOcs(normal_, AcGePoint3d(p.x, p.y, elevation_));
}

// An index equal to the vertex count appends. Input is checked before assertWriteEnabled, so a
// refused call leaves the polyline untouched.
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth) {
  VX_WRITE_GUARD();
  if (index > static_cast<unsigned int>(pts_.length())) return Acad::eInvalidIndex;
  if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(bulge)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Attr a;
  a.bulge = bulge;
  // A negative width means none was given and takes the polyline's constant width.
  a.startWidth = startWidth < 0.0 ? constantWidth_ : startWidth;
  a.endWidth = endWidth < 0.0 ? constantWidth_ : endWidth;
  // Both arrays change at the same index. Every reader pairs pts_[i] with attrs_[i], so a change
  // to one alone would shift bulges and widths onto other vertices.
  pts_.insertAt(static_cast<int>(index), pt);
  attrs_.insertAt(static_cast<int>(index), a);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
  VX_WRITE_GUARD();
  if (index >= static_cast<unsigned int>(pts_.length())) return Acad::eInvalidIndex;
  assertWriteEnabled();
  pts_.removeAt(static_cast<int>(index));
  attrs_.removeAt(static_cast<int>(index));
  return Acad::eOk;
}

// Without reuse every vertex goes. With reuse the list is cut to numVerts, and a shorter one is
// left as it is, not padded: 3 vertices and numVerts 5 stay 3.
Acad::ErrorStatus AcDbPolyline::reset(Adesk::Boolean reuse, unsigned int numVerts) {
  return vxhost::writeChange(this, [&] {
    if (!reuse) {
      pts_.removeAll();
      attrs_.removeAll();
    } else if (static_cast<unsigned int>(pts_.length()) > numVerts) {
      pts_.setLogicalLength(static_cast<int>(numVerts));
      attrs_.setLogicalLength(static_cast<int>(numVerts));
    }
  });
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
  assertReadEnabled();
  if (index >= static_cast<unsigned int>(pts_.length())) return Acad::eInvalidIndex;
  pt = toWorld(pts_[static_cast<int>(index)]);
  return Acad::eOk;
}

// Takes plane coordinates, while getPointAt above returns a world point, so the two do not
// round-trip for a raised or tilted polyline. Bulge and widths stay with the vertex.
Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
  VX_WRITE_GUARD();
  if (index >= static_cast<unsigned int>(pts_.length())) return Acad::eInvalidIndex;
  assertWriteEnabled();
  pts_.setAt(static_cast<int>(index), pt);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
  assertReadEnabled();
  if (index >= static_cast<unsigned int>(attrs_.length())) return Acad::eInvalidIndex;
  bulge = attrs_[static_cast<int>(index)].bulge;
  return Acad::eOk;
}

// A bulge is the tangent of a quarter of the arc's included angle: 1 is a half circle, 0.4142 a
// quarter circle, and a negative value runs clockwise. It shapes the segment that starts at this
// vertex, so an open polyline keeps but does not use the one at its last vertex.
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
  VX_WRITE_GUARD();
  if (index >= static_cast<unsigned int>(attrs_.length())) return Acad::eInvalidIndex;
  if (!std::isfinite(bulge)) return Acad::eInvalidInput;
  assertWriteEnabled();
  attrs_[static_cast<int>(index)].bulge = bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
  assertReadEnabled();
  if (index >= static_cast<unsigned int>(attrs_.length())) return Acad::eInvalidIndex;
  startWidth = attrs_[static_cast<int>(index)].startWidth;
  endWidth = attrs_[static_cast<int>(index)].endWidth;
  return Acad::eOk;
}

// Negative widths are an error here, unlike in addVertexAt, where they ask for the constant width.
Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
  VX_WRITE_GUARD();
  if (index >= static_cast<unsigned int>(attrs_.length())) return Acad::eInvalidIndex;
  if (startWidth < 0.0 || endWidth < 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  attrs_[static_cast<int>(index)].startWidth = startWidth;
  attrs_[static_cast<int>(index)].endWidth = endWidth;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartWidthAt(unsigned int index, double& width) const {
  double e = 0.0;
  return getWidthsAt(index, width, e);
}

Acad::ErrorStatus AcDbPolyline::getEndWidthAt(unsigned int index, double& width) const {
  double s = 0.0;
  return getWidthsAt(index, s, width);
}

// Succeeds when each start and end width equals the first start width, so a single vertex tapering
// from 1 to 2 already fails. With no vertices the stored constant width is the answer; on failure
// width holds that stored value too.
Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
  assertReadEnabled();
  width = constantWidth_;
  for (const Attr& v : attrs_)
    if (v.startWidth != attrs_.first().startWidth || v.endWidth != attrs_.first().startWidth)
      return Acad::eInvalidInput;
  if (!attrs_.isEmpty()) width = attrs_.first().startWidth;
  return Acad::eOk;
}

// The middle argument to writeChange is the condition for refusing the call. On success the width
// becomes the default for vertices added later and also overwrites the widths of the present ones.
Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
  return vxhost::writeChange(this, width < 0.0 || !std::isfinite(width), [&] {
    constantWidth_ = width;
    for (Attr& v : attrs_) v.startWidth = v.endWidth = width;
  });
}

// A lone vertex is kPoint whatever the index. Past the last segment the answer is kEmpty: for four
// vertices, index 3 is the closing segment when closed and kEmpty when open.
AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
  assertReadEnabled();
  int n = pts_.length();
  if (n == 0) return kEmpty;
  if (n == 1) return kPoint;
  if (static_cast<int>(index) >= numSegs()) return kEmpty;
  const int i = static_cast<int>(index);
  // Tested before the bulge, as no arc can be laid between two equal points however large the
  // bulge is.
  if (pts_[i].isEqualTo(pts_[(i + 1) % n])) return kCoincident;
  return std::fabs(attrs_[i].bulge) < 1e-6 ? kLine : kArc;
}

// The 1e-6 limit mirrors that of getArcSegAt, so a segment with distinct ends is never offered as
// both a line and an arc. Coincident ends are accepted here and give a zero-length segment.
Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg2d& seg) const {
  assertReadEnabled();
  if (static_cast<int>(index) >= numSegs()) return Acad::eInvalidIndex;
  const int i = static_cast<int>(index);
  if (std::fabs(attrs_[i].bulge) >= 1e-6) return Acad::eNotApplicable;
  seg.set(pts_[i], pts_[(i + 1) % pts_.length()]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg3d& seg) const {
  assertReadEnabled();
  if (static_cast<int>(index) >= numSegs()) return Acad::eInvalidIndex;
  const int i = static_cast<int>(index);
  if (std::fabs(attrs_[i].bulge) >= 1e-6) return Acad::eNotApplicable;
  seg.set(toWorld(pts_[i]), toWorld(pts_[(i + 1) % pts_.length()]));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc2d& arc) const {
  assertReadEnabled();
  if (static_cast<int>(index) >= numSegs()) return Acad::eInvalidIndex;
  const int i = static_cast<int>(index);
  const AcGePoint2d &a = pts_[i], &b = pts_[(i + 1) % pts_.length()];
  const double bulge = attrs_[i].bulge;
  if (std::fabs(bulge) < 1e-6 || a.isEqualTo(b)) return Acad::eNotApplicable;
  // The false says that bulge is the tangent of a quarter of the angle, not the height of the arc
  // above its chord.
  arc = AcGeCircArc2d(a, b, bulge, false);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const {
  assertReadEnabled();
  if (static_cast<int>(index) >= numSegs()) return Acad::eInvalidIndex;
  const int i = static_cast<int>(index);
  const AcGePoint2d &a = pts_[i], &b = pts_[(i + 1) % pts_.length()];
  const double bulge = attrs_[i].bulge;
  if (std::fabs(bulge) < 1e-6 || a.isEqualTo(b)) return Acad::eNotApplicable;
  // bulgeArc hands over a new object; it is held just long enough to copy its value into the
  // caller's arc.
  std::unique_ptr<AcGeCircArc3d> c(vxhost::bulgeArc(toWorld(a), toWorld(b), bulge, normal_));
  if (!c) return Acad::eNotApplicable;
  arc = *c;
  return Acad::eOk;
}

// Tries the segment as an arc, then as a line. param is the index plus the fraction covered, and
// it is left alone when the point is not on the segment.
Adesk::Boolean AcDbPolyline::onSegAt(unsigned int index, const AcGePoint2d& pt, double& param) const {
  assertReadEnabled();
  if (static_cast<int>(index) >= numSegs()) return false;
  AcGeCircArc2d arc;
  AcGeLineSeg2d seg;
  double t = 0.0;
  if (getArcSegAt(index, arc) == Acad::eOk) {
    if (!arc.isOn(pt, t)) return false;
    AcGeInterval iv;
    arc.getInterval(iv);
    // The arc's own parameter is rescaled to 0 to 1: at index 3, an interval from 0 to 2 with t =
    // 0.5 gives 3.25.
    param = index + (iv.length() > 0.0 ? (t - iv.lowerBound()) / iv.length() : 0.0);
    return true;
  }
  if (getLineSegAt(index, seg) != Acad::eOk || !seg.isOn(pt, t)) return false;
  // A line segment's parameter already runs from 0 to 1, so it is added without scaling.
  param = index + t;
  return true;
}

Adesk::Boolean AcDbPolyline::isClosed() const {
  assertReadEnabled();
  return closed_;
}
void AcDbPolyline::setClosed(Adesk::Boolean closed) { setClosedChecked(closed); }
Acad::ErrorStatus AcDbPolyline::setClosedChecked(Adesk::Boolean closed) {
  return vxhost::writeChange(this, [&] { closed_ = closed; });
}
Adesk::Boolean AcDbPolyline::isOnlyLines() const { return !hasBulges(); }
// Counts every nonzero bulge, with no 1e-6 limit. A bulge of 1e-9 makes isOnlyLines false although
// segType calls that segment a line, and the unused bulge at the end of an open polyline counts
// too.
Adesk::Boolean AcDbPolyline::hasBulges() const {
  assertReadEnabled();
  for (const Attr& v : attrs_)
    if (v.bulge != 0.0) return true;
  return false;
}
// Looks at the vertices alone; the stored constant width does not count until a vertex takes it.
Adesk::Boolean AcDbPolyline::hasWidth() const {
  assertReadEnabled();
  for (const Attr& v : attrs_)
    if (v.startWidth != 0.0 || v.endWidth != 0.0) return true;
  return false;
}
double AcDbPolyline::elevation() const {
  assertReadEnabled();
  return elevation_;
}
// With no status to return, a call without write access is dropped silently.
void AcDbPolyline::setElevation(double elevation) {
  if (!isWriteEnabled()) return;
  assertWriteEnabled();
  elevation_ = elevation;
}
double AcDbPolyline::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
  return vxhost::writeChange(this, [&] { thickness_ = thickness; });
}
AcGeVector3d AcDbPolyline::normal() const {
  assertReadEnabled();
  return normal_;
}
// A zero vector has no direction and is refused; others are stored at unit length. Vertices keep
// their plane coordinates, so their world positions turn with the normal.
Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
  return vxhost::writeChange(this, normal.isZeroLength(), [&] { normal_ = normal.normal(); });
}

// Builds an old-style polyline from the vertices, in plane coordinates. Without transferId, or
// outside a database, the result stands alone and this entity is unchanged; otherwise the new one
// takes over this one's identity in the database.
Acad::ErrorStatus AcDbPolyline::convertTo(AcDb2dPolyline*& newPolyline, Adesk::Boolean transferId) {
  newPolyline = nullptr;
  // Handing over the identifier changes this object, so it needs write access; a plain conversion
  // needs only read access.
  if (transferId && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertReadEnabled();
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  for (int i = 0; i < pts_.length(); ++i) {
    pts.append(AcGePoint3d(pts_[i].x, pts_[i].y, elevation_));
    bulges.append(attrs_[i].bulge);
  }
  // The zero widths are provisional, since this constructor gives every vertex the same pair; the
  // real ones are set in the loop below.
  auto* poly = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, elevation_, closed_, 0.0, 0.0, &bulges);
  poly->setNormal(normal_);
  poly->setThickness(thickness_);
  {
    // Per-vertex widths go on the vertex copies.
    int i = 0;
    // The new polyline is not in a database yet, so the iterator walks its pending vertices in the
    // order they were built, which keeps i in step with attrs_.
    AcDbObjectIterator* it = poly->vertexIterator();
    for (; !it->done(); it->step(), ++i) {
      auto* v = static_cast<AcDb2dVertex*>(it->entity());
      v->setStartWidth(attrs_[i].startWidth);
      v->setEndWidth(attrs_[i].endWidth);
    }
    delete it;
  }
  poly->setPropertiesFrom(this);
  // xData returns a list the caller must release, hence acutRelRb once it has been handed to the
  // new polyline.
  if (resbuf* xd = xData()) {
    poly->setXData(xd);
    acutRelRb(xd);
  }
  if (transferId && database()) {
    // The new polyline takes this one's slot: same identifier, handle and
    // place in its block; this one leaves the database.
    AcDbObjectId id = objectId();
    AcDbDatabase* db = database();
    AcDbObjectId owner = ownerId();
    vxhost::Slot* s = vxhost::lookupSlot(id);
    // Nothing has been changed yet at this point, so the new polyline can be deleted and
    // newPolyline stays null.
    if (!s) {
      delete poly;
      return Acad::eInvalidObjectId;
    }
    s->obj = poly;
    AcDbObject::Access::setIdentity(poly, id, db);
    AcDbObject::Access::setOwnerRaw(poly, owner);
    // What refers to the identifier (groups, the draw order, the extension
    // dictionary's owner) now finds the new polyline; the dictionary and
    // the birth version go with it.
    AcDbObject::Access::setExtDict(poly, extensionDictionary());
    // Cleared here so that the dictionary is not claimed by two objects.
    AcDbObject::Access::setExtDict(this, AcDbObjectId());
    AcDb::AcDbDwgVersion ver;
    AcDb::MaintenanceReleaseVersion maint;
    getObjectBirthVersion(ver, maint);
    AcDbObject::Access::setBirth(poly, ver, maint);
    // Owner, dictionary and birth version have been read by now; dropping the identity earlier
    // would put those reads at risk. The old object is detached, not deleted.
    AcDbObject::Access::setIdentity(this, AcDbObjectId(), nullptr);
    AcDbObject::Access::setOwnerRaw(this, AcDbObjectId());
    // Comes after setIdentity because materialize looks at the owner's database and would leave
    // the vertices pending without one.
    poly->vxAddedToDatabase();
  }
  newPolyline = poly;
  return Acad::eOk;
}

// Maps each vertex through world coordinates into the plane of the new normal. A uniform scale of
// 2 doubles coordinates, widths and thickness and leaves bulges alone, as they depend only on the
// arc's angle.
Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double scale = 0.0;
  AcGeVector3d n = vxhost::transformNormal(xform, normal_, &scale);
  // A scale of zero or less reports a transform that does not scale the plane evenly and would
  // turn arcs into ellipses. It is checked before anything is written.
  if (scale <= 0.0) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  // Vertices through world coordinates into the new plane's system.
  double newElevation = 0.0;
  for (int i = 0; i < pts_.length(); ++i) {
    // toWorld uses the old normal and elevation, so neither member may be replaced until the loop
    // is done.
    AcGePoint3d w = toWorld(pts_[i]);
    w.transformBy(xform);
    AcGePoint3d o = vxhost::toOcs(n, w);
    pts_.setAt(i, AcGePoint2d(o.x, o.y));
    // The vertices share one plane and so come out with the same z; the last one's value is kept.
    newElevation = o.z;
    attrs_[i].startWidth *= scale;
    attrs_[i].endWidth *= scale;
  }
  // With no vertex to follow, a point of the old plane is transformed so that the elevation still
  // moves with it.
  if (pts_.isEmpty()) newElevation = vxhost::toOcs(n, xform * toWorld(AcGePoint2d())).z;
  // The new normal follows the orientation of the transformed plane axes,
  // so a counter-clockwise arc stays counter-clockwise and bulges stay.
  elevation_ = newElevation;
  constantWidth_ *= scale;
  // Thickness runs along the normal and scales by the stretch in that direction. The old normal is
  // needed for this, so it is replaced afterwards.
  thickness_ *= (xform * normal_).length();
  normal_ = n;
  return Acad::eOk;
}

// Adds one line or arc per segment to entitySet without clearing it. The new entities are in no
// database and pass to the caller; segments with coincident ends are left out.
Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  int segs = numSegs();
  for (int i = 0; i < segs; ++i) {
    const AcGePoint2d &pa = pts_[i], &pb = pts_[(i + 1) % pts_.length()];
    const double bulge = attrs_[i].bulge;
    if (pa.isEqualTo(pb)) continue;
    AcDbEntity* made = nullptr;
    AcGePoint3d wa = toWorld(pa), wb = toWorld(pb);
    if (std::fabs(bulge) >= 1e-6) {
      std::unique_ptr<AcGeCircArc3d> arc(vxhost::bulgeArc(wa, wb, bulge, normal_));
      // x and y span the plane in the frame from which arc entities measure their angles, so the
      // angles below fit the new arc's own coordinate system.
      AcGeVector3d x = vxhost::ocsXAxis(normal_), y = normal_.crossProduct(x);
      AcGeVector3d va = wa - arc->center(), vb = wb - arc->center();
      // With normal z, bulge -1 from (0,0) to (2,0) gives angA = pi and angB = 0. The clockwise
      // case swaps them, and the arc from 0 to pi is the upper half circle.
      double angA = std::atan2(va.dotProduct(y), va.dotProduct(x));
      double angB = std::atan2(vb.dotProduct(y), vb.dotProduct(x));
      // An arc runs counter-clockwise about the normal: a clockwise segment
      // becomes the arc from its end to its start.
      made = bulge > 0.0 ? new AcDbArc(arc->center(), normal_, arc->radius(), angA, angB)
                         : new AcDbArc(arc->center(), normal_, arc->radius(), angB, angA);
    } else {
      auto* line = new AcDbLine(wa, wb);
      line->setNormal(normal_);
      made = line;
    }
    made->setPropertiesFrom(this);
    entitySet.append(made);
  }
  return Acad::eOk;
}

// False for a polyline without vertices; a single vertex still counts, through the zero-length
// piece.
bool AcDbPolyline::vxCurveModel(CurveModel& m) const {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;
  for (int i = 0; i < pts_.length(); ++i) {
    pts.push_back(toWorld(pts_[i]));
    bulges.push_back(attrs_[i].bulge);
  }
  segmentModel(pts, bulges, closed_, normal_, m);
  return !m.pieces.empty();
}

bool AcDbPolyline::vxAddPieceExtents(AcDbExtents& extents) const {
  const int n = pts_.length();
  if (n == 0) return false;
  auto add = [&](const AcGeCurve3d& c) {
    // A curve without a valid box adds nothing, so it cannot spoil the extents gathered so far.
    AcGeExtents3d e = vxhost::curveExtents(c);
    if (e.isValidExtents()) {
      extents.addPoint(e.minPoint());
      extents.addPoint(e.maxPoint());
    }
  };
  if (n == 1) {
    const AcGePoint3d p = toWorld(pts_[0]);
    add(AcGeLineSeg3d(p, p));
    return true;
  }
  // The pieces of segmentModel, one at a time on the stack.
  const int segs = closed_ ? n : n - 1;
  // One arc object is refilled for each segment by the bulgeArc overload that reports success,
  // which avoids an allocation per segment. The choice between arc and line must stay that of
  // segmentModel.
  AcGeCircArc3d arc;
  for (int i = 0; i < segs; ++i) {
    const AcGePoint3d a = toWorld(pts_[i]), b = toWorld(pts_[(i + 1) % n]);
    if (vxhost::bulgeArc(a, b, attrs_[i].bulge, normal_, arc))
      add(arc);
    else
      add(AcGeLineSeg3d(a, b));
  }
  return true;
}

void AcDbPolyline::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;
  for (int i = 0; i < pts_.length(); ++i) {
    pts.push_back(toWorld(pts_[i]));
    bulges.push_back(attrs_[i].bulge);
  }
  extendedSegments(pts, bulges, closed_, normal_, geom);
}

// The vertex count leads, then four values per vertex, then the values of the whole polyline.
// vxDwgInGeometry depends on this order, so a field added to one must be added at the same place
// in the other.
Acad::ErrorStatus AcDbPolyline::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeInt32(pts_.length());
  for (int i = 0; i < pts_.length(); ++i) {
    const Attr& v = attrs_[i];
    filer->writePoint2d(pts_[i]);
    filer->writeDouble(v.bulge);
    filer->writeDouble(v.startWidth);
    filer->writeDouble(v.endWidth);
  }
  filer->writeBool(closed_);
  filer->writeDouble(elevation_);
  filer->writeDouble(thickness_);
  filer->writeDouble(constantWidth_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  // The object may already hold vertices when it is read into, and the loop only appends.
  pts_.removeAll();
  attrs_.removeAll();
  // Ends at the first failed read, so a count larger than the data does not go on adding vertices.
  for (int i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcGePoint2d pt;
    Attr v;
    filer->readPoint2d(&pt);
    filer->readDouble(&v.bulge);
    filer->readDouble(&v.startWidth);
    filer->readDouble(&v.endWidth);
    pts_.append(pt);
    attrs_.append(v);
  }
  filer->readBool(&closed_);
  filer->readDouble(&elevation_);
  filer->readDouble(&thickness_);
  filer->readDouble(&constantWidth_);
  filer->readVector3d(&normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbPolyline");
  filer->writeInt32(AcDb::kDxfInt32, pts_.length());
  filer->writeInt16(AcDb::kDxfInt16, closed_ ? 1 : 0);
  double cw = 0.0;
  // With equal widths throughout, one group 43 replaces the pairs 40 and 41 at each vertex. It is
  // written ahead of the vertices because the reader applies it as each one arrives.
  bool constant = getConstantWidth(cw) == Acad::eOk;
  if (constant) filer->writeDouble(static_cast<AcDb::DxfCode>(43), cw);
  if (elevation_ != 0.0) filer->writeDouble(AcDb::kDxfElevation, elevation_);
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  for (int i = 0; i < pts_.length(); ++i) {
    const Attr& v = attrs_[i];
    filer->writePoint2d(AcDb::kDxfXCoord, pts_[i]);
    if (!constant) {
      filer->writeDouble(AcDb::kDxfReal, v.startWidth);
      filer->writeDouble(static_cast<AcDb::DxfCode>(41), v.endWidth);
    }
    if (v.bulge != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(42), v.bulge);
  }
  // The z axis is the usual normal and is left out; any other is written.
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::vxDxfInGeometry(AcDbDxfFiler* filer) {
  pts_.removeAll();
  attrs_.removeAll();
  double cw = 0.0;
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbPolyline", [&](const resbuf& rb) {
    switch (rb.restype) {
      // The count is not needed, as each group 10 adds a vertex of its own. Returning true reports
      // the group as handled, even when its value is dropped.
      case 90:
        return true;
      case 70:
        closed_ = (rb.resval.rint & 1) != 0;
        return true;
      case 43:
        cw = rb.resval.rreal;
        return true;
      case 38:
        elevation_ = rb.resval.rreal;
        return true;
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      // A point opens a new vertex, and groups 40, 41 and 42 that follow belong to it until the
      // next point. The width starts from group 43, which must have come earlier to take effect.
      case 10: {
        Attr v;
        v.startWidth = v.endWidth = cw;
        pts_.append(AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]));
        attrs_.append(v);
        return true;
      }
      // Without a vertex to attach to, the value is dropped; the test guards the index length - 1
      // on an empty array.
      case 40:
        if (!attrs_.isEmpty()) attrs_[attrs_.length() - 1].startWidth = rb.resval.rreal;
        return true;
      case 41:
        if (!attrs_.isEmpty()) attrs_[attrs_.length() - 1].endWidth = rb.resval.rreal;
        return true;
      case 42:
        if (!attrs_.isEmpty()) attrs_[attrs_.length() - 1].bulge = rb.resval.rreal;
        return true;
      case 91:
        return true;
      // A zero vector cannot be normalized and gives the z axis instead.
      case 210:
        normal_ = vxhost::rbVector(rb).isZeroLength() ? AcGeVector3d::kZAxis : vxhost::rbVector(rb).normal();
        return true;
      default:
        return false;
    }
  });
  // Without a group 43 this is 0, whatever the constant width was before.
  constantWidth_ = cw;
  return es;
}

// ---- vertices ----

VXHOST_DEFINE_MEMBERS(AcDbVertex, AcDbEntity, nullptr, nullptr)
AcDbVertex::AcDbVertex() = default;
AcDbVertex::~AcDbVertex() = default;

VXHOST_DEFINE_MEMBERS(AcDb2dVertex, AcDbVertex, L"VERTEX", VXHOST_CREATOR(AcDb2dVertex))

AcDb2dVertex::AcDb2dVertex() = default;
AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth,
                           double tangent)
    : position_(position), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth), tangent_(tangent) {}
AcDb2dVertex::~AcDb2dVertex() = default;

AcDb::Vertex2dType AcDb2dVertex::vertexType() const {
  assertReadEnabled();
  return type_;
}
AcGePoint3d AcDb2dVertex::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { position_ = p; });
}
double AcDb2dVertex::bulge() const {
  assertReadEnabled();
  return bulge_;
}
Acad::ErrorStatus AcDb2dVertex::setBulge(double b) {
  return vxhost::writeChange(this, !std::isfinite(b), [&] { bulge_ = b; });
}
double AcDb2dVertex::startWidth() const {
  assertReadEnabled();
  return startWidth_;
}
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double w) {
  return vxhost::writeChange(this, w < 0.0, [&] { startWidth_ = w; });
}
double AcDb2dVertex::endWidth() const {
  assertReadEnabled();
  return endWidth_;
}
Acad::ErrorStatus AcDb2dVertex::setEndWidth(double w) {
  return vxhost::writeChange(this, w < 0.0, [&] { endWidth_ = w; });
}
double AcDb2dVertex::tangent() const {
  assertReadEnabled();
  return tangent_;
}
Acad::ErrorStatus AcDb2dVertex::setTangent(double t) {
  return vxhost::writeChange(this, [&] { tangent_ = t; });
}
Acad::ErrorStatus AcDb2dVertex::transformBy(const AcGeMatrix3d&) {
  // A vertex moves with its polyline (the polyline's transformBy).
  return Acad::eNotApplicable;
}
// vxDwgInGeometry reads these in the same order. The vertex type travels as a 16-bit integer and
// is cast back there.
Acad::ErrorStatus AcDb2dVertex::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(position_);
  filer->writeDouble(bulge_);
  filer->writeDouble(startWidth_);
  filer->writeDouble(endWidth_);
  filer->writeDouble(tangent_);
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dVertex::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&position_);
  filer->readDouble(&bulge_);
  filer->readDouble(&startWidth_);
  filer->readDouble(&endWidth_);
  filer->readDouble(&tangent_);
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  type_ = static_cast<AcDb::Vertex2dType>(t);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dVertex::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbVertex");
  filer->writeSubclassMarker(L"AcDb2dVertex");
  filer->writePoint3d(AcDb::kDxfXCoord, position_);
  if (startWidth_ != 0.0) filer->writeDouble(AcDb::kDxfReal, startWidth_);
  if (endWidth_ != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(41), endWidth_);
  if (bulge_ != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(42), bulge_);
  // Flag 2 announces the tangent written next. A tangent of exactly 0 counts as none and leaves
  // out both.
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(tangent_ != 0.0 ? 2 : 0));
  if (tangent_ != 0.0) filer->writeAngle(AcDb::kDxfAngle, tangent_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dVertex::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // Two subclass markers are written for a vertex; this steps to the base one before the vertex's
  // own data is read.
  filer->atSubclassData(L"AcDbVertex");
  return vxhost::readDxfSubclass(filer, L"AcDb2dVertex", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        position_ = vxhost::rbPoint(rb);
        return true;
      case 40:
        startWidth_ = rb.resval.rreal;
        return true;
      case 41:
        endWidth_ = rb.resval.rreal;
        return true;
      case 42:
        bulge_ = rb.resval.rreal;
        return true;
      case 50:
        tangent_ = rb.resval.rreal;
        return true;
      // The flags are taken but not used, so the vertex type keeps the value it had.
      case 70:
      case 91:
        return true;
      default:
        return false;
    }
  });
}

VXHOST_DEFINE_MEMBERS(AcDb3dPolylineVertex, AcDbVertex, L"VERTEX", VXHOST_CREATOR(AcDb3dPolylineVertex))

AcDb3dPolylineVertex::AcDb3dPolylineVertex() = default;
AcDb3dPolylineVertex::AcDb3dPolylineVertex(const AcGePoint3d& position) : position_(position) {}
AcDb3dPolylineVertex::~AcDb3dPolylineVertex() = default;

AcDb::Vertex3dType AcDb3dPolylineVertex::vertexType() const {
  assertReadEnabled();
  return type_;
}
AcGePoint3d AcDb3dPolylineVertex::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { position_ = p; });
}
// Unlike a 2D vertex, this one holds world coordinates and can be moved without its polyline.
Acad::ErrorStatus AcDb3dPolylineVertex::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] { position_.transformBy(xform); });
}
Acad::ErrorStatus AcDb3dPolylineVertex::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(position_);
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolylineVertex::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&position_);
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  type_ = static_cast<AcDb::Vertex3dType>(t);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolylineVertex::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbVertex");
  filer->writeSubclassMarker(L"AcDb3dPolylineVertex");
  filer->writePoint3d(AcDb::kDxfXCoord, position_);
  // 32 is the DXF flag for a vertex of a 3D polyline; the closed state belongs to the polyline.
  filer->writeInt16(AcDb::kDxfInt16, 32);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolylineVertex::vxDxfInGeometry(AcDbDxfFiler* filer) {
  filer->atSubclassData(L"AcDbVertex");
  return vxhost::readDxfSubclass(filer, L"AcDb3dPolylineVertex", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        position_ = vxhost::rbPoint(rb);
        return true;
      case 70:
      case 91:
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDbObjectIterator ----

AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbEntity*> entities, AcDbObjectIdArray ids)
    : entities_(std::move(entities)), ids_(std::move(ids)) {}
AcDbObjectIterator::~AcDbObjectIterator() = default;
// On an empty list atEnd gives -1 and the other case 0; done() is true for both.
void AcDbObjectIterator::start(bool atEnd) { pos_ = atEnd ? static_cast<int>(entities_.size()) - 1 : 0; }
// Both ends are tested because stepping backwards runs below 0.
bool AcDbObjectIterator::done() const { return pos_ < 0 || pos_ >= static_cast<int>(entities_.size()); }
void AcDbObjectIterator::step(bool backwards, bool) { pos_ += backwards ? -1 : 1; }
// ids_ must be as long as entities_, since done() checks the position against the entities only.
AcDbObjectId AcDbObjectIterator::objectId() const { return done() ? AcDbObjectId() : ids_[pos_]; }
AcDbEntity* AcDbObjectIterator::entity() const { return done() ? nullptr : entities_[pos_]; }
// Null identifiers never match: pending vertices all carry one, and the first would be found by
// mistake. When nothing matches, the position stays where it was.
bool AcDbObjectIterator::seek(AcDbObjectId id) {
  for (int i = 0; i < ids_.length(); ++i)
    if (ids_[i] == id && !id.isNull()) {
      pos_ = i;
      return true;
    }
  return false;
}
bool AcDbObjectIterator::seek(const AcDbEntity* entity) {
  for (size_t i = 0; i < entities_.size(); ++i)
    if (entities_[i] == entity) {
      pos_ = static_cast<int>(i);
      return true;
    }
  return false;
}

namespace {

// Fills both lists in step, giving pending vertices a null identifier so that positions still pair
// up. The lists are a snapshot: vertices appended later do not show up. The caller deletes the
// iterator.
AcDbObjectIterator* iteratorOver(const vxhost::OwnedSubentities& subs) {
  std::vector<AcDbEntity*> ents;
  AcDbObjectIdArray ids;
  for (const AcDbObjectId& id : subs.ids)
    if (auto* e = vxhost::peekObject<AcDbEntity>(id)) {
      ents.push_back(e);
      ids.append(id);
    }
  for (const auto& p : subs.pending) {
    ents.push_back(p.get());
    ids.append(AcDbObjectId());
  }
  return new AcDbObjectIterator(std::move(ents), std::move(ids));
}

}  // namespace

// ---- AcDb2dPolyline ----

VXHOST_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, L"POLYLINE", VXHOST_CREATOR(AcDb2dPolyline))

AcDb2dPolyline::AcDb2dPolyline() : subs_(new vxhost::OwnedSubentities()) {}

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation,
                               Adesk::Boolean closed, double defStartWidth, double defEndWidth,
                               const AcGeDoubleArray* bulges)
    : subs_(new vxhost::OwnedSubentities()),
      type_(type),
      closed_(closed),
      elevation_(elevation),
      defStart_(defStartWidth),
      defEnd_(defEndWidth) {
  for (int i = 0; i < vertices.length(); ++i) {
    // Bulges may be missing or too few: with 4 vertices and 2 bulges, the last two vertices get 0.
    double b = bulges && i < bulges->length() ? (*bulges)[i] : 0.0;
    // The z of the given points is replaced by the elevation, so the vertices all lie in one
    // plane.
    auto* v =
        new AcDb2dVertex(AcGePoint3d(vertices[i].x, vertices[i].y, elevation), b, defStartWidth, defEndWidth);
    subs_->pending.emplace_back(v);
  }
}

AcDb2dPolyline::~AcDb2dPolyline() = default;

// Collects the vertices to work on, wherever they are held, and passes over owned entities of
// other kinds. The geometry methods below go through it, so they work before and after the
// polyline enters a database.
std::vector<const AcDb2dVertex*> AcDb2dPolyline::liveVertices() const {
  std::vector<const AcDb2dVertex*> out;
  for (AcDbEntity* e : subs_->entities())
    if (auto* v = dynamic_cast<const AcDb2dVertex*>(e)) out.push_back(v);
  return out;
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
  id.setNull();
  VX_WRITE_GUARD();
  if (!vertex) return Acad::eNullEntityPointer;
  if (vertex->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  // Puts the vertex into the polyline's plane. This changes the caller's own object, even where
  // append goes on to store a clone.
  vertex->position_.z = elevation_;
  return subs_->append(this, vertex, id, true);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
  assertReadEnabled();
  return iteratorOver(*subs_);
}

// Uses the polyline's elevation and not the z in the vertex, which can be out of date because
// setElevation does not touch the vertices.
AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const {
  assertReadEnabled();
  return vxhost::fromOcs(normal_, AcGePoint3d(vertex.position_.x, vertex.position_.y, elevation_));
}

AcDb::Poly2dType AcDb2dPolyline::polyType() const {
  assertReadEnabled();
  return type_;
}
Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type) {
  return vxhost::writeChange(this, [&] { type_ = type; });
}
Adesk::Boolean AcDb2dPolyline::isClosed() const {
  assertReadEnabled();
  return closed_;
}
Acad::ErrorStatus AcDb2dPolyline::setClosed(Adesk::Boolean closed) {
  return vxhost::writeChange(this, [&] { closed_ = closed; });
}
double AcDb2dPolyline::elevation() const {
  assertReadEnabled();
  return elevation_;
}
Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
  return vxhost::writeChange(this, [&] { elevation_ = elevation; });
}
AcGeVector3d AcDb2dPolyline::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
  return vxhost::writeChange(this, normal.isZeroLength(), [&] { normal_ = normal.normal(); });
}
double AcDb2dPolyline::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness) {
  return vxhost::writeChange(this, [&] { thickness_ = thickness; });
}
double AcDb2dPolyline::defaultStartWidth() const {
  assertReadEnabled();
  return defStart_;
}
// Changes the stored default only; vertices keep the widths they have.
Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double w) {
  return vxhost::writeChange(this, w < 0.0, [&] { defStart_ = w; });
}
double AcDb2dPolyline::defaultEndWidth() const {
  assertReadEnabled();
  return defEnd_;
}
Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double w) {
  return vxhost::writeChange(this, w < 0.0, [&] { defEnd_ = w; });
}

// Works as for the light polyline, but the vertices are separate objects. Scale and open state are
// checked for all of them before the first change, so a refused call leaves none moved.
Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double scale = 0.0;
  AcGeVector3d n = vxhost::transformNormal(xform, normal_, &scale);
  if (scale <= 0.0) return Acad::eCannotScaleNonUniformly;
  // Vertices in the database are changed in place: none may be open.
  for (const AcDb2dVertex* v : liveVertices())
    if (v->database() && v->isReadEnabled()) return Acad::eWasOpenForRead;
  assertWriteEnabled();
  // Serves a polyline without vertices; otherwise each vertex below sets the same value again.
  double newElevation = vxhost::toOcs(n, xform * vxhost::fromOcs(normal_, AcGePoint3d(0, 0, elevation_))).z;
  for (const AcDb2dVertex* cv : liveVertices()) {
    auto* v = const_cast<AcDb2dVertex*>(cv);
    if (v->database()) {
      // The undo record reads the vertex, which is not open.
      vxhost::PeekRead peek(v);
      // Recorded before the vertex changes, so that undo holds the old position and widths.
      vxhost::recordModification(v);
    }
    // The old normal and elevation are needed for every vertex and are replaced only after the
    // loop.
    AcGePoint3d w = vxhost::fromOcs(normal_, AcGePoint3d(v->position_.x, v->position_.y, elevation_));
    AcGePoint3d o = vxhost::toOcs(n, xform * w);
    newElevation = o.z;
    v->position_ = o;
    v->startWidth_ *= scale;
    v->endWidth_ *= scale;
  }
  elevation_ = newElevation;
  thickness_ *= (xform * normal_).length();
  normal_ = n;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  // A temporary light polyline does the splitting, so both kinds yield the same lines and arcs.
  // Widths are not carried over, as explode does not use them.
  AcDbPolyline tmp;
  for (const AcDb2dVertex* v : liveVertices())
    tmp.addVertexAt(tmp.numVerts(), AcGePoint2d(v->position_.x, v->position_.y), v->bulge_);
  tmp.setClosed(closed_);
  tmp.setElevation(elevation_);
  tmp.setNormal(normal_);
  AcDbVoidPtrArray pieces;
  tmp.explode(pieces);
  for (void* p : pieces) {
    // The pieces came out with the temporary's properties, which are replaced by those of this
    // polyline.
    static_cast<AcDbEntity*>(p)->setPropertiesFrom(this);
    entitySet.append(p);
  }
  return Acad::eOk;
}

bool AcDb2dPolyline::vxCurveModel(CurveModel& m) const {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;
  for (const AcDb2dVertex* v : liveVertices()) {
    pts.push_back(vxhost::fromOcs(normal_, AcGePoint3d(v->position_.x, v->position_.y, elevation_)));
    bulges.push_back(v->bulge_);
  }
  // Positions were lifted with the polyline's elevation, so the segments lie in one plane and the
  // bulges hold about its normal.
  segmentModel(pts, bulges, closed_, normal_, m);
  return !m.pieces.empty();
}

void AcDb2dPolyline::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;
  for (const AcDb2dVertex* v : liveVertices()) {
    pts.push_back(vxhost::fromOcs(normal_, AcGePoint3d(v->position_.x, v->position_.y, elevation_)));
    bulges.push_back(v->bulge_);
  }
  extendedSegments(pts, bulges, closed_, normal_, geom);
}

// Reports database vertices alone; pending copies have no identifier to give.
void AcDb2dPolyline::vxOwnedSubentities(AcDbObjectIdArray& ids) const { ids.append(subs_->ids); }
// Refuses other entity kinds, then goes through appendVertex so that the write guard and the
// elevation apply here too.
Acad::ErrorStatus AcDb2dPolyline::vxAppendOwnedSubentity(AcDbEntity* sub) {
  auto* v = AcDb2dVertex::cast(sub);
  if (!v) return Acad::eWrongObjectType;
  return appendVertex(v);
}
// Forgets the identifier without touching the vertex object itself.
void AcDb2dPolyline::vxRemoveOwned(AcDbObjectId id) { subs_->ids.remove(id); }
// Called once the polyline has its database; vertices gathered before that are added now and take
// its properties.
void AcDb2dPolyline::vxAddedToDatabase() { subs_->materialize(this, true); }

Acad::ErrorStatus AcDb2dPolyline::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  filer->writeBool(closed_);
  filer->writeDouble(elevation_);
  filer->writeDouble(thickness_);
  filer->writeDouble(defStart_);
  filer->writeDouble(defEnd_);
  filer->writeVector3d(normal_);
  // The vertices come last, after the polyline's own fields, and are read last as well.
  subs_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dPolyline::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  type_ = static_cast<AcDb::Poly2dType>(t);
  filer->readBool(&closed_);
  filer->readDouble(&elevation_);
  filer->readDouble(&thickness_);
  filer->readDouble(&defStart_);
  filer->readDouble(&defEnd_);
  filer->readVector3d(&normal_);
  // The class passed in is the one created for each vertex when reading from a copy filer.
  subs_->dwgIn(filer, AcDb2dVertex::desc());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dPolyline::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDb2dPolyline");
  filer->writeInt16(AcDb::kDxfHasSubentities, 1);
  // Only z carries meaning here: the elevation. The reader takes the third coordinate and ignores
  // the other two.
  filer->writePoint3d(AcDb::kDxfXCoord, AcGePoint3d(0.0, 0.0, elevation_));
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(closed_ ? 1 : 0));
  if (defStart_ != 0.0) filer->writeDouble(AcDb::kDxfReal, defStart_);
  if (defEnd_ != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(41), defEnd_);
  // A simple polyline leaves the group out. The numbers match the reader below, which takes any
  // value other than 5, 6 or 8 as a simple polyline.
  if (type_ != AcDb::k2dSimplePoly)
    filer->writeInt16(static_cast<AcDb::DxfCode>(75),
                      static_cast<Adesk::Int16>(type_ == AcDb::k2dQuadSplinePoly    ? 5
                                                : type_ == AcDb::k2dCubicSplinePoly ? 6
                                                                                    : 8));
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dPolyline::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDb2dPolyline", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 66:
        return true;
      case 10:
        elevation_ = rb.resval.rpoint[2];
        return true;
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      // Bit 1 is the closed flag; the other bits are ignored.
      case 70:
        closed_ = (rb.resval.rint & 1) != 0;
        return true;
      case 40:
        defStart_ = rb.resval.rreal;
        return true;
      case 41:
        defEnd_ = rb.resval.rreal;
        return true;
      case 71:
      case 72:
      case 73:
      case 74:
        return true;
      case 75:
        type_ = rb.resval.rint == 5   ? AcDb::k2dQuadSplinePoly
                : rb.resval.rint == 6 ? AcDb::k2dCubicSplinePoly
                : rb.resval.rint == 8 ? AcDb::k2dFitCurvePoly
                                      : AcDb::k2dSimplePoly;
        return true;
      case 210:
        normal_ = vxhost::rbVector(rb).isZeroLength() ? AcGeVector3d::kZAxis : vxhost::rbVector(rb).normal();
        return true;
      default:
        return false;
    }
  });
}

// ---- AcDb3dPolyline ----

VXHOST_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve, L"POLYLINE", VXHOST_CREATOR(AcDb3dPolyline))

AcDb3dPolyline::AcDb3dPolyline() : subs_(new vxhost::OwnedSubentities()) {}
AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, Adesk::Boolean closed)
    : subs_(new vxhost::OwnedSubentities()), type_(type), closed_(closed) {
  // Points are world coordinates and are stored unchanged, since a 3D polyline has no plane or
  // elevation.
  for (const AcGePoint3d& p : vertices) subs_->pending.emplace_back(new AcDb3dPolylineVertex(p));
}
AcDb3dPolyline::~AcDb3dPolyline() = default;

std::vector<const AcDb3dPolylineVertex*> AcDb3dPolyline::liveVertices() const {
  std::vector<const AcDb3dPolylineVertex*> out;
  for (AcDbEntity* e : subs_->entities())
    if (auto* v = dynamic_cast<const AcDb3dPolylineVertex*>(e)) out.push_back(v);
  return out;
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}
Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex) {
  id.setNull();
  VX_WRITE_GUARD();
  if (!vertex) return Acad::eNullEntityPointer;
  if (vertex->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  return subs_->append(this, vertex, id, true);
}
AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const {
  assertReadEnabled();
  return iteratorOver(*subs_);
}
AcDb::Poly3dType AcDb3dPolyline::polyType() const {
  assertReadEnabled();
  return type_;
}
Acad::ErrorStatus AcDb3dPolyline::setPolyType(AcDb::Poly3dType type) {
  return vxhost::writeChange(this, [&] { type_ = type; });
}
Adesk::Boolean AcDb3dPolyline::isClosed() const {
  assertReadEnabled();
  return closed_;
}
Acad::ErrorStatus AcDb3dPolyline::setClosed(Adesk::Boolean closed) {
  return vxhost::writeChange(this, [&] { closed_ = closed; });
}

// Takes any matrix without a check of its scale: there are no arcs or widths that uneven scaling
// could upset.
Acad::ErrorStatus AcDb3dPolyline::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  // All vertices are checked before the first one moves, so an open vertex cannot leave the
  // polyline half transformed.
  for (const AcDb3dPolylineVertex* v : liveVertices())
    if (v->database() && v->isReadEnabled()) return Acad::eWasOpenForRead;
  assertWriteEnabled();
  for (const AcDb3dPolylineVertex* cv : liveVertices()) {
    auto* v = const_cast<AcDb3dPolylineVertex*>(cv);
    if (v->database()) {
      // The undo record reads the vertex, which is not open.
      vxhost::PeekRead peek(v);
      vxhost::recordModification(v);
    }
    v->position_.transformBy(xform);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  std::vector<const AcDb3dPolylineVertex*> vs = liveVertices();
  int n = static_cast<int>(vs.size());
  // Two vertices give one line when open and two when closed, out and back; fewer give none.
  int segs = n < 2 ? 0 : (closed_ ? n : n - 1);
  for (int i = 0; i < segs; ++i) {
    AcGePoint3d a = vs[i]->position_, b = vs[(i + 1) % n]->position_;
    if (a.isEqualTo(b)) continue;
    auto* line = new AcDbLine(a, b);
    line->setPropertiesFrom(this);
    entitySet.append(line);
  }
  return Acad::eOk;
}

bool AcDb3dPolyline::vxCurveModel(CurveModel& m) const {
  std::vector<AcGePoint3d> pts;
  for (const AcDb3dPolylineVertex* v : liveVertices()) pts.push_back(v->position_);
  // Zero bulges make each segment straight, so the z axis passed below is there only to fill the
  // argument.
  std::vector<double> bulges(pts.size(), 0.0);
  segmentModel(pts, bulges, closed_, AcGeVector3d::kZAxis, m);
  return !m.pieces.empty();
}

void AcDb3dPolyline::vxExtendedGeometry(vxhost::IntersectGeometry& geom) const {
  std::vector<AcGePoint3d> pts;
  for (const AcDb3dPolylineVertex* v : liveVertices()) pts.push_back(v->position_);
  std::vector<double> bulges(pts.size(), 0.0);
  extendedSegments(pts, bulges, closed_, AcGeVector3d::kZAxis, geom);
}

void AcDb3dPolyline::vxOwnedSubentities(AcDbObjectIdArray& ids) const { ids.append(subs_->ids); }
Acad::ErrorStatus AcDb3dPolyline::vxAppendOwnedSubentity(AcDbEntity* sub) {
  auto* v = AcDb3dPolylineVertex::cast(sub);
  if (!v) return Acad::eWrongObjectType;
  return appendVertex(v);
}
void AcDb3dPolyline::vxRemoveOwned(AcDbObjectId id) { subs_->ids.remove(id); }
void AcDb3dPolyline::vxAddedToDatabase() { subs_->materialize(this, true); }

// Has no elevation, normal or widths to write, so the vertices follow directly after type and
// closed flag, in the order vxDwgInGeometry reads them.
Acad::ErrorStatus AcDb3dPolyline::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeInt16(static_cast<Adesk::Int16>(type_));
  filer->writeBool(closed_);
  subs_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolyline::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int16 t = 0;
  filer->readInt16(&t);
  type_ = static_cast<AcDb::Poly3dType>(t);
  filer->readBool(&closed_);
  subs_->dwgIn(filer, AcDb3dPolylineVertex::desc());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolyline::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDb3dPolyline");
  filer->writeInt16(AcDb::kDxfHasSubentities, 1);
  // The point is the origin because each vertex holds its full position.
  filer->writePoint3d(AcDb::kDxfXCoord, AcGePoint3d::kOrigin);
  // 8 is the DXF flag for a 3D polyline and 1 the closed bit, so a closed one writes 9 and an open
  // one 8.
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(8 | (closed_ ? 1 : 0)));
  if (type_ != AcDb::k3dSimplePoly)
    filer->writeInt16(static_cast<AcDb::DxfCode>(75),
                      static_cast<Adesk::Int16>(type_ == AcDb::k3dQuadSplinePoly ? 5 : 6));
  return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolyline::vxDxfInGeometry(AcDbDxfFiler* filer) {
  return vxhost::readDxfSubclass(filer, L"AcDb3dPolyline", [&](const resbuf& rb) {
    switch (rb.restype) {
      // These groups have no counterpart in a 3D polyline; they are accepted so that reading goes
      // on past them.
      case 66:
      case 10:
      case 39:
      case 40:
      case 41:
      case 71:
      case 72:
      case 73:
      case 74:
      case 210:
        return true;
      case 70:
        closed_ = (rb.resval.rint & 1) != 0;
        return true;
      case 75:
        // Values other than 5 and 6 are read as a simple polyline, for which the writer leaves the
        // group out.
        type_ = rb.resval.rint == 5   ? AcDb::k3dQuadSplinePoly
                : rb.resval.rint == 6 ? AcDb::k3dCubicSplinePoly
                                      : AcDb::k3dSimplePoly;
        return true;
      default:
        return false;
    }
  });
}
