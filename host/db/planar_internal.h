// Host internals shared by hatches and regions: 2D curves in the plane of
// an entity's object coordinate system (normal and elevation), the curves
// of entities brought into such a plane, lifting 2D curves back to world
// coordinates, flattening for fill lines and nesting, and closed rings.
#pragma once

#include <memory>
#include <vector>

#include "db/entity.h"
#include "ge/ge.h"

namespace vxhost {

using Curve2dList = std::vector<std::unique_ptr<AcGeCurve2d>>;

// The plane of an object coordinate system: the arbitrary-axis rule on
// normal, raised by elevation along it. paramOf gives object coordinates.
AcGePlane ocsPlane(const AcGeVector3d& normal, double elevation);

// The 2D curve c of the plane (normal, elevation) as a world curve, owned by
// the caller: segments, circular and elliptic arcs and NURBS curves keep
// their kind and parameter. null for other kinds.
AcGeCurve3d* liftCurve(const AcGeCurve2d& c, const AcGeVector3d& normal, double elevation);

// The pieces of a curve entity in the plane, in the curve's order (lines,
// circular arcs, elliptic arcs, NURBS). false for an entity that is not a
// bounded curve.
bool curvePiecesInPlane(const AcDbEntity* ent, const AcGePlane& plane, Curve2dList& pieces);

// Appends points of c from its start to its end, the chord error at most
// tol (its start point is left out when out already ends there).
void flattenCurve(const AcGeCurve2d& c, double tol, std::vector<AcGePoint2d>& out);

// The chain of curves as one ring of points (closing point not repeated).
std::vector<AcGePoint2d> flattenRing(const std::vector<const AcGeCurve2d*>& chain, double tol);

// Winding parity of ring about p (the even-odd rule): true inside.
bool ringContains(const std::vector<AcGePoint2d>& ring, const AcGePoint2d& p);

// Orders and turns pieces so that each starts where the one before ends
// (within tol), starting from the first; the pieces that form a closed
// chain go into chains, one per closed chain; false when some piece does
// not join a closed chain (chains then holds the open chains as well).
bool chainPieces(Curve2dList pieces, double tol, std::vector<Curve2dList>& chains);

// The extents of a chain of 2D curves (exact for lines, arcs, ellipses).
AcGeExtents2d curvesExtents(const std::vector<const AcGeCurve2d*>& curves);

// Whether two curves meet anywhere but at the given joints (within tol):
// the points where consecutive curves of a loop join.
bool curvesMeetOutside(const AcGeCurve2d& a, const AcGeCurve2d& b, const std::vector<AcGePoint2d>& joints,
                       double tol);

}  // namespace vxhost
