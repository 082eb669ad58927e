// Host internals of the run-time system.
#pragma once

#include "rx/rxdict.h"

class AcRxDynamicLinker;

namespace vxhost {
AcRxDictionary* classDictionary();
AcRxDynamicLinker* dynamicLinker();
// The host's own classes are in the class dictionary from the start, so
// that a module's class finds its parent by name whatever ran first. The
// run-time system registers its own; each layer above it hands in, through
// a static object of this kind, a function that registers the layer's
// classes (by calling their desc()).
class HostClasses {
 public:
  explicit HostClasses(void (*registerLayer)());
};
// Registers every class of the host (once): the run-time system's, then
// those of each layer's function; a function handed in later runs at once.
void ensureHostClasses();
// Called when a module is about to be unmapped (after its entry point took
// the unload message, or refused to initialise) with the base address of
// its image, so that the layers above drop what points into it.
using ModuleUnloadHook = void (*)(const void* moduleBase);
void addModuleUnloadHook(ModuleUnloadHook hook);
}  // namespace vxhost
