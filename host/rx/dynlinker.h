// Modules: loading and unloading application modules by path, the module
// entry point protocol and the interface-release handshake.
//
// A module is a shared library that exports, with C linkage,
//   AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
//   Adesk::UInt32 acrxGetApiVersion(Adesk::UInt32 challenge);
// The loader first calls acrxGetApiVersion with a challenge and refuses the
// module unless the answer is vxhost::apiVersionAnswer(challenge) of the
// host's own release; a module answers with VXHOST_DEFINE_API_VERSION()
// (below), compiled in from the headers it was built with. Then the entry
// point receives kInitAppMsg; a module that answers kRetError is unloaded
// again. Unloading sends kUnloadAppMsg and is refused while the module is
// locked (modules are locked until they call unlockApplication).
#pragma once

#include "rx/rxobject.h"

namespace AcRx {
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
  kSuspendMsg = 16,
};
enum AppRetCode {
  kRetOK = 0,
  kRetError = 3,
};
}  // namespace AcRx

// The interface release the host headers describe. A module built against
// other headers answers the handshake differently and is refused.
#ifndef VXHOST_INTERFACE_RELEASE
#define VXHOST_INTERFACE_RELEASE 17
#endif

namespace vxhost {
// The handshake answer of a module of the given release.
inline Adesk::UInt32 apiVersionAnswer(Adesk::UInt32 challenge,
                                      Adesk::UInt32 release = VXHOST_INTERFACE_RELEASE) {
  return ((release & 0xFFFFu) << 16) | ((challenge ^ 0x5A17u) & 0xFFFFu);
}
}  // namespace vxhost

// Placed once in a module's source: defines its acrxGetApiVersion.
#define VXHOST_DEFINE_API_VERSION()                                                  \
  extern "C" __attribute__((visibility("default"))) Adesk::UInt32 acrxGetApiVersion( \
      Adesk::UInt32 challenge) {                                                     \
    return vxhost::apiVersionAnswer(challenge, VXHOST_INTERFACE_RELEASE);            \
  }

class VXHOST_API AcRxDynamicLinker : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);

  // Loads a module by file path (UTF-8 conversion of the wide path). True
  // when the module is loaded afterwards (also when it already was).
  bool loadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
  // Unloads a module by the path it was loaded with. False when it is not
  // loaded, is locked, or its entry point refuses the unload message.
  bool unloadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
  bool unlockApplication(void* appId) const;
  bool lockApplication(void* appId) const;
  bool isApplicationLocked(const ACHAR* fileName) const;
  bool registerAppMDIAware(void* appId) const;
  bool registerAppNotMDIAware(void* appId) const;
  bool isAppMDIAware(const ACHAR* fileName) const;
  // The message text of the last failed load or unload.
  const ACHAR* lastError() const;
  bool isModuleLoaded(const ACHAR* fileName) const;
};

// The paths of the loaded modules, in load order; the caller deletes the
// strings (acutDelString) and the array.
template <typename T>
class AcArray;
VXHOST_API AcArray<ACHAR*>* acrxLoadedApps();
// Loads or unloads a module through the dynamic linker.
VXHOST_API bool acrxLoadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
VXHOST_API bool acrxUnloadModule(const ACHAR* fileName, bool asCmd = false);
#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))
