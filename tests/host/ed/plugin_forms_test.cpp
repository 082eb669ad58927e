// The host's calls in the forms plug-ins of this interface release write
// them: `long` counts and indexes, the one-argument handle text, the opens
// with a class descriptor, status results compared with RTNORM, a null
// viewport. Each form is called, so this file compiling is half of the test;
// the other half is that each answers as its sibling form does.
#include <cstdlib>
#include <cwchar>

#include "support/editor_fixture.h"

namespace {

using PluginFormsTest = EditorTest;

// Each value is read once through long and once through Int32, and both must agree. The
// whole-drawing selection has to return exactly the three points, in the order they were added.
TEST_F(PluginFormsTest, SelectionSetsAnswerTheSameThroughLongAndInt32) {
  const AcDbObjectId ids[] = {addPoint(1, 2), addPoint(3, 4), addPoint(5, 6)};
  ads_name ss;
  ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);

  // Both lengths start at -1, so a form that reports success without storing a count is noticed.
  long len = -1;
  Adesk::Int32 len32 = -1;
  EXPECT_EQ(acedSSLength(ss, &len), RTNORM);
  EXPECT_EQ(acedSSLength(ss, &len32), RTNORM);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(len32, 3);

  for (long i = 0; i < len; ++i) {
    SCOPED_TRACE(i);
    ads_name byLong, byInt32;
    ASSERT_EQ(acedSSName(ss, i, byLong), RTNORM);
    ASSERT_EQ(acedSSName(ss, static_cast<Adesk::Int32>(i), byInt32), RTNORM);
    EXPECT_TRUE(ads_name_equal(byLong, byInt32));
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, byLong), Acad::eOk);
    EXPECT_EQ(id, ids[i]);
  }
  // Indexes of other integer types, and ones outside the set.
  ads_name e;
  // Unsigned, short and size_t arguments must each compile without an ambiguous overload and reach
  // the same entities.
  EXPECT_EQ(acedSSName(ss, 2u, e), RTNORM);
  EXPECT_EQ(acedSSName(ss, static_cast<short>(1), e), RTNORM);
  EXPECT_EQ(acedSSName(ss, static_cast<size_t>(0), e), RTNORM);
  // The length itself is one past the last valid index, 2.
  EXPECT_EQ(acedSSName(ss, len, e), RTERROR);
  EXPECT_EQ(acedSSName(ss, -1L, e), RTERROR);
  // Cut to 32 bits this index would be 0, a valid one, so the range has to be tested before the
  // value is narrowed.
  EXPECT_EQ(acedSSName(ss, static_cast<size_t>(1) << 40, e), RTERROR);
  // Cut to 32 bits this would be index 1. The shift itself needs a long of 64 bits.
  EXPECT_EQ(acedSSName(ss, (1L << 32) + 1, e), RTERROR);
  EXPECT_EQ(acedSSFree(ss), RTNORM);
  // Once freed, the set's name no longer stands for a set, and asking for its length is an error.
  EXPECT_EQ(acedSSLength(ss, &len), RTERROR);
}

TEST_F(PluginFormsTest, TheHandleTextHasAOneArgumentForm) {
  AcDbObjectId id = addPoint(0, 0);
  AcDbHandle h = id.handle();
  ACHAR one[32] = L"?", two[32] = L"?";
  // The one-argument form is told no size, so the caller must supply a buffer large enough for the
  // longest handle.
  h.getIntoAsciiBuffer(one);
  ASSERT_TRUE(h.getIntoAsciiBuffer(two, 32));
  EXPECT_STREQ(one, two);
  EXPECT_GT(std::wcslen(one), 0u);
  // The largest handle fills 16 digits: the buffer of 17 characters that
  // the one-argument form may rely on.
  ACHAR big[17];
  // All 64 bits set gives sixteen hexadecimal F digits, which with the terminator fill the buffer
  // exactly.
  AcDbHandle(~Adesk::UInt64{0}).getIntoAsciiBuffer(big);
  EXPECT_STREQ(big, L"FFFFFFFFFFFFFFFF");
}

