// Texts, multiline texts and attributes.
#include "db/texts.h"

#include <cmath>
#include <cwchar>

#include "db/database.h"
#include "db/entity_geom_internal.h"
#include "db/symtab.h"
#include "db/text_metrics_internal.h"

namespace {

// Implements the single-line, attribute and multiline text entities: their placement, boxes,
// transforms and DWG and DXF filing. AcDbText keeps both an insertion point and an alignment
// point, and layout() derives one from the other after edits that change the size or place of the
// string. The attribute classes reuse its filing helpers and append their own fields. AcDbMText
// stores a direction vector instead of an angle and splits its contents into lines whenever it is
// measured or exploded. Both families reduce their shape to four box corners, which feed extents,
// bounding points and intersection outlines.
std::wstring str(const ACHAR* s) { return s ? std::wstring(s) : std::wstring(); }

// Normals and directions read from DXF pass through here, so a zero vector in the file becomes the
// default axis instead of being normalized.
AcGeVector3d unitOr(const AcGeVector3d& v, const AcGeVector3d& dflt) {
  return v.isZeroLength() ? dflt : v.normal();
}

// The text direction: the entity's x axis turned by rotation about normal.
AcGeVector3d textXDir(const AcGeVector3d& normal, double rotation) {
  // y is normal cross x, so the normal must have unit length for the two axes to be equally long.
  // The setters keep it that way by storing n.normal().
  AcGeVector3d x = vxhost::ocsXAxis(normal), y = normal.crossProduct(x);
  return x * std::cos(rotation) + y * std::sin(rotation);
}

// The inverse of textXDir: measures dir against the same two axes. atan2 answers from -pi to pi,
// and negative angles are moved up by a full turn, so -pi/2 comes back as 3*pi/2.
double angleInOcs(const AcGeVector3d& normal, const AcGeVector3d& dir) {
  AcGeVector3d x = vxhost::ocsXAxis(normal), y = normal.crossProduct(x);
  double a = std::atan2(dir.dotProduct(y), dir.dotProduct(x));
  return a < 0.0 ? a + 6.283185307179586 : a;
}

// An id that does not resolve to a text style record is written as "Standard", so the DXF style
// group is never left without a name.
const ACHAR* styleName(AcDbObjectId id) {
  auto* rec = vxhost::peekObject<AcDbTextStyleTableRecord>(id);
  return rec ? rec->name() : L"Standard";
}

// Looks in the filer's database first and falls back to the working database. With neither, the id
// is null, and vxAddedToDatabase later replaces a null style.
AcDbObjectId styleByName(AcDbDxfFiler* filer, const ACHAR* name) {
  AcDbDatabase* db = filer->database() ? filer->database() : acdbHostApplicationServices()->workingDatabase();
  return db ? vxhost::findRecordByName(db, db->textStyleTableId(), name) : AcDbObjectId();
}

void outlineOf(const AcGePoint3d c[4], vxhost::IntersectGeometry& g) {
  // The modulo closes the loop: the segments run 0-1, 1-2, 2-3 and 3-0, so the corners must come
  // in order around the box.
  for (int i = 0; i < 4; ++i) g.add(new AcGeLineSeg3d(c[i], c[(i + 1) % 4]));
}

}  // namespace

// ---- AcDbText ----

VXHOST_DEFINE_MEMBERS(AcDbText, AcDbEntity, L"TEXT", VXHOST_CREATOR(AcDbText))

AcDbText::AcDbText() = default;
// The alignment point starts equal to the position, so a later change of alignment mode has a
// sensible anchor.
AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height,
                   double rotation)
    : text_(str(text)), position_(position), alignment_(position), style_(style), rotation_(rotation) {
  // Zero, negative and NaN heights fail this test and leave the member's default height in place.
  if (height > 0.0) height_ = height;
}
AcDbText::~AcDbText() = default;

// Brings the derived placement back in line with the alignment. For Align and Fit the two points
// are fixed and rotation plus height or width factor follow; for the other aligned modes the
// alignment point is fixed and position_ follows. Call it after changing text, size, rotation,
// normal, mode or mirroring.
void AcDbText::layout() {
  // Left and baseline text is placed by position_ alone, so alignment_ has no say here.
  if (hmode_ == AcDb::kTextLeft && vmode_ == AcDb::kTextBase) return;
  if (hmode_ == AcDb::kTextAlign || hmode_ == AcDb::kTextFit) {
    AcGeVector3d d = alignment_ - position_;
    // Takes out the part of the vector along the normal, so that distance and angle are measured
    // in the plane of the text.
    d -= normal_ * d.dotProduct(normal_);
    double dist = d.length();
    double w = vxhost::textWidth(text_, height_, widthFactor_);
    // Coinciding points or a string without width give no usable ratio, so rotation and size stay
    // as they were. This also prevents a division by zero below.
    if (dist <= 0.0 || w <= 0.0) return;
    rotation_ = angleInOcs(normal_, d);
    // With points 10 apart and a text 5 wide, Align turns height 2 into 4 and keeps the width
    // factor, while Fit keeps the height and turns width factor 1 into 2.
    if (hmode_ == AcDb::kTextAlign)
      height_ *= dist / w;
    else
      widthFactor_ *= dist / w;
    return;
  }
  double w = vxhost::textWidth(text_, height_, widthFactor_);
  // ax and ay are the offsets from the insertion point to the alignment point, along and across
  // the text. A right-aligned text 6 wide has ax 6; the centered and middle modes have 3.
  double ax = hmode_ == AcDb::kTextLeft ? 0.0 : hmode_ == AcDb::kTextRight ? w : w / 2.0;
  double ay = vmode_ == AcDb::kTextTop ? height_ : vmode_ == AcDb::kTextVertMid ? height_ / 2.0 : 0.0;
  // The middle mode sets the vertical offset itself and overrides whatever vmode_ chose above.
  if (hmode_ == AcDb::kTextMid) ay = height_ / 2.0;
  // Mirrored text runs the other way from its insertion point, so the offset changes sign with it.
  // Bit 2 mirrors along the text, bit 4 across it; boxCorners uses the same bits.
  if (generation_ & 2) ax = -ax;
  if (generation_ & 4) ay = -ay;
  AcGeVector3d x = textXDir(normal_, rotation_), y = normal_.crossProduct(x);
  position_ = alignment_ - x * ax - y * ay;
}

