// World, user, display and object coordinates; the current view.
#include "ed/trans.h"

#include <cmath>

#include "db/database.h"
#include "db/symtab.h"
#include "ed/ed_internal.h"

namespace vxhost {
namespace {

// The axes of the object system of an extrusion direction, by the
// arbitrary axis rule of the DXF reference (the 1/64 threshold).
AcGeMatrix3d ecsToWcs(const AcGeVector3d& nIn) {
  AcGeVector3d n = nIn.normal();
  AcGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
                        ? AcGeVector3d::kYAxis.crossProduct(n)
                        : AcGeVector3d::kZAxis.crossProduct(n);
  ax.normalize();
  AcGeVector3d ay = n.crossProduct(ax).normal();
  AcGeMatrix3d m;
  m.setCoordSystem(AcGePoint3d::kOrigin, ax, ay, n);
  return m;
}

// The matrix from a system given as a result buffer to world; false for a
// system the host does not know.
bool toWorld(const resbuf* sys, AcDbDatabase* db, AcGeMatrix3d& m) {
  if (!sys) return false;
  if (sys->restype == RTSHORT) {
    switch (sys->resval.rint) {
      case 0:
        m = AcGeMatrix3d::kIdentity;
        return true;
      case 1:
        m = ucsToWcsMatrix(db);
        return true;
      case 2:
        m = wcsToDcsMatrix(db).inverse();
        return true;
      default:
        return false;
    }
  }
  if (sys->restype == RT3DPOINT) {
    AcGeVector3d n(sys->resval.rpoint[0], sys->resval.rpoint[1], sys->resval.rpoint[2]);
    if (!(n.length() > 1e-12)) return false;
    m = ecsToWcs(n);
    return true;
  }
  return false;
}

}  // namespace

AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

bool readView(AcDbDatabase* db, ViewData& v) {
  if (!db) return false;
  AcDbViewportTable* vt = nullptr;
  if (db->getViewportTable(vt, AcDb::kForRead) != Acad::eOk) return false;
  AcDbViewportTableRecord* rec = nullptr;
  Acad::ErrorStatus es = vt->getAt(L"*Active", rec, AcDb::kForRead);
  vt->close();
  // A drawing without the record has the default view.
  if (es == Acad::eKeyNotFound) {
    v = ViewData();
    return true;
  }
  if (es != Acad::eOk) return false;
  v.center = rec->centerPoint();
  v.height = rec->height();
  v.width = rec->width();
  v.twist = rec->viewTwist();
  v.lens = rec->lensLength();
  v.front = rec->frontClipDistance();
  v.back = rec->backClipDistance();
  v.target = rec->target();
  v.dir = rec->viewDirection();
  v.perspective = rec->perspectiveEnabled();
  v.frontOn = rec->frontClipEnabled();
  v.backOn = rec->backClipEnabled();
  v.frontAtEye = rec->frontClipAtEye();
  rec->close();
  return true;
}

bool writeView(AcDbDatabase* db, const ViewData& v) {
  if (!db) return false;
  AcDbViewportTable* vt = nullptr;
  if (db->getViewportTable(vt, AcDb::kForWrite) != Acad::eOk) return false;
  AcDbViewportTableRecord* rec = nullptr;
  Acad::ErrorStatus es = vt->getAt(L"*Active", rec, AcDb::kForWrite);
  if (es == Acad::eKeyNotFound) {
    // The record is made on first use; its name is reserved, so the table
    // takes it without the check of user names.
    rec = new AcDbViewportTableRecord();
    rec->setName(L"*Active");
    AcDbObjectId id;
    es = vt->vxAddChecked(id, rec, false);
    if (es != Acad::eOk) {
      delete rec;
      rec = nullptr;
    }
  }
  vt->close();
  if (es != Acad::eOk) return false;
  rec->setCenterPoint(v.center);
  rec->setHeight(v.height);
  rec->setWidth(v.width);
  rec->setViewTwist(v.twist);
  rec->setLensLength(v.lens);
  rec->setFrontClipDistance(v.front);
  rec->setBackClipDistance(v.back);
  rec->setTarget(v.target);
  rec->setViewDirection(v.dir);
  rec->setPerspectiveEnabled(v.perspective);
  rec->setFrontClipEnabled(v.frontOn);
  rec->setBackClipEnabled(v.backOn);
  rec->setFrontClipAtEye(v.frontAtEye);
  rec->close();
  return true;
}

AcGeMatrix3d ucsToWcsMatrix(AcDbDatabase* db) {
  AcGeMatrix3d m;
  if (!db) return m;
  AcGeVector3d x = db->ucsxdir().normal(), y = db->ucsydir().normal();
  AcGeVector3d z = x.crossProduct(y);
  if (!(z.length() > 1e-12)) return m;
  z.normalize();
  // Square the y axis against x so that the system stays orthonormal.
  y = z.crossProduct(x).normal();
  m.setCoordSystem(db->ucsorg(), x, y, z);
  return m;
}

AcGeMatrix3d wcsToDcsMatrix(AcDbDatabase* db) {
  ViewData v;
  readView(db, v);
  AcGeVector3d d = v.dir.length() > 1e-12 ? v.dir.normal() : AcGeVector3d::kZAxis;
  // The display x axis is horizontal in the world: z x dir, or the world x
  // axis when looking along z.
  AcGeVector3d x = AcGeVector3d::kZAxis.crossProduct(d);
  if (x.length() < 1e-12)
    x = AcGeVector3d::kXAxis;
  else
    x.normalize();
  AcGeVector3d y = d.crossProduct(x).normal();
  AcGeMatrix3d toView;
  toView.setCoordSystem(v.target, x, y, d);
  // The twist turns the image counter-clockwise on the screen.
  return AcGeMatrix3d::rotation(v.twist, AcGeVector3d::kZAxis) * toView.inverse();
}

AcGePoint3d ucsToWcs(const AcGePoint3d& p) { return ucsToWcsMatrix(workingDb()) * p; }
AcGePoint3d wcsToUcs(const AcGePoint3d& p) { return ucsToWcsMatrix(workingDb()).inverse() * p; }

}  // namespace vxhost

