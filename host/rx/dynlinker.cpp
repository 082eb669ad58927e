// The dynamic linker: modules loaded with dlopen and driven through their
// entry point.
#include "rx/dynlinker.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ac_array.h"
#include "base/cstring.h"
#include "base/path_internal.h"
#include "rx/rx_internal.h"

namespace {

using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
using ApiVersion = Adesk::UInt32 (*)(Adesk::UInt32);

// One loaded module. Its address doubles as the appId that the entry point receives and that the
// lock and MDI calls take back, so the object must not move while loaded. The list holds it by
// unique_ptr, and growth moves only the pointers.
struct Module {
  std::wstring path;
  void* handle = nullptr;
  EntryPoint entry = nullptr;
  // A module starts locked, so unloadModule refuses it until its appId has been passed to
  // unlockApplication.
  bool locked = true;
  bool mdiAware = false;
};

struct LinkerState {
  std::vector<std::unique_ptr<Module>> modules;
  std::wstring lastError;
  std::vector<vxhost::ModuleUnloadHook> unloadHooks;
};

// Made on first use and not deleted, so the state can be used during static initialisation and is
// still valid while static destructors run.
LinkerState& state() {
  static auto* s = new LinkerState();
  return *s;
}

// Compares converted system paths, so two spellings match only when systemPath gives the same
// string for both.
Module* findByPath(const ACHAR* path) {
  if (!path) return nullptr;
  const std::string wanted = vxhost::systemPath(path);
  for (auto& m : state().modules)
    if (vxhost::systemPath(m->path.c_str()) == wanted) return m.get();
  return nullptr;
}

// The id is compared as an address and not dereferenced, so null or an unknown value yields null.
Module* findById(void* appId) {
  for (auto& m : state().modules)
    if (m.get() == appId) return m.get();
  return nullptr;
}

// Tells the hooks that the module's image goes away, then unmaps it.
void unmap(void* handle, EntryPoint entry) {
  // dladdr turns the entry point's address into the image's base address. This has to precede
  // dlclose, because the hooks must run while the image is still mapped.
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(entry), &info) != 0 && info.dli_fbase)
    for (vxhost::ModuleUnloadHook hook : state().unloadHooks) hook(info.dli_fbase);
  dlclose(handle);
}

// Returns false so that callers can write "return fail(...)". The text is kept even when printit
// is off, and a later success does not clear it.
bool fail(bool printit, const std::wstring& msg) {
  state().lastError = msg;
  if (printit) std::fprintf(stderr, "%s\n", CString(msg).toUtf8().c_str());
  return false;
}

}  // namespace

VXHOST_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject, nullptr, nullptr)

namespace vxhost {
void addModuleUnloadHook(ModuleUnloadHook hook) { state().unloadHooks.push_back(hook); }

AcRxDynamicLinker* dynamicLinker() {
  static AcRxDynamicLinker* linker = new AcRxDynamicLinker();
  return linker;
}
}  // namespace vxhost

