// Wildcard matching of names (acutWcMatch).
#include <cwctype>
#include <string>
#include <vector>

#include "ed/selection.h"

namespace {

// Applied to both sides of a comparison, so with ic false characters are compared exactly as they
// stand.
wchar_t fold(wchar_t c, bool ic) {
  return ic ? static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))) : c;
}

// Whether s[si..] matches the alternative p[pi..pe) (no commas, no leading ~).
bool matchFrom(const std::wstring& s, size_t si, const std::wstring& p, size_t pi, size_t pe, bool ic) {
  // Each pass uses up one pattern element and one character of s. A star is the exception: it
  // hands the rest to recursive calls and returns.
  while (pi < pe) {
    wchar_t c = p[pi];
    if (c == L'*') {
      // Any run: try every split, the shortest first.
      while (pi < pe && p[pi] == L'*') ++pi;
      if (pi == pe) return true;
      // Each later star starts its own search inside this one, so the work can grow steeply with
      // the number of stars.
      for (size_t k = si; k <= s.size(); ++k)
        if (matchFrom(s, k, p, pi, pe, ic)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    wchar_t ch = s[si];
    auto wc = static_cast<wint_t>(ch);
    if (c == L'?') {
      ++pi;
    } else if (c == L'#') {
      if (!std::iswdigit(wc)) return false;
      ++pi;
    } else if (c == L'@') {
      if (!std::iswalpha(wc)) return false;
      ++pi;
    } else if (c == L'.') {
      if (std::iswalnum(wc)) return false;
      ++pi;
    } else if (c == L'[') {
      size_t q = pi + 1;
      bool negate = q < pe && p[q] == L'~';
      if (negate) ++q;
      bool found = false;
      bool first = true;
      // A ']' right after '[' (or '[~') is a member, not the end.
      while (q < pe && (p[q] != L']' || first)) {
        wchar_t a = p[q];
        if (a == L'`' && q + 1 < pe) a = p[++q];
        // A hyphen forms a range only with a member on both sides. In "[a-]" the next character is
        // the closing bracket, so 'a' and '-' are two plain members.
        if (q + 2 < pe && p[q + 1] == L'-' && p[q + 2] != L']') {
          wchar_t b = p[q + 2];
          if (fold(ch, ic) >= fold(a, ic) && fold(ch, ic) <= fold(b, ic)) found = true;
          q += 3;
        } else {
          if (fold(ch, ic) == fold(a, ic)) found = true;
          ++q;
        }
        first = false;
      }
      if (q >= pe) return false;  // no closing bracket: the pattern matches nothing
      if (found == negate) return false;
      pi = q + 1;
    } else {
      // An escape with nothing after it in the alternative stands for itself.
      if (c == L'`' && pi + 1 < pe) c = p[++pi];
      if (fold(ch, ic) != fold(c, ic)) return false;
      ++pi;
    }
    ++si;
  }
  // The pattern is used up, so s must be too: "AB" does not match "ABC".
  return si == s.size();
}

// The alternatives of a pattern: split at commas outside brackets, not
// escaped.
std::vector<std::pair<size_t, size_t>> alternatives(const std::wstring& p) {
  // The ranges are half open and keep their escapes for matchFrom to resolve: "a,b`,c" gives [0,1)
  // and [2,6).
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  bool inBracket = false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == L'`') {
      ++i;
      continue;
    }
    if (p[i] == L'[')
      inBracket = true;
    else if (p[i] == L']')
      inBracket = false;
    else if (p[i] == L',' && !inBracket) {
      out.emplace_back(start, i);
      start = i + 1;
    }
  }
  // Added even when empty, so an empty pattern still has one alternative, which matches only the
  // empty string.
  out.emplace_back(start, p.size());
  return out;
}

}  // namespace

// Alternatives are tried from left to right and the first success decides. A null argument gives
// the same RTERROR as no match.
int acutWcMatchEx(const ACHAR* string, const ACHAR* pattern, bool ignoreCase) {
  if (!string || !pattern) return RTERROR;
  std::wstring s(string), p(pattern);
  for (auto [b, e] : alternatives(p)) {
    bool negate = b < e && p[b] == L'~';
    size_t start = negate ? b + 1 : b;
    // A lone "~" is a literal tilde.
    if (negate && start == e) {
      negate = false;
      start = b;
    }
    bool m = matchFrom(s, 0, p, start, e, ignoreCase);
    // For "~A*" and "BOX", m is false and negate true, so the alternative succeeds.
    if (m != negate) return RTNORM;
  }
  return RTERROR;
}

int acutWcMatch(const ACHAR* string, const ACHAR* pattern) { return acutWcMatchEx(string, pattern, false); }
