// Everything the host offers a plug-in: the platform's names for the
// drawing database, the run-time class system, documents, the geometry
// library and the editor, with the Windows types they carry.
#pragma once

#include "base/ac_array.h"
#include "base/acad_status.h"
#include "base/adesk.h"
#include "base/ads.h"
#include "base/cmcolor.h"
#include "base/cfilefind.h"
#include "base/cstring.h"
#include "ge/ge.h"
#include "rx/dynlinker.h"
#include "rx/rxdict.h"
#include "rx/rxobject.h"
#include "db/database.h"
#include "db/dbid.h"
#include "db/dbobject.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/filer.h"
#include "db/group.h"
#include "db/symtab.h"
#include "db/transaction.h"
#include "ap/document.h"
#include "ed/ed.h"
