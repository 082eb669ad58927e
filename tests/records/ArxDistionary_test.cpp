// Data in named dictionaries, extension dictionaries and extended data.
#include <gtest/gtest.h>

#include <string>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

using DictDataTest = HostTest;

// Chains written as rows, compared through vxhost::rbChainsEqual.
resbuf* text(int code, const wchar_t* s, resbuf* next = nullptr) {
  // The string is copied because acutRelRb frees the strings of a chain along with its nodes; a
  // literal must not end up there. The inner call of a nested row runs first, so text(1, L"A",
  // shortVal(70, 5)) gives a node 1 followed by a node 70.
  resbuf* rb = acutNewRb(code);
  rb->resval.rstring = acutNewString(s);
  rb->rbnext = next;
  return rb;
}
resbuf* shortVal(int code, short v, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rint = v;
  rb->rbnext = next;
  return rb;
}
resbuf* realVal(int code, double v, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rreal = v;
  rb->rbnext = next;
  return rb;
}

// Takes ownership of expected.
void expectChain(const resbuf* actual, resbuf* expected) {
  // A failed comparison does not return, so the expected chain is released either way. The actual
  // chain stays with the caller, who still has to release it.
  EXPECT_TRUE(vxhost::rbChainsEqual(actual, expected));
  acutRelRb(expected);
}

// Gives -1 when the named objects dictionary has no such entry, which keeps a missing
// sub-dictionary apart from an empty one, which would give 0. Both dictionaries are closed before
// returning, since one left open for reading would get in the way of later calls that write.
int subDictEntries(AcDbDatabase* db, const wchar_t* name) {
  AcDbDictionary* nod = nullptr;
  EXPECT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
  AcDbObject* sub = nullptr;
  int n = -1;
  if (nod->getAt(name, sub, AcDb::kForRead) == Acad::eOk) {
    n = static_cast<int>(AcDbDictionary::cast(sub)->numEntries());
    sub->close();
  }
  nod->close();
  return n;
}

TEST_F(DictDataTest, NamedDictionaryAddReadReplaceAndPaste) {
  resbuf* data = text(1, L"桥梁", shortVal(70, 5, realVal(40, 4.5e6)));
  // The library takes the chain pointer by reference and could change it, so the original is kept
  // for comparison.
  resbuf* given = data;
  ASSERT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"项目", L"桥1", data), 1);
  EXPECT_EQ(data, given);  // the add only reads the caller's chain
  resbuf* back = nullptr;
  ASSERT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"项目", L"桥1", back), 1);
  EXPECT_TRUE(vxhost::rbChainsEqual(back, data));
  // Equal content in different nodes: the read hands out a chain of its own, so both chains have
  // to be released.
  EXPECT_NE(back, data);
  acutRelRb(back);
  acutRelRb(data);

  // Adding again replaces; pasting appends.
  data = text(1, L"A");
  ASSERT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"项目", L"桥1", data), 1);
  acutRelRb(data);
  resbuf* more = shortVal(70, 5);
  ASSERT_EQ(ArxDistionary::Arx_PasteNamedObjDict(L"项目", L"桥1", more), 1);
  // The caller's chain now ends the chain handed back.
  expectChain(more, text(1, L"A", shortVal(70, 5)));
  // One release covers the whole chain, the caller's former node included; that node must not be
  // released separately.
  acutRelRb(more);
  ASSERT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"项目", L"桥1", back), 1);
  expectChain(back, text(1, L"A", shortVal(70, 5)));
  acutRelRb(back);

  // Pasting where nothing is yet behaves as adding.
  resbuf* fresh = text(1, L"new");
  resbuf* freshGiven = fresh;
  ASSERT_EQ(ArxDistionary::Arx_PasteNamedObjDict(L"其他", L"键", fresh), 1);
  EXPECT_EQ(fresh, freshGiven);
  acutRelRb(fresh);
  ASSERT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"其他", L"键", back), 1);
  expectChain(back, text(1, L"new"));
  acutRelRb(back);

  CStringArray keys;
  ASSERT_EQ(ArxDistionary::Arx_ReadDictRecNameArr(L"项目", keys), 1);
  // The key was added twice and pasted to once, yet it is listed once.
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_EQ(keys[0], L"桥1");
  EXPECT_EQ(ArxDistionary::Arx_ReadDictRecNameArr(L"Missing", keys), 0);
  // The failed call also emptied the array, which still held the key from the call before.
  EXPECT_EQ(keys.GetSize(), 0);
}

