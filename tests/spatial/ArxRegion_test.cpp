// Regions: the library's common-region operations, and the host's exact
// booleans against Shapely on random polygons, circles and polylines with
// arcs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"
#include "support/python_peer.h"

namespace {

// A file name of this process alone: test programs of several builds may
// run at once and share the temporary folder.
std::string unique(const std::string& name) { return std::to_string(getpid()) + "_" + name; }

using RegionTest = EditorTest;

// The caller gets a new polyline that is not yet in a drawing. With closed false only three sides
// remain: the one from (x0, y1) back to (x0, y0) is missing, so nothing is enclosed.
AcDbPolyline* rect(double x0, double y0, double x1, double y1, bool closed = true) {
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(x0, y0));
  pl->addVertexAt(1, AcGePoint2d(x1, y0));
  pl->addVertexAt(2, AcGePoint2d(x1, y1));
  pl->addVertexAt(3, AcGePoint2d(x0, y1));
  pl->setClosed(closed);
  return pl;
}

AcDbObjectIdArray ids1(AcDbObjectId id) {
  AcDbObjectIdArray a;
  a.append(id);
  return a;
}

// An id that does not open as a region gives -1. No area expected in these tests is negative, so a
// missing region cannot pass for an empty one, whose area is 0.
double regionArea(AcDbObjectId id) {
  AcDbRegion* r = nullptr;
  if (acdbOpenObject(r, id, AcDb::kForRead) != Acad::eOk) return -1.0;
  double a = -1.0;
  r->getArea(a);
  r->close();
  return a;
}

TEST_F(RegionTest, CommonRegionsOfSquares) {
  AcDbObjectId big = append(rect(0, 0, 10, 10)), small = append(rect(4, 4, 6, 6));
  AcDbObjectIdArray bigFirst, smallFirst;
  bigFirst.append(big);
  bigFirst.append(small);
  smallFirst.append(small);
  smallFirst.append(big);
  // The first id is the one subtracted from, so order matters: 10 * 10 - 2 * 2 = 96 here.
  EXPECT_NEAR(regionArea(ArxRegion::Arx_CreateCommonRegion(bigFirst)), 96.0, 1e-9);
  // The small square minus the large one is empty: an empty region.
  AcDbObjectId none = ArxRegion::Arx_CreateCommonRegion(smallFirst);
  ASSERT_FALSE(none.isNull());
  EXPECT_NEAR(regionArea(none), 0.0, 1e-12);
  EXPECT_NEAR(regionArea(ArxRegion::Arx_CreateCommonRegion(big, ids1(small))), 96.0, 1e-9);
  EXPECT_TRUE(ArxRegion::Arx_CreateCommonRegion(AcDbObjectIdArray()).isNull());

  // (a) and (b) with nothing to subtract: their intersection.
  AcDbObjectId other = append(rect(5, 5, 15, 15));
  // The squares 0..10 and 5..15 overlap in 5..10 on both axes, which gives 5 * 5 = 25.
  AcDbObjectId common = ArxRegion::Arx_CreateCommonRegion(ids1(big), ids1(other), AcDbObjectIdArray());
  EXPECT_NEAR(regionArea(common), 25.0, 1e-9);
  // ... minus (c).
  AcDbObjectId cut = ArxRegion::Arx_CreateCommonRegion(ids1(big), ids1(other), ids1(small));
  // The small square spans 4..6, but only its 5..6 corner lies in the common part, so just 1 is
  // taken away, not 4.
  EXPECT_NEAR(regionArea(cut), 25.0 - 1.0, 1e-9);

  // A region with an open curve: null, the region unchanged.
  AcDbObjectId open = append(rect(0, 0, 3, 3, false));
  EXPECT_TRUE(ArxRegion::Arx_CreateCommonRegion(common, open).isNull());
  EXPECT_NEAR(regionArea(common), 25.0, 1e-9);
  auto* circle = new AcDbCircle(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 2.0);
  // The circle is centred on the corner (10, 10) of the common square 5..10, so a quarter of the
  // disc lies inside: pi * 2 * 2 / 4 = pi.
  EXPECT_NEAR(regionArea(ArxRegion::Arx_CreateCommonRegion(common, append(circle))), M_PI, 1e-9);
  EXPECT_TRUE(ArxRegion::Arx_CreateCommonRegion(big, small).isNull());  // big is no region
}

