// The host's built-in hatch patterns, in place of the platform's pattern
// files. Each line: angle (degrees), base point, offset (in the line's own
// frame: along it, then across), dashes (positive drawn, negative gaps, 0 a
// dot), at scale 1 in drawing units.
#include <algorithm>
#include <cwctype>
#include <map>

#include "db/hatch.h"

namespace vxhost {
namespace {

using L = PatternLine;

// Keeps the pattern definitions in one map and answers two queries on it: the lines of a named
// pattern, and the list of names. The map is built on the first call of table() and is const from
// then on, so pointers into it stay good until the program's statics are destroyed. Its keys must
// be upper case, because the lookup folds the requested name to upper case and would miss a
// mixed-case key.
const std::map<std::wstring, std::vector<PatternLine>>& table() {
  // Base points set the distance between parallel families. In ANSI32 both run at 45 degrees and
  // repeat every .375; the second starts at x = .176776695, which lies .176776695 * sin 45 = .125
  // across, so the lines come in pairs .125 apart.
  static const std::map<std::wstring, std::vector<PatternLine>> patterns = {
      {L"SOLID", {}},
      {L"ANSI31", {L{45, 0, 0, 0, .125, {}}}},
      {L"ANSI32", {L{45, 0, 0, 0, .375, {}}, L{45, .176776695, 0, 0, .375, {}}}},
      {L"ANSI33", {L{45, 0, 0, 0, .25, {}}, L{45, .176776695, 0, 0, .25, {.125, -.0625}}}},
      {L"ANSI34",
       {L{45, 0, 0, 0, .75, {}}, L{45, .176776695, 0, 0, .75, {}}, L{45, .353553391, 0, 0, .75, {}},
        L{45, .530330086, 0, 0, .75, {}}}},
      {L"ANSI35", {L{45, 0, 0, 0, .25, {}}, L{45, .176776695, 0, 0, .25, {.3125, -.0625, 0, -.0625}}}},
      {L"ANSI36", {L{45, 0, 0, .21875, .125, {.3125, -.0625, 0, -.0625}}}},
      {L"ANSI37", {L{45, 0, 0, 0, .125, {}}, L{135, 0, 0, 0, .125, {}}}},
      {L"ANSI38", {L{45, 0, 0, 0, .125, {}}, L{135, 0, 0, .25, .125, {.3125, -.1875}}}},
      {L"LINE", {L{0, 0, 0, 0, .125, {}}}},
      {L"NET", {L{0, 0, 0, 0, .125, {}}, L{90, 0, 0, 0, .125, {}}}},
      {L"SQUARE", {L{0, 0, 0, 0, .125, {.125, -.125}}, L{90, 0, 0, 0, .125, {.125, -.125}}}},
      {L"ANGLE", {L{0, 0, 0, 0, .275, {.2, -.075}}, L{90, 0, 0, 0, .275, {.2, -.075}}}},
      {L"BRICK",
       {L{0, 0, 0, 0, .25, {}}, L{90, 0, 0, 0, .5, {.25, -.25}}, L{90, .25, 0, 0, .5, {-.25, .25}}}},
      {L"DOTS", {L{0, 0, 0, .03125, .0625, {0, -.0625}}}},
      {L"CROSS", {L{0, 0, 0, .25, .25, {.125, -.375}}, L{90, .0625, -.0625, .25, .25, {.125, -.375}}}},
      {L"HONEY",
       {L{0, 0, 0, .1875, .108253175, {.125, -.25}}, L{120, 0, 0, .1875, .108253175, {.125, -.25}},
        L{60, .125, 0, .1875, .108253175, {.125, -.25}}}},
      {L"EARTH",
       {L{0, 0, 0, .25, .25, {.25, -.25}}, L{0, 0, .09375, .25, .25, {.25, -.25}},
        L{0, 0, .1875, .25, .25, {.25, -.25}}, L{90, .03125, .21875, .25, .25, {.25, -.25}},
        L{90, .125, .21875, .25, .25, {.25, -.25}}, L{90, .21875, .21875, .25, .25, {.25, -.25}}}},
      {L"GRASS",
       {L{90, 0, 0, .176776695, .176776695, {.1875, -1.226713}},
        L{45, 0, 0, .176776695, .176776695, {.1875, -.1875}},
        L{135, 0, 0, .176776695, .176776695, {.1875, -.1875}}}},
      {L"STARS",
       {L{0, 0, 0, 0, .216506351, {.125, -.125}}, L{60, 0, 0, 0, .216506351, {.125, -.125}},
        L{120, .0625, .108253176, 0, .216506351, {.125, -.125}}}},
      {L"DASH", {L{0, 0, 0, .125, .125, {.125, -.125}}}},
      {L"ZIGZAG", {L{0, 0, 0, .125, .125, {.125, -.125}}, L{90, .125, 0, .125, .125, {.125, -.125}}}},
  };
  return patterns;
}

std::wstring upper(const std::wstring& s) {
  std::wstring u = s;
  std::transform(u.begin(), u.end(), u.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return u;
}

}  // namespace

const std::vector<PatternLine>* builtInHatchPattern(const std::wstring& name) {
  auto it = table().find(upper(name));
  // SOLID gives a pointer to an empty vector, not null: null means an unknown name, an empty
  // vector a pattern without lines.
  return it == table().end() ? nullptr : &it->second;
}

// Names come in the map's key order, not the order of the table: ANGLE is first although SOLID is
// listed first.
std::vector<std::wstring> hatchPatternNames() {
  std::vector<std::wstring> names;
  for (const auto& p : table()) names.push_back(p.first);
  return names;
}

}  // namespace vxhost
