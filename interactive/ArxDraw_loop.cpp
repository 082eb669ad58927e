// The drawing loops, tracking and the squared closing corner.
#include <cmath>
#include <cwchar>

#include "entity/ArxEntity.h"
#include "entity/ArxTransClass.h"
#include "geometry/ArkFind.h"
#include "geometry/ArxArc.h"
#include "geometry/ArxCurve.h"
#include "geometry/ArxPolyline.h"
#include "interactive/ArxDraw.h"
#include "interactive/ArxDraw_internal.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxLine.h"
#include "spatial/ArxSelectEntity.h"

using namespace arxdraw;

namespace {

constexpr double kDefaultLength = 10.0;
constexpr double kQuarterTurn = 1.5707963;
constexpr double kTrackTol = 1e-05;
constexpr int kMaxRepeat = 100000;

const ACHAR* const kStartKeywords = L"Point Line";
const ACHAR* const kStartPrompt = L"\n指定起点[参照点<P>/参照线<L>]:";
const ACHAR* const kNextKeywords = L"Arc Close Dist Point Line Orth Undo";
const ACHAR* const kNextPrompt =
    L"\n指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/正交<O>/放弃<U>]:";
const ACHAR* const kTrackKeywords = L"Arc Close Dist Point Line Track Orth Undo";
const ACHAR* const kTrackPrompt =
    L"\n指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/跟踪<T>/正交<O>/放弃<U>]:";

bool near2d(const AcGePoint3d& a, const AcGePoint3d& b) {
  return std::fabs(a.x - b.x) < kTrackTol && std::fabs(a.y - b.y) < kTrackTol;
}

AcGePoint3d flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

bool is(const ACHAR* kw, const ACHAR* name) { return CString(kw).CompareNoCase(name) == 0; }

// The working polyline: erased and created anew from the points and
// bulges (one 0.0 added for the last vertex).
void rebuild(AcDbObjectId& polylineId, const AcGePoint3dArray& points, const AcGeDoubleArray& bulges) {
  if (!polylineId.isNull()) ArxEntity::Arx_EraseEntity(polylineId);
  AcGeDoubleArray all = bulges;
  all.append(0.0);
  polylineId = ArxPolyline::Arx_CreatePolyine(points, all);
}

// Reads a number the way the C runtime's wide conversions do: the leading
// number of the text, 0 when there is none.
double readReal(const std::wstring& s) { return std::wcstod(s.c_str(), nullptr); }
long readInt(const std::wstring& s) {
  long v = std::wcstol(s.c_str(), nullptr, 10);
  return v;
}

// The length text of "Dist": updates length and count; false when the
// text gives nothing that can be drawn.
bool parseRepeat(const std::wstring& s, double& length, long& count) {
  count = 1;
  double newLength = length;
  size_t star = s.find(L'*');
  if (star == std::wstring::npos) {
    if (!s.empty()) newLength = std::fabs(readReal(s));
  } else if (star == 0) {
    count = readInt(s.substr(1));
  } else {
    std::wstring before = s.substr(0, star), after = s.substr(star + 1);
    double a = readReal(before), b = readReal(after);
    if (b < a) {
      newLength = std::fabs(a);
      count = readInt(after);
    } else {
      count = readInt(before);
      newLength = std::fabs(b);
    }
  }
  if (count < 1) count = 1;
  if (!std::isfinite(newLength) || count > kMaxRepeat) return false;
  length = newLength;
  return true;
}

}  // namespace

int ArxDraw::Arx_Draw(AcDbObjectId& polylineId) { return Arx_DrawLoop(polylineId, 0); }

int ArxDraw::Arx_DrawArch(AcDbObjectId& polylineId) { return Arx_DrawLoop(polylineId, 1); }

