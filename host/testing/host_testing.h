// What the host offers beyond the platform's names, for tests and tools:
// a fresh drawing, the open-object diagnostics, the birth version of
// objects and the virtual clock; and, from the layers' own testing
// headers, result-buffer kinds, filers in memory, the draw log and the
// spatial index's query.
#pragma once

#include <string>

#include "base/base_testing.h"
#include "base/export.h"
#include "db/db_testing.h"
#include "db/dbid.h"

class AcDbObject;
class AcDbDatabase;

namespace vxhost {

// Replaces the current document's drawing with a new default drawing and
// makes it the working database. The old drawing is destroyed, so every
// identifier into it becomes stale.
VXHOST_API AcDbDatabase* newDrawing();

// How many objects are open now (each open object counts once), and a
// line per open object naming its class and handle.
VXHOST_API int openObjectCount();
VXHOST_API std::string openObjectReport();

// Sets the version an object reports as its birth version.
VXHOST_API void setObjectBirthVersion(AcDbObject* obj, AcDb::AcDbDwgVersion ver,
                                      AcDb::MaintenanceReleaseVersion maintVer);

}  // namespace vxhost
