// The table of system variables and acedGetVar / acedSetVar over it.
#include "ed/sysvars.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>
#include <map>

#include "db/database.h"
#include "db/symtab.h"
#include "ed/ed_internal.h"
#include "ed/ed_testing.h"

namespace vxhost {
namespace {

// Where a variable's value lives: the editor's own table, or the drawing.
enum class Bind {
  // Only values of this kind are kept in table(); acedSetVar sends the others to setBound, and
  // currentValue works them out afresh on each read.
  kTable,
  kTilemode,
  kClayer,
  kUcsOrg,
  kUcsXDir,
  kUcsYDir,
  kUcsName,
  kWorldUcs,
  kViewMode,
  kFrontZ,
  kBackZ,
  kLens,
  kTwist,
  kTarget,
  kViewDir,
  kViewCtr,
  kViewSize,
  kScreenSize
};
// How a value is checked before it is stored.
enum class Check { kNone, kRange, kPositivePoint };

// One row of kVars. The type decides which default counts: def for numbers, defX and defY for
// points, defStr for text. lo and hi are read only under Check::kRange. The defaults are used only
// for rows bound to kTable, as the others take their value from the drawing or from screen().
struct VarDef {
  const wchar_t* name;
  short type;  // RTSHORT, RTREAL, RTPOINT, RT3DPOINT or RTSTR
  double def;
  double defX, defY;
  const wchar_t* defStr;
  Check check;
  double lo, hi;
  bool readOnly;
  Bind bind;
};

// name, type, default (number; point x, y; text), check, range, read-only, binding.
const VarDef kVars[] = {
    {L"ANGBASE", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"ANGDIR", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"AUNITS", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 4, false, Bind::kTable},
    {L"AUPREC", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 8, false, Bind::kTable},
    {L"BACKZ", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kBackZ},
    {L"CLAYER", RTSTR, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kClayer},
    {L"CMDACTIVE", RTSHORT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kTable},
    {L"CMDECHO", RTSHORT, 1, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"COORDS", RTSHORT, 1, 0, 0, nullptr, Check::kRange, 0, 3, false, Bind::kTable},
    {L"CVPORT", RTSHORT, 2, 0, 0, nullptr, Check::kRange, 1, 32767, false, Bind::kTable},
    {L"DRAGMODE", RTSHORT, 2, 0, 0, nullptr, Check::kRange, 0, 2, false, Bind::kTable},
    {L"ELEVATION", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"ERRNO", RTSHORT, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"FILEDIA", RTSHORT, 1, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"FRONTZ", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kFrontZ},
    {L"GRIDMODE", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"HIGHLIGHT", RTSHORT, 1, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"LASTPOINT", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"LENSLENGTH", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kLens},
    {L"LUNITS", RTSHORT, 2, 0, 0, nullptr, Check::kRange, 1, 5, false, Bind::kTable},
    {L"LUPREC", RTSHORT, 4, 0, 0, nullptr, Check::kRange, 0, 8, false, Bind::kTable},
    {L"ORTHOMODE", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"OSMODE", RTSHORT, 4133, 0, 0, nullptr, Check::kRange, 0, 32767, false, Bind::kTable},
    {L"PICKBOX", RTSHORT, 3, 0, 0, nullptr, Check::kRange, 0, 50, false, Bind::kTable},
    {L"SCREENSIZE", RTPOINT, 0, 1280, 720, nullptr, Check::kNone, 0, 0, true, Bind::kScreenSize},
    {L"SNAPANG", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"SNAPBASE", RTPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, false, Bind::kTable},
    {L"SNAPMODE", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"SNAPSTYL", RTSHORT, 0, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTable},
    {L"SNAPUNIT", RTPOINT, 0, 10, 10, nullptr, Check::kPositivePoint, 0, 0, false, Bind::kTable},
    {L"SORTENTS", RTSHORT, 127, 0, 0, nullptr, Check::kRange, 0, 127, false, Bind::kTable},
    {L"TARGET", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kTarget},
    {L"TILEMODE", RTSHORT, 1, 0, 0, nullptr, Check::kRange, 0, 1, false, Bind::kTilemode},
    {L"UCSNAME", RTSTR, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kUcsName},
    {L"UCSORG", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kUcsOrg},
    {L"UCSXDIR", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kUcsXDir},
    {L"UCSYDIR", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kUcsYDir},
    {L"VIEWCTR", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kViewCtr},
    {L"VIEWDIR", RT3DPOINT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kViewDir},
    {L"VIEWMODE", RTSHORT, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kViewMode},
    {L"VIEWSIZE", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kViewSize},
    {L"VIEWTWIST", RTREAL, 0, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kTwist},
    {L"WORLDUCS", RTSHORT, 1, 0, 0, nullptr, Check::kNone, 0, 0, true, Bind::kWorldUcs},
};

// A value of any variable type; only the member that fits VarDef::type carries meaning. Integers
// are held as a double so that an RTLONG can be checked before it is narrowed: 70000 for OSMODE
// fails the range test instead of wrapping to 4464.
struct Value {
  double num = 0.0;
  AcGePoint3d pt;
  std::wstring str;
};

// Values by upper-case name, filled on demand by tableValue, so a missing entry means that the
// default still holds. There is one table for the process, so these values do not change with the
// working drawing.
std::map<std::wstring, Value>& table() {
  static std::map<std::wstring, Value> t;
  return t;
}

// Folds the name to upper case and compares it with each row, so "osmode" finds OSMODE. A row of
// kVars whose name held a lower-case letter could not be found. The pointer stays valid, as kVars
// is static; a null or unknown name gives nullptr.
const VarDef* findVar(const ACHAR* name) {
  if (!name) return nullptr;
  std::wstring n;
  for (const ACHAR* c = name; *c; ++c) n += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*c)));
  for (const VarDef& d : kVars)
    if (n == d.name) return &d;
  return nullptr;
}

