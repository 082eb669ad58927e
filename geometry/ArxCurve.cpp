// Curve queries.
#include "geometry/ArxCurve.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxCurve)

namespace {
AcDbCurve* openCurve(AcDbObjectId id) {
  AcDbCurve* curve = nullptr;
  if (acdbOpenObject(curve, id, AcDb::kForRead) != Acad::eOk) return nullptr;
  return curve;
}
}  // namespace

int ArxCurve::Arx_GetCurveSEPoint(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  AcDbCurve* curve = openCurve(id);
  if (curve == nullptr) return 0;
  curve->getStartPoint(start);
  curve->getEndPoint(end);
  curve->close();
  return 1;
}

int ArxCurve::Arx_GetCurveMidPoint(AcDbObjectId id, AcGePoint3d& mid) {
  AcDbCurve* curve = openCurve(id);
  if (curve == nullptr) return 0;
  double endParam = 0.0, length = 0.0;
  bool ok = curve->getEndParam(endParam) == Acad::eOk &&
            curve->getDistAtParam(endParam, length) == Acad::eOk &&
            curve->getPointAtDist(length * 0.5, mid) == Acad::eOk;
  curve->close();
  return ok ? 1 : 0;
}

int ArxCurve::Arx_getClosestPointTo(AcDbObjectId id, AcGePoint3d pt, AcGePoint3d& closest) {
  AcDbCurve* curve = openCurve(id);
  if (curve == nullptr) return 0;
  curve->getClosestPointTo(pt, closest, false);
  curve->close();
  return 1;
}

int ArxCurve::Arx_GetCurveArea(AcDbObjectId id, double& area) {
  area = 0.0;
  AcDbCurve* curve = openCurve(id);
  if (curve == nullptr) return 0;
  curve->getArea(area);
  curve->close();
  return 1;
}

int ArxCurve::Arx_TakePartPoint(AcDbObjectId id, double partLen, AcGePoint3dArray& out) {
  out.setLogicalLength(0);
  if (partLen < 1e-7) return 0;
  AcDbCurve* curve = openCurve(id);
  if (curve == nullptr) return 0;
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
  for (long long k = 1; static_cast<double>(k) * partLen < length; ++k) {
    AcGePoint3d pt;
    if (curve->getPointAtDist(static_cast<double>(k) * partLen, pt) == Acad::eOk) out.append(pt);
  }
  curve->close();
  return partLen < length ? 1 : 0;
}
