// Selections by points, layers and filters.
#include "spatial/ArxSelectEntity.h"

#include <algorithm>
#include <string>

#include "records/ArxLayer.h"

// Fills identifier arrays from host selection sets, chosen by the user, by a window, by a chain of
// points or by a filter over the whole drawing. The public methods build the filter or point
// chain, run acedSSGet and pass its status and set to collect, which empties the output array,
// copies the live entities and frees the set. Filter nodes live on the stack and are not released,
// while point chains are allocated by the host and must be released with acutRelRb after the last
// selection that uses them.
VARNOX_DEFINE_UTILITY_CLASS(ArxSelectEntity)

namespace {

// A text filter node on the stack. The value is a private copy of the whole
// string, so a filter of any length reaches the host unchanged.
struct TextFilter {
  // rb points into this string, so the object must outlive the selection call; a copy would still
  // point at the source's text, which is why copying is deleted.
  std::wstring value;
  resbuf rb;
  TextFilter(short code, const CString& text) : value(text.GetString()) {
    rb.rbnext = nullptr;
    rb.restype = code;
    rb.resval.rstring = &value[0];
  }
  TextFilter(const TextFilter&) = delete;
  TextFilter& operator=(const TextFilter&) = delete;
};

// Empties ids and, for a normal selection status, appends the live entities
// of the set and frees it.
void collect(int status, ads_name ss, AcDbObjectIdArray& ids) {
  // Emptied before the status is looked at, so a cancelled or failed selection leaves no old
  // identifiers behind.
  ids.setLogicalLength(0);
  if (status != RTNORM) return;
  Adesk::Int32 len = 0;
  acedSSLength(ss, &len);
  for (Adesk::Int32 i = 0; i < len; ++i) {
    ads_name ent;
    if (acedSSName(ss, i, ent) != RTNORM) continue;
    AcDbObjectId id;
    // Skipped entities make ids shorter than the set, so len is not the final count.
    if (acdbGetObjectId(id, ent) != Acad::eOk || id.isErased()) continue;
    ids.append(id);
  }
  acedSSFree(ss);
}

void crossingWindow(const AcGePoint3d& p1, const AcGePoint3d& p2, const resbuf* filter,
                    AcDbObjectIdArray& ids) {
  // The corners may come in any order: (5,1) and (2,4) become (2,1) and (5,4). The z values are
  // dropped.
  ads_point lo = {std::min(p1.x, p2.x), std::min(p1.y, p2.y), 0.0};
  ads_point hi = {std::max(p1.x, p2.x), std::max(p1.y, p2.y), 0.0};
  ads_name ss;
  // ss is an array and reaches collect as a pointer, so the set is filled before collect's body
  // reads it, in whatever order the arguments are evaluated.
  collect(acedSSGet(L"C", lo, hi, filter, ss), ss, ids);
}

// The point chain of pts: the first node from acutBuildList (z kept or
// set to 0), each further point appended after the previous tail. Null for
// an empty array; the caller releases the chain.
resbuf* pointChain(const AcGePoint3dArray& pts, bool keepFirstZ) {
  if (pts.isEmpty()) return nullptr;
  ads_point first = {pts[0].x, pts[0].y, keepFirstZ ? pts[0].z : 0.0};
  resbuf* head = acutBuildList(RTPOINT, first, 0);
  resbuf* tail = head;
  // When a node cannot be allocated, AddPointToResbuf links null, tail becomes null and the loop
  // ends with a shorter but properly ended chain.
  for (int i = 1; i < pts.length() && tail != nullptr; ++i) {
    ArxSelectEntity::AddPointToResbuf(pts[i], tail);
    tail = tail->rbnext;
  }
  return head;
}

void selectByChain(const AcGePoint3dArray& pts, const ACHAR* mode, bool keepFirstZ, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  resbuf* chain = pointChain(pts, keepFirstZ);
  if (chain == nullptr) return;
  ads_name ss;
  int status = acedSSGet(mode, chain, nullptr, nullptr, ss);
  acutRelRb(chain);
  collect(status, ss, ids);
}

int wholeDrawing(const resbuf* filter, AcDbObjectIdArray& ids) {
  ads_name ss;
  int status = acedSSGet(L"X", nullptr, nullptr, filter, ss);
  collect(status, ss, ids);
  // Reports the selection status, not the length of ids.
  return status == RTNORM ? 1 : 0;
}

}  // namespace

void ArxSelectEntity::AddPointToResbuf(AcGePoint3d pt, resbuf* tail) {
  if (tail == nullptr) return;
  resbuf* rb = acutNewRb(RTPOINT);
  if (rb != nullptr) {
    rb->resval.rpoint[0] = pt.x;
    rb->resval.rpoint[1] = pt.y;
    rb->resval.rpoint[2] = pt.z;
    rb->rbnext = nullptr;
  }
  // Overwrites the link, so tail must be the last node or the nodes after it are lost. A failed
  // allocation stores null here, which still ends the chain.
  tail->rbnext = rb;
}