int ArxDraw::Arx_DrawLoop(AcDbObjectId& polylineId, int arch) {
  polylineId = AcDbObjectId();
  DrawSettings settings;
  AcGePoint3dArray points;
  AcGeDoubleArray bulges;
  double nextBulge = 0.0;
  double defaultLength = kDefaultLength;
  int ortho = arch ? 1 : 0;

  ads_point got;
  AcGePoint3d current;
  acedInitGet(0, kStartKeywords);
  int rc = acedGetPoint(nullptr, kStartPrompt, got);
  if (rc == RTNORM) {
    current = ArxTransClass::Arx_UcsToWcsPoint(AcGePoint3d(got[0], got[1], got[2]));
  } else if (rc == RTKWORD) {
    ACHAR kw[64] = {0};
    acedGetInput(kw, 64);
    AcGePoint3d ref;
    if (is(kw, L"Point")) {
      if (Arx_getPtOfReferToPt(ref) != 1) return 0;
      current = ref;
    } else if (is(kw, L"Line")) {
      if (Arx_getPtOfReferToLine(ref) != 1) return 0;
      current = ArxTransClass::Arx_UcsToWcsPoint(ref);
    } else {
      return 0;
    }
  } else {
    return 0;
  }
  points.append(current);

  // Adds a world point ending a segment of the given bulge.
  auto addPoint = [&](const AcGePoint3d& world, double bulge) {
    points.append(world);
    bulges.append(bulge);
    current = world;
    rebuild(polylineId, points, bulges);
  };

  for (;;) {
    int n = points.length();
    bool prepared = ortho && n >= 2;
    AcGePoint3d savedBase;
    double savedAngle = 0.0;
    int savedOrtho = 0, savedOsmode = 0;
    if (prepared) {
      savedBase = getPoint(L"SNAPBASE");
      savedAngle = getReal(L"SNAPANG");
      savedOrtho = getShort(L"ORTHOMODE");
      savedOsmode = getShort(L"OSMODE");
      // The grid of the user system along the last segment.
      AcGePoint3d p = ArxTransClass::Arx_WcsToUcsPoint(points[n - 2]);
      AcGePoint3d q = ArxTransClass::Arx_WcsToUcsPoint(points[n - 1]);
      setShort(L"ORTHOMODE", 1);
      setShort(L"OSMODE", 0);
      setReal(L"SNAPANG", angleOf(p, q) + kQuarterTurn);
      setPoint2d(L"SNAPBASE", q.x, q.y);
    }
    AcGePoint3d base = ArxTransClass::Arx_WcsToUcsPoint(current);
    ads_point b = {base.x, base.y, base.z};
    bool track = !arch && n >= 2;
    acedInitGet(0, track ? kTrackKeywords : kNextKeywords);
    rc = acedGetPoint(b, track ? kTrackPrompt : kNextPrompt, got);
    if (prepared) {
      setPoint2d(L"SNAPBASE", savedBase.x, savedBase.y);
      setReal(L"SNAPANG", savedAngle);
      setShort(L"ORTHOMODE", savedOrtho);
      setShort(L"OSMODE", savedOsmode);
    }
    if (rc == RTNORM) {
      addPoint(ArxTransClass::Arx_UcsToWcsPoint(AcGePoint3d(got[0], got[1], got[2])), 0.0);
      continue;
    }
    if (rc != RTKWORD) break;
    ACHAR kw[64] = {0};
    acedGetInput(kw, 64);
    AcGePoint3d next;
    if (is(kw, L"Point")) {
      if (Arx_getPtOfReferToPt(next) == 1) addPoint(next, 0.0);
    } else if (is(kw, L"Line")) {
      if (Arx_getPtOfReferToLine(next) == 1) addPoint(ArxTransClass::Arx_UcsToWcsPoint(next), 0.0);
    } else if (is(kw, L"Track") && track) {
      AcDbObjectIdArray excluded;
      if (!polylineId.isNull()) excluded.append(polylineId);
      if (Arx_getPtTrack(excluded, points, bulges, next, nextBulge) == 1) addPoint(next, nextBulge);
    } else if (is(kw, L"Orth")) {
      ortho = ortho ? 0 : 1;
      acutPrintf(ortho ? L"\n正交打开!" : L"\n正交关闭!");
    } else if (is(kw, L"Arc")) {
      if (Arx_DrawArcOf3pt(ArxTransClass::Arx_WcsToUcsPoint(current), next, nextBulge) == 1)
        addPoint(ArxTransClass::Arx_UcsToWcsPoint(next), nextBulge);
    } else if (is(kw, L"Dist")) {
      if (n < 2) continue;
      ACHAR prompt[128] = {0};
      swprintf(prompt, 128, L"\n指定长度<%0.3f>:", defaultLength);
      ACHAR text[1024] = {0};
      long count = 1;
      double length = defaultLength;
      if (acedGetString(1, prompt, text, 1024) == RTNORM && !parseRepeat(text, length, count)) continue;
      defaultLength = length;
      AcGeVector3d dir(points[n - 1].x - points[n - 2].x, points[n - 1].y - points[n - 2].y, 0.0);
      if (dir.length() <= AcGeContext::gTol.equalPoint()) continue;
      dir.normalize();
      dir *= length;
      for (long i = 0; i < count; ++i) {
        AcGePoint3d last = points.last();
        current = AcGePoint3d(last.x + dir.x, last.y + dir.y, 0.0);
        points.append(current);
        bulges.append(0.0);
      }
      rebuild(polylineId, points, bulges);
    } else if (is(kw, L"Undo")) {
      if (n < 2) continue;
      points.removeLast();
      bulges.removeLast();
      current = points.last();
      rebuild(polylineId, points, bulges);
    } else if (is(kw, L"Close")) {
      if (n < 3) continue;
      AcGePoint3dArray closedPoints = points;
      AcGeDoubleArray closedBulges = bulges;
      if (arch && ortho) {
        while (closedBulges.length() < closedPoints.length()) closedBulges.append(0.0);
        Arx_calArchClosePLine(closedPoints, closedBulges);
      } else {
        closedBulges.append(0.0);
        if (!closedPoints.first().isEqualTo(closedPoints.last())) {
          closedPoints.append(closedPoints.first());
          closedBulges.append(0.0);
        }
      }
      AcDbObjectId closed = ArxPolyline::Arx_CreateClosePolyine(closedPoints, closedBulges);
      if (closed.isNull()) break;  // the working polyline stays
      if (!polylineId.isNull()) ArxEntity::Arx_EraseEntity(polylineId);
      polylineId = closed;
      return 1;
    }
  }
  if (polylineId.isNull()) return 0;
  return 1;
}

