// The wide string, the string list and the heap-string helpers.
#include "base/cstring.h"

#include <cassert>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/utf8_internal.h"

namespace {

// Implements the wide string over a std::wstring, the string array over a vector, and helpers for
// strings on the C heap. Calls that cut, insert or delete clamp positions and counts to the text,
// so a value out of range shortens the result instead of failing, while the array accessors need a
// valid index. Case folding follows fixed ranges and not the locale. Text written through
// GetBuffer needs ReleaseBuffer afterwards to bring the length back in line with it.
wchar_t foldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }
wchar_t upperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

// Lower/upper case for the letters the platform folds: ASCII, Latin-1 and
// the Latin Extended-A pairs. Chinese has no case and stays as it is.
wchar_t toLowerChar(wchar_t c) {
  if (c < 0x80) return foldAscii(c);
  // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
  if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return static_cast<wchar_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F && (c % 2) == 0) return static_cast<wchar_t>(c + 1);
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<wchar_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 32);
  return c;
}
wchar_t toUpperChar(wchar_t c) {
  if (c < 0x80) return upperAscii(c);
  // 0xF7 is the division sign. 0xFF is left out because its capital does not lie 32 below it.
  if ((c >= 0xE0 && c <= 0xFE) && c != 0xF7) return static_cast<wchar_t>(c - 32);
  if (c >= 0x100 && c <= 0x17F && (c % 2) == 1) return static_cast<wchar_t>(c - 1);
  // 0x3C2 is the final sigma; 32 below it lies the unassigned 0x3A2, so it stays as it is.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<wchar_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 32);
  return c;
}

bool isSpace(wchar_t c) {
  // The ideographic space 0x3000 and the no-break space 0xA0 are trimmed like ordinary blanks.
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v' || c == 0x3000 ||
         c == 0xA0;
}

// wcschr also finds the terminator when asked for zero, so the last test keeps a zero inside the
// text from counting as a member. A null set has no members.
bool inSet(wchar_t c, const wchar_t* set) { return set && std::wcschr(set, c) != nullptr && c != 0; }

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rewrites a Windows-style wide format into the C library's: %s/%c become
// %ls/%lc, %hs/%hc become %s/%c, %S/%C (the opposite width) become narrow.
std::wstring toCFormat(const wchar_t* f) {
  // For example, %5s becomes %5ls, %hs becomes %s, %S becomes %s and %I64d becomes %lld.
  std::wstring out;
  for (const wchar_t* p = f; *p; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    // A doubled percent is copied whole, so its second half does not start a conversion.
    if (*p == L'%') {
      out += *p;
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
    bool narrow = false;
    bool wide = false;
    if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
      narrow = true;
      ++p;
    } else if ((*p == L'l' || *p == L'w') && (p[1] == L's' || p[1] == L'c')) {
      wide = true;
      ++p;
    }
    // The format ended inside a conversion. Leaving here keeps the loop's own step from moving
    // past the terminator.
    if (!*p) break;
    wchar_t conv = *p;
    if (conv == L's' || conv == L'c') {
      if (!narrow) out += L'l';
      (void)wide;
      out += conv;
    } else if (conv == L'S' || conv == L'C') {
      // Adding 32 turns S into s and C into c, which the C library reads as narrow text.
      out += static_cast<wchar_t>(conv + 32);
    } else if (conv == L'I' && p[1] == L'6' && p[2] == L'4') {
      out += L"ll";
      // Together with the loop's step this skips I64; the conversion letter after it is then
      // copied as an ordinary character.
      p += 2;
    } else {
      // A length letter such as the l of %ld is copied here, and the d follows on the next pass.
      out += conv;
    }
  }
  return out;
}

}  // namespace

CString::CString(const wchar_t* s, int length) {
  // Exactly length characters are taken, zeros included, so the source must hold that many. A null
  // source or a length below 1 gives an empty string.
  if (s && length > 0) s_.assign(s, static_cast<size_t>(length));
}

CString::CString(const char* utf8) {
  if (utf8) *this = fromUtf8(utf8);
}

std::string CString::toUtf8() const { return vxhost::utf8::encode(s_); }

CString CString::fromUtf8(const std::string& in) { return CString(vxhost::utf8::decode(in)); }

wchar_t CString::GetAt(int i) const {
  assert(i >= 0 && i < GetLength());
  // With asserts compiled out, an index out of range reads as zero.
  return (i >= 0 && i < GetLength()) ? s_[static_cast<size_t>(i)] : L'\0';
}

void CString::SetAt(int i, wchar_t ch) {
  assert(i >= 0 && i < GetLength());
  if (i >= 0 && i < GetLength()) s_[static_cast<size_t>(i)] = ch;
}

