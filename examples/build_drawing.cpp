// Builds a small survey drawing through the host and the library module:
// loads the module, adds a layer and a few elevation points, groups them,
// and prints what it made. Usage: build_drawing [module-path]
#include <cstdio>

#include "VarnoxArxBase.h"

namespace {

// Runs a whole session against the host: main loads the module, creates a layer and four elevation
// points, groups them, reads them back for a mean and unloads the module. addLayer and
// appendToModelSpace return object ids and leave their objects closed on success, so main reopens
// each point by id when it needs it. Loading has to come first, because the points' class is
// registered by the module.
AcDbObjectId addLayer(AcDbDatabase* db, const ACHAR* name, int color) {
  AcDbLayerTable* layers = nullptr;
  if (db->getLayerTable(layers, AcDb::kForWrite) != Acad::eOk) return AcDbObjectId();
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(name);
  AcCmColor c;
  c.setColorIndex(static_cast<Adesk::UInt16>(color));
  rec->setColor(c);
  AcDbObjectId id;
  if (layers->add(id, rec) != Acad::eOk) {
    // A record the table did not accept still belongs to this function; an accepted one belongs to
    // the database and is only closed.
    delete rec;
  } else {
    rec->close();
  }
  layers->close();
  return id;
}

// Appends to the database's current space. After a successful open ent is closed here, so callers
// must not use the pointer again.
AcDbObjectId appendToModelSpace(AcDbDatabase* db, AcDbEntity* ent) {
  AcDbBlockTableRecord* ms = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite) != Acad::eOk) return id;
  ms->appendAcDbEntity(id, ent);
  ms->close();
  ent->close();
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  CString module(argc > 1 ? argv[1] : VARNOX_MODULE_PATH);
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  if (!linker->loadModule(module, false)) {
    std::fprintf(stderr, "cannot load %s: %s\n", module.toUtf8().c_str(),
                 CString(linker->lastError()).toUtf8().c_str());
    return 1;
  }
  std::printf("loaded module %s\n", module.toUtf8().c_str());

  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbObjectId layer = addLayer(db, L"高程点", 3);
  db->setClayer(layer);
  std::printf("made layer 高程点 and made it current\n");

  const double points[][3] = {{0, 0, 12.5}, {10, 0, 13.25}, {10, 8, 11.75}, {0, 8, 12.0}};
  AcDbObjectIdArray ids;
  for (const auto& p : points) {
    auto* pt = new AcDbPointEle();
    // The point is placed at z = 0; its height is given separately through setOriginEle.
    pt->setPosition(AcGePoint3d(p[0], p[1], 0));
    pt->setOriginEle(p[2]);
    AcDbObjectId id = appendToModelSpace(db, pt);
    ids.append(id);
    ACHAR handle[32];
    id.handle().getIntoAsciiBuffer(handle, 32);
    std::printf("elevation point %s at (%g, %g), origin elevation %.2f\n", CString(handle).toUtf8().c_str(),
                p[0], p[1], p[2]);
  }

  AcDbDictionary* groups = nullptr;
  if (db->getGroupDictionary(groups, AcDb::kForWrite) == Acad::eOk) {
    auto* group = new AcDbGroup(L"survey points");
    AcDbObjectId gid;
    if (groups->setAt(L"SURVEY", group, gid) == Acad::eOk) {
      // Members are added only once the dictionary has taken the group, which is by then a
      // database object and is closed, not deleted.
      group->append(ids);
      std::printf("group SURVEY holds %u points\n", group->numEntities());
      group->close();
    } else {
      delete group;
    }
    groups->close();
  }

  // Read the points back through the class the module registered.
  double sum = 0;
  for (const AcDbObjectId& id : ids) {
    AcDbPointEle* pt = nullptr;
    if (acdbOpenObject(pt, id, AcDb::kForRead) != Acad::eOk) continue;
    double e = 0;
    pt->getEle(e);
    sum += e;
    pt->close();
  }
  // The origin elevations add up to 49.5, so if getEle returns them unchanged this prints 12.3750.
  std::printf("mean elevation %.4f over %d points\n", sum / ids.length(), ids.length());

  // The points were closed after reading, so none is held open when the module that registered
  // their class goes.
  if (!linker->unloadModule(module, false)) {
    std::fprintf(stderr, "cannot unload the module\n");
    return 1;
  }
  std::printf("unloaded the module\n");
  return 0;
}
