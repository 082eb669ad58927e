// Clipping against a closed boundary: the intercept family (keep what lies
// inside, as new entities) and the trim family (cut the inside off in
// place). See ArxPartSave.h for the contract and the mended cases.
#include "spatial/ArxPartSave.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "entity/ArxEntity.h"
#include "entity/ArxTransClass.h"
#include "geometry/ArxArc.h"
#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxLine.h"
#include "spatial/ArxSelectEntity.h"
#include "spatial/clip_boundary_internal.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxPartSave)

namespace {

using varnox::detail::ClipBoundary;

// The library's quarter turn (not the exact value).
constexpr double kQuarterTurn = 1.5707963;
// Below this absolute bulge a polyline segment is straight in clipping.
constexpr double kStraightBulge = 1e-7;
const ACHAR kProgressLabel[] = L"正在处理...";

double planDistance(const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// ---- Pieces ------------------------------------------------------------

AcDbObjectId wholeCopy(AcDbObjectId source) {
  AcDbObjectId id;
  ArxEntity::Arx_CopyEntity(source, id);
  return id;
}

AcDbObjectId straightPiece(AcDbObjectId source, const AcGePoint3d& a, const AcGePoint3d& b) {
  AcDbObjectId id = ArxLine::Arx_CreateLine(a, b);
  if (!id.isNull()) ArxEntity::Arx_SetPropertiesFrom(source, id);
  return id;
}

AcDbObjectId curvedPiece(AcDbObjectId source, const AcGePoint3d& a, const AcGePoint3d& b, double bulge) {
  AcGePoint3dArray pts;
  pts.append(a);
  pts.append(b);
  AcGeDoubleArray bulges;
  bulges.append(bulge);
  bulges.append(0.0);
  AcDbObjectId id = ArxPolyline::Arx_CreatePolyine(pts, bulges);
  if (!id.isNull()) ArxEntity::Arx_SetPropertiesFrom(source, id);
  return id;
}

void appendIfMade(AcDbObjectIdArray& ids, AcDbObjectId id) {
  if (!id.isNull()) ids.append(id);
}

// The perpendicular bisector M-T of the chord p0-p1 in plan (z = 0).
void bisector(const AcGePoint3d& p0, const AcGePoint3d& p1, AcGePoint3d& m, AcGePoint3d& t) {
  m = AcGePoint3d((p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0, 0.0);
  AcGeVector2d v(p1.x - m.x, p1.y - m.y);
  v.rotateBy(kQuarterTurn);
  t = AcGePoint3d(m.x + v.x, m.y + v.y, 0.0);
}

// The circle of a path segment from a to b with a non-zero bulge, in plan,
// and its sense (counter-clockwise for a positive bulge).
struct SegmentCircle {
  AcGePoint2d centre;
  bool ccw = true;
};

SegmentCircle circleOf(const AcGePoint3d& a, const AcGePoint3d& b, double bulge) {
  const double chord = planDistance(a, b);
  const double theta = 4.0 * std::atan(bulge);
  const double h = chord / 2.0 / std::tan(theta / 2.0);
  const AcGeVector2d u((b.x - a.x) / chord, (b.y - a.y) / chord);
  SegmentCircle c;
  c.centre = AcGePoint2d((a.x + b.x) / 2.0 - u.y * h, (a.y + b.y) / 2.0 + u.x * h);
  c.ccw = bulge > 0.0;
  return c;
}

// The angle swept from p to q about the circle in its sense, in [0, 2 pi).
double sweptAngle(const SegmentCircle& c, const AcGePoint3d& p, const AcGePoint3d& q) {
  double d = std::atan2(q.y - c.centre.y, q.x - c.centre.x) - std::atan2(p.y - c.centre.y, p.x - c.centre.x);
  if (!c.ccw) d = -d;
  while (d < 0.0) d += 2.0 * M_PI;
  while (d >= 2.0 * M_PI) d -= 2.0 * M_PI;
  return d;
}

// The bulge of the part from p to q of the segment's arc. It is the value
// of the chord-bisector rule of CalPLineBugle wherever that rule meets the
// part's own midpoint first; computed from the circle, it holds also for
// parts over a half turn and for curves that pass nearer the chord
// elsewhere.
double partBulge(const SegmentCircle& c, const AcGePoint3d& p, const AcGePoint3d& q) {
  if (p.isEqualTo(q)) return 0.0;
  const double b = std::tan(sweptAngle(c, p, q) / 4.0);
  return c.ccw ? b : -b;
}

// ---- Lines -------------------------------------------------------------

// What clipping one entity gave: every piece made, in order; the one the
// single-result operation reports; and whether a clipping rule applied
// (false when the entity could not be read or the plain steps leave it
// without a result, so that the driver copies it whole).
struct Clipped {
  AcDbObjectIdArray pieces;
  AcDbObjectId reported;
  bool handled = false;
};

Clipped clipLine(const ClipBoundary& boundary, AcDbObjectId line) {
  Clipped out;
  AcGePoint3d s, e;
  if (!ArxLine::Arx_GetLineSEPoint(line, s, e)) return out;
  AcGePoint3dArray x;
  boundary.crossings(line, x);
  auto piece = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    AcDbObjectId id = straightPiece(line, a, b);
    appendIfMade(out.pieces, id);
    out.reported = id;
  };
  const int n = x.length();
  if (n == 0) {
    out.reported = wholeCopy(line);
    appendIfMade(out.pieces, out.reported);
  } else if (n == 1) {
    if (boundary.inside(s))
      piece(s, x[0]);
    else
      piece(x[0], e);
  } else if (n == 2) {
    if (boundary.inside(s)) {
      // Two pieces; the one reported is the second, which starts at E.
      if (s.distanceTo(x[1]) > s.distanceTo(x[0])) {
        piece(s, x[0]);
        piece(e, x[1]);
      } else {
        piece(s, x[1]);
        piece(e, x[0]);
      }
    } else {
      piece(x[0], x[1]);
    }
  } else {
    // Three or more crossings: every stretch between neighbouring
    // crossings, sorted from the start, whose midpoint lies inside.
    std::vector<AcGePoint3d> stops;
    stops.push_back(s);
    for (int i = 0; i < n; ++i) stops.push_back(x[i]);
    std::stable_sort(stops.begin() + 1, stops.end(), [&](const AcGePoint3d& a, const AcGePoint3d& b) {
      return s.distanceTo(a) < s.distanceTo(b);
    });
    stops.push_back(e);
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
      const AcGePoint3d& a = stops[k];
      const AcGePoint3d& b = stops[k + 1];
      if (a.isEqualTo(b)) continue;
      if (boundary.inside(a + (b - a) * 0.5)) piece(a, b);
    }
  }
  out.handled = !out.pieces.isEmpty() || n >= 3;
  return out;
}

// ---- Arcs and circles ------------------------------------------------------

Clipped clipArc(const ClipBoundary& boundary, AcDbObjectId arc) {
  Clipped out;
  AcGePoint3dArray x;
  boundary.crossings(arc, x);
  out.handled = true;
  if (x.isEmpty()) {
    out.reported = wholeCopy(arc);
    appendIfMade(out.pieces, out.reported);
    return out;
  }
  AcGePoint3dArray path;
  AcGeDoubleArray pathBulges;
  ArxArc::Arx_TransArcToPolyline(arc, path, pathBulges);
  if (path.length() != 2 || pathBulges.isEmpty()) return out;
  const AcGePoint3d s = path[0], e = path[1];
  const double b0 = pathBulges[0];
  // In order along the arc from its start. Up to a half turn this is the
  // order of straight distance from the start; beyond, distance would pair
  // crossings from opposite ends of the arc.
  const SegmentCircle circle = circleOf(s, e, b0);
  const int n = x.length();
  std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& p, const AcGePoint3d& q) {
    return sweptAngle(circle, s, p) < sweptAngle(circle, s, q);
  });
  auto piece = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    AcDbObjectId id = curvedPiece(arc, a, b, partBulge(circle, a, b));
    appendIfMade(out.pieces, id);
    out.reported = id;
  };
  int first = 0;
  if (boundary.inside(s)) {
    piece(s, x[0]);
    first = 1;
  }
  for (int i = first; i < n - 1; i += 2) piece(x[i], x[i + 1]);
  if (boundary.inside(e)) piece(x[n - 1], e);
  return out;
}

