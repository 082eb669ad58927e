// The database's classes, handed to the run-time system so that they are
// in the class dictionary from the start.
#include "db/blockref.h"
#include "db/curves.h"
#include "db/database.h"
#include "db/dictionary.h"
#include "db/dimension.h"
#include "db/entity.h"
#include "db/faces.h"
#include "db/filer.h"
#include "db/group.h"
#include "db/hatch.h"
#include "db/layout.h"
#include "db/leader.h"
#include "db/meshes.h"
#include "db/other_entities.h"
#include "db/polylines.h"
#include "db/proxy.h"
#include "db/region.h"
#include "db/symtab.h"
#include "db/texts.h"
#include "db/transaction.h"
#include "db/viewport.h"
#include "rx/rx_internal.h"

namespace {

// Calls desc() on the database's classes from one function, whose address a static object passes
// on while the program or library is being loaded. The class pointers are gathered only to have
// the calls made; they are dropped when the function returns, so any lasting effect comes from the
// desc() calls themselves. A new database class joins the others through its header above and an
// entry in the list.
void registerDatabaseClasses() {
  // The elements of a braced list are evaluated from first to last, so the desc() calls run in the
  // order written. Base classes stand ahead of the classes made from them, as with AcDbObject,
  // AcDbPlotSettings and AcDbLayout; keep a new entry after its base. The cast to void at the end
  // only marks the array as used.
  AcRxClass* classes[] = {
      AcDbDwgFiler::desc(),
      AcDbDxfFiler::desc(),
      AcDbObject::desc(),
      AcDbDatabase::desc(),
      AcDbHostApplicationServices::desc(),
      AcDbSymbolTable::desc(),
      AcDbSymbolTableRecord::desc(),
      AcDbBlockTable::desc(),
      AcDbLayerTable::desc(),
      AcDbLinetypeTable::desc(),
      AcDbTextStyleTable::desc(),
      AcDbUCSTable::desc(),
      AcDbViewTable::desc(),
      AcDbViewportTable::desc(),
      AcDbDimStyleTable::desc(),
      AcDbRegAppTable::desc(),
      AcDbBlockTableRecord::desc(),
      AcDbLayerTableRecord::desc(),
      AcDbLinetypeTableRecord::desc(),
      AcDbTextStyleTableRecord::desc(),
      AcDbUCSTableRecord::desc(),
      AcDbAbstractViewTableRecord::desc(),
      AcDbViewTableRecord::desc(),
      AcDbViewportTableRecord::desc(),
      AcDbDimStyleTableRecord::desc(),
      AcDbRegAppTableRecord::desc(),
      AcDbDictionary::desc(),
      AcDbXrecord::desc(),
      AcDbPlaceHolder::desc(),
      AcDbDictionaryWithDefault::desc(),
      AcDbGroup::desc(),
      AcDbSortentsTable::desc(),
      AcDbEntity::desc(),
      AcDbPoint::desc(),
      AcTransaction::desc(),
      AcDbTransactionManager::desc(),
      AcDbCurve::desc(),
      AcDbLine::desc(),
      AcDbRay::desc(),
      AcDbXline::desc(),
      AcDbCircle::desc(),
      AcDbArc::desc(),
      AcDbEllipse::desc(),
      AcDbSpline::desc(),
      AcDbPolyline::desc(),
      AcDbVertex::desc(),
      AcDb2dVertex::desc(),
      AcDb3dPolylineVertex::desc(),
      AcDb2dPolyline::desc(),
      AcDb3dPolyline::desc(),
      AcDbText::desc(),
      AcDbAttributeDefinition::desc(),
      AcDbAttribute::desc(),
      AcDbMText::desc(),
      AcDbBlockReference::desc(),
      AcDbMInsertBlock::desc(),
      AcDbSolid::desc(),
      AcDb3dSolid::desc(),
      AcDbMline::desc(),
      AcDbRasterImage::desc(),
      AcDbHatch::desc(),
      AcDbRegion::desc(),
      AcDbProxyEntity::desc(),
      AcDbProxyObject::desc(),
      AcDbFace::desc(),
      AcDbTrace::desc(),
      AcDbPolyFaceMesh::desc(),
      AcDbPolyFaceMeshVertex::desc(),
      AcDbFaceRecord::desc(),
      AcDbPolygonMesh::desc(),
      AcDbPolygonMeshVertex::desc(),
      AcDbDimension::desc(),
      AcDbRotatedDimension::desc(),
      AcDbAlignedDimension::desc(),
      AcDb2LineAngularDimension::desc(),
      AcDb3PointAngularDimension::desc(),
      AcDbRadialDimension::desc(),
      AcDbDiametricDimension::desc(),
      AcDbOrdinateDimension::desc(),
      AcDbLeader::desc(),
      AcDbViewport::desc(),
      AcDbPlotSettings::desc(),
      AcDbLayout::desc(),
  };
  (void)classes;
}

// Only the function's address is passed here; the list runs when it is called through that
// pointer. The order of this object's construction against static objects in other source files is
// not fixed by the language, so neither may count on the other being ready.
const vxhost::HostClasses kDatabaseClasses(&registerDatabaseClasses);

}  // namespace
