// Selection sets: modes, filters, wildcards and the set functions.
#include <algorithm>
#include <vector>

#include "support/editor_fixture.h"

#if __has_include("db/curves.h")
#include "db/curves.h"
#define ED_TEST_HAS_LINE 1
#endif

namespace {

// Runs acedSSGet and the selection-set functions on entities placed in the fixture's drawing. Most
// cases add entities, call select() with a mode and perhaps a filter, and compare the identifiers
// it returns, or the status when the selection is refused. chain() builds the point lists for
// polygons and fences, sorted() takes order out of a comparison, and setLayerState() hides layers.
// The wildcard case calls the matcher directly, and the last case works on a set by hand because
// select() frees its set before returning.
class SelectionTest : public EditorTest {
 protected:
  // The identifiers of a selection; the set is freed. Empty when the
  // selection answered anything but RTNORM (the status in *status).
  static std::vector<AcDbObjectId> select(const ACHAR* mode, const void* p1, const void* p2,
                                          const resbuf* filter, int* status = nullptr) {
    ads_name ss;
    int st = acedSSGet(mode, p1, p2, filter, ss);
    if (status) *status = st;
    std::vector<AcDbObjectId> out;
    // On any status but RTNORM the set name is neither read nor freed, so an empty result alone
    // does not tell a cancel from a refusal; callers that care pass status.
    if (st != RTNORM) return out;
    Adesk::Int32 n = 0;
    EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
    // Members are pushed in set order, so a caller that compares without sorted() checks the order
    // as well.
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name e;
      EXPECT_EQ(acedSSName(ss, i, e), RTNORM);
      AcDbObjectId id;
      EXPECT_EQ(acdbGetObjectId(id, e), Acad::eOk);
      out.push_back(id);
    }
    // The set is gone once this returns, so a later "P" cannot depend on it being alive.
    EXPECT_EQ(acedSSFree(ss), RTNORM);
    return out;
  }
  // Builds one RTPOINT buffer per point, in the given order, and returns the first; no points give
  // nullptr. The caller owns the list and frees it with acutRelRb. The last buffer's rbnext is not
  // set here, so the end of the list relies on acutNewRb leaving it null.
  static resbuf* chain(const std::vector<AcGePoint2d>& pts) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const AcGePoint2d& p : pts) {
      resbuf* rb = acutNewRb(RTPOINT);
      rb->resval.rpoint[0] = p.x;
      rb->resval.rpoint[1] = p.y;
      (tail ? tail->rbnext : head) = rb;
      tail = rb;
    }
    return head;
  }
  // Takes a copy, so the caller's vector keeps its order. Duplicates are kept, so an entity
  // selected twice still fails a comparison.
  static std::vector<AcDbObjectId> sorted(std::vector<AcDbObjectId> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with the layer unchanged.
  void setLayerState(AcDbObjectId layer, bool off, bool frozen) {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, layer, AcDb::kForWrite), Acad::eOk);
    rec->setIsOff(off);
    rec->setIsFrozen(frozen);
    rec->close();
  }
};

