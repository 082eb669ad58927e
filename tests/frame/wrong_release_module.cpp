// A module built against another release of the programming interface: the
// loader must refuse it before its entry point runs.
#define VXHOST_INTERFACE_RELEASE 16
#include "host.h"

VXHOST_DEFINE_API_VERSION()

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode, void*) {
  return AcRx::kRetOK;
}
