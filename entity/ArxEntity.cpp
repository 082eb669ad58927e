// Entity properties, linetypes, appending, erasing and copying.
#include "entity/ArxEntity.h"

#include "frame/scoped_open_internal.h"
#include "records/ArxLayer.h"

VARNOX_DEFINE_UTILITY_CLASS(ArxEntity)

using varnox::detail::ScopedOpen;
using varnox::detail::withOpen;

namespace {

// The database is asked for anew on each call, so every operation follows whichever drawing is
// current at that moment.
AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

// Opens the entity for write, applies a change, closes it; 1 iff the change
// answered eOk.
template <typename Change>
int change(AcDbObjectId id, Change&& apply) {
  // The 0 passed in is the answer when the entity cannot be opened, so callers cannot tell that
  // case from a change the host refused.
  return withOpen<AcDbEntity>(id, AcDb::kForWrite, 0,
                              [&](AcDbEntity* ent) { return apply(ent) == Acad::eOk ? 1 : 0; });
}

}  // namespace

int ArxEntity::Arx_ChangeEntColor(AcDbObjectId id, int colorIndex) {
  // The cast keeps only the low 16 bits: 256 (by layer) passes unchanged, but -1 reaches the host
  // as 65535 and 65537 as 1.
  return change(
      id, [&](AcDbEntity* e) { return e->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true); });
}

int ArxEntity::Arx_ChangeEntColor(AcDbObjectId id, AcCmColor color) {
  return change(id, [&](AcDbEntity* e) { return e->setColor(color, true); });
}

int ArxEntity::Arx_ChangeEntLineWeight(AcDbObjectId id, int lineWeight) {
  // The number is the host's enumeration value, in hundredths of a millimetre, so 25 means 0.25
  // mm. No range is checked here; the host's status decides the result.
  return change(
      id, [&](AcDbEntity* e) { return e->setLineWeight(static_cast<AcDb::LineWeight>(lineWeight), true); });
}

int ArxEntity::Arx_ChangeEntLinetypeScale(AcDbObjectId id, double scale) {
  return change(id, [&](AcDbEntity* e) { return e->setLinetypeScale(scale, true); });
}

int ArxEntity::Arx_ChangeEntLayer(AcDbObjectId id, AcDbObjectId layerId) {
  // The last argument tells the host not to accept a hidden layer.
  return change(id, [&](AcDbEntity* e) { return e->setLayer(layerId, true, false); });
}

int ArxEntity::Arx_SetEntLayer(AcDbObjectId id, AcDbObjectId layerId) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return 0;
  ent->setLayer(layerId, true, false);
  return 1;
}

int ArxEntity::Arx_ChangeEntLayer(AcDbObjectId id, CString layerName) {
  AcDbObjectId layerId;
  // The identifier decides, not the returned value. The layer is made before the entity is opened,
  // so a bad entity identifier gives 0 but leaves the new layer in the drawing.
  ArxLayer::Arx_CreateLayer(layerName, layerId);
  if (layerId.isNull()) return 0;
  return change(id, [&](AcDbEntity* e) { return e->setLayer(layerId, true, false); });
}

int ArxEntity::Arx_ChangeEntLineType(AcDbObjectId id, CString linetypeName) {
  AcDbObjectId ltId;
  // The lookup may load the linetype, and it finishes before the entity is opened. Its identifier
  // serves only as proof that the linetype exists, since the entity is then set by name.
  if (!Arx_GetLineType(linetypeName, ltId)) return 0;
  return change(id, [&](AcDbEntity* e) { return e->setLinetype(linetypeName, true); });
}

int ArxEntity::Arx_SetEntPara(AcDbObjectId id, int colorIndex, CString linetypeName, int lineWeight) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return 0;
  // The three statuses are dropped, so one refused value does not stop the others: with an unknown
  // linetype name, colour and line weight are still applied and the result is 1.
  ent->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  ent->setLinetype(linetypeName, true);
  ent->setLineWeight(static_cast<AcDb::LineWeight>(lineWeight), true);
  return 1;
}

int ArxEntity::Arx_setVisibility(AcDbObjectId id, bool visible) {
  return change(
      id, [&](AcDbEntity* e) { return e->setVisibility(visible ? AcDb::kVisible : AcDb::kInvisible, true); });
}