TEST_F(DictDataTest, NamedDictionaryRefusalsChangeNothing) {
  resbuf* data = text(1, L"x");
  resbuf* given = data;
  resbuf* nothing = nullptr;
  // A null chain is refused before anything is made.
  EXPECT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"D", L"K", nothing), 0);
  EXPECT_EQ(ArxDistionary::Arx_PasteNamedObjDict(L"D", L"K", nothing), 0);
  // The value -1, not 0, shows that the refused calls did not leave an empty "D" behind.
  EXPECT_EQ(subDictEntries(db, L"D"), -1);
  EXPECT_EQ(ArxDistionary::Arx_AddNamedObjDict(nullptr, L"K", data), 0);
  EXPECT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"D", nullptr, data), 0);
  // An entry of another kind (a group) where the xrecord would be.
  AcDbObjectId group;
  ASSERT_EQ(ArxGroup::Arx_CreateGroup(L"G", group), 1);
  EXPECT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"ACAD_GROUP", L"G", data), 0);
  EXPECT_EQ(ArxDistionary::Arx_PasteNamedObjDict(L"ACAD_GROUP", L"G", data), 0);
  EXPECT_EQ(data, given);
  acutRelRb(data);

  // A marker that is not null, so that the nullptr expected below must have been written by the
  // call. It points to no chain and must never be released.
  resbuf* back = reinterpret_cast<resbuf*>(0x1);
  EXPECT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"Missing", L"K", back), 0);
  EXPECT_EQ(back, nullptr);
  back = reinterpret_cast<resbuf*>(0x1);
  EXPECT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"ACAD_GROUP", L"G", back), 0);
  EXPECT_EQ(back, nullptr);
}

TEST_F(DictDataTest, DeletingTheLastKeyRemovesTheSubDictionary) {
  for (const wchar_t* key : {L"一", L"二"}) {
    resbuf* data = text(1, key);
    ASSERT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"Sub", key, data), 1);
    acutRelRb(data);
  }
  EXPECT_EQ(subDictEntries(db, L"Sub"), 2);
  EXPECT_EQ(ArxDistionary::Arx_DeleteNamedObjDict(L"Sub", L"Missing"), 0);
  // A key that is not found removes nothing, so the count stays at 2.
  EXPECT_EQ(subDictEntries(db, L"Sub"), 2);
  EXPECT_EQ(ArxDistionary::Arx_DeleteNamedObjDict(L"Sub", L"一"), 1);
  EXPECT_EQ(subDictEntries(db, L"Sub"), 1);
  resbuf* back = nullptr;
  EXPECT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"Sub", L"一", back), 0);
  EXPECT_EQ(ArxDistionary::Arx_DeleteNamedObjDict(L"Sub", L"二"), 1);
  // The count goes 2, 1, then -1: the sub-dictionary itself goes with its last entry. The next
  // delete therefore finds nothing and gives 0.
  EXPECT_EQ(subDictEntries(db, L"Sub"), -1);
  EXPECT_EQ(ArxDistionary::Arx_DeleteNamedObjDict(L"Sub", L"二"), 0);
  // It can be made again.
  resbuf* data = text(1, L"again");
  ASSERT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"Sub", L"二", data), 1);
  acutRelRb(data);
  EXPECT_EQ(subDictEntries(db, L"Sub"), 1);
}

TEST_F(DictDataTest, ExtensionDictionaryOfAnObject) {
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  resbuf* back = reinterpret_cast<resbuf*>(0x1);
  // No extension dictionary yet.
  EXPECT_EQ(ArxXDict::Arx_ReadObjExtDict(line, L"K", back), 0);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(ArxXDict::Arx_DeleteObjExtDict(line, L"K"), 0);

  resbuf* data = text(1, L"A");
  ASSERT_EQ(ArxXDict::Arx_AddObjExtDict(line, L"属性", data), 1);
  acutRelRb(data);
  resbuf* more = shortVal(70, 5);
  ASSERT_EQ(ArxXDict::Arx_PasteObjExtDict(line, L"属性", more), 1);
  acutRelRb(more);
  ASSERT_EQ(ArxXDict::Arx_ReadObjExtDict(line, L"属性", back), 1);
  expectChain(back, text(1, L"A", shortVal(70, 5)));
  acutRelRb(back);

  resbuf* nothing = nullptr;
  EXPECT_EQ(ArxXDict::Arx_AddObjExtDict(line, L"属性", nothing), 0);
  EXPECT_EQ(ArxXDict::Arx_PasteObjExtDict(line, L"属性", nothing), 0);
  data = text(1, L"x");
  // A null object identifier is refused, and the chain is still the caller's to release.
  EXPECT_EQ(ArxXDict::Arx_AddObjExtDict(AcDbObjectId(), L"K", data), 0);
  acutRelRb(data);

  EXPECT_EQ(ArxXDict::Arx_DeleteObjExtDict(line, L"Missing"), 0);
  EXPECT_EQ(ArxXDict::Arx_DeleteObjExtDict(line, L"属性"), 1);
  EXPECT_EQ(ArxXDict::Arx_ReadObjExtDict(line, L"属性", back), 0);
  // The emptied extension dictionary stays.
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(e, line, AcDb::kForRead), Acad::eOk);
  // The identifier is taken while the line is open, because the pointer may not be used after
  // close.
  AcDbObjectId xd = e->extensionDictionary();
  e->close();
  // This differs from a sub-dictionary of the named objects dictionary, which disappears with its
  // last key.
  EXPECT_FALSE(xd.isNull());
  EXPECT_FALSE(xd.isErased());
}

