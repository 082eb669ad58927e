// Regions: made from curves, combined exactly, measured, exploded, filed.
#include "db/region.h"

#include <algorithm>
#include <cmath>

#include "db/curves.h"
#include "db/entity_geom_internal.h"
#include "db/planar_internal.h"
#include "db/polylines.h"
#include "db/region_internal.h"

namespace vxhost {
// The loops are in 2D coordinates of the plane with this normal; a point (x, y) is in the world at
// planeToWorld(normal) applied to (x, y, elevation). No loops means a null region.
struct RegionData {
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double elevation = 0.0;
  std::vector<rgn::Loop> loops;
};
}  // namespace vxhost

using vxhost::RegionData;
using vxhost::rgn::Edge;
using vxhost::rgn::Loop;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The 2D pieces of a curve as exact edges (ellipses and splines by chords).
void piecesToEdges(const vxhost::Curve2dList& pieces, int src, double chordTol, std::vector<Edge>& out) {
  // Each edge carries src, the index of its curve, by which createFromCurves later puts the
  // regions in the order of the curves.
  for (const auto& c : pieces) {
    if (c->type() == AcGe::kLineSeg2d) {
      const auto& s = static_cast<const AcGeLineSeg2d&>(*c);
      if (s.startPoint().isEqualTo(s.endPoint())) continue;
      Edge e;
      e.a = s.startPoint();
      e.b = s.endPoint();
      e.src = src;
      out.push_back(e);
    } else if (c->type() == AcGe::kCircArc2d) {
      const auto& a = static_cast<const AcGeCircArc2d&>(*c);
      if (a.isDegenerate()) continue;
      // The ends of a full turn coincide, so one arc edge between them could not be told from an
      // arc of no length; circleLoop gives edges for the whole circle instead. The 1e-12 allows
      // for rounding in the angles.
      if (a.endAng() - a.startAng() >= kTwoPi - 1e-12) {
        Loop l = vxhost::rgn::circleLoop(a.center(), a.radius(), src);
        if (a.isClockWise())
          for (Edge& e : l) e = vxhost::rgn::reversed(e);
        out.insert(out.end(), l.begin(), l.end());
        continue;
      }
      Edge e;
      e.arc = true;
      e.a = a.startPoint();
      e.b = a.endPoint();
      e.c = a.center();
      e.r = a.radius();
      e.ccw = !a.isClockWise();
      e.src = src;
      out.push_back(e);
    } else {
      // Neighbouring chords share their end point exactly, so they join without a gap; three
      // points give two edges.
      std::vector<AcGePoint2d> pts;
      vxhost::flattenCurve(*c, chordTol, pts);
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        if (pts[i].isEqualTo(pts[i + 1])) continue;
        Edge e;
        e.a = pts[i];
        e.b = pts[i + 1];
        e.src = src;
        out.push_back(e);
      }
    }
  }
}

// Makes a new curve that the caller must delete.
AcGeCurve2d* edgeCurve(const Edge& e) {
  if (!e.arc) return new AcGeLineSeg2d(e.a, e.b);
  double s = std::atan2(e.a.y - e.c.y, e.a.x - e.c.x);
  // The sweep is added to the start angle. For a clockwise edge both angles change sign: a start
  // at 90 degrees with a sweep of -90 runs from -90 to 0, measured clockwise, which is again from
  // the top of the circle to its right side.
  double sw = vxhost::rgn::sweep(e);
  if (e.ccw) return new AcGeCircArc2d(e.c, e.r, s, s + sw);
  // Clockwise: angles measured clockwise from the x axis.
  return new AcGeCircArc2d(e.c, e.r, -s, -s - sw, AcGeVector2d::kXAxis, true);
}

