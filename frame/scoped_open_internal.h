// Opening a drawing object for the length of a scope, for the library's own
// units: the object is closed on every path out of the scope, so an early
// return cannot leave it open. Not part of the library's interface.
//
//   ScopedOpen<AcDbPolyline> pl(id, AcDb::kForRead);
//   if (!pl) return 0;              // did not open (pl.status() says why)
//   return pl->numVerts() > 2;      // closed here
//
//   return withOpen<AcDbEntity>(id, AcDb::kForWrite, 0, [&](AcDbEntity* e) { ... return 1; });
#pragma once

#include <utility>

#include "host.h"

namespace varnox {
namespace detail {

// The object id opened as T (with the class test of acdbOpenObject: an
// object that is not a T does not open, status eNotThatKindOfClass) for
// mode; the destructor closes it when it opened. An object that did not
// open holds nullptr and the status of the failed open. Not copyable; one
// scope owns one open.
template <typename T>
class ScopedOpen {
 public:
  ScopedOpen(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
      : status_(acdbOpenObject(obj_, id, mode, openErased)) {}
  ~ScopedOpen() { close(); }
  ScopedOpen(const ScopedOpen&) = delete;
  ScopedOpen& operator=(const ScopedOpen&) = delete;

  // Whether the object is open.
  explicit operator bool() const { return obj_ != nullptr; }
  // eOk when the object opened, else the status of the failed open.
  Acad::ErrorStatus status() const { return status_; }
  // The open object, nullptr when it did not open or is closed.
  T* get() const { return obj_; }
  // The open object; only while it is open.
  T* operator->() const { return obj_; }

  // Closes the object before the scope ends (for a step that must not find
  // it open, such as opening it again); nothing when it is not open.
  void close() {
    if (obj_ != nullptr) std::exchange(obj_, nullptr)->close();
  }

 private:
  T* obj_ = nullptr;
  Acad::ErrorStatus status_;
};

// Opens id as T for mode, returns fn(T*) and closes the object again. When
// the object does not open, fn is not called and `otherwise` is returned.
// fn must not close the object.
template <typename T, typename R, typename Fn>
R withOpen(AcDbObjectId id, AcDb::OpenMode mode, R otherwise, Fn&& fn) {
  ScopedOpen<T> obj(id, mode);
  if (!obj) return otherwise;
  return std::forward<Fn>(fn)(obj.get());
}

}  // namespace detail
}  // namespace varnox