// Centre and radius of a circle lying in a plane parallel to the XY
// plane; false for anything else.
bool planCircle(AcDbObjectId circle, AcGePoint3d& centre, double& radius) {
  AcDbCircle* c = nullptr;
  if (acdbOpenObject(c, circle, AcDb::kForRead) != Acad::eOk) return false;
  centre = c->center();
  radius = c->radius();
  bool flat = c->normal().isParallelTo(AcGeVector3d::kZAxis);
  c->close();
  return flat && radius > 0.0;
}

Clipped clipCircle(const ClipBoundary& boundary, AcDbObjectId circle) {
  Clipped out;
  AcGePoint3dArray x;
  boundary.crossings(circle, x);
  const int n = x.length();
  if (n == 0) {
    out.reported = wholeCopy(circle);
    appendIfMade(out.pieces, out.reported);
    out.handled = !out.pieces.isEmpty();
    return out;
  }
  if (n == 2) {
    double beta = 0.0;
    ArxPartSave::CalCircelBugle(x[0], x[1], circle, boundary.id(), beta);
    out.reported = curvedPiece(circle, x[0], x[1], beta);
    appendIfMade(out.pieces, out.reported);
    out.handled = !out.pieces.isEmpty();
    return out;
  }
  AcGePoint3d c;
  double r = 0.0;
  if (!planCircle(circle, c, r)) return out;
  auto onCircle = [&](double angle) {
    return AcGePoint3d(c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z);
  };
  out.handled = true;
  if (n == 1) {
    // Only touched: the point opposite the touch tells the side.
    double away = std::atan2(x[0].y - c.y, x[0].x - c.x) + M_PI;
    if (boundary.inside(onCircle(away))) {
      out.reported = wholeCopy(circle);
      appendIfMade(out.pieces, out.reported);
    }
    return out;
  }
  // Crossings by angle; each arc between neighbours counter-clockwise,
  // kept when its midpoint lies inside.
  std::vector<std::pair<double, AcGePoint3d>> around;
  for (int i = 0; i < n; ++i) {
    double a = std::atan2(x[i].y - c.y, x[i].x - c.x);
    if (a < 0.0) a += 2.0 * M_PI;
    around.emplace_back(a, x[i]);
  }
  std::stable_sort(around.begin(), around.end(),
                   [](const std::pair<double, AcGePoint3d>& p, const std::pair<double, AcGePoint3d>& q) {
                     return p.first < q.first;
                   });
  for (size_t k = 0; k < around.size(); ++k) {
    const auto& from = around[k];
    const auto& to = around[(k + 1) % around.size()];
    double sweep = to.first - from.first;
    if (k + 1 == around.size()) sweep += 2.0 * M_PI;
    if (sweep <= 0.0 || from.second.isEqualTo(to.second)) continue;
    if (!boundary.inside(onCircle(from.first + sweep / 2.0))) continue;
    out.reported = curvedPiece(circle, from.second, to.second, std::tan(sweep / 4.0));
    appendIfMade(out.pieces, out.reported);
  }
  return out;
}

