// AcDbHatch: an area filled with a pattern of lines or solid, bounded by
// loops in the plane of its object coordinate system (normal, elevation).
//
// Loops. Each loop is either a polyline loop (2D vertices with bulges, the
// closing segment implied) or an edge loop (2D curves: segments, circular
// arcs, elliptic arcs, NURBS curves, end to end). Coordinates are object
// coordinates of the hatch's plane. A loop appended from entities becomes a
// polyline loop for one closed lightweight or 2D polyline and an edge loop
// otherwise (a circle, an ellipse, a spline, or lines, arcs and open
// polylines chained end to end); entities that form several closed chains
// give one loop per chain. The hatch copies what it is given: the caller
// keeps the edges it passes in. getLoopAt hands out the hatch's own edges,
// valid until the hatch is next changed; the caller does not delete them.
//
// Associativity: while associative() is on, loops appended from entities
// remember them (getAssocObjIds); the hatch does not follow later changes
// of those entities.
//
// Pattern. A predefined pattern takes its definition lines from the host's
// built-in patterns (SOLID, ANSI31 to ANSI38, NET, ANGLE, BRICK, DOTS,
// CROSS, HONEY, EARTH, LINE, SQUARE, STARS, GRASS...: see
// vxhost::hatchPatternNames); an unknown name is refused. The stored
// definition lines are the pattern's lines already rotated by the pattern
// angle and scaled by the pattern scale, as files carry them. A
// user-defined pattern is parallel lines at patternSpace() (crossed at right
// angles with patternDouble()). A hatch read from a file keeps the
// definition lines it was written with.
//
// evaluateHatch checks every loop and computes the fill lines: eInvalidInput
// for a hatch without loops or with a loop that is open (its curves do not
// join end to end within 1e-8 of the boundary's size); eAmbiguousInput for a
// loop that crosses or overlaps itself; eHatchTooDense (420) when the
// pattern at its scale would need more than kMaxHatchLines lines across the
// boundary, or more than kMaxHatchDashes dashes; eInvalidInput for a pattern
// fill without definition lines. On failure the fill lines are emptied.
//
// getArea: the area of the outer loops minus the islands inside them (the
// even-odd rule over nested loops; with style kIgnore only outermost loops
// count, with kOuter outermost loops and their first islands), exact for
// lines, circular and elliptic arcs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/ac_array.h"
#include "db/entity.h"
#include "ge/ge.h"

using AcGeVoidPointerArray = AcArray<void*>;

namespace vxhost {
struct HatchData;
}

class VXHOST_API AcDbHatch : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbHatch);

  enum HatchObjectType { kHatchObject = 0, kGradientObject = 1 };
  enum HatchLoopType {
    kDefault = 0,
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 0x10,
    kNotClosed = 0x20,
    kSelfIntersecting = 0x40,
    kTextIsland = 0x80,
    kDuplicate = 0x100,
  };
  enum HatchEdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
  enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };

  static constexpr int kMaxHatchLines = 1000000;
  static constexpr int kMaxHatchDashes = 4000000;

  AcDbHatch();
  ~AcDbHatch() override;

  // Plane. The normal is normalised (a zero one is refused).
  AcGeVector3d normal() const;
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double elevation() const;
  Acad::ErrorStatus setElevation(double elevation);

  bool associative() const;
  Acad::ErrorStatus setAssociative(bool isAssociative);

  // Pattern.
  HatchPatternType patternType() const;
  const ACHAR* patternName() const;  // owned by the hatch
  // eInvalidInput for an empty name, or a predefined name the host does
  // not have (nothing changes).
  Acad::ErrorStatus setPattern(HatchPatternType patType, const ACHAR* patName);
  double patternAngle() const;  // radians
  Acad::ErrorStatus setPatternAngle(double angle);
  double patternScale() const;
  Acad::ErrorStatus setPatternScale(double scale);  // eInvalidInput unless > 0 and finite
  double patternSpace() const;
  Acad::ErrorStatus setPatternSpace(double space);  // eInvalidInput unless > 0 and finite
  bool patternDouble() const;
  Acad::ErrorStatus setPatternDouble(bool isDouble);
  int numPatternDefinitions() const;
  Acad::ErrorStatus getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY,
                                           double& offsetX, double& offsetY, AcGeDoubleArray& dashes) const;
  bool isSolidFill() const;
  HatchObjectType hatchObjectType() const;

  HatchStyle hatchStyle() const;
  Acad::ErrorStatus setHatchStyle(HatchStyle style);

  // Loops.
  int numLoops() const;
  Adesk::Int32 loopTypeAt(int loopIndex) const;  // 0 for no such loop
  // A polyline loop: vertices and bulges (eInvalidInput for an edge loop,
  // eInvalidIndex for no such loop).
  Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                              AcGeDoubleArray& bulges) const;
  // An edge loop: the hatch's own edges (AcGeCurve2d*) and their edge
  // types; a polyline loop answers its segments as edges too.
  Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGeVoidPointerArray& edgePtrs,
                              AcGeIntArray& edgeTypes) const;
  // Loops from entities of the hatch's database (eInvalidInput when one is
  // not a bounded curve or none is given; nothing is appended then).
  Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcDbObjectIdArray& dbObjIds);
  // A polyline loop (bulges may be empty or as many as the vertices; at
  // least two vertices).
  Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                               const AcGeDoubleArray& bulges);
  // An edge loop from copies of the caller's edges; each type must match
  // its curve (a segment kLine, a circular arc kCirArc, an elliptic arc
  // kEllArc, a NURBS curve kSpline).
  Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs,
                               const AcGeIntArray& edgeTypes);
  Acad::ErrorStatus removeLoopAt(int loopIndex);
  Acad::ErrorStatus getAssocObjIds(AcDbObjectIdArray& dbObjIds) const;
  Acad::ErrorStatus getAssocObjIdsAt(int loopIndex, AcDbObjectIdArray& dbObjIds) const;

  // Seed points (object coordinates), kept as given.
  int numSeedPoints() const;
  const AcGePoint2d& getSeedPointAt(unsigned int index) const;
  Acad::ErrorStatus appendSeedPoint(const AcGePoint2d& point);

  Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
  // The fill lines of the last successful evaluation (object coordinates);
  // a dot is a line whose ends coincide.
  int numHatchLines() const;
  Acad::ErrorStatus getHatchLineDataAt(int index, AcGePoint2d& startPt, AcGePoint2d& endPt) const;

  Acad::ErrorStatus getArea(double& area) const;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // Pattern fills: one line (a point for a dot) per fill line of the last
  // evaluation, with the hatch's properties; a solid fill gives the
  // boundary's curves. The caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  std::unique_ptr<vxhost::HatchData> d_;
};

namespace vxhost {

// One definition line of a pattern at scale 1 and angle 0 (angle in
// degrees, as pattern files give it).
struct PatternLine {
  double angle, baseX, baseY, offsetX, offsetY;
  std::vector<double> dashes;
};
// The host's built-in pattern of that name (any case); null when unknown.
// SOLID has no lines.
VXHOST_API const std::vector<PatternLine>* builtInHatchPattern(const std::wstring& name);
VXHOST_API std::vector<std::wstring> hatchPatternNames();

}  // namespace vxhost