// Loops of one plane in another parallel one (via world coordinates).
bool mapLoops(std::vector<Loop>& loops, const AcGeVector3d& fromN, double fromE, const AcGeVector3d& toN,
              double toE, double tol) {
  if (fromN.isEqualTo(toN) && std::fabs(fromE - toE) <= tol) return true;
  // Parallel covers opposite normals too; those are the case that flip handles below.
  if (!fromN.isParallelTo(toN)) return false;
  AcGeMatrix3d from = AcGeMatrix3d::planeToWorld(fromN), to = AcGeMatrix3d::worldToPlane(toN);
  bool flip = fromN.dotProduct(toN) < 0;
  // Lifts the point to the world and drops it into the target plane; z receives its height there,
  // which must agree with toE.
  auto map = [&](const AcGePoint2d& p, double* z = nullptr) {
    AcGePoint3d q = to * (from * AcGePoint3d(p.x, p.y, fromE));
    if (z) *z = q.z;
    return AcGePoint2d(q.x, q.y);
  };
  double z = 0;
  for (Loop& l : loops) {
    for (Edge& e : l) {
      // One height per edge is enough, since the planes are parallel. A return on a wrong height
      // leaves the loops partly mapped, so the caller must pass a copy.
      e.a = map(e.a, &z);
      e.b = map(e.b);
      e.c = map(e.c);
      if (std::fabs(z - toE) > tol) return false;
      // Seen from the other side the arc turns the other way, and the loop
      // is traversed backwards so that outer loops stay counter-clockwise:
      // the same sense flag with the ends swapped.
      if (flip) std::swap(e.a, e.b);
    }
    // Goes with the swapped ends: the edges 1-2, 2-3, 3-1 become 1-3, 3-2, 2-1, which is again a
    // connected loop.
    if (flip) std::reverse(l.begin(), l.end());
  }
  return true;
}

double regionTol(const std::vector<Loop>& loops) {
  double m = 0;
  for (const Loop& l : loops)
    for (const Edge& e : l) m = std::max({m, std::fabs(e.a.x), std::fabs(e.a.y)});
  // The tolerance grows with the largest coordinate and is at least 1e-9; a coordinate of 5000
  // gives 5e-6.
  return 1e-9 * std::max(1.0, m);
}

}  // namespace

VXHOST_DEFINE_MEMBERS(AcDbRegion, AcDbEntity, L"REGION", VXHOST_CREATOR(AcDbRegion))

AcDbRegion::AcDbRegion() : d_(new RegionData) {}
// Defined here, where RegionData is complete, so that d_ can delete it.
AcDbRegion::~AcDbRegion() = default;

