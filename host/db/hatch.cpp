// Hatches: loops, pattern, evaluation into fill lines, area, filing.
#include "db/hatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "db/curves.h"
#include "db/entity_geom_internal.h"
#include "db/hatch_internal.h"
#include "db/planar_internal.h"
#include "db/polylines.h"

using vxhost::HatchData;
using vxhost::HatchLoop;

namespace {

// Holds a hatch as 2D boundary loops in the plane given by a normal and an elevation, together
// with pattern definition lines, and turns both into fill line segments. Pattern setters feed
// rebuildDefs, which makes the definition lines from the built-in or user-defined data; the
// appendLoop forms add boundaries. evaluateHatch must run after such changes: it checks the loops,
// finds how deep they are nested, cuts the pattern lines at the boundaries and stores the result
// in lines, which numHatchLines, explode and the filer then use. Area and evaluation share
// loopDepths and loopCounts, so the hatch style means the same in both.
constexpr double kTwoPi = 6.283185307179586;

bool isFiniteValue(double v) { return std::isfinite(v); }

// The definition lines of a pattern at an angle and scale.
std::vector<vxhost::DefLine> makeDefs(const std::vector<vxhost::PatternLine>& lines, double angle,
                                      double scale) {
  // Pattern angles are in degrees and the hatch angle is in radians. Base points turn with the
  // hatch angle alone, while offsets are given along and across the line and so turn with the
  // line's full angle. A line at 0 with offset (0, 2), hatch angle 90 degrees and scale 1, gets
  // the offset (-2, 0).
  std::vector<vxhost::DefLine> out;
  for (const vxhost::PatternLine& p : lines) {
    vxhost::DefLine d;
    double a = p.angle * M_PI / 180.0;
    double ca = std::cos(angle), sa = std::sin(angle);
    d.angle = a + angle;
    d.baseX = (p.baseX * ca - p.baseY * sa) * scale;
    d.baseY = (p.baseX * sa + p.baseY * ca) * scale;
    double cl = std::cos(d.angle), sl = std::sin(d.angle);
    d.offsetX = (p.offsetX * cl - p.offsetY * sl) * scale;
    d.offsetY = (p.offsetX * sl + p.offsetY * cl) * scale;
    for (double dash : p.dashes) d.dashes.push_back(dash * scale);
    out.push_back(d);
  }
  return out;
}

// Declared ahead because loopArea needs it before its definition below.
AcGePoint2d startOf(const AcGeCurve2d& c);

// Must run after a change to a value the definition lines depend on, as they hold the angle and
// scale already worked in.
void rebuildDefs(HatchData& d) {
  d.solid = false;
  if (d.patType == AcDbHatch::kUserDefined) {
    // One line at 0 degrees with the spacing as its cross offset; the double form adds the same at
    // 90 degrees. The scale passed is 1.0, so only the spacing sets the distance between
    // user-defined lines.
    std::vector<vxhost::PatternLine> lines{{0, 0, 0, 0, d.space, {}}};
    if (d.dbl) lines.push_back({90, 0, 0, 0, d.space, {}});
    d.defs = makeDefs(lines, d.angle, 1.0);
    return;
  }
  const auto* pat = vxhost::builtInHatchPattern(d.patName);
  if (pat) {
    // A built-in pattern without lines is the solid fill, which evaluateHatch handles without
    // definition lines.
    d.solid = pat->empty();
    d.defs = makeDefs(*pat, d.angle, d.scale);
  }
  // A custom pattern keeps the lines it was given.
}

// The result is signed: positive for a loop running counter-clockwise. loopDepths uses the sign to
// find the inner side, and getArea takes the absolute value.
double loopArea(const HatchLoop& l) {
  // Green's theorem about the loop's first point (far from the origin the
  // terms would cancel): the polygon of the curves' ends plus each curve's
  // area against its chord.
  const auto& cs = l.curves();
  if (cs.empty()) return 0.0;
  AcGePoint2d o = startOf(*cs[0]);
  AcGeMatrix2d toLocal = AcGeMatrix2d::translation(AcGePoint2d::kOrigin - o);
  double a = 0.0;
  for (const auto& c : cs) {
    AcGeInterval iv;
    c->getInterval(iv);
    AcGePoint2d p = c->evalPoint(iv.lowerBound()) - (o - AcGePoint2d::kOrigin);
    AcGePoint2d q = c->evalPoint(iv.upperBound()) - (o - AcGePoint2d::kOrigin);
    // Half the cross product of the chord's ends. For the unit square counter-clockwise from its
    // corner at the origin the four terms are 0, 0.5, 0.5 and 0, which add up to 1.
    a += 0.5 * (p.x * q.y - q.x * p.y);
    // A straight segment is its own chord and adds nothing more.
    if (c->type() == AcGe::kLineSeg2d) continue;
    // Works on a copy, since moving the curve to the local origin would otherwise change the
    // hatch's boundary.
    std::unique_ptr<AcGeCurve2d> local(c->copyCurve());
    local->transformBy(toLocal);
    double seg = 0.0;
    if (local->area(iv.lowerBound(), iv.upperBound(), seg)) a += seg;
  }
  return a;
}

// The diagonal of the box around the loops, or 0 when there is none. In that case maxCoord is not
// written, so the caller has to set it beforehand.
double boundarySize(const HatchData& d, double* maxCoord = nullptr) {
  AcGeExtents2d box;
  for (const HatchLoop& l : d.loops) box.addExt(vxhost::curvesExtents(l.curvePtrs()));
  if (!box.isValidExtents()) return 0.0;
  if (maxCoord)
    *maxCoord = std::max({std::fabs(box.minPoint().x), std::fabs(box.minPoint().y),
                          std::fabs(box.maxPoint().x), std::fabs(box.maxPoint().y)});
  return (box.maxPoint() - box.minPoint()).length();
}

// Grows with the boundary's size and with its distance from the origin, because rounding in the
// coordinates grows with them. A size of 100 at coordinates near 1e7 gives the larger of 1e-6 and
// 1e-5, so about 1e-5. The added 1e-12 keeps the tolerance above zero for a boundary of no size.
double joinTolerance(const HatchData& d) {
  double maxCoord = 0.0;
  double size = boundarySize(d, &maxCoord);
  return std::max(1e-8 * size, 1e-12 * maxCoord) + 1e-12;
}

AcGePoint2d startOf(const AcGeCurve2d& c) {
  AcGeInterval iv;
  c.getInterval(iv);
  return c.evalPoint(iv.lowerBound());
}
AcGePoint2d endOf(const AcGeCurve2d& c) {
  AcGeInterval iv;
  c.getInterval(iv);
  return c.evalPoint(iv.upperBound());
}

// Whether consecutive curves join (in either direction) and the last meets
// the first.
bool loopClosed(const HatchLoop& l, double tol) {
  const auto& cs = l.curves();
  if (cs.empty()) return false;
  // A loop made of vertices closes by its form, so no distances are measured; it needs two
  // vertices and either several curves or one that is closed.
  if (l.poly) return l.verts.length() >= 2 && !cs.empty() && (cs.size() > 1 || cs[0]->isClosed());
  if (cs.size() == 1) return cs[0]->isClosed(AcGeTol(tol, 1e-12));
  // Walk the chain from either end of the first curve; each curve may run
  // either way.
  for (int flip = 0; flip < 2; ++flip) {
    // The first curve's direction is free too, so the walk is tried with each of its ends as the
    // start. In the first try it starts at the curve's start and continues from its end.
    AcGePoint2d first = flip ? endOf(*cs[0]) : startOf(*cs[0]);
    AcGePoint2d cur = flip ? startOf(*cs[0]) : endOf(*cs[0]);
    bool ok = true;
    for (size_t i = 1; i < cs.size() && ok; ++i) {
      AcGePoint2d s = startOf(*cs[i]), e = endOf(*cs[i]);
      if (s.distanceTo(cur) <= tol)
        cur = e;
      else if (e.distanceTo(cur) <= tol)
        cur = s;
      else
        ok = false;
    }
    // The chain has to come back to the point it left from; joined curves that end elsewhere are
    // an open boundary.
    if (ok && cur.distanceTo(first) <= tol) return true;
  }
  return false;
}

// Compares pairs of curves within one loop, sweeping them from left to right so that distant pairs
// are skipped.
bool loopSelfCrossing(const HatchLoop& l, double tol) {
  const auto& cs = l.curves();
  size_t n = cs.size();
  std::vector<AcGeExtents2d> boxes;
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) {
    boxes.push_back(cs[i]->boundBlock());
    order[i] = i;
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return boxes[a].minPoint().x < boxes[b].minPoint().x; });
  for (size_t oi = 0; oi < n; ++oi) {
    size_t i = order[oi];
    for (size_t oj = oi + 1; oj < n; ++oj) {
      size_t j = order[oj];
      // The boxes are sorted by their left side, so once one starts to the right of box i, those
      // after it do too and the inner loop can stop. A box ending at x = 5 needs no test against
      // those starting at 6 or later.
      if (boxes[j].minPoint().x > boxes[i].maxPoint().x + tol) break;
      // The ends the two share are joints.
      std::vector<AcGePoint2d> joints;
      AcGePoint2d ea[2] = {startOf(*cs[i]), endOf(*cs[i])}, eb[2] = {startOf(*cs[j]), endOf(*cs[j])};
      for (auto& p : ea)
        for (auto& q : eb)
          if (p.distanceTo(q) <= tol) joints.push_back(p);
      // Neighbouring curves touch at their common ends, so these points are passed along as places
      // where a meeting is no crossing.
      if (vxhost::curvesMeetOutside(*cs[i], *cs[j], joints, tol)) return true;
    }
  }
  return false;
}

