// Hatches in DXF: the AcDbHatch record with every loop and edge type, the
// pattern's definition lines, seed points, and what follows them (gradient
// data and the like) kept as read.
//
// Angles travel in degrees. A clockwise arc or elliptic edge stores its
// angles measured clockwise (so 360 minus the counter-clockwise angle), with
// flag 73 at 0; elliptic edges store true angles from the major axis, which
// the host turns into the eccentric angle of its elliptic arcs.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/entity_geom_internal.h"
#include "db/filer.h"
#include "db/hatch_internal.h"

using vxhost::HatchData;
using vxhost::HatchLoop;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees per radian: file angles are divided by it when read, and the hatch's radians are
// multiplied by it when written.
constexpr double kDeg = 180.0 / kPi;

// Angle of a direction in the arc's own sense, from the x axis, in [0, 2 pi).
double norm2pi(double a) {
  // std::fmod keeps the sign of its dividend, so a negative angle stays negative and needs one
  // more turn: -90 degrees becomes 270.
  a = std::fmod(a, 2.0 * kPi);
  if (a < 0) a += 2.0 * kPi;
  return a;
}

// A true angle from the major axis as the eccentric angle, and back.
double angleToParam(double ratio, double angle) {
  // With a ratio of 0.5, a true angle of 45 degrees becomes about 63.4 degrees here, and
  // paramToAngle turns that back into 45. Both use atan2, so the quadrant is kept but whole turns
  // are lost; callers have to detect full ellipses themselves.
  return std::atan2(std::sin(angle) / ratio, std::cos(angle));
}
double paramToAngle(double ratio, double param) {
  return std::atan2(std::sin(param) * ratio, std::cos(param));
}

// One group of the record. Its value goes into the field that suits the kind of its code (x for
// reals, x to z for points, i for integers, s for text and handles, id for object references), and
// the other value fields keep their defaults. The raw copy serves keep(), which stores items the
// hatch does not interpret.
struct Item {
  int code = 0;
  double x = 0, y = 0, z = 0;
  long long i = 0;
  std::wstring s;
  AcDbObjectId id;
  resbuf raw{};
};

// A forward cursor over the record's items. The same code means different things at different
// places (10 is the elevation, a vertex, a centre or a seed), so position decides the meaning and
// the order of calls must follow the order of the record. It refers to the caller's vector, which
// has to outlive it and must not grow while it reads.
class Reader {
 public:
  explicit Reader(std::vector<Item>& items) : items_(items) {}
  bool at(int code) const { return pos_ < items_.size() && items_[pos_].code == code; }
  bool done() const { return pos_ >= items_.size(); }
  // No bounds check: call it after at() or while done() is false. The reference stays valid while
  // further items are taken, because the vector does not change.
  const Item& take() { return items_[pos_++]; }
  // The next item if it has the code; otherwise null and nothing taken.
  const Item* want(int code) { return at(code) ? &items_[pos_++] : nullptr; }
  // A missing item gives the fallback and leaves the cursor where it is, so an optional group can
  // be absent without upsetting the groups after it.
  double real(int code, double fallback = 0.0) {
    const Item* it = want(code);
    return it ? it->x : fallback;
  }
  long long integer(int code, long long fallback = 0) {
    const Item* it = want(code);
    return it ? it->i : fallback;
  }
  size_t pos() const { return pos_; }

 private:
  std::vector<Item>& items_;
  size_t pos_ = 0;
};

