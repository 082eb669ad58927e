// An example plug-in: the command VXPLINE draws a polyline point by point
// with the library's interactive drawing (arcs, lengths, reference points
// and lines, ortho, undo and close are its keywords), and reports it.
//
//   varnox run --module libvx_draw_plugin.so
//       --commands "VXPLINE 0,0 40,0 40,30 C" --save outline.dxf
#include "VarnoxArxBase.h"
#include "host.h"
#include "interactive/ArxDraw.h"

VXHOST_DEFINE_API_VERSION()

namespace {

void drawCommand() {
  AcDbObjectId id;
  if (!ArxDraw::Arx_Draw(id)) {
    acutPrintf(L"\nNo polyline drawn.\n");
    return;
  }
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return;
  double length = 0.0;
  double end = 0.0;
  if (pl->getEndParam(end) == Acad::eOk) pl->getDistAtParam(end, length);
  acutPrintf(L"\nPolyline of %u vertices%s, %.4f long.\n", pl->numVerts(), pl->isClosed() ? L", closed" : L"",
             length);
  pl->close();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg,
                                                                                  void* appId) {
  switch (msg) {
    case AcRx::kInitAppMsg:
      acrxDynamicLinker->unlockApplication(appId);
      acrxDynamicLinker->registerAppMDIAware(appId);
      if (acedRegCmds->addCommand(L"VX_EXAMPLE_DRAW", L"VXPLINE", L"VXPLINE", ACRX_CMD_MODAL, &drawCommand) !=
          Acad::eOk)
        return AcRx::kRetError;
      break;
    case AcRx::kUnloadAppMsg:
      acedRegCmds->removeGroup(L"VX_EXAMPLE_DRAW");
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}