void ArxDraw::Arx_getPtTrack_passline(AcGePoint3d pt, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  AcDbObjectIdArray found;
  ArxSelectEntity::Arx_SelectEntOfPassPoint(ArxTransClass::Arx_WcsToUcsPoint(pt), found);
  for (int i = 0; i < found.length(); ++i) {
    AcDbObjectId id = found[i];
    if (ArxJudgeClass::Arx_JudgeIsPolyline(id) == 1 || ArxJudgeClass::Arx_JudgeIsAcDbLine(id) == 1 ||
        ArxJudgeClass::Arx_JudgeIsAcDbArc(id) == 1)
      ids.append(id);
  }
}

int ArxDraw::Arx_getPtTrack_Next(AcDbObjectIdArray excluded, AcGePoint3d previous, AcGePoint3d last,
                                 AcDbObjectId traced, AcGePoint3dArray& points, AcGeDoubleArray& bulges) {
  previous = flat(previous);
  last = flat(last);
  if (ArxJudgeClass::Arx_JudgeIsPolyline(traced) == 1) {
    AcGePoint3dArray v;
    AcGeDoubleArray b;
    ArxPolyline::Arx_TakeAllPLinePtArr(traced, v, b);
    int n = v.length();
    if (n < 2) return 0;
    while (b.length() < n) b.append(0.0);
    for (int k = 0; k < n; ++k) v[k] = flat(v[k]);
    int i = -1;
    for (int k = 0; k < n && i < 0; ++k)
      if (near2d(v[k], last)) i = k;
    if (i < 0) return 1;
    bool forward;
    if (i == 0)
      forward = true;
    else if (i == n - 1)
      forward = false;
    else
      forward = near2d(previous, v[i - 1]);
    // Each vertex with the bulge of the traced segment that leads to it.
    int k = i;
    for (;;) {
      int to = forward ? k + 1 : k - 1;
      if (to < 0 || to >= n) break;
      double bulge = forward ? b[k] : -b[to];
      points.append(v[to]);
      bulges.append(bulge);
      k = to;
      AcDbObjectIdArray at;
      Arx_getPtTrack_passline(v[to], at);
      int others = 0;
      for (int j = 0; j < at.length(); ++j)
        if (ArkFind::Arx_FindIdInIdArr(at[j], excluded) < 0) ++others;
      if (others != 1) break;
    }
    return 1;
  }
  AcGePoint3d s, e;
  double bulge = 0.0;
  if (ArxJudgeClass::Arx_JudgeIsAcDbArc(traced) == 1) {
    if (ArxArc::Arx_TransArcToPolyline(traced, s, e, bulge) == 0) return 0;
  } else if (ArxCurve::Arx_GetCurveSEPoint(traced, s, e) == 0) {
    return 0;
  }
  s = flat(s);
  e = flat(e);
  if (near2d(last, s)) {
    if (near2d(previous, e)) return 0;
    points.append(e);
    bulges.append(bulge);
  } else if (near2d(last, e)) {
    if (near2d(previous, s)) return 0;
    points.append(s);
    bulges.append(-bulge);
  }
  return 1;
}

