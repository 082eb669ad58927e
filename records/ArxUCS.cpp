// Named user coordinate systems.
#include "records/ArxUCS.h"

#include <algorithm>
#include <cmath>

// Looks up, writes, lists and erases named coordinate systems in the UCS table of the working
// database, and reads the axes of the current one. Callers exchange them as parallel arrays in
// which one index describes one system. The overloads with 2D origins only convert the points and
// leave the table work to the 3D overloads. Writing and erasing hold the table open for reading
// and upgrade it just around a change.
VARNOX_DEFINE_UTILITY_CLASS(ArxUCS)

namespace {

// Writing and reading angles both use this value, so its rounding cancels out: 90 degrees is
// stored as 1.5707963 radians and read back as 90. Changing it on one side only would make angles
// drift.
constexpr double kHalfTurn = 3.1415926;

AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

}  // namespace

int ArxUCS::Arx_getCoordinate(CString name, AcDbObjectId& ucsId) {
  ucsId.setNull();
  AcDbUCSTable* table = nullptr;
  if (workingDb()->getUCSTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  Acad::ErrorStatus es = table->getAt(name, ucsId);
  table->close();
  if (es != Acad::eOk) ucsId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

int ArxUCS::Arx_setAllCoordinate(CStringArray& names, AcGePoint3dArray origins, AcGeDoubleArray angles) {
  AcDbUCSTable* table = nullptr;
  if (workingDb()->getUCSTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  int count = std::min({names.GetSize(), origins.length(), angles.length()});
  for (int i = 0; i < count; ++i) {
    double a = angles[i] / 180.0 * kHalfTurn;
    // For 90 degrees this gives X close to (0, 1, 0) and Y close to (-1, 0, 0), so the two axes
    // stay perpendicular.
    AcGeVector3d xAxis(std::cos(a), std::sin(a), 0.0), yAxis(-std::sin(a), std::cos(a), 0.0);
    xAxis.normalize();
    yAxis.normalize();
    AcDbObjectId id;
    // An existing record is updated in place and keeps its identifier. A name listed twice finds
    // the record added by its first entry, so the later origin and angle win.
    if (table->getAt(names[i], id) == Acad::eOk) {
      AcDbUCSTableRecord* rec = nullptr;
      if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk) continue;
      rec->setOrigin(origins[i]);
      rec->setXAxis(xAxis);
      rec->setYAxis(yAxis);
      rec->close();
      continue;
    }
    auto* rec = new AcDbUCSTableRecord();
    rec->setName(names[i]);
    rec->setOrigin(origins[i]);
    rec->setXAxis(xAxis);
    rec->setYAxis(yAxis);
    // When the upgrade fails the record is not added and the loop goes on; the result is still 1.
    if (table->upgradeOpen() == Acad::eOk) {
      table->add(rec);
      table->downgradeOpen();
    }
    // Closing a record the table refused deletes it.
    rec->close();
  }
  table->close();
  return 1;
}

int ArxUCS::Arx_setAllCoordinate(CStringArray& names, AcGePoint2dArray origins, AcGeDoubleArray angles) {
  AcGePoint3dArray origins3d;
  for (int i = 0; i < origins.length(); ++i) origins3d.append(AcGePoint3d(origins[i].x, origins[i].y, 0.0));
  return Arx_setAllCoordinate(names, origins3d, angles);
}

int ArxUCS::Arx_getAllCoordinate(CStringArray& names, AcGePoint3dArray& origins, AcGeDoubleArray& angles) {
  names.RemoveAll();
  origins.setLogicalLength(0);
  angles.setLogicalLength(0);
  AcDbUCSTable* table = nullptr;
  if (workingDb()->getUCSTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbUCSTableIterator* it = nullptr;
  Acad::ErrorStatus es = table->newIterator(it);
  table->close();
  if (es != Acad::eOk) return 0;
  int read = 0;
  for (it->start(); !it->done(); it->step()) {
    AcDbUCSTableRecord* rec = nullptr;
    // A record that cannot be opened adds to none of the arrays, which keeps their indexes in
    // step. Angles come back within a half turn either way: one written as 270 is read as -90.
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    CString name;
    rec->getName(name);
    AcGeVector3d x = rec->xAxis();
    names.Add(name);
    origins.append(rec->origin());
    // The two-argument arc tangent keeps the quadrant, so that every angle
    // written comes back.
    angles.append(std::atan2(x.y, x.x) * 180.0 / kHalfTurn);
    rec->close();
    ++read;
  }
  delete it;
  return read > 0 ? 1 : 0;
}

int ArxUCS::Arx_getAllCoordinate(CStringArray& names, AcGePoint2dArray& origins, AcGeDoubleArray& angles) {
  // The names and angles are cleared by the 3D overload, but these origins are not passed to it
  // and need clearing here.
  origins.setLogicalLength(0);
  AcGePoint3dArray origins3d;
  int result = Arx_getAllCoordinate(names, origins3d, angles);
  if (result == 1)
    for (int i = 0; i < origins3d.length(); ++i) origins.append(AcGePoint2d(origins3d[i].x, origins3d[i].y));
  return result;
}

int ArxUCS::Arx_DelCoordinate(CStringArray& names) {
  AcDbUCSTable* table = nullptr;
  if (workingDb()->getUCSTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  int erased = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    AcDbObjectId id;
    if (table->getAt(names[i], id) != Acad::eOk) continue;
    // The table is upgraded and downgraded once per name. A failed upgrade skips that name without
    // counting it, and the loop continues with the next.
    if (table->upgradeOpen() != Acad::eOk) continue;
    AcDbUCSTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForWrite) == Acad::eOk) {
      if (rec->erase(true) == Acad::eOk) ++erased;
      rec->close();
    }
    table->downgradeOpen();
  }
  table->close();
  return erased > 0 ? 1 : 0;
}

int ArxUCS::Arx_getcCoordinateXangle(double& angle) {
  angle = 0.0;
  AcDbUCSTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, workingDb()->ucsname(), AcDb::kForRead) != Acad::eOk) return 0;
  AcGeVector3d x = rec->xAxis();
  // The range differs from the listing above: an X axis along negative world Y gives about 4.712
  // radians here but -90 degrees there.
  angle = AcGeVector2d(x.x, x.y).angle();
  rec->close();
  return 1;
}

int ArxUCS::Arx_getcCoordinateaxisVector(AcGeVector3d& xAxis, AcGeVector3d& yAxis) {
  AcDbUCSTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, workingDb()->ucsname(), AcDb::kForRead) != Acad::eOk) return 0;
  xAxis = rec->xAxis();
  yAxis = rec->yAxis();
  rec->close();
  return 1;
}