TEST_F(SelectionTest, WildcardMatching) {
  struct Row {
    const wchar_t* s;
    const wchar_t* pattern;
    bool match;
  };
  // Some rows differ by a single character in meaning: "~A*" negates, so it refuses ABC and takes
  // XBC, while a "~" on its own matches itself. Inside brackets "~" negates the class. A backquote
  // makes the next character literal, so "A`*B" takes A*B but not AXB, and "A`,B" is one pattern,
  // not two alternatives.
  const Row rows[] = {
      {L"WALL", L"WALL", true},
      {L"wall", L"WALL", false},
      {L"WALL1", L"WALL#", true},
      {L"WALLA", L"WALL#", false},
      {L"A1", L"@#", true},
      {L"11", L"@#", false},
      {L"A-B", L"A.B", true},
      {L"AxB", L"A.B", false},
      {L"", L"*", true},
      {L"ABC", L"A*C", true},
      {L"AC", L"A*C", true},
      {L"ABD", L"A*C", false},
      {L"ABC", L"A?C", true},
      {L"AC", L"A?C", false},
      {L"ABC", L"~A*", false},
      {L"XBC", L"~A*", true},
      {L"B", L"[ABC]", true},
      {L"D", L"[ABC]", false},
      {L"D", L"[~ABC]", true},
      {L"M", L"[A-Z]", true},
      {L"m", L"[A-Z]", false},
      {L"DOOR", L"WALL*,DOOR", true},
      {L"WIN", L"WALL*,DOOR", false},
      {L"A*B", L"A`*B", true},
      {L"AXB", L"A`*B", false},
      {L"A,B", L"A`,B", true},
      {L"~", L"~", true},
      {L"*", L"`*", true},
      {L"AB", L"*B*", true},
      {L"ABC", L"[AB]*", true},
  };
  for (const Row& r : rows) {
    // Narrowing each wchar_t to char loses nothing here because the rows hold only ASCII.
    SCOPED_TRACE(testing::Message() << std::string(r.s, r.s + wcslen(r.s)) << " ~ "
                                    << std::string(r.pattern, r.pattern + wcslen(r.pattern)));
    EXPECT_EQ(acutWcMatch(r.s, r.pattern), r.match ? RTNORM : RTERROR);
  }
  // The same pair fails in the table through acutWcMatch; the third argument turns case off.
  EXPECT_EQ(acutWcMatchEx(L"wall", L"WALL", true), RTNORM);
  // A null string is refused even by "*", which does take the empty string in the table.
  EXPECT_EQ(acutWcMatch(nullptr, L"*"), RTERROR);
}

TEST_F(SelectionTest, WindowAndCrossingModes) {
  AcDbObjectId in = addPoint(2, 2);
  // Lies exactly on the side x = 5 of the window used below, so both modes must count the border
  // as inside.
  AcDbObjectId edge = addPoint(5, 3);
  AcDbObjectId out = addPoint(9, 9);
  // The flipped corners are the other diagonal of the same square, so neither their x nor their y
  // order agrees with a and b.
  ads_point a = {0, 0, 0}, b = {5, 5, 0}, flipped1 = {0, 5, 0}, flipped2 = {5, 0, 0};
  EXPECT_EQ(sorted(select(L"C", a, b, nullptr)), sorted({in, edge}));
  EXPECT_EQ(sorted(select(L"W", a, b, nullptr)), sorted({in, edge}));
  // The corners may come in any order.
  EXPECT_EQ(sorted(select(L"C", flipped1, flipped2, nullptr)), sorted({in, edge}));
  int st = 0;
  ads_point far1 = {20, 20, 0}, far2 = {30, 30, 0};
  // A window that holds nothing answers RTERROR, not RTNORM with an empty set.
  EXPECT_TRUE(select(L"C", far1, far2, nullptr, &st).empty());
  EXPECT_EQ(st, RTERROR);
  (void)out;
#ifdef ED_TEST_HAS_LINE
  // A line crossing the window is taken by "C" only; one passing beside it
  // by neither, though its extents overlap the window.
  AcDbObjectId crossing = append(new AcDbLine(AcGePoint3d(-1, 1, 0), AcGePoint3d(1, 1, 0)));
  // The line runs along x + y = 11, while the window corner nearest to it, (5,5), gives only 10. A
  // test on extents alone would take it, since both span 4 to 5 in x and y.
  AcDbObjectId beside = append(new AcDbLine(AcGePoint3d(4, 7, 0), AcGePoint3d(7, 4, 0)));
  std::vector<AcDbObjectId> c = select(L"C", a, b, nullptr);
  // The two points are in the result too, so the lines are looked up one by one instead of
  // comparing whole lists.
  EXPECT_NE(std::find(c.begin(), c.end(), crossing), c.end());
  EXPECT_EQ(std::find(c.begin(), c.end(), beside), c.end());
  std::vector<AcDbObjectId> w = select(L"W", a, b, nullptr);
  EXPECT_EQ(std::find(w.begin(), w.end(), crossing), w.end());
#endif
}

