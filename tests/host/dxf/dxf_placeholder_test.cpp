// Placeholder objects and dictionaries with a default (the plot style
// dictionary and its "Normal" that every drawing of the platform has) are
// read, kept and written back, so that readers that need them find them in
// a drawing saved here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

using DxfPlaceHolder = HostTest;

// The entry "Normal" of the plot style dictionary, and its default (null
// when the dictionary has none).
AcDbObjectId plotStyleNormal(AcDbDatabase* d, AcDbObjectId& defaultId) {
  AcDbDictionary* nod = nullptr;
  EXPECT_EQ(d->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
  AcDbObject* styles = nullptr;
  AcDbObjectId id;
  defaultId.setNull();
  if (nod->getAt(L"ACAD_PLOTSTYLENAME", styles, AcDb::kForRead) == Acad::eOk) {
    AcDbDictionary::cast(styles)->getAt(L"Normal", id);
    if (auto* w = AcDbDictionaryWithDefault::cast(styles)) defaultId = w->defaultId();
    styles->close();
  }
  nod->close();
  return id;
}

TEST_F(DxfPlaceHolder, ThePlotStyleEntrySurvivesASaveAndARead) {
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
  auto* styles = new AcDbDictionaryWithDefault();
  AcDbObjectId stylesId;
  ASSERT_EQ(nod->setAt(L"ACAD_PLOTSTYLENAME", styles, stylesId), Acad::eOk);
  nod->close();
  auto* normal = new AcDbPlaceHolder();
  AcDbObjectId normalId;
  ASSERT_EQ(styles->setAt(L"Normal", normal, normalId), Acad::eOk);
  normal->close();
  ASSERT_EQ(styles->setDefaultId(normalId), Acad::eOk);
  styles->close();

  std::string file = dxftest::tempDir() + "/placeholder.dxf";
  ASSERT_EQ(db->saveAs(CString::fromUtf8(file)), Acad::eOk);
  auto* back = new AcDbDatabase(false, true);
  ASSERT_EQ(back->readDwgFile(CString::fromUtf8(file)), Acad::eOk);
  AcDbObjectId defaultId;
  AcDbObjectId found = plotStyleNormal(back, defaultId);
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(defaultId, found);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenAcDbObject(obj, found, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(obj->isKindOf(AcDbPlaceHolder::desc()));
  EXPECT_EQ(obj->objectHandle(), normalId.handle());
  obj->close();
  delete back;

  if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  // ezdxf gives every layer the plot style "Normal" and needs it there.
  std::string cmd =
      "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
      "p = d.rootdict['ACAD_PLOTSTYLENAME']; "
      "print(p.dxftype(), p['Normal'].dxftype(), p.dxf.default == p['Normal'].dxf.handle)\" '" +
      file + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), "ACDBDICTIONARYWDFLT ACDBPLACEHOLDER True\n");
}

}  // namespace
