// Reference input, the arc drags and the display refresh.
#include "interactive/ArxDraw.h"

#include <cmath>

#include "entity/ArxEntity.h"
#include "entity/ArxTransClass.h"
#include "frame/scoped_open_internal.h"
#include "geometry/ArxPolyline.h"
#include "interactive/ArxDraw_internal.h"
#include "interactive/haulArc3ptJig.h"
#include "interactive/haulArcJig.h"

// Asks for points relative to existing geometry, runs two arc drags and refreshes the display.
// Arx_DrawArcOf3pt takes its second point from a direct pick or, by keyword, from one of the two
// reference inputs, and hands it to the jig in world coordinates. The inputs steer the cursor
// through system variables, which are shared state, so DrawSettings and ReferLineExit write them
// in their destructors and thereby cover every return. Prompts deliver user coordinates while
// entities hold world coordinates, so each conversion has to stay where a value crosses over.
VARNOX_DEFINE_UTILITY_CLASS(ArxDraw)

namespace arxdraw {

namespace {

// Takes over rb and releases it after the call. A null list, as from a failed acutBuildList,
// leaves the variable unchanged.
void setVar(const ACHAR* name, resbuf* rb) {
  if (rb == nullptr) return;
  acedSetVar(name, rb);
  acutRelRb(rb);
}

}  // namespace

void setShort(const ACHAR* name, int value) { setVar(name, acutBuildList(RTSHORT, value, RTNONE)); }

void setReal(const ACHAR* name, double value) { setVar(name, acutBuildList(RTREAL, value, RTNONE)); }

void setPoint2d(const ACHAR* name, double x, double y) {
  ads_point p = {x, y, 0.0};
  setVar(name, acutBuildList(RTPOINT, p, RTNONE));
}

// A variable that cannot be read gives 0, which the caller cannot tell from a stored 0.
int getShort(const ACHAR* name) {
  resbuf rb{};
  return acedGetVar(name, &rb) == RTNORM ? rb.resval.rint : 0;
}

double getReal(const ACHAR* name) {
  resbuf rb{};
  return acedGetVar(name, &rb) == RTNORM ? rb.resval.rreal : 0.0;
}

AcGePoint3d getPoint(const ACHAR* name) {
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return AcGePoint3d();
  return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

// Reads the settings on construction, so the object must exist before the first change that it is
// meant to undo.
DrawSettings::DrawSettings()
    : ortho_(getShort(L"ORTHOMODE")),
      snap_(getShort(L"SNAPMODE")),
      osmode_(getShort(L"OSMODE")),
      coords_(getShort(L"COORDS")),
      snapAng_(getReal(L"SNAPANG")),
      snapBase_(getPoint(L"SNAPBASE")),
      snapUnit_(getPoint(L"SNAPUNIT")) {}

// Writes back the values read at construction, overriding whatever nested inputs have set since
// then.
DrawSettings::~DrawSettings() {
  setShort(L"ORTHOMODE", ortho_);
  setShort(L"SNAPMODE", snap_);
  setShort(L"OSMODE", osmode_);
  setShort(L"COORDS", coords_);
  setReal(L"SNAPANG", snapAng_);
  setPoint2d(L"SNAPBASE", snapBase_.x, snapBase_.y);
  setPoint2d(L"SNAPUNIT", snapUnit_.x, snapUnit_.y);
}

// Drops z, so the angle is that of the direction from a to b in the XY plane, in radians.
double angleOf(const AcGePoint3d& a, const AcGePoint3d& b) {
  ads_point p = {a.x, a.y, 0.0};
  ads_point q = {b.x, b.y, 0.0};
  return acutAngle(p, q);
}

}  // namespace arxdraw

using namespace arxdraw;

namespace {

// Starting value of the nearest-segment search: a segment 1000 units or more from the pick is not
// chosen.
constexpr double kMaxPickDistance = 1000.0;
// In radians, as it is compared with angle differences.
constexpr double kParallelTol = 0.0001;
// Pi cut to seven decimals; the error is far below kParallelTol.
constexpr double kHalfTurn = 3.1415926;
constexpr double kSnapStep = 0.1;
constexpr int kPickSnapModes = 2593;

void toAds(const AcGePoint3d& p, ads_point out) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

AcGePoint3d fromAds(const ads_point p) { return AcGePoint3d(p[0], p[1], p[2]); }

AcGePoint3d flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

// The snap settings read on entry of the reference-line input.
struct SnapSettings {
  // The member initialisers read the variables when the object is made, so it has to be declared
  // before they are changed.
  AcGePoint3d base = getPoint(L"SNAPBASE");
  double angle = getReal(L"SNAPANG");
  AcGePoint3d unit = getPoint(L"SNAPUNIT");
  void restore() const {
    setPoint2d(L"SNAPBASE", base.x, base.y);
    setReal(L"SNAPANG", angle);
    setPoint2d(L"SNAPUNIT", unit.x, unit.y);
  }
};

// The end state of the reference-line input, written on every way out.
struct ReferLineExit {
  // A reference, so the SnapSettings object must be declared first; it is then destroyed after
  // this one.
  const SnapSettings& snap;
  // Paths that should end with other snap modes change this before they return.
  int osmode = kPickSnapModes;
  ~ReferLineExit() {
    snap.restore();
    setShort(L"ORTHOMODE", 0);
    setShort(L"SNAPMODE", 0);
    setShort(L"OSMODE", osmode);
  }
};

// The prompt of an offset distance with its default 0.
CString distancePrompt() {
  ACHAR num[64] = {0};
  acdbRToS(0.0, 2, 1, num);
  ACHAR buf[255] = {0};
  swprintf(buf, 255, L"\n离线距离<%ls>:", num);
  return CString(buf);
}

// Enter, cancel and errors all count as distance 0, so the input goes on instead of stopping.
double askDistance(const AcGePoint3d& baseUcs, const CString& prompt) {
  ads_point b;
  toAds(baseUcs, b);
  ads_real d = 0.0;
  return acedGetDist(b, prompt, &d) == RTNORM ? d : 0.0;
}

// Lays the snap grid along a reference line for the distance prompt.
void snapAlong(double angle, const AcGePoint3d& base) {
  setReal(L"SNAPANG", angle);
  setPoint2d(L"SNAPBASE", base.x, base.y);
  setShort(L"COORDS", 2);
}

}  // namespace

// Works in XY and sets the foot's z to 0. The line is unbounded, so the foot may lie outside the
// two points: (3,4) against (0,0)-(1,0) gives (3,0).
int ArxDraw::Arx_getPertPointFromP2L(AcGePoint3d pt, AcGePoint3d linePt1, AcGePoint3d linePt2,
                                     AcGePoint3d& foot) {
  AcGePoint2d a(linePt1.x, linePt1.y), b(linePt2.x, linePt2.y);
  if (a.isEqualTo(b)) {
    // No line: the foot is the point itself.
    foot = AcGePoint3d(a.x, a.y, 0.0);
    return 1;
  }
  AcGeLine2d line(a, b);
  AcGePoint2d f = line.closestPointTo(AcGePoint2d(pt.x, pt.y));
  foot = AcGePoint3d(f.x, f.y, 0.0);
  return 1;
}

// Both outputs keep the caller's values when the entity does not open, is of another type, has
// fewer than two vertices, or has no segment within range.
void ArxDraw::Arx_getLineOrPlinePtArr(AcDbObjectId id, AcGePoint3d pickPt, AcGePoint3d* segStart,
                                      AcGePoint3d* segEnd) {
  AcGePoint3dArray pts;
  bool closed = false;
  {
    varnox::detail::ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return;
    if (AcDbLine* line = AcDbLine::cast(ent.get())) {
      *segStart = line->startPoint();
      *segEnd = line->endPoint();
      return;
    }
    if (AcDb2dPolyline* p2 = AcDb2dPolyline::cast(ent.get())) {
      closed = p2->isClosed();
    } else if (AcDb3dPolyline* p3 = AcDb3dPolyline::cast(ent.get())) {
      closed = p3->isClosed();
    } else {
      return;
    }
  }
  // The vertices through the host's vertex iterator (the entity closed).
  if (ArxPolyline::Arx_Take3dPolylinePtArr(id, pts) == 0) {
    // The 3D reader found nothing, so the 2D one is tried. It also fills an array of doubles that
    // is not needed here.
    AcGeDoubleArray ignored;
    ArxPolyline::Arx_Take2dPolylinePtArr(id, pts, ignored);
  }
  int n = pts.length();
  if (n < 2) return;
  if (n == 2) {
    *segStart = pts[0];
    *segEnd = pts[1];
    return;
  }
  double best = kMaxPickDistance;
  // A closed polyline has one more segment, from the last vertex to the first. With four vertices
  // i reaches 3, and (3 + 1) % 4 leads back to vertex 0.
  int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const AcGePoint3d& a = pts[i];
    const AcGePoint3d& b = pts[(i + 1) % n];
    AcGePoint3d foot;
    Arx_getPertPointFromP2L(pickPt, a, b, foot);
    double dist = std::hypot(pickPt.x - foot.x, pickPt.y - foot.y);
    // Strictly less, so of equally near segments the first one wins.
    if (dist < best) {
      best = dist;
      *segStart = a;
      *segEnd = b;
    }
  }
}