// Reads one edge, starting just after its type item (72). The caller owns the returned curve; null
// means an unknown type, a missing point or unusable values, and vxDxfInGeometry then gives up the
// whole record.
AcGeCurve2d* readEdge(Reader& r, int type) {
  switch (type) {
    case AcDbHatch::kLine: {
      const Item* a = r.want(10);
      const Item* b = r.want(11);
      if (!a || !b) return nullptr;
      return new AcGeLineSeg2d(AcGePoint2d(a->x, a->y), AcGePoint2d(b->x, b->y));
    }
    case AcDbHatch::kCirArc: {
      const Item* c = r.want(10);
      if (!c) return nullptr;
      double radius = r.real(40);
      double s = r.real(50) / kDeg, e = r.real(51) / kDeg;
      bool ccw = r.integer(73, 1) != 0;
      // The comparison is negated so that a NaN radius is refused as well as zero and negative
      // ones.
      if (!(radius > 0.0) || !std::isfinite(radius)) return nullptr;
      // The angles are measured in the arc's own sense from the x axis.
      double sweep = e - s;
      // A difference of a full turn or more is a whole circle. Anything else is brought into (0, 2
      // pi]: an arc from 350 to 10 degrees has a difference of -340 and so a sweep of 20, ending
      // at 370. Equal angles also give a full circle.
      if (std::fabs(sweep) >= 2.0 * kPi - 1e-12) {
        sweep = 2.0 * kPi;
      } else {
        while (sweep <= 0) sweep += 2.0 * kPi;
        while (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
      }
      return new AcGeCircArc2d(AcGePoint2d(c->x, c->y), radius, s, s + sweep, AcGeVector2d::kXAxis, !ccw);
    }
    case AcDbHatch::kEllArc: {
      const Item* c = r.want(10);
      const Item* m = r.want(11);
      if (!c || !m) return nullptr;
      double ratio = r.real(40, 1.0);
      double s = r.real(50) / kDeg, e = r.real(51) / kDeg;
      bool ccw = r.integer(73, 1) != 0;
      AcGeVector2d major(m->x, m->y);
      double a = major.length();
      if (!(a > 0.0) || !(ratio > 0.0) || !std::isfinite(a) || !std::isfinite(ratio)) return nullptr;
      // For a clockwise edge the minor axis is flipped, so parameters that grow from u towards v
      // run clockwise. The file's angles are measured in that same sense and need no negation.
      AcGeVector2d u = major / a, v = ccw ? u.perpVector() : -u.perpVector();
      double ts = angleToParam(ratio, s), te = angleToParam(ratio, e);
      double sweep = te - ts;
      // The full turn is tested on the file's angles, not on the parameters: 0 and 360 degrees
      // both come out of angleToParam as about 0, which would hide the difference between them.
      if (std::fabs(e - s) >= 2.0 * kPi - 1e-12) {
        sweep = 2.0 * kPi;
      } else {
        while (sweep <= 0) sweep += 2.0 * kPi;
        while (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
      }
      return new AcGeEllipArc2d(AcGePoint2d(c->x, c->y), u, v, a, a * ratio, ts, ts + sweep);
    }
    case AcDbHatch::kSpline: {
      int degree = static_cast<int>(r.integer(94, 3));
      bool rational = r.integer(73) != 0;
      bool periodic = r.integer(74) != 0;
      // The knot and control point counts are taken to move past them. The arrays below are filled
      // for as long as their codes continue, and the length test further down checks that they
      // agree.
      long long nk = r.integer(95), nc = r.integer(96);
      AcGeDoubleArray knots, weights;
      AcGePoint2dArray ctrl;
      while (r.at(40)) knots.append(r.take().x);
      while (r.at(10)) {
        const Item& p = r.take();
        ctrl.append(AcGePoint2d(p.x, p.y));
        if (r.at(42)) weights.append(r.take().x);
      }
      AcGePoint2dArray fit;
      if (r.want(97))
        while (r.at(11)) {
          const Item& p = r.take();
          fit.append(AcGePoint2d(p.x, p.y));
        }
      // The tangent items are stepped over and dropped, so that the cursor stands at the next edge
      // or at the loop's source count.
      r.want(12);
      r.want(13);
      (void)nk;
      (void)nc;
      if (ctrl.isEmpty() && fit.length() >= 2) {
        // Fit points alone: the curve through them as a degree-1 spline.
        ctrl = fit;
        knots.setLogicalLength(0);
        // Clamped knots with one step per segment: three fit points give 0, 0, 1, 2, 2, which is
        // the 3 + 1 + 1 knots that degree 1 requires.
        knots.append(0.0);
        for (int k = 0; k < ctrl.length(); ++k) knots.append(static_cast<double>(k));
        knots.append(static_cast<double>(ctrl.length() - 1));
        degree = 1;
        weights.setLogicalLength(0);
      }
      // A curve needs as many knots as control points plus degree plus one, for example 8 for a
      // cubic with 4 points.
      if (ctrl.length() < 2 || degree < 1 || knots.length() != ctrl.length() + degree + 1) return nullptr;
      // Weights count only when there is one for each control point; otherwise the curve is built
      // without them, even if the record calls it rational.
      bool useWeights = rational && weights.length() == ctrl.length();
      auto* s = useWeights ? new AcGeNurbCurve2d(degree, knots, ctrl, weights, periodic)
                           : new AcGeNurbCurve2d(degree, knots, ctrl, periodic);
      if (!s->isValid()) {
        delete s;
        return nullptr;
      }
      return s;
    }
    default:
      return nullptr;
  }
}

// The counterpart of readEdge: the groups must go out in the order in which that function asks for
// them, since it does not search ahead.
void writeEdge(AcDbDxfFiler* f, const AcGeCurve2d& c) {
  int type = vxhost::hatchEdgeType(c);
  f->writeInt16(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(type));
  switch (c.type()) {
    case AcGe::kLineSeg2d: {
      const auto& s = static_cast<const AcGeLineSeg2d&>(c);
      f->writePoint2d(static_cast<AcDb::DxfCode>(10), s.startPoint());
      f->writePoint2d(static_cast<AcDb::DxfCode>(11), s.endPoint());
      break;
    }
    case AcGe::kCircArc2d: {
      const auto& a = static_cast<const AcGeCircArc2d&>(c);
      // The arc's own angles start at its reference vector, while the file's start at the x axis.
      // With the reference at 90 degrees, an arc from 0 to 90 is written as 90 to 180 when
      // counter-clockwise, and as 270 to 360 when clockwise.
      double ref = std::atan2(a.refVec().y, a.refVec().x);
      // Angles from the x axis in the arc's own sense.
      double s = a.isClockWise() ? a.startAng() - ref : a.startAng() + ref;
      double sweep = a.endAng() - a.startAng();
      s = norm2pi(s);
      double e = sweep >= 2.0 * kPi - 1e-12 ? s + 2.0 * kPi : s + sweep;
      if (sweep >= 2.0 * kPi - 1e-12) {
        s = 0.0;
        e = 2.0 * kPi;
      }
      f->writePoint2d(static_cast<AcDb::DxfCode>(10), a.center());
      f->writeDouble(static_cast<AcDb::DxfCode>(40), a.radius());
      f->writeDouble(static_cast<AcDb::DxfCode>(50), s * kDeg);
      f->writeDouble(static_cast<AcDb::DxfCode>(51), e * kDeg);
      f->writeInt16(static_cast<AcDb::DxfCode>(73), a.isClockWise() ? 0 : 1);
      break;
    }
    case AcGe::kEllipArc2d: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      double ratio = e.majorRadius() > 0 ? e.minorRadius() / e.majorRadius() : 1.0;
      double sweep = e.endAng() - e.startAng();
      // Each end is converted on its own and loses whole turns, so the end is raised above the
      // start again: 300 and 60 degrees are written as 300 and 420. A full ellipse has both ends
      // at one angle and is written as 0 to 360.
      double s = norm2pi(paramToAngle(ratio, e.startAng()));
      double en = norm2pi(paramToAngle(ratio, e.endAng()));
      if (sweep >= 2.0 * kPi - 1e-12) {
        s = 0.0;
        en = 2.0 * kPi;
      } else {
        while (en <= s) en += 2.0 * kPi;
      }
      f->writePoint2d(static_cast<AcDb::DxfCode>(10), e.center());
      // The major axis is written as a vector from the centre whose length is the major radius;
      // readEdge takes the radius back from that length.
      AcGeVector2d major = e.majorAxis() * e.majorRadius();
      f->writePoint2d(static_cast<AcDb::DxfCode>(11), AcGePoint2d(major.x, major.y));
      f->writeDouble(static_cast<AcDb::DxfCode>(40), ratio);
      f->writeDouble(static_cast<AcDb::DxfCode>(50), s * kDeg);
      f->writeDouble(static_cast<AcDb::DxfCode>(51), en * kDeg);
      f->writeInt16(static_cast<AcDb::DxfCode>(73), e.isClockWise() ? 0 : 1);
      break;
    }
    case AcGe::kNurbCurve2d: {
      const auto& s = static_cast<const AcGeNurbCurve2d&>(c);
      int degree = 0;
      bool rational = false, periodic = false;
      AcGeDoubleArray knots, weights;
      AcGePoint2dArray ctrl;
      s.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
      f->writeInt32(static_cast<AcDb::DxfCode>(94), degree);
      f->writeInt16(static_cast<AcDb::DxfCode>(73), rational ? 1 : 0);
      f->writeInt16(static_cast<AcDb::DxfCode>(74), periodic ? 1 : 0);
      f->writeInt32(static_cast<AcDb::DxfCode>(95), knots.length());
      f->writeInt32(static_cast<AcDb::DxfCode>(96), ctrl.length());
      for (double k : knots) f->writeDouble(static_cast<AcDb::DxfCode>(40), k);
      for (int i = 0; i < ctrl.length(); ++i) {
        f->writePoint2d(static_cast<AcDb::DxfCode>(10), ctrl[i]);
        if (rational) f->writeDouble(static_cast<AcDb::DxfCode>(42), i < weights.length() ? weights[i] : 1.0);
      }
      // The zero fit point count has to be written: readEdge takes a 97 at this place as the fit
      // count, and the loop's own 97, its source count, comes after the last edge.
      f->writeInt32(static_cast<AcDb::DxfCode>(97), 0);
      break;
    }
    default:
      break;
  }
}

// Keeps an item as read (its text copied now: the filer's buffers move on).
void keep(HatchData& d, const Item& it) {
  // The raw item's text pointer refers to the filer's buffer, which later reads may reuse, so
  // strings and handles are pointed at the Item's own copy before the item is appended.
  resbuf rb = it.raw;
  vxhost::RbKind kind = vxhost::rbKindOf(it.code);
  if (kind == vxhost::RbKind::kString || kind == vxhost::RbKind::kHandle)
    rb.resval.rstring = const_cast<ACHAR*>(it.s.c_str());
  d.kept.append(rb);
}

}  // namespace