// Each closed curve is tried for a region of its own, while the open ones are pooled and the faces
// they bound together become regions. Curves that bound nothing are passed over, so eOk can come
// with no new region. The new regions are added behind what the array already holds.
Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curves, AcDbVoidPtrArray& regions) {
  if (curves.isEmpty()) return Acad::eInvalidInput;
  // All entries are checked before anything is made, so a bad one leaves regions as it was.
  for (void* p : curves)
    if (!p || !AcDbCurve::cast(static_cast<AcDbObject*>(static_cast<AcRxObject*>(p))))
      return Acad::eInvalidInput;
  // The plane: that of the first planar curve, else the world XY plane
  // through the first curve.
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double elevation = 0.0;
  bool planeSet = false;
  for (void* p : curves) {
    auto* c = static_cast<AcDbCurve*>(p);
    vxhost::PeekRead peek(c);
    AcGePlane plane;
    AcDb::Planarity type = AcDb::kNonPlanar;
    // A line lies in many planes and does not settle one, so the search goes on to the first curve
    // reported as kPlanar.
    if (c->getPlane(plane, type) == Acad::eOk && type == AcDb::kPlanar) {
      // The entity's own normal where it has one, so that a clockwise
      // outline does not turn the region over; otherwise the side of the
      // world z axis.
      normal = plane.normal();
      if (const auto* pl = AcDbPolyline::cast(c))
        normal = pl->normal();
      else if (const auto* ci = AcDbCircle::cast(c))
        normal = ci->normal();
      else if (const auto* ar = AcDbArc::cast(c))
        normal = ar->normal();
      else if (normal.dotProduct(AcGeVector3d::kZAxis) < 0)
        normal = -normal;
      // The signed distance of the plane from the origin along the normal, so it must follow the
      // choice of the normal: a plane through (3, 4, 7) has the elevation 7 with (0, 0, 1) and -7
      // with (0, 0, -1).
      elevation = AcGeVector3d(plane.pointOnPlane().x, plane.pointOnPlane().y, plane.pointOnPlane().z)
                      .dotProduct(normal);
      planeSet = true;
      break;
    }
  }
  if (!planeSet) {
    auto* c = static_cast<AcDbCurve*>(curves[0]);
    vxhost::PeekRead peek(c);
    AcGePoint3d s;
    if (c->getStartPoint(s) == Acad::eOk) elevation = s.z;
  }
  AcGePlane plane = vxhost::ocsPlane(normal, elevation);
  struct Made {
    // The lowest index among the curves that make up the loop; it decides the place in the result.
    int key;
    Loop loop;
  };
  std::vector<Made> made;
  std::vector<Edge> open;
  for (int i = 0; i < curves.length(); ++i) {
    auto* c = static_cast<AcDbCurve*>(curves[i]);
    vxhost::PeekRead peek(c);
    vxhost::Curve2dList pieces;
    if (!vxhost::curvePiecesInPlane(c, plane, pieces)) continue;
    // Out of the plane: left out.
    AcGePoint3d s, e;
    c->getStartPoint(s);
    c->getEndPoint(e);
    AcDbExtents ext;
    c->getGeomExtents(ext);
    // The diagonal of the curve's box, by which the tolerances below scale.
    double size = (ext.maxPoint() - ext.minPoint()).length();
    double tol = 1e-8 * std::max(size, 1e-300) + 1e-12 * std::max(1.0, std::fabs(elevation));
    // An end may be off the plane by a millionth of the curve's size, and by 1e-6 at least: a size
    // of 200 allows 2e-4.
    if (plane.distanceTo(s) > 1e-6 * std::max(1.0, size) || plane.distanceTo(e) > 1e-6 * std::max(1.0, size))
      continue;
    std::vector<Edge> edges;
    piecesToEdges(pieces, i, 1e-6 * std::max(size, 1e-300), edges);
    if (edges.empty()) continue;
    // A curve not flagged as closed still counts as closed when its ends meet within tol, about
    // 1e-6 for a size of 100.
    bool closed = c->isClosed() || s.distanceTo(e) <= tol;
    if (!closed) {
      open.insert(open.end(), edges.begin(), edges.end());
      continue;
    }
    std::vector<Loop> faces = vxhost::rgn::boundedFaces(edges);
    // A closed curve that crosses itself makes no region.
    if (faces.size() != 1) continue;
    made.push_back({i, std::move(faces[0])});
  }
  // The open edges go in together because a face may need several curves. A face made of curves 4,
  // 2 and 5 gets the key 2 and so comes before the region of a closed curve 3.
  for (Loop& f : vxhost::rgn::boundedFaces(open)) {
    int key = 1 << 30;
    for (const Edge& e : f) key = std::min(key, e.src);
    made.push_back({key, std::move(f)});
  }
  // Stable, so that faces with the same lowest curve keep the order boundedFaces gave them.
  std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.key < b.key; });
  for (Made& m : made) {
    auto* r = new AcDbRegion();
    r->d_->normal = normal;
    r->d_->elevation = elevation;
    // Each region gets one loop: a circle inside another gives two regions and no hole. A hole
    // takes a subtraction with booleanOper.
    r->d_->loops.push_back(std::move(m.loop));
    regions.append(r);
  }
  return Acad::eOk;
}

// The result replaces this region and the other one is left null. The checks come before the first
// change, so an error status means that both are as they were.
Acad::ErrorStatus AcDbRegion::booleanOper(AcDb::BoolOperType op, AcDbRegion* other) {
  VX_WRITE_GUARD();
  if (!other || other == this ||
      (op != AcDb::kBoolUnite && op != AcDb::kBoolIntersect && op != AcDb::kBoolSubtract))
    return Acad::eInvalidInput;
  // The other region gets emptied, so one in a database must be open for write as well.
  if (!other->isWriteEnabled() && other->database()) return Acad::eNotOpenForWrite;
  std::vector<Loop> theirs = other->d_->loops;
  // The planes matter only when both regions have loops. The heights may differ by a thousand
  // times the larger tolerance, 1e-4 for coordinates up to 100.
  if (!theirs.empty() && !d_->loops.empty() &&
      !mapLoops(theirs, other->d_->normal, other->d_->elevation, d_->normal, d_->elevation,
                std::max(regionTol(d_->loops), regionTol(theirs)) * 1e3))
    return Acad::eNotApplicable;
  assertWriteEnabled();
  // An empty region has no plane worth keeping, so it takes over the plane of the other along with
  // the loops.
  if (d_->loops.empty() && op == AcDb::kBoolUnite) {
    d_->normal = other->d_->normal;
    d_->elevation = other->d_->elevation;
    d_->loops = other->d_->loops;
  } else {
    d_->loops = vxhost::rgn::booleanOp(d_->loops, theirs, static_cast<int>(op));
  }
  other->d_->loops.clear();
  return Acad::eOk;
}