// ---- Polylines -------------------------------------------------------------

// The crossings of one path segment with the boundary, in order from its
// start: those of the chord for a straight segment, those of the arc
// itself for a bulged one.
void segmentCrossings(const ClipBoundary& boundary, const AcGePoint3d& a, const AcGePoint3d& b, double bulge,
                      AcGePoint3dArray& x) {
  if (std::fabs(bulge) < kStraightBulge)
    boundary.chordCrossings(a, b, x);
  else
    boundary.arcCrossings(a, b, bulge, x);
  if (x.length() < 2) return;
  if (std::fabs(bulge) < kStraightBulge) {
    std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& p, const AcGePoint3d& q) {
      return a.distanceTo(p) < a.distanceTo(q);
    });
    return;
  }
  // Along the arc: by the angle swept from a.
  const SegmentCircle c = circleOf(a, b, bulge);
  std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& p, const AcGePoint3d& q) {
    return sweptAngle(c, a, p) < sweptAngle(c, a, q);
  });
}

class PolylineWalk {
 public:
  PolylineWalk(const ClipBoundary& boundary, AcDbObjectId pline, AcDbObjectIdArray& out)
      : boundary_(boundary), pline_(pline), out_(out) {
    ArxPolyline::Arx_GetAllPLWidth(pline, starts_, ends_);
  }

