// Dimensions and their pictures.
#include "db/dimension.h"

#include <cmath>
#include <cwchar>
#include <unordered_set>

#include "base/cstring.h"
#include "db/database.h"
#include "db/db_internal.h"
#include "db/entity_geom_internal.h"
#include "db/kept_layout_internal.h"
#include "db/symtab.h"

namespace {

// Data holds angles in degrees, as the DXF groups do, while the public getters and setters speak
// radians. Multiply by kDeg on the way out and divide on the way in: 90 * kDeg is about 1.5708.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// Bit of group 70 saying that the block belongs to this dimension alone. transformBy moves the
// block's entities in place when it is set and gives the dimension a copied block when it is not.
constexpr int kUniqueBlock = 32;
// Bit of group 70 for ordinate dimensions: set, they measure along the plane's x axis; clear,
// along its y axis.
constexpr int kXOrdinate = 64;

// Optional groups that the record gave (or a setter set), one bit each.
int presentBit(int code) {
  // The mask passes through the DWG filers as a plain integer, so writer and reader must agree on
  // which bit stands for which code.
  switch (code) {
    case 1:
      return 1 << 0;
    case 12:
      return 1 << 1;
    case 41:
      return 1 << 2;
    case 42:
      return 1 << 3;
    case 51:
      return 1 << 4;
    case 52:
      return 1 << 5;
    case 53:
      return 1 << 6;
    case 72:
      return 1 << 7;
    case 210:
      return 1 << 8;
    case 71:
      return 1 << 9;
    // A code without a bit yields 0, so marking it changes nothing and asking for it answers
    // false.
    default:
      return 0;
  }
}

// Compares without tolerance: the slightest difference from the identity counts as a transform
// still to be applied to the block.
bool exactIdentity(const AcGeMatrix3d& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.entry[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// The direction at angle a (radians) in the plane of normal, from its x axis.
AcGeVector3d directionInPlane(const AcGeVector3d& normal, double a) {
  // y is normal cross x, which makes a right-handed frame. With the normal along Z, angle 0 points
  // along world X and 90 degrees along world Y.
  AcGeVector3d x = vxhost::ocsXAxis(normal), y = normal.crossProduct(x);
  return x * std::cos(a) + y * std::sin(a);
}
// The inverse of directionInPlane. The length of dir and its part along the normal do not matter,
// and the result lies between -pi and pi, so 270 degrees comes back as -90.
double angleInPlane(const AcGeVector3d& normal, const AcGeVector3d& dir) {
  AcGeVector3d x = vxhost::ocsXAxis(normal), y = normal.crossProduct(x);
  return std::atan2(dir.dotProduct(y), dir.dotProduct(x));
}

// Unsigned angle between 0 and pi; a zero-length vector gives 0 instead of a division by zero.
// (1,0,0) and (0,2,0) have c = 0 and so give pi/2.
double angleBetween(const AcGeVector3d& a, const AcGeVector3d& b) {
  double la = a.length(), lb = b.length();
  if (la == 0.0 || lb == 0.0) return 0.0;
  double c = a.dotProduct(b) / (la * lb);
  // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos would return
  // NaN.
  return std::acos(std::max(-1.0, std::min(1.0, c)));
}

}  // namespace

// The state of all seven kinds in one struct. Each kind uses only some of the points, as layoutOf
// lists them; the others stay at their defaults and must not be taken for geometry.
struct AcDbDimension::Data {
  // The DXF record as it was read. vxDxfInGeometry picks the known groups out of it, and
  // vxDxfOutGeometry hands it to writeKept together with the current values.
  vxhost::KeptRecord kept;
  AcDbObjectId block, style;
  std::wstring blockName, styleName;  // as the file gave them, for a record the drawing lacks
  // 10 and 13 to 16 in world coordinates; 11 and 12 in the plane of the
  // normal, as the file holds them.
  AcGePoint3d p10, p11, p12, p13, p14, p15, p16;
  std::wstring text;
  // Counts only while has(42) is true; otherwise measurement() computes the value from the points.
  double measurement = 0.0;
  double textRotation = 0.0, horizontal = 0.0, rotation = 0.0, oblique = 0.0;  // degrees
  double leaderLength = 0.0;
  // The low three bits stay clear here, because the class decides the kind and vxDxfOutGeometry
  // puts it in on writing.
  int flags = 0;  // group 70 without the kind
  int attachment = 5, spacingStyle = 1;
  double spacingFactor = 1.0;
  // Mask of presentBit values. It tells a group given with its default value from one not given at
  // all, which decides whether it is written back.
  int present = 0;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  // The transform of the picture not yet applied to its block (a dimension
  // in no database).
  AcGeMatrix3d pending;

  bool has(int code) const { return (present & presentBit(code)) != 0; }
  void mark(int code) { present |= presentBit(code); }
  // World position at which the block is placed. Without a group 12 it is the origin, whatever p12
  // holds.
  AcGePoint3d blockPosition() const { return has(12) ? vxhost::fromOcs(normal, p12) : AcGePoint3d::kOrigin; }
};

namespace {

// Lists, for a kind, the subclass sections of its record and the group codes each section owns.
// Reading, writing and the fallback extents all go by this table, so a new group must be entered
// here as well as in their switches.
const vxhost::KeptLayout& layoutOf(int kind) {
  static const vxhost::KeptSection common{L"AcDbDimension",
                                          {2, 10, 11, 12, 70, 1, 71, 72, 41, 42, 53, 51, 210, 3}};
  // The index is the kind number, the low three bits of group 70: 0 rotated, 1 aligned, 2 two-line
  // angular, 3 diametric, 4 radial, 5 three-point angular, 6 ordinate. A rotated dimension keeps
  // its points and angles in the aligned section and has an empty section of its own.
  static const vxhost::KeptLayout layouts[7] = {
      {common, {L"AcDbAlignedDimension", {13, 14, 50, 52}}, {L"AcDbRotatedDimension", {}}},
      {common, {L"AcDbAlignedDimension", {13, 14, 52}}},
      {common, {L"AcDb2LineAngularDimension", {13, 14, 15, 16}}},
      {common, {L"AcDbDiametricDimension", {15, 40}}},
      {common, {L"AcDbRadialDimension", {15, 40}}},
      {common, {L"AcDb3PointAngularDimension", {13, 14, 15}}},
      {common, {L"AcDbOrdinateDimension", {13, 14}}},
  };
  return layouts[kind >= 0 && kind < 7 ? kind : 0];
}

// Looks in order at the object's own database, the filer's, and the host's working database. The
// result can still be null, so callers test it.
AcDbDatabase* databaseOf(const AcDbObject* obj, AcDbDxfFiler* filer = nullptr) {
  if (obj->database()) return obj->database();
  if (filer && filer->database()) return filer->database();
  return acdbHostApplicationServices()->workingDatabase();
}

// Hands copies of the picture's entities, as the block sits, to visit
// (which takes each); false when it handed none. A block already being
// walked on this thread (a picture that holds, at some depth, its own
// dimension) is not entered. Pictures within pictures are followed kMaxDepth
// deep and, in all, for kMaxSteps entities (a file could nest them to run
// out of stack or multiply them beyond any memory); past that the picture
// counts as missing.
constexpr int kMaxDepth = 16;
// 262144 entities, counted over one outermost call with all its nested pictures.
constexpr size_t kMaxSteps = size_t{1} << 18;

// Nesting comes about through visit: when a copy is itself a dimension, asking it for extents or
// intersection geometry calls this function again on the same thread, and the thread_local state
// below links the calls.
bool picture(const AcDbDimension::Data& d, const std::function<void(AcDbEntity*)>& visit) {
  // Raw ids of the blocks being walked on this thread; its size is the nesting depth.
  thread_local std::unordered_set<Adesk::UInt64> onPath;
  thread_local size_t steps = 0;
  auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(d.block);
  if (!btr || onPath.size() >= static_cast<size_t>(kMaxDepth)) return false;
  // Only the outermost call starts the count afresh. Resetting it in nested calls would let the
  // total grow without bound.
  if (onPath.empty()) steps = 0;
  if (!onPath.insert(d.block.rawValue()).second) return false;
  // Takes the block off the path on every way out, an exception from visit included. A block left
  // behind would be refused in every later call on this thread.
  struct Leave {
    Adesk::UInt64 raw;
    ~Leave() { onPath.erase(raw); }
  } leave{d.block.rawValue()};
  // The right-hand factor acts first: the pending transform moves the content, then the
  // translation puts it at the block position.
  const AcGeMatrix3d m = AcGeMatrix3d::translation(d.blockPosition().asVector()) * d.pending;
  AcDbObjectIdArray ids;
  {
    // The ids are copied out under a short read, so the block is no longer held while visit runs.
    vxhost::PeekRead peek(btr);
    ids = btr->entityIds();
  }
  bool any = false;
  for (const AcDbObjectId& id : ids) {
    if (++steps > kMaxSteps) break;
    auto* ent = vxhost::peekObject<AcDbEntity>(id);
    // Ids that no longer lead to an entity are skipped, as are entities that cannot give a
    // transformed copy.
    if (!ent) continue;
    vxhost::PeekRead peek(ent);
    AcDbEntity* copy = nullptr;
    if (ent->getTransformedCopy(m, copy) == Acad::eOk && copy) {
      // The copy belongs to visit from here on: explode passes it to its caller, the other users
      // delete it.
      visit(copy);
      any = true;
    }
  }
  return any;
}

// A new anonymous block of db holding the entities of source transformed by
// m (none for a null source); its identifier in out.
Acad::ErrorStatus copyBlock(AcDbDatabase* db, AcDbObjectId source, const AcGeMatrix3d& m, AcDbObjectId& out) {
  // Cleared first, so that a caller sees a null id after the early failures.
  out.setNull();
  auto* src = vxhost::peekObject<AcDbBlockTableRecord>(source);
  // A null source is a request for an empty block; an id that is set but leads to no block record
  // is an error.
  if ((!src && !source.isNull()) || !db) return Acad::eInvalidInput;
  AcDbBlockTable* bt = nullptr;
  Acad::ErrorStatus es = db->getBlockTable(bt, AcDb::kForWrite);
  if (es != Acad::eOk) return es;
  std::wstring name;
  // Takes the lowest free number: with *D1 and *D2 in the table the new block becomes *D3. The
  // table stays open for write until the record is in it, so the name found remains free.
  for (int n = 1;; ++n) {
    name = L"*D" + std::to_wstring(n);
    if (!bt->has(name.c_str())) break;
  }
  auto* rec = new AcDbBlockTableRecord();
  rec->vxSetNameUnchecked(name.c_str());
  AcDbObjectIdArray ids;
  if (src) {
    vxhost::PeekRead peek(src);
    // The entities keep coordinates relative to the block's origin, so the copy needs the same
    // origin to show them in the same place.
    rec->setOrigin(src->origin());
    ids = src->entityIds();
  }
  // The record joins the table before it gets its entities, so that they are appended to a block
  // that already lives in the database.
  es = bt->vxAddChecked(out, rec, false);
  bt->close();
  if (es != Acad::eOk) {
    // The table did not take the record, so it is still ours to delete.
    delete rec;
    return es;
  }
  for (const AcDbObjectId& id : ids) {
    auto* ent = vxhost::peekObject<AcDbEntity>(id);
    if (!ent) continue;
    AcDbEntity* copy = nullptr;
    {
      vxhost::PeekRead peek(ent);
      if (ent->getTransformedCopy(m, copy) != Acad::eOk || !copy) continue;
    }
    // Once appended, the copy belongs to the database and is only closed; a refused one is still
    // ours and is deleted. An entity that fails is left out and does not fail the whole block.
    if (rec->appendAcDbEntity(copy) == Acad::eOk)
      copy->close();
    else
      delete copy;
  }
  rec->close();
  return Acad::eOk;
}

}  // namespace

// ---- AcDbDimension ----

VXHOST_DEFINE_MEMBERS(AcDbDimension, AcDbEntity, L"DIMENSION", nullptr)

AcDbDimension::AcDbDimension() : d_(new Data()) {}
AcDbDimension::~AcDbDimension() { delete d_; }

AcDbObjectId AcDbDimension::dimBlockId() const {
  assertReadEnabled();
  return d_->block;
}
Acad::ErrorStatus AcDbDimension::setDimBlockId(AcDbObjectId id) {
  VX_WRITE_GUARD();
  // A null id is accepted and leaves the dimension without a picture. Any other id must lead to a
  // block record, in the dimension's own database if it has one, and not to a layout's block.
  if (!id.isNull()) {
    auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(id);
    if (!btr || (database() && id.database() != database())) return Acad::eInvalidInput;
    vxhost::PeekRead peek(btr);
    if (btr->isLayout()) return Acad::eInvalidInput;
  }
  // Comes after the checks, so a refused id changes nothing.
  assertWriteEnabled();
  d_->block = id;
  // The id now stands for the block, so a name kept from the file no longer applies, and the
  // pending transform belonged to the former picture.
  d_->blockName.clear();
  d_->pending = AcGeMatrix3d();
  return Acad::eOk;
}
AcGePoint3d AcDbDimension::dimBlockPosition() const {
  assertReadEnabled();
  return d_->blockPosition();
}
Acad::ErrorStatus AcDbDimension::setDimBlockPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] {
    // Callers give a world point; the field holds it in the plane of the normal, as group 12 does.
    d_->p12 = vxhost::toOcs(d_->normal, p);
    // Without the mark blockPosition() would go on answering the origin and group 12 would not be
    // written.
    d_->mark(12);
  });
}
AcDbObjectId AcDbDimension::dimensionStyle() const {
  assertReadEnabled();
  return d_->style;
}
Acad::ErrorStatus AcDbDimension::setDimensionStyle(AcDbObjectId id) {
  // Null is allowed; with no style name left over either, the DXF record then says "Standard".
  bool bad = !id.isNull() && !vxhost::peekObject<AcDbDimStyleTableRecord>(id);
  return vxhost::writeChange(this, bad, [&] {
    d_->style = id;
    d_->styleName.clear();
  });
}
AcGePoint3d AcDbDimension::textPosition() const {
  assertReadEnabled();
  return vxhost::fromOcs(d_->normal, d_->p11);
}
Acad::ErrorStatus AcDbDimension::setTextPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { d_->p11 = vxhost::toOcs(d_->normal, p); });
}
// Returns a new copy, which the caller frees with acutDelString.
ACHAR* AcDbDimension::dimensionText() const {
  assertReadEnabled();
  return acutNewString(d_->text.c_str());
}
Acad::ErrorStatus AcDbDimension::setDimensionText(const ACHAR* text) {
  return vxhost::writeChange(this, [&] {
    // Null counts as empty text. The mark makes group 1 appear in the DXF record even when the
    // text is empty.
    d_->text = text ? text : L"";
    d_->mark(1);
  });
}
Acad::ErrorStatus AcDbDimension::measurement(double& value) const {
  assertReadEnabled();
  // A value given by the record wins over the points. The computed one is a length for the linear
  // kinds and radians for the angular ones.
  value = d_->has(42) ? d_->measurement : vxMeasured();
  return Acad::eOk;
}
double AcDbDimension::textRotation() const {
  assertReadEnabled();
  return d_->textRotation * kDeg;
}
Acad::ErrorStatus AcDbDimension::setTextRotation(double angle) {
  // Infinity and NaN are refused. An angle of pi/2 is stored as 90.
  return vxhost::writeChange(this, !std::isfinite(angle), [&] {
    d_->textRotation = angle / kDeg;
    d_->mark(53);
  });
}
double AcDbDimension::horizontalRotation() const {
  assertReadEnabled();
  return d_->horizontal * kDeg;
}
Acad::ErrorStatus AcDbDimension::setHorizontalRotation(double angle) {
  return vxhost::writeChange(this, !std::isfinite(angle), [&] {
    d_->horizontal = angle / kDeg;
    d_->mark(51);
  });
}
int AcDbDimension::textAttachment() const {
  assertReadEnabled();
  return d_->attachment;
}
Acad::ErrorStatus AcDbDimension::setTextAttachment(int attachment) {
  // 1 to 9 are the attachment points of multiline text, from top left to bottom right in rows of
  // three.
  return vxhost::writeChange(this, attachment < 1 || attachment > 9, [&] {
    d_->attachment = attachment;
    d_->mark(71);
  });
}
int AcDbDimension::textLineSpacingStyle() const {
  assertReadEnabled();
  return d_->spacingStyle;
}
Acad::ErrorStatus AcDbDimension::setTextLineSpacingStyle(int style) {
  return vxhost::writeChange(this, style != 1 && style != 2, [&] {
    d_->spacingStyle = style;
    d_->mark(72);
  });
}
double AcDbDimension::textLineSpacingFactor() const {
  assertReadEnabled();
  return d_->spacingFactor;
}
Acad::ErrorStatus AcDbDimension::setTextLineSpacingFactor(double factor) {
  // Put as a negated range test so that NaN, which fails every comparison, is refused too.
  return vxhost::writeChange(this, !(factor >= 0.25 && factor <= 4.0), [&] {
    d_->spacingFactor = factor;
    d_->mark(41);
  });
}
AcGeVector3d AcDbDimension::normal() const {
  assertReadEnabled();
  return d_->normal;
}
Acad::ErrorStatus AcDbDimension::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] {
    // The points in the plane keep their places in the world.
    AcGePoint3d t = vxhost::fromOcs(d_->normal, d_->p11), b = vxhost::fromOcs(d_->normal, d_->p12);
    // The world points above must be taken with the old normal before this line. The stored angles
    // keep their degrees and from now on count from the new plane's x axis.
    d_->normal = n.normal();
    d_->p11 = vxhost::toOcs(d_->normal, t);
    d_->p12 = vxhost::toOcs(d_->normal, b);
    d_->mark(210);
  });
}
bool AcDbDimension::isDimBlockUnique() const {
  assertReadEnabled();
  return (d_->flags & kUniqueBlock) != 0;
}

