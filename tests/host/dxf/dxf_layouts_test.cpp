// Layouts, their viewports and raster images keep what they hold through a
// read and a save: page setups, viewport views and frozen layers, clip
// boundaries, image definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/viewport.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

class DxfLayouts : public HostTest {};

AcDbObjectId paperSpaceOf(AcDbDatabase* d) {
  AcDbObjectId ps;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_PAPER_SPACE, ps);
    bt->close();
  }
  return ps;
}

AcDbObjectId appendTo(AcDbObjectId block, AcDbEntity* ent) {
  AcDbBlockTableRecord* b = nullptr;
  EXPECT_EQ(acdbOpenObject(b, block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(b->appendAcDbEntity(id, ent), Acad::eOk);
  b->close();
  ent->close();
  return id;
}

// A viewport is its rectangle of paper space: its extents, what a line
// meets, how a transform moves it; it does not explode.
TEST_F(DxfLayouts, AViewportIsItsRectangle) {
  auto* vp = new AcDbViewport();
  ASSERT_EQ(vp->setCenterPoint(AcGePoint3d(150, 120, 0)), Acad::eOk);
  ASSERT_EQ(vp->setWidth(200), Acad::eOk);
  ASSERT_EQ(vp->setHeight(100), Acad::eOk);
  EXPECT_FALSE(vp->isOn());
  // Sizes and views that cannot be change nothing.
  EXPECT_EQ(vp->setWidth(-1), Acad::eInvalidInput);
  EXPECT_EQ(vp->setViewHeight(0), Acad::eInvalidInput);
  EXPECT_EQ(vp->setViewDirection(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
  EXPECT_EQ(vp->setLensLength(-5), Acad::eInvalidInput);
  EXPECT_EQ(vp->width(), 200);
  AcDbObjectId id = appendTo(paperSpaceOf(db), vp);

  AcDbViewport* v = nullptr;
  ASSERT_EQ(acdbOpenObject(v, id, AcDb::kForWrite), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(v->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.minPoint().isEqualTo(AcGePoint3d(50, 70, 0)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(250, 170, 0)));
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(v->explode(pieces), Acad::eNotApplicable);
  EXPECT_EQ(pieces.length(), 0);
  AcDbLine line(AcGePoint3d(0, 100, 0), AcGePoint3d(400, 100, 0));
  AcGePoint3dArray hits;
  ASSERT_EQ(v->intersectWith(&line, AcDb::kOnBothOperands, hits), Acad::eOk);
  ASSERT_EQ(hits.length(), 2);
  EXPECT_NEAR(std::min(hits[0].x, hits[1].x), 50, 1e-9);
  EXPECT_NEAR(std::max(hits[0].x, hits[1].x), 250, 1e-9);

  struct Case {
    const char* what;
    AcGeMatrix3d m;
    Acad::ErrorStatus es;
    AcGePoint3d center;
    double w, h;
  };
  const double kQuarter = 1.5707963267948966;
  AcGeMatrix3d stretch;
  stretch(0, 0) = 2.0;
  const Case cases[] = {
      {"move", AcGeMatrix3d::translation(AcGeVector3d(10, -20, 0)), Acad::eOk, AcGePoint3d(160, 100, 0), 200,
       100},
      {"scale about the origin", AcGeMatrix3d::scaling(2.0), Acad::eOk, AcGePoint3d(320, 200, 0), 400, 200},
      {"quarter turn", AcGeMatrix3d::rotation(kQuarter, AcGeVector3d::kZAxis), Acad::eOk,
       AcGePoint3d(-200, 320, 0), 200, 400},
      {"stretch", stretch, Acad::eCannotScaleNonUniformly, AcGePoint3d(-200, 320, 0), 200, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(v->transformBy(c.m), c.es);
    EXPECT_TRUE(v->centerPoint().isEqualTo(c.center)) << v->centerPoint().x << "," << v->centerPoint().y;
    EXPECT_NEAR(v->width(), c.w, 1e-9);
    EXPECT_NEAR(v->height(), c.h, 1e-9);
  }
  v->close();
}

// A viewport made here, with its view far from the origin, layers frozen in
// it and a clip boundary, comes back from a save as it was.
TEST_F(DxfLayouts, AViewportKeepsItsViewAndLayersThroughASave) {
  AcDbObjectId roads = addLayer(L"Roads"), trees = addLayer(L"Trees");
  AcDbObjectId paper = paperSpaceOf(db);
  auto* boundary = new AcDbPolyline();
  boundary->addVertexAt(0, AcGePoint2d(20, 20));
  boundary->addVertexAt(1, AcGePoint2d(200, 30));
  boundary->addVertexAt(2, AcGePoint2d(180, 200));
  boundary->setClosed(true);
  AcDbObjectId clipId = appendTo(paper, boundary);
  auto* vp = new AcDbViewport();
  vp->setCenterPoint(AcGePoint3d(110, 110, 0));
  vp->setWidth(190);
  vp->setHeight(180);
  vp->setViewCenter(AcGePoint2d(2500050.5, 5600060.25));
  vp->setViewHeight(250);
  vp->setViewTarget(AcGePoint3d(1e6, 2e6, 30));
  vp->setViewDirection(AcGeVector3d(1, 1, 1));
  vp->setTwistAngle(0.25);
  EXPECT_EQ(vp->freezeLayersInViewport(AcDbObjectIdArray{clipId}), Acad::eInvalidInput);
  ASSERT_EQ(vp->freezeLayersInViewport(AcDbObjectIdArray{roads, trees}), Acad::eOk);
  vp->setNonRectClipEntityId(clipId);
  vp->setNonRectClipOn();
  vp->setOn();
  appendTo(paper, vp);

  auto* back = new AcDbDatabase(true, true);
  std::string text = dxftest::writeText(db);
  ASSERT_EQ(vxhost::readDxf(back, text.data(), text.size()), Acad::eOk);
  AcDbBlockTableRecord* ps = nullptr;
  ASSERT_EQ(acdbOpenObject(ps, paperSpaceOf(back), AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids = ps->entityIds();
  ps->close();
  ASSERT_EQ(ids.length(), 2);
  AcDbViewport* v = nullptr;
  ASSERT_EQ(acdbOpenObject(v, ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(v->centerPoint().isEqualTo(AcGePoint3d(110, 110, 0)));
  EXPECT_EQ(v->width(), 190);
  EXPECT_EQ(v->height(), 180);
  EXPECT_EQ(v->viewCenter(), AcGePoint2d(2500050.5, 5600060.25));
  EXPECT_EQ(v->viewHeight(), 250);
  EXPECT_EQ(v->viewTarget(), AcGePoint3d(1e6, 2e6, 30));
  EXPECT_TRUE(v->viewDirection().isCodirectionalTo(AcGeVector3d(1, 1, 1)));
  EXPECT_NEAR(v->twistAngle(), 0.25, 1e-12);
  EXPECT_TRUE(v->isOn());
  EXPECT_TRUE(v->isNonRectClipOn());
  EXPECT_EQ(v->nonRectClipEntityId(), ids[0]);
  AcDbObjectIdArray frozen;
  v->getFrozenLayerList(frozen);
  ASSERT_EQ(frozen.length(), 2);
  for (const AcDbObjectId& l : frozen) {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, l, AcDb::kForRead), Acad::eOk);
    std::wstring name = rec->name();
    rec->close();
    EXPECT_TRUE(name == L"Roads" || name == L"Trees");
  }
  v->close();
  delete back;
}

}  // namespace
