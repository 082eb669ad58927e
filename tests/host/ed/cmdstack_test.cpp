// Registered commands: registration, lookup by global and local names,
// acedCommand of a registered command (nested too), scripts, and the
// commands of a module dropped when it unloads.
#include <stdexcept>
#include <string>
#include <vector>

#include "support/editor_fixture.h"

namespace {

// What the commands below did, in order. A command is a plain function without arguments or
// result, so it reports here and the tests compare the whole list; SetUp empties it for each test.
std::vector<std::wstring> g_log;

// Asks for a point and a text; logs what it got.
void pointAndText() {
  ads_point p;
  int r = acedGetPoint(nullptr, L"\nSpecify first point: ", p);
  if (r != RTNORM) {
    // The prompt's name and the code go into the log, so a test can tell at which prompt the
    // answers ended: "point" here, "text" below.
    g_log.push_back(L"point " + std::to_wstring(r));
    return;
  }
  ACHAR s[133];
  r = acedGetString(0, L"\nEnter name: ", s);
  if (r != RTNORM) {
    g_log.push_back(L"text " + std::to_wstring(r));
    return;
  }
  // The casts cut off the fraction, so an answer of 1.5,2 is logged as 1,2.
  g_log.push_back(std::to_wstring(static_cast<int>(p[0])) + L"," + std::to_wstring(static_cast<int>(p[1])) +
                  L" " + s);
}

// A text that may hold spaces, then a word.
void textWithSpaces() {
  ACHAR s[133], w[133];
  // The first argument decides where an answer ends: with 1 spaces belong to the text, with 0 a
  // space ends it. The brackets in the log make leading spaces visible.
  if (acedGetString(1, L"\nEnter text: ", s) != RTNORM) return;
  if (acedGetString(0, L"\nEnter word: ", w) != RTNORM) return;
  g_log.push_back(std::wstring(L"[") + s + L"][" + w + L"]");
}

// Asks for an entity, then for objects; logs the entity's handle and how
// many objects were selected.
void entityThenObjects() {
  ads_name e, ss;
  ads_point p;
  int r = acedEntSel(L"\nSelect object: ", e, p);
  if (r != RTNORM) {
    g_log.push_back(L"entsel " + std::to_wstring(r));
    return;
  }
  AcDbObjectId id;
  acdbGetObjectId(id, e);
  // With no mode, points or filter the user is asked to select objects, so this prompt takes its
  // answers from the same list as acedEntSel did.
  r = acedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
  if (r != RTNORM) {
    g_log.push_back(L"ssget " + std::to_wstring(r));
    return;
  }
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  // The command frees the set it was given. The test's own set must survive this, as it answers
  // again in later cases.
  acedSSFree(ss);
  g_log.push_back(std::to_wstring(id.handle().value()) + L" " + std::to_wstring(n));
}

void noop() { g_log.push_back(L"noop"); }
void other() { g_log.push_back(L"other"); }
void throws() { throw std::runtime_error("no way"); }

// Runs the point-and-text command inside itself through acedCommand.
int g_nestedResult = 0;
void outer() {
  ads_point p;
  if (acedGetPoint(nullptr, L"\nOuter point: ", p) != RTNORM) return;
  // The outer point is handed on as the inner command's first answer. The result goes into a
  // global because the outer acedCommand reports just how the outer command ended.
  g_nestedResult = acedCommand(RTSTR, L"_PT", RTPOINT, p, RTSTR, L"inner", RTNONE);
  ACHAR s[133];
  if (acedGetString(0, L"\nOuter name: ", s) == RTNORM) g_log.push_back(std::wstring(L"outer ") + s);
}
// Ignores the refusal it gets, so the command itself still ends normally and g_nestedResult alone
// shows what happened inside.
void recursive() { g_nestedResult = acedCommand(RTSTR, L"RECURSE", RTNONE); }

class CommandStackTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    g_log.clear();
    g_nestedResult = 0;
    // The global and local names differ, so a test can tell which of the two a lookup used.
    ASSERT_EQ(acedRegCmds->addCommand(L"VXT", L"PT", L"PUNKT", ACRX_CMD_MODAL, &pointAndText), Acad::eOk);
  }
  static void clearTranscriptAndLog() {
    vxhost::clearTranscript();
    g_log.clear();
  }
  void TearDown() override {
    // Groups left registered would make addCommand in the next SetUp fail with eDuplicateKey. A
    // test that never made VXT2 gets eKeyNotFound here, which is ignored.
    acedRegCmds->removeGroup(L"VXT");
    acedRegCmds->removeGroup(L"VXT2");
    EditorTest::TearDown();
  }
};

