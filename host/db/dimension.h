// Dimensions: AcDbDimension, the base of every kind (DXF DIMENSION), and its
// kinds with their definition points.
//
// A dimension's picture is an anonymous block ("*D..."): the lines, arrows
// and text that show it, in world coordinates, placed at dimBlockPosition.
// Extents, explode and intersections work through that picture; a
// dimension without one (or whose block is gone) has the extents of its
// definition points, explodes into nothing and meets nothing.
//
// transformBy moves the definition points and the text position and
// transforms the picture with them. The block is changed in place when the
// dimension's flags say it is the block's only user; otherwise a copy of the
// block is made for this dimension first. A dimension in no database (a
// copy) holds the transform of its picture until it is appended, when it is
// given a block of its own with the picture so placed.
//
// Angles are in radians. The groups of the file the host does not read are
// kept in order and written back in place.
#pragma once

#include <string>

#include "db/entity.h"

class VXHOST_API AcDbDimension : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimension);
  ~AcDbDimension() override;

  AcDbObjectId dimBlockId() const;
  // eInvalidInput for an identifier that is not a block of the
  // dimension's database (null clears the picture).
  Acad::ErrorStatus setDimBlockId(AcDbObjectId id);
  AcGePoint3d dimBlockPosition() const;
  Acad::ErrorStatus setDimBlockPosition(const AcGePoint3d& p);
  // The dimension style record (null when the drawing has none of the name
  // the file gave; that name is kept and written back).
  AcDbObjectId dimensionStyle() const;
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId id);
  AcGePoint3d textPosition() const;
  Acad::ErrorStatus setTextPosition(const AcGePoint3d& p);
  // The text override ("" for the measured value, "<>" stands for it in a
  // longer text); the caller frees it with acutDelString.
  ACHAR* dimensionText() const;
  Acad::ErrorStatus setDimensionText(const ACHAR* text);
  // The measured value: the one stored with the dimension, or else the one
  // its definition points give (a length, or an angle in radians).
  Acad::ErrorStatus measurement(double& value) const;
  // The text's rotation away from the direction of the dimension line.
  double textRotation() const;
  Acad::ErrorStatus setTextRotation(double angle);
  // The direction the text takes as horizontal, from the x axis of the
  // plane of the normal.
  double horizontalRotation() const;
  Acad::ErrorStatus setHorizontalRotation(double angle);
  // The text's attachment (1 top left .. 9 bottom right, as multiline text).
  int textAttachment() const;
  Acad::ErrorStatus setTextAttachment(int attachment);   // eInvalidInput outside 1..9
  int textLineSpacingStyle() const;                      // 1 at least, 2 exactly
  Acad::ErrorStatus setTextLineSpacingStyle(int style);  // eInvalidInput unless 1 or 2
  double textLineSpacingFactor() const;
  Acad::ErrorStatus setTextLineSpacingFactor(double factor);  // eInvalidInput outside 0.25..4
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  // Whether the picture's block is used by this dimension only (flag 32).
  bool isDimBlockUnique() const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // The picture's entities, each a copy in no database, as the block sits.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

  // Host internals: the kind (the low bits of group 70) and the marker of
  // the kind's own groups.
  virtual int vxKind() const = 0;
  struct Data;

 protected:
  AcDbDimension();
  Data& data() { return *d_; }
  const Data& data() const { return *d_; }
  // The measurement the definition points give.
  virtual double vxMeasured() const = 0;

 private:
  Data* d_;
};

// A linear dimension along a direction (rotation about the normal).
class VXHOST_API AcDbRotatedDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRotatedDimension);
  AcDbRotatedDimension();
  AcDbRotatedDimension(double rotation, const AcGePoint3d& xLine1Point, const AcGePoint3d& xLine2Point,
                       const AcGePoint3d& dimLinePoint, const ACHAR* dimText = nullptr,
                       AcDbObjectId dimStyle = AcDbObjectId());
  ~AcDbRotatedDimension() override;
  AcGePoint3d xLine1Point() const;
  Acad::ErrorStatus setXLine1Point(const AcGePoint3d& p);
  AcGePoint3d xLine2Point() const;
  Acad::ErrorStatus setXLine2Point(const AcGePoint3d& p);
  AcGePoint3d dimLinePoint() const;
  Acad::ErrorStatus setDimLinePoint(const AcGePoint3d& p);
  double rotation() const;
  Acad::ErrorStatus setRotation(double angle);
  double oblique() const;
  Acad::ErrorStatus setOblique(double angle);
  int vxKind() const override { return 0; }

 protected:
  double vxMeasured() const override;
};