// Fills c in the order start of baseline, end of baseline, top end, top start. getBoundingPoints,
// getGeomExtents and the intersection outline depend on this order or on these points.
void AcDbText::boxCorners(AcGePoint3d c[4]) const {
  double w = vxhost::textWidth(text_, height_, widthFactor_);
  double sx = (generation_ & 2) ? -1.0 : 1.0, sy = (generation_ & 4) ? -1.0 : 1.0;
  // y is built from the unmirrored direction on purpose: a cross product with the flipped x would
  // turn y over too, and mirroring in x would also mirror in y.
  AcGeVector3d x = textXDir(normal_, rotation_) * sx,
               y = normal_.crossProduct(textXDir(normal_, rotation_)) * sy;
  // The oblique angle slants the top edge along the text direction.
  AcGeVector3d slant = x * (height_ * std::tan(oblique_));
  c[0] = position_;
  c[1] = position_ + x * w;
  c[2] = position_ + x * w + y * height_ + slant;
  c[3] = position_ + y * height_ + slant;
}

AcGePoint3d AcDbText::position() const {
  assertReadEnabled();
  return position_;
}
// In Align and Fit the position is one of the two given points, so the text is fitted anew. In the
// other aligned modes position_ is a derived value, and the next layout() computes it again from
// alignment_.
Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] {
    position_ = p;
    if (hmode_ == AcDb::kTextAlign || hmode_ == AcDb::kTextFit) layout();
  });
}
AcGePoint3d AcDbText::alignmentPoint() const {
  assertReadEnabled();
  return alignment_;
}
// For left and baseline text the point is stored but the text does not move, because layout()
// returns at once.
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] {
    alignment_ = p;
    layout();
  });
}
Adesk::Boolean AcDbText::isDefaultAlignment() const {
  assertReadEnabled();
  return hmode_ == AcDb::kTextLeft && vmode_ == AcDb::kTextBase;
}
AcDb::TextHorzMode AcDbText::horizontalMode() const {
  assertReadEnabled();
  return hmode_;
}
// The range test relies on kTextLeft being the lowest and kTextFit the highest mode. Switching to
// Align or Fit rewrites rotation and height or width factor at once, and switching back does not
// restore them.
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
  return vxhost::writeChange(this, mode < AcDb::kTextLeft || mode > AcDb::kTextFit, [&] {
    hmode_ = mode;
    layout();
  });
}
AcDb::TextVertMode AcDbText::verticalMode() const {
  assertReadEnabled();
  return vmode_;
}
Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
  return vxhost::writeChange(this, mode < AcDb::kTextBase || mode > AcDb::kTextTop, [&] {
    vmode_ = mode;
    layout();
  });
}
// Repeats the layout from the current fields. The database argument is not used, since measuring
// takes just the string, height and width factor.
Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase*) {
  return vxhost::writeChange(this, [&] { layout(); });
}
// The caller gets its own copy and frees it with acutDelString, unlike textStringConst, which
// points into the entity.
ACHAR* AcDbText::textString() const {
  assertReadEnabled();
  return acutNewString(text_.c_str());
}
// The pointer refers to text_ itself, so it must not be kept across a change of the string or the
// end of the entity.
const ACHAR* AcDbText::textStringConst() const {
  assertReadEnabled();
  return text_.c_str();
}
// A null text becomes empty. The new width moves position_ in centered and right-aligned text, and
// in Align and Fit it changes the scaling.
Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
  return vxhost::writeChange(this, [&] {
    text_ = str(text);
    layout();
  });
}
AcDbObjectId AcDbText::textStyle() const {
  assertReadEnabled();
  return style_;
}
// The id must resolve to a text style record. No layout follows, because the measured width does
// not depend on the style.
Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
  return vxhost::writeChange(this, !vxhost::peekObject<AcDbTextStyleTableRecord>(style),
                             [&] { style_ = style; });
}
double AcDbText::height() const {
  assertReadEnabled();
  return height_;
}
Acad::ErrorStatus AcDbText::setHeight(double h) {
  // Written as !(h > 0.0) so that NaN, which fails every comparison, counts as bad input along
  // with zero and negatives. Infinity needs the separate test.
  return vxhost::writeChange(this, !(h > 0.0) || !std::isfinite(h), [&] {
    height_ = h;
    // In Align mode the height is itself derived, so layout() scales the value just set to suit
    // the two points.
    layout();
  });
}
double AcDbText::widthFactor() const {
  assertReadEnabled();
  return widthFactor_;
}
// In Fit mode layout() replaces the factor by the one that spans the two points; in the other
// modes the value given stays.
Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
  return vxhost::writeChange(this, !(f > 0.0) || !std::isfinite(f), [&] {
    widthFactor_ = f;
    layout();
  });
}
double AcDbText::rotation() const {
  assertReadEnabled();
  return rotation_;
}
// In Align and Fit the angle comes from the two points, so layout() overrides the value given here
// as long as the points differ and the text has width.
Acad::ErrorStatus AcDbText::setRotation(double r) {
  return vxhost::writeChange(this, !std::isfinite(r), [&] {
    rotation_ = r;
    layout();
  });
}
double AcDbText::oblique() const {
  assertReadEnabled();
  return oblique_;
}
Acad::ErrorStatus AcDbText::setOblique(double a) {
  VX_WRITE_GUARD();
  // Near 90 degrees the tangent used by boxCorners grows without bound, hence the limit. NaN fails
  // the comparison and is refused as well. The test precedes assertWriteEnabled, so a refused
  // angle leaves the entity unchanged.
  if (!(std::fabs(a) < 1.48353)) return Acad::eInvalidInput;  // within 85 degrees
  assertWriteEnabled();
  // The slant enters neither the measured width nor the alignment offsets, so no layout is needed.
  oblique_ = a;
  return Acad::eOk;
}
double AcDbText::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbText::setThickness(double t) {
  return vxhost::writeChange(this, [&] { thickness_ = t; });
}
AcGeVector3d AcDbText::normal() const {
  assertReadEnabled();
  return normal_;
}
// The stored normal must be of unit length, since it is used directly as an axis. rotation_ keeps
// its number but is now measured from the x axis of the new plane.
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] {
    normal_ = n.normal();
    layout();
  });
}
Adesk::Boolean AcDbText::isMirroredInX() const {
  assertReadEnabled();
  return (generation_ & 2) != 0;
}
Acad::ErrorStatus AcDbText::mirrorInX(Adesk::Boolean mirror) {
  return vxhost::writeChange(this, [&] {
    // Changes just bit 2 and keeps the other generation bits. layout() follows because the
    // alignment offset flips with the mirroring.
    generation_ = mirror ? (generation_ | 2) : (generation_ & ~2);
    layout();
  });
}
Adesk::Boolean AcDbText::isMirroredInY() const {
  assertReadEnabled();
  return (generation_ & 4) != 0;
}
Acad::ErrorStatus AcDbText::mirrorInY(Adesk::Boolean mirror) {
  return vxhost::writeChange(this, [&] {
    generation_ = mirror ? (generation_ | 4) : (generation_ & ~4);
    layout();
  });
}

