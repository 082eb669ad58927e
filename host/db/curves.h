// Curve entities: AcDbCurve, the interface every curve offers, and the
// curves AcDbLine, AcDbRay, AcDbXline, AcDbCircle, AcDbArc, AcDbEllipse
// and AcDbSpline.
//
// The curve interface. Each curve has a parameter range [start, end]:
//   line      0 to its length (the parameter is the distance from start)
//   ray       0 to infinity, xline minus to plus infinity (distances along
//             the unit direction from the base point)
//   circle    0 to 2 pi, arc its start to end angle (end > start), both
//             measured counter-clockwise about the normal from the x axis
//             of the entity's coordinate system (arbitrary-axis rule)
//   ellipse   its start to end parameter (the angle of the parametric
//             form: point = centre + cos t * major + sin t * minor)
//   spline    its knot range
//   polylines (polylines.h) the vertex index plus the fraction along the
//             segment
// Points and distances beyond the range give eInvalidInput; a point that
// is not on the curve (within 1e-6 of its size) gives eInvalidInput for
// getParamAtPoint / getDistAtPoint. getClosestPointTo with extend measures
// to the extended curve (a line to its infinite line, an arc to its
// circle, an elliptic arc to its ellipse); the form with a direction
// projects the curve and the point along it first. getArea measures the
// curve in its plane as if it were closed by its chord (eInvalidInput for
// an unbounded curve, 0 for a straight one).
//
// Every getter needs the entity open (asserted); setters need it open for
// write and return eNotOpenForWrite, changing nothing, otherwise. Degenerate
// input (a zero normal or direction, a negative radius) is refused with
// eInvalidInput and changes nothing.
#pragma once

#include "db/entity.h"
#include "ge/nurb_curve3d.h"

namespace vxhost {
struct CurveModel;
}

namespace AcDb {
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
}

class VXHOST_API AcDbCurve : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbCurve);
  ~AcDbCurve() override;

  virtual Adesk::Boolean isClosed() const;
  virtual Adesk::Boolean isPeriodic() const;
  // The plane of a planar curve (a line: a plane containing it).
  virtual Adesk::Boolean isPlanar() const;
  virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& type) const;

  virtual Acad::ErrorStatus getStartParam(double& param) const;
  virtual Acad::ErrorStatus getEndParam(double& param) const;
  virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
  virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
  virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
  virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
  virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& deriv) const;
  virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& deriv) const;
  virtual Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& deriv) const;
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                              Adesk::Boolean extend = false) const;
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                              AcGePoint3d& pointOnCurve, Adesk::Boolean extend = false) const;
  virtual Acad::ErrorStatus getArea(double& area) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;

  // Host internals: the curve as pieces in world coordinates (false for a
  // curve without geometry), and with extend the curve as intersections
  // extend it.
  virtual bool vxCurveModel(vxhost::CurveModel& model) const = 0;
  virtual void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const;

 protected:
  AcDbCurve();
};

class VXHOST_API AcDbLine : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLine);
  AcDbLine();
  AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);
  ~AcDbLine() override;

  AcGePoint3d startPoint() const;
  Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
  AcGePoint3d endPoint() const;
  Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d start_, end_;
  double thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A ray: from its base point along its unit direction without end.
class VXHOST_API AcDbRay : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRay);
  AcDbRay();
  ~AcDbRay() override;

  AcGePoint3d basePoint() const;
  Acad::ErrorStatus setBasePoint(const AcGePoint3d& p);
  AcGeVector3d unitDir() const;
  // The direction is normalised; a zero vector gives eInvalidInput.
  Acad::ErrorStatus setUnitDir(const AcGeVector3d& v);
  AcGePoint3d secondPoint() const;  // base point + unit direction
  Acad::ErrorStatus setSecondPoint(const AcGePoint3d& p);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // A ray has no finite extents: eInvalidExtents.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus getArea(double& area) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 protected:
  AcGePoint3d base_;
  AcGeVector3d dir_ = AcGeVector3d::kXAxis;
};

// A construction line: through its base point along its unit direction,
// infinite both ways.
class VXHOST_API AcDbXline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbXline);
  AcDbXline();
  ~AcDbXline() override;

  AcGePoint3d basePoint() const;
  Acad::ErrorStatus setBasePoint(const AcGePoint3d& p);
  AcGeVector3d unitDir() const;
  Acad::ErrorStatus setUnitDir(const AcGeVector3d& v);
  AcGePoint3d secondPoint() const;
  Acad::ErrorStatus setSecondPoint(const AcGePoint3d& p);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus getArea(double& area) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d base_;
  AcGeVector3d dir_ = AcGeVector3d::kXAxis;
};

