// Hatches: the object and command paths, pattern scale and name, hatch
// areas (against Shapely for holes, nested islands, arcs and splines) and
// boundary recovery.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"
#include "support/python_peer.h"

namespace {

// A file name of this process alone: test programs of several builds may
// run at once and share the temporary folder.
std::string unique(const std::string& name) { return std::to_string(getpid()) + "_" + name; }

// Shared helpers for the hatch tests. Entities are added through append, and the ids it returns
// are what the tests hand to the library calls.
class HatchTest : public EditorTest {
 protected:
  // The corners run counter-clockwise from the lower left. With closed set to false the side from
  // the fourth corner back to the first is missing, which gives the tests an outline that does not
  // bound an area.
  AcDbObjectId square(double x0, double y0, double side, bool closed = true) {
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(x0, y0));
    pl->addVertexAt(1, AcGePoint2d(x0 + side, y0));
    pl->addVertexAt(2, AcGePoint2d(x0 + side, y0 + side));
    pl->addVertexAt(3, AcGePoint2d(x0, y0 + side));
    pl->setClosed(closed);
    return append(pl);
  }
  // Erased entities may still be listed in the block table record, so they are skipped. Comparing
  // this count before and after a call shows whether a failed attempt left a hatch behind.
  int modelSpaceCount() {
    AcDbBlockTable* bt = nullptr;
    db->getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
    int n = 0;
    for (AcDbObjectId id : ms->entityIds())
      if (!id.isErased()) ++n;
    ms->close();
    return n;
  }
  // A hatch in model space with the given loops (vertices and bulges, or
  // edges), of the given loop types.
  AcDbObjectId hatchOf(const std::vector<std::pair<Adesk::Int32, std::vector<AcGeCurve2d*>>>& edgeLoops,
                       const std::vector<std::pair<Adesk::Int32, AcGePoint2dArray>>& polyLoops = {}) {
    // Polyline loops are appended before edge loops, whatever the order of the arguments, so a
    // hatch given both kinds has its polyline loops at the lower indices.
    auto* h = new AcDbHatch();
    h->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    for (const auto& [type, pts] : polyLoops)
      EXPECT_EQ(h->appendLoop(type, pts, AcGeDoubleArray()), Acad::eOk);
    for (const auto& [type, edges] : edgeLoops) {
      AcGeVoidPointerArray ptrs;
      AcGeIntArray types;
      // The pointers and type codes are parallel arrays, one code per edge. A curve that is
      // neither a line, a circular arc nor an elliptical arc is passed as a spline.
      for (AcGeCurve2d* c : edges) {
        ptrs.append(c);
        types.append(c->type() == AcGe::kLineSeg2d    ? AcDbHatch::kLine
                     : c->type() == AcGe::kCircArc2d  ? AcDbHatch::kCirArc
                     : c->type() == AcGe::kEllipArc2d ? AcDbHatch::kEllArc
                                                      : AcDbHatch::kSpline);
      }
      EXPECT_EQ(h->appendLoop(type, ptrs, types), Acad::eOk);
      // The helper takes ownership of the curves: callers pass freshly allocated ones and must not
      // touch them after the call.
      for (AcGeCurve2d* c : edges) delete c;
    }
    return append(h);
  }
};

// Four corners without a repeated closing point, counter-clockwise when x0 < x1 and y0 < y1.
AcGePoint2dArray rectPts(double x0, double y0, double x1, double y1) {
  AcGePoint2dArray p;
  p.append(AcGePoint2d(x0, y0));
  p.append(AcGePoint2d(x1, y0));
  p.append(AcGePoint2d(x1, y1));
  p.append(AcGePoint2d(x0, y1));
  return p;
}

