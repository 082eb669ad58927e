// The meshes of the old-style polyline: AcDbPolyFaceMesh (vertices, then
// face records that name three or four of them) and AcDbPolygonMesh (an M
// by N grid of vertices). Their vertices are objects of their own, owned
// by the mesh and reached through the vertex iterator, as for
// AcDb2dPolyline and AcDb3dPolyline (see db/polylines.h for how appended
// vertices are taken).
//
// Both meet other entities through their visible edges and explode into
// AcDbFace entities. Content that does not make a mesh (a face record that
// names a vertex the mesh lacks, a grid whose vertex count is not M * N) is
// kept as it is and left out of the geometry: such a face gives no edge
// and no face, such a grid none at all; the vertices still give the
// extents.
#pragma once

#include <memory>

#include "db/polylines.h"

namespace AcDb {
enum PolyMeshType { kSimpleMesh = 0, kQuadSurfaceMesh = 5, kCubicSurfaceMesh = 6, kBezierSurfaceMesh = 8 };
}  // namespace AcDb

// A vertex of a polyface mesh, in world coordinates.
class VXHOST_API AcDbPolyFaceMeshVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolyFaceMeshVertex);
  AcDbPolyFaceMeshVertex();
  explicit AcDbPolyFaceMeshVertex(const AcGePoint3d& position);
  ~AcDbPolyFaceMeshVertex() override;

  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  friend class AcDbPolyFaceMesh;
  AcGePoint3d position_;
};

// A face of a polyface mesh: up to four 1-based indexes of the mesh's
// vertices (0: no corner; a triangle has three). Edge i runs from corner i
// to the next corner that is there. Corner and edge indexes above 3 give
// eInvalidIndex; setVertexAt refuses a vertex index below 0 (eInvalidInput:
// an edge is hidden with makeEdgeInvisibleAt), and the constructor takes
// one as 0.
class VXHOST_API AcDbFaceRecord : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDbFaceRecord);
  AcDbFaceRecord();
  AcDbFaceRecord(Adesk::Int16 vtx0, Adesk::Int16 vtx1, Adesk::Int16 vtx2, Adesk::Int16 vtx3,
                 Adesk::Boolean e0vis = true, Adesk::Boolean e1vis = true, Adesk::Boolean e2vis = true,
                 Adesk::Boolean e3vis = true);
  ~AcDbFaceRecord() override;

  Acad::ErrorStatus getVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16& vertexIndex) const;
  Acad::ErrorStatus setVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16 vertexIndex);
  Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 faceIndex, Adesk::Boolean& visible) const;
  Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 faceIndex);
  Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 faceIndex);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  friend class AcDbPolyFaceMesh;
  Adesk::Int16 vtx_[4] = {0, 0, 0, 0};
  Adesk::UInt16 invisible_ = 0;  // bit i: edge i is invisible
};

class VXHOST_API AcDbPolyFaceMesh : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolyFaceMesh);
  AcDbPolyFaceMesh();
  ~AcDbPolyFaceMesh() override;

  Adesk::Int16 numVertices() const;
  Adesk::Int16 numFaces() const;
  Acad::ErrorStatus appendVertex(AcDbPolyFaceMeshVertex* vertex);
  Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDbPolyFaceMeshVertex* vertex);
  Acad::ErrorStatus appendFaceRecord(AcDbFaceRecord* face);
  Acad::ErrorStatus appendFaceRecord(AcDbObjectId& id, AcDbFaceRecord* face);
  // The vertices and the face records, in the order they were appended.
  AcDbObjectIterator* vertexIterator() const;

  // The box of the vertices; eInvalidExtents without any.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // One new AcDbFace per face record of three or four corners (its
  // invisible edges kept), a line for one of two corners; with this mesh's
  // properties, in no database. The caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // The visible edges, each once.
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxOwnedSubentities(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) override;
  void vxRemoveOwned(AcDbObjectId id) override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  struct Face {
    AcGePoint3d pts[4];
    int corners = 0;
    Adesk::UInt16 invisible = 0;  // bit i: the edge from corner i to the next
    int vtx[4] = {0, 0, 0, 0};
  };
  void collect(std::vector<const AcDbPolyFaceMeshVertex*>& vertices,
               std::vector<const AcDbFaceRecord*>& faces) const;
  // The faces whose corners all name vertices of the mesh, corners packed.
  std::vector<Face> faces() const;
  std::unique_ptr<vxhost::OwnedSubentities> subs_;
};

