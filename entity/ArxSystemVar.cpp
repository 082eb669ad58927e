// System variables through the host.
#include "entity/ArxSystemVar.h"

#include <cstdlib>

// Passes system variables to and from the host in a resbuf. Each setter fills one through typed
// and hands it to set; each getter gives acedGetVar a zeroed one, copies the field for its own
// type and then calls releaseString.
VARNOX_DEFINE_UTILITY_CLASS(ArxSystemVar)

namespace {

int set(const CString& name, resbuf& rb) { return acedSetVar(name, &rb) == RTNORM ? 1 : 0; }

resbuf typed(short type) {
  resbuf rb{};
  rb.restype = type;
  return rb;
}

// Releases what the host allocated for a string answer.
void releaseString(resbuf& rb) {
  // resval is a union, so rstring is a pointer only when the type is RTSTR; the type must be
  // tested first.
  if (rb.restype == RTSTR && rb.resval.rstring) {
    std::free(rb.resval.rstring);
    rb.resval.rstring = nullptr;
  }
}

}  // namespace

int ArxSystemVar::Arx_setSysVar(CString name, int value) {
  resbuf rb = typed(RTSHORT);
  // Only the low 16 bits survive: 70000 is sent as 4464.
  rb.resval.rint = static_cast<short>(value);
  return set(name, rb);
}

int ArxSystemVar::Arx_setSysVar(CString name, double value) {
  resbuf rb = typed(RTREAL);
  rb.resval.rreal = value;
  return set(name, rb);
}

int ArxSystemVar::Arx_setSysVar(CString name, AcGePoint2d value) {
  resbuf rb = typed(RTPOINT);
  rb.resval.rpoint[0] = value.x;
  rb.resval.rpoint[1] = value.y;
  rb.resval.rpoint[2] = 0.0;
  return set(name, rb);
}

int ArxSystemVar::Arx_setSysVar(CString name, AcGePoint3d value) {
  resbuf rb = typed(RT3DPOINT);
  rb.resval.rpoint[0] = value.x;
  rb.resval.rpoint[1] = value.y;
  rb.resval.rpoint[2] = value.z;
  return set(name, rb);
}

int ArxSystemVar::Arx_setSysVar(CString name, CString value) {
  resbuf rb = typed(RTSTR);
  // The buffer still belongs to value, which lives until the return, so it must not go through
  // releaseString.
  rb.resval.rstring = const_cast<ACHAR*>(value.GetString());
  return set(name, rb);
}

int ArxSystemVar::Arx_getSysVar(CString name, int& value) {
  value = 0;
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  value = rb.resval.rint;
  // Needed in the numeric forms too: asking for a text variable as a number still brings back an
  // allocated string.
  releaseString(rb);
  return 1;
}

int ArxSystemVar::Arx_getSysVar(CString name, double& value) {
  value = 0.0;
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  value = rb.resval.rreal;
  releaseString(rb);
  return 1;
}

int ArxSystemVar::Arx_getSysVar(CString name, AcGePoint2d& value) {
  value = AcGePoint2d(0, 0);
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  value = AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]);
  releaseString(rb);
  return 1;
}

int ArxSystemVar::Arx_getSysVar(CString name, AcGePoint3d& value) {
  value = AcGePoint3d(0, 0, 0);
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  value = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  releaseString(rb);
  return 1;
}

int ArxSystemVar::Arx_getSysVar(CString name, CString& value) {
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  // A variable of another type leaves value untouched, yet the answer is still 1.
  if (rb.restype == RTSTR && rb.resval.rstring) value = rb.resval.rstring;
  releaseString(rb);
  return 1;
}
