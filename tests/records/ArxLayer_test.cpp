// Layer lookup and creation, and groups, through the library.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using ArxLayerTest = HostTest;

// Gives -1 if the layer cannot be opened. The failed expectation does not stop the function, so
// the pointer is checked before use. The record is closed so that a later call can open it for
// writing, as the recolouring test needs.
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
  // The lookup ignores case: the layer was made as "Walls" and is asked for as "walls".
  EXPECT_EQ(ArxLayer::Arx_JudgeExistLayer(L"walls"), 1);

  // An existing layer is found and recoloured.
  AcDbObjectId again;
  EXPECT_EQ(ArxLayer::Arx_CreateLayer(L"WALLS", 1, again), 1);
  EXPECT_EQ(again, id);
  EXPECT_EQ(layerColor(id), 1);
  // The form without a colour also finds an existing layer instead of making a second one.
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
  // The layer does not exist yet, so this call makes it, sets it current and gives back the layer
  // that was current before.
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
  // On failure the name becomes "0", so the caller always gets a usable layer name and must look
  // at the result to tell this from the real layer "0".
  EXPECT_EQ(name, L"0");
  AcDbObjectId id;
  ArxLayer::Arx_CreateLayer(L"高程", id);
  EXPECT_EQ(ArxLayer::Arx_TranLayerIdToName(id, name), 1);
  EXPECT_EQ(name, L"高程");
  // An identifier of another kind of object.
  name = L"x";
  // The layer table is a real object but not a layer record, so a valid identifier alone is not
  // enough.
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
  // Five calls were made and one succeeded, so the group has exactly one member.
  EXPECT_EQ(g->numEntities(), 1u);
  g->close();

  // Anonymous groups get names of their own.
  AcDbObjectId a1, a2;
  EXPECT_EQ(ArxGroup::Arx_CreateGroup(L"*Table", a1), 1);
  // The same name with a leading asterisk is given twice and still makes two groups, whereas a
  // plain name would stand for a single entry.
  EXPECT_EQ(ArxGroup::Arx_CreateGroup(L"*Table", a2), 1);
  EXPECT_NE(a1, a2);
  EXPECT_TRUE(a1.isValid() && a2.isValid());
}

// Adds helpers to put a point on a layer and to ask later which layer an entity is on, so that
// tests can follow entities by identifier through a merge or a deletion.
class ArxLayerStateTest : public HostTest {
 protected:
  AcDbObjectId pointOn(AcDbObjectId layer, AcGePoint3d at = AcGePoint3d::kOrigin) {
    auto* p = new AcDbPoint(at);
    p->setLayer(layer);
    return append(p);
  }
  AcDbObjectId layerOf(AcDbObjectId ent) {
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, ent, AcDb::kForRead), Acad::eOk);
    // A null identifier is the answer when the entity does not open, and it matches no real layer
    // in the comparisons.
    AcDbObjectId l = e ? e->layerId() : AcDbObjectId();
    if (e) e->close();
    return l;
  }
};

TEST_F(ArxLayerStateTest, StatesAndColourRoundTrip) {
  addLayer(L"A");
  addLayer(L"B");
  ASSERT_EQ(ArxLayer::Arx_SetLayerState(L"A", true, true, true), 1);
  bool off = false, frozen = false, locked = false;
  ASSERT_EQ(ArxLayer::Arx_GetLayerState(L"a", off, frozen, locked), 1);
  EXPECT_TRUE(off && frozen && locked);
  ASSERT_EQ(ArxLayer::Arx_SetLayerOffState(L"A", false), 1);
  ASSERT_EQ(ArxLayer::Arx_GetLayerOffState(L"A", off), 1);
  EXPECT_FALSE(off);
  ArxLayer::Arx_GetLayerState(L"A", off, frozen, locked);
  EXPECT_TRUE(frozen && locked);  // only on/off changed
  ASSERT_EQ(ArxLayer::Arx_SetLayerOffState(L"A", true), 1);

  // A missing layer answers 0 and leaves the outputs alone.
  off = frozen = locked = true;
  EXPECT_EQ(ArxLayer::Arx_GetLayerState(L"Missing", off, frozen, locked), 0);
  EXPECT_TRUE(off && frozen && locked);
  EXPECT_EQ(ArxLayer::Arx_SetLayerState(L"Missing", false, false, false), 0);
  EXPECT_EQ(ArxLayer::Arx_SetLayerOffState(L"Missing", false), 0);
  // The outputs held true for the missing layer above and hold false here, so a call that wrote
  // either fixed value would be noticed.
  off = false;
  EXPECT_EQ(ArxLayer::Arx_GetLayerOffState(L"Missing", off), 0);
  EXPECT_FALSE(off);

  CStringArray names;
  for (const wchar_t* n : {L"A", L"Missing", L"B"}) names.Add(n);
  AcArray<int> states;
  // A leftover entry: a length of 3 below, not 4, shows that the list is emptied before it is
  // filled.
  states.append(9);
  ArxLayer::Arx_GetLayerOffState(names, states);
  ASSERT_EQ(states.length(), 3);
  EXPECT_EQ(states[0], 1);
  // A missing layer gets 0 just like the layer "B" that is on. The states stay in step with the
  // names, but 0 does not prove that a layer exists.
  EXPECT_EQ(states[1], 0);
  EXPECT_EQ(states[2], 0);

  EXPECT_EQ(ArxLayer::Arx_ChangeLayerColor(L"B", 5), 1);
  EXPECT_EQ(ArxLayer::Arx_ChangeLayerColor(L"Missing", 5), 0);
  AcDbObjectId b;
  ArxLayer::Arx_FindLayerFromName(L"B", b);
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, b, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(rec->color().colorIndex(), 5);
  rec->close();
}

