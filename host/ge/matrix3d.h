// AcGeMatrix3d: an affine (or projective) transformation of space as a 4x4
// row-major matrix acting on column vectors (x, y, z, 1); entry[i][3] holds
// the translation. A * B applies B first.
//
// inverse() of a singular matrix (|det| below 1e-300, or not finite) returns
// the identity; invert() leaves a singular matrix unchanged. Callers that
// need to know test isSingular() first.
#pragma once

#include "base/export.h"
#include "ge_tol.h"
#include "matrix2d.h"
#include "point3d.h"
#include "vector3d.h"

class AcGePlane;

class VXHOST_API AcGeMatrix3d {
 public:
  constexpr AcGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}  // identity

  static const AcGeMatrix3d kIdentity;

  AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
  AcGeMatrix3d& operator*=(const AcGeMatrix3d& m) { return postMultBy(m); }
  AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);    // this = left * this
  AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);  // this = this * right
  AcGeMatrix3d& setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b);

  AcGeMatrix3d& setToIdentity();
  AcGeMatrix3d& invert();
  AcGeMatrix3d inverse() const;
  double det() const;
  bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeMatrix3d& transposeIt();
  AcGeMatrix3d transpose() const;

  // Every entry differs by at most tol.equalVector().
  bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
  bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
  bool operator!=(const AcGeMatrix3d& m) const { return !isEqualTo(m); }
  // Affine, with the columns of the linear part mutually orthogonal and of
  // equal length (a similarity, possibly with reflection).
  bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerspective(const AcGeTol& tol = AcGeContext::gTol) const;
  // Largest column length of the linear part.
  double scale() const;
  // Scale factor along a direction perpendicular to the plane with this normal.
  double norm() const;

  AcGeMatrix3d& setTranslation(const AcGeVector3d& v);  // keeps the linear part
  AcGeVector3d translation() const;
  AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                               const AcGeVector3d& yAxis, const AcGeVector3d& zAxis);
  void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                      AcGeVector3d& zAxis) const;

  AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
  // Right-handed rotation about the axis through center; a zero axis gives
  // the identity.
  AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                              const AcGePoint3d& center = AcGePoint3d::kOrigin);
  AcGeMatrix3d& setToScaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  AcGeMatrix3d& setToMirroring(const AcGePlane& plane);  // reflection in the plane
  AcGeMatrix3d& setToMirroring(const AcGePoint3d& pnt);  // point reflection
  // Parallel projection onto the plane along dir (a dir parallel to the plane
  // gives the identity).
  AcGeMatrix3d& setToProjection(const AcGePlane& plane, const AcGeVector3d& dir);
  // Maps the system (fromOrigin, fromX, fromY, fromZ) onto (toOrigin, toX,
  // toY, toZ): fromOrigin goes to toOrigin, fromX to toX and so on. A
  // degenerate source system gives the identity.
  AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                   const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                   const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                   const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
  // From world coordinates into the object coordinate system of the normal
  // (axes by the arbitrary-axis rule, origin at the world origin), and back.
  // A zero normal gives the identity.
  AcGeMatrix3d& setToWorldToPlane(const AcGeVector3d& normal);
  AcGeMatrix3d& setToWorldToPlane(const AcGePlane& plane);
  AcGeMatrix3d& setToPlaneToWorld(const AcGeVector3d& normal);
  AcGeMatrix3d& setToPlaneToWorld(const AcGePlane& plane);

  static AcGeMatrix3d translation(const AcGeVector3d& v);
  static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                               const AcGePoint3d& center = AcGePoint3d::kOrigin);
  static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  static AcGeMatrix3d mirroring(const AcGePlane& plane);
  static AcGeMatrix3d mirroring(const AcGePoint3d& pnt);
  static AcGeMatrix3d projection(const AcGePlane& plane, const AcGeVector3d& dir);
  static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                    const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                    const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                    const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
  static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);
  static AcGeMatrix3d worldToPlane(const AcGePlane& plane);
  static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
  static AcGeMatrix3d planeToWorld(const AcGePlane& plane);

  // The 2D transformation of the XY part (rows/columns 0, 1 and 3).
  AcGeMatrix2d convertToLocal2d() const;

  double operator()(unsigned int row, unsigned int col) const { return entry[row][col]; }
  double& operator()(unsigned int row, unsigned int col) { return entry[row][col]; }

  double entry[4][4];
};

// Applies m to a point (with the projective divide when the last row is not
// (0, 0, 0, 1)) or to a vector (linear part only).
VXHOST_API AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p);
VXHOST_API AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v);