// The nesting depth of each loop: how many other loops hold a point of it.
std::vector<int> loopDepths(const HatchData& d, std::vector<std::vector<AcGePoint2d>>* ringsOut = nullptr) {
  double size = boundarySize(d);
  // Flattening is finer for smaller boundaries: a size of 1000 gives 0.001. The lower limit keeps
  // the tolerance above zero.
  double tol = std::max(size * 1e-6, 1e-9);
  std::vector<std::vector<AcGePoint2d>> rings;
  for (const HatchLoop& l : d.loops) rings.push_back(vxhost::flattenRing(l.curvePtrs(), tol));
  std::vector<int> depth(d.loops.size(), 0);
  for (size_t i = 0; i < rings.size(); ++i) {
    // A loop without curves has no point to test and keeps depth 0; the code below reads its first
    // curve.
    if (d.loops[i].curves().empty()) continue;
    // A point just inside the loop, beside the middle of its first curve
    // (loops of a hatch may share edges).
    const HatchLoop& l = d.loops[i];
    const AcGeCurve2d& c = *l.curves()[0];
    AcGeInterval iv;
    c.getInterval(iv);
    AcGeVector2dArray der;
    AcGePoint2d mid = c.evalPoint(0.5 * (iv.lowerBound() + iv.upperBound()), 1, der);
    AcGeVector2d t = der.isEmpty() ? AcGeVector2d() : der[0];
    AcGeExtents2d lb = vxhost::curvesExtents(l.curvePtrs());
    double loopSize = (lb.maxPoint() - lb.minPoint()).length();
    AcGePoint2d probe = mid;
    if (t.length() > 0.0) {
      AcGeVector2d left(-t.y / t.length(), t.x / t.length());
      // The left of the direction of travel is inside for a counter-clockwise loop and outside for
      // a clockwise one, hence the sign of the area. On the bottom edge of a counter-clockwise
      // square the tangent (1, 0) gives the left (0, 1), pointing inward. The step is a millionth
      // of the loop's size, so the point leaves a shared edge but stays beside it.
      probe = mid + left * ((loopArea(l) >= 0.0 ? 1.0 : -1.0) * 1e-6 * loopSize);
    }
    for (size_t j = 0; j < rings.size(); ++j)
      if (j != i && rings[j].size() >= 3 && vxhost::ringContains(rings[j], probe)) ++depth[i];
  }
  // Given out last, because the move empties rings, which the loop above still reads.
  if (ringsOut) *ringsOut = std::move(rings);
  return depth;
}

// Whether a loop of that depth is filled's boundary under the style.
bool loopCounts(AcDbHatch::HatchStyle style, int depth) {
  // With loops at depths 0, 1 and 2, kIgnore uses the outermost only, kOuter fills between the
  // first two, and the remaining style uses the three of them, filling the innermost again.
  if (style == AcDbHatch::kIgnore) return depth == 0;
  if (style == AcDbHatch::kOuter) return depth <= 1;
  return true;
}

}  // namespace

VXHOST_DEFINE_MEMBERS(AcDbHatch, AcDbEntity, L"HATCH", VXHOST_CREATOR(AcDbHatch))

AcDbHatch::AcDbHatch() : d_(new HatchData) {}
AcDbHatch::~AcDbHatch() = default;

AcGeVector3d AcDbHatch::normal() const {
  assertReadEnabled();
  return d_->normal;
}
// Stores the unit normal. The loops are plane coordinates, so they are not rewritten but lie in
// the new plane from then on.
Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& n) {
  VX_WRITE_GUARD();
  // The length test comes first in importance: a zero vector has no direction to normalise.
  if (n.isZeroLength() || !isFiniteValue(n.x) || !isFiniteValue(n.y) || !isFiniteValue(n.z))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  d_->normal = n.normal();
  return Acad::eOk;
}
double AcDbHatch::elevation() const {
  assertReadEnabled();
  return d_->elevation;
}
// The second argument of writeChange is the condition under which the change is refused; here a
// value that is not finite.
Acad::ErrorStatus AcDbHatch::setElevation(double e) {
  return vxhost::writeChange(this, !isFiniteValue(e), [&] { d_->elevation = e; });
}
bool AcDbHatch::associative() const {
  assertReadEnabled();
  return d_->associative;
}
// Turning the flag off drops the source ids of the loops. Turning it on again does not bring them
// back, since ids are recorded only when appendLoop runs with the flag set.
Acad::ErrorStatus AcDbHatch::setAssociative(bool on) {
  return vxhost::writeChange(this, [&] {
    d_->associative = on;
    if (!on)
      for (HatchLoop& l : d_->loops) l.assoc.setLogicalLength(0);
  });
}
AcDbHatch::HatchPatternType AcDbHatch::patternType() const {
  assertReadEnabled();
  return d_->patType;
}
const ACHAR* AcDbHatch::patternName() const {
  assertReadEnabled();
  return d_->patName.c_str();
}
// A predefined pattern must be one of the built-in ones. Other types take any name that is not
// empty.
Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const ACHAR* name) {
  return vxhost::writeChange(this,
                             (!name || !*name) ||
                                 (type == kPreDefined && !vxhost::builtInHatchPattern(name)) ||
                                 (type != kPreDefined && type != kUserDefined && type != kCustomDefined),
                             [&] {
                               d_->patType = type;
                               d_->patName = name;
                               // Emptied before the rebuild, because rebuildDefs leaves the lines
                               // alone when it knows no pattern of that name, and those of the
                               // former pattern would remain.
                               d_->defs.clear();
                               rebuildDefs(*d_);
                               // The stored fill belonged to the former pattern; evaluateHatch has
                               // to make a new one.
                               d_->lines.clear();
                             });
}
double AcDbHatch::patternAngle() const {
  assertReadEnabled();
  return d_->angle;
}
Acad::ErrorStatus AcDbHatch::setPatternAngle(double angle) {
  return vxhost::writeChange(this, !isFiniteValue(angle), [&] {
    double old = d_->angle;
    d_->angle = angle;
    // Custom lines exist only in defs, so they are turned by the difference between the angles
    // instead of being made anew.
    if (d_->patType == kCustomDefined) {
      // Custom lines turn by the change.
      double r = angle - old, c = std::cos(r), s = std::sin(r);
      for (vxhost::DefLine& l : d_->defs) {
        l.angle += r;
        // The old x values are saved because the y formulas need them after x has been
        // overwritten.
        double bx = l.baseX, ox = l.offsetX;
        l.baseX = bx * c - l.baseY * s;
        l.baseY = bx * s + l.baseY * c;
        l.offsetX = ox * c - l.offsetY * s;
        l.offsetY = ox * s + l.offsetY * c;
      }
    } else {
      rebuildDefs(*d_);
    }
  });
}
double AcDbHatch::patternScale() const {
  assertReadEnabled();
  return d_->scale;
}
Acad::ErrorStatus AcDbHatch::setPatternScale(double scale) {
  // The first test is written as a negation so that NaN is refused too. Scales above zero also
  // keep the next change's division defined.
  return vxhost::writeChange(this, !(scale > 0.0) || !isFiniteValue(scale), [&] {
    // Custom lines already carry the old scale, so only the ratio is applied: going from 2 to 3
    // gives 1.5, and an offset of 4 becomes 6.
    double f = scale / d_->scale;
    d_->scale = scale;
    if (d_->patType == kCustomDefined) {
      for (vxhost::DefLine& l : d_->defs) {
        l.baseX *= f;
        l.baseY *= f;
        l.offsetX *= f;
        l.offsetY *= f;
        for (double& dash : l.dashes) dash *= f;
      }
    } else {
      rebuildDefs(*d_);
    }
  });
}
double AcDbHatch::patternSpace() const {
  assertReadEnabled();
  return d_->space;
}
// The value is stored for any pattern type but shapes the lines only for a user-defined one;
// otherwise it waits until that type is set.
Acad::ErrorStatus AcDbHatch::setPatternSpace(double space) {
  return vxhost::writeChange(this, !(space > 0.0) || !isFiniteValue(space), [&] {
    d_->space = space;
    if (d_->patType == kUserDefined) rebuildDefs(*d_);
  });
}
bool AcDbHatch::patternDouble() const {
  assertReadEnabled();
  return d_->dbl;
}
Acad::ErrorStatus AcDbHatch::setPatternDouble(bool on) {
  return vxhost::writeChange(this, [&] {
    d_->dbl = on;
    if (d_->patType == kUserDefined) rebuildDefs(*d_);
  });
}
int AcDbHatch::numPatternDefinitions() const {
  assertReadEnabled();
  return static_cast<int>(d_->defs.size());
}
// Gives the line as evaluateHatch uses it: angle in radians, with base, offsets and dashes already
// turned and scaled.
Acad::ErrorStatus AcDbHatch::getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY,
                                                    double& offsetX, double& offsetY,
                                                    AcGeDoubleArray& dashes) const {
  assertReadEnabled();
  if (index < 0 || index >= static_cast<int>(d_->defs.size())) return Acad::eInvalidIndex;
  const vxhost::DefLine& l = d_->defs[static_cast<size_t>(index)];
  angle = l.angle;
  baseX = l.baseX;
  baseY = l.baseY;
  offsetX = l.offsetX;
  offsetY = l.offsetY;
  dashes.setLogicalLength(0);
  for (double v : l.dashes) dashes.append(v);
  return Acad::eOk;
}
bool AcDbHatch::isSolidFill() const {
  assertReadEnabled();
  return d_->solid;
}
AcDbHatch::HatchObjectType AcDbHatch::hatchObjectType() const {
  assertReadEnabled();
  return d_->objectType ? kGradientObject : kHatchObject;
}
AcDbHatch::HatchStyle AcDbHatch::hatchStyle() const {
  assertReadEnabled();
  return d_->style;
}
Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style) {
  return vxhost::writeChange(this, style != kNormal && style != kOuter && style != kIgnore,
                             [&] { d_->style = style; });
}

