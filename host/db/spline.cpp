// The spline entity: a NURBS curve given by its control points, or by fit
// points it passes through.
#include <algorithm>
#include <cmath>
#include <vector>

#include "db/curves.h"
#include "db/db_internal.h"
#include "db/entity_geom_internal.h"
#include "ge/nurbs_internal.h"

using vxhost::CurveModel;
using vxhost::CurvePiece;

// Keeps a spline as degree, control points, knots and optional weights, and builds a curve from
// them when vxCurveModel is asked. Fit points are a second description kept beside the first:
// fromFitPoints solves for the control points whose curve passes through them, transformBy moves
// both sets, and direct edits of the control data drop the fit points. An empty weight array is
// what marks the curve as non-rational. The constructor and the filers store what they are given,
// so vxCurveModel checks the array sizes again before using them.
VXHOST_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, L"SPLINE", VXHOST_CREATOR(AcDbSpline))

namespace {

// A clamped knot vector with uniformly spaced interior knots.
AcGeDoubleArray clampedUniformKnots(int degree, int numCtrl) {
  // The result has numCtrl + degree + 1 knots as long as numCtrl exceeds degree. Degree 3 with 6
  // control points has 2 interior knots: 0 0 0 0 1/3 2/3 1 1 1 1, ten in all. The degree + 1 equal
  // knots at each end make the curve start and end on its outer control points.
  AcGeDoubleArray k;
  int interior = numCtrl - degree - 1;
  for (int i = 0; i <= degree; ++i) k.append(0.0);
  for (int i = 1; i <= interior; ++i) k.append(static_cast<double>(i) / (interior + 1));
  for (int i = 0; i <= degree; ++i) k.append(1.0);
  return k;
}

}  // namespace

AcDbSpline::AcDbSpline() = default;

// Nothing is validated here and the two trailing tolerances are ignored. With too few control
// points no knots are made up, and vxCurveModel then answers false.
AcDbSpline::AcDbSpline(int degree, Adesk::Boolean rational, Adesk::Boolean closed, Adesk::Boolean periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double, double) {
  degree_ = std::max(1, degree);
  ctrl_ = controlPoints;
  knots_ = knots.isEmpty() && ctrl_.length() > degree_ ? clampedUniformKnots(degree_, ctrl_.length()) : knots;
  if (rational) weights_ = weights;
  closed_ = closed;
  periodic_ = periodic;
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance) {
  fitTol_ = fitTolerance;
  // Order is degree plus one, so order 4 asks for a cubic; orders below 2 give degree 1 and orders
  // above 26 give degree 25. The status is not kept: points that cannot be fitted leave no control
  // points.
  fromFitPoints(fitPoints, std::max(1, std::min(order, 26) - 1));
}

AcDbSpline::~AcDbSpline() = default;