  void start(const AcGePoint3d& p0) {
    inside_ = boundary_.inside(p0);
    if (inside_) v_.append(p0);
  }

  void segment(const AcGePoint3d& a, const AcGePoint3d& b, double bulge) {
    if (std::fabs(bulge) >= kStraightBulge) circle_ = circleOf(a, b, bulge);
    const bool endInside = boundary_.inside(b);
    AcGePoint3dArray x;
    segmentCrossings(boundary_, a, b, bulge, x);
    const int n = x.length();
    const bool sideChanges = inside_ != endInside;
    // The counts the plain walk is made for: none along an inside
    // stretch, one where the side changes, two through the boundary.
    const int expected = sideChanges ? 1 : (inside_ ? 0 : 2);
    if (n > expected && (n % 2 == 1) == sideChanges) {
      changeSideAtEach(a, b, bulge, x, endInside);
      return;
    }
    if (endInside && inside_) {
      v_.append(b);
      b_.append(bulge);
    } else if (endInside) {
      clear();
      if (n > 0) {
        v_.append(x[0]);
        v_.append(b);
        b_.append(part(x[0], b, bulge));
      }
      inside_ = true;
    } else if (inside_) {
      if (n > 0) {
        v_.append(x[0]);
        b_.append(part(a, x[0], bulge));
        b_.append(0.0);
        emit();
      }
      clear();
      inside_ = false;
    } else {
      clear();
      if (n == 2) {
        // From the crossing met first along the segment: for a straight
        // one the crossing nearer its start; for an arc over a half turn
        // the nearer one may come second.
        const AcGePoint3d& p = x[0];
        const AcGePoint3d& q = x[1];
        v_.append(p);
        v_.append(q);
        b_.append(part(p, q, bulge));
        b_.append(0.0);
        emit();
        clear();
      }
    }
  }

  void finish() {
    if (v_.length() > 1) {
      b_.append(0.0);
      emit();
    }
    clear();
  }

 private:
  // The bulge of the part from p to q of the current segment.
  double part(const AcGePoint3d& p, const AcGePoint3d& q, double bulge) const {
    if (std::fabs(bulge) < kStraightBulge) return bulge;
    return partBulge(circle_, p, q);
  }

  // More crossings than the plain walk expects: leave or enter at each, in
  // order along the segment.
  void changeSideAtEach(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, const AcGePoint3dArray& x,
                        bool endInside) {
    AcGePoint3d from = a;
    for (const AcGePoint3d& p : x) {
      if (inside_) {
        if (!v_.isEmpty()) {
          v_.append(p);
          b_.append(part(from, p, bulge));
          b_.append(0.0);
          if (v_.length() > 1) emit();
        }
        clear();
        inside_ = false;
      } else {
        clear();
        v_.append(p);
        inside_ = true;
      }
      from = p;
    }
    if (inside_ && endInside) {
      v_.append(b);
      b_.append(part(from, b, bulge));
    }
  }

