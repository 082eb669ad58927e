// The host's calls in the forms plug-ins of this interface release write
// them: `long` counts and indexes, the one-argument handle text, the opens
// with a class descriptor, status results compared with RTNORM, a null
// viewport. Each form is called, so this file compiling is half of the test;
// the other half is that each answers as its sibling form does.
#include <cstdlib>
#include <cwchar>

#include "support/editor_fixture.h"

namespace {

using PluginFormsTest = EditorTest;

TEST_F(PluginFormsTest, SelectionSetsAnswerTheSameThroughLongAndInt32) {
  const AcDbObjectId ids[] = {addPoint(1, 2), addPoint(3, 4), addPoint(5, 6)};
  ads_name ss;
  ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);

  long len = -1;
  Adesk::Int32 len32 = -1;
  EXPECT_EQ(acedSSLength(ss, &len), RTNORM);
  EXPECT_EQ(acedSSLength(ss, &len32), RTNORM);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(len32, 3);

  for (long i = 0; i < len; ++i) {
    SCOPED_TRACE(i);
    ads_name byLong, byInt32;
    ASSERT_EQ(acedSSName(ss, i, byLong), RTNORM);
    ASSERT_EQ(acedSSName(ss, static_cast<Adesk::Int32>(i), byInt32), RTNORM);
    EXPECT_TRUE(ads_name_equal(byLong, byInt32));
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, byLong), Acad::eOk);
    EXPECT_EQ(id, ids[i]);
  }
  // Indexes of other integer types, and ones outside the set.
  ads_name e;
  EXPECT_EQ(acedSSName(ss, 2u, e), RTNORM);
  EXPECT_EQ(acedSSName(ss, static_cast<short>(1), e), RTNORM);
  EXPECT_EQ(acedSSName(ss, static_cast<size_t>(0), e), RTNORM);
  EXPECT_EQ(acedSSName(ss, len, e), RTERROR);
  EXPECT_EQ(acedSSName(ss, -1L, e), RTERROR);
  EXPECT_EQ(acedSSName(ss, static_cast<size_t>(1) << 40, e), RTERROR);
  EXPECT_EQ(acedSSName(ss, (1L << 32) + 1, e), RTERROR);
  EXPECT_EQ(acedSSFree(ss), RTNORM);
  EXPECT_EQ(acedSSLength(ss, &len), RTERROR);
}

TEST_F(PluginFormsTest, TheHandleTextHasAOneArgumentForm) {
  AcDbObjectId id = addPoint(0, 0);
  AcDbHandle h = id.handle();
  ACHAR one[32] = L"?", two[32] = L"?";
  h.getIntoAsciiBuffer(one);
  ASSERT_TRUE(h.getIntoAsciiBuffer(two, 32));
  EXPECT_STREQ(one, two);
  EXPECT_GT(std::wcslen(one), 0u);
  // The largest handle fills 16 digits: the buffer of 17 characters that
  // the one-argument form may rely on.
  ACHAR big[17];
  AcDbHandle(~Adesk::UInt64{0}).getIntoAsciiBuffer(big);
  EXPECT_STREQ(big, L"FFFFFFFFFFFFFFFF");
}

TEST_F(PluginFormsTest, OpensWithAClassDescriptorTestTheClass) {
  AcDbObjectId point = addPoint(7, 8);
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcRxClass* pointClass = AcDbPoint::desc();

  struct Case {
    const char* name;
    Acad::ErrorStatus (*open)(AcDbObject*&, AcDbObjectId, const AcRxClass*);
  };
  const Case cases[] = {
      {"acdbOpenAcDbObject",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenAcDbObject(o, id, AcDb::kForRead, false, c);
       }},
      {"acdbOpenObject, descriptor last",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenObject(o, id, AcDb::kForRead, false, c);
       }},
      {"acdbOpenObject, descriptor before the mode",
       [](AcDbObject*& o, AcDbObjectId id, const AcRxClass* c) {
         return acdbOpenObject(o, id, c, AcDb::kForRead);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(c.open(obj, point, pointClass), Acad::eOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->isKindOf(AcDbPoint::desc()));
    obj->close();
    // A class the object is derived from opens it too.
    ASSERT_EQ(c.open(obj, point, AcDbEntity::desc()), Acad::eOk);
    obj->close();
    // Another class does not, and leaves nothing open.
    obj = reinterpret_cast<AcDbObject*>(&obj);
    EXPECT_EQ(c.open(obj, line, pointClass), Acad::eNotThatKindOfClass);
    EXPECT_EQ(obj, nullptr);
  }

  // The typed forms, the mode defaulting to read.
  AcDbPoint* p = nullptr;
  ASSERT_EQ(acdbOpenObject(p, point), Acad::eOk);
  EXPECT_TRUE(p->isReadEnabled());
  EXPECT_FALSE(p->isWriteEnabled());
  p->close();
  AcDbCurve* curve = nullptr;
  EXPECT_EQ(acdbOpenObject(curve, point, AcDb::kForRead), Acad::eNotThatKindOfClass);
  ASSERT_EQ(acdbOpenObject(curve, line, AcDb::kForWrite), Acad::eOk);
  curve->close();
}

TEST_F(PluginFormsTest, StatusResultsCompareWithRtnorm) {
  // acutPolar answers a status like the other ads calls.
  const ads_point from = {1, 1, 0};
  ads_point to;
  EXPECT_EQ(acutPolar(from, 0.0, 2.0, to), RTNORM);
  EXPECT_DOUBLE_EQ(to[0], 3.0);
  // acdbRegApp: RTNORM when the name is registered, also the second time;
  // RTERROR for a name no table may hold.
  EXPECT_EQ(acdbRegApp(L"VX_FORMS"), RTNORM);
  EXPECT_EQ(acdbRegApp(L"VX_FORMS"), RTNORM);
  EXPECT_EQ(acdbRegApp(L""), RTERROR);
  EXPECT_EQ(acdbRegApp(nullptr), RTERROR);
}

TEST_F(PluginFormsTest, TheCurrentViewTakesANullViewport) {
  AcDbViewTableRecord view;
  view.setHeight(40);
  view.setWidth(60);
  view.setCenterPoint(AcGePoint2d(5, 6));
  EXPECT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  EXPECT_EQ(acedSetCurrentView(&view, NULL), Acad::eOk);
  EXPECT_EQ(acedSetCurrentView(&view, 0), Acad::eOk);
  resbuf rb;
  ASSERT_EQ(acedGetVar(L"VIEWSIZE", &rb), RTNORM);
  EXPECT_DOUBLE_EQ(rb.resval.rreal, 40);
}

}  // namespace
