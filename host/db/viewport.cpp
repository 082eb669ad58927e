// Viewports of layouts.
#include "db/viewport.h"

#include <algorithm>
#include <cmath>

#include "db/entity_geom_internal.h"
#include "db/kept_fields_internal.h"
#include "db/symtab.h"

namespace {

// Holds an upright rectangle, the view shown in it and the DXF groups of its record. Members hold
// the values the code works with, while kept_ carries the remaining groups and the order of
// writing. vxDxfInGeometry reads the record into kept_ and copies known groups to members;
// vxDxfOutGeometry goes through kept_ and writes the members' present values in their places. A
// known group absent from kept_ has no place to be written, which is why several setters call
// ensure first. The DWG pair uses a fixed order that must match on both sides.
constexpr double kPi = 3.14159265358979323846;
// Bits of flags_, which is written as group 90. They lie above the low 16 bits, so the field has
// to stay 32 bits wide.
constexpr Adesk::Int32 kNonRectClip = 0x10000;
constexpr Adesk::Int32 kOff = 0x20000;

// Zero passes here, so a viewport may have no width or height; view height and lens length go
// through positive, which refuses zero. NaN and infinity fail both.
bool finiteSize(double v) { return std::isfinite(v) && v >= 0.0; }
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

// The groups a viewport made here writes, in the order files have them.
// The status flags go before these when a record lacks them.
void ensureFlags(vxhost::KeptFields& k) { k.ensure(90, {340, 1, 281, 71}); }

// For groups that vxDxfOutGeometry handles itself, the values here only hold a place and the
// member is written instead. The others, such as 72 or 110, are written with the values given here
// until a record is read.
void defaultGroups(vxhost::KeptFields& k) {
  k.addPoint(10, 0, 0);
  k.addReal(40, 0);
  k.addReal(41, 0);
  k.addInt(68, 0);
  k.addInt(69, 0);
  k.addPoint(12, 0, 0);
  k.addPoint(13, 0, 0);
  k.addPoint(14, 10, 10);
  k.addPoint(15, 10, 10);
  k.addPoint(16, 0, 0, 1);
  k.addPoint(17, 0, 0);
  k.addReal(42, 50);
  k.addReal(43, 0);
  k.addReal(44, 0);
  k.addReal(45, 1);
  k.addReal(50, 0);
  k.addReal(51, 0);
  k.addInt(72, 1000);
  k.addInt(90, 0);
  k.addString(1, L"");
  k.addInt(281, 0);
  k.addInt(71, 1);
  k.addInt(74, 0);
  k.addPoint(110, 0, 0);
  k.addPoint(111, 1, 0);
  k.addPoint(112, 0, 1);
  k.addInt(79, 0);
  k.addReal(146, 0);
  k.addInt(170, 0);
}

// Points of the record with two coordinates.
bool twoD(int code) { return code == 12 || code == 13 || code == 14 || code == 15; }

// The null tests come first because an id may have no class to ask.
bool isLayer(const AcDbObjectId& id) {
  return !id.isNull() && id.objectClass() && id.objectClass()->isDerivedFrom(AcDbLayerTableRecord::desc());
}

}  // namespace

VXHOST_DEFINE_MEMBERS(AcDbViewport, AcDbEntity, L"VIEWPORT", VXHOST_CREATOR(AcDbViewport))

AcDbViewport::AcDbViewport() : kept_(new vxhost::KeptFields()) { defaultGroups(*kept_); }
AcDbViewport::~AcDbViewport() = default;

