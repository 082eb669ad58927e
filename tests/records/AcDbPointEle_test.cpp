// The elevation point: its three elevation states, its DWG record in both
// record versions, its DXF form and its class registration.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Elevation that stands for "no value" in these tests. A fresh point reads it, giving it to the
// origin setter brings that state back, and a DXF record without the subclass reads as it too.
// Most tests fill one point through its setters, write it to a memory filer and read it into a
// second point, and ele() turns the three getters into the one number compared.
constexpr double kUnset = 99999999999.0;

class PointEleTest : public HostTest {
 protected:
  // The order matters: the host must be up before the class registers, and the hierarchy is built
  // last so that it takes in the class just added.
  void SetUp() override {
    HostTest::SetUp();
    AcDbPointEle::rxInit();
    acrxBuildClassHierarchy();
  }
  // The three getters are expected to agree at every call, so a test need only compare one number.
  // The zeros differ from kUnset, so a getter that writes nothing cannot pass for an unset
  // elevation.
  static double ele(AcDbPointEle* p) {
    double a = 0, b = 0, c = 0;
    p->getEle(a);
    p->getOriginEle(b);
    p->getDesignEle(c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    return a;
  }
};

TEST_F(PointEleTest, ElevationStates) {
  auto* p = new AcDbPointEle();
  EXPECT_EQ(ele(p), kUnset);
  // Filled beforehand, so an empty result proves that the getter wrote to it.
  CString handle = L"x";
  p->getTexthandle(handle);
  EXPECT_TRUE(handle.IsEmpty());
  p->setDesignEle(12.5);
  EXPECT_EQ(ele(p), 12.5);
  // The last setter wins: after design 12.5, origin 10.0 makes all three getters give 10.0.
  p->setOriginEle(10.0);
  EXPECT_EQ(ele(p), 10.0);
  // The design elevation was unset by the origin setter.
  p->setOriginEle(kUnset);
  EXPECT_EQ(ele(p), kUnset);
  p->setDesignEle(-3.0);
  EXPECT_EQ(ele(p), -3.0);
  p->close();
}

// Pairs a birth version with whether the text handle is expected in the record. Of the three rows,
// only kMRelease2 carries it.
struct RecordCase {
  AcDb::MaintenanceReleaseVersion birth;
  bool handleTravels;
};

TEST_F(PointEleTest, DwgRecordForBothVersions) {
  const RecordCase cases[] = {{AcDb::kMRelease1, false}, {AcDb::kMRelease2, true}, {AcDb::kMRelease0, false}};
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.birth));
    auto* src = new AcDbPointEle();
    src->setPosition(AcGePoint3d(5, 6, 7));
    src->setDesignEle(42.25);
    src->setTexthandle(L"2A");
    // This must come before the write, because the form of the record follows the birth version.
    vxhost::setObjectBirthVersion(src, AcDb::kDHL_CURRENT, c.birth);
    vxhost::MemoryDwgFiler filer(AcDb::kCopyFiler);
    ASSERT_EQ(src->dwgOutFields(&filer), Acad::eOk);
    src->close();

    auto* dst = new AcDbPointEle();
    // An old value in the target tells "not in the record" from "read as empty": without a handle
    // in the record, "kept" must survive.
    dst->setTexthandle(L"kept");
    filer.rewind();
    ASSERT_EQ(dst->dwgInFields(&filer), Acad::eOk);
    EXPECT_EQ(ele(dst), 42.25);
    EXPECT_TRUE(dst->position().isEqualTo(AcGePoint3d(5, 6, 7)));
    CString h;
    dst->getTexthandle(h);
    EXPECT_EQ(h, c.handleTravels ? L"2A" : L"kept");
    // Nothing was left unread.
    EXPECT_EQ(filer.tell(), static_cast<Adesk::Int64>(filer.itemCount()));
    dst->close();
  }
}

