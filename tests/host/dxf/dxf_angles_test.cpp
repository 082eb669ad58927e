// Angles travel in degrees in the file and in radians in the drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dxf/dxf_testing.h"
#include "support/host_fixture.h"

namespace {

using DxfAngles = HostTest;

TEST_F(DxfAngles, ArcAnglesAreDegreesInTheFileAndRadiansAfterReading) {
  const double kPi = 3.14159265358979323846;
  // The arc ends at pi/2, so the file must hold 90 as its end angle.
  append(new AcDbArc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kPi / 2));
  auto* text = new AcDbText(AcGePoint3d(1, 1, 0), L"rotated", AcDbObjectId(), 2.5, kPi / 6);
  append(text);
  std::string out;
  ASSERT_EQ(vxhost::writeDxf(db, out), Acad::eOk);
  size_t arc = out.find("\nARC\n");
  ASSERT_NE(arc, std::string::npos);
  // Group code 0 starts the next entity, so cutting there keeps the search from matching an angle
  // of some other entity.
  std::string arcPart = out.substr(arc, out.find("\n  0\n", arc + 1) - arc);
  EXPECT_NE(arcPart.find("\n 51\n90"), std::string::npos) << arcPart;
  size_t txt = out.find("\nTEXT\n");
  ASSERT_NE(txt, std::string::npos);
  std::string textPart = out.substr(txt, out.find("\n  0\n", txt + 1) - txt);
  size_t rot = textPart.find("\n 50\n");
  ASSERT_NE(rot, std::string::npos) << textPart;
  // The matched text "\n 50\n" is 5 characters long, so rot + 5 is where the value starts. stod
  // stops at the line end.
  EXPECT_NEAR(std::stod(textPart.substr(rot + 5)), 30.0, 1e-9) << textPart;

  // A new drawing takes the place of the working database, so db must be fetched again before the
  // file is read into it.
  vxhost::newDrawing();
  db = acdbHostApplicationServices()->workingDatabase();
  ASSERT_EQ(vxhost::readDxf(db, out.data(), out.size()), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->currentSpaceId(), AcDb::kForRead), Acad::eOk);
  bool sawArc = false, sawText = false;
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) continue;
    if (auto* a = AcDbArc::cast(e)) {
      sawArc = true;
      EXPECT_NEAR(a->endAngle(), kPi / 2, 1e-12);
    } else if (auto* t = AcDbText::cast(e)) {
      sawText = true;
      EXPECT_NEAR(t->rotation(), kPi / 6, 1e-12);
    }
    e->close();
  }
  ms->close();
  // Guards the checks inside the loop, which would pass unseen if an entity were missing or could
  // not be opened.
  EXPECT_TRUE(sawArc && sawText);
}

}  // namespace

namespace {

using DxfEmptyDatabase = HostTest;

// A database made without the default drawing reads a file, as the block
// operations use it.
TEST_F(DxfEmptyDatabase, ReadsIntoADatabaseMadeEmpty) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0)));
  std::string path = std::string(::testing::TempDir()) + "/empty db read.dxf";
  ASSERT_EQ(db->saveAs(CString::fromUtf8(path)), Acad::eOk);
  // The first argument false leaves out the default drawing, so there is no block table until the
  // read makes one.
  auto* other = new AcDbDatabase(false, true);
  EXPECT_TRUE(other->blockTableId().isNull());
  ASSERT_EQ(other->readDwgFile(CString::fromUtf8(path)), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(other->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  int lines = 0;
  // Compares the class held with the id, so the entities need not be opened.
  for (const AcDbObjectId& id : ms->entityIds())
    if (id.objectClass() == AcDbLine::desc()) ++lines;
  ms->close();
  EXPECT_EQ(lines, 1);
  // Deleted after the block is closed, since ms belongs to this database.
  delete other;
  std::remove(path.c_str());
}

}  // namespace