// A vertex of a polygon mesh, in world coordinates. Control and fit
// vertices are those of a surface-fitted mesh; the geometry of the mesh
// is that of its simple and control vertices.
class VXHOST_API AcDbPolygonMeshVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolygonMeshVertex);
  AcDbPolygonMeshVertex();
  explicit AcDbPolygonMeshVertex(const AcGePoint3d& position);
  ~AcDbPolygonMeshVertex() override;

  AcDb::Vertex3dType vertexType() const;
  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  friend class AcDbPolygonMesh;
  AcGePoint3d position_;
  AcDb::Vertex3dType type_ = AcDb::k3dSimpleVertex;
};

// A grid of M rows of N vertices: vertex (m, n) is the (m * N + n)-th. A
// mesh closed in M joins its last row to its first, one closed in N the
// last column to the first. The surface type and densities are kept for
// the file; the geometry is the grid's.
class VXHOST_API AcDbPolygonMesh : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolygonMesh);
  AcDbPolygonMesh();
  // vertices row by row, mSize * nSize of them.
  AcDbPolygonMesh(AcDb::PolyMeshType type, Adesk::Int16 mSize, Adesk::Int16 nSize,
                  const AcGePoint3dArray& vertices, Adesk::Boolean mClosed = true,
                  Adesk::Boolean nClosed = true);
  ~AcDbPolygonMesh() override;

  AcDb::PolyMeshType polyMeshType() const;
  Acad::ErrorStatus setPolyMeshType(AcDb::PolyMeshType type);
  // Sizes below 1 give eInvalidInput.
  Adesk::Int16 mSize() const;
  Acad::ErrorStatus setMSize(Adesk::Int16 size);
  Adesk::Int16 nSize() const;
  Acad::ErrorStatus setNSize(Adesk::Int16 size);
  Adesk::Boolean isMClosed() const;
  Acad::ErrorStatus makeMClosed();
  Acad::ErrorStatus makeMOpen();
  Adesk::Boolean isNClosed() const;
  Acad::ErrorStatus makeNClosed();
  Acad::ErrorStatus makeNOpen();
  // Surface densities; below 0 gives eInvalidInput.
  Adesk::Int16 mSurfaceDensity() const;
  Acad::ErrorStatus setMSurfaceDensity(Adesk::Int16 density);
  Adesk::Int16 nSurfaceDensity() const;
  Acad::ErrorStatus setNSurfaceDensity(Adesk::Int16 density);

  Acad::ErrorStatus appendVertex(AcDbPolygonMeshVertex* vertex);
  Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDbPolygonMeshVertex* vertex);
  AcDbObjectIterator* vertexIterator() const;

  // The box of the vertices; eInvalidExtents without any.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // One new AcDbFace per cell of the grid, with this mesh's properties, in
  // no database; the caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // The rows and columns of the grid.
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxOwnedSubentities(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) override;
  void vxRemoveOwned(AcDbObjectId id) override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

  // Host internals: the grid's vertices (simple and control ones), or none
  // when their count is not mSize * nSize.
  std::vector<AcGePoint3d> vxGrid() const;

 private:
  std::vector<const AcDbPolygonMeshVertex*> liveVertices() const;
  std::unique_ptr<vxhost::OwnedSubentities> subs_;
  AcDb::PolyMeshType type_ = AcDb::kSimpleMesh;
  Adesk::Int16 m_ = 0, n_ = 0, mDensity_ = 0, nDensity_ = 0;
  bool mClosed_ = false, nClosed_ = false;
};
