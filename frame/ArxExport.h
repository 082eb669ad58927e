// Visibility of the library's exported classes and functions.
#pragma once

#if defined(_WIN32)
#if defined(VARNOX_ARX_BUILDING)
#define VARNOX_ARX_API __declspec(dllexport)
#else
#define VARNOX_ARX_API __declspec(dllimport)
#endif
#else
#define VARNOX_ARX_API __attribute__((visibility("default")))
#endif