  void emit() {
    AcDbObjectId id = ArxPolyline::Arx_CreatePolyine(v_, b_);
    if (id.isNull()) return;
    out_.append(id);
    ArxEntity::Arx_SetPropertiesFrom(pline_, id);
    ArxPolyline::Arx_ChangeAllPLWidth(id, starts_, ends_);
  }

  void clear() {
    v_.setLogicalLength(0);
    b_.setLogicalLength(0);
  }

  const ClipBoundary& boundary_;
  AcDbObjectId pline_;
  AcDbObjectIdArray& out_;
  AcGeDoubleArray starts_, ends_;
  AcGePoint3dArray v_;
  AcGeDoubleArray b_;
  SegmentCircle circle_;
  bool inside_ = false;
};

bool isClosedPolyline(AcDbObjectId id) {
  AcDbCurve* curve = nullptr;
  if (acdbOpenObject(curve, id, AcDb::kForRead) != Acad::eOk) return false;
  bool closed =
      (curve->isKindOf(AcDbPolyline::desc()) || curve->isKindOf(AcDb2dPolyline::desc())) && curve->isClosed();
  curve->close();
  return closed;
}

void clipPolyline(const ClipBoundary& boundary, AcDbObjectId pline, AcDbObjectIdArray& out) {
  out.setLogicalLength(0);
  AcGePoint3dArray x;
  boundary.crossings(pline, x);
  if (x.isEmpty()) {
    appendIfMade(out, wholeCopy(pline));
    return;
  }
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  ArxPolyline::Arx_TakeAllPLinePtArr(pline, pts, bulges);
  if (pts.isEmpty()) return;
  while (bulges.length() < pts.length()) bulges.append(0.0);
  // Only a closed polyline walks its closing segment, with its last bulge.
  if (isClosedPolyline(pline) && !(pts.last() == pts.first())) {
    AcGePoint3d first = pts.first();
    pts.append(first);
    bulges.append(0.0);
  }
  PolylineWalk walk(boundary, pline, out);
  walk.start(pts[0]);
  for (int i = 1; i < pts.length(); ++i) walk.segment(pts[i - 1], pts[i], bulges[i - 1]);
  walk.finish();
}

// ---- Block references ------------------------------------------------------

// Whether both corners of the entity's extents lie inside.
bool extentsInside(const ClipBoundary& boundary, AcDbObjectId id, bool& opened) {
  opened = false;
  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) return false;
  opened = true;
  AcDbExtents ext;
  bool read = ent->getGeomExtents(ext) == Acad::eOk;
  ent->close();
  return read && boundary.inside(ext.maxPoint()) && boundary.inside(ext.minPoint());
}

enum class Kind { kLine, kMline, kPolyline, kArc, kCircle, kBlockRef, kOther, kUnreadable };

// The entity's kind, tested in the order of the type tests of the driver.
Kind kindOf(AcDbObjectId id) {
  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) return Kind::kUnreadable;
  Kind kind = Kind::kOther;
  if (ent->isKindOf(AcDbLine::desc()))
    kind = Kind::kLine;
  else if (ent->isKindOf(AcDbMline::desc()))
    kind = Kind::kMline;
  else if (ent->isKindOf(AcDbPolyline::desc()) || ent->isKindOf(AcDb2dPolyline::desc()) ||
           ent->isKindOf(AcDb3dPolyline::desc()))
    kind = Kind::kPolyline;
  else if (ent->isKindOf(AcDbArc::desc()))
    kind = Kind::kArc;
  else if (ent->isKindOf(AcDbCircle::desc()))
    kind = Kind::kCircle;
  else if (ent->isKindOf(AcDbBlockReference::desc()))
    kind = Kind::kBlockRef;
  ent->close();
  return kind;
}

