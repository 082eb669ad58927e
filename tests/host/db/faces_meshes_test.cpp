// Faces, traces and polyline meshes: geometry under transforms, explode,
// intersections through visible edges, and the vertices of meshes through
// copies and undo.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/faces.h"
#include "db/meshes.h"
#include "support/host_fixture.h"

namespace {

// Survey coordinates.
const double X0 = 6.5e5, Y0 = 4.3e6;
AcGePoint3d at(double x, double y, double z = 0.0) { return AcGePoint3d(X0 + x, Y0 + y, z); }

// A polyface mesh of a unit square split into two triangles along its
// diagonal (hidden), and a separate quadrilateral above it.
AcDbPolyFaceMesh* makePolyface() {
  auto* pf = new AcDbPolyFaceMesh();
  for (const AcGePoint3d& p : {at(0, 0), at(1, 0), at(1, 1), at(0, 1), at(0, 2, 1), at(1, 2, 1)}) {
    auto* v = new AcDbPolyFaceMeshVertex(p);
    EXPECT_EQ(pf->appendVertex(v), Acad::eOk);
    delete v;  // the mesh in no database took a copy
  }
  // Triangle 1-2-3 whose edge from 3 back to 1 is hidden, and 1-3-4 whose
  // edge from 1 to 3 is hidden; the quadrilateral 4-3-6-5.
  for (auto* f : {new AcDbFaceRecord(1, 2, 3, 0, true, true, false), new AcDbFaceRecord(1, 3, 4, 0, false),
                  new AcDbFaceRecord(4, 3, 6, 5)}) {
    EXPECT_EQ(pf->appendFaceRecord(f), Acad::eOk);
    delete f;
  }
  return pf;
}

// A 3 by 4 grid in the plane z = 2, closed in N.
AcDbPolygonMesh* makeGrid() {
  AcGePoint3dArray pts;
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 4; ++n) pts.append(at(n, m, 2));
  return new AcDbPolygonMesh(AcDb::kSimpleMesh, 3, 4, pts, false, true);
}

struct Row {
  std::string name;
  std::function<AcDbEntity*()> make;
  std::vector<AcGePoint3d> corners;  // the points whose box, transformed, is the entity's extents
  std::string explodeKind;           // "" when explode is refused
  int explodeCount;
};

// Extents follow the transformed points, copies keep them, and the exploded
// pieces cover the same box (a face refuses to explode).
TEST_F(HostTest, FacesAndMeshesTransformExplodeAndBoundTheirPoints) {
  const std::vector<Row> rows = {
      {"face",
       [] { return new AcDbFace(at(0, 0), at(2, 0), at(2, 1, 3), at(0, 1), true, false); },
       {at(0, 0), at(2, 0), at(2, 1, 3), at(0, 1)},
       "",
       0},
      {"trace",
       [] {
         auto* t = new AcDbTrace(at(0, 0), at(4, 0), at(0, 1), at(4, 1));
         t->setThickness(2.0);
         return t;
       },
       {at(0, 0), at(4, 0), at(0, 1), at(4, 1), at(0, 0, 2), at(4, 0, 2), at(0, 1, 2), at(4, 1, 2)},
       "AcDbLine",
       4},
      {"polyface",
       [] { return makePolyface(); },
       {at(0, 0), at(1, 0), at(1, 1), at(0, 1), at(0, 2, 1), at(1, 2, 1)},
       "AcDbFace",
       3},
      {"polygon mesh",
       [] { return makeGrid(); },
       {at(0, 0, 2), at(3, 0, 2), at(0, 2, 2), at(3, 2, 2)},
       "AcDbFace",
       8},
  };
  AcGeMatrix3d xform = AcGeMatrix3d::translation(AcGeVector3d(-120.5, 33.25, 4.0)) *
                       AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis, at(1, 1)) *
                       AcGeMatrix3d::scaling(2.5, at(0, 0));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbObjectId id = append(row.make());
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(e->transformBy(xform), Acad::eOk);
    AcDbExtents want;
    for (const AcGePoint3d& p : row.corners) want.addPoint(xform * p);
    AcDbExtents got;
    ASSERT_EQ(e->getGeomExtents(got), Acad::eOk);
    EXPECT_TRUE(got.minPoint().isEqualTo(want.minPoint(), AcGeTol(1e-6, 1e-9))) << got.minPoint().x;
    EXPECT_TRUE(got.maxPoint().isEqualTo(want.maxPoint(), AcGeTol(1e-6, 1e-9))) << got.maxPoint().x;
    // A copy has the same geometry.
    AcDbEntity* copy = nullptr;
    ASSERT_EQ(e->getTransformedCopy(AcGeMatrix3d(), copy), Acad::eOk);
    std::unique_ptr<AcDbEntity> owned(copy);
    AcDbExtents copied;
    ASSERT_EQ(copy->getGeomExtents(copied), Acad::eOk);
    EXPECT_EQ(copied.minPoint(), got.minPoint());
    EXPECT_EQ(copied.maxPoint(), got.maxPoint());
    AcDbVoidPtrArray parts;
    Acad::ErrorStatus es = e->explode(parts);
    e->close();
    if (row.explodeKind.empty()) {
      EXPECT_EQ(es, Acad::eNotApplicable);
      EXPECT_EQ(parts.length(), 0);
      continue;
    }
    ASSERT_EQ(es, Acad::eOk);
    ASSERT_EQ(parts.length(), row.explodeCount);
    AcDbExtents sum;
    for (void* p : parts) {
      std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(p));
      EXPECT_STREQ(piece->isA()->name(), CString(row.explodeKind.c_str()).GetString());
      AcDbExtents pe;
      ASSERT_EQ(piece->getGeomExtents(pe), Acad::eOk);
      sum.addExt(pe);
    }
    EXPECT_TRUE(sum.minPoint().isEqualTo(want.minPoint(), AcGeTol(1e-6, 1e-9)));
    EXPECT_TRUE(sum.maxPoint().isEqualTo(want.maxPoint(), AcGeTol(1e-6, 1e-9)));
  }
}

