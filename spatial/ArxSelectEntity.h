// Selections turned into lists of entity identifiers: an interactive pick,
// crossing windows, polygons and fences, optionally filtered by layer or by
// the application of extended data, and whole-drawing selections by layer
// and entity type.
//
// Every operation empties ids first, then appends in selection-set order
// each selected entity that is not erased; a selection that the host
// rejects or that finds nothing leaves ids empty. Points are current-UCS
// points, as the host's selection takes them (no conversion here); only x
// and y of window corners count (z = 0). Layer, type and application
// filters are the host's wildcard patterns, compared ignoring case, and are
// passed to the host whole, whatever their length. The selection sets made
// here are freed before returning; nothing is printed but the interactive
// prompt.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxSelectEntity {
  VARNOX_UTILITY_CLASS(ArxSelectEntity)

  // Appends a new point node (type RTPOINT, x, y and z of pt) after tail and
  // returns nothing; tail's former successor is overwritten (not released),
  // so tail should be the end of its chain. The chain's owner releases the
  // node with the chain (acutRelRb). A null tail does nothing.
  static void AddPointToResbuf(AcGePoint3d pt, resbuf* tail);

  // The host's interactive selection, after printing "\n选择实体:" (or the
  // prompt, when not empty). 1 when anything was selected.
  static int Arx_SelectEntity(AcDbObjectIdArray& ids);
  static int Arx_SelectEntity(CString prompt, AcDbObjectIdArray& ids);

  // The crossing window of 1 x 1 drawing units centred on (pt.x, pt.y). 1
  // when anything was found.
  static int Arx_SelectEntOfPassPoint(AcGePoint3d pt, AcDbObjectIdArray& ids);
  // The crossing window with corners p1 and p2 in any order.
  static void Arx_SelectEntOfTwoPoint(AcGePoint3d p1, AcGePoint3d p2, AcDbObjectIdArray& ids);
  // The same, keeping entities on layers matching layer.
  static void Arx_SelectEntOfTPtLayer(AcGePoint3d p1, AcGePoint3d p2, CString layer, AcDbObjectIdArray& ids);
  // The same, keeping entities with extended data of an application
  // matching appName.
  static void Arx_SelectEntOfPtXName(AcGePoint3d p1, AcGePoint3d p2, CString appName, AcDbObjectIdArray& ids);

  // The crossing polygon through pts (z ignored); when it finds nothing
  // (also when pts make no polygon, such as two points), the fence through
  // the same points. An empty array asks the host nothing.
  static void Arx_SelectEntOfPointArr(AcGePoint3dArray pts, AcDbObjectIdArray& ids);
  // The window polygon through pts, no fallback.
  static void Arx_SelectEntOfPointWP(AcGePoint3dArray pts, AcDbObjectIdArray& ids);
  // One selection with the caller's mode ("CP", "WP", "F" ...) and the
  // points of pts as the point chain.
  static void Arx_SelectEntOfPointArr(AcGePoint3dArray pts, CString mode, AcDbObjectIdArray& ids);

  // Every entity of the drawing on the layer (by identifier, or by name
  // pattern), of the entity type (DXF name pattern such as "LINE") for
  // Arx_GetEntityFromLayer. 1 when the host's selection found anything; 0
  // when it found nothing or the layer identifier is not a layer.
  static int Arx_GetEntFromLayer(AcDbObjectId layerId, AcDbObjectIdArray& ids);
  static int Arx_GetEntFromLayer(CString layer, AcDbObjectIdArray& ids);
  static int Arx_GetEntityFromLayer(CString typeName, CString layer, AcDbObjectIdArray& ids);
};
