// Hatches and regions as entities: evaluation statuses, extents,
// transforms, explode, copies and intersections through their boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/host_fixture.h"

namespace {

// Hatches and regions are built from plane figures whose area, perimeter and extents can be worked
// out by hand, then read back after evaluation, transforms, copies and explode. A hatch goes
// through pattern, loops and evaluateHatch in that order, and its fill lines are counted
// afterwards. A region starts from closed curves, is changed by boolean operations and ends as
// loose circles and lines. Pieces handed back by explode and createFromCurves belong to the test,
// which deletes them or puts them in a unique_ptr.
class HatchRegionTest : public HostTest {};

AcGePoint2dArray pts(std::initializer_list<std::pair<double, double>> xy) {
  AcGePoint2dArray p;
  for (auto& q : xy) p.append(AcGePoint2d(q.first, q.second));
  return p;
}

TEST_F(HatchRegionTest, EvaluationRefusesWhatItCannotFill) {
  struct Case {
    const char* name;
    AcGePoint2dArray loop;
    const wchar_t* pattern;
    double scale;
    Acad::ErrorStatus status;
  };
  const Case cases[] = {
      {"a square, solid", pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), L"SOLID", 1.0, Acad::eOk},
      {"a square, lines", pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), L"ANSI31", 1.0, Acad::eOk},
      {"a bow tie", pts({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), L"SOLID", 1.0, Acad::eAmbiguousInput},
      {"too dense", pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), L"ANSI31", 1e-6, Acad::eHatchTooDense},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbHatch h;
    ASSERT_EQ(h.setPatternScale(c.scale), Acad::eOk);
    ASSERT_EQ(h.setPattern(AcDbHatch::kPreDefined, c.pattern), Acad::eOk);
    ASSERT_EQ(h.appendLoop(AcDbHatch::kExternal, c.loop, AcGeDoubleArray()), Acad::eOk);
    // appendLoop takes the bow tie without complaint; its edges (0,0)-(4,4) and (4,0)-(0,4) cross
    // at (2,2), and that is reported by evaluation. A caller must therefore check both statuses.
    EXPECT_EQ(h.evaluateHatch(), c.status);
    if (c.status != Acad::eOk) {
      EXPECT_EQ(h.numHatchLines(), 0);
    }
  }
  AcDbHatch none;
  // With neither a pattern nor a loop set there is nothing to evaluate.
  EXPECT_EQ(none.evaluateHatch(), Acad::eInvalidInput);
  EXPECT_EQ(none.setPattern(AcDbHatch::kPreDefined, L"NO_SUCH"), Acad::eInvalidInput);
  // An edge loop that does not close.
  AcGeLineSeg2d a(AcGePoint2d(0, 0), AcGePoint2d(1, 0)), b(AcGePoint2d(1, 0), AcGePoint2d(0, 1));
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  // The array holds bare addresses of the stack segments. Both are declared before the hatch, so
  // they outlive it.
  edges.append(&a);
  edges.append(&b);
  types.append(AcDbHatch::kLine);
  types.append(AcDbHatch::kLine);
  AcDbHatch open;
  open.setPattern(AcDbHatch::kPreDefined, L"SOLID");
  // The path runs (0,0), (1,0), (0,1) and stops there, yet appending succeeds. The gap back to the
  // start is found by evaluateHatch.
  ASSERT_EQ(open.appendLoop(AcDbHatch::kDefault, edges, types), Acad::eOk);
  EXPECT_EQ(open.evaluateHatch(), Acad::eInvalidInput);
  // A void pointer carries no type, so the parallel types array has to say what each edge is. A
  // segment labelled as an arc is refused at appendLoop already.
  types[1] = AcDbHatch::kCirArc;
  EXPECT_EQ(open.appendLoop(AcDbHatch::kDefault, edges, types), Acad::eInvalidInput);
}

TEST_F(HatchRegionTest, HatchGeometryFollowsItsLoops) {
  auto* h = new AcDbHatch();
  h->setPattern(AcDbHatch::kPreDefined, L"NET");
  AcGeDoubleArray bulges;
  // One bulge per vertex, for the edge that starts there. A bulge is the tangent of a quarter of
  // the arc's angle, so 1.0 at vertex 1 turns the edge (4,0)-(4,2) into a half circle of radius 1
  // that reaches x = 5.
  for (double v : {0.0, 1.0, 0.0, 0.0}) bulges.append(v);
  // A 4 by 2 rectangle whose right side is a half circle outwards.
  ASSERT_EQ(h->appendLoop(AcDbHatch::kExternal, pts({{0, 0}, {4, 0}, {4, 2}, {0, 2}}), bulges), Acad::eOk);
  ASSERT_EQ(h->evaluateHatch(), Acad::eOk);
  AcDbObjectId id = append(h);
  AcDbHatch* p = nullptr;
  ASSERT_EQ(acdbOpenObject(p, id, AcDb::kForWrite), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(p->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(5, 2, 0)));
  double area = 0;
  p->getArea(area);
  // The rectangle gives 4 * 2 = 8 and the half disc of radius 1 gives pi / 2.
  EXPECT_NEAR(area, 8 + M_PI / 2, 1e-12);
  // Moved far away and turned a quarter: the same area, the extents moved.
  AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(5e5, 3e6, 0)) *
                   AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis);
  ASSERT_EQ(p->transformBy(m), Acad::eOk);
  p->getArea(area);
  EXPECT_NEAR(area, 8 + M_PI / 2, 1e-6);
  ASSERT_EQ(p->getGeomExtents(ext), Acad::eOk);
  // The rotation is the right-hand factor, so it acts first and takes (x, y) to (-y, x). The y
  // range 0..2 becomes x from -2 to 0, and the translation then puts the lower corner at (5e5 - 2,
  // 3e6).
  EXPECT_TRUE(ext.minPoint().isEqualTo(AcGePoint3d(5e5 - 2, 3e6, 0), AcGeTol(1e-6, 1e-6)));
  EXPECT_NEAR(p->patternAngle(), M_PI / 2, 1e-12);
  EXPECT_EQ(p->evaluateHatch(), Acad::eOk);
  // A line through it meets its boundary twice.
  AcDbLine line(AcGePoint3d(5e5 - 1, 3e6 - 10, 0), AcGePoint3d(5e5 - 1, 3e6 + 10, 0));
  AcGePoint3dArray hits;
  EXPECT_EQ(p->intersectWith(&line, AcDb::kOnBothOperands, hits), Acad::eOk);
  // Before the move this line was y = 1, entering at the left side and leaving at the top of the
  // arc, x = 5. NET's fill lines must add no hits.
  EXPECT_EQ(hits.length(), 2);
  // A copy has the same loops and fill lines.
  std::unique_ptr<AcDbHatch> copy(AcDbHatch::cast(p->clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->numLoops(), 1);
  EXPECT_EQ(copy->numHatchLines(), p->numHatchLines());
  AcDbVoidPtrArray parts;
  ASSERT_EQ(p->explode(parts), Acad::eOk);
  EXPECT_EQ(parts.length(), p->numHatchLines());
  // The void pointer array does not own the pieces, and they are in no drawing, so they are
  // deleted here.
  for (void* e : parts) delete static_cast<AcDbEntity*>(e);
  p->close();
}

