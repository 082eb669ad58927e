// AcEdJig: drags driven by the reply queue.
#include "ed/jig.h"

#include <cmath>
#include <cstdarg>

#include "base/cstring.h"
#include "db/database.h"
#include "db/entity.h"
#include "db/symtab.h"
#include "ed/ed_internal.h"

// Runs a drag from queued replies instead of a moving cursor. For each point, drag stores the
// reply as the sample and calls sampler, which a derived class overrides to read the sample back
// through the acquire methods; update follows only when sampler answers kNormal. The acquire
// methods work only while drag is running and answer kCancel otherwise. Samples are kept in user
// coordinates, while the points that acquire methods take and give are world coordinates. append
// afterwards adds the jig's entity to model space.
struct AcEdJig::Impl {
  std::wstring prompt, keywords;
  UserInputControls controls = static_cast<UserInputControls>(0);
  CursorType cursor = kNoSpecialCursor;
  bool dragging = false;
  AcGePoint3d sample;  // user coordinates, as the reply gave it
  bool typed = false;  // a typed sample is taken without snap or ortho
};

VXHOST_DEFINE_MEMBERS(AcEdJig, AcRxObject, nullptr, nullptr)

AcEdJig::AcEdJig() : impl_(new Impl) {}
AcEdJig::~AcEdJig() { delete impl_; }

// With this default update is never called, so a derived class must override sampler for the drag
// to have an effect.
AcEdJig::DragStatus AcEdJig::sampler() { return kNoChange; }
Adesk::Boolean AcEdJig::update() { return Adesk::kTrue; }
AcDbEntity* AcEdJig::entity() const { return nullptr; }
AcDbDimDataPtrArray* AcEdJig::dimData(const double) { return nullptr; }
Acad::ErrorStatus AcEdJig::setDimValue(const AcDbDimData*, const double) { return Acad::eNotImplemented; }