Acad::ErrorStatus AcDbText::getBoundingPoints(AcGePoint3dArray& points) const {
  assertReadEnabled();
  points.removeAll();
  AcGePoint3d c[4];
  boxCorners(c);
  for (const AcGePoint3d& p : c) points.append(p);
  return Acad::eOk;
}

// With a thickness the box is a solid, so each corner is also added at its place on the far face,
// offset along the normal.
Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  AcGePoint3d c[4];
  boxCorners(c);
  for (const AcGePoint3d& p : c) {
    extents.addPoint(p);
    if (thickness_ != 0.0) extents.addPoint(p + normal_ * thickness_);
  }
  return Acad::eOk;
}

// Both placement points are carried along by the matrix, so layout() is not run. The old text axes
// must be taken before normal_ and rotation_ change, because the scales are read from their
// images.
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  AcGeVector3d x = textXDir(normal_, rotation_), y = normal_.crossProduct(x);
  AcGeVector3d tx = xform * x, ty = xform * y;
  // A matrix that flattens either axis to nothing would leave no direction or no height. It is
  // refused before any field is written.
  if (tx.isZeroLength() || ty.isZeroLength()) return Acad::eInvalidInput;
  assertWriteEnabled();
  AcGeVector3d n = vxhost::transformNormal(xform, normal_);
  position_.transformBy(xform);
  alignment_.transformBy(xform);
  // The height follows the text's up direction, the width factor the ratio
  // of the scales along and across the text.
  double sy = std::fabs(ty.dotProduct(n.crossProduct(tx.normal())));
  // Falls back to the full length when that part vanishes, so the division for the width factor
  // stays defined.
  if (sy <= 0.0) sy = ty.length();
  height_ *= sy;
  widthFactor_ *= tx.length() / sy;
  thickness_ *= (xform * normal_).length();
  normal_ = n;
  // The angle is measured again from the transformed direction, because the x axis it counts from
  // may differ under the new normal.
  rotation_ = angleInOcs(n, tx);
  return Acad::eOk;
}

void AcDbText::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  AcGePoint3d c[4];
  boxCorners(c);
  outlineOf(c, geom);
}

// A null style, or one that belongs to another database, would not resolve in this one, so the
// database's current text style takes its place.
void AcDbText::vxAddedToDatabase() {
  if (database() && (style_.isNull() || style_.database() != database())) style_ = database()->textstyle();
}

// The base class adds its references first; the style follows, unless it is null.
void AcDbText::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  if (!style_.isNull()) ids.append(style_);
}