int AcDbHatch::numLoops() const {
  assertReadEnabled();
  return static_cast<int>(d_->loops.size());
}
Adesk::Int32 AcDbHatch::loopTypeAt(int i) const {
  assertReadEnabled();
  if (i < 0 || i >= static_cast<int>(d_->loops.size())) return 0;
  return d_->loops[static_cast<size_t>(i)].type;
}
// This form serves loops held as vertices only; a loop made of edges gives eInvalidInput and is
// read through the edge form below. bulges comes back empty when the loop has straight sides only.
Acad::ErrorStatus AcDbHatch::getLoopAt(int i, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                       AcGeDoubleArray& bulges) const {
  assertReadEnabled();
  if (i < 0 || i >= static_cast<int>(d_->loops.size())) return Acad::eInvalidIndex;
  const HatchLoop& l = d_->loops[static_cast<size_t>(i)];
  if (!l.poly) return Acad::eInvalidInput;
  loopType = l.type;
  vertices = l.verts;
  bulges.setLogicalLength(0);
  if (l.hasBulges) bulges = l.bulges;
  return Acad::eOk;
}
// Works for both kinds of loop, as a loop of vertices also has curves. The pointers lead to the
// hatch's own curves, not to copies: the caller must not delete them nor keep them past a change
// of the loop.
Acad::ErrorStatus AcDbHatch::getLoopAt(int i, Adesk::Int32& loopType, AcGeVoidPointerArray& edgePtrs,
                                       AcGeIntArray& edgeTypes) const {
  assertReadEnabled();
  if (i < 0 || i >= static_cast<int>(d_->loops.size())) return Acad::eInvalidIndex;
  const HatchLoop& l = d_->loops[static_cast<size_t>(i)];
  loopType = l.type;
  edgePtrs.setLogicalLength(0);
  edgeTypes.setLogicalLength(0);
  const auto& cs = l.curves();
  // The edge types are kept apart for the two kinds of loop, and the list chosen has to match the
  // curves by index.
  const std::vector<int>& types = l.poly ? l.segTypes : l.edgeTypes;
  for (size_t k = 0; k < cs.size(); ++k) {
    edgePtrs.append(static_cast<void*>(cs[k].get()));
    edgeTypes.append(types[k]);
  }
  return Acad::eOk;
}

namespace {

// Ties the curve classes to the edge types that callers and the filer use. Adding a class needs a
// change here and in dwgOutCurve and dwgInCurve. A class without an edge type gives 0.
int edgeTypeOf(const AcGeCurve2d& c) {
  switch (c.type()) {
    case AcGe::kLineSeg2d:
      return AcDbHatch::kLine;
    case AcGe::kCircArc2d:
      return AcDbHatch::kCirArc;
    case AcGe::kEllipArc2d:
      return AcDbHatch::kEllArc;
    case AcGe::kNurbCurve2d:
      return AcDbHatch::kSpline;
    default:
      return 0;
  }
}

// A closed polyline entity (lightweight or 2D) as vertices and bulges in
// the plane; false for anything else.
bool polylineLoop(const AcDbEntity* ent, const AcGePlane& plane, AcGePoint2dArray& verts,
                  AcGeDoubleArray& bulges) {
  const AcGeVector3d n = plane.normal();
  if (const auto* pl = AcDbPolyline::cast(ent)) {
    unsigned int nv = pl->numVerts();
    if (nv < 2) return false;
    AcGePoint3d first, last;
    pl->getPointAt(0u, first);
    pl->getPointAt(nv - 1, last);
    // A polyline counts as closed by its flag or by a last vertex that lies on the first.
    bool closed = pl->isClosed() || first.isEqualTo(last);
    if (!closed || !pl->normal().isParallelTo(n)) return false;
    // A bulge's sign is its turning sense about the polyline's normal. Seen from a hatch with the
    // opposite normal the sense is reversed, so a bulge of 0.5 becomes -0.5. Parallel normals have
    // passed the test above, so the product is not zero.
    double sign = pl->normal().dotProduct(n) > 0 ? 1.0 : -1.0;
    // An open polyline that returns to its start repeats the first vertex at the end, and this
    // copy is left out: five vertices drawing a square give four.
    unsigned int count = (!pl->isClosed() && first.isEqualTo(last)) ? nv - 1 : nv;
    for (unsigned int i = 0; i < count; ++i) {
      AcGePoint3d p;
      double b = 0.0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      verts.append(plane.paramOf(p));
      bulges.append(b * sign);
    }
    return verts.length() >= 2;
  }
  return false;
}

}  // namespace