Acad::ErrorStatus AcDbHatch::vxDxfOutGeometry(AcDbDxfFiler* f) const {
  const HatchData& d = *d_;
  f->writeSubclassMarker(L"AcDbHatch");
  // The elevation travels as the z of a point whose x and y are zero.
  f->writePoint3d(static_cast<AcDb::DxfCode>(10), AcGePoint3d(0.0, 0.0, d.elevation));
  f->writeVector3d(static_cast<AcDb::DxfCode>(210), d.normal);
  f->writeString(static_cast<AcDb::DxfCode>(2), d.patName.c_str());
  f->writeInt16(static_cast<AcDb::DxfCode>(70), d.solid ? 1 : 0);
  f->writeInt16(static_cast<AcDb::DxfCode>(71), d.associative ? 1 : 0);
  f->writeInt32(static_cast<AcDb::DxfCode>(91), static_cast<Adesk::Int32>(d.loops.size()));
  for (const HatchLoop& l : d.loops) {
    // The polyline bit is set from the way the loop is stored, because the reader chooses between
    // vertices and edges by this bit alone.
    f->writeInt32(static_cast<AcDb::DxfCode>(92), l.type | (l.poly ? kPolyline : 0));
    if (l.poly) {
      // In a polyline loop 72 says whether bulges follow; in an edge loop the same code starts an
      // edge and gives its type.
      f->writeInt16(static_cast<AcDb::DxfCode>(72), l.hasBulges ? 1 : 0);
      f->writeInt16(static_cast<AcDb::DxfCode>(73), 1);
      f->writeInt32(static_cast<AcDb::DxfCode>(93), l.verts.length());
      for (int i = 0; i < l.verts.length(); ++i) {
        f->writePoint2d(static_cast<AcDb::DxfCode>(10), l.verts[i]);
        if (l.hasBulges) f->writeDouble(static_cast<AcDb::DxfCode>(42), l.bulges[i]);
      }
    } else {
      f->writeInt32(static_cast<AcDb::DxfCode>(93), static_cast<Adesk::Int32>(l.edges.size()));
      for (const auto& c : l.edges) writeEdge(f, *c);
    }
    // Identifiers of erased or foreign objects are not written.
    AcDbObjectIdArray live;
    // The identifiers are gathered first because their count is written ahead of them and has to
    // match.
    for (AcDbObjectId id : l.assoc)
      if (!id.isNull() && !id.isErased() && id.database() == database()) live.append(id);
    f->writeInt32(static_cast<AcDb::DxfCode>(97), live.length());
    for (AcDbObjectId id : live) f->writeObjectId(static_cast<AcDb::DxfCode>(330), id);
  }
  f->writeInt16(static_cast<AcDb::DxfCode>(75), static_cast<Adesk::Int16>(d.style));
  f->writeInt16(static_cast<AcDb::DxfCode>(76), static_cast<Adesk::Int16>(d.patType));
  // A solid fill carries no angle, scale or definition lines, so after reading these have the
  // defaults of HatchData.
  if (!d.solid) {
    f->writeDouble(static_cast<AcDb::DxfCode>(52), d.angle * kDeg);
    f->writeDouble(static_cast<AcDb::DxfCode>(41), d.scale);
    f->writeInt16(static_cast<AcDb::DxfCode>(77), d.dbl ? 1 : 0);
    f->writeInt16(static_cast<AcDb::DxfCode>(78), static_cast<Adesk::Int16>(d.defs.size()));
    // The stored lines already include the pattern's angle and scale, so they go out as they are,
    // with just the angle changed to degrees.
    for (const vxhost::DefLine& l : d.defs) {
      f->writeDouble(static_cast<AcDb::DxfCode>(53), l.angle * kDeg);
      f->writeDouble(static_cast<AcDb::DxfCode>(43), l.baseX);
      f->writeDouble(static_cast<AcDb::DxfCode>(44), l.baseY);
      f->writeDouble(static_cast<AcDb::DxfCode>(45), l.offsetX);
      f->writeDouble(static_cast<AcDb::DxfCode>(46), l.offsetY);
      f->writeInt16(static_cast<AcDb::DxfCode>(79), static_cast<Adesk::Int16>(l.dashes.size()));
      for (double v : l.dashes) f->writeDouble(static_cast<AcDb::DxfCode>(49), v);
    }
  }
  if (d.hasPixelSize) f->writeDouble(static_cast<AcDb::DxfCode>(47), d.pixelSize);
  f->writeInt32(static_cast<AcDb::DxfCode>(98), static_cast<Adesk::Int32>(d.seeds.size()));
  for (const AcGePoint2d& p : d.seeds) f->writePoint2d(static_cast<AcDb::DxfCode>(10), p);
  // Items kept from the header and from the tail all go out here, after the seeds, in the order
  // they were read. The gradient flag (450) is among them, which is why objectType is not written
  // separately.
  for (const resbuf* rb = d.kept.head; rb; rb = rb->rbnext) f->writeItem(*rb);
  return f->filerStatus();
}