// A linear dimension along the line of its two extension points.
class VXHOST_API AcDbAlignedDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAlignedDimension);
  AcDbAlignedDimension();
  AcDbAlignedDimension(const AcGePoint3d& xLine1Point, const AcGePoint3d& xLine2Point,
                       const AcGePoint3d& dimLinePoint, const ACHAR* dimText = nullptr,
                       AcDbObjectId dimStyle = AcDbObjectId());
  ~AcDbAlignedDimension() override;
  AcGePoint3d xLine1Point() const;
  Acad::ErrorStatus setXLine1Point(const AcGePoint3d& p);
  AcGePoint3d xLine2Point() const;
  Acad::ErrorStatus setXLine2Point(const AcGePoint3d& p);
  AcGePoint3d dimLinePoint() const;
  Acad::ErrorStatus setDimLinePoint(const AcGePoint3d& p);
  double oblique() const;
  Acad::ErrorStatus setOblique(double angle);
  int vxKind() const override { return 1; }

 protected:
  double vxMeasured() const override;
};

// The angle between two lines, each given by two points; the arc passes
// through arcPoint.
class VXHOST_API AcDb2LineAngularDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2LineAngularDimension);
  AcDb2LineAngularDimension();
  ~AcDb2LineAngularDimension() override;
  AcGePoint3d xLine1Start() const;
  Acad::ErrorStatus setXLine1Start(const AcGePoint3d& p);
  AcGePoint3d xLine1End() const;
  Acad::ErrorStatus setXLine1End(const AcGePoint3d& p);
  AcGePoint3d xLine2Start() const;
  Acad::ErrorStatus setXLine2Start(const AcGePoint3d& p);
  AcGePoint3d xLine2End() const;
  Acad::ErrorStatus setXLine2End(const AcGePoint3d& p);
  AcGePoint3d arcPoint() const;
  Acad::ErrorStatus setArcPoint(const AcGePoint3d& p);
  int vxKind() const override { return 2; }

 protected:
  double vxMeasured() const override;
};

// The angle at a centre between two points; the arc passes through arcPoint.
class VXHOST_API AcDb3PointAngularDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3PointAngularDimension);
  AcDb3PointAngularDimension();
  ~AcDb3PointAngularDimension() override;
  AcGePoint3d centerPoint() const;
  Acad::ErrorStatus setCenterPoint(const AcGePoint3d& p);
  AcGePoint3d xLine1Point() const;
  Acad::ErrorStatus setXLine1Point(const AcGePoint3d& p);
  AcGePoint3d xLine2Point() const;
  Acad::ErrorStatus setXLine2Point(const AcGePoint3d& p);
  AcGePoint3d arcPoint() const;
  Acad::ErrorStatus setArcPoint(const AcGePoint3d& p);
  int vxKind() const override { return 5; }

 protected:
  double vxMeasured() const override;
};

// The radius of a circle or arc: its centre and a point on it.
class VXHOST_API AcDbRadialDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRadialDimension);
  AcDbRadialDimension();
  AcDbRadialDimension(const AcGePoint3d& center, const AcGePoint3d& chordPoint, double leaderLength,
                      const ACHAR* dimText = nullptr, AcDbObjectId dimStyle = AcDbObjectId());
  ~AcDbRadialDimension() override;
  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& p);
  AcGePoint3d chordPoint() const;
  Acad::ErrorStatus setChordPoint(const AcGePoint3d& p);
  double leaderLength() const;
  Acad::ErrorStatus setLeaderLength(double length);
  int vxKind() const override { return 4; }

 protected:
  double vxMeasured() const override;
};

// The diameter of a circle or arc: two opposite points on it.
class VXHOST_API AcDbDiametricDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDiametricDimension);
  AcDbDiametricDimension();
  ~AcDbDiametricDimension() override;
  AcGePoint3d chordPoint() const;
  Acad::ErrorStatus setChordPoint(const AcGePoint3d& p);
  AcGePoint3d farChordPoint() const;
  Acad::ErrorStatus setFarChordPoint(const AcGePoint3d& p);
  double leaderLength() const;
  Acad::ErrorStatus setLeaderLength(double length);
  int vxKind() const override { return 3; }

 protected:
  double vxMeasured() const override;
};

// The x or y distance of a feature from an origin.
class VXHOST_API AcDbOrdinateDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbOrdinateDimension);
  AcDbOrdinateDimension();
  ~AcDbOrdinateDimension() override;
  AcGePoint3d origin() const;
  Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
  AcGePoint3d definingPoint() const;
  Acad::ErrorStatus setDefiningPoint(const AcGePoint3d& p);
  AcGePoint3d leaderEndPoint() const;
  Acad::ErrorStatus setLeaderEndPoint(const AcGePoint3d& p);
  // Flag 64: the x distance; else the y distance.
  bool isUsingXAxis() const;
  bool isUsingYAxis() const { return !isUsingXAxis(); }
  Acad::ErrorStatus useXAxis();
  Acad::ErrorStatus useYAxis();
  int vxKind() const override { return 6; }

 protected:
  double vxMeasured() const override;
};
