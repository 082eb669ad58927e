// Loading and unloading the module through the host's dynamic linker.
#include <gtest/gtest.h>

#include <cstdlib>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// The build says where the modules are; the environment may say otherwise.
CString modulePath(const char* env, const char* built) {
  // getenv gives null only for a variable that is not set. One set to an empty text still wins
  // over the built-in path and yields an empty path.
  const char* p = std::getenv(env);
  return CString(p ? p : built);
}

// Looks the class up by name in the host's class dictionary. The answer is false both when the
// class is missing and when the dictionary itself is not there.
bool pointEleRegistered() {
  AcRxDictionary* classes = AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
  return classes && classes->at(L"AcDbPointEle") != nullptr;
}

using ModuleTest = HostTest;

TEST_F(ModuleTest, LoadRegistersThePointClassAndUnloadRemovesIt) {
  CString path = modulePath("VARNOX_MODULE", VARNOX_MODULE_PATH);
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  ASSERT_NE(linker, nullptr);
  // The steps below use the registered class, so a failed load ends the test here and prints the
  // linker's own error text.
  ASSERT_TRUE(linker->loadModule(path, false)) << CString(linker->lastError()).toUtf8();
  EXPECT_TRUE(pointEleRegistered());
  // Asked for while the module is loaded; the checks that follow compare the description which
  // registration filled in.
  AcRxClass* cls = AcDbPointEle::desc();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->myParent(), AcDbPoint::desc());
  EXPECT_EQ(cls->dwgVersion(), 27);
  EXPECT_EQ(cls->maintenanceVersion(), 2);
  EXPECT_EQ(cls->proxyFlags(), 0xBFF);
  EXPECT_STREQ(cls->dxfName(), L"AcDbPointEle");
  // The module made itself unloadable and usable with several documents.
  EXPECT_FALSE(linker->isApplicationLocked(path));
  EXPECT_TRUE(linker->isAppMDIAware(path));
  AcArray<ACHAR*>* apps = acrxLoadedApps();
  EXPECT_EQ(apps->length(), 1);
  // The caller owns the list and each name in it: the strings are released first with
  // acutDelString, then the array is deleted. Deleting the array alone would leak the names.
  for (ACHAR*& s : *apps) acutDelString(s);
  delete apps;

  ASSERT_TRUE(linker->unloadModule(path, false));
  EXPECT_FALSE(pointEleRegistered());
  EXPECT_FALSE(linker->isModuleLoaded(path));
  // Loading again registers the class afresh.
  ASSERT_TRUE(linker->loadModule(path, false));
  EXPECT_TRUE(pointEleRegistered());
  // Ends with the module unloaded, because the registry is shared by the whole process and later
  // tests look at the same class dictionary.
  ASSERT_TRUE(linker->unloadModule(path, false));
}

// A module path written with backslashes names the same module.
TEST_F(ModuleTest, ModulePathsWithBackslashes) {
  CString path = modulePath("VARNOX_MODULE", VARNOX_MODULE_PATH);
  CString back = path;
  // Turns a path such as /a/b.so into \a\b.so.
  back.Replace(L'/', L'\\');
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  ASSERT_TRUE(linker->loadModule(back, false)) << CString(linker->lastError()).toUtf8();
  // The module is loaded under one spelling and then queried and unloaded under the other, so the
  // linker has to treat both as one key.
  EXPECT_TRUE(linker->isModuleLoaded(path));
  EXPECT_TRUE(pointEleRegistered());
  ASSERT_TRUE(linker->unloadModule(path, false));
  EXPECT_FALSE(linker->isModuleLoaded(back));
}

TEST_F(ModuleTest, OtherMessagesAnswerZeroAndChangeNothing) {
  const AcRx::AppMsgCode others[] = {AcRx::kNullMsg, AcRx::kLoadDwgMsg, AcRx::kUnloadDwgMsg,
                                     AcRx::kQuitMsg, AcRx::kSaveMsg,    AcRx::kPreQuitMsg};
  // Each message is compared with the state found at the start, so the test holds whether or not
  // the class is registered at that moment.
  bool before = pointEleRegistered();
  for (AcRx::AppMsgCode msg : others) {
    // Calls the entry point directly, without the linker and with a null package argument.
    EXPECT_EQ(acrxEntryPoint(msg, nullptr), 0) << msg;
    EXPECT_EQ(pointEleRegistered(), before);
  }
}

TEST_F(ModuleTest, ModulesOfAnotherInterfaceReleaseAreRefused) {
  CString path = modulePath("VARNOX_WRONG_RELEASE_MODULE", VARNOX_WRONG_RELEASE_MODULE_PATH);
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  EXPECT_FALSE(linker->loadModule(path, false));
  // Find answers -1 when the text is absent, so this requires the refusal to give the release as
  // its reason and not some other load error.
  EXPECT_NE(CString(linker->lastError()).Find(L"another release"), -1);
  EXPECT_FALSE(linker->isModuleLoaded(path));
  EXPECT_FALSE(linker->loadModule(L"/no/such/module.so", false));
}

// Runs without a host fixture and calls the entry point itself. The unload message has to follow
// the load message, since it takes back the registration that the first one made.
TEST(UtilityClassShape, EntryPointAnswersLoadAndUnload) {
  EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), AcRx::kRetOK);
  EXPECT_TRUE(pointEleRegistered());
  EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
  EXPECT_FALSE(pointEleRegistered());
}

}  // namespace