class VXHOST_API AcDbCircle : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbCircle);
  AcDbCircle();
  AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
  ~AcDbCircle() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& c);
  double radius() const;
  Acad::ErrorStatus setRadius(double r);  // eInvalidInput unless r > 0
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double circumference() const;
  double diameter() const;

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d center_;
  double radius_ = 0.0;
  double thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class VXHOST_API AcDbArc : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbArc);
  AcDbArc();
  // Angles in radians, counter-clockwise about the normal from the x axis
  // of the entity's coordinate system.
  AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
  AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
          double endAngle);
  ~AcDbArc() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& c);
  double radius() const;
  Acad::ErrorStatus setRadius(double r);
  // Angles are kept in [0, 2 pi).
  double startAngle() const;
  Acad::ErrorStatus setStartAngle(double a);
  double endAngle() const;
  Acad::ErrorStatus setEndAngle(double a);
  double totalAngle() const;  // in (0, 2 pi]
  double length() const;
  double thickness() const;
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d center_;
  double radius_ = 0.0;
  double start_ = 0.0, end_ = 0.0;
  double thickness_ = 0.0;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// An ellipse or elliptic arc. The major axis vector carries the major
// radius; radiusRatio = minor / major radius, in (0, 1]. Angles are the
// directions of the end points from the centre measured from the major
// axis; parameters those of the parametric form (equal for a circle).
class VXHOST_API AcDbEllipse : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEllipse);
  AcDbEllipse();
  AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
              double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586);
  ~AcDbEllipse() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& c);
  AcGeVector3d normal() const;
  AcGeVector3d majorAxis() const;
  AcGeVector3d minorAxis() const;
  double radiusRatio() const;
  Acad::ErrorStatus setRadiusRatio(double ratio);
  // eInvalidInput for a zero or non-perpendicular normal and axis, or a
  // ratio outside (0, 1].
  Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                        const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                        double endAngle = 6.283185307179586);
  double startAngle() const;
  Acad::ErrorStatus setStartAngle(double a);
  double endAngle() const;
  Acad::ErrorStatus setEndAngle(double a);
  Acad::ErrorStatus setStartParam(double p);
  Acad::ErrorStatus setEndParam(double p);
  double paramAtAngle(double angle) const;
  double angleAtParam(double param) const;
  bool isNull() const;

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  void vxExtendedGeometry(vxhost::IntersectGeometry& geom) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d center_;
  AcGeVector3d normal_ = AcGeVector3d::kZAxis;
  AcGeVector3d major_ = AcGeVector3d::kXAxis;
  double ratio_ = 1.0;
  double startParam_ = 0.0, endParam_ = 6.283185307179586;
};

// A NURBS curve, given by control points (and knots, weights) or by fit
// points that it interpolates (chord-length parameters, averaged knots).
class VXHOST_API AcDbSpline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSpline);
  AcDbSpline();
  // Knots default to a clamped uniform vector when empty; weights to 1.
  AcDbSpline(int degree, Adesk::Boolean rational, Adesk::Boolean closed, Adesk::Boolean periodic,
             const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
             const AcGeDoubleArray& weights, double controlPtTol = 0.0, double knotTol = 0.0);
  // Interpolates the fit points with a curve of order (degree + 1) in 2..26
  // (fewer points than the order lower the degree).
  AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
  ~AcDbSpline() override;

  int degree() const;
  Adesk::Boolean isRational() const;
  int numControlPoints() const;
  Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
  Acad::ErrorStatus setControlPointAt(int index, const AcGePoint3d& point);
  int numFitPoints() const;
  Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
  Adesk::Boolean hasFitData() const;
  Acad::ErrorStatus getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                 Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                 AcGeDoubleArray& knots, AcGeDoubleArray& weights, double& controlPtTol,
                                 double& knotTol) const;
  Acad::ErrorStatus setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                 Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                 const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                 double controlPtTol = 0.0, double knotTol = 0.0);
  Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                               const AcGeVector3d& startTangent = AcGeVector3d(),
                               const AcGeVector3d& endTangent = AcGeVector3d());

  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  bool vxCurveModel(vxhost::CurveModel& model) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  Acad::ErrorStatus fromFitPoints(const AcGePoint3dArray& fit, int degree);
  int degree_ = 3;
  AcGePoint3dArray ctrl_;
  AcGeDoubleArray knots_;
  AcGeDoubleArray weights_;
  AcGePoint3dArray fit_;
  double fitTol_ = 0.0;
  bool closed_ = false;
  bool periodic_ = false;
};
