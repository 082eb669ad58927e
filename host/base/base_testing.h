// What the host's base offers beyond the platform's names, for tests and
// tools (testing/host_testing.h gathers it): the kind of value a result
// buffer holds, the comparison of chains, and the registry store's
// folder, damage report and save steps.
#pragma once

#include <string>

#include "base/ads.h"
#include "base/export.h"

namespace vxhost {

// What a result buffer of a given type code holds.
enum class RbKind { kNone, kReal, kPoint, kShort, kLong, kInt64, kString, kName, kBinary, kHandle };
// The value kind of a type code: the RT codes above, or a drawing group code
// (0-9 text, 10-39 points, 40-59 reals, 60-79 shorts, 90-99 longs, 100-102
// and 105 text, 110-149 points/reals, 160-169 64-bit, 170-179 shorts,
// 210-239 points/reals, 270-299 shorts, 300-319 text, 310-319 binary, 320-369
// object names, 370-389 shorts, 390-399 names, 400-409 shorts, 410-419 text,
// 420-429 longs, 430-439 text, 440-459 longs, 460-469 reals, 470-479 text,
// 480-481 names, 999 text, 1000-1009 text, 1004 binary, 1005 handle text,
// 1010-1059 points/reals, 1060-1070 shorts, 1071 long, -1/-2 names, -3 none,
// -4 text). Unknown codes hold nothing.
VXHOST_API RbKind rbKindOf(int typeCode);
// Whether two chains hold the same values in the same order.
VXHOST_API bool rbChainsEqual(const resbuf* a, const resbuf* b);

// The registry store's folder as the registry calls find it now.
VXHOST_API std::string registryFolder();
// What the last read of the registry store found damaged in it (records
// passed over, a file that cannot be read), empty when it read whole.
VXHOST_API std::wstring registryStoreError();
// Called by a save of the registry store at its steps: "half-written" (the
// temporary file holds half the new store) and "flushed" (it is whole and
// on the disk, not yet renamed). Null removes the hook.
using RegistrySaveHook = void (*)(const char* step);
VXHOST_API void setRegistrySaveHook(RegistrySaveHook hook);
// Keys opened by the registry calls and not yet closed.
VXHOST_API int openRegistryKeyCount();

}  // namespace vxhost
