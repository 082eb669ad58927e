// The boundary of one clipping call, plain or prepared.
#include <algorithm>
#include <cmath>
#include <limits>

#include "entity/ArxEntity.h"
#include "frame/scoped_open_internal.h"
#include "geometry/ArxPolyline.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxJudgeClass_internal.h"
#include "spatial/ArxLine.h"
#include "spatial/clip_boundary_internal.h"

namespace varnox {
namespace detail {

namespace {

const AcGePlane& worldXY() {
  static const AcGePlane plane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
  return plane;
}

bool finite(double v) { return std::isfinite(v); }

// The plan box of an arc from a to b with the given bulge: the chord's box
// grown by the sagitta for an arc up to a half turn (such an arc stays
// within its sagitta of the chord), the circle's box for a larger one.
void arcBox(double ax, double ay, double bx, double by, double bulge, double& x0, double& y0, double& x1,
            double& y1) {
  x0 = std::min(ax, bx);
  y0 = std::min(ay, by);
  x1 = std::max(ax, bx);
  y1 = std::max(ay, by);
  const double chord = std::hypot(bx - ax, by - ay);
  const double b = std::fabs(bulge);
  if (b == 0.0 || chord == 0.0) return;
  double grow = b * chord / 2.0;
  if (b > 1.0) {
    // Radius of the bulge arc: chord (1 + b^2) / (4 b); the circle's box
    // lies within the radius plus the chord of either end.
    grow = chord * (1.0 + b * b) / (4.0 * b) * 2.0 + chord;
  }
  x0 -= grow;
  y0 -= grow;
  x1 += grow;
  y1 += grow;
}

}  // namespace

ClipBoundary::ClipBoundary(AcDbObjectId id) : id_(id) {}

ClipBoundary::ClipBoundary(AcDbObjectId id, const AcGePoint3dArray& vertices)
    : id_(id), ringRead_(true), ring_(vertices), prepared_(true), region_(new PreparedRegion(vertices)) {
  buildGrid();
}

ClipBoundary::~ClipBoundary() = default;

bool ClipBoundary::inside(const AcGePoint3d& pt) const {
  if (!prepared_) return ArxJudgeClass::Arx_JudgePointInRegion(pt, id_) == 1;
  // The identifier form reads these same vertices and applies the vertex
  // form to them, which the prepared region answers exactly.
  return region_->contains(pt) == 1;
}

void ClipBoundary::buildGrid() {
  ScopedOpen<AcDbPolyline> pl(id_, AcDb::kForRead);
  if (!pl) return;
  // Plan boxes hold for a polyline in a plane parallel to XY.
  const bool flat = pl->normal().isParallelTo(AcGeVector3d::kZAxis);
  const unsigned int n = pl->numVerts();
  const unsigned int count = pl->isClosed() ? n : (n > 0 ? n - 1 : 0);
  bool ok = flat && n >= 2;
  for (unsigned int i = 0; ok && i < count; ++i) {
    AcGePoint2d a, b;
    double bulge = 0.0;
    pl->getPointAt(i, a);
    pl->getPointAt((i + 1) % n, b);
    pl->getBulgeAt(i, bulge);
    Box box{};
    arcBox(a.x, a.y, b.x, b.y, bulge, box.x0, box.y0, box.x1, box.y1);
    ok = finite(box.x0) && finite(box.y0) && finite(box.x1) && finite(box.y1);
    segments_.push_back(box);
  }
  pl.close();
  if (!ok || segments_.empty()) {
    segments_.clear();
    return;
  }
  bounds_ = segments_[0];
  for (const Box& b : segments_) {
    bounds_.x0 = std::min(bounds_.x0, b.x0);
    bounds_.y0 = std::min(bounds_.y0, b.y0);
    bounds_.x1 = std::max(bounds_.x1, b.x1);
    bounds_.y1 = std::max(bounds_.y1, b.y1);
  }
  const int side =
      std::max(1, std::min(512, static_cast<int>(std::sqrt(static_cast<double>(segments_.size())) * 2)));
  cols_ = rows_ = side;
  cellW_ = (bounds_.x1 - bounds_.x0) / cols_;
  cellH_ = (bounds_.y1 - bounds_.y0) / rows_;
  if (!(cellW_ > 0.0) || !(cellH_ > 0.0)) {
    cols_ = rows_ = 1;
    cellW_ = std::max(cellW_, 1.0);
    cellH_ = std::max(cellH_, 1.0);
  }
  cells_.assign(static_cast<size_t>(cols_) * rows_, {});
  auto col = [&](double x) { return std::clamp(static_cast<int>((x - bounds_.x0) / cellW_), 0, cols_ - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - bounds_.y0) / cellH_), 0, rows_ - 1); };
  for (size_t s = 0; s < segments_.size(); ++s) {
    const Box& b = segments_[s];
    for (int r = row(b.y0); r <= row(b.y1); ++r)
      for (int c = col(b.x0); c <= col(b.x1); ++c)
        cells_[static_cast<size_t>(r) * cols_ + c].push_back(static_cast<int>(s));
  }
  seen_.assign(segments_.size(), 0);
  hasGrid_ = true;
}

