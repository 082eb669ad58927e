// Host internals of the run-time system.
#pragma once

#include "rx/rxdict.h"

class AcRxDynamicLinker;

namespace vxhost {
AcRxDictionary* classDictionary();
AcRxDynamicLinker* dynamicLinker();
// Registers every class of the host itself (once).
void ensureHostClasses();
}  // namespace vxhost
