// Host internals of hatches: the stored loops, definition lines and kept
// items, shared by the hatch's geometry and its DXF filing.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/ads.h"
#include "db/hatch.h"
#include "db/planar_internal.h"

namespace vxhost {

struct HatchLoop {
  Adesk::Int32 type = 0;
  bool poly = false;
  AcGePoint2dArray verts;
  AcGeDoubleArray bulges;  // as many as verts (0 when not given)
  bool hasBulges = false;
  Curve2dList edges;
  std::vector<int> edgeTypes;
  AcDbObjectIdArray assoc;
  // A polyline loop's segments as edges, made when asked for.
  mutable Curve2dList segs;
  mutable std::vector<int> segTypes;

  HatchLoop() = default;
  HatchLoop(const HatchLoop& o)
      : type(o.type),
        poly(o.poly),
        verts(o.verts),
        bulges(o.bulges),
        hasBulges(o.hasBulges),
        edgeTypes(o.edgeTypes),
        assoc(o.assoc) {
    for (const auto& e : o.edges) edges.emplace_back(e->copyCurve());
  }
  HatchLoop(HatchLoop&&) = default;
  HatchLoop& operator=(HatchLoop&&) = default;

  // The loop as curves (a polyline loop's segments, arcs for bulges).
  const Curve2dList& curves() const {
    if (!poly) return edges;
    if (segs.empty()) {
      int n = verts.length();
      for (int i = 0; i < n; ++i) {
        const AcGePoint2d &a = verts[i], &b = verts[(i + 1) % n];
        if (a.isEqualTo(b)) continue;
        double bulge = i < bulges.length() ? bulges[i] : 0.0;
        if (std::fabs(bulge) > 1e-12) {
          segs.emplace_back(new AcGeCircArc2d(a, b, bulge, false));
          segTypes.push_back(AcDbHatch::kCirArc);
        } else {
          segs.emplace_back(new AcGeLineSeg2d(a, b));
          segTypes.push_back(AcDbHatch::kLine);
        }
      }
    }
    return segs;
  }
  std::vector<const AcGeCurve2d*> curvePtrs() const {
    std::vector<const AcGeCurve2d*> v;
    for (const auto& c : curves()) v.push_back(c.get());
    return v;
  }
  void changed() {
    segs.clear();
    segTypes.clear();
  }
};

struct DefLine {
  double angle = 0, baseX = 0, baseY = 0, offsetX = 0, offsetY = 0;  // radians; drawing units
  std::vector<double> dashes;
};

// An item of the record the hatch keeps as read (gradient data and the like).
struct KeptItems {
  resbuf* head = nullptr;
  KeptItems() = default;
  KeptItems(const KeptItems& o) : head(rbCopyChain(o.head)) {}
  KeptItems& operator=(const KeptItems& o) {
    if (this != &o) {
      acutRelRb(head);
      head = rbCopyChain(o.head);
    }
    return *this;
  }
  ~KeptItems() { acutRelRb(head); }
  void append(const resbuf& rb) {
    resbuf one = rb;
    one.rbnext = nullptr;
    resbuf* c = rbCopyChain(&one);
    if (!c) return;
    resbuf** tail = &head;
    while (*tail) tail = &(*tail)->rbnext;
    *tail = c;
  }
  void clear() {
    acutRelRb(head);
    head = nullptr;
  }
};

struct HatchData {
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double elevation = 0.0;
  bool associative = false;
  AcDbHatch::HatchPatternType patType = AcDbHatch::kPreDefined;
  std::wstring patName;
  double angle = 0.0, scale = 1.0, space = 1.0;
  bool dbl = false;
  bool solid = false;
  std::vector<DefLine> defs;
  AcDbHatch::HatchStyle style = AcDbHatch::kNormal;
  std::vector<HatchLoop> loops;
  std::vector<AcGePoint2d> seeds;
  std::vector<std::pair<AcGePoint2d, AcGePoint2d>> lines;
  double pixelSize = 0.0;
  bool hasPixelSize = false;
  int objectType = 0;
  KeptItems kept;
};

}  // namespace vxhost

namespace vxhost {
// The edge type of a 2D curve (0 for kinds a hatch does not take).
int hatchEdgeType(const AcGeCurve2d& c);
// Recomputes the definition lines of a predefined or user-defined pattern
// from the pattern's name, angle, scale, spacing and double flag.
void rebuildHatchDefs(HatchData& d);
}  // namespace vxhost
