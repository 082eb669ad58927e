// What the tool does with the host: loading the library's module, reading
// a drawing and making it the one the library works on, finding the
// boundary, and writing a result drawing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace varnox {

// Where the library's module is looked for, in order: explicitPath (the
// --module option), the VARNOX_MODULE environment variable, the module file
// next to the executable, in ../lib beside the executable (the installed
// layout), and the path it was built at. Only the first one given of the
// first two is tried, so that a wrong override is an error and not a
// silent fall-back.
std::vector<std::string> moduleCandidates(const std::string& explicitPath);

// Loads the module (its entry point registers the library's classes, which
// reading a drawing needs). Answers the path loaded, or empty with the
// reason in error.
std::string loadLibraryModule(const std::string& explicitPath, std::string& error);

// Reads a DXF drawing. Answers the new database (the caller owns it), or
// null with a message in error naming the file and, for a damaged file,
// the line and reason the reader reported. warnings receives the reader's
// repairs; cutShort tells whether the file ends inside a section (the
// drawing then holds only what came before the cut). With sayKept, the
// kinds the drawing holds without a class of this host are listed on the
// standard error, with their counts.
AcDbDatabase* readDrawing(const std::string& path, std::string& error, std::vector<std::string>& warnings,
                          bool& cutShort, bool sayKept = true);

// Whether the two paths name the same file (through links, other
// spellings and hard links alike). False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// The number of entities of model space on off or frozen layers that lie
// inside or cross the boundary's chord polygon in the current UCS, by
// layer (the library's selection leaves them out). The layers are turned
// on and thawed only for the count and left as they were.
std::vector<std::pair<std::string, int>> hiddenInArea(AcDbDatabase* db, AcDbObjectId boundary);

// Whether the boundary has a segment with a bulge (an arc).
bool hasArcSegments(AcDbObjectId boundary);

// Makes db the current document's drawing and the working database, which
// the library's operations and the editor's selections work on. The
// document then owns db; the drawing it held before is destroyed.
void makeCurrentDrawing(AcDbDatabase* db);

// A boundary found and checked: a closed polyline of model space.
struct Boundary {
  AcDbObjectId id;
  std::string handle;  // hexadecimal, as in the file
  std::string layer;
  std::string kind;  // DXF name: LWPOLYLINE or POLYLINE
  int vertices = 0;
};

// The boundary by handle: false with a message when the handle names no
// live object of db, or names something that is not a closed polyline with
// at least three vertices in model space.
bool boundaryByHandle(AcDbDatabase* db, const std::string& hex, Boundary& out, std::string& error);
// The only closed polyline on the layer in model space: false with a
// message when the layer does not exist, or holds none or several.
bool boundaryByLayer(AcDbDatabase* db, const std::string& layer, Boundary& out, std::string& error);

// Whether the output can be written: its folder exists and is writable and
// the path is no folder. False with a message otherwise.
bool outputWritable(const std::string& path, std::string& error);

// Writes a new drawing holding copies of ids (with the layers, linetypes,
// styles and blocks they use) to path; an empty ids writes a drawing with
// no entities. The file appears complete or not at all. False with a
// message.
bool writeEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, const std::string& path,
                   std::string& error);
// Writes the whole drawing to path, the same way.
bool writeDrawing(AcDbDatabase* db, const std::string& path, std::string& error);

// The handle of an object as hexadecimal text.
std::string handleText(AcDbObjectId id);

}  // namespace varnox
