// UTF-8: the host's one encoder and decoder.
#include "base/utf8_internal.h"

namespace vxhost {
namespace utf8 {

// Converts between wide text and UTF-8, replacing what cannot be converted with U+FFFD instead of
// stopping. Both directions append to the caller's string, and encode and decode wrap them with a
// fresh one; decode drops the flag that reports bad bytes.
void append(std::string& out, std::wstring_view s) {
  out.reserve(out.size() + s.size());
  for (std::size_t i = 0; i < s.size();) appendCodePoint(out, nextCodePoint(s.data(), s.size(), i));
}

std::string encode(std::wstring_view s) {
  std::string out;
  append(out, s);
  return out;
}

bool appendDecoded(std::wstring& out, std::string_view s) {
  // Enough for the worst case, since each input byte yields at most one wide character.
  out.reserve(out.size() + s.size());
  bool ok = true;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and up gets length 0 and is
    // rejected below.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    std::uint32_t cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    // The length check keeps the continuation loop from reading past the end.
    bool good = len != 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; good && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80)
        good = false;
      else
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (good && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                 cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      good = false;
    if (!good) {
      // One replacement per byte: the next byte may start a good sequence.
      ok = false;
      out.push_back(L'\xFFFD');
      ++i;
      continue;
    }
    // E2 82 AC arrives here as 0x20AC: 0x2, then 0x82, then 0x20AC.
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<std::size_t>(len);
  }
  return ok;
}

std::wstring decode(std::string_view s) {
  std::wstring out;
  appendDecoded(out, s);
  return out;
}

}  // namespace utf8
}  // namespace vxhost