wchar_t* CString::GetBuffer(int minLength) {
  // The buffer only grows here; the old text stays and the added characters are zero. The pointer
  // holds until the string next changes size.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength), L'\0');
  return &s_[0];
}

wchar_t* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  return &s_[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // A negative length means up to the first zero: after GetBuffer(260) and writing abc, the
    // length returns to 3. A length beyond the current one changes nothing.
    s_.resize(std::wcslen(s_.c_str()));
  } else if (newLength <= GetLength()) {
    s_.resize(static_cast<size_t>(newLength));
  }
}

int CString::Compare(const wchar_t* s) const {
  int r = std::wcscmp(s_.c_str(), s ? s : L"");
  // The C library promises only a sign, so the result is brought to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* s) const {
  const wchar_t* a = s_.c_str();
  const wchar_t* b = s ? s : L"";
  for (;; ++a, ++b) {
    // Folding to lower case also decides the order around the letters: an underscore, 0x5F, sorts
    // before A, which is compared as 0x61.
    wchar_t ca = toLowerChar(*a);
    wchar_t cb = toLowerChar(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Left(int count) const {
  return CString(s_.substr(0, static_cast<size_t>(clampInt(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
  int c = clampInt(count, 0, GetLength());
  return CString(s_.substr(static_cast<size_t>(GetLength() - c)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  int f = clampInt(first, 0, GetLength());
  // The count is limited to what is left after the start, so Mid(3, 10) of abcde gives de.
  int c = clampInt(count, 0, GetLength() - f);
  return CString(s_.substr(static_cast<size_t>(f), static_cast<size_t>(c)));
}

CString CString::SpanIncluding(const wchar_t* set) const {
  size_t i = 0;
  while (i < s_.size() && inSet(s_[i], set)) ++i;
  return CString(s_.substr(0, i));
}

CString CString::SpanExcluding(const wchar_t* set) const {
  size_t i = 0;
  while (i < s_.size() && !inSet(s_[i], set)) ++i;
  return CString(s_.substr(0, i));
}

// Skips leading delimiters, so empty tokens are not returned. For a,,b with a comma, the calls
// give a with start 2, then b with start 4, then an empty string with start -1. Callers loop until
// start is negative.
CString CString::Tokenize(const wchar_t* delims, int& start) const {
  if (start < 0) return CString();
  size_t i = static_cast<size_t>(start);
  while (i < s_.size() && inSet(s_[i], delims)) ++i;
  if (i >= s_.size()) {
    start = -1;
    return CString();
  }
  size_t j = i;
  while (j < s_.size() && !inSet(s_[j], delims)) ++j;
  // Steps over the delimiter that ended the token, or stays at the end of the text, where the next
  // call reports -1.
  start = static_cast<int>(j < s_.size() ? j + 1 : j);
  return CString(s_.substr(i, j - i));
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t r = s_.find(ch, static_cast<size_t>(start));
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::Find(const wchar_t* sub, int start) const {
  // A start equal to the length is allowed here, unlike in the character form, so an empty text
  // can be found at the end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t r = s_.find(sub, static_cast<size_t>(start));
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t r = s_.rfind(ch);
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::FindOneOf(const wchar_t* set) const {
  for (size_t i = 0; i < s_.size(); ++i)
    if (inSet(s_[i], set)) return static_cast<int>(i);
  return -1;
}

CString& CString::MakeUpper() {
  for (auto& c : s_) c = toUpperChar(c);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = toLowerChar(c);
  return *this;
}

CString& CString::MakeReverse() {
  s_.assign(s_.rbegin(), s_.rend());
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && isSpace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(wchar_t ch) {
  size_t i = 0;
  while (i < s_.size() && s_[i] == ch) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(const wchar_t* set) {
  size_t i = 0;
  while (i < s_.size() && inSet(s_[i], set)) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimRight() {
  while (!s_.empty() && isSpace(s_.back())) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(wchar_t ch) {
  while (!s_.empty() && s_.back() == ch) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(const wchar_t* set) {
  while (!s_.empty() && inSet(s_.back(), set)) s_.pop_back();
  return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
  int n = 0;
  for (auto& c : s_) {
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  }
  return n;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
  // An empty search text would match at each position and could keep the loop below from ending.
  if (!oldText || !*oldText) return 0;
  const std::wstring from(oldText);
  const std::wstring to(newText ? newText : L"");
  int n = 0;
  size_t pos = 0;
  while ((pos = s_.find(from, pos)) != std::wstring::npos) {
    s_.replace(pos, from.size(), to);
    // The search goes on after the inserted text, so replacing a by aa in aba gives aabaa and ends
    // with a count of 2.
    pos += to.size();
    ++n;
  }
  return n;
}

int CString::Remove(wchar_t ch) {
  size_t before = s_.size();
  std::wstring out;
  for (wchar_t c : s_)
    if (c != ch) out += c;
  s_.swap(out);
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, wchar_t ch) {
  // A negative index inserts at the front and one past the end appends.
  s_.insert(static_cast<size_t>(clampInt(index, 0, GetLength())), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const wchar_t* s) {
  if (s) s_.insert(static_cast<size_t>(clampInt(index, 0, GetLength())), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  int i = clampInt(index, 0, GetLength());
  int c = clampInt(count, 0, GetLength() - i);
  s_.erase(static_cast<size_t>(i), static_cast<size_t>(c));
  return GetLength();
}

void CString::FormatV(const wchar_t* format, va_list args) {
  // The result is built in a separate buffer and assigned only at the end, so the arguments may
  // point into this same string.
  const std::wstring f = toCFormat(format ? format : L"");
  std::vector<wchar_t> buf(256);
  for (;;) {
    // A va_list can be walked only once, so each attempt needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(buf.data(), buf.size(), f.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
      s_.assign(buf.data(), static_cast<size_t>(n));
      return;
    }
    // vswprintf reports only failure when the buffer is short: grow and retry,
    // within a bound that a bad format cannot exceed forever.
    if (buf.size() > (1u << 26)) {
      // The sizes run 256, 1024, 4096 and so on by four. After the attempt with 2 to the 28th
      // characters fails, the string is left empty.
      s_.clear();
      return;
    }
    buf.resize(buf.size() * 4);
  }
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  // Formatting into a separate piece keeps the present text, which may itself be one of the
  // arguments.
  CString piece;
  va_list args;
  va_start(args, format);
  piece.FormatV(format, args);
  va_end(args);
  *this += piece;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const wchar_t* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const wchar_t* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, wchar_t b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(wchar_t a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

// Growing adds empty strings, shrinking drops the last ones, and a negative size empties the list.
void CStringArray::SetSize(int size) { v_.resize(static_cast<size_t>(size > 0 ? size : 0)); }

const CString& CStringArray::GetAt(int i) const {
  assert(i >= 0 && i < GetSize());
  return v_[static_cast<size_t>(i)];
}

CString& CStringArray::ElementAt(int i) {
  assert(i >= 0 && i < GetSize());
  return v_[static_cast<size_t>(i)];
}

void CStringArray::SetAtGrow(int i, const CString& s) {
  assert(i >= 0);
  // Storing at 4 in a list of two makes five entries, with 2 and 3 empty.
  if (i >= GetSize()) SetSize(i + 1);
  v_[static_cast<size_t>(i)] = s;
}

int CStringArray::Append(const CStringArray& other) {
  int first = GetSize();
  v_.insert(v_.end(), other.v_.begin(), other.v_.end());
  // The answer is the index of the first added entry, which equals the old size.
  return first;
}

void CStringArray::InsertAt(int i, const CString& s, int count) {
  assert(i >= 0);
  // An index past the end first pads with empty strings, so the new entry still lands at i.
  if (i > GetSize()) SetSize(i);
  v_.insert(v_.begin() + i, static_cast<size_t>(count > 0 ? count : 0), s);
}

void CStringArray::RemoveAt(int i, int count) {
  // The range must lie within the list; unlike CString::Delete, nothing is clamped.
  assert(i >= 0 && count >= 0 && i + count <= GetSize());
  v_.erase(v_.begin() + i, v_.begin() + i + count);
}

ACHAR* acutNewString(const ACHAR* s) {
  if (!s) return nullptr;
  // The extra element is for the terminator, which wmemcpy copies with the text.
  size_t n = std::wcslen(s) + 1;
  auto* out = static_cast<ACHAR*>(std::malloc(n * sizeof(ACHAR)));
  if (out) std::wmemcpy(out, s, n);
  return out;
}

void acutDelString(ACHAR*& s) {
  std::free(s);
  // Clearing the caller's pointer makes a second call harmless, as freeing null does nothing.
  s = nullptr;
}

int acutUpdString(const ACHAR* s, ACHAR*& target) {
  // The copy is made before the old text is freed, so s may point into target, and a failed
  // allocation leaves target as it was. A null s clears target and counts as success.
  ACHAR* copy = acutNewString(s);
  if (s && !copy) return -5001;
  std::free(target);
  target = copy;
  return 5100;
}