AcEdJig::DragStatus AcEdJig::drag() {
  using namespace vxhost;
  InitGet ig;
  {
    std::wstring cur;
    // The added space makes the loop store the last word too. The list is split once, so a change
    // made by sampler counts from the next drag.
    for (wchar_t c : impl_->keywords + L" ") {
      if (c == L' ') {
        if (!cur.empty()) ig.local.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
  }
  // Clears the flag on every way out of drag, exceptions included, so the acquire methods cannot
  // go on using an old sample.
  struct Active {
    Impl* i;
    explicit Active(Impl* impl) : i(impl) { i->dragging = true; }
    ~Active() { i->dragging = false; }
  } active(impl_);
  auto sampleAt = [this](const AcGePoint3d& p) {
    impl_->sample = p;
    impl_->typed = false;
    if (sampler() == kNormal) update();
  };
  emitPrompt(impl_->prompt.c_str());
  for (;;) {
    Reply r = nextReply();
    switch (r.kind) {
      case Reply::kEsc:
        if (!(impl_->controls & kDontEchoCancelForCtrlC)) emitCancel();
        return kCancel;
      case Reply::kEnter:
        // Without kNullResponseAccepted, Enter accepts the drag as the last sample left it.
        return (impl_->controls & kNullResponseAccepted) ? kNull : kNormal;
      case Reply::kPoint:
        sampleAt(r.pt);
        // A point only moves the drag on, while a pick ends it: two points and a pick give three
        // samples.
        continue;
      case Reply::kPick:
        sampleAt(r.pt);
        return kNormal;
      case Reply::kDistance:
      case Reply::kEntity:
      case Reply::kSelection:
        break;
      case Reply::kText: {
        std::wstring kw = matchKeyword(ig, r.text);
        if (!kw.empty()) {
          setLastKeyword(kw);
          // The place in the list picks the status: the third keyword answers kKW1 + 2. Later
          // keywords than the ninth have no status and go on to the tests below.
          for (size_t i = 0; i < ig.local.size() && i < 9; ++i)
            if (ig.local[i] == kw) return static_cast<DragStatus>(kKW1 + static_cast<int>(i));
        }
        AcGePoint3d p;
        AcGePoint3d last = varPoint(L"LASTPOINT");
        // Comes before the free text test, so coordinates are still read as a point under
        // kAcceptOtherInputString.
        if (parsePoint(r.text, &last, p)) {
          // A typed point is taken as typed: no snap.
          impl_->sample = p;
          impl_->typed = true;
          if (sampler() == kNormal) update();
          return kNormal;
        }
        if (impl_->controls & kAcceptOtherInputString) {
          setLastKeyword(trim(r.text));
          return kOther;
        }
        break;
      }
    }
    // Reached only by a refused reply; accepted points continue the loop without printing the
    // prompt again.
    emit(L"\nInvalid point.\n");
    emitPrompt(impl_->prompt.c_str());
  }
}

AcDbObjectId AcEdJig::append() {
  using namespace vxhost;
  AcDbEntity* ent = entity();
  AcDbDatabase* db = workingDb();
  // An entity that already has an id is in a database and must not be appended twice.
  if (!ent || !db || !ent->objectId().isNull()) return AcDbObjectId();
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  AcDbBlockTableRecord* ms = nullptr;
  Acad::ErrorStatus es = bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
  bt->close();
  if (es != Acad::eOk) return AcDbObjectId();
  AcDbObjectId id;
  es = ms->appendAcDbEntity(id, ent);
  ms->close();
  if (es != Acad::eOk) return AcDbObjectId();
  // Appending leaves the entity open, so it is closed here and must be reopened through the id.
  // When an earlier step fails it is not closed and stays with the caller.
  ent->close();
  return id;
}

const ACHAR* AcEdJig::dispPrompt() { return impl_->prompt.c_str(); }

void AcEdJig::setDispPrompt(const ACHAR* fmt, ...) {
  if (!fmt) {
    impl_->prompt.clear();
    return;
  }
  va_list ap;
  va_start(ap, fmt);
  CString s;
  s.FormatV(fmt, ap);
  va_end(ap);
  impl_->prompt = s.GetString();
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
  if (!impl_->dragging) return kCancel;
  // Without a base point only snap applies. A typed sample skips that too.
  point =
      vxhost::ucsToWcs(impl_->typed ? impl_->sample : vxhost::constrainPick(impl_->sample, nullptr, false));
  return kNormal;
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePnt) {
  if (!impl_->dragging) return kCancel;
  // The sample is in user coordinates, so the base must be as well before ortho compares the two.
  AcGePoint3d base = vxhost::wcsToUcs(basePnt);
  bool ortho = (impl_->controls & kGovernedByOrthoMode) != 0;
  point = vxhost::ucsToWcs(impl_->typed ? impl_->sample : vxhost::constrainPick(impl_->sample, &base, ortho));
  return kNormal;
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) {
  return acquireDist(distance, vxhost::ucsToWcs(vxhost::varPoint(L"LASTPOINT")));
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePnt) {
  AcGePoint3d p;
  DragStatus s = acquirePoint(p, basePnt);
  if (s != kNormal) return s;
  // Measured after snap and ortho, in all three dimensions. On failure distance is left unchanged.
  distance = p.distanceTo(basePnt);
  return kNormal;
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) {
  return acquireAngle(angle, vxhost::ucsToWcs(vxhost::varPoint(L"LASTPOINT")));
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePnt) {
  AcGePoint3d p;
  DragStatus s = acquirePoint(p, basePnt);
  if (s != kNormal) return s;
  // Back to user coordinates, so the angle is counted from the user X axis and ignores z.
  AcGePoint3d a = vxhost::wcsToUcs(basePnt), b = vxhost::wcsToUcs(p);
  double t = std::atan2(b.y - a.y, b.x - a.x);
  // atan2 answers from -pi to pi; a negative angle gets a full turn, so -pi/2 becomes 3pi/2.
  angle = t < 0 ? t + 2 * 3.14159265358979323846 : t;
  return kNormal;
}

const ACHAR* AcEdJig::keywordList() { return impl_->keywords.c_str(); }
void AcEdJig::setKeywordList(const ACHAR* keywords) { impl_->keywords = keywords ? keywords : L""; }
AcEdJig::CursorType AcEdJig::specialCursorType() { return impl_->cursor; }
void AcEdJig::setSpecialCursorType(CursorType type) { impl_->cursor = type; }
AcEdJig::UserInputControls AcEdJig::userInputControls() { return impl_->controls; }
void AcEdJig::setUserInputControls(UserInputControls controls) { impl_->controls = controls; }
