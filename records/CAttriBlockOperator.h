// Records (CstrRecord) written to, read from and updated in block references
// with attributes. The tag of an attribute is the field name, its text the
// field value.
//
// Writing and updating work inside one transaction of the current document,
// started and ended (or, on any failure, aborted) within the call; all
// operations answer Acad::eOk on success and otherwise the host's status.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"
#include "records/CstrRecord.h"

class VARNOX_ARX_API CAttriBlockOperator {
  VARNOX_UTILITY_CLASS(CAttriBlockOperator)

  // Inserts a reference to the block definition blockId into the block
  // table record spaceId, at insertPoint, turned by rotation (radians) and
  // scaled by (scale, scale, 1), and gives it one attribute per attribute
  // definition of the block that is not constant, in definition order: tag,
  // field length, invisibility, rotation and the common entity properties
  // of the definition, the text the record's value of that tag (empty when
  // the record has no such field). The attribute's position is
  //   O + Rz(rotation) * scale * (P - O) + insertPoint
  // with P the definition's position and O the block's origin. refId
  // receives the new reference. On failure nothing is added.
  static Acad::ErrorStatus WriteDataToAttrBlock(AcDbObjectId blockId, CstrRecord& record,
                                                AcDbObjectId spaceId, AcGePoint3d insertPoint, double scale,
                                                double rotation, AcDbObjectId& refId);
  // The same, with the owning block table record named (for instance
  // "*Model_Space"); the lookup's status when the name is not in the block
  // table.
  static Acad::ErrorStatus WriteDataToAttrBlock(AcDbObjectId blockId, CstrRecord& record, CString spaceName,
                                                AcGePoint3d insertPoint, double scale, double rotation,
                                                AcDbObjectId& refId);
  // Replaces the record's fields by the tags and texts of the reference's
  // attributes, in attribute order; a tag met again overwrites the value of
  // its first field. When refId is no block reference, record is unchanged.
  static Acad::ErrorStatus ReadDataFromAttrBlock(AcDbObjectId refId, CstrRecord& record);
  // Sets the text of every attribute of the reference to the record's value
  // of its tag (empty when the record has no such field); no attribute is
  // added or removed. eInvalidInput when refId is no block reference.
  static Acad::ErrorStatus UpdateDataOfAttrBlock(AcDbObjectId refId, CstrRecord& record);
};