// Works on locals until the system is solved, so each failing return leaves the spline's members
// as they were.
Acad::ErrorStatus AcDbSpline::fromFitPoints(const AcGePoint3dArray& fit, int degree) {
  int n = fit.length();
  if (n < 2) return Acad::eInvalidInput;
  // n points are met by n control points, and a degree p needs at least p + 1 of them. Three
  // points asked for as a cubic become a quadratic, so degree_ can end up lower than requested.
  int p = std::min(degree, n - 1);
  // Chord-length parameters and averaged knots (The NURBS Book, 9.2.1).
  std::vector<double> t(n, 0.0);
  double total = 0.0;
  for (int i = 1; i < n; ++i) total += fit[i].distanceTo(fit[i - 1]);
  // With all points in one place the chord lengths could not be divided by their total.
  if (total <= 0.0) return Acad::eInvalidInput;
  // Points at x = 0, 1 and 4 have a total of 4 and get the parameters 0, 0.25 and 1.
  for (int i = 1; i < n; ++i) t[i] = t[i - 1] + fit[i].distanceTo(fit[i - 1]) / total;
  // The running sum can miss 1 by rounding; the last parameter has to equal the last knot.
  t[n - 1] = 1.0;
  AcGeDoubleArray U;
  for (int i = 0; i <= p; ++i) U.append(0.0);
  // Each interior knot is the mean of p successive parameters. Five evenly spaced points with p =
  // 3 have t = 0, 0.25, 0.5, 0.75, 1 and one interior knot, (0.25 + 0.5 + 0.75) / 3 = 0.5, which
  // makes 4 + 1 + 4 = 9 knots.
  for (int j = 1; j <= n - 1 - p; ++j) {
    double s = 0.0;
    for (int i = j; i < j + p; ++i) s += t[i];
    U.append(s / p);
  }
  for (int i = 0; i <= p; ++i) U.append(1.0);
  // The interpolation system A * P = Q, solved by Gaussian elimination
  // with partial pivoting (n is small for fit data).
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  std::vector<double> N;
  // Row k states that the curve at t[k] is fit point k. Only the p + 1 control points from span -
  // p to span act there, so the rest of the row stays zero.
  for (int k = 0; k < n; ++k) {
    int span = vxhost::ge::nurbs::findSpan(n, p, t[k], U.asArrayPtr());
    vxhost::ge::nurbs::basisFuns(span, t[k], p, U.asArrayPtr(), N);
    for (int j = 0; j <= p; ++j) A[k][span - p + j] = N[j];
  }
  std::vector<AcGePoint3d> rhs(fit.asArrayPtr(), fit.asArrayPtr() + n);
  for (int c = 0; c < n; ++c) {
    int piv = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[piv][c])) piv = r;
    // No usable pivot means no unique solution. Repeating a fit point within the run does this:
    // both copies get the same parameter, hence equal rows, and one eliminates the other to zeros.
    if (std::fabs(A[piv][c]) < 1e-300) return Acad::eInvalidInput;
    std::swap(A[c], A[piv]);
    std::swap(rhs[c], rhs[piv]);
    for (int r = c + 1; r < n; ++r) {
      double f = A[r][c] / A[c][c];
      if (f == 0.0) continue;
      for (int k = c; k < n; ++k) A[r][k] -= f * A[c][k];
      rhs[r] = rhs[r] - (rhs[c].asVector() * f);
    }
  }
  std::vector<AcGePoint3d> P(n);
  // The matrix is upper triangular now, so the points are found from the last row up, each using
  // those already known.
  for (int r = n - 1; r >= 0; --r) {
    AcGeVector3d acc = rhs[r].asVector();
    for (int k = r + 1; k < n; ++k) acc -= P[k].asVector() * A[r][k];
    P[r] = AcGePoint3d::kOrigin + acc / A[r][r];
  }
  // Only from here on is the spline changed. Weights are cleared because the system was solved for
  // a non-rational curve.
  degree_ = p;
  ctrl_.removeAll();
  for (const AcGePoint3d& q : P) ctrl_.append(q);
  knots_ = U;
  weights_.removeAll();
  fit_ = fit;
  // Closed here means only that the ends coincide.
  closed_ = fit.first().isEqualTo(fit.last());
  periodic_ = false;
  return Acad::eOk;
}

