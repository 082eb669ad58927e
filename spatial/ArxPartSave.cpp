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
#include "frame/scoped_open_internal.h"
#include "geometry/ArxArc.h"
#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxLine.h"
#include "spatial/ArxSelectEntity.h"
#include "spatial/clip_boundary_internal.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxPartSave)

namespace {

using varnox::detail::ClipBoundary;
using varnox::detail::ScopedOpen;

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

// ---- Stretches between crossings -------------------------------------------

// Below this distance two points along a piece are one point: a billionth
// of a thousandth of the coordinates' size, and never less than the host's
// point tolerance, so that far from the origin rounding alone makes no
// stretch.
double pointTol(const AcGePoint3d& a, const AcGePoint3d& b) {
  const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  return std::max(1e-10, 1e-12 * size);
}

// The stops of a curve from a to b: a, the crossings in the order given
// (already sorted along the curve), b; a crossing at one of the ends or at
// the stop before it is the same stop, so no stretch between two stops has
// zero length. a and b themselves stand for the crossings at them.
std::vector<AcGePoint3d> stopsAlong(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3dArray& x) {
  const double tol = pointTol(a, b);
  // Upright in plan: one stretch, whatever its crossings.
  if (planDistance(a, b) <= tol)
    return a.isEqualTo(b) ? std::vector<AcGePoint3d>{a} : std::vector<AcGePoint3d>{a, b};
  std::vector<AcGePoint3d> stops{a};
  for (const AcGePoint3d& p : x)
    if (planDistance(p, stops.back()) > tol && planDistance(p, b) > tol) stops.push_back(p);
  stops.push_back(b);
  return stops;
}

// The runs of stretches between neighbouring stops whose own midpoint lies
// inside (or on) the boundary, as pairs of stop indexes: a crossing where
// the curve only touches the boundary, or runs along it, lies within a run.
template <class Mid>
std::vector<std::pair<size_t, size_t>> insideRuns(const ClipBoundary& boundary,
                                                  const std::vector<AcGePoint3d>& stops, Mid mid) {
  std::vector<std::pair<size_t, size_t>> runs;
  bool open = false;
  for (size_t k = 0; k + 1 < stops.size(); ++k) {
    if (boundary.inside(mid(stops[k], stops[k + 1]))) {
      if (open)
        runs.back().second = k + 1;
      else
        runs.emplace_back(k, k + 1);
      open = true;
    } else {
      open = false;
    }
  }
  return runs;
}

AcGePoint3d chordMid(const AcGePoint3d& p, const AcGePoint3d& q) { return p + (q - p) * 0.5; }

// The midpoint of the part from p to q of the segment's arc, at p's height.
AcGePoint3d arcMid(const SegmentCircle& c, const AcGePoint3d& p, const AcGePoint3d& q) {
  const double half = sweptAngle(c, p, q) / 2.0;
  const double from = std::atan2(p.y - c.centre.y, p.x - c.centre.x);
  const double at = c.ccw ? from + half : from - half;
  const double r = std::hypot(p.x - c.centre.x, p.y - c.centre.y);
  return AcGePoint3d(c.centre.x + r * std::cos(at), c.centre.y + r * std::sin(at), p.z);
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
    out.handled = !out.pieces.isEmpty();
    return out;
  }
  // The stretches between the crossings (sorted from the start) whose
  // midpoint lies inside, neighbours joined. For a line crossing once, or
  // passing through, these are the pieces the crossings give.
  std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    return s.distanceTo(a) < s.distanceTo(b);
  });
  const std::vector<AcGePoint3d> stops = stopsAlong(s, e, x);
  const auto runs = insideRuns(boundary, stops, chordMid);
  out.handled = true;
  if (n == 2 && runs.size() == 2 && runs[0].first == 0 && runs[1].second == stops.size() - 1) {
    // Leaving and coming back: the second piece starts at the line's end.
    piece(s, stops[runs[0].second]);
    piece(e, stops[runs[1].first]);
    return out;
  }
  for (const auto& r : runs) piece(stops[r.first], stops[r.second]);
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
  if (s.isEqualTo(e) || b0 == 0.0) return out;
  // In order along the arc from its start. Up to a half turn this is the
  // order of straight distance from the start; beyond, distance would pair
  // crossings from opposite ends of the arc.
  const SegmentCircle circle = circleOf(s, e, b0);
  std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& p, const AcGePoint3d& q) {
    return sweptAngle(circle, s, p) < sweptAngle(circle, s, q);
  });
  const std::vector<AcGePoint3d> stops = stopsAlong(s, e, x);
  const auto runs = insideRuns(
      boundary, stops, [&](const AcGePoint3d& p, const AcGePoint3d& q) { return arcMid(circle, p, q); });
  for (const auto& r : runs) {
    const AcGePoint3d& a = stops[r.first];
    const AcGePoint3d& b = stops[r.second];
    AcDbObjectId id = curvedPiece(arc, a, b, partBulge(circle, a, b));
    appendIfMade(out.pieces, id);
    out.reported = id;
  }
  return out;
}

