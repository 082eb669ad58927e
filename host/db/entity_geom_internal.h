// Host internals of entity geometry: the piecewise curve model behind
// AcDbCurve, outlines for intersections, exact boxes of curves and reading
// the stored state of objects without an open.
#pragma once

#include <memory>
#include <vector>

#include "db/db_internal.h"
#include "db/entity.h"
#include "ge/ge.h"

namespace vxhost {

// The outline of an entity in world coordinates (see
// AcDbEntity::vxIntersectGeometry): curves in the order of the entity's
// parameter, and isolated points (a point entity).
// A curve may be limited to a range of its parameter (an extended end
// segment of a polyline keeps its other end).
struct IntersectGeometry {
  std::vector<std::unique_ptr<AcGeCurve3d>> curves;
  std::vector<std::pair<double, double>> ranges;
  std::vector<AcGePoint3d> points;
  void add(AcGeCurve3d* c, double lo = -1e300, double hi = 1e300) {
    curves.emplace_back(c);
    ranges.emplace_back(lo, hi);
  }
  void add(std::unique_ptr<AcGeCurve3d> c) {
    curves.push_back(std::move(c));
    ranges.emplace_back(-1e300, 1e300);
  }
  void append(IntersectGeometry&& other) {
    for (size_t i = 0; i < other.curves.size(); ++i) {
      curves.push_back(std::move(other.curves[i]));
      ranges.push_back(other.ranges[i]);
    }
    points.insert(points.end(), other.points.begin(), other.points.end());
  }
};

struct PreparedOperandImpl;

// The intersection outline of one entity prepared once for many
// intersections with it: intersect(first, ...) answers exactly what
// first->intersectWith(entity, ...) answers with the entity as it was when
// prepared, neither extended.
class PreparedOutline {
 public:
  explicit PreparedOutline(const AcDbEntity* entity);
  ~PreparedOutline();
  PreparedOutline(const PreparedOutline&) = delete;
  PreparedOutline& operator=(const PreparedOutline&) = delete;
  void intersect(const AcDbEntity* first, const AcGePlane* proj, AcGePoint3dArray& points) const;

 private:
  std::unique_ptr<PreparedOperandImpl> impl_;
};

// Drops what intersections keep prepared of the object's outline; called
// whenever the object may have changed (a write open ends, a cancel, an
// undo).
void forgetIntersectGeometry(const AcDbObject* obj);

// The sub-entities an entity owns (2D/3D polyline vertices, block
// reference attributes): identifiers while the owner is in a database,
// owned copies before. A copy filer carries them inline (so clones copy
// them), every other filer by identifier.
struct OwnedSubentities {
  AcDbObjectIdArray ids;
  std::vector<std::unique_ptr<AcDbEntity>> pending;

  // The live sub-entities in order (not opened).
  std::vector<AcDbEntity*> entities() const;
  // Takes sub: added to owner's database (it stays open as it was) or, for
  // an owner in no database, copied (the caller still closes sub).
  Acad::ErrorStatus append(AcDbEntity* owner, AcDbEntity* sub, AcDbObjectId& id, bool takeOwnerProperties);
  // Moves the pending copies into the owner's database, closed.
  void materialize(AcDbEntity* owner, bool takeOwnerProperties);
  void dwgOut(AcDbDwgFiler* filer) const;
  void dwgIn(AcDbDwgFiler* filer, AcRxClass* subClass);
};

// One piece of a curve entity: the geometry curve and the linear map from
// the entity's parameter range [p0, p1] onto the piece's [g0, g1].
struct CurvePiece {
  std::unique_ptr<AcGeCurve3d> curve;
  double p0 = 0.0, p1 = 0.0;
  double g0 = 0.0, g1 = 0.0;
  double toGe(double p) const { return p1 == p0 ? g0 : g0 + (p - p0) * (g1 - g0) / (p1 - p0); }
  double toEntity(double g) const { return g1 == g0 ? p0 : p0 + (g - g0) * (p1 - p0) / (g1 - g0); }
};

// A curve entity as pieces in parameter order. Unbounded curves (rays,
// xlines) have one piece with an infinite end parameter.
struct CurveModel {
  std::vector<CurvePiece> pieces;
  bool unboundedStart = false;
  bool unboundedEnd = false;
  void add(AcGeCurve3d* c, double p0, double p1, double g0, double g1) {
    CurvePiece piece;
    piece.curve.reset(c);
    piece.p0 = p0;
    piece.p1 = p1;
    piece.g0 = g0;
    piece.g1 = g1;
    pieces.push_back(std::move(piece));
  }
};

// The exact box of a bounded curve: lines, circular and elliptic arcs in
// closed form (extreme points included), other kinds through the geometry
// library. Empty for unbounded curves.
AcGeExtents3d curveExtents(const AcGeCurve3d& c);

// The arc of a polyline segment with the given bulge (tan of a quarter of
// the included angle, positive counter-clockwise about normal) from a to b,
// both in the plane with that normal; null for a straight segment.
AcGeCircArc3d* bulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGeVector3d& normal);
// The same arc into arc; false (arc untouched) for a straight segment.
bool bulgeArc(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGeVector3d& normal,
              AcGeCircArc3d& arc);

