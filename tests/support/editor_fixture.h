// The fixture of the editor's tests: a fresh drawing (HostTest) and an
// editor back at its defaults: no replies, empty transcript, default system
// variables, no selection sets, the real clock.
#pragma once

#include <string>

#include "ed/ed_testing.h"
#include "host_fixture.h"

class EditorTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    vxhost::resetEditor();
  }
  void TearDown() override {
    vxhost::resetEditor();
    HostTest::TearDown();
  }

  // Scripted replies.
  static void point(double x, double y, double z = 0.0) { vxhost::pushPoint(x, y, z); }
  static void pick(double x, double y, double z = 0.0) { vxhost::pushPick(x, y, z); }
  static void text(const wchar_t* t) { vxhost::pushText(t); }
  static void distance(double d) { vxhost::pushDistance(d); }
  static void enter() { vxhost::pushEnter(); }
  static void esc() { vxhost::pushEsc(); }
  static std::wstring transcript() { return vxhost::transcript(); }

  // A point entity in model space, optionally on a layer.
  AcDbObjectId addPoint(double x, double y, double z = 0.0, const wchar_t* layer = nullptr) {
    auto* p = new AcDbPoint(AcGePoint3d(x, y, z));
    if (layer) p->setLayer(layer);
    return append(p);
  }

  static int getShort(const wchar_t* name) {
    resbuf rb;
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << "variable " << std::string(name, name + wcslen(name));
    return rb.resval.rint;
  }
  static int setShort(const wchar_t* name, int v) {
    resbuf rb;
    rb.restype = RTSHORT;
    rb.resval.rint = static_cast<short>(v);
    return acedSetVar(name, &rb);
  }
  static int setReal(const wchar_t* name, double v) {
    resbuf rb;
    rb.restype = RTREAL;
    rb.resval.rreal = v;
    return acedSetVar(name, &rb);
  }
  static int setPoint(const wchar_t* name, double x, double y, double z = 0.0, short type = RT3DPOINT) {
    resbuf rb;
    rb.restype = type;
    rb.resval.rpoint[0] = x;
    rb.resval.rpoint[1] = y;
    rb.resval.rpoint[2] = z;
    return acedSetVar(name, &rb);
  }
};
