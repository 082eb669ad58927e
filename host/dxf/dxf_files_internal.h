// Host internals: the file side of AcDbDatabase (readDwgFile, saveAs,
// wblock, insert), kept with the DXF reader and writer and handed to the
// database (dxf_database_files.cpp).
#pragma once

#include "db/database.h"

namespace vxhost {
namespace dxf {

// Reads a text DXF file (the name as wide characters, given to the system
// as UTF-8) into db; sets the database's file name when the read succeeds.
Acad::ErrorStatus readFile(AcDbDatabase* db, const ACHAR* fileName);
// Writes db to a temporary file in the target's folder (the end of a chain
// of symbolic links) and renames it into place; a failed save leaves an old
// file as it was. See AcDbDatabase::saveAs.
Acad::ErrorStatus saveFile(AcDbDatabase* db, const ACHAR* fileName);
// A new default drawing holding copies of the entities (in model space)
// with what they need of tables and blocks, its insertion base at base.
// The caller deletes newDb. eInvalidInput for an empty list or ids of
// another drawing.
Acad::ErrorStatus wblockEntities(AcDbDatabase* db, AcDbDatabase*& newDb, const AcDbObjectIdArray& ids,
                                 const AcGePoint3d& base);
// Copies source's model space into db as a new block named blockName
// (eDuplicateRecordName when db has one), with the layers, linetypes,
// styles and blocks it needs that db lacks; the block's origin is source's
// insertion base.
Acad::ErrorStatus insertDatabase(AcDbDatabase* db, AcDbObjectId& blockId, const ACHAR* blockName,
                                 AcDbDatabase* source);

}  // namespace dxf
}  // namespace vxhost