// The box is the union of the boxes of the picture's entities; entities without extents of their
// own add nothing.
Acad::ErrorStatus AcDbDimension::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  picture(*d_, [&](AcDbEntity* e) {
    AcDbExtents ee;
    if (e->getGeomExtents(ee) == Acad::eOk) extents.addExt(ee);
    delete e;
  });
  // The box stays invalid when there was no picture or nothing in it had extents, and only then
  // are the points used.
  if (extents.isValidExtents()) return Acad::eOk;
  // Without a picture: the definition points.
  const vxhost::KeptLayout& layout = layoutOf(vxKind());
  // Only points the kind owns are added. The others still sit at the origin and would stretch the
  // box there: a radial dimension adds 10, 11 and 15 and leaves out 13, 14 and 16.
  extents.addPoint(d_->p10);
  extents.addPoint(vxhost::fromOcs(d_->normal, d_->p11));
  const AcGePoint3d* more[] = {&d_->p13, &d_->p14, &d_->p15, &d_->p16};
  for (int code = 13; code <= 16; ++code)
    if (vxhost::ownsCode(layout, code)) extents.addPoint(*more[code - 13]);
  return Acad::eOk;
}

// Everything that can fail, from the open-entity check to the block copy, comes before
// assertWriteEnabled; after it the picture, points, angles and measurement change together.
Acad::ErrorStatus AcDbDimension::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  Data& d = *d_;
  const AcGePoint3d b = d.blockPosition();
  // A block position given moves along; without one the picture stays
  // placed at the origin.
  AcGePoint3d b2 = b;
  // Example: block at (10,0,0), scaling by 2 about the origin. b2 is (20,0,0), and content takes x
  // = 1 to 11, then 22, then 2. Placed at 20 it shows at 22, twice the old 11. Without a group 12
  // both positions are the origin and content equals xform.
  if (d.has(12)) b2.transformBy(xform);
  // The content moves so that the picture, placed at the moved block
  // position, is the old one transformed.
  const AcGeMatrix3d content =
      AcGeMatrix3d::translation(AcGePoint3d::kOrigin - b2) * xform * AcGeMatrix3d::translation(b.asVector());
  auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(d.block);
  AcDbObjectId newBlock;
  std::vector<AcDbEntity*> inPlace;
  // The block is touched only when it lives in the same database as the dimension.
  if (btr && database() && d.block.database() == database()) {
    AcDbObjectIdArray ids;
    {
      vxhost::PeekRead peek(btr);
      ids = btr->entityIds();
    }
    if (d.flags & kUniqueBlock) {
      for (const AcDbObjectId& id : ids)
        if (auto* e = vxhost::peekObject<AcDbEntity>(id)) {
          // One entity already open elsewhere stops the whole call before anything has moved, so
          // the picture is never left half transformed.
          if (e->isReadEnabled()) return e->isWriteEnabled() ? Acad::eWasOpenForWrite : Acad::eWasOpenForRead;
          inPlace.push_back(e);
        }
    } else {
      // Another dimension may show this block: this one gets a copy.
      Acad::ErrorStatus es = copyBlock(database(), d.block, content, newBlock);
      if (es != Acad::eOk) return es;
    }
  }
  // From here on nothing returns early.
  assertWriteEnabled();
  for (AcDbEntity* e : inPlace) {
    {
      vxhost::PeekRead peek(e);
      // Recorded while the entity still has its old geometry, so it must stay ahead of the
      // transform.
      vxhost::recordModification(e);
    }
    // The entity is not open, so its write flag is raised by hand around transformBy and then put
    // back as it was.
    bool& w = AcDbObject::Access::writer(e);
    bool was = w;
    w = true;
    e->transformBy(content);
    w = was;
    vxhost::forgetIntersectGeometry(e);
  }
  if (!inPlace.empty() || !newBlock.isNull()) vxhost::blockContentChanged();
  if (!newBlock.isNull()) {
    // The copy was made for this dimension alone; with the flag set, the next transform moves it
    // in place instead of making another block.
    d.block = newBlock;
    d.flags |= kUniqueBlock;
  } else if (!btr || !database()) {
    // The block cannot be changed now, so the transform is put after those already waiting.
    // picture() applies the sum at once, and vxAddedToDatabase builds it into a block later.
    if (!d.block.isNull()) d.pending = content * d.pending;
  }
  double scale = 1.0;
  const AcGeVector3d oldNormal = d.normal;
  // Also yields the scale, used below for the leader length and the measurement.
  const AcGeVector3d newNormal = vxhost::transformNormal(xform, oldNormal, &scale);
  // Carries an angle over by way of its direction: built in the old plane, transformed, and
  // measured in the new one. Turning by 90 degrees about Z takes 0 to 90. A direction flattened to
  // nothing keeps its angle.
  auto turn = [&](double& degrees) {
    AcGeVector3d dir = xform * directionInPlane(oldNormal, degrees * kDeg);
    if (!dir.isZeroLength()) degrees = angleInPlane(newNormal, dir) / kDeg;
  };
  const bool uniform = xform.isUniScaledOrtho();
  for (AcGePoint3d* p : {&d.p10, &d.p13, &d.p14, &d.p15, &d.p16}) p->transformBy(xform);
  // The text position must leave plane coordinates through the old normal and return through the
  // new one; b2 is already a transformed world point and needs only the second half.
  AcGePoint3d t = vxhost::fromOcs(oldNormal, d.p11).transformBy(xform);
  d.normal = newNormal;
  d.p11 = vxhost::toOcs(newNormal, t);
  if (d.has(12)) d.p12 = vxhost::toOcs(newNormal, b2);
  // The text's rotation (53) is taken from the dimension line, which turns
  // along; the measuring direction and the horizontal are the plane's.
  if (vxKind() == 0) turn(d.rotation);
  // Only when group 51 was given; an absent one stays absent.
  if (d.has(51)) turn(d.horizontal);
  if (newNormal != AcGeVector3d::kZAxis) d.mark(210);
  d.leaderLength *= scale;
  const bool angular = vxKind() == 2 || vxKind() == 5;
  // A given value survives moves and rotations untouched. Lengths are recomputed when the scale is
  // not 1, angles only when the transform is not uniform. This needs the points, normal and
  // rotation already updated, so it comes last.
  if (d.has(42) && (!uniform || (std::fabs(scale - 1.0) > 1e-12 && !angular))) d.measurement = vxMeasured();
  return Acad::eOk;
}

