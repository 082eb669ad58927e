// acedCommand: the draw-order command, the hatch command's answers, and the
// refusal of commands the host does not have.
#include "ed/command.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/curves.h"
#include "db/database.h"
#include "db/entity.h"
#include "db/group.h"
#include "db/hatch.h"
#include "db/symtab.h"
#include "ed/cmdstack_internal.h"
#include "ed/ed_internal.h"
#include "ed/selection.h"
#include "ed/sysvars.h"

namespace vxhost {
namespace {

// Runs a command from a list of arguments or from the editor's reply queue. acedCommand and
// acedCmd turn their arguments into Answer values and hand them to run, which picks a registered
// command or a built-in one; runCommand makes the same choice for a typed name. A registered
// command gets the answers as replies for its input functions, while a built-in one pulls them
// through Answers, calling done before each next. Built-in commands report RTNORM, RTCAN or
// RTERROR, which run returns as they are and runCommand maps to a CommandOutcome.
struct Answer {
  int type = RTNONE;
  std::wstring str;
  // Short and long answers are stored here too, so hatchValue and toReply read every number from
  // this one field.
  double real = 0.0;
  int integer = 0;
  AcGePoint3d pt;
  Adesk::LongPtr name[2] = {0, 0};
};

// The answers of a command: a list given with it, or (fromQueue) the
// editor's replies, where Esc or nothing left ends them.
class Answers {
 public:
  explicit Answers(std::vector<Answer> a, bool fromQueue = false) : a_(std::move(a)), queue_(fromQueue) {}
  // In queue mode this does the reading: it fetches one reply and appends it for next to return.
  // Calling it again before next fetches nothing more, because the stored answer is still waiting.
  bool done() {
    if (i_ < a_.size()) return false;
    if (!queue_ || ended_) return true;
    Reply r = nextReply();
    Answer a;
    switch (r.kind) {
      case Reply::kEsc:
        // Remembered so that later calls do not read past the Esc into replies meant for whatever
        // comes next.
        ended_ = true;
        return true;
      case Reply::kEnter:
        // Enter becomes an empty text, the same form as "" in a list, so commands handle both in
        // one way.
        a.type = RTSTR;
        break;
      case Reply::kText:
        a.type = RTSTR;
        a.str = r.text;
        break;
      case Reply::kEntity:
      case Reply::kSelection:
        a.type = r.kind == Reply::kEntity ? RTENAME : RTPICKS;
        a.name[0] = r.name[0];
        a.name[1] = r.name[1];
        break;
      case Reply::kPoint:
      case Reply::kPick:
        a.type = RT3DPOINT;
        a.pt = r.pt;
        break;
      case Reply::kDistance:
        a.type = RTREAL;
        a.real = r.value;
        break;
    }
    a_.push_back(a);
    return false;
  }
  // Valid only after done returned false. The reference points into a_, and the next done may grow
  // that vector, so copy what is needed before calling it.
  const Answer& next() { return a_[i_++]; }

