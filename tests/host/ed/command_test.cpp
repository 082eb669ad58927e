// acedCommand: the draw-order command, the hatch command, unknown commands.
#include <vector>

#include "support/editor_fixture.h"

namespace {

class CommandTest : public EditorTest {
 protected:
  std::vector<AcDbObjectId> drawOrder() {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcDbSortentsTable* table = nullptr;
    EXPECT_EQ(ms->getSortentsTable(table, AcDb::kForRead, true), Acad::eOk);
    ms->close();
    AcDbObjectIdArray ids;
    table->getFullDrawOrder(ids);
    table->close();
    return std::vector<AcDbObjectId>(ids.asArrayPtr(), ids.asArrayPtr() + ids.length());
  }
};

TEST_F(CommandTest, DrawOrderOptions) {
  AcDbObjectId a = addPoint(0, 0), b = addPoint(1, 0), c = addPoint(2, 0), d = addPoint(3, 0);
  ads_name na, nb, nc, nd;
  acdbGetAdsName(na, a);
  acdbGetAdsName(nb, b);
  acdbGetAdsName(nc, c);
  acdbGetAdsName(nd, d);
  using V = std::vector<AcDbObjectId>;
  // To the front, with the answers the library sends.
  ads_name ss;
  ASSERT_EQ(acedSSAdd(na, nullptr, ss), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"draworder", RTPICKS, ss, RTSTR, L"", RTSTR, L"f", RTNONE), RTNORM);
  acedSSFree(ss);
  EXPECT_EQ(drawOrder(), (V{b, c, d, a}));
  EXPECT_EQ(acedCommand(RTSTR, L"_.DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"B", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{a, b, c, d}));
  // Enter takes the default, Back.
  EXPECT_EQ(acedCommand(RTSTR, L"_DRAWORDER", RTENAME, nd, RTSTR, L"", RTSTR, L"", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{d, a, b, c}));
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, nd, RTSTR, L"", RTSTR, L"Above", RTENAME, nb, RTSTR,
                        L"", RTNONE),
            RTNORM);
  EXPECT_EQ(drawOrder(), (V{a, b, d, c}));
  EXPECT_EQ(
      acedCommand(RTSTR, L"DRAWORDER", RTENAME, nc, RTSTR, L"", RTSTR, L"u", RTENAME, na, RTSTR, L"", RTNONE),
      RTNORM);
  EXPECT_EQ(drawOrder(), (V{c, a, b, d}));
  // A pick point selects too.
  ads_point at = {1, 0, 0};
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTPOINT, at, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{c, a, d, b}));
}

TEST_F(CommandTest, FailuresChangeNothing) {
  AcDbObjectId a = addPoint(0, 0), b = addPoint(1, 0);
  ads_name na;
  acdbGetAdsName(na, a);
  std::vector<AcDbObjectId> before = drawOrder();
  EXPECT_EQ(acedCommand(RTSTR, L"NOSUCHCOMMAND", RTSTR, L"x", RTNONE), RTERROR);
  // A real where an object is expected, and running out of answers.
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTREAL, 1.0, RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTNONE), RTCAN);
  ads_name stale = {999999, 0};
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, stale, RTSTR, L"", RTSTR, L"F", RTNONE), RTERROR);
  EXPECT_EQ(drawOrder(), before);
  (void)b;
  // The hatch command takes the library's answer sequences but cannot make
  // a hatch: it fails and adds nothing.
  ads_name last, ss;
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  ASSERT_EQ(acedSSAdd(na, nullptr, ss), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"_HATCH", RTSTR, L"SOLID", RTENAME, na, RTSTR, L"", RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"HATCH", RTSTR, L"ANSI31", RTREAL, 2.0, RTREAL, 0.5, RTPICKS, ss, RTSTR, L"",
                        RTNONE),
            RTERROR);
  acedSSFree(ss);
  ads_name lastAfter;
  ASSERT_EQ(acdbEntLast(lastAfter), RTNORM);
  EXPECT_TRUE(ads_name_equal(last, lastAfter));
}

TEST_F(CommandTest, CmdEchoControlsThePrompts) {
  AcDbObjectId a = addPoint(0, 0);
  ads_name na;
  acdbGetAdsName(na, a);
  ASSERT_EQ(setShort(L"CMDECHO", 0), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"NOSUCHCOMMAND", RTNONE), RTERROR);
  EXPECT_EQ(transcript(), L"");
  ASSERT_EQ(setShort(L"CMDECHO", 1), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_NE(transcript().find(L"Select objects: "), std::wstring::npos);
  EXPECT_NE(transcript().find(L"[Above objects/Under objects/Front/Back] <Back>: "), std::wstring::npos);
}

}  // namespace
