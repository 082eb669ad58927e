// Text styles: the typeface of a style record, and measuring text with
// AcGiTextStyle, which answers what a text of the same size, width factor
// and slant occupies.
#include <gtest/gtest.h>

#include <cmath>

#include "host.h"
#include "support/host_fixture.h"

namespace {

using TextStyleTest = HostTest;

// Follows a typeface from setFont through font() to the extended data, then removes it and tries
// to change it while open for read.
TEST_F(TextStyleTest, TypefaceIsKeptAsTheRecordsAcadData) {
  auto* rec = new AcDbTextStyleTableRecord();
  rec->setName(L"中文");
  ASSERT_EQ(rec->setFont(L"宋体", true, false, 134, 2), Acad::eOk);
  ACHAR* face = nullptr;
  // The results start with values opposite to those expected, so an output left untouched would
  // fail the test.
  bool bold = false, italic = true;
  int charset = 0, pitch = 0;
  ASSERT_EQ(rec->font(face, bold, italic, charset, pitch), Acad::eOk);
  EXPECT_STREQ(face, L"宋体");
  acutDelString(face);
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 134);
  EXPECT_EQ(pitch, 2);

  AcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(table->add(id, rec), Acad::eOk);
  // The table can be closed here while the record stays open for write through rec.
  table->close();
  // In the drawing it reads back as extended data of "ACAD".
  resbuf* xd = rec->xData(L"ACAD");
  ASSERT_NE(xd, nullptr);
  ASSERT_NE(xd->rbnext, nullptr);
  // Group 1000 holds a string and 1071 a 32-bit integer. The null checks keep the walk along the
  // chain from running off its end.
  EXPECT_EQ(xd->rbnext->restype, 1000);
  EXPECT_STREQ(xd->rbnext->resval.rstring, L"宋体");
  ASSERT_NE(xd->rbnext->rbnext, nullptr);
  EXPECT_EQ(xd->rbnext->rbnext->restype, 1071);
  // The pitch sits in the lowest byte and the character set in the next: 134 * 256 + 2 = 34306 for
  // those two.
  EXPECT_EQ(xd->rbnext->rbnext->resval.rlong, 2 | (134 << 8) | 0x1000000);
  // Frees the whole chain, including the strings in it.
  acutRelRb(xd);

  // An empty typeface removes it; the other data stays.
  ASSERT_EQ(rec->setFont(L"", false, false, 0, 0), Acad::eOk);
  ASSERT_EQ(rec->font(face, bold, italic, charset, pitch), Acad::eOk);
  // With no typeface font() still gives an allocated empty string and not null, so it has to be
  // freed as before.
  EXPECT_STREQ(face, L"");
  acutDelString(face);
  EXPECT_FALSE(bold);
  EXPECT_EQ(rec->xData(L"ACAD"), nullptr);
  rec->close();

  // Closed and opened again for read, so that the next call fails for lack of write access and
  // nothing else.
  ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(rec->setFont(L"黑体", false, false, 0, 0), Acad::eNotOpenForWrite);
  rec->close();
}

TEST_F(TextStyleTest, ExtentsAreThoseOfATextOfTheStyle) {
  struct Row {
    const wchar_t* text;
    double size, xScale, oblique;
  } rows[] = {
      {L"Table 12", 5.0, 0.7, 0.0}, {L"里程桩号", 2.5, 1.0, 0.0},   {L"K1+200 桥", 3.0, 0.8, 0.0},
      {L"45%%d", 2.0, 1.0, 0.0},    {L"slanted", 4.0, 1.0, 0.2618}, {L"back", 4.0, 1.0, -0.2618},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.text).toUtf8());
    AcGiTextStyle style;
    style.setTextSize(r.size);
    style.setXScale(r.xScale);
    style.setObliquingAngle(r.oblique);
    // A length of -1 measures the whole string, and the final false lets codes such as %%d count
    // as the character they stand for.
    AcGePoint2d box = style.extents(r.text, false, -1, false);

    // The text sits far from the origin, so its width is a difference of large coordinates; the
    // tolerance of 1e-6 leaves room for that rounding.
    AcDbText text(AcGePoint3d(1e6, 2e6, 0), r.text, AcDbObjectId::kNull, r.size, 0.0);
    text.setWidthFactor(r.xScale);
    text.setOblique(r.oblique);
    AcDbExtents ext;
    ASSERT_EQ(text.getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(box.x, ext.maxPoint().x - ext.minPoint().x, 1e-6);
    EXPECT_NEAR(box.y, ext.maxPoint().y - ext.minPoint().y, 1e-6);
    // The height is the text size alone, whatever the characters, width factor or slant.
    EXPECT_DOUBLE_EQ(box.y, r.size);
  }
}