TEST_F(CommandStackTest, RegistrationRefusesBadNamesAndDuplicates) {
  struct Case {
    const wchar_t *group, *global, *local;
    AcRxFunctionPtr fn;
    Acad::ErrorStatus want;
  };
  // The rows run in order against one registry: the first three collide with the PT/PUNKT pair
  // from SetUp, and the last two leave OK1 and a second PT behind for the checks after the loop.
  const Case cases[] = {
      {L"VXT", L"PT", L"OTHER", &noop, Acad::eDuplicateKey},     // global name taken in the group
      {L"VXT", L"NEW", L"PUNKT", &noop, Acad::eDuplicateKey},    // local name taken in the group
      {L"VXT", L"pt", L"x", &noop, Acad::eDuplicateKey},         // ignoring case
      {L"VXT", L"NOFN", L"NOFN", nullptr, Acad::eInvalidInput},  // no function
      {L"VXT", L"", L"E", &noop, Acad::eInvalidInput},
      {L"VXT", L"TWO WORDS", nullptr, &noop, Acad::eInvalidInput},
      {L"VXT", L"_UNDER", nullptr, &noop, Acad::eInvalidInput},
      {L"", L"NOGROUP", nullptr, &noop, Acad::eInvalidInput},
      {L"VXT", L"OK1", nullptr, &noop, Acad::eOk},  // a missing local name takes the global one
      {L"VXT2", L"PT", L"PT2", &other, Acad::eOk},  // another group may reuse a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "global " << std::string(c.global, c.global + wcslen(c.global)));
    EXPECT_EQ(acedRegCmds->addCommand(c.group, c.global, c.local, 0, c.fn), c.want);
  }
  // Found in lower case and by its global name, since no local name was given.
  AcEdCommand* ok1 = acedRegCmds->lookupLocalCmd(L"ok1");
  ASSERT_NE(ok1, nullptr);
  EXPECT_STREQ(ok1->localName(), L"OK1");
  // The group registered last shadows; removing it uncovers the first.
  EXPECT_EQ(acedCommand(RTSTR, L"_PT", RTNONE), RTNORM);
  // Were the first PT still in front, it would have asked for a point and logged a cancel instead.
  EXPECT_EQ(g_log, std::vector<std::wstring>{L"other"});
  EXPECT_EQ(acedRegCmds->removeGroup(L"VXT2"), Acad::eOk);
  EXPECT_EQ(acedRegCmds->removeGroup(L"VXT2"), Acad::eKeyNotFound);
  // Compares the function, not just the presence of a command, to show that the PT of VXT is the
  // one uncovered.
  EXPECT_EQ(acedRegCmds->lookupGlobalCmd(L"PT")->functionAddr(), &pointAndText);
  EXPECT_EQ(acedRegCmds->removeCmd(L"VXT", L"OK1"), Acad::eOk);
  EXPECT_EQ(acedRegCmds->removeCmd(L"VXT", L"OK1"), Acad::eKeyNotFound);
  EXPECT_EQ(acedRegCmds->lookupLocalCmd(L"OK1"), nullptr);
}