// Returns 1 with pt in world coordinates, or 0 with pt unchanged. COORDS stays at 2 here; the
// DrawSettings object in Arx_DrawArcOf3pt puts it back.
int ArxDraw::Arx_getPtOfReferToPt(AcGePoint3d& pt) {
  ads_point ref, act;
  if (acedGetPoint(nullptr, L"\n指定参照点:", ref) != RTNORM) return 0;
  setShort(L"COORDS", 2);
  if (acedGetPoint(ref, L"\n指定实际点:", act) != RTNORM) return 0;
  ads_point last = {act[0], act[1], act[2]};
  resbuf* rb = acutBuildList(RTPOINT, last, RTNONE);
  if (rb != nullptr) {
    // LASTPOINT holds a 3D point; the value is given as typed.
    rb->restype = RT3DPOINT;
    // Makes the picked point the origin for relative input at the next prompt. The value is in
    // user coordinates, as the prompt gave it.
    acedSetVar(L"LASTPOINT", rb);
    acutRelRb(rb);
  }
  pt = ArxTransClass::Arx_UcsToWcsPoint(fromAds(act));
  return 1;
}

// With one line the user picks a point on a grid laid along it; with two, the result is where the
// lines meet after each is offset by its distance. Returns 1 with pt in user coordinates, unlike
// Arx_getPtOfReferToPt, or 0 with pt unchanged.
int ArxDraw::Arx_getPtOfReferToLine(AcGePoint3d& pt) {
  SnapSettings snap;
  // Declared before the first write, so that each return below leaves the variables in the defined
  // end state.
  ReferLineExit exitState{snap};
  setShort(L"SNAPMODE", 0);
  setShort(L"ORTHOMODE", 0);
  setShort(L"OSMODE", kPickSnapModes);

  ads_name e1, e2;
  ads_point pick;
  AcDbObjectId id1, id2;
  if (acedEntSel(L"\n指定第一条平行参照线:", e1, pick) != RTNORM) return 0;
  if (acdbGetObjectId(id1, e1) != Acad::eOk || id1.isNull()) return 0;
  AcGePoint3d pick1 = ArxTransClass::Arx_UcsToWcsPoint(fromAds(pick));
  AcGePoint3d a1, b1;
  Arx_getLineOrPlinePtArr(id1, pick1, &a1, &b1);
  AcGePoint3d f1w;
  Arx_getPertPointFromP2L(pick1, a1, b1, f1w);
  // The snap variables need user coordinates, while f1w stays in world coordinates for the offset
  // directions further down.
  AcGePoint3d f1 = flat(ArxTransClass::Arx_WcsToUcsPoint(f1w));
  double ang1 =
      angleOf(flat(ArxTransClass::Arx_WcsToUcsPoint(a1)), flat(ArxTransClass::Arx_WcsToUcsPoint(b1)));

  snapAlong(ang1, f1);
  // A step of 0.1 both ways, so the distance picked with the cursor moves in tenths.
  setPoint2d(L"SNAPUNIT", kSnapStep, kSnapStep);
  setShort(L"ORTHOMODE", 1);
  setShort(L"SNAPMODE", 1);
  setShort(L"OSMODE", 0);
  const CString prompt = distancePrompt();
  double d1 = askDistance(f1, prompt);

  // Frees the cursor from the rotated grid so that the second line can be picked anywhere.
  setShort(L"SNAPMODE", 0);
  setShort(L"ORTHOMODE", 0);
  setShort(L"OSMODE", kPickSnapModes);
  setReal(L"SNAPANG", snap.angle);

  // Enter, a missed pick or an entity without a valid id all lead to the single-line case.
  bool second = acedEntSel(L"\n指定第二条参照线[平行参照<Enter>]:", e2, pick) == RTNORM &&
                acdbGetObjectId(id2, e2) == Acad::eOk && !id2.isNull();
  if (!second) {
    // One line: a grid along it, 0.1 along and d1 across.
    snapAlong(ang1, f1);
    setShort(L"ORTHOMODE", 1);
    setShort(L"SNAPMODE", 1);
    // With d1 = 2.5 the grid points lie 0.1 apart along the line and 2.5 apart across it, so the
    // cursor catches the parallel at that distance.
    setPoint2d(L"SNAPUNIT", kSnapStep, d1);
    ads_point q;
    if (acedGetPoint(nullptr, L"\n指定实际点:", q) != RTNORM) return 0;
    pt = AcGePoint3d(q[0], q[1], 0.0);
    return 1;
  }

  // pick now holds the second selection, which is why the first was converted before this prompt.
  AcGePoint3d pick2 = ArxTransClass::Arx_UcsToWcsPoint(fromAds(pick));
  AcGePoint3d a2, b2;
  Arx_getLineOrPlinePtArr(id2, pick2, &a2, &b2);
  AcGePoint3d f2w;
  Arx_getPertPointFromP2L(pick2, a2, b2, f2w);
  AcGePoint3d f2 = flat(ArxTransClass::Arx_WcsToUcsPoint(f2w));
  double ang2 =
      angleOf(flat(ArxTransClass::Arx_WcsToUcsPoint(a2)), flat(ArxTransClass::Arx_WcsToUcsPoint(b2)));

  double diff = std::fabs(ang1 - ang2);
  // Lines drawn in opposite directions are parallel too: angles of 0.5 and 3.6416 differ by about
  // half a turn. Parallel lines have no single intersection, so the input ends here.
  if (diff < kParallelTol || std::fabs(diff - kHalfTurn) < kParallelTol) {
    exitState.osmode = 0;
    return 0;
  }
  snapAlong(ang2, f2);
  setShort(L"ORTHOMODE", 1);
  setShort(L"SNAPMODE", 1);
  double d2 = askDistance(f2, prompt);

  // Each line offset across itself towards the other line's pick.
  AcGePoint3d g1, g2;
  Arx_getPertPointFromP2L(f2w, a1, b1, g1);
  Arx_getPertPointFromP2L(f1w, a2, b2, g2);
  double a = angleOf(g1, f2w);
  double b = angleOf(g2, f1w);
  ads_point pa1, pb1, pa2, pb2, q1, q2, r1, r2, x;
  toAds(a1, pa1);
  toAds(b1, pb1);
  toAds(a2, pa2);
  toAds(b2, pb2);
  // Both ends move by the same vector, so the offset line stays parallel to its original.
  acutPolar(pa1, a, d1, q1);
  acutPolar(pb1, a, d1, q2);
  acutPolar(pa2, b, d2, r1);
  acutPolar(pb2, b, d2, r2);
  // The 0 treats both lines as unbounded, so the intersection may lie beyond the picked segments.
  if (acdbInters(q1, q2, r1, r2, 0, x) != RTNORM) {
    exitState.osmode = 0;
    return 0;
  }
  pt = flat(ArxTransClass::Arx_WcsToUcsPoint(AcGePoint3d(x[0], x[1], 0.0)));
  return 1;
}