TEST_F(PluginFormsTest, OpensWithAClassDescriptorTestTheClass) {
  AcDbObjectId point = addPoint(7, 8);
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcRxClass* pointClass = AcDbPoint::desc();

  // Wraps the open calls in one signature, so the same checks run on each order of arguments. The
  // lambdas capture nothing and therefore convert to plain function pointers.
  struct Case {
    const char* name;
    Acad::ErrorStatus (*open)(AcDbObject*&, AcDbObjectId, const AcRxClass*);
  };
  const Case cases[] = {
      {"acdbOpenAcDbObject",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenAcDbObject(o, id, AcDb::kForRead, false, c);
       }},
      {"acdbOpenObject, descriptor last",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenObject(o, id, AcDb::kForRead, false, c);
       }},
      {"acdbOpenObject, descriptor before the mode",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenObject(o, id, c, AcDb::kForRead);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(c.open(obj, point, pointClass), Acad::eOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->isKindOf(AcDbPoint::desc()));
    obj->close();
    // A class the object is derived from opens it too.
    ASSERT_EQ(c.open(obj, point, AcDbEntity::desc()), Acad::eOk);
    obj->close();
    // Another class does not, and leaves nothing open.
    obj = reinterpret_cast<AcDbObject*>(&obj);
    EXPECT_EQ(c.open(obj, line, pointClass), Acad::eNotThatKindOfClass);
    EXPECT_EQ(obj, nullptr);
  }

  // The typed forms, the mode defaulting to read.
  AcDbPoint* p = nullptr;
  // The typed form takes the class to test from the type of the pointer, so no descriptor is
  // passed.
  ASSERT_EQ(acdbOpenObject(p, point), Acad::eOk);
  EXPECT_TRUE(p->isReadEnabled());
  EXPECT_FALSE(p->isWriteEnabled());
  p->close();
  AcDbCurve* curve = nullptr;
  // A point is no curve, so the type of the pointer alone makes this fail. The line does open
  // through the same pointer, because AcDbLine derives from AcDbCurve.
  EXPECT_EQ(acdbOpenObject(curve, point, AcDb::kForRead), Acad::eNotThatKindOfClass);
  // Opening for write also proves that the refused opens of the line above left it closed.
  ASSERT_EQ(acdbOpenObject(curve, line, AcDb::kForWrite), Acad::eOk);
  curve->close();
}

TEST_F(PluginFormsTest, StatusResultsCompareWithRtnorm) {
  // acutPolar answers a status like the other ads calls.
  const ads_point from = {1, 1, 0};
  ads_point to;
  EXPECT_EQ(acutPolar(from, 0.0, 2.0, to), RTNORM);
  // Angle 0 and distance 2 from (1, 1) lead along x to 3.
  EXPECT_DOUBLE_EQ(to[0], 3.0);
  // acdbRegApp: RTNORM when the name is registered, also the second time;
  // RTERROR for a name no table may hold.
  EXPECT_EQ(acdbRegApp(L"VX_FORMS"), RTNORM);
  EXPECT_EQ(acdbRegApp(L"VX_FORMS"), RTNORM);
  EXPECT_EQ(acdbRegApp(L""), RTERROR);
  // A null name is answered with the same error as an empty one.
  EXPECT_EQ(acdbRegApp(nullptr), RTERROR);
}

TEST_F(PluginFormsTest, TheCurrentViewTakesANullViewport) {
  AcDbViewTableRecord view;
  view.setHeight(40);
  view.setWidth(60);
  view.setCenterPoint(AcGePoint2d(5, 6));
  // nullptr, NULL and a literal 0 are different expressions to the compiler. Each must be taken as
  // a null viewport without an ambiguous call.
  EXPECT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  EXPECT_EQ(acedSetCurrentView(&view, NULL), Acad::eOk);
  EXPECT_EQ(acedSetCurrentView(&view, 0), Acad::eOk);
  resbuf rb;
  ASSERT_EQ(acedGetVar(L"VIEWSIZE", &rb), RTNORM);
  // VIEWSIZE is the height of the current view, so it shows that the record was really applied.
  EXPECT_DOUBLE_EQ(rb.resval.rreal, 40);
}