// Centre and radius of a circle lying in a plane parallel to the XY
// plane; false for anything else.
bool planCircle(AcDbObjectId circle, AcGePoint3d& centre, double& radius) {
  ScopedOpen<AcDbCircle> c(circle, AcDb::kForRead);
  if (!c) return false;
  centre = c->center();
  radius = c->radius();
  return c->normal().isParallelTo(AcGeVector3d::kZAxis) && radius > 0.0;
}

// The bulge from p0 to p1 of the arc of a circle whose midpoint is mid:
// positive when mid lies to the right of p0 -> p1 (a counter-clockwise
// arc), the sagitta over half the chord.
double bulgeThrough(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& mid) {
  const AcGePoint3d m((p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0, 0.0);
  const double half = planDistance(p0, m);
  if (half <= 0.0) return 0.0;
  const double magnitude = std::hypot(mid.x - m.x, mid.y - m.y) / half;
  const double side = (p1.x - p0.x) * (mid.y - p0.y) - (p1.y - p0.y) * (mid.x - p0.x);
  return side < 0.0 ? magnitude : -magnitude;
}

Clipped clipCircle(const ClipBoundary& boundary, AcDbObjectId circle) {
  Clipped out;
  AcGePoint3dArray x;
  boundary.crossings(circle, x);
  const int n = x.length();
  auto copyWhole = [&] {
    out.reported = wholeCopy(circle);
    appendIfMade(out.pieces, out.reported);
  };
  if (n == 0) {
    copyWhole();
    out.handled = !out.pieces.isEmpty();
    return out;
  }
  AcGePoint3d c;
  double r = 0.0;
  if (!planCircle(circle, c, r)) {
    if (n != 2) return out;
    // A circle out of plan: the steps' bisector rule.
    double beta = 0.0;
    ArxPartSave::CalCircelBugle(x[0], x[1], circle, boundary.id(), beta);
    out.reported = curvedPiece(circle, x[0], x[1], beta);
    appendIfMade(out.pieces, out.reported);
    out.handled = !out.pieces.isEmpty();
    return out;
  }
  auto onCircle = [&](double angle) {
    return AcGePoint3d(c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z);
  };
  out.handled = true;
  // Crossings by angle; the arcs between neighbours counter-clockwise,
  // inside when their own midpoint is, neighbours joined across a crossing
  // where the circle only touches the boundary.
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
  const double tol = pointTol(c, c) / r;
  std::vector<std::pair<double, AcGePoint3d>> stops;
  for (const auto& a : around)
    if (stops.empty() || a.first - stops.back().first > tol) stops.push_back(a);
  if (stops.size() > 1 && stops.front().first + 2.0 * M_PI - stops.back().first <= tol) stops.pop_back();
  const size_t m = stops.size();
  std::vector<char> in(m);
  std::vector<double> sweeps(m);
  for (size_t k = 0; k < m; ++k) {
    double sweep = (k + 1 < m ? stops[k + 1].first : stops[0].first + 2.0 * M_PI) - stops[k].first;
    sweeps[k] = sweep;
    in[k] = boundary.inside(onCircle(stops[k].first + sweep / 2.0));
  }
  size_t firstOut = m;
  for (size_t k = 0; k < m; ++k)
    if (!in[k]) {
      firstOut = k;
      break;
    }
  if (firstOut == m) {
    // Inside all round: touched only.
    copyWhole();
    return out;
  }
  if (n == 2 && m == 2) {
    // The steps' piece from the first crossing to the second, through the
    // arc whose midpoint lies inside, if one does.
    const size_t k = in[0] ? 0 : (in[1] ? 1 : m);
    if (k == m) return out;
    const AcGePoint3d mid = onCircle(stops[k].first + sweeps[k] / 2.0);
    out.reported = curvedPiece(circle, x[0], x[1], bulgeThrough(x[0], x[1], mid));
    appendIfMade(out.pieces, out.reported);
    return out;
  }
  // Once round from an outside arc, joining inside neighbours.
  size_t runStart = 0;
  double sweep = 0.0;
  bool open = false;
  for (size_t step = 1; step <= m; ++step) {
    const size_t k = (firstOut + step) % m;
    if (in[k]) {
      if (!open) runStart = k, sweep = 0.0, open = true;
      sweep += sweeps[k];
    } else if (open) {
      out.reported = curvedPiece(circle, stops[runStart].second, stops[k].second, std::tan(sweep / 4.0));
      appendIfMade(out.pieces, out.reported);
      open = false;
    }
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
      return planDistance(a, p) < planDistance(a, q);
    });
    return;
  }
  // Along the arc: by the angle swept from a.
  const SegmentCircle c = circleOf(a, b, bulge);
  std::stable_sort(x.begin(), x.end(), [&](const AcGePoint3d& p, const AcGePoint3d& q) {
    return sweptAngle(c, a, p) < sweptAngle(c, a, q);
  });
}

