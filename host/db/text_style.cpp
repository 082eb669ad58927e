// The typeface of text style records, and AcGiTextStyle on the text metric
// model.
#include "db/text_style.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "db/symtab.h"
#include "db/text_metrics_internal.h"

namespace {

// Keeps a typeface, its bold and italic marks, charset and pitch in two places: packed into the
// ACAD extended data of a text style record, and as plain members of AcGiTextStyle. For the
// record, setFont builds a resbuf chain of a name (1000) and a flag word (1071), and font unpacks
// the same two groups, so the bit layout must stay equal in both. AcGiTextStyle's extents measures
// with size, width factor and obliquing angle; the font names affect just what loadStyleRec
// answers.
constexpr Adesk::Int32 kBoldFlag = 0x1000000;
constexpr Adesk::Int32 kItalicFlag = 0x2000000;

resbuf* newString(int code, const ACHAR* s) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rstring = acutNewString(s);
  return rb;
}

}  // namespace

// typeface receives a new copy, an empty string when no name is stored. Missing flags read as 0:
// not bold, not italic, charset 0, pitch 0.
Acad::ErrorStatus AcDbTextStyleTableRecord::font(ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                                                 int& pitchAndFamily) const {
  assertReadEnabled();
  std::wstring name;
  Adesk::Int32 flags = 0;
  resbuf* chain = xData(L"ACAD");
  bool seenName = false, seenFlags = false;
  // The walk starts at the second node because the first one holds the application name. The first
  // 1000 and the first 1071 win; later ones are passed over.
  for (resbuf* rb = chain ? chain->rbnext : nullptr; rb; rb = rb->rbnext) {
    if (rb->restype == 1000 && !seenName) {
      name = rb->resval.rstring ? rb->resval.rstring : L"";
      seenName = true;
    } else if (rb->restype == 1071 && !seenFlags) {
      flags = rb->resval.rlong;
      seenFlags = true;
    }
  }
  acutRelRb(chain);
  typeface = acutNewString(name.c_str());
  bold = (flags & kBoldFlag) != 0;
  italic = (flags & kItalicFlag) != 0;
  // A flag word of 0x1000122 gives bold, charset 1 and pitch and family 0x22 (34).
  charset = (flags >> 8) & 0xFF;
  pitchAndFamily = flags & 0xFF;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFont(const ACHAR* typeface, bool bold, bool italic,
                                                    int charset, int pitchAndFamily) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  resbuf* head = newString(AcDb::kDxfRegAppName, L"ACAD");
  // Without a typeface the chain is the bare application name, the ObjectARX way to remove that
  // application's data from an object.
  if (typeface && *typeface) {
    head->rbnext = newString(1000, typeface);
    resbuf* flags = acutNewRb(1071);
    flags->resval.rlong = (pitchAndFamily & 0xFF) | ((charset & 0xFF) << 8) | (bold ? kBoldFlag : 0) |
                          (italic ? kItalicFlag : 0);
    head->rbnext->rbnext = flags;
  }
  Acad::ErrorStatus es = setXData(head);
  // The chain is released here whether or not setXData succeeded.
  acutRelRb(head);
  return es;
}

AcGiTextStyle::AcGiTextStyle(AcDbDatabase*) {}

AcGiTextStyle::AcGiTextStyle(const ACHAR* fontName, const ACHAR* bigFontName, double textSize, double xScale,
                             double obliqueAngle, double trackingPercent, bool isBackward, bool isUpsideDown,
                             bool isVertical, bool isOverlined, bool isUnderlined, const ACHAR* styleName)
    : file_(fontName ? fontName : L""),
      bigFont_(bigFontName ? bigFontName : L""),
      name_(styleName ? styleName : L""),
      size_(textSize),
      xScale_(xScale),
      oblique_(obliqueAngle),
      tracking_(trackingPercent),
      backward_(isBackward),
      upsideDown_(isUpsideDown),
      vertical_(isVertical),
      underlined_(isUnderlined),
      overlined_(isOverlined) {}

AcGiTextStyle::~AcGiTextStyle() = default;

// The answer is a bit set: a typeface plus a big font file gives 3, a big font alone 2.
int AcGiTextStyle::loadStyleRec(AcGiContext*) const {
  int loaded = 0;
  if (!typeface_.empty() || !file_.empty()) loaded |= 1;
  if (!bigFont_.empty()) loaded |= 2;
  return loaded;
}

Acad::ErrorStatus AcGiTextStyle::setFont(const ACHAR* typeface, bool bold, bool italic, int charset,
                                         int pitchAndFamily) {
  typeface_ = typeface ? typeface : L"";
  bold_ = bold;
  italic_ = italic;
  charset_ = charset;
  pitchAndFamily_ = pitchAndFamily;
  return Acad::eOk;
}

Acad::ErrorStatus AcGiTextStyle::font(ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                                      int& pitchAndFamily) const {
  typeface = acutNewString(typeface_.c_str());
  bold = bold_;
  italic = italic_;
  charset = charset_;
  pitchAndFamily = pitchAndFamily_;
  return Acad::eOk;
}

void AcGiTextStyle::setFileName(const ACHAR* name) { file_ = name ? name : L""; }
void AcGiTextStyle::setBigFontFileName(const ACHAR* name) { bigFont_ = name ? name : L""; }

Acad::ErrorStatus AcGiTextStyle::setStyleName(const ACHAR* name) {
  name_ = name ? name : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcGiTextStyle::styleName(const ACHAR*& name) const {
  name = name_.c_str();
  return Acad::eOk;
}

AcGePoint2d AcGiTextStyle::extents(const ACHAR* text, bool, int length, bool raw, AcGiWorldDraw*) const {
  std::wstring s = text ? text : L"";
  // The cut counts characters as written, before codes are read: "%%d" with length 2 leaves "%%".
  if (length >= 0 && static_cast<size_t>(length) < s.size()) s.resize(static_cast<size_t>(length));
  double width = 0.0;
  if (raw) {
    for (wchar_t c : s) width += vxhost::charAdvance(c);
    width *= size_ * xScale_;
  } else {
    width = vxhost::textWidth(s, size_, xScale_);
  }
  // The top edge moves along the baseline by the slant; the box takes in
  // both edges, as the extents of a text do.
  double slant = size_ * std::tan(oblique_);
  // With width 10, size 2 and a slant of 45 degrees the top edge runs from 2 to 12, so the box is
  // 12 wide. At -45 degrees it runs from -2 to 8, and the box, from -2 to 10, is again 12.
  double lo = std::min(0.0, slant), hi = std::max(width, width + slant);
  return AcGePoint2d(hi - lo, size_);
}