TEST_F(CommandStackTest, NamesAreLookedUpAsTyped) {
  struct Case {
    const wchar_t* typed;
    int want;
  };
  // The local name as typed; the global one after "_"; "." is allowed.
  const Case cases[] = {{L"PUNKT", RTNORM},   {L"punkt", RTNORM}, {L"_PT", RTNORM},
                        {L"_.pt", RTNORM},    {L"._PT", RTNORM},  {L"PT", RTERROR},
                        {L"_PUNKT", RTERROR}, {L"PUNK", RTERROR}, {L"  PUNKT ", RTNORM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
    g_log.clear();
    // Each name comes with the same full answers, so a refused name must both return RTERROR and
    // log nothing.
    EXPECT_EQ(acedCommand(RTSTR, c.typed, RTSTR, L"3,4", RTSTR, L"a", RTNONE), c.want);
    EXPECT_EQ(g_log.size(), c.want == RTNORM ? 1u : 0u);
  }
}

TEST_F(CommandStackTest, AcedCommandFeedsOnlyItsOwnAnswers) {
  // Queued before any command runs and never consumed: the single pending reply checked further
  // down is this one.
  text(L"outer reply");
  ads_point p = {7, 8, 0};
  // Points, numbers and texts; what the command leaves is dropped.
  EXPECT_EQ(acedCommand(RTSTR, L"PUNKT", RTPOINT, p, RTSTR, L"name", RTSTR, L"extra", RTNONE), RTNORM);
  // A number may answer a text prompt: the short 12 arrives as "12".
  EXPECT_EQ(acedCommand(RTSTR, L"PUNKT", RTSTR, L"1.5,2", RTSHORT, 12, RTNONE), RTNORM);
  // Too few answers: the command gets Esc, not the replies that wait outside.
  EXPECT_EQ(acedCommand(RTSTR, L"PUNKT", RTSTR, L"1,1", RTNONE), RTCAN);
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"7,8 name", L"1,2 12", L"text " + std::to_wstring(RTCAN)}));
  EXPECT_EQ(vxhost::pendingReplies(), 1);
  // The same call as a linked list: the command's name, then one point, ended by a null rbnext
  // instead of RTNONE. With nothing left for the name prompt the command is cancelled there, after
  // its point was accepted.
  resbuf name, pt;
  name.restype = RTSTR;
  name.resval.rstring = const_cast<ACHAR*>(L"_PT");
  name.rbnext = &pt;
  pt.restype = RT3DPOINT;
  pt.resval.rpoint[0] = 5;
  pt.resval.rpoint[1] = 6;
  pt.resval.rpoint[2] = 0;
  pt.rbnext = nullptr;
  EXPECT_EQ(acedCmd(&name), RTCAN);
  EXPECT_EQ(g_log.back(), L"text " + std::to_wstring(RTCAN));
  EXPECT_NE(transcript().find(L"Specify first point: "), std::wstring::npos);
  EXPECT_NE(transcript().find(L"*Cancel*"), std::wstring::npos);
}