// The faces a polyface mesh explodes into keep the invisible edges of its
// face records; a triangle closes through its fourth edge.
TEST_F(HostTest, PolyfaceExplodesIntoFacesWithItsHiddenEdges) {
  std::unique_ptr<AcDbPolyFaceMesh> pf(makePolyface());
  EXPECT_EQ(pf->numVertices(), 6);
  EXPECT_EQ(pf->numFaces(), 3);
  AcDbVoidPtrArray parts;
  ASSERT_EQ(pf->explode(parts), Acad::eOk);
  ASSERT_EQ(parts.length(), 3);
  const bool visible[3][4] = {
      {true, true, false, false}, {false, true, true, true}, {true, true, true, true}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    std::unique_ptr<AcDbFace> f(static_cast<AcDbFace*>(parts[k]));
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
      Adesk::Boolean vis = false;
      ASSERT_EQ(f->isEdgeVisibleAt(i, vis), Acad::eOk);
      EXPECT_EQ(static_cast<bool>(vis), visible[k][i]) << "edge " << i;
    }
  }
}

// Intersections go through visible edges only: a line across a face's
// hidden edge meets it once, across a polyface's hidden diagonal not at
// all, across a grid at every grid line.
TEST_F(HostTest, FacesAndMeshesMeetOtherEntitiesThroughTheirVisibleEdges) {
  struct Case {
    const char* name;
    AcDbEntity* entity;
    AcDbLine line;
    std::vector<AcGePoint3d> want;
  };
  Case cases[] = {
      // Edge 1 (from corner 1 to corner 2) is hidden.
      {"face",
       new AcDbFace(at(0, 0), at(2, 0), at(2, 2), at(0, 2), true, false),
       AcDbLine(at(-1, 1), at(3, 1)),
       {at(0, 1)}},
      {"trace",
       new AcDbTrace(at(0, 0), at(4, 0), at(0, 1), at(4, 1)),
       AcDbLine(at(1, -1), at(1, 3)),
       {at(1, 0), at(1, 1)}},
      // The diagonal from (1,1) to (0,0) is hidden in both triangles.
      {"polyface", makePolyface(), AcDbLine(at(0.25, 0.75), at(0.75, 0.25)), {}},
      {"polyface outer edge", makePolyface(), AcDbLine(at(0.5, -1), at(0.5, 0.5)), {at(0.5, 0)}},
      {"polygon mesh",
       makeGrid(),
       AcDbLine(at(0.5, -1, 2), at(0.5, 3, 2)),
       {at(0.5, 0, 2), at(0.5, 1, 2), at(0.5, 2, 2)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> e(c.entity);
    AcGePoint3dArray pts;
    ASSERT_EQ(c.line.intersectWith(e.get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    ASSERT_EQ(pts.length(), static_cast<int>(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_TRUE(pts[static_cast<int>(i)].isEqualTo(c.want[i], AcGeTol(1e-6, 1e-9)));
  }
}

// The vertices and face records of a mesh in a database: iterated in
// order, copied with a clone and by wblock, and given back by aborting a
// transaction.
TEST_F(HostTest, MeshVerticesFollowCopiesAndUndo) {
  AcDbObjectId id = append(makePolyface());
  auto positions = [](const AcDbPolyFaceMesh* pf) {
    std::vector<AcGePoint3d> out;
    std::unique_ptr<AcDbObjectIterator> it(pf->vertexIterator());
    for (it->start(); !it->done(); it->step()) {
      AcDbPolyFaceMeshVertex* v = nullptr;
      if (it->objectId().isNull()) {
        if (auto* copy = AcDbPolyFaceMeshVertex::cast(it->entity())) out.push_back(copy->position());
      } else if (acdbOpenObject(v, it->objectId(), AcDb::kForRead) == Acad::eOk) {
        out.push_back(v->position());
        v->close();
      }
    }
    return out;
  };
  AcDbPolyFaceMesh* pf = nullptr;
  ASSERT_EQ(acdbOpenObject(pf, id, AcDb::kForRead), Acad::eOk);
  std::vector<AcGePoint3d> before = positions(pf);
  ASSERT_EQ(before.size(), 6u);
  std::unique_ptr<AcDbPolyFaceMesh> copy(AcDbPolyFaceMesh::cast(pf->clone()));
  pf->close();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->numVertices(), 6);
  EXPECT_EQ(copy->numFaces(), 3);
  EXPECT_EQ(positions(copy.get()), before);

  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  ASSERT_EQ(acdbOpenObject(pf, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(pf->transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, 5, 5))), Acad::eOk);
  auto* extra = new AcDbPolyFaceMeshVertex(at(9, 9));
  ASSERT_EQ(pf->appendVertex(extra), Acad::eOk);
  extra->close();
  EXPECT_EQ(pf->numVertices(), 7);
  pf->close();
  tm->abortTransaction();
  ASSERT_EQ(acdbOpenObject(pf, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(pf->numVertices(), 6);
  EXPECT_EQ(positions(pf), before);
  pf->close();

  // Written out to a drawing of its own with its vertices and faces.
  AcDbDatabase* out = nullptr;
  AcDbObjectIdArray ids;
  ids.append(id);
  ASSERT_EQ(db->wblock(out, ids, AcGePoint3d::kOrigin), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(out->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  ASSERT_EQ(ms->entityIds().length(), 1);
  AcDbObjectId copied = ms->entityIds()[0];
  ms->close();
  ASSERT_EQ(acdbOpenObject(pf, copied, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(pf->numFaces(), 3);
  EXPECT_EQ(positions(pf), before);
  pf->close();
  delete out;
}

// What does not make a mesh stays out of its geometry: a face naming a
// vertex the mesh lacks, a grid whose vertex count is not M * N.
TEST_F(HostTest, MeshContentThatMakesNoMeshIsLeftOutOfItsGeometry) {
  std::unique_ptr<AcDbPolyFaceMesh> pf(makePolyface());
  auto* bad = new AcDbFaceRecord(1, 2, 40, 0);
  ASSERT_EQ(pf->appendFaceRecord(bad), Acad::eOk);
  delete bad;
  AcDbVoidPtrArray parts;
  ASSERT_EQ(pf->explode(parts), Acad::eOk);
  EXPECT_EQ(parts.length(), 3);
  for (void* p : parts) delete static_cast<AcDbEntity*>(p);

  AcGePoint3dArray pts;
  for (int i = 0; i < 5; ++i) pts.append(at(i, 0));
  AcDbPolygonMesh grid(AcDb::kSimpleMesh, 2, 3, pts, false, false);
  AcDbVoidPtrArray none;
  ASSERT_EQ(grid.explode(none), Acad::eOk);
  EXPECT_EQ(none.length(), 0);
  AcDbLine across(at(0.5, -1), at(0.5, 1));
  AcGePoint3dArray hits;
  ASSERT_EQ(across.intersectWith(&grid, AcDb::kOnBothOperands, hits), Acad::eOk);
  EXPECT_EQ(hits.length(), 0);
  AcDbExtents ext;
  ASSERT_EQ(grid.getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), at(4, 0));
  EXPECT_EQ(grid.setMSize(0), Acad::eInvalidInput);
}

}  // namespace

namespace {

// Regression: transforming an old-style polyline inside a transaction
// recorded its vertices for undo while they were not open, which the undo
// record refused.
TEST_F(HostTest, OldStylePolylineTransformsInsideATransactionAndAbortGivesItBack) {
  AcGePoint3dArray pts;
  pts.append(at(0, 0));
  pts.append(at(3, 4, 5));
  AcDbObjectId ids[] = {append(new AcDb3dPolyline(AcDb::k3dSimplePoly, pts)),
                        append(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts))};
  for (AcDbObjectId id : ids) {
    AcDbCurve* c = nullptr;
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    AcGePoint3d end;
    ASSERT_EQ(c->getEndPoint(end), Acad::eOk);
    c->close();
    AcDbTransactionManager* tm = db->transactionManager();
    tm->startTransaction();
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(c->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 0))), Acad::eOk);
    c->close();
    tm->abortTransaction();
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    AcGePoint3d back;
    ASSERT_EQ(c->getEndPoint(back), Acad::eOk);
    c->close();
    EXPECT_EQ(back, end);
  }
}

}  // namespace
