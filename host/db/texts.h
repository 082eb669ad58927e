// Texts: AcDbText (a single line), AcDbMText (multiline text), and the
// attribute classes built on AcDbText: AcDbAttributeDefinition (the
// template a block holds) and AcDbAttribute (the value a block reference
// owns).
//
// Sizes come from the metric model of text_metrics_internal.h. A text is laid out in
// its own plane (normal), turned by rotation about its position, slanted by
// the oblique angle, and placed by its alignment: with the default
// alignment (left, baseline) the position is the insertion point; with any
// other, the alignment point is the anchor and position() answers the
// computed insertion point. kTextAlign and kTextFit fit the text between
// position and alignment point (aligned scales the height, fit the width).
// Extents are the corners of the text's box; intersections meet the box.
//
// textString() and contents() return copies the caller frees with
// acutDelString. Setters need the entity open for write (eNotOpenForWrite);
// a height or width factor that is not positive gives eInvalidInput.
#pragma once

#include "db/entity.h"

namespace AcDb {
enum TextHorzMode {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextAlign = 3,
  kTextMid = 4,
  kTextFit = 5
};
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
}  // namespace AcDb

class AcDbAttributeDefinition;

class VXHOST_API AcDbText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbText);
  AcDbText();
  AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
           double height = 0.0, double rotation = 0.0);
  ~AcDbText() override;

  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  AcGePoint3d alignmentPoint() const;
  Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
  Adesk::Boolean isDefaultAlignment() const;
  AcDb::TextHorzMode horizontalMode() const;
  Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
  AcDb::TextVertMode verticalMode() const;
  Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
  // Recomputes the insertion point from the alignment (done on every
  // change already; kept for callers that call it).
  Acad::ErrorStatus adjustAlignment(const AcDbDatabase* db = nullptr);

  ACHAR* textString() const;
  const ACHAR* textStringConst() const;
  Acad::ErrorStatus setTextString(const ACHAR* text);
  AcDbObjectId textStyle() const;
  Acad::ErrorStatus setTextStyle(AcDbObjectId style);
  double height() const;
  Acad::ErrorStatus setHeight(double h);
  double widthFactor() const;
  Acad::ErrorStatus setWidthFactor(double f);
  double rotation() const;
  Acad::ErrorStatus setRotation(double r);
  double oblique() const;
  Acad::ErrorStatus setOblique(double a);
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  Adesk::Boolean isMirroredInX() const;
  Acad::ErrorStatus mirrorInX(Adesk::Boolean mirror);
  Adesk::Boolean isMirroredInY() const;
  Acad::ErrorStatus mirrorInY(Adesk::Boolean mirror);

  // The four corners of the text's box in world coordinates, counter-
  // clockwise from the lower left of the text.
  Acad::ErrorStatus getBoundingPoints(AcGePoint3dArray& points) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  // A text appended without a style of its drawing takes the current one.
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 protected:
  // The text's own DXF items (subclass AcDbText); the second AcDbText
  // subclass with the vertical mode is written by TEXT alone.
  void dxfOutText(AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dxfInText(AcDbDxfFiler* filer);
  void dwgOutText(AcDbDwgFiler* filer) const;
  void dwgInText(AcDbDwgFiler* filer);

 private:
  void layout();
  void boxCorners(AcGePoint3d corners[4]) const;
  std::wstring text_;
  AcGePoint3d position_, alignment_;
  AcDbObjectId style_;
  double height_ = 2.5, widthFactor_ = 1.0, rotation_ = 0.0, oblique_ = 0.0, thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
  AcDb::TextHorzMode hmode_ = AcDb::kTextLeft;
  AcDb::TextVertMode vmode_ = AcDb::kTextBase;
  int generation_ = 0;  // 2 mirrored in x, 4 in y
};

namespace vxhost {
// What an attribute and its definition both hold (host internal).
struct AttributeFields {
  std::wstring tag;
  int flags = 0;  // 1 invisible, 2 constant, 4 verify, 8 preset
  Adesk::UInt16 fieldLength = 0;
};
}  // namespace vxhost

