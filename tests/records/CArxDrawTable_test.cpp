// Tables drawn from polylines and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

AcGeDoubleArray values(std::initializer_list<double> v) {
  AcGeDoubleArray out;
  for (double d : v) out.append(d);
  return out;
}

struct Line {
  AcGePoint3d from, to;
  double width;
  int color;
  AcDbObjectId layer;
};

struct Text {
  CString text;
  AcGePoint3d at;
  double height, rotation, widthFactor;
  AcDb::TextHorzMode h;
  AcDb::TextVertMode v;
  int color;
  AcDbObjectId style, layer;
};

class DrawTableTest : public HostTest {
 protected:
  // A table line is expected to be a polyline of exactly two vertices. The method returns false
  // when the id does not open as a polyline, when the vertex count differs, or when the segment
  // tapers. Only in the first case is the output left untouched, so callers assert the result
  // before they look at the fields.
  bool readLine(AcDbObjectId id, Line& l) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    bool ok = pl->numVerts() == 2;
    pl->getPointAt(0, l.from);
    pl->getPointAt(1, l.to);
    double s = 0, e = 0;
    pl->getWidthsAt(0, s, e);
    l.width = s;
    // One width field can describe the segment only if it is as wide at its end as at its start,
    // so unequal widths count as a failed read.
    ok = ok && s == e;
    l.color = pl->colorIndex();
    l.layer = pl->layerId();
    pl->close();
    return ok;
  }

  bool readText(AcDbObjectId id, Text& t) {
    AcDbText* tx = nullptr;
    if (acdbOpenObject(tx, id, AcDb::kForRead) != Acad::eOk) return false;
    // The braces fill the fields by position, so this list must keep the order in which Text
    // declares them. The point taken is the alignment point, which is the one that governs centred
    // and middle-aligned text.
    t = {tx->textStringConst(), tx->alignmentPoint(), tx->height(),     tx->rotation(),  tx->widthFactor(),
         tx->horizontalMode(),  tx->verticalMode(),   tx->colorIndex(), tx->textStyle(), tx->layerId()};
    tx->close();
    return true;
  }

  // The groups of the group dictionary with their members.
  std::vector<AcDbObjectIdArray> groups() {
    // One array of member ids per group, in the order the dictionary iterator gives the groups.
    // The example test relies on that order when it takes the first entry for the lines and the
    // second for the cell texts.
    std::vector<AcDbObjectIdArray> out;
    AcDbDictionary* dict = nullptr;
    EXPECT_EQ(db->getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
    AcDbDictionaryIterator* it = dict->newIterator();
    for (; !it->done(); it->next()) {
      AcDbGroup* g = nullptr;
      if (acdbOpenObject(g, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      AcDbObjectIdArray ids;
      g->allEntityIds(ids);
      out.push_back(ids);
      g->close();
    }
    // The caller owns the iterator that newIterator returns, so it is deleted here, before the
    // dictionary is closed.
    delete it;
    dict->close();
    return out;
  }

  // Two columns of 20 and 30 and three rows of 8 make a table 50 wide and 24 high. The strings
  // fill it row by row: "A" in row 0, an empty one beside it, "12" at the start of row 1. The
  // empty string and the three cells without a string produce no text entity, which leaves two
  // cell texts.
  void configureExample(CArxDrawTable& t) {
    t.SetColWidth(values({20, 30}));
    t.SetRowWidth(values({8, 8, 8}));
    CStringArray cells;
    cells.Add(L"A");
    cells.Add(L"");
    cells.Add(L"12");
    t.SetTableData(cells);
  }
};

void expectPoint(const AcGePoint3d& actual, const AcGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol) << "y " << actual.y;
  EXPECT_NEAR(actual.y, expected.y, tol) << "x " << actual.x;
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST_F(DrawTableTest, ExampleLayoutInTheWorldSystem) {
  AcDbObjectId words, digits;
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"文字", words), 1);
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"数字", digits), 1);
  AcDbObjectId before = db->clayer();
  CArxDrawTable t;
  configureExample(t);
  t.SetLayer(L"表格");
  // The general style has to be set before the number style, because SetTextStyle also replaces
  // the style used for numbers. In the other order "12" would be drawn in the words style.
  t.SetTextStyle(words);
  t.SetNumTextStyle(digits);
  t.SetFrameColor(1);
  t.SetTableColor(2);
  t.SetTextColor(3);
  t.SetTableLW(0.1);
  t.SetCaption(L"桥梁一览表");
  t.SetTrailAnnotate(L"注：单位 m");
  AcDbObjectIdArray ids;
  ids.append(AcDbObjectId());  // emptied first
  t.DrawTable(ids);
  EXPECT_EQ(db->clayer(), before);
  AcDbObjectId tableLayer;
  ASSERT_EQ(ArxLayer::Arx_FindLayerFromName(L"表格", tableLayer), 1);

  // 3 vertical lines, 4 horizontal ones, 2 cell texts, caption, annotation.
  ASSERT_EQ(ids.length(), 11);
  // The ids come as vertical lines from left to right, then horizontal lines from top to bottom.
  // The table hangs down from its base point, so y runs from 0 to -24. The first and last line of
  // each direction belong to the frame, the others to the inner grid.
  struct LineRow {
    AcGePoint3d from, to;
    bool frame;
  } lines[] = {
      {{0, 0, 0}, {0, -24, 0}, true},    {{20, 0, 0}, {20, -24, 0}, false},
      {{50, 0, 0}, {50, -24, 0}, true},  {{0, 0, 0}, {50, 0, 0}, true},
      {{0, -8, 0}, {50, -8, 0}, false},  {{0, -16, 0}, {50, -16, 0}, false},
      {{0, -24, 0}, {50, -24, 0}, true},
  };
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    Line l;
    ASSERT_TRUE(readLine(ids[i], l));
    expectPoint(l.from, lines[i].from);
    expectPoint(l.to, lines[i].to);
    // SetTableLW reaches only the inner lines. The frame width is not set in this test, so 0.3 is
    // what a new table starts with.
    EXPECT_DOUBLE_EQ(l.width, lines[i].frame ? 0.3 : 0.1);
    EXPECT_EQ(l.color, lines[i].frame ? 1 : 2);
    EXPECT_EQ(l.layer, tableLayer);
  }
  // Cell texts sit at the cell centre: "A" at 20 / 2 = 10 and -8 / 2 = -4, "12" one row lower at
  // -8 - 4 = -12. The caption is centred on the table width, 50 / 2 = 25, and 15 above the top
  // edge. The annotation starts at the left edge, 4.5 below the bottom at -24. Only the numeric
  // cell takes the number style.
  struct TextRow {
    const wchar_t* text;
    AcGePoint3d at;
    double height;
    AcDb::TextHorzMode h;
    AcDbObjectId style;
  } texts[] = {
      {L"A", {10, -4, 0}, 5.0, AcDb::kTextCenter, words},
      {L"12", {10, -12, 0}, 5.0, AcDb::kTextCenter, digits},
      {L"桥梁一览表", {25, 15, 0}, 10.0, AcDb::kTextCenter, words},
      {L"注：单位 m", {0, -28.5, 0}, 3.0, AcDb::kTextLeft, words},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(CString(texts[i].text).toUtf8());
    Text tx;
    // The seven lines come first in ids, so the texts start at index 7: cells, then caption, then
    // annotation.
    ASSERT_TRUE(readText(ids[7 + i], tx));
    EXPECT_EQ(tx.text, texts[i].text);
    expectPoint(tx.at, texts[i].at);
    EXPECT_DOUBLE_EQ(tx.height, texts[i].height);
    EXPECT_EQ(tx.h, texts[i].h);
    EXPECT_EQ(tx.v, AcDb::kTextVertMid);
    EXPECT_DOUBLE_EQ(tx.rotation, 0.0);
    EXPECT_DOUBLE_EQ(tx.widthFactor, 0.7);
    EXPECT_EQ(tx.color, 3);
    EXPECT_EQ(tx.style, texts[i].style);
    EXPECT_EQ(tx.layer, tableLayer);
  }

  // The lines in one group, the cell texts in another; caption and
  // annotation in none.
  std::vector<AcDbObjectIdArray> gs = groups();
  ASSERT_EQ(gs.size(), 2u);
  ASSERT_EQ(gs[0].length(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(gs[0][i], ids[i]);
  ASSERT_EQ(gs[1].length(), 2);
  EXPECT_EQ(gs[1][0], ids[7]);
  EXPECT_EQ(gs[1][1], ids[8]);

  // Drawing again draws a new table.
  AcDbObjectIdArray again;
  t.DrawTable(again);
  EXPECT_EQ(again.length(), 11);
  EXPECT_NE(again[0], ids[0]);
  // The second drawing adds two groups of its own and leaves the first two in place.
  EXPECT_EQ(groups().size(), 4u);
}

TEST_F(DrawTableTest, LayoutFollowsARotatedNamedSystem) {
  // A named system at survey coordinates, turned by 30 degrees.
  CStringArray names;
  names.Add(L"桥轴");
  AcGePoint3dArray origins;
  AcGePoint3d origin(4.5e6, 3.2e6, 0);
  origins.append(origin);
  AcGeDoubleArray angles = values({30});
  ASSERT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, angles), 1);
  AcDbObjectId ucsId;
  ASSERT_EQ(ArxUCS::Arx_getCoordinate(L"桥轴", ucsId), 1);
  AcGeVector3d x, y;
  {
    AcDbUCSTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, ucsId, AcDb::kForRead), Acad::eOk);
    // The axes are read back from the stored record, so the expected points use the very
    // directions the record holds and not a second computation of the angle.
    x = rec->xAxis();
    y = rec->yAxis();
    rec->close();
  }
  AcGeMatrix3d ucs;
  ucs.setCoordSystem(origin, x, y, x.crossProduct(y));
  // The current matrix and the UCS name in the database are both set, so that they describe the
  // same system when the table is drawn.
  ASSERT_EQ(acedSetCurrentUCS(ucs), Acad::eOk);
  ASSERT_EQ(db->setUcsname(ucsId), Acad::eOk);
  // Turns table coordinates (u, v), measured along the axes of the named system, into a world
  // point.
  auto toWorld = [&](double u, double v) { return origin + x * u + y * v; };

  CArxDrawTable t;
  configureExample(t);
  t.SetCaption(L"标题");
  t.SetTrailAnnotate(L"99");
  // The base point is given in world coordinates, although the table is laid out along the axes of
  // the named system.
  t.SetDrawBasePoint(toWorld(5, 5));
  t.SetIsCreateGroup(0);
  AcDbObjectIdArray ids;
  t.DrawTable(ids);
  ASSERT_EQ(ids.length(), 11);
  // These are the lines of the example shifted by the base point (5, 5): the verticals end at 5 -
  // 24 = -19, and index 5, the third horizontal, lies at 5 - 16 = -11.
  struct Row {
    int index;
    double u0, v0, u1, v1;
  } lines[] = {
      {0, 5, 5, 5, -19}, {1, 25, 5, 25, -19}, {2, 55, 5, 55, -19}, {3, 5, 5, 55, 5}, {5, 5, -11, 55, -11}};
  for (const Row& r : lines) {
    SCOPED_TRACE(r.index);
    Line l;
    ASSERT_TRUE(readLine(ids[r.index], l));
    // Neighbouring doubles near 4.5e6 are about 1e-9 apart, so the default tolerance of
    // expectPoint would fail on rounding alone.
    expectPoint(l.from, toWorld(r.u0, r.v0), 1e-6);
    expectPoint(l.to, toWorld(r.u1, r.v1), 1e-6);
  }
  double turn = AcGeVector2d(x.x, x.y).angle();
  // The expected angle is built with 3.1415926. With a full-precision pi it would differ by about
  // 9e-9, far more than the tolerance of 1e-12, so this check pins the shortened constant.
  EXPECT_NEAR(turn, 30.0 / 180.0 * 3.1415926, 1e-12);
  // The text points of the example, also shifted by (5, 5): the caption at 25 + 5 = 30 and 15 + 5
  // = 20, the annotation at -28.5 + 5 = -23.5.
  struct TextRow {
    int index;
    double u, v;
  } texts[] = {{7, 15, 1}, {8, 15, -7}, {9, 30, 20}, {10, 5, -23.5}};
  for (const TextRow& r : texts) {
    SCOPED_TRACE(r.index);
    Text tx;
    ASSERT_TRUE(readText(ids[r.index], tx));
    expectPoint(tx.at, toWorld(r.u, r.v), 1e-6);
    EXPECT_DOUBLE_EQ(tx.rotation, turn);
  }
  EXPECT_TRUE(groups().empty());
}

