// Numeric helpers, and points inside and outside a boundary.
#include "geometry/ArxCalculate.h"

#include <cmath>
#include <cstdlib>

#include "entity/ArxTransClass.h"
#include "frame/scoped_open_internal.h"
#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxLine.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxCalculate)

namespace {

// The generator's value reduced to 0..32767 (the C runtime's range here is
// a multiple of 32768, so the reduction stays uniform).
int rand15() { return std::rand() % 32768; }

template <typename Array>
void exchangeSort(Array& arr, int ascending) {
  const int n = arr.length();
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      bool swap = ascending ? arr[i] > arr[j] : arr[i] < arr[j];
      if (swap) arr.swap(i, j);
    }
  }
}

}  // namespace

double ArxCalculate::Arx_getRandAngle() { return Arx_getRandNum(0.0, 6.2831852); }

double ArxCalculate::Arx_getRandNum(double low, double high) {
  return low + (high - low) * rand15() / 32767.0;
}

int ArxCalculate::Arx_isClockWise3Point(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3) {
  double c = (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
  return c > 0 ? 1 : 0;
}

void ArxCalculate::Arx_TaxisNumArr(AcArray<int>& arr, int ascending) { exchangeSort(arr, ascending); }
void ArxCalculate::Arx_TaxisNumArr(AcGeDoubleArray& arr, int ascending) { exchangeSort(arr, ascending); }

int ArxCalculate::Arx_CalMostDou(AcGeDoubleArray arr, double& largest) {
  if (arr.isEmpty()) return -1;
  int index = 0;
  largest = arr[0];
  for (int i = 1; i < arr.length(); ++i) {
    if (arr[i] > largest) {
      largest = arr[i];
      index = i;
    }
  }
  return index;
}

double ArxCalculate::Arx_RoundDouble(double x, int digits) {
  if (digits < 0) digits = 0;
  const double f = std::pow(10.0, digits);
  const double scaled = x * f + 0.5;
  if (!std::isfinite(scaled) || !std::isfinite(f)) return x;
  // Truncation toward zero in floating point: the same value the 32-bit
  // conversion gave wherever it was defined, and defined everywhere else.
  return std::trunc(scaled) / f;
}

void ArxCalculate::Arx_converseIdArr(AcDbObjectIdArray& ids) {
  AcDbObjectIdArray reversed;
  for (int i = ids.length() - 1; i >= 0; --i) reversed.append(ids[i]);
  ids.removeAll();
  ids.append(reversed);
}

namespace {

// v turned about the origin by angle in the XY plane.
AcGeVector3d rotatedXY(double vx, double vy, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return AcGeVector3d(vx * c - vy * s, vx * s + vy * c, 0.0);
}

}  // namespace

AcGePoint3d ArxCalculate::Arx_calPtOfCircleCenter(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3) {
  AcGePoint3d result(0.0, 0.0, 0.0);
  AcGePoint3d m1((p2.x - p1.x) * 0.5 + p1.x, (p2.y - p1.y) * 0.5 + p1.y, 0.0);
  AcGePoint3d b1 = m1 + rotatedXY(p1.x - m1.x, p1.y - m1.y, 1.5707963);
  AcGePoint3d m2((p3.x - p2.x) * 0.5 + p2.x, (p3.y - p2.y) * 0.5 + p2.y, 0.0);
  AcGePoint3d b2 = m2 + rotatedXY(p2.x - m2.x, p2.y - m2.y, 1.5707963);
  // Parallel bisectors find nothing and leave the origin.
  ArxLine::Arx_GetintersectPtOfLine(m1, b1, m2, b2, result);
  return result;
}

int ArxCalculate::Arx_getPLinePointOfLBRT(AcGePoint3dArray pts, AcGePoint3d& leftBottom,
                                          AcGePoint3d& rightTop) {
  leftBottom = AcGePoint3d(0.0, 0.0, 0.0);
  rightTop = AcGePoint3d(0.0, 0.0, 0.0);
  if (pts.isEmpty()) return 0;
  AcGePoint3d first = ArxTransClass::Arx_WcsToUcsPoint(pts[0]);
  double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
  for (int i = 1; i < pts.length(); ++i) {
    AcGePoint3d u = ArxTransClass::Arx_WcsToUcsPoint(pts[i]);
    if (u.x < minX) minX = u.x;
    if (u.x > maxX) maxX = u.x;
    if (u.y < minY) minY = u.y;
    if (u.y > maxY) maxY = u.y;
  }
  leftBottom = ArxTransClass::Arx_UcsToWcsPoint(AcGePoint3d(minX, minY, 0.0));
  rightTop = ArxTransClass::Arx_UcsToWcsPoint(AcGePoint3d(maxX, maxY, 0.0));
  return 1;
}

int ArxCalculate::Arx_GetPointInRegion(AcDbObjectId boundary, AcGePoint3d& pt) {
  AcGePoint3dArray v;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, v);
  const int n = v.length();
  if (n < 3) return 0;
  if (n == 3) {
    // Midpoint of the median from vertex 2: inside any proper triangle.
    pt.x = ((v[0].x + v[1].x) * 0.5 + v[2].x) * 0.5;
    pt.y = ((v[0].y + v[1].y) * 0.5 + v[2].y) * 0.5;
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (std::abs(i - j) <= 1) continue;
      pt.x = (v[i].x + v[j].x) * 0.5;
      pt.y = (v[i].y + v[j].y) * 0.5;
      if (ArxJudgeClass::Arx_JudgePointInRegion(pt, boundary) == 1) return 1;
    }
  }
  return 0;
}

int ArxCalculate::Arx_GetPointOutRegion(AcDbObjectId boundary, AcGePoint3d& pt) {
  AcGePoint3d q = pt;
  if (Arx_GetPointInRegion(boundary, q) == 0) return 0;
  pt.x = q.x;
  pt.y = q.y;
  // A tool ray straight down from q; it never enters the drawing. It meets
  // the boundary in plan (both projected onto the world XY plane), as the
  // containment test sees it: a boundary at any elevation, or with vertices
  // at several heights, is crossed whatever the caller's z.
  auto* ray = new AcDbRay();
  ray->setBasePoint(q);
  ray->setUnitDir(AcGeVector3d(0.0, -1.0, 0.0));
  AcGePoint3dArray crossings;
  {
    varnox::detail::ScopedOpen<AcDbEntity> ent(boundary, AcDb::kForRead);
    if (ent) ray->intersectWith(ent.get(), AcDb::kOnBothOperands, AcGePlane::kXYPlane, crossings);
  }
  ray->close();
  for (int k = 0; k < crossings.length(); ++k) {
    // The crossing's offset scaled by its own length plus 10: beyond it.
    double vx = crossings[k].x - q.x, vy = crossings[k].y - q.y;
    double scale = std::sqrt(vx * vx + vy * vy) + 10.0;
    pt.x = q.x + vx * scale;
    pt.y = q.y + vy * scale;
    if (ArxJudgeClass::Arx_JudgePointInRegion(pt, boundary) == 0) return 1;
  }
  return 0;
}
