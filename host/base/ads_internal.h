// Host internals of result buffers.
#pragma once

#include "base/ads.h"
#include "base/base_testing.h"

namespace vxhost {

// A deep copy of a chain (strings and binary chunks duplicated).
resbuf* rbCopyChain(const resbuf* rb);

}  // namespace vxhost
