// What the host offers on drawing files beyond the platform's names: the
// messages of the last read, and reading and writing DXF text in memory
// (for tests, tools, benchmarks and the fuzz target).
//
// Reading (into a database that holds only the default drawing) accepts
// text DXF from R12 to R2018. Errors stop the read and give a status:
//   eBadDwgFile          binary DXF, a DWG file, or bytes that are no DXF
//   eBadDxfSequence      a group code that is not a number, a group without
//                        its value (a truncated file), a value that is not a
//                        number where the code needs one, NaN or infinity
//   eFileNotFound / eFileAccessErr   the file cannot be opened or read
//   eNoDatabase          the database has no tables to read into (made
//                        without the default drawing)
// After an error the database holds what was read before it.
// Faults that can be repaired give a warning and the read goes on: missing
// ENDSEC/EOF, unknown entities and objects (skipped), a handle used twice
// (the second object gets a new one), an owner that does not exist, a block
// that contains itself (the reference that closes the cycle is dropped), a
// reference to a block the drawing lacks or to a layout block (dropped), a
// circle or arc without a positive radius (left out), a count that does
// not match its items, texts not valid in their encoding, a text holding
// U+0000 (read as U+FFFD).
// Every message says the line of the file and the reason.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/acad_status.h"
#include "base/export.h"
#include "db/dbid.h"

class AcDbDatabase;

namespace vxhost {

struct VXHOST_API DxfReport {
  std::vector<std::string> errors;    // "line 12: ..." (the read failed)
  std::vector<std::string> warnings;  // "line 40: ..." (repaired or skipped)
  // The file ends inside a section (it was cut short): what was read is
  // kept, with a warning, but a caller may want to refuse it.
  bool endsInsideSection = false;
  // What the read kept without a class of the host, as information: each
  // kind (its DXF name) with its count, in the order first met.
  std::vector<std::pair<std::string, int>> keptWithoutClass;
  // Records made because an entity named them and the table lacked them:
  // "layer \"Walls\"", "linetype \"DASHED\"", "text style \"Notes\"".
  std::vector<std::string> madeRecords;
};

// The messages of the last read or save in this process.
VXHOST_API const DxfReport& lastDxfReport();

// Reads DXF text into db, which must hold the default drawing and nothing
// else; what the file holds is merged into it (its tables, layer "0",
// "Standard", model and paper space are the file's records). Handles of the
// file are kept where they are free.
VXHOST_API Acad::ErrorStatus readDxf(AcDbDatabase* db, const char* data, size_t size);
// Writes the drawing as R2007 text DXF (UTF-8) into out.
VXHOST_API Acad::ErrorStatus writeDxf(AcDbDatabase* db, std::string& out);

// For tests of saving: hook is called at each step of a save ("open",
// "head", "synced", "named", "renamed"; a test may end the process there),
// and the next saves take the given suffixes for their temporary files'
// names, in order, before random ones; with namedOnly, saves write to a
// named temporary file from the start, as on a file system without
// unnamed files. nullptr, {} and false restore the usual.
using SaveStepHook = void (*)(const char* step);
VXHOST_API void setSaveTestHooks(SaveStepHook hook, const std::vector<std::string>& suffixes = {},
                                 bool namedOnly = false);

namespace dxf {

// Reading another drawing into this one as the block blockName: records
// this drawing has keep their definitions, the other drawing's model space
// becomes the block, its paper space, objects and header are not read, and
// every object gets a new handle.
//
// threads: how many threads read at once, the caller's included; 0 lets the
// reader choose (up to 8, by the machine, and one for small drawings). Any
// other count reads in parallel whatever the drawing's size: for tests,
// which compare it with threads = 1. batchRecords: how many entities the
// workers read before the reader finishes them in file order (0: 65536).
// The result is the same for every count.
struct ReadOptions {
  const wchar_t* insertAsBlock = nullptr;
  AcDbObjectId* blockId = nullptr;
  int threads = 0;
  size_t batchRecords = 0;
};
// readDxf with options: the thread count (for tests) or a block to read into.
VXHOST_API Acad::ErrorStatus readDxfText(AcDbDatabase* db, const char* data, size_t size,
                                         const ReadOptions* opt);

}  // namespace dxf

}  // namespace vxhost