TEST_F(SelectionTest, WindowsTakeUserCoordinatesAndOnlyVisibleEntitiesOfTheCurrentSpace) {
  AcDbObjectId off = addLayer(L"Off");
  AcDbObjectId frozen = addLayer(L"Frozen");
  AcDbObjectId shown = addPoint(12, 1);
  addPoint(12, 2, 0, L"Off");
  addPoint(12, 3, 0, L"Frozen");
  setLayerState(off, true, false);
  setLayerState(frozen, false, true);
  // A UCS turned a quarter turn, origin (10, 0): user (1, -2) is world (12, 1).
  ASSERT_EQ(db->setUcs(AcGePoint3d(10, 0, 0), AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis), Acad::eOk);
  // User x runs along world y and user y along negative world x, so these corners cover world x 11
  // to 13 and y 0 to 4. All three points lie in there, which leaves the layer state as the only
  // reason for two of them to be missed.
  ads_point a = {0, -3, 0}, b = {4, -1, 0};
  EXPECT_EQ(select(L"C", a, b, nullptr), std::vector<AcDbObjectId>{shown});
  // "X" takes every entity whatever its layer.
  EXPECT_EQ(select(L"X", nullptr, nullptr, nullptr).size(), 3u);
  // Paper space is not the current space while TILEMODE is 1.
  EXPECT_EQ(setShort(L"TILEMODE", 0), RTNORM);
  int st = 0;
  select(L"C", a, b, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
}

TEST_F(SelectionTest, PolygonModesAndTheTwoPointFence) {
  AcDbObjectId inside = addPoint(1, 1);
  AcDbObjectId notch = addPoint(3, 3);  // in the notch of the L shape
  AcDbObjectId onFence = addPoint(5, 5);
  // The point (3,3) is within the extents 0 to 4 but beyond both inner edges at 2, so a test on
  // extents would wrongly take it.
  resbuf* lshape = chain({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
  EXPECT_EQ(select(L"CP", lshape, nullptr, nullptr), std::vector<AcDbObjectId>{inside});
  EXPECT_EQ(select(L"WP", lshape, nullptr, nullptr), std::vector<AcDbObjectId>{inside});
  acutRelRb(lshape);
  // A polygon of two distinct points is no polygon; the fence through them
  // finds the point lying on it.
  resbuf* two = chain({{4, 4}, {6, 6}, {6, 6}});
  int st = 0;
  // The list has three buffers but the last repeats the second, so counting buffers is not enough
  // to accept a polygon.
  select(L"CP", two, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
  select(L"WP", two, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
  EXPECT_EQ(select(L"F", two, nullptr, nullptr), std::vector<AcDbObjectId>{onFence});
  acutRelRb(two);
  // Three distinct points that enclose no area. The entity at (1,1) lies right on them, so
  // treating the list as a crossing path would find it and not answer RTERROR.
  resbuf* collinear = chain({{0, 0}, {1, 1}, {2, 2}});
  select(L"CP", collinear, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
  acutRelRb(collinear);
  // An entity sits exactly at (5,5), yet a fence needs a second point.
  resbuf* one = chain({{5, 5}});
  select(L"F", one, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
  acutRelRb(one);
  (void)notch;
}

TEST_F(SelectionTest, FiltersOnTypeLayerAndApplication) {
  addLayer(L"WALL-1");
  addLayer(L"WALL-2");
  addLayer(L"DOOR");
  // An application name must be registered before setXData accepts data under it.
  ASSERT_EQ(acdbRegApp(L"VX_APP"), RTNORM);
  ASSERT_EQ(acdbRegApp(L"OTHER"), RTNORM);
  AcDbObjectId w1 = addPoint(1, 1, 0, L"WALL-1");
  AcDbObjectId w2 = addPoint(2, 2, 0, L"WALL-2");
  AcDbObjectId door = addPoint(3, 3, 0, L"DOOR");
  AcDbObjectId zero = addPoint(4, 4);
  auto tag = [](AcDbObjectId id, const wchar_t* app) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    resbuf* xd = acutBuildList(1001, app, 1000, L"v", 0);
    EXPECT_EQ(e->setXData(xd), Acad::eOk);
    // The list stays the caller's after setXData, so it is released here.
    acutRelRb(xd);
    e->close();
  };
  tag(w2, L"VX_APP");
  tag(door, L"OTHER");
#ifdef ED_TEST_HAS_LINE
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0.5, 0, 0), AcGePoint3d(0.5, 5, 0)));
#endif
  ads_point a = {0, 0, 0}, b = {5, 5, 0};
  struct Row {
    const char* name;
    resbuf* filter;
    std::vector<AcDbObjectId> expected;
  };
  // Layer filters ignore case, unlike acutWcMatch: "wall-#" takes both WALL layers. The
  // application wildcard takes only w2 and door, because the other points carry no extended data
  // for a name to match. Each filter is used by several selections and freed at the end of its
  // row's pass.
  std::vector<Row> rows = {
      {"layer", acutBuildList(8, L"WALL-1", 0), {w1}},
      {"layer wildcard, ignoring case", acutBuildList(8, L"wall-#", 0), {w1, w2}},
      {"layer alternatives", acutBuildList(8, L"DOOR,0", 0), {door, zero}},
      {"layer negated", acutBuildList(8, L"~WALL*", 0), {door, zero}},
      {"application", acutBuildList(-3, 1001, L"VX_APP", 0), {w2}},
      {"application wildcard", acutBuildList(-3, 1001, L"*", 0), {w2, door}},
      {"type and layer", acutBuildList(RTDXF0, L"POINT", 8, L"WALL*", 0), {w1, w2}},
      {"type that is absent", acutBuildList(RTDXF0, L"TEXT", 0), {}},
  };
#ifdef ED_TEST_HAS_LINE
  // The line lies on layer 0 and on no WALL layer.
  rows[2].expected.push_back(line);
  // These additions address rows by position, so a row inserted before them in the table would
  // shift the expectations onto the wrong filter.
  rows[3].expected.push_back(line);
  rows.push_back({"type line", acutBuildList(RTDXF0, L"LINE", 0), {line}});
  // The line also lies on layer 0, so this passes only if both the type and the layer must hold.
  rows.push_back({"type and layer 0", acutBuildList(RTDXF0, L"POINT", 8, L"0", 0), {zero}});
#endif
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every entity lies inside the square from (0,0) to (5,5), so the window, the whole drawing
    // and the polygon must give the same answer for one filter.
    EXPECT_EQ(sorted(select(L"C", a, b, r.filter)), sorted(r.expected));
    EXPECT_EQ(sorted(select(L"X", nullptr, nullptr, r.filter)), sorted(r.expected));
    resbuf* poly = chain({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    EXPECT_EQ(sorted(select(L"CP", poly, nullptr, r.filter)), sorted(r.expected));
    acutRelRb(poly);
    acutRelRb(r.filter);
  }
  // A filter code the host cannot apply refuses the selection.
  resbuf* bad = acutBuildList(-4, L"<OR", 0);
  int st = 0;
  // If the code were ignored, "X" would return every entity, so RTERROR shows that the filter was
  // refused.
  select(L"X", nullptr, nullptr, bad, &st);
  EXPECT_EQ(st, RTERROR);
  acutRelRb(bad);
}

TEST_F(SelectionTest, InteractiveSelectionFromPicksAndWindows) {
  AcDbObjectId a = addPoint(1, 1);
  AcDbObjectId b = addPoint(5, 5);
  AcDbObjectId c = addPoint(9, 9);
  addPoint(30, 30);
  // A pick on b, a window left to right around a, a typed crossing window
  // around c, a repeated pick of b, then Enter.
  pick(5, 5);
  // Replies are queued here and read in this order by the select() call below. These two corners
  // hold a at (1,1).
  point(0, 0);
  point(2, 2);
  text(L"C");
  point(10, 10);
  point(8, 8);
  pick(5, 5);
  enter();
  // Not sorted on purpose: members keep the order in which they were picked, and the second pick
  // of b adds nothing.
  EXPECT_EQ(select(nullptr, nullptr, nullptr, nullptr), (std::vector<AcDbObjectId>{b, a, c}));
  EXPECT_NE(transcript().find(L"Select objects: "), std::wstring::npos);
  int st = 0;
  enter();
  select(nullptr, nullptr, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTERROR);
  // Esc drops the pick already made. Neither this nor the empty selection before it replaces the
  // previous set, as the "P" check below shows.
  pick(1, 1);
  esc();
  select(nullptr, nullptr, nullptr, nullptr, &st);
  EXPECT_EQ(st, RTCAN);
  // "P" gives the previous selection back.
  EXPECT_EQ(select(L"P", nullptr, nullptr, nullptr), (std::vector<AcDbObjectId>{b, a, c}));
}

TEST_F(SelectionTest, SetFunctionsAndLastEntity) {
  AcDbObjectId a = addPoint(1, 1);
  AcDbObjectId b = addPoint(2, 2);
  ads_name ss, ea, eb, got;
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
  // Starts at -1 so that the 0 below proves the length was written.
  Adesk::Int32 n = -1;
  ASSERT_EQ(acedSSLength(ss, &n), RTNORM);
  EXPECT_EQ(n, 0);
  acdbGetAdsName(ea, a);
  acdbGetAdsName(eb, b);
  // The same name serves as input and output, so the set grows in place.
  EXPECT_EQ(acedSSAdd(ea, ss, ss), RTNORM);
  EXPECT_EQ(acedSSAdd(eb, ss, ss), RTNORM);
  // Adding a member again answers RTNORM but leaves the length at 2.
  EXPECT_EQ(acedSSAdd(ea, ss, ss), RTNORM);
  acedSSLength(ss, &n);
  EXPECT_EQ(n, 2) << "no duplicates";
  EXPECT_EQ(acedSSName(ss, 1, got), RTNORM);
  EXPECT_TRUE(ads_name_equal(got, eb));
  // Indexes start at 0, so with two members 2 is already past the end.
  EXPECT_EQ(acedSSName(ss, 2, got), RTERROR);
  EXPECT_EQ(acedSSMemb(ea, ss), RTNORM);
  EXPECT_EQ(acedSSDel(ea, ss), RTNORM);
  EXPECT_EQ(acedSSMemb(ea, ss), RTERROR);
  ads_name bogus = {12345, 0};
  EXPECT_EQ(acedSSAdd(bogus, ss, ss), RTERROR);
  EXPECT_EQ(acedSSFree(ss), RTNORM);
  // A freed name is refused by later calls, both a second free and a length query.
  EXPECT_EQ(acedSSFree(ss), RTERROR);
  EXPECT_EQ(acedSSLength(ss, &n), RTERROR);

  ads_name last;
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  EXPECT_TRUE(ads_name_equal(last, eb));
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, b, AcDb::kForWrite), Acad::eOk);
  // Once b is erased, the last entity is a again, for acdbEntLast and for mode "L" alike.
  e->erase();
  e->close();
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  EXPECT_TRUE(ads_name_equal(last, ea));
  EXPECT_EQ(select(L"L", nullptr, nullptr, nullptr), std::vector<AcDbObjectId>{a});
}

}  // namespace
