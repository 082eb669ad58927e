// AcArray<T>: the platform's growable array, with its index-based interface.
//
// Indices are int. Out-of-range access is a programmer error and asserts;
// the read-only finders (find, contains) accept any start index.
#pragma once

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

template <typename T>
class AcArray {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  AcArray() = default;
  explicit AcArray(int physicalLength, int growLength = 8) : grow_(growLength) {
    if (physicalLength > 0) v_.reserve(static_cast<size_t>(physicalLength));
  }
  AcArray(std::initializer_list<T> init) : v_(init) {}

  // Element access.
  T& operator[](int i) { assert(valid(i)); return v_[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { assert(valid(i)); return v_[static_cast<size_t>(i)]; }
  T& at(int i) { return (*this)[i]; }
  const T& at(int i) const { return (*this)[i]; }
  AcArray& setAt(int i, const T& value) { (*this)[i] = value; return *this; }
  T& first() { assert(!v_.empty()); return v_.front(); }
  const T& first() const { assert(!v_.empty()); return v_.front(); }
  T& last() { assert(!v_.empty()); return v_.back(); }
  const T& last() const { assert(!v_.empty()); return v_.back(); }
  T* asArrayPtr() { return v_.data(); }
  const T* asArrayPtr() const { return v_.data(); }

  // Growing and shrinking. append returns the index of the new element.
  int append(const T& value) { v_.push_back(value); return length() - 1; }
  AcArray& append(const AcArray& other) {
    v_.insert(v_.end(), other.v_.begin(), other.v_.end());
    return *this;
  }
  AcArray& insertAt(int i, const T& value) {
    assert(i >= 0 && i <= length());
    v_.insert(v_.begin() + i, value);
    return *this;
  }
  AcArray& removeAt(int i) { assert(valid(i)); v_.erase(v_.begin() + i); return *this; }
  bool remove(const T& value, int start = 0) {
    int at = 0;
    if (!find(value, at, start)) return false;
    removeAt(at);
    return true;
  }
  AcArray& removeFirst() { return removeAt(0); }
  AcArray& removeLast() { assert(!v_.empty()); v_.pop_back(); return *this; }
  AcArray& removeSubArray(int from, int to) {
    assert(valid(from) && valid(to) && from <= to);
    v_.erase(v_.begin() + from, v_.begin() + to + 1);
    return *this;
  }
  AcArray& removeAll() { v_.clear(); return *this; }
  AcArray& setAll(const T& value) { std::fill(v_.begin(), v_.end(), value); return *this; }
  AcArray& reverse() { std::reverse(v_.begin(), v_.end()); return *this; }
  AcArray& swap(int i, int j) { std::swap((*this)[i], (*this)[j]); return *this; }

  // Search. find reports the first index >= start that holds value.
  bool find(const T& value, int& foundAt, int start = 0) const {
    for (int i = std::max(start, 0); i < length(); ++i) {
      if (v_[static_cast<size_t>(i)] == value) { foundAt = i; return true; }
    }
    return false;
  }
  int find(const T& value) const { int at = -1; return find(value, at) ? at : -1; }
  bool contains(const T& value, int start = 0) const { int at; return find(value, at, start); }

  // Sizes.
  int length() const { return static_cast<int>(v_.size()); }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return v_.empty(); }
  AcArray& setLogicalLength(int n) { v_.resize(static_cast<size_t>(std::max(n, 0))); return *this; }
  int physicalLength() const { return static_cast<int>(v_.capacity()); }
  AcArray& setPhysicalLength(int n) {
    if (n < length()) v_.resize(static_cast<size_t>(std::max(n, 0)));
    v_.reserve(static_cast<size_t>(std::max(n, 0)));
    return *this;
  }
  int growLength() const { return grow_; }
  AcArray& setGrowLength(int n) { grow_ = n > 0 ? n : 1; return *this; }

  bool operator==(const AcArray& other) const { return v_ == other.v_; }
  bool operator!=(const AcArray& other) const { return !(*this == other); }

  // Standard iteration, for the host's own code and for callers that want it.
  iterator begin() { return v_.begin(); }
  iterator end() { return v_.end(); }
  const_iterator begin() const { return v_.begin(); }
  const_iterator end() const { return v_.end(); }
  std::vector<T>& vector() { return v_; }
  const std::vector<T>& vector() const { return v_; }

 private:
  bool valid(int i) const { return i >= 0 && i < length(); }
  std::vector<T> v_;
  int grow_ = 8;
};

using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
using AcDbIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;
