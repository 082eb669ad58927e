// AcGeInterval: a parameter range, bounded or unbounded at each end.
//
// A default interval is unbounded at both ends. contains() allows the
// interval's own tolerance at the bounds. length() of an interval unbounded
// at either end is +infinity. An interval with lower > upper is stored as
// given (set swaps nothing) and contains nothing.
#pragma once

#include "base/export.h"

class VXHOST_API AcGeInterval {
 public:
  explicit AcGeInterval(double tol = 1e-12);
  AcGeInterval(double lower, double upper, double tol = 1e-12);
  // Bounded at one end only: below by bound if boundedBelow, else above.
  AcGeInterval(bool boundedBelow, double bound, double tol = 1e-12);

  double lowerBound() const { return lower_; }
  double upperBound() const { return upper_; }
  double element() const;  // a value inside: midpoint, the bound or 0
  void getBounds(double& lower, double& upper) const {
    lower = lower_;
    upper = upper_;
  }
  double length() const;
  double tolerance() const { return tol_; }

  AcGeInterval& set(double lower, double upper);
  AcGeInterval& set(bool boundedBelow, double bound);
  AcGeInterval& set();  // unbounded at both ends
  AcGeInterval& setUpper(double upper);
  AcGeInterval& setLower(double lower);
  AcGeInterval& setTolerance(double tol) {
    tol_ = tol;
    return *this;
  }

  bool isBounded() const { return boundedBelow_ && boundedAbove_; }
  bool isBoundedAbove() const { return boundedAbove_; }
  bool isBoundedBelow() const { return boundedBelow_; }
  bool isUnBounded() const { return !boundedBelow_ && !boundedAbove_; }
  bool isSingleton() const;
  bool contains(double val) const;
  bool contains(const AcGeInterval& other) const;
  bool isEqualAtUpper(double val) const;
  bool isEqualAtLower(double val) const;
  // The common part; false if the intervals do not meet.
  bool intersectWith(const AcGeInterval& other, AcGeInterval& result) const;
  bool operator==(const AcGeInterval& other) const;
  bool operator!=(const AcGeInterval& other) const { return !(*this == other); }

 private:
  double lower_ = 0.0;
  double upper_ = 0.0;
  double tol_ = 1e-12;
  bool boundedBelow_ = false;
  bool boundedAbove_ = false;
};