AcGePoint3d AcDbViewport::centerPoint() const {
  assertReadEnabled();
  return center_;
}
Acad::ErrorStatus AcDbViewport::setCenterPoint(const AcGePoint3d& center) {
  return vxhost::writeChange(this, [&] { center_ = center; });
}
double AcDbViewport::width() const {
  assertReadEnabled();
  return width_;
}
Acad::ErrorStatus AcDbViewport::setWidth(double width) {
  // The condition handed to writeChange is true for a value to refuse, so the test is negated.
  return vxhost::writeChange(this, !finiteSize(width), [&] { width_ = width; });
}
double AcDbViewport::height() const {
  assertReadEnabled();
  return height_;
}
Acad::ErrorStatus AcDbViewport::setHeight(double height) {
  return vxhost::writeChange(this, !finiteSize(height), [&] { height_ = height; });
}
AcGePoint2d AcDbViewport::viewCenter() const {
  assertReadEnabled();
  return viewCenter_;
}
Acad::ErrorStatus AcDbViewport::setViewCenter(const AcGePoint2d& center) {
  return vxhost::writeChange(this, [&] { viewCenter_ = center; });
}
double AcDbViewport::viewHeight() const {
  assertReadEnabled();
  return viewHeight_;
}
Acad::ErrorStatus AcDbViewport::setViewHeight(double height) {
  return vxhost::writeChange(this, !positive(height), [&] { viewHeight_ = height; });
}
AcGePoint3d AcDbViewport::viewTarget() const {
  assertReadEnabled();
  return target_;
}
Acad::ErrorStatus AcDbViewport::setViewTarget(const AcGePoint3d& target) {
  return vxhost::writeChange(this, [&] { target_ = target; });
}
AcGeVector3d AcDbViewport::viewDirection() const {
  assertReadEnabled();
  return direction_;
}
Acad::ErrorStatus AcDbViewport::setViewDirection(const AcGeVector3d& direction) {
  // A zero vector gives no direction to look along. Other lengths are stored as they come, without
  // normalizing.
  return vxhost::writeChange(this, direction.isZeroLength(), [&] { direction_ = direction; });
}
double AcDbViewport::twistAngle() const {
  assertReadEnabled();
  return twist_;
}
Acad::ErrorStatus AcDbViewport::setTwistAngle(double angle) {
  return vxhost::writeChange(this, !std::isfinite(angle), [&] { twist_ = angle; });
}
double AcDbViewport::lensLength() const {
  assertReadEnabled();
  return lens_;
}
Acad::ErrorStatus AcDbViewport::setLensLength(double length) {
  return vxhost::writeChange(this, !positive(length), [&] { lens_ = length; });
}
double AcDbViewport::frontClipDistance() const {
  assertReadEnabled();
  return front_;
}
Acad::ErrorStatus AcDbViewport::setFrontClipDistance(double distance) {
  return vxhost::writeChange(this, !std::isfinite(distance), [&] { front_ = distance; });
}
double AcDbViewport::backClipDistance() const {
  assertReadEnabled();
  return back_;
}
Acad::ErrorStatus AcDbViewport::setBackClipDistance(double distance) {
  return vxhost::writeChange(this, !std::isfinite(distance), [&] { back_ = distance; });
}
Adesk::Int16 AcDbViewport::number() const {
  assertReadEnabled();
  return number_;
}
Adesk::Boolean AcDbViewport::isOn() const {
  assertReadEnabled();
  // Both fields must agree: a nonzero status with the off bit set still counts as off.
  return status_ != 0 && !(flags_ & kOff);
}
Acad::ErrorStatus AcDbViewport::setOn() {
  return vxhost::writeChange(this, [&] {
    ensureFlags(*kept_);
    flags_ &= ~kOff;
    // A nonzero status is left alone, so 3 stays 3 and only 0 becomes 1.
    if (status_ == 0) status_ = 1;
  });
}
Acad::ErrorStatus AcDbViewport::setOff() {
  return vxhost::writeChange(this, [&] {
    ensureFlags(*kept_);
    flags_ |= kOff;
    // The earlier status is not remembered: a viewport with status 3 that is turned off and on
    // again comes back with 1.
    status_ = 0;
  });
}