void clipBlockRef(const ClipBoundary& boundary, AcDbObjectId blockRef, AcDbObjectIdArray& out) {
  out.setLogicalLength(0);
  AcDbObjectId copyId = wholeCopy(blockRef);
  bool opened = false;
  if (extentsInside(boundary, copyId, opened)) {
    out.append(copyId);
    return;
  }
  CString layer;
  ArxEntity::Arx_GetEntLayer(blockRef, layer);
  AcDbEntity* copy = nullptr;
  if (acdbOpenAcDbEntity(copy, copyId, AcDb::kForWrite) != Acad::eOk) return;
  AcDbVoidPtrArray parts;
  copy->explode(parts);
  copy->erase(true);
  copy->close();
  AcDbObjectIdArray exploded;
  for (int i = 0; i < parts.length(); ++i) {
    auto* part = static_cast<AcDbEntity*>(parts[i]);
    AcDbObjectId id;
    ArxEntity::Arx_addToModelSpace(part, id);
    // A part the drawing refused is in no database: its close deletes it.
    part->close();
    if (id.isNull()) continue;
    ArxEntity::Arx_ChangeEntLayer(id, layer);
    exploded.append(id);
  }
  for (AcDbObjectId e : exploded) {
    AcGePoint3dArray x;
    boundary.crossings(e, x);
    if (x.isEmpty()) {
      bool read = false;
      if (extentsInside(boundary, e, read))
        out.append(e);
      else if (read)
        ArxEntity::Arx_EraseEntity(e);
      continue;
    }
    // A part that no rule clipped stays as exploded; one that was clipped
    // gives way to its pieces.
    auto replaceOrKeep = [&](const Clipped& c) {
      if (!c.handled) {
        out.append(e);
      } else {
        out.append(c.pieces);
        ArxEntity::Arx_EraseEntity(e);
      }
    };
    switch (kindOf(e)) {
      case Kind::kLine:
        replaceOrKeep(clipLine(boundary, e));
        break;
      case Kind::kCircle:
        replaceOrKeep(clipCircle(boundary, e));
        break;
      case Kind::kPolyline: {
        AcDbObjectIdArray list;
        clipPolyline(boundary, e, list);
        out.append(list);
        ArxEntity::Arx_EraseEntity(e);
        break;
      }
      case Kind::kArc: {
        Clipped c = clipArc(boundary, e);
        out.append(c.pieces);
        ArxEntity::Arx_EraseEntity(e);
        break;
      }
      default:
        out.append(e);
        break;
    }
  }
}

}  // namespace

// ---- Lines, arcs, circles and images ---------------------------------------

void ArxPartSave::InterceptLine(AcDbObjectId line, AcDbObjectId boundary, AcDbObjectId& newId) {
  newId.setNull();
  ClipBoundary b(boundary);
  newId = clipLine(b, line).reported;
}

void ArxPartSave::InterceptArc(AcDbObjectId arc, AcDbObjectId boundary, AcDbObjectIdArray& newIds) {
  newIds.setLogicalLength(0);
  ClipBoundary b(boundary);
  newIds = clipArc(b, arc).pieces;
}

void ArxPartSave::InterceptCircle(AcDbObjectId circle, AcDbObjectId boundary, AcDbObjectId& newId) {
  newId.setNull();
  ClipBoundary b(boundary);
  newId = clipCircle(b, circle).reported;
}

void ArxPartSave::InterceptRasterImage(AcDbObjectId image, AcDbObjectId boundary, AcDbObjectId& newId) {
  newId.setNull();
  AcGePoint3dArray x;
  ArxEntity::Arx_GetintersectPtOfent(image, boundary, x, 0);
  if (x.isEmpty()) newId = wholeCopy(image);
}

