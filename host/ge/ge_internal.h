// Shared machinery of the geometry library; not part of the public interface.
#pragma once

#include <cmath>

#include "point2d.h"
#include "point3d.h"
#include "vector2d.h"
#include "vector3d.h"

namespace vxhost {
namespace ge {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Angle reduced to [0, 2 pi); NaN stays NaN.
inline double normAngle(double a) {
  if (!std::isfinite(a)) return a;
  double r = std::fmod(a, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  if (r >= kTwoPi) r = 0.0;
  return r;
}

inline bool finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool finite(const AcGeVector2d& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool finite(const AcGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool finite(const AcGeVector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The x axis of the object coordinate system with normal n (the arbitrary-axis
// rule of the drawing-exchange format: use the world y axis when n is within
// 1/64 of the world z axis, else the world z axis, crossed with n). n need not
// be unit length; the zero vector gives the zero vector.
AcGeVector3d arbitraryXAxis(const AcGeVector3d& n);

}  // namespace ge
}  // namespace vxhost
