// Tables of lines and texts.
#include "records/CArxDrawTable.h"

#include "entity/ArxEntity.h"
#include "entity/ArxTransClass.h"
#include "geometry/ArxPolyline.h"
#include "records/ArxGroup.h"
#include "records/ArxLayer.h"
#include "records/ArxText.h"
#include "records/ArxUCS.h"
#include "spatial/ArxJudgeClass.h"

namespace {

// The table is laid out in the current user coordinate system, and each point is converted to
// world coordinates just before its entity is created. DrawTable runs the line pass, then the cell
// text pass, then adds the caption and the annotation. Each of these three stages makes the
// table's layer current and puts the previous one back, so none depends on the layer another left
// behind. The layout relies on the total width and height, which are kept up to date by the
// setters for the column widths and row heights.
void restoreLayer(AcDbObjectId previous) {
  acdbHostApplicationServices()->workingDatabase()->setClayer(previous);
}

// Only the texts need this angle; the lines get their direction from the conversion of both end
// points.
double ucsAngle() {
  double angle = 0.0;
  ArxUCS::Arx_getcCoordinateXangle(angle);
  return angle;
}

}  // namespace

CArxDrawTable::CArxDrawTable()
    : m_layer(L"0"),
      m_groupName(L"*Table"),
      m_textHeight(5.0),
      m_frameWidth(0.3),
      m_innerWidth(0.0),
      m_frameColor(7),
      m_innerColor(7),
      m_textColor(7),
      m_basePoint(0.0, 0.0, 0.0),
      m_totalWidth(0.0),
      m_totalHeight(0.0),
      m_captionHeight(10.0),
      m_trailAnnotateHeight(3.0),
      m_createGroup(1) {}

CArxDrawTable::~CArxDrawTable() = default;

void CArxDrawTable::SetLayer(CString name) { m_layer = name; }
void CArxDrawTable::SetGroupName(CString name) { m_groupName = name; }
void CArxDrawTable::SetIsCreateGroup(int flag) { m_createGroup = flag; }
void CArxDrawTable::SetTextHeight(double h) { m_textHeight = h; }
void CArxDrawTable::SetFrameLW(double w) { m_frameWidth = w; }
void CArxDrawTable::SetTableLW(double w) { m_innerWidth = w; }
void CArxDrawTable::SetFrameColor(int colorIndex) { m_frameColor = colorIndex; }
void CArxDrawTable::SetTableColor(int colorIndex) { m_innerColor = colorIndex; }
void CArxDrawTable::SetTextColor(int colorIndex) { m_textColor = colorIndex; }
void CArxDrawTable::SetDrawBasePoint(AcGePoint3d pt) { m_basePoint = pt; }
void CArxDrawTable::SetCaption(CString text) { m_caption = text; }
void CArxDrawTable::SetCaptionTextHeight(double h) { m_captionHeight = h; }
void CArxDrawTable::SetTrailAnnotate(CString text) { m_trailAnnotate = text; }
void CArxDrawTable::SetTrailAnnotateTextHeight(double h) { m_trailAnnotateHeight = h; }

void CArxDrawTable::SetTextStyle(AcDbObjectId style) {
  m_textStyle = style;
  m_numTextStyle = style;
}

void CArxDrawTable::SetNumTextStyle(AcDbObjectId style) { m_numTextStyle = style; }
void CArxDrawTable::SetTableData(CStringArray& cells) { m_tableData.Copy(cells); }

void CArxDrawTable::SetColWidth(AcGeDoubleArray widths) {
  m_colWidths = widths;
  // Rebuilt from zero, so a second call replaces the old total. Widths 20, 30 and 50 give 100,
  // which becomes the length of the horizontal lines and puts the caption at 50.
  m_totalWidth = 0.0;
  for (int i = 0; i < m_colWidths.length(); ++i) m_totalWidth += m_colWidths[i];
}

void CArxDrawTable::SetRowWidth(AcGeDoubleArray heights) {
  m_rowHeights = heights;
  // The same for the rows: the sum is the length of the vertical lines and decides how far down
  // the annotation goes.
  m_totalHeight = 0.0;
  for (int i = 0; i < m_rowHeights.length(); ++i) m_totalHeight += m_rowHeights[i];
}

AcDbObjectId CArxDrawTable::styleFor(const CString& text) const {
  return ArxJudgeClass::Arx_JudgeIsDigitOfText(text) ? m_numTextStyle : m_textStyle;
}

