/*
 * Keeps axis-aligned bounding boxes in the plane and in space, with the same logic for both. An
 * empty box is stored as an inverted one, minimum above maximum, and isValidExtents is the test
 * for it that the other methods rely on. Boxes grow through addPoint, which the constructors,
 * addPoints, addExt and transformBy all call, so its handling of NaN and of the empty state holds
 * for them too.
 */
#include "extents.h"

#include <algorithm>
#include <cmath>

#include "ge_internal.h"

namespace {
constexpr double kEmpty = 1e20;
}

// ---- AcGeExtents2d ----

AcGeExtents2d::AcGeExtents2d() { reset(); }
AcGeExtents2d::AcGeExtents2d(const AcGePoint2d& p1, const AcGePoint2d& p2) {
  // addPoint reads the current corners, so the box must be made empty first.
  reset();
  addPoint(p1);
  addPoint(p2);
}
void AcGeExtents2d::reset() {
  min_.set(kEmpty, kEmpty);
  max_.set(-kEmpty, -kEmpty);
}
// Corners are stored as given, without sorting. If mn exceeds mx on an axis, the box counts as
// empty and the next addPoint replaces it.
void AcGeExtents2d::set(const AcGePoint2d& mn, const AcGePoint2d& mx) {
  min_ = mn;
  max_ = mx;
}
void AcGeExtents2d::addPoint(const AcGePoint2d& p) {
  // One NaN coordinate drops the whole point, so its other coordinate does not widen the box.
  if (std::isnan(p.x) || std::isnan(p.y)) return;
  // The first point becomes both corners, so the 1e20 marks never mix with real coordinates, even
  // larger ones.
  if (!isValidExtents()) {
    min_ = max_ = p;
    return;
  }
  min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y));
  max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y));
}
void AcGeExtents2d::addPoints(const AcGePoint2dArray& pts) {
  for (const AcGePoint2d& p : pts) addPoint(p);
}
void AcGeExtents2d::addExt(const AcGeExtents2d& e) {
  // An empty box would otherwise add its marks as two real points.
  if (!e.isValidExtents()) return;
  addPoint(e.min_);
  addPoint(e.max_);
}
void AcGeExtents2d::expandBy(const AcGeVector2d& v) {
  if (!isValidExtents()) return;
  // Moves one side per axis, in the direction of v: (0, 0) to (5, 5) expanded by (2, -1) becomes
  // (0, -1) to (7, 5).
  for (unsigned i = 0; i < 2; ++i) {
    if (v[i] > 0.0)
      max_[i] += v[i];
    else
      min_[i] += v[i];
  }
}
void AcGeExtents2d::transformBy(const AcGeMatrix2d& m) {
  if (!isValidExtents()) return;
  // The corners are copied because reset overwrites them. All four are mapped, since two are not
  // enough under rotation: the unit square turned by 45 degrees would send (0, 0) and (1, 1) to a
  // box of zero width.
  const AcGePoint2d a = min_, b = max_;
  reset();
  addPoint(m * AcGePoint2d(a.x, a.y));
  addPoint(m * AcGePoint2d(b.x, a.y));
  addPoint(m * AcGePoint2d(a.x, b.y));
  addPoint(m * AcGePoint2d(b.x, b.y));
}
// Equality is allowed, so a single point is a valid box; a NaN corner makes it invalid.
bool AcGeExtents2d::isValidExtents() const { return min_.x <= max_.x && min_.y <= max_.y; }
bool AcGeExtents2d::contains(const AcGePoint2d& p, const AcGeTol& tol) const {
  const double t = tol.equalPoint();
  return isValidExtents() && p.x >= min_.x - t && p.x <= max_.x + t && p.y >= min_.y - t && p.y <= max_.y + t;
}
bool AcGeExtents2d::intersects(const AcGeExtents2d& o, const AcGeTol& tol) const {
  const double t = tol.equalPoint();
  // Boxes that touch, or lie apart by no more than the tolerance on each axis, count as
  // intersecting.
  return isValidExtents() && o.isValidExtents() && o.min_.x <= max_.x + t && o.max_.x >= min_.x - t &&
         o.min_.y <= max_.y + t && o.max_.y >= min_.y - t;
}

// ---- AcGeExtents3d ----

AcGeExtents3d::AcGeExtents3d() { reset(); }
AcGeExtents3d::AcGeExtents3d(const AcGePoint3d& p1, const AcGePoint3d& p2) {
  reset();
  addPoint(p1);
  addPoint(p2);
}
void AcGeExtents3d::reset() {
  min_.set(kEmpty, kEmpty, kEmpty);
  max_.set(-kEmpty, -kEmpty, -kEmpty);
}
void AcGeExtents3d::set(const AcGePoint3d& mn, const AcGePoint3d& mx) {
  min_ = mn;
  max_ = mx;
}
void AcGeExtents3d::addPoint(const AcGePoint3d& p) {
  if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return;
  if (!isValidExtents()) {
    min_ = max_ = p;
    return;
  }
  min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z));
  max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z));
}
void AcGeExtents3d::addPoints(const AcGePoint3dArray& pts) {
  for (const AcGePoint3d& p : pts) addPoint(p);
}
void AcGeExtents3d::addExt(const AcGeExtents3d& e) {
  if (!e.isValidExtents()) return;
  addPoint(e.min_);
  addPoint(e.max_);
}
void AcGeExtents3d::expandBy(const AcGeVector3d& v) {
  if (!isValidExtents()) return;
  for (unsigned i = 0; i < 3; ++i) {
    if (v[i] > 0.0)
      max_[i] += v[i];
    else
      min_[i] += v[i];
  }
}
void AcGeExtents3d::transformBy(const AcGeMatrix3d& m) {
  if (!isValidExtents()) return;
  const AcGePoint3d a = min_, b = max_;
  reset();
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the minimum or maximum per axis, which visits each of the eight corners
    // once: i = 5 gives b.x, a.y, b.z.
    const AcGePoint3d c((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    addPoint(m * c);
  }
}
bool AcGeExtents3d::isValidExtents() const {
  return min_.x <= max_.x && min_.y <= max_.y && min_.z <= max_.z;
}
bool AcGeExtents3d::contains(const AcGePoint3d& p, const AcGeTol& tol) const {
  const double t = tol.equalPoint();
  // The tolerance widens each side, but an empty box still contains nothing.
  return isValidExtents() && p.x >= min_.x - t && p.x <= max_.x + t && p.y >= min_.y - t &&
         p.y <= max_.y + t && p.z >= min_.z - t && p.z <= max_.z + t;
}
bool AcGeExtents3d::intersects(const AcGeExtents3d& o, const AcGeTol& tol) const {
  const double t = tol.equalPoint();
  return isValidExtents() && o.isValidExtents() && o.min_.x <= max_.x + t && o.max_.x >= min_.x - t &&
         o.min_.y <= max_.y + t && o.max_.y >= min_.y - t && o.min_.z <= max_.z + t && o.max_.z >= min_.z - t;
}