Value defaultValue(const VarDef& d) {
  Value v;
  v.num = d.def;
  v.pt = AcGePoint3d(d.defX, d.defY, 0.0);
  if (d.defStr) v.str = d.defStr;
  return v;
}

// Puts the default into the table on first use, so reading also inserts. The reference survives
// later insertions, as std::map does not move its nodes, but not resetSysVars.
Value& tableValue(const VarDef& d) {
  auto it = table().find(d.name);
  if (it == table().end()) it = table().emplace(d.name, defaultValue(d)).first;
  return it->second;
}

// The current value of a variable; false when the drawing cannot give it.
bool currentValue(const VarDef& d, Value& v) {
  // Works in stages: table and screen values need no drawing, header values need a working
  // database, and what remains also needs the active view.
  AcDbDatabase* db = workingDb();
  if (d.bind == Bind::kTable) {
    v = tableValue(d);
    return true;
  }
  if (d.bind == Bind::kScreenSize) {
    AcGePoint2d s = screenSize();
    v.pt = AcGePoint3d(s.x, s.y, 0.0);
    return true;
  }
  if (!db) return false;
  ViewData view;
  switch (d.bind) {
    case Bind::kTilemode:
      v.num = db->tilemode() ? 1 : 0;
      return true;
    case Bind::kClayer:
      v.str = recordName(db->clayer());
      return true;
    case Bind::kUcsOrg:
      v.pt = db->ucsorg();
      return true;
    case Bind::kUcsXDir:
      // A result buffer has no vector type here, so a direction is given as the point it reaches
      // from the origin.
      v.pt = AcGePoint3d::kOrigin + db->ucsxdir();
      return true;
    case Bind::kUcsYDir:
      v.pt = AcGePoint3d::kOrigin + db->ucsydir();
      return true;
    case Bind::kUcsName:
      v.str = recordName(db->ucsname());
      return true;
    case Bind::kWorldUcs:
      v.num = (db->ucsorg() == AcGePoint3d::kOrigin && db->ucsxdir() == AcGeVector3d::kXAxis &&
               db->ucsydir() == AcGeVector3d::kYAxis)
                  ? 1
                  : 0;
      return true;
    // The remaining bindings come from the view and are handled after readView, so header
    // variables do not depend on the viewport table.
    default:
      break;
  }
  if (!readView(db, view)) return false;
  switch (d.bind) {
    case Bind::kViewMode:
      // A sum of bits; 16 is set when the front plane is not at the eye. Perspective with back
      // clipping on and the front plane away from the eye gives 1 + 4 + 16 = 21.
      v.num = (view.perspective ? 1 : 0) + (view.frontOn ? 2 : 0) + (view.backOn ? 4 : 0) +
              (view.frontAtEye ? 0 : 16);
      return true;
    case Bind::kFrontZ:
      v.num = view.front;
      return true;
    case Bind::kBackZ:
      v.num = view.back;
      return true;
    case Bind::kLens:
      v.num = view.lens;
      return true;
    case Bind::kTwist:
      v.num = view.twist;
      return true;
    case Bind::kViewSize:
      v.num = view.height;
      return true;
    case Bind::kTarget:
      v.pt = wcsToUcs(view.target);
      return true;
    case Bind::kViewDir: {
      // Multiplying a vector applies only the rotation, so the UCS origin does not shift the view
      // direction.
      AcGeMatrix3d toUcs = ucsToWcsMatrix(db).inverse();
      v.pt = AcGePoint3d::kOrigin + toUcs * view.dir;
      return true;
    }
    case Bind::kViewCtr: {
      // The centre is stored in display coordinates. With z 0 it lies in the plane through the
      // view target, and it goes from display to world and then to user coordinates.
      AcGeMatrix3d dcsToWcs = wcsToDcsMatrix(db).inverse();
      v.pt = wcsToUcs(dcsToWcs * AcGePoint3d(view.center.x, view.center.y, 0.0));
      return true;
    }
    default:
      return false;
  }
}