TEST_F(RegionTest, OpenLinesFormTheLoopsTheyEnclose) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> lines;
    double area;  // of the first region, -1 for none
  };
  // Lines may come in any order and direction, and may run past their crossings: in the hash sign
  // only the cell from (1, 1) to (2, 2) is closed, area 1. The last case is a 4 by 3 right
  // triangle, area 6, moved to large coordinates.
  const Case cases[] = {
      {"no loop", {{0, 0, 1, 0}, {1, 0, 1, 1}}, -1},
      {"triangle out of order and reversed", {{0, 0, 4, 0}, {0, 3, 0, 0}, {0, 3, 4, 0}}, 6.0},
      {"a hash sign encloses its middle", {{0, 1, 3, 1}, {0, 2, 3, 2}, {1, 0, 1, 3}, {2, 0, 2, 3}}, 1.0},
      {"far from the origin",
       {{1e6, 2e6, 1e6 + 4, 2e6}, {1e6 + 4, 2e6, 1e6, 2e6 + 3}, {1e6, 2e6 + 3, 1e6, 2e6}},
       6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObjectIdArray ids;
    for (const auto& l : c.lines)
      ids.append(append(new AcDbLine(AcGePoint3d(l[0], l[1], 0), AcGePoint3d(l[2], l[3], 0))));
    AcDbObjectId r = ArxRegion::Arx_CreateCommonRegion(ids);
    if (c.area < 0) {
      EXPECT_TRUE(r.isNull());
    } else {
      EXPECT_NEAR(regionArea(r), c.area, 1e-6);
    }
  }
}

// ---- against Shapely ------------------------------------------------------

struct Shape {
  // Held as a plain pointer; the test that builds the shapes deletes it at its end.
  AcDbCurve* curve;               // the boundary (not in the drawing)
  // A ring without a repeated closing point.
  std::vector<AcGePoint2d> fine;  // the same finely flattened
};

// Kind 0 is a circle, 1 a straight-sided polygon, 2 a polygon with arcs. Centres fall in a 10 by
// 10 square while radii reach 5 or 6, so many pairs overlap.
Shape randomShape(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double cx = 1000.0 + u(rng) * 10, cy = 2000.0 + u(rng) * 10;
  Shape s;
  if (kind == 0) {
    double r = 1.0 + u(rng) * 4;
    s.curve = new AcDbCircle(AcGePoint3d(cx, cy, 0), AcGeVector3d::kZAxis, r);
    // The 4096-sided polygon is smaller than the circle by a relative (2 * pi / 4096)^2 / 6, about
    // 4e-7, far below the tolerance of the area comparison.
    for (int k = 0; k < 4096; ++k)
      s.fine.emplace_back(cx + r * std::cos(k * 2 * M_PI / 4096), cy + r * std::sin(k * 2 * M_PI / 4096));
    return s;
  }
  // A star-shaped polygon, with small bulges for kind 2.
  int n = 3 + static_cast<int>(u(rng) * 7);
  std::vector<double> ang;
  for (int k = 0; k < n; ++k) ang.push_back(u(rng) * 2 * M_PI);
  // Sorted angles lead the vertices once round the centre. If a gap exceeds half a turn, the
  // closing edge passes on the side of the other vertices and may still cross their edges.
  std::sort(ang.begin(), ang.end());
  auto* pl = new AcDbPolyline();
  std::vector<AcGePoint2d> pts;
  std::vector<double> bulges;
  for (int k = 0; k < n; ++k) {
    double r = 2.0 + u(rng) * 4;
    pts.emplace_back(cx + r * std::cos(ang[k]), cy + r * std::sin(ang[k]));
    // Bulges lie within -0.2..0.2. A bulge is the tangent of a quarter of the arc's angle, so an
    // arc turns at most 4 * atan(0.2), about 45 degrees, to either side.
    bulges.push_back(kind == 2 ? (u(rng) - 0.5) * 0.4 : 0.0);
    pl->addVertexAt(static_cast<unsigned>(k), pts.back(), bulges.back());
  }
  pl->setClosed(true);
  s.curve = pl;
  for (int k = 0; k < n; ++k) {
    AcGePoint2d a = pts[k], b = pts[(k + 1) % n];
    if (bulges[k] == 0.0) {
      // An edge adds its start but not its end, which the next edge adds; this keeps duplicates
      // out of the ring.
      s.fine.push_back(a);
      continue;
    }
    // The false flag has the bulge read as that tangent, as in the polyline, and not as the height
    // of the arc over its chord.
    AcGeCircArc2d arc(a, b, bulges[k], false);
    AcGePoint2dArray sp;
    arc.getSamplePoints(512, sp);
    // Samples may run from b to a; they are turned round so that the ring keeps its direction.
    if (!sp.isEmpty() && !sp[0].isEqualTo(a)) sp.reverse();
    for (int m = 0; m + 1 < sp.length(); ++m) s.fine.push_back(sp[m]);
  }
  return s;
}

// The caller owns the result, and the curve stays with its shape. Anything but exactly one region
// counts as failure: those made are freed and null is returned.
AcDbRegion* regionOf(AcDbCurve* c) {
  AcDbVoidPtrArray curves, regions;
  curves.append(c);
  if (AcDbRegion::createFromCurves(curves, regions) != Acad::eOk || regions.length() != 1) {
    for (void* r : regions) delete static_cast<AcDbRegion*>(r);
    return nullptr;
  }
  return static_cast<AcDbRegion*>(regions[0]);
}

double distanceToBoundary(const AcDbCurve* c, const AcGePoint3d& p) {
  AcGePoint3d q;
  c->getClosestPointTo(p, q);
  return p.distanceTo(q);
}