// The order of these fields is the format: dwgInText reads them back one by one without tags, so a
// field added here must be added there at the same place. The attribute classes write their own
// data after it.
void AcDbText::dwgOutText(AcDbDwgFiler* filer) const {
  filer->writeString(text_.c_str());
  filer->writePoint3d(position_);
  filer->writePoint3d(alignment_);
  filer->writeHardPointerId(style_);
  filer->writeDouble(height_);
  filer->writeDouble(widthFactor_);
  filer->writeDouble(rotation_);
  filer->writeDouble(oblique_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  filer->writeInt16(static_cast<Adesk::Int16>(hmode_));
  filer->writeInt16(static_cast<Adesk::Int16>(vmode_));
  filer->writeInt16(static_cast<Adesk::Int16>(generation_));
}

void AcDbText::dwgInText(AcDbDwgFiler* filer) {
  CString s;
  filer->readString(s);
  text_ = static_cast<const ACHAR*>(s);
  filer->readPoint3d(&position_);
  filer->readPoint3d(&alignment_);
  AcDbHardPointerId id;
  filer->readHardPointerId(&id);
  style_ = id;
  filer->readDouble(&height_);
  filer->readDouble(&widthFactor_);
  filer->readDouble(&rotation_);
  filer->readDouble(&oblique_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  // Preset to zero, so a read that delivers nothing leaves the left and baseline modes and no
  // mirroring.
  Adesk::Int16 h = 0, v = 0, g = 0;
  filer->readInt16(&h);
  filer->readInt16(&v);
  filer->readInt16(&g);
  hmode_ = static_cast<AcDb::TextHorzMode>(h);
  vmode_ = static_cast<AcDb::TextVertMode>(v);
  generation_ = g;
}

Acad::ErrorStatus AcDbText::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  dwgOutText(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbText::vxDwgInGeometry(AcDbDwgFiler* filer) {
  dwgInText(filer);
  return filer->filerStatus();
}

// Writes the first AcDbText subclass. Several groups are left out at their default values, and
// dxfInText then keeps what the object already holds, so reading expects a freshly made entity.
void AcDbText::dxfOutText(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbText");
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  // Points go out in the coordinate system of the normal, which dxfInText reverses with the normal
  // from group 210.
  filer->writePoint3d(AcDb::kDxfXCoord, vxhost::toOcs(normal_, position_));
  filer->writeDouble(AcDb::kDxfTxtSize, height_);
  filer->writeString(AcDb::kDxfText, text_.c_str());
  if (rotation_ != 0.0) filer->writeAngle(AcDb::kDxfAngle, rotation_);
  if (widthFactor_ != 1.0) filer->writeDouble(static_cast<AcDb::DxfCode>(41), widthFactor_);
  if (oblique_ != 0.0) filer->writeAngle(static_cast<AcDb::DxfCode>(51), oblique_);
  filer->writeString(AcDb::kDxfTextStyleName, styleName(style_));
  if (generation_ != 0)
    filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(generation_));
  if (hmode_ != AcDb::kTextLeft)
    filer->writeInt16(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(hmode_));
  // The alignment point is written for aligned text alone; on reading, a missing group 11 makes it
  // equal to the position.
  if (!(hmode_ == AcDb::kTextLeft && vmode_ == AcDb::kTextBase))
    filer->writePoint3d(static_cast<AcDb::DxfCode>(11), vxhost::toOcs(normal_, alignment_));
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
}

Acad::ErrorStatus AcDbText::dxfInText(AcDbDxfFiler* filer) {
  // The points are held in locals because they are in the coordinate system of a normal that may
  // arrive later, in group 210. They are converted once the whole subclass has been read.
  AcGePoint3d pos = position_, al = alignment_;
  bool hasAlign = false;
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbText", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 39:
        thickness_ = rb.resval.rreal;
        return true;
      case 10:
        pos = vxhost::rbPoint(rb);
        return true;
      case 11:
        al = vxhost::rbPoint(rb);
        hasAlign = true;
        return true;
      case 40:
        // A height that is zero or negative is passed over and the former one kept, the same limit
        // setHeight sets. The width factor below is treated alike.
        if (rb.resval.rreal > 0.0) height_ = rb.resval.rreal;
        return true;
      case 1:
        text_ = str(rb.resval.rstring);
        return true;
      case 50:
        rotation_ = rb.resval.rreal;
        return true;
      case 41:
        if (rb.resval.rreal > 0.0) widthFactor_ = rb.resval.rreal;
        return true;
      case 51:
        oblique_ = rb.resval.rreal;
        return true;
      case 7:
        style_ = styleByName(filer, rb.resval.rstring);
        return true;
      case 71:
        generation_ = rb.resval.rint;
        return true;
      // Modes outside their range (a damaged file) read as the defaults.
      case 72:
        hmode_ = (rb.resval.rint >= 0 && rb.resval.rint <= 5)
                     ? static_cast<AcDb::TextHorzMode>(rb.resval.rint)
                     : AcDb::kTextLeft;
        return true;
      case 73:
        vmode_ = (rb.resval.rint >= 0 && rb.resval.rint <= 3)
                     ? static_cast<AcDb::TextVertMode>(rb.resval.rint)
                     : AcDb::kTextBase;
        return true;
      case 210:
        normal_ = unitOr(vxhost::rbVector(rb), AcGeVector3d::kZAxis);
        return true;
      default:
        return false;
    }
  });
  // layout() is not run here, so the insertion point stays as the file gives it.
  position_ = vxhost::fromOcs(normal_, pos);
  alignment_ = hasAlign ? vxhost::fromOcs(normal_, al) : position_;
  return es;
}

