// Polylines: the lightweight AcDbPolyline, and the old-style AcDb2dPolyline
// and AcDb3dPolyline whose vertices (AcDb2dVertex, AcDb3dPolylineVertex)
// are objects of their own, owned by the polyline and reached through the
// vertex iterator AcDbObjectIterator.
//
// AcDbPolyline keeps its vertices as 2D points in its own coordinate system
// (the plane with its normal, at its elevation); getPointAt with a 3D point
// gives world coordinates. Segment i runs from vertex i to vertex i + 1
// (for a closed polyline the last one back to vertex 0) with bulge i =
// tan(included angle / 4), positive counter-clockwise about the normal, and
// start and end widths i. The parameter at vertex i is i; within an arc it
// moves linearly with the angle. Indices out of range give eInvalidIndex.
//
// Old-style polylines: a vertex appended to a polyline in a database gets
// an identifier and stays open as it was (the caller closes it); one
// appended to a polyline in no database is copied (the caller still closes,
// and so deletes, its own), and the copies enter the database with the
// polyline. The iterator of a polyline in no database answers null
// identifiers and the copies through entity().
#pragma once

#include <memory>

#include "db/curves.h"
#include "ge/circ_arc2d.h"
#include "ge/circ_arc3d.h"
#include "ge/line_seg3d.h"
#include "ge/linear_ent2d.h"

class AcDb2dPolyline;
class AcDb3dPolyline;

namespace AcDb {
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
}  // namespace AcDb

namespace vxhost {
struct OwnedSubentities;
}

class VXHOST_API AcDbPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolyline);
  enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

  AcDbPolyline();
  explicit AcDbPolyline(unsigned int numVerts);  // reserves room, holds no vertex
  ~AcDbPolyline() override;

  unsigned int numVerts() const {
    assertReadEnabled();
    return static_cast<unsigned int>(pts_.length());
  }
  // Inserts before index (index == numVerts appends). Widths below 0 take
  // the constant width (0 when none).
  Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                double startWidth = -1.0, double endWidth = -1.0);
  Acad::ErrorStatus removeVertexAt(unsigned int index);
  Acad::ErrorStatus reset(Adesk::Boolean reuse, unsigned int numVerts);

  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const {
    assertReadEnabled();
    if (index >= static_cast<unsigned int>(pts_.length())) return Acad::eInvalidIndex;
    pt = pts_[static_cast<int>(index)];
    return Acad::eOk;
  }
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;  // world
  Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
  Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
  Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
  Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
  Acad::ErrorStatus getStartWidthAt(unsigned int index, double& width) const;
  Acad::ErrorStatus getEndWidthAt(unsigned int index, double& width) const;
  // The constant width; eInvalidInput when the widths differ.
  Acad::ErrorStatus getConstantWidth(double& width) const;
  Acad::ErrorStatus setConstantWidth(double width);

  SegType segType(unsigned int index) const;
  // The segment starting at vertex index as a geometry curve, in the
  // polyline's plane (2D) or in world coordinates (3D). eInvalidIndex for
  // no such segment; the line form fails (eNotApplicable) on an arc and the
  // arc form on a line.
  Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg2d& seg) const;
  Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg3d& seg) const;
  Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc2d& arc) const;
  Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const;
  Adesk::Boolean onSegAt(unsigned int index, const AcGePoint2d& pt, double& param) const;

  Adesk::Boolean isClosed() const override;
  void setClosed(Adesk::Boolean closed);
  Acad::ErrorStatus setClosedChecked(Adesk::Boolean closed);
  Adesk::Boolean isOnlyLines() const;
  Adesk::Boolean hasBulges() const;
  Adesk::Boolean hasWidth() const;
  double elevation() const;
  void setElevation(double elevation);
  double thickness() const;
  Acad::ErrorStatus setThickness(double thickness);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

  // An old-style 2D polyline of the same geometry and properties. With
  // transferId (and this polyline in a database, open for write) the new
  // polyline takes over this one's identifier and place (so its groups and
  // draw order) and its extension dictionary; this one is then in no
  // database and the caller deletes it, and closes the new one. Without,
  // the new one is in no database. Either way it has the extended data.
  Acad::ErrorStatus convertTo(AcDb2dPolyline*& newPolyline, Adesk::Boolean transferId = true);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // New lines and arcs, one per segment that is not a point, in no
  // database, with this polyline's properties; the caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  // Adds the boxes of the curve model's pieces to extents without making
  // the model (the same boxes); false when there is no vertex.
  bool vxAddPieceExtents(AcDbExtents& extents) const;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  // A vertex's bulge and widths; the points are kept apart, in a row of
  // their own for the readers of every vertex.
  struct Attr {
    double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
  };
  AcGePoint3d toWorld(const AcGePoint2d& p) const;
  int numSegs() const;
  AcGePoint2dArray pts_;
  AcArray<Attr> attrs_;
  bool closed_ = false;
  double elevation_ = 0.0;
  double thickness_ = 0.0;
  double constantWidth_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A vertex of an old-style polyline. It lives in its polyline: a block
// refuses to take one as an entity of its own (eWrongObjectType).
class VXHOST_API AcDbVertex : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbVertex);
  ~AcDbVertex() override;
  Acad::ErrorStatus vxCheckAppend(AcDbObjectId ownerBlock) const override { return Acad::eWrongObjectType; }

 protected:
  AcDbVertex();
};