int ArxDraw::Arx_getPtTrack(AcDbObjectIdArray excluded, AcGePoint3dArray& points, AcGeDoubleArray& bulges,
                            AcGePoint3d& lastPoint, double& lastBulge) {
  if (points.length() < 2) return 0;
  const int before = points.length();
  for (;;) {
    int n = points.length();
    AcDbObjectIdArray candidates;
    Arx_getPtTrack_passline(points[n - 1], candidates);
    AcDbObjectIdArray left;
    for (int j = 0; j < candidates.length(); ++j)
      if (ArkFind::Arx_FindIdInIdArr(candidates[j], excluded) < 0) left.append(candidates[j]);
    if (left.length() != 1) break;
    AcDbObjectId traced = left[0];
    if (Arx_getPtTrack_Next(excluded, points[n - 2], points[n - 1], traced, points, bulges) == 0) break;
    if (points.length() == n) break;
    // A line or an arc: go on from its other end, not along it again.
    if (ArxJudgeClass::Arx_JudgeIsPolyline(traced) == 1) break;
    excluded.append(traced);
  }
  if (points.length() == before) return 0;
  // The last traced vertex is handed back for the caller to add.
  lastPoint = points.last();
  lastBulge = bulges.last();
  points.removeLast();
  bulges.removeLast();
  return 1;
}

void ArxDraw::Arx_calArchClosePLine(AcGePoint3dArray& points, AcGeDoubleArray& bulges) {
  int n = points.length();
  if (n < 3) return;
  const AcGePoint3d p0 = points[0];
  AcGeVector3d d(points[1].x - p0.x, points[1].y - p0.y, 0.0);
  AcGePoint3d q(p0.x - d.y, p0.y + d.x, p0.z);
  AcGePoint3d x;
  if (ArxLine::Arx_GetInterOfLineThis(p0, q, points[n - 2], points[n - 1], x) != 0) {
    points.removeLast();
    bulges.removeLast();
    points.append(AcGePoint3d(x.x, x.y, 0.0));
    bulges.append(0.0);
    return;
  }
  AcGePoint3d lastPt = points[n - 1];
  AcGePoint3d along(lastPt.x + d.x, lastPt.y + d.y, lastPt.z);
  if (ArxLine::Arx_GetintersectPtOfLine(p0, q, along, lastPt, x) != 0) {
    points.append(AcGePoint3d(x.x, x.y, 0.0));
    bulges.append(0.0);
  }
}
