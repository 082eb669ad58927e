// The drag behind ArxDraw::Arx_DrawArcOf3pt: an arc through a start point,
// a second point and the cursor. Internal to the library.
#pragma once

#include "host.h"

class haulArc3ptJig : public AcEdJig {
 public:
  // start and second in world coordinates.
  haulArc3ptJig(AcGePoint3d start, AcGePoint3d second);
  ~haulArc3ptJig() override;
  haulArc3ptJig(const haulArc3ptJig&) = delete;
  haulArc3ptJig& operator=(const haulArc3ptJig&) = delete;

  DragStatus sampler() override;
  // Fits the arc through the three points and computes the bulge; with the
  // points collinear or the cursor on the start point the arc keeps its
  // last shape and the bulge is 0 (a straight segment).
  Adesk::Boolean update() override;
  AcDbEntity* entity() const override;

  // Creates the arc, drags it with prompt, appends it whatever the drag
  // answered and keeps its identifier.
  void run(const ACHAR* prompt);

  double bulge() const { return m_bulge; }
  AcGePoint3d currentPoint() const { return m_current; }
  AcDbObjectId appendedId() const { return m_appended; }

 private:
  double m_bulge = 0.0;
  AcGePoint3d m_start;
  AcGePoint3d m_second;
  AcGePoint3d m_current;
  AcDbObjectId m_appended;
  AcDbArc* m_arc = nullptr;
};
