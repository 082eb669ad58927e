// The editor's reply queue, transcript, terminal source, keyword matching and
// the parsing of typed input; the reset of the whole editor.
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <istream>
#include <ostream>

#include "base/utf8_internal.h"
#include "ed/cmdstack_internal.h"
#include "ed/ed_internal.h"
#include "ed/ed_testing.h"
#include "ed/input.h"

namespace vxhost {
namespace {

// Holds the editor's input state in one shared object and turns typed text into keywords, numbers
// and points. Replies are queued by the push functions and taken from the front by nextReply,
// which turns to an attached stream once the queue runs dry. ReplyScope fences off replies already
// waiting, so nested code reads just its own. Settings from acedInitGet stay in the state until
// takeInitGet consumes them, and a matched keyword stays there for acedGetInput. Printed text
// gathers in the transcript and is copied to the output stream when one is set.
struct InputState {
  std::deque<Reply> queue;
  std::wstring transcript;
  std::istream* termIn = nullptr;
  std::ostream* termOut = nullptr;
  InitGet initGet;
  std::wstring lastKeyword;
  // Tells "no keyword" from an empty one: under RSG_OTHER blank text can be stored as an empty
  // keyword.
  bool hasKeyword = false;
  // A count, not a flag, so that nested QuietScopes stay silent until the outermost one ends.
  int quiet = 0;
  int breakCountdown = -1;     // calls of acedUsrBrk before the scripted break
  std::vector<size_t> floors;  // per ReplyScope: the queue size it must not read below
  EscCounts escs;
  bool echo = false;
};

// Built on the first call, so it can be used even while other static objects are being
// initialized.
InputState& st() {
  static InputState s;
  return s;
}

void push(Reply::Kind kind, double x, double y, double z) {
  Reply r;
  r.kind = kind;
  r.pt = AcGePoint3d(x, y, z);
  st().queue.push_back(r);
}

std::vector<std::wstring> splitWords(const std::wstring& s) {
  std::vector<std::wstring> out;
  std::wstring cur;
  for (wchar_t c : s) {
    if (std::iswspace(static_cast<wint_t>(c))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Takes a reply as the capitals alone or as a prefix reaching the last capital. For "LineType"
// caps is "LT" and lastCap is 4: "lt" and "linet" match, "line" is too short.
bool keywordMatches(const std::wstring& kw, const std::wstring& reply) {
  if (reply.empty() || reply.size() > kw.size()) return false;
  std::wstring caps;
  // Cannot wrap below zero: a non-empty reply no longer than kw means that kw is not empty.
  size_t lastCap = kw.size() - 1;
  for (size_t i = 0; i < kw.size(); ++i) {
    if (std::iswupper(static_cast<wint_t>(kw[i]))) {
      caps += kw[i];
      lastCap = i;
    }
  }
  if (!caps.empty() && equalsNoCase(reply, caps)) return true;
  // A prefix that takes in every capital (the whole word when it has none).
  if (reply.size() < lastCap + 1) return false;
  return equalsNoCase(reply, kw.substr(0, reply.size()));
}

}  // namespace

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::wstring trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Reads the queue first, then the terminal. With neither to read it answers Esc, so a caller that
// keeps asking again comes to an end instead of looping forever.
Reply nextReply() {
  InputState& s = st();
  // Replies below the floor belong to the code outside the innermost scope. With 3 waiting and 2
  // added by a scope, the floor is 3, and the third read inside the scope finds nothing.
  const size_t floor = s.floors.empty() ? 0 : s.floors.back();
  if (s.queue.size() > floor) {
    Reply r = s.queue.front();
    s.queue.pop_front();
    // Counts an Esc that was really supplied; escs.dry counts those made up here for lack of
    // input.
    if (r.kind == Reply::kEsc) ++s.escs.given;
    if (s.echo && r.kind == Reply::kText) emit(r.text);
    // "'NAME" at a prompt of a running command: a transparent command.
    if (r.kind == Reply::kText && r.text.size() > 1 && r.text[0] == L'\'' && commandRunning()) {
      // The transparent command runs to its end first and may read replies of its own; the call
      // after it then fetches the reply the prompt was waiting for. A lone apostrophe is passed on
      // as text.
      runTransparent(r.text.substr(1));
      return nextReply();
    }
    return r;
  }
  Reply r;
  r.kind = Reply::kEsc;
  // Inside a ReplyScope the terminal is not read, so a scope that runs out of replies never waits
  // for a user.
  if (!s.termIn || !s.floors.empty()) {
    ++s.escs.dry;
    return r;
  }
  std::string line;
  if (!std::getline(*s.termIn, line)) {
    ++s.escs.dry;
    return r;
  }
  // getline leaves the carriage return of a CR LF line end in place.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::wstring w = utf8::decode(line);
  std::wstring t = trim(w);
  if (t.empty()) {
    r.kind = Reply::kEnter;
  } else if (t == L"\\e" || t == L"*Cancel*" || t == L"\x1b") {
    r.kind = Reply::kEsc;
    ++s.escs.given;
  } else {
    r.kind = Reply::kText;
    // Keeps the untrimmed line, because spaces matter to acedGetString; the trimmed copy only
    // decides the kind.
    r.text = w;
  }
  return r;
}

void pushFrontReply(const Reply& r) { st().queue.push_front(r); }

// The floor is recorded before the new replies go in. They are pushed in reverse, so the first of
// them ends up at the front.
ReplyScope::ReplyScope(const std::vector<Reply>& replies) {
  InputState& s = st();
  s.floors.push_back(s.queue.size());
  for (auto it = replies.rbegin(); it != replies.rend(); ++it) s.queue.push_front(*it);
}

// Drops what the scope left unread, from the front, so the outer code finds its own replies next.
// Scopes must end in reverse order of creation, since the last floor is the one removed.
ReplyScope::~ReplyScope() {
  InputState& s = st();
  const size_t floor = s.floors.back();
  s.floors.pop_back();
  while (s.queue.size() > floor) s.queue.pop_front();
}

EscCounts escCounts() { return st().escs; }

// Rebuilds text that was queued as several replies marked spaceAfter. An Enter with empty text
// between "a" and "b" adds a space only, giving "a", two spaces, "b".
std::wstring joinSpacedText(const Reply& first) {
  InputState& s = st();
  std::wstring t = first.text;
  bool more = first.spaceAfter;
  while (more) {
    const size_t floor = s.floors.empty() ? 0 : s.floors.back();
    // Without this test nextReply would go on to the terminal or make up an Esc.
    if (s.queue.size() <= floor) break;
    const Reply& next = s.queue.front();
    if (next.kind != Reply::kText && next.kind != Reply::kEnter) break;
    // Comes before nextReply, which echoes the word itself, so the transcript keeps the typed
    // order.
    if (s.echo) emit(L" ");
    Reply r = nextReply();
    t += L" " + r.text;
    more = r.spaceAfter;
  }
  return t;
}

void pushReply(const Reply& r) { st().queue.push_back(r); }
void setEchoReplies(bool on) { st().echo = on; }

void emit(const std::wstring& text) {
  InputState& s = st();
  s.transcript += text;
  if (s.termOut) {
    *s.termOut << utf8::encode(text);
    // Flushed so that a prompt is visible before the next read waits for input.
    s.termOut->flush();
  }
}

void emitPrompt(const ACHAR* prompt) {
  if (prompt) emit(prompt);
}

void emitEcho(const std::wstring& text) {
  if (st().quiet == 0) emit(text);
}

void emitCancel() { emit(L"*Cancel*\n"); }

// Remembers whether it raised the count, so the destructor lowers it only in that case. Only
// emitEcho is silenced; emit still prints.
QuietScope::QuietScope(bool on) : on_(on) {
  if (on_) ++st().quiet;
}
QuietScope::~QuietScope() {
  if (on_) --st().quiet;
}

// Hands over the settings and clears them, so they cover a single input call. It also forgets the
// last keyword, so acedGetInput cannot answer with one from an earlier call.
InitGet takeInitGet() {
  InitGet ig = st().initGet;
  st().initGet = InitGet();
  st().hasKeyword = false;
  return ig;
}

// Answers the global name, or an empty string for no match; the first match wins. With "Ja Nein _
// Yes No", "n" matches the second local name and gives "No", and so does "_n".
std::wstring matchKeyword(const InitGet& ig, const std::wstring& replyIn) {
  std::wstring reply = trim(replyIn);
  if (reply.empty()) return L"";
  const std::vector<std::wstring>& globals = ig.global.empty() ? ig.local : ig.global;
  if (reply[0] == L'_') {
    std::wstring r = reply.substr(1);
    for (const std::wstring& kw : globals)
      if (keywordMatches(kw, r)) return kw;
    return L"";
  }
  for (size_t i = 0; i < ig.local.size(); ++i)
    if (keywordMatches(ig.local[i], reply)) return i < globals.size() ? globals[i] : ig.local[i];
  return L"";
}

void setLastKeyword(const std::wstring& kw) {
  st().lastKeyword = kw;
  st().hasKeyword = true;
}

// With a countdown of 2, two calls answer false and the third true; the countdown then goes to -1,
// so the break happens once.
bool takeScriptedBreak() {
  InputState& s = st();
  if (s.breakCountdown < 0) return false;
  if (s.breakCountdown == 0) {
    s.breakCountdown = -1;
    return true;
  }
  --s.breakCountdown;
  return false;
}

// The whole trimmed text must be a number. On failure v is left unchanged.
bool parseReal(const std::wstring& in, double& v) {
  std::wstring s = trim(in);
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  double d = std::wcstod(s.c_str(), &end);
  // Refuses trailing characters, and values such as 1e999 that overflow to infinity.
  if (!end || *end != 0 || !std::isfinite(d)) return false;
  // Only plain decimal numbers: no hexadecimal or infinity forms.
  for (wchar_t c : s)
    if (!(std::iswdigit(static_cast<wint_t>(c)) || c == L'.' || c == L'-' || c == L'+' || c == L'e' ||
          c == L'E'))
      return false;
  v = d;
  return true;
}

// Sets p only on success. Relative text needs a base, and "@" alone means the base point itself.
bool parsePoint(const std::wstring& in, const AcGePoint3d* base, AcGePoint3d& p) {
  std::wstring s = trim(in);
  if (s.empty()) return false;
  bool rel = s[0] == L'@';
  if (rel) {
    if (!base) return false;
    s = trim(s.substr(1));
    if (s.empty()) {
      p = *base;
      return true;
    }
  }
  AcGePoint3d q;
  size_t lt = s.find(L'<');
  if (lt != std::wstring::npos) {
    // Polar form: distance<angle in degrees.
    double d = 0, a = 0;
    if (!parseReal(s.substr(0, lt), d) || !parseReal(s.substr(lt + 1), a)) return false;
    double r = a * 3.14159265358979323846 / 180.0;
    // "10<90" gives about (0, 10, 0); after "@" this is an offset, so the base keeps its z.
    q = AcGePoint3d(d * std::cos(r), d * std::sin(r), 0.0);
  } else {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
      size_t c = s.find(L',', start);
      // An empty part is kept and then refused by parseReal, so "1,,2" is no point.
      parts.push_back(s.substr(start, c == std::wstring::npos ? std::wstring::npos : c - start));
      if (c == std::wstring::npos) break;
      start = c + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    double v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
      if (!parseReal(parts[i], v[i])) return false;
    q = AcGePoint3d(v[0], v[1], v[2]);
  }
  p = rel ? AcGePoint3d(base->x + q.x, base->y + q.y, base->z + q.z) : q;
  return true;
}

// Snaps first, then applies ortho from base, both along axes turned by SNAPANG. z is never
// changed.
AcGePoint3d constrainPick(const AcGePoint3d& pin, const AcGePoint3d* base, bool ortho) {
  AcGePoint3d p = pin;
  double a = varReal(L"SNAPANG");
  double ca = std::cos(a), sa = std::sin(a);
  if (varShort(L"SNAPMODE") != 0) {
    AcGePoint3d b = varPoint(L"SNAPBASE");
    AcGePoint3d u = varPoint(L"SNAPUNIT");
    double dx = p.x - b.x, dy = p.y - b.y;
    // Into the grid's axes, round to the units, and back.
    double lx = dx * ca + dy * sa, ly = -dx * sa + dy * ca;
    // A unit of 0 leaves the axis free and avoids a division by zero. With a unit of 0.5, 1.3
    // becomes 1.5.
    if (u.x > 0) lx = std::round(lx / u.x) * u.x;
    if (u.y > 0) ly = std::round(ly / u.y) * u.y;
    p.x = b.x + lx * ca - ly * sa;
    p.y = b.y + lx * sa + ly * ca;
  }
  if (ortho && base && varShort(L"ORTHOMODE") != 0) {
    double dx = p.x - base->x, dy = p.y - base->y;
    double lx = dx * ca + dy * sa, ly = -dx * sa + dy * ca;
    // Keeps the longer component: with SNAPANG 0 an offset of (4, 3) becomes (4, 0). A tie keeps
    // the first axis.
    if (std::fabs(lx) >= std::fabs(ly))
      ly = 0;
    else
      lx = 0;
    p.x = base->x + lx * ca - ly * sa;
    p.y = base->y + lx * sa + ly * ca;
  }
  return p;
}

// Leaves the transcript and the terminal streams alone; resetEditor clears those itself.
void resetInput() {
  InputState& s = st();
  s.queue.clear();
  s.initGet = InitGet();
  s.lastKeyword.clear();
  s.hasKeyword = false;
  s.quiet = 0;
  s.breakCountdown = -1;
  s.floors.clear();
  s.escs = EscCounts();
  s.echo = false;
}

bool terminalAttached() { return st().termIn != nullptr || st().termOut != nullptr; }

// Test API.
void pushPoint(double x, double y, double z) { push(Reply::kPoint, x, y, z); }
void pushPick(double x, double y, double z) { push(Reply::kPick, x, y, z); }
void pushText(const ACHAR* text) {
  Reply r;
  r.kind = Reply::kText;
  r.text = text ? text : L"";
  st().queue.push_back(r);
}
void pushDistance(double value) {
  Reply r;
  r.kind = Reply::kDistance;
  r.value = value;
  st().queue.push_back(r);
}
void pushEnter() { st().queue.push_back(Reply{}); }
void pushEsc() {
  Reply r;
  r.kind = Reply::kEsc;
  st().queue.push_back(r);
}
// A negative count is taken as 0, which breaks at the next call, since a negative countdown means
// no break.
void scriptBreak(int callsBefore) { st().breakCountdown = callsBefore < 0 ? 0 : callsBefore; }
int pendingReplies() { return static_cast<int>(st().queue.size()); }
void clearReplies() { st().queue.clear(); }
std::wstring transcript() { return st().transcript; }
void clearTranscript() { st().transcript.clear(); }
// The streams are kept as bare pointers and not owned: they must outlive their use here or be
// detached with null.
void setTerminalInput(std::istream* in, std::ostream* out) {
  st().termIn = in;
  st().termOut = out;
}

void resetEditor() {
  resetInput();
  st().transcript.clear();
  st().termIn = nullptr;
  st().termOut = nullptr;
  resetSysVars();
  resetSelectionSets();
  resetDisplay();
  resetClock();
  resetCommandLine();
}

}  // namespace vxhost

// Replaces the earlier settings as a whole, so a null kwl also drops the old keywords.
int acedInitGet(int val, const ACHAR* kwl) {
  vxhost::InitGet ig;
  ig.flags = val;
  if (kwl) {
    bool global = false;
    for (const std::wstring& w : vxhost::splitWords(kwl)) {
      if (w == L"_") {
        global = true;
        continue;
      }
      (global ? ig.global : ig.local).push_back(w);
    }
  }
  vxhost::st().initGet = ig;
  return RTNORM;
}

int acedGetInput(ACHAR* str) { return acedGetInput(str, 133); }

int acedGetInput(ACHAR* str, size_t bufLen) {
  if (!str || bufLen == 0) return RTERROR;
  str[0] = 0;
  if (!vxhost::st().hasKeyword) return RTERROR;
  std::wstring kw = vxhost::st().lastKeyword;
  // One place is kept for the terminating zero: with bufLen 4, "Exit" is cut to "Exi".
  size_t n = kw.size() < bufLen - 1 ? kw.size() : bufLen - 1;
  kw.copy(str, n);
  str[n] = 0;
  return n < kw.size() ? RTINPUTTRUNCATED : RTNORM;
}