// The value a result buffer gives a variable of type d.type; false for a
// value of the wrong type.
bool valueFrom(const VarDef& d, const resbuf* rb, Value& v) {
  switch (d.type) {
    case RTSHORT:
      if (rb->restype == RTSHORT)
        v.num = rb->resval.rint;
      else if (rb->restype == RTLONG)
        v.num = rb->resval.rlong;
      else
        return false;
      return true;
    case RTREAL:
      if (rb->restype == RTREAL || rb->restype == RTANG)
        v.num = rb->resval.rreal;
      else if (rb->restype == RTSHORT)
        v.num = rb->resval.rint;
      else if (rb->restype == RTLONG)
        v.num = rb->resval.rlong;
      else
        return false;
      // Real variables have no range check of their own in kVars, so NaN and infinity have to be
      // stopped here.
      return std::isfinite(v.num);
    case RTPOINT:
    case RT3DPOINT:
      if (rb->restype != RTPOINT && rb->restype != RT3DPOINT) return false;
      // z is taken only when variable and buffer are both 3D: SNAPBASE given (1, 2, 3) stores (1,
      // 2, 0).
      v.pt = AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1],
                         (d.type == RT3DPOINT && rb->restype == RT3DPOINT) ? rb->resval.rpoint[2] : 0.0);
      return std::isfinite(v.pt.x) && std::isfinite(v.pt.y) && std::isfinite(v.pt.z);
    case RTSTR:
      if (rb->restype != RTSTR || !rb->resval.rstring) return false;
      v.str = rb->resval.rstring;
      return true;
    default:
      return false;
  }
}

bool inRange(const VarDef& d, const Value& v) {
  switch (d.check) {
    case Check::kNone:
      // An integer without a range, such as ERRNO, must still fit a short, because acedGetVar
      // narrows it: 40000 would read back as -25536.
      return d.type != RTSHORT || (v.num >= -32768 && v.num <= 32767);
    case Check::kRange:
      return v.num >= d.lo && v.num <= d.hi;
    case Check::kPositivePoint:
      return v.pt.x > 0 && v.pt.y > 0;
  }
  return false;
}

// Stores a value in the drawing. TILEMODE and CLAYER are the only writable rows not bound to
// kTable, so a new one needs its own case here or it is answered with RTREJ. RTERROR means that
// the drawing or its layer table could not be used, RTREJ that the value was refused.
int setBound(const VarDef& d, const Value& v) {
  AcDbDatabase* db = workingDb();
  if (!db) return RTERROR;
  switch (d.bind) {
    case Bind::kTilemode:
      if (db->setTilemode(v.num != 0) != Acad::eOk) return RTERROR;
      // CVPORT follows the switch, 2 for model space tiles and 1 otherwise, and only once the
      // drawing has accepted it. The result of findVar is used unchecked, so the CVPORT row must
      // stay in kVars.
      tableValue(*findVar(L"CVPORT")).num = v.num != 0 ? 2 : 1;
      return RTNORM;
    case Bind::kClayer: {
      AcDbLayerTable* lt = nullptr;
      if (db->getLayerTable(lt, AcDb::kForRead) != Acad::eOk) return RTERROR;
      AcDbObjectId id;
      Acad::ErrorStatus es = lt->getAt(v.str.c_str(), id);
      // The table is closed before es is tested, so a missing layer does not leave it open.
      lt->close();
      if (es != Acad::eOk) return RTREJ;
      AcDbLayerTableRecord* rec = nullptr;
      if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk) return RTREJ;
      // A frozen layer cannot become current. The flag is copied so that the record is closed
      // before either outcome.
      bool frozen = rec->isFrozen();
      rec->close();
      if (frozen) return RTREJ;
      return db->setClayer(id) == Acad::eOk ? RTNORM : RTREJ;
    }
    default:
      return RTREJ;
  }
}