Adesk::Boolean AcDbRegion::isNull() const {
  assertReadEnabled();
  return d_->loops.empty();
}
int AcDbRegion::vxNumLoops() const {
  assertReadEnabled();
  return static_cast<int>(d_->loops.size());
}
Acad::ErrorStatus AcDbRegion::getArea(double& area) const {
  assertReadEnabled();
  area = 0.0;
  // The sum is taken before the absolute value, so loops of opposite sign subtract: 100 for an
  // outline and -20 for a hole give 80.
  for (const Loop& l : d_->loops) area += vxhost::rgn::loopArea(l);
  area = std::fabs(area);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRegion::getPerimeter(double& perimeter) const {
  assertReadEnabled();
  // The edges of holes count like those of the outline.
  perimeter = 0.0;
  for (const Loop& l : d_->loops)
    for (const Edge& e : l) perimeter += vxhost::rgn::edgeLength(e);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRegion::getNormal(AcGeVector3d& normal) const {
  assertReadEnabled();
  normal = d_->normal;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRegion::getPlane(AcGePlane& plane) const {
  assertReadEnabled();
  plane = vxhost::ocsPlane(d_->normal, d_->elevation);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  for (const Loop& l : d_->loops)
    for (const Edge& e : l) {
      // The box is taken from the lifted curve and not from the ends of the edge, so an arc that
      // bulges past its ends is covered.
      std::unique_ptr<AcGeCurve2d> c(edgeCurve(e));
      std::unique_ptr<AcGeCurve3d> w(vxhost::liftCurve(*c, d_->normal, d_->elevation));
      if (w) extents.addExt(vxhost::curveExtents(*w));
    }
  return extents.isValidExtents() ? Acad::eOk : Acad::eInvalidExtents;
}

void AcDbRegion::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  for (const Loop& l : d_->loops)
    for (const Edge& e : l) {
      std::unique_ptr<AcGeCurve2d> c(edgeCurve(e));
      // The flat curve is deleted after each step; the lifted one is handed to geom and not
      // deleted here.
      if (AcGeCurve3d* w = vxhost::liftCurve(*c, d_->normal, d_->elevation)) geom.add(w);
    }
}

Acad::ErrorStatus AcDbRegion::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  double scale = 1.0;
  AcGeVector3d n2 = vxhost::transformNormal(xform, d_->normal, &scale);
  AcGeMatrix3d fromOld = AcGeMatrix3d::planeToWorld(d_->normal), toNew = AcGeMatrix3d::worldToPlane(n2);
  // From the old plane to the world, through the transform, and into the new plane; the z of the
  // result is the new elevation.
  auto map = [&](const AcGePoint2d& p) {
    return toNew * (xform * (fromOld * AcGePoint3d(p.x, p.y, d_->elevation)));
  };
  AcGePoint3d o = map(AcGePoint2d(0, 0)), ex = map(AcGePoint2d(1, 0)), ey = map(AcGePoint2d(0, 1));
  AcGeVector3d cx = ex - o, cy = ey - o;
  // Arcs stay circular only if the mapped axes are equally long and at right angles. A scale of 2
  // in x alone gives the lengths 2 and 1 in the XY plane and is refused; a scale along the normal
  // passes. The negated comparison also refuses a plane flattened to a point.
  if (!(cx.length() > 0) || std::fabs(cx.length() - cy.length()) > 1e-9 * cx.length() ||
      std::fabs(cx.dotProduct(cy)) > 1e-9 * cx.lengthSqrd())
    return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  // The sign of the cross product tells whether the plane coordinates are mirrored: (-1, 0) and
  // (0, 1) give -1. An arc then turns the other way between its mapped ends.
  bool flip = cx.x * cy.y - cx.y * cy.x < 0;
  double k = cx.length();
  for (Loop& l : d_->loops)
    for (Edge& e : l) {
      AcGePoint3d a = map(e.a), b = map(e.b), c = map(e.c);
      e.a.set(a.x, a.y);
      e.b.set(b.x, b.y);
      e.c.set(c.x, c.y);
      e.r *= k;
      if (flip) e.ccw = !e.ccw;
    }
  // Set after the loop, because map reads the old elevation on every call. With the normal along
  // z, a scale of 3 in z takes the elevation from 5 to 15.
  d_->normal = n2;
  d_->elevation = o.z;
  return Acad::eOk;
}

// Holes are exploded like outlines, and nothing in the result tells them apart. The region itself
// stays unchanged.
Acad::ErrorStatus AcDbRegion::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  AcGeMatrix3d m = AcGeMatrix3d::planeToWorld(d_->normal);
  auto world = [&](const AcGePoint2d& p) { return m * AcGePoint3d(p.x, p.y, d_->elevation); };
  AcGeVector3d x = vxhost::ocsXAxis(d_->normal);
  (void)x;
  for (const Loop& l : d_->loops) {
    // A loop of arcs of one circle is that circle.
    bool oneCircle = !l.empty();
    for (const Edge& e : l)
      if (!e.arc || !e.c.isEqualTo(l[0].c) || std::fabs(e.r - l[0].r) > 1e-12 * l[0].r) oneCircle = false;
    if (oneCircle) {
      auto* c = new AcDbCircle(world(l[0].c), d_->normal, l[0].r);
      c->setPropertiesFrom(this);
      entitySet.append(c);
      continue;
    }
    for (const Edge& e : l) {
      AcDbEntity* made = nullptr;
      if (!e.arc) {
        auto* line = new AcDbLine(world(e.a), world(e.b));
        // The two ends do not determine a normal, so the line is given that of the region.
        line->setNormal(d_->normal);
        made = line;
      } else {
        // Arcs run counter-clockwise about the normal: a clockwise edge is
        // the arc from its end to its start.
        double sa = std::atan2(e.a.y - e.c.y, e.a.x - e.c.x), sb = std::atan2(e.b.y - e.c.y, e.b.x - e.c.x);
        // An edge running clockwise from 90 degrees to 0 becomes the arc from 0 to 90.
        made = e.ccw ? new AcDbArc(world(e.c), d_->normal, e.r, sa, sb)
                     : new AcDbArc(world(e.c), d_->normal, e.r, sb, sa);
      }
      made->setPropertiesFrom(this);
      entitySet.append(made);
    }
  }
  return Acad::eOk;
}