TEST_F(PointEleTest, DwgRecordRestoresTheUnsetMemberExactly) {
  auto* src = new AcDbPointEle();
  src->setOriginEle(7.5);
  vxhost::setObjectBirthVersion(src, AcDb::kDHL_CURRENT, AcDb::kMRelease2);
  vxhost::MemoryDwgFiler filer(AcDb::kCopyFiler);
  src->dwgOutFields(&filer);
  src->close();
  // The record holds version, origin, design after the entity data.
  auto* probe = new AcDbPointEle();
  filer.rewind();
  ASSERT_EQ(probe->dwgInFields(&filer), Acad::eOk);
  probe->setDesignEle(1.0);  // would show a stale origin if one had been read wrongly
  EXPECT_EQ(ele(probe), 1.0);
  probe->close();
  // The same record is read a second time, so the filer goes back to its start again.
  filer.rewind();
  auto* dst = new AcDbPointEle();
  dst->dwgInFields(&filer);
  EXPECT_EQ(ele(dst), 7.5);
  dst->close();
}

TEST_F(PointEleTest, DxfKeepsElevationsHandleAndPosition) {
  auto* src = new AcDbPointEle();
  src->setPosition(AcGePoint3d(1.5, 2.5, 0));
  src->setDesignEle(88.125);
  src->setTexthandle(L"1F3");
  AcDbObjectId id = append(src);
  vxhost::MemoryDxfFiler filer;
  AcDbPointEle* p = nullptr;
  // append leaves only the identifier to work with, so the point is opened again for writing out
  // its fields.
  ASSERT_EQ(acdbOpenObject(p, id, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(p->dxfOutFields(&filer), Acad::eOk);
  p->close();

  auto* dst = new AcDbPointEle();
  filer.rewind();
  ASSERT_EQ(dst->dxfInFields(&filer), Acad::eOk);
  EXPECT_EQ(ele(dst), 88.125);
  CString h;
  dst->getTexthandle(h);
  EXPECT_EQ(h, L"1F3");
  EXPECT_TRUE(dst->position().isEqualTo(AcGePoint3d(1.5, 2.5, 0)));
  dst->close();
}

TEST_F(PointEleTest, DxfRecordWithoutTheSubclassReadsWithDefaults) {
  // An entity written by an older version of the class: entity and point
  // data only.
  auto* old = new AcDbPoint(AcGePoint3d(3, 4, 0));
  vxhost::MemoryDxfFiler filer;
  old->dxfOutFields(&filer);
  old->close();
  auto* dst = new AcDbPointEle();
  filer.rewind();
  EXPECT_EQ(dst->dxfInFields(&filer), Acad::eOk);
  EXPECT_EQ(ele(dst), kUnset);
  EXPECT_TRUE(dst->position().isEqualTo(AcGePoint3d(3, 4, 0)));
  dst->close();
}

TEST_F(PointEleTest, RegistrationIsIdempotentAndNamesItsClass) {
  AcRxClass* first = AcDbPointEle::desc();
  AcDbPointEle::rxInit();
  EXPECT_EQ(AcDbPointEle::desc(), first);
  AcRxDictionary* classes = AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
  EXPECT_EQ(classes->at(L"AcDbPointEle"), first);
  // A drawing can make the class by name.
  AcRxObject* made = first->create();
  ASSERT_NE(AcDbPointEle::cast(made), nullptr);
  EXPECT_TRUE(made->isKindOf(AcDbPoint::desc()));
  static_cast<AcDbPointEle*>(made)->close();
  EXPECT_EQ(AcDbPointEle::cast(nullptr), nullptr);
}

TEST_F(PointEleTest, ConflictingClassStopsTheHost) {
  // The death test runs its block in a child process, so the conflicting registration and the stop
  // do not reach the other tests.
  EXPECT_DEATH(
      {
        newAcRxClass(L"AcDbPointEle", L"AcDbPoint", 0, 0, 0, nullptr, L"OTHER", L"OTHER");
        AcDbPointEle::rxInit();
      },
      "Class mismatch");
}

}  // namespace
