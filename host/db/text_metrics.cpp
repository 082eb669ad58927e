// The text metric model.
#include "db/text_metrics_internal.h"

namespace vxhost {

bool isFullWidth(wchar_t c) {
  unsigned long u = static_cast<unsigned long>(c);
  return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) ||
         (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
         (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

double charAdvance(wchar_t c) {
  if (static_cast<unsigned long>(c) < 0x20 || c == 0x7F) return 0.0;
  return isFullWidth(c) ? 1.0 : kNarrowAdvance;
}

// The header's %% codes are matched in either case and need a third character, so a trailing "%%"
// or an unknown "%%x" is measured literally. "45%%d" at height 2.5 and factor 1 gives 3 * 0.6 *
// 2.5 = 4.5.
double textWidth(const std::wstring& text, double height, double widthFactor) {
  double units = 0.0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
      wchar_t k = text[i + 2];
      if (k == L'd' || k == L'D' || k == L'p' || k == L'P' || k == L'c' || k == L'C' || k == L'%') {
        units += kNarrowAdvance;
        // The loop's own increment takes the third character of the code.
        i += 2;
        continue;
      }
      if (k == L'u' || k == L'U' || k == L'o' || k == L'O') {
        i += 2;
        continue;
      }
    }
    units += charAdvance(text[i]);
  }
  return units * height * widthFactor;
}

namespace {

// Plain paragraphs of multiline content.
std::vector<std::wstring> paragraphs(const std::wstring& s) {
  // Starting with one empty paragraph keeps back() valid and makes empty contents yield one empty
  // line.
  std::vector<std::wstring> out(1);
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c == L'{' || c == L'}') continue;
    if (c == L'\n') {
      out.emplace_back();
      continue;
    }
    // Dropping the carriage return makes a CR LF pair a single break.
    if (c == L'\r') continue;
    // A backslash that ends the text has no code letter, so it is kept as a character.
    if (c != L'\\' || i + 1 >= s.size()) {
      out.back() += c;
      continue;
    }
    wchar_t k = s[++i];
    switch (k) {
      case L'P':
        out.emplace_back();
        break;
      case L'\\':
      case L'{':
      case L'}':
        out.back() += k;
        break;
      case L'~':
        out.back() += L' ';
        break;
      case L'L':
      case L'l':
      case L'O':
      case L'o':
      case L'K':
      case L'k':
        break;
      case L'f':
      case L'F':
      case L'H':
      case L'C':
      case L'c':
      case L'A':
      case L'Q':
      case L'T':
      case L'W':
      case L'p':
      case L'S': {
        // A code with an argument up to its semicolon.
        size_t end = s.find(L';', i);
        // Stops on the semicolon, which the loop then steps over; without one, the rest of the
        // text is dropped.
        i = end == std::wstring::npos ? s.size() : end;
        break;
      }
      default:
        out.back() += k;
        break;
    }
  }
  return out;
}

}  // namespace

std::vector<std::wstring> mtextLines(const std::wstring& contents, double height, double width) {
  std::vector<std::wstring> out;
  for (const std::wstring& para : paragraphs(contents)) {
    // A paragraph kept whole also keeps its trailing spaces, unlike wrapped lines.
    if (width <= 0.0 || textWidth(para, height, 1.0) <= width) {
      out.push_back(para);
      continue;
    }
    // Greedy wrapping at break opportunities.
    std::wstring line;
    size_t i = 0;
    while (i < para.size()) {
      size_t j = i;
      // A word is one full-width character, or a run with its following spaces, so j always passes
      // i and the loop ends.
      if (isFullWidth(para[i])) {
        j = i + 1;
      } else {
        while (j < para.size() && para[j] != L' ' && !isFullWidth(para[j])) ++j;
        while (j < para.size() && para[j] == L' ') ++j;
      }
      std::wstring word = para.substr(i, j - i);
      std::wstring trial = line + word;
      std::wstring trimmed = trial;
      while (!trimmed.empty() && trimmed.back() == L' ') trimmed.pop_back();
      // Trailing spaces don't count towards the limit, and an overlong first word stays on its
      // line. At height 1 and width 3.5, "ab cd ef" breaks after "ab cd" (3.0), as all of it needs
      // 4.8.
      if (!line.empty() && textWidth(trimmed, height, 1.0) > width) {
        while (!line.empty() && line.back() == L' ') line.pop_back();
        out.push_back(line);
        line = word;
      } else {
        line = trial;
      }
      i = j;
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

}  // namespace vxhost
