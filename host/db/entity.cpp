// The entity base: common properties, their filing and the point entity.
#include "db/entity.h"

#include <cmath>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/symtab.h"

// Holds the properties that entities share (colour, layer, linetype, scale, weight, visibility)
// and carries them through setting, copying and filing, with the point as a concrete kind. Setters
// that return a status test write access and their argument first and call assertWriteEnabled just
// before the first change, so a refused call alters nothing. Layer and linetype are held as ids
// and become names by lookup when asked for. Filing runs in a fixed order: the AcDbObject part,
// the common fields, then a virtual geometry hook that a kind such as AcDbPoint overrides. DXF
// groups the common reader does not handle go into the chain kept_, which the entity owns and
// writes back after its own groups.
VXHOST_DEFINE_MEMBERS(AcDbEntity, AcDbObject, nullptr, nullptr)

AcDbEntity::AcDbEntity() = default;
AcDbEntity::~AcDbEntity() { acutRelRb(kept_); }

namespace {

// Resolves an id straight to its object without opening it, so callers have nothing to close. The
// result is null for an unknown id, an erased object or a record of another type; a linetype id
// asked for as a layer gives null.
template <typename Record>
Record* liveRecord(AcDbObjectId id) {
  vxhost::Slot* s = vxhost::lookupSlot(id);
  if (!s || s->obj->isErased()) return nullptr;
  return dynamic_cast<Record*>(s->obj);
}

// The match is exact, with no rounding: 53 passes and 54 does not. setLineWeight refuses a value
// that fails here, while the DXF reader replaces it.
bool isStandardWeight(int w) {
  static const int kWeights[] = {0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40, 50, 53, 60,
                                 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  for (int v : kWeights)
    if (v == w) return true;
  return false;
}

// The chain without its groups of the code (the chain is taken).
resbuf* withoutCode(resbuf* chain, int code) {
  // Walking the links rather than the items lets the first item be removed like any other, since
  // the head is itself a link.
  resbuf** at = &chain;
  while (*at) {
    if ((*at)->restype == code) {
      resbuf* gone = *at;
      *at = gone->rbnext;
      // acutRelRb frees a whole chain, so the item is cut loose first; otherwise the groups after
      // it would go too.
      gone->rbnext = nullptr;
      acutRelRb(gone);
    } else {
      at = &(*at)->rbnext;
    }
  }
  return chain;
}

// An entity in no database looks up names and defaults in the working database.
AcDbDatabase* databaseFor(const AcDbEntity* ent) {
  return ent->database() ? ent->database() : acdbHostApplicationServices()->workingDatabase();
}

}  // namespace

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  color_ = color;
  // A kept colour name belongs to the colour just replaced. Left in the chain, it would be written
  // out beside the new one.
  kept_ = withoutCode(kept_, AcDb::kDxfColorName);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 index, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // 0 to 256 is accepted, both ends included; 257 is refused before anything changes.
  if (index > 256) return Acad::eOutOfRange;
  assertWriteEnabled();
  color_.setColorIndex(index);
  kept_ = withoutCode(kept_, AcDb::kDxfColorName);
  return Acad::eOk;
}

ACHAR* AcDbEntity::layer() const {
  auto* rec = liveRecord<AcDbLayerTableRecord>(layer_);
  return acutNewString(rec ? rec->name() : L"");
}

// All layer changes by id or name end in these tests. A null id is told apart from one that is not
// a live layer, and a hidden layer needs allowHiddenLayer. The database test applies once the
// entity is in a database; before that, a record of any drawing is accepted.
Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId id, bool, bool allowHiddenLayer) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  auto* rec = liveRecord<AcDbLayerTableRecord>(id);
  if (!rec) return id.isNull() ? Acad::eNullObjectId : Acad::eInvalidInput;
  if (database() && rec->database() != database()) return Acad::eWrongDatabase;
  if (rec->isHidden() && !allowHiddenLayer) return Acad::eInvalidLayer;
  if (rec->isLocked()) return Acad::eOnLockedLayer;
  assertWriteEnabled();
  layer_ = id;
  return Acad::eOk;
}

