// An example plug-in: the command VXCLIP keeps what lies inside a closed
// polyline. It asks for the boundary with the library's selection, cuts
// every entity inside or across it with the library's clipping, and erases
// the originals, so that model space holds the boundary and the pieces.
//
//   varnox run --module libvx_clip_plugin.so --commands "VXCLIP 10,40 "
//       site_plan.dxf --save clipped.dxf
#include <algorithm>

#include "VarnoxArxBase.h"
#include "host.h"
#include "spatial/ArxPartSave.h"
#include "spatial/ArxSelectEntity.h"

VXHOST_DEFINE_API_VERSION()

namespace {

bool isClosedPolyline(AcDbObjectId id) {
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
  bool closed = pl->isClosed() && pl->numVerts() >= 3;
  pl->close();
  return closed;
}

// Erases every entity of model space that is neither the boundary nor one
// of the pieces; answers how many it erased.
int eraseOthers(AcDbObjectId boundary, const AcDbObjectIdArray& keep) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbBlockTableRecord* ms = nullptr;
  Acad::ErrorStatus es = bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (es != Acad::eOk) return 0;
  AcDbObjectIdArray all;
  AcDbBlockTableRecordIterator* it = nullptr;
  if (ms->newIterator(it) == Acad::eOk) {
    for (; !it->done(); it->step()) {
      AcDbObjectId id;
      if (it->getEntityId(id) == Acad::eOk) all.append(id);
    }
    delete it;
  }
  ms->close();
  int erased = 0;
  for (int i = 0; i < all.length(); ++i) {
    if (all[i] == boundary || keep.contains(all[i])) continue;
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, all[i], AcDb::kForWrite) != Acad::eOk) continue;
    if (e->erase() == Acad::eOk) ++erased;
    e->close();
  }
  return erased;
}

void clipCommand() {
  AcDbObjectIdArray picked;
  if (!ArxSelectEntity::Arx_SelectEntity(CString(L"\nSelect the boundary (a closed polyline): "), picked)) {
    acutPrintf(L"\nNothing selected.\n");
    return;
  }
  AcDbObjectId boundary;
  for (int i = 0; i < picked.length() && boundary.isNull(); ++i)
    if (isClosedPolyline(picked[i])) boundary = picked[i];
  if (boundary.isNull()) {
    acutPrintf(L"\nThe selection holds no closed polyline.\n");
    return;
  }
  AcDbObjectIdArray pieces;
  ArxPartSave::Arx_InterceptPark(boundary, pieces);
  int erased = eraseOthers(boundary, pieces);
  acutPrintf(L"\n%d pieces kept inside the boundary, %d entities erased.\n", pieces.length(), erased);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg,
                                                                                  void* appId) {
  switch (msg) {
    case AcRx::kInitAppMsg:
      acrxDynamicLinker->unlockApplication(appId);
      acrxDynamicLinker->registerAppMDIAware(appId);
      if (acedRegCmds->addCommand(L"VX_EXAMPLE_CLIP", L"VXCLIP", L"VXCLIP", ACRX_CMD_MODAL, &clipCommand) !=
          Acad::eOk)
        return AcRx::kRetError;
      break;
    case AcRx::kUnloadAppMsg:
      acedRegCmds->removeGroup(L"VX_EXAMPLE_CLIP");
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}