// Makes loops from entities. New loops are gathered in made and added only after the entities have
// been read, so an id that cannot be used leaves the hatch unchanged.
Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcDbObjectIdArray& ids) {
  VX_WRITE_GUARD();
  if (ids.isEmpty()) return Acad::eInvalidInput;
  // Brings the entities into the hatch's own plane, the one its loops are stored in.
  AcGePlane plane = vxhost::ocsPlane(d_->normal, d_->elevation);
  std::vector<HatchLoop> made;
  vxhost::Curve2dList pieces;
  for (AcDbObjectId id : ids) {
    auto* ent = vxhost::peekObject<AcDbEntity>(id);
    if (!ent) return Acad::eInvalidInput;
    vxhost::PeekRead peek(ent);
    HatchLoop l;
    // Only a polyline given alone stays a loop of vertices. Together with other entities it is
    // broken into curves, as it may be just one part of a boundary.
    if (ids.length() == 1 && polylineLoop(ent, plane, l.verts, l.bulges)) {
      l.poly = true;
      l.hasBulges = false;
      for (double b : l.bulges)
        if (b != 0.0) l.hasBulges = true;
      l.type = loopType | kPolyline;
      made.push_back(std::move(l));
      continue;
    }
    vxhost::Curve2dList mine;
    if (!vxhost::curvePiecesInPlane(ent, plane, mine)) return Acad::eInvalidInput;
    for (auto& c : mine) pieces.push_back(std::move(c));
  }
  if (!pieces.empty()) {
    HatchData tmp;
    double size = 0.0, maxCoord = 0.0;
    {
      AcGeExtents2d box;
      for (const auto& c : pieces) box.addExt(c->boundBlock());
      size = (box.maxPoint() - box.minPoint()).length();
      maxCoord = std::max({std::fabs(box.minPoint().x), std::fabs(box.minPoint().y),
                           std::fabs(box.maxPoint().x), std::fabs(box.maxPoint().y)});
    }
    double tol = std::max(1e-8 * size, 1e-12 * maxCoord) + 1e-12;
    // Ends joined within a looser tolerance still chain; evaluation decides.
    std::vector<vxhost::Curve2dList> chains;
    // The pieces may come in any sequence; chaining sorts them into runs, and each run becomes a
    // loop of its own. For a size of 100 near the origin ends up to 1e-4 apart still chain, while
    // evaluateHatch asks for about 1e-6.
    vxhost::chainPieces(std::move(pieces), std::max(tol, 1e-6 * size), chains);
    for (auto& chain : chains) {
      HatchLoop l;
      l.type = loopType;
      for (auto& c : chain) {
        l.edgeTypes.push_back(edgeTypeOf(*c));
        l.edges.push_back(std::move(c));
      }
      made.push_back(std::move(l));
    }
  }
  assertWriteEnabled();
  for (HatchLoop& l : made) {
    // Each loop made by this call records the whole id list, even when the ids gave several loops.
    if (d_->associative) l.assoc = ids;
    d_->loops.push_back(std::move(l));
  }
  // Fill lines made for the former boundary no longer fit it.
  d_->lines.clear();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges) {
  VX_WRITE_GUARD();
  if (vertices.length() < 2) return Acad::eInvalidInput;
  for (const AcGePoint2d& p : vertices)
    if (!isFiniteValue(p.x) || !isFiniteValue(p.y)) return Acad::eInvalidInput;
  for (double b : bulges)
    if (!isFiniteValue(b)) return Acad::eInvalidInput;
  assertWriteEnabled();
  HatchLoop l;
  l.poly = true;
  l.type = loopType | kPolyline;
  l.verts = vertices;
  l.hasBulges = false;
  for (int i = 0; i < vertices.length(); ++i) {
    // Bulges count only when there is at least one per vertex: with four vertices and three bulges
    // the sides are straight. Either way one bulge is stored for each vertex, which the filer
    // relies on when it writes them in pairs.
    double b = i < bulges.length() && bulges.length() >= vertices.length() ? bulges[i] : 0.0;
    if (b != 0.0) l.hasBulges = true;
    l.bulges.append(b);
  }
  // A last vertex repeating the first is the implied closing one.
  if (l.verts.length() > 2 && l.verts.first().isEqualTo(l.verts.last())) {
    l.verts.removeLast();
    l.bulges.removeLast();
  }
  d_->loops.push_back(std::move(l));
  d_->lines.clear();
  return Acad::eOk;
}

// Takes curves with their stated types. The loop stores copies, so the caller's curves stay with
// the caller.
Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs,
                                        const AcGeIntArray& edgeTypes) {
  VX_WRITE_GUARD();
  if (edgePtrs.isEmpty() || edgePtrs.length() != edgeTypes.length()) return Acad::eInvalidInput;
  HatchLoop l;
  // The polyline bit is cleared because this loop is held as edges, whatever type the caller
  // passed.
  l.type = loopType & ~kPolyline;
  for (int i = 0; i < edgePtrs.length(); ++i) {
    const auto* c = static_cast<const AcGeCurve2d*>(edgePtrs[i]);
    // The stated type must agree with the curve's class, because later code casts the curve by its
    // class and hands out the stored type.
    if (!c || edgeTypeOf(*c) != edgeTypes[i]) return Acad::eInvalidInput;
    AcGeInterval iv;
    c->getInterval(iv);
    // Ends are found from the bounds of the curve's interval, so an endless curve cannot be part
    // of a boundary.
    if (!iv.isBounded()) return Acad::eInvalidInput;
    l.edges.emplace_back(c->copyCurve());
    l.edgeTypes.push_back(edgeTypes[i]);
  }
  assertWriteEnabled();
  d_->loops.push_back(std::move(l));
  d_->lines.clear();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int i) {
  VX_WRITE_GUARD();
  if (i < 0 || i >= static_cast<int>(d_->loops.size())) return Acad::eInvalidIndex;
  assertWriteEnabled();
  d_->loops.erase(d_->loops.begin() + i);
  d_->lines.clear();
  return Acad::eOk;
}

