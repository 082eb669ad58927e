// Input functions driven through their replies.
#include <cstring>
#include <functional>

#include "support/editor_fixture.h"

namespace {

class InputTest : public EditorTest {};

// Each row scripts the replies, makes one acedGetPoint call and checks the status, then the point
// or the keyword. Refused replies make the call ask again, so a row can hold several replies for a
// single call.
TEST_F(InputTest, GetPointAnswersEachKindOfReply) {
  struct Row {
    const char* name;
    std::function<void()> script;
    int flags;
    const wchar_t* keywords;
    bool withBase;
    int status;
    AcGePoint3d expected;    // for RTNORM
    const wchar_t* keyword;  // for RTKWORD
  };
  // The base point is (10, 20): "@1,2" adds to it and gives (11, 22), and "@2<90" goes 2 units at
  // 90 degrees to (10, 22).
  const Row rows[] = {
      {"picked point", [] { point(1, 2, 3); }, 0, nullptr, false, RTNORM, {1, 2, 3}, nullptr},
      {"typed 2D point", [] { text(L"4,5"); }, 0, nullptr, false, RTNORM, {4, 5, 0}, nullptr},
      {"typed 3D point", [] { text(L" 4.5, -5 ,6 "); }, 0, nullptr, false, RTNORM, {4.5, -5, 6}, nullptr},
      {"relative to base", [] { text(L"@1,2"); }, 0, nullptr, true, RTNORM, {11, 22, 0}, nullptr},
      {"polar relative", [] { text(L"@2<90"); }, 0, nullptr, true, RTNORM, {10, 22, 0}, nullptr},
      {"enter allowed", [] { enter(); }, 0, nullptr, false, RTNONE, {}, nullptr},
      {"enter refused then point",
       [] {
         // RSG_NONULL consumes the Enter without returning, so the point that follows answers the
         // same call.
         enter();
         point(7, 8);
       },
       RSG_NONULL,
       nullptr,
       false,
       RTNORM,
       {7, 8, 0},
       nullptr},
      {"esc", [] { esc(); }, 0, nullptr, false, RTCAN, {}, nullptr},
      {"keyword by abbreviation", [] { text(L"c"); }, 0, L"Arc Close Dist", false, RTKWORD, {}, L"Close"},
      {"keyword by longer prefix", [] { text(L"DIS"); }, 0, L"Arc Close Dist", false, RTKWORD, {}, L"Dist"},
      {"keyword with inner capital", [] { text(L"x"); }, 0, L"eXit", false, RTKWORD, {}, L"eXit"},
      {"prefix short of the capital",
       [] {
         // The capital letters of a keyword are its shortest abbreviation. For eXit that is "x",
         // so "e" matches nothing and the prompt is repeated.
         text(L"e");
         point(1, 1);
       },
       0,
       L"eXit",
       false,
       RTNORM,
       {1, 1, 0},
       nullptr},
      {"global keyword", [] { text(L"_u"); }, 0, L"Bogen Zurueck _ Arc Undo", false, RTKWORD, {}, L"Undo"},
      {"local answers global",
       [] { text(L"zu"); },
       0,
       L"Bogen Zurueck _ Arc Undo",
       false,
       RTKWORD,
       {},
       L"Undo"},
      {"local name is no global",
       [] { text(L"_b"); },
       0,
       L"Bogen Zurueck _ Arc Undo",
       false,
       RTCAN,
       {},
       nullptr},
      {"not a keyword asks again",
       [] {
         // Text that is neither a point nor a keyword is dropped, and the call goes on to the next
         // reply.
         text(L"zz");
         point(3, 3);
       },
       0,
       L"Arc",
       false,
       RTNORM,
       {3, 3, 0},
       nullptr},
      {"other text taken", [] { text(L"hello"); }, RSG_OTHER, L"Arc", false, RTKWORD, {}, L"hello"},
      {"distance asks again",
       [] {
         // A plain distance is no answer to a point prompt, so it is refused like unknown text.
         distance(5);
         text(L"1,1");
       },
       0,
       nullptr,
       false,
       RTNORM,
       {1, 1, 0},
       nullptr},
      {"queue exhausted is esc", [] { text(L"nonsense"); }, 0, nullptr, false, RTCAN, {}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Replies left over by a failing row would otherwise answer the prompts of the next one.
    vxhost::clearReplies();
    row.script();
    // Set again for each row because the flags and keywords last for one input call only.
    acedInitGet(row.flags, row.keywords);
    ads_point base = {10, 20, 0};
    ads_point res = {-1, -1, -1};
    int st = acedGetPoint(row.withBase ? base : nullptr, L"\nPoint: ", res);
    EXPECT_EQ(st, row.status);
    if (st == RTNORM) {
      EXPECT_NEAR(res[0], row.expected.x, 1e-12);
      EXPECT_NEAR(res[1], row.expected.y, 1e-12);
      EXPECT_NEAR(res[2], row.expected.z, 1e-12);
    }
    if (st == RTKWORD) {
      ACHAR kw[133];
      // The status only tells that a keyword came in. The text is fetched separately and is the
      // full keyword from the list, not what was typed: "c" gives "Close".
      EXPECT_EQ(acedGetInput(kw), RTNORM);
      EXPECT_STREQ(kw, row.keyword);
    }
    // A reply still waiting means the call returned earlier than the row expects, for example by
    // accepting what it should refuse.
    EXPECT_EQ(vxhost::pendingReplies(), 0);
  }
}

TEST_F(InputTest, FlagsApplyToTheNextCallOnly) {
  acedInitGet(RSG_NONULL, L"Yes");
  enter();
  enter();
  ads_point res;
  // The first call refuses Enter and asks again: the second Enter is refused
  // too, and the exhausted queue cancels.
  EXPECT_EQ(acedGetPoint(nullptr, L"\nP: ", res), RTCAN);
  // The flags were used up even though the call before ended in a cancel, so Enter is accepted
  // again.
  enter();
  EXPECT_EQ(acedGetPoint(nullptr, L"\nP: ", res), RTNONE);
  text(L"y");
  EXPECT_EQ(acedGetPoint(nullptr, L"\nP: ", res), RTCAN) << "the keywords are gone too";
}

TEST_F(InputTest, PromptsAndRefusalsReachTheTranscript) {
  acedInitGet(0, L"Arc");
  text(L"qq");
  esc();
  ads_point res;
  EXPECT_EQ(acedGetPoint(nullptr, L"\nNext point [Arc]:", res), RTCAN);
  // The exact order matters: prompt, refusal, the prompt once more, then the mark of the cancel.
  EXPECT_EQ(transcript(),
            L"\nNext point [Arc]:\nPoint or option keyword required.\n\nNext point [Arc]:*Cancel*\n");
  vxhost::clearTranscript();
  // The return value is the number of characters written: the newline and the ten of "len=3 2.50".
  EXPECT_EQ(acutPrintf(L"\n%s=%d %.2f", L"len", 3, 2.5), 11);
  EXPECT_EQ(transcript(), L"\nlen=3 2.50");
}

TEST_F(InputTest, GetPointSetsLastPointAndFollowsSnapAndOrtho) {
  point(1.2, 3.7);
  ads_point res;
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, res), RTNORM);
  resbuf rb;
  ASSERT_EQ(acedGetVar(L"LASTPOINT", &rb), RTNORM);
  EXPECT_DOUBLE_EQ(rb.resval.rpoint[1], 3.7);
  // "@" without base point is relative to LASTPOINT.
  text(L"@1,1");
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, res), RTNORM);
  // The point answered above is now LASTPOINT, so the x value is 1.2 + 1.
  EXPECT_DOUBLE_EQ(res[0], 2.2);

  // Snap on a grid of 0.5 turned by 90 degrees around (0.1, 0): picks snap,
  // typed points do not.
  ASSERT_EQ(setShort(L"SNAPMODE", 1), RTNORM);
  ASSERT_EQ(setPoint(L"SNAPUNIT", 0.5, 0.5, 0, RTPOINT), RTNORM);
  ASSERT_EQ(setPoint(L"SNAPBASE", 0.1, 0, 0, RTPOINT), RTNORM);
  point(1.2, 3.7);
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, res), RTNORM);
  // Snapping rounds the offset from the snap base to whole steps. In x, 1.2 - 0.1 is 2.2 steps of
  // 0.5, rounded to 2, giving 0.1 + 1.0. In y, 3.7 is 7.4 steps, rounded to 7, giving 3.5.
  EXPECT_NEAR(res[0], 1.1, 1e-9);
  EXPECT_NEAR(res[1], 3.5, 1e-9);
  text(L"1.2,3.7");
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, res), RTNORM);
  EXPECT_NEAR(res[0], 1.2, 1e-12);
  // Snap is switched off again so that it cannot move the ortho results below.
  ASSERT_EQ(setShort(L"SNAPMODE", 0), RTNORM);

  // Ortho along axes turned by SNAPANG, from the base point.
  ASSERT_EQ(setShort(L"ORTHOMODE", 1), RTNORM);
  ASSERT_EQ(setReal(L"SNAPANG", 3.14159265358979323846 / 4), RTNORM);
  ads_point base = {0, 0, 0};
  point(3, 1);
  ASSERT_EQ(acedGetPoint(base, nullptr, res), RTNORM);
  // The point is projected on the nearer of the two turned axes. For (3, 1) that is the 45 degree
  // line, and (3 + 1) / 2 gives 2 for both coordinates.
  EXPECT_NEAR(res[0], 2.0, 1e-9);
  EXPECT_NEAR(res[1], 2.0, 1e-9);
}