Acad::ErrorStatus AcDbViewport::getFrozenLayerList(AcDbObjectIdArray& ids) const {
  assertReadEnabled();
  ids = frozen_;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbViewport::freezeLayersInViewport(const AcDbObjectIdArray& layerIds) {
  bool bad = false;
  // One id that is not a layer refuses the whole list, so the frozen set is not changed in part.
  for (const AcDbObjectId& id : layerIds) bad = bad || !isLayer(id);
  return vxhost::writeChange(this, bad, [&] {
    // Without a 331 group in kept_ the frozen layers would not reach a DXF file. It goes ahead of
    // the flags in group 90.
    kept_->ensure(331, {90, 340, 1, 281});
    for (const AcDbObjectId& id : layerIds)
      if (!frozen_.contains(id)) frozen_.append(id);
  });
}
Acad::ErrorStatus AcDbViewport::thawLayersInViewport(const AcDbObjectIdArray& layerIds) {
  bool bad = false;
  for (const AcDbObjectId& id : layerIds) bad = bad || !isLayer(id);
  return vxhost::writeChange(this, bad, [&] {
    for (const AcDbObjectId& id : layerIds) frozen_.remove(id);
  });
}
Acad::ErrorStatus AcDbViewport::thawAllLayersInViewport() {
  // The 331 group stays in kept_, but with an empty list the writer puts nothing there.
  return vxhost::writeChange(this, [&] { frozen_.setLogicalLength(0); });
}
bool AcDbViewport::isLayerFrozenInViewport(const AcDbObjectId& layerId) const {
  assertReadEnabled();
  // Looks at this viewport's own list alone; the state of the layer itself plays no part.
  return frozen_.contains(layerId);
}

AcDbObjectId AcDbViewport::nonRectClipEntityId() const {
  assertReadEnabled();
  return clip_;
}
Acad::ErrorStatus AcDbViewport::setNonRectClipEntityId(AcDbObjectId id) {
  return vxhost::writeChange(this, [&] {
    // Sets only which entity is the boundary; the clip flag is switched separately by
    // setNonRectClipOn and setNonRectClipOff.
    kept_->ensure(340, {1, 281, 71});
    clip_ = id;
  });
}
Adesk::Boolean AcDbViewport::isNonRectClipOn() const {
  assertReadEnabled();
  return (flags_ & kNonRectClip) != 0;
}
Acad::ErrorStatus AcDbViewport::setNonRectClipOn() {
  return vxhost::writeChange(this, [&] {
    ensureFlags(*kept_);
    flags_ |= kNonRectClip;
  });
}
Acad::ErrorStatus AcDbViewport::setNonRectClipOff() {
  return vxhost::writeChange(this, [&] {
    ensureFlags(*kept_);
    flags_ &= ~kNonRectClip;
  });
}

Acad::ErrorStatus AcDbViewport::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  // Two opposite corners are enough for an upright rectangle: center (5, 5) with width 4 and
  // height 2 gives (3, 4) to (7, 6).
  AcGeVector3d half(width_ / 2, height_ / 2, 0.0);
  extents.addPoint(center_ - half);
  extents.addPoint(center_ + half);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbViewport::transformBy(const AcGeMatrix3d& xform) {
  // The images of the three axes show what the transform does: equal lengths and right angles
  // between them mean one scale factor s. Mirroring passes, as no sign is tested.
  AcGeVector3d x = xform * AcGeVector3d::kXAxis, y = xform * AcGeVector3d::kYAxis,
               z = xform * AcGeVector3d::kZAxis;
  double s = x.length();
  // Lengths grow with s and dot products with its square, hence the further factor s in the dot
  // product tests. For s = 100 the limits are 1e-7 and 1e-5.
  const double tol = 1e-9 * std::max(1.0, s);
  bool uniform = s > 0.0 && std::fabs(y.length() - s) <= tol && std::fabs(z.length() - s) <= tol &&
                 std::fabs(x.dotProduct(y)) <= tol * s && std::fabs(x.dotProduct(z)) <= tol * s &&
                 std::fabs(y.dotProduct(z)) <= tol * s;
  if (!uniform) return Acad::eCannotScaleNonUniformly;
  return vxhost::writeChange(this, [&] {
    center_.transformBy(xform);
    // An upright rectangle turned by a quarter turn is upright again with
    // its sides swapped.
    bool swap = std::fabs(x.x) < std::fabs(x.y);
    // Only the center and the sides change; the view fields keep their values. A 4 by 2 viewport
    // scaled by 3 becomes 12 by 6, and with a quarter turn 6 by 12.
    double w = width_ * s, h = height_ * s;
    width_ = swap ? h : w;
    height_ = swap ? w : h;
  });
}

Acad::ErrorStatus AcDbViewport::explode(AcDbVoidPtrArray&) const {
  assertReadEnabled();
  return Acad::eNotApplicable;
}

void AcDbViewport::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  double hw = width_ / 2, hh = height_ / 2;
  // Corners run counterclockwise from the lower left, and the modulo in the loop joins the last
  // one back to the first.
  AcGePoint3d c[4] = {center_ + AcGeVector3d(-hw, -hh, 0), center_ + AcGeVector3d(hw, -hh, 0),
                      center_ + AcGeVector3d(hw, hh, 0), center_ + AcGeVector3d(-hw, hh, 0)};
  if (width_ <= 0.0 && height_ <= 0.0) return;
  for (int i = 0; i < 4; ++i) geom.add(new AcGeLineSeg3d(c[i], c[(i + 1) % 4]));
}

