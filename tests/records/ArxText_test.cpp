// Texts, text styles and measuring text.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using ArxTextTest = HostTest;

// Counts the entities of the current space whose ids are not marked erased, so a temporary text
// that was appended and erased again leaves the number as it was. The space is closed before
// returning because an open reader would keep the functions under test from appending to it.
int liveModelSpaceCount(AcDbDatabase* db) {
  AcDbBlockTableRecord* ms = nullptr;
  EXPECT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  int n = 0;
  for (const AcDbObjectId& id : ms->entityIds())
    if (!id.isErased()) ++n;
  ms->close();
  return n;
}

// Runs the overload without a style id, so the new text must take the drawing's current text
// style.
TEST_F(ArxTextTest, CreateTextAlignsByMode) {
  // Modes 1 to 3 are left, centre and right on the middle line, 4 and 5 are bottom and top centre,
  // 6 and 7 are bottom right and bottom left. The values 0, 8 and -3 lie outside that range and
  // must come out like mode 1, left and middle.
  struct Row {
    int mode;
    AcDb::TextHorzMode h;
    AcDb::TextVertMode v;
  } rows[] = {
      {1, AcDb::kTextLeft, AcDb::kTextVertMid},  {2, AcDb::kTextCenter, AcDb::kTextVertMid},
      {3, AcDb::kTextRight, AcDb::kTextVertMid}, {4, AcDb::kTextCenter, AcDb::kTextBottom},
      {5, AcDb::kTextCenter, AcDb::kTextTop},    {6, AcDb::kTextRight, AcDb::kTextBottom},
      {7, AcDb::kTextLeft, AcDb::kTextBottom},   {0, AcDb::kTextLeft, AcDb::kTextVertMid},
      {8, AcDb::kTextLeft, AcDb::kTextVertMid},  {-3, AcDb::kTextLeft, AcDb::kTextVertMid},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    AcDbObjectId id;
    ASSERT_EQ(ArxText::Arx_CreateText(AcGePoint3d(10, 20, 0), L"桩号K1", 3.0, 0.5, r.mode, 2, id), 1);
    AcDbText* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(t->horizontalMode(), r.h);
    EXPECT_EQ(t->verticalMode(), r.v);
    // The alignment point is checked and not the position: justified text is placed by its
    // alignment point, and the position follows from the text's size.
    EXPECT_EQ(t->alignmentPoint(), AcGePoint3d(10, 20, 0));
    EXPECT_DOUBLE_EQ(t->height(), 3.0);
    EXPECT_DOUBLE_EQ(t->rotation(), 0.5);
    // The width factor is not an argument. The function sets 0.7 itself, whatever the mode.
    EXPECT_DOUBLE_EQ(t->widthFactor(), 0.7);
    EXPECT_EQ(t->colorIndex(), 2);
    EXPECT_EQ(t->textStyle(), db->textstyle());
    EXPECT_STREQ(t->textStringConst(), L"桩号K1");
    t->close();
  }
}

// Checks the geometry that follows from the mode, not the stored flags. With height 4 and the
// point at y 20 the box must run from 16 to 20, and its middle must lie at x 10.
TEST_F(ArxTextTest, TopCentreModePutsTheTopCentreOnThePoint) {
  AcDbObjectId id;
  ASSERT_EQ(ArxText::Arx_CreateText(AcGePoint3d(10, 20, 0), L"ABC", 4.0, 0.0, 5, 7, id), 1);
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
  e->close();
  EXPECT_NEAR((ext.minPoint().x + ext.maxPoint().x) / 2, 10.0, 1e-9);
  EXPECT_NEAR(ext.maxPoint().y, 20.0, 1e-9);
  EXPECT_NEAR(ext.minPoint().y, 16.0, 1e-9);
}

