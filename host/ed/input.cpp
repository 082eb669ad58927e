// The input functions over the reply queue.
#include "ed/input.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/cstring.h"
#include "db/curves.h"
#include "db/dbobject.h"
#include "db/entity.h"
#include "ed/ed_internal.h"

namespace vxhost {
namespace {

// Asks for points, distances, numbers, strings and entities through one pattern: take the settings
// of acedInitGet, then print the prompt, read a reply and either convert it or print a message and
// ask again. Where keywords apply, typed text is tried as a declared keyword, then as a value, and
// last as free text under RSG_OTHER. getPointCore serves both point functions and readNumber both
// numeric ones. LASTPOINT links the calls: getPointCore writes it on success, and relative points
// typed later start from it when no base is given.
void setPointOut(const AcGePoint3d& p, ads_point out) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Answers a keyword reply: RTKWORD when the text is a keyword (or any text
// when RSG_OTHER is set), 0 otherwise.
int keywordOf(const InitGet& ig, const std::wstring& text, bool allowOther) {
  std::wstring kw = matchKeyword(ig, text);
  if (!kw.empty()) {
    setLastKeyword(kw);
    return RTKWORD;
  }
  if (allowOther && (ig.flags & RSG_OTHER)) {
    // Free text is stored as typed, trimmed but not matched to any declared name.
    setLastKeyword(trim(text));
    return RTKWORD;
  }
  return 0;
}

// The point acedEntSel answers with an entity given by name: a point on it
// (a curve's start, else the middle of its extents); false when id is no
// entity that opens.
bool entityPoint(AcDbObjectId id, AcGePoint3d& p) {
  AcDbEntity* e = nullptr;
  // Nothing has been opened when this fails, so there is nothing to close.
  if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return false;
  AcDbExtents ext;
  bool ok = true;
  if (auto* c = AcDbCurve::cast(e); c && c->getStartPoint(p) == Acad::eOk) {
  } else if (e->getGeomExtents(ext) == Acad::eOk) {
    // Half the diagonal added to the lower corner: (0,0,0) and (4,2,0) give (2,1,0).
    p = ext.minPoint() + (ext.maxPoint() - ext.minPoint()) / 2.0;
  } else {
    ok = false;
  }
  // Reached on success and failure alike; an entity left open for read would block a later open
  // for write.
  e->close();
  return ok;
}

// A value checked against RSG_NOZERO / RSG_NONEG; the message when refused.
const wchar_t* refusal(const InitGet& ig, double v) {
  // The two flags are independent: RSG_NONEG alone lets zero through, so a strictly positive value
  // needs both.
  if ((ig.flags & RSG_NOZERO) && v == 0.0) return L"\nValue must be nonzero.\n";
  if ((ig.flags & RSG_NONEG) && v < 0.0) return L"\nValue must be positive.\n";
  return nullptr;
}

// Shared loop of acedGetPoint and acedGetCorner. The settings are taken before result is checked,
// so a call refused here still uses them up. result is written only on RTNORM.
int getPointCore(const ads_point pt, const ACHAR* prompt, ads_point result, bool ortho) {
  InitGet ig = takeInitGet();
  if (!result) return RTERROR;
  // Serves typed relative points even without pt. Ortho needs a pt from the caller, so LASTPOINT
  // never constrains a pick.
  AcGePoint3d base = pt ? AcGePoint3d(pt[0], pt[1], pt[2]) : varPoint(L"LASTPOINT");
  const wchar_t* invalid =
      ig.local.empty() ? L"\nInvalid point.\n" : L"\nPoint or option keyword required.\n";
  for (;;) {
    emitPrompt(prompt);
    Reply r = nextReply();
    AcGePoint3d p;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        if (ig.flags & RSG_NONULL) {
          emit(invalid);
          // Inside the switch, continue restarts the for loop and so prints the prompt again,
          // while break goes on to store the point.
          continue;
        }
        return RTNONE;
      case Reply::kPoint:
      case Reply::kPick:
        p = constrainPick(r.pt, pt ? &base : nullptr, ortho);
        break;
      case Reply::kDistance:
      case Reply::kEntity:
      case Reply::kSelection:
        emit(invalid);
        continue;
      case Reply::kText: {
        // Declared keywords come before coordinates. Free text is tried only after parsePoint, or
        // RSG_OTHER would swallow typed points.
        if (int k = keywordOf(ig, r.text, false)) return k;
        if (parsePoint(r.text, &base, p)) break;
        if (int k = keywordOf(ig, r.text, true)) return k;
        emit(invalid);
        continue;
      }
    }
    setPointOut(p, result);
    // Done only for an accepted point, so a cancelled or refused input leaves the start of the
    // next "@" entry as it was.
    setVarPointInternal(L"LASTPOINT", p);
    return RTNORM;
  }
}

}  // namespace
}  // namespace vxhost

