// Display side effects, the break key, the progress meter, the tick counter
// and the command-line window.
#include "ed/display.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "base/utf8_internal.h"
#include "db/db_testing.h"
#include "db/dbobject.h"
#include "db/entity.h"
#include "ed/ed_internal.h"
#include "ed/ed_testing.h"

namespace vxhost {
namespace {

// Holds what the display calls were asked to do, so that the test accessors can read it back. The
// redraw, update and meter functions write here through ds(); drawMeter reads the meter fields
// after each change to them.
struct DisplayState {
  std::vector<RedrawRecord> log;
  // An id that is missing counts as false. Turning a state off stores false and does not erase the
  // entry.
  std::map<AcDbObjectId, bool> highlighted, undrawn;
  int updates = 0;
  std::vector<ProgressEvent> progress;
  bool meterShown = false;
  int meterMin = 0, meterMax = 0, meterPos = 0;
  std::wstring meterLabel;
  std::string lastFrame;  // the bar last drawn, so that equal frames are not drawn again
};

DisplayState& ds() {
  static DisplayState s;
  return s;
}

struct ClockState {
  bool virtualOn = false;
  DWORD now = 0, step = 1;
};

ClockState& clk() {
  static ClockState c;
  return c;
}

struct CommandLine {
  CWnd window;
  bool available = true;
  std::wstring typed;
};

CommandLine& cmdLine() {
  static CommandLine c;
  return c;
}

// The meter as a bar on standard error, when a terminal session shows it.
void drawMeter() {
  DisplayState& s = ds();
  // Descriptor 2 is standard error. When it is redirected no bar or control codes are written, but
  // the callers have logged the event already.
  if (!terminalAttached() || !isatty(2)) return;
  if (!s.meterShown) {
    // Forgetting the last frame lets a later meter draw even when its first frame equals this one.
    // The codes return to the line start and erase to its end.
    s.lastFrame.clear();
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    return;
  }
  // Widened before subtracting, since a range from a large negative to a large positive int would
  // overflow int.
  long long span = static_cast<long long>(s.meterMax) - s.meterMin;
  long long done = static_cast<long long>(s.meterPos) - s.meterMin;
  // For a range of 0 to 200 at position 50, filled is 50 * 30 / 200 = 7 of 30 cells and pct is 25;
  // both round down.
  int filled = span > 0 ? static_cast<int>(done * 30 / span) : 0;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(30, '.');
  int pct = span > 0 ? static_cast<int>(done * 100 / span) : 0;
  char frame[64];
  std::snprintf(frame, sizeof frame, " [%s] %3d%%", bar.c_str(), pct);
  // A meter stepped once per entity would otherwise write a frame per entity.
  std::string text = utf8::encode(s.meterLabel) + frame;
  if (text == s.lastFrame) return;
  s.lastFrame = text;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
}

}  // namespace

void resetDisplay() { ds() = DisplayState(); }
void resetClock() { clk() = ClockState(); }
void resetCommandLine() {
  cmdLine().available = true;
  cmdLine().typed.clear();
}

std::vector<RedrawRecord> redrawLog() { return ds().log; }
// Uses find, because operator[] would add an entry for each id asked about.
bool isHighlighted(AcDbObjectId id) {
  auto it = ds().highlighted.find(id);
  return it != ds().highlighted.end() && it->second;
}
bool isUndrawn(AcDbObjectId id) {
  auto it = ds().undrawn.find(id);
  return it != ds().undrawn.end() && it->second;
}
int displayUpdateCount() { return ds().updates; }
std::vector<ProgressEvent> progressLog() { return ds().progress; }
bool progressMeterShown() { return ds().meterShown; }
// Empties only the records and the count; highlighted and undrawn entities and a running meter
// stay as they are.
void clearDisplayLog() {
  ds().log.clear();
  ds().progress.clear();
  ds().updates = 0;
}

void setVirtualClock(bool on, DWORD start, DWORD stepPerRead) {
  clk().virtualOn = on;
  clk().now = start;
  clk().step = stepPerRead;
}
void advanceClock(DWORD ms) { clk().now += ms; }

void setCommandLineWindowAvailable(bool available) { cmdLine().available = available; }
std::wstring commandLineText() { return cmdLine().typed; }
void clearCommandLineText() { cmdLine().typed.clear(); }

}  // namespace vxhost

