// The geometry shared by the four-cornered planar entities (solids and
// traces): world corners, a thickness along a unit normal, and in DXF the
// corners in the coordinates of the normal under the subclass AcDbTrace.
#pragma once

#include "db/entity_geom_internal.h"
#include "db/filer.h"

namespace vxhost {

struct Quad {
  AcGePoint3d (&pts)[4];
  double& thickness;
  AcGeVector3d& normal;

  void extents(AcDbExtents& out) const {
    out = AcDbExtents();
    for (const AcGePoint3d& p : pts) {
      out.addPoint(p);
      if (thickness != 0.0) out.addPoint(p + normal * thickness);
    }
  }
  void transformBy(const AcGeMatrix3d& xform) {
    for (AcGePoint3d& p : pts) p.transformBy(xform);
    thickness *= (xform * normal).length();
    normal = transformNormal(xform, normal);
  }
  Acad::ErrorStatus dwgOut(AcDbDwgFiler* filer) const {
    for (const AcGePoint3d& p : pts) filer->writePoint3d(p);
    filer->writeDouble(thickness);
    filer->writeVector3d(normal);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer) {
    for (AcGePoint3d& p : pts) filer->readPoint3d(&p);
    filer->readDouble(&thickness);
    filer->readVector3d(&normal);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker(L"AcDbTrace");
    for (int i = 0; i < 4; ++i)
      filer->writePoint3d(static_cast<AcDb::DxfCode>(10 + i), toOcs(normal, pts[i]));
    if (thickness != 0.0) filer->writeDouble(AcDb::kDxfThickness, thickness);
    if (normal != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal);
    return filer->filerStatus();
  }
  // The corners come in the coordinates of the normal, which may follow them.
  Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer) {
    AcGePoint3d ocs[4];
    for (int i = 0; i < 4; ++i) ocs[i] = toOcs(normal, pts[i]);
    Acad::ErrorStatus es = readDxfSubclass(filer, L"AcDbTrace", [&](const resbuf& rb) {
      if (rb.restype >= 10 && rb.restype <= 13) {
        ocs[rb.restype - 10] = rbPoint(rb);
        return true;
      }
      if (rb.restype == 39) {
        thickness = rb.resval.rreal;
        return true;
      }
      if (rb.restype == 210) {
        AcGeVector3d n = rbVector(rb);
        normal = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        return true;
      }
      return false;
    });
    for (int i = 0; i < 4; ++i) pts[i] = fromOcs(normal, ocs[i]);
    return es;
  }
};

}  // namespace vxhost
