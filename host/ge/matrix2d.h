// AcGeMatrix2d: an affine transformation of the plane as a 3x3 row-major
// matrix acting on column vectors (x, y, 1); entry[0][2] and entry[1][2] hold
// the translation. A * B applies B first.
//
// inverse() of a singular matrix (|det| below 1e-300 or not finite) returns
// the identity; invert() leaves a singular matrix unchanged. Both report
// through isSingular() which callers can test first.
#pragma once

#include "base/export.h"
#include "ge_tol.h"
#include "point2d.h"
#include "vector2d.h"

class VXHOST_API AcGeMatrix2d {
 public:
  constexpr AcGeMatrix2d() : entry{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}  // identity

  static const AcGeMatrix2d kIdentity;

  AcGeMatrix2d operator*(const AcGeMatrix2d& m) const;
  AcGeMatrix2d& operator*=(const AcGeMatrix2d& m) { return postMultBy(m); }
  AcGeMatrix2d& preMultBy(const AcGeMatrix2d& left);    // this = left * this
  AcGeMatrix2d& postMultBy(const AcGeMatrix2d& right);  // this = this * right
  AcGeMatrix2d& setToProduct(const AcGeMatrix2d& a, const AcGeMatrix2d& b);

  AcGeMatrix2d& setToIdentity();
  AcGeMatrix2d& invert();
  AcGeMatrix2d inverse() const;
  double det() const;
  bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeMatrix2d& transposeIt();
  AcGeMatrix2d transpose() const;

  bool isEqualTo(const AcGeMatrix2d& m, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGeMatrix2d& m) const { return isEqualTo(m); }
  bool operator!=(const AcGeMatrix2d& m) const { return !isEqualTo(m); }
  // Columns orthogonal and of equal length.
  bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
  // Largest column length of the linear part.
  double scale() const;

  AcGeMatrix2d& setTranslation(const AcGeVector2d& v);  // keeps the linear part
  AcGeVector2d translation() const;
  AcGeMatrix2d& setCoordSystem(const AcGePoint2d& origin, const AcGeVector2d& e0, const AcGeVector2d& e1);
  void getCoordSystem(AcGePoint2d& origin, AcGeVector2d& e0, AcGeVector2d& e1) const;

  AcGeMatrix2d& setToTranslation(const AcGeVector2d& v);
  AcGeMatrix2d& setToRotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGeMatrix2d& setToScaling(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGeMatrix2d& setToMirroring(const AcGePoint2d& pnt);  // point reflection
  // Reflection in the line through pnt with direction dir (zero dir: point reflection).
  AcGeMatrix2d& setToMirroring(const AcGePoint2d& pnt, const AcGeVector2d& dir);
  // Maps the coordinate system (fromOrigin, fromE0, fromE1) onto (toOrigin,
  // toE0, toE1); a degenerate source system gives the identity.
  AcGeMatrix2d& setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                   const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                   const AcGeVector2d& toE0, const AcGeVector2d& toE1);

  static AcGeMatrix2d translation(const AcGeVector2d& v);
  static AcGeMatrix2d rotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  static AcGeMatrix2d scaling(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  static AcGeMatrix2d mirroring(const AcGePoint2d& pnt);
  static AcGeMatrix2d mirroring(const AcGePoint2d& pnt, const AcGeVector2d& dir);
  static AcGeMatrix2d alignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                    const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                    const AcGeVector2d& toE0, const AcGeVector2d& toE1);

  double operator()(unsigned int row, unsigned int col) const { return entry[row][col]; }
  double& operator()(unsigned int row, unsigned int col) { return entry[row][col]; }

  double entry[3][3];
};

inline AcGePoint2d operator*(const AcGeMatrix2d& m, const AcGePoint2d& p) {
  return {m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2],
          m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2]};
}
inline AcGeVector2d operator*(const AcGeMatrix2d& m, const AcGeVector2d& v) {
  return {m.entry[0][0] * v.x + m.entry[0][1] * v.y, m.entry[1][0] * v.x + m.entry[1][1] * v.y};
}