TEST_F(ArxLayerStateTest, ListsNamesAndTheLayersThatAreOn) {
  AcDbObjectId zero = db->clayer();
  AcDbObjectId a = addLayer(L"地形");
  AcDbObjectId b = addLayer(L"Off");
  AcDbObjectId c = addLayer(L"Frozen");
  ArxLayer::Arx_SetLayerOffState(L"Off", true);
  ArxLayer::Arx_SetLayerState(L"Frozen", false, true, false);
  CStringArray names;
  names.Add(L"stale");
  ArxLayer::Arx_GetCLayerNameArr(names);
  // The layer "0" of the drawing plus the three added here; "stale" is gone.
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[0], L"0");
  EXPECT_EQ(names[1], L"地形");
  EXPECT_EQ(names[3], L"Frozen");
  AcDbObjectIdArray on;
  // Starts with the layer that is off, which must not be in the result.
  on.append(b);
  ArxLayer::Arx_GetCLayerIsOn(on);
  ASSERT_EQ(on.length(), 3);
  EXPECT_EQ(on[0], zero);
  EXPECT_EQ(on[1], a);
  // The frozen layer is listed, because only the on/off state counts here.
  EXPECT_EQ(on[2], c);
}

// Layer names may hold characters that selection filters read as wildcards;
// the entities of a layer are those of that layer only.
TEST_F(ArxLayerStateTest, EntitiesOfALayerAreThoseOfThatNameOnly) {
  // Read as a filter pattern, "#" stands for one digit, so "A#" would also pick up the point on
  // "A1". "~Temp" would mean every layer but "Temp", and the dot any character that is not a
  // letter or digit.
  AcDbObjectId hash = addLayer(L"A#");
  AcDbObjectId a1 = addLayer(L"A1");
  AcDbObjectId tilde = addLayer(L"~Temp");
  AcDbObjectId temp = addLayer(L"Other");
  AcDbObjectId dot = addLayer(L"图.层");
  AcDbObjectId onHash = pointOn(hash);
  AcDbObjectId onA1 = pointOn(a1);
  AcDbObjectId onTilde = pointOn(tilde);
  AcDbObjectId onOther = pointOn(temp);
  AcDbObjectId onDot = pointOn(dot);
  AcDbObjectIdArray ids;
  ArxLayer::Arx_GetLayerEnt(L"A#", ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], onHash);
  ArxLayer::Arx_GetLayerEnt(L"图.层", ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], onDot);
  ArxLayer::Arx_GetLayerEnt(L"Missing", ids);
  EXPECT_EQ(ids.length(), 0);

  ArxLayer::Arx_DelLayerEnt(L"~Temp");
  EXPECT_TRUE(onTilde.isErased());
  // If "~Temp" had been taken as a pattern, the points on these other layers would have been
  // erased as well.
  for (AcDbObjectId id : {onHash, onA1, onOther, onDot}) EXPECT_FALSE(id.isErased());
  ArxLayer::Arx_GetLayerEnt(L"~temp", ids);
  EXPECT_EQ(ids.length(), 0);
}