// Finds the id by name and passes it to the overload above, so the hidden and locked tests hold
// for names as well.
Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool doSubents, bool allowHiddenLayer) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbLayerTable* table = nullptr;
  Acad::ErrorStatus es = databaseFor(this)->getLayerTable(table, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbObjectId id;
  es = table->getAt(name, id);
  // Closed before the lookup result is tested, so the table is not left open when the name is
  // missing.
  table->close();
  if (es != Acad::eOk) return es;
  return setLayer(id, doSubents, allowHiddenLayer);
}

// Falls back to ByLayer when the record is gone or was never set, where layer() falls back to an
// empty string. The caller frees the string with acutDelString.
ACHAR* AcDbEntity::linetype() const {
  auto* rec = liveRecord<AcDbLinetypeTableRecord>(linetype_);
  return acutNewString(rec ? rec->name() : L"ByLayer");
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId id, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  auto* rec = liveRecord<AcDbLinetypeTableRecord>(id);
  if (!rec) return id.isNull() ? Acad::eNullObjectId : Acad::eInvalidInput;
  if (database() && rec->database() != database()) return Acad::eWrongDatabase;
  assertWriteEnabled();
  linetype_ = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool doSubents) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbLinetypeTable* table = nullptr;
  Acad::ErrorStatus es = databaseFor(this)->getLinetypeTable(table, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbObjectId id;
  es = table->getAt(name, id);
  table->close();
  // Any failed lookup is reported as an undefined linetype, whatever status the table gave; the
  // layer overload passes the table's status on.
  if (es != Acad::eOk) return Acad::eUndefinedLineType;
  return setLinetype(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too; isfinite then stops infinity.
  if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;
  assertWriteEnabled();
  ltScale_ = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!isStandardWeight(weight)) return Acad::eInvalidInput;
  assertWriteEnabled();
  weight_ = weight;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (visibility != AcDb::kVisible && visibility != AcDb::kInvisible) return Acad::eInvalidInput;
  assertWriteEnabled();
  visible_ = visibility;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* source, bool) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!source) return Acad::eNullEntityPointer;
  assertWriteEnabled();
  color_ = source->color_;
  ltScale_ = source->ltScale_;
  weight_ = source->weight_;
  visible_ = source->visible_;
  // Ids mean something only within their own drawing, so they are copied directly when both
  // entities share a database or this one has none yet.
  if (!database() || source->database() == database()) {
    layer_ = source->layer_;
    linetype_ = source->linetype_;
  } else {
    // Another drawing: the records of the same names, where they exist.
    ACHAR* lname = source->layer();
    ACHAR* tname = source->linetype();
    // Starting from the entity's own records means that a table that cannot be opened leaves that
    // property as it was.
    AcDbObjectId l = layer_, t = linetype_;
    AcDbLayerTable* lt = nullptr;
    if (database()->getLayerTable(lt, AcDb::kForRead) == Acad::eOk) {
      lt->getAt(lname, l);
      lt->close();
    }
    AcDbLinetypeTable* tt = nullptr;
    if (database()->getLinetypeTable(tt, AcDb::kForRead) == Acad::eOk) {
      tt->getAt(tname, t);
      tt->close();
    }
    layer_ = l;
    linetype_ = t;
    acutDelString(lname);
    acutDelString(tname);
  }
  return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
  // A null argument means the entity's own database, or the working one if it has none.
  if (!db) db = databaseFor(this);
  assertWriteEnabled();
  color_.setByLayer();
  layer_ = db->clayer();
  linetype_ = db->celtype();
  ltScale_ = db->celtscale();
  weight_ = db->celweight();
  visible_ = AcDb::kVisible;
}

// Keeps a layer or linetype that already belongs to the new database and replaces one that is null
// or foreign, such as those getTransformedCopy carries over. The hook vxAddedToDatabase runs last,
// when both ids are settled.
void AcDbEntity::vxApplyDefaultsForAppend(AcDbDatabase* db) {
  if (layer_.isNull() || layer_.database() != db) layer_ = db->clayer();
  if (linetype_.isNull() || linetype_.database() != db) linetype_ = db->celtype();
  vxAddedToDatabase();
}

