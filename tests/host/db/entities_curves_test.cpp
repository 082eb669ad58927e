// The curve interface, extents, transforms and copies of the host's curves.
#include <cmath>
#include <memory>

#include "support/host_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The answers expected of one curve, worked out by hand and not taken from the code under test.
struct CurveCase {
  const char* name;
  // Makes a new curve on each call, which the caller owns.
  std::function<AcDbCurve*()> make;
  // The unit depends on the curve: length for a line, the angle for circles, arcs and ellipses,
  // and the vertex index for polylines, so four vertices end at 3.
  double startParam, endParam;
  AcGePoint3d start, end;
  double length;
  // An open curve is closed by the chord between its ends; a line encloses 0.
  double area;
  AcGePoint3d extMin, extMax;
};

AcDbPolyline* squareWithArc() {
  // (0,0) -> (2,0) straight, (2,0) -> (2,2) a half circle bulging right,
  // (2,2) -> (0,2), open.
  auto* p = new AcDbPolyline();
  p->addVertexAt(0, AcGePoint2d(0, 0));
  // The bulge belongs to the segment that starts at this vertex and is the tangent of a quarter of
  // its angle: tan(180 / 4 degrees) = 1. A positive value runs counterclockwise, here about (2, 1)
  // with radius 1, so the curve reaches x = 3.
  p->addVertexAt(1, AcGePoint2d(2, 0), 1.0);
  p->addVertexAt(2, AcGePoint2d(2, 2));
  p->addVertexAt(3, AcGePoint2d(0, 2));
  return p;
}

TEST_F(HostTest, CurveInterfaceAnswersForEveryCurveKind) {
  // The arc of radius 2 over a quarter turn has length pi; its area is the sector pi less the
  // triangle 2. The polyline encloses the square 4 and half a disc of radius 1, pi / 2.
  const CurveCase cases[] = {
      {"line",
       [] { return new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(4, 5, 0)); },
       0,
       5,
       {1, 1, 0},
       {4, 5, 0},
       5,
       0,
       {1, 1, 0},
       {4, 5, 0}},
      {"circle",
       [] { return new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2); },
       0,
       2 * kPi,
       {3, 2, 0},
       {3, 2, 0},
       4 * kPi,
       4 * kPi,
       {-1, 0, 0},
       {3, 4, 0}},
      // A quarter arc from 45 to 135 degrees: its top is the extreme point.
      {"arc",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 2, kPi / 4, 3 * kPi / 4); },
       kPi / 4,
       3 * kPi / 4,
       {std::sqrt(2.0), std::sqrt(2.0), 0},
       {-std::sqrt(2.0), std::sqrt(2.0), 0},
       kPi,
       kPi - 2,
       {-std::sqrt(2.0), std::sqrt(2.0), 0},
       {std::sqrt(2.0), 2, 0}},
      {"ellipse",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5); },
       0,
       2 * kPi,
       {3, 0, 0},
       {3, 0, 0},
       12 * 1.2110560275684595,  // 4 a E(e^2 = 0.75)
       1.5 * 3 * kPi,
       {-3, -1.5, 0},
       {3, 1.5, 0}},
      // Segments: 2 + pi + 2; area closed by the chord back to (0,0).
      {"polyline",
       [] { return squareWithArc(); },
       0,
       3,
       {0, 0, 0},
       {0, 2, 0},
       4 + kPi,
       4 + kPi / 2,
       {0, 0, 0},
       {3, 2, 0}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Owned here, so the curve is freed even when a failed ASSERT leaves the test early.
    std::unique_ptr<AcDbCurve> curve(c.make());
    // Start values that no case expects, so an answer that is never written fails.
    double p0 = -1, p1 = -1, len = -1, area = -1;
    AcGePoint3d s, e;
    ASSERT_EQ(curve->getStartParam(p0), Acad::eOk);
    ASSERT_EQ(curve->getEndParam(p1), Acad::eOk);
    EXPECT_NEAR(p0, c.startParam, 1e-9);
    EXPECT_NEAR(p1, c.endParam, 1e-9);
    ASSERT_EQ(curve->getStartPoint(s), Acad::eOk);
    ASSERT_EQ(curve->getEndPoint(e), Acad::eOk);
    EXPECT_NEAR(s.distanceTo(c.start), 0, 1e-9);
    EXPECT_NEAR(e.distanceTo(c.end), 0, 1e-9);
    // The distance at the end parameter is the whole length; the checks below reuse it.
    ASSERT_EQ(curve->getDistAtParam(p1, len), Acad::eOk);
    EXPECT_NEAR(len, c.length, 1e-7);
    ASSERT_EQ(curve->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, c.area, 1e-7);
    AcDbExtents ext;
    ASSERT_EQ(curve->getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(ext.minPoint().distanceTo(c.extMin), 0, 1e-9);
    EXPECT_NEAR(ext.maxPoint().distanceTo(c.extMax), 0, 1e-9);
    // Distance, parameter and point agree at a third of the length.
    double param = 0, dist = 0;
    AcGePoint3d at, back;
    // On the polyline a third is 2.38, which is 0.38 into the half circle: the parameter is 1 +
    // 0.38 / pi, about 1.12. A third thus falls inside a segment, where parameter and distance
    // differ.
    ASSERT_EQ(curve->getParamAtDist(len / 3, param), Acad::eOk);
    ASSERT_EQ(curve->getPointAtParam(param, at), Acad::eOk);
    ASSERT_EQ(curve->getDistAtPoint(at, dist), Acad::eOk);
    EXPECT_NEAR(dist, len / 3, 1e-7);
    ASSERT_EQ(curve->getPointAtDist(len / 3, back), Acad::eOk);
    EXPECT_NEAR(back.distanceTo(at), 0, 1e-7);
    // Out of range and off the curve.
    AcGePoint3d p;
    // The closed circle and ellipse refuse as well: a parameter past the end is not wrapped round
    // to the start.
    EXPECT_EQ(curve->getPointAtParam(c.endParam + 1, p), Acad::eInvalidInput);
    EXPECT_EQ(curve->getParamAtPoint(AcGePoint3d(100, 100, 0), param), Acad::eInvalidInput);
    EXPECT_EQ(curve->getParamAtDist(len + 1, param), Acad::eInvalidInput);
  }
}