int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result) {
  return vxhost::getPointCore(pt, prompt, result, true);
}

int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result) {
  if (!pt) return RTERROR;
  // Ortho is off: it would put the corner on one axis through pt and leave the window without
  // area.
  return vxhost::getPointCore(pt, prompt, result, false);
}

// Three ways lead to the distance: a number, a point measured from pt, or two points when pt is
// null. LASTPOINT is read but not changed.
int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result) {
  using namespace vxhost;
  InitGet ig = takeInitGet();
  if (!result) return RTERROR;
  const wchar_t* invalid = L"\nRequires numeric distance or two points.\n";
  AcGePoint3d last = varPoint(L"LASTPOINT");
  auto measure = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    AcGeVector3d d = b - a;
    // From (0,0,0) to (3,4,12) the distance is 13, or 5 under RSG_2D.
    if (ig.flags & RSG_2D) d.z = 0;
    return d.length();
  };
  for (;;) {
    emitPrompt(prompt);
    Reply r = nextReply();
    double d = 0.0;
    AcGePoint3d p;
    bool havePoint = false;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        if (ig.flags & RSG_NONULL) {
          emit(invalid);
          continue;
        }
        return RTNONE;
      case Reply::kDistance:
        d = r.value;
        break;
      case Reply::kEntity:
      case Reply::kSelection:
        emit(invalid);
        continue;
      case Reply::kPoint:
      case Reply::kPick: {
        AcGePoint3d b = pt ? AcGePoint3d(pt[0], pt[1], pt[2]) : AcGePoint3d();
        p = constrainPick(r.pt, pt ? &b : nullptr, true);
        havePoint = true;
        break;
      }
      case Reply::kText:
        if (int k = keywordOf(ig, r.text, false)) return k;
        // Tried before the point forms: "5" is a distance, while "3,4" fails here and goes on to
        // parsePoint.
        if (parseReal(r.text, d)) break;
        // With pt given, the null base makes "@" text fail here, and the second attempt below
        // takes it relative to pt. Absolute points succeed at once.
        if (parsePoint(r.text, pt ? nullptr : &last, p)) {
          havePoint = true;
          break;
        }
        if (pt) {
          AcGePoint3d b(pt[0], pt[1], pt[2]);
          if (parsePoint(r.text, &b, p)) {
            havePoint = true;
            break;
          }
        }
        if (int k = keywordOf(ig, r.text, true)) return k;
        emit(invalid);
        continue;
    }
    if (havePoint) {
      if (pt) {
        d = measure(AcGePoint3d(pt[0], pt[1], pt[2]), p);
      } else {
        // Without a base point the reply is the first of two points.
        emitPrompt(L"\nSpecify second point: ");
        // Keywords are not looked up at this second prompt.
        Reply r2 = nextReply();
        AcGePoint3d q;
        if (r2.kind == Reply::kEsc) {
          emitCancel();
          return RTCAN;
        }
        if (r2.kind == Reply::kPoint || r2.kind == Reply::kPick) {
          // The first point acts as the base: ortho works from it, and a typed "@3,4" gives a
          // distance of 5.
          q = constrainPick(r2.pt, &p, true);
        } else if (!(r2.kind == Reply::kText && parsePoint(r2.text, &p, q))) {
          // Any other reply, Enter included, drops the first point too, and the loop starts again
          // at the caller's prompt.
          emit(invalid);
          continue;
        }
        d = measure(p, q);
      }
    }
    // Measured distances are checked as well: picking the same point twice under RSG_NOZERO asks
    // again.
    if (const wchar_t* why = refusal(ig, d)) {
      emit(why);
      continue;
    }
    *result = d;
    return RTNORM;
  }
}

