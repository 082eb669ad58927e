// Single-line texts, text styles and measuring text.
//
// Results are 1 for success and 0 for failure unless said otherwise. Every
// text made here has the width factor 0.7.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxText {
  VARNOX_UTILITY_CLASS(ArxText)

  // A new text in model space whose alignment point is pt, in the drawing's
  // current style. mode: 1 (and any value outside 1 to 7) left middle,
  // 2 centre middle, 3 right middle, 4 centre bottom, 5 centre top, 6 right
  // bottom, 7 left bottom. rotation in radians. textId is null on failure.
  static int Arx_CreateText(AcGePoint3d pt, CString text, double height, double rotation, int mode,
                            int colorIndex, AcDbObjectId& textId);
  // The same in the given text style.
  static int Arx_CreateText(AcGePoint3d pt, CString text, double height, double rotation, int mode,
                            int colorIndex, AcDbObjectId style, AcDbObjectId& textId);
  // The text style of that name, created when missing with the typeface
  // "宋体" and the fixed size 4.0. styleId is null on failure.
  static int Arx_GetTextStyle(CString name, AcDbObjectId& styleId);
  // The style's typeface, else its font file, else its big font file;
  // "txt.shx" for a style that does not exist (still 1). 0 when the text
  // style table cannot be opened or the style names no font at all.
  static int Arx_GetTextStyleFontName(CString styleName, CString& fontName);
  // giStyle takes the record's typeface, size, width factor and obliquing
  // angle (not its font files) and is loaded.
  static int Arx_getTextStyleFromId(AcGiTextStyle& giStyle, AcDbObjectId styleId);
  // The length along X of text drawn as a new text of the drawing's
  // defaults, measured on a temporary text in model space that is erased
  // again (taken out altogether when the drawing refuses the erase, on a
  // locked current layer); 10.0 when it cannot be measured.
  static double Arx_GetTextLength(CString text);
  // Sets the height of a text (attributes and attribute definitions too) or
  // a multiline text; 0 for any other entity, which is left unchanged.
  static int Arx_ChangeTextHeight(AcDbObjectId id, double height);
  // All text style names, in table order.
  static void Arx_GetCTextStyleNameArr(CStringArray& names);
};