// The layer and linetype are added without a null test, so the list may contain null ids. Of the
// kept groups, those whose value is an object reference count, if the reference still resolves.
void AcDbEntity::vxCollectReferences(AcDbObjectIdArray& ids) const {
  ids.append(layer_);
  ids.append(linetype_);
  for (const resbuf* rb = kept_; rb; rb = rb->rbnext)
    if (vxhost::rbKindOf(rb->restype) == vxhost::RbKind::kName) {
      AcDbObjectId id;
      id.setFromOldId(rb->resval.rlname[0]);
      if (!id.isNull()) ids.append(id);
    }
}

// Takes ownership of the chain: the entity releases it on the next replacement, on reading or in
// its destructor.
void AcDbEntity::vxSetKeptGroups(resbuf* chain) {
  acutRelRb(kept_);
  kept_ = chain;
}

// The base has no geometry, so extents, transform and explode answer eNotApplicable until a kind
// overrides them.
Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }

// On success the caller owns the copy. On failure copy is null, and a clone that could not be
// transformed is deleted here.
Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const {
  copy = nullptr;
  assertReadEnabled();
  auto* c = dynamic_cast<AcDbEntity*>(clone());
  if (!c) return Acad::eNotApplicable;
  // The copy carries the source's records even across databases until it
  // is appended somewhere.
  c->layer_ = layer_;
  c->linetype_ = linetype_;
  Acad::ErrorStatus es = c->transformBy(xform);
  if (es != Acad::eOk) {
    delete c;
    return es;
  }
  copy = c;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const { return Acad::eNotApplicable; }

// intersectWith, vxIntersectGeometry and draw: see entity_intersect.cpp.

Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  // This sequence has no tags, so dwgInFields must read the same fields in the same order and
  // widths; a change here needs the same change there.
  filer->writeUInt32(color_.color());
  filer->writeHardPointerId(layer_);
  filer->writeHardPointerId(linetype_);
  filer->writeDouble(ltScale_);
  filer->writeInt16(static_cast<Adesk::Int16>(weight_));
  filer->writeInt16(static_cast<Adesk::Int16>(visible_));
  vxhost::writeChain(filer, kept_);
  // The status is tested before the geometry hook, so a kind does not write after a failed common
  // part.
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  return vxDwgOutGeometry(filer);
}

Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  Adesk::UInt32 c = 0;
  filer->readUInt32(&c);
  color_.setColor(c);
  AcDbHardPointerId l, t;
  filer->readHardPointerId(&l);
  filer->readHardPointerId(&t);
  layer_ = l;
  linetype_ = t;
  filer->readDouble(&ltScale_);
  Adesk::Int16 w = 0, v = 0;
  filer->readInt16(&w);
  filer->readInt16(&v);
  weight_ = static_cast<AcDb::LineWeight>(w);
  visible_ = v ? AcDb::kInvisible : AcDb::kVisible;
  // The old chain is released first because readChain returns a new one that replaces it.
  acutRelRb(kept_);
  kept_ = vxhost::readChain(filer);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  return vxDwgInGeometry(filer);
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
  Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
  if (es != Acad::eOk) return es;
  filer->writeSubclassMarker(L"AcDbEntity");
  ACHAR* lname = layer();
  filer->writeString(AcDb::kDxfLayerName, lname);
  acutDelString(lname);
  // A null linetype writes no group. An id whose record was erased is written as ByLayer, the
  // fallback of linetype().
  if (!linetype_.isNull()) {
    ACHAR* tname = linetype();
    filer->writeString(AcDb::kDxfLinetypeName, tname);
    acutDelString(tname);
  }
  if (!color_.isByLayer()) filer->writeInt16(AcDb::kDxfColor, static_cast<Adesk::Int16>(color_.colorIndex()));
  // A true colour is written in addition to the index, packed as red, green, blue: (255, 128, 0)
  // gives 255 * 65536 + 128 * 256 + 0 = 16744448, which the reader shifts apart again.
  if (color_.isByColor())
    filer->writeInt32(AcDb::kDxfColorRGB,
                      static_cast<Adesk::Int32>((Adesk::UInt32(color_.red()) << 16) |
                                                (Adesk::UInt32(color_.green()) << 8) | color_.blue()));
  if (weight_ != AcDb::kLnWtByLayer)
    filer->writeInt16(AcDb::kDxfLineWeight, static_cast<Adesk::Int16>(weight_));
  if (ltScale_ != 1.0) filer->writeDouble(AcDb::kDxfLinetypeScale, ltScale_);
  if (visible_ == AcDb::kInvisible) filer->writeInt16(AcDb::kDxfVisibility, 1);
  for (const resbuf* rb = kept_; rb; rb = rb->rbnext) {
    // A reference whose object is gone is no property any more.
    if (vxhost::rbKindOf(rb->restype) == vxhost::RbKind::kName &&
        AcDbObjectId().setFromOldId(rb->resval.rlname[0]).isNull())
      continue;
    filer->writeItem(*rb);
  }
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  return vxDxfOutGeometry(filer);
}

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
  if (es != Acad::eOk) return es;
  if (!filer->atSubclassData(L"AcDbEntity")) return Acad::eBadDxfSequence;
  resbuf rb{};
  // -1 stands for no colour index read, since 0 is a valid index.
  int aci = -1;
  bool hasRgb = false;
  Adesk::UInt32 rgb = 0;
  // Past the groups read here, the rest of the common part (up to the next
  // subclass marker) is kept as read.
  const bool marked = filer->vxHasSubclassMarkers();
  if (kept_) {
    acutRelRb(kept_);
    kept_ = nullptr;
  }
  // Points at the link where the next kept group goes, so groups are appended in file order
  // without walking the chain.
  resbuf** keptTail = &kept_;
  while (filer->readItem(&rb) == Acad::eOk) {
    switch (rb.restype) {
      case AcDb::kDxfLayerName: {
        AcDbDatabase* db = databaseFor(this);
        AcDbObjectId id = vxhost::findRecordByName(db, db->layerTableId(), rb.resval.rstring);
        // A name with no record in the drawing leaves the current layer in place.
        if (!id.isNull()) layer_ = id;
        break;
      }
      case AcDb::kDxfLinetypeName: {
        AcDbDatabase* db = databaseFor(this);
        AcDbObjectId id = vxhost::findRecordByName(db, db->linetypeTableId(), rb.resval.rstring);
        if (!id.isNull()) linetype_ = id;
        break;
      }
      case AcDb::kDxfColor:
        aci = rb.resval.rint;
        break;
      case AcDb::kDxfColorRGB:
        hasRgb = true;
        rgb = static_cast<Adesk::UInt32>(rb.resval.rlong);
        break;
      case AcDb::kDxfLineWeight:
        // A weight that is not a standard value (a damaged file) reads as by layer.
        weight_ = isStandardWeight(rb.resval.rint) ? static_cast<AcDb::LineWeight>(rb.resval.rint)
                                                   : AcDb::kLnWtByLayer;
        break;
      case AcDb::kDxfLinetypeScale:
        ltScale_ = rb.resval.rreal;
        break;
      case AcDb::kDxfVisibility:
        visible_ = rb.resval.rint ? AcDb::kInvisible : AcDb::kVisible;
        break;
      default:
        // Without subclass markers an unknown group cannot be told from the next class's data, so
        // it ends the common part. With markers, reading goes on until the next marker or a code
        // that has no known kind of value.
        if (marked && rb.restype != AcDb::kDxfSubclass &&
            vxhost::rbKindOf(rb.restype) != vxhost::RbKind::kNone) {
          // With the link cut, the chain copy takes this one group only.
          rb.rbnext = nullptr;
          *keptTail = vxhost::rbCopyChain(&rb);
          if (*keptTail) keptTail = &(*keptTail)->rbnext;
          break;
        }
        // The data of the next class (or the end of ours).
        filer->pushBackItem();
        goto done;
    }
  }
