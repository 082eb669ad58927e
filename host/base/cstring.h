// CString, CStringArray and CPoint: the wide string, string list and integer
// point of the Windows class library, with the operations plug-ins use.
//
// CString holds wide characters. Indices and counts are in characters; an
// index or count out of range is clamped (Left(-1) is "", Mid(99) of a short
// string is ""), as the original does. Comparisons are ordinal; the NoCase
// forms fold ASCII letters only, which makes them independent of the locale.
// Format follows the Windows conventions for wide strings: %s and %c take a
// wide string and a wide character (%hs and %hc the narrow ones).
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "base/adesk.h"
#include "base/export.h"

class VXHOST_API CString {
 public:
  CString() = default;
  CString(const wchar_t* s) : s_(s ? s : L"") {}  // NOLINT: implicit as on the platform
  CString(const wchar_t* s, int length);
  CString(wchar_t ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
  CString(const std::wstring& s) : s_(s) {}  // NOLINT
  // Narrow text is taken as UTF-8.
  explicit CString(const char* utf8);

  // Access.
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  wchar_t GetAt(int i) const;
  void SetAt(int i, wchar_t ch);
  wchar_t operator[](int i) const { return GetAt(i); }
  const wchar_t* GetString() const { return s_.c_str(); }
  operator const wchar_t*() const { return s_.c_str(); }  // NOLINT
  const std::wstring& str() const { return s_; }
  // The text as UTF-8, for files and terminals.
  std::string toUtf8() const;
  static CString fromUtf8(const std::string& utf8);

  // A writable buffer of at least minLength characters; ReleaseBuffer ends
  // the string at newLength, or at its first null character when -1.
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Assignment and concatenation.
  CString& operator=(const wchar_t* s) {
    s_ = s ? s : L"";
    return *this;
  }
  CString& operator=(wchar_t ch) {
    s_.assign(1, ch);
    return *this;
  }
  CString& operator+=(const CString& s) {
    s_ += s.s_;
    return *this;
  }
  CString& operator+=(const wchar_t* s) {
    if (s) s_ += s;
    return *this;
  }
  CString& operator+=(wchar_t ch) {
    s_ += ch;
    return *this;
  }
  void Append(const wchar_t* s) { *this += s; }
  void AppendChar(wchar_t ch) { s_ += ch; }

  // Comparison: <0, 0 or >0.
  int Compare(const wchar_t* s) const;
  int CompareNoCase(const wchar_t* s) const;
  int Collate(const wchar_t* s) const { return Compare(s); }
  int CollateNoCase(const wchar_t* s) const { return CompareNoCase(s); }

  // Pieces.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const wchar_t* set) const;
  CString SpanExcluding(const wchar_t* set) const;
  // The next token after start delimited by any of delims; start becomes -1
  // when no token is left.
  CString Tokenize(const wchar_t* delims, int& start) const;

  // Search: the index found, or -1.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* set) const;

  // Changes in place; the counting forms return how many were changed.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(const wchar_t* set);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(const wchar_t* set);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(const wchar_t* set);
  int Replace(wchar_t oldCh, wchar_t newCh);
  int Replace(const wchar_t* oldText, const wchar_t* newText);
  int Remove(wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);

  // printf-style formatting with the Windows wide conventions (see above).
  void Format(const wchar_t* format, ...);
  void AppendFormat(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);

 private:
  std::wstring s_;
};

VXHOST_API CString operator+(const CString& a, const CString& b);
VXHOST_API CString operator+(const CString& a, const wchar_t* b);
VXHOST_API CString operator+(const wchar_t* a, const CString& b);
VXHOST_API CString operator+(const CString& a, wchar_t b);
VXHOST_API CString operator+(wchar_t a, const CString& b);
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
inline bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
inline bool operator>(const CString& a, const CString& b) { return b < a; }
inline bool operator<=(const CString& a, const CString& b) { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }

using CStringW = CString;

class VXHOST_API CStringArray {
 public:
  int GetSize() const { return static_cast<int>(v_.size()); }
  int GetCount() const { return GetSize(); }
  bool IsEmpty() const { return v_.empty(); }
  int GetUpperBound() const { return GetSize() - 1; }
  void SetSize(int size);
  const CString& GetAt(int i) const;
  CString& ElementAt(int i);
  void SetAt(int i, const CString& s) { ElementAt(i) = s; }
  // SetAtGrow extends the array with empty strings up to i.
  void SetAtGrow(int i, const CString& s);
  const CString& operator[](int i) const { return GetAt(i); }
  CString& operator[](int i) { return ElementAt(i); }
  int Add(const CString& s) {
    v_.push_back(s);
    return GetSize() - 1;
  }
  int Append(const CStringArray& other);
  void Copy(const CStringArray& other) { v_ = other.v_; }
  void InsertAt(int i, const CString& s, int count = 1);
  void RemoveAt(int i, int count = 1);
  void RemoveAll() { v_.clear(); }
  const CString* GetData() const { return v_.data(); }

 private:
  std::vector<CString> v_;
};

struct VXHOST_API CPoint {
  long x = 0;
  long y = 0;
  CPoint() = default;
  CPoint(long px, long py) : x(px), y(py) {}
  void SetPoint(long px, long py) {
    x = px;
    y = py;
  }
  void Offset(long dx, long dy) {
    x += dx;
    y += dy;
  }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
  CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
};

// The host's heap strings (acutNewString/acutDelString pairs) are malloc'd,
// so a caller may also release them with free().
VXHOST_API ACHAR* acutNewString(const ACHAR* s);
VXHOST_API void acutDelString(ACHAR*& s);
VXHOST_API int acutUpdString(const ACHAR* s, ACHAR*& target);
