// Host internals: the text metric model. There are no fonts: every character
// advances by a fixed share of the text height, so that widths are
// deterministic and good enough for extents and table layout.
//
//   advance(c) = height * widthFactor * (1.0 for a full-width character,
//                                        0.6 for any other printable one)
//
// Full-width characters are the East Asian wide and full-width ranges
// (Hangul Jamo and syllables, CJK radicals to Yi, CJK compatibility, the
// vertical and full-width forms, and the supplementary ideographic planes).
// Control characters advance by nothing. The special codes %%d, %%p, %%c
// (degree, plus/minus, diameter) and %%% count as one narrow character;
// %%u and %%o (underline, overline toggles) as none.
//
// A line of text occupies the box from its baseline to one height above it
// and from its insertion point to its advance; nothing descends below the
// baseline. Multiline text puts its lines 5/3 of the height apart (times
// its line spacing factor).
#pragma once

#include <string>
#include <vector>

namespace vxhost {

bool isFullWidth(wchar_t c);
// The advance of one character in units of height * widthFactor.
double charAdvance(wchar_t c);
// The width of a single line of (TEXT) content.
double textWidth(const std::wstring& text, double height, double widthFactor);

constexpr double kNarrowAdvance = 0.6;
constexpr double kLinePitch = 5.0 / 3.0;

// Multiline text content as plain lines: paragraph breaks (\P, newlines)
// split lines; formatting codes (\f..; \H..; \C..; \A..; \Q..; \T..; \W..;
// \L \l \O \o \K \k and braces) are dropped; \\ \{ \} give the character.
// With width > 0 lines wrap at spaces, or between full-width characters,
// so that no line is wider than width unless a single word is.
std::vector<std::wstring> mtextLines(const std::wstring& contents, double height, double width);

}  // namespace vxhost