// An entity that is the source of several loops is listed once.
Acad::ErrorStatus AcDbHatch::getAssocObjIds(AcDbObjectIdArray& ids) const {
  assertReadEnabled();
  ids.setLogicalLength(0);
  for (const HatchLoop& l : d_->loops)
    for (AcDbObjectId id : l.assoc)
      if (!ids.contains(id)) ids.append(id);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbHatch::getAssocObjIdsAt(int i, AcDbObjectIdArray& ids) const {
  assertReadEnabled();
  ids.setLogicalLength(0);
  if (i < 0 || i >= static_cast<int>(d_->loops.size())) return Acad::eInvalidIndex;
  ids = d_->loops[static_cast<size_t>(i)].assoc;
  return Acad::eOk;
}

int AcDbHatch::numSeedPoints() const {
  assertReadEnabled();
  return static_cast<int>(d_->seeds.size());
}
const AcGePoint2d& AcDbHatch::getSeedPointAt(unsigned int i) const {
  assertReadEnabled();
  static const AcGePoint2d none;
  // An index out of range gives a shared default point rather than an error. Otherwise the
  // reference leads into the seeds vector and is valid only until that changes.
  return i < d_->seeds.size() ? d_->seeds[i] : none;
}
Acad::ErrorStatus AcDbHatch::appendSeedPoint(const AcGePoint2d& p) {
  return vxhost::writeChange(this, [&] { d_->seeds.push_back(p); });
}

// Makes the fill lines from loops and pattern. The old lines are dropped first and the new ones
// stored at the very end, so an evaluation that fails leaves none.
Acad::ErrorStatus AcDbHatch::evaluateHatch(bool) {
  VX_WRITE_GUARD();
  assertWriteEnabled();
  HatchData& d = *d_;
  d.lines.clear();
  if (d.loops.empty()) return Acad::eInvalidInput;
  double tol = joinTolerance(d);
  // Loops are tested for closure before crossings. The even-odd pairing below depends on closed
  // loops.
  for (const HatchLoop& l : d.loops)
    if (!loopClosed(l, tol)) return Acad::eInvalidInput;
  for (const HatchLoop& l : d.loops)
    if (loopSelfCrossing(l, tol)) return Acad::eAmbiguousInput;
  // A solid fill has no lines; its checked boundary is all it needs.
  if (d.solid) return Acad::eOk;
  if (d.defs.empty()) return Acad::eInvalidInput;

  std::vector<std::vector<AcGePoint2d>> rings;
  std::vector<int> depth = loopDepths(d, &rings);
  // Pattern lines: family k of each definition line is base + k * offset
  // along the line's direction; crossings with the rings by the half-open
  // rule, paired by the even-odd rule.
  AcGeExtents2d box;
  for (const auto& r : rings)
    for (const auto& p : r) box.addPoint(p);
  struct Family {
    double ux, uy, nx, ny, h, shift, base_n, base_u;
    long long kmin, kmax;
  };
  std::vector<Family> fams;
  double totalLines = 0.0;
  for (const vxhost::DefLine& l : d.defs) {
    // Describes the pattern line by its direction u, its normal n, the distance h between
    // neighbours along n, and the shift along u from one neighbour to the next.
    Family f;
    f.ux = std::cos(l.angle);
    f.uy = std::sin(l.angle);
    f.nx = -f.uy;
    f.ny = f.ux;
    double ox = l.offsetX, oy = l.offsetY;
    f.h = ox * f.nx + oy * f.ny;
    // The offset is reversed when it points against the normal, which gives the same set of lines
    // numbered the other way. The offset (0, -2) at angle 0 becomes (0, 2) with h = 2. The floor
    // and ceil steps below need h above zero.
    if (f.h < 0) {
      ox = -ox;
      oy = -oy;
      f.h = -f.h;
    }
    f.shift = ox * f.ux + oy * f.uy;
    f.base_n = l.baseX * f.nx + l.baseY * f.ny;
    f.base_u = l.baseX * f.ux + l.baseY * f.uy;
    double lo = 1e300, hi = -1e300;
    // Bits 0 and 1 of c choose the x and y side, which visits the four corners. Their distances
    // along n bound the lines that can meet the box.
    for (int c = 0; c < 4; ++c) {
      double x = (c & 1) ? box.maxPoint().x : box.minPoint().x,
             y = (c & 2) ? box.maxPoint().y : box.minPoint().y;
      double s = x * f.nx + y * f.ny;
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    // Lines with no real distance between them would never cover the box in a finite number.
    // Written as a negation, the test refuses NaN as well.
    if (!(f.h > 1e-12 * std::max(1.0, hi - lo))) return Acad::eHatchTooDense;
    // Counted in floating point, so that a huge number is refused before it is turned into an
    // integer. With lo = 0, hi = 10, base_n = 1 and h = 3 the lines lie at 1, 4, 7 and 10, and the
    // count is 3 - 0 + 1 = 4.
    double count = std::floor((hi - f.base_n) / f.h) - std::ceil((lo - f.base_n) / f.h) + 1.0;
    totalLines += std::max(0.0, count);
    // The limit holds for the sum over the definition lines, not for each one alone.
    if (!(totalLines <= kMaxHatchLines)) return Acad::eHatchTooDense;
    f.kmin = static_cast<long long>(std::ceil((lo - f.base_n) / f.h));
    f.kmax = static_cast<long long>(std::floor((hi - f.base_n) / f.h));
    fams.push_back(f);
  }
  std::vector<std::pair<AcGePoint2d, AcGePoint2d>> out;
  for (size_t fi = 0; fi < fams.size(); ++fi) {
    const Family& f = fams[fi];
    const std::vector<double>& dashes = d.defs[fi].dashes;
    std::vector<std::pair<long long, double>> xs;
    for (size_t r = 0; r < rings.size(); ++r) {
      // Loops the style leaves out give no crossings, so the fill runs over them as if they were
      // not there.
      if (!loopCounts(d.style, depth[r])) continue;
      const auto& ring = rings[r];
      size_t n = ring.size();
      for (size_t i = 0; i < n && n >= 2; ++i) {
        const AcGePoint2d &a = ring[i], &b = ring[(i + 1) % n];
        double ya = a.x * f.nx + a.y * f.ny, yb = b.x * f.nx + b.y * f.ny;
        double xa = a.x * f.ux + a.y * f.uy, xb = b.x * f.ux + b.y * f.uy;
        // An edge along the pattern lines has no single crossing, and the division below would be
        // by zero. The edges next to it give the crossings.
        if (ya == yb) continue;
        double y0 = std::min(ya, yb), y1 = std::max(ya, yb);
        // Lines with y0 <= s < y1.
        long long k0 = static_cast<long long>(std::ceil((y0 - f.base_n) / f.h));
        for (long long k = k0;; ++k) {
          double s = f.base_n + static_cast<double>(k) * f.h;
          // Rounding in the division may put the first line just below the edge's lower end, where
          // it does not count.
          if (s < y0) continue;
          // The upper end is left out so that a vertex shared by two rising edges counts once; a
          // peak counts for neither edge and a low point for both. The number of crossings on a
          // line thus stays even.
          if (s >= y1) break;
          xs.emplace_back(k, xa + (s - ya) * (xb - xa) / (yb - ya));
        }
      }
    }
    // Sorts by line number, then by position along the line, so that crossings which bound a
    // filled stretch become neighbours.
    std::sort(xs.begin(), xs.end());
    double period = 0.0;
    for (double v : dashes) period += std::fabs(v);
    for (size_t i = 0; i + 1 < xs.size();) {
      // Two neighbours on different lines are no pair; moving on by one keeps a stray crossing
      // from shifting the pairs of the next line.
      if (xs[i].first != xs[i + 1].first) {
        ++i;
        continue;
      }
      long long k = xs[i].first;
      double s = f.base_n + static_cast<double>(k) * f.h;
      // Even-odd rule: for an outline crossed at 0 and 10 and a hole at 3 and 7, the pairs are 0
      // to 3 and 7 to 10, and the hole stays empty.
      double t0 = xs[i].second, t1 = xs[i + 1].second;
      // Turns a position along line k back into plane coordinates; u and n are perpendicular unit
      // vectors, so the two parts simply add.
      auto at = [&](double t) { return AcGePoint2d(t * f.ux + s * f.nx, t * f.uy + s * f.ny); };
      // Without dashes, or with dots only, there is no period to step by, and the whole stretch
      // becomes one line.
      if (dashes.empty() || !(period > 0.0)) {
        out.emplace_back(at(t0), at(t1));
      } else {
        // The dash pattern starts from the definition's base point moved by k shifts, not from the
        // boundary, so dashes on both sides of a hole stay in step.
        double origin = f.base_u + static_cast<double>(k) * f.shift;
        // The last start of the pattern at or before t0. With dashes 2 and -1 and origin 0, a
        // stretch from 4 to 9 starts at 3: the dash from 3 to 5 is cut to 4 to 5, the gap runs to
        // 6, and the dash from 6 to 8 follows.
        double start = origin + std::floor((t0 - origin) / period) * period;
        for (double p = start; p < t1; p += period) {
          double t = p;
          for (double dash : dashes) {
            double len = std::fabs(dash);
            if (dash > 0.0) {
              double a = std::max(t, t0), b = std::min(t + len, t1);
              if (a < b) out.emplace_back(at(a), at(b));
            } else if (dash == 0.0 && t >= t0 && t <= t1) {
              out.emplace_back(at(t), at(t));
            }
            t += len;
          }
          // Tested after each period, so very short dashes on a long line are stopped early
          // instead of filling memory.
          if (out.size() > static_cast<size_t>(kMaxHatchDashes)) return Acad::eHatchTooDense;
        }
      }
      // Both crossings of the pair are used up; the next pair starts behind them.
      i += 2;
    }
  }
  d.lines = std::move(out);
  return Acad::eOk;
}

int AcDbHatch::numHatchLines() const {
  assertReadEnabled();
  return static_cast<int>(d_->lines.size());
}
Acad::ErrorStatus AcDbHatch::getHatchLineDataAt(int i, AcGePoint2d& s, AcGePoint2d& e) const {
  assertReadEnabled();
  if (i < 0 || i >= static_cast<int>(d_->lines.size())) return Acad::eInvalidIndex;
  s = d_->lines[static_cast<size_t>(i)].first;
  e = d_->lines[static_cast<size_t>(i)].second;
  return Acad::eOk;
}

// Computed from the loops alone, so it needs no evaluation. Under the normal style a 10 by 10
// square with a 4 by 4 hole gives 100 - 16 = 84, and a 2 by 2 island in the hole adds 4 again;
// kIgnore gives 100.
Acad::ErrorStatus AcDbHatch::getArea(double& area) const {
  assertReadEnabled();
  area = 0.0;
  if (d_->loops.empty()) return Acad::eOk;
  std::vector<int> depth = loopDepths(*d_);
  for (size_t i = 0; i < d_->loops.size(); ++i) {
    if (!loopCounts(d_->style, depth[i])) continue;
    double a = std::fabs(loopArea(d_->loops[i]));
    // Loops at even depth bound filled regions from outside, those at odd depth are holes in them.
    area += (depth[i] % 2 == 0) ? a : -a;
  }
  if (area < 0.0) area = 0.0;
  return Acad::eOk;
}

// Measures the boundary curves in world space, not the fill lines, so it works before evaluation.
// A hatch without usable curves gives eInvalidExtents.
Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  for (const HatchLoop& l : d_->loops)
    for (const auto& c : l.curves()) {
      std::unique_ptr<AcGeCurve3d> w(vxhost::liftCurve(*c, d_->normal, d_->elevation));
      if (w) extents.addExt(vxhost::curveExtents(*w));
    }
  return extents.isValidExtents() ? Acad::eOk : Acad::eInvalidExtents;
}

// Offers the boundary for intersection; the fill lines take no part. Each lifted curve is handed
// to geom and not deleted here.
void AcDbHatch::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  for (const HatchLoop& l : d_->loops)
    for (const auto& c : l.curves())
      if (AcGeCurve3d* w = vxhost::liftCurve(*c, d_->normal, d_->elevation)) geom.add(w);
}

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  HatchData& d = *d_;
  AcGeVector3d n2 = vxhost::transformNormal(xform, d.normal);
  if (n2.isZeroLength()) return Acad::eCannotScaleNonUniformly;
  AcGeMatrix3d fromOld = AcGeMatrix3d::planeToWorld(d.normal), toNew = AcGeMatrix3d::worldToPlane(n2);
  // Takes a plane point to the world, applies the transform and reads the result in the new plane.
  // Three images, those of the origin and of the two unit points, are enough to fix the 2D
  // transform t.
  auto map = [&](double x, double y) { return toNew * (xform * (fromOld * AcGePoint3d(x, y, d.elevation))); };
  AcGePoint3d o = map(0, 0), ex = map(1, 0), ey = map(0, 1);
  AcGeMatrix2d t;
  // The columns are the images of the x and y axes less that of the origin. A move by (5, 0, 2)
  // with the Z normal gives columns (1, 0) and (0, 1), the translation (5, 0) and the new
  // elevation 2.
  t.entry[0][0] = ex.x - o.x;
  t.entry[1][0] = ex.y - o.y;
  t.entry[0][1] = ey.x - o.x;
  t.entry[1][1] = ey.y - o.y;
  t.entry[0][2] = o.x;
  t.entry[1][2] = o.y;
  double det = t.det();
  // A transform that flattens the plane to a line or a point cannot be represented, and it is
  // refused before the hatch is touched.
  if (!(std::fabs(det) > 0.0)) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  AcGeVector2d cx(t.entry[0][0], t.entry[1][0]), cy(t.entry[0][1], t.entry[1][1]);
  // Uniform means that the axes stay equally long and perpendicular, so circles remain circles.
  // Stretching x by 2 gives lengths 2 and 1 and fails.
  bool uniform = std::fabs(cx.length() - cy.length()) <= 1e-12 * (cx.length() + cy.length()) &&
                 std::fabs(cx.dotProduct(cy)) <= 1e-12 * cx.lengthSqrd();
  for (HatchLoop& l : d.loops) {
    if (l.poly && !uniform && l.hasBulges) {
      // Bulges do not survive a stretch: the loop becomes its edges.
      for (const auto& c : l.curves()) {
        // Copies, because the curves from curves() remain the loop's own. The flag poly is dropped
        // only when the copying is done.
        l.edges.emplace_back(c->copyCurve());
        l.edgeTypes.push_back(edgeTypeOf(*c));
      }
      l.poly = false;
      l.type &= ~kPolyline;
    }
    // Tells the loop that its geometry changes, which must come after the curves have been read
    // above.
    l.changed();
    if (l.poly) {
      for (AcGePoint2d& p : l.verts) p.transformBy(t);
      // A mirroring transform reverses the turning sense, and with it the sign of each bulge.
      if (det < 0)
        for (double& b : l.bulges) b = -b;
    } else {
      for (size_t k = 0; k < l.edges.size(); ++k) {
        // A stretched circle is an ellipse, so the arc is replaced before the transform is
        // applied, and its recorded type with it.
        if (!uniform && l.edges[k]->type() == AcGe::kCircArc2d) {
          l.edges[k].reset(new AcGeEllipArc2d(static_cast<const AcGeCircArc2d&>(*l.edges[k])));
          l.edgeTypes[k] = kEllArc;
        }
        l.edges[k]->transformBy(t);
      }
    }
  }
  for (AcGePoint2d& p : d.seeds) p.transformBy(t);
  // The fill lines are carried along, so an evaluated hatch need not be evaluated again after a
  // move.
  for (auto& ln : d.lines) {
    ln.first.transformBy(t);
    ln.second.transformBy(t);
  }
  for (vxhost::DefLine& l : d.defs) {
    AcGeVector2d u(std::cos(l.angle), std::sin(l.angle));
    AcGeVector2d tu(t.entry[0][0] * u.x + t.entry[0][1] * u.y, t.entry[1][0] * u.x + t.entry[1][1] * u.y);
    // The stretch along this line's own direction, which is what its dashes need. When x alone is
    // doubled, dashes of a line at 0 degrees double and those of a line at 90 degrees keep their
    // length.
    double f = tu.length();
    l.angle = std::atan2(tu.y, tu.x);
    double bx = l.baseX, ox = l.offsetX;
    // The base is a point and takes the translation too; the offset below is a difference between
    // points and does not.
    l.baseX = t.entry[0][0] * bx + t.entry[0][1] * l.baseY + t.entry[0][2];
    l.baseY = t.entry[1][0] * bx + t.entry[1][1] * l.baseY + t.entry[1][2];
    l.offsetX = t.entry[0][0] * ox + t.entry[0][1] * l.offsetY;
    l.offsetY = t.entry[1][0] * ox + t.entry[1][1] * l.offsetY;
    for (double& dash : l.dashes) dash *= f;
  }
  double rot = std::atan2(cx.y, cx.x);
  // The added two turns bring a negative sum above zero before fmod: angle 0 turned by -90 degrees
  // gives 270 degrees.
  d.angle = std::fmod(d.angle + rot + 2.0 * kTwoPi, kTwoPi);
  // The root of the area factor is a mean scale. Stretching x alone by 4 doubles it.
  d.scale *= std::sqrt(std::fabs(det));
  d.normal = n2;
  d.elevation = o.z;
  // The definition lines now carry the transform: the pattern is custom
  // when it was rotated or scaled by other than a plain move.
  return Acad::eOk;
}