// Covers the overload that takes a style id, then the result and the output id when nothing can be
// appended.
TEST_F(ArxTextTest, CreateTextTakesTheGivenStyleAndFailsCleanly) {
  AcDbObjectId style;
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"表格", style), 1);
  AcDbObjectId id;
  ASSERT_EQ(ArxText::Arx_CreateText(AcGePoint3d::kOrigin, L"x", 2.0, 0.0, 2, 1, style, id), 1);
  AcDbText* t = nullptr;
  ASSERT_EQ(acdbOpenObject(t, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(t->textStyle(), style);
  t->close();

  // A drawing whose model space cannot be opened for write takes nothing.
  AcDbBlockTableRecord* ms = nullptr;
  // This read open is held across the call on purpose: while it lasts, the space cannot be opened
  // for write.
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  int before = static_cast<int>(ms->entityIds().length());
  // Starts from a valid id, so the null check below proves that a failed call clears its output.
  AcDbObjectId failed = id;
  EXPECT_EQ(ArxText::Arx_CreateText(AcGePoint3d::kOrigin, L"x", 2.0, 0.0, 2, 1, failed), 0);
  EXPECT_TRUE(failed.isNull());
  // The space is still open here, so the list is read through the same pointer. It includes erased
  // ids if there are any, which makes this check stricter than a count of live entities.
  EXPECT_EQ(static_cast<int>(ms->entityIds().length()), before);
  ms->close();
}

// The style is created on the first request and found on the second. A refused name must leave the
// table as it was.
TEST_F(ArxTextTest, GetTextStyleCreatesOnceWithTheDefaultTypeface) {
  CStringArray before;
  ArxText::Arx_GetCTextStyleNameArr(before);
  ASSERT_EQ(before.GetSize(), 1);
  EXPECT_EQ(before[0], L"Standard");

  AcDbObjectId id, again;
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"标注", id), 1);
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"标注", again), 1);
  EXPECT_EQ(id, again);
  AcDbTextStyleTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(rec->textSize(), 4.0);
  ACHAR* face = nullptr;
  // Every output starts at a value other than the expected one, so a call that fills nothing in
  // cannot pass.
  bool bold = true, italic = true;
  int charset = -1, pitch = -1;
  rec->font(face, bold, italic, charset, pitch);
  EXPECT_STREQ(face, L"宋体");
  // The typeface string is allocated for the caller, who has to release it with acutDelString.
  acutDelString(face);
  EXPECT_FALSE(bold || italic);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(pitch, 0);
  rec->close();

  CStringArray names;
  ArxText::Arx_GetCTextStyleNameArr(names);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[1], L"标注");

  AcDbObjectId bad = id;
  EXPECT_EQ(ArxText::Arx_GetTextStyle(L"bad*name", bad), 0);
  EXPECT_TRUE(bad.isNull());
  // The array still holds two names from the call above. Two names again, not four, shows that the
  // function empties it before filling.
  ArxText::Arx_GetCTextStyleNameArr(names);
  EXPECT_EQ(names.GetSize(), 2);
}

// The lookup goes from the typeface to the main font file and then to the big font file. An
// unknown style still succeeds with txt.shx, while a style that exists but names no font gives 0
// and an empty string.
TEST_F(ArxTextTest, FontNameFallsBackFromTypefaceToFiles) {
  AcDbObjectId style;
  ArxText::Arx_GetTextStyle(L"宋", style);
  AcDbTextStyleTable* table = nullptr;
  // The table is open for write only while the two records are added, and is closed again before
  // the lookups run.
  ASSERT_EQ(db->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* big = new AcDbTextStyleTableRecord();
  big->setName(L"BigOnly");
  big->setFileName(L"");
  big->setBigFontFileName(L"gbcbig.shx");
  table->add(big);
  // Once added, the record belongs to the database, so it is closed and not deleted.
  big->close();
  auto* none = new AcDbTextStyleTableRecord();
  none->setName(L"None");
  none->setFileName(L"");
  table->add(none);
  none->close();
  table->close();

  struct Row {
    const wchar_t* style;
    int result;
    const wchar_t* font;
  } rows[] = {
      {L"宋", 1, L"宋体"},         {L"Standard", 1, L"txt"}, {L"BigOnly", 1, L"gbcbig.shx"},
      {L"Missing", 1, L"txt.shx"}, {L"None", 0, L""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.style).toUtf8());
    // The old content has to go in each row, including the one that returns 0.
    CString font = L"stale";
    EXPECT_EQ(ArxText::Arx_GetTextStyleFontName(r.style, font), r.result);
    EXPECT_EQ(font, r.font);
  }
}

// Size, width scale, slant and typeface must carry over from the style record to the measuring
// style.
TEST_F(ArxTextTest, StyleFillsAMeasuringStyle) {
  AcDbObjectId id;
  ArxText::Arx_GetTextStyle(L"测量", id);
  {
    AcDbTextStyleTableRecord* rec = nullptr;
    // The write open is confined to this block, because the record must be closed before it is
    // read below.
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForWrite), Acad::eOk);
    rec->setXScale(0.8);
    rec->setObliquingAngle(0.25);
    rec->setBigFontFileName(L"gbcbig.shx");
    rec->close();
  }
  AcGiTextStyle gi;
  ASSERT_EQ(ArxText::Arx_getTextStyleFromId(gi, id), 1);
  EXPECT_DOUBLE_EQ(gi.textSize(), 4.0);
  EXPECT_DOUBLE_EQ(gi.xScale(), 0.8);
  EXPECT_DOUBLE_EQ(gi.obliquingAngle(), 0.25);
  EXPECT_STREQ(gi.bigFontFileName(), L"");  // font files are not copied
  ACHAR* face = nullptr;
  bool bold, italic;
  int charset, pitch;
  gi.font(face, bold, italic, charset, pitch);
  EXPECT_STREQ(face, L"宋体");
  acutDelString(face);
  EXPECT_EQ(gi.loadStyleRec(), 1);

  AcGiTextStyle untouched;
  // A valid id of the wrong kind and a null id both give 0, and the measuring style keeps its
  // initial size of 0.
  EXPECT_EQ(ArxText::Arx_getTextStyleFromId(untouched, db->layerTableId()), 0);
  EXPECT_EQ(ArxText::Arx_getTextStyleFromId(untouched, AcDbObjectId()), 0);
  EXPECT_DOUBLE_EQ(untouched.textSize(), 0.0);
}

