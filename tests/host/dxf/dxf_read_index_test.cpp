// What a read leaves behind beyond the objects: the spatial index of the
// blocks it filled (built once when the read ends) and layer names found
// by the records as they are when each entity reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/curves.h"
#include "db/db_testing.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

std::string doc(const std::string& entities, const std::string& blocks = "", const std::string& tables = "") {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n" + tables +
         "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

std::string line(double x0, double y0, double x1, double y1, const std::string& layer = "0") {
  return "0\nLINE\n100\nAcDbEntity\n8\n" + layer + "\n100\nAcDbLine\n10\n" + std::to_string(x0) + "\n20\n" +
         std::to_string(y0) + "\n30\n0\n11\n" + std::to_string(x1) + "\n21\n" + std::to_string(y1) +
         "\n31\n0\n";
}

std::string layers(const std::vector<std::string>& names) {
  std::string s = "0\nTABLE\n2\nLAYER\n";
  for (const auto& n : names)
    s += "0\nLAYER\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n" + n + "\n70\n0\n62\n7\n";
  return s + "0\nENDTAB\n";
}

AcDbObjectId blockId(AcDbDatabase* db, const ACHAR* name) {
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId id;
  if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(name, id);
    bt->close();
  }
  return id;
}

// The live entities of the block whose extents meet the box, in block
// order, found one by one.
std::vector<AcDbObjectId> scan(AcDbObjectId block, const AcGePoint2d& lo, const AcGePoint2d& hi) {
  std::vector<AcDbObjectId> out;
  AcDbBlockTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, block, AcDb::kForRead) != Acad::eOk) return out;
  AcDbObjectIdArray ids = rec->entityIds();
  rec->close();
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    AcDbExtents ext;
    bool meets = ent->getGeomExtents(ext) != Acad::eOk || !ext.isValidExtents() ||
                 !(ext.maxPoint().x < lo.x || hi.x < ext.minPoint().x || ext.maxPoint().y < lo.y ||
                   hi.y < ext.minPoint().y);
    ent->close();
    if (meets) out.push_back(id);
  }
  return out;
}

struct Box {
  const char* name;
  AcGePoint2d lo, hi;
};

const Box kBoxes[] = {
    {"everything", {-1e6, -1e6}, {1e6, 1e6}},
    {"nothing", {5000, 5000}, {5001, 5001}},
    {"a corner", {0, 0}, {30, 30}},
    {"a thin strip", {55, -1000}, {55.5, 1000}},
    {"the block's place", {495, 495}, {520, 520}},
    {"a touching edge", {100, 100}, {100, 100}},
};

void expectIndexMatchesScan(AcDbObjectId block) {
  for (const Box& b : kBoxes) {
    SCOPED_TRACE(b.name);
    std::vector<AcDbObjectId> got;
    vxhost::queryBox(block, b.lo, b.hi, got);
    EXPECT_EQ(got, scan(block, b.lo, b.hi));
  }
}

// Lines on a grid, some long and diagonal, and a block of two lines
// defined in the file and placed in model space.
std::string gridDrawing() {
  std::string ents, inBlock = line(0, 0, 10, 10) + line(-5, 3, 5, 3);
  for (int i = 0; i < 400; ++i) {
    double x = (i * 37) % 200, y = (i * 53) % 200;
    ents += i % 7 == 0 ? line(x, y, 200 - y, x) : line(x, y, x + 1.5, y + 0.5);
  }
  ents += "0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\nPAIR\n10\n500\n20\n500\n30\n0\n";
  std::string blocks =
      "0\nBLOCK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\nPAIR\n70\n0\n10\n0\n20\n0\n30\n0\n" +
      inBlock + "0\nENDBLK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n";
  return doc(ents, blocks);
}

class DxfReadIndex : public HostTest {};

TEST_F(DxfReadIndex, QueriesAfterAReadAnswerWhatTheExtentsSay) {
  std::string text = gridDrawing();
  ASSERT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk);
  AcDbObjectId ms = blockId(db, ACDB_MODEL_SPACE);
  {
    SCOPED_TRACE("model space");
    expectIndexMatchesScan(ms);
  }
  {
    SCOPED_TRACE("the block");
    expectIndexMatchesScan(blockId(db, L"PAIR"));
  }
  // The index built by the read is kept up by later changes.
  std::vector<AcDbObjectId> all;
  vxhost::queryBox(ms, AcGePoint2d(-1e6, -1e6), AcGePoint2d(1e6, 1e6), all);
  ASSERT_GE(all.size(), 3u);
  AcDbLine* moved = nullptr;
  ASSERT_EQ(acdbOpenObject(moved, all[1], AcDb::kForWrite), Acad::eOk);
  moved->setStartPoint(AcGePoint3d(3000, 3000, 0));
  moved->setEndPoint(AcGePoint3d(3001, 3001, 0));
  moved->close();
  AcDbEntity* erased = nullptr;
  ASSERT_EQ(acdbOpenObject(erased, all[2], AcDb::kForWrite), Acad::eOk);
  erased->erase();
  erased->close();
  expectIndexMatchesScan(ms);
  std::vector<AcDbObjectId> far;
  vxhost::queryBox(ms, AcGePoint2d(2999, 2999), AcGePoint2d(3002, 3002), far);
  EXPECT_EQ(far, std::vector<AcDbObjectId>{all[1]});
}