int AcDbSpline::degree() const {
  assertReadEnabled();
  return degree_;
}
Adesk::Boolean AcDbSpline::isRational() const {
  assertReadEnabled();
  return !weights_.isEmpty();
}
int AcDbSpline::numControlPoints() const {
  assertReadEnabled();
  return ctrl_.length();
}
Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
  assertReadEnabled();
  if (index < 0 || index >= ctrl_.length()) return Acad::eInvalidIndex;
  point = ctrl_[index];
  return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::setControlPointAt(int index, const AcGePoint3d& point) {
  VX_WRITE_GUARD();
  if (index < 0 || index >= ctrl_.length()) return Acad::eInvalidIndex;
  // Comes after the index check, so a rejected index returns before the object is written to.
  assertWriteEnabled();
  ctrl_[index] = point;
  fit_.removeAll();  // the curve no longer follows its fit data
  return Acad::eOk;
}
int AcDbSpline::numFitPoints() const {
  assertReadEnabled();
  return fit_.length();
}
Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
  assertReadEnabled();
  if (index < 0 || index >= fit_.length()) return Acad::eInvalidIndex;
  point = fit_[index];
  return Acad::eOk;
}
Adesk::Boolean AcDbSpline::hasFitData() const {
  assertReadEnabled();
  return !fit_.isEmpty();
}
Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                           Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights,
                                           double& controlPtTol, double& knotTol) const {
  assertReadEnabled();
  degree = degree_;
  rational = !weights_.isEmpty();
  closed = closed_;
  periodic = periodic_;
  controlPoints = ctrl_;
  knots = knots_;
  weights = weights_;
  // No tolerances are stored; setNurbsData ignores the ones it is passed.
  controlPtTol = 0.0;
  knotTol = 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                           Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                           const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                           double, double) {
  VX_WRITE_GUARD();
  // A cubic needs at least 4 control points.
  if (degree < 1 || controlPoints.length() <= degree) return Acad::eInvalidInput;
  AcGeDoubleArray k = knots.isEmpty() ? clampedUniformKnots(degree, controlPoints.length()) : knots;
  // Knots made by clampedUniformKnots meet this count by construction; it tests the caller's own.
  if (k.length() != controlPoints.length() + degree + 1) return Acad::eInvalidInput;
  if (rational && weights.length() != controlPoints.length()) return Acad::eInvalidInput;
  assertWriteEnabled();
  degree_ = degree;
  ctrl_ = controlPoints;
  knots_ = k;
  // Weights passed with rational false must not be kept, since isRational looks only at whether
  // the array is empty.
  weights_ = rational ? weights : AcGeDoubleArray();
  closed_ = closed;
  periodic_ = periodic;
  fit_.removeAll();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d&, const AcGeVector3d&) {
  VX_WRITE_GUARD();
  if (fitPoints.length() < 2 || degree < 1) return Acad::eInvalidInput;
  // A trial fit on a temporary rejects unusable points before this object is opened for writing.
  // The two tangent vectors are not used.
  AcDbSpline probe;
  if (probe.fromFitPoints(fitPoints, degree) != Acad::eOk) return Acad::eInvalidInput;
  assertWriteEnabled();
  fitTol_ = fitTolerance;
  return fromFitPoints(fitPoints, degree);
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    // An affine map of the control points maps the whole curve, so knots and weights stay. The fit
    // points move along to keep describing the same curve.
    for (int i = 0; i < ctrl_.length(); ++i) ctrl_[i].transformBy(xform);
    for (int i = 0; i < fit_.length(); ++i) fit_[i].transformBy(xform);
  });
}

bool AcDbSpline::vxCurveModel(CurveModel& m) const {
  // The filers can store arrays whose lengths disagree, so the count rule is tested before a curve
  // is built from them.
  if (ctrl_.length() <= degree_ || knots_.length() != ctrl_.length() + degree_ + 1) return false;
  auto* c = weights_.isEmpty() ? new AcGeNurbCurve3d(degree_, knots_, ctrl_)
                               : new AcGeNurbCurve3d(degree_, knots_, ctrl_, weights_);
  if (!c->isValid()) {
    delete c;
    return false;
  }
  AcGeInterval iv;
  c->getInterval(iv);
  m.add(c, iv.lowerBound(), iv.upperBound(), iv.lowerBound(), iv.upperBound());
  return true;
}

