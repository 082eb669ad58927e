// Region booleans beside GEOS on the same shapes in the same run:
//   the union of 1,000 overlapping circles (radius 3 to 6 in a 100 x 100
//   field), and 1,000 small squares (side 2) subtracted from a square of
//   side 200. The library's regions keep the circles as exact arcs; GEOS
//   gets each circle as a polygon of 64 sides. Both sides run the
//   operations one after the other, as the library's common-region
//   operation does; the union also runs in pairs here and as GEOS's
//   cascaded union of all at once.
//   Each benchmark reports the area it obtained.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geos_runtime.h"
#include "host.h"
#include "testing/host_testing.h"

namespace {

// Both shape lists have this length, and every benchmark reports it as its shapes counter.
constexpr int kShapes = 1000;

struct Circle {
  double x, y, r;
};
struct Square {
  double x, y, side;
};

// The list is built on the first call and then shared, so the library and GEOS work on identical
// circles. The braces fix the order of the draws as x, y, radius.
const std::vector<Circle>& circles() {
  static const std::vector<Circle> c = [] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0.0, 100.0), rad(3.0, 6.0);
    std::vector<Circle> out;
    for (int i = 0; i < kShapes; ++i) out.push_back({pos(rng), pos(rng), rad(rng)});
    return out;
  }();
  return c;
}

const std::vector<Square>& squares() {
  static const std::vector<Square> s = [] {
    std::mt19937 rng(11);
    // With side 2, a corner from -95 to 93 keeps each small square inside -95 to 95, clear of the
    // big square's edge at 100. The subtractions therefore only open holes, and at least 40000 -
    // 1000 * 4 = 36000 of the area remains.
    std::uniform_real_distribution<double> pos(-95.0, 93.0);
    std::vector<Square> out;
    for (int i = 0; i < kShapes; ++i) out.push_back({pos(rng), pos(rng), 2.0});
    return out;
  }();
  return s;
}

// Takes ownership of the curve and deletes it once the region is made. The caller owns the
// returned region, which is in no database, and gets null when the curve yields none.
AcDbRegion* regionOf(AcDbCurve* c) {
  AcDbVoidPtrArray curves, regions;
  curves.append(c);
  AcDbRegion::createFromCurves(curves, regions);
  delete c;
  return regions.isEmpty() ? nullptr : static_cast<AcDbRegion*>(regions[0]);
}

AcDbPolyline* squareCurve(double x, double y, double side) {
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(x, y));
  pl->addVertexAt(1, AcGePoint2d(x + side, y));
  pl->addVertexAt(2, AcGePoint2d(x + side, y + side));
  pl->addVertexAt(3, AcGePoint2d(x, y + side));
  // The closed flag supplies the fourth side, so the first corner is not added again.
  pl->setClosed(true);
  return pl;
}

void BM_Library_UnionOfCircles(benchmark::State& state) {
  vxhost::newDrawing();
  double area = 0;
  for (auto _ : state) {
    std::unique_ptr<AcDbRegion> all;
    for (const Circle& c : circles()) {
      std::unique_ptr<AcDbRegion> r(
          regionOf(new AcDbCircle(AcGePoint3d(c.x, c.y, 0), AcGeVector3d::kZAxis, c.r)));
      // The first circle's region becomes the accumulator, which spares a union with an empty
      // region. Later unions change it in place, while r still owns the operand object and frees
      // it at the end of each turn.
      if (!all)
        all = std::move(r);
      else
        all->booleanOper(AcDb::kBoolUnite, r.get());
    }
    all->getArea(area);
    benchmark::DoNotOptimize(area);
  }
  // Each iteration starts again from nothing, so this is the area of one full union, not a sum
  // over iterations. It should come out close to the area the GEOS runs report.
  state.counters["area"] = area;
  state.counters["shapes"] = kShapes;
}
BENCHMARK(BM_Library_UnionOfCircles)->Unit(benchmark::kMillisecond);

