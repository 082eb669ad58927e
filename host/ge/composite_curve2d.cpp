/*
 * Joins bounded curves into one curve with a single parameter starting at 0. The composite owns
 * copies of its pieces and keeps three tables parallel to them, holding each piece's global start,
 * own lower bound and span. Evaluation turns a global parameter into a piece and a local
 * parameter, while length and area clip the requested range against each piece and sum the
 * results. Code that changes the pieces must rebuild the tables before the next query.
 */
#include "composite_curve2d.h"

#include <algorithm>
#include <cmath>

#include "curve2d_internal.h"
#include "ge_internal.h"

AcGeCompositeCurve2d::AcGeCompositeCurve2d() = default;
AcGeCompositeCurve2d::AcGeCompositeCurve2d(const AcArray<AcGeCurve2d*>& curveList) {
  setCurveList(curveList);
}
AcGeCompositeCurve2d::AcGeCompositeCurve2d(const AcGeCompositeCurve2d& other) : AcGeCurve2d(other) {
  *this = other;
}
AcGeCompositeCurve2d::~AcGeCompositeCurve2d() = default;

// The self-assignment test must come first, because clearing pieces_ would otherwise destroy the
// curves about to be copied.
AcGeCompositeCurve2d& AcGeCompositeCurve2d::operator=(const AcGeCompositeCurve2d& other) {
  if (this == &other) return *this;
  pieces_.clear();
  for (const auto& p : other.pieces_) pieces_.emplace_back(p->copyCurve());
  rebuildOffsets();
  return *this;
}

bool AcGeCompositeCurve2d::isKindOf(AcGe::EntityId entType) const {
  return entType == AcGe::kCompositeCrv2d || AcGeCurve2d::isKindOf(entType);
}

AcGeCompositeCurve2d& AcGeCompositeCurve2d::setCurveList(const AcArray<AcGeCurve2d*>& curveList) {
  pieces_.clear();
  for (const AcGeCurve2d* c : curveList) {
    double a, b;
    if (c == nullptr || !vxhost::ge::boundedRange(*c, a, b)) continue;
    pieces_.emplace_back(c->copyCurve());
  }
  rebuildOffsets();
  return *this;
}

void AcGeCompositeCurve2d::getCurveList(AcArray<AcGeCurve2d*>& curveList) const {
  curveList.removeAll();
  for (const auto& p : pieces_) curveList.append(p->copyCurve());
}

// Intervals [0, 1] and [2, 5] give offsets 0 and 1, lower bounds 0 and 2, and spans 1 and 3, so
// the composite runs over [0, 4].
void AcGeCompositeCurve2d::rebuildOffsets() {
  offset_.clear();
  lower_.clear();
  span_.clear();
  double s = 0.0;
  for (const auto& p : pieces_) {
    double a = 0.0, b = 0.0;
    vxhost::ge::boundedRange(*p, a, b);
    offset_.push_back(s);
    lower_.push_back(a);
    span_.push_back(b - a);
    s += b - a;
  }
}

double AcGeCompositeCurve2d::globalToLocalParam(double param, int& segNum) const {
  segNum = 0;
  if (pieces_.empty()) return 0.0;
  const size_t n = pieces_.size();
  // upper_bound finds the first piece starting after param, so the one before it is wanted. With
  // offsets 0 and 1, param 2.5 picks piece 1, and the joint value 1 goes to the later piece.
  size_t i = static_cast<size_t>(std::upper_bound(offset_.begin(), offset_.end(), param) - offset_.begin());
  i = i == 0 ? 0 : i - 1;
  if (i >= n) i = n - 1;
  segNum = static_cast<int>(i);
  double local = param - offset_[i];
  // Values before 0 or past the end stop at the chain's ends instead of extrapolating a piece.
  local = std::min(std::max(local, 0.0), span_[i]);
  return lower_[i] + local;
}

double AcGeCompositeCurve2d::localToGlobalParam(double param, int segNum) const {
  if (segNum < 0 || static_cast<size_t>(segNum) >= pieces_.size()) return 0.0;
  const size_t i = static_cast<size_t>(segNum);
  return offset_[i] + (param - lower_[i]);
}

void AcGeCompositeCurve2d::getInterval(AcGeInterval& intrvl) const {
  const double total = pieces_.empty() ? 0.0 : offset_.back() + span_.back();
  intrvl = AcGeInterval(0.0, total);
}