// Each copy in entitySet belongs to the caller. The dimension and its block stay as they are.
Acad::ErrorStatus AcDbDimension::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  if (!picture(*d_, [&](AcDbEntity* e) { entitySet.append(e); })) return Acad::eNotApplicable;
  return Acad::eOk;
}

// Gathers the geometry of each copy and then deletes it. Dimensions inside the picture come back
// through picture(), whose depth, cycle and count limits hold there too.
void AcDbDimension::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  picture(*d_, [&](AcDbEntity* e) {
    vxhost::IntersectGeometry g;
    e->vxIntersectGeometry(g, false);
    geom.append(std::move(g));
    delete e;
  });
}

// Reports the block and the style by id; a block or style known only by a name from the file has
// no id to report.
void AcDbDimension::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  if (!d_->block.isNull()) ids.append(d_->block);
  if (!d_->style.isNull()) ids.append(d_->style);
}

void AcDbDimension::vxAddedToDatabase() {
  Data& d = *d_;
  // Readers of the file take a dimension only with a block: one made
  // without a picture gets an empty block of its own.
  if (d.block.isNull() && d.blockName.empty()) {
    AcDbObjectId made;
    if (copyBlock(database(), AcDbObjectId(), AcGeMatrix3d(), made) != Acad::eOk) return;
    d.block = made;
    d.flags |= kUniqueBlock;
    return;
  }
  // A copy whose picture moved gets a block of its own showing it so.
  if (d.block.isNull() || exactIdentity(d.pending) || d.block.database() != database()) return;
  AcDbObjectId made;
  if (copyBlock(database(), d.block, d.pending, made) != Acad::eOk) return;
  d.block = made;
  d.flags |= kUniqueBlock;
  // The new block has the transform built in; left here, picture() would apply it a second time.
  d.pending = AcGeMatrix3d();
}

