// The editor's state and the machinery the editor units share.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/ads.h"
#include "db/dbid.h"
#include "ge/matrix3d.h"
#include "ge/point2d.h"
#include "ge/point3d.h"
#include "ge/vector3d.h"

class AcDbDatabase;

namespace vxhost {

struct Reply {
  // kEntity, kSelection: an entity name or a selection set (name), given
  // with acedCommand / acedCmd to a registered command.
  enum Kind { kPoint, kPick, kText, kDistance, kEnter, kEsc, kEntity, kSelection } kind = kEnter;
  AcGePoint3d pt;
  ads_name name = {0, 0};
  std::wstring text;
  double value = 0.0;
  // A script's answer that a space ended (not a line end): a text prompt
  // that takes spaces reads on to the line end.
  bool spaceAfter = false;
};

// Reading replies: the scripted queue first, then the terminal; Esc when
// both are exhausted.
Reply nextReply();
void pushFrontReply(const Reply& r);
// The replies of one command run through acedCommand: put ahead of the
// queue, and the only ones the command reads; when they run out the
// command reads Esc. What it leaves is dropped at the end of the scope.
class ReplyScope {
 public:
  explicit ReplyScope(const std::vector<Reply>& replies);
  ~ReplyScope();
  ReplyScope(const ReplyScope&) = delete;
  ReplyScope& operator=(const ReplyScope&) = delete;
};
// How often a reader got Esc: from the queue or the terminal (given), and
// because there was nothing left to read (dry).
struct EscCounts {
  long given = 0, dry = 0;
};
EscCounts escCounts();
// While on, every reply taken from the queue is echoed to the transcript as
// typed (a script's answers after their prompts).
void setEchoReplies(bool on);
// The rest of a script line after first, a reply that a space ended: the
// text and blank answers that follow up to the one the line end ended,
// joined with single spaces (each taken from the queue).
std::wstring joinSpacedText(const Reply& first);
// Puts a reply at the back of the queue.
void pushReply(const Reply& r);

// Output to the transcript (and the terminal). emitEcho is for what a
// command prints: dropped inside a QuietScope that is on (CMDECHO 0).
void emit(const std::wstring& text);
void emitPrompt(const ACHAR* prompt);
void emitEcho(const std::wstring& text);
void emitCancel();
struct QuietScope {
  explicit QuietScope(bool on);
  ~QuietScope();
  bool on_;
};

// acedInitGet state, taken (and cleared) by the next input call.
struct InitGet {
  int flags = 0;
  std::vector<std::wstring> local, global;
};
InitGet takeInitGet();
// The declared keyword a reply matches, or "" (see acedInitGet).
std::wstring matchKeyword(const InitGet& ig, const std::wstring& reply);
void setLastKeyword(const std::wstring& kw);
bool equalsNoCase(const std::wstring& a, const std::wstring& b);
std::wstring trim(const std::wstring& s);
// The name of a symbol table record (a layer, a linetype, a UCS ...); "" when
// id is null or does not open.
std::wstring recordName(AcDbObjectId id);
bool takeScriptedBreak();

// Parsing typed text.
bool parseReal(const std::wstring& s, double& v);
// "x,y[,z]" or "@dx,dy[,dz]" (relative to base, which must be given for @).
bool parsePoint(const std::wstring& s, const AcGePoint3d* base, AcGePoint3d& p);
// A picked point after snap and ortho (from base when given).
AcGePoint3d constrainPick(const AcGePoint3d& p, const AcGePoint3d* base, bool ortho);

// System variables the editor itself uses.
int varShort(const ACHAR* name);
double varReal(const ACHAR* name);
AcGePoint3d varPoint(const ACHAR* name);
void setVarShortInternal(const ACHAR* name, int v);
void setVarPointInternal(const ACHAR* name, const AcGePoint3d& p);
void resetSysVars();
AcGePoint2d screenSize();

// The current view: the drawing's viewport record "*Active".
struct ViewData {
  AcGePoint2d center;  // display coordinates
  double height = 1.0, width = 1.0, twist = 0.0, lens = 50.0, front = 0.0, back = 0.0;
  AcGePoint3d target;
  AcGeVector3d dir = AcGeVector3d::kZAxis;
  bool perspective = false, frontOn = false, backOn = false, frontAtEye = true;
};
bool readView(AcDbDatabase* db, ViewData& v);
bool writeView(AcDbDatabase* db, const ViewData& v);
AcDbDatabase* workingDb();

// Coordinate systems of the working database.
AcGeMatrix3d ucsToWcsMatrix(AcDbDatabase* db);
AcGeMatrix3d wcsToDcsMatrix(AcDbDatabase* db);
AcGePoint3d ucsToWcs(const AcGePoint3d& p);
AcGePoint3d wcsToUcs(const AcGePoint3d& p);

// Selection machinery.
// The top-most selectable entity of the current space that meets the pick
// box around a user-coordinate point; null when there is none.
AcDbObjectId pickEntityAt(const AcGePoint3d& ucsPt);
// Entities of the current space inside (crossing false) or meeting
// (crossing true) the user-coordinate polygon; fence: the open polyline.
enum class AreaMode { kWindow, kCrossing, kFence };
void selectArea(const std::vector<AcGePoint3d>& ucsPts, AreaMode mode, const resbuf* filter,
                std::vector<AcDbObjectId>& out);
// A new selection set holding ids; false when the table of sets is full.
bool newSelectionSet(const std::vector<AcDbObjectId>& ids, ads_name ss);
bool selectionSetIds(const ads_name ss, std::vector<AcDbObjectId>& ids);
void resetSelectionSets();
void rememberPrevious(const std::vector<AcDbObjectId>& ids);

// Display, clock and command line.
void resetDisplay();
void resetClock();
void resetCommandLine();
void resetInput();
bool terminalAttached();

}  // namespace vxhost