namespace vxhost {
namespace {

// The loop of the numeric input functions: a number typed or given as a
// distance, a keyword, Enter or Esc. check answers the message refusing a
// number the caller cannot take (null when it is fine).
template <typename Check>
int readNumber(const ACHAR* prompt, const InitGet& ig, const wchar_t* invalid, Check check, double& out) {
  for (;;) {
    emitPrompt(prompt);
    Reply r = nextReply();
    double d = 0.0;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        if (ig.flags & RSG_NONULL) {
          emit(invalid);
          continue;
        }
        return RTNONE;
      case Reply::kDistance:
        d = r.value;
        break;
      case Reply::kPoint:
      case Reply::kPick:
      case Reply::kEntity:
      case Reply::kSelection:
        emit(invalid);
        continue;
      case Reply::kText:
        if (int k = keywordOf(ig, r.text, false)) return k;
        if (parseReal(r.text, d)) break;
        if (int k = keywordOf(ig, r.text, true)) return k;
        emit(invalid);
        continue;
    }
    // The caller's check goes first, so for acedGetInt -40000 under RSG_NONEG gets the message
    // about the range, not the one about the sign.
    const wchar_t* why = check(d);
    if (!why) why = refusal(ig, d);
    if (why) {
      emit(why);
      continue;
    }
    // Written for an accepted number only; the callers copy it to their result on RTNORM alone.
    out = d;
    return RTNORM;
  }
}

}  // namespace
}  // namespace vxhost

int acedGetReal(const ACHAR* prompt, ads_real* result) {
  using namespace vxhost;
  InitGet ig = takeInitGet();
  if (!result) return RTERROR;
  double d = 0.0;
  // Any finite number will do here, so the check refuses nothing and only the RSG flags limit the
  // value.
  int rc = readNumber(
      prompt, ig, L"\nRequires numeric value.\n", [](double) -> const wchar_t* { return nullptr; }, d);
  if (rc == RTNORM) *result = d;
  return rc;
}

int acedGetInt(const ACHAR* prompt, int* result) {
  using namespace vxhost;
  InitGet ig = takeInitGet();
  if (!result) return RTERROR;
  const wchar_t* invalid = L"\nRequires an integer value.\n";
  double d = 0.0;
  int rc = readNumber(
      prompt, ig, invalid,
      [invalid](double v) -> const wchar_t* {
        // Tests the value, not the spelling: "3.0" and "1e2" pass as 3 and 100, while 2.5 is
        // refused.
        if (v != std::floor(v)) return invalid;
        if (v < -32768 || v > 32767) return L"\nRequires an integer between -32768 and 32767.\n";
        return nullptr;
      },
      d);
  // The cast is exact, as the check let through only whole numbers that fit 16 bits.
  if (rc == RTNORM) *result = static_cast<int>(d);
  return rc;
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result) {
  return acedGetString(cronly, prompt, result, 133);
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen) {
  using namespace vxhost;
  // The settings are discarded, not used; left in place they would act on the input call after
  // this one.
  takeInitGet();
  if (!result || bufLen == 0) return RTERROR;
  // Makes the result an empty string for Enter and Esc, which return without writing it again.
  result[0] = 0;
  for (;;) {
    emitPrompt(prompt);
    Reply r = nextReply();
    std::wstring t;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        // An Enter marked spaceAfter is the start of spaced text when cronly is set, so it is
        // joined with what follows instead of ending the input.
        if (!cronly || !r.spaceAfter) return RTNORM;
        t = joinSpacedText(r);
        break;
      case Reply::kPoint:
      case Reply::kPick:
      case Reply::kEntity:
      case Reply::kSelection:
        // Asks again with the prompt alone; no message is printed for these kinds.
        continue;
      case Reply::kDistance: {
        wchar_t buf[64];
        // Sixteen significant digits without trailing zeros: 2.5 becomes "2.5". The longest result
        // is far below 64 characters.
        std::swprintf(buf, 64, L"%.16g", r.value);
        t = buf;
        break;
      }
      case Reply::kText:
        t = cronly ? joinSpacedText(r) : r.text;
        break;
    }
    if (!cronly) {
      // A space ends the input; what follows is the next reply.
      size_t sp = t.find(L' ');
      // "10 20 30" answers "10" and puts "20 30" back in front, where the next call splits it
      // again. A trailing space leaves nothing behind, and a leading one gives an empty string.
      if (sp != std::wstring::npos) {
        std::wstring rest = t.substr(sp + 1);
        t = t.substr(0, sp);
        if (!rest.empty()) {
          Reply next;
          next.kind = Reply::kText;
          next.text = rest;
          pushFrontReply(next);
        }
      }
    }
    // Leaves room for the terminating zero; with bufLen 1 the result is always empty.
    size_t n = t.size() < bufLen - 1 ? t.size() : bufLen - 1;
    t.copy(result, n);
    result[n] = 0;
    return n < t.size() ? RTINPUTTRUNCATED : RTNORM;
  }
}