int ArxEntity::Arx_GetEntPara(AcDbObjectId id, int& colorIndex, CString& linetypeName, int& lineWeight) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  colorIndex = ent->colorIndex();
  // The host returns a string that the caller must free. It is copied into the CString first, and
  // a null becomes an empty name.
  ACHAR* lt = ent->linetype();
  linetypeName = lt ? lt : L"";
  acutDelString(lt);
  lineWeight = ent->lineWeight();
  return 1;
}

int ArxEntity::Arx_GetEntLineType(AcDbObjectId id, CString& linetypeName) {
  linetypeName.Empty();
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  ACHAR* lt = ent->linetype();
  linetypeName = lt ? lt : L"";
  acutDelString(lt);
  return 1;
}

int ArxEntity::Arx_GetEntLinetypeScale(AcDbObjectId id, double& scale) {
  scale = 1.0;
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  scale = ent->linetypeScale();
  return 1;
}

int ArxEntity::Arx_GetEntLayer(AcDbObjectId id, CString& layerName) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  // The identifier is copied out so that the entity can be closed before the layer record is
  // opened; the two are never open together.
  const AcDbObjectId layerId = ent->layerId();
  ent.close();
  ScopedOpen<AcDbLayerTableRecord> layer(layerId, AcDb::kForRead);
  if (!layer) return 0;
  layer->getName(layerName);
  return 1;
}

int ArxEntity::Arx_JudgeEntityIsVisibility(AcDbObjectId id) {
  return withOpen<AcDbEntity>(id, AcDb::kForRead, 0,
                              [](AcDbEntity* ent) { return ent->visibility() == AcDb::kVisible ? 1 : 0; });
}

int ArxEntity::Arx_GetHandleFromId(AcDbObjectId id, CString& handle) {
  handle.Empty();
  AcDbHandle h;
  // Opening as AcDbObject rather than AcDbEntity lets this answer for table records, dictionaries
  // and other objects that are not entities.
  if (!withOpen<AcDbObject>(id, AcDb::kForRead, false, [&](AcDbObject* obj) {
        obj->getAcDbHandle(h);
        return true;
      }))
    return 0;
  // A handle is 64 bits, at most 16 hexadecimal digits, so the buffer is far larger than needed.
  ACHAR buffer[1024];
  if (h.getIntoAsciiBuffer(buffer, 1024)) handle = buffer;
  return handle.IsEmpty() ? 0 : 1;
}

int ArxEntity::Arx_GetEntityExtent(AcDbObjectId id, AcGePoint3d& minPoint, AcGePoint3d& maxPoint) {
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return 0;
  AcDbExtents extents;
  // An entity that has no extents to give returns 0 here, before either output is touched.
  if (ent->getGeomExtents(extents) != Acad::eOk) return 0;
  maxPoint = extents.maxPoint();
  minPoint = extents.minPoint();
  // Both corners are computed before either output is overwritten, because the outputs are also
  // the inputs. For example, (5, 1, 7) and (2, 4, 9) become (2, 1, 0) and (5, 4, 0).
  AcGePoint3d lo(std::min(minPoint.x, maxPoint.x), std::min(minPoint.y, maxPoint.y), 0.0);
  AcGePoint3d hi(std::max(minPoint.x, maxPoint.x), std::max(minPoint.y, maxPoint.y), 0.0);
  minPoint = lo;
  maxPoint = hi;
  return 1;
}

