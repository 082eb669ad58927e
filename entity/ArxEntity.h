// Services on single entities of the working database: common properties,
// linetype lookups, appending to model space, erasing and copying, handles
// and plan extents, draw order, highlighting and flashing, selection sets
// and intersections.
//
// Every operation opens what it works on and closes it before returning;
// one that cannot open its entity returns 0 (or the stated failure value).
// Setters apply to sub-entities. "Change" operations answer whether the
// host took the value; "Set" operations answer whether the entity could be
// opened, whatever the setters said.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxEntity {
  VARNOX_UTILITY_CLASS(ArxEntity)

  // Properties.
  static int Arx_ChangeEntColor(AcDbObjectId id, int colorIndex);
  static int Arx_ChangeEntColor(AcDbObjectId id, AcCmColor color);
  static int Arx_ChangeEntLineWeight(AcDbObjectId id, int lineWeight);
  static int Arx_ChangeEntLinetypeScale(AcDbObjectId id, double scale);
  static int Arx_ChangeEntLayer(AcDbObjectId id, AcDbObjectId layerId);
  static int Arx_SetEntLayer(AcDbObjectId id, AcDbObjectId layerId);
  // Creates the layer when it is missing, then moves the entity to it.
  static int Arx_ChangeEntLayer(AcDbObjectId id, CString layerName);
  // Loads the linetype when it is missing (Arx_GetLineType), then sets it.
  static int Arx_ChangeEntLineType(AcDbObjectId id, CString linetypeName);
  // Colour, then linetype by name (not loaded first), then line weight.
  static int Arx_SetEntPara(AcDbObjectId id, int colorIndex, CString linetypeName, int lineWeight);
  static int Arx_setVisibility(AcDbObjectId id, bool visible);

  // Getters; the outputs keep their values when the entity cannot be opened,
  // except where reset first: the linetype name to "", the scale to 1.0,
  // the handle to "".
  static int Arx_GetEntPara(AcDbObjectId id, int& colorIndex, CString& linetypeName, int& lineWeight);
  static int Arx_GetEntLineType(AcDbObjectId id, CString& linetypeName);
  static int Arx_GetEntLinetypeScale(AcDbObjectId id, double& scale);
  static int Arx_GetEntLayer(AcDbObjectId id, CString& layerName);
  // 1 when visible; 0 when invisible or when the entity cannot be opened.
  static int Arx_JudgeEntityIsVisibility(AcDbObjectId id);
  // The handle as upper-case hexadecimal; 1 when it is not empty.
  static int Arx_GetHandleFromId(AcDbObjectId id, CString& handle);
  // The plan extents: corners with z = 0, minPoint the smaller x and y.
  static int Arx_GetEntityExtent(AcDbObjectId id, AcGePoint3d& minPoint, AcGePoint3d& maxPoint);

  // The linetype table of the working database.
  static int Arx_JudgeExistLineType(CString name);
  static int Arx_FindLTFromName(CString name, AcDbObjectId& id);
  // Loads the linetype from "acad.lin", then "acadiso.lin", when missing.
  static int Arx_GetLineType(CString name, AcDbObjectId& id);
  static void Arx_GetCLTNameArr(CStringArray& names);

  // The database. Appending leaves the entity open: the caller closes it,
  // whatever the result; the status is eOk when the entity got an
  // identifier, else 93 (or the host's status when model space cannot be
  // opened).
  static Acad::ErrorStatus Arx_addToModelSpace(AcDbEntity* entity, AcDbObjectId& id);
  static Acad::ErrorStatus Arx_addToModelSpace(AcDbEntity* entity);
  static int Arx_EraseEntity(AcDbObjectId id);
  static int Arx_CopyEntity(AcDbObjectId id, AcDbObjectId& newId);
  static int Arx_CopyTranslation(AcDbObjectId id, AcGeVector3d offset, AcDbObjectId& newId);
  static int Arx_SetPropertiesFrom(AcDbObjectId source, AcDbObjectId target);

  // Draw order through the block's sort table (made when missing); the
  // array forms move the entities of the block of the first, and answer 0
  // for an empty array. SORTENTS is set to respect the sort table while
  // this runs and restored afterwards.
  static int Arx_MoveEntToTop(AcDbObjectId id);
  static int Arx_MoveEntToBottom(AcDbObjectId id);
  static int Arx_MoveEntToTop(AcDbObjectIdArray ids);
  static int Arx_MoveEntToBottom(AcDbObjectIdArray ids);
  // Draw order through the host's draw-order command, with its echo off.
  static void Arx_MoveEntToTop_2(AcDbObjectIdArray ids);
  static void Arx_MoveEntToBottom_2(AcDbObjectIdArray ids);

  // Highlighting, and flashing for up to one second (ends early on the
  // break key, always unhighlighted).
  static void Arx_HightAllEnt(AcDbObjectId id);
  static void Arx_HightAllEnt(AcDbObjectIdArray ids);
  static void Arx_UnHightAllEnt(AcDbObjectId id);
  static void Arx_UnHightAllEnt(AcDbObjectIdArray ids);
  static void Arx_FlashHightEnt(AcDbObjectId id);
  static void Arx_FlashHightEnt(AcDbObjectIdArray ids);

  // A new selection set holding the entities; the caller frees it.
  static void Arx_addIdArrToSS(AcDbObjectIdArray ids, ads_name ss);

  // Intersections. Modes: 0 on both, 1 the first extended, 2 the second,
  // 3 both; any other value counts as 0. The judging forms intersect in
  // space; the identifier forms of Arx_GetintersectPtOfent intersect the
  // plan views (projected on the world XY plane).
  static int Arx_JudgeEntityisIntersect(AcDbObjectId id1, AcDbObjectId id2);
  static int Arx_JudgeintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, int mode);
  static int Arx_GetintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, AcGePoint3d& pt, int mode);
  static int Arx_GetintersectPtOfent(AcDbObjectId id1, AcDbObjectId id2, AcGePoint3dArray& pts, int mode);
  // The first entity is open, supplied by the caller, and left as it is.
  static int Arx_GetintersectPtOfent(AcDbEntity* entity, AcDbObjectId id2, AcGePoint3dArray& pts, int mode);

 private:
  static Acad::ErrorStatus findSortTable(AcDbEntity* entity, AcDbSortentsTable*& table);
  static int moveInDrawOrder(const AcDbObjectIdArray& ids, bool toTop);
  static void moveByCommand(const AcDbObjectIdArray& ids, const ACHAR* option);
};