TEST_F(HatchTest, ObjectPathMakesHatchesOnlyWhenTheyEvaluate) {
  AcDbObjectId h;
  // A null id must give 0, a null result id and no new entity in the drawing.
  EXPECT_EQ(ArxHatch::Arx_HatchEntUseColor(AcDbObjectId(), 1, h), 0);
  EXPECT_TRUE(h.isNull());
  EXPECT_EQ(modelSpaceCount(), 0);

  AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.0));
  ASSERT_EQ(ArxHatch::Arx_HatchEntUseColor(circle, 3, h), 1);
  AcDbHatch* hatch = nullptr;
  ASSERT_EQ(acdbOpenObject(hatch, h, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(hatch->colorIndex(), 3);
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_TRUE(hatch->associative());
  EXPECT_EQ(hatch->numLoops(), 1);
  EXPECT_EQ(hatch->loopTypeAt(0), AcDbHatch::kExternal);
  AcDbObjectIdArray assoc;
  hatch->getAssocObjIds(assoc);
  // The one associated object is the source circle, which matches the associative flag checked
  // above.
  EXPECT_EQ(assoc.length(), 1);
  hatch->close();
  double area = 0;
  EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(h, area), 1);
  // The circle has radius 2, so the area is pi * 2 * 2.
  EXPECT_NEAR(area, 4 * M_PI, 1e-9);
  CString name;
  EXPECT_EQ(ArxHatch::Arx_GetHatchPatternName(h, name), 1);
  EXPECT_EQ(name, CString(L"SOLID"));
  // The name still holds SOLID from the call before, so this also proves that a failure on an
  // entity that is no hatch empties the output.
  EXPECT_EQ(ArxHatch::Arx_GetHatchPatternName(circle, name), 0);
  EXPECT_TRUE(name.IsEmpty());

  AcDbObjectId sq = square(0, 0, 10), open = square(20, 0, 10, false), made;
  // The result field does double duty: it is the expected return value and also the expected
  // growth of model space, 1 for a new hatch and 0 for a failure that leaves nothing behind.
  struct Case {
    const char* name;
    AcDbObjectId ent;
    const wchar_t* pattern;
    double scale;
    int result;
    bool message;
  };
  // The order matters. The successful case comes first and its id is kept in made; the later cases
  // all fail, so h must be null once the loop ends.
  const Case cases[] = {
      {"a pattern fill", sq, L"ANSI31", 1.0, 1, false},
      {"empty pattern name", sq, L"", 1.0, 0, false},
      {"an open boundary", open, L"ANSI31", 1.0, 0, false},
      {"an unknown pattern", sq, L"NO_SUCH_PATTERN", 1.0, 0, false},
      {"too dense", sq, L"ANSI31", 1e-6, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxhost::resetEditor();
    int count = modelSpaceCount();
    EXPECT_EQ(ArxHatch::Arx_HatchEntUsePattern(c.ent, c.pattern, 2, c.scale, 0.5, h), c.result);
    EXPECT_EQ(modelSpaceCount(), count + c.result);
    std::wstring t = transcript();
    size_t at = t.find(L"实体的填充比例不正确!");
    EXPECT_EQ(at != std::wstring::npos, c.message);
    // The message must appear once, not repeated: a second search starts just past the first hit
    // and has to find nothing.
    if (at != std::wstring::npos) {
      EXPECT_EQ(t.find(L"实体的填充比例不正确!", at + 1), std::wstring::npos);
    }
    if (c.result) {
      // The failing cases that follow reset h, so the id of the good hatch is saved here for the
      // scale checks after the loop.
      made = h;
      ASSERT_EQ(acdbOpenObject(hatch, h, AcDb::kForRead), Acad::eOk);
      EXPECT_EQ(hatch->colorIndex(), 2);
      EXPECT_DOUBLE_EQ(hatch->patternScale(), c.scale);
      EXPECT_DOUBLE_EQ(hatch->patternAngle(), 0.5);
      // A loose lower bound: it proves that pattern lines were generated without fixing their
      // exact number.
      EXPECT_GT(hatch->numHatchLines(), 10);
      hatch->close();
    }
  }
  EXPECT_TRUE(h.isNull());
  // Of these three calls only the first may take effect. A negative scale and an entity that is no
  // hatch are refused, and the 2.5 read back below shows that the refused -1.0 changed nothing.
  EXPECT_EQ(ArxHatch::Arx_SetHatchScale(made, 2.5), 1);
  EXPECT_EQ(ArxHatch::Arx_SetHatchScale(made, -1.0), 0);
  EXPECT_EQ(ArxHatch::Arx_SetHatchScale(circle, 2.0), 0);
  ASSERT_EQ(acdbOpenObject(hatch, made, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(hatch->patternScale(), 2.5);
  hatch->close();

  // Several entities as one loop: four lines end to end, out of order.
  AcDbObjectIdArray lines;
  lines.append(append(new AcDbLine(AcGePoint3d(30, 0, 0), AcGePoint3d(34, 0, 0))));
  lines.append(append(new AcDbLine(AcGePoint3d(34, 3, 0), AcGePoint3d(30, 3, 0))));
  lines.append(append(new AcDbLine(AcGePoint3d(34, 0, 0), AcGePoint3d(34, 3, 0))));
  lines.append(append(new AcDbLine(AcGePoint3d(30, 3, 0), AcGePoint3d(30, 0, 0))));
  ASSERT_EQ(ArxHatch::Arx_HatchEntUsePattern(lines, L"NET", 1.0, 0.0, h), 1);
  EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(h, area), 1);
  // The lines enclose x from 30 to 34 and y from 0 to 3, so 4 * 3 = 12. A wrong chaining of the
  // unordered sides would not give this area.
  EXPECT_NEAR(area, 12.0, 1e-9);
}

TEST_F(HatchTest, CommandPathTakesTheLastEntity) {
  AcDbObjectId sq = square(0, 0, 10);
  // Set to 1 beforehand so that the check after the call can tell whether the command path puts
  // the variable back.
  setShort(L"CMDECHO", 1);
  AcDbObjectId h;
  ASSERT_EQ(ArxHatch::Arx_HatchEntUseColor2(sq, 4, h), 1);
  EXPECT_EQ(getShort(L"CMDECHO"), 1);
  AcDbHatch* hatch = nullptr;
  ASSERT_EQ(acdbOpenObject(hatch, h, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(hatch->colorIndex(), 4);
  double area = 0;
  hatch->getArea(area);
  EXPECT_NEAR(area, 100.0, 1e-9);
  hatch->close();

  // The command cannot hatch an open line: the last entity is that line,
  // which is left as it was.
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
  AcDbObjectId got;
  EXPECT_EQ(ArxHatch::Arx_HatchEntArrUseColor(AcDbObjectIdArray(), 1, got), 0);
  AcDbObjectIdArray ents;
  ents.append(line);
  EXPECT_EQ(ArxHatch::Arx_HatchEntArrUseColor(ents, 1, got), 0);
  EXPECT_TRUE(got.isNull());
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, line, AcDb::kForRead), Acad::eOk);
  // Colour 256 is ByLayer, the default. The failed call asked for colour 1, so this shows that the
  // line was not recoloured in place of a hatch.
  EXPECT_EQ(e->colorIndex(), 256);
  e->close();
  EXPECT_EQ(ArxHatch::Arx_HatchEntArrUsePattern(ents, L"ANSI31", 1.0, 45.0, 1, got), 0);

  // Several closed entities: one hatch of them; a pattern with a scale and
  // an angle in degrees.
  AcDbObjectIdArray two;
  two.append(square(20, 0, 4));
  two.append(append(new AcDbCircle(AcGePoint3d(40, 0, 0), AcGeVector3d::kZAxis, 1.0)));
  ASSERT_EQ(ArxHatch::Arx_HatchEntArrUsePattern(two, L"ANSI37", 0.5, 30.0, 6, got), 1);
  ASSERT_EQ(acdbOpenObject(hatch, got, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(hatch->numLoops(), 2);
  EXPECT_EQ(hatch->colorIndex(), 6);
  EXPECT_EQ(std::wstring(hatch->patternName()), L"ANSI37");
  // The command path takes degrees while the entity stores radians: 30 becomes pi / 6. The object
  // path tested earlier takes its angle in radians and stores 0.5 as given.
  EXPECT_NEAR(hatch->patternAngle(), 30.0 * M_PI / 180.0, 1e-12);
  hatch->getArea(area);
  // The square of side 4 and the circle of radius 1 lie apart, so their areas add: 16 + pi.
  EXPECT_NEAR(area, 16.0 + M_PI, 1e-9);
  hatch->close();

  // A failed command with an older hatch last: that hatch is recoloured.
  EXPECT_EQ(ArxHatch::Arx_HatchEntArrUseColor(ents, 5, h), 1);
  EXPECT_EQ(h, got);
  ASSERT_EQ(acdbOpenObject(hatch, got, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(hatch->colorIndex(), 5);
  hatch->close();
}

TEST_F(HatchTest, AreasFromTheLoops) {
  struct Case {
    const char* name;
    AcDbObjectId hatch;
    double area;
  };
  // The first two cases differ in loop type alone and must give the same area. In the third, the
  // inner 2 by 2 loop is subtracted: 100 - 4 = 96.
  const Case cases[] = {
      {"10 by 4, external", hatchOf({}, {{AcDbHatch::kExternal, rectPts(0, 0, 10, 4)}}), 40.0},
      {"10 by 4, not external", hatchOf({}, {{AcDbHatch::kDefault, rectPts(0, 0, 10, 4)}}), 40.0},
      {"a hole", hatchOf({}, {{AcDbHatch::kExternal, rectPts(0, 0, 10, 10)}, {0, rectPts(4, 4, 6, 6)}}),
       96.0},
      {"a circle edge", hatchOf({{AcDbHatch::kExternal, {new AcGeCircArc2d(AcGePoint2d(3, 3), 1.0)}}}), M_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at an impossible value, so a call that returned 1 without writing the area would be
    // caught.
    double area = -1;
    EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(c.hatch, area), 1);
    EXPECT_NEAR(area, c.area, 1e-9);
  }
  // Starts at 1 so that the check for 0.0 proves the failing call writes the output.
  double area = 1;
  EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(AcDbObjectId(), area), 0);
  EXPECT_EQ(area, 0.0);
}

// A drawing whose hatch has only a loop without area but is associated with
// two circles of radius 1: the circles' areas count instead.
TEST_F(HatchTest, AreaFallsBackOnTheAssociatedCurves) {
  // Pairs of DXF group code and value. The hatch, handle 1C, has one closed polyline loop of two
  // vertices, (0,0) and (1,0), which encloses nothing; after code 97 it lists two source objects,
  // the circles 1A and 1B.
  const char* dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nCIRCLE\n5\n1A\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n"
      "0\nCIRCLE\n5\n1B\n8\n0\n10\n5\n20\n0\n30\n0\n40\n1\n"
      "0\nHATCH\n5\n1C\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
      "2\nSOLID\n70\n1\n71\n1\n91\n1\n92\n3\n72\n0\n73\n1\n93\n2\n10\n0\n20\n0\n10\n1\n20\n0\n"
      "97\n2\n330\n1A\n330\n1B\n75\n0\n76\n1\n98\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  std::string file = ::testing::TempDir() + unique("assoc_hatch.dxf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(file) << dxf;
  // Built without a default drawing, as a database that is to be filled by readDwgFile must be.
  auto* d = new AcDbDatabase(false, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(file)), Acad::eOk);
  AcDbObjectId h;
  ASSERT_EQ(d->getAcDbObjectId(h, false, AcDbHandle(0x1C)), Acad::eOk);
  double area = 0;
  EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(h, area), 1);
  // Two circles of radius 1 give pi each. The loop itself would have given 0.
  EXPECT_NEAR(area, 2 * M_PI, 1e-9);
  delete d;
}

// Outer loops, holes, islands within holes, arcs and splines: the host's
// area and the library's agree with Shapely's even-odd area of the same
// loops flattened finely.
TEST_F(HatchTest, AreasWithHolesAgreeWithShapely) {
  if (!peer::haveShapely()) GTEST_SKIP() << "shapely not found for /usr/bin/python3";
  using Loops = std::vector<std::vector<AcGeCurve2d*>>;
  // Returns the base pointer so that segments, arcs and splines can share one loop vector. The
  // curves stay allocated until hatchOf deletes them.
  auto seg = [](double x0, double y0, double x1, double y1) {
    return static_cast<AcGeCurve2d*>(new AcGeLineSeg2d(AcGePoint2d(x0, y0), AcGePoint2d(x1, y1)));
  };
  auto rect = [&](double x0, double y0, double x1, double y1) {
    return std::vector<AcGeCurve2d*>{seg(x0, y0, x1, y0), seg(x1, y0, x1, y1), seg(x1, y1, x0, y1),
                                     seg(x0, y1, x0, y0)};
  };
  // A closed cubic: 7 control points and degree 3 need 7 + 3 + 1 = 11 knots. The end knots are
  // repeated four times, so the curve passes through its first and last control points, which
  // coincide. The large offset makes a loss of precision in the area sums show up.
  auto spline = [] {
    AcGePoint2dArray ctrl;
    const double pts[][2] = {{0, 0}, {4, -2}, {8, 0}, {10, 4}, {6, 8}, {2, 6}, {0, 0}};
    for (auto& p : pts) ctrl.append(AcGePoint2d(1e5 + p[0], 2e5 + p[1]));
    AcGeDoubleArray knots;
    for (double k : {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}) knots.append(k);
    return static_cast<AcGeCurve2d*>(new AcGeNurbCurve2d(3, knots, ctrl));
  };
  struct Case {
    const char* name;
    Loops loops;
  };
  // Worked by hand, the first case is 200 - 4 - 12 - 14 = 170, the second 900 - 400 + 196 - 36 =
  // 660, and the third a half disc less a unit disc, 12.5 pi - pi. The expected values used below
  // come from Shapely, not from here.
  std::vector<Case> cases = {
      {"three holes", {rect(0, 0, 20, 10), rect(1, 1, 3, 3), rect(5, 5, 8, 9), rect(12, 2, 19, 4)}},
      {"island in a hole in an island",
       {rect(0, 0, 30, 30), rect(5, 5, 25, 25), rect(8, 8, 22, 22), rect(12, 12, 18, 18)}},
      {"a loop of arcs with an arc hole",
       {{new AcGeCircArc2d(AcGePoint2d(1e6, 1e6), 5.0, 0.0, M_PI), seg(1e6 - 5, 1e6, 1e6 + 5, 1e6)},
        {new AcGeCircArc2d(AcGePoint2d(1e6, 1e6 + 2), 1.0)}}},
      {"a spline loop", {{spline()}}},
  };
  std::string file = ::testing::TempDir() + unique("hatch_loops.txt");
  std::vector<AcDbObjectId> hatches;
  {
    // The enclosing block closes the file before the Python script opens it.
    std::ofstream out(file);
    // 17 significant digits carry a double through text unchanged, which matters for coordinates
    // around 1e6.
    out.precision(17);
    for (Case& c : cases) {
      // An H line opens a case, and each L line after it holds one loop as x y pairs; the script
      // below relies on this layout.
      out << "H\n";
      for (auto& loop : c.loops) {
        out << "L";
        for (AcGeCurve2d* e : loop) {
          AcGePoint2dArray pts;
          // A line is exact with its two ends. Curves get 4000 points, which for a full circle
          // leaves a relative area error of about 4e-7, well inside the tolerance used below.
          e->getSamplePoints(e->type() == AcGe::kLineSeg2d ? 2 : 4000, pts);
          // The last sample of each edge is left out, because it is the first point of the next
          // edge; for the last edge it is the loop's start, and Polygon closes the ring itself.
          for (int k = 0; k + 1 < pts.length(); ++k) out << " " << pts[k].x << " " << pts[k].y;
        }
        out << "\n";
      }
      std::vector<std::pair<Adesk::Int32, std::vector<AcGeCurve2d*>>> loops;
      bool first = true;
      for (auto& loop : c.loops) {
        loops.emplace_back(first ? AcDbHatch::kExternal : AcDbHatch::kDefault, loop);
        first = false;
      }
      // Must come after the sampling above: hatchOf deletes the curves, and the pointers left in
      // cases are not used again.
      hatches.push_back(hatchOf(loops));
    }
  }
  // Folding the loops with symmetric_difference gives the even-odd rule: a point inside two nested
  // loops is outside the fill, inside three it is filled again. One area is printed per case, in
  // the order of the H lines.
  const char* script = R"PY(
import sys
from functools import reduce
from shapely.geometry import Polygon
groups = []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "H":
        groups.append([])
    else:
        v = list(map(float, f[1:]))
        groups[-1].append(Polygon(list(zip(v[0::2], v[1::2]))).buffer(0))
for g in groups:
    print(repr(reduce(lambda a, b: a.symmetric_difference(b), g).area))
)PY";
  auto areas = peer::runPythonNumbers(unique("hatch_area_peer.py"), script, file);
  // Stops here if the script printed too few or too many rows, since the loop below indexes both
  // lists together.
  ASSERT_EQ(areas.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    double lib = -1, host = -1;
    EXPECT_EQ(ArxHatch::Arx_CalAreaOfHatch(hatches[k], lib), 1);
    AcDbHatch* h = nullptr;
    // Opened for write because evaluateHatch regenerates the fill. The host's area is read before
    // that, from the loops as appended.
    ASSERT_EQ(acdbOpenObject(h, hatches[k], AcDb::kForWrite), Acad::eOk);
    h->getArea(host);
    EXPECT_EQ(h->evaluateHatch(), Acad::eOk);
    h->close();
    // The tolerance is relative, as the reference comes from flattened curves: for an area of 170
    // it allows 0.0017.
    EXPECT_NEAR(lib, areas[k][0], 1e-5 * areas[k][0]);
    EXPECT_NEAR(host, areas[k][0], 1e-5 * areas[k][0]);
  }
}

TEST_F(HatchTest, BoundaryRecoveredAsEntities) {
  AcDbObjectId poly = hatchOf({}, {{AcDbHatch::kExternal, rectPts(0, 0, 2, 2)}});
  AcDbObjectIdArray ids;
  ASSERT_EQ(ArxHatch::Arx_GetBoundOfHatch(poly, ids), 1);
  ASSERT_EQ(ids.length(), 1);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(pl->numVerts(), 4u);
  EXPECT_FALSE(pl->isClosed());
  ACHAR* lt = pl->linetype();
  EXPECT_EQ(std::wstring(lt), L"Continuous");
  // linetype() hands back a string that the caller owns, so it is copied for the comparison and
  // then freed.
  acutDelString(lt);
  pl->close();

  AcGePoint2dArray knotsPts;
  AcGePoint2dArray ctrl;
  ctrl.append(AcGePoint2d(0, 4));
  ctrl.append(AcGePoint2d(2, 6));
  ctrl.append(AcGePoint2d(4, 4));
  AcGeDoubleArray knots;
  for (double k : {0, 0, 0, 1, 1, 1}) knots.append(k);
  // Four lines, a clockwise arc from (1, 0) to (0, 1) about the origin, a
  // spline and an ellipse.
  AcGeCircArc2d cw(AcGePoint2d(0, 0), 1.0, 0.0, 1.5 * M_PI, AcGeVector2d::kXAxis, true);
  ASSERT_TRUE(cw.startPoint().isEqualTo(AcGePoint2d(1, 0)));
  ASSERT_TRUE(cw.endPoint().isEqualTo(AcGePoint2d(0, 1)));
  AcDbObjectId edges = hatchOf(
      {{AcDbHatch::kExternal,
        {new AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(4, 0)),
         new AcGeLineSeg2d(AcGePoint2d(4, 0), AcGePoint2d(4, 4)), new AcGeNurbCurve2d(2, knots, ctrl),
         new AcGeLineSeg2d(AcGePoint2d(0, 4), AcGePoint2d(0, 0))}},
       {0, {new AcGeCircArc2d(cw)}},
       {0, {new AcGeEllipArc2d(AcGePoint2d(10, 0), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 2.0, 1.0)}}});
  // ids still holds the polyline from the first part; the length of exactly 5 shows that the call
  // replaces the contents instead of adding to them.
  ASSERT_EQ(ArxHatch::Arx_GetBoundOfHatch(edges, ids), 1);
  ASSERT_EQ(ids.length(), 5);  // three lines, the arc, the ellipse; the spline is lost
  // The entities come back in loop and edge order, which is why the fixed indices 0 to 2, 3 and 4
  // can be used.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ids[i].objectClass(), AcDbLine::desc());
  AcDbArc* arc = nullptr;
  ASSERT_EQ(acdbOpenObject(arc, ids[3], AcDb::kForRead), Acad::eOk);
  // AcDbArc always runs counter-clockwise, so the clockwise arc comes back with its ends swapped:
  // from 90 degrees through 180 and 270 to 0, the same three quarters of the circle.
  EXPECT_NEAR(arc->startAngle(), M_PI / 2, 1e-12);
  EXPECT_NEAR(arc->endAngle(), 0.0, 1e-12);
  arc->close();
  AcDbEllipse* el = nullptr;
  ASSERT_EQ(acdbOpenObject(el, ids[4], AcDb::kForRead), Acad::eOk);
  // Minor over major radius, 1.0 / 2.0.
  EXPECT_NEAR(el->radiusRatio(), 0.5, 1e-12);
  el->close();
  // The entity passed is one of the recovered lines, not a hatch, so the call fails and must leave
  // the list empty.
  EXPECT_EQ(ArxHatch::Arx_GetBoundOfHatch(ids[0], ids), 0);
  EXPECT_TRUE(ids.isEmpty());
}

}  // namespace
