// The drag behind ArxDraw::Arx_DrawArc: an arc leaving a start point in a
// given direction and ending at the cursor, shown as a two-vertex
// lightweight polyline. Internal to the library.
//
// The sampler compares each cursor position with this jig's previous
// sample (the origin before its first one), so that a new drag that starts
// where an earlier one ended still updates its arc.
#pragma once

#include "host.h"

class haulArcJig : public AcEdJig {
 public:
  // tangentAngle in radians from the x axis; start in world coordinates.
  haulArcJig(double tangentAngle, AcGePoint3d start);
  ~haulArcJig() override;
  haulArcJig(const haulArcJig&) = delete;
  haulArcJig& operator=(const haulArcJig&) = delete;

  DragStatus sampler() override;
  Adesk::Boolean update() override;
  AcDbEntity* entity() const override;

  // Creates the polyline, drags it with prompt, appends it whatever the drag
  // answered and keeps its identifier.
  void run(const ACHAR* prompt);

  double bulge() const { return m_bulge; }
  AcGePoint3d endPoint() const { return m_end; }
  AcDbObjectId appendedId() const { return m_appended; }

 private:
  AcDbPolyline* m_polyline = nullptr;
  double m_bulge = 0.0;
  double m_tangent;
  AcGePoint3d m_start;
  AcGePoint3d m_end;
  AcDbObjectId m_appended;
  AcGePoint3d m_previousSample;
};
