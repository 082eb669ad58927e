// The tangent arc drag.
#include "interactive/haulArcJig.h"

#include <cmath>

namespace {

// Drags an arc that leaves a fixed point along a fixed tangent and ends at the cursor. run()
// builds the polyline and starts the drag, during which the jig framework calls sampler() for the
// cursor point, update() to turn it into a bulge and entity() for what to draw. Afterwards
// append() hands the polyline to the database.
constexpr double kTol = 1e-5;
constexpr double kQuarterTurn = 1.57079632695;

}  // namespace

haulArcJig::haulArcJig(double tangentAngle, AcGePoint3d start) : m_tangent(tangentAngle), m_start(start) {}

haulArcJig::~haulArcJig() {
  // A null objectId means no database has taken the polyline, so it is still owned here; once
  // appended it belongs to the drawing.
  if (m_polyline != nullptr && m_polyline->objectId().isNull()) delete m_polyline;
}

AcEdJig::DragStatus haulArcJig::sampler() {
  setUserInputControls(static_cast<UserInputControls>(kAccept3dCoordinates | kNoNegativeResponseAccepted |
                                                      kNoZeroResponseAccepted));
  DragStatus st = acquirePoint(m_end, m_start);
  // An unmoved cursor gives kNoChange, but a cancel or other special status must still pass
  // through to end the drag.
  if (m_end.isEqualTo(m_previousSample)) return st != kNormal ? st : kNoChange;
  m_previousSample = m_end;
  return st;
}

Adesk::Boolean haulArcJig::update() {
  const double sx = m_start.x, sy = m_start.y, ex = m_end.x, ey = m_end.y;
  const double cosT = std::cos(m_tangent), sinT = std::sin(m_tangent);
  const double h = std::hypot(ex - sx, ey - sy) / 2.0;
  const double mx = (sx + ex) / 2.0, my = (sy + ey) / 2.0;

  // The centre: the normal to the tangent through the start point meets the
  // perpendicular bisector of the chord.
  bool hasCentre = true;
  double cx = 0.0, cy = 0.0;
  // A horizontal tangent has a vertical normal without a finite slope, so cx is taken from the
  // start point.
  if (std::fabs(std::fabs(cosT) - 1.0) < kTol) {
    if (std::fabs(sy - ey) < kTol) {
      hasCentre = false;
    } else {
      double mb = (sx - ex) / (ey - sy);
      cx = sx;
      cy = my + mb * (sx - mx);
    }
  } else if (std::fabs(sy - ey) < kTol) {
    double mn = -cosT / sinT;
    cx = mx;
    cy = sy + mn * (mx - sx);
  } else {
    double mb = (sx - ex) / (ey - sy);
    double mn = -cosT / sinT;
    if (std::fabs(mb - mn) <= kTol) {
      hasCentre = false;
    } else {
      cx = (mb * mx - mn * sx + sy - my) / (mb - mn);
      cy = sy + mn * (cx - sx);
    }
  }

  // Which side of the tangent line through the start point the cursor is on.
  bool onLine = false, left = false;
  if (std::fabs(m_tangent - kQuarterTurn) < kTol || std::fabs(m_tangent + kQuarterTurn) < kTol) {
    if (std::fabs(ex - sx) < kTol)
      onLine = true;
    else if (m_tangent > 0)
      left = ex < sx;
    else
      left = !(ex < sx);
  } else {
    double t = sy + (sinT / cosT) * (ex - sx);
    if (std::fabs(ey - t) < kTol)
      onLine = true;
    else if (cosT > 0)
      left = ey > t;
    else
      left = !(ey > t);
  }

  const bool atStart = std::fabs(ex - sx) < kTol && std::fabs(ey - sy) < kTol;
  double bulge = m_bulge;
  if (hasCentre) {
    double d = std::hypot(cx - mx, cy - my);
    double r = std::hypot(cx - ex, cy - ey);
    double s = (cx - sx) * (ey - sy) - (cy - sy) * (ex - sx);
    if (onLine) {
      bulge = 0.0;
      if (atStart) return Adesk::kTrue;
    } else {
      if (std::fabs(ex - cx) < kTol && std::fabs(ey - cy) < kTol) return Adesk::kTrue;
      // The bulge is the arc's height over half its chord, positive when counterclockwise. The
      // height is r - d below a half circle and r + d above it; the sign of s tells which. Start
      // (0,0), tangent 0 and end (2,2) give centre (0,2), r = 2, d = h = 1.414 and bulge 0.414, a
      // quarter circle.
      if (left)
        bulge = s >= 0 ? (r + d) / h : (r - d) / h;
      else
        bulge = s >= 0 ? -(r - d) / h : -(r + d) / h;
    }
  } else if (onLine) {
    bulge = 0.0;
    if (atStart) return Adesk::kTrue;
  }
  m_bulge = bulge;
  if (m_polyline != nullptr) {
    m_polyline->setBulgeAt(0, m_bulge);
    m_polyline->setBulgeAt(1, 0.0);
    m_polyline->setPointAt(1, AcGePoint2d(ex, ey));
  }
  return Adesk::kTrue;
}

AcDbEntity* haulArcJig::entity() const { return m_polyline; }

void haulArcJig::run(const ACHAR* prompt) {
  m_polyline = new AcDbPolyline();
  m_polyline->addVertexAt(0, AcGePoint2d(m_start.x, m_start.y), 0.0, 0.0, 0.0);
  // Both vertices must exist before the drag because update() addresses them by index.
  m_polyline->addVertexAt(1, AcGePoint2d(m_start.x, m_start.y), 0.0, 0.0, 0.0);
  setDispPrompt(L"%s", prompt);
  drag();
  m_appended = append();
}