void ArxPartSave::CalPLineBugle(AcGePoint3d p0, AcGePoint3d p1, AcDbObjectId curve, double sourceBulge,
                                double& bulge) {
  bulge = 0.0;
  AcGePoint3d m, t;
  bisector(p0, p1, m, t);
  AcGePoint3dArray found;
  ArxLine::Arx_GetInterOfLineThis(m, t, curve, found, 1);
  if (found.isEmpty()) return;
  AcGePoint3d q = found[0];
  for (int i = 1; i < found.length(); ++i)
    if (found[i].distanceTo(m) < q.distanceTo(m)) q = found[i];
  const double half = p0.distanceTo(m);
  if (half <= 0.0) return;
  const double magnitude = q.distanceTo(m) / half;
  bulge = sourceBulge > 0.0 ? magnitude : -magnitude;
}

void ArxPartSave::CalCircelBugle(AcGePoint3d p0, AcGePoint3d p1, AcDbObjectId circle, AcDbObjectId boundary,
                                 double& bulge) {
  bulge = 0.0;
  AcDbCircle* c = nullptr;
  if (acdbOpenObject(c, circle, AcDb::kForRead) != Acad::eOk) return;
  c->close();
  AcGePoint3d m, t;
  bisector(p0, p1, m, t);
  AcGePoint3dArray q;
  ArxLine::Arx_GetInterOfLineThis(m, t, circle, q, 1);
  if (q.length() != 2) return;
  const double half = p0.distanceTo(m);
  if (half <= 0.0) return;
  const AcGePoint3d& mid = ArxJudgeClass::Arx_JudgePointInRegion(q[0], boundary) ? q[0] : q[1];
  bulge = mid.distanceTo(m) / half;
  // The sign: the trial arc must pass through the inside of the two
  // midpoints.
  AcGePoint3dArray pts;
  pts.append(p0);
  pts.append(p1);
  AcGeDoubleArray bulges;
  bulges.append(bulge);
  bulges.append(0.0);
  AcDbObjectId trial = ArxPolyline::Arx_CreatePolyine(pts, bulges);
  AcGePoint3dArray on;
  ArxLine::Arx_GetInterOfLineThis(m, t, trial, on, 1);
  if (on.length() == 1 && !ArxJudgeClass::Arx_JudgePointInRegion(on[0], boundary)) bulge = -bulge;
  ArxEntity::Arx_EraseEntity(trial);
}

// ---- Trimming --------------------------------------------------------------

void ArxPartSave::TrimEntityLine(AcDbObjectId boundary, AcDbObjectId line) {
  AcGePoint3d s, e;
  if (!ArxLine::Arx_GetLineSEPoint(line, s, e)) return;
  const bool sIn = ArxJudgeClass::Arx_JudgePointInRegion(s, boundary) == 1;
  const bool eIn = ArxJudgeClass::Arx_JudgePointInRegion(e, boundary) == 1;
  if (sIn && eIn) {
    ArxEntity::Arx_EraseEntity(line);
    return;
  }
  if (sIn == eIn) return;
  AcGePoint3dArray x;
  ArxEntity::Arx_GetintersectPtOfent(line, boundary, x, 0);
  if (x.isEmpty()) return;
  AcDbLine* l = nullptr;
  if (acdbOpenObject(l, line, AcDb::kForWrite) != Acad::eOk) return;
  if (sIn)
    l->setStartPoint(x[0]);
  else
    l->setEndPoint(x[0]);
  l->close();
}

void ArxPartSave::TrimEntityArc(AcDbObjectId boundary, AcDbObjectId arc) {
  AcDbArc* a = nullptr;
  if (acdbOpenObject(a, arc, AcDb::kForRead) != Acad::eOk) return;
  const AcGePoint3d c = a->center();
  const double startAngle = a->startAngle(), endAngle = a->endAngle();
  AcGePoint3d s, e;
  a->getStartPoint(s);
  a->getEndPoint(e);
  a->close();
  AcGePoint3dArray x;
  ArxEntity::Arx_GetintersectPtOfent(boundary, arc, x, 0);
  const bool sIn = ArxJudgeClass::Arx_JudgePointInRegion(s, boundary) == 1;
  if (x.isEmpty()) {
    if (sIn) ArxEntity::Arx_EraseEntity(arc);
    return;
  }
  auto angle = [](const AcGePoint3d& from, const AcGePoint3d& to) {
    ads_point p = {from.x, from.y, from.z}, q = {to.x, to.y, to.z};
    return acutAngle(p, q);
  };
  const bool eIn = !sIn && ArxJudgeClass::Arx_JudgePointInRegion(e, boundary) == 1;
  if (!sIn && !eIn) return;
  if (acdbOpenObject(a, arc, AcDb::kForWrite) != Acad::eOk) return;
  if (sIn)
    a->setStartAngle(startAngle + angle(c, x[0]) - angle(c, s));
  else
    a->setEndAngle(endAngle + angle(c, x[0]) - angle(c, e));
  a->close();
}