TEST_F(DxfReadIndex, InsertingADrawingKeepsTheIndexOfTheBlocksThereWere) {
  for (int i = 0; i < 50; ++i)
    append(new AcDbLine(AcGePoint3d(i * 4.0, 0, 0), AcGePoint3d(i * 4.0 + 1, 1, 0)));
  AcDbObjectId ms = blockId(db, ACDB_MODEL_SPACE);
  std::vector<AcDbObjectId> before;
  vxhost::queryBox(ms, AcGePoint2d(-1e6, -1e6), AcGePoint2d(1e6, 1e6), before);
  ASSERT_EQ(before.size(), 50u);

  auto* source = new AcDbDatabase(true, true);
  std::string text = gridDrawing();
  ASSERT_EQ(vxhost::readDxf(source, text.data(), text.size()), Acad::eOk);
  AcDbObjectId made;
  ASSERT_EQ(db->insert(made, L"GRID", source), Acad::eOk);
  delete source;

  {
    SCOPED_TRACE("model space");
    expectIndexMatchesScan(ms);
  }
  {
    SCOPED_TRACE("the inserted block");
    expectIndexMatchesScan(made);
  }
  std::vector<AcDbObjectId> after;
  vxhost::queryBox(ms, AcGePoint2d(-1e6, -1e6), AcGePoint2d(1e6, 1e6), after);
  EXPECT_EQ(after, before);
}

// An entity whose reading renames layer A to B, as a module's entity may
// change records while the file reads: the entities after it find B, and A
// no longer.
class LayerRenamer : public AcDbPoint {
 public:
  static inline AcRxClass* gpDesc = nullptr;
  static AcRxClass* desc() {
    if (!gpDesc)
      gpDesc = newAcRxClass(
          L"VxTestLayerRenamer", L"AcDbPoint", 27, 2, 0, []() -> AcRxObject* { return new LayerRenamer(); },
          L"VXTESTLAYERRENAMER", L"VxTestApp");
    return gpDesc;
  }
  AcRxClass* isA() const override { return desc(); }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override {
    Acad::ErrorStatus es = AcDbPoint::dxfInFields(f);
    AcDbLayerTable* t = nullptr;
    if (database()->getLayerTable(t, AcDb::kForRead) != Acad::eOk) return es;
    AcDbLayerTableRecord* a = nullptr;
    if (t->getAt(L"A", a, AcDb::kForWrite) == Acad::eOk) {
      a->setName(L"C");
      a->close();
    }
    t->close();
    return es;
  }
};

TEST_F(DxfReadIndex, EntitiesFindLayersAsTheyAreWhenTheyRead) {
  LayerRenamer::desc();
  std::string renamer = "0\nVXTESTLAYERRENAMER\n100\nAcDbEntity\n8\n0\n100\nAcDbPoint\n10\n0\n20\n0\n30\n0\n";
  std::string text =
      doc(line(0, 0, 1, 1, "A") + renamer + line(0, 0, 2, 2, "A") + line(0, 0, 3, 3, "B"), "", layers({"A"}));
  ASSERT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk);
  std::vector<AcDbObjectId> ids;
  vxhost::queryBox(blockId(db, ACDB_MODEL_SPACE), AcGePoint2d(-1, -1), AcGePoint2d(10, 10), ids);
  ASSERT_EQ(ids.size(), 4u);
  AcDbObjectId renamed, made, zero;
  {
    AcDbLayerTable* t = nullptr;
    ASSERT_EQ(db->getLayerTable(t, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(t->has(L"A"));
    t->getAt(L"C", renamed);
    t->getAt(L"B", made);
    t->getAt(L"0", zero);
    t->close();
  }
  ASSERT_FALSE(renamed.isNull());
  ASSERT_FALSE(made.isNull());
  // The first line found A (now C); the second found no A and kept its
  // default layer; the third found B, which the table lacked and the read
  // made before the entities.
  const AcDbObjectId expected[] = {renamed, AcDbObjectId(), zero, made};
  for (size_t i : {0u, 2u, 3u}) {
    SCOPED_TRACE(i);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, ids[i], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->layerId(), expected[i]);
    ent->close();
  }
}

}  // namespace