class VXHOST_API AcDb2dVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2dVertex);
  AcDb2dVertex();
  // position in the polyline's coordinate system (its z is the polyline's
  // elevation and is ignored).
  explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                        double endWidth = 0.0, double tangent = 0.0);
  ~AcDb2dVertex() override;

  AcDb::Vertex2dType vertexType() const;
  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double bulge() const;
  Acad::ErrorStatus setBulge(double b);
  double startWidth() const;
  Acad::ErrorStatus setStartWidth(double w);
  double endWidth() const;
  Acad::ErrorStatus setEndWidth(double w);
  double tangent() const;
  Acad::ErrorStatus setTangent(double t);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  friend class AcDb2dPolyline;
  AcGePoint3d position_;
  double bulge_ = 0.0, startWidth_ = 0.0, endWidth_ = 0.0, tangent_ = 0.0;
  AcDb::Vertex2dType type_ = AcDb::k2dVertex;
};

class VXHOST_API AcDb3dPolylineVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);
  AcDb3dPolylineVertex();
  explicit AcDb3dPolylineVertex(const AcGePoint3d& position);
  ~AcDb3dPolylineVertex() override;

  AcDb::Vertex3dType vertexType() const;
  AcGePoint3d position() const;  // world
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  friend class AcDb3dPolyline;
  AcGePoint3d position_;
  AcDb::Vertex3dType type_ = AcDb::k3dSimpleVertex;
};

// Walks the objects an entity owns (the vertices of a polyline). The
// iterator is the caller's (delete it); it sees the owner as it was when
// the iterator was made.
class VXHOST_API AcDbObjectIterator {
 public:
  explicit AcDbObjectIterator(std::vector<AcDbEntity*> entities, AcDbObjectIdArray ids);
  virtual ~AcDbObjectIterator();
  void start(bool atEnd = false);
  bool done() const;
  void step(bool backwards = false, bool skipErased = true);
  // The current object's identifier (null for a copy held by an owner in no
  // database) and the object itself, not opened: open it by identifier to
  // read or change it.
  AcDbObjectId objectId() const;
  AcDbEntity* entity() const;
  bool seek(AcDbObjectId id);
  bool seek(const AcDbEntity* entity);

 private:
  std::vector<AcDbEntity*> entities_;
  AcDbObjectIdArray ids_;
  int pos_ = 0;
};

class VXHOST_API AcDb2dPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2dPolyline);
  AcDb2dPolyline();
  // Vertices given in the polyline's coordinate system (their z ignored).
  AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                 Adesk::Boolean closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                 const AcGeDoubleArray* bulges = nullptr);
  ~AcDb2dPolyline() override;

  Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
  Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
  AcDbObjectIterator* vertexIterator() const;
  // The world position of one of this polyline's vertices.
  AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;

  AcDb::Poly2dType polyType() const;
  Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
  Adesk::Boolean isClosed() const override;
  Acad::ErrorStatus setClosed(Adesk::Boolean closed);
  Acad::ErrorStatus makeClosed() { return setClosed(true); }
  Acad::ErrorStatus makeOpen() { return setClosed(false); }
  double elevation() const;
  Acad::ErrorStatus setElevation(double elevation);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double thickness() const;
  Acad::ErrorStatus setThickness(double thickness);
  double defaultStartWidth() const;
  Acad::ErrorStatus setDefaultStartWidth(double w);
  double defaultEndWidth() const;
  Acad::ErrorStatus setDefaultEndWidth(double w);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  void vxOwnedSubentities(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) override;
  void vxRemoveOwned(AcDbObjectId id) override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  std::vector<const AcDb2dVertex*> liveVertices() const;
  std::unique_ptr<vxhost::OwnedSubentities> subs_;
  AcDb::Poly2dType type_ = AcDb::k2dSimplePoly;
  bool closed_ = false;
  double elevation_ = 0.0, thickness_ = 0.0, defStart_ = 0.0, defEnd_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class VXHOST_API AcDb3dPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dPolyline);
  AcDb3dPolyline();
  AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, Adesk::Boolean closed = false);
  ~AcDb3dPolyline() override;

  Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
  Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex);
  AcDbObjectIterator* vertexIterator() const;
  AcDb::Poly3dType polyType() const;
  Acad::ErrorStatus setPolyType(AcDb::Poly3dType type);
  Adesk::Boolean isClosed() const override;
  Acad::ErrorStatus setClosed(Adesk::Boolean closed);
  Acad::ErrorStatus makeClosed() { return setClosed(true); }
  Acad::ErrorStatus makeOpen() { return setClosed(false); }

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  void vxOwnedSubentities(AcDbObjectIdArray& ids) const override;
  Acad::ErrorStatus vxAppendOwnedSubentity(AcDbEntity* sub) override;
  void vxRemoveOwned(AcDbObjectId id) override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  std::vector<const AcDb3dPolylineVertex*> liveVertices() const;
  std::unique_ptr<vxhost::OwnedSubentities> subs_;
  AcDb::Poly3dType type_ = AcDb::k3dSimplePoly;
  bool closed_ = false;
};
