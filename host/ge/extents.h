// Axis-aligned boxes: AcGeExtents2d, AcGeExtents3d and the database's
// AcDbExtents (the same box in space, under the name entities report).
//
// A default-constructed box is empty: minPoint() is (1e20, 1e20[, 1e20]) and
// maxPoint() is (-1e20, ...), isValidExtents() is false. Adding a point to an
// empty box makes the box that point; adding an empty box changes nothing.
// Points with a NaN coordinate are ignored by addPoint.
#pragma once

#include "base/export.h"
#include "ge_tol.h"
#include "matrix2d.h"
#include "matrix3d.h"
#include "point2d.h"
#include "point3d.h"

class VXHOST_API AcGeExtents2d {
 public:
  AcGeExtents2d();
  // The box spanned by the two corners in any order.
  AcGeExtents2d(const AcGePoint2d& p1, const AcGePoint2d& p2);

  const AcGePoint2d& minPoint() const { return min_; }
  const AcGePoint2d& maxPoint() const { return max_; }
  // Sets the box to the given corners as they are (min must not exceed max
  // for the box to be valid).
  void set(const AcGePoint2d& min, const AcGePoint2d& max);
  void addPoint(const AcGePoint2d& p);
  void addPoints(const AcGePoint2dArray& pts);
  void addExt(const AcGeExtents2d& ext);
  // Moves the max corner by the positive components of vec and the min corner
  // by the negative ones (an empty box stays empty).
  void expandBy(const AcGeVector2d& vec);
  // The box of the transformed box (its four corners transformed).
  void transformBy(const AcGeMatrix2d& m);
  bool isValidExtents() const;
  bool isValid() const { return isValidExtents(); }
  bool contains(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
  // false if either box is empty.
  bool intersects(const AcGeExtents2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  void reset();  // back to the empty box

 private:
  AcGePoint2d min_;
  AcGePoint2d max_;
};

class VXHOST_API AcGeExtents3d {
 public:
  AcGeExtents3d();
  AcGeExtents3d(const AcGePoint3d& p1, const AcGePoint3d& p2);

  const AcGePoint3d& minPoint() const { return min_; }
  const AcGePoint3d& maxPoint() const { return max_; }
  void set(const AcGePoint3d& min, const AcGePoint3d& max);
  void addPoint(const AcGePoint3d& p);
  void addPoints(const AcGePoint3dArray& pts);
  void addExt(const AcGeExtents3d& ext);
  void expandBy(const AcGeVector3d& vec);
  // The box of the transformed box (its eight corners transformed).
  void transformBy(const AcGeMatrix3d& m);
  bool isValidExtents() const;
  bool isValid() const { return isValidExtents(); }
  bool contains(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersects(const AcGeExtents3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  void reset();

 private:
  AcGePoint3d min_;
  AcGePoint3d max_;
};

// The extents of a database entity: an AcGeExtents3d under the name the
// database's interface uses.
class VXHOST_API AcDbExtents : public AcGeExtents3d {
 public:
  AcDbExtents() = default;
  AcDbExtents(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeExtents3d(p1, p2) {}
  AcDbExtents(const AcGeExtents3d& ext) : AcGeExtents3d(ext) {}  // NOLINT: a plain widening
};
