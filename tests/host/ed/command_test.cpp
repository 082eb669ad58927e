// acedCommand: the draw-order command, the hatch command, unknown commands.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/editor_fixture.h"

namespace {

// Adds one helper to the shared editor fixture: a reader of the model-space draw order, which the
// tests compare before and after a command.
class CommandTest : public EditorTest {
 protected:
  // Returns the ids from the bottom of the draw order to the top, so the object drawn last, in
  // front of the others, is the last element. The ids are copied into a vector because vectors
  // compare with == inside EXPECT_EQ.
  std::vector<AcDbObjectId> drawOrder() {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    // Model space is opened for write although the order is only read: the true passed to
    // getSortentsTable lets it create a missing table, and that changes the block table record.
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
  // A null set name makes acedSSAdd create a new set holding just this entity. The set stays
  // allocated until acedSSFree.
  ASSERT_EQ(acedSSAdd(na, nullptr, ss), RTNORM);
  // The arguments are the answers in prompt order: the objects, an empty string as the Enter that
  // ends the selection, then the option. RTNONE ends the list.
  EXPECT_EQ(acedCommand(RTSTR, L"draworder", RTPICKS, ss, RTSTR, L"", RTSTR, L"f", RTNONE), RTNORM);
  acedSSFree(ss);
  EXPECT_EQ(drawOrder(), (V{b, c, d, a}));
  // Back moves a to the start of the list, so {b, c, d, a} becomes {a, b, c, d}. The command name
  // is accepted with its prefix characters, and the option in upper or lower case.
  EXPECT_EQ(acedCommand(RTSTR, L"_.DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"B", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{a, b, c, d}));
  // Enter takes the default, Back.
  EXPECT_EQ(acedCommand(RTSTR, L"_DRAWORDER", RTENAME, nd, RTSTR, L"", RTSTR, L"", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{d, a, b, c}));
  // Above needs reference objects, so a second selection follows the option and takes its own
  // empty string to end it. d lands directly after b: {d, a, b, c} becomes {a, b, d, c}.
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, nd, RTSTR, L"", RTSTR, L"Above", RTENAME, nb, RTSTR,
                        L"", RTNONE),
            RTNORM);
  EXPECT_EQ(drawOrder(), (V{a, b, d, c}));
  // Under is the mirror case: c goes directly before the reference a, so {a, b, d, c} becomes {c,
  // a, b, d}.
  EXPECT_EQ(
      acedCommand(RTSTR, L"DRAWORDER", RTENAME, nc, RTSTR, L"", RTSTR, L"u", RTENAME, na, RTSTR, L"", RTNONE),
      RTNORM);
  EXPECT_EQ(drawOrder(), (V{c, a, b, d}));
  // A pick point selects too.
  ads_point at = {1, 0, 0};
  // The point (1, 0) is where b lies, so b moves to the end: {c, a, b, d} becomes {c, a, d, b}.
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTPOINT, at, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_EQ(drawOrder(), (V{c, a, d, b}));
}

TEST_F(CommandTest, FailuresChangeNothing) {
  AcDbObjectId a = addPoint(0, 0), b = addPoint(1, 0);
  ads_name na;
  acdbGetAdsName(na, a);
  // Taken before the first failing command, so one comparison after the draw-order failures covers
  // them together.
  std::vector<AcDbObjectId> before = drawOrder();
  EXPECT_EQ(acedCommand(RTSTR, L"NOSUCHCOMMAND", RTSTR, L"x", RTNONE), RTERROR);
  // A real where an object is expected, and running out of answers.
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTREAL, 1.0, RTNONE), RTERROR);
  // The selection is complete but the option is missing. Running out of answers gives RTCAN, while
  // an answer of the wrong kind gives RTERROR.
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTNONE), RTCAN);
  // A name written by hand that belongs to no entity in this drawing.
  ads_name stale = {999999, 0};
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, stale, RTSTR, L"", RTSTR, L"F", RTNONE), RTERROR);
  EXPECT_EQ(drawOrder(), before);
  (void)b;
  // The hatch command cannot hatch a point: it fails and adds nothing.
  ads_name last, ss;
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  ASSERT_EQ(acedSSAdd(na, nullptr, ss), RTNORM);
  // SOLID has no scale or angle prompt, so the objects follow the pattern name at once. ANSI31
  // below takes both numbers first.
  EXPECT_EQ(acedCommand(RTSTR, L"_HATCH", RTSTR, L"SOLID", RTENAME, na, RTSTR, L"", RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"HATCH", RTSTR, L"ANSI31", RTREAL, 2.0, RTREAL, 0.5, RTPICKS, ss, RTSTR, L"",
                        RTNONE),
            RTERROR);
  acedSSFree(ss);
  ads_name lastAfter;
  ASSERT_EQ(acdbEntLast(lastAfter), RTNORM);
  // The same last entity before and after shows that no hatch was appended to the drawing.
  EXPECT_TRUE(ads_name_equal(last, lastAfter));
}