TEST_F(HostTest, ClosestPointWithAndWithoutExtension) {
  struct Row {
    const char* name;
    std::function<AcDbCurve*()> make;
    AcGePoint3d given, bounded, extended;
  };
  // The line's foot (5, 0) lies past its end, so the bounded answer is (2, 0). The arc's full
  // circle is nearest at (0, -1); on the quarter itself the end (1, 0) is 3.16 away and (0, 1) is
  // 4. The ray starts at the origin and the given point is behind it.
  const Row rows[] = {
      {"line",
       [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)); },
       {5, 1, 0},
       {2, 0, 0},
       {5, 0, 0}},
      {"arc",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2); },
       {0, -3, 0},
       {1, 0, 0},
       {0, -1, 0}},
      {"ray",
       [] {
         auto* r = new AcDbRay();
         r->setUnitDir(AcGeVector3d(1, 0, 0));
         return r;
       },
       {-4, 2, 0},
       {0, 0, 0},
       {-4, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<AcDbCurve> c(r.make());
    AcGePoint3d p;
    // The last argument says whether the curve may be extended past its ends.
    ASSERT_EQ(c->getClosestPointTo(r.given, p, false), Acad::eOk);
    EXPECT_NEAR(p.distanceTo(r.bounded), 0, 1e-9);
    ASSERT_EQ(c->getClosestPointTo(r.given, p, true), Acad::eOk);
    EXPECT_NEAR(p.distanceTo(r.extended), 0, 1e-9);
  }
}

