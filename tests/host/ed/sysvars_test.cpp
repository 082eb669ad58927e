// System variables: defaults, types, refusals and the variables the drawing
// holds.
#include <cstdlib>

#include "support/editor_fixture.h"

namespace {

// Reads and writes system variables through acedGetVar and acedSetVar, where restype in the buffer
// says which member of resval holds the value. One case checks types and a few defaults, one tries
// allowed and refused writes from a table, and one changes the drawing and reads the variables
// that follow it. A string returned by a read belongs to the caller, so it is freed after use.
class SysVarTest : public EditorTest {};

TEST_F(SysVarTest, EveryVariableReadsBackInItsOwnType) {
  struct Row {
    const wchar_t* name;
    short type;
  };
  // The last row repeats OSMODE in lower case, so names must be found whatever their case. RTPOINT
  // marks the 2D variables and RT3DPOINT those with a z.
  const Row rows[] = {
      {L"SORTENTS", RTSHORT},  {L"CMDECHO", RTSHORT},     {L"ORTHOMODE", RTSHORT}, {L"SNAPMODE", RTSHORT},
      {L"SNAPANG", RTREAL},    {L"SNAPBASE", RTPOINT},    {L"SNAPUNIT", RTPOINT},  {L"OSMODE", RTSHORT},
      {L"COORDS", RTSHORT},    {L"LASTPOINT", RT3DPOINT}, {L"VIEWMODE", RTSHORT},  {L"FRONTZ", RTREAL},
      {L"BACKZ", RTREAL},      {L"LENSLENGTH", RTREAL},   {L"VIEWTWIST", RTREAL},  {L"TARGET", RT3DPOINT},
      {L"VIEWDIR", RT3DPOINT}, {L"VIEWCTR", RT3DPOINT},   {L"VIEWSIZE", RTREAL},   {L"SCREENSIZE", RTPOINT},
      {L"TILEMODE", RTSHORT},  {L"CVPORT", RTSHORT},      {L"CLAYER", RTSTR},      {L"UCSORG", RT3DPOINT},
      {L"UCSXDIR", RT3DPOINT}, {L"UCSYDIR", RT3DPOINT},   {L"UCSNAME", RTSTR},     {L"osmode", RTSHORT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
    resbuf rb;
    ASSERT_EQ(acedGetVar(row.name, &rb), RTNORM);
    EXPECT_EQ(rb.restype, row.type);
    if (rb.restype == RTSTR) std::free(rb.resval.rstring);
  }
  EXPECT_EQ(getShort(L"SORTENTS"), 127);
  EXPECT_EQ(getShort(L"CMDECHO"), 1);
  EXPECT_EQ(getShort(L"TILEMODE"), 1);
  resbuf rb;
  ASSERT_EQ(acedGetVar(L"CLAYER", &rb), RTNORM);
  EXPECT_STREQ(rb.resval.rstring, L"0");
  std::free(rb.resval.rstring);
  ASSERT_EQ(acedGetVar(L"UCSXDIR", &rb), RTNORM);
  EXPECT_EQ(rb.resval.rpoint[0], 1.0);
}

TEST_F(SysVarTest, RefusesUnknownNamesWrongTypesAndValuesOutOfRange) {
  struct Row {
    const char* name;
    const wchar_t* var;
    short type;
    double value;
    int status;
  };
  // RTERROR is for a name that does not exist; RTREJ is for a known variable that refuses the
  // value. Conversion goes one way: an integer is accepted for a real, but a real is refused for
  // an integer even when it is 1.
  const Row rows[] = {
      {"unknown name", L"NOSUCHVAR", RTSHORT, 1, RTERROR},
      {"read-only view size", L"VIEWSIZE", RTREAL, 5, RTREJ},
      {"read-only target", L"TARGET", RT3DPOINT, 1, RTREJ},
      {"read-only screen size", L"SCREENSIZE", RTPOINT, 1, RTREJ},
      {"read-only UCS origin", L"UCSORG", RT3DPOINT, 1, RTREJ},
      {"real for an integer", L"ORTHOMODE", RTREAL, 1, RTREJ},
      {"text for a real", L"SNAPANG", RTSTR, 0, RTREJ},
      {"point for an integer", L"OSMODE", RTPOINT, 0, RTREJ},
      {"integer for a point", L"SNAPBASE", RTSHORT, 0, RTREJ},
      {"integer for text", L"CLAYER", RTSHORT, 0, RTREJ},
      {"ortho 2", L"ORTHOMODE", RTSHORT, 2, RTREJ},
      {"sortents 128", L"SORTENTS", RTSHORT, 128, RTREJ},
      {"coords -1", L"COORDS", RTSHORT, -1, RTREJ},
      {"negative osmode", L"OSMODE", RTSHORT, -25536, RTREJ},
      {"snap unit not positive", L"SNAPUNIT", RTPOINT, 0, RTREJ},
      {"tilemode 3", L"TILEMODE", RTSHORT, 3, RTREJ},
      {"osmode 2593", L"OSMODE", RTSHORT, 2593, RTNORM},
      {"integer for a real", L"SNAPANG", RTSHORT, 1, RTNORM},
      {"2D point for a 3D one", L"LASTPOINT", RTPOINT, 4, RTNORM},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    resbuf before;
    // An unknown name leaves the buffer unfilled, so before and after are looked at only when this
    // is true.
    bool known = acedGetVar(row.var, &before) == RTNORM;
    resbuf rb;
    rb.restype = row.type;
    // resval is a union, so only the member that matches the type may be filled.
    if (row.type == RTSHORT) rb.resval.rint = static_cast<short>(row.value);
    if (row.type == RTREAL) rb.resval.rreal = row.value;
    if (row.type == RTPOINT || row.type == RT3DPOINT)
      rb.resval.rpoint[0] = rb.resval.rpoint[1] = rb.resval.rpoint[2] = row.value;
    if (row.type == RTSTR) rb.resval.rstring = const_cast<ACHAR*>(L"text");
    EXPECT_EQ(acedSetVar(row.var, &rb), row.status);
    resbuf after;
    EXPECT_EQ(acedGetVar(row.var, &after) == RTNORM, known);
    // Only integers are compared with their old value; for refused writes of other types the
    // status is the whole check.
    if (known && row.status != RTNORM && after.restype == RTSHORT) {
      EXPECT_EQ(after.resval.rint, before.resval.rint);
    }
    // Each read allocates its own string, so before and after are freed separately.
    if (known && before.restype == RTSTR) std::free(before.resval.rstring);
    if (known && after.restype == RTSTR) std::free(after.resval.rstring);
  }
  // The one accepted OSMODE row has to survive the rows that follow it.
  EXPECT_EQ(getShort(L"OSMODE"), 2593);
  resbuf rb;
  acedGetVar(L"LASTPOINT", &rb);
  // The row put 4 in all three coordinates, but its type was RTPOINT, so z must come from the type
  // and not from the buffer.
  EXPECT_EQ(rb.resval.rpoint[2], 0.0) << "a 2D point gets z 0";
  EXPECT_EQ(acedGetVar(L"NOSUCHVAR", &rb), RTERROR);
  // The name is known, so a null value is a rejected value and not an unknown variable.
  EXPECT_EQ(acedSetVar(L"CMDECHO", nullptr), RTREJ);
}

TEST_F(SysVarTest, DrawingVariablesFollowTheDrawing) {
  addLayer(L"Walls");
  AcDbObjectId frozen = addLayer(L"Frozen");
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, frozen, AcDb::kForWrite), Acad::eOk);
  rec->setIsFrozen(true);
  rec->close();
  resbuf rb;
  rb.restype = RTSTR;
  // Lower case finds the layer, and the read below gives the name as the layer record spells it,
  // "Walls".
  rb.resval.rstring = const_cast<ACHAR*>(L"walls");
  EXPECT_EQ(acedSetVar(L"CLAYER", &rb), RTNORM);
  rb.resval.rstring = const_cast<ACHAR*>(L"Frozen");
  EXPECT_EQ(acedSetVar(L"CLAYER", &rb), RTREJ);
  rb.resval.rstring = const_cast<ACHAR*>(L"Missing");
  EXPECT_EQ(acedSetVar(L"CLAYER", &rb), RTREJ);
  // A separate buffer, because rb points at literals that must not be passed to free.
  resbuf out;
  ASSERT_EQ(acedGetVar(L"CLAYER", &out), RTNORM);
  // Also shows that the frozen and the missing layer left the current one alone.
  EXPECT_STREQ(out.resval.rstring, L"Walls");
  std::free(out.resval.rstring);

  EXPECT_EQ(setShort(L"TILEMODE", 0), RTNORM);
  EXPECT_FALSE(db->tilemode());
  EXPECT_EQ(getShort(L"CVPORT"), 1);

  ASSERT_EQ(db->setUcs(AcGePoint3d(5, 6, 7), AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis), Acad::eOk);
  ASSERT_EQ(acedGetVar(L"UCSORG", &out), RTNORM);
  EXPECT_EQ(out.resval.rpoint[1], 6.0);
  ASSERT_EQ(acedGetVar(L"UCSYDIR", &out), RTNORM);
  // The user y axis was set to negative world x, so its x component is -1.
  EXPECT_EQ(out.resval.rpoint[0], -1.0);
  EXPECT_EQ(getShort(L"WORLDUCS"), 0);
}

}  // namespace