// ---- filing ----

Acad::ErrorStatus AcDbRegion::vxDwgOutGeometry(AcDbDwgFiler* f) const {
  f->writeVector3d(d_->normal);
  f->writeDouble(d_->elevation);
  f->writeInt32(static_cast<Adesk::Int32>(d_->loops.size()));
  for (const Loop& l : d_->loops) {
    f->writeInt32(static_cast<Adesk::Int32>(l.size()));
    // Centre, radius and sense are written for lines too, so that each edge has the same layout
    // for vxDwgInGeometry.
    for (const Edge& e : l) {
      f->writeBool(e.arc);
      f->writePoint2d(e.a);
      f->writePoint2d(e.b);
      f->writePoint2d(e.c);
      f->writeDouble(e.r);
      f->writeBool(e.ccw);
    }
  }
  return f->filerStatus();
}

Acad::ErrorStatus AcDbRegion::vxDwgInGeometry(AcDbDwgFiler* f) {
  // Read into data of its own, which replaces d_ only after success; a failed read leaves the
  // region as it was.
  auto d = std::make_unique<RegionData>();
  f->readVector3d(&d->normal);
  f->readDouble(&d->elevation);
  Adesk::Int32 n = 0;
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    Adesk::Int32 m = 0;
    f->readInt32(&m);
    Loop l;
    // The status is checked on every turn, so a count larger than the data ends with the first
    // failed read.
    for (int k = 0; k < m && f->filerStatus() == Acad::eOk; ++k) {
      Edge e;
      f->readBool(&e.arc);
      f->readPoint2d(&e.a);
      f->readPoint2d(&e.b);
      f->readPoint2d(&e.c);
      f->readDouble(&e.r);
      f->readBool(&e.ccw);
      l.push_back(e);
    }
    d->loops.push_back(std::move(l));
  }
  if (f->filerStatus() != Acad::eOk) return f->filerStatus();
  d_ = std::move(d);
  return Acad::eOk;
}