TEST_F(ArxTextTest, TextLengthMeasuresWithTheMetricModelAndLeavesNothing) {
  // A default text supplies the height and width factor that the expected lengths are built on. It
  // never enters the drawing.
  AcDbText probe;
  double h = probe.height(), f = probe.widthFactor();
  struct Row {
    const wchar_t* text;
    // A narrow character advances 0.6 and a Chinese one 1.0. "K1+200 桥" has seven narrow
    // characters, the space included, and one wide: 7 * 0.6 + 1.0 = 5.2. The code %%c counts as a
    // single character, so "%%c20" gives 3 * 0.6 = 1.8.
    double units;  // advances of the metric model
  } rows[] = {
      {L"ABC", 1.8},
      {L"桥梁", 2.0},
      {L"K1+200 桥", 5.2},
      {L"%%c20", 1.8},
  };
  int count = liveModelSpaceCount(db);
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.text).toUtf8());
    EXPECT_NEAR(ArxText::Arx_GetTextLength(r.text), r.units * h * f, 1e-9);
    // A second route to the same number: the measuring style, given the same height and width
    // scale, must agree with the length.
    AcGiTextStyle gi;
    gi.setTextSize(h);
    gi.setXScale(f);
    EXPECT_NEAR(ArxText::Arx_GetTextLength(r.text), gi.extents(r.text, false, -1, false).x, 1e-9);
  }
  EXPECT_EQ(liveModelSpaceCount(db), count);
}

// The temporary text goes on the current layer; a locked one must not keep
// it in the drawing.
TEST_F(ArxTextTest, TextLengthLeavesNothingOnALockedCurrentLayer) {
  AcDbObjectId locked = addLayer(L"锁定");
  ASSERT_EQ(db->setClayer(locked), Acad::eOk);
  ASSERT_EQ(ArxLayer::Arx_SetLayerState(L"锁定", false, false, true), 1);
  int count = liveModelSpaceCount(db);
  double length = ArxText::Arx_GetTextLength(L"ABC");
  EXPECT_EQ(liveModelSpaceCount(db), count);
  AcDbText probe;
  // The width factor is left out, so this expected value relies on the default text having a
  // factor of 1.
  EXPECT_NEAR(length, 1.8 * probe.height(), 1e-9);
  EXPECT_EQ(db->transactionManager()->numActiveTransactions(), 0);
}

// The read open blocks the append, and the function then answers a fixed 10.0. Its transaction
// must be closed on this path too.
TEST_F(ArxTextTest, TextLengthIsTenWhenTheTextCannotBeAppended) {
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(ArxText::Arx_GetTextLength(L"ABC"), 10.0);
  ms->close();
  EXPECT_EQ(db->transactionManager()->numActiveTransactions(), 0);
}

TEST_F(ArxTextTest, ChangeTextHeightTakesTextsOnly) {
  AcDbObjectId text = append(new AcDbText(AcGePoint3d::kOrigin, L"t"));
  auto* m = new AcDbMText();
  m->setContents(L"多行");
  AcDbObjectId mtext = append(m);
  AcDbObjectId attdef = append(new AcDbAttributeDefinition(AcGePoint3d::kOrigin, L"v", L"TAG", L"p"));
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 1, 0)));
  // The attribute definition is accepted because its class derives from AcDbText, while multiline
  // text keeps its height in a property of its own. The refused height of 0 comes after 7.5 on the
  // same text, so the 7.5 read back below also shows that a refusal changes nothing.
  struct Row {
    const char* what;
    AcDbObjectId id;
    double height;
    int result;
  } rows[] = {
      {"text", text, 7.5, 1}, {"multiline text", mtext, 6.0, 1},     {"attribute definition", attdef, 4.0, 1},
      {"line", line, 3.0, 0}, {"non-positive height", text, 0.0, 0}, {"null", AcDbObjectId(), 2.0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ArxText::Arx_ChangeTextHeight(r.id, r.height), r.result);
  }
  AcDbText* t = nullptr;
  ASSERT_EQ(acdbOpenObject(t, text, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(t->height(), 7.5);
  t->close();
  AcDbMText* mt = nullptr;
  ASSERT_EQ(acdbOpenObject(mt, mtext, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(mt->textHeight(), 6.0);
  mt->close();
}

}  // namespace
