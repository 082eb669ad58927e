// What the sources of ArxDraw share.
#pragma once

#include "host.h"

namespace arxdraw {

// System variables written with result buffers built by acutBuildList.
void setShort(const ACHAR* name, int value);
void setReal(const ACHAR* name, double value);
void setPoint2d(const ACHAR* name, double x, double y);
int getShort(const ACHAR* name);
double getReal(const ACHAR* name);
AcGePoint3d getPoint(const ACHAR* name);

// The drawing settings saved when made and written back when destroyed:
// ORTHOMODE, SNAPMODE, SNAPANG, SNAPBASE, SNAPUNIT, OSMODE, COORDS.
class DrawSettings {
 public:
  DrawSettings();
  ~DrawSettings();
  DrawSettings(const DrawSettings&) = delete;
  DrawSettings& operator=(const DrawSettings&) = delete;

 private:
  int ortho_, snap_, osmode_, coords_;
  double snapAng_;
  AcGePoint3d snapBase_, snapUnit_;
};

// The angle in the XY plane from a to b.
double angleOf(const AcGePoint3d& a, const AcGePoint3d& b);

}  // namespace arxdraw