// The same union in pairs, as a cascaded union does.
void BM_Library_PairwiseUnionOfCircles(benchmark::State& state) {
  vxhost::newDrawing();
  double area = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<AcDbRegion>> level;
    for (const Circle& c : circles())
      level.emplace_back(regionOf(new AcDbCircle(AcGePoint3d(c.x, c.y, 0), AcGeVector3d::kZAxis, c.r)));
    // Each round halves the list, rounding up: 1000, 500, 250, 125, 63, 32, 16, 8, 4, 2, 1, which
    // is ten rounds. There are 999 unions, as in the sequential form, but most of them join small
    // regions.
    while (level.size() > 1) {
      std::vector<std::unique_ptr<AcDbRegion>> next;
      for (size_t i = 0; i + 1 < level.size(); i += 2) {
        // The union is left in the first region of the pair, which moves up to the next level. The
        // second stays in the old level and is freed when that is replaced below.
        level[i]->booleanOper(AcDb::kBoolUnite, level[i + 1].get());
        next.push_back(std::move(level[i]));
      }
      // A region without a partner moves up unchanged: 125 regions give 62 unions and one carried
      // over, 63 in all. Without this its circles would be missing from the area.
      if (level.size() % 2) next.push_back(std::move(level.back()));
      level = std::move(next);
    }
    level[0]->getArea(area);
    benchmark::DoNotOptimize(area);
  }
  state.counters["area"] = area;
  state.counters["shapes"] = kShapes;
}
BENCHMARK(BM_Library_PairwiseUnionOfCircles)->Unit(benchmark::kMillisecond);

void BM_Library_SquaresFromSquare(benchmark::State& state) {
  vxhost::newDrawing();
  double area = 0;
  for (auto _ : state) {
    std::unique_ptr<AcDbRegion> big(regionOf(squareCurve(-100, -100, 200)));
    for (const Square& s : squares()) {
      std::unique_ptr<AcDbRegion> r(regionOf(squareCurve(s.x, s.y, s.side)));
      big->booleanOper(AcDb::kBoolSubtract, r.get());
    }
    big->getArea(area);
    benchmark::DoNotOptimize(area);
  }
  state.counters["area"] = area;
  state.counters["shapes"] = kShapes;
}
BENCHMARK(BM_Library_SquaresFromSquare)->Unit(benchmark::kMillisecond);

// The GEOS entry points beyond those the shared loader declares.
struct GeosOps {
  // These pointers stay null until geosOps() fills them, so ok must be checked before any of them
  // is called.
  GEOSGeometry* (*unite)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*) = nullptr;
  GEOSGeometry* (*difference)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*) = nullptr;
  GEOSGeometry* (*unaryUnion)(GEOSContextHandle_t, const GEOSGeometry*) = nullptr;
  GEOSGeometry* (*collection)(GEOSContextHandle_t, int type, GEOSGeometry** geoms, unsigned int n) = nullptr;
  int (*area)(GEOSContextHandle_t, const GEOSGeometry*, double*) = nullptr;
  bool ok = false;
};

