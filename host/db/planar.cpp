// 2D curves in the plane of an object coordinate system: shared by hatches
// and regions.
#include <algorithm>
#include <cmath>

#include "db/curves.h"
#include "db/entity_geom_internal.h"
#include "db/planar_internal.h"

namespace vxhost {

// Moves curves between world space and the 2D coordinates of an object coordinate system's plane,
// and works on the 2D curves there. Entity curves are projected and cut to the range in use,
// chained end to end into loops, then flattened to point rings for parity tests or compared
// pairwise for crossings; liftCurve goes the other way. The plane and the lift both take their
// frame from planeToWorld(normal) with the elevation as local z, so the same normal and elevation
// must be used for both directions. No state is kept between calls.
AcGePlane ocsPlane(const AcGeVector3d& normal, double elevation) {
  AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(normal);
  AcGePoint3d origin = toWorld * AcGePoint3d(0.0, 0.0, elevation);
  AcGeVector3d u = toWorld * AcGeVector3d::kXAxis, v = toWorld * AcGeVector3d::kYAxis;
  return AcGePlane(origin, u, v);
}

AcGeCurve3d* liftCurve(const AcGeCurve2d& c, const AcGeVector3d& normal, double elevation) {
  AcGeMatrix3d m = AcGeMatrix3d::planeToWorld(normal);
  auto pt = [&](const AcGePoint2d& p) { return m * AcGePoint3d(p.x, p.y, elevation); };
  // Directions get z = 0: the elevation shifts positions, and adding it here would tilt the axes.
  auto vec = [&](const AcGeVector2d& v) { return m * AcGeVector3d(v.x, v.y, 0.0); };
  const AcGeVector3d n = m * AcGeVector3d::kZAxis;
  switch (c.type()) {
    case AcGe::kLineSeg2d: {
      const auto& s = static_cast<const AcGeLineSeg2d&>(c);
      return new AcGeLineSeg3d(pt(s.startPoint()), pt(s.endPoint()));
    }
    case AcGe::kCircArc2d: {
      const auto& a = static_cast<const AcGeCircArc2d&>(c);
      // A clockwise arc is the arc of the same angles about the other normal
      // with its reference vector mirrored accordingly.
      AcGeVector3d ref = vec(a.refVec());
      return new AcGeCircArc3d(pt(a.center()), a.isClockWise() ? -n : n, ref, a.radius(), a.startAng(),
                               a.endAng());
    }
    case AcGe::kEllipArc2d: {
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      // Both axes are lifted, and their order from major to minor fixes the sense of rising angle,
      // so no separate normal is needed.
      return new AcGeEllipArc3d(pt(e.center()), vec(e.majorAxis()), vec(e.minorAxis()), e.majorRadius(),
                                e.minorRadius(), e.startAng(), e.endAng());
    }
    case AcGe::kNurbCurve2d: {
      const auto& s = static_cast<const AcGeNurbCurve2d&>(c);
      int degree = 0;
      bool rational = false, periodic = false;
      AcGeDoubleArray knots, weights;
      AcGePoint2dArray ctrl;
      s.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
      AcGePoint3dArray ctrl3;
      // Mapping the control points maps the curve itself, so degree, knots and weights are reused
      // unchanged.
      for (const AcGePoint2d& p : ctrl) ctrl3.append(pt(p));
      return rational ? new AcGeNurbCurve3d(degree, knots, ctrl3, weights, periodic)
                      : new AcGeNurbCurve3d(degree, knots, ctrl3, periodic);
    }
    default:
      return nullptr;
  }
}

// The list is emptied first and filled piece by piece. When a later piece cannot be projected the
// result is false while earlier pieces are still in the list, so callers must go by the result.
bool curvePiecesInPlane(const AcDbEntity* ent, const AcGePlane& plane, Curve2dList& pieces) {
  pieces.clear();
  const AcDbCurve* curve = AcDbCurve::cast(ent);
  if (!curve) return false;
  CurveModel model;
  if (!curve->vxCurveModel(model) || model.unboundedStart || model.unboundedEnd) return false;
  for (const CurvePiece& piece : model.pieces) {
    std::unique_ptr<AcGeCurve2d> c2(piece.curve->convertTo2d(plane));
    if (!c2) return false;
    // Keep the part of the piece the entity uses, in the entity's direction.
    AcGeInterval iv;
    c2->getInterval(iv);
    double g0 = piece.g0, g1 = piece.g1;
    if (c2->type() == AcGe::kLineSeg2d) {
      AcGePoint3d a = piece.curve->evalPoint(g0), b = piece.curve->evalPoint(g1);
      // Built from the projected ends in the order g0 to g1, the segment already runs the entity's
      // way and needs no reversal below.
      c2.reset(new AcGeLineSeg2d(plane.paramOf(a), plane.paramOf(b)));
    } else if (c2->type() == AcGe::kCircArc2d || c2->type() == AcGe::kEllipArc2d) {
      // Conics project with their parameter possibly shifted: map the
      // piece's ends back.
      double lo = std::min(g0, g1), hi = std::max(g0, g1);
      AcGePoint2d a = plane.paramOf(piece.curve->evalPoint(lo));
      AcGePoint2d b = plane.paramOf(piece.curve->evalPoint(hi));
      // Over a full turn both ends project to the same point and their angles say nothing about
      // the sweep, so it is set to 2 pi explicitly.
      bool full = std::fabs(hi - lo - 2.0 * M_PI) < 1e-9;
      if (c2->type() == AcGe::kCircArc2d) {
        auto* arc = static_cast<AcGeCircArc2d*>(c2.get());
        // The end angle has to lie above the start: sa = 5.5 and ea = 0.8 become 5.5 and 7.083.
        double sa = arc->angleParamOf(a), ea = arc->angleParamOf(b);
        if (full) ea = sa + 2.0 * M_PI;
        while (ea <= sa) ea += 2.0 * M_PI;
        arc->setAngles(sa, ea);
      } else {
        auto* el = static_cast<AcGeEllipArc2d*>(c2.get());
        double sa = el->angleParamOf(a), ea = el->angleParamOf(b);
        if (full) ea = sa + 2.0 * M_PI;
        while (ea <= sa) ea += 2.0 * M_PI;
        el->setAngles(sa, ea);
      }
      if (g1 < g0) c2->reverseParam();
    } else if (g1 < g0) {
      c2->reverseParam();
    }
    pieces.push_back(std::move(c2));
  }
  return !pieces.empty();
}

namespace {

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

}  // namespace

void flattenCurve(const AcGeCurve2d& c, double tol, std::vector<AcGePoint2d>& out) {
  AcGeInterval iv;
  c.getInterval(iv);
  double lo = iv.lowerBound(), hi = iv.upperBound();
  int n = 1;
  if (c.type() == AcGe::kCircArc2d || c.type() == AcGe::kEllipArc2d) {
    double r = c.type() == AcGe::kCircArc2d ? static_cast<const AcGeCircArc2d&>(c).radius()
                                            : static_cast<const AcGeEllipArc2d&>(c).majorRadius();
    // A chord spanning angle s lies r * (1 - cos(s / 2)) off the arc; solving for tol gives the
    // step. With r = 10 and tol = 0.1 the step is 0.283, so a full circle takes 23 segments.
    double step = r > tol ? 2.0 * std::acos(std::max(-1.0, 1.0 - tol / r)) : M_PI;
    if (c.type() == AcGe::kEllipArc2d) {
      // The eccentric angle bends the curve by up to the axis ratio.
      const auto& e = static_cast<const AcGeEllipArc2d&>(c);
      double ratio = e.majorRadius() > 0 ? e.minorRadius() / e.majorRadius() : 1.0;
      if (ratio > 0 && ratio < 1) step *= std::sqrt(ratio);
    }
    // At least 4 segments keep a small circle from collapsing to a line, and the 1e-4 floor on the
    // step holds a full turn to 62832 segments.
    n = std::max(4, static_cast<int>(std::ceil(std::fabs(hi - lo) / std::max(step, 1e-4))));
  } else if (c.type() != AcGe::kLineSeg2d) {
    // Other curves: by sampling until the chord error is small, refined on
    // the longest spans.
    AcGeExtents2d box = c.boundBlock();
    double size = box.isValidExtents() ? (box.maxPoint() - box.minPoint()).length() : 1.0;
    // Chord error falls with the square of the step, hence the square root: size 100 and tol 0.01
    // give 200 segments.
    n = std::max(16, static_cast<int>(std::ceil(std::sqrt(size / std::max(tol, 1e-12)) * 2.0)));
    n = std::min(n, 20000);
  }
  n = std::min(n, 200000);
  for (int i = 0; i <= n; ++i) {
    // The last sample uses hi itself, so rounding cannot move the end point off the joint with the
    // next curve.
    double t = i == n ? hi : lo + (hi - lo) * i / n;
    AcGePoint2d p = c.evalPoint(t);
    if (i == 0 && !out.empty() && out.back().isEqualTo(p)) continue;
    out.push_back(p);
  }
}

std::vector<AcGePoint2d> flattenRing(const std::vector<const AcGeCurve2d*>& chain, double tol) {
  std::vector<AcGePoint2d> ring;
  for (const AcGeCurve2d* c : chain) {
    std::vector<AcGePoint2d> pts;
    flattenCurve(*c, tol, pts);
    // Each curve is flattened into its own list, so the shared joint is dropped here. The curves
    // must already be in order and direction, as chainPieces leaves them.
    if (!ring.empty() && !pts.empty() && ring.back().isEqualTo(pts.front())) pts.erase(pts.begin());
    ring.insert(ring.end(), pts.begin(), pts.end());
  }
  if (ring.size() > 1 && ring.front().isEqualTo(ring.back())) ring.pop_back();
  return ring;
}

bool ringContains(const std::vector<AcGePoint2d>& ring, const AcGePoint2d& p) {
  bool in = false;
  size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const AcGePoint2d &a = ring[i], &b = ring[j];
    // Counting one end as above and the other as not makes a vertex level with p count once for
    // the two edges passing through it. Horizontal edges drop out, so the division below never
    // meets a zero height.
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) in = !in;
    }
  }
  return in;
}