// Works in two steps: the subclass's items are first gathered into a vector, then parsed in order
// as header, loops and tail. Parsing fills a fresh HatchData that replaces d_ at the end, so a
// malformed loop leaves the hatch as it was.
Acad::ErrorStatus AcDbHatch::vxDxfInGeometry(AcDbDxfFiler* filer) {
  if (!filer->atSubclassData(L"AcDbHatch")) return filer->filerStatus();
  std::vector<Item> items;
  std::vector<std::wstring> texts;
  resbuf rb{};
  while (filer->readItem(&rb) == Acad::eOk) {
    // A 100 item starts the next subclass and is pushed back for whoever reads that part.
    if (rb.restype == 100) {
      filer->pushBackItem();
      break;
    }
    Item it;
    it.code = rb.restype;
    it.raw = rb;
    // The copy must not keep a link into the filer's chain.
    it.raw.rbnext = nullptr;
    switch (vxhost::rbKindOf(rb.restype)) {
      case vxhost::RbKind::kReal:
        it.x = rb.resval.rreal;
        break;
      case vxhost::RbKind::kPoint:
        it.x = rb.resval.rpoint[0];
        it.y = rb.resval.rpoint[1];
        it.z = rb.resval.rpoint[2];
        break;
      case vxhost::RbKind::kShort:
        it.i = rb.resval.rint;
        break;
      case vxhost::RbKind::kLong:
        it.i = rb.resval.rlong;
        break;
      case vxhost::RbKind::kInt64:
        it.i = rb.resval.mnInt64;
        break;
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle:
        it.s = rb.resval.rstring ? rb.resval.rstring : L"";
        break;
      case vxhost::RbKind::kName:
        it.id = AcDbObjectId().setFromOldId(rb.resval.rlname[0]);
        break;
      default:
        break;
    }
    items.push_back(std::move(it));
  }
  auto fresh = std::make_unique<HatchData>();
  HatchData& d = *fresh;
  Reader r(items);
  bool solidFlag = false;
  // The header up to the loops.
  while (!r.done() && !r.at(91)) {
    const Item& it = r.take();
    switch (it.code) {
      case 10:
        d.elevation = it.z;
        break;
      case 210: {
        AcGeVector3d n(it.x, it.y, it.z);
        // A zero normal cannot be normalised, so the default z axis stays.
        if (!n.isZeroLength()) d.normal = n.normal();
        break;
      }
      case 2:
        d.patName = it.s;
        break;
      case 70:
        solidFlag = it.i != 0;
        break;
      case 71:
        d.associative = it.i != 0;
        break;
      default:
        keep(d, it);
        break;
    }
  }
  // Without a 91 item the header loop has already used up the record, and the hatch has no loops.
  long long nLoops = r.integer(91);
  // The count comes from the file, so running out of items also ends the loop.
  for (long long li = 0; li < nLoops && !r.done(); ++li) {
    if (!r.at(92)) return Acad::eBadDxfSequence;
    HatchLoop l;
    l.type = static_cast<Adesk::Int32>(r.take().i);
    if (l.type & kPolyline) {
      l.poly = true;
      l.hasBulges = r.integer(72) != 0;
      r.want(73);
      long long n = r.integer(93);
      for (long long k = 0; k < n && r.at(10); ++k) {
        const Item& p = r.take();
        l.verts.append(AcGePoint2d(p.x, p.y));
        // A bulge is stored for each vertex, 0 when none is given, so that verts and bulges keep
        // the same length.
        l.bulges.append(r.at(42) ? r.take().x : 0.0);
      }
      if (!l.hasBulges)
        for (double& b : l.bulges) b = 0.0;
      // A last vertex repeating the first is the closing one.
      if (l.verts.length() > 2 && l.verts.first().isEqualTo(l.verts.last())) {
        // A square written with five vertices becomes four, since curves() joins the last vertex
        // to the first itself. The bulge is removed along with its vertex to keep the arrays
        // parallel.
        l.verts.removeLast();
        l.bulges.removeLast();
      }
    } else {
      long long n = r.integer(93);
      for (long long k = 0; k < n && r.at(72); ++k) {
        int type = static_cast<int>(r.take().i);
        AcGeCurve2d* c = readEdge(r, type);
        if (!c) return Acad::eBadDxfSequence;
        l.edgeTypes.push_back(vxhost::hatchEdgeType(*c));
        l.edges.emplace_back(c);
      }
    }
    // Null identifiers are skipped, and 330 items beyond the count are passed over so that the
    // next loop's 92 is at the cursor.
    long long nSrc = r.integer(97);
    for (long long k = 0; k < nSrc && r.at(330); ++k) {
      AcDbObjectId id = r.take().id;
      if (!id.isNull()) l.assoc.append(id);
    }
    while (r.at(330)) r.take();
    d.loops.push_back(std::move(l));
  }
  std::vector<vxhost::DefLine> defs;
  bool haveDefs = false;
  while (!r.done()) {
    const Item& it = r.take();
    switch (it.code) {
      case 75:
        d.style = (it.i >= 0 && it.i <= 2) ? static_cast<HatchStyle>(it.i) : kNormal;
        break;
      case 76:
        d.patType = (it.i >= 0 && it.i <= 2) ? static_cast<HatchPatternType>(it.i) : kPreDefined;
        break;
      case 52:
        d.angle = it.x / kDeg;
        break;
      case 41:
        // An unusable scale is ignored and the default of 1 stays.
        if (it.x > 0.0 && std::isfinite(it.x)) d.scale = it.x;
        break;
      case 77:
        d.dbl = it.i != 0;
        break;
      case 78: {
        // Remembers that the item was present, so a count of zero also counts as definition lines
        // given by the file.
        haveDefs = true;
        // A definition line has to start with its angle (53). Base and offset values that are
        // missing become 0, and the dashes stop at their count or at the first other code.
        for (long long k = 0; k < it.i && r.at(53); ++k) {
          vxhost::DefLine l;
          l.angle = r.take().x / kDeg;
          l.baseX = r.real(43);
          l.baseY = r.real(44);
          l.offsetX = r.real(45);
          l.offsetY = r.real(46);
          long long nd = r.integer(79);
          for (long long m = 0; m < nd && r.at(49); ++m) l.dashes.push_back(r.take().x);
          defs.push_back(l);
        }
        break;
      }
      case 47:
        d.hasPixelSize = true;
        d.pixelSize = it.x;
        break;
      case 98: {
        for (long long k = 0; k < it.i && r.at(10); ++k) {
          const Item& p = r.take();
          d.seeds.emplace_back(p.x, p.y);
        }
        break;
      }
      case 450:
        // Both interpreted and kept: objectType serves hatchObjectType(), and the kept item is
        // what gets written back.
        d.objectType = it.i != 0 ? 1 : 0;
        keep(d, it);
        break;
      default:
        keep(d, it);
        break;
    }
  }
  // The lines the file gives are the pattern as written; without them a
  // predefined or user-defined pattern is made from its name.
  d.solid = solidFlag;
  // A solid fill leaves the definition lines empty, whatever the record lists.
  if (haveDefs && !solidFlag) {
    d.defs = std::move(defs);
  } else if (!solidFlag) {
    vxhost::rebuildHatchDefs(d);
    // The record's own fill flag (70) decides, whatever the rebuild from the name leaves in this
    // field.
    d.solid = false;
  }
  if (solidFlag && d.patName.empty()) d.patName = L"SOLID";
  d_ = std::move(fresh);
  return filer->filerStatus();
}
