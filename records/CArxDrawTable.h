// Tables drawn into model space out of plain entities: a two-vertex
// polyline for every column and row boundary, a single-line text for every
// non-empty cell, and optionally a caption above and an annotation below.
//
// Configure with the setters, then call DrawTable. The table is laid out
// along the axes of the current user coordinate system from its upper-left
// corner (the base point, in world coordinates); its texts are turned by the
// angle of the X axis of the current named UCS (not turned when the current
// UCS has no name). Everything is drawn on the table's layer (created when
// missing), made current while drawing and then restored. With the
// create-group flag set, the lines form one group and the cell texts
// another, both under the group name. Texts that are all decimal digits get
// the number text style, others the text style; every text has the width
// factor 0.7.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API CArxDrawTable {
 public:
  // Layer "0", group name "*Table" (an anonymous group), no text styles,
  // text height 5, frame width 0.3, inner line width 0, colours 7, base
  // point at the origin, no columns, rows or cells, caption height 10,
  // annotation height 3, groups made.
  CArxDrawTable();
  virtual ~CArxDrawTable();
  CArxDrawTable(const CArxDrawTable&) = delete;
  CArxDrawTable& operator=(const CArxDrawTable&) = delete;

  void SetLayer(CString name);
  void SetGroupName(CString name);
  void SetIsCreateGroup(int flag);
  void SetTextHeight(double h);
  // Polyline widths (drawing units, every segment) of the outer and the
  // inner boundary lines.
  void SetFrameLW(double w);
  void SetTableLW(double w);
  void SetFrameColor(int colorIndex);
  void SetTableColor(int colorIndex);
  void SetTextColor(int colorIndex);
  // The upper-left corner, in world coordinates.
  void SetDrawBasePoint(AcGePoint3d pt);
  // Empty for none.
  void SetCaption(CString text);
  void SetCaptionTextHeight(double h);
  void SetTrailAnnotate(CString text);
  void SetTrailAnnotateTextHeight(double h);
  // Sets the text style and the number text style both; set the number
  // style after it to have two.
  void SetTextStyle(AcDbObjectId style);
  void SetNumTextStyle(AcDbObjectId style);
  // Cell texts in row-major order; an empty entry leaves its cell blank,
  // entries past the last cell are not drawn.
  void SetTableData(CStringArray& cells);
  // Column widths left to right, and their sum as the table's width.
  void SetColWidth(AcGeDoubleArray widths);
  // Row heights top to bottom, and their sum as the table's height.
  void SetRowWidth(AcGeDoubleArray heights);

  // Draws the table. ids receives the n + 1 vertical lines from left to
  // right, the m + 1 horizontal lines from top to bottom, the cell texts in
  // row-major order, then the caption and the annotation; an entity that
  // could not be made is there as a null identifier.
  void DrawTable(AcDbObjectIdArray& ids);

 private:
  void DrawTableCell(AcDbObjectIdArray& ids);
  void DrawTableText(AcDbObjectIdArray& ids);
  void drawLine(const AcGePoint3d& from, const AcGePoint3d& to, bool frame, AcDbObjectId groupId,
                AcDbObjectIdArray& ids);
  AcDbObjectId styleFor(const CString& text) const;

  CString m_layer;
  CString m_groupName;
  AcDbObjectId m_textStyle;
  AcDbObjectId m_numTextStyle;
  double m_textHeight;
  double m_frameWidth;
  double m_innerWidth;
  int m_frameColor;
  int m_innerColor;
  int m_textColor;
  AcGePoint3d m_basePoint;
  AcGeDoubleArray m_colWidths;
  AcGeDoubleArray m_rowHeights;
  CStringArray m_tableData;
  double m_totalWidth;
  double m_totalHeight;
  CString m_caption;
  double m_captionHeight;
  CString m_trailAnnotate;
  double m_trailAnnotateHeight;
  int m_createGroup;
};