void CArxDrawTable::DrawTable(AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  // Two separate arrays are needed because each pass empties the one it is given; handing ids to
  // both would lose the lines.
  AcDbObjectIdArray lines, texts;
  DrawTableCell(lines);
  ids.append(lines);
  DrawTableText(texts);
  ids.append(texts);

  // Needed again, because both passes have already restored the previous layer.
  AcDbObjectId previous = ArxLayer::Arx_setLayer(m_layer);
  AcGePoint3d p0 = ArxTransClass::Arx_WcsToUcsPoint(m_basePoint);
  if (!m_caption.IsEmpty()) {
    double angle = ucsAngle();
    // With a total width of 100 and a caption height of 10, this is 50 to the right of the corner
    // and 15 above it.
    AcGePoint3d at = p0 + AcGeVector3d(m_totalWidth * 0.5, m_captionHeight * 1.5, 0.0);
    AcDbObjectId id;
    ArxText::Arx_CreateText(ArxTransClass::Arx_UcsToWcsPoint(at), m_caption, m_captionHeight, angle, 2,
                            m_textColor, styleFor(m_caption), id);
    ids.append(id);
  }
  if (!m_trailAnnotate.IsEmpty()) {
    double angle = ucsAngle();
    // Measured from the top corner: a table 40 high with an annotation height of 3 gives 44.5
    // down, which is 4.5 below the bottom line.
    AcGePoint3d at = p0 + AcGeVector3d(0.0, -(m_totalHeight + m_trailAnnotateHeight * 1.5), 0.0);
    AcDbObjectId id;
    ArxText::Arx_CreateText(ArxTransClass::Arx_UcsToWcsPoint(at), m_trailAnnotate, m_trailAnnotateHeight,
                            angle, 1, m_textColor, styleFor(m_trailAnnotate), id);
    ids.append(id);
  }
  restoreLayer(previous);
}

void CArxDrawTable::drawLine(const AcGePoint3d& from, const AcGePoint3d& to, bool frame, AcDbObjectId groupId,
                             AcDbObjectIdArray& ids) {
  AcGePoint3dArray pts;
  pts.append(ArxTransClass::Arx_UcsToWcsPoint(from));
  pts.append(ArxTransClass::Arx_UcsToWcsPoint(to));
  AcGeDoubleArray bulges;
  // One bulge for each vertex; 0 makes the segment straight.
  bulges.append(0.0);
  bulges.append(0.0);
  AcDbObjectId id = ArxPolyline::Arx_CreatePolyine(pts, bulges);
  ArxPolyline::Arx_ChangeAllPLWidth(id, frame ? m_frameWidth : m_innerWidth);
  ArxEntity::Arx_ChangeEntColor(id, frame ? m_frameColor : m_innerColor);
  if (m_createGroup) ArxGroup::Arx_addEntToGroup(id, groupId);
  // Appended without a check, so a line's place in ids does not depend on whether the others could
  // be made.
  ids.append(id);
}

void CArxDrawTable::DrawTableCell(AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  AcDbObjectId previous = ArxLayer::Arx_setLayer(m_layer);
  AcDbObjectId groupId;
  if (m_createGroup) ArxGroup::Arx_CreateGroup(m_groupName, groupId);

  AcGePoint3d p0 = ArxTransClass::Arx_WcsToUcsPoint(m_basePoint);
  int n = m_colWidths.length(), m = m_rowHeights.length();
  AcGePoint3d c = p0;
  // Starting at -1 draws the left edge before any width is added. From x = 0, widths 20 and 30
  // give lines at 0, 20 and 50; the first and the last get the frame's width and colour, the
  // middle one the inner settings.
  for (int i = -1; i < n; ++i) {
    if (i >= 0) c.x += m_colWidths[i];
    drawLine(c, AcGePoint3d(c.x, c.y - m_totalHeight, c.z), i == -1 || i == n - 1, groupId, ids);
  }
  // Back to the corner, since the column loop has moved c to the right edge.
  c = p0;
  for (int j = -1; j < m; ++j) {
    // Rows grow towards negative y: heights 10 and 10 from y = 0 give lines at 0, -10 and -20.
    if (j >= 0) c.y -= m_rowHeights[j];
    drawLine(c, AcGePoint3d(c.x + m_totalWidth, c.y, c.z), j == -1 || j == m - 1, groupId, ids);
  }
  restoreLayer(previous);
}

void CArxDrawTable::DrawTableText(AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  double angle = ucsAngle();
  CStringArray work;
  work.Copy(m_tableData);
  AcDbObjectId previous = ArxLayer::Arx_setLayer(m_layer);
  AcDbObjectId groupId;
  if (m_createGroup) ArxGroup::Arx_CreateGroup(m_groupName, groupId);

  AcGePoint3d p0 = ArxTransClass::Arx_WcsToUcsPoint(m_basePoint);
  int n = m_colWidths.length(), m = m_rowHeights.length();
  int next = 0;
  double top = p0.y;
  for (int r = 0; r < m; ++r) {
    double left = p0.x;
    for (int c = 0; c < n; ++c) {
      CString text;
      // next also advances over empty entries, so a blank keeps its place. With 3 columns, entry 4
      // is the second cell of the second row. Once the entries run out, the remaining cells stay
      // empty.
      if (next < work.GetSize()) text = work[next++];
      // From a corner at (0, 0), with widths 20 and 30 and a first row 10 high, the second cell is
      // centred at (35, -5).
      AcGePoint3d centre(left + m_colWidths[c] / 2.0, top - m_rowHeights[r] / 2.0, 0.0);
      // Has to come before the test for an empty text: its continue would otherwise skip the step
      // and shift the rest of the row to the left.
      left += m_colWidths[c];
      if (text.IsEmpty()) continue;
      AcDbObjectId id;
      ArxText::Arx_CreateText(ArxTransClass::Arx_UcsToWcsPoint(centre), text, m_textHeight, angle, 2,
                              m_textColor, styleFor(text), id);
      if (m_createGroup) ArxGroup::Arx_addEntToGroup(id, groupId);
      ids.append(id);
    }
    top -= m_rowHeights[r];
  }
  restoreLayer(previous);
}
