// Texts as UTF-8 and back (CString::toUtf8, CString::fromUtf8), the one
// conversion the host's strings, editor and drawing files share: edge cases
// of surrogates and of bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "base/cstring.h"

namespace {

// Each wide string goes in as a null-terminated pointer, so no case can hold a null character. The
// cases put 0x1F600 into a single wchar_t, which needs a wchar_t of 32 bits; one of 16 bits would
// cut it to 0xF600.
TEST(Utf8, WideTextToUtf8) {
  struct Case {
    const char* what;
    std::wstring wide;
    std::string utf8;
  };
  // A pair counts as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives 0x10000 +
  // 0xF400 + 0x200 = 0x1F600, the same four bytes as the single character. The text after the
  // first lone surrogate is a literal of its own because the hex escape before it would take the b
  // as a further digit.
  const Case cases[] = {
      {"ASCII", L"Az09", "Az09"},
      {"two bytes", L"\u00e9", "\xC3\xA9"},
      {"three bytes", L"\u5b8c", "\xE5\xAE\x8C"},
      {"the last of three bytes", L"\uFFFF", "\xEF\xBF\xBF"},
      {"four bytes", std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
      {"the last code point", std::wstring(1, static_cast<wchar_t>(0x10FFFF)), "\xF4\x8F\xBF\xBF"},
      {"past the last code point", std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
      {"a lone high surrogate", std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDC00)), "\xEF\xBF\xBD"},
      {"a high surrogate at the end", std::wstring(1, static_cast<wchar_t>(0xDBFF)), "\xEF\xBF\xBD"},
      {"a surrogate pair is one code point",
       std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}, "\xF0\x9F\x98\x80"},
      {"a pair the wrong way round", std::wstring{static_cast<wchar_t>(0xDE00), static_cast<wchar_t>(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two high surrogates then a low one",
       std::wstring{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)},
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CString(c.wide.c_str()).toUtf8(), c.utf8);
  }
}

TEST(Utf8, Utf8ToWideText) {
  // U+FFFD, repeated in the expected texts once for each rejected byte, so a wrong count fails as
  // well as a wrong character.
  const std::wstring bad(1, L'\xFFFD');
  struct Case {
    const char* what;
    std::string utf8;
    std::wstring wide;
  };
  // In the last row the first E5 wants a continuation byte but meets another E5, so it alone is
  // replaced and E5 AE 8C still reads as U+5B8C.
  const Case cases[] = {
      {"ASCII", "Az09", L"Az09"},
      {"two, three and four bytes", "\xC3\xA9\xE5\xAE\x8C\xF0\x9F\x98\x80",
       std::wstring(L"\u00e9\u5b8c") + static_cast<wchar_t>(0x1F600)},
      {"the last code point", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
      // Every byte of a sequence that is not UTF-8 is one replacement, and
      // what follows it reads on.
      {"an overlong two-byte form", "\xC0\x80", bad + bad},
      {"an overlong slash", "\xC0\xAF", bad + bad},
      {"an overlong three-byte form", "\xE0\x80\x80", bad + bad + bad},
      {"an overlong four-byte form", "\xF0\x80\x80\x80", bad + bad + bad + bad},
      {"an encoded surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"an encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", bad + bad + bad + bad + bad + bad},
      {"past the last code point", "\xF4\x90\x80\x80", bad + bad + bad + bad},
      {"a stray continuation byte", "a\x80z", L"a" + bad + L"z"},
      {"a lead byte followed by ASCII",
       "\xC3"
       "A",
       bad + L"A"},
      {"a sequence cut short by the end", "a\xE5\xAE", L"a" + bad + bad},
      {"bytes that never start a sequence", "\xF8\xFF\xFE", bad + bad + bad},
      {"a good sequence after a bad one", "\xE5\xE5\xAE\x8C", bad + L"\u5b8c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is read up to its first null, so an overlong C0 80 decoded as a null character
    // would come back empty and fail.
    EXPECT_EQ(std::wstring(CString::fromUtf8(c.utf8).GetString()), c.wide);
  }
}

}  // namespace