// The fields have no tags, so vxDwgInGeometry must read them in the same order and with the same
// types; a field added here must be added there at the same place.
Acad::ErrorStatus AcDbDimension::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  const Data& d = *d_;
  filer->writeHardPointerId(d.block);
  filer->writeHardPointerId(d.style);
  filer->writeString(d.blockName.c_str());
  filer->writeString(d.styleName.c_str());
  for (const AcGePoint3d* p : {&d.p10, &d.p11, &d.p12, &d.p13, &d.p14, &d.p15, &d.p16})
    filer->writePoint3d(*p);
  filer->writeString(d.text.c_str());
  for (double v :
       {d.measurement, d.textRotation, d.horizontal, d.rotation, d.oblique, d.leaderLength, d.spacingFactor})
    filer->writeDouble(v);
  for (int v : {d.flags, d.attachment, d.spacingStyle, d.present}) filer->writeInt32(v);
  filer->writeVector3d(d.normal);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) filer->writeDouble(d.pending.entry[r][c]);
  d.kept.dwgOut(filer);
  return filer->filerStatus();
}
// Mirrors vxDwgOutGeometry step by step. A copy loses kUniqueBlock, so its first transformBy makes
// it a block of its own instead of moving the source's picture.
Acad::ErrorStatus AcDbDimension::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Data& d = *d_;
  AcDbHardPointerId block, style;
  filer->readHardPointerId(&block);
  filer->readHardPointerId(&style);
  d.block = block;
  d.style = style;
  CString s;
  filer->readString(s);
  d.blockName = static_cast<const wchar_t*>(s);
  filer->readString(s);
  d.styleName = static_cast<const wchar_t*>(s);
  for (AcGePoint3d* p : {&d.p10, &d.p11, &d.p12, &d.p13, &d.p14, &d.p15, &d.p16}) filer->readPoint3d(p);
  filer->readString(s);
  d.text = static_cast<const wchar_t*>(s);
  for (double* v : {&d.measurement, &d.textRotation, &d.horizontal, &d.rotation, &d.oblique, &d.leaderLength,
                    &d.spacingFactor})
    filer->readDouble(v);
  for (int* v : {&d.flags, &d.attachment, &d.spacingStyle, &d.present}) {
    // Goes through an Adesk::Int32 because the filer fills that type while the fields are plain
    // ints.
    Adesk::Int32 x = 0;
    filer->readInt32(&x);
    *v = x;
  }
  filer->readVector3d(&d.normal);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) filer->readDouble(&d.pending.entry[r][c]);
  d.kept.dwgIn(filer);
  // A copy shares the picture's block with its source.
  if (filer->filerType() == AcDb::kCopyFiler) d.flags &= ~kUniqueBlock;
  return filer->filerStatus();
}

