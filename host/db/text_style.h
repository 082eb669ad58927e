// AcGiTextStyle: a text style for measuring text, filled by hand or from a
// text style record, with the host's text metric model (text_metrics.h).
//
// There are no font files: every typeface and font file resolves to the
// metric model, so a string measures the same whatever the font, as an
// AcDbText of the style's size, width factor and obliquing angle does.
#pragma once

#include "db/database.h"
#include "ge/point2d.h"

class AcGiWorldDraw;
class AcGiContext;

class VXHOST_API AcGiTextStyle {
 public:
  explicit AcGiTextStyle(AcDbDatabase* db = nullptr);
  AcGiTextStyle(const ACHAR* fontName, const ACHAR* bigFontName, double textSize, double xScale,
                double obliqueAngle, double trackingPercent, bool isBackward, bool isUpsideDown,
                bool isVertical, bool isOverlined, bool isUnderlined, const ACHAR* styleName = nullptr);
  virtual ~AcGiTextStyle();
  AcGiTextStyle(const AcGiTextStyle&) = default;
  AcGiTextStyle& operator=(const AcGiTextStyle&) = default;

  // Makes the style ready for measuring. Answers the fonts that resolved:
  // 1 for the primary font (a typeface or font file name), plus 2 for a big
  // font file; 0 when the style names no font (it still measures).
  int loadStyleRec(AcGiContext* context = nullptr) const;

  Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily);
  // typeface is a copy the caller frees with acutDelString.
  Acad::ErrorStatus font(ACHAR*& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  void setFileName(const ACHAR* name);
  const ACHAR* fileName() const { return file_.c_str(); }
  void setBigFontFileName(const ACHAR* name);
  const ACHAR* bigFontFileName() const { return bigFont_.c_str(); }
  Acad::ErrorStatus setStyleName(const ACHAR* name);
  Acad::ErrorStatus styleName(const ACHAR*& name) const;

  // Height of the text; 0 measures nothing.
  void setTextSize(double size) { size_ = size; }
  double textSize() const { return size_; }
  // Width factor.
  void setXScale(double scale) { xScale_ = scale; }
  double xScale() const { return xScale_; }
  // Slant of the characters from the vertical, radians.
  void setObliquingAngle(double angle) { oblique_ = angle; }
  double obliquingAngle() const { return oblique_; }
  void setTrackingPercent(double percent) { tracking_ = percent; }
  double trackingPercent() const { return tracking_; }
  void setBackward(bool on) { backward_ = on; }
  bool isBackward() const { return backward_; }
  void setUpsideDown(bool on) { upsideDown_ = on; }
  bool isUpsideDown() const { return upsideDown_; }
  void setVertical(bool on) { vertical_ = on; }
  bool isVertical() const { return vertical_; }
  void setUnderlined(bool on) { underlined_ = on; }
  bool isUnderlined() const { return underlined_; }
  void setOverlined(bool on) { overlined_ = on; }
  bool isOverlined() const { return overlined_; }

  // The size of the box of the first length characters of text (all of
  // them when length is negative) drawn in this style on one line from the
  // origin: x the width of the box along the baseline, y its height (the
  // text size). The box is the one AcDbText extents give: from the insertion
  // point to the advance of the characters, the top edge slanted by the
  // obliquing angle. raw false reads the special codes %%d %%p %%c %%% %%u
  // %%o as text does; raw true counts every character as written. penups
  // makes no difference (the model draws no strokes). A null text is empty.
  AcGePoint2d extents(const ACHAR* text, bool penups, int length, bool raw,
                      AcGiWorldDraw* context = nullptr) const;

 private:
  std::wstring typeface_, file_, bigFont_, name_;
  bool bold_ = false, italic_ = false;
  int charset_ = 0, pitchAndFamily_ = 0;
  double size_ = 0.0, xScale_ = 1.0, oblique_ = 0.0, tracking_ = 1.0;
  bool backward_ = false, upsideDown_ = false, vertical_ = false, underlined_ = false, overlined_ = false;
};