// Database and geometry calls written as plug-ins write them: default
// arguments left out, Adesk::Boolean flags, literal zeros for markers.
TEST_F(PluginFormsTest, DatabaseAndGeometryCallsInTheirUsualForms) {
  auto* pl = new AcDbPolyline(3);
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 makes the segment from this
  // vertex to the next a half circle. The arc queries on segment 1 below depend on it.
  pl->addVertexAt(1, AcGePoint2d(10, 0), 1.0);
  pl->addVertexAt(2, AcGePoint2d(10, 10), 0.0, -1, -1);
  pl->setClosed(Adesk::kFalse);
  pl->setElevation(0.0);
  pl->setColorIndex(1);
  pl->setLayer(L"0");
  pl->setLineWeight(AcDb::kLnWt025);
  AcDbObjectId plId = append(pl);

  AcDbPolyline* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, plId, AcDb::kForRead), Acad::eOk);
  AcGePoint3d p3;
  AcGePoint2d p2;
  AcGeLineSeg2d seg2;
  AcGeCircArc2d arc2;
  double start = 0, end = 0, dist = 0, area = 0, param = 0;
  // The same name is called with a 3D and a 2D point; the type of the output argument selects the
  // overload.
  EXPECT_EQ(open->getPointAt(1, p3), Acad::eOk);
  EXPECT_EQ(open->getPointAt(1, p2), Acad::eOk);
  EXPECT_EQ(open->getWidthsAt(0, start, end), Acad::eOk);
  EXPECT_EQ(open->getLineSegAt(0, seg2), Acad::eOk);
  EXPECT_EQ(open->getArcSegAt(1, arc2), Acad::eOk);
  EXPECT_EQ(open->segType(1), AcDbPolyline::kArc);
  EXPECT_FALSE(open->isClosed());
  // The calls below go through the base class, as code does that handles any kind of curve.
  AcDbCurve* curve = open;
  // Each call feeds the next. The end parameter is 2, the length up to it is 10 + 5 * pi, about
  // 25.7, and half of that falls on the arc. The point found there lies on the curve, as
  // getDistAtPoint requires.
  EXPECT_EQ(curve->getEndParam(param), Acad::eOk);
  EXPECT_EQ(curve->getDistAtParam(param, dist), Acad::eOk);
  EXPECT_EQ(curve->getPointAtDist(dist * 0.5, p3), Acad::eOk);
  EXPECT_EQ(curve->getDistAtPoint(p3, dist), Acad::eOk);
  EXPECT_EQ(curve->getStartPoint(p3), Acad::eOk);
  EXPECT_EQ(curve->getEndPoint(p3), Acad::eOk);
  EXPECT_EQ(curve->getClosestPointTo(AcGePoint3d(5, -3, 0), p3), Acad::eOk);
  EXPECT_EQ(curve->getClosestPointTo(AcGePoint3d(5, -3, 0), p3, Adesk::kFalse), Acad::eOk);
  EXPECT_EQ(curve->getArea(area), Acad::eOk);
  AcDbExtents ext;
  EXPECT_EQ(open->getGeomExtents(ext), Acad::eOk);
  AcDbHandle handle;
  open->getAcDbHandle(handle);
  EXPECT_EQ(open->ownerId(), db->currentSpaceId());
  AcDb::AcDbDwgVersion ver;
  AcDb::MaintenanceReleaseVersion maint;
  EXPECT_EQ(open->getObjectBirthVersion(ver, maint), Acad::eOk);

  // A local line that never enters a database; the intersection needs only its geometry. It
  // crosses the first segment at (5, 0), while the arc bulges away from it to x = 15.
  AcDbLine line(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 20, 0));
  AcGePoint3dArray hits;
  EXPECT_EQ(open->intersectWith(&line, AcDb::kOnBothOperands, hits, 0, 0), Acad::eOk);
  EXPECT_EQ(open->intersectWith(&line, AcDb::kOnBothOperands, AcGePlane::kXYPlane, hits, 0, 0), Acad::eOk);
  EXPECT_FALSE(hits.isEmpty());
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(open->explode(pieces), Acad::eOk);
  // The exploded pieces are new objects outside the database, so the caller has to delete them.
  // The polyline itself is unchanged.
  for (int i = 0; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
  AcDb2dPolyline* old = nullptr;
  // With kFalse the new polyline does not take over the id of the old one. It stays outside the
  // database, which is why it is deleted here and why an open for read is enough.
  EXPECT_EQ(open->convertTo(old, Adesk::kFalse), Acad::eOk);
  delete old;
  open->close();

  // Tables, dictionaries, the sort table and the line type file.
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  // Opened for write because the sort table may have to be created below.
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId msId;
  EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, msId), Acad::eOk);
  bt->close();
  AcDbSortentsTable* sort = nullptr;
  ASSERT_EQ(ms->getSortentsTable(sort, AcDb::kForWrite, true), Acad::eOk);
  ms->close();
  AcDbObjectIdArray top;
  top.append(plId);
  EXPECT_EQ(sort->moveToTop(top), Acad::eOk);
  sort->close();
  EXPECT_EQ(acdbLoadLineTypeFile(L"DASHED", L"acad.lin", acdbHostApplicationServices()->workingDatabase()),
            Acad::eOk);
  AcDbLinetypeTable* lt = nullptr;
  ASSERT_EQ(db->getLinetypeTable(lt, AcDb::kForRead), Acad::eOk);
  AcDbObjectId dashed;
  // Finding the name shows that the load from the file reached this database.
  EXPECT_EQ(lt->getAt(L"DASHED", dashed), Acad::eOk);
  lt->close();
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
  auto* xrec = new AcDbXrecord();
  AcDbObjectId xrecId;
  // The dictionary takes ownership of the record and gives it an id, but leaves it open, so it
  // must be closed and not deleted.
  EXPECT_EQ(nod->setAt(L"VX_FORMS", xrec, xrecId), Acad::eOk);
  xrec->close();
  AcDbObjectId found;
  EXPECT_EQ(nod->getAt(L"VX_FORMS", found), Acad::eOk);
  EXPECT_EQ(found, xrecId);
  nod->close();

  // A block written out and inserted again.
  AcDbObjectIdArray ids;
  ids.append(plId);
  AcDbDatabase* out = nullptr;
  // wblock creates a separate database that the caller owns and has to delete after the insert.
  ASSERT_EQ(db->wblock(out, ids, AcGePoint3d::kOrigin), Acad::eOk);
  AcDbObjectId blockId;
  // The last argument keeps the source database intact while its contents are copied into the new
  // block.
  EXPECT_EQ(db->insert(blockId, L"VX_FORMS_BLOCK", out, true), Acad::eOk);
  delete out;

  // Geometry.
  AcGeVector2d v(1, 1);
  EXPECT_NEAR(v.angle(), M_PI / 4, 1e-15);
  AcGeCircArc2d c(AcGePoint2d(0, 0), 2.0);
  // The radius is changed after construction, and the checks below use 3: (3, 0) lies on the
  // circle and (5, 0) is 2 away from it.
  c.setRadius(3.0);
  EXPECT_FALSE(c.isClockWise());
  EXPECT_TRUE(c.isOn(AcGePoint2d(3, 0)));
  EXPECT_NEAR(c.distanceTo(AcGePoint2d(5, 0)), 2.0, 1e-12);
  EXPECT_TRUE(c.closestPointTo(AcGePoint2d(5, 0)).isEqualTo(AcGePoint2d(3, 0)));
  AcGePointOnCurve2d onCurve;
  c.getClosestPointTo(AcGePoint2d(5, 0), onCurve);
  EXPECT_TRUE(onCurve.point().isEqualTo(AcGePoint2d(3, 0)));
  // The segment was filled from the polyline earlier and is a value of its own, so it stays usable
  // after the polyline is closed.
  EXPECT_TRUE(seg2.isKindOf(AcGe::kLineSeg2d));
  AcGeMatrix3d m;
  m.setTranslation(AcGeVector3d(1, 2, 3));
  // Exact comparison works here because moving the origin by whole numbers involves no rounding.
  EXPECT_TRUE(AcGePoint3d(1, 2, 3) == m * AcGePoint3d::kOrigin);
}

}  // namespace