// The arc of a bulged segment, in the plane and in space, for chords other
// than 2 (half a chord of 1 hid a bulge read as a sagitta), against centre
// and radius written out by hand; the middle of each arc lies on its segment.
TEST_F(HostTest, PolylineArcSegmentsOfEveryChord) {
  // Bulges for 90 and 270 degrees, about 0.414 and 2.414: the tangent of a quarter of the angle.
  const double q = std::tan(kPi / 8), tq = std::tan(3 * kPi / 8), s2 = std::sqrt(2.0);
  struct Row {
    const char* name;
    AcGePoint2d a, b;
    double bulge;
    AcGePoint2d center;
    double radius;
  } rows[] = {
      {"half circle, chord 4", {0, 0}, {4, 0}, 1, {2, 0}, 2},
      {"half circle, chord 2", {0, 0}, {2, 0}, 1, {1, 0}, 1},
      {"clockwise half circle, chord 6", {0, 0}, {6, 0}, -1, {3, 0}, 3},
      {"quarter circle, chord 10", {0, 0}, {10, 0}, q, {5, 5}, 5 * s2},
      {"three quarters, chord 2", {0, 0}, {2, 0}, tq, {1, -1}, s2},
      {"quarter circle, chord 1e-3 x sqrt 2", {1e-3, 0}, {0, 1e-3}, q, {0, 0}, 1e-3},
      {"clockwise half circle far out", {5e5, 3e6}, {5e5, 3e6 + 2e4}, -1, {5e5, 3e6 + 1e4}, 1e4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbPolyline pl;
    pl.addVertexAt(0, r.a, r.bulge);
    pl.addVertexAt(1, r.b);
    // Grows with the distance from the origin, where doubles are coarser: about 1e-9 for the small
    // arcs and 3e-3 for the one at 3e6.
    const double tol = 1e-9 * (1 + r.center.asVector().length());
    AcGeCircArc2d arc;
    ASSERT_EQ(pl.getArcSegAt(0, arc), Acad::eOk);
    EXPECT_NEAR(arc.center().distanceTo(r.center), 0, tol);
    EXPECT_NEAR(arc.radius(), r.radius, tol);
    EXPECT_EQ(arc.isClockWise(), r.bulge < 0);
    EXPECT_NEAR(arc.startPoint().distanceTo(r.a), 0, tol);
    EXPECT_NEAR(arc.endPoint().distanceTo(r.b), 0, tol);
    AcGeCircArc3d arc3;
    // The overload for space has to agree with the plane one; the elevation here is 0.
    ASSERT_EQ(pl.getArcSegAt(0, arc3), Acad::eOk);
    EXPECT_NEAR(arc3.center().distanceTo(AcGePoint3d(arc.center().x, arc.center().y, 0)), 0, tol);
    EXPECT_NEAR(arc3.radius(), arc.radius(), tol);
    // The middle of the arc lies half a sagitta's chord to the right.
    const AcGeVector2d d = r.b - r.a;
    // The height of the arc over its chord is bulge * chord / 2, and (d.y, -d.x) is the chord
    // turned to the right at full length. For chord 4 and bulge 1 this gives (2, 0) + (0, -4) / 2
    // = (2, -2), which is 2 from the centre.
    const AcGePoint2d middle = r.a + d * 0.5 + AcGeVector2d(d.y, -d.x) * (r.bulge / 2);
    double param = -1;
    EXPECT_TRUE(pl.onSegAt(0, middle, param));
    // Half way along an arc the parameter is 0.5 whatever the bulge.
    EXPECT_NEAR(param, 0.5, 1e-9);
    // The parameter runs from the segment's start.
    EXPECT_TRUE(pl.onSegAt(0, r.a, param));
    EXPECT_NEAR(param, 0, 1e-9);
  }
}

TEST_F(HostTest, PolylineVerticesSegmentsAndConversion) {
  AcDbPolyline* pl = squareWithArc();
  pl->setElevation(3);
  AcGePoint3d w;
  ASSERT_EQ(pl->getPointAt(1, w), Acad::eOk);
  // The vertices are stored in the plane; the elevation comes back as z.
  EXPECT_EQ(w, AcGePoint3d(2, 0, 3));
  AcGeLineSeg2d seg;
  AcGeCircArc2d arc;
  EXPECT_EQ(pl->getLineSegAt(0, seg), Acad::eOk);
  // A segment answers only as what it is: segment 0 as a line, segment 1 with its bulge as an arc.
  EXPECT_EQ(pl->getLineSegAt(1, seg), Acad::eNotApplicable);
  ASSERT_EQ(pl->getArcSegAt(1, arc), Acad::eOk);
  EXPECT_NEAR(arc.radius(), 1, 1e-12);
  EXPECT_EQ(arc.center(), AcGePoint2d(2, 1));
  // An open polyline of four vertices has segments 0 to 2, so index 3 starts none.
  EXPECT_EQ(pl->getArcSegAt(3, arc), Acad::eInvalidIndex);
  AcDbObjectId id = append(pl);

  AcDbPolyline* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForWrite), Acad::eOk);
  AcDb2dPolyline* old = nullptr;
  // With true the new object takes over the id and its place in the database. The old polyline is
  // then in no database, and the test deletes it.
  ASSERT_EQ(open->convertTo(old, true), Acad::eOk);
  EXPECT_EQ(old->objectId(), id);
  old->close();
  delete open;

  AcDb2dPolyline* reopened = nullptr;
  ASSERT_EQ(acdbOpenObject(reopened, id, AcDb::kForRead), Acad::eOk);
  double len = 0, endParam = 0;
  reopened->getEndParam(endParam);
  reopened->getDistAtParam(endParam, len);
  // The half circle has to survive as a bulge; with straight segments alone the length would be 6.
  EXPECT_NEAR(len, 4 + kPi, 1e-9);
  EXPECT_NEAR(reopened->elevation(), 3, 1e-12);
  int count = 0;
  AcDbObjectIterator* it = reopened->vertexIterator();
  for (; !it->done(); it->step(), ++count) {
    AcDb2dVertex* v = nullptr;
    ASSERT_EQ(acdbOpenObject(v, it->objectId(), AcDb::kForRead), Acad::eOk);
    // The vertices are objects of their own, owned by the polyline that took over the id.
    EXPECT_EQ(v->ownerId(), id);
    // The bulge stays on vertex 1, where its segment starts.
    if (count == 1) {
      EXPECT_DOUBLE_EQ(v->bulge(), 1.0);
    }
    v->close();
  }
  delete it;
  EXPECT_EQ(count, 4);
  AcDbVoidPtrArray parts;
  ASSERT_EQ(reopened->explode(parts), Acad::eOk);
  reopened->close();
  // Four vertices give three parts, the middle one an arc.
  ASSERT_EQ(parts.length(), 3);
  EXPECT_TRUE(static_cast<AcDbEntity*>(parts[1])->isKindOf(AcDbArc::desc()));
  for (void* p : parts) delete static_cast<AcDbEntity*>(p);
}

