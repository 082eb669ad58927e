// The boundary of one clipping call: the two questions clipping asks of it,
// whether a point lies inside and where an entity crosses it.
//
// A plain boundary asks the library's containment test and the host's
// intersection every time, as the public operations do. A prepared one
// (the area driver) reads the boundary's vertices once, prepares them for
// containment questions and keeps the boxes of its segments in a grid: a question whose answer the boxes
// settle (an entity whose box comes nowhere near any segment crosses nothing) is answered without the host;
// every other one is asked exactly as the plain boundary asks it, so the answers never differ.
#pragma once

#include <memory>
#include <vector>

#include "host.h"

namespace varnox {
namespace detail {

class PreparedRegion;

class ClipBoundary {
 public:
  explicit ClipBoundary(AcDbObjectId id);
  // Prepared from the boundary's vertex list (the vertex-only polyline
  // read), which the caller has just read from id.
  ClipBoundary(AcDbObjectId id, const AcGePoint3dArray& vertices);
  ~ClipBoundary();
  ClipBoundary(const ClipBoundary&) = delete;
  ClipBoundary& operator=(const ClipBoundary&) = delete;

  AcDbObjectId id() const { return id_; }
  // ArxJudgeClass::Arx_JudgePointInRegion(pt, id).
  bool inside(const AcGePoint3d& pt) const;
  // The crossings of the entity (first operand) with the boundary, neither
  // extended, projected on the WCS XY plane, in the host's order.
  void crossings(AcDbObjectId ent, AcGePoint3dArray& pts) const;
  // The same for the straight segment a-b.
  void chordCrossings(const AcGePoint3d& a, const AcGePoint3d& b, AcGePoint3dArray& pts) const;
  // The same for the arc from a to b with the given bulge (in the XY plane).
  void arcCrossings(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, AcGePoint3dArray& pts) const;

  // Where the plan box [x0, x1] x [y0, y1] lies against the boundary's
  // chord ring: wholly inside (no edge reaches into the box and its corners
  // are inside), wholly outside (no edge reaches into it and its corners are
  // outside), or across it. An edge along the box's border or touching it
  // from outside does not reach into it. A boundary without vertices gives
  // kAcross.
  enum class BoxSide { kInside, kOutside, kAcross };
  BoxSide boxSide(double x0, double y0, double x1, double y1) const;

 private:
  struct Box {
    double x0, y0, x1, y1;
  };
  void buildGrid();
  // True when no segment's box comes within the host's reach of box.
  bool apart(const Box& box) const;

  // The boundary's vertices (read once, on the first box question of a
  // plain boundary).
  const AcGePoint3dArray& ring() const;

  AcDbObjectId id_;
  mutable bool ringRead_ = false;
  mutable AcGePoint3dArray ring_;
  bool prepared_ = false;
  std::unique_ptr<PreparedRegion> region_;
  // The grid of segment boxes (prepared lightweight polyline boundaries).
  bool hasGrid_ = false;
  Box bounds_{};
  int cols_ = 0, rows_ = 0;
  double cellW_ = 0.0, cellH_ = 0.0;
  std::vector<Box> segments_;
  std::vector<std::vector<int>> cells_;
  mutable std::vector<int> seen_;
  mutable int stamp_ = 0;
};

}  // namespace detail
}  // namespace varnox