// writeKept works through the kept record and the kind's layout and calls emit for the codes this
// class owns; emit writes the current value, or nothing for an optional group that was not given.
Acad::ErrorStatus AcDbDimension::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  const Data& d = *d_;
  const int kind = vxKind();
  auto point = [&](int code, const AcGePoint3d& p) {
    filer->writePoint3d(static_cast<AcDb::DxfCode>(code), p);
  };
  auto real = [&](int code, double v) { filer->writeDouble(static_cast<AcDb::DxfCode>(code), v); };
  auto emit = [&](int code) {
    switch (code) {
      case 2: {
        // The name of the block record as it is now comes before the one from the file; with
        // neither, the group is left out.
        auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(d.block);
        const ACHAR* name = btr ? btr->name() : d.blockName.c_str();
        if (*name) filer->writeString(AcDb::kDxfBlockName, name);
        break;
      }
      case 3: {
        auto* rec = vxhost::peekObject<AcDbDimStyleTableRecord>(d.style);
        const ACHAR* name = rec ? rec->name() : d.styleName.empty() ? L"Standard" : d.styleName.c_str();
        filer->writeString(static_cast<AcDb::DxfCode>(3), name);
        break;
      }
      case 10:
        point(10, d.p10);
        break;
      case 11:
        point(11, d.p11);
        break;
      case 12:
        if (d.has(12)) point(12, d.p12);
        break;
      case 13:
        point(13, d.p13);
        break;
      case 14:
        point(14, d.p14);
        break;
      case 15:
        point(15, d.p15);
        break;
      case 16:
        point(16, d.p16);
        break;
      case 70:
        // The kind replaces the low three bits: an aligned dimension (1) with its own block (32)
        // writes 33, an ordinate one (6) along x (64) writes 70.
        filer->writeInt16(static_cast<AcDb::DxfCode>(70), static_cast<Adesk::Int16>((d.flags & ~7) | kind));
        break;
      case 1:
        if (d.has(1) || !d.text.empty()) filer->writeString(AcDb::kDxfText, d.text.c_str());
        break;
      case 71:
        filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(d.attachment));
        break;
      case 72:
        // Spacing style, spacing factor and measurement are written only when given, so a record
        // that left them out does not gain them.
        if (d.has(72))
          filer->writeInt16(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(d.spacingStyle));
        break;
      case 41:
        if (d.has(41)) real(41, d.spacingFactor);
        break;
      case 42:
        if (d.has(42)) real(42, d.measurement);
        break;
      case 53:
        // The angles 53, 51 and 52 are also written when they are not zero, even if unmarked, so
        // that no turned value is lost.
        if (d.has(53) || d.textRotation != 0.0) real(53, d.textRotation);
        break;
      case 51:
        if (d.has(51) || d.horizontal != 0.0) real(51, d.horizontal);
        break;
      case 52:
        if (d.has(52) || d.oblique != 0.0) real(52, d.oblique);
        break;
      case 50:
        real(50, d.rotation);
        break;
      case 40:
        real(40, d.leaderLength);
        break;
      case 210:
        if (d.has(210) || d.normal != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, d.normal);
        break;
      default:
        break;
    }
  };
  vxhost::writeKept(filer, d.kept, layoutOf(kind), emit);
  return filer->filerStatus();
}