int acedRedraw(const ads_name ent, int mode) {
  using namespace vxhost;
  if (!ent || ads_name_nil(ent)) {
    if (mode < 0 || mode > 4) return RTERROR;
    // A redraw of the whole drawing is only logged; the flags of single entities keep their
    // values.
    ds().log.push_back({AcDbObjectId(), mode});
    return RTNORM;
  }
  if (mode < 1 || mode > 4) return RTERROR;
  AcDbObjectId id;
  if (acdbGetObjectId(id, ent) != Acad::eOk) return RTERROR;
  AcDbEntity* e = nullptr;
  // Opened only to prove that the name leads to an entity that can be read, and closed at once. A
  // failure returns before anything is logged or flagged.
  if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return RTERROR;
  e->close();
  ds().log.push_back({id, mode});
  switch (mode) {
    case 1:
      ds().undrawn[id] = false;
      break;
    case 2:
      ds().undrawn[id] = true;
      break;
    case 3:
      ds().highlighted[id] = true;
      break;
    case 4:
      ds().highlighted[id] = false;
      break;
    default:
      break;
  }
  return RTNORM;
}

int acedUpdateDisplay() {
  ++vxhost::ds().updates;
  return RTNORM;
}

int acedUsrBrk() { return vxhost::takeScriptedBreak() ? 1 : 0; }

namespace vxhost {
namespace {
// The log of meter events keeps the most recent ones: a meter stepped once
// per entity of a large drawing must not grow the host without bound.
constexpr size_t kProgressLogLimit = 1 << 16;
void logProgress(const ProgressEvent& e) {
  std::vector<ProgressEvent>& log = ds().progress;
  // Drops the older half in one go: at 65536 events the first 32768 are erased, so the costly
  // shift comes once in 32768 events and not on each one.
  if (log.size() >= kProgressLogLimit) log.erase(log.begin(), log.begin() + kProgressLogLimit / 2);
  log.push_back(e);
}
}  // namespace
}  // namespace vxhost

int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos) {
  using namespace vxhost;
  // Checked before any state changes, so a refused range leaves a running meter untouched.
  if (maxPos <= minPos) return -1;
  DisplayState& s = ds();
  s.meterShown = true;
  s.meterMin = minPos;
  s.meterMax = maxPos;
  s.meterPos = minPos;
  s.meterLabel = label ? label : L"";
  logProgress({ProgressEvent::kStart, s.meterLabel, minPos, maxPos, minPos});
  drawMeter();
  return 0;
}

int acedSetStatusBarProgressMeterPos(int pos) {
  using namespace vxhost;
  DisplayState& s = ds();
  if (!s.meterShown) return -1;
  // With a range of 0 to 200, 250 becomes 200 and -5 becomes 0. This keeps the bar in drawMeter
  // within 0 to 30 cells.
  s.meterPos = pos < s.meterMin ? s.meterMin : pos > s.meterMax ? s.meterMax : pos;
  logProgress({ProgressEvent::kPos, s.meterLabel, s.meterMin, s.meterMax, s.meterPos});
  drawMeter();
  return s.meterPos;
}

void acedRestoreStatusBar() {
  using namespace vxhost;
  DisplayState& s = ds();
  // Read before the flag is cleared: a restore with no meter showing is still logged, but does not
  // erase the terminal line.
  bool was = s.meterShown;
  s.meterShown = false;
  logProgress({ProgressEvent::kRestore, s.meterLabel, s.meterMin, s.meterMax, s.meterPos});
  if (was) drawMeter();
}

CWnd* acedGetAcadDockCmdLine() {
  vxhost::CommandLine& c = vxhost::cmdLine();
  return c.available ? &c.window : nullptr;
}

DWORD GetTickCount() {
  vxhost::ClockState& c = vxhost::clk();
  if (c.virtualOn) {
    DWORD t = c.now;
    c.now += c.step;
    return t;
  }
  // Set by the first read of the real clock, so ticks count from that call and only differences
  // between them mean anything.
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<DWORD>(ms.count());
}

void Sleep(DWORD ms) {
  vxhost::ClockState& c = vxhost::clk();
  if (c.virtualOn) {
    c.now += ms;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Only its address matters: it is the handle that SendMessageW recognises as the command line.
static HWND__ gCmdLineHandle{0};

CWnd::CWnd() : m_hWnd(&gCmdLineHandle) {}
CWnd::~CWnd() = default;
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
  vxhost::CommandLine& c = vxhost::cmdLine();
  // Other messages, other handles and characters sent while the window is unavailable are dropped,
  // and the answer is 0 in each case.
  if (hWnd == &gCmdLineHandle && c.available && message == WM_CHAR) c.typed += static_cast<wchar_t>(wParam);
  return 0;
}
