// AcArray<T>: the platform's growable array, with its index-based interface.
//
// Indices are int. Out-of-range access is a programmer error and asserts;
// the read-only finders (find, contains) accept any start index.
//
// Copies share their elements until one of them is changed: a copy costs
// a reference count, and the first change of a shared array copies its
// elements to a buffer of its own (so copies behave as values throughout;
// arrays passed by value cost nothing more than a pointer until changed).
// The counts are atomic: arrays sharing elements may live on different
// threads, as separate copies may.
//
// References and pointers stay valid as the array's own contract says
// (until the array is destroyed, reallocates, or loses the element):
// - Every non-const accessor that hands out a reference, a pointer or an
//   iterator (operator[], at, first, last, asArrayPtr, begin, end) first
//   makes the elements the array's own, and marks them as handed out; a
//   copy of such an array copies the elements at once. A write through the
//   reference can so never reach another array, and no later write to the
//   array moves its elements away from the reference.
// - A const accessor (on a const array or through a const reference) hands
//   out a reference into the elements as they are, possibly shared. It
//   stays valid while the array is not changed; after a change of an array
//   that was copied since, it may refer to the copy's elements. Take the
//   reference through the non-const interface to keep it across changes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class AcArray {
  // The elements, in one block with this header, shared by the arrays that
  // hold them. handedOut: a non-const reference into them has been given
  // out, so they are not shared again until they move.
  struct Rep {
    std::atomic<int> refs;
    bool handedOut;
    int size, cap;
  };
  static constexpr size_t kHead = (sizeof(Rep) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned elements are not supported");
  static constexpr bool kPlain = std::is_trivially_copyable<T>::value;

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  AcArray() = default;
  explicit AcArray(int physicalLength, int growLength = 8) : grow_(growLength > 0 ? growLength : 1) {
    if (physicalLength > 0) rep_ = make(physicalLength);
  }
  AcArray(std::initializer_list<T> init) {
    if (init.size() == 0) return;
    rep_ = make(static_cast<int>(init.size()));
    std::uninitialized_copy(init.begin(), init.end(), data(rep_));
    rep_->size = static_cast<int>(init.size());
  }
  AcArray(const AcArray& other) : rep_(other.share()), grow_(other.grow_) {}
  AcArray(AcArray&& other) noexcept : rep_(other.rep_), grow_(other.grow_) { other.rep_ = nullptr; }
  AcArray& operator=(const AcArray& other) {
    if (this != &other) {
      Rep* r = other.share();
      release();
      rep_ = r;
      grow_ = other.grow_;
    }
    return *this;
  }
  AcArray& operator=(AcArray&& other) noexcept {
    if (this != &other) {
      release();
      rep_ = other.rep_;
      grow_ = other.grow_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  ~AcArray() { release(); }

  // Element access.
  T& operator[](int i) {
    assert(valid(i));
    return handOut()[i];
  }
  const T& operator[](int i) const {
    assert(valid(i));
    return data(rep_)[i];
  }
  T& at(int i) { return (*this)[i]; }
  const T& at(int i) const { return (*this)[i]; }
  AcArray& setAt(int i, const T& value) {
    assert(valid(i));
    own()[i] = value;
    return *this;
  }
  T& first() {
    assert(!isEmpty());
    return handOut()[0];
  }
  const T& first() const {
    assert(!isEmpty());
    return data(rep_)[0];
  }
  T& last() {
    assert(!isEmpty());
    return handOut()[length() - 1];
  }
  const T& last() const {
    assert(!isEmpty());
    return data(rep_)[length() - 1];
  }
  T* asArrayPtr() { return rep_ ? handOut() : nullptr; }
  const T* asArrayPtr() const { return rep_ ? data(rep_) : nullptr; }

  // Growing and shrinking. append returns the index of the new element.
  int append(const T& value) {
    if (rep_ && rep_->size < rep_->cap && unique()) {
      // value may be an element: no element moves here.
      ::new (static_cast<void*>(data(rep_) + rep_->size)) T(value);
    } else {
      T copy(value);
      T* d = room(1);
      ::new (static_cast<void*>(d + rep_->size)) T(std::move(copy));
    }
    return rep_->size++;
  }
  AcArray& append(const AcArray& other) {
    if (other.isEmpty()) return *this;
    if (isEmpty()) {
      // Shared, keeping this array's grow length.
      Rep* r = other.share();
      release();
      rep_ = r;
      return *this;
    }
    const AcArray keep(other);  // other may be this array
    const int n = keep.length();
    T* d = room(n);
    std::uninitialized_copy(data(keep.rep_), data(keep.rep_) + n, d + rep_->size);
    rep_->size += n;
    return *this;
  }
  AcArray& insertAt(int i, const T& value) {
    assert(i >= 0 && i <= length());
    if (i == length()) {
      append(value);
      return *this;
    }
    T copy(value);
    T* d = room(1);
    const int n = rep_->size;
    ::new (static_cast<void*>(d + n)) T(std::move(d[n - 1]));
    std::move_backward(d + i, d + n - 1, d + n);
    rep_->size = n + 1;
    d[i] = std::move(copy);
    return *this;
  }
  AcArray& removeAt(int i) {
    assert(valid(i));
    return removeRange(i, i + 1);
  }
  bool remove(const T& value, int start = 0) {
    int at = 0;
    if (!find(value, at, start)) return false;
    removeAt(at);
    return true;
  }
  AcArray& removeFirst() { return removeAt(0); }
  AcArray& removeLast() {
    assert(!isEmpty());
    return removeRange(length() - 1, length());
  }
  AcArray& removeSubArray(int from, int to) {
    assert(valid(from) && valid(to) && from <= to);
    return removeRange(from, to + 1);
  }
  AcArray& removeAll() {
    if (rep_ && unique()) {
      std::destroy(data(rep_), data(rep_) + rep_->size);
      rep_->size = 0;
      rep_->handedOut = false;  // no element is left to refer to
    } else {
      release();
    }
    return *this;
  }
  AcArray& setAll(const T& value) {
    if (isEmpty()) return *this;
    T copy(value);
    T* d = own();
    std::fill(d, d + length(), copy);
    return *this;
  }
  AcArray& reverse() {
    if (length() > 1) {
      T* d = own();
      std::reverse(d, d + length());
    }
    return *this;
  }
  AcArray& swap(int i, int j) {
    assert(valid(i) && valid(j));
    T* d = own();
    std::swap(d[i], d[j]);
    return *this;
  }

  // Search. find reports the first index >= start that holds value.
  bool find(const T& value, int& foundAt, int start = 0) const {
    for (int i = std::max(start, 0); i < length(); ++i) {
      if (data(rep_)[i] == value) {
        foundAt = i;
        return true;
      }
    }
    return false;
  }
  int find(const T& value) const {
    int at = -1;
    return find(value, at) ? at : -1;
  }
  bool contains(const T& value, int start = 0) const {
    int at;
    return find(value, at, start);
  }

  // Sizes.
  int length() const { return rep_ ? rep_->size : 0; }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return length() == 0; }
  // New elements are value-initialised.
  AcArray& setLogicalLength(int n) {
    n = std::max(n, 0);
    const int size = length();
    if (n == size) return *this;
    if (n == 0) return removeAll();
    if (n < size) return removeRange(n, size);
    T* d = room(n - size);
    std::uninitialized_value_construct(d + size, d + n);
    rep_->size = n;
    return *this;
  }
  int physicalLength() const { return rep_ ? rep_->cap : 0; }
  // Below the length, the array is cut to n elements.
  AcArray& setPhysicalLength(int n) {
    n = std::max(n, 0);
    if (n < length()) removeRange(n, length());
    if (n > physicalLength()) {
      own();
      if (!rep_)
        rep_ = make(n);
      else
        moveTo(n);
    }
    return *this;
  }
  int growLength() const { return grow_; }
  AcArray& setGrowLength(int n) {
    grow_ = n > 0 ? n : 1;
    return *this;
  }

  bool operator==(const AcArray& other) const {
    if (rep_ == other.rep_) return true;
    if (length() != other.length()) return false;
    return isEmpty() || std::equal(data(rep_), data(rep_) + length(), data(other.rep_));
  }
  bool operator!=(const AcArray& other) const { return !(*this == other); }

  // Standard iteration, for the host's own code and for callers that want it.
  iterator begin() { return rep_ ? handOut() : nullptr; }
  iterator end() { return rep_ ? handOut() + length() : nullptr; }
  const_iterator begin() const { return asArrayPtr(); }
  const_iterator end() const { return rep_ ? data(rep_) + length() : nullptr; }

 private:
  static T* data(Rep* r) { return reinterpret_cast<T*>(reinterpret_cast<char*>(r) + kHead); }
  static const T* data(const Rep* r) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(r) + kHead);
  }
  static Rep* make(int cap) {
    void* block = ::operator new(kHead + sizeof(T) * static_cast<size_t>(cap));
    Rep* r = ::new (block) Rep;
    r->refs.store(1, std::memory_order_relaxed);
    r->handedOut = false;
    r->size = 0;
    r->cap = cap;
    return r;
  }
  // A new block of capacity cap (at least src's length) holding copies of
  // src's elements.
  static Rep* clone(const Rep* src, int cap) {
    Rep* r = make(std::max(cap, src->size));
    if (kPlain) {
      if (src->size > 0)
        std::memcpy(static_cast<void*>(data(r)), data(src), sizeof(T) * static_cast<size_t>(src->size));
    } else {
      try {
        std::uninitialized_copy(data(src), data(src) + src->size, data(r));
      } catch (...) {
        ::operator delete(r);
        throw;
      }
    }
    r->size = src->size;
    return r;
  }
  static void destroy(Rep* r) {
    std::destroy(data(r), data(r) + r->size);
    r->~Rep();
    ::operator delete(r);
  }

  bool valid(int i) const { return i >= 0 && i < length(); }
  bool unique() const { return rep_->refs.load(std::memory_order_acquire) == 1; }

  // A new holder of this array's elements: the same block, or a copy of
  // one whose elements were handed out.
  Rep* share() const {
    if (!rep_) return nullptr;
    if (rep_->handedOut) return clone(rep_, rep_->size);
    rep_->refs.fetch_add(1, std::memory_order_relaxed);
    return rep_;
  }
  void release() {
    if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(rep_);
    rep_ = nullptr;
  }
  // The elements, this array's own (copied first when shared); null when
  // there are none.
  T* own() {
    if (rep_ && !unique()) {
      Rep* r = clone(rep_, rep_->cap);
      release();
      rep_ = r;
    }
    return rep_ ? data(rep_) : nullptr;
  }
  // Moves the (own) elements to a block of capacity cap. No reference
  // into the old block stays valid, so the elements may be shared again.
  void moveTo(int cap) {
    Rep* r = make(cap);
    T* from = data(rep_);
    if (kPlain) {
      if (rep_->size > 0)
        std::memcpy(static_cast<void*>(data(r)), from, sizeof(T) * static_cast<size_t>(rep_->size));
    } else {
      std::uninitialized_move(from, from + rep_->size, data(r));
      std::destroy(from, from + rep_->size);
    }
    r->size = rep_->size;
    rep_->~Rep();
    ::operator delete(rep_);
    rep_ = r;
  }
  // The own elements with room for extra more, growing by the grow length
  // and at least doubling.
  T* room(int extra) {
    const int need = length() + extra;
    if (!rep_) {
      rep_ = make(std::max(need, grow_));
    } else if (!unique()) {
      Rep* r = clone(rep_, std::max(need, rep_->cap));
      release();
      rep_ = r;
    } else if (need > rep_->cap) {
      moveTo(std::max(need, rep_->cap + std::max(grow_, rep_->cap)));
    }
    return data(rep_);
  }
  T* handOut() {
    T* d = own();
    rep_->handedOut = true;
    return d;
  }
  AcArray& removeRange(int from, int to) {
    T* d = own();
    const int n = rep_->size;
    std::move(d + to, d + n, d + from);
    std::destroy(d + n - (to - from), d + n);
    rep_->size = n - (to - from);
    return *this;
  }

  Rep* rep_ = nullptr;
  int grow_ = 8;
};

using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
using AcDbIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;