AcGePoint2d AcGeCompositeCurve2d::evalPoint(double param) const {
  if (pieces_.empty()) return AcGePoint2d::kOrigin;
  int i;
  const double t = globalToLocalParam(param, i);
  return pieces_[static_cast<size_t>(i)]->evalPoint(t);
}

AcGePoint2d AcGeCompositeCurve2d::evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const {
  derivArray.removeAll();
  if (pieces_.empty()) {
    for (int k = 0; k < numDeriv; ++k) derivArray.append(AcGeVector2d());
    return AcGePoint2d::kOrigin;
  }
  int i;
  const double t = globalToLocalParam(param, i);
  // Within a piece the global and local parameters differ by a shift, so the derivatives need no
  // rescaling. At a joint they are those of the later piece.
  return pieces_[static_cast<size_t>(i)]->evalPoint(t, numDeriv, derivArray);
}

double AcGeCompositeCurve2d::closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol) const {
  double best = 0.0, bestD = 0.0;
  bool any = false;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const double t = pieces_[i]->closestParamTo(pnt, tol);
    const double d = pieces_[i]->evalPoint(t).distanceTo(pnt);
    // The strict comparison keeps the earlier piece on a tie, so a corner shared by two pieces
    // reports the first one's parameter.
    if (!any || d < bestD) {
      any = true;
      bestD = d;
      best = localToGlobalParam(t, static_cast<int>(i));
    }
  }
  return best;
}

double AcGeCompositeCurve2d::length(double fromParam, double toParam, double tol) const {
  const double lo = std::min(fromParam, toParam), hi = std::max(fromParam, toParam);
  double s = 0.0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    // With pieces over [0, 1] and [2, 5], the range 0.5 to 2 measures the first over [0.5, 1] and
    // the second over its own [2, 3].
    const double a = std::max(lo, offset_[i]), b = std::min(hi, offset_[i] + span_[i]);
    if (a < b) s += pieces_[i]->length(lower_[i] + a - offset_[i], lower_[i] + b - offset_[i], tol);
  }
  return s;
}

bool AcGeCompositeCurve2d::area(double startParam, double endParam, double& value, const AcGeTol& tol) const {
  value = 0.0;
  if (pieces_.empty() || !std::isfinite(startParam) || !std::isfinite(endParam)) return false;
  const bool reversed = endParam < startParam;
  const double lo = std::min(startParam, endParam), hi = std::max(startParam, endParam);
  // Green's theorem piece by piece: each piece's area against its own chord,
  // plus the polygon of the chord ends taken relative to the first point.
  const AcGePoint2d ref = evalPoint(lo);
  double sum = 0.0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const double a = std::max(lo, offset_[i]), b = std::min(hi, offset_[i] + span_[i]);
    if (!(a < b)) continue;
    const double la = lower_[i] + a - offset_[i], lb = lower_[i] + b - offset_[i];
    double piece = 0.0;
    const AcGePoint2d p = pieces_[i]->evalPoint(la), q = pieces_[i]->evalPoint(lb);
    // A piece collapsed to a point or a segment encloses nothing of its own.
    if (!pieces_[i]->area(la, lb, piece, tol)) {
      if (!vxhost::ge::finite(p) || !vxhost::ge::finite(q)) return false;
      piece = 0.0;
    }
    // Triangles fanned from ref add up to the chord polygon. Its closing edge ends at ref and adds
    // nothing, so it needs no term.
    sum += piece + 0.5 * (p - ref).crossProduct(q - ref);
  }
  value = reversed ? -sum : sum;
  return std::isfinite(value);
}

AcGeExtents2d AcGeCompositeCurve2d::boundBlock() const {
  AcGeExtents2d e;
  for (const auto& p : pieces_) e.addExt(p->boundBlock());
  return e;
}

// Both the order and each piece's direction must flip to keep the chain joined end to start. Spans
// 1 and 3 become 3 and 1, moving the joint from 1 to 3.
AcGeCurve2d& AcGeCompositeCurve2d::reverseParam() {
  std::reverse(pieces_.begin(), pieces_.end());
  for (auto& p : pieces_) p->reverseParam();
  rebuildOffsets();
  return *this;
}

AcGeEntity2d& AcGeCompositeCurve2d::transformBy(const AcGeMatrix2d& xfm) {
  for (auto& p : pieces_) p->transformBy(xfm);
  rebuildOffsets();
  return *this;
}
