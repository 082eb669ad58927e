// Writing a drawing and reading it back gives the same drawing: tables,
// header variables, every entity kind, blocks, dictionaries, xrecords,
// extended data, groups, draw order and a custom entity.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "db/curves.h"
#include "db/polylines.h"
#include "dxf_drawing.h"
#include "support/host_fixture.h"

using dxftest::ElePoint;

namespace {

// Writes a drawing to DXF text, reads that text into a second database and compares the two, first
// as normalized text and then through the objects. The same cycle is repeated under a locale with
// a decimal comma, and with single texts whose characters need escaping or replacing. Objects are
// matched across the two databases by handle, since an object id belongs to one database while the
// handle is written to the file.
class DxfRoundTrip : public HostTest {
 protected:
  // The getter is passed as a pointer to member, from which the compiler deduces the table type,
  // so one helper serves every symbol table. The name is set before the add because the table
  // files the record under it. The record is closed here, so callers go on with the returned id.
  template <typename Table, typename Record>
  AcDbObjectId addRecord(Acad::ErrorStatus (AcDbDatabase::*get)(Table*&, AcDb::OpenMode), Record* rec,
                         const ACHAR* name) {
    Table* t = nullptr;
    EXPECT_EQ((db->*get)(t, AcDb::kForWrite), Acad::eOk);
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(t->add(id, rec), Acad::eOk);
    rec->close();
    t->close();
    return id;
  }

  AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* ent) {
    AcDbBlockTableRecord* b = nullptr;
    EXPECT_EQ(acdbOpenObject(b, blockId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(b->appendAcDbEntity(id, ent), Acad::eOk);
    b->close();
    ent->close();
    return id;
  }

  void buildDrawing() {
    auto k = dxftest::buildEveryKind(db);
    wallsId = k.walls;
    lineId = k.line;
    circleId = k.circle;
  }

  AcDbObjectId wallsId, lineId, circleId;
};

TEST_F(DxfRoundTrip, ReadOfWriteGivesTheSameDrawing) {
  buildDrawing();
  std::string first = dxftest::writeText(db);
  auto* back = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(back, first.data(), first.size()), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  EXPECT_TRUE(vxhost::lastDxfReport().warnings.empty())
      << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  // A second write of what was read exposes values that were lost or changed on the way, without a
  // check for each property.
  std::string second = dxftest::writeText(back);
  EXPECT_EQ(dxftest::firstDifference(dxftest::normalized(first), dxftest::normalized(second)), "");
  EXPECT_EQ(dxftest::modelSpaceCounts(db), dxftest::modelSpaceCounts(back));

  // What the text comparison cannot see: handles kept, values as objects.
  AcDbObjectId line2;
  ASSERT_EQ(back->getAcDbObjectId(line2, false, lineId.handle()), Acad::eOk);
  EXPECT_STREQ(line2.objectClass()->name(), L"AcDbLine");
  // The next free handle must not fall behind the original's, or new objects could be given
  // handles that the read ones already hold.
  EXPECT_GE(back->handseed().value(), db->handseed().value());
  ElePoint* ele = nullptr;
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(back->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  int eles = 0;
  for (const AcDbObjectId& id : ms->entityIds()) {
    // The class is compared exactly and without opening the entity, which also makes the
    // static_cast below valid.
    if (id.objectClass() != ElePoint::desc()) continue;
    AcDbObject* o = nullptr;
    ASSERT_EQ(acdbOpenObject(o, id, AcDb::kForRead), Acad::eOk);
    ele = static_cast<ElePoint*>(o);
    if (eles++ == 0) {
      EXPECT_EQ(ele->origin, 12.5);
      EXPECT_EQ(ele->design, 99999999999.0);
      // The entity stores the handle as a string, so it still points to the line only because the
      // read keeps handles.
      AcDbHandle h(ele->textHandle.GetString());
      EXPECT_EQ(h, lineId.handle());
      EXPECT_EQ(ele->position(), AcGePoint3d(7, 8, 9));
    } else {
      EXPECT_EQ(ele->origin, 99999999999.0);
      EXPECT_EQ(ele->design, -3.25);
    }
    o->close();
  }
  ms->close();
  EXPECT_EQ(eles, 2);
  const ACHAR* layerName = nullptr;
  AcDbLayerTableRecord* cl = nullptr;
  ASSERT_EQ(acdbOpenObject(cl, back->clayer(), AcDb::kForRead), Acad::eOk);
  cl->getName(layerName);
  EXPECT_STREQ(layerName, L"墙体 Walls");
  EXPECT_TRUE(cl->isOff());
  cl->close();
  EXPECT_EQ(back->insbase(), AcGePoint3d(1, 2, 3));
  delete back;
}

TEST_F(DxfRoundTrip, NumbersAreTheSameUnderADecimalCommaLocale) {
  buildDrawing();
  std::string before = dxftest::writeText(db);
  if (!dxftest::useDecimalCommaLocale())
    GTEST_SKIP() << "no locale with a decimal comma can be made (localedef)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  ASSERT_STREQ(printed, "0,5");  // the C library now prints a comma
  std::string during = dxftest::writeText(db);
  auto* back = new AcDbDatabase(true, true);
  // The result is held and checked only after the locale is restored: an assertion here would
  // leave the test at once and pass the decimal comma on to later tests in this process.
  Acad::ErrorStatus es = vxhost::readDxf(back, during.data(), during.size());
  std::string again = dxftest::writeText(back);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(es, Acad::eOk);
  // The same database written twice must match byte for byte, so this comparison needs no
  // normalizing.
  EXPECT_EQ(before, during);
  EXPECT_EQ(dxftest::firstDifference(dxftest::normalized(before), dxftest::normalized(again)), "");
  delete back;
}

// A text's value in the file is UTF-8 with control characters and carets
// escaped; what is no character (a lone surrogate) is written as U+FFFD, a
// surrogate pair as the one character it stands for.
TEST_F(DxfRoundTrip, TextsAreWrittenAsUtf8) {
  // The two halves of U+1F600: 0xD83D gives 0x3D * 0x400 = 0xF400, 0xDE00 gives 0x200, and with
  // 0x10000 added the sum is 0x1F600.
  const wchar_t high = static_cast<wchar_t>(0xD83D), low = static_cast<wchar_t>(0xDE00);
  const std::wstring smile(1, static_cast<wchar_t>(0x1F600));
  struct Case {
    const char* what;
    std::wstring text;
    std::string inFile;
    std::wstring readBack;
  };
  // The tab (0x09) becomes a caret and the letter 0x40 above it, "^I", and a caret itself becomes
  // "^ ". In the last two cases the text read back differs from the one stored: the pair returns
  // as one character, the lone half as U+FFFD.
  const Case cases[] = {
      {"ASCII", L"Wall A-12", "Wall A-12", L"Wall A-12"},
      {"a control character and a caret", L"a\tb^c", "a^Ib^ c", L"a\tb^c"},
      {"Chinese", L"\u5efa\u7b51", "\xE5\xBB\xBA\xE7\xAD\x91", L"\u5efa\u7b51"},
      {"a character past U+FFFF", L"x" + smile, "x\xF0\x9F\x98\x80", L"x" + smile},
      {"a surrogate pair", std::wstring{L'x', high, low}, "x\xF0\x9F\x98\x80", L"x" + smile},
      {"a lone surrogate", std::wstring{L'x', high, L'y'}, "x\xEF\xBF\xBDy", L"x\uFFFDy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new drawing for each case, so that the search below does not meet the text of the case
    // before.
    db = vxhost::newDrawing();
    AcDbObjectId id = append(new AcDbText(AcGePoint3d(1, 2, 0), c.text.c_str()));
    std::string text = dxftest::writeText(db);
    auto ps = dxftest::pairs(text);
    bool found = false;
    // Looks from each TEXT record's start to the next group 0, where another record begins, and
    // compares the group 1 value in between.
    for (size_t k = 0; k + 1 < ps.size(); ++k)
      if (ps[k] == std::make_pair(0, std::string("TEXT")))
        for (size_t m = k + 1; m < ps.size() && ps[m].first != 0; ++m)
          if (ps[m].first == 1) found = ps[m].second == c.inFile;
    EXPECT_TRUE(found) << "the TEXT's group 1 is not \"" << c.inFile << "\"";
    auto* back = new AcDbDatabase(true, true);
    ASSERT_EQ(vxhost::readDxf(back, text.data(), text.size()), Acad::eOk);
    AcDbObjectId backId;
    ASSERT_EQ(back->getAcDbObjectId(backId, false, id.handle()), Acad::eOk);
    AcDbText* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, backId, AcDb::kForRead), Acad::eOk);
    // Copied into a string while the entity is still open, as the pointer belongs to the entity.
    EXPECT_EQ(std::wstring(t->textStringConst()), c.readBack);
    t->close();
    delete back;
  }
}

}  // namespace