// A distance can come as a number, as a point measured from the base, or as two points when there
// is no base. Refused values make the same call ask again.
TEST_F(InputTest, GetDistReadsNumbersAndPoints) {
  struct Row {
    const char* name;
    std::function<void()> script;
    int flags;
    bool withBase;
    int status;
    double expected;
  };
  // The points are chosen for whole results: (3, 4) is 5 from the origin and (2, 3, 6) is 7. With
  // RSG_2D the z of (3, 4, 12) is dropped, giving 5 instead of 13.
  const Row rows[] = {
      {"distance reply", [] { distance(2.5); }, 0, false, RTNORM, 2.5},
      {"typed number", [] { text(L"12.25"); }, 0, false, RTNORM, 12.25},
      {"point from base", [] { point(3, 4); }, 0, true, RTNORM, 5.0},
      {"3D point from base", [] { point(2, 3, 6); }, 0, true, RTNORM, 7.0},
      {"2D flag drops z", [] { point(3, 4, 12); }, RSG_2D, true, RTNORM, 5.0},
      {"two points without base",
       [] {
         // Without a base the first reply becomes the first point, and the "@" of the second is
         // relative to it, so the distance is that of (3, 4).
         point(1, 1);
         text(L"@3,4");
       },
       0, false, RTNORM, 5.0},
      {"zero refused",
       [] {
         text(L"0");
         text(L"1");
       },
       RSG_NOZERO, false, RTNORM, 1.0},
      {"negative refused",
       [] {
         distance(-2);
         distance(2);
       },
       RSG_NONEG, false, RTNORM, 2.0},
      {"negative allowed", [] { distance(-2); }, 0, false, RTNORM, -2.0},
      {"enter", [] { enter(); }, 0, false, RTNONE, 0},
      {"enter refused",
       [] {
         enter();
         distance(1);
       },
       RSG_NONULL, false, RTNORM, 1.0},
      {"esc", [] { esc(); }, 0, false, RTCAN, 0},
      {"text refused",
       [] {
         text(L"abc");
         distance(4);
       },
       0, false, RTNORM, 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vxhost::clearReplies();
    row.script();
    acedInitGet(row.flags, nullptr);
    ads_point base = {0, 0, 0};
    // An impossible start value, so a call that reports RTNORM without storing a distance is
    // noticed.
    double d = -99;
    EXPECT_EQ(acedGetDist(row.withBase ? base : nullptr, L"\nDistance: ", &d), row.status);
    if (row.status == RTNORM) {
      EXPECT_NEAR(d, row.expected, 1e-12);
    }
    EXPECT_EQ(vxhost::pendingReplies(), 0);
  }
}

TEST_F(InputTest, GetIntAndGetRealCheckTheirValues) {
  int i = 0;
  // One call reads all three replies: 2.5 is no integer, 40000 does not fit in 16 bits, and -7 is
  // accepted. Each refusal leaves its own message in the transcript.
  text(L"2.5");
  text(L"40000");
  text(L"-7");
  EXPECT_EQ(acedGetInt(L"\nN: ", &i), RTNORM);
  EXPECT_EQ(i, -7);
  EXPECT_NE(transcript().find(L"Requires an integer value."), std::wstring::npos);
  EXPECT_NE(transcript().find(L"between -32768 and 32767"), std::wstring::npos);
  acedInitGet(RSG_NONEG | RSG_NOZERO, L"Default");
  // RSG_NOZERO refuses the 0, and the next reply, a prefix of the keyword, ends the call with
  // RTKWORD.
  text(L"0");
  text(L"de");
  EXPECT_EQ(acedGetInt(nullptr, &i), RTKWORD);
  double r = 0;
  // A point is no answer for a real number, so it is passed over and the text after it is read.
  point(1, 1);
  text(L"1e-3");
  EXPECT_EQ(acedGetReal(nullptr, &r), RTNORM);
  EXPECT_DOUBLE_EQ(r, 0.001);
  enter();
  EXPECT_EQ(acedGetReal(nullptr, &r), RTNONE);
}

TEST_F(InputTest, GetStringWithAndWithoutSpaces) {
  ACHAR buf[133];
  // A first argument other than 0 lets spaces into the string.
  text(L"two words");
  EXPECT_EQ(acedGetString(1, L"\nText: ", buf), RTNORM);
  EXPECT_STREQ(buf, L"two words");
  // Without spaces the space ends the input; the rest is the next reply.
  text(L"two words");
  EXPECT_EQ(acedGetString(0, nullptr, buf), RTNORM);
  EXPECT_STREQ(buf, L"two");
  EXPECT_EQ(acedGetString(0, nullptr, buf), RTNORM);
  EXPECT_STREQ(buf, L"words");
  // Enter gives an empty string with RTNORM here, unlike the number and point functions, which
  // answer RTNONE.
  enter();
  EXPECT_EQ(acedGetString(1, nullptr, buf), RTNORM);
  EXPECT_STREQ(buf, L"");
  esc();
  EXPECT_EQ(acedGetString(1, nullptr, buf), RTCAN);
  // Room for three characters and the terminator. The text is cut to fit and the status reports
  // it, instead of writing past the end.
  ACHAR small[4];
  text(L"abcdef");
  EXPECT_EQ(acedGetString(1, nullptr, small, 4), RTINPUTTRUNCATED);
  EXPECT_STREQ(small, L"abc");
  // acedInitGet does not apply: a keyword is plain text here.
  acedInitGet(RSG_NONULL, L"Arc");
  enter();
  EXPECT_EQ(acedGetString(1, nullptr, buf), RTNORM);
  // No keyword was recorded, so there is nothing to fetch.
  EXPECT_EQ(acedGetInput(buf), RTERROR);
}

TEST_F(InputTest, EntSelPicksTheEntityUnderThePickBox) {
  AcDbObjectId a = addPoint(10, 10);
  AcDbObjectId b = addPoint(10.003, 10);
  addPoint(50, 50);
  ads_name ent;
  ads_point at;
  // The pick box is PICKBOX pixels of a 720-pixel high view of height 1:
  // the top-most of the two points within it is the one appended last.
  pick(10.002, 10.001);
  ASSERT_EQ(acedEntSel(L"\nSelect: ", ent, at), RTNORM);
  AcDbObjectId got;
  ASSERT_EQ(acdbGetObjectId(got, ent), Acad::eOk);
  EXPECT_EQ(got, b);
  EXPECT_DOUBLE_EQ(at[0], 10.002);
  // Typed coordinates pick as well. This point is 0.003 from a but 0.006 from b, which is outside
  // the box, so a is found although b lies above it.
  text(L"9.997,10");
  ASSERT_EQ(acedEntSel(nullptr, ent, at), RTNORM);
  acdbGetObjectId(got, ent);
  EXPECT_EQ(got, a);

  resbuf rb;
  point(20, 20);
  // A pick that hits nothing and a plain Enter both return RTERROR. ERRNO tells them apart: 7 for
  // the missed pick, 52 for Enter.
  EXPECT_EQ(acedEntSel(nullptr, ent, at), RTERROR);
  acedGetVar(L"ERRNO", &rb);
  EXPECT_EQ(rb.resval.rint, 7);
  enter();
  EXPECT_EQ(acedEntSel(nullptr, ent, at), RTERROR);
  acedGetVar(L"ERRNO", &rb);
  EXPECT_EQ(rb.resval.rint, 52);
  esc();
  EXPECT_EQ(acedEntSel(nullptr, ent, at), RTCAN);
  acedInitGet(0, L"Undo");
  text(L"u");
  EXPECT_EQ(acedEntSel(nullptr, ent, at), RTKWORD);
  // Entities on a layer that is off cannot be picked.
  AcDbObjectId off = addLayer(L"Hidden");
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, off, AcDb::kForWrite), Acad::eOk);
  rec->setIsOff(true);
  rec->close();
  addPoint(30, 30, 0, L"Hidden");
  // The pick is exactly on the point, so only the state of its layer can make it fail.
  pick(30, 30);
  EXPECT_EQ(acedEntSel(nullptr, ent, at), RTERROR);
}

}  // namespace
