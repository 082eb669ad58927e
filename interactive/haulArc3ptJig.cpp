// The three-point arc drag.
#include "interactive/haulArc3ptJig.h"

#include <cmath>

#include "geometry/ArxCalculate.h"

namespace {

double cross(const AcGePoint3d& o, const AcGePoint3d& a, const AcGePoint3d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

ads_real angleOf(const AcGePoint3d& from, const AcGePoint3d& to) {
  ads_point a = {from.x, from.y, 0.0};
  ads_point b = {to.x, to.y, 0.0};
  return acutAngle(a, b);
}

}  // namespace

haulArc3ptJig::haulArc3ptJig(AcGePoint3d start, AcGePoint3d second)
    : m_start(start), m_second(second), m_current(second) {}

haulArc3ptJig::~haulArc3ptJig() {
  // An arc that was never appended is still the jig's.
  if (m_arc != nullptr && m_arc->objectId().isNull()) delete m_arc;
}

AcEdJig::DragStatus haulArc3ptJig::sampler() {
  setUserInputControls(static_cast<UserInputControls>(kAccept3dCoordinates | kNoNegativeResponseAccepted |
                                                      kNoZeroResponseAccepted));
  AcGePoint3d p;
  DragStatus st = acquirePoint(p);
  if (p.isEqualTo(m_current)) return st != kNormal ? st : kNoChange;
  m_current = p;
  return st;
}

Adesk::Boolean haulArc3ptJig::update() {
  const AcGePoint3d& s = m_start;
  const AcGePoint3d& m = m_second;
  const AcGePoint3d& p = m_current;
  double chord = std::hypot(p.x - s.x, p.y - s.y);
  double sm = std::hypot(m.x - s.x, m.y - s.y);
  double turn = cross(s, m, p);
  // Collinear points or a zero chord: a straight segment.
  if (chord <= AcGeContext::gTol.equalPoint() || std::fabs(turn) <= 1e-12 * chord * sm) {
    m_bulge = 0.0;
    return Adesk::kTrue;
  }
  AcGePoint3d c = ArxCalculate::Arx_calPtOfCircleCenter(s, m, p);
  double r = std::hypot(s.x - c.x, s.y - c.y);
  double a1 = angleOf(c, s);
  double a2 = angleOf(c, p);
  bool ccw = ArxCalculate::Arx_isClockWise3Point(s, m, p) == 1;
  if (m_arc != nullptr) {
    m_arc->setCenter(c);
    m_arc->setRadius(r);
    m_arc->setNormal(AcGeVector3d(0, 0, 1));
    m_arc->setStartAngle(ccw ? a1 : a2);
    m_arc->setEndAngle(ccw ? a2 : a1);
  }
  AcGePoint3d h((s.x + p.x) / 2.0, (s.y + p.y) / 2.0, 0.0);
  double d = std::hypot(c.x - h.x, c.y - h.y);
  // The centre on the side of the chord where the second point lies: more
  // than a half circle.
  bool large = cross(s, p, c) * cross(s, p, m) > 0.0;
  double magnitude = 2.0 * (large ? r + d : r - d) / chord;
  m_bulge = ccw ? magnitude : -magnitude;
  return Adesk::kTrue;
}

AcDbEntity* haulArc3ptJig::entity() const { return m_arc; }

void haulArc3ptJig::run(const ACHAR* prompt) {
  m_arc = new AcDbArc();
  setDispPrompt(L"%s", prompt);
  drag();
  m_appended = append();
}
