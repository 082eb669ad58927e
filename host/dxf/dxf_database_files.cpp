// The file side of AcDbDatabase handed to the database: text DXF.
#include "db/db_internal.h"
#include "dxf/dxf_files_internal.h"

namespace {

vxhost::DrawingFileCalls dxfFileCalls() {
  vxhost::DrawingFileCalls calls;
  calls.read = &vxhost::dxf::readFile;
  calls.save = &vxhost::dxf::saveFile;
  calls.wblock = &vxhost::dxf::wblockEntities;
  calls.insert = &vxhost::dxf::insertDatabase;
  return calls;
}

const vxhost::DrawingFiles kDxfFiles(dxfFileCalls());

}  // namespace
