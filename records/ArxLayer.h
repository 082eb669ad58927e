// Layers of the working database: lookup, creation, the current layer.
//
// Results are 1 for success and 0 for failure unless said otherwise.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxLayer {
  VARNOX_UTILITY_CLASS(ArxLayer)

  // Makes the layer current, creating it with default properties when it is
  // missing. Returns the layer that was current before, or null when the
  // layer table cannot be opened. A name the drawing refuses leaves the
  // current layer as it was (and still returns it).
  static AcDbObjectId Arx_setLayer(CString name);
  // Finds the layer or creates it with default properties; layerId receives
  // its identifier (null on failure).
  static int Arx_CreateLayer(CString name, AcDbObjectId& layerId);
  // The same, and gives the layer the colour (an existing layer too); the
  // colour 256 (by layer) becomes 7.
  static int Arx_CreateLayer(CString name, int colorIndex, AcDbObjectId& layerId);
  // 1 and the identifier when the layer exists; layerId is null otherwise.
  static int Arx_FindLayerFromName(CString name, AcDbObjectId& layerId);
  static int Arx_JudgeExistLayer(CString name);
  // 1 and the layer's name; on failure 0 and name = "0".
  static int Arx_TranLayerIdToName(AcDbObjectId layerId, CString& name);
};
