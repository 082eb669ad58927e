// Numeric building blocks of the geometry library: adaptive quadrature,
// bracketed root finding and the root search along a sampled parameter range
// that the intersection and closest-point code share.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vxhost {
namespace ge {

// Nodes and weights of 16-point Gauss-Legendre quadrature on [-1, 1].
struct GaussLegendre16 {
  double x[16];
  double w[16];
  GaussLegendre16();
};
const GaussLegendre16& gaussLegendre16();

// Integral of f over [a, b] to relative accuracy relTol: 16-point
// Gauss-Legendre, halving the interval where the halves disagree (at most
// maxDepth levels).
template <class F>
double integrateOnce(const F& f, double a, double b) {
  const GaussLegendre16& g = gaussLegendre16();
  const double h = 0.5 * (b - a), m = 0.5 * (a + b);
  double s = 0.0;
  for (int i = 0; i < 16; ++i) s += g.w[i] * f(m + h * g.x[i]);
  return s * h;
}

template <class F>
double integrateAdaptive(const F& f, double a, double b, double whole, double relTol, double absTol,
                         int depth) {
  const double m = 0.5 * (a + b);
  const double left = integrateOnce(f, a, m), right = integrateOnce(f, m, b);
  const double both = left + right;
  // A non-finite integrand cannot converge: stop at once.
  if (!std::isfinite(both)) return both;
  if (depth <= 0 || std::fabs(both - whole) <= std::max(relTol * std::fabs(both), absTol)) return both;
  return integrateAdaptive(f, a, m, left, relTol, absTol * 0.5, depth - 1) +
         integrateAdaptive(f, m, b, right, relTol, absTol * 0.5, depth - 1);
}

template <class F>
double integrate(const F& f, double a, double b, double relTol = 1e-13, int maxDepth = 18) {
  if (!(a != b)) return 0.0;
  const double whole = integrateOnce(f, a, b);
  return integrateAdaptive(f, a, b, whole, relTol, 1e-300, maxDepth);
}

// A root of g in [a, b] where ga = g(a) and gb = g(b) have opposite signs (or
// one is zero): Newton steps kept inside the shrinking bracket, bisection
// when a step leaves it or does not shrink the bracket enough.
// G: void(double t, double& g, double& dg).
template <class G>
double solveBracketed(const G& g, double a, double b, double ga, double gb) {
  if (ga == 0.0) return a;
  if (gb == 0.0) return b;
  if (ga > 0.0) {
    std::swap(a, b);
    std::swap(ga, gb);
  }
  // Now g(a) < 0 < g(b) (a may exceed b).
  double t = 0.5 * (a + b);
  double dxOld = std::fabs(b - a), dx = dxOld;
  double f, df;
  g(t, f, df);
  for (int it = 0; it < 200; ++it) {
    const bool newtonOut = ((t - b) * df - f) * ((t - a) * df - f) > 0.0;
    const bool slow = std::fabs(2.0 * f) > std::fabs(dxOld * df);
    if (newtonOut || slow || df == 0.0) {
      dxOld = dx;
      dx = 0.5 * (b - a);
      t = a + dx;
    } else {
      dxOld = dx;
      dx = f / df;
      t -= dx;
    }
    if (std::fabs(dx) <= 1e-16 * std::max(1.0, std::fabs(t)) || !std::isfinite(t)) break;
    g(t, f, df);
    if (f == 0.0) break;
    if (f < 0.0)
      a = t;
    else
      b = t;
    if (std::fabs(b - a) <= 2e-16 * std::max(1.0, std::fabs(t))) break;
  }
  return t;
}

// A sign change of h in [a, b] (ha, hb of opposite signs) by the Illinois
// variant of false position; for functions whose derivative is not at hand.
template <class H>
double solveIllinois(const H& h, double a, double b, double ha, double hb) {
  if (ha == 0.0) return a;
  if (hb == 0.0) return b;
  int side = 0;
  double c = a;
  for (int it = 0; it < 200; ++it) {
    c = (a * hb - b * ha) / (hb - ha);
    if (!(c > std::min(a, b) && c < std::max(a, b))) c = 0.5 * (a + b);
    const double hc = h(c);
    if (hc == 0.0) return c;
    if ((hc > 0.0) == (hb > 0.0)) {
      b = c;
      hb = hc;
      if (side == -1) ha *= 0.5;
      side = -1;
    } else {
      a = c;
      ha = hc;
      if (side == 1) hb *= 0.5;
      side = 1;
    }
    if (std::fabs(b - a) <= 2e-16 * std::max(1.0, std::fabs(c))) break;
  }
  return c;
}

// A root of g found along a sampled range.
struct Root1d {
  double t;
  bool tangent;
};

// Every root of g over the sample parameters ts (increasing), where g is
// (nearly) a signed distance scaled by 1 / grad: dist(t) = g / grad.
// - sign changes give crossings, refined by solveBracketed;
// - a sign change of dg inside an interval marks an extremum; it is found,
//   and if the curve's distance there is within distTol the extremum is one
//   tangential root (a dip whose two crossings lie inside the tolerance
//   counts as a tangency too), otherwise each side is searched for a
//   crossing;
// - a range end within distTol is a root.
// E: void(double t, double& g, double& dg, double& grad).
// The sampled values of g and grad are handed back through gsOut / gradsOut
// when given.
template <class E>
void findRootsSampled(const E& eval, const std::vector<double>& ts, double distTol, std::vector<Root1d>& out,
                      std::vector<double>* gsOut = nullptr, std::vector<double>* gradsOut = nullptr) {
  const size_t n = ts.size();
  std::vector<double> gLocal, gradLocal;
  std::vector<double>& gs = gsOut ? *gsOut : gLocal;
  std::vector<double>& grads = gradsOut ? *gradsOut : gradLocal;
  gs.assign(n, 0.0);
  grads.assign(n, 0.0);
  if (n < 2) return;
  std::vector<double> dgs(n);
  for (size_t i = 0; i < n; ++i) eval(ts[i], gs[i], dgs[i], grads[i]);
  auto gOnly = [&](double t, double& g, double& dg) {
    double grad;
    eval(t, g, dg, grad);
  };
  auto dgOnly = [&](double t) {
    double g, dg, grad;
    eval(t, g, dg, grad);
    return dg;
  };
  auto near = [&](double g, double grad) { return std::fabs(g) <= distTol * std::max(grad, 1e-300); };
  auto crosses = [](double a, double b) { return (a < 0.0 && b >= 0.0) || (a > 0.0 && b <= 0.0); };
  if (near(gs[0], grads[0])) out.push_back({ts[0], false});
  for (size_t i = 0; i + 1 < n; ++i) {
    const double a = ts[i], b = ts[i + 1];
    const double ga = gs[i], gb = gs[i + 1];
    if (!std::isfinite(ga) || !std::isfinite(gb)) continue;
    // A zero slope at the right end counts here, so that an extremum on a
    // sample is found once.
    const bool extremum = (dgs[i] < 0.0 && dgs[i + 1] >= 0.0) || (dgs[i] > 0.0 && dgs[i + 1] <= 0.0);
    if (extremum) {
      const double tc = solveIllinois(dgOnly, a, b, dgs[i], dgs[i + 1]);
      double gc, dgc, gradc;
      eval(tc, gc, dgc, gradc);
      // An extremum within the tolerance of zero: the curves touch there.
      if (near(gc, gradc)) {
        out.push_back({tc, true});
        continue;
      }
      if (crosses(ga, gc)) out.push_back({solveBracketed(gOnly, a, tc, ga, gc), false});
      if (crosses(gc, gb)) out.push_back({solveBracketed(gOnly, tc, b, gc, gb), false});
      continue;
    }
    if (crosses(ga, gb)) out.push_back({solveBracketed(gOnly, a, b, ga, gb), false});
  }
  if (near(gs[n - 1], grads[n - 1])) out.push_back({ts[n - 1], false});
}

// Adds to ts `per` evenly spaced parameters of every interval between
// consecutive breaks (the last break included once).
inline void sampleBetween(const std::vector<double>& breaks, int per, std::vector<double>& ts) {
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], b = breaks[i + 1];
    for (int k = 0; k < per; ++k) ts.push_back(a + (b - a) * k / per);
  }
  if (!breaks.empty()) ts.push_back(breaks.back());
}

}  // namespace ge
}  // namespace vxhost