TEST_F(DictDataTest, ExtendedDataAddPasteReadDelete) {
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  resbuf* back = reinterpret_cast<resbuf*>(0x1);
  // An application with no data: 1 and a null chain.
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"测绘", back), 1);
  EXPECT_EQ(back, nullptr);

  resbuf* data = text(1000, L"x");
  resbuf* given = data;
  ASSERT_EQ(ArxXData::Arx_AddObjXdata(line, L"测绘", data), 1);
  // data now heads a new node {1001 app} before the caller's chain.
  ASSERT_NE(data, given);
  EXPECT_EQ(data->rbnext, given);
  expectChain(data, text(1001, L"测绘", text(1000, L"x")));
  // Releasing from the new head frees the caller's first node too, so given must not be used or
  // released after this.
  acutRelRb(data);
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"测绘", back), 1);
  expectChain(back, text(1001, L"测绘", text(1000, L"x")));
  acutRelRb(back);

  resbuf* more = shortVal(1070, 3);
  ASSERT_EQ(ArxXData::Arx_PasteObjXdata(line, L"测绘", more), 1);
  // The paste hands back the whole chain, with one 1001 head, the old 1000 value and then the new
  // 1070 value, so the head is not repeated.
  expectChain(more, text(1001, L"测绘", text(1000, L"x", shortVal(1070, 3))));
  acutRelRb(more);
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"测绘", back), 1);
  expectChain(back, text(1001, L"测绘", text(1000, L"x", shortVal(1070, 3))));
  acutRelRb(back);

  // Pasting for an application with no data makes its head.
  more = realVal(1040, 2.5);
  ASSERT_EQ(ArxXData::Arx_PasteObjXdata(line, L"Other", more), 1);
  expectChain(more, text(1001, L"Other", realVal(1040, 2.5)));
  acutRelRb(more);

  ASSERT_EQ(ArxXData::Arx_DeleteObjXdata(line, L"测绘"), 1);
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"测绘", back), 1);
  EXPECT_EQ(back, nullptr);
  // Deleting the data of one application leaves that of the other on the same object.
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"Other", back), 1);
  expectChain(back, text(1001, L"Other", realVal(1040, 2.5)));
  acutRelRb(back);
}

TEST_F(DictDataTest, ExtendedDataRefusalsLeaveTheChainAsGiven) {
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d::kOrigin, AcGePoint3d(1, 0, 0)));
  resbuf* nothing = nullptr;
  EXPECT_EQ(ArxXData::Arx_AddObjXdata(line, L"App", nothing), 0);
  EXPECT_EQ(ArxXData::Arx_PasteObjXdata(line, L"App", nothing), 0);
  EXPECT_EQ(nothing, nullptr);

  // Each row breaks one condition while the others hold, so a refusal can be traced to that
  // condition.
  struct Row {
    const char* what;
    AcDbObjectId id;
    const wchar_t* app;
    int code;  // of the single node handed in
  } rows[] = {
      {"a code outside extended data", line, L"App", 1},
      {"a null object", AcDbObjectId(), L"App", 1000},
      {"no application name", line, nullptr, 1000},
      {"an empty application name", line, L"", 1000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The first pass adds and the second pastes. Each builds a fresh chain, since the chain is
    // released at the end of the pass.
    for (int paste = 0; paste < 2; ++paste) {
      resbuf* data = text(r.code, L"v");
      resbuf* given = data;
      int result = paste ? ArxXData::Arx_PasteObjXdata(r.id, r.app, data)
                         : ArxXData::Arx_AddObjXdata(r.id, r.app, data);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(data, given);
      // Together with the unchanged pointer, this shows that no 1001 node was put in front and
      // nothing was hung on behind.
      EXPECT_EQ(data->rbnext, nullptr);
      acutRelRb(data);
    }
  }
  resbuf* back = nullptr;
  // After eight refused calls from the rows and two with a null chain, the line still has no data
  // for "App". For a valid object that reads as 1 with a null chain; 0 is the answer for the null
  // object below.
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(line, L"App", back), 1);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(ArxXData::Arx_ReadObjXdata(AcDbObjectId(), L"App", back), 0);
  EXPECT_EQ(ArxXData::Arx_DeleteObjXdata(AcDbObjectId(), L"App"), 0);
}

TEST(DictDataShape, CopiesCarryNothing) {
  ArxDistionary a;
  ArxDistionary b(a);
  b = a;
  ArxXDict c;
  ArxXDict d(c);
  d = c;
  ArxXData e;
  ArxXData f(e);
  f = e;
  // The size of one pointer leaves no room for a chain or an identifier beside the virtual table
  // pointer, so a copy has nothing to share or release.
  EXPECT_EQ(sizeof(ArxXData), sizeof(void*));
}

}  // namespace