Acad::ErrorStatus AcDbText::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  dxfOutText(filer);
  // The vertical mode of plain text goes in a second subclass section with the same marker, which
  // is why this is written twice. The attribute classes call dxfOutText alone and put their mode
  // in group 74.
  filer->writeSubclassMarker(L"AcDbText");
  if (vmode_ != AcDb::kTextBase)
    filer->writeInt16(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(vmode_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::vxDxfInGeometry(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = dxfInText(filer);
  if (es != Acad::eOk) return es;
  // Reads the second AcDbText section, whose one known group is 73. The mode is set directly,
  // without a layout, so the stored insertion point stands.
  return vxhost::readDxfSubclass(filer, L"AcDbText", [&](const resbuf& rb) {
    if (rb.restype != 73) return false;
    vmode_ = (rb.resval.rint >= 0 && rb.resval.rint <= 3) ? static_cast<AcDb::TextVertMode>(rb.resval.rint)
                                                          : AcDb::kTextBase;
    return true;
  });
}

// ---- AcDbAttributeDefinition and AcDbAttribute ----

VXHOST_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, L"ATTDEF", VXHOST_CREATOR(AcDbAttributeDefinition))
VXHOST_DEFINE_MEMBERS(AcDbAttribute, AcDbText, L"ATTRIB", VXHOST_CREATOR(AcDbAttribute))

namespace {

// A tag must have at least one character and no space. setTag refuses others, a null tag among
// them, before the string is assigned.
bool validTag(const ACHAR* tag) { return tag && *tag && !std::wcschr(tag, L' '); }

// Paired with dwgInAttribute: tag, flags, field length, in that order. The definition's prompt
// comes after these three and is filed by its own class.
void dwgOutAttribute(AcDbDwgFiler* filer, const vxhost::AttributeFields& a) {
  filer->writeString(a.tag.c_str());
  filer->writeInt16(static_cast<Adesk::Int16>(a.flags));
  filer->writeUInt16(a.fieldLength);
}

void dwgInAttribute(AcDbDwgFiler* filer, vxhost::AttributeFields& a) {
  CString t;
  filer->readString(t);
  a.tag = static_cast<const ACHAR*>(t);
  Adesk::Int16 f = 0;
  filer->readInt16(&f);
  a.flags = f;
  filer->readUInt16(&a.fieldLength);
}

// The groups after the subclass marker (and the definition's prompt).
void dxfOutAttribute(AcDbDxfFiler* filer, const vxhost::AttributeFields& a, AcDb::TextVertMode v) {
  filer->writeString(AcDb::kDxfAttributeTag, a.tag.c_str());
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(a.flags));
  if (a.fieldLength)
    filer->writeInt16(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(a.fieldLength));
  if (v != AcDb::kTextBase) filer->writeInt16(static_cast<AcDb::DxfCode>(74), static_cast<Adesk::Int16>(v));
}

// One group of the attribute's subclass into a (the vertical mode, 74,
// into vmode); false for a group that is not one of them.
bool dxfInAttributeItem(const resbuf& rb, vxhost::AttributeFields& a, int& vmode) {
  switch (rb.restype) {
    case 2:
      a.tag = str(rb.resval.rstring);
      return true;
    case 70:
      a.flags = rb.resval.rint;
      return true;
    case 73:
      // The cast undoes the signed one made on writing: a length of 40000 goes out as -25536 and
      // returns as 40000.
      a.fieldLength = static_cast<Adesk::UInt16>(rb.resval.rint);
      return true;
    case 74:
      vmode = rb.resval.rint;
      return true;
    // Group 280 is accepted and its value dropped, so that it does not count as an unknown group.
    case 280:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The members both classes have, on their attr_.
#define VX_ATTRIBUTE_ACCESSORS(CLASS)                                           \
  ACHAR* CLASS::tag() const {                                                   \
    assertReadEnabled();                                                        \
    return acutNewString(attr_.tag.c_str());                                    \
  }                                                                             \
  const ACHAR* CLASS::tagConst() const {                                        \
    assertReadEnabled();                                                        \
    return attr_.tag.c_str();                                                   \
  }                                                                             \
  Acad::ErrorStatus CLASS::setTag(const ACHAR* tag) {                           \
    return vxhost::writeChange(this, !validTag(tag), [&] { attr_.tag = tag; }); \
  }                                                                             \
  Adesk::UInt16 CLASS::fieldLength() const {                                    \
    assertReadEnabled();                                                        \
    return attr_.fieldLength;                                                   \
  }                                                                             \
  Acad::ErrorStatus CLASS::setFieldLength(Adesk::UInt16 len) {                  \
    return vxhost::writeChange(this, [&] { attr_.fieldLength = len; });         \
  }
// The get-only form, used alone where a class offers no setter for the bit. BIT must be a mask,
// not a bit number.
#define VX_FLAG_GETTER(CLASS, GET, BIT) \
  Adesk::Boolean CLASS::GET() const {   \
    assertReadEnabled();                \
    return (attr_.flags & (BIT)) != 0;  \
  }
// Adds a setter that changes the bits of the mask and keeps the rest of the flags word.
#define VX_FLAG_ACCESSORS(CLASS, GET, SET, BIT)                                                            \
  VX_FLAG_GETTER(CLASS, GET, BIT)                                                                          \
  Acad::ErrorStatus CLASS::SET(Adesk::Boolean v) {                                                         \
    return vxhost::writeChange(this,                                                                       \
                               [&] { attr_.flags = v ? (attr_.flags | (BIT)) : (attr_.flags & ~(BIT)); }); \
  }

AcDbAttributeDefinition::AcDbAttributeDefinition() = default;
// The text goes to the base class as the string to be placed and measured; tag and prompt are kept
// beside it and do not affect the layout.
AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text,
                                                 const ACHAR* tag, const ACHAR* prompt, AcDbObjectId style)
    : AcDbText(position, text, style), prompt_(str(prompt)) {
  attr_.tag = str(tag);
}
AcDbAttributeDefinition::~AcDbAttributeDefinition() = default;

// The masks 1, 2, 4 and 8 are also spelled out in AcDbAttribute::setAttributeFromBlock, so a
// change here must be made there too.
VX_ATTRIBUTE_ACCESSORS(AcDbAttributeDefinition)
VX_FLAG_ACCESSORS(AcDbAttributeDefinition, isInvisible, setInvisible, 1)
VX_FLAG_ACCESSORS(AcDbAttributeDefinition, isConstant, setConstant, 2)
VX_FLAG_ACCESSORS(AcDbAttributeDefinition, isVerifiable, setVerifiable, 4)
VX_FLAG_ACCESSORS(AcDbAttributeDefinition, isPreset, setPreset, 8)
ACHAR* AcDbAttributeDefinition::prompt() const {
  assertReadEnabled();
  return acutNewString(prompt_.c_str());
}
const ACHAR* AcDbAttributeDefinition::promptConst() const {
  assertReadEnabled();
  return prompt_.c_str();
}
Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const ACHAR* prompt) {
  return vxhost::writeChange(this, [&] { prompt_ = str(prompt); });
}
// Text fields, attribute fields, then the prompt; vxDwgInGeometry must read in the same order.
Acad::ErrorStatus AcDbAttributeDefinition::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  dwgOutText(filer);
  dwgOutAttribute(filer, attr_);
  filer->writeString(prompt_.c_str());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttributeDefinition::vxDwgInGeometry(AcDbDwgFiler* filer) {
  dwgInText(filer);
  dwgInAttribute(filer, attr_);
  CString p;
  filer->readString(p);
  prompt_ = static_cast<const ACHAR*>(p);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttributeDefinition::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  dxfOutText(filer);
  filer->writeSubclassMarker(L"AcDbAttributeDefinition");
  // The prompt is the one group the definition has beyond those of an attribute. It is written
  // ahead of the shared groups.
  filer->writeString(AcDb::kDxfAttributePrompt, prompt_.c_str());
  dxfOutAttribute(filer, attr_, verticalMode());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttributeDefinition::vxDxfInGeometry(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = dxfInText(filer);
  if (es != Acad::eOk) return es;
  // -1 stands for a missing group 74. The mode is collected in a local because dxfInAttributeItem
  // has no access to the text's own fields.
  int vmode = -1;
  es = vxhost::readDxfSubclass(filer, L"AcDbAttributeDefinition", [&](const resbuf& rb) {
    if (rb.restype == 3) {
      prompt_ = str(rb.resval.rstring);
      return true;
    }
    return dxfInAttributeItem(rb, attr_, vmode);
  });
  // Applied through the setter, which runs layout() and so derives the insertion point from the
  // alignment point that dxfInText has read. Values beyond 0 to 3 are ignored.
  if (vmode >= 0 && vmode <= 3) setVerticalMode(static_cast<AcDb::TextVertMode>(vmode));
  return es;
}

AcDbAttribute::AcDbAttribute() = default;
AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                             AcDbObjectId style)
    : AcDbText(position, text, style) {
  attr_.tag = str(tag);
}
AcDbAttribute::~AcDbAttribute() = default;

// Constant, verifiable and preset have getters but no setters on an attribute;
// setAttributeFromBlock copies them from the definition.
VX_ATTRIBUTE_ACCESSORS(AcDbAttribute)
VX_FLAG_ACCESSORS(AcDbAttribute, isInvisible, setInvisible, 1)
VX_FLAG_GETTER(AcDbAttribute, isConstant, 2)
VX_FLAG_GETTER(AcDbAttribute, isVerifiable, 4)
VX_FLAG_GETTER(AcDbAttribute, isPreset, 8)
Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* def,
                                                       const AcGeMatrix3d& blkXform) {
  VX_WRITE_GUARD();
  if (!def) return Acad::eNullObjectPointer;
  vxhost::PeekRead peek(def);
  assertWriteEnabled();
  // The definition's text data through a copy filer, then its own fields.
  vxhost::MemoryDwgFiler f(AcDb::kCopyFiler, database());
  // The qualified call bypasses the definition's override, so the stream holds just the text
  // fields. The read below is qualified for the same reason: the attribute's own override would go
  // on to expect a tag.
  def->AcDbText::vxDwgOutGeometry(&f);
  // The filer has to go back to its start before the data just written can be read.
  f.rewind();
  AcDbText::vxDwgInGeometry(&f);
  attr_.tag = def->tagConst();
  // Rebuilds the flags from the four getters, so other bits of the definition's flags are not
  // carried over. An invisible and preset definition gives 1 + 8 = 9.
  attr_.flags = (def->isInvisible() ? 1 : 0) | (def->isConstant() ? 2 : 0) | (def->isVerifiable() ? 4 : 0) |
                (def->isPreset() ? 8 : 0);
  attr_.fieldLength = def->fieldLength();
  setPropertiesFrom(def);
  // Comes last, because it moves the copied points from the block's space and scales the copied
  // height. Its status is the answer, so a matrix that collapses the text reports eInvalidInput.
  return transformBy(blkXform);
}
Acad::ErrorStatus AcDbAttribute::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  dwgOutText(filer);
  dwgOutAttribute(filer, attr_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttribute::vxDwgInGeometry(AcDbDwgFiler* filer) {
  dwgInText(filer);
  dwgInAttribute(filer, attr_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttribute::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  dxfOutText(filer);
  filer->writeSubclassMarker(L"AcDbAttribute");
  dxfOutAttribute(filer, attr_, verticalMode());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbAttribute::vxDxfInGeometry(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = dxfInText(filer);
  if (es != Acad::eOk) return es;
  int vmode = -1;
  es = vxhost::readDxfSubclass(filer, L"AcDbAttribute",
                               [&](const resbuf& rb) { return dxfInAttributeItem(rb, attr_, vmode); });
  // As for the definition, the mode is set after reading, and an absent or unknown value leaves it
  // as it was.
  if (vmode >= 0 && vmode <= 3) setVerticalMode(static_cast<AcDb::TextVertMode>(vmode));
  return es;
}

// ---- AcDbMText ----

VXHOST_DEFINE_MEMBERS(AcDbMText, AcDbEntity, L"MTEXT", VXHOST_CREATOR(AcDbMText))

AcDbMText::AcDbMText() = default;
AcDbMText::~AcDbMText() = default;

AcGePoint3d AcDbMText::location() const {
  assertReadEnabled();
  return location_;
}
Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { location_ = p; });
}
ACHAR* AcDbMText::contents() const {
  assertReadEnabled();
  return acutNewString(contents_.c_str());
}
Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text) {
  return vxhost::writeChange(this, [&] { contents_ = str(text); });
}
// Splits with width 0.0 instead of width_, so the entity's wrapping width plays no part in the
// answer. Newlines go between lines, none after the last. The caller frees the copy.
ACHAR* AcDbMText::text() const {
  assertReadEnabled();
  std::wstring out;
  std::vector<std::wstring> lines = vxhost::mtextLines(contents_, height_, 0.0);
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? L"\n" : L"") + lines[i];
  return acutNewString(out.c_str());
}
double AcDbMText::textHeight() const {
  assertReadEnabled();
  return height_;
}
Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
  return vxhost::writeChange(this, !(h > 0.0) || !std::isfinite(h), [&] { height_ = h; });
}
double AcDbMText::width() const {
  assertReadEnabled();
  return width_;
}
// Zero is a valid width here, unlike for the height. The negated comparison refuses NaN as well as
// negatives.
Acad::ErrorStatus AcDbMText::setWidth(double w) {
  return vxhost::writeChange(this, !(w >= 0.0) || !std::isfinite(w), [&] { width_ = w; });
}
// No angle is stored: it is measured from direction_ on each call, so the answer is brought into
// one turn. After setRotation(-pi/2) it reads 3*pi/2.
double AcDbMText::rotation() const {
  assertReadEnabled();
  return angleInOcs(normal_, direction_);
}
Acad::ErrorStatus AcDbMText::setRotation(double r) {
  return vxhost::writeChange(this, !std::isfinite(r), [&] { direction_ = textXDir(normal_, r); });
}
AcGeVector3d AcDbMText::direction() const {
  assertReadEnabled();
  return direction_;
}
Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& d) {
  VX_WRITE_GUARD();
  // Removes the part along the normal, so the direction lies in the text plane. With the z axis as
  // normal, (3,0,4) becomes (3,0,0) and is stored as (1,0,0). A vector parallel to the normal
  // leaves nothing and is refused.
  AcGeVector3d inPlane = d - normal_ * d.dotProduct(normal_);
  if (inPlane.isZeroLength()) return Acad::eInvalidInput;
  assertWriteEnabled();
  direction_ = inPlane.normal();
  return Acad::eOk;
}
AcGeVector3d AcDbMText::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] {
    // The angle must be read under the old normal and applied under the new one. This keeps the
    // rotation number and puts the direction back into the new plane.
    double r = angleInOcs(normal_, direction_);
    normal_ = n.normal();
    direction_ = textXDir(normal_, r);
  });
}
AcDbMText::AttachmentPoint AcDbMText::attachment() const {
  assertReadEnabled();
  return attach_;
}
// The bounds are the first and last of the nine points; boxCorners computes column and row from
// the number and depends on this range.
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
  return vxhost::writeChange(this, a < kTopLeft || a > kBottomRight, [&] { attach_ = a; });
}
AcDbObjectId AcDbMText::textStyle() const {
  assertReadEnabled();
  return style_;
}
Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
  return vxhost::writeChange(this, !vxhost::peekObject<AcDbTextStyleTableRecord>(style),
                             [&] { style_ = style; });
}
double AcDbMText::lineSpacingFactor() const {
  assertReadEnabled();
  return spacing_;
}
Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double f) {
  // Accepts 0.25 to 4.0, both ends included. NaN fails both comparisons and is refused.
  return vxhost::writeChange(this, !(f >= 0.25 && f <= 4.0), [&] { spacing_ = f; });
}
double AcDbMText::actualHeight() const {
  assertReadEnabled();
  size_t n = vxhost::mtextLines(contents_, height_, width_).size();
  // One full text height plus a pitch for each further line: three lines of height 2 at spacing 1
  // give 2 + 4 * kLinePitch. The test for n > 0 matters because n is unsigned, and 0 - 1 would
  // wrap to a huge number.
  return height_ + (n > 0 ? n - 1 : 0) * vxhost::kLinePitch * height_ * spacing_;
}
double AcDbMText::actualWidth() const {
  assertReadEnabled();
  double w = 0.0;
  // The widest line after wrapping decides, not width_, so the box can be narrower than the width
  // that was set.
  for (const std::wstring& line : vxhost::mtextLines(contents_, height_, width_))
    w = std::max(w, vxhost::textWidth(line, height_, 1.0));
  return w;
}

