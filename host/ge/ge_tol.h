// AcGeTol: the two tolerances of the geometry library, and AcGeContext::gTol,
// the process-wide default every operation takes when none is given.
//
// equalPoint: two points are equal when their distance is at most this value.
// equalVector: two vectors are equal when the length of their difference is at
// most this value; directions are parallel when the sine of the angle between
// them is at most this value.
#pragma once

#include "base/export.h"

class VXHOST_API AcGeTol {
 public:
  constexpr AcGeTol() = default;
  constexpr AcGeTol(double equalPoint, double equalVector) : point_(equalPoint), vector_(equalVector) {}

  double equalPoint() const { return point_; }
  double equalVector() const { return vector_; }
  // Negative or NaN values are stored as given; callers that pass them get
  // comparisons that never succeed.
  void setEqualPoint(double val) { point_ = val; }
  void setEqualVector(double val) { vector_ = val; }

 private:
  double point_ = 1e-10;
  double vector_ = 1e-12;
};

struct VXHOST_API AcGeContext {
  // The default tolerance; equality operators of points and vectors use it.
  static AcGeTol gTol;
};