TEST_F(ArxLayerStateTest, DeletingARecordFollowsTheDrawingsRules) {
  AcDbObjectId spare = addLayer(L"Spare");
  AcDbObjectId used = addLayer(L"Used");
  // This one point is what makes the layer "Used" undeletable.
  pointOn(used);
  struct Row {
    const wchar_t* name;
    int result;
  } rows[] = {{L"Spare", 1}, {L"Used", 0}, {L"0", 0}, {L"Missing", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(CString(r.name).toUtf8());
    EXPECT_EQ(ArxLayer::Arx_DelLayerRedcord(r.name), r.result);
  }
  EXPECT_TRUE(spare.isErased());
  EXPECT_FALSE(used.isErased());
}

TEST_F(ArxLayerStateTest, MergeMovesEntitiesAndErasesTheSources) {
  AcDbObjectId lowerA = addLayer(L"a");
  AcDbObjectId b = addLayer(L"B");
  AcDbObjectId locked = addLayer(L"锁定");
  AcDbObjectId onA = pointOn(lowerA);
  // One of the two points lies millions of units from the origin; the merge has to reach entities
  // wherever they are.
  AcDbObjectId onB1 = pointOn(b), onB2 = pointOn(b, AcGePoint3d(4.5e6, 3.2e6, 0));
  AcDbObjectId onLocked = pointOn(locked);
  // Off, frozen and locked at once: the merge must still move the point on this layer and then
  // erase the layer.
  ArxLayer::Arx_SetLayerState(L"锁定", true, true, true);

  CStringArray names;
  for (const wchar_t* n : {L"a", L"B", L"锁定", L"Missing"}) names.Add(n);
  // The target matches "a" without regard to case: "a" is passed over.
  ASSERT_EQ(ArxLayer::Arx_UniteLayer(names, L"A"), 1);
  AcDbObjectId target;
  ASSERT_EQ(ArxLayer::Arx_FindLayerFromName(L"A", target), 1);
  EXPECT_EQ(target, lowerA);
  // The merge also makes the target the current layer.
  EXPECT_EQ(db->clayer(), target);
  EXPECT_EQ(layerOf(onA), lowerA);
  EXPECT_EQ(layerOf(onB1), target);
  EXPECT_EQ(layerOf(onB2), target);
  EXPECT_EQ(layerOf(onLocked), target);
  EXPECT_TRUE(b.isErased());
  EXPECT_TRUE(locked.isErased());
  // "a" is both a source and the target, so erasing it as a source would take away the layer the
  // others were moved to.
  EXPECT_FALSE(lowerA.isErased());

  // Nothing to move: 0, though an empty source layer is still erased.
  AcDbObjectId empty = addLayer(L"Empty");
  CStringArray only;
  only.Add(L"Empty");
  EXPECT_EQ(ArxLayer::Arx_UniteLayer(only, L"新层"), 0);
  EXPECT_TRUE(empty.isErased());
  // The target layer is made even though the merge gives 0, so that result does not mean the
  // drawing is unchanged.
  EXPECT_EQ(ArxLayer::Arx_FindLayerFromName(L"新层", target), 1);

  CStringArray none;
  // An empty list of sources and an empty target name both give 0.
  EXPECT_EQ(ArxLayer::Arx_UniteLayer(none, L"A"), 0);
  EXPECT_EQ(ArxLayer::Arx_UniteLayer(only, L""), 0);
}

// Entities inside a block definition are not in the drawing's spaces, so a
// merge does not move them; their layer must then stay.
TEST_F(ArxLayerStateTest, MergeKeepsALayerStillUsedInABlockDefinition) {
  AcDbObjectId src = addLayer(L"Src");
  AcDbObjectId inSpace = pointOn(src);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  auto* block = new AcDbBlockTableRecord();
  block->setName(L"Blk");
  ASSERT_EQ(bt->add(block), Acad::eOk);
  bt->close();
  auto* inner = new AcDbPoint();
  inner->setLayer(src);
  AcDbObjectId innerId;
  // The block record is still open after being added to the table, so the point can be appended
  // before the record is closed.
  ASSERT_EQ(block->appendAcDbEntity(innerId, inner), Acad::eOk);
  inner->close();
  block->close();

  CStringArray names;
  names.Add(L"Src");
  // The result is 1 because the point in the drawing's space was moved, even though the source
  // layer could not go.
  EXPECT_EQ(ArxLayer::Arx_UniteLayer(names, L"Dst"), 1);
  AcDbObjectId dst;
  ArxLayer::Arx_FindLayerFromName(L"Dst", dst);
  EXPECT_EQ(layerOf(inSpace), dst);
  EXPECT_FALSE(src.isErased());
  EXPECT_EQ(layerOf(innerId), src);
  AcDbObjectIdArray left;
  ArxLayer::Arx_GetLayerEnt(L"Src", left);
  // The list is empty while the layer is still in use, since it covers the drawing's spaces and
  // not block definitions. An empty list is therefore no sign that a layer can be erased.
  EXPECT_EQ(left.length(), 0);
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
