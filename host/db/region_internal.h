// Host internals of regions: loops of exact lines and circular arcs in the
// plane, and the operations on them: booleans, the bounded faces of a set
// of crossing curves, areas.
#pragma once

#include <vector>

#include "ge/point2d.h"

namespace vxhost {
namespace rgn {

// A line from a to b, or (arc) the circular arc from a to b about c with
// radius r, counter-clockwise when ccw. src is the index of the curve it
// came from (-1 when none).
struct Edge {
  AcGePoint2d a, b;
  bool arc = false;
  AcGePoint2d c;
  double r = 0.0;
  bool ccw = true;
  int src = -1;
};
using Loop = std::vector<Edge>;

// The signed sweep of an arc edge (positive counter-clockwise), in
// (-2 pi, 2 pi].
double sweep(const Edge& e);
double edgeLength(const Edge& e);
// The signed area of a closed loop (positive counter-clockwise).
double loopArea(const Loop& loop);
// Reverses an edge's direction.
Edge reversed(const Edge& e);
// A full circle as three arcs, counter-clockwise.
Loop circleLoop(const AcGePoint2d& c, double r, int src);

// The loops of a op b (0 union, 1 intersection, 2 a minus b); a and b are
// regions: loops that do not cross, outer ones counter-clockwise, holes
// clockwise.
std::vector<Loop> booleanOp(const std::vector<Loop>& a, const std::vector<Loop>& b, int op);

// The bounded faces of the edges as counter-clockwise loops: edges split
// where they cross or touch, dangling pieces dropped.
std::vector<Loop> boundedFaces(const std::vector<Edge>& edges);

}  // namespace rgn
}  // namespace vxhost
