// Layer lookup and creation.
#include "records/ArxLayer.h"

// Finds, creates and recolours layers of the working database, makes one current and translates
// identifiers to names. Both Arx_CreateLayer forms try Arx_FindLayerFromName() first and add a
// record when that fails. Tables and records are opened for one step and closed before returning,
// so callers receive identifiers or names and never an open object.
VARNOX_DEFINE_UTILITY_CLASS(ArxLayer)

namespace {
AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }
}  // namespace

AcDbObjectId ArxLayer::Arx_setLayer(CString name) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId layerId;
  if (table->getAt(name, layerId) != Acad::eOk) {
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    // layerId stays null if the table refuses the record, and setClayer() below then has no layer
    // to switch to.
    table->add(layerId, rec);
    // Closing a record the table refused deletes it.
    rec->close();
  }
  table->close();
  // Read before the switch, so that the caller can restore it later.
  AcDbObjectId previous = workingDb()->clayer();
  workingDb()->setClayer(layerId);
  return previous;
}

int ArxLayer::Arx_CreateLayer(CString name, AcDbObjectId& layerId) {
  layerId.setNull();
  if (Arx_FindLayerFromName(name, layerId)) return 1;
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return 0;
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(name);
  Acad::ErrorStatus es = table->add(layerId, rec);
  rec->close();
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

int ArxLayer::Arx_CreateLayer(CString name, int colorIndex, AcDbObjectId& layerId) {
  layerId.setNull();
  // A layer cannot take its colour from itself, so by-layer is replaced by a real colour index.
  if (colorIndex == 256) colorIndex = 7;
  AcCmColor color;
  color.setColorIndex(static_cast<Adesk::UInt16>(colorIndex));
  if (Arx_FindLayerFromName(name, layerId)) {
    AcDbLayerTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, layerId, AcDb::kForWrite) == Acad::eOk) {
      rec->setColor(color);
      rec->close();
    }
    return 1;
  }
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return 0;
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(name);
  rec->setColor(color);
  Acad::ErrorStatus es = table->add(layerId, rec);
  rec->close();
  table->close();
  return es == Acad::eOk ? 1 : 0;
}

int ArxLayer::Arx_FindLayerFromName(CString name, AcDbObjectId& layerId) {
  layerId.setNull();
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  Acad::ErrorStatus es = table->getAt(name, layerId);
  table->close();
  if (es != Acad::eOk) layerId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

int ArxLayer::Arx_JudgeExistLayer(CString name) {
  AcDbLayerTable* table = nullptr;
  if (workingDb()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbObjectId id;
  // The status can be ignored because id starts null and a failed lookup leaves it so.
  table->getAt(name, id);
  table->close();
  return id.isNull() ? 0 : 1;
}

int ArxLayer::Arx_TranLayerIdToName(AcDbObjectId layerId, CString& name) {
  // Set first, so that the failure return below already has its fallback name.
  name = L"0";
  AcDbLayerTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, layerId, AcDb::kForRead) != Acad::eOk) return 0;
  rec->getName(name);
  rec->close();
  return 1;
}