Acad::ErrorStatus AcDbSpline::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  // vxDwgInGeometry reads these fields back by position; any change of order or type must be made
  // in both. Each array is preceded by its count.
  filer->writeInt32(degree_);
  filer->writeBool(closed_);
  filer->writeBool(periodic_);
  filer->writeDouble(fitTol_);
  filer->writeInt32(ctrl_.length());
  for (const AcGePoint3d& p : ctrl_) filer->writePoint3d(p);
  filer->writeInt32(knots_.length());
  for (double k : knots_) filer->writeDouble(k);
  filer->writeInt32(weights_.length());
  for (double w : weights_) filer->writeDouble(w);
  filer->writeInt32(fit_.length());
  for (const AcGePoint3d& p : fit_) filer->writePoint3d(p);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbSpline::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  degree_ = n;
  filer->readBool(&closed_);
  filer->readBool(&periodic_);
  filer->readDouble(&fitTol_);
  auto readPoints = [&](AcGePoint3dArray& a) {
    Adesk::Int32 count = 0;
    filer->readInt32(&count);
    a.removeAll();
    // The status test ends the loop once the filer fails, whatever count was read. A count of zero
    // or less leaves the array empty.
    for (int i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      AcGePoint3d p;
      filer->readPoint3d(&p);
      a.append(p);
    }
  };
  auto readDoubles = [&](AcGeDoubleArray& a) {
    Adesk::Int32 count = 0;
    filer->readInt32(&count);
    a.removeAll();
    for (int i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      double v = 0.0;
      filer->readDouble(&v);
      a.append(v);
    }
  };
  readPoints(ctrl_);
  readDoubles(knots_);
  readDoubles(weights_);
  readPoints(fit_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbSpline::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  filer->writeSubclassMarker(L"AcDbSpline");
  AcGePlane plane;
  AcDb::Planarity kind;
  bool planar = getPlane(plane, kind) == Acad::eOk;
  // A straight spline lies in many planes, so it gets no normal.
  if (planar && kind == AcDb::kPlanar) filer->writeVector3d(AcDb::kDxfNormalX, plane.normal());
  // A closed, planar, non-rational spline gives 1 + 8 = 9; a straight, open, rational one gives 4
  // + 8 + 16 = 28.
  int flags = (closed_ ? 1 : 0) | (periodic_ ? 2 : 0) | (weights_.isEmpty() ? 0 : 4) | (planar ? 8 : 0) |
              (planar && kind == AcDb::kLinear ? 16 : 0);
  filer->writeInt16(AcDb::kDxfInt16, static_cast<Adesk::Int16>(flags));
  filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(degree_));
  filer->writeInt16(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(knots_.length()));
  filer->writeInt16(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(ctrl_.length()));
  filer->writeInt16(static_cast<AcDb::DxfCode>(74), static_cast<Adesk::Int16>(fit_.length()));
  filer->writeDouble(static_cast<AcDb::DxfCode>(42), 1e-10);
  filer->writeDouble(static_cast<AcDb::DxfCode>(43), 1e-10);
  if (!fit_.isEmpty()) filer->writeDouble(static_cast<AcDb::DxfCode>(44), fitTol_);
  for (double k : knots_) filer->writeDouble(AcDb::kDxfReal, k);
  for (double w : weights_) filer->writeDouble(static_cast<AcDb::DxfCode>(41), w);
  for (const AcGePoint3d& p : ctrl_) filer->writePoint3d(AcDb::kDxfXCoord, p);
  for (const AcGePoint3d& p : fit_) filer->writePoint3d(static_cast<AcDb::DxfCode>(11), p);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbSpline::vxDxfInGeometry(AcDbDxfFiler* filer) {
  // The groups below append one value at a time, so the arrays must start empty. degree_ is not
  // reset and keeps its value when no group 71 comes.
  ctrl_.removeAll();
  knots_.removeAll();
  weights_.removeAll();
  fit_.removeAll();
  int flags = 0;
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbSpline", [&](const resbuf& rb) {
    switch (rb.restype) {
      case 70:
        flags = rb.resval.rint;
        return true;
      case 71:
        degree_ = std::max<int>(1, rb.resval.rint);
        return true;
      // Accepted but not stored: the counts follow from the arrays as they fill, and the normal is
      // worked out anew by getPlane when writing.
      case 72:
      case 73:
      case 74:
      case 42:
      case 43:
      case 210:
      case 12:
      case 13:
        return true;
      case 44:
        fitTol_ = rb.resval.rreal;
        return true;
      case 40:
        knots_.append(rb.resval.rreal);
        return true;
      case 41:
        weights_.append(rb.resval.rreal);
        return true;
      case 10:
        ctrl_.append(vxhost::rbPoint(rb));
        return true;
      case 11:
        fit_.append(vxhost::rbPoint(rb));
        return true;
      default:
        return false;
    }
  });
  // Applied after all groups are read, so the result does not depend on where the flags stood
  // among them.
  closed_ = (flags & 1) != 0;
  periodic_ = (flags & 2) != 0;
  if (!(flags & 4)) weights_.removeAll();
  // Fit points alone are turned into a curve here, which also replaces closed_ and periodic_ as
  // set from the flags. A copy is passed because fromFitPoints assigns fit_ itself.
  if (ctrl_.isEmpty() && fit_.length() >= 2) fromFitPoints(AcGePoint3dArray(fit_), degree_);
  return es;
}
