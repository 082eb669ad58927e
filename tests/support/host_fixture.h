// The test fixture of every test that touches the drawing: a fresh default
// drawing before each test, and no object left open after it.
#pragma once

#include <gtest/gtest.h>

#include "host.h"
#include "testing/host_testing.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { db = vxhost::newDrawing(); }
  void TearDown() override {
    EXPECT_EQ(vxhost::openObjectCount(), 0) << "objects left open:\n" << vxhost::openObjectReport();
  }

  // Appends an entity to model space and returns its identifier; the entity
  // is closed.
  AcDbObjectId append(AcDbEntity* ent) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ms->close();
    ent->close();
    return id;
  }

  AcDbObjectId addLayer(const ACHAR* name) {
    AcDbLayerTable* lt = nullptr;
    EXPECT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(lt->add(id, rec), Acad::eOk);
    rec->close();
    lt->close();
    return id;
  }

  AcDbDatabase* db = nullptr;
};
