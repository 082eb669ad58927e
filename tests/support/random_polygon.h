// Random simple polygons for the checks against independent peers: convex
// (on a circle) or star-shaped about their centre with random radii
// (concave), at sorted random angles, within 100 units.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "host.h"

namespace peer {

inline AcGePoint3dArray randomPolygon(std::mt19937& rng, int n, bool convex, double cx, double cy) {
  const double kTwoPi = 6.283185307179586;
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(kTwoPi * (i + 0.9 * u(rng)) / n);
  std::sort(angles.begin(), angles.end());
  AcGePoint3dArray ring;
  for (double a : angles) {
    double r = convex ? 50.0 : 5.0 + 45.0 * u(rng);
    ring.append(AcGePoint3d(cx + r * std::cos(a), cy + r * std::sin(a), 0));
  }
  return ring;
}

// The distance from p to the closed ring's nearest edge.
inline double distanceToRing(const AcGePoint3dArray& ring, const AcGePoint3d& p) {
  double best = 1e300;
  for (int i = 0; i < ring.length(); ++i) {
    AcGeLineSeg3d edge(ring[i], ring[(i + 1) % ring.length()]);
    best = std::min(best, edge.distanceTo(p));
  }
  return best;
}

}  // namespace peer