bool chainPieces(Curve2dList pieces, double tol, std::vector<Curve2dList>& chains) {
  chains.clear();
  bool allClosed = true;
  std::vector<bool> used(pieces.size(), false);
  size_t left = pieces.size();
  while (left > 0) {
    Curve2dList chain;
    size_t first = 0;
    while (used[first]) ++first;
    // The entry is moved out next and left null; the flag keeps later scans from touching it.
    used[first] = true;
    --left;
    chain.push_back(std::move(pieces[first]));
    AcGePoint2d head = startOf(*chain.front());
    for (;;) {
      AcGePoint2d tail = endOf(*chain.back());
      // A lone piece must report itself closed; otherwise a segment shorter than tol would pass as
      // a loop.
      if (tail.distanceTo(head) <= tol && (chain.size() > 1 || chain.front()->isClosed())) break;
      // The nearest unused piece that starts or ends at the tail.
      size_t best = pieces.size();
      bool reverse = false;
      double bestDist = tol;
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (used[i]) continue;
        double ds = startOf(*pieces[i]).distanceTo(tail), de = endOf(*pieces[i]).distanceTo(tail);
        // On a tie the start wins over the end, so a piece is turned round just when its end is
        // strictly nearer.
        if (ds <= bestDist) {
          best = i;
          reverse = false;
          bestDist = ds;
        }
        if (de < bestDist) {
          best = i;
          reverse = true;
          bestDist = de;
        }
      }
      if (best == pieces.size()) {
        allClosed = false;
        break;
      }
      used[best] = true;
      --left;
      if (reverse) pieces[best]->reverseParam();
      chain.push_back(std::move(pieces[best]));
    }
    chains.push_back(std::move(chain));
  }
  return allClosed;
}

AcGeExtents2d curvesExtents(const std::vector<const AcGeCurve2d*>& curves) {
  AcGeExtents2d box;
  for (const AcGeCurve2d* c : curves) box.addExt(c->boundBlock());
  return box;
}

bool curvesMeetOutside(const AcGeCurve2d& a, const AcGeCurve2d& b, const std::vector<AcGePoint2d>& joints,
                       double tol) {
  AcGeExtents2d ba = a.boundBlock(), bb = b.boundBlock();
  if (ba.minPoint().x > bb.maxPoint().x + tol || bb.minPoint().x > ba.maxPoint().x + tol ||
      ba.minPoint().y > bb.maxPoint().y + tol || bb.minPoint().y > ba.maxPoint().y + tol)
    return false;
  AcGeTol t(tol, 1e-12);
  AcGePoint2dArray pts;
  a.intersectWith(b, pts, t);
  for (const AcGePoint2d& p : pts) {
    // Hits up to ten times tol from a joint count as the joint: 0.01 for a tol of 0.001.
    bool atJoint = false;
    for (const AcGePoint2d& j : joints)
      if (p.distanceTo(j) <= tol * 10.0) atJoint = true;
    if (!atJoint) return true;
  }
  return false;
}

}  // namespace vxhost
