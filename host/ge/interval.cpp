/*
 * Models a numeric range in which either end may be unbounded, using one flag per end to say
 * whether the stored bound counts. The setters change a bound and its flag together, and the tests
 * below check the flag before they read the bound. Comparisons allow slack of tol_, taken from the
 * object the method is called on, not from the argument.
 */
#include "interval.h"

#include <cmath>
#include <limits>

AcGeInterval::AcGeInterval(double tol) : tol_(tol) {}
AcGeInterval::AcGeInterval(double lower, double upper, double tol)
    : lower_(lower), upper_(upper), tol_(tol), boundedBelow_(true), boundedAbove_(true) {}
AcGeInterval::AcGeInterval(bool boundedBelow, double bound, double tol) : tol_(tol) {
  set(boundedBelow, bound);
}

double AcGeInterval::element() const {
  if (isBounded()) return 0.5 * (lower_ + upper_);
  if (boundedBelow_) return lower_;
  if (boundedAbove_) return upper_;
  return 0.0;
}

double AcGeInterval::length() const {
  if (!isBounded()) return std::numeric_limits<double>::infinity();
  return upper_ - lower_;
}

AcGeInterval& AcGeInterval::set(double lower, double upper) {
  lower_ = lower;
  upper_ = upper;
  boundedBelow_ = boundedAbove_ = true;
  return *this;
}
AcGeInterval& AcGeInterval::set(bool boundedBelow, double bound) {
  boundedBelow_ = boundedBelow;
  boundedAbove_ = !boundedBelow;
  // Both fields receive the bound, so the accessor for the unbounded side returns this value too;
  // only the flags tell which side is real.
  lower_ = upper_ = bound;
  return *this;
}
AcGeInterval& AcGeInterval::set() {
  boundedBelow_ = boundedAbove_ = false;
  lower_ = upper_ = 0.0;
  return *this;
}
AcGeInterval& AcGeInterval::setUpper(double upper) {
  upper_ = upper;
  boundedAbove_ = true;
  return *this;
}
AcGeInterval& AcGeInterval::setLower(double lower) {
  lower_ = lower;
  boundedBelow_ = true;
  return *this;
}

bool AcGeInterval::isSingleton() const { return isBounded() && std::fabs(upper_ - lower_) <= tol_; }

bool AcGeInterval::contains(double val) const {
  // NaN fails both comparisons below and would otherwise count as contained.
  if (std::isnan(val)) return false;
  if (boundedBelow_ && val < lower_ - tol_) return false;
  if (boundedAbove_ && val > upper_ + tol_) return false;
  return true;
}

bool AcGeInterval::contains(const AcGeInterval& o) const {
  // A bounded end can't contain an unbounded one, whatever value the other interval stores there.
  if (boundedBelow_ && (!o.boundedBelow_ || o.lower_ < lower_ - tol_)) return false;
  if (boundedAbove_ && (!o.boundedAbove_ || o.upper_ > upper_ + tol_)) return false;
  return true;
}

bool AcGeInterval::isEqualAtUpper(double val) const {
  return boundedAbove_ && std::fabs(val - upper_) <= tol_;
}
bool AcGeInterval::isEqualAtLower(double val) const {
  return boundedBelow_ && std::fabs(val - lower_) <= tol_;
}

bool AcGeInterval::intersectWith(const AcGeInterval& o, AcGeInterval& result) const {
  AcGeInterval r(tol_);
  if (boundedBelow_ || o.boundedBelow_) {
    r.setLower(boundedBelow_ && o.boundedBelow_ ? std::fmax(lower_, o.lower_)
                                                : (boundedBelow_ ? lower_ : o.lower_));
  }
  if (boundedAbove_ || o.boundedAbove_) {
    r.setUpper(boundedAbove_ && o.boundedAbove_ ? std::fmin(upper_, o.upper_)
                                                : (boundedAbove_ ? upper_ : o.upper_));
  }
  // Ranges that miss each other by no more than tol_ still meet, so the lower bound may slightly
  // exceed the upper. On failure, result is left untouched.
  if (r.isBounded() && r.lower_ > r.upper_ + tol_) return false;
  result = r;
  return true;
}

bool AcGeInterval::operator==(const AcGeInterval& o) const {
  if (boundedBelow_ != o.boundedBelow_ || boundedAbove_ != o.boundedAbove_) return false;
  if (boundedBelow_ && std::fabs(lower_ - o.lower_) > tol_) return false;
  if (boundedAbove_ && std::fabs(upper_ - o.upper_) > tol_) return false;
  return true;
}