// Conversion with the identifier keeps what the object carries: extended
// data, extension dictionary (still owned by the identifier), its place in
// the draw order and in a group; without, the copy takes the extended data
// and the dictionary stays with the polyline.
TEST_F(HostTest, PolylineConversionKeepsTheObjectsData) {
  // The application name has to be registered before extended data can be attached under it.
  ASSERT_TRUE(acdbRegApp(L"SURVEY"));
  // The closing 0 ends the argument list. The chain stays with the test, which compares against it
  // twice and frees it at the end.
  resbuf* xd = acutBuildList(AcDb::kDxfRegAppName, L"SURVEY", AcDb::kDxfXdAsciiString, L"P1", 0);
  // Points are appended before and after the polyline, so that its place in the draw order can be
  // seen to change.
  AcDbObjectId before = append(new AcDbPoint());
  AcDbPolyline* made = squareWithArc();
  ASSERT_EQ(made->setXData(xd), Acad::eOk);
  AcDbObjectId id = append(made);
  AcDbObjectId after = append(new AcDbPoint());

  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(pl->createExtensionDictionary(), Acad::eOk);
  // Kept so that the same dictionary, and not a new one, can be looked for after the conversion.
  const AcDbObjectId dictId = pl->extensionDictionary();
  pl->close();
  AcDbDictionary* dict = nullptr;
  ASSERT_EQ(acdbOpenObject(dict, dictId, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbXrecord();
  AcDbObjectId recId;
  ASSERT_EQ(dict->setAt(L"NOTE", rec, recId), Acad::eOk);
  rec->close();
  dict->close();

  AcDbDictionary* groups = nullptr;
  ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
  auto* group = new AcDbGroup(L"kept");
  AcDbObjectId groupId;
  ASSERT_EQ(groups->setAt(L"KEPT", group, groupId), Acad::eOk);
  groups->close();
  // The group refers to the polyline by id, so membership lasts only if the conversion keeps the
  // id.
  ASSERT_EQ(group->append(id), Acad::eOk);
  group->close();

  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbSortentsTable* st = nullptr;
  ASSERT_EQ(ms->getSortentsTable(st, AcDb::kForWrite, true), Acad::eOk);
  ms->close();
  AcDbObjectIdArray one;
  one.append(id);
  // Appending alone would give before, id, after; moving the polyline to the top makes an order
  // that only the sort table holds.
  ASSERT_EQ(st->moveToTop(one), Acad::eOk);
  AcDbObjectIdArray order;
  st->getFullDrawOrder(order);
  st->close();
  ASSERT_EQ(order, (AcDbObjectIdArray{before, after, id}));

  // Without the identifier: a copy in no database with the extended data.
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
  AcDb2dPolyline* copy = nullptr;
  ASSERT_EQ(pl->convertTo(copy, false), Acad::eOk);
  // xData hands out a chain the caller has to free, hence the release after each comparison.
  resbuf* got = copy->xData();
  EXPECT_TRUE(vxhost::rbChainsEqual(got, xd));
  acutRelRb(got);
  EXPECT_TRUE(copy->extensionDictionary().isNull());
  // The copy took nothing away: the polyline still has its dictionary, ready for the conversion
  // with the identifier below.
  EXPECT_EQ(pl->extensionDictionary(), dictId);
  delete copy;

  AcDb2dPolyline* old = nullptr;
  ASSERT_EQ(pl->convertTo(old, true), Acad::eOk);
  // The dictionary has one owner, so it must be gone from the old object before that is deleted
  // and the new one takes its place.
  EXPECT_TRUE(pl->extensionDictionary().isNull());
  delete pl;
  old->close();

  ASSERT_EQ(acdbOpenObject(old, id, AcDb::kForRead), Acad::eOk);
  got = old->xData();
  EXPECT_TRUE(vxhost::rbChainsEqual(got, xd));
  acutRelRb(got);
  EXPECT_EQ(old->extensionDictionary(), dictId);
  old->close();
  ASSERT_EQ(acdbOpenObject(dict, dictId, AcDb::kForRead), Acad::eOk);
  // The new object names the dictionary and the dictionary names the id; both directions have to
  // hold.
  EXPECT_EQ(dict->ownerId(), id);
  AcDbObjectId found;
  EXPECT_EQ(dict->getAt(L"NOTE", found), Acad::eOk);
  EXPECT_EQ(found, recId);
  dict->close();
  ASSERT_EQ(acdbOpenObject(group, groupId, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(group->has(id));
  group->close();
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(ms->getSortentsTable(st, AcDb::kForRead), Acad::eOk);
  ms->close();
  st->getFullDrawOrder(order);
  st->close();
  // The same order as before: the new polyline neither falls back to its place of appending nor
  // appears twice.
  EXPECT_EQ(order, (AcDbObjectIdArray{before, after, id}));
  acutRelRb(xd);
}

TEST_F(HostTest, TransformedCopiesKeepGeometryExact) {
  // A circle scaled unevenly becomes an ellipse; an arc rotated keeps its span.
  AcDbCircle circle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1);
  AcGeMatrix3d stretch;
  // The matrix starts as the identity, so this stretches x alone by 3. The circle's x range 0..2
  // becomes 0..6 while y stays -1..1.
  stretch.entry[0][0] = 3;
  AcDbEntity* copy = nullptr;
  // The result is of another class, so it is returned as a new entity, which the test deletes.
  ASSERT_EQ(circle.getTransformedCopy(stretch, copy), Acad::eOk);
  ASSERT_TRUE(copy->isKindOf(AcDbEllipse::desc()));
  AcDbExtents ext;
  copy->getGeomExtents(ext);
  EXPECT_NEAR(ext.minPoint().distanceTo(AcGePoint3d(0, -1, 0)), 0, 1e-9);
  EXPECT_NEAR(ext.maxPoint().distanceTo(AcGePoint3d(6, 1, 0)), 0, 1e-9);
  delete copy;

  AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
  ASSERT_EQ(arc.transformBy(AcGeMatrix3d::rotation(kPi, AcGeVector3d::kZAxis)), Acad::eOk);
  // Turned by pi, the angles 0 and pi / 2 become pi and 3 pi / 2; the span stays a quarter.
  EXPECT_NEAR(arc.startAngle(), kPi, 1e-12);
  EXPECT_NEAR(arc.endAngle(), 3 * kPi / 2, 1e-12);
  // A mirror keeps the arc's points.
  AcDbArc mirrored(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
  ASSERT_EQ(
      mirrored.transformBy(AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis))),
      Acad::eOk);
  AcGePoint3d s, e;
  mirrored.getStartPoint(s);
  mirrored.getEndPoint(e);
  // The mirror takes (1, 0) to (-1, 0) and leaves (0, 1). It also reverses the direction of the
  // arc, so either end may come first.
  EXPECT_TRUE((s.isEqualTo(AcGePoint3d(-1, 0, 0)) && e.isEqualTo(AcGePoint3d(0, 1, 0))) ||
              (e.isEqualTo(AcGePoint3d(-1, 0, 0)) && s.isEqualTo(AcGePoint3d(0, 1, 0))));
}

TEST_F(HostTest, SplineThroughFitPoints) {
  AcGePoint3dArray fit{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(3, 1, 0), AcGePoint3d(4, 3, 0),
                       AcGePoint3d(6, 0, 0)};
  AcDbSpline spline(fit);
  // The spline has to pass through each given point; a curve that used them as control points
  // would miss the inner ones.
  for (const AcGePoint3d& p : fit) {
    double param = 0;
    EXPECT_EQ(spline.getParamAtPoint(p, param), Acad::eOk) << p.x;
  }
  AcGePoint3d s;
  spline.getStartPoint(s);
  EXPECT_EQ(s, fit.first());
}

TEST_F(HostTest, SettersRefuseWhenNotOpenForWriteAndChangeNothing) {
  AcDbObjectId lineId = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  AcDbObjectId plId = append(pl);
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForRead), Acad::eOk);
  // A refused setter has two duties: to return the error and to leave the object alone. The start
  // point is read back below, and the vertex count after the polyline's refusals.
  EXPECT_EQ(line->setStartPoint(AcGePoint3d(5, 5, 5)), Acad::eNotOpenForWrite);
  EXPECT_EQ(line->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eNotOpenForWrite);
  EXPECT_EQ(line->setNormal(AcGeVector3d(1, 0, 0)), Acad::eNotOpenForWrite);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
  line->close();
  AcDbPolyline* p = nullptr;
  ASSERT_EQ(acdbOpenObject(p, plId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(p->addVertexAt(1, AcGePoint2d(1, 1)), Acad::eNotOpenForWrite);
  EXPECT_EQ(p->setBulgeAt(0, 1.0), Acad::eNotOpenForWrite);
  AcDb2dPolyline* conv = nullptr;
  // Conversion with the identifier changes the polyline too, so it needs an object open for write.
  EXPECT_EQ(p->convertTo(conv, true), Acad::eNotOpenForWrite);
  EXPECT_EQ(p->numVerts(), 1u);
  p->close();
}

TEST_F(HostTest, EntityDxfGeometryRoundTrips) {
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
  };
  // The arc's normal is tilted, and the text is centred on an alignment point away from its
  // position, so a lost normal or alignment would move the box.
  const Row rows[] = {
      {"line", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }},
      {"arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 1, 1), 2, 0.5, 2.0); }},
      {"ellipse",
       [] {
         return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(0, 2, 0), 0.5, 0.2,
                                3);
       }},
      {"polyline", [] { return squareWithArc(); }},
      {"spline",
       [] {
         return new AcDbSpline(
             AcGePoint3dArray{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(3, 1, 0)});
       }},
      {"text",
       [] {
         auto* t = new AcDbText(AcGePoint3d(1, 1, 0), L"Hi 你好", AcDbObjectId(), 2.0, 0.3);
         t->setHorizontalMode(AcDb::kTextCenter);
         t->setAlignmentPoint(AcGePoint3d(5, 5, 0));
         return t;
       }},
      {"mtext",
       [] {
         auto* m = new AcDbMText();
         m->setContents(L"one\\Ptwo words");
         m->setLocation(AcGePoint3d(2, 3, 0));
         m->setAttachment(AcDbMText::kMiddleCenter);
         return m;
       }},
      {"solid",
       [] { return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<AcDbEntity> a(r.make());
    vxhost::MemoryDxfFiler out(AcDb::kFileFiler, db);
    ASSERT_EQ(a->dxfOutFields(&out), Acad::eOk);
    // Makes an empty object of the same class as the first, so whatever it has after reading came
    // through the filer.
    std::unique_ptr<AcDbEntity> b(static_cast<AcDbEntity*>(a->isA()->create()));
    resbuf* items = out.items();
    vxhost::MemoryDxfFiler in(AcDb::kFileFiler, db);
    in.setItems(items);
    // The chain is freed before anything is read, so the filer must hold items of its own.
    acutRelRb(items);
    ASSERT_EQ(b->dxfInFields(&in), Acad::eOk);
    AcDbExtents ea, eb;
    ASSERT_EQ(a->getGeomExtents(ea), Acad::eOk);
    ASSERT_EQ(b->getGeomExtents(eb), Acad::eOk);
    // Source and copy are compared by their boxes, which covers the geometry but not colour, layer
    // or the like.
    EXPECT_NEAR(ea.minPoint().distanceTo(eb.minPoint()), 0, 1e-9);
    EXPECT_NEAR(ea.maxPoint().distanceTo(eb.maxPoint()), 0, 1e-9);
  }
}

}  // namespace

namespace {

// A curve with thickness is a swept surface: its box reaches the top.
TEST_F(HostTest, ExtentsOfCurvesWithThicknessReachTheirTop) {
  auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 1), AcGeVector3d::kZAxis, 2.0);
  // The circle lies at z = 1 and is swept along its normal, so its box runs from z 1 to 6.
  circle->setThickness(5.0);
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  pl->addVertexAt(1, AcGePoint2d(4, 0));
  // A negative thickness sweeps downwards: the lower corner falls to -3 and the polyline itself
  // becomes the top.
  pl->setThickness(-3.0);
  struct Row {
    const char* name;
    AcDbCurve* curve;
    AcGePoint3d lo, hi;
  } rows[] = {{"circle", circle, AcGePoint3d(-2, -2, 1), AcGePoint3d(2, 2, 6)},
              {"polyline", pl, AcGePoint3d(0, 0, -3), AcGePoint3d(4, 0, 0)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcDbExtents e;
    ASSERT_EQ(r.curve->getGeomExtents(e), Acad::eOk);
    EXPECT_TRUE(e.minPoint().isEqualTo(r.lo, AcGeTol()));
    EXPECT_TRUE(e.maxPoint().isEqualTo(r.hi, AcGeTol()));
    r.curve->close();
  }
}

}  // namespace