// The walk along a polyline's segments: a piece runs as long as the
// stretches between crossings lie inside (by their own midpoint), and ends
// where one lies outside. A segment without crossings lies on the side of
// its ends. Pieces of lightweight and 2D polylines are lightweight
// polylines with the source's widths by index; pieces of a 3D polyline are
// 3D polylines, cut in plan with their heights taken along each segment.
class PolylineWalk {
 public:
  PolylineWalk(const ClipBoundary& boundary, AcDbObjectId pline, AcDbObjectIdArray& out, bool threeD)
      : boundary_(boundary), pline_(pline), out_(out), threeD_(threeD) {
    if (!threeD_) ArxPolyline::Arx_GetAllPLWidth(pline, starts_, ends_);
  }

  void start(const AcGePoint3d& p0) { startInside_ = boundary_.inside(p0); }

  void segment(const AcGePoint3d& a, const AcGePoint3d& b, double bulge) {
    const bool straight = std::fabs(bulge) < kStraightBulge;
    if (!straight) circle_ = circleOf(a, b, bulge);
    const bool endInside = boundary_.inside(b);
    AcGePoint3dArray x;
    segmentCrossings(boundary_, a, b, bulge, x);
    const bool startInside = startInside_;
    startInside_ = endInside;
    if (x.isEmpty()) {
      // Wholly on one side; ends that disagree (one within the boundary's
      // tolerance of it) leave it to the segment's midpoint.
      bool in = endInside;
      if (startInside != endInside) in = boundary_.inside(straight ? chordMid(a, b) : arcMid(circle_, a, b));
      if (in)
        extend(a, b, bulge);
      else
        end();
      return;
    }
    if (threeD_)
      for (AcGePoint3d& p : x) p.z = heightAt(a, b, p);
    const std::vector<AcGePoint3d> stops = stopsAlong(a, b, x);
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
      const AcGePoint3d& p = stops[k];
      const AcGePoint3d& q = stops[k + 1];
      if (boundary_.inside(straight ? chordMid(p, q) : arcMid(circle_, p, q)))
        extend(p, q, straight ? bulge : partBulge(circle_, p, q));
      else
        end();
    }
  }

  void finish() { end(); }

 private:
  // The height of p on the straight segment a-b, by its plan distance.
  static double heightAt(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& p) {
    const double len = planDistance(a, b);
    if (len <= 0.0) return a.z;
    return a.z + (b.z - a.z) * std::min(1.0, planDistance(a, p) / len);
  }

  void extend(const AcGePoint3d& p, const AcGePoint3d& q, double bulge) {
    if (v_.isEmpty()) v_.append(p);
    v_.append(q);
    b_.append(bulge);
    length_ += planDistance(p, q) + std::fabs(q.z - p.z);
  }

  void end() {
    if (v_.length() > 1 && length_ > pointTol(v_.first(), v_.last())) emit();
    v_.setLogicalLength(0);
    b_.setLogicalLength(0);
    length_ = 0.0;
  }

  void emit() {
    AcDbObjectId id;
    if (threeD_) {
      auto* piece = new AcDb3dPolyline(AcDb::k3dSimplePoly, v_, false);
      ArxEntity::Arx_addToModelSpace(piece, id);
      piece->close();
      if (id.isNull()) return;
    } else {
      b_.append(0.0);
      id = ArxPolyline::Arx_CreatePolyine(v_, b_);
      if (id.isNull()) return;
    }
    out_.append(id);
    ArxEntity::Arx_SetPropertiesFrom(pline_, id);
    if (!threeD_) ArxPolyline::Arx_ChangeAllPLWidth(id, starts_, ends_);
  }

  const ClipBoundary& boundary_;
  AcDbObjectId pline_;
  AcDbObjectIdArray& out_;
  bool threeD_;
  AcGeDoubleArray starts_, ends_;
  AcGePoint3dArray v_;
  AcGeDoubleArray b_;
  double length_ = 0.0;
  SegmentCircle circle_;
  bool startInside_ = false;
};