int ArxSelectEntity::Arx_SelectEntity(AcDbObjectIdArray& ids) { return Arx_SelectEntity(CString(), ids); }

int ArxSelectEntity::Arx_SelectEntity(CString prompt, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  // The prompt is passed as an argument, not as the format, so a percent sign in it prints as it
  // is.
  acutPrintf(L"%s", prompt.IsEmpty() ? L"\n选择实体:" : prompt.GetString());
  ads_name ss;
  collect(acedSSGet(nullptr, nullptr, nullptr, nullptr, ss), ss, ids);
  return ids.isEmpty() ? 0 : 1;
}

int ArxSelectEntity::Arx_SelectEntOfPassPoint(AcGePoint3d pt, AcDbObjectIdArray& ids) {
  // A window one drawing unit wide around the point, whatever the zoom: (10,20) searches from
  // (9.5,19.5) to (10.5,20.5).
  crossingWindow(AcGePoint3d(pt.x - 0.5, pt.y - 0.5, 0.0), AcGePoint3d(pt.x + 0.5, pt.y + 0.5, 0.0), nullptr,
                 ids);
  return ids.isEmpty() ? 0 : 1;
}

void ArxSelectEntity::Arx_SelectEntOfTwoPoint(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectIdArray& ids) {
  crossingWindow(p1, p2, nullptr, ids);
}

void ArxSelectEntity::Arx_SelectEntOfTPtLayer(AcGePoint3d p1, AcGePoint3d p2, CString layer,
                                              AcDbObjectIdArray& ids) {
  // Group code 8 is the layer name; the host matches it as a wildcard pattern.
  TextFilter onLayer(8, layer);
  crossingWindow(p1, p2, &onLayer.rb, ids);
}

void ArxSelectEntity::Arx_SelectEntOfPtXName(AcGePoint3d p1, AcGePoint3d p2, CString appName,
                                             AcDbObjectIdArray& ids) {
  TextFilter app(1001, appName);
  resbuf xdata;
  // The -3 node announces extended data and has to come before the 1001 node with the application
  // name.
  xdata.restype = -3;
  xdata.rbnext = &app.rb;
  crossingWindow(p1, p2, &xdata, ids);
}

void ArxSelectEntity::Arx_SelectEntOfPointArr(AcGePoint3dArray pts, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  resbuf* chain = pointChain(pts, false);
  if (chain == nullptr) return;
  ads_name ss;
  int status = acedSSGet(L"CP", chain, nullptr, nullptr, ss);
  Adesk::Int32 len = 0;
  if (status == RTNORM) acedSSLength(ss, &len);
  // len stays 0 both when the polygon selection fails and when it finds nothing. Two points, for
  // example, form no polygon but do make a fence.
  if (len == 0) {
    // Nothing inside or crossing the polygon (or no polygon): the fence.
    if (status == RTNORM) acedSSFree(ss);
    status = acedSSGet(L"F", chain, nullptr, nullptr, ss);
  }
  // Released only here because the fence attempt uses the same chain again.
  acutRelRb(chain);
  collect(status, ss, ids);
}

void ArxSelectEntity::Arx_SelectEntOfPointWP(AcGePoint3dArray pts, AcDbObjectIdArray& ids) {
  // Takes only entities wholly inside the polygon, with no fence as a second try.
  selectByChain(pts, L"WP", true, ids);
}

void ArxSelectEntity::Arx_SelectEntOfPointArr(AcGePoint3dArray pts, CString mode, AcDbObjectIdArray& ids) {
  // mode goes to the host unchanged, so it has to be one that takes a point list.
  selectByChain(pts, mode.GetString(), true, ids);
}

int ArxSelectEntity::Arx_GetEntFromLayer(AcDbObjectId layerId, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  CString layer;
  // A layer that cannot be turned into a name gives 0 with ids already emptied.
  if (!ArxLayer::Arx_TranLayerIdToName(layerId, layer)) return 0;
  return Arx_GetEntFromLayer(layer, ids);
}

int ArxSelectEntity::Arx_GetEntFromLayer(CString layer, AcDbObjectIdArray& ids) {
  TextFilter onLayer(8, layer);
  return wholeDrawing(&onLayer.rb, ids);
}

int ArxSelectEntity::Arx_GetEntityFromLayer(CString typeName, CString layer, AcDbObjectIdArray& ids) {
  TextFilter ofType(0, typeName);
  TextFilter onLayer(8, layer);
  // Linked nodes must all match, so an entity needs both the type and the layer.
  ofType.rb.rbnext = &onLayer.rb;
  return wholeDrawing(&ofType.rb, ids);
}