TEST_F(TextStyleTest, ExtentsCountCodesUnlessRawAndStopAtTheLength) {
  AcGiTextStyle style;
  style.setTextSize(10.0);
  // A narrow character advances 0.6 of the height, a full-width one 1.0.
  EXPECT_DOUBLE_EQ(style.extents(L"ab", false, -1, false).x, 12.0);
  // 10 for the full-width character plus 6 for the narrow one.
  EXPECT_DOUBLE_EQ(style.extents(L"中a", false, -1, false).x, 16.0);
  // The code is a single narrow character, 6. Taken raw on the next line it is three characters, 3
  // * 6 = 18.
  EXPECT_DOUBLE_EQ(style.extents(L"%%d", false, -1, false).x, 6.0);
  EXPECT_DOUBLE_EQ(style.extents(L"%%d", false, -1, true).x, 18.0);
  // Stops after two characters, 10 + 6, and leaves out b and c.
  EXPECT_DOUBLE_EQ(style.extents(L"中abc", false, 2, false).x, 16.0);
  // A length beyond the end of the string is cut to the two characters there are.
  EXPECT_DOUBLE_EQ(style.extents(L"ab", false, 10, false).x, 12.0);
  EXPECT_DOUBLE_EQ(style.extents(nullptr, false, -1, false).x, 0.0);
  style.setTextSize(0.0);
  EXPECT_DOUBLE_EQ(style.extents(L"ab", false, -1, false).x, 0.0);
}

TEST_F(TextStyleTest, LoadingAnswersTheFontsNamed) {
  AcGiTextStyle style;
  // A style that names no font answers 0, one with a typeface 1, and the one below with two font
  // files 3.
  EXPECT_EQ(style.loadStyleRec(), 0);
  style.setFont(L"宋体", false, false, 0, 0);
  EXPECT_EQ(style.loadStyleRec(), 1);
  ACHAR* face = nullptr;
  bool bold = true, italic = true;
  int charset = -1, pitch = -1;
  style.font(face, bold, italic, charset, pitch);
  EXPECT_STREQ(face, L"宋体");
  acutDelString(face);
  EXPECT_FALSE(bold || italic);
  AcGiTextStyle files(L"txt", L"gbcbig.shx", 2.5, 1.0, 0.0, 1.0, false, false, false, false, false, L"S");
  EXPECT_EQ(files.loadStyleRec(), 3);
  // The name comes back as a pointer to const and is not freed here, unlike the typeface above.
  const ACHAR* name = nullptr;
  files.styleName(name);
  EXPECT_STREQ(name, L"S");
  EXPECT_DOUBLE_EQ(files.textSize(), 2.5);
}

}  // namespace

namespace {

TEST_F(TextStyleTest, TextsAppendedWithoutAStyleTakeTheCurrentOne) {
  AcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbTextStyleTableRecord();
  rec->setName(L"Other");
  AcDbObjectId other;
  ASSERT_EQ(table->add(other, rec), Acad::eOk);
  // The new style is added but not made current, so the rows can tell a style given explicitly
  // from the default.
  rec->close();
  table->close();
  AcDbObjectId current = db->textstyle();
  auto* m = new AcDbMText();
  struct Row {
    const char* what;
    AcDbObjectId id;
    AcDbObjectId expected;
  } rows[] = {
      {"text", append(new AcDbText(AcGePoint3d::kOrigin, L"t")), current},
      {"text with a style", append(new AcDbText(AcGePoint3d::kOrigin, L"t", other)), other},
      {"multiline text", append(m), current},
      {"attribute definition", append(new AcDbAttributeDefinition(AcGePoint3d::kOrigin, L"v", L"T", L"p")),
       current},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, r.id, AcDb::kForRead), Acad::eOk);
    // An attribute definition is a kind of AcDbText and takes the first branch; the multiline text
    // is not and needs its own cast.
    AcDbObjectId style = AcDbText::cast(e) ? AcDbText::cast(e)->textStyle() : AcDbMText::cast(e)->textStyle();
    EXPECT_EQ(style, r.expected);
    e->close();
  }
}

}  // namespace
