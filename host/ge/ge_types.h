// Kind codes of the geometry library's entities and the small enumerations
// shared by several of its classes.
#pragma once

namespace AcGe {

// What an AcGeEntity2d/AcGeEntity3d is; see isKindOf for the hierarchy.
enum EntityId {
  kEntity2d,
  kEntity3d,
  kPointEnt2d,
  kPointEnt3d,
  kPosition2d,
  kPosition3d,
  kPointOnCurve2d,
  kPointOnCurve3d,
  kBoundBlock2d,
  kBoundBlock3d,
  kCurve2d,
  kCurve3d,
  kLinearEnt2d,
  kLinearEnt3d,
  kLine2d,
  kLine3d,
  kLineSeg2d,
  kLineSeg3d,
  kRay2d,
  kRay3d,
  kCircArc2d,
  kCircArc3d,
  kConic2d,
  kConic3d,
  kEllipArc2d,
  kEllipArc3d,
  kSplineEnt2d,
  kSplineEnt3d,
  kNurbCurve2d,
  kNurbCurve3d,
  kCompositeCrv2d,
  kCompositeCrv3d,
  kSurface,
  kPlanarEnt,
  kPlane,
  kBoundedPlane,
  kCurveCurveInt2d,
  kCurveCurveInt3d,
  kDummy
};

// How two curves meet at an intersection point.
enum AcGeXConfig {
  kNotDefined = 1 << 0,
  kUnknown = 1 << 1,
  kLeftRight = 1 << 2,   // the other curve crosses from left to right
  kRightLeft = 1 << 3,   // ... from right to left
  kLeftLeft = 1 << 4,    // touches from the left (tangency)
  kRightRight = 1 << 5,  // touches from the right (tangency)
  kPointLeft = 1 << 6,
  kPointRight = 1 << 7,
  kLeftOverlap = 1 << 8,
  kOverlapLeft = 1 << 9,
  kRightOverlap = 1 << 10,
  kOverlapRight = 1 << 11,
  kOverlapStart = 1 << 12,
  kOverlapEnd = 1 << 13,
  kOverlapOverlap = 1 << 14
};

enum ErrorCondition {
  kOk,
  k0This,
  k0Arg1,
  k0Arg2,
  kPerpendicularArg1Arg2,
  kEqualArg1Arg2,
  kEqualArg1Arg3,
  kEqualArg2Arg3,
  kLinearlyDependentArg1Arg2Arg3,
  kArg1TooBig,
  kArg1OnThis,
  kArg1InsideThis,
  kNonCoplanarGeometry,
  kDegenerateGeometry,
  kSingularPoint
};

enum KnotParameterization { kChord = 0, kSqrtChord, kUniform, kCustomParameterization, kNotDefinedKnotParam };

}  // namespace AcGe