int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
  using namespace vxhost;
  if (!pt || !result) return RTERROR;
  AcDbDatabase* db = workingDb();
  AcGeMatrix3d fromW, toW;
  if (!toWorld(from, db, fromW) || !toWorld(to, db, toW)) return RTERROR;
  AcGeMatrix3d m = toW.inverse() * fromW;
  AcGePoint3d out;
  if (disp) {
    AcGeVector3d v = m * AcGeVector3d(pt[0], pt[1], pt[2]);
    out = AcGePoint3d(v.x, v.y, v.z);
  } else {
    out = m * AcGePoint3d(pt[0], pt[1], pt[2]);
  }
  result[0] = out.x;
  result[1] = out.y;
  result[2] = out.z;
  return RTNORM;
}

Acad::ErrorStatus acedGetCurrentUCS(AcGeMatrix3d& mat) {
  AcDbDatabase* db = vxhost::workingDb();
  if (!db) return Acad::eNoDatabase;
  mat = vxhost::ucsToWcsMatrix(db);
  return Acad::eOk;
}

Acad::ErrorStatus acedSetCurrentUCS(const AcGeMatrix3d& mat) {
  AcDbDatabase* db = vxhost::workingDb();
  if (!db) return Acad::eNoDatabase;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(mat.entry[r][c])) return Acad::eInvalidInput;
  if (mat.entry[3][0] != 0 || mat.entry[3][1] != 0 || mat.entry[3][2] != 0 || mat.entry[3][3] != 1)
    return Acad::eInvalidInput;
  AcGePoint3d origin;
  AcGeVector3d x, y, z;
  mat.getCoordSystem(origin, x, y, z);
  const double tol = AcGeContext::gTol.equalVector();
  for (const AcGeVector3d* axis : {&x, &y, &z})
    if (std::fabs(axis->length() - 1.0) > tol) return Acad::eInvalidInput;
  if (std::fabs(x.dotProduct(y)) > tol || std::fabs(y.dotProduct(z)) > tol ||
      std::fabs(z.dotProduct(x)) > tol)
    return Acad::eInvalidInput;
  // z must be x cross y: a mirrored system is no UCS.
  if (!(x.crossProduct(y).dotProduct(z) > 0)) return Acad::eInvalidInput;
  return db->setUcs(origin, x, y);
}

Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport*) {
  using namespace vxhost;
  if (!view) return Acad::eInvalidInput;
  ViewData v;
  v.center = view->centerPoint();
  v.height = view->height();
  v.width = view->width();
  v.twist = view->viewTwist();
  v.lens = view->lensLength();
  v.front = view->frontClipDistance();
  v.back = view->backClipDistance();
  v.target = view->target();
  v.dir = view->viewDirection();
  v.perspective = view->perspectiveEnabled();
  v.frontOn = view->frontClipEnabled();
  v.backOn = view->backClipEnabled();
  v.frontAtEye = view->frontClipAtEye();
  if (!(v.height > 0) || !std::isfinite(v.height) || !(v.dir.length() > 1e-12)) return Acad::eInvalidInput;
  if (!(v.width > 0) || !std::isfinite(v.width)) v.width = v.height;
  return writeView(workingDb(), v) ? Acad::eOk : Acad::eNotOpenForWrite;
}