// Reads the whole record into kept first, then takes out the groups this kind owns, and last turns
// names into ids.
Acad::ErrorStatus AcDbDimension::vxDxfInGeometry(AcDbDxfFiler* filer) {
  Data& d = *d_;
  d.kept.readAll(filer);
  const vxhost::KeptLayout& layout = layoutOf(vxKind());
  d.present = 0;
  for (const resbuf* rb = d.kept.head; rb; rb = rb->rbnext) {
    const int code = rb->restype;
    // Skips subclass markers and codes foreign to this kind, such as a 40 in an aligned dimension;
    // those stay in kept only.
    if (code == 100 || !vxhost::ownsCode(layout, code)) continue;
    d.mark(code);
    switch (code) {
      case 2:
        d.blockName = rb->resval.rstring ? rb->resval.rstring : L"";
        break;
      case 3:
        d.styleName = rb->resval.rstring ? rb->resval.rstring : L"";
        break;
      case 10:
        d.p10 = vxhost::rbPoint(*rb);
        break;
      case 11:
        d.p11 = vxhost::rbPoint(*rb);
        break;
      case 12:
        d.p12 = vxhost::rbPoint(*rb);
        break;
      case 13:
        d.p13 = vxhost::rbPoint(*rb);
        break;
      case 14:
        d.p14 = vxhost::rbPoint(*rb);
        break;
      case 15:
        d.p15 = vxhost::rbPoint(*rb);
        break;
      case 16:
        d.p16 = vxhost::rbPoint(*rb);
        break;
      case 70:
        // The kind bits are dropped because the class already says which kind it is: 70 becomes
        // 64.
        d.flags = rb->resval.rint & ~7;
        break;
      case 1:
        d.text = rb->resval.rstring ? rb->resval.rstring : L"";
        break;
      case 71:
        // A value outside the range leaves the field as it was; the same goes for groups 72 and 41
        // below.
        if (rb->resval.rint >= 1 && rb->resval.rint <= 9) d.attachment = rb->resval.rint;
        break;
      case 72:
        if (rb->resval.rint >= 1 && rb->resval.rint <= 2) d.spacingStyle = rb->resval.rint;
        break;
      case 41:
        if (rb->resval.rreal >= 0.25 && rb->resval.rreal <= 4.0) d.spacingFactor = rb->resval.rreal;
        break;
      case 42:
        d.measurement = rb->resval.rreal;
        break;
      case 53:
        d.textRotation = rb->resval.rreal;
        break;
      case 51:
        d.horizontal = rb->resval.rreal;
        break;
      case 52:
        d.oblique = rb->resval.rreal;
        break;
      case 50:
        d.rotation = rb->resval.rreal;
        break;
      case 40:
        d.leaderLength = rb->resval.rreal;
        break;
      case 210: {
        AcGeVector3d n = vxhost::rbVector(*rb);
        // A zero vector cannot be normalized and would give no plane, so Z stands in for it.
        d.normal = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        break;
      }
      default:
        break;
    }
  }
  AcDbDatabase* db = databaseOf(this, filer);
  // A name that is found gives way to its id. One that is not found is kept, is written back as it
  // stands, and for the block keeps vxAddedToDatabase from making an empty one.
  if (db && !d.blockName.empty()) {
    d.block = vxhost::findRecordByName(db, db->blockTableId(), d.blockName.c_str());
    if (!d.block.isNull()) d.blockName.clear();
  }
  if (db && !d.styleName.empty()) {
    d.style = vxhost::findRecordByName(db, db->dimStyleTableId(), d.styleName.c_str());
    if (!d.style.isNull()) d.styleName.clear();
  }
  d.pending = AcGeMatrix3d();
  return filer->filerStatus();
}

