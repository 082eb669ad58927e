// The drawing refuses to erase a layer that something still uses, wherever
// the user is: entities of the spaces, entities inside block definitions,
// attributes of block references, vertices of polylines.
#include <gtest/gtest.h>

#include "host.h"
#include "support/host_fixture.h"

namespace {

class EraseRulesTest : public HostTest {
 protected:
  AcDbObjectId addBlock(const ACHAR* name) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* b = new AcDbBlockTableRecord();
    b->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, b), Acad::eOk);
    b->close();
    bt->close();
    return id;
  }

  void appendTo(AcDbObjectId blockId, AcDbEntity* ent) {
    AcDbBlockTableRecord* b = nullptr;
    ASSERT_EQ(acdbOpenObject(b, blockId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(b->appendAcDbEntity(ent), Acad::eOk);
    ent->close();
    b->close();
  }

  Acad::ErrorStatus eraseLayer(AcDbObjectId layer) {
    AcDbLayerTableRecord* rec = nullptr;
    EXPECT_EQ(acdbOpenObject(rec, layer, AcDb::kForWrite), Acad::eOk);
    if (!rec) return Acad::eNullObjectId;
    Acad::ErrorStatus es = rec->erase(true);
    rec->close();
    return es;
  }
};

TEST_F(EraseRulesTest, ALayerUsedAnywhereIsNotErased) {
  // Only inside a block definition that nothing inserts.
  AcDbObjectId inBlock = addLayer(L"块内");
  AcDbObjectId block = addBlock(L"Unused");
  auto* line = new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0));
  line->setLayer(inBlock);
  appendTo(block, line);

  // An attribute definition in a block.
  AcDbObjectId onDef = addLayer(L"AttDef");
  auto* def = new AcDbAttributeDefinition(AcGePoint3d::kOrigin, L"v", L"T", L"p");
  def->setLayer(onDef);
  appendTo(block, def);

  // An attribute of a block reference in model space, the reference itself
  // on layer 0.
  AcDbObjectId onAttr = addLayer(L"Attr");
  AcDbObjectId refId = append(new AcDbBlockReference(AcGePoint3d::kOrigin, block));
  {
    AcDbBlockReference* ref = nullptr;
    ASSERT_EQ(acdbOpenObject(ref, refId, AcDb::kForWrite), Acad::eOk);
    auto* a = new AcDbAttribute(AcGePoint3d::kOrigin, L"x", L"T");
    a->setLayer(onAttr);
    AcDbObjectId aid;
    EXPECT_EQ(ref->appendAttribute(aid, a), Acad::eOk);
    a->close();
    ref->close();
  }

  // A vertex of a 2d polyline whose polyline is on layer 0.
  AcDbObjectId onVertex = addLayer(L"Vertex");
  {
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d::kOrigin);
    pts.append(AcGePoint3d(1, 1, 0));
    auto* pl = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
    AcDbObjectId plId = append(pl);
    AcDb2dPolyline* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, plId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIterator* it = open->vertexIterator();
    open->close();
    AcDbEntity* v = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(v, it->objectId(), AcDb::kForWrite), Acad::eOk);
    v->setLayer(onVertex, false);
    v->close();
    delete it;
  }

  // Erased users do not hold a layer.
  AcDbObjectId onErased = addLayer(L"Erased");
  auto* gone = new AcDbCircle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.0);
  gone->setLayer(onErased);
  AcDbObjectId goneId = append(gone);
  {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, goneId, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
  }

  struct Row {
    const char* what;
    AcDbObjectId layer;
    Acad::ErrorStatus expected;
  } rows[] = {
      {"entity in a block definition", inBlock, Acad::eObjectIsReferenced},
      {"attribute definition", onDef, Acad::eObjectIsReferenced},
      {"attribute of a reference", onAttr, Acad::eObjectIsReferenced},
      {"vertex of a polyline", onVertex, Acad::eObjectIsReferenced},
      {"only erased entities", onErased, Acad::eOk},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(eraseLayer(r.layer), r.expected);
    EXPECT_EQ(r.layer.isErased(), r.expected == Acad::eOk);
  }
}

}  // namespace