TEST_F(CommandStackTest, EntityNamesAndSelectionSetsAnswerTheirOwnPrompts) {
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT", L"ENTOBJ", L"ENTOBJ", ACRX_CMD_MODAL, &entityThenObjects),
            Acad::eOk);
  const AcDbObjectId a = addPoint(0, 0), b = addPoint(10, 0), c = addPoint(20, 0), gone = addPoint(30, 0);
  ads_name na, nb, nc, ngone, two;
  acdbGetAdsName(na, a);
  acdbGetAdsName(nb, b);
  acdbGetAdsName(nc, c);
  // The name is taken while the point still exists. It is erased below, which leaves a name whose
  // entity is gone.
  acdbGetAdsName(ngone, gone);
  // A null set makes a new one in two; the next call adds to that same set, so it holds b and c.
  ASSERT_EQ(acedSSAdd(nb, nullptr, two), RTNORM);
  ASSERT_EQ(acedSSAdd(nc, two, two), RTNORM);
  {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, gone, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
  }
  const std::wstring ha = std::to_wstring(a.handle().value());
  struct Case {
    const char* what;
    // The links stay null in the table and are set in the loop, once the answers have their final
    // addresses.
    std::vector<resbuf> answers;  // after the command's name
    int want;
    std::wstring log;
    const wchar_t* said;  // in the transcript, or null
  };
  // An ads_name is an array and cannot be assigned, so its two elements are copied one by one.
  auto ename = [](const ads_name n) {
    resbuf rb{};
    rb.restype = RTENAME;
    rb.resval.rlname[0] = n[0];
    rb.resval.rlname[1] = n[1];
    return rb;
  };
  auto picks = [&](const ads_name n) {
    resbuf rb = ename(n);
    rb.restype = RTPICKS;
    return rb;
  };
  auto str = [](const wchar_t* s) {
    resbuf rb{};
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<ACHAR*>(s);
    return rb;
  };
  // The log is the handle of a and the size of the selection: the set of b and c gives 2, while b
  // named twice counts once and gives 1. The empty string is the Enter that ends the selection.
  const Case cases[] = {
      {"an entity, then a set", {ename(na), picks(two), str(L"")}, RTNORM, ha + L" 2", nullptr},
      {"an entity, then entities", {ename(na), ename(nb), ename(nb), str(L"")}, RTNORM, ha + L" 1", nullptr},
      {"a set at the entity prompt is refused, then the entity taken",
       {picks(two), ename(na), picks(two), str(L"")},
       RTNORM,
       ha + L" 2",
       L"*Invalid selection*"},
      {"an erased entity is refused; the answers run out",
       {ename(ngone)},
       RTCAN,
       L"entsel " + std::to_wstring(RTCAN),
       L"*Invalid selection*"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clearTranscriptAndLog();
    // A copy, because the cases are const. It must not grow after this, since head and the links
    // point into its elements.
    std::vector<resbuf> list = k.answers;
    resbuf head = str(L"ENTOBJ");
    head.rbnext = list.empty() ? nullptr : &list[0];
    for (size_t i = 0; i < list.size(); ++i) list[i].rbnext = i + 1 < list.size() ? &list[i + 1] : nullptr;
    EXPECT_EQ(acedCmd(&head), k.want);
    EXPECT_EQ(g_log, std::vector<std::wstring>{k.log});
    if (k.said) {
      EXPECT_NE(transcript().find(k.said), std::wstring::npos);
    }
  }
  // acedCommand takes them as acedCmd does; at a point prompt an entity name
  // is a bad answer: the prompt asks again, and the answers run out.
  clearTranscriptAndLog();
  EXPECT_EQ(acedCommand(RTSTR, L"ENTOBJ", RTENAME, na, RTPICKS, two, RTSTR, L"", RTNONE), RTNORM);
  EXPECT_EQ(g_log, std::vector<std::wstring>{ha + L" 2"});
  clearTranscriptAndLog();
  // The refused name uses up the single answer, so the repeated prompt finds none and the command
  // logs a cancelled point.
  EXPECT_EQ(acedCommand(RTSTR, L"PUNKT", RTENAME, na, RTNONE), RTCAN);
  EXPECT_NE(transcript().find(L"Invalid point."), std::wstring::npos);
  EXPECT_EQ(g_log, std::vector<std::wstring>{L"point " + std::to_wstring(RTCAN)});
  // Released last, as it answered prompts in several of the runs above.
  acedSSFree(two);
}

TEST_F(CommandStackTest, CommandsRunNestedButNotInsideThemselves) {
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"OUTER", L"OUTER", 0, &outer), Acad::eOk);
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"RECURSE", L"RECURSE", 0, &recursive), Acad::eOk);
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"THROWS", L"THROWS", 0, &throws), Acad::eOk);
  // The inner command takes its own answers; the outer one reads on after it.
  EXPECT_EQ(acedCommand(RTSTR, L"OUTER", RTSTR, L"2,3", RTSTR, L"after", RTNONE), RTNORM);
  EXPECT_EQ(g_nestedResult, RTNORM);
  // The inner command got 2,3 from the outer point and "inner" from its own list; "after" was left
  // for the outer prompt. The inner line comes first because the outer command logs at its end.
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"2,3 inner", L"outer after"}));
  EXPECT_EQ(getShort(L"CMDACTIVE"), 0);
  // The outer run succeeds while the inner call of the same command is refused with RTERROR.
  EXPECT_EQ(acedCommand(RTSTR, L"RECURSE", RTNONE), RTNORM);
  EXPECT_EQ(g_nestedResult, RTERROR);
  // The exception ends at acedCommand, which turns it into RTERROR and prints its text.
  EXPECT_EQ(acedCommand(RTSTR, L"THROWS", RTNONE), RTERROR);
  EXPECT_NE(transcript().find(L"THROWS failed: no way"), std::wstring::npos);
}