// ---- the kinds ----

#define VX_DIM_POINT(CLASS, GET, SET, FIELD)                     \
  AcGePoint3d CLASS::GET() const {                               \
    assertReadEnabled();                                         \
    return data().FIELD;                                         \
  }                                                              \
  Acad::ErrorStatus CLASS::SET(const AcGePoint3d& p) {           \
    return vxhost::writeChange(this, [&] { data().FIELD = p; }); \
  }

VXHOST_DEFINE_MEMBERS(AcDbRotatedDimension, AcDbDimension, nullptr, VXHOST_CREATOR(AcDbRotatedDimension))
AcDbRotatedDimension::AcDbRotatedDimension() = default;
AcDbRotatedDimension::AcDbRotatedDimension(double rotation, const AcGePoint3d& xLine1Point,
                                           const AcGePoint3d& xLine2Point, const AcGePoint3d& dimLinePoint,
                                           const ACHAR* dimText, AcDbObjectId dimStyle) {
  Data& d = data();
  // Radians come in, degrees are stored.
  d.rotation = rotation / kDeg;
  d.p13 = xLine1Point;
  d.p14 = xLine2Point;
  d.p10 = dimLinePoint;
  // The text starts at the dimension line point. p11 is in plane coordinates, but the normal is
  // still Z here, for which plane and world coordinates agree.
  d.p11 = dimLinePoint;
  d.text = dimText ? dimText : L"";
  d.style = dimStyle;
}
AcDbRotatedDimension::~AcDbRotatedDimension() = default;
VX_DIM_POINT(AcDbRotatedDimension, xLine1Point, setXLine1Point, p13)
VX_DIM_POINT(AcDbRotatedDimension, xLine2Point, setXLine2Point, p14)
VX_DIM_POINT(AcDbRotatedDimension, dimLinePoint, setDimLinePoint, p10)
double AcDbRotatedDimension::rotation() const {
  assertReadEnabled();
  return data().rotation * kDeg;
}
Acad::ErrorStatus AcDbRotatedDimension::setRotation(double angle) {
  // Stored without a mark, because group 50 is always written for a rotated dimension.
  return vxhost::writeChange(this, !std::isfinite(angle), [&] { data().rotation = angle / kDeg; });
}
double AcDbRotatedDimension::oblique() const {
  assertReadEnabled();
  return data().oblique * kDeg;
}
Acad::ErrorStatus AcDbRotatedDimension::setOblique(double angle) {
  return vxhost::writeChange(this, !std::isfinite(angle), [&] {
    data().oblique = angle / kDeg;
    // Marked so that an angle set to 0 is still written.
    data().mark(52);
  });
}
double AcDbRotatedDimension::vxMeasured() const {
  const Data& d = data();
  // Length of the span projected on the measuring direction. From (0,0) to (3,4), rotation 0 gives
  // 3 and rotation 90 gives 4; fabs makes the order of the two points irrelevant.
  return std::fabs((d.p14 - d.p13).dotProduct(directionInPlane(d.normal, d.rotation * kDeg)));
}

VXHOST_DEFINE_MEMBERS(AcDbAlignedDimension, AcDbDimension, nullptr, VXHOST_CREATOR(AcDbAlignedDimension))
AcDbAlignedDimension::AcDbAlignedDimension() = default;
AcDbAlignedDimension::AcDbAlignedDimension(const AcGePoint3d& xLine1Point, const AcGePoint3d& xLine2Point,
                                           const AcGePoint3d& dimLinePoint, const ACHAR* dimText,
                                           AcDbObjectId dimStyle) {
  Data& d = data();
  d.p13 = xLine1Point;
  d.p14 = xLine2Point;
  d.p10 = dimLinePoint;
  // As for the rotated kind, the normal is still Z, so the world point can serve as plane
  // coordinates.
  d.p11 = dimLinePoint;
  d.text = dimText ? dimText : L"";
  d.style = dimStyle;
}
AcDbAlignedDimension::~AcDbAlignedDimension() = default;
VX_DIM_POINT(AcDbAlignedDimension, xLine1Point, setXLine1Point, p13)
VX_DIM_POINT(AcDbAlignedDimension, xLine2Point, setXLine2Point, p14)
VX_DIM_POINT(AcDbAlignedDimension, dimLinePoint, setDimLinePoint, p10)
double AcDbAlignedDimension::oblique() const {
  assertReadEnabled();
  return data().oblique * kDeg;
}
Acad::ErrorStatus AcDbAlignedDimension::setOblique(double angle) {
  return vxhost::writeChange(this, !std::isfinite(angle), [&] {
    data().oblique = angle / kDeg;
    data().mark(52);
  });
}
// The true distance, whatever the oblique angle: (0,0) to (3,4) gives 5.
double AcDbAlignedDimension::vxMeasured() const { return data().p13.distanceTo(data().p14); }

VXHOST_DEFINE_MEMBERS(AcDb2LineAngularDimension, AcDbDimension, nullptr,
                      VXHOST_CREATOR(AcDb2LineAngularDimension))