bool ClipBoundary::apart(const Box& q) const {
  if (!hasGrid_) return false;
  if (!(finite(q.x0) && finite(q.y0) && finite(q.x1) && finite(q.y1))) return false;
  // Far more than the host's tolerance, which is a billionth of the size
  // of the two operands together.
  const double size = std::hypot(std::max(bounds_.x1, q.x1) - std::min(bounds_.x0, q.x0),
                                 std::max(bounds_.y1, q.y1) - std::min(bounds_.y0, q.y0));
  const double m = 1e-6 * std::max(1.0, size);
  const double x0 = q.x0 - m, y0 = q.y0 - m, x1 = q.x1 + m, y1 = q.y1 + m;
  if (x1 < bounds_.x0 || x0 > bounds_.x1 || y1 < bounds_.y0 || y0 > bounds_.y1) return true;
  const int c0 = std::clamp(static_cast<int>((x0 - bounds_.x0) / cellW_), 0, cols_ - 1);
  const int c1 = std::clamp(static_cast<int>((x1 - bounds_.x0) / cellW_), 0, cols_ - 1);
  const int r0 = std::clamp(static_cast<int>((y0 - bounds_.y0) / cellH_), 0, rows_ - 1);
  const int r1 = std::clamp(static_cast<int>((y1 - bounds_.y0) / cellH_), 0, rows_ - 1);
  if (++stamp_ == std::numeric_limits<int>::max()) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (int s : cells_[static_cast<size_t>(r) * cols_ + c]) {
        if (seen_[s] == stamp_) continue;
        seen_[s] = stamp_;
        const Box& b = segments_[s];
        if (!(x1 < b.x0 || x0 > b.x1 || y1 < b.y0 || y0 > b.y1)) return false;
      }
    }
  }
  return true;
}

void ClipBoundary::crossings(AcDbObjectId ent, AcGePoint3dArray& pts) const {
  pts.setLogicalLength(0);
  if (hasGrid_) {
    ScopedOpen<AcDbEntity> e(ent, AcDb::kForRead);
    if (!e) return;
    // Bounded curves meet the boundary only within their extents.
    bool boxed =
        e->isKindOf(AcDbCurve::desc()) && !e->isKindOf(AcDbRay::desc()) && !e->isKindOf(AcDbXline::desc());
    AcDbExtents ext;
    boxed = boxed && e->getGeomExtents(ext) == Acad::eOk;
    e.close();
    if (boxed && apart(Box{ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y})) return;
  }
  ArxEntity::Arx_GetintersectPtOfent(ent, id_, pts, 0);
}

void ClipBoundary::chordCrossings(const AcGePoint3d& a, const AcGePoint3d& b, AcGePoint3dArray& pts) const {
  pts.setLogicalLength(0);
  if (apart(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)})) return;
  ArxLine::Arx_GetInterOfLineThis(a, b, id_, pts, 0);
}

void ClipBoundary::arcCrossings(const AcGePoint3d& a, const AcGePoint3d& b, double bulge,
                                AcGePoint3dArray& pts) const {
  pts.setLogicalLength(0);
  Box box{};
  arcBox(a.x, a.y, b.x, b.y, bulge, box.x0, box.y0, box.x1, box.y1);
  if (apart(box)) return;
  std::unique_ptr<AcDbPolyline> arc(new AcDbPolyline());
  arc->addVertexAt(0, AcGePoint2d(a.x, a.y), bulge);
  arc->addVertexAt(1, AcGePoint2d(b.x, b.y), 0.0);
  ScopedOpen<AcDbEntity> other(id_, AcDb::kForRead);
  if (!other) return;
  arc->intersectWith(other.get(), AcDb::kOnBothOperands, worldXY(), pts, 0, 0);
}

const AcGePoint3dArray& ClipBoundary::ring() const {
  if (!ringRead_) {
    ArxPolyline::Arx_TakeAllPLinePtArr(id_, ring_);
    ringRead_ = true;
  }
  return ring_;
}

ClipBoundary::BoxSide ClipBoundary::boxSide(double x0, double y0, double x1, double y1) const {
  const AcGePoint3dArray& pts = ring();
  const int n = pts.length();
  if (n < 3 || !(finite(x0) && finite(y0) && finite(x1) && finite(y1))) return BoxSide::kAcross;
  // Reaching into the box means coming farther than tol inside it across
  // each side the box has (a box of no width in x or y has no inside
  // there, and an edge only has to meet it).
  const double size = std::max({1.0, std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)});
  const double tol = 1e-9 * size;
  const bool wide = x1 - x0 > 2.0 * tol, tall = y1 - y0 > 2.0 * tol;
  for (int i = 0; i < n; ++i) {
    const AcGePoint3d& a = pts[i];
    const AcGePoint3d& b = pts[(i + 1) % n];
    // The part of the edge within the closed box (Liang and Barsky).
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    bool meets = true;
    for (int k = 0; k < 4 && meets; ++k) {
      if (p[k] == 0.0) {
        if (q[k] < 0.0) meets = false;
      } else {
        const double r = q[k] / p[k];
        if (p[k] < 0.0)
          t0 = std::max(t0, r);
        else
          t1 = std::min(t1, r);
        if (t0 > t1) meets = false;
      }
    }
    if (!meets) continue;
    const double mx = a.x + dx * (t0 + t1) / 2.0, my = a.y + dy * (t0 + t1) / 2.0;
    const bool inX = !wide || (mx > x0 + tol && mx < x1 - tol);
    const bool inY = !tall || (my > y0 + tol && my < y1 - tol);
    if (inX && inY) return BoxSide::kAcross;
  }
  const bool in0 = inside(AcGePoint3d(x0, y0, 0.0)), in1 = inside(AcGePoint3d(x1, y1, 0.0));
  if (in0 && in1) return BoxSide::kInside;
  if (!in0 && !in1) return BoxSide::kOutside;
  return BoxSide::kAcross;
}

}  // namespace detail
}  // namespace varnox
