// AcGeScale3d: three scale factors, one per axis.
#pragma once

#include "base/export.h"
#include "ge_tol.h"

class AcGeMatrix3d;

class VXHOST_API AcGeScale3d {
 public:
  constexpr AcGeScale3d() : sx(1.0), sy(1.0), sz(1.0) {}
  explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  AcGeScale3d(double xFactor, double yFactor, double zFactor) : sx(xFactor), sy(yFactor), sz(zFactor) {}

  static const AcGeScale3d kIdentity;

  AcGeScale3d operator*(const AcGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
  AcGeScale3d operator*(double f) const { return {sx * f, sy * f, sz * f}; }
  AcGeScale3d& operator*=(const AcGeScale3d& s) {
    sx *= s.sx;
    sy *= s.sy;
    sz *= s.sz;
    return *this;
  }
  AcGeScale3d& operator*=(double f) {
    sx *= f;
    sy *= f;
    sz *= f;
    return *this;
  }
  double operator[](unsigned int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
  double& operator[](unsigned int i) { return i == 0 ? sx : (i == 1 ? sy : sz); }

  AcGeScale3d& set(double xFactor, double yFactor, double zFactor) {
    sx = xFactor;
    sy = yFactor;
    sz = zFactor;
    return *this;
  }
  // Reciprocal factors; a zero factor gives an infinite one.
  AcGeScale3d inverse() const { return {1.0 / sx, 1.0 / sy, 1.0 / sz}; }
  AcGeScale3d& invert() {
    *this = inverse();
    return *this;
  }
  bool isProportional(const AcGeTol& tol = AcGeContext::gTol) const;
  // The scaling matrix about the origin.
  void getMatrix(AcGeMatrix3d& m) const;
  // The scale factors of the columns of m's linear part (their lengths).
  AcGeScale3d& extractScale(const AcGeMatrix3d& m);
  AcGeScale3d& removeScale(AcGeMatrix3d& m);
  operator AcGeMatrix3d() const;

  // Each factor differs by at most tol.equalVector().
  bool isEqualTo(const AcGeScale3d& s, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGeScale3d& s) const { return isEqualTo(s); }
  bool operator!=(const AcGeScale3d& s) const { return !isEqualTo(s); }

  double sx, sy, sz;
};
