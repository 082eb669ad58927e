// Redraw and highlight, display updates, the break key, the progress meter,
// the tick counter, the command-line window and the graphics flush.
#include "support/editor_fixture.h"

namespace {

class DisplayTest : public EditorTest {};

// Mode 3 highlights, 4 removes the highlight, 2 undraws and 1 draws again. Both states are kept
// per entity, so clearing the highlight of b must leave that of a alone.
TEST_F(DisplayTest, RedrawKeepsHighlightStatePerEntity) {
  AcDbObjectId a = addPoint(0, 0), b = addPoint(1, 1);
  ads_name na, nb;
  acdbGetAdsName(na, a);
  acdbGetAdsName(nb, b);
  EXPECT_EQ(acedRedraw(na, 3), RTNORM);
  EXPECT_EQ(acedRedraw(nb, 3), RTNORM);
  EXPECT_EQ(acedRedraw(nb, 4), RTNORM);
  // Undrawing a does not clear its highlight: both states are checked as true below.
  EXPECT_EQ(acedRedraw(na, 2), RTNORM);
  EXPECT_TRUE(vxhost::isHighlighted(a));
  EXPECT_FALSE(vxhost::isHighlighted(b));
  EXPECT_TRUE(vxhost::isUndrawn(a));
  EXPECT_EQ(acedRedraw(na, 1), RTNORM);
  EXPECT_FALSE(vxhost::isUndrawn(a));
  EXPECT_EQ(acedRedraw(nullptr, 0), RTNORM);
  EXPECT_EQ(acedRedraw(na, 5), RTERROR);
  // Mode 0 works with a null name, where it stands for the whole display, but is refused together
  // with an entity.
  EXPECT_EQ(acedRedraw(na, 0), RTERROR);
  ads_name stale = {424242, 0};
  EXPECT_EQ(acedRedraw(stale, 3), RTERROR);
  std::vector<vxhost::RedrawRecord> log = vxhost::redrawLog();
  // Only the six accepted calls are logged. The two bad modes and the stale name leave no record.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2].id, b);
  EXPECT_EQ(log[2].mode, 4);
  EXPECT_TRUE(log[5].id.isNull());
  EXPECT_EQ(acedUpdateDisplay(), RTNORM);
  EXPECT_EQ(acedUpdateDisplay(), RTNORM);
  EXPECT_EQ(vxhost::displayUpdateCount(), 2);
}

TEST_F(DisplayTest, BreakKeyAndVirtualClock) {
  EXPECT_EQ(acedUsrBrk(), 0);
  // The argument is the number of calls that still answer 0: the third call reports the break, and
  // the fourth is back to 0.
  vxhost::scriptBreak(2);
  EXPECT_EQ(acedUsrBrk(), 0);
  EXPECT_EQ(acedUsrBrk(), 0);
  EXPECT_EQ(acedUsrBrk(), 1);
  EXPECT_EQ(acedUsrBrk(), 0) << "a break is reported once";

  // A busy wait of 100 ms on the virtual clock ends after 100 reads.
  vxhost::setVirtualClock(true, 5000, 1);
  DWORD start = GetTickCount();
  int reads = 0;
  while (GetTickCount() - start < 100) ++reads;
  EXPECT_EQ(start, 5000u);
  // The start reads 5000 and each later read is one higher. Reads 5001 to 5099 count 99 passes,
  // and the hundredth, 5100, ends the loop without being counted.
  EXPECT_EQ(reads, 99);
  vxhost::advanceClock(1000);
  Sleep(500);
  // Sleep moves the virtual clock instead of waiting: 5100 + 1000 + 500 is 6600, which is start +
  // 1600.
  EXPECT_GE(GetTickCount(), start + 1600);
  vxhost::setVirtualClock(false);
  DWORD t0 = GetTickCount();
  EXPECT_GE(GetTickCount(), t0) << "the real clock does not go back";
}

TEST_F(DisplayTest, ProgressMeter) {
  EXPECT_EQ(acedSetStatusBarProgressMeterPos(3), -1) << "no meter yet";
  // A range whose ends are equal is refused, and no meter is started.
  EXPECT_EQ(acedSetStatusBarProgressMeter(L"Clipping", 5, 5), -1);
  EXPECT_EQ(acedSetStatusBarProgressMeter(L"Clipping", 0, 10), 0);
  EXPECT_TRUE(vxhost::progressMeterShown());
  EXPECT_EQ(acedSetStatusBarProgressMeterPos(4), 4);
  // A position past the end is clamped to the maximum, and the clamped value is both returned and
  // logged.
  EXPECT_EQ(acedSetStatusBarProgressMeterPos(40), 10);
  acedRestoreStatusBar();
  EXPECT_FALSE(vxhost::progressMeterShown());
  std::vector<vxhost::ProgressEvent> log = vxhost::progressLog();
  // The start, two positions and the restore. The two calls refused at the beginning are not in
  // the log.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, vxhost::ProgressEvent::kStart);
  EXPECT_EQ(log[0].label, L"Clipping");
  EXPECT_EQ(log[2].pos, 10);
  EXPECT_EQ(log[3].kind, vxhost::ProgressEvent::kRestore);
}

TEST_F(DisplayTest, CommandLineWindowCollectsTypedCharacters) {
  CWnd* w = acedGetAcadDockCmdLine();
  ASSERT_NE(w, nullptr);
  for (wchar_t c : std::wstring(L"LINE ")) SendMessageW(w->GetSafeHwnd(), WM_CHAR, c, 0);
  SendMessageW(w->GetSafeHwnd(), 0x0100, L'X', 0);  // not a character message
  SendMessageW(nullptr, WM_CHAR, L'Y', 0);          // no such window
  EXPECT_EQ(vxhost::commandLineText(), L"LINE ");
  // Code that asks for the window has to cope with null, which is the answer once the window is
  // unavailable.
  vxhost::setCommandLineWindowAvailable(false);
  EXPECT_EQ(acedGetAcadDockCmdLine(), nullptr);
}

TEST_F(DisplayTest, GraphicsFlushAndLoadedApps) {
  AcApDocument* doc = acDocManagerPtr()->curDocument();
  ASSERT_NE(doc, nullptr);
  int before = vxhost::graphicsFlushCount();
  EXPECT_EQ(doc->transactionManager()->queueForGraphicsFlush(), Acad::eOk);
  EXPECT_EQ(doc->transactionManager()->flushGraphics(), Acad::eOk);
  // Queueing and flushing together count as one flush.
  EXPECT_EQ(vxhost::graphicsFlushCount(), before + 1);
  AcArray<ACHAR*>* apps = acrxLoadedApps();
  ASSERT_NE(apps, nullptr);
  // The caller owns the result: each name is released with acutDelString first, then the array
  // itself, whose destructor would not free the strings.
  for (int i = 0; i < apps->length(); ++i) acutDelString((*apps)[i]);
  delete apps;
}

}  // namespace