bool AcRxDynamicLinker::loadModule(const ACHAR* fileName, bool printit, bool) {
  if (!fileName || !*fileName) return fail(printit, L"no module name given");
  if (findByPath(fileName)) return true;
  const std::string path = vxhost::systemPath(fileName);
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of the
  // first call. RTLD_LOCAL keeps the module's exports out of the symbol lookup of libraries loaded
  // later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its text when read, so the result is fetched once and kept.
    const char* err = dlerror();
    return fail(printit, L"cannot load module " + std::wstring(fileName) + L": " +
                             CString(err ? err : "unknown error").str());
  }
  auto version = reinterpret_cast<ApiVersion>(dlsym(handle, "acrxGetApiVersion"));
  auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "acrxEntryPoint"));
  if (!version || !entry) {
    dlclose(handle);
    return fail(printit, std::wstring(fileName) + L" is not a module: it lacks " +
                             (version ? L"acrxEntryPoint" : L"acrxGetApiVersion"));
  }
  static std::mt19937 rng(std::random_device{}());
  const Adesk::UInt32 challenge = rng();
  // With challenge 1 and release 17 the expected answer is 0x00115A16: 17 in the high half, 1 ^
  // 0x5A17 in the low half.
  if (version(challenge) != vxhost::apiVersionAnswer(challenge)) {
    dlclose(handle);
    return fail(printit,
                std::wstring(fileName) + L" was built for another release of the programming interface");
  }
  auto module = std::make_unique<Module>();
  module->path = fileName;
  module->handle = handle;
  module->entry = entry;
  Module* m = module.get();
  // Listed before kInitAppMsg is sent, so that the module can already unlock itself or register as
  // MDI aware while it initialises; findById would reject its appId otherwise.
  state().modules.push_back(std::move(module));
  if (entry(AcRx::kInitAppMsg, m) != AcRx::kRetOK) {
    state().modules.pop_back();
    unmap(handle, entry);
    return fail(printit, std::wstring(fileName) + L" refused to initialise");
  }
  return true;
}

bool AcRxDynamicLinker::unloadModule(const ACHAR* fileName, bool printit, bool) {
  Module* m = findByPath(fileName);
  if (!m) return fail(printit, L"module not loaded: " + std::wstring(fileName ? fileName : L""));
  if (m->locked) return fail(printit, L"module is locked: " + m->path);
  // The module is still listed and mapped while it handles the message, and an answer other than
  // kRetOK leaves it loaded.
  if (m->entry(AcRx::kUnloadAppMsg, m) != AcRx::kRetOK)
    return fail(printit, L"module refused to unload: " + m->path);
  // Copied out because erasing the list entry destroys *m, while unmap still needs both values.
  void* handle = m->handle;
  EntryPoint entry = m->entry;
  auto& mods = state().modules;
  for (auto it = mods.begin(); it != mods.end(); ++it) {
    if (it->get() == m) {
      mods.erase(it);
      break;
    }
  }
  unmap(handle, entry);
  return true;
}

// Const although it changes the lock, since the flag lives in the shared state and not in the
// linker object.
bool AcRxDynamicLinker::unlockApplication(void* appId) const {
  Module* m = findById(appId);
  if (!m) return false;
  m->locked = false;
  return true;
}

bool AcRxDynamicLinker::lockApplication(void* appId) const {
  Module* m = findById(appId);
  if (!m) return false;
  m->locked = true;
  return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* fileName) const {
  Module* m = findByPath(fileName);
  return m && m->locked;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const {
  Module* m = findById(appId);
  if (!m) return false;
  m->mdiAware = true;
  return true;
}

bool AcRxDynamicLinker::registerAppNotMDIAware(void* appId) const {
  Module* m = findById(appId);
  if (!m) return false;
  m->mdiAware = false;
  return true;
}

bool AcRxDynamicLinker::isAppMDIAware(const ACHAR* fileName) const {
  Module* m = findByPath(fileName);
  return m && m->mdiAware;
}

bool AcRxDynamicLinker::isModuleLoaded(const ACHAR* fileName) const {
  return findByPath(fileName) != nullptr;
}

// Points into the shared string, so the text must be copied if it is to outlast the next failure.
const ACHAR* AcRxDynamicLinker::lastError() const { return state().lastError.c_str(); }

AcArray<ACHAR*>* acrxLoadedApps() {
  auto* out = new AcArray<ACHAR*>();
  for (auto& m : state().modules) out->append(acutNewString(m->path.c_str()));
  return out;
}

bool acrxLoadModule(const ACHAR* fileName, bool printit, bool asCmd) {
  return vxhost::dynamicLinker()->loadModule(fileName, printit, asCmd);
}

// Prints nothing on failure; the reason is available from lastError.
bool acrxUnloadModule(const ACHAR* fileName, bool asCmd) {
  return vxhost::dynamicLinker()->unloadModule(fileName, false, asCmd);
}