TEST_F(CommandTest, HatchMakesOneHatchOfTheSelectedBoundaries) {
  // A 10 by 10 square with a circle of radius 2 inside it gives two loops and an area of 100 - 4 *
  // pi. The three lines form a right triangle with legs 4 and 3, area 6.
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  pl->addVertexAt(1, AcGePoint2d(10, 0));
  pl->addVertexAt(2, AcGePoint2d(10, 10));
  pl->addVertexAt(3, AcGePoint2d(0, 10));
  pl->setClosed(true);
  AcDbObjectId square = append(pl);
  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.0));
  AcDbObjectId l1 = append(new AcDbLine(AcGePoint3d(20, 0, 0), AcGePoint3d(24, 0, 0)));
  AcDbObjectId l2 = append(new AcDbLine(AcGePoint3d(24, 0, 0), AcGePoint3d(20, 3, 0)));
  AcDbObjectId l3 = append(new AcDbLine(AcGePoint3d(20, 3, 0), AcGePoint3d(20, 0, 0)));
  // Builds one selection set from a list. The first call passes null to create the set, later
  // calls add to it. An ASSERT that fails in here leaves only the lambda, not the test.
  auto setOf = [](std::initializer_list<AcDbObjectId> ids, ads_name ss) {
    bool first = true;
    for (AcDbObjectId id : ids) {
      ads_name en;
      acdbGetAdsName(en, id);
      ASSERT_EQ(acedSSAdd(en, first ? nullptr : ss, ss), RTNORM);
      first = false;
    }
  };
  // For SOLID the scale and angle are not sent to the command. The loops and area are compared
  // only when the result is RTNORM.
  struct Case {
    const char* name;
    // An initializer_list does not own its elements. They live as long as the cases array because
    // the braces initialise it directly; a Case copied to a longer-lived place would be left
    // pointing at nothing.
    std::initializer_list<AcDbObjectId> ids;
    const wchar_t* pattern;
    double scale, angleDegrees;
    int result;
    int loops;
    double area;
  };
  const Case cases[] = {
      {"a square with an island", {square, circle}, L"SOLID", 0, 0, RTNORM, 2, 100 - 4 * M_PI},
      {"lines end to end", {l1, l2, l3}, L"ANSI31", 0.5, 30, RTNORM, 1, 6.0},
      {"an open boundary", {l1, l2}, L"ANSI31", 1.0, 0, RTERROR, 0, 0},
      {"an unknown pattern", {square}, L"NO_SUCH", 1.0, 0, RTERROR, 0, 0},
      {"too dense", {square}, L"ANSI31", 1e-7, 0, RTERROR, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads_name before, after, ss;
    ASSERT_EQ(acdbEntLast(before), RTNORM);
    setOf(c.ids, ss);
    bool solid = std::wstring(c.pattern) == L"SOLID";
    // The two calls differ in their number of answers, because a scale or angle sent for SOLID
    // would arrive where objects are expected.
    int r = solid ? acedCommand(RTSTR, L"_HATCH", RTSTR, c.pattern, RTPICKS, ss, RTSTR, L"", RTNONE)
                  : acedCommand(RTSTR, L"HATCH", RTSTR, c.pattern, RTREAL, c.scale, RTREAL, c.angleDegrees,
                                RTPICKS, ss, RTSTR, L"", RTNONE);
    acedSSFree(ss);
    EXPECT_EQ(r, c.result);
    ASSERT_EQ(acdbEntLast(after), RTNORM);
    // After a failure the last entity must be the one from before the command, and there is no
    // hatch to open.
    if (c.result != RTNORM) {
      EXPECT_TRUE(ads_name_equal(before, after));
      continue;
    }
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, after), Acad::eOk);
    AcDbHatch* h = nullptr;
    ASSERT_EQ(acdbOpenObject(h, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(h->numLoops(), c.loops);
    EXPECT_EQ(h->isSolidFill(), solid);
    double area = 0;
    h->getArea(area);
    EXPECT_NEAR(area, c.area, 1e-9);
    if (!solid) {
      EXPECT_DOUBLE_EQ(h->patternScale(), c.scale);
      // The command takes degrees and the hatch keeps radians: 30 becomes about 0.5236.
      EXPECT_NEAR(h->patternAngle(), c.angleDegrees * M_PI / 180.0, 1e-12);
      EXPECT_GT(h->numHatchLines(), 0);
    }
    h->close();
  }
}

TEST_F(CommandTest, CmdEchoControlsThePrompts) {
  AcDbObjectId a = addPoint(0, 0);
  ads_name na;
  acdbGetAdsName(na, a);
  ASSERT_EQ(setShort(L"CMDECHO", 0), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"NOSUCHCOMMAND", RTNONE), RTERROR);
  // With CMDECHO at 0 neither the command that works nor the unknown one may write a prompt or a
  // message.
  EXPECT_EQ(transcript(), L"");
  ASSERT_EQ(setShort(L"CMDECHO", 1), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_NE(transcript().find(L"Select objects: "), std::wstring::npos);
  EXPECT_NE(transcript().find(L"[Above objects/Under objects/Front/Back] <Back>: "), std::wstring::npos);
}

}  // namespace