void AcDbViewport::vxAddedToDatabase() {
  // Numbering happens once. A viewport whose number came from a DXF record, or from a DWG filer
  // that is not copying, keeps that number.
  if (numbered_) return;
  numbered_ = true;
  vxhost::Slot* s = vxhost::lookupSlot(ownerId());
  auto* block = s ? AcDbBlockTableRecord::cast(s->obj) : nullptr;
  if (!block) return;
  vxhost::PeekRead peek(block);
  // Starting from 1 makes the first viewport of a block number 2. With others numbered 2 and 5,
  // the new one gets 6.
  Adesk::Int16 last = 1;
  for (const AcDbObjectId& id : block->entityIds()) {
    vxhost::Slot* e = vxhost::lookupSlot(id);
    // This viewport may already be in the block's list, and its own number must not count. number_
    // is read directly because number() asserts that the viewport is open for read.
    if (auto* vp = e ? AcDbViewport::cast(e->obj) : nullptr; vp && vp != this)
      last = std::max(last, vp->number_);
  }
  number_ = static_cast<Adesk::Int16>(last + 1);
}

void AcDbViewport::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  // Layers and clip entity live in members, so they are added here besides the ids that kept_
  // reports.
  for (const AcDbObjectId& id : frozen_)
    if (!ids.contains(id)) ids.append(id);
  if (!clip_.isNull() && !ids.contains(clip_)) ids.append(clip_);
  kept_->collect(ids);
}

Acad::ErrorStatus AcDbViewport::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  // Order and types must match vxDwgInGeometry exactly, since nothing in the stream names the
  // fields. A new field has to be added at the same place in both.
  filer->writePoint3d(center_);
  filer->writeDouble(width_);
  filer->writeDouble(height_);
  filer->writeInt16(status_);
  filer->writeInt16(number_);
  filer->writePoint2d(viewCenter_);
  filer->writePoint3d(target_);
  filer->writeVector3d(direction_);
  for (double v : {lens_, front_, back_, viewHeight_, twist_}) filer->writeDouble(v);
  filer->writeInt32(flags_);
  // The count goes before the ids so that the reader knows where the list ends and the clip id
  // begins.
  filer->writeInt32(frozen_.length());
  for (const AcDbObjectId& id : frozen_) filer->writeHardPointerId(id);
  filer->writeSoftPointerId(clip_);
  kept_->dwgOut(filer);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbViewport::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&center_);
  filer->readDouble(&width_);
  filer->readDouble(&height_);
  filer->readInt16(&status_);
  filer->readInt16(&number_);
  // A copy is numbered anew where it is added.
  AcDb::FilerType type = filer->filerType();
  // Cleared for the three copying filers, so that vxAddedToDatabase gives the copy a number of its
  // own instead of repeating the source's. With other filers the number just read stands.
  numbered_ = type != AcDb::kCopyFiler && type != AcDb::kDeepCloneFiler && type != AcDb::kWblockCloneFiler;
  filer->readPoint2d(&viewCenter_);
  filer->readPoint3d(&target_);
  filer->readVector3d(&direction_);
  for (double* v : {&lens_, &front_, &back_, &viewHeight_, &twist_}) filer->readDouble(v);
  filer->readInt32(&flags_);
  // Starts at zero so that a failed read of the count leaves the loop with nothing to do.
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  frozen_.setLogicalLength(0);
  // The status test ends the loop as soon as a read fails, whatever the count says.
  for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbHardPointerId id;
    filer->readHardPointerId(&id);
    frozen_.append(id);
  }
  AcDbSoftPointerId clip;
  filer->readSoftPointerId(&clip);
  clip_ = clip;
  kept_->dwgIn(filer);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbViewport::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbViewport");
  bool frozenWritten = false;
  // Called for a kept group: true means the group is dealt with here, even if nothing was written;
  // false leaves the kept value to be written.
  auto own = [&](const resbuf& rb) {
    switch (rb.restype) {
      case 10:
        filer->writePoint3d(AcDb::kDxfXCoord, center_);
        return true;
      case 40:
        filer->writeDouble(static_cast<AcDb::DxfCode>(40), width_);
        return true;
      case 41:
        filer->writeDouble(static_cast<AcDb::DxfCode>(41), height_);
        return true;
      case 68:
        filer->writeInt16(static_cast<AcDb::DxfCode>(68), status_);
        return true;
      case 69:
        filer->writeInt16(static_cast<AcDb::DxfCode>(69), number_);
        return true;
      case 12:
        filer->writePoint2d(static_cast<AcDb::DxfCode>(12), viewCenter_);
        return true;
      case 16:
        filer->writeVector3d(static_cast<AcDb::DxfCode>(16), direction_);
        return true;
      case 17:
        filer->writePoint3d(static_cast<AcDb::DxfCode>(17), target_);
        return true;
      case 42:
        filer->writeDouble(static_cast<AcDb::DxfCode>(42), lens_);
        return true;
      case 43:
        filer->writeDouble(static_cast<AcDb::DxfCode>(43), front_);
        return true;
      case 44:
        filer->writeDouble(static_cast<AcDb::DxfCode>(44), back_);
        return true;
      case 45:
        filer->writeDouble(static_cast<AcDb::DxfCode>(45), viewHeight_);
        return true;
      case 51:
        // Held in radians, written in degrees: a quarter turn, about 1.5708, goes out as 90.
        // vxDxfInGeometry converts back.
        filer->writeDouble(static_cast<AcDb::DxfCode>(51), twist_ * 180.0 / kPi);
        return true;
      case 90:
        filer->writeInt32(static_cast<AcDb::DxfCode>(90), flags_);
        return true;
      case 340:
        // With no clip entity the group is left out, and returning true also keeps an old id in
        // kept_ from being written.
        if (!clip_.isNull()) filer->writeObjectId(static_cast<AcDb::DxfCode>(340), clip_);
        return true;
      case 331:
        // The whole list goes out at the first 331 group and later ones write nothing. If the
        // record had three such groups and two layers are frozen now, the first writes both.
        // Erased layers are left out.
        if (!frozenWritten)
          for (const AcDbObjectId& id : frozen_)
            if (!id.isErased()) filer->writeObjectId(static_cast<AcDb::DxfCode>(331), id);
        frozenWritten = true;
        return true;
      default:
        return false;
    }
  };
  return kept_->write(filer, own, twoD);
}