// Whether the polyline is closed (by its flag), and whether it is a 3D one.
bool readPolylineKind(AcDbObjectId id, bool& closed, bool& threeD) {
  closed = threeD = false;
  ScopedOpen<AcDbCurve> curve(id, AcDb::kForRead);
  if (!curve) return false;
  threeD = curve->isKindOf(AcDb3dPolyline::desc());
  closed = (curve->isKindOf(AcDbPolyline::desc()) || curve->isKindOf(AcDb2dPolyline::desc()) || threeD) &&
           curve->isClosed();
  return true;
}

void clipPolyline(const ClipBoundary& boundary, AcDbObjectId pline, AcDbObjectIdArray& out) {
  out.setLogicalLength(0);
  AcGePoint3dArray x;
  boundary.crossings(pline, x);
  if (x.isEmpty()) {
    appendIfMade(out, wholeCopy(pline));
    return;
  }
  bool closed = false, threeD = false;
  if (!readPolylineKind(pline, closed, threeD)) return;
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  if (threeD)
    ArxPolyline::Arx_TakeAllPLinePtArr(pline, pts);
  else
    ArxPolyline::Arx_TakeAllPLinePtArr(pline, pts, bulges);
  if (pts.isEmpty()) return;
  while (bulges.length() < pts.length()) bulges.append(0.0);
  // Only a closed polyline walks its closing segment, with its last bulge.
  if (closed && !(pts.last() == pts.first())) {
    AcGePoint3d first = pts.first();
    pts.append(first);
    bulges.append(0.0);
  }
  PolylineWalk walk(boundary, pline, out, threeD);
  walk.start(pts[0]);
  for (int i = 1; i < pts.length(); ++i) walk.segment(pts[i - 1], pts[i], bulges[i - 1]);
  walk.finish();
}

// ---- Block references ------------------------------------------------------

// Where the entity's extents lie against the boundary; opened tells
// whether the entity could be read.
ClipBoundary::BoxSide extentsSide(const ClipBoundary& boundary, AcDbObjectId id, bool& opened) {
  opened = false;
  AcDbExtents ext;
  bool read = false;
  {
    ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return ClipBoundary::BoxSide::kAcross;
    opened = true;
    read = ent->getGeomExtents(ext) == Acad::eOk;
  }
  if (!read) return ClipBoundary::BoxSide::kAcross;
  return boundary.boxSide(ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y);
}

// Whether both corners of the entity's extents lie inside.
bool extentsInside(const ClipBoundary& boundary, AcDbObjectId id, bool& opened) {
  opened = false;
  AcDbExtents ext;
  bool read = false;
  {
    ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return false;
    opened = true;
    read = ent->getGeomExtents(ext) == Acad::eOk;
  }
  return read && boundary.inside(ext.maxPoint()) && boundary.inside(ext.minPoint());
}