void ArxPartSave::Arx_TrimEntity(AcDbObjectId boundary, AcDbObjectIdArray ents) {
  acedSetStatusBarProgressMeter(kProgressLabel, 0, ents.length());
  for (int i = 0; i < ents.length(); ++i) {
    acedSetStatusBarProgressMeterPos(i);
    if (ArxJudgeClass::Arx_JudgeIsAcDbLine(ents[i]))
      TrimEntityLine(boundary, ents[i]);
    else if (ArxJudgeClass::Arx_JudgeIsAcDbArc(ents[i]))
      TrimEntityArc(boundary, ents[i]);
  }
  acedRestoreStatusBar();
}

// ---- Polylines, block references and the whole area ------------------------

void ArxPartSave::InterceptPLine(AcDbObjectId pline, AcDbObjectId boundary, AcDbObjectIdArray& newIds) {
  ClipBoundary b(boundary);
  clipPolyline(b, pline, newIds);
}

void ArxPartSave::InterceptBlockRef(AcDbObjectId blockRef, AcDbObjectId boundary, AcDbObjectIdArray& newIds) {
  ClipBoundary b(boundary);
  clipBlockRef(b, blockRef, newIds);
}

void ArxPartSave::InterceptMline(AcDbObjectId, AcDbObjectId, AcDbObjectId&) {}

void ArxPartSave::Arx_InterceptPark(AcDbObjectId boundary, AcDbObjectIdArray& result) {
  AcGePoint3dArray vertices;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, vertices);
  result.setLogicalLength(0);
  if (vertices.isEmpty()) return;
  AcGePoint3dArray polygon;
  polygon.setPhysicalLength(vertices.length());
  for (const AcGePoint3d& v : vertices) polygon.append(ArxTransClass::Arx_WcsToUcsPoint(v));
  AcDbObjectIdArray selected;
  ArxSelectEntity::Arx_SelectEntOfPointArr(polygon, selected);

  // One preparation of the boundary answers every question of this call.
  ClipBoundary b(boundary, vertices);
  acedSetStatusBarProgressMeter(kProgressLabel, 0, selected.length());
  AcDbObjectIdArray list;
  for (int i = 0; i < selected.length(); ++i) {
    acedSetStatusBarProgressMeterPos(i);
    const AcDbObjectId e = selected[i];
    switch (kindOf(e)) {
      case Kind::kLine: {
        Clipped c = clipLine(b, e);
        if (c.handled)
          result.append(c.pieces);
        else
          appendIfMade(result, wholeCopy(e));
        break;
      }
      case Kind::kPolyline:
        if (e == boundary || ArxJudgeClass::JudgeIsPLSame(boundary, e)) break;
        clipPolyline(b, e, list);
        result.append(list);
        break;
      case Kind::kArc:
        result.append(clipArc(b, e).pieces);
        break;
      case Kind::kCircle: {
        Clipped c = clipCircle(b, e);
        if (c.handled)
          result.append(c.pieces);
        else
          appendIfMade(result, wholeCopy(e));
        break;
      }
      case Kind::kBlockRef:
        clipBlockRef(b, e, list);
        result.append(list);
        break;
      default:
        appendIfMade(result, wholeCopy(e));
        break;
    }
  }
  acedRestoreStatusBar();
}