// In DXF the region is a modeler-geometry record without body data (other
// readers take it as an empty body), followed by the host's own subclass
// with the exact loops: per loop its edge count (90), per edge its kind
// (72: 1 line, 2 arc), its ends (10, 11) and for an arc the centre (12),
// the radius (40) and the sense (73: 1 counter-clockwise), in object
// coordinates of the normal (210) at the elevation (38).
Acad::ErrorStatus AcDbRegion::vxDxfOutGeometry(AcDbDxfFiler* f) const {
  f->writeSubclassMarker(L"AcDbModelerGeometry");
  f->writeInt16(static_cast<AcDb::DxfCode>(70), 1);
  f->writeSubclassMarker(L"VxRegionLoops");
  f->writeVector3d(static_cast<AcDb::DxfCode>(210), d_->normal);
  f->writeDouble(static_cast<AcDb::DxfCode>(38), d_->elevation);
  // The reader skips this count and opens a loop at each 90 instead, whose value it does not use
  // either.
  f->writeInt32(static_cast<AcDb::DxfCode>(91), static_cast<Adesk::Int32>(d_->loops.size()));
  for (const Loop& l : d_->loops) {
    f->writeInt32(static_cast<AcDb::DxfCode>(90), static_cast<Adesk::Int32>(l.size()));
    for (const Edge& e : l) {
      // The kind must come first in an edge, as the reader starts a new edge with it and refuses
      // points before it.
      f->writeInt16(static_cast<AcDb::DxfCode>(72), e.arc ? 2 : 1);
      f->writePoint2d(static_cast<AcDb::DxfCode>(10), e.a);
      f->writePoint2d(static_cast<AcDb::DxfCode>(11), e.b);
      if (e.arc) {
        f->writePoint2d(static_cast<AcDb::DxfCode>(12), e.c);
        f->writeDouble(static_cast<AcDb::DxfCode>(40), e.r);
        f->writeInt16(static_cast<AcDb::DxfCode>(73), e.ccw ? 1 : 0);
      }
    }
  }
  return f->filerStatus();
}

Acad::ErrorStatus AcDbRegion::vxDxfInGeometry(AcDbDxfFiler* f) {
  // The modeler data of other programs is not read: such a region is empty.
  resbuf rb{};
  if (f->atSubclassData(L"AcDbModelerGeometry")) {
    while (f->readItem(&rb) == Acad::eOk) {
      // The marker of the next subclass goes back to the filer, so that the test below can find
      // it.
      if (rb.restype == 100) {
        f->pushBackItem();
        break;
      }
    }
  }
  if (!f->atSubclassData(L"VxRegionLoops")) return f->filerStatus();
  auto d = std::make_unique<RegionData>();
  // loop and edge point into the vectors being filled. Growing a vector can move its elements, so
  // each pointer is set anew right after its vector grows.
  Loop* loop = nullptr;
  Edge* edge = nullptr;
  while (f->readItem(&rb) == Acad::eOk) {
    switch (rb.restype) {
      case 210: {
        AcGeVector3d n = vxhost::rbVector(rb);
        if (!n.isZeroLength()) d->normal = n.normal();
        break;
      }
      case 38:
        d->elevation = rb.resval.rreal;
        break;
      case 90:
        d->loops.emplace_back();
        loop = &d->loops.back();
        // The last edge belongs to the loop before; with null, a point ahead of the first 72 of
        // this loop is an error and does not change that edge.
        edge = nullptr;
        break;
      case 72:
        // A return from here drops d, so the region keeps what it had.
        if (!loop) return Acad::eBadDxfSequence;
        loop->emplace_back();
        edge = &loop->back();
        edge->arc = rb.resval.rint == 2;
        break;
      case 10:
      case 11:
      case 12: {
        if (!edge) return Acad::eBadDxfSequence;
        AcGePoint2d p(rb.resval.rpoint[0], rb.resval.rpoint[1]);
        (rb.restype == 10 ? edge->a : rb.restype == 11 ? edge->b : edge->c) = p;
        break;
      }
      case 40:
        if (edge) edge->r = rb.resval.rreal;
        break;
      case 73:
        if (edge) edge->ccw = rb.resval.rint != 0;
        break;
      case 91:
        break;
      default:
        // The first foreign group ends the loops and goes back for the next reader; what has been
        // read so far is kept.
        f->pushBackItem();
        d_ = std::move(d);
        return f->filerStatus();
    }
  }
  d_ = std::move(d);
  return f->filerStatus();
}