// Appends newly created entities to entitySet, where the caller takes them over. A solid hatch
// gives its boundary; a patterned one gives its stored fill, and so nothing before it has been
// evaluated.
Acad::ErrorStatus AcDbHatch::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  AcGeMatrix3d m = AcGeMatrix3d::planeToWorld(d_->normal);
  auto world = [&](const AcGePoint2d& p) { return m * AcGePoint3d(p.x, p.y, d_->elevation); };
  if (d_->solid) {
    for (const HatchLoop& l : d_->loops)
      for (const auto& c : l.curves()) {
        std::unique_ptr<AcGeCurve3d> w(vxhost::liftCurve(*c, d_->normal, d_->elevation));
        if (!w) continue;
        AcDbEntity* e = nullptr;
        if (w->type() == AcGe::kLineSeg3d) {
          const auto& s = static_cast<const AcGeLineSeg3d&>(*w);
          e = new AcDbLine(s.startPoint(), s.endPoint());
        } else if (w->type() == AcGe::kCircArc3d) {
          const auto& a = static_cast<const AcGeCircArc3d&>(*w);
          AcGePoint3d sp = a.startPoint(), ep = a.endPoint();
          // An arc over a full turn has start and end at the same point, so it has to become a
          // circle; the angles found below would be equal.
          if (a.endAng() - a.startAng() >= kTwoPi - 1e-12) {
            e = new AcDbCircle(a.center(), d_->normal, a.radius());
          } else {
            // An arc entity runs counter-clockwise about the hatch normal.
            bool ccw = a.normal().dotProduct(d_->normal) > 0;
            // Entity angles are measured from the X axis that belongs to the normal, so the end
            // points are expressed in these axes.
            AcGeVector3d x = vxhost::ocsXAxis(d_->normal), y = d_->normal.crossProduct(x);
            AcGeVector3d vs = sp - a.center(), ve = ep - a.center();
            double as = std::atan2(vs.dotProduct(y), vs.dotProduct(x)),
                   ae = std::atan2(ve.dotProduct(y), ve.dotProduct(x));
            // For an arc running the other way the ends change places: clockwise from 90 to 0
            // degrees becomes counter-clockwise from 0 to 90, the same points on the circle.
            e = ccw ? new AcDbArc(a.center(), d_->normal, a.radius(), as, ae)
                    : new AcDbArc(a.center(), d_->normal, a.radius(), ae, as);
          }
        } else if (w->type() == AcGe::kEllipArc3d) {
          const auto& el = static_cast<const AcGeEllipArc3d&>(*w);
          // The normal is taken from the two axes, not from the hatch, since their order decides
          // which way the ellipse's angles run.
          AcGeVector3d nrm = el.majorAxis().crossProduct(el.minorAxis()).normal();
          double ratio = el.majorRadius() > 0 ? el.minorRadius() / el.majorRadius() : 1.0;
          e = new AcDbEllipse(el.center(), nrm, el.majorAxis() * el.majorRadius(), ratio, el.startAng(),
                              el.endAng());
        } else if (w->type() == AcGe::kNurbCurve3d) {
          const auto& s = static_cast<const AcGeNurbCurve3d&>(*w);
          int degree = 0;
          bool rational = false, periodic = false;
          AcGeDoubleArray knots, weights;
          AcGePoint3dArray ctrl;
          s.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
          e = new AcDbSpline(degree, rational, false, periodic, ctrl, knots, weights);
        }
        if (!e) continue;
        e->setPropertiesFrom(this);
        entitySet.append(e);
      }
    return Acad::eOk;
  }
  for (const auto& ln : d_->lines) {
    // Dots from the pattern have equal ends and become points; a line entity of no length would
    // not show them.
    AcDbEntity* e = ln.first.isEqualTo(ln.second) ? static_cast<AcDbEntity*>(new AcDbPoint(world(ln.first)))
                                                  : new AcDbLine(world(ln.first), world(ln.second));
    e->setPropertiesFrom(this);
    entitySet.append(e);
  }
  return Acad::eOk;
}