// Fills the corners in the same order as AcDbText: lower left, lower right, upper right, upper
// left. explode relies on c[3] being the upper left.
void AcDbMText::boxCorners(AcGePoint3d c[4]) const {
  double w = actualWidth(), h = actualHeight();
  // Attachment points count 1 to 9 by rows from the top left. Point 6 gives column 2 and row 1, so
  // a box 10 wide and 4 high starts at -10, -2 from the location.
  int col = (attach_ - 1) % 3, row = (attach_ - 1) / 3;
  double x0 = col == 0 ? 0.0 : col == 1 ? -w / 2.0 : -w;
  double y0 = row == 0 ? -h : row == 1 ? -h / 2.0 : 0.0;
  AcGeVector3d x = direction_, y = normal_.crossProduct(direction_);
  c[0] = location_ + x * x0 + y * y0;
  c[1] = c[0] + x * w;
  c[2] = c[1] + y * h;
  c[3] = c[0] + y * h;
}

Acad::ErrorStatus AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
  assertReadEnabled();
  points.removeAll();
  AcGePoint3d c[4];
  boxCorners(c);
  for (const AcGePoint3d& p : c) points.append(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  AcGePoint3d c[4];
  boxCorners(c);
  for (const AcGePoint3d& p : c) extents.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  AcGeVector3d tx = xform * direction_;
  // Both images are taken from the old normal and direction, before either field is overwritten
  // below.
  AcGeVector3d ty = xform * normal_.crossProduct(direction_);
  if (tx.isZeroLength() || ty.isZeroLength()) return Acad::eInvalidInput;
  assertWriteEnabled();
  AcGeVector3d n = vxhost::transformNormal(xform, normal_);
  location_.transformBy(xform);
  // Height follows the scale across the lines and the wrapping width the scale along them. Under a
  // stretch of 3 along the text, the width triples and the height stays.
  height_ *= ty.length();
  width_ *= tx.length();
  normal_ = n;
  direction_ = tx.normal();
  return Acad::eOk;
}

