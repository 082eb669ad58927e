// Extended data of objects.
#include "records/ArxXData.h"

// Extended data is exchanged as whole resbuf chains: a write opens the object, passes setXData a
// chain that starts with a 1001 node naming the application, and closes the object again. The add
// and the paste link the caller's nodes into that chain without copying them, so their failure
// paths cut the link before they release their own nodes.
VARNOX_DEFINE_UTILITY_CLASS(ArxXData)

namespace {

bool validApp(const wchar_t* appName) { return appName && *appName; }

}  // namespace

int ArxXData::Arx_AddObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data) {
  if (!validApp(appName) || !data) return 0;
  AcDbObject* obj = nullptr;
  if (acdbOpenAcDbObject(obj, id, AcDb::kForWrite) != Acad::eOk) return 0;
  // setXData refuses data under an application name the drawing has not registered, so this has to
  // come first.
  acdbRegApp(appName);
  resbuf* head = acutBuildList(1001, appName, RTNONE);
  if (!head) {
    obj->close();
    return 0;
  }
  head->rbnext = data;
  Acad::ErrorStatus es = obj->setXData(head);
  obj->close();
  if (es != Acad::eOk) {
    // The caller keeps its own chain as it was.
    head->rbnext = nullptr;
    acutRelRb(head);
    return 0;
  }
  data = head;
  return 1;
}

int ArxXData::Arx_PasteObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data) {
  if (!validApp(appName) || !data) return 0;
  AcDbObject* obj = nullptr;
  if (acdbOpenAcDbObject(obj, id, AcDb::kForWrite) != Acad::eOk) return 0;
  resbuf* head = obj->xData(appName);
  resbuf* last = nullptr;
  if (!head) {
    acdbRegApp(appName);
    head = acutBuildList(1001, appName, RTNONE);
    if (!head) {
      obj->close();
      return 0;
    }
  }
  for (last = head; last->rbnext; last = last->rbnext) {
  }
  // last stays on the node just before the caller's chain: data is attached here, and a failed
  // setXData cuts the chain at the same place.
  last->rbnext = data;
  Acad::ErrorStatus es = obj->setXData(head);
  obj->close();
  if (es != Acad::eOk) {
    last->rbnext = nullptr;
    acutRelRb(head);
    return 0;
  }
  data = head;
  return 1;
}

int ArxXData::Arx_ReadObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data) {
  data = nullptr;
  if (!validApp(appName)) return 0;
  AcDbObject* obj = nullptr;
  if (acdbOpenAcDbObject(obj, id, AcDb::kForRead) != Acad::eOk) return 0;
  data = obj->xData(appName);
  obj->close();
  return 1;
}

int ArxXData::Arx_DeleteObjXdata(AcDbObjectId id, const wchar_t* appName) {
  if (!validApp(appName)) return 0;
  AcDbObject* obj = nullptr;
  if (acdbOpenAcDbObject(obj, id, AcDb::kForWrite) != Acad::eOk) return 0;
  // A 1001 node with no values behind it tells the host to drop the data stored under that name.
  resbuf* only = acutNewRb(1001);
  only->resval.rstring = acutNewString(appName);
  Acad::ErrorStatus es = obj->setXData(only);
  acutRelRb(only);
  obj->close();
  return es == Acad::eOk ? 1 : 0;
}
