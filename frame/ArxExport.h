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

// The shape every utility class of the library shares: a trivial
// constructor, copy constructor and assignment, and a virtual destructor,
// all exported and none doing anything; the class's work is in its static
// operations.
#define VARNOX_UTILITY_CLASS(CLASS)     \
 public:                                \
  CLASS();                              \
  CLASS(const CLASS& other);            \
  CLASS& operator=(const CLASS& other); \
  virtual ~CLASS();

#define VARNOX_DEFINE_UTILITY_CLASS(CLASS)                \
  CLASS::CLASS() = default;                               \
  CLASS::CLASS(const CLASS&) {}                           \
  CLASS& CLASS::operator=(const CLASS&) { return *this; } \
  CLASS::~CLASS() = default;