int ArxEntity::Arx_JudgeExistLineType(CString name) {
  AcDbLinetypeTable* table = nullptr;
  if (workingDb()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbObjectId id;
  // The status is kept so that the table is closed whether or not the name was found. A table left
  // open would get in the way of later writes, such as loading a linetype.
  Acad::ErrorStatus es = table->getAt(name, id);
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

int ArxEntity::Arx_FindLTFromName(CString name, AcDbObjectId& id) {
  id.setNull();
  AcDbLinetypeTable* table = nullptr;
  if (workingDb()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  Acad::ErrorStatus es = table->getAt(name, id);
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

int ArxEntity::Arx_GetLineType(CString name, AcDbObjectId& id) {
  id.setNull();
  // The check has already closed the table when the load starts, which matters because loading
  // adds a record to it. The second file is tried only if the first fails, and its status is not
  // needed: the lookup below decides the result.
  if (!Arx_JudgeExistLineType(name)) {
    if (acdbLoadLineTypeFile(name, L"acad.lin", workingDb()) != Acad::eOk)
      acdbLoadLineTypeFile(name, L"acadiso.lin", workingDb());
  }
  AcDbLinetypeTable* table = nullptr;
  if (workingDb()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  Acad::ErrorStatus es = table->getAt(name, id);
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

void ArxEntity::Arx_GetCLTNameArr(CStringArray& names) {
  names.RemoveAll();
  AcDbLinetypeTable* table = nullptr;
  if (workingDb()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbLinetypeTableIterator* it = nullptr;
  // The flags start the iterator at the first record and skip erased ones. The iterator belongs to
  // this method, which deletes it after the loop.
  table->newIterator(it, true, true);
  table->close();
  if (!it) return;
  for (; !it->done(); it->step(true, true)) {
    AcDbLinetypeTableRecord* rec = nullptr;
    // A record that cannot be opened is left out and the loop still steps on, so the list may be
    // shorter than the table.
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    CString name;
    if (rec->getName(name) == Acad::eOk) names.Add(name);
    rec->close();
  }
  delete it;
}

Acad::ErrorStatus ArxEntity::Arx_addToModelSpace(AcDbEntity* entity, AcDbObjectId& id) {
  id.setNull();
  AcDbBlockTable* blocks = nullptr;
  Acad::ErrorStatus es = workingDb()->getBlockTable(blocks, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbBlockTableRecord* model = nullptr;
  es = blocks->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
  // Reading the block table is enough, since only the model space record changes. The table is
  // closed as soon as that record is open, on success and failure alike.
  blocks->close();
  if (es != Acad::eOk) return es;
  model->appendAcDbEntity(id, entity);
  model->close();
  // The append status is not kept; an identifier that is still null shows that the entity was
  // refused.
  return id.isNull() ? static_cast<Acad::ErrorStatus>(93) : Acad::eOk;
}

Acad::ErrorStatus ArxEntity::Arx_addToModelSpace(AcDbEntity* entity) {
  AcDbObjectId id;
  return Arx_addToModelSpace(entity, id);
}

int ArxEntity::Arx_EraseEntity(AcDbObjectId id) {
  // Erasing only marks the entity as erased. It stays in the database, so the host can still
  // restore it with undo.
  return change(id, [](AcDbEntity* e) { return e->erase(true); });
}

namespace {

int copyWith(AcDbObjectId id, const AcGeMatrix3d& xform, AcDbObjectId& newId) {
  // The source identifier came by value, so a caller may pass the same variable for both; clearing
  // the output does not lose it. The copy goes to the working database, whichever one the source
  // is in.
  newId.setNull();
  ScopedOpen<AcDbEntity> source(id, AcDb::kForRead);
  if (!source) return 0;
  AcDbEntity* copy = nullptr;
  if (source->getTransformedCopy(xform, copy) != Acad::eOk || !copy) return 0;
  int result = ArxEntity::Arx_addToModelSpace(copy, newId) == Acad::eOk ? 1 : 0;
  // A copy the drawing refused is in no database: its close deletes it.
  copy->close();
  return result;
}

}  // namespace

int ArxEntity::Arx_CopyEntity(AcDbObjectId id, AcDbObjectId& newId) {
  // The identity matrix leaves the copy exactly on top of the original.
  return copyWith(id, AcGeMatrix3d::kIdentity, newId);
}

int ArxEntity::Arx_CopyTranslation(AcDbObjectId id, AcGeVector3d offset, AcDbObjectId& newId) {
  AcGeMatrix3d m;
  // The matrix only moves: with offset (5, 0, 0), a point at (1, 2, 0) is copied to (6, 2, 0).
  m.setTranslation(offset);
  return copyWith(id, m, newId);
}

int ArxEntity::Arx_SetPropertiesFrom(AcDbObjectId source, AcDbObjectId target) {
  ScopedOpen<AcDbEntity> src(source, AcDb::kForRead);
  if (!src) return 0;
  // The target is opened only once the source is open, so a bad source identifier leaves the
  // target untouched.
  ScopedOpen<AcDbEntity> dst(target, AcDb::kForWrite);
  if (!dst) return 0;
  // Closed in reverse order of opening: the target first.
  return dst->setPropertiesFrom(src.get(), true) == Acad::eOk ? 1 : 0;
}
