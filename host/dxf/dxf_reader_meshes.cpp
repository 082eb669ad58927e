// The DXF reader: what a mesh's vertices say about the mesh, checked once
// they are read. A face record that names a vertex the mesh lacks, and a
// grid whose vertex count is not M * N, are kept as read with a warning;
// the mesh leaves them out of its geometry.
#include <string>

#include "db/entity_geom_internal.h"
#include "db/meshes.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

void Reader::checkMesh(size_t i, const AcDbEntity* ent) {
  const bool polyface = AcDbPolyFaceMesh::cast(ent) != nullptr;
  const auto* grid = AcDbPolygonMesh::cast(ent);
  if (!polyface && !grid) return;
  auto subs = [&](auto visit) {
    for (size_t k = i + 1;
         k < recs_.size() && recs_[k].kind == kSubEntity && recs_[k].parent == static_cast<int>(i); ++k) {
      const Rec& sr = recs_[k];
      if (sr.skip || sr.id.isNull()) continue;
      if (auto* sub = peekObject<AcDbEntity>(sr.id)) {
        PeekRead peek(sub);
        visit(sr, sub);
      }
    }
  };
  long long vertices = 0;
  if (polyface) {
    subs([&](const Rec&, const AcDbEntity* sub) {
      if (AcDbPolyFaceMeshVertex::cast(sub)) ++vertices;
    });
    subs([&](const Rec& sr, const AcDbEntity* sub) {
      const auto* face = AcDbFaceRecord::cast(sub);
      if (!face) return;
      for (Adesk::UInt16 c = 0; c < 4; ++c) {
        Adesk::Int16 v = 0;
        face->getVertexAt(c, v);
        if (v > vertices) {
          warn(recLine(sr), "the face record names vertex " + std::to_string(v) + " of a mesh of " +
                                std::to_string(vertices) + " vertices; the face is left out of the mesh");
          return;
        }
      }
    });
    return;
  }
  subs([&](const Rec&, const AcDbEntity* sub) {
    const auto* v = AcDbPolygonMeshVertex::cast(sub);
    if (v && v->vertexType() != AcDb::k3dFitVertex) ++vertices;
  });
  const long long m = grid->mSize(), n = grid->nSize();
  if (m < 1 || n < 1 || m * n != vertices)
    warn(recLine(recs_[i]), "the polygon mesh of " + std::to_string(m) + " by " + std::to_string(n) +
                                " vertices holds " + std::to_string(vertices) +
                                "; it is kept without faces or edges");
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