namespace {

TEST_F(HostTest, ExtentsOfWidePolylinesHoldTheirBand) {
  auto* pl = new AcDbPolyline();
  // The last three numbers are the bulge and the widths at start and end. A width of 2 puts the
  // edges 1 to each side of the axis.
  pl->addVertexAt(0, AcGePoint2d(0, 0), 0.0, 2.0, 2.0);
  pl->addVertexAt(1, AcGePoint2d(10, 0), 1.0, 1.0, 1.0);  // a half circle of radius 5, below the axis
  pl->addVertexAt(2, AcGePoint2d(20, 0));
  AcDbExtents e;
  ASSERT_EQ(pl->getGeomExtents(e), Acad::eOk);
  // The straight band reaches 1 above and below the axis at x = 0; the arc
  // (radius 5, width 1) reaches 5.5 below it.
  EXPECT_NEAR(e.minPoint().x, 0.0, 1e-9);
  // The arc runs about (15, 0), so its outer edge has radius 5 + 0.5 and meets the axis at 15 +
  // 5.5 = 20.5.
  EXPECT_NEAR(e.maxPoint().x, 20.5, 1e-9);  // the band is radial at the arc's end
  // Larger and smaller reach are compared without their signs, so the check holds whichever side
  // the arc falls on.
  EXPECT_NEAR(std::max(std::fabs(e.minPoint().y), std::fabs(e.maxPoint().y)), 5.5, 1e-9);
  EXPECT_NEAR(std::min(std::fabs(e.minPoint().y), std::fabs(e.maxPoint().y)), 1.0, 1e-9);
  pl->close();
}

}  // namespace
