// Reading and writing system variables by name, one form per value type.
//
// Setters answer 1 when the host took the value (the integer form cuts the
// value to 16 bits); getters reset their output (0, 0.0, the origin; the
// string form leaves it as it is), then answer 1 and the value when the
// host answered, in the form asked for.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxSystemVar {
  VARNOX_UTILITY_CLASS(ArxSystemVar)

  static int Arx_setSysVar(CString name, int value);
  static int Arx_setSysVar(CString name, double value);
  static int Arx_setSysVar(CString name, AcGePoint2d value);
  static int Arx_setSysVar(CString name, AcGePoint3d value);
  static int Arx_setSysVar(CString name, CString value);
  static int Arx_getSysVar(CString name, int& value);
  static int Arx_getSysVar(CString name, double& value);
  static int Arx_getSysVar(CString name, AcGePoint2d& value);
  static int Arx_getSysVar(CString name, AcGePoint3d& value);
  static int Arx_getSysVar(CString name, CString& value);
};
