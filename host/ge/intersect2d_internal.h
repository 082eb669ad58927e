// The intersection engine behind AcGeCurveCurveInt2d and the curves'
// intersectWith members.
#pragma once

#include <vector>

#include "curve2d.h"

namespace vxhost {
namespace ge {

struct Hit2d {
  double t1, t2;
  AcGePoint2d p;
  bool tangent;
};

// A common piece of both curves: [a1, b1] on the first, [a2, b2] on the
// second (each ascending; infinite for unbounded pieces of lines).
struct Overlap2d {
  double a1, b1, a2, b2;
};

// All intersections of c1 and c2, each within its own bounds, sorted by t1,
// points closer than tol.equalPoint() merged, points inside overlaps left out.
void intersectCurves(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeTol& tol,
                     std::vector<Hit2d>& hits, std::vector<Overlap2d>& overlaps);

}  // namespace ge
}  // namespace vxhost
