// GEOS through its C interface, looked up at run time, for the benchmarks
// that run it beside the library on the same input. Missing library or
// symbols leave ok false; the benchmark then skips.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>
#include <vector>

// The few entry points of the reentrant C interface the benchmarks call,
// declared here from its documented signatures so that building needs no
// GEOS headers: the library is found when a benchmark runs, or not at all.
struct GEOSContextHandle_HS;
struct GEOSGeom_t;
struct GEOSPrepGeom_t;
struct GEOSCoordSeq_t;
typedef GEOSContextHandle_HS* GEOSContextHandle_t;
typedef GEOSGeom_t GEOSGeometry;
typedef GEOSPrepGeom_t GEOSPreparedGeometry;
typedef GEOSCoordSeq_t GEOSCoordSequence;

namespace bench {

struct Geos {
  GEOSContextHandle_t (*init)() = nullptr;
  void (*finish)(GEOSContextHandle_t) = nullptr;
  GEOSCoordSequence* (*seqCreate)(GEOSContextHandle_t, unsigned int size, unsigned int dims) = nullptr;
  int (*seqSetXY)(GEOSContextHandle_t, GEOSCoordSequence*, unsigned int idx, double x, double y) = nullptr;
  GEOSGeometry* (*ring)(GEOSContextHandle_t, GEOSCoordSequence*) = nullptr;
  GEOSGeometry* (*lineString)(GEOSContextHandle_t, GEOSCoordSequence*) = nullptr;
  GEOSGeometry* (*polygon)(GEOSContextHandle_t, GEOSGeometry* shell, GEOSGeometry** holes,
                           unsigned int nholes) = nullptr;
  GEOSGeometry* (*point)(GEOSContextHandle_t, double x, double y) = nullptr;
  const GEOSPreparedGeometry* (*prepare)(GEOSContextHandle_t, const GEOSGeometry*) = nullptr;
  char (*contains)(GEOSContextHandle_t, const GEOSPreparedGeometry*, const GEOSGeometry*) = nullptr;
  char (*intersects)(GEOSContextHandle_t, const GEOSPreparedGeometry*, const GEOSGeometry*) = nullptr;
  GEOSGeometry* (*intersection)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*) = nullptr;
  int (*length)(GEOSContextHandle_t, const GEOSGeometry*, double* length) = nullptr;
  void (*destroy)(GEOSContextHandle_t, GEOSGeometry*) = nullptr;
  void (*destroyPrepared)(GEOSContextHandle_t, const GEOSPreparedGeometry*) = nullptr;
  bool ok = false;

  // The polygon through the ring (x[i], y[i]), closed here.
  GEOSGeometry* makePolygon(GEOSContextHandle_t ctx, const std::vector<double>& x,
                            const std::vector<double>& y) const {
    const unsigned int n = static_cast<unsigned int>(x.size());
    GEOSCoordSequence* seq = seqCreate(ctx, n + 1, 2);
    for (unsigned int i = 0; i <= n; ++i) seqSetXY(ctx, seq, i, x[i % n], y[i % n]);
    return polygon(ctx, ring(ctx, seq), nullptr, 0);
  }
};

const Geos& geos();

inline constexpr const char kNoGeos[] = "GEOS (libgeos_c.so.1, Debian package libgeos-c1v5) not found";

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
    // VARNOX_HIDE_PEERS (not "" or "0") runs as on a machine without GEOS.
    const char* hide = std::getenv("VARNOX_HIDE_PEERS");
    if (hide != nullptr && *hide != '\0' && !(hide[0] == '0' && hide[1] == '\0')) return out;
    void* lib = dlopen("libgeos_c.so.1", RTLD_NOW);
    if (lib == nullptr) return out;
    auto get = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    out.ok = get(out.init, "GEOS_init_r") && get(out.finish, "GEOS_finish_r") &&
             get(out.seqCreate, "GEOSCoordSeq_create_r") && get(out.seqSetXY, "GEOSCoordSeq_setXY_r") &&
             get(out.ring, "GEOSGeom_createLinearRing_r") &&
             get(out.lineString, "GEOSGeom_createLineString_r") &&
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