// The size behind SCREENSIZE; the numbers in its kVars row are not read, so a new default belongs
// here and in resetSysVars.
AcGePoint2d& screen() {
  static AcGePoint2d s(1280, 720);
  return s;
}

}  // namespace

// Gives empty text when the record cannot be opened, so CLAYER and UCSNAME then read as empty with
// RTNORM. The name is copied before close because the pointer belongs to the record.
std::wstring recordName(AcDbObjectId id) {
  AcDbSymbolTableRecord* rec = nullptr;
  std::wstring out;
  if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk) return out;
  const ACHAR* n = nullptr;
  if (rec->getName(n) == Acad::eOk && n) out = n;
  rec->close();
  return out;
}

AcGePoint2d screenSize() { return screen(); }
void setScreenSize(double width, double height) {
  // Zero, negative or NaN sizes are ignored and the previous size stays.
  if (width > 0 && height > 0) screen() = AcGePoint2d(width, height);
}

// Emptying the table is enough, since tableValue puts each default back on the next use. Values
// held by the drawing are not touched.
void resetSysVars() {
  table().clear();
  screen() = AcGePoint2d(1280, 720);
}

// Gives 0 for an unknown name, another type or a missing drawing, which callers cannot tell from a
// stored 0.
int varShort(const ACHAR* name) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSHORT) return 0;
  return rb.resval.rint;
}

double varReal(const ACHAR* name) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTREAL) return 0.0;
  return rb.resval.rreal;
}

AcGePoint3d varPoint(const ACHAR* name) {
  resbuf rb;
  if (acedGetVar(name, &rb) != RTNORM || (rb.restype != RTPOINT && rb.restype != RT3DPOINT))
    return AcGePoint3d();
  return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

// Skips the read-only flag and the range, so the host can set CMDACTIVE, which acedSetVar refuses.
// The caller must keep v within a short. Names not bound to the table are ignored silently.
void setVarShortInternal(const ACHAR* name, int v) {
  const VarDef* d = findVar(name);
  if (d && d->bind == Bind::kTable) tableValue(*d).num = v;
}

void setVarPointInternal(const ACHAR* name, const AcGePoint3d& p) {
  const VarDef* d = findVar(name);
  if (d && d->bind == Bind::kTable) tableValue(*d).pt = p;
}

}  // namespace vxhost

int acedGetVar(const ACHAR* sym, resbuf* result) {
  using namespace vxhost;
  const VarDef* d = findVar(sym);
  if (!d || !result) return RTERROR;
  Value v;
  // The value is fetched before result is written, so a failure here leaves the caller's buffer as
  // it was.
  if (!currentValue(*d, v)) return RTERROR;
  // The result stands alone: a buffer that was linked in a chain loses its link to the next node.
  result->rbnext = nullptr;
  result->restype = d->type;
  switch (d->type) {
    case RTSHORT:
      result->resval.rint = static_cast<short>(v.num);
      break;
    case RTREAL:
      result->resval.rreal = v.num;
      break;
    case RTPOINT:
    case RT3DPOINT:
      result->resval.rpoint[0] = v.pt.x;
      result->resval.rpoint[1] = v.pt.y;
      result->resval.rpoint[2] = d->type == RTPOINT ? 0.0 : v.pt.z;
      break;
    case RTSTR: {
      auto* s = static_cast<ACHAR*>(std::malloc((v.str.size() + 1) * sizeof(ACHAR)));
      if (!s) return RTERROR;
      std::wmemcpy(s, v.str.c_str(), v.str.size() + 1);
      result->resval.rstring = s;
      break;
    }
    default:
      return RTERROR;
  }
  return RTNORM;
}

int acedSetVar(const ACHAR* sym, const resbuf* val) {
  using namespace vxhost;
  const VarDef* d = findVar(sym);
  if (!d) return RTERROR;
  if (!val || d->readOnly) return RTREJ;
  Value v;
  // Conversion and check work on a local value, so a refused one leaves the old value in place.
  if (!valueFrom(*d, val, v) || !inRange(*d, v)) return RTREJ;
  if (d->bind != Bind::kTable) return setBound(*d, v);
  // Replaces the whole Value; the members that the type does not use return to their initial
  // state.
  tableValue(*d) = v;
  return RTNORM;
}
