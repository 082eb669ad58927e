// Curve queries.
#include "geometry/ArxCurve.h"

#include "frame/scoped_open_internal.h"

// Answers read-only questions about one curve entity per call. Each method opens the curve through
// a ScopedOpen that lasts until the method returns, and converts parameters to distances and
// distances to points where a length is needed. Nothing is kept between calls.
VARNOX_DEFINE_UTILITY_CLASS(ArxCurve)

namespace {
using Curve = varnox::detail::ScopedOpen<AcDbCurve>;
}  // namespace

int ArxCurve::Arx_GetCurveSEPoint(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  Curve curve(id, AcDb::kForRead);
  if (!curve) return 0;
  curve->getStartPoint(start);
  curve->getEndPoint(end);
  return 1;
}

int ArxCurve::Arx_GetCurveMidPoint(AcDbObjectId id, AcGePoint3d& mid) {
  Curve curve(id, AcDb::kForRead);
  if (!curve) return 0;
  double endParam = 0.0, length = 0.0;
  // Each call needs the value the one before it wrote, so the chain stops at the first failure.
  bool ok = curve->getEndParam(endParam) == Acad::eOk &&
            curve->getDistAtParam(endParam, length) == Acad::eOk &&
            curve->getPointAtDist(length * 0.5, mid) == Acad::eOk;
  return ok ? 1 : 0;
}

int ArxCurve::Arx_getClosestPointTo(AcDbObjectId id, AcGePoint3d pt, AcGePoint3d& closest) {
  Curve curve(id, AcDb::kForRead);
  if (!curve) return 0;
  curve->getClosestPointTo(pt, closest, false);
  return 1;
}

int ArxCurve::Arx_GetCurveArea(AcDbObjectId id, double& area) {
  area = 0.0;
  Curve curve(id, AcDb::kForRead);
  if (!curve) return 0;
  curve->getArea(area);
  return 1;
}

int ArxCurve::Arx_TakePartPoint(AcDbObjectId id, double partLen, AcGePoint3dArray& out) {
  out.setLogicalLength(0);
  if (partLen < 1e-7) return 0;
  Curve curve(id, AcDb::kForRead);
  if (!curve) return 0;
  double length = 0.0;
  AcGePoint3d endPoint;
  curve->getEndPoint(endPoint);
  curve->getDistAtPoint(endPoint, length);
  // A closed curve ends where it starts (distance 0): measure its end
  // parameter instead.
  if (length < 1.0) {
    double endParam = 0.0;
    curve->getEndParam(endParam);
    curve->getDistAtParam(endParam, length);
  }
  // With partLen 3 a curve of length 10 gives points at 3, 6 and 9, one of length 9 only 3 and 6.
  // The wide counter matters for fine spacing: length 1000 at 1e-7 takes about 1e10 steps.
  for (long long k = 1; static_cast<double>(k) * partLen < length; ++k) {
    AcGePoint3d pt;
    if (curve->getPointAtDist(static_cast<double>(k) * partLen, pt) == Acad::eOk) out.append(pt);
  }
  return partLen < length ? 1 : 0;
}