int acedEntSel(const ACHAR* prompt, ads_name entres, ads_point ptres) {
  using namespace vxhost;
  InitGet ig = takeInitGet();
  if (!entres || !ptres) return RTERROR;
  AcGePoint3d last = varPoint(L"LASTPOINT");
  for (;;) {
    emitPrompt(prompt ? prompt : L"\nSelect object: ");
    Reply r = nextReply();
    AcGePoint3d p;
    switch (r.kind) {
      case Reply::kEsc:
        emitCancel();
        return RTCAN;
      case Reply::kEnter:
        // Enter and a pick that hits nothing both answer RTERROR, so only ERRNO tells the caller
        // which it was.
        setVarShortInternal(L"ERRNO", 52);
        return RTERROR;
      case Reply::kDistance:
      case Reply::kSelection:
        emit(L"\n*Invalid selection*\n");
        continue;
      case Reply::kEntity: {
        // The entity itself, with a point on it (see entityPoint).
        AcDbObjectId id;
        AcGePoint3d on;
        // The order matters: entityPoint tries to open the entity only after the name has given an
        // id that is not erased.
        if (acdbGetObjectId(id, r.name) != Acad::eOk || id.isErased() || !entityPoint(id, on)) {
          emit(L"\n*Invalid selection*\n");
          continue;
        }
        acdbGetAdsName(entres, id);
        setPointOut(on, ptres);
        return RTNORM;
      }
      case Reply::kPoint:
      case Reply::kPick:
        // Taken without snap or ortho, which could move the point off the entity aimed at.
        p = r.pt;
        break;
      case Reply::kText:
        if (int k = keywordOf(ig, r.text, false)) return k;
        if (parsePoint(r.text, &last, p)) break;
        if (int k = keywordOf(ig, r.text, true)) return k;
        emit(L"\n*Invalid selection*\n");
        continue;
    }
    AcDbObjectId id = pickEntityAt(p);
    // A miss ends the call instead of asking again, so a caller that wants another try must loop
    // itself.
    if (id.isNull()) {
      setVarShortInternal(L"ERRNO", 7);
      return RTERROR;
    }
    acdbGetAdsName(entres, id);
    setPointOut(p, ptres);
    return RTNORM;
  }
}

int acutPrintf(const ACHAR* format, ...) {
  if (!format) return 0;
  va_list ap;
  va_start(ap, format);
  // The string grows as needed, so the printed length has no fixed limit here.
  CString s;
  s.FormatV(format, ap);
  va_end(ap);
  vxhost::emit(s.GetString());
  return s.GetLength();
}

// The text is printed as it stands: a percent sign has no special meaning, unlike in acutPrintf.
int acedPrompt(const ACHAR* str) {
  if (str) vxhost::emit(str);
  return RTNORM;
}
