// Named groups of the working database.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxGroup {
  VARNOX_UTILITY_CLASS(ArxGroup)

  // Stores a new group under name in the group dictionary; 1 when stored,
  // with groupId its identifier (null on failure). A name already used
  // replaces the group stored under it (the dictionary's rule); a name that
  // starts with "*" makes an anonymous group with a generated name.
  static int Arx_CreateGroup(CString name, AcDbObjectId& groupId);
  // 1 when the entity was appended to the group; 0 for a null identifier,
  // a group that cannot be opened, or an entity the group refuses (one it
  // already holds, or one that is not an entity of its drawing).
  static int Arx_addEntToGroup(AcDbObjectId entityId, AcDbObjectId groupId);
};