// start and end are in user coordinates. Returns 1 only if the drag appended an arc; a cancel at
// the second point leaves end untouched and bulge at 0.
int ArxDraw::Arx_DrawArcOf3pt(AcGePoint3d start, AcGePoint3d& end, double& bulge) {
  bulge = 0.0;
  DrawSettings settings;
  ads_point base, got;
  toAds(start, base);
  AcGePoint3d secondWcs;
  for (;;) {
    // acedInitGet holds for the next input call only, so the keywords are set again on each turn.
    acedInitGet(0, L"Point Line");
    int rc = acedGetPoint(base, L"\n指定圆弧的第二点[参照点<P>/参照线<L>]:", got);
    if (rc == RTNORM) {
      secondWcs = ArxTransClass::Arx_UcsToWcsPoint(fromAds(got));
      break;
    }
    if (rc == RTCAN) return 0;
    // Results other than a point, a cancel or a keyword ask again, and so does a reference input
    // that returns 0.
    if (rc != RTKWORD) continue;
    ACHAR kw[64] = {0};
    acedGetInput(kw, 64);
    AcGePoint3d ref;
    if (CString(kw).CompareNoCase(L"Point") == 0) {
      // The reference point is a world point already.
      if (Arx_getPtOfReferToPt(ref) == 1) {
        secondWcs = ref;
        break;
      }
    } else if (CString(kw).CompareNoCase(L"Line") == 0) {
      if (Arx_getPtOfReferToLine(ref) == 1) {
        // Arx_getPtOfReferToLine answers in user coordinates, so this branch converts where the
        // Point branch does not.
        secondWcs = ArxTransClass::Arx_UcsToWcsPoint(ref);
        break;
      }
    }
  }
  haulArc3ptJig jig(ArxTransClass::Arx_UcsToWcsPoint(start), secondWcs);
  jig.run(L"\n指定圆弧的端点:");
  // Taken before the check for an appended arc, so end and bulge are written even when the result
  // is 0.
  end = ArxTransClass::Arx_WcsToUcsPoint(jig.currentPoint());
  bulge = jig.bulge();
  AcDbObjectId appended = jig.appendedId();
  if (appended.isNull()) return 0;
  // The caller wants only the end point and bulge, so the arc left in the drawing by the drag is
  // erased.
  ArxEntity::Arx_EraseEntity(appended);
  return 1;
}

// The tangent angle at the start replaces the second point, so there is no keyword loop, and no
// settings are saved because none are changed here.
int ArxDraw::Arx_DrawArc(AcGePoint3d start, double tangentAngle, AcGePoint3d& end, double& bulge) {
  bulge = 0.0;
  haulArcJig jig(tangentAngle, start);
  jig.run(L"\n圆弧终点:");
  end = ArxTransClass::Arx_WcsToUcsPoint(jig.endPoint());
  bulge = jig.bulge();
  AcDbObjectId appended = jig.appendedId();
  if (appended.isNull()) return 0;
  ArxEntity::Arx_EraseEntity(appended);
  return 1;
}

void ArxDraw::Arx_RefreshDisplay() {
  AcApDocManager* mgr = acDocManagerPtr();
  AcApDocument* doc = mgr != nullptr ? mgr->curDocument() : nullptr;
  if (doc != nullptr && doc->transactionManager() != nullptr) {
    // Queued first, since flushGraphics draws what has been queued. Without a document both calls
    // are skipped and only the display update runs.
    doc->transactionManager()->queueForGraphicsFlush();
    doc->transactionManager()->flushGraphics();
  }
  acedUpdateDisplay();
}