TEST_F(HatchRegionTest, RegionsFromCurvesMeasureAndExplode) {
  AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0);
  AcDbPolyline square;
  square.addVertexAt(0, AcGePoint2d(-1, -1));
  square.addVertexAt(1, AcGePoint2d(1, -1));
  square.addVertexAt(2, AcGePoint2d(1, 1));
  square.addVertexAt(3, AcGePoint2d(-1, 1));
  square.setClosed(true);
  AcDbVoidPtrArray curves, regions;
  curves.append(&circle);
  curves.append(&square);
  ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  ASSERT_EQ(regions.length(), 2);
  // The count is asserted before indexing. The results come in the order of the curves: the
  // circle's region first, then the square's.
  std::unique_ptr<AcDbRegion> disc(static_cast<AcDbRegion*>(regions[0]));
  std::unique_ptr<AcDbRegion> hole(static_cast<AcDbRegion*>(regions[1]));
  ASSERT_EQ(disc->booleanOper(AcDb::kBoolSubtract, hole.get()), Acad::eOk);
  // The operand is used up: it stays a live object but is empty, which the intersection near the
  // end relies on.
  EXPECT_TRUE(hole->isNull());
  double area = 0, perimeter = 0;
  disc->getArea(area);
  disc->getPerimeter(perimeter);
  EXPECT_NEAR(area, 4 * M_PI - 4, 1e-12);
  // The hole's boundary counts too: 4 * pi for the circle of radius 2 plus 4 * 2 for the square.
  // The square's corners lie at sqrt(2) from the centre, inside the circle, so neither boundary is
  // cut.
  EXPECT_NEAR(perimeter, 4 * M_PI + 8, 1e-12);
  EXPECT_EQ(disc->vxNumLoops(), 2);
  AcDbVoidPtrArray parts;
  ASSERT_EQ(disc->explode(parts), Acad::eOk);
  int circles = 0, lines = 0;
  for (void* e : parts) {
    auto* ent = static_cast<AcDbEntity*>(e);
    circles += AcDbCircle::cast(ent) != nullptr;
    lines += AcDbLine::cast(ent) != nullptr;
    delete ent;
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(lines, 4);
  // Scaled by 2 about a far point, mirrored: area times four.
  ASSERT_EQ(disc->transformBy(AcGeMatrix3d::scaling(2.0, AcGePoint3d(1e6, 1e6, 0))), Acad::eOk);
  ASSERT_EQ(disc->transformBy(AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis))),
            Acad::eOk);
  // Mirroring reverses the direction of the loops; the area must still come out positive.
  disc->getArea(area);
  EXPECT_NEAR(area, 4 * (4 * M_PI - 4), 1e-6);
  AcGeMatrix3d stretch;
  // A new matrix is the identity, so this stretches x alone, which would turn the circle into an
  // ellipse.
  stretch.entry[0][0] = 2.0;
  EXPECT_EQ(disc->transformBy(stretch), Acad::eCannotScaleNonUniformly);
  std::unique_ptr<AcDbRegion> copy(AcDbRegion::cast(disc->clone()));
  ASSERT_NE(copy, nullptr);
  // The variable perimeter is reused for the copy's area. It is compared with the area taken
  // before the refused stretch, so it also shows that the refusal changed nothing.
  copy->getArea(perimeter);
  EXPECT_NEAR(perimeter, area, 1e-9);
  // Intersecting with an empty region empties it.
  ASSERT_EQ(copy->booleanOper(AcDb::kBoolIntersect, hole.get()), Acad::eOk);
  EXPECT_TRUE(copy->isNull());
  // A region cannot be its own operand.
  EXPECT_EQ(copy->booleanOper(AcDb::kBoolUnite, copy.get()), Acad::eInvalidInput);
  AcDbVoidPtrArray none;
  EXPECT_EQ(AcDbRegion::createFromCurves(AcDbVoidPtrArray(), none), Acad::eInvalidInput);
}

}  // namespace
