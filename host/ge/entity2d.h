// AcGeEntity2d: the common base of the geometry library's 2D entities.
#pragma once

#include "base/export.h"
#include "ge_tol.h"
#include "ge_types.h"
#include "matrix2d.h"

class VXHOST_API AcGeEntity2d {
 public:
  virtual ~AcGeEntity2d() = default;

  // The entity's own kind, and whether it is of the given kind or derives
  // from it (a line segment is also a linear entity, a curve and an entity).
  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId entType) const;
  // A new copy of the same kind; the caller owns it.
  virtual AcGeEntity2d* copy() const = 0;
  // Applies the transformation. Curves that cannot keep their kind under a
  // non-uniform transformation (circular arcs) keep their kind and follow the
  // transformation of their centre and of their scale (see each class).
  virtual AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) = 0;
  AcGeEntity2d& translateBy(const AcGeVector2d& v) { return transformBy(AcGeMatrix2d::translation(v)); }
  AcGeEntity2d& rotateBy(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin) {
    return transformBy(AcGeMatrix2d::rotation(angle, center));
  }
  AcGeEntity2d& scaleBy(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin) {
    return transformBy(AcGeMatrix2d::scaling(factor, center));
  }
  AcGeEntity2d& mirror(const AcGePoint2d& linePoint, const AcGeVector2d& lineDir) {
    return transformBy(AcGeMatrix2d::mirroring(linePoint, lineDir));
  }

 protected:
  AcGeEntity2d() = default;
  AcGeEntity2d(const AcGeEntity2d&) = default;
  AcGeEntity2d& operator=(const AcGeEntity2d&) = default;
};
