// Drawing files of a database: reading, saving, writing a block out and
// inserting another drawing. The file format lives in host/dxf.
#include "db/database.h"

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR*, int, bool, const wchar_t*) {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR*, const void*) { return Acad::eNotImplementedYet; }

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& newDb, const AcDbObjectIdArray&, const AcGePoint3d&) {
  newDb = nullptr;
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const ACHAR*, AcDbDatabase*, bool) {
  blockId.setNull();
  return Acad::eNotImplementedYet;
}