TEST(RegionPeer, BooleansAgreeWithShapely) {
  if (!peer::haveShapely()) GTEST_SKIP() << "shapely not found for /usr/bin/python3";
  vxhost::newDrawing();
  std::mt19937 rng(20261226);
  const int kShapes = 120;
  std::vector<Shape> shapes;
  for (int i = 0; i < kShapes; ++i) shapes.push_back(randomShape(rng, i % 3));
  // Cases: pairs with each operation, and triples (a op b) op c.
  struct Case {
    // a, b and c index the shapes, with c = -1 for a pair. Operations 0, 1 and 2 are union,
    // intersection and difference, an order that the script's list and the cast to BoolOperType
    // both rely on.
    int a, b, c, op1, op2;
  };
  std::vector<Case> cases;
  std::uniform_int_distribution<int> pick(0, kShapes - 1), opd(0, 2);
  for (int k = 0; k < 300; ++k) {
    int a = pick(rng), b = pick(rng);
    if (a == b) continue;
    cases.push_back({a, b, -1, k % 3, 0});
  }
  for (int k = 0; k < 150; ++k) {
    int a = pick(rng), b = pick(rng), c = pick(rng);
    if (a == b || b == c || a == c) continue;
    cases.push_back({a, b, c, opd(rng), opd(rng)});
  }
  std::string input = ::testing::TempDir() + unique("region_cases.txt");
  {
    std::ofstream out(input);
    // 17 significant digits bring a double back unchanged, so both sides work on the same
    // coordinates.
    out.precision(17);
    // Shapes go before cases because the script evaluates a case as soon as it reads it.
    for (const Shape& s : shapes) {
      out << "S";
      for (const AcGePoint2d& p : s.fine) out << " " << p.x << " " << p.y;
      out << "\n";
    }
    for (const Case& c : cases)
      out << "C " << c.a << " " << c.b << " " << c.c << " " << c.op1 << " " << c.op2 << "\n";
  }
  // One row is printed for each case line, in input order, so row k belongs to cases[k]. The
  // buffer(0) call rebuilds rings that cross themselves into valid geometry.
  const char* script = R"PY(
import sys
from shapely.geometry import Polygon
shapes, out = [], []
ops = [lambda a, b: a.union(b), lambda a, b: a.intersection(b), lambda a, b: a.difference(b)]
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "S":
        v = list(map(float, f[1:]))
        shapes.append(Polygon(list(zip(v[0::2], v[1::2]))).buffer(0))
    else:
        a, b, c, o1, o2 = map(int, f[1:])
        g = ops[o1](shapes[a], shapes[b])
        if c >= 0:
            g = ops[o2](g, shapes[c])
        print(repr(g.area), int(shapes[a].is_valid and shapes[b].is_valid))
)PY";
  auto peerAreas = peer::runPythonNumbers(unique("region_peer.py"), script, input);
  ASSERT_EQ(peerAreas.size(), cases.size());
  int compared = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE("case " + std::to_string(k) + ": " + std::to_string(c.a) + " " + std::to_string(c.b) + " " +
                 std::to_string(c.c) + " ops " + std::to_string(c.op1) + std::to_string(c.op2));
    // Regions are built anew for each case, since a boolean changes the first operand and empties
    // the second, while the curves are shared between cases.
    std::unique_ptr<AcDbRegion> ra(regionOf(shapes[c.a].curve)), rb(regionOf(shapes[c.b].curve));
    if (!ra || !rb) continue;  // a polyline that crossed itself
    ASSERT_EQ(ra->booleanOper(static_cast<AcDb::BoolOperType>(c.op1), rb.get()), Acad::eOk);
    EXPECT_TRUE(rb->isNull());
    if (c.c >= 0) {
      std::unique_ptr<AcDbRegion> rc(regionOf(shapes[c.c].curve));
      if (!rc) continue;
      ASSERT_EQ(ra->booleanOper(static_cast<AcDb::BoolOperType>(c.op2), rc.get()), Acad::eOk);
    }
    double area = 0;
    ra->getArea(area);
    // The margin has a fixed and a relative part: 2e-4 for an empty result, about 0.01 for an area
    // of 50. It covers the flattened arcs on the Shapely side.
    EXPECT_NEAR(area, peerAreas[k][0], 2e-4 * (1.0 + peerAreas[k][0]));
    // Every vertex of the result lies on an input boundary.
    AcDbVoidPtrArray parts;
    // The area alone could agree by chance. The exploded curves are new objects, so the loop
    // deletes each one, even when it has no start point to check.
    ra->explode(parts);
    for (void* p : parts) {
      auto* cv = static_cast<AcDbCurve*>(p);
      AcGePoint3d s;
      if (cv->getStartPoint(s) == Acad::eOk) {
        double d =
            std::min(distanceToBoundary(shapes[c.a].curve, s), distanceToBoundary(shapes[c.b].curve, s));
        if (c.c >= 0) d = std::min(d, distanceToBoundary(shapes[c.c].curve, s));
        EXPECT_LT(d, 1e-7);
      }
      delete cv;
    }
    ++compared;
  }
  // Skipped cases do not fail by themselves; this bound keeps the test from passing when too few
  // of the at most 450 were compared.
  EXPECT_GT(compared, 300);
  for (Shape& s : shapes) delete s.curve;
}

}  // namespace