done:
  // Colour is set after the loop, so the order of the two groups in the file does not matter and
  // the true colour wins. An index outside 0..256, or none at all, leaves the colour unchanged.
  if (hasRgb)
    color_.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
                  static_cast<Adesk::UInt8>(rgb));
  else if (aci >= 0 && aci <= 256)
    color_.setColorIndex(static_cast<Adesk::UInt16>(aci));
  return vxDxfInGeometry(filer);
}

Acad::ErrorStatus AcDbEntity::vxDwgOutGeometry(AcDbDwgFiler* filer) const { return filer->filerStatus(); }
Acad::ErrorStatus AcDbEntity::vxDwgInGeometry(AcDbDwgFiler* filer) { return filer->filerStatus(); }
Acad::ErrorStatus AcDbEntity::vxDxfOutGeometry(AcDbDxfFiler* filer) const { return filer->filerStatus(); }
Acad::ErrorStatus AcDbEntity::vxDxfInGeometry(AcDbDxfFiler* filer) { return filer->filerStatus(); }

// ---- AcDbPoint ----

VXHOST_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, L"POINT", VXHOST_CREATOR(AcDbPoint))

AcDbPoint::AcDbPoint() = default;
AcDbPoint::AcDbPoint(const AcGePoint3d& position) : position_(position) {}
AcDbPoint::~AcDbPoint() = default;

