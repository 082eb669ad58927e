// A module that registers commands when it loads and leaves them behind
// when it unloads: the host must drop them with the module.
#include "host.h"

VXHOST_DEFINE_API_VERSION()

namespace {
void hello() { acutPrintf(L"\nHello from the module.\n"); }
}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg,
                                                                                  void* appId) {
  if (msg == AcRx::kInitAppMsg) {
    acrxDynamicLinker->unlockApplication(appId);
    if (acedRegCmds->addCommand(L"VXMODULE", L"MODHELLO", L"MODHALLO", ACRX_CMD_MODAL, &hello) != Acad::eOk)
      return AcRx::kRetError;
  }
  return AcRx::kRetOK;
}
