// Loading linetypes from linetype files.
//
// acdbLoadLineTypeFile adds to db (the working database when null) the
// linetypes of the file whose names match ltname (wildcards * and ?, case
// ignored). The file names "acad.lin" and "acadiso.lin" (any folder, case
// ignored) answer from a built-in set of standard linetypes (in inches and
// in millimetres); any other name is read as a linetype file: "*NAME,text"
// lines followed by "A,dash,gap,..." lines, ";;" comments, complex elements
// in brackets kept as their place in the pattern only.
// eFileNotFound when the file cannot be read, eUndefinedLineType when no
// linetype of the file matches, eDuplicateRecordName when every match is
// already in the drawing (those are left as they are).
#pragma once

#include "db/database.h"

VXHOST_API Acad::ErrorStatus acdbLoadLineTypeFile(const ACHAR* ltname, const ACHAR* fname,
                                                  AcDbDatabase* db = nullptr);
