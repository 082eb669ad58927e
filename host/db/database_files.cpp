// Drawing files of a database: reading, saving, writing a block out and
// inserting another drawing. The file format lives in host/dxf.
#include <cstdio>
#include <string>

#include "db/database.h"
#include "db/db_internal.h"
#include "dxf/dxf_files_internal.h"

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const wchar_t*) {
  // A database made empty gets the default drawing's records, which the
  // file's tables are read onto.
  vxhost::buildDefaultDrawing(this);
  return vxhost::dxf::readFile(this, fileName);
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, const void*) {
  return vxhost::dxf::saveFile(this, fileName);
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& newDb, const AcDbObjectIdArray& entityIds,
                                       const AcGePoint3d& base) {
  return vxhost::dxf::wblockEntities(this, newDb, entityIds, base);
}

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const ACHAR* blockName, AcDbDatabase* source,
                                       bool) {
  return vxhost::dxf::insertDatabase(this, blockId, blockName, source);
}