// Makes an object readable for the lifetime of the scope without an open,
// so that the host reads the stored state of objects it owns (vertices,
// attributes, the content of blocks) whatever their open state.
class PeekRead {
 public:
  explicit PeekRead(const AcDbObject* obj) : obj_(const_cast<AcDbObject*>(obj)) {
    if (obj_ && !obj_->isReadEnabled()) {
      ++AcDbObject::Access::readers(obj_);
      added_ = true;
    }
  }
  ~PeekRead() {
    if (added_) --AcDbObject::Access::readers(obj_);
  }
  PeekRead(const PeekRead&) = delete;
  PeekRead& operator=(const PeekRead&) = delete;

 private:
  AcDbObject* obj_;
  bool added_ = false;
};

// The live object of an identifier (null for null, stale or erased ones).
template <typename T>
T* peekObject(AcDbObjectId id, bool allowErased = false) {
  Slot* s = lookupSlot(id);
  if (!s || !s->obj || (!allowErased && s->obj->isErased())) return nullptr;
  return dynamic_cast<T*>(s->obj);
}

// Adds a new object to db as owned by owner; the object keeps its open.
Acad::ErrorStatus addOwnedObject(AcDbDatabase* db, AcDbObject* owner, AcDbObject* obj, AcDbObjectId& id);

}  // namespace vxhost

namespace vxhost {

// The point of the 3D curve c whose projection along plane's normal is the
// point q of c2, the projection of c into plane's coordinates (see
// AcGeCurve3d::convertTo2d).
AcGePoint3d liftToCurve(const AcGeCurve3d& c, const AcGeCurve2d& c2, const AcGePlane& plane,
                        const AcGePoint2d& q);

// World <-> the object coordinate system of a normal (arbitrary-axis rule).
inline AcGePoint3d toOcs(const AcGeVector3d& normal, const AcGePoint3d& p) {
  return normal == AcGeVector3d::kZAxis ? p : AcGeMatrix3d::worldToPlane(normal) * p;
}
inline AcGePoint3d fromOcs(const AcGeVector3d& normal, const AcGePoint3d& p) {
  return normal == AcGeVector3d::kZAxis ? p : AcGeMatrix3d::planeToWorld(normal) * p;
}
inline AcGeVector3d ocsXAxis(const AcGeVector3d& normal) {
  return normal == AcGeVector3d::kZAxis ? AcGeVector3d::kXAxis : normal.perpVector();
}

inline AcGePoint3d rbPoint(const resbuf& rb) {
  return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}
inline AcGeVector3d rbVector(const resbuf& rb) {
  return AcGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

// Reads the items of one subclass of a DXF record: item(rb) is called for
// each and answers false for an item that is not the subclass's own, which
// is pushed back for the next reader. Without the marker nothing is read.
template <typename F>
Acad::ErrorStatus readDxfSubclass(AcDbDxfFiler* filer, const ACHAR* marker, F item) {
  if (!filer->atSubclassData(marker)) return filer->filerStatus();
  resbuf rb{};
  while (filer->readItem(&rb) == Acad::eOk) {
    if (!item(rb)) {
      filer->pushBackItem();
      break;
    }
  }
  return filer->filerStatus();
}

// The normal a transform gives a planar entity with normal n (the plane's
// axes transformed), and the factor it scales lengths in that plane by.
AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n, double* scale = nullptr);

}  // namespace vxhost
