// Records in the attributes of block references.
#include "records/CAttriBlockOperator.h"

#include "entity/ArxTransClass.h"

// Carries text between the fields of a CstrRecord and the attributes of a block reference,
// matching the two by tag. Writing places the reference first, then walks the block definition and
// builds an attribute for each non-constant attribute definition. The write by space name only
// resolves the name and hands over to the write by identifier. Writing and updating share
// documentTransactions and abortWith, so a failure after startTransaction has to return through
// abortWith; reading opens and closes its objects itself.
VARNOX_DEFINE_UTILITY_CLASS(CAttriBlockOperator)

namespace {

AcTransactionManager* documentTransactions() {
  return acDocManagerPtr()->curDocument()->transactionManager();
}

// Aborts the transaction and passes the status on.
Acad::ErrorStatus abortWith(AcTransactionManager* tm, Acad::ErrorStatus es) {
  // Handing the status back lets a caller abort and leave in one statement, so that the
  // transaction is not left active.
  tm->abortTransaction();
  return es;
}

}  // namespace

Acad::ErrorStatus CAttriBlockOperator::WriteDataToAttrBlock(AcDbObjectId blockId, CstrRecord& record,
                                                            AcDbObjectId spaceId, AcGePoint3d insertPoint,
                                                            double scale, double rotation,
                                                            AcDbObjectId& refId) {
  refId.setNull();
  AcTransactionManager* tm = documentTransactions();
  tm->startTransaction();
  AcDbObject* obj = nullptr;
  Acad::ErrorStatus es = tm->getObject(obj, spaceId, AcDb::kForWrite);
  if (es != Acad::eOk) return abortWith(tm, es);
  AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(obj);
  if (!space) return abortWith(tm, Acad::eNotThatKindOfClass);

  auto* ref = new AcDbBlockReference();
  // Until the append below succeeds nothing else owns the reference, so both failure branches
  // delete it; once addNewlyCreatedDBRObject has run, the abort disposes of it.
  es = ref->setBlockTableRecord(blockId);
  if (es != Acad::eOk) {
    delete ref;
    return abortWith(tm, es);
  }
  ref->setPosition(insertPoint);
  ref->setRotation(rotation);
  ref->setScaleFactors(AcGeScale3d(scale, scale, 1.0));
  ref->setNormal(ArxTransClass::Arx_WcsToUcsVector(AcGeVector3d(0.0, 0.0, 1.0)));
  es = space->appendAcDbEntity(refId, ref);
  if (es != Acad::eOk) {
    delete ref;
    refId.setNull();
    return abortWith(tm, es);
  }
  tm->addNewlyCreatedDBRObject(ref, true);

  es = tm->getObject(obj, blockId, AcDb::kForRead);
  AcDbBlockTableRecord* block = es == Acad::eOk ? AcDbBlockTableRecord::cast(obj) : nullptr;
  if (!block) {
    // The append has already filled refId, and the abort undoes the reference it names.
    refId.setNull();
    return abortWith(tm, es != Acad::eOk ? es : Acad::eNotThatKindOfClass);
  }
  AcGePoint3d origin = block->origin();
  AcDbBlockTableRecordIterator* it = nullptr;
  es = block->newIterator(it);
  if (es != Acad::eOk) {
    refId.setNull();
    return abortWith(tm, es);
  }
  for (it->start(); !it->done(); it->step()) {
    AcDbEntity* ent = nullptr;
    if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk) continue;
    AcDbAttributeDefinition* def = AcDbAttributeDefinition::cast(ent);
    // A constant attribute keeps its text in the block definition, so the reference gets no
    // attribute for it.
    if (def && !def->isConstant()) {
      CString value;
      record.GetValue(def->tagConst(), value);
      auto* attr = new AcDbAttribute();
      attr->setPropertiesFrom(def, true);
      attr->setInvisible(def->isInvisible());
      AcGePoint3d pos = def->position();
      // An attribute is stored in drawing coordinates, not relative to its reference, so its place
      // is worked out here. With origin (0, 0), a definition at (2, 1), scale 2, a quarter turn
      // and insertion at (10, 10) it goes to (4, 2), then (-2, 4), then (8, 14).
      pos.scaleBy(scale, origin);
      pos.rotateBy(rotation, AcGeVector3d::kZAxis, origin);
      attr->setPosition(pos + insertPoint.asVector());
      attr->setRotation(def->rotation());
      attr->setTag(def->tagConst());
      attr->setFieldLength(def->fieldLength());
      attr->setTextString(value);
      if (ref->appendAttribute(attr) == Acad::eOk)
        tm->addNewlyCreatedDBRObject(attr, true);
      else
        delete attr;
    }
    // The entity came from the iterator, not from the transaction, so it needs its own close.
    ent->close();
  }
  delete it;
  tm->endTransaction();
  return Acad::eOk;
}