const GeosOps& geosOps() {
  static GeosOps o = [] {
    GeosOps out;
    // Going through the shared loader first makes its switch for hiding GEOS cover these functions
    // too.
    if (!bench::geos().ok) return out;
    // The handle is never closed, because the function pointers are used until the program ends.
    void* lib = dlopen("libgeos_c.so.1", RTLD_NOW);
    if (!lib) return out;
    auto get = [lib](auto& fn, const char* name) {
      // The cast takes its type from the field being filled. The compiler cannot check that type
      // against the library, so each declaration above must match the real C signature exactly.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    // The chain stops at the first missing symbol and leaves ok false, even though earlier fields
    // are already set.
    out.ok = get(out.unite, "GEOSUnion_r") && get(out.difference, "GEOSDifference_r") &&
             get(out.unaryUnion, "GEOSUnaryUnion_r") && get(out.collection, "GEOSGeom_createCollection_r") &&
             get(out.area, "GEOSArea_r");
    return out;
  }();
  return o;
}

// The corners lie on the circle, starting at (x + r, y) and reaching (x, y + r) at k = 16. The
// polygon is thus inscribed and covers about 99.84% of the circle, so the GEOS union areas come
// out slightly below the library's.
GEOSGeometry* geosCircle(GEOSContextHandle_t ctx, const Circle& c) {
  std::vector<double> x, y;
  for (int k = 0; k < 64; ++k) {
    x.push_back(c.x + c.r * std::cos(k * 2 * M_PI / 64));
    y.push_back(c.y + c.r * std::sin(k * 2 * M_PI / 64));
  }
  return bench::geos().makePolygon(ctx, x, y);
}
GEOSGeometry* geosSquare(GEOSContextHandle_t ctx, double x0, double y0, double side) {
  return bench::geos().makePolygon(ctx, {x0, x0 + side, x0 + side, x0}, {y0, y0, y0 + side, y0 + side});
}

// Runs body(ctx) -> result geometry and reports its area.
template <typename F>
void runGeos(benchmark::State& state, F body) {
  const bench::Geos& g = bench::geos();
  const GeosOps& o = geosOps();
  // This must come before the context is created, since init itself is null when GEOS was not
  // found.
  if (!g.ok || !o.ok) {
    state.SkipWithError(bench::kNoGeos);
    return;
  }
  GEOSContextHandle_t ctx = g.init();
  double area = 0;
  for (auto _ : state) {
    // The body hands over a geometry it no longer owns, and it is destroyed here in every
    // iteration. That cleanup is timed, just as the library benchmarks free their regions inside
    // the loop.
    GEOSGeometry* result = body(ctx, g, o);
    o.area(ctx, result, &area);
    g.destroy(ctx, result);
  }
  // The context must outlive every geometry made with it, so it is finished only after the last
  // result is destroyed.
  g.finish(ctx);
  state.counters["area"] = area;
  state.counters["shapes"] = kShapes;
}

void BM_Geos_UnionOfCircles(benchmark::State& state) {
  runGeos(state, [](GEOSContextHandle_t ctx, const bench::Geos& g, const GeosOps& o) {
    GEOSGeometry* all = nullptr;
    for (const Circle& c : circles()) {
      GEOSGeometry* p = geosCircle(ctx, c);
      if (!all) {
        all = p;
        continue;
      }
      // GEOS returns a new geometry and leaves both inputs with the caller, so the old accumulator
      // and the circle are destroyed once the union exists. Omitting either would leak a geometry
      // per circle.
      GEOSGeometry* u = o.unite(ctx, all, p);
      g.destroy(ctx, all);
      g.destroy(ctx, p);
      all = u;
    }
    return all;
  });
}
BENCHMARK(BM_Geos_UnionOfCircles)->Unit(benchmark::kMillisecond);

void BM_Geos_CascadedUnionOfCircles(benchmark::State& state) {
  runGeos(state, [](GEOSContextHandle_t ctx, const bench::Geos& g, const GeosOps& o) {
    std::vector<GEOSGeometry*> polys;
    for (const Circle& c : circles()) polys.push_back(geosCircle(ctx, c));
    // The collection takes ownership of the polygons, though not of the array that lists them.
    // Destroying coll therefore frees them all, and destroying them one by one as well would free
    // them twice.
    GEOSGeometry* coll =
        o.collection(ctx, 6 /* multipolygon */, polys.data(), static_cast<unsigned>(polys.size()));
    GEOSGeometry* u = o.unaryUnion(ctx, coll);
    g.destroy(ctx, coll);
    return u;
  });
}
BENCHMARK(BM_Geos_CascadedUnionOfCircles)->Unit(benchmark::kMillisecond);

void BM_Geos_SquaresFromSquare(benchmark::State& state) {
  runGeos(state, [](GEOSContextHandle_t ctx, const bench::Geos& g, const GeosOps& o) {
    GEOSGeometry* big = geosSquare(ctx, -100, -100, 200);
    for (const Square& s : squares()) {
      GEOSGeometry* p = geosSquare(ctx, s.x, s.y, s.side);
      // The order of the operands matters: this is big without p. Reversed, it would give only
      // what is left of the small square outside big.
      GEOSGeometry* d = o.difference(ctx, big, p);
      g.destroy(ctx, big);
      g.destroy(ctx, p);
      big = d;
    }
    return big;
  });
}
BENCHMARK(BM_Geos_SquaresFromSquare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