Acad::ErrorStatus AcDbViewport::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // Without this subclass in the record the members and kept_ stay as they are.
  if (!filer->atSubclassData(L"AcDbViewport")) return filer->filerStatus();
  Acad::ErrorStatus es = kept_->read(filer);
  // A record names frozen layers and clip entity only when it has them, so both start empty;
  // otherwise old entries would survive. Other members keep their value when their group is
  // missing.
  frozen_.setLogicalLength(0);
  clip_ = AcDbObjectId();
  for (const resbuf* rb = kept_->chain(); rb; rb = rb->rbnext) {
    switch (rb->restype) {
      case 10:
        center_ = vxhost::rbPoint(*rb);
        break;
      case 40:
        width_ = rb->resval.rreal;
        break;
      case 41:
        height_ = rb->resval.rreal;
        break;
      case 68:
        status_ = rb->resval.rint;
        break;
      case 69:
        number_ = rb->resval.rint;
        // Keeps vxAddedToDatabase from replacing the number of the record. Without group 69 the
        // viewport is still numbered when it is added.
        numbered_ = true;
        break;
      case 12:
        viewCenter_.set(rb->resval.rpoint[0], rb->resval.rpoint[1]);
        break;
      case 16:
        direction_ = vxhost::rbVector(*rb);
        // Keeps the rule of setViewDirection that the direction is not zero, here by falling back
        // to the Z axis instead of refusing.
        if (direction_.isZeroLength()) direction_ = AcGeVector3d::kZAxis;
        break;
      case 17:
        target_ = vxhost::rbPoint(*rb);
        break;
      case 42:
        lens_ = rb->resval.rreal;
        break;
      case 43:
        front_ = rb->resval.rreal;
        break;
      case 44:
        back_ = rb->resval.rreal;
        break;
      case 45:
        viewHeight_ = rb->resval.rreal;
        break;
      case 51:
        twist_ = rb->resval.rreal * kPi / 180.0;
        break;
      case 90:
        flags_ = rb->resval.rlong;
        break;
      case 340:
        clip_.setFromOldId(rb->resval.rlname[0]);
        break;
      case 331: {
        AcDbObjectId id;
        id.setFromOldId(rb->resval.rlname[0]);
        // Null ids and repeats are dropped, so the list holds a layer once, as
        // freezeLayersInViewport does.
        if (!id.isNull() && !frozen_.contains(id)) frozen_.append(id);
        break;
      }
      // Groups without a member stay in kept_ alone and are written back from there.
      default:
        break;
    }
  }
  // What the host writes of its own goes where files have it when the
  // record lacks it.
  kept_->ensure(10, {});
  kept_->ensure(40, {});
  kept_->ensure(41, {});
  kept_->ensure(68, {});
  // Lets a number given later by vxAddedToDatabase be written. Groups 90, 331 and 340 are not
  // ensured here; the setters that need them do it.
  kept_->ensure(69, {});
  return es;
}