// The new texts are appended to entitySet as raw pointers and the array is not cleared first.
// Their width factor stays at the default, which fits the factor 1.0 used by actualWidth.
Acad::ErrorStatus AcDbMText::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  // One text per line, placed at the left of its line on its baseline.
  AcGePoint3d c[4];
  boxCorners(c);
  AcGeVector3d y = normal_.crossProduct(direction_);
  std::vector<std::wstring> lines = vxhost::mtextLines(contents_, height_, width_);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first baseline lies one text height below the top edge and each further one a line pitch
    // lower. With height 2 and spacing 1, the third is 2 + 4 * kLinePitch down.
    AcGePoint3d base = c[3] - y * (height_ + i * vxhost::kLinePitch * height_ * spacing_);
    auto* t = new AcDbText(base, lines[i].c_str(), style_, height_, 0.0);
    // The normal goes first, since the rotation set next is an angle from the x axis of that
    // normal's plane.
    t->setNormal(normal_);
    t->setRotation(angleInOcs(normal_, direction_));
    t->setPropertiesFrom(this);
    entitySet.append(t);
  }
  return Acad::eOk;
}

void AcDbMText::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  AcGePoint3d c[4];
  boxCorners(c);
  outlineOf(c, geom);
}

// As for AcDbText, a style that is missing or foreign to the new database gives way to that
// database's current one.
void AcDbMText::vxAddedToDatabase() {
  if (database() && (style_.isNull() || style_.database() != database())) style_ = database()->textstyle();
}