TEST_F(DrawTableTest, DegenerateAndOddlySizedTables) {
  // No columns: one frame line at the base point and no texts; the
  // horizontal lines have length 0.
  CArxDrawTable none;
  none.SetRowWidth(values({5}));
  CStringArray cells;
  cells.Add(L"lost");
  none.SetTableData(cells);
  none.SetDrawBasePoint(AcGePoint3d(1, 2, 0));
  AcDbObjectIdArray ids;
  none.DrawTable(ids);
  // One vertical line and, for the single row, two horizontal ones. The cell string has no column
  // to go to, and an unset caption and annotation add no entities.
  ASSERT_EQ(ids.length(), 3);
  Line l;
  ASSERT_TRUE(readLine(ids[0], l));
  expectPoint(l.from, AcGePoint3d(1, 2, 0));
  expectPoint(l.to, AcGePoint3d(1, -3, 0));
  EXPECT_DOUBLE_EQ(l.width, 0.3);
  ASSERT_TRUE(readLine(ids[1], l));
  expectPoint(l.from, l.to);

  // Entries past the cells are not drawn; missing ones leave cells blank.
  CArxDrawTable extra;
  extra.SetColWidth(values({10}));
  extra.SetRowWidth(values({4, 4}));
  cells.RemoveAll();
  for (const wchar_t* c : {L"1", L"2", L"3"}) cells.Add(c);
  extra.SetTableData(cells);
  extra.DrawTable(ids);
  // Two vertical lines, three horizontal ones and two texts. The array still held three ids from
  // the table before, so a total of 7 also shows that DrawTable replaces its content.
  ASSERT_EQ(ids.length(), 2 + 3 + 2);
  Text tx;
  ASSERT_TRUE(readText(ids[6], tx));
  EXPECT_EQ(tx.text, L"2");
  // The centre of the second row: half of the width 10, and 4 + 4 / 2 = 6 down.
  expectPoint(tx.at, AcGePoint3d(5, -6, 0));
  CArxDrawTable fewer;
  fewer.SetColWidth(values({10, 10}));
  fewer.SetRowWidth(values({4}));
  cells.RemoveAll();
  cells.Add(L"only");
  fewer.SetTableData(cells);
  fewer.DrawTable(ids);
  EXPECT_EQ(ids.length(), 3 + 2 + 1);
}

TEST_F(DrawTableTest, TheLastStyleSetterWins) {
  AcDbObjectId a, b;
  ArxText::Arx_GetTextStyle(L"a", a);
  ArxText::Arx_GetTextStyle(L"b", b);
  CArxDrawTable t;
  t.SetNumTextStyle(a);
  // Setting the general style last overwrites the number style too, so both the numeric "7" and
  // the "x" are expected in style b.
  t.SetTextStyle(b);
  t.SetColWidth(values({10, 10}));
  t.SetRowWidth(values({4}));
  CStringArray cells;
  cells.Add(L"7");
  cells.Add(L"x");
  t.SetTableData(cells);
  t.SetIsCreateGroup(0);
  AcDbObjectIdArray ids;
  t.DrawTable(ids);
  ASSERT_EQ(ids.length(), 3 + 2 + 2);
  for (int i : {5, 6}) {
    Text tx;
    ASSERT_TRUE(readText(ids[i], tx));
    EXPECT_EQ(tx.style, b);
  }
}

}  // namespace
