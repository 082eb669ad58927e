// Drawing files of a database: reading, saving, writing a block out and
// inserting another drawing, through the calls the file format's layer
// (host/dxf) hands in.
#include "db/database.h"
#include "db/db_internal.h"

namespace {

vxhost::DrawingFileCalls& fileCalls() {
  static vxhost::DrawingFileCalls calls;
  return calls;
}

}  // namespace

vxhost::DrawingFiles::DrawingFiles(const DrawingFileCalls& calls) { fileCalls() = calls; }

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const wchar_t*) {
  if (!fileCalls().read) return Acad::eNotImplementedYet;
  // A database made empty gets the default drawing's records, which the
  // file's tables are read onto.
  vxhost::buildDefaultDrawing(this);
  return fileCalls().read(this, fileName);
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, const void*) {
  if (!fileCalls().save) return Acad::eNotImplementedYet;
  return fileCalls().save(this, fileName);
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& newDb, const AcDbObjectIdArray& entityIds,
                                       const AcGePoint3d& base) {
  if (!fileCalls().wblock) return Acad::eNotImplementedYet;
  return fileCalls().wblock(this, newDb, entityIds, base);
}

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const ACHAR* blockName, AcDbDatabase* source,
                                       bool) {
  if (!fileCalls().insert) return Acad::eNotImplementedYet;
  return fileCalls().insert(this, blockId, blockName, source);
}
