// Group creation and membership.
#include "records/ArxGroup.h"

// Creates groups in the working database's group dictionary and appends entities to them, opening
// the group afresh by identifier for each append.
VARNOX_DEFINE_UTILITY_CLASS(ArxGroup)

int ArxGroup::Arx_CreateGroup(CString name, AcDbObjectId& groupId) {
  groupId.setNull();
  auto* group = new AcDbGroup();
  AcDbDictionary* groups = nullptr;
  if (acdbHostApplicationServices()->workingDatabase()->getGroupDictionary(groups, AcDb::kForWrite) !=
      Acad::eOk) {
    // The group has not been offered to any dictionary yet, so it is still owned here and a plain
    // delete is right.
    delete group;
    return 0;
  }
  Acad::ErrorStatus es = groups->setAt(name, group, groupId);
  groups->close();
  // A group the dictionary refused is in no database: its close deletes it.
  group->close();
  if (es != Acad::eOk) groupId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

int ArxGroup::Arx_addEntToGroup(AcDbObjectId entityId, AcDbObjectId groupId) {
  if (entityId.isNull() || groupId.isNull()) return 0;
  AcDbGroup* group = nullptr;
  if (acdbOpenObject(group, groupId, AcDb::kForWrite) != Acad::eOk) return 0;
  Acad::ErrorStatus es = group->append(entityId);
  group->close();
  return es == Acad::eOk ? 1 : 0;
}
