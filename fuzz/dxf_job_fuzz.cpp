// Fuzz target of the whole job on a drawing: any bytes the reader accepts
// make a drawing that must stand the library's main work without a crash,
// a hang or an unbounded allocation: selection and clipping by a boundary
// (the drawing's first closed polyline, else a rectangle over the middle of
// what model space holds), explode of every block reference, and a save
// whose text reads back.
//
// Run: ./a.out -max_len=65536 -timeout=10 -rss_limit_mb=2048 CORPUS tests/data/dxf
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "dxf/dxf_testing.h"
#include "testing/host_testing.h"

namespace {

// How many block references are exploded, so that one input stays quick.
constexpr int kMaxExplodes = 64;

AcDbBlockTableRecord* modelSpace(AcDbDatabase* db, AcDb::OpenMode mode) {
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return nullptr;
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, mode);
  bt->close();
  return ms;
}

// The entities of model space now, and the first closed lightweight
// polyline among them, and the box of them all.
void survey(AcDbDatabase* db, std::vector<AcDbObjectId>& ids, AcDbObjectId& boundary, AcDbExtents& box) {
  AcDbBlockTableRecord* ms = modelSpace(db, AcDb::kForRead);
  if (!ms) return;
  AcDbBlockTableRecordIterator* it = nullptr;
  ms->newIterator(it);
  for (; it && !it->done(); it->step()) {
    AcDbEntity* ent = nullptr;
    if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk) continue;
    ids.push_back(ent->objectId());
    auto* pl = AcDbPolyline::cast(ent);
    if (boundary.isNull() && pl && pl->isClosed() && pl->numVerts() >= 3) boundary = ent->objectId();
    AcDbExtents e;
    if (ent->getGeomExtents(e) == Acad::eOk && e.isValidExtents()) box.addExt(e);
    ent->close();
  }
  delete it;
  ms->close();
}

AcDbObjectId rectangleOver(const AcDbExtents& box) {
  AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y))
    return AcDbObjectId();
  double w = hi.x - lo.x, h = hi.y - lo.y;
  if (!std::isfinite(w) || !std::isfinite(h)) return AcDbObjectId();
  auto* pl = new AcDbPolyline();
  const double corners[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
  for (unsigned int i = 0; i < 4; ++i)
    pl->addVertexAt(i, AcGePoint2d(lo.x + w * corners[i][0], lo.y + h * corners[i][1]));
  pl->setClosed(true);
  AcDbObjectId id;
  if (ArxEntity::Arx_addToModelSpace(pl, id) != Acad::eOk) {
    delete pl;
    return AcDbObjectId();
  }
  pl->close();
  return id;
}

void explodeReferences(AcDbDatabase* db, const std::vector<AcDbObjectId>& ids) {
  int done = 0;
  for (const AcDbObjectId& id : ids) {
    if (done >= kMaxExplodes) break;
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    AcDbVoidPtrArray parts;
    if (AcDbBlockReference::cast(ent)) {
      ++done;
      ent->explode(parts);
    }
    ent->close();
    if (parts.isEmpty()) continue;
    AcDbBlockTableRecord* ms = modelSpace(db, AcDb::kForWrite);
    for (int i = 0; i < parts.length(); ++i) {
      auto* part = static_cast<AcDbEntity*>(parts[i]);
      if (ms && ms->appendAcDbEntity(part) == Acad::eOk)
        part->close();
      else
        delete part;
    }
    if (ms) ms->close();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  AcDbDatabase* db = vxhost::newDrawing();
  if (vxhost::readDxf(db, reinterpret_cast<const char*>(data), size) != Acad::eOk) return 0;
  std::vector<AcDbObjectId> ids;
  AcDbObjectId boundary;
  AcDbExtents box;
  survey(db, ids, boundary, box);
  if (boundary.isNull() && box.isValidExtents()) boundary = rectangleOver(box);
  if (!boundary.isNull()) {
    AcDbObjectIdArray result;
    ArxPartSave::Arx_InterceptPark(boundary, result);
  }
  explodeReferences(db, ids);
  std::string text;
  if (vxhost::writeDxf(db, text) != Acad::eOk) return 0;
  auto* back = new AcDbDatabase(true, true);
  Acad::ErrorStatus es = vxhost::readDxf(back, text.data(), text.size());
  delete back;
  if (es != Acad::eOk) {
    std::fprintf(stderr, "the saved drawing does not read back: %d\n", static_cast<int>(es));
    for (const std::string& e : vxhost::lastDxfReport().errors) std::fprintf(stderr, "  %s\n", e.c_str());
    std::abort();
  }
  if (vxhost::openObjectCount() != 0) {
    std::fprintf(stderr, "objects left open:\n%s", vxhost::openObjectReport().c_str());
    std::abort();
  }
  return 0;
}