class VXHOST_API AcDbAttributeDefinition : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition);
  AcDbAttributeDefinition();
  AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                          const ACHAR* prompt, AcDbObjectId style = AcDbObjectId::kNull);
  ~AcDbAttributeDefinition() override;

  ACHAR* tag() const;
  const ACHAR* tagConst() const;
  Acad::ErrorStatus setTag(const ACHAR* tag);  // eInvalidInput for an empty tag or one with spaces
  ACHAR* prompt() const;
  const ACHAR* promptConst() const;
  Acad::ErrorStatus setPrompt(const ACHAR* prompt);
  Adesk::Boolean isInvisible() const;
  Acad::ErrorStatus setInvisible(Adesk::Boolean v);
  Adesk::Boolean isConstant() const;
  Acad::ErrorStatus setConstant(Adesk::Boolean v);
  Adesk::Boolean isVerifiable() const;
  Acad::ErrorStatus setVerifiable(Adesk::Boolean v);
  Adesk::Boolean isPreset() const;
  Acad::ErrorStatus setPreset(Adesk::Boolean v);
  Adesk::UInt16 fieldLength() const;
  Acad::ErrorStatus setFieldLength(Adesk::UInt16 len);

  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  vxhost::AttributeFields attr_;
  std::wstring prompt_;
};

class VXHOST_API AcDbAttribute : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttribute);
  AcDbAttribute();
  AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                AcDbObjectId style = AcDbObjectId::kNull);
  ~AcDbAttribute() override;

  ACHAR* tag() const;
  const ACHAR* tagConst() const;
  Acad::ErrorStatus setTag(const ACHAR* tag);
  Adesk::Boolean isInvisible() const;
  Acad::ErrorStatus setInvisible(Adesk::Boolean v);
  Adesk::Boolean isConstant() const;
  Adesk::Boolean isVerifiable() const;
  Adesk::Boolean isPreset() const;
  Adesk::UInt16 fieldLength() const;
  Acad::ErrorStatus setFieldLength(Adesk::UInt16 len);
  // Takes the definition's text, tag, flags and properties, its geometry
  // transformed by the reference's block transform.
  Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& blkXform);

  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  vxhost::AttributeFields attr_;
};

class VXHOST_API AcDbMText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMText);
  enum AttachmentPoint {
    kTopLeft = 1,
    kTopCenter = 2,
    kTopRight = 3,
    kMiddleLeft = 4,
    kMiddleCenter = 5,
    kMiddleRight = 6,
    kBottomLeft = 7,
    kBottomCenter = 8,
    kBottomRight = 9
  };
  AcDbMText();
  ~AcDbMText() override;

  AcGePoint3d location() const;
  Acad::ErrorStatus setLocation(const AcGePoint3d& p);
  ACHAR* contents() const;
  Acad::ErrorStatus setContents(const ACHAR* text);
  // The content without formatting codes, lines joined by "\n"; a copy the
  // caller frees with acutDelString.
  ACHAR* text() const;
  double textHeight() const;
  Acad::ErrorStatus setTextHeight(double h);
  double width() const;  // the wrapping width, 0 for none
  Acad::ErrorStatus setWidth(double w);
  double rotation() const;
  Acad::ErrorStatus setRotation(double r);
  AcGeVector3d direction() const;
  Acad::ErrorStatus setDirection(const AcGeVector3d& d);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  AttachmentPoint attachment() const;
  Acad::ErrorStatus setAttachment(AttachmentPoint a);
  AcDbObjectId textStyle() const;
  Acad::ErrorStatus setTextStyle(AcDbObjectId style);
  double lineSpacingFactor() const;
  Acad::ErrorStatus setLineSpacingFactor(double f);  // 0.25 to 4
  double actualHeight() const;
  double actualWidth() const;
  // The corners of the text's box, as AcDbText::getBoundingPoints.
  Acad::ErrorStatus getBoundingPoints(AcGePoint3dArray& points) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  void boxCorners(AcGePoint3d corners[4]) const;
  std::wstring contents_;
  AcGePoint3d location_;
  double height_ = 2.5, width_ = 0.0, spacing_ = 1.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
  AcGeVector3d direction_ = AcGeVector3d::kXAxis;
  AttachmentPoint attach_ = kTopLeft;
  AcDbObjectId style_;
};