TEST_F(CommandStackTest, ModuleCommandsGoWithTheModule) {
  // The empty wide literal joins with the path macro and makes the whole string wide.
  ASSERT_TRUE(acrxLoadModule(L"" VARNOX_COMMAND_MODULE_PATH, false));
  ASSERT_NE(acedRegCmds->lookupGlobalCmd(L"MODHELLO"), nullptr);
  EXPECT_EQ(acedCommand(RTSTR, L"modhallo", RTNONE), RTNORM);
  EXPECT_NE(transcript().find(L"Hello from the module."), std::wstring::npos);
  ASSERT_TRUE(acrxUnloadModule(L"" VARNOX_COMMAND_MODULE_PATH));
  // A command that stayed registered would hold the address of a function in an unloaded module.
  EXPECT_EQ(acedRegCmds->lookupGlobalCmd(L"MODHELLO"), nullptr);
  EXPECT_FALSE(acedRegCmds->hasGroup(L"VXMODULE"));
  EXPECT_EQ(acedCommand(RTSTR, L"MODHALLO", RTNONE), RTERROR);
  // Loaded again, it registers again.
  ASSERT_TRUE(acrxLoadModule(L"" VARNOX_COMMAND_MODULE_PATH, false));
  EXPECT_EQ(acedCommand(RTSTR, L"_MODHELLO", RTNONE), RTNORM);
  ASSERT_TRUE(acrxUnloadModule(L"" VARNOX_COMMAND_MODULE_PATH));
}

TEST(ScriptAnswers, SpacesAndLineEndsSeparateAnswers) {
  struct Case {
    const char* text;
    std::vector<std::wstring> want;
  };
  // Each space or line end closes one answer. In "A \r\nB" the space closes A, and the line end,
  // with \r\n as one, closes an empty answer. A semicolon starts a comment at the start of a line,
  // not after a space.
  const Case cases[] = {
      {"LINE 0,0 1,1\n\n", {L"LINE", L"0,0", L"1,1", L""}},
      {"LINE 0,0  1,1", {L"LINE", L"0,0", L"", L"1,1"}},  // two spaces: Enter between
      {"A \r\nB", {L"A", L"", L"B"}},                     // a space before the line end
      {"; a comment\nA\n;\n", {L"A"}},
      {" ;not a comment", {L"", L";not", L"a", L"comment"}},
      {"\xEF\xBB\xBFTEXT \xE4\xB8\xAD\xE6\x96\x87\n", {L"TEXT", L"\u4e2d\u6587"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vxhost::scriptAnswers(c.text), c.want);
  }
}

TEST_F(CommandStackTest, ScriptsRunCommandsAndShowTheirAnswers) {
  vxhost::ScriptResult r =
      vxhost::runScript(vxhost::scriptAnswers("; two runs\nPUNKT 1,2 first\n\n3,4 again\n"));
  EXPECT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
  // The blank line in the script is an Enter at the command prompt, which repeats PUNKT; hence two
  // commands, though the name is written once.
  EXPECT_EQ(r.commands, 2);
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"1,2 first", L"3,4 again"}));
  EXPECT_EQ(transcript(),
            L"\nCommand: PUNKT\nSpecify first point: 1,2\nEnter name: first"
            L"\nCommand: PUNKT\nSpecify first point: 3,4\nEnter name: again");

  // The script ends inside a command: it gets Esc, and the script fails.
  clearTranscriptAndLog();
  r = vxhost::runScript(vxhost::scriptAnswers("_PT 5,5"));
  EXPECT_FALSE(r.ok);
  // The error names the command as it was typed, with its underscore.
  EXPECT_EQ(r.error, L"the script ends inside the command _PT");
  EXPECT_EQ(transcript(), L"\nCommand: _PT\nSpecify first point: 5,5\nEnter name: *Cancel*\n");

  // An unknown command stops the script; the rest is not run.
  clearTranscriptAndLog();
  r = vxhost::runScript(vxhost::scriptAnswers("NOSUCH\nPUNKT 1,1 x\n"));
  EXPECT_FALSE(r.ok);
  // An unknown name does not count as a command run.
  EXPECT_EQ(r.commands, 0);
  EXPECT_TRUE(g_log.empty());
  // The unread answers are dropped, or they would reply to the prompts of whatever runs next.
  EXPECT_EQ(vxhost::pendingReplies(), 0);
}

