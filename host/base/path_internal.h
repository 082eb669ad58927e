// Paths as plug-ins write them, for the system's calls.
#pragma once

#include <string>

#include "base/cstring.h"

namespace vxhost {

// The path in the system's form: a backslash is the folder separator the
// plug-in meant (plug-ins are written for a platform where it is), so it
// becomes "/"; the text is then UTF-8. A name holding a backslash of its
// own cannot be reached through the host.
inline std::string systemPath(const ACHAR* path) {
  CString p(path ? path : L"");
  p.Replace(L'\\', L'/');
  return p.toUtf8();
}

}  // namespace vxhost