void AcDbMText::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  if (!style_.isNull()) ids.append(style_);
}

// vxDwgInGeometry reads these fields in exactly this order; change both together.
Acad::ErrorStatus AcDbMText::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeString(contents_.c_str());
  filer->writePoint3d(location_);
  filer->writeDouble(height_);
  filer->writeDouble(width_);
  filer->writeDouble(spacing_);
  filer->writeVector3d(normal_);
  filer->writeVector3d(direction_);
  filer->writeInt16(static_cast<Adesk::Int16>(attach_));
  filer->writeHardPointerId(style_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMText::vxDwgInGeometry(AcDbDwgFiler* filer) {
  CString s;
  filer->readString(s);
  contents_ = static_cast<const ACHAR*>(s);
  filer->readPoint3d(&location_);
  filer->readDouble(&height_);
  filer->readDouble(&width_);
  filer->readDouble(&spacing_);
  filer->readVector3d(&normal_);
  filer->readVector3d(&direction_);
  // Starts at 1, the top left, because boxCorners needs a number from 1 to 9 and zero is none.
  Adesk::Int16 a = 1;
  filer->readInt16(&a);
  attach_ = static_cast<AttachmentPoint>(a);
  AcDbHardPointerId id;
  filer->readHardPointerId(&id);
  style_ = id;
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMText::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbMText");
  // Unlike in AcDbText, the location is written without conversion to the normal's coordinate
  // system, and the reader takes it as it comes.
  filer->writePoint3d(AcDb::kDxfXCoord, location_);
  filer->writeDouble(AcDb::kDxfTxtSize, height_);
  filer->writeDouble(static_cast<AcDb::DxfCode>(41), width_);
  filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(attach_));
  filer->writeInt16(static_cast<AcDb::DxfCode>(72), 1);
  // Long contents go in pieces of 250 characters (code 3), the rest in 1.
  size_t pos = 0;
  // Contents of 600 characters give two pieces of 250 and a rest of 100. Exactly 250 characters
  // fit in the final group, which is written even when empty.
  while (contents_.size() - pos > 250) {
    filer->writeString(AcDb::kDxfAttributePrompt, contents_.substr(pos, 250).c_str());
    pos += 250;
  }
  filer->writeString(AcDb::kDxfText, contents_.substr(pos).c_str());
  filer->writeString(AcDb::kDxfTextStyleName, styleName(style_));
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  // The direction is written as a vector, not as an angle; the reader prefers it over a rotation
  // in group 50.
  filer->writeVector3d(static_cast<AcDb::DxfCode>(11), direction_);
  filer->writeInt16(static_cast<AcDb::DxfCode>(73), 1);
  filer->writeDouble(static_cast<AcDb::DxfCode>(44), spacing_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMText::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // The pieces are gathered apart and joined after reading, so the result does not depend on
  // whether the code 1 group precedes the code 3 groups.
  std::wstring head, tail;
  double rot = 0.0;
  bool hasDir = false, hasRot = false;
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbMText", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        location_ = vxhost::rbPoint(rb);
        return true;
      case 40:
        if (rb.resval.rreal > 0.0) height_ = rb.resval.rreal;
        return true;
      case 41:
        width_ = std::max(0.0, rb.resval.rreal);
        return true;
      case 71:
        // A number beyond 1 to 9 is passed over and the present attachment kept, so that
        // boxCorners still finds a valid column and row.
        if (rb.resval.rint >= 1 && rb.resval.rint <= 9)
          attach_ = static_cast<AttachmentPoint>(rb.resval.rint);
        return true;
      case 3:
        head += str(rb.resval.rstring);
        return true;
      case 1:
        tail = str(rb.resval.rstring);
        return true;
      case 7:
        style_ = styleByName(filer, rb.resval.rstring);
        return true;
      case 210:
        normal_ = unitOr(vxhost::rbVector(rb), AcGeVector3d::kZAxis);
        return true;
      case 11:
        direction_ = unitOr(vxhost::rbVector(rb), AcGeVector3d::kXAxis);
        hasDir = true;
        return true;
      case 50:
        rot = rb.resval.rreal;
        hasRot = true;
        return true;
      case 44:
        spacing_ = rb.resval.rreal;
        return true;
      // These groups are taken as known but their values are dropped. Among them are 72 and 73,
      // which vxDxfOutGeometry writes as constants.
      case 42:
      case 43:
      case 46:
      case 72:
      case 73:
      case 90:
      case 63:
      case 45:
      case 441:
        return true;
      default:
        return false;
    }
  });
  contents_ = head + tail;
  // An angle counts only without a direction vector. It is turned into one after the loop, when
  // the normal it depends on is settled.
  if (!hasDir && hasRot) direction_ = textXDir(normal_, rot);
  return es;
}
