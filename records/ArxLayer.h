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

  // All layer names, in table order.
  static void Arx_GetCLayerNameArr(CStringArray& names);
  // The identifiers of all layers that are on (frozen or not).
  static void Arx_GetCLayerIsOn(AcDbObjectIdArray& layerIds);
  // Sets on/off, frozen and locked, in that order (the host may refuse to
  // freeze the current layer; the others are still set). 0 when the layer
  // cannot be opened.
  static int Arx_SetLayerState(CString name, bool off, bool frozen, bool locked);
  static int Arx_SetLayerOffState(CString name, bool off);
  // Reads the three states; 0 with the outputs unchanged when the layer
  // cannot be opened (for write, as the setters do).
  static int Arx_GetLayerState(CString name, bool& off, bool& frozen, bool& locked);
  static int Arx_GetLayerOffState(CString name, bool& off);
  // One entry per name: 1 when that layer is off, 0 when it is on or
  // cannot be read.
  static void Arx_GetLayerOffState(CStringArray& names, AcArray<int>& states);
  static int Arx_ChangeLayerColor(CString name, int colorIndex);
  // The entities of the drawing's spaces on the layer; the name is matched
  // as written (wildcard characters in it are literal).
  static void Arx_GetLayerEnt(CString name, AcDbObjectIdArray& ids);
  // Erases the entities of the drawing's spaces on the layer.
  static void Arx_DelLayerEnt(CString name);
  // Erases the layer record; 0 when the drawing refuses (layer "0", the
  // current layer, a layer still used by any entity, those in block
  // definitions included).
  static int Arx_DelLayerRedcord(CString name);
  // Moves the entities of the drawing's spaces on the named layers to
  // target (found or created, and made current) and erases those layers;
  // names equal to target without regard to case are passed over. Each
  // source layer is first turned on, thawed and unlocked. A layer the
  // drawing will not erase (one still used inside a block definition,
  // layer "0") stays, emptied of the entities it had in the spaces. 1 when
  // at least one entity was moved; 0 for an empty target or list.
  static int Arx_UniteLayer(CStringArray& names, CString target);
};
