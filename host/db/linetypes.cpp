// Linetype files and the built-in standard linetypes.
#include "db/linetypes.h"

#include <cmath>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cstring.h"
#include "base/path_internal.h"
#include "db/symtab.h"

namespace {

// Loads linetypes by name from a linetype file, or from built-in text when the file name is one of
// two known ones. Both sources go through the same parser, which turns the text into a list of
// definitions with their dash lengths already scaled. The loader then filters that list with a
// wildcard match and adds to the database's linetype table the matches it does not have yet.
struct LinetypeDef {
  std::wstring name, text;
  std::vector<double> dashes;
};

// The standard set, in drawing units of inches; the millimetre file scales
// every length by 25.4 and adds the ISO pen-width patterns.
const wchar_t* const kStandard =
    L"*BORDER,Border __ __ . __ __ . __ __ .\nA,.5,-.25,.5,-.25,0,-.25\n"
    L"*BORDER2,Border (.5x) __.__.__.\nA,.25,-.125,.25,-.125,0,-.125\n"
    L"*BORDERX2,Border (2x) ____  ____  .  ____\nA,1.0,-.5,1.0,-.5,0,-.5\n"
    L"*CENTER,Center ____ _ ____ _ ____\nA,1.25,-.25,.25,-.25\n"
    L"*CENTER2,Center (.5x) ___ _ ___ _ ___\nA,.75,-.125,.125,-.125\n"
    L"*CENTERX2,Center (2x) ________  __  ________\nA,2.5,-.5,.5,-.5\n"
    L"*DASHDOT,Dash dot __ . __ . __ . __\nA,.5,-.25,0,-.25\n"
    L"*DASHDOT2,Dash dot (.5x) _._._._._._\nA,.25,-.125,0,-.125\n"
    L"*DASHDOTX2,Dash dot (2x) ____  .  ____  .\nA,1.0,-.5,0,-.5\n"
    L"*DASHED,Dashed __ __ __ __ __ __\nA,.5,-.25\n"
    L"*DASHED2,Dashed (.5x) _ _ _ _ _ _ _ _\nA,.25,-.125\n"
    L"*DASHEDX2,Dashed (2x) ____  ____  ____\nA,1.0,-.5\n"
    L"*DIVIDE,Divide ____ . . ____ . . ____\nA,.5,-.25,0,-.25,0,-.25\n"
    L"*DIVIDE2,Divide (.5x) __..__..__..__\nA,.25,-.125,0,-.125,0,-.125\n"
    L"*DIVIDEX2,Divide (2x) ________  .  .  ________\nA,1.0,-.5,0,-.5,0,-.5\n"
    L"*DOT,Dot . . . . . . . . . . . . .\nA,0,-.25\n"
    L"*DOT2,Dot (.5x) ...............\nA,0,-.125\n"
    L"*DOTX2,Dot (2x) .  .  .  .  .  .  .\nA,0,-.5\n"
    L"*HIDDEN,Hidden __ __ __ __ __ __\nA,.25,-.125\n"
    L"*HIDDEN2,Hidden (.5x) _ _ _ _ _ _ _\nA,.125,-.0625\n"
    L"*HIDDENX2,Hidden (2x) ____ ____ ____\nA,.5,-.25\n"
    L"*PHANTOM,Phantom ______  __  __  ______\nA,1.25,-.25,.25,-.25,.25,-.25\n"
    L"*PHANTOM2,Phantom (.5x) ___ _ _ ___ _ _\nA,.625,-.125,.125,-.125,.125,-.125\n"
    L"*PHANTOMX2,Phantom (2x) ____________    ____\nA,2.5,-.5,.5,-.5,.5,-.5\n";

// These lengths are already in millimetres, so they are parsed with scale 1.0 while kStandard gets
// 25.4: the 12 of ACAD_ISO02W100 stays 12, and the .5 of DASHED becomes 12.7.
const wchar_t* const kIsoPens =
    L"*ACAD_ISO02W100,ISO dash __ __ __ __\nA,12,-3\n"
    L"*ACAD_ISO03W100,ISO dash space __    __    __\nA,12,-18\n"
    L"*ACAD_ISO04W100,ISO long-dash dot ____ . ____ .\nA,24,-3,.5,-3\n"
    L"*ACAD_ISO05W100,ISO long-dash double-dot ____ .. ____\nA,24,-3,.5,-3,.5,-3\n"
    L"*ACAD_ISO06W100,ISO long-dash triple-dot ____ ... ____\nA,24,-3,.5,-3,.5,-3,.5,-3\n"
    L"*ACAD_ISO07W100,ISO dot . . . . . . .\nA,.5,-3\n"
    L"*ACAD_ISO08W100,ISO long-dash short-dash ____ __ ____\nA,24,-3,6,-3\n"
    L"*ACAD_ISO09W100,ISO long-dash double-short-dash ____ __ __ ____\nA,24,-3,6,-3,6,-3\n"
    L"*ACAD_ISO10W100,ISO dash dot __ . __ . __\nA,12,-3,.5,-3\n";

std::wstring upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

std::wstring trim(const std::wstring& s) {
  size_t a = s.find_first_not_of(L" \t\r\n"), b = s.find_last_not_of(L" \t\r\n");
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

// Splits at commas outside brackets; a bracketed element becomes "[".
std::vector<std::wstring> fields(const std::wstring& line) {
  std::vector<std::wstring> out(1);
  int depth = 0;
  for (wchar_t c : line) {
    if (c == L'[') {
      // The marker replaces whatever text the field had gathered, and commas inside the brackets
      // do not split: A,.5,[X,Y],-.25 gives the four fields A, .5, [ and -.25.
      if (depth++ == 0) out.back() = L"[";
      continue;
    }
    if (c == L']') {
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (c == L',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::vector<LinetypeDef> parse(const std::wstring& text, double scale) {
  std::vector<LinetypeDef> defs;
  std::wistringstream in(text);
  std::wstring line;
  while (std::getline(in, line)) {
    size_t c = line.find(L";;");
    if (c != std::wstring::npos) line.resize(c);
    line = trim(line);
    if (line.empty()) continue;
    if (line[0] == L'*') {
      LinetypeDef d;
      size_t comma = line.find(L',');
      d.name = trim(line.substr(1, comma == std::wstring::npos ? std::wstring::npos : comma - 1));
      if (comma != std::wstring::npos) d.text = trim(line.substr(comma + 1));
      if (!d.name.empty()) defs.push_back(d);
      continue;
    }
    // A pattern line before the first name line has no definition to belong to, and defs.back()
    // would be undefined on an empty list.
    if (defs.empty()) continue;
    std::vector<std::wstring> f = fields(line);
    // Field 0 is the alignment letter, not a length, so reading starts at 1. Bracketed elements
    // and text that does not start with a number add no dash.
    for (size_t i = 1; i < f.size(); ++i) {
      std::wstring v = trim(f[i]);
      if (v.empty() || v == L"[") continue;
      wchar_t* end = nullptr;
      double d = std::wcstod(v.c_str(), &end);
      if (end != v.c_str()) defs.back().dashes.push_back(d * scale);
    }
  }
  return defs;
}

bool wildMatch(const wchar_t* p, const wchar_t* s) {
  if (!*p) return !*s;
  // A star either matches nothing and is dropped, or swallows one character and stays. So CENTER*
  // takes both CENTER and CENTERX2, while CENTER? takes CENTER2 but neither of those.
  if (*p == L'*') return wildMatch(p + 1, s) || (*s && wildMatch(p, s + 1));
  if (!*s) return false;
  if (*p == L'?' || std::towupper(*p) == std::towupper(*s)) return wildMatch(p + 1, s + 1);
  return false;
}

bool readFile(const std::wstring& name, std::wstring& text) {
  // Binary mode delivers the bytes unchanged for the UTF-8 conversion; carriage returns are
  // removed later by trim.
  std::ifstream f(vxhost::systemPath(name.c_str()), std::ios::binary);
  if (!f) return false;
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  text = static_cast<const ACHAR*>(CString::fromUtf8(bytes.c_str()));
  return true;
}

}  // namespace

Acad::ErrorStatus acdbLoadLineTypeFile(const ACHAR* ltname, const ACHAR* fname, AcDbDatabase* db) {
  if (!ltname || !fname) return Acad::eInvalidInput;
  if (!db) db = acdbHostApplicationServices()->workingDatabase();
  if (!db) return Acad::eNoDatabase;
  std::wstring file = fname;
  size_t slash = file.find_last_of(L"/\\");
  std::wstring base = upper(slash == std::wstring::npos ? file : file.substr(slash + 1));
  std::vector<LinetypeDef> defs;
  if (base == L"ACAD.LIN") {
    defs = parse(kStandard, 1.0);
  } else if (base == L"ACADISO.LIN") {
    defs = parse(kStandard, 25.4);
    std::vector<LinetypeDef> iso = parse(kIsoPens, 1.0);
    defs.insert(defs.end(), iso.begin(), iso.end());
  } else {
    std::wstring text;
    if (!readFile(file, text)) return Acad::eFileNotFound;
    defs = parse(text, 1.0);
  }
  AcDbLinetypeTable* table = nullptr;
  // The table is opened only after the text has been read and parsed, so a missing file returns
  // with nothing left open. From here on the function must reach table->close().
  Acad::ErrorStatus es = db->getLinetypeTable(table, AcDb::kForWrite);
  if (es != Acad::eOk) return es;
  int matched = 0, added = 0;
  for (const LinetypeDef& d : defs) {
    if (!wildMatch(ltname, d.name.c_str())) continue;
    ++matched;
    // The match is counted before this skip, so that the end can tell an unknown name from one
    // already present.
    if (table->has(d.name.c_str())) continue;
    auto* rec = new AcDbLinetypeTableRecord();
    rec->setName(d.name.c_str());
    rec->setComments(d.text.c_str());
    // The dash count is set first because setDashLengthAt addresses the dashes by index.
    rec->setNumDashes(static_cast<int>(d.dashes.size()));
    double len = 0.0;
    for (size_t i = 0; i < d.dashes.size(); ++i) {
      rec->setDashLengthAt(static_cast<int>(i), d.dashes[i]);
      // Gaps are negative, so absolute values are summed: CENTER has 1.25, -.25, .25 and -.25,
      // which makes a pattern length of 2.0.
      len += std::fabs(d.dashes[i]);
    }
    rec->setPatternLength(len);
    if (table->add(rec) == Acad::eOk) {
      ++added;
      rec->close();
    } else {
      // After a failed add the record still belongs to this function; after a successful one the
      // database owns it and it only needs closing.
      delete rec;
    }
  }
  table->close();
  if (matched == 0) return Acad::eUndefinedLineType;
  return added > 0 ? Acad::eOk : Acad::eDuplicateRecordName;
}
