// Host internals: UTF-8, the one encoder and decoder of the host's texts
// (strings, the editor's terminal, drawing files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxhost {
namespace utf8 {

// Appends the UTF-8 of code point c; a surrogate or a value past U+10FFFF
// becomes U+FFFD.
inline void appendCodePoint(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code point of wide text s (n characters, or kToNul for text that
// ends with a NUL) at i, moving i past it. A high surrogate followed by a
// low one (text that came from UTF-16) is one code point; a lone surrogate
// is itself, and encodes as U+FFFD.
constexpr std::size_t kToNul = static_cast<std::size_t>(-1);
inline std::uint32_t nextCodePoint(const wchar_t* s, std::size_t n, std::size_t& i) {
  auto c = static_cast<std::uint32_t>(s[i++]);
  if (c >= 0xD800 && c <= 0xDBFF && i < n) {
    auto low = static_cast<std::uint32_t>(s[i]);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++i;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

// Appends the UTF-8 of wide text.
void append(std::string& out, std::wstring_view s);
std::string encode(std::wstring_view s);

// Appends the wide form of UTF-8 bytes. Every byte of a sequence that is
// not UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short by the end)
// becomes one U+FFFD; false when there was one.
bool appendDecoded(std::wstring& out, std::string_view s);
std::wstring decode(std::string_view s);

}  // namespace utf8
}  // namespace vxhost
