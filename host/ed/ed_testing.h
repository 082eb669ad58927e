// What the editor offers beyond the platform's names, for tests and tools:
// scripted replies, the transcript, the recorded display side effects, the
// virtual clock, the command-line window's typed text, the terminal input
// source and a reset of the whole editor.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/adesk.h"
#include "base/export.h"
#include "db/dbid.h"

namespace vxhost {

// Scripted replies, read in order by the input functions, selections,
// commands and jigs.
// A point clicked at (user coordinates): a point at a point prompt, a pick
// at an object prompt; in a drag, a cursor move (not an acceptance).
VXHOST_API void pushPoint(double x, double y, double z = 0.0);
// A click on what lies at the point: the same as pushPoint, except that in a
// drag it samples there and accepts.
VXHOST_API void pushPick(double x, double y, double z = 0.0);
// Typed text: a keyword or its abbreviation, a string, a number, a point
// "x,y[,z]" or "@dx,dy[,dz]".
VXHOST_API void pushText(const ACHAR* text);
// A distance (a number given with the cursor or typed).
VXHOST_API void pushDistance(double value);
VXHOST_API void pushEnter();
VXHOST_API void pushEsc();
// The break key: acedUsrBrk answers 0 for the next callsBefore calls, then 1.
VXHOST_API void scriptBreak(int callsBefore = 0);
// Replies not yet read; dropping them.
VXHOST_API int pendingReplies();
VXHOST_API void clearReplies();

// Everything prompted and printed, in order (Esc shows as "*Cancel*").
VXHOST_API std::wstring transcript();
VXHOST_API void clearTranscript();

// The terminal source: when in is set, an input call with no scripted reply
// left reads one line from in (UTF-8) and takes it as typed text. An empty
// line is Enter; a line holding only "\e", "*Cancel*" or the escape
// character (0x1B) is Esc; the end of the stream is Esc. Prompts and
// printed texts are written to out (UTF-8) as they come. Null detaches.
VXHOST_API void setTerminalInput(std::istream* in, std::ostream* out);

// Display side effects.
struct RedrawRecord {
  AcDbObjectId id;  // null for the whole drawing
  int mode;
};
VXHOST_API std::vector<RedrawRecord> redrawLog();
VXHOST_API bool isHighlighted(AcDbObjectId id);
// Whether an entity is hidden by acedRedraw mode 2.
VXHOST_API bool isUndrawn(AcDbObjectId id);
VXHOST_API int displayUpdateCount();
struct ProgressEvent {
  enum Kind { kStart, kPos, kRestore } kind;
  std::wstring label;
  int minPos, maxPos, pos;
};
VXHOST_API std::vector<ProgressEvent> progressLog();
VXHOST_API bool progressMeterShown();
VXHOST_API void clearDisplayLog();

// The virtual clock: while on, GetTickCount answers now, then advances it
// by stepPerRead; Sleep advances it. Off: a real millisecond clock.
VXHOST_API void setVirtualClock(bool on, DWORD start = 0, DWORD stepPerRead = 1);
VXHOST_API void advanceClock(DWORD ms);

// The command-line window: whether the host has one (it has by default),
// and the characters it received as WM_CHAR messages.
VXHOST_API void setCommandLineWindowAvailable(bool available);
VXHOST_API std::wstring commandLineText();
VXHOST_API void clearCommandLineText();

// The viewport's size in pixels (SCREENSIZE, read-only for plug-ins).
VXHOST_API void setScreenSize(double width, double height);

// Back to the state of a new session: no replies, empty transcript, system
// variables at their defaults, no selection sets, an empty display log,
// the real clock, the command-line window present and empty, no terminal.
VXHOST_API void resetEditor();

}  // namespace vxhost
