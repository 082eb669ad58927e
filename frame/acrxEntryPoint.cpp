// Module start and stop.
#include "frame/acrxEntryPoint.h"

#include "records/AcDbPointEle.h"

VXHOST_DEFINE_API_VERSION()

namespace {

void initApp(void* appId) {
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  if (linker) {
    linker->unlockApplication(appId);
    linker->registerAppMDIAware(appId);
  }
  AcDbPointEle::rxInit();
  acrxBuildClassHierarchy();
}

void unloadApp() {
  deleteAcRxClass(AcDbPointEle::desc());
  // The class object is gone from the class tree: forget it, so that a
  // later load registers it afresh instead of finding a stale pointer.
  AcDbPointEle::gpDesc = nullptr;
}

}  // namespace

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
  switch (msg) {
    case AcRx::kInitAppMsg:
      initApp(appId);
      return AcRx::kRetOK;
    case AcRx::kUnloadAppMsg:
      unloadApp();
      return AcRx::kRetOK;
    default:
      return static_cast<AcRx::AppRetCode>(0);
  }
}
