// Visibility of the host's public symbols. The host is built with hidden
// symbols by default; everything a plug-in may call is marked VXHOST_API.
#pragma once

#if defined(_WIN32)
#if defined(VXHOST_BUILDING)
#define VXHOST_API __declspec(dllexport)
#else
#define VXHOST_API __declspec(dllimport)
#endif
#else
#define VXHOST_API __attribute__((visibility("default")))
#endif