 private:
  std::vector<Answer> a_;
  size_t i_ = 0;
  bool queue_ = false;
  bool ended_ = false;
};

// These are the public result codes under local names, so a built-in command's result can be
// returned from acedCommand unchanged.
enum { kCancelled = RTCAN, kFailed = RTERROR, kDone = RTNORM };

// Reads objects until "" ends the selection; what cannot be an object
// fails the command.
int selectObjects(Answers& in, const wchar_t* prompt, std::vector<AcDbObjectId>& ids) {
  for (;;) {
    emitEcho(prompt);
    // A list that stops without a closing "" cancels the command; the end of the list does not
    // count as the end of the selection.
    if (in.done()) return kCancelled;
    const Answer& a = in.next();
    std::vector<AcDbObjectId> more;
    // Has to come before the point test below, so that a blank text ends the selection and is not
    // refused as a bad point.
    if (a.type == RTSTR && trim(a.str).empty()) return kDone;
    if (a.type == RTENAME) {
      AcDbObjectId id;
      if (acdbGetObjectId(id, a.name) != Acad::eOk || id.isErased()) return kFailed;
      more.push_back(id);
    } else if (a.type == RTPICKS) {
      if (!selectionSetIds(a.name, more)) return kFailed;
    } else if (a.type == RTPOINT || a.type == RT3DPOINT) {
      AcDbObjectId id = pickEntityAt(a.pt);
      // A point that hits nothing is not an error: nothing is added and the prompt comes again.
      if (!id.isNull()) more.push_back(id);
    } else if (AcGePoint3d typed; a.type == RTSTR && parsePoint(a.str, nullptr, typed)) {
      AcDbObjectId id = pickEntityAt(typed);
      if (!id.isNull()) more.push_back(id);
    } else {
      return kFailed;
    }
    // Duplicates are dropped and the first-seen order is kept. drawOrder relies on that order,
    // since ids[0] decides which block is used.
    for (AcDbObjectId id : more)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
}

int drawOrder(Answers& in) {
  std::vector<AcDbObjectId> ids;
  int s = selectObjects(in, L"\nSelect objects: ", ids);
  if (s != kDone) return s;
  // An empty selection ends the command normally with nothing changed.
  if (ids.empty()) return kDone;
  InitGet ig;
  ig.local = {L"Above", L"Under", L"Front", L"Back"};
  std::wstring option;
  for (;;) {
    emitEcho(L"\nEnter object ordering option [Above objects/Under objects/Front/Back] <Back>: ");
    if (in.done()) return kCancelled;
    const Answer& a = in.next();
    if (a.type != RTSTR) return kFailed;
    // A blank answer means Back. An unmatched keyword gives an empty option, which asks again with
    // the next answer; a list with no further answers then cancels.
    option = trim(a.str).empty() ? std::wstring(L"Back") : matchKeyword(ig, a.str);
    if (!option.empty()) break;
    emitEcho(L"\nInvalid option keyword.\n");
  }
  std::vector<AcDbObjectId> refs;
  if (option == L"Above" || option == L"Under") {
    s = selectObjects(in, L"\nSelect reference objects: ", refs);
    if (s != kDone) return s;
    if (refs.empty()) return kDone;
  }
  // The table of the block that owns the first object.
  AcDbEntity* e = nullptr;
  if (acdbOpenObject(e, ids[0], AcDb::kForRead) != Acad::eOk) return kFailed;
  AcDbObjectId blockId = e->blockId();
  e->close();
  AcDbBlockTableRecord* block = nullptr;
  if (acdbOpenObject(block, blockId, AcDb::kForWrite) != Acad::eOk) return kFailed;
  AcDbSortentsTable* table = nullptr;
  // The last argument asks for the table to be created when the block has none, which is why the
  // block is open for write.
  Acad::ErrorStatus es = block->getSortentsTable(table, AcDb::kForWrite, true);
  block->close();
  if (es != Acad::eOk) return kFailed;
  AcDbObjectIdArray moving;
  for (AcDbObjectId id : ids) moving.append(id);
  if (option == L"Front") {
    es = table->moveToTop(moving);
  } else if (option == L"Back") {
    es = table->moveToBottom(moving);
  } else {
    AcDbObjectIdArray order;
    table->getFullDrawOrder(order);
    // Above the reference drawn last, under the one drawn first.
    AcDbObjectId target;
    // With a draw order of A, B, C, D, references B and D and moving object A, Under stops at B,
    // while Above keeps overwriting the target and ends at D.
    for (int i = 0; i < order.length(); ++i) {
      if (std::find(refs.begin(), refs.end(), order[i]) == refs.end()) continue;
      // An object being moved cannot serve as its own reference. If every reference is also being
      // moved, no target is left and the command fails.
      if (std::find(ids.begin(), ids.end(), order[i]) != ids.end()) continue;
      target = order[i];
      if (option == L"Under") break;
    }
    if (target.isNull())
      es = Acad::eInvalidInput;
    else if (option == L"Above")
      es = table->moveAbove(moving, target);
    else
      es = table->moveBelow(moving, target);
  }
  table->close();
  return es == Acad::eOk ? kDone : kFailed;
}

// A number answer of the hatch command: a real or integer, or a text that
// is one; an empty answer takes the default.
bool hatchValue(const Answer& a, double fallback, double& value) {
  if (a.type == RTREAL || a.type == RTANG || a.type == RTORINT || a.type == RTSHORT || a.type == RTLONG) {
    value = a.real;
    // Infinities and NaN are refused here and for texts below, so they never reach the pattern
    // scale or angle.
    return std::isfinite(value);
  }
  if (a.type != RTSTR) return false;
  std::wstring t = trim(a.str);
  if (t.empty()) {
    value = fallback;
    return true;
  }
  wchar_t* end = nullptr;
  value = std::wcstod(t.c_str(), &end);
  // The whole text must be a number: "2.5" passes, while "2.5x" leaves end at the x and is
  // refused.
  return end && *end == 0 && std::isfinite(value);
}

// One hatch of the selected entities: each closed curve its own loop, the
// open ones chained into loops together. The hatch becomes the last entity
// of the current space; nothing changes when it cannot be made.
int makeHatch(const std::wstring& pattern, double scale, double angleDegrees,
              const std::vector<AcDbObjectId>& ids) {
  if (ids.empty()) return kFailed;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (!db) return kFailed;
  // Owned by this function until appendAcDbEntity succeeds. Until then a failure deletes it;
  // afterwards the database owns it and it is only closed.
  auto* h = new AcDbHatch();
  h->setDatabaseDefaults(db);
  h->setAssociative(true);
  bool solid = equalsNoCase(pattern, L"SOLID") || equalsNoCase(pattern, L"S");
  // Carries the first error through the steps below: each runs only while it is still eOk, so the
  // original cause reaches the message at the end.
  Acad::ErrorStatus es = Acad::eOk;
  if (!solid) {
    es = h->setPatternScale(scale);
    // The prompt takes degrees and the hatch wants radians: 45 becomes about 0.7854.
    if (es == Acad::eOk) es = h->setPatternAngle(angleDegrees * 3.14159265358979323846 / 180.0);
  }
  if (es == Acad::eOk) es = h->setPattern(AcDbHatch::kPreDefined, solid ? L"SOLID" : pattern.c_str());
  AcDbObjectIdArray open;
  for (AcDbObjectId id : ids) {
    if (es != Acad::eOk) break;
    AcDbCurve* c = nullptr;
    if (acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk) {
      es = Acad::eInvalidInput;
      break;
    }
    bool closed = c->isClosed();
    c->close();
    if (!closed) {
      // Held back until all curves are seen. For circle, line, line, circle, the two circles
      // become loops first and the two lines then form one loop together.
      open.append(id);
      continue;
    }
    AcDbObjectIdArray one;
    one.append(id);
    es = h->appendLoop(AcDbHatch::kExternal, one);
  }
  if (es == Acad::eOk && !open.isEmpty()) es = h->appendLoop(AcDbHatch::kDefault, open);
  // Evaluated before the space is opened, so a pattern that is too dense fails with the drawing
  // untouched.
  if (es == Acad::eOk) es = h->evaluateHatch();
  AcDbObjectId spaceId = db->currentSpaceId();
  AcDbBlockTableRecord* space = nullptr;
  if (es == Acad::eOk) es = acdbOpenObject(space, spaceId, AcDb::kForWrite);
  AcDbObjectId hid;
  if (es == Acad::eOk) {
    es = space->appendAcDbEntity(hid, h);
    space->close();
  }
  if (es != Acad::eOk) {
    delete h;
    emitEcho(es == Acad::eHatchTooDense ? L"\nHatch pattern too dense: the hatch is not made.\n"
                                        : L"\nNo valid hatch boundary found.\n");
    return kFailed;
  }
  h->close();
  return kDone;
}

int hatch(Answers& in, bool withPatternValues) {
  emitEcho(L"\nEnter a pattern name or [?/Solid/User defined] <ANSI31>: ");
  if (in.done()) return kCancelled;
  const Answer& pattern = in.next();
  if (pattern.type != RTSTR) return kFailed;
  std::wstring name = trim(pattern.str);
  if (name.empty()) name = L"ANSI31";
  // The same test as in makeHatch, and the two must agree: a solid fill is not asked for scale and
  // angle, so its next answer is already a boundary object. "ANSI31", "2", "45", entity, "" and
  // "SOLID", entity, "" are both complete answers.
  bool solid = equalsNoCase(name, L"SOLID") || equalsNoCase(name, L"S");
  double scale = 1.0, angle = 0.0;
  if (!solid && withPatternValues) {
    emitEcho(L"\nSpecify a scale for the pattern <1.0000>: ");
    if (in.done()) return kCancelled;
    if (!hatchValue(in.next(), 1.0, scale)) return kFailed;
    emitEcho(L"\nSpecify an angle for the pattern <0>: ");
    if (in.done()) return kCancelled;
    if (!hatchValue(in.next(), 0.0, angle)) return kFailed;
  }
  std::vector<AcDbObjectId> ids;
  int s = selectObjects(in, L"\nSelect objects to define hatch boundary or <direct hatch>: ", ids);
  if (s != kDone) return s;
  return makeHatch(name, scale, angle, ids);
}

// Keep this list in step with the names builtin dispatches on. A name only here ends in its
// unknown-command message; a name only there is never reached from runCommand.
bool isBuiltin(const std::wstring& name) {
  for (const wchar_t* b : {L"DRAWORDER", L"HATCH", L"-HATCH", L"BHATCH", L"-BHATCH"})
    if (equalsNoCase(name, b)) return true;
  return false;
}

// A list answer as the reply a registered command's input functions read:
// texts as typed, numbers and points as their text, "" as Enter, entity
// names and selection sets as they are (for its entity and selection
// prompts).
bool toReply(const Answer& a, Reply& r) {
  wchar_t buf[128];
  r = Reply();
  switch (a.type) {
    case RTSTR:
      // Returns the freshly reset Reply as it is, which has to stand for Enter.
      if (a.str.empty()) return true;
      r.kind = Reply::kText;
      r.text = a.str;
      return true;
    case RTREAL:
    case RTANG:
    case RTORINT:
    case RTSHORT:
    case RTLONG:
      // Seventeen significant digits bring a double back exactly when the text is read again; 0.1
      // is written as 0.10000000000000001. Three such numbers with commas need at most 74
      // characters, well within the buffer.
      std::swprintf(buf, 128, L"%.17g", a.real);
      break;
    case RTPOINT:
      std::swprintf(buf, 128, L"%.17g,%.17g", a.pt.x, a.pt.y);
      break;
    case RT3DPOINT:
      std::swprintf(buf, 128, L"%.17g,%.17g,%.17g", a.pt.x, a.pt.y, a.pt.z);
      break;
    case RTENAME:
    case RTPICKS:
      r.kind = a.type == RTENAME ? Reply::kEntity : Reply::kSelection;
      r.name[0] = a.name[0];
      r.name[1] = a.name[1];
      return true;
    default:
      // A type with no reply form makes run refuse the whole call.
      return false;
  }
  r.kind = Reply::kText;
  r.text = buf;
  return true;
}

int builtin(const std::wstring& name, Answers& in);

int run(std::vector<Answer> answers) {
  if (answers.empty()) return RTNORM;
  if (answers[0].type != RTSTR) return RTERROR;
  CommandName cn = parseCommandName(answers[0].str);
  // A registered command wins over a built-in one of the same name unless "." was typed: with a
  // registered HATCH, "HATCH" runs that one and ".HATCH" the built-in. For a name that is not
  // built in, "." changes nothing.
  if (hasRegisteredCommand(cn) && !(cn.builtinFirst && isBuiltin(cn.name))) {
    std::vector<Reply> replies;
    // All answers are converted before the command starts, so one unusable answer means that
    // nothing has run.
    for (size_t i = 1; i < answers.size(); ++i) {
      Reply r;
      if (!toReply(answers[i], r)) {
        emit(
            L"\nA registered command takes texts, numbers, points, entity names and selection sets as "
            L"answers.\n");
        return RTERROR;
      }
      replies.push_back(r);
    }
    {
      resbuf rb;
      // The inner block ends the quiet scope before the command runs, so CMDECHO mutes only this
      // echo line and not what the command prints.
      QuietScope quiet(!(acedGetVar(L"CMDECHO", &rb) == RTNORM && rb.resval.rint != 0));
      emitEcho(L"\nCommand: " + answers[0].str);
    }
    // In force until run returns, so the command's input functions read these replies.
    ReplyScope scope(replies);
    switch (runRegisteredCommand(cn)) {
      case CommandOutcome::kDone:
        return RTNORM;
      case CommandOutcome::kCancelled:
      case CommandOutcome::kRanOut:
        return RTCAN;
      default:
        return RTERROR;
    }
  }
  Answers in(std::vector<Answer>(answers.begin() + 1, answers.end()));
  resbuf rb;
  bool echo = acedGetVar(L"CMDECHO", &rb) == RTNORM && rb.resval.rint != 0;
  // Here the quiet scope covers the whole built-in command, prompts included.
  QuietScope quiet(!echo);
  emitEcho(L"\nCommand: " + answers[0].str);
  return builtin(cn.name, in);
}

int builtin(const std::wstring& name, Answers& in) {
  int result;
  if (equalsNoCase(name, L"DRAWORDER")) {
    result = drawOrder(in);
  } else if (equalsNoCase(name, L"HATCH") || equalsNoCase(name, L"-HATCH")) {
    result = hatch(in, true);
  } else if (equalsNoCase(name, L"BHATCH") || equalsNoCase(name, L"-BHATCH")) {
    result = hatch(in, true);
  } else {
    emitEcho(L"\nUnknown command \"" + name + L"\".\n");
    return RTERROR;
  }
  if (result == RTCAN) emitEcho(L"*Cancel*\n");
  return result;
}

}  // namespace

CommandOutcome runCommand(const std::wstring& typed) {
  CommandName cn = parseCommandName(typed);
  if (hasRegisteredCommand(cn) && !(cn.builtinFirst && isBuiltin(cn.name))) return runRegisteredCommand(cn);
  // Nothing is printed for an unknown name; the caller learns of it from the result.
  if (!isBuiltin(cn.name)) return CommandOutcome::kUnknown;
  const EscCounts before = escCounts();
  Answers in({}, true);
  int r = builtin(cn.name, in);
  if (r == RTNORM) return CommandOutcome::kDone;
  // Built-in commands report RTCAN both for a given Esc and for an exhausted queue. The dry count
  // taken before the run tells the two apart.
  if (r == RTCAN) return escCounts().dry != before.dry ? CommandOutcome::kRanOut : CommandOutcome::kCancelled;
  return CommandOutcome::kFailed;
}

}  // namespace vxhost

int acedCommand(int rtype, ...) {
  using vxhost::Answer;
  std::vector<Answer> answers;
  va_list ap;
  va_start(ap, rtype);
  int type = rtype;
  bool bad = false;
  // The caller has to end the arguments with RTNONE or 0, since nothing else marks the end of a
  // variadic list.
  while (type != RTNONE && type != 0) {
    Answer a;
    a.type = type;
    switch (type) {
      case RTSTR: {
        const ACHAR* s = va_arg(ap, const ACHAR*);
        a.str = s ? s : L"";
        break;
      }
      case RTREAL:
      case RTANG:
      case RTORINT:
        a.real = va_arg(ap, double);
        break;
      // A short arrives as an int through the variadic promotions, so both integer types are read
      // the same way.
      case RTSHORT:
      case RTLONG:
        a.integer = va_arg(ap, int);
        a.real = a.integer;
        break;
      case RTPOINT:
      case RT3DPOINT: {
        const ads_real* p = va_arg(ap, const ads_real*);
        if (!p)
          bad = true;
        else
          a.pt = AcGePoint3d(p[0], p[1], type == RT3DPOINT ? p[2] : 0.0);
        break;
      }
      case RTENAME:
      case RTPICKS: {
        const Adesk::LongPtr* n = va_arg(ap, const Adesk::LongPtr*);
        if (!n)
          bad = true;
        else {
          a.name[0] = n[0];
          a.name[1] = n[1];
        }
        break;
      }
      default:
        // Reading stops at an unknown type because the size of its argument is unknown. Leaving by
        // break and not by return lets va_end run first.
        bad = true;
        break;
    }
    if (bad) break;
    answers.push_back(a);
    type = va_arg(ap, int);
  }
  va_end(ap);
  if (bad) return RTERROR;
  return vxhost::run(answers);
}

int acedCmd(const resbuf* rbp) {
  using vxhost::Answer;
  std::vector<Answer> answers;
  // The list ends at a null rbnext, and a null rbp gives no answers, for which run returns RTNORM.
  // RTNONE is not an end mark here: it falls to the default case and fails the call.
  for (const resbuf* rb = rbp; rb; rb = rb->rbnext) {
    Answer a;
    a.type = rb->restype;
    switch (rb->restype) {
      case RTSTR:
        a.str = rb->resval.rstring ? rb->resval.rstring : L"";
        break;
      case RTREAL:
      case RTANG:
      case RTORINT:
        a.real = rb->resval.rreal;
        break;
      case RTSHORT:
        a.integer = rb->resval.rint;
        a.real = a.integer;
        break;
      case RTLONG:
        a.integer = rb->resval.rlong;
        a.real = a.integer;
        break;
      case RTPOINT:
      case RT3DPOINT:
        a.pt = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1],
                           rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
        break;
      case RTENAME:
      case RTPICKS:
        a.name[0] = rb->resval.rlname[0];
        a.name[1] = rb->resval.rlname[1];
        break;
      default:
        // Returns before run is called, so a list with one unsupported type starts no command.
        return RTERROR;
    }
    answers.push_back(a);
  }
  return vxhost::run(answers);
}