AcDb2LineAngularDimension::AcDb2LineAngularDimension() = default;
AcDb2LineAngularDimension::~AcDb2LineAngularDimension() = default;
// Here point 10, the dimension line point of the linear kinds, is the end of the second line, and
// the arc point is 16.
VX_DIM_POINT(AcDb2LineAngularDimension, xLine1Start, setXLine1Start, p13)
VX_DIM_POINT(AcDb2LineAngularDimension, xLine1End, setXLine1End, p14)
VX_DIM_POINT(AcDb2LineAngularDimension, xLine2Start, setXLine2Start, p15)
VX_DIM_POINT(AcDb2LineAngularDimension, xLine2End, setXLine2End, p10)
VX_DIM_POINT(AcDb2LineAngularDimension, arcPoint, setArcPoint, p16)
double AcDb2LineAngularDimension::vxMeasured() const {
  const Data& d = data();
  // Angle between the two lines as directed from start to end. Swapping the ends of one line gives
  // the supplement, so 60 degrees would read as 120.
  return angleBetween(d.p14 - d.p13, d.p10 - d.p15);
}

VXHOST_DEFINE_MEMBERS(AcDb3PointAngularDimension, AcDbDimension, nullptr,
                      VXHOST_CREATOR(AcDb3PointAngularDimension))
AcDb3PointAngularDimension::AcDb3PointAngularDimension() = default;
AcDb3PointAngularDimension::~AcDb3PointAngularDimension() = default;
// The vertex is point 15 and the arc passes through point 10.
VX_DIM_POINT(AcDb3PointAngularDimension, xLine1Point, setXLine1Point, p13)
VX_DIM_POINT(AcDb3PointAngularDimension, xLine2Point, setXLine2Point, p14)
VX_DIM_POINT(AcDb3PointAngularDimension, centerPoint, setCenterPoint, p15)
VX_DIM_POINT(AcDb3PointAngularDimension, arcPoint, setArcPoint, p10)
double AcDb3PointAngularDimension::vxMeasured() const {
  const Data& d = data();
  // Angle between the rays from the centre, at most pi. The arc point is not consulted, so a sweep
  // of 270 degrees reads as 90.
  return angleBetween(d.p13 - d.p15, d.p14 - d.p15);
}

VXHOST_DEFINE_MEMBERS(AcDbRadialDimension, AcDbDimension, nullptr, VXHOST_CREATOR(AcDbRadialDimension))
AcDbRadialDimension::AcDbRadialDimension() = default;
AcDbRadialDimension::AcDbRadialDimension(const AcGePoint3d& center, const AcGePoint3d& chordPoint,
                                         double leaderLength, const ACHAR* dimText, AcDbObjectId dimStyle) {
  Data& d = data();
  d.p10 = center;
  d.p15 = chordPoint;
  // The text starts at the chord point; the normal is still Z, so no conversion is needed.
  d.p11 = chordPoint;
  d.leaderLength = leaderLength;
  d.text = dimText ? dimText : L"";
  d.style = dimStyle;
}
AcDbRadialDimension::~AcDbRadialDimension() = default;
VX_DIM_POINT(AcDbRadialDimension, center, setCenter, p10)
VX_DIM_POINT(AcDbRadialDimension, chordPoint, setChordPoint, p15)
double AcDbRadialDimension::leaderLength() const {
  assertReadEnabled();
  return data().leaderLength;
}
Acad::ErrorStatus AcDbRadialDimension::setLeaderLength(double length) {
  return vxhost::writeChange(this, !std::isfinite(length), [&] { data().leaderLength = length; });
}
// From centre to chord point, which is the radius.
double AcDbRadialDimension::vxMeasured() const { return data().p10.distanceTo(data().p15); }

VXHOST_DEFINE_MEMBERS(AcDbDiametricDimension, AcDbDimension, nullptr, VXHOST_CREATOR(AcDbDiametricDimension))
AcDbDiametricDimension::AcDbDiametricDimension() = default;
AcDbDiametricDimension::~AcDbDiametricDimension() = default;
VX_DIM_POINT(AcDbDiametricDimension, chordPoint, setChordPoint, p15)
VX_DIM_POINT(AcDbDiametricDimension, farChordPoint, setFarChordPoint, p10)
double AcDbDiametricDimension::leaderLength() const {
  assertReadEnabled();
  return data().leaderLength;
}
Acad::ErrorStatus AcDbDiametricDimension::setLeaderLength(double length) {
  return vxhost::writeChange(this, !std::isfinite(length), [&] { data().leaderLength = length; });
}
// Points 10 and 15 are opposite ends of the chord through the centre, so their distance is the
// diameter and is not doubled.
double AcDbDiametricDimension::vxMeasured() const { return data().p10.distanceTo(data().p15); }

VXHOST_DEFINE_MEMBERS(AcDbOrdinateDimension, AcDbDimension, nullptr, VXHOST_CREATOR(AcDbOrdinateDimension))
AcDbOrdinateDimension::AcDbOrdinateDimension() = default;
AcDbOrdinateDimension::~AcDbOrdinateDimension() = default;
VX_DIM_POINT(AcDbOrdinateDimension, origin, setOrigin, p10)
VX_DIM_POINT(AcDbOrdinateDimension, definingPoint, setDefiningPoint, p13)
VX_DIM_POINT(AcDbOrdinateDimension, leaderEndPoint, setLeaderEndPoint, p14)
bool AcDbOrdinateDimension::isUsingXAxis() const {
  assertReadEnabled();
  return (data().flags & kXOrdinate) != 0;
}
Acad::ErrorStatus AcDbOrdinateDimension::useXAxis() {
  // The choice of axis lives only in this flag bit, so it reaches DWG and DXF with the other flags
  // and vxMeasured reads it from there.
  return vxhost::writeChange(this, [&] { data().flags |= kXOrdinate; });
}
Acad::ErrorStatus AcDbOrdinateDimension::useYAxis() {
  return vxhost::writeChange(this, [&] { data().flags &= ~kXOrdinate; });
}
double AcDbOrdinateDimension::vxMeasured() const {
  const Data& d = data();
  AcGeVector3d x = vxhost::ocsXAxis(d.normal), y = d.normal.crossProduct(x);
  // Distance from the origin point along the chosen axis, without sign. Origin (1,2) and defining
  // point (4,6) give 3 along x and 4 along y. The leader end point plays no part.
  return std::fabs((d.p13 - d.p10).dotProduct((d.flags & kXOrdinate) ? x : y));
}