// A point of a curve (its start), false for other entities.
bool pointOnCurve(AcDbObjectId id, AcGePoint3d& pt) {
  return varnox::detail::withOpen<AcDbCurve>(
      id, AcDb::kForRead, false, [&](AcDbCurve* curve) { return curve->getStartPoint(pt) == Acad::eOk; });
}

enum class Kind { kLine, kMline, kPolyline, kArc, kCircle, kBlockRef, kOther, kUnreadable };

// The entity's kind, tested in the order of the type tests of the driver.
Kind kindOf(AcDbObjectId id) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return Kind::kUnreadable;
  if (ent->isKindOf(AcDbLine::desc())) return Kind::kLine;
  if (ent->isKindOf(AcDbMline::desc())) return Kind::kMline;
  if (ent->isKindOf(AcDbPolyline::desc()) || ent->isKindOf(AcDb2dPolyline::desc()) ||
      ent->isKindOf(AcDb3dPolyline::desc()))
    return Kind::kPolyline;
  if (ent->isKindOf(AcDbArc::desc())) return Kind::kArc;
  if (ent->isKindOf(AcDbCircle::desc())) return Kind::kCircle;
  if (ent->isKindOf(AcDbBlockReference::desc())) return Kind::kBlockRef;
  return Kind::kOther;
}

// A text carrying what an attribute shows: its value, placement, style
// and properties; hidden when the attribute is.
AcDbText* textOfAttribute(const AcDbAttribute* a) {
  auto* t = new AcDbText();
  t->setPropertiesFrom(a);
  t->setTextStyle(a->textStyle());
  t->setHeight(a->height());
  t->setWidthFactor(a->widthFactor());
  t->setOblique(a->oblique());
  t->setRotation(a->rotation());
  t->setThickness(a->thickness());
  t->setNormal(a->normal());
  t->mirrorInX(a->isMirroredInX());
  t->mirrorInY(a->isMirroredInY());
  t->setHorizontalMode(a->horizontalMode());
  t->setVerticalMode(a->verticalMode());
  t->setPosition(a->position());
  t->setAlignmentPoint(a->alignmentPoint());
  t->setTextString(a->textStringConst());
  if (a->isInvisible()) t->setVisibility(AcDb::kInvisible);
  return t;
}

// A reference, exploded one level into model space: its parts without the
// block's attribute definitions (a reference never shows them), then its
// own attributes as texts. Every new entity takes the given layer. The
// reference itself is erased (it is one of this clipping's own copies).
void explodeOneLevel(AcDbObjectId refId, const CString& layer, AcDbObjectIdArray& parts) {
  AcDbVoidPtrArray exploded;
  {
    ScopedOpen<AcDbEntity> ref(refId, AcDb::kForWrite);
    if (!ref) return;
    ref->explode(exploded);
    if (auto* br = AcDbBlockReference::cast(ref.get())) {
      AcDbObjectIterator* it = br->attributeIterator();
      for (; it && !it->done(); it->step()) {
        ScopedOpen<AcDbAttribute> a(it->objectId(), AcDb::kForRead);
        if (a) exploded.append(textOfAttribute(a.get()));
      }
      delete it;
    }
    ref->erase(true);
  }
  for (int i = 0; i < exploded.length(); ++i) {
    auto* part = static_cast<AcDbEntity*>(exploded[i]);
    if (AcDbAttributeDefinition::cast(part)) {
      delete part;
      continue;
    }
    AcDbObjectId id;
    ArxEntity::Arx_addToModelSpace(part, id);
    // A part the drawing refused is in no database: its close deletes it.
    part->close();
    if (id.isNull()) continue;
    ArxEntity::Arx_ChangeEntLayer(id, layer);
    parts.append(id);
  }
}

AcDbObjectId blockOf(AcDbObjectId refId) {
  return varnox::detail::withOpen<AcDbBlockReference>(
      refId, AcDb::kForRead, AcDbObjectId(), [](AcDbBlockReference* ref) { return ref->blockTableRecord(); });
}

bool isGrid(AcDbObjectId refId) {
  ScopedOpen<AcDbEntity> ref(refId, AcDb::kForRead);
  return ref && AcDbMInsertBlock::cast(ref.get()) != nullptr;
}