TEST_F(CommandStackTest, ATextPromptThatTakesSpacesReadsTheScriptToTheLineEnd) {
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"TXT", L"TXT", 0, &textWithSpaces), Acad::eOk);
  // Passed as text rather than split beforehand, because where an answer ends depends on the
  // prompt that reads it. In "TXT  lead" the first space closes the command's name and the second
  // belongs to the text, giving " lead".
  vxhost::ScriptResult r = vxhost::runScriptText("TXT two  words \u4e2d\nnext\nTXT  lead\nw\n");
  EXPECT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"[two  words \u4e2d][next]", L"[ lead][w]"}));
  EXPECT_NE(transcript().find(L"Enter text: two  words \u4e2d\nEnter word: next"), std::wstring::npos)
      << std::string(transcript().begin(), transcript().end());
}

TEST_F(CommandStackTest, TransparentCommandsRunAtAPromptOfAnother) {
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"PEEK", L"PEEK", ACRX_CMD_TRANSPARENT, &noop), Acad::eOk);
  ASSERT_EQ(acedRegCmds->addCommand(L"VXT2", L"MODAL", L"MODAL", ACRX_CMD_MODAL, &other), Acad::eOk);
  // 'PEEK runs while the point prompt waits, which then takes 1,2. 'MODAL is refused at the name
  // prompt, which goes on to take x, so "other" is missing from the log.
  vxhost::ScriptResult r = vxhost::runScriptText("PUNKT 'PEEK 1,2 'MODAL x\n");
  EXPECT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"noop", L"1,2 x"}));
  EXPECT_EQ(transcript(),
            L"\nCommand: PUNKT\nSpecify first point: 'PEEK\n>>\nResuming PT command.\n1,2"
            L"\nEnter name: 'MODAL\n** That command may not be invoked transparently **\nx");
  // At the command prompt the quote is ignored.
  g_log.clear();
  EXPECT_TRUE(vxhost::runScriptText("'PEEK\n").ok);
  EXPECT_EQ(g_log, std::vector<std::wstring>{L"noop"});
}

TEST_F(CommandStackTest, ScriptsRunTheHostsOwnCommands) {
  AcDbObjectId a = addPoint(0, 0), b = addPoint(10, 0);
  // The point 0,0 picks a, the second space is the Enter that ends the selection, and F brings it
  // to the front.
  vxhost::ScriptResult r = vxhost::runScript(vxhost::scriptAnswers("_.DRAWORDER 0,0  F\n"));
  EXPECT_TRUE(r.ok) << std::string(r.error.begin(), r.error.end());
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(ms->getSortentsTable(table, AcDb::kForRead, true), Acad::eOk);
  ms->close();
  AcDbObjectIdArray order;
  table->getFullDrawOrder(order);
  table->close();
  ASSERT_EQ(order.length(), 2);
  // The order runs from back to front: a was added first but now comes after b.
  EXPECT_EQ(order[0], b);
  EXPECT_EQ(order[1], a);
}

}  // namespace