Acad::ErrorStatus CAttriBlockOperator::WriteDataToAttrBlock(AcDbObjectId blockId, CstrRecord& record,
                                                            CString spaceName, AcGePoint3d insertPoint,
                                                            double scale, double rotation,
                                                            AcDbObjectId& refId) {
  refId.setNull();
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus es =
      acdbHostApplicationServices()->workingDatabase()->getBlockTable(table, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbObjectId spaceId;
  es = table->getAt(spaceName, spaceId, false);
  table->close();
  if (es != Acad::eOk) return es;
  return WriteDataToAttrBlock(blockId, record, spaceId, insertPoint, scale, rotation, refId);
}

Acad::ErrorStatus CAttriBlockOperator::ReadDataFromAttrBlock(AcDbObjectId refId, CstrRecord& record) {
  AcDbBlockReference* ref = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(ref, refId, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  // Cleared only once the reference is open, so a failed open leaves the caller's fields alone.
  record.RemoveAll();
  AcDbObjectIterator* it = ref->attributeIterator();
  ref->close();
  for (it->start(); !it->done(); it->step()) {
    AcDbObjectId attrId = it->objectId();
    if (attrId.isErased()) continue;
    AcDbAttribute* attr = nullptr;
    if (acdbOpenObject(attr, attrId, AcDb::kForRead) != Acad::eOk) continue;
    // Both texts are copied before the close, as the attribute owns the strings behind the
    // pointers.
    CString tag = attr->tagConst();
    CString text = attr->textStringConst();
    attr->close();
    record.SetValue(tag, text);
  }
  delete it;
  return Acad::eOk;
}

Acad::ErrorStatus CAttriBlockOperator::UpdateDataOfAttrBlock(AcDbObjectId refId, CstrRecord& record) {
  AcTransactionManager* tm = documentTransactions();
  tm->startTransaction();
  AcDbObject* obj = nullptr;
  Acad::ErrorStatus es = tm->getObject(obj, refId, AcDb::kForWrite);
  if (es != Acad::eOk) return abortWith(tm, es);
  AcDbBlockReference* ref = AcDbBlockReference::cast(obj);
  if (!ref) return abortWith(tm, Acad::eInvalidInput);
  AcDbObjectIterator* it = ref->attributeIterator();
  for (it->start(); !it->done(); it->step()) {
    AcDbObjectId attrId = it->objectId();
    if (attrId.isErased()) continue;
    AcDbObject* attrObj = nullptr;
    if (tm->getObject(attrObj, attrId, AcDb::kForWrite) != Acad::eOk) continue;
    AcDbAttribute* attr = AcDbAttribute::cast(attrObj);
    if (!attr) continue;
    CString value;
    // GetValue empties value first, so a tag unknown to the record blanks the attribute.
    record.GetValue(attr->tagConst(), value);
    attr->setTextString(value);
  }
  delete it;
  tm->endTransaction();
  return Acad::eOk;
}