AcGePoint3d AcDbPoint::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& p) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  position_ = p;
  return Acad::eOk;
}
double AcDbPoint::thickness() const {
  assertReadEnabled();
  return thickness_;
}
Acad::ErrorStatus AcDbPoint::setThickness(double t) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  thickness_ = t;
  return Acad::eOk;
}
AcGeVector3d AcDbPoint::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& n) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A zero vector has no direction to normalise. Other lengths are accepted and stored as a unit
  // vector: (0, 0, 5) becomes (0, 0, 1).
  if (n.isZeroLength()) return Acad::eInvalidInput;
  assertWriteEnabled();
  normal_ = n.normal();
  return Acad::eOk;
}
double AcDbPoint::ecsRotation() const {
  assertReadEnabled();
  return ecsRotation_;
}
Acad::ErrorStatus AcDbPoint::setEcsRotation(double angle) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  ecsRotation_ = angle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  extents.addPoint(position_);
  // Thickness extrudes the point along its normal, so the box covers both ends: position (1, 2,
  // 0), normal z and thickness 3 give (1, 2, 0) to (1, 2, 3). A negative thickness reaches the
  // other way.
  if (thickness_ != 0.0) extents.addPoint(position_ + normal_ * thickness_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  position_.transformBy(xform);
  AcGeVector3d n = normal_;
  n.transformBy(xform);
  // For a unit normal, the transformed length is the scale along it, so a uniform scale of 2 turns
  // thickness 3 into 6. If the transform flattens the normal to zero, the old normal and thickness
  // stay, while the position has still moved.
  if (!n.isZeroLength()) {
    thickness_ *= n.length();
    normal_ = n.normal();
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writePoint3d(position_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  filer->writeDouble(ecsRotation_);
  return filer->filerStatus();
}

// Must mirror the order of vxDwgOutGeometry, as the values carry no tags.
Acad::ErrorStatus AcDbPoint::vxDwgInGeometry(AcDbDwgFiler* filer) {
  filer->readPoint3d(&position_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  filer->readDouble(&ecsRotation_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbPoint");
  filer->writePoint3d(AcDb::kDxfXCoord, position_);
  // Zero thickness, a z axis normal and zero rotation are left out. The reader does not touch a
  // member whose group is missing, so this relies on a new point starting with those same values.
  if (thickness_ != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness_);
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  if (ecsRotation_ != 0.0) filer->writeAngle(AcDb::kDxfAngle, ecsRotation_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // Without this subclass the point keeps its present values, and the filer's own status is
  // returned rather than a sequence error.
  if (!filer->atSubclassData(L"AcDbPoint")) return filer->filerStatus();
  resbuf rb{};
  while (filer->readItem(&rb) == Acad::eOk) {
    switch (rb.restype) {
      case AcDb::kDxfXCoord:
        position_.set(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
        break;
      case AcDb::kDxfThickness:
        thickness_ = rb.resval.rreal;
        break;
      case AcDb::kDxfNormalX:
        normal_.set(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
        break;
      case AcDb::kDxfAngle:
        ecsRotation_ = rb.resval.rreal;
        break;
      default:
        // The first group that is not the point's own ends its data and is put back for the next
        // reader.
        filer->pushBackItem();
        return filer->filerStatus();
    }
  }
  return filer->filerStatus();
}
