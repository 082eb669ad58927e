// B-spline basis functions and rational curve evaluation shared by the 2D and
// 3D NURBS curves. Algorithms A2.1, A2.3 and A4.2 of Piegl & Tiller, "The
// NURBS Book", 2nd ed., Springer 1997.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vxhost {
namespace ge {
namespace nurbs {

// The knot span index i with U[i] <= u < U[i+1], clamped to [p, n - 1] where
// n is the number of control points (A2.1).
inline int findSpan(int n, int p, double u, const double* U) {
  if (u >= U[n]) {
    int i = n - 1;
    while (i > p && U[i] >= U[n]) --i;
    return i;
  }
  if (u <= U[p]) {
    int i = p;
    while (i < n - 1 && U[i + 1] <= U[p]) ++i;
    return i;
  }
  int lo = p, hi = n;
  int mid = (lo + hi) / 2;
  while (u < U[mid] || u >= U[mid + 1]) {
    if (u < U[mid])
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
  }
  return mid;
}

// The basis functions N_{span-p+j, p}(u), j = 0..p, into N, for any degree
// (A2.2).
inline void basisFuns(int span, double u, int p, const double* U, std::vector<double>& N) {
  N.assign(p + 1, 0.0);
  std::vector<double> left(p + 1), right(p + 1);
  N[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double den = right[r + 1] + left[j - r];
      const double temp = den != 0.0 ? N[r] / den : 0.0;
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

// Highest degree the evaluator supports (fixed scratch storage, no heap).
constexpr int kMaxDegree = 24;
constexpr int kMaxDeriv = 4;

// ders[k][j]: k-th derivative of the basis function N_{span-p+j, p} at u, for
// k = 0..nd, nd <= kMaxDeriv (A2.3).
inline void dersBasisFuns(int span, double u, int p, int nd, const double* U,
                          double (&ders)[kMaxDeriv + 1][kMaxDegree + 1]) {
  double ndu[kMaxDegree + 1][kMaxDegree + 1];
  double left[kMaxDegree + 1], right[kMaxDegree + 1];
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int k = 0; k <= nd; ++k)
    for (int j = 0; j <= p; ++j) ders[k][j] = 0.0;
  for (int j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];
  double a[2][kMaxDegree + 1];
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= nd && k <= p; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
        d = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
        d += a[s2][k] * ndu[r][pk];
      }
      ders[k][r] = d;
      std::swap(s1, s2);
    }
  }
  double r = p;
  for (int k = 1; k <= nd && k <= p; ++k) {
    for (int j = 0; j <= p; ++j) ders[k][j] *= r;
    r *= (p - k);
  }
}

// Point (out[0]) and derivatives out[1..nd] of the curve with n control
// points of dimension D (ctrl[i * D + c]) and optional weights (A4.2).
// Derivatives above kMaxDeriv are reported as zero.
template <int D>
void evalCurve(int p, const double* U, int n, const double* ctrl, const double* w, double u, int nd,
               double (&out)[kMaxDeriv + 1][D]) {
  const int span = findSpan(n, p, u, U);
  double ders[kMaxDeriv + 1][kMaxDegree + 1];
  nd = std::min(nd, kMaxDeriv);
  dersBasisFuns(span, u, p, nd, U, ders);
  double aders[kMaxDeriv + 1][D];
  double wders[kMaxDeriv + 1];
  for (int k = 0; k <= nd; ++k) {
    for (int c = 0; c < D; ++c) aders[k][c] = 0.0;
    wders[k] = 0.0;
    for (int j = 0; j <= p; ++j) {
      const int i = span - p + j;
      const double wi = w ? w[i] : 1.0;
      const double f = ders[k][j] * wi;
      for (int c = 0; c < D; ++c) aders[k][c] += f * ctrl[i * D + c];
      wders[k] += f;
    }
  }
  for (int k = 0; k <= kMaxDeriv; ++k)
    for (int c = 0; c < D; ++c) out[k][c] = 0.0;
  for (int k = 0; k <= nd; ++k) {
    double v[D];
    for (int c = 0; c < D; ++c) v[c] = aders[k][c];
    double bin = 1.0;
    for (int i = 1; i <= k; ++i) {
      bin = bin * (k - i + 1) / i;
      for (int c = 0; c < D; ++c) v[c] -= bin * wders[i] * out[k - i][c];
    }
    for (int c = 0; c < D; ++c) out[k][c] = v[c] / wders[0];
  }
}

// Whether the definition is usable: 1 <= degree <= kMaxDegree, enough control points,
// n + p + 1 non-decreasing finite knots with a non-empty range, weights
// absent or n positive finite values.
inline bool validDefinition(int p, int n, const double* U, int numKnots, const double* w, int numWeights) {
  if (p < 1 || p > kMaxDegree || n < p + 1 || numKnots != n + p + 1) return false;
  for (int i = 0; i < numKnots; ++i) {
    if (!std::isfinite(U[i])) return false;
    if (i > 0 && U[i] < U[i - 1]) return false;
  }
  if (!(U[p] < U[n])) return false;
  if (numWeights != 0) {
    if (numWeights != n) return false;
    for (int i = 0; i < n; ++i)
      if (!(w[i] > 0.0) || !std::isfinite(w[i])) return false;
  }
  return true;
}

}  // namespace nurbs
}  // namespace ge
}  // namespace vxhost
