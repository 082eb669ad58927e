// Layer lookup and creation, and groups, through the library.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using ArxLayerTest = HostTest;

int layerColor(AcDbObjectId id) {
  AcDbLayerTableRecord* rec = nullptr;
  EXPECT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
  int c = rec ? rec->color().colorIndex() : -1;
  if (rec) rec->close();
  return c;
}

TEST_F(ArxLayerTest, CreateFindsOrMakesAndColours) {
  AcDbObjectId id;
  EXPECT_EQ(ArxLayer::Arx_FindLayerFromName(L"Walls", id), 0);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(ArxLayer::Arx_JudgeExistLayer(L"Walls"), 0);

  // By layer is no colour for a layer: 256 becomes 7.
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"Walls", 256, id), 1);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(layerColor(id), 7);
  EXPECT_EQ(ArxLayer::Arx_JudgeExistLayer(L"walls"), 1);

  // An existing layer is found and recoloured.
  AcDbObjectId again;
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"WALLS", 1, again), 1);
  EXPECT_EQ(again, id);
  EXPECT_EQ(layerColor(id), 1);
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"Walls", again), 1);
  EXPECT_EQ(again, id);

  AcDbObjectId plain;
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"Doors", plain), 1);
  EXPECT_EQ(layerColor(plain), 7);
  // A name the drawing refuses.
  AcDbObjectId bad;
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"bad|name*", bad), 0);
  EXPECT_TRUE(bad.isNull());
}

TEST_F(ArxLayerTest, SetLayerReturnsThePreviousCurrentLayer) {
  AcDbObjectId zero = db->clayer();
  EXPECT_EQ(ArxLayer::Arx_setLayer(L"Text"), zero);
  AcDbObjectId text;
  ASSERT_EQ(ArxLayer::Arx_FindLayerFromName(L"Text", text), 1);
  EXPECT_EQ(db->clayer(), text);
  // The second time the layer is already current.
  EXPECT_EQ(ArxLayer::Arx_setLayer(L"Text"), text);
  // A refused name leaves the current layer as it was.
  EXPECT_EQ(ArxLayer::Arx_setLayer(L"<bad>"), text);
  EXPECT_EQ(db->clayer(), text);
}

TEST_F(ArxLayerTest, TranLayerIdToName) {
  CString name = L"x";
  EXPECT_EQ(ArxLayer::Arx_TranLayerIdToName(AcDbObjectId(), name), 0);
  EXPECT_EQ(name, L"0");
  AcDbObjectId id;
  ArxLayer::Arx_CreateLayer(L"高程", id);
  EXPECT_EQ(ArxLayer::Arx_TranLayerIdToName(id, name), 1);
  EXPECT_EQ(name, L"高程");
  // An identifier of another kind of object.
  name = L"x";
  EXPECT_EQ(ArxLayer::Arx_TranLayerIdToName(db->layerTableId(), name), 0);
  EXPECT_EQ(name, L"0");
}

TEST_F(ArxLayerTest, GroupsAreStoredAndFilled) {
  AcDbObjectId group;
  ASSERT_EQ(ArxGroup::Arx_CreateGroup(L"Table", group), 1);
  ASSERT_FALSE(group.isNull());
  AcDbObjectId p = append(new AcDbPoint());
  EXPECT_EQ(ArxGroup::Arx_addEntToGroup(p, group), 1);
  EXPECT_EQ(ArxGroup::Arx_addEntToGroup(p, group), 0);  // already a member
  EXPECT_EQ(ArxGroup::Arx_addEntToGroup(AcDbObjectId(), group), 0);
  EXPECT_EQ(ArxGroup::Arx_addEntToGroup(p, AcDbObjectId()), 0);
  EXPECT_EQ(ArxGroup::Arx_addEntToGroup(p, p), 0);  // not a group
  AcDbGroup* g = nullptr;
  ASSERT_EQ(acdbOpenObject(g, group, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(g->numEntities(), 1u);
  g->close();

  // Anonymous groups get names of their own.
  AcDbObjectId a1, a2;
  EXPECT_EQ(ArxGroup::Arx_CreateGroup(L"*Table", a1), 1);
  EXPECT_EQ(ArxGroup::Arx_CreateGroup(L"*Table", a2), 1);
  EXPECT_NE(a1, a2);
  EXPECT_TRUE(a1.isValid() && a2.isValid());
}

TEST(UtilityClassShape, CopiesCarryNothing) {
  ArxLayer a;
  ArxLayer b(a);
  b = a;
  ArxGroup g;
  ArxGroup h(g);
  h = g;
  EXPECT_EQ(sizeof(ArxLayer), sizeof(void*));  // the virtual table only
  EXPECT_EQ(sizeof(ArxGroup), sizeof(void*));
}

}  // namespace
