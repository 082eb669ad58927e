// GEOS through its C interface, looked up at run time, for the benchmarks
// that run it beside the library on the same input. Missing library or
// symbols leave ok false; the benchmark then skips.
#pragma once

#include <dlfcn.h>

#include <type_traits>
#include <vector>

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

namespace bench {

struct Geos {
  decltype(&GEOS_init_r) init = nullptr;
  decltype(&GEOS_finish_r) finish = nullptr;
  decltype(&GEOSCoordSeq_create_r) seqCreate = nullptr;
  decltype(&GEOSCoordSeq_setXY_r) seqSetXY = nullptr;
  decltype(&GEOSGeom_createLinearRing_r) ring = nullptr;
  decltype(&GEOSGeom_createLineString_r) lineString = nullptr;
  decltype(&GEOSGeom_createPolygon_r) polygon = nullptr;
  decltype(&GEOSGeom_createPointFromXY_r) point = nullptr;
  decltype(&GEOSPrepare_r) prepare = nullptr;
  decltype(&GEOSPreparedContains_r) contains = nullptr;
  decltype(&GEOSPreparedIntersects_r) intersects = nullptr;
  decltype(&GEOSIntersection_r) intersection = nullptr;
  decltype(&GEOSLength_r) length = nullptr;
  decltype(&GEOSGeom_destroy_r) destroy = nullptr;
  decltype(&GEOSPreparedGeom_destroy_r) destroyPrepared = nullptr;
  bool ok = false;

  // The polygon through the ring (x[i], y[i]), closed here.
  GEOSGeometry* makePolygon(GEOSContextHandle_t ctx, const std::vector<double>& x, const std::vector<double>& y) const {
    const unsigned int n = static_cast<unsigned int>(x.size());
    GEOSCoordSequence* seq = seqCreate(ctx, n + 1, 2);
    for (unsigned int i = 0; i <= n; ++i) seqSetXY(ctx, seq, i, x[i % n], y[i % n]);
    return polygon(ctx, ring(ctx, seq), nullptr, 0);
  }
};

const Geos& geos();

inline constexpr const char kNoGeos[] = "libgeos_c.so.1 not found";

// A GEOS context holding the polygon through a ring and its prepared form,
// for the life of one benchmark.
struct GeosArea {
  const Geos& g;
  GEOSContextHandle_t ctx;
  GEOSGeometry* poly;
  const GEOSPreparedGeometry* prepared;
  GeosArea(const Geos& geos, const std::vector<double>& x, const std::vector<double>& y)
      : g(geos), ctx(geos.init()), poly(geos.makePolygon(ctx, x, y)), prepared(geos.prepare(ctx, poly)) {}
  ~GeosArea() {
    g.destroyPrepared(ctx, prepared);
    g.destroy(ctx, poly);
    g.finish(ctx);
  }
  GeosArea(const GeosArea&) = delete;
  GeosArea& operator=(const GeosArea&) = delete;
};

inline const Geos& geos() {
  static Geos g = [] {
    Geos out;
    void* lib = dlopen("libgeos_c.so.1", RTLD_NOW);
    if (lib == nullptr) return out;
    auto get = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    out.ok = get(out.init, "GEOS_init_r") && get(out.finish, "GEOS_finish_r") &&
             get(out.seqCreate, "GEOSCoordSeq_create_r") && get(out.seqSetXY, "GEOSCoordSeq_setXY_r") &&
             get(out.ring, "GEOSGeom_createLinearRing_r") && get(out.lineString, "GEOSGeom_createLineString_r") &&
             get(out.polygon, "GEOSGeom_createPolygon_r") && get(out.point, "GEOSGeom_createPointFromXY_r") &&
             get(out.prepare, "GEOSPrepare_r") && get(out.contains, "GEOSPreparedContains_r") &&
             get(out.intersects, "GEOSPreparedIntersects_r") && get(out.intersection, "GEOSIntersection_r") &&
             get(out.length, "GEOSLength_r") && get(out.destroy, "GEOSGeom_destroy_r") &&
             get(out.destroyPrepared, "GEOSPreparedGeom_destroy_r");
    return out;
  }();
  return g;
}

}  // namespace bench
