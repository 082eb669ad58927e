// AcGeCompositeCurve2d: a chain of bounded 2D curves traversed one after the
// other, owning copies of its pieces.
//
// Parameter: the pieces' own parameter intervals laid end to end, starting
// at 0: piece i covers [s_i, s_i + length of its interval], s_0 = 0.
// Unbounded pieces (lines, rays) and null pointers are skipped when the
// composite is built. The pieces are expected to join end to start; nothing
// is checked, and a gap is closed by a straight chord in area().
#pragma once

#include <memory>
#include <vector>

#include "base/ac_array.h"
#include "base/export.h"
#include "curve2d.h"

class VXHOST_API AcGeCompositeCurve2d : public AcGeCurve2d {
 public:
  AcGeCompositeCurve2d();  // no pieces; its interval is [0, 0]
  // Copies each curve of the list.
  explicit AcGeCompositeCurve2d(const AcArray<AcGeCurve2d*>& curveList);
  AcGeCompositeCurve2d(const AcGeCompositeCurve2d& other);
  AcGeCompositeCurve2d& operator=(const AcGeCompositeCurve2d& other);
  ~AcGeCompositeCurve2d() override;

  AcGeCompositeCurve2d& setCurveList(const AcArray<AcGeCurve2d*>& curveList);
  // New copies of the pieces, owned by the caller (the list is emptied first).
  void getCurveList(AcArray<AcGeCurve2d*>& curveList) const;
  // Host extension: the number of pieces and a piece (owned by the composite).
  int numCurves() const { return static_cast<int>(pieces_.size()); }
  const AcGeCurve2d* curveAt(int i) const { return pieces_[static_cast<size_t>(i)].get(); }
  // The piece index and its own parameter at a global parameter (clamped to
  // the range); and back.
  double globalToLocalParam(double param, int& segNum) const;
  double localToGlobalParam(double param, int segNum) const;

  AcGe::EntityId type() const override { return AcGe::kCompositeCrv2d; }
  bool isKindOf(AcGe::EntityId entType) const override;
  AcGeEntity2d* copy() const override { return new AcGeCompositeCurve2d(*this); }
  AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;
  void getInterval(AcGeInterval& intrvl) const override;
  AcGePoint2d evalPoint(double param) const override;
  AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
  double closestParamTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = 1e-12) const override;
  using AcGeCurve2d::length;
  // Exact up to rounding when the pieces are exact (lines, circular and
  // elliptic arcs): the pieces' own areas plus the polygon of their ends.
  bool area(double startParam, double endParam, double& value,
            const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeExtents2d boundBlock() const override;
  AcGeCurve2d& reverseParam() override;

 private:
  void rebuildOffsets();

  std::vector<std::unique_ptr<AcGeCurve2d>> pieces_;
  std::vector<double> offset_;  // global parameter of each piece's start
  std::vector<double> lower_;   // each piece's own lower bound
  std::vector<double> span_;    // each piece's interval length
};