// ---- filing ----

namespace {

// Writes the edge type first, by which dwgInCurve chooses what to read. A change to the fields of
// one needs the same change in the other.
void dwgOutCurve(AcDbDwgFiler* f, const AcGeCurve2d& c) {
  f->writeInt16(static_cast<Adesk::Int16>(edgeTypeOf(c)));
  switch (c.type()) {
    case AcGe::kLineSeg2d: {
      const auto& s = static_cast<const AcGeLineSeg2d&>(c);
      f->writePoint2d(s.startPoint());
      f->writePoint2d(s.endPoint());
      break;
    }
    case AcGe::kCircArc2d: {
      const auto& a = static_cast<const AcGeCircArc2d&>(c);
      f->writePoint2d(a.center());
      f->writeDouble(a.radius());
      f->writeDouble(a.startAng());
      f->writeDouble(a.endAng());
      f->writeBool(a.isClockWise());
      f->writeVector2d(a.refVec());
      break;
    }
    case AcGe::kEllipArc2d: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      f->writePoint2d(e.center());
      f->writeVector2d(e.majorAxis());
      f->writeVector2d(e.minorAxis());
      f->writeDouble(e.majorRadius());
      f->writeDouble(e.minorRadius());
      f->writeDouble(e.startAng());
      f->writeDouble(e.endAng());
      break;
    }
    case AcGe::kNurbCurve2d: {
      const auto& s = static_cast<const AcGeNurbCurve2d&>(c);
      int degree = 0;
      bool rational = false, periodic = false;
      AcGeDoubleArray knots, weights;
      AcGePoint2dArray ctrl;
      s.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
      f->writeInt32(degree);
      f->writeBool(rational);
      f->writeBool(periodic);
      f->writeInt32(knots.length());
      for (double k : knots) f->writeDouble(k);
      f->writeInt32(ctrl.length());
      for (int i = 0; i < ctrl.length(); ++i) {
        f->writePoint2d(ctrl[i]);
        // A weight goes with each control point, 1.0 for a curve without weights, so the layout is
        // the same for both kinds.
        f->writeDouble(i < weights.length() ? weights[i] : 1.0);
      }
      break;
    }
    default:
      break;
  }
}

// Returns a new curve for the caller to own, or null for an unknown type. A failed read of the
// type leaves 0, for which there is no case, and gives null too.
AcGeCurve2d* dwgInCurve(AcDbDwgFiler* f) {
  Adesk::Int16 type = 0;
  f->readInt16(&type);
  switch (type) {
    case AcDbHatch::kLine: {
      AcGePoint2d a, b;
      f->readPoint2d(&a);
      f->readPoint2d(&b);
      return new AcGeLineSeg2d(a, b);
    }
    case AcDbHatch::kCirArc: {
      AcGePoint2d c;
      double r = 0, s = 0, e = 0;
      bool cw = false;
      AcGeVector2d ref;
      f->readPoint2d(&c);
      f->readDouble(&r);
      f->readDouble(&s);
      f->readDouble(&e);
      f->readBool(&cw);
      f->readVector2d(&ref);
      auto* a = new AcGeCircArc2d(c, r, s, e, ref, cw);
      return a;
    }
    case AcDbHatch::kEllArc: {
      AcGePoint2d c;
      AcGeVector2d ma, mi;
      double a = 0, b = 0, s = 0, e = 0;
      f->readPoint2d(&c);
      f->readVector2d(&ma);
      f->readVector2d(&mi);
      f->readDouble(&a);
      f->readDouble(&b);
      f->readDouble(&s);
      f->readDouble(&e);
      return new AcGeEllipArc2d(c, ma, mi, a, b, s, e);
    }
    case AcDbHatch::kSpline: {
      Adesk::Int32 degree = 0, nk = 0, nc = 0;
      bool rational = false, periodic = false;
      f->readInt32(&degree);
      f->readBool(&rational);
      f->readBool(&periodic);
      f->readInt32(&nk);
      AcGeDoubleArray knots, weights;
      // The count comes from the stream, so the status is tested on each turn to stop when the
      // data ends before it.
      for (int i = 0; i < nk && f->filerStatus() == Acad::eOk; ++i) {
        double k = 0;
        f->readDouble(&k);
        knots.append(k);
      }
      f->readInt32(&nc);
      AcGePoint2dArray ctrl;
      for (int i = 0; i < nc && f->filerStatus() == Acad::eOk; ++i) {
        AcGePoint2d p;
        double w = 1;
        f->readPoint2d(&p);
        f->readDouble(&w);
        ctrl.append(p);
        weights.append(w);
      }
      // The weights are read in either case, to stay in step with the stream, but used only for a
      // rational curve.
      return rational ? new AcGeNurbCurve2d(degree, knots, ctrl, weights, periodic)
                      : new AcGeNurbCurve2d(degree, knots, ctrl, periodic);
    }
    default:
      return nullptr;
  }
}

}  // namespace