void clipBlockRef(const ClipBoundary& boundary, AcDbObjectId blockRef, AcDbObjectIdArray& out) {
  out.setLogicalLength(0);
  AcDbObjectId copyId = wholeCopy(blockRef);
  if (copyId.isNull()) return;
  bool opened = false;
  // Whole only when the content lies inside: its extents inside and no
  // boundary edge reaching into them.
  if (extentsSide(boundary, copyId, opened) == ClipBoundary::BoxSide::kInside) {
    out.append(copyId);
    return;
  }
  CString layer;
  ArxEntity::Arx_GetEntLayer(blockRef, layer);
  // References to cut, each with the blocks it lies in (a block that
  // reaches itself is not exploded again); nested references are cut as
  // the top one is, to any depth, without recursion.
  struct Pending {
    AcDbObjectId ref;
    std::vector<AcDbObjectId> within;
  };
  std::vector<Pending> todo;
  todo.push_back({copyId, {}});
  while (!todo.empty()) {
    Pending job = std::move(todo.back());
    todo.pop_back();
    // A multiple insert explodes into references of its own block, one a
    // copy: they are cut as references, not taken for a loop.
    if (!isGrid(job.ref)) job.within.push_back(blockOf(job.ref));
    AcDbObjectIdArray parts;
    explodeOneLevel(job.ref, layer, parts);
    for (AcDbObjectId e : parts) {
      const Kind kind = kindOf(e);
      if (kind == Kind::kBlockRef) {
        const AcDbObjectId block = blockOf(e);
        const bool loops = std::find(job.within.begin(), job.within.end(), block) != job.within.end();
        bool read = false;
        const ClipBoundary::BoxSide side = extentsSide(boundary, e, read);
        if (side == ClipBoundary::BoxSide::kInside || loops || !read) {
          out.append(e);
        } else if (side == ClipBoundary::BoxSide::kOutside) {
          ArxEntity::Arx_EraseEntity(e);
        } else {
          todo.push_back({e, job.within});
        }
        continue;
      }
      AcGePoint3dArray x;
      boundary.crossings(e, x);
      if (x.isEmpty()) {
        // Not crossing: a curve lies on the side of any of its points;
        // anything else is kept when both corners of its extents are inside.
        AcGePoint3d p;
        bool read = false;
        bool in = pointOnCurve(e, p) ? (read = true, boundary.inside(p)) : extentsInside(boundary, e, read);
        if (in)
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
      switch (kind) {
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
  // Only a circle that opens has a bulge.
  if (!ScopedOpen<AcDbCircle>(circle, AcDb::kForRead)) return;
  AcGePoint3d m, t;
  bisector(p0, p1, m, t);
  AcGePoint3dArray q;
  ArxLine::Arx_GetInterOfLineThis(m, t, circle, q, 1);
  if (q.length() != 2) return;
  const double half = p0.distanceTo(m);
  if (half <= 0.0) return;
  const AcGePoint3d& mid = ArxJudgeClass::Arx_JudgePointInRegion(q[0], boundary) ? q[0] : q[1];
  // Signed by the side of the chord that midpoint lies on, so that the
  // polyline arc from p0 to p1 runs through it.
  bulge = bulgeThrough(p0, p1, mid);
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
  ScopedOpen<AcDbLine> l(line, AcDb::kForWrite);
  if (!l) return;
  if (sIn)
    l->setStartPoint(x[0]);
  else
    l->setEndPoint(x[0]);
}

void ArxPartSave::TrimEntityArc(AcDbObjectId boundary, AcDbObjectId arc) {
  AcGePoint3d c, s, e;
  double startAngle = 0.0, endAngle = 0.0;
  {
    ScopedOpen<AcDbArc> a(arc, AcDb::kForRead);
    if (!a) return;
    c = a->center();
    startAngle = a->startAngle();
    endAngle = a->endAngle();
    a->getStartPoint(s);
    a->getEndPoint(e);
  }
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
  ScopedOpen<AcDbArc> a(arc, AcDb::kForWrite);
  if (!a) return;
  if (sIn)
    a->setStartAngle(startAngle + angle(c, x[0]) - angle(c, s));
  else
    a->setEndAngle(endAngle + angle(c, x[0]) - angle(c, e));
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
