// Coordinate conversions through the host.
#include "entity/ArxTransClass.h"

// Converts points and vectors by funnelling every public form into trans, which makes the single
// acedTrans call. point3, vector3 and array3 unpack the coordinates and choose position or
// displacement; point2 and vector2 go through the three-component helpers with z = 0. The system
// codes are 0 for world, 1 for current user and 2 for display.
VARNOX_DEFINE_UTILITY_CLASS(ArxTransClass)

namespace {

// One acedTrans call; out keeps its value when the host cannot convert.
void trans(const double in[3], int from, int to, int displacement, double out[3]) {
  resbuf rbFrom{};
  rbFrom.restype = RTSHORT;
  rbFrom.resval.rint = static_cast<short>(from);
  resbuf rbTo{};
  rbTo.restype = RTSHORT;
  rbTo.resval.rint = static_cast<short>(to);
  ads_point p = {in[0], in[1], in[2]};
  // Seeded from out, so that copying r back after a failed call restores what the caller had.
  ads_point r = {out[0], out[1], out[2]};
  acedTrans(p, &rbFrom, &rbTo, displacement, r);
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

AcGePoint3d point3(const AcGePoint3d& pt, int from, int to) {
  double in[3] = {pt.x, pt.y, pt.z};
  // These zeros are the result when the conversion fails.
  double out[3] = {0, 0, 0};
  trans(in, from, to, 0, out);
  return AcGePoint3d(out[0], out[1], out[2]);
}

AcGePoint2d point2(const AcGePoint2d& pt, int from, int to) {
  AcGePoint3d r = point3(AcGePoint3d(pt.x, pt.y, 0.0), from, to);
  return AcGePoint2d(r.x, r.y);
}

// Displacement 1 ignores the origins. With a user system shifted to (10, 0, 0) and parallel axes,
// the world vector (1, 0, 0) stays (1, 0, 0), whereas point3 would turn the same numbers into (-9,
// 0, 0).
AcGeVector3d vector3(const AcGeVector3d& v, int from, int to) {
  double in[3] = {v.x, v.y, v.z};
  double out[3] = {0, 0, 0};
  trans(in, from, to, 1, out);
  return AcGeVector3d(out[0], out[1], out[2]);
}

AcGeVector2d vector2(const AcGeVector2d& v, int from, int to) {
  AcGeVector3d r = vector3(AcGeVector3d(v.x, v.y, 0.0), from, to);
  return AcGeVector2d(r.x, r.y);
}

void array3(double* const pt, double (&result)[3], int from, int to) {
  // The copy is complete before trans writes to result, which makes converting in place work.
  double in[3] = {pt[0], pt[1], pt[2]};  // pt may be result
  trans(in, from, to, 0, result);
}

}  // namespace

// The last two arguments in this group are the source and target codes, in that order.
AcGePoint3d ArxTransClass::Arx_WcsToUcsPoint(AcGePoint3d pt) { return point3(pt, 0, 1); }
AcGePoint2d ArxTransClass::Arx_WcsToUcsPoint(AcGePoint2d pt) { return point2(pt, 0, 1); }
void ArxTransClass::Arx_WcsToUcsPoint(double* const pt, double (&result)[3]) { array3(pt, result, 0, 1); }
AcGePoint3d ArxTransClass::Arx_WcsToDcsPoint(AcGePoint3d pt) { return point3(pt, 0, 2); }
AcGePoint2d ArxTransClass::Arx_WcsToDcsPoint(AcGePoint2d pt) { return point2(pt, 0, 2); }
void ArxTransClass::Arx_WcsToDcsPoint(double* const pt, double (&result)[3]) { array3(pt, result, 0, 2); }
AcGePoint3d ArxTransClass::Arx_UcsToWcsPoint(AcGePoint3d pt) { return point3(pt, 1, 0); }
AcGePoint2d ArxTransClass::Arx_UcsToWcsPoint(AcGePoint2d pt) { return point2(pt, 1, 0); }
void ArxTransClass::Arx_UcsToWcsPoint(double* const pt, double (&result)[3]) { array3(pt, result, 1, 0); }
AcGePoint3d ArxTransClass::Arx_DcsToWcsPoint(AcGePoint3d pt) { return point3(pt, 2, 0); }
AcGePoint3d ArxTransClass::Arx_DcsToUcsPoint(AcGePoint3d pt) { return point3(pt, 2, 0); }
AcGeVector3d ArxTransClass::Arx_WcsToUcsVector(AcGeVector3d v) { return vector3(v, 0, 1); }
AcGeVector2d ArxTransClass::Arx_WcsToUcsVector(AcGeVector2d v) { return vector2(v, 0, 1); }
AcGeVector3d ArxTransClass::Arx_UcsToWcsVector(AcGeVector3d v) { return vector3(v, 1, 0); }
AcGeVector2d ArxTransClass::Arx_UcsToWcsVector(AcGeVector2d v) { return vector2(v, 1, 0); }
