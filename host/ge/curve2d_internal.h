// Machinery shared by the 2D curve kinds and the intersection code.
#pragma once

#include <vector>

#include "curve2d.h"

namespace vxhost {
namespace ge {

// The bounded parameter range; false for a curve unbounded at either end.
bool boundedRange(const AcGeCurve2d& c, double& a, double& b);

// Increasing parameters over [a, b], both included, dense enough that between
// two neighbours the curve turns by a small angle and has no inflection of
// consequence: the sampling used by every numeric search.
void sampleParams(const AcGeCurve2d& c, double a, double b, std::vector<double>& ts);

// Point and first two derivatives at t.
void eval2(const AcGeCurve2d& c, double t, AcGePoint2d& p, AcGeVector2d& d1, AcGeVector2d& d2);

// Numeric closest parameter on [a, b]: roots of (C(t) - p) . C'(t) along the
// sampled range plus both ends, the nearest one kept (lowest parameter on
// ties).
double closestParamNumeric(const AcGeCurve2d& c, const AcGePoint2d& p, double a, double b);

// Signed area between the piece [t1, t2] and its chord by Gauss-Legendre
// quadrature of Green's integrand relative to C(t1).
double areaNumeric(const AcGeCurve2d& c, double t1, double t2);

// The size of the curve's bounded extents (at least 1), the scale relative
// tolerances are taken against.
double curveScale(const AcGeCurve2d& c);

}  // namespace ge
}  // namespace vxhost
