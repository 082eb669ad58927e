// Block definitions and block references of the working database: making
// definitions from copies of entities, writing entities to a drawing file
// and loading one as a definition, inserting references into model space,
// and reading and changing references.
//
// Identifier results are null on failure; integer results are 1 for
// success and 0 for failure. Angles are in radians. A drawing whose block
// table cannot be opened gives the failure value and is left unchanged.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API CArxBlock {
  VARNOX_UTILITY_CLASS(CArxBlock)

  // Loads the drawing file fileName as a new block definition blockName.
  // Null, with the drawing unchanged, when the file cannot be read (missing,
  // unreadable, not a drawing) or the definition cannot be made (a name in
  // use, for instance).
  static AcDbObjectId Arx_wblockInster(CString fileName, CString blockName);
  // A new reference to blockId in model space at pt, turned by rotation,
  // with the scale factors (scale, scale, scale). Null when the reference
  // cannot be made: blockId is no block definition, a scale factor is zero,
  // or model space does not take it.
  static AcDbObjectId Arx_addblockspace(AcDbObjectId blockId, AcGePoint3d pt, double scale, double rotation);
  // The same with the scale factors (xScale, yScale, 1.0).
  static AcDbObjectId Arx_addblockspace(AcDbObjectId blockId, AcGePoint3d pt, double xScale, double yScale,
                                        double rotation);
  // A reference to the block blockName, which is loaded from fileName only
  // when the drawing does not have it yet (a block the drawing has is never
  // reloaded, and the file is not looked at then). Null when the block is
  // neither in the drawing nor loadable, or the reference cannot be made.
  static AcDbObjectId Arx_InsertBlock(CString fileName, CString blockName, AcGePoint3d pt, double scale,
                                      double rotation);
  // The same at (pt.x, pt.y, 0).
  static AcDbObjectId Arx_InsertBlock(CString fileName, CString blockName, AcGePoint2d pt, double scale,
                                      double rotation);
  // The same with the scale factors (xScale, yScale, 1.0).
  static AcDbObjectId Arx_InsertBlock(CString fileName, CString blockName, AcGePoint3d pt, double xScale,
                                      double yScale, double rotation);
  // A new block definition blockName holding copies of the entities ids (in
  // order; entities that cannot be opened or copied are passed over), its
  // origin at the host's default. The entities stay as they are. Null when
  // the block table does not take the name (in use, or not a valid name).
  static AcDbObjectId Arx_MakeBlock(CString blockName, AcDbObjectIdArray ids);
  // The same with the definition's origin at basePoint.
  static AcDbObjectId Arx_MakeBlock(CString blockName, AcGePoint3d basePoint, AcDbObjectIdArray ids);
  // Writes copies of the entities ids to the drawing file fileName with
  // basePoint as its insertion base. 1 when the file was written; 0 with no
  // file written for an empty ids.
  static int Arx_WBlock(CString fileName, AcGePoint3d basePoint, AcDbObjectIdArray ids);
  // 1 and the position of the block reference refId.
  static int Arx_GetBlockInsertPoint(AcDbObjectId refId, AcGePoint3d& pt);
  // 1 when the reference's scale factors were set to (scale, scale, scale);
  // its position does not change. 0 for a scale of zero.
  static int Arx_ModifyBlockRefPoint(AcDbObjectId refId, double scale);
  // 1 when the reference now refers to the block definition blockId.
  static int Arx_ReplaceBlockID(AcDbObjectId refId, AcDbObjectId blockId);
  // 1 and the identifier of the block definition blockName (null otherwise).
  static int Arx_getBlockFromName(CString blockName, AcDbObjectId& blockId);
  // 1 and the name of the block the reference refers to (empty otherwise).
  static int Arx_getBlockName(AcDbObjectId refId, CString& blockName);
  // The names of all blocks as stored, in table order, except model space,
  // paper spaces ("*MODEL_SPACE" or "*PAPER_SPACE" anywhere in the trimmed,
  // upper-cased name) and blank names. 1 when at least one block table
  // record was read.
  static int Arx_getAllBlockName(CStringArray& names);
  // The upper-cased names of all blocks, in table order, except those whose
  // upper-cased name contains "PAPER_SPACE" or "MODEL_SPACE".
  static void Arx_GetCBlockNameArr(CStringArray& names);
};