// Defines the layout that vxDwgInGeometry reads: fixed fields, then lists that carry their length
// in front. The definition lines are filed, not just the pattern name, since custom ones cannot be
// made again from it.
Acad::ErrorStatus AcDbHatch::vxDwgOutGeometry(AcDbDwgFiler* f) const {
  const HatchData& d = *d_;
  f->writeVector3d(d.normal);
  f->writeDouble(d.elevation);
  f->writeBool(d.associative);
  f->writeInt16(static_cast<Adesk::Int16>(d.patType));
  f->writeString(d.patName.c_str());
  f->writeDouble(d.angle);
  f->writeDouble(d.scale);
  f->writeDouble(d.space);
  f->writeBool(d.dbl);
  f->writeBool(d.solid);
  f->writeInt16(static_cast<Adesk::Int16>(d.style));
  f->writeInt32(static_cast<Adesk::Int32>(d.defs.size()));
  for (const vxhost::DefLine& l : d.defs) {
    f->writeDouble(l.angle);
    f->writeDouble(l.baseX);
    f->writeDouble(l.baseY);
    f->writeDouble(l.offsetX);
    f->writeDouble(l.offsetY);
    f->writeInt32(static_cast<Adesk::Int32>(l.dashes.size()));
    for (double v : l.dashes) f->writeDouble(v);
  }
  f->writeInt32(static_cast<Adesk::Int32>(d.loops.size()));
  for (const HatchLoop& l : d.loops) {
    f->writeInt32(l.type);
    f->writeBool(l.poly);
    if (l.poly) {
      f->writeBool(l.hasBulges);
      f->writeInt32(l.verts.length());
      for (int i = 0; i < l.verts.length(); ++i) {
        f->writePoint2d(l.verts[i]);
        // Relies on the loop holding one bulge for each vertex, as both ways of making such loops
        // ensure.
        f->writeDouble(l.bulges[i]);
      }
    } else {
      f->writeInt32(static_cast<Adesk::Int32>(l.edges.size()));
      for (const auto& c : l.edges) dwgOutCurve(f, *c);
    }
    f->writeInt32(l.assoc.length());
    for (AcDbObjectId id : l.assoc) f->writeSoftPointerId(id);
  }
  f->writeInt32(static_cast<Adesk::Int32>(d.seeds.size()));
  for (const AcGePoint2d& p : d.seeds) f->writePoint2d(p);
  // The evaluated fill is filed too, so a hatch read back has its lines without a new evaluation.
  f->writeInt32(static_cast<Adesk::Int32>(d.lines.size()));
  for (const auto& ln : d.lines) {
    f->writePoint2d(ln.first);
    f->writePoint2d(ln.second);
  }
  f->writeBool(d.hasPixelSize);
  f->writeDouble(d.pixelSize);
  f->writeInt32(d.objectType);
  // The list has no stored length, so it is walked once to count the items before they are
  // written.
  int kept = 0;
  for (const resbuf* rb = d.kept.head; rb; rb = rb->rbnext) ++kept;
  f->writeInt32(kept);
  for (const resbuf* rb = d.kept.head; rb; rb = rb->rbnext) {
    // The group code goes first, because the reader derives the kind of the value from it just as
    // the switch below does.
    f->writeInt16(rb->restype);
    switch (vxhost::rbKindOf(rb->restype)) {
      case vxhost::RbKind::kReal:
        f->writeDouble(rb->resval.rreal);
        break;
      case vxhost::RbKind::kPoint:
        f->writePoint3d(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
        break;
      case vxhost::RbKind::kShort:
        // Integers of the three sizes are written as 64 bits and narrowed again when read, so the
        // stream has one form for them.
        f->writeInt64(rb->resval.rint);
        break;
      case vxhost::RbKind::kLong:
        f->writeInt64(rb->resval.rlong);
        break;
      case vxhost::RbKind::kInt64:
        f->writeInt64(rb->resval.mnInt64);
        break;
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle:
        f->writeString(rb->resval.rstring ? rb->resval.rstring : L"");
        break;
      default:
        // A placeholder for kinds without a value here; the reader takes one value for each item
        // and would otherwise lose its place.
        f->writeInt64(0);
        break;
    }
  }
  return f->filerStatus();
}

// Reads into a separate HatchData, so a stream that breaks off or holds an unknown edge leaves the
// present hatch as it was.
Acad::ErrorStatus AcDbHatch::vxDwgInGeometry(AcDbDwgFiler* f) {
  auto fresh = std::make_unique<HatchData>();
  HatchData& d = *fresh;
  Adesk::Int16 s16 = 0;
  Adesk::Int32 n = 0;
  f->readVector3d(&d.normal);
  f->readDouble(&d.elevation);
  f->readBool(&d.associative);
  f->readInt16(&s16);
  d.patType = static_cast<HatchPatternType>(s16);
  CString name;
  f->readString(name);
  d.patName = static_cast<const wchar_t*>(name);
  f->readDouble(&d.angle);
  f->readDouble(&d.scale);
  f->readDouble(&d.space);
  f->readBool(&d.dbl);
  f->readBool(&d.solid);
  f->readInt16(&s16);
  d.style = static_cast<HatchStyle>(s16);
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    vxhost::DefLine l;
    Adesk::Int32 nd = 0;
    f->readDouble(&l.angle);
    f->readDouble(&l.baseX);
    f->readDouble(&l.baseY);
    f->readDouble(&l.offsetX);
    f->readDouble(&l.offsetY);
    f->readInt32(&nd);
    for (int k = 0; k < nd && f->filerStatus() == Acad::eOk; ++k) {
      double v = 0;
      f->readDouble(&v);
      l.dashes.push_back(v);
    }
    d.defs.push_back(l);
  }
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    HatchLoop l;
    f->readInt32(&l.type);
    f->readBool(&l.poly);
    Adesk::Int32 m = 0;
    if (l.poly) {
      f->readBool(&l.hasBulges);
      f->readInt32(&m);
      for (int k = 0; k < m && f->filerStatus() == Acad::eOk; ++k) {
        AcGePoint2d p;
        double b = 0;
        f->readPoint2d(&p);
        f->readDouble(&b);
        l.verts.append(p);
        l.bulges.append(b);
      }
    } else {
      f->readInt32(&m);
      for (int k = 0; k < m && f->filerStatus() == Acad::eOk; ++k) {
        AcGeCurve2d* c = dwgInCurve(f);
        // Without the curve's type its length in the stream is unknown, so reading cannot go on
        // behind it.
        if (!c) return Acad::eBadDwgFile;
        // The type is taken from the curve just made, which keeps the two lists matched by index.
        l.edgeTypes.push_back(edgeTypeOf(*c));
        l.edges.emplace_back(c);
      }
    }
    f->readInt32(&m);
    for (int k = 0; k < m && f->filerStatus() == Acad::eOk; ++k) {
      AcDbObjectId id;
      f->readSoftPointerId(&id);
      l.assoc.append(id);
    }
    d.loops.push_back(std::move(l));
  }
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    AcGePoint2d p;
    f->readPoint2d(&p);
    d.seeds.push_back(p);
  }
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    AcGePoint2d a, b;
    f->readPoint2d(&a);
    f->readPoint2d(&b);
    d.lines.emplace_back(a, b);
  }
  f->readBool(&d.hasPixelSize);
  f->readDouble(&d.pixelSize);
  f->readInt32(&d.objectType);
  f->readInt32(&n);
  for (int i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
    resbuf rb{};
    Adesk::Int16 code = 0;
    f->readInt16(&code);
    rb.restype = code;
    // Declared outside the switch because rstring points into it; the text has to live until
    // kept.append has run.
    std::wstring text;
    switch (vxhost::rbKindOf(code)) {
      case vxhost::RbKind::kReal:
        f->readDouble(&rb.resval.rreal);
        break;
      case vxhost::RbKind::kPoint: {
        AcGePoint3d p;
        f->readPoint3d(&p);
        rb.resval.rpoint[0] = p.x;
        rb.resval.rpoint[1] = p.y;
        rb.resval.rpoint[2] = p.z;
        break;
      }
      case vxhost::RbKind::kShort:
      case vxhost::RbKind::kLong:
      case vxhost::RbKind::kInt64: {
        Adesk::Int64 v = 0;
        f->readInt64(&v);
        if (vxhost::rbKindOf(code) == vxhost::RbKind::kShort)
          rb.resval.rint = static_cast<short>(v);
        else if (vxhost::rbKindOf(code) == vxhost::RbKind::kLong)
          rb.resval.rlong = static_cast<Adesk::Int32>(v);
        else
          rb.resval.mnInt64 = v;
        break;
      }
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle: {
        CString s;
        f->readString(s);
        text = static_cast<const wchar_t*>(s);
        rb.resval.rstring = &text[0];
        break;
      }
      default: {
        Adesk::Int64 v = 0;
        // Takes up the placeholder written for such kinds, so that the next item starts at its
        // group code.
        f->readInt64(&v);
        break;
      }
    }
    d.kept.append(rb);
  }
  // The single reads are not tested; the first failure stays in the filer's status, and this check
  // decides whether the new data is used.
  if (f->filerStatus() != Acad::eOk) return f->filerStatus();
  // Replaces the former data as a whole, so references and curve pointers handed out before are no
  // longer valid.
  d_ = std::move(fresh);
  return Acad::eOk;
}

namespace vxhost {
// Gives other host code a way to the helper in the unnamed namespace, which is visible in this
// unit only.
int hatchEdgeType(const AcGeCurve2d& c) { return edgeTypeOf(c); }
// For callers that set pattern fields of HatchData directly and so bypass the setters, which
// rebuild the lines themselves.
void rebuildHatchDefs(HatchData& d) { rebuildDefs(d); }
}  // namespace vxhost
