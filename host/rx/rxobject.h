// The run-time class system: every host object derives from AcRxObject and
// names its class with an AcRxClass, registered by name in the class
// dictionary ("ClassDictionary" of the system registry).
#pragma once

#include "base/acad_status.h"
#include "base/adesk.h"
#include "base/export.h"

class AcRxClass;

class VXHOST_API AcRxObject {
 public:
  virtual ~AcRxObject();
  static AcRxClass* desc();
  static AcRxObject* cast(const AcRxObject* obj) { return const_cast<AcRxObject*>(obj); }
  virtual AcRxClass* isA() const;
  // Whether this object's class is cls or derives from it.
  bool isKindOf(const AcRxClass* cls) const;
  // A new object of the same class holding copies of this one's values; the
  // base answers null (the class does not copy).
  virtual AcRxObject* clone() const;
  virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
  virtual bool isEqualTo(const AcRxObject* other) const;

 protected:
  AcRxObject() = default;
  AcRxObject(const AcRxObject&) = default;
  AcRxObject& operator=(const AcRxObject&) = default;
};

typedef AcRxObject* (*AcRxPseudoConstructor)();
typedef void (*AppNameChangeFuncPtr)(const AcRxClass* classObj, ACHAR*& newAppName, int saveVer);

class VXHOST_API AcRxClass : public AcRxObject {
 public:
  static AcRxClass* desc();
  AcRxClass* isA() const override;
  static AcRxClass* cast(const AcRxObject* obj) {
    return dynamic_cast<AcRxClass*>(const_cast<AcRxObject*>(obj));
  }

  const ACHAR* name() const;
  const ACHAR* dxfName() const;
  const ACHAR* appName() const;
  AcRxClass* myParent() const { return parent_; }
  // The parent's name as registered; resolved by acrxBuildClassHierarchy
  // when the parent was not yet known.
  const ACHAR* parentName() const;
  bool isDerivedFrom(const AcRxClass* other) const;
  // A new object of the class, or null when it has no creation function.
  AcRxObject* create() const { return ctor_ ? ctor_() : nullptr; }
  int getClassVersion(int& maintVer) const {
    maintVer = maintVer_;
    return dwgVer_;
  }
  int dwgVersion() const { return dwgVer_; }
  int maintenanceVersion() const { return maintVer_; }
  int proxyFlags() const { return proxyFlags_; }
  AppNameChangeFuncPtr appNameCallbackPtr() const { return appNameChange_; }

  // Host internals: classes are made by newAcRxClass.
  struct Impl;
  explicit AcRxClass(Impl* impl);
  ~AcRxClass() override;
  Impl* impl() const { return impl_; }
  void setParent(AcRxClass* p) { parent_ = p; }

 private:
  Impl* impl_;
  AcRxClass* parent_ = nullptr;
  AcRxPseudoConstructor ctor_ = nullptr;
  int dwgVer_ = 0;
  int maintVer_ = 0;
  int proxyFlags_ = 0;
  AppNameChangeFuncPtr appNameChange_ = nullptr;
  friend AcRxClass* vxhostMakeClass(const ACHAR*, const ACHAR*, int, int, int, AcRxPseudoConstructor,
                                    const ACHAR*, const ACHAR*, AppNameChangeFuncPtr);
};

// Makes a class and registers it under its name in the class dictionary. An
// existing entry of that name is replaced. The parent is looked up by name;
// when it is not registered yet, acrxBuildClassHierarchy links it later.
VXHOST_API AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer,
                                   int maintVer, int proxyFlags = 0,
                                   AcRxPseudoConstructor pseudoConstructor = nullptr,
                                   const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr,
                                   AppNameChangeFuncPtr func = nullptr);
VXHOST_API AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags = 0,
                                   AcRxPseudoConstructor pseudoConstructor = nullptr,
                                   const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
// Removes a class from the class dictionary. The class object itself stays
// allocated (retired) for the life of the process, so objects and modules
// that still hold it never see freed memory; it is no longer found by name.
VXHOST_API void deleteAcRxClass(AcRxClass* cls);
// Links every registered class to its parent by the parent's name.
VXHOST_API void acrxBuildClassHierarchy();
// Stops the host with a message (on standard error), as a fatal error does.
[[noreturn]] VXHOST_API void acrx_abort(const ACHAR* format, ...);

// Declares desc(), isA() and cast() for a class of the host or of a module.
#define ACRX_DECLARE_MEMBERS(CLASS)                                                                  \
 public:                                                                                             \
  static AcRxClass* desc();                                                                          \
  AcRxClass* isA() const override;                                                                   \
  static CLASS* cast(const AcRxObject* obj) {                                                        \
    return (obj && obj->isKindOf(CLASS::desc())) ? static_cast<CLASS*>(const_cast<AcRxObject*>(obj)) \
                                                 : nullptr;                                          \
  }

namespace vxhost {
// Registers a class of the host itself (once, on first use of its desc()).
VXHOST_API AcRxClass* registerHostClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                                        AcRxPseudoConstructor ctor);
}  // namespace vxhost

// Defines desc() and isA() of a host class. CTOR is a creation function or
// nullptr for classes that are not made by name.
#define VXHOST_DEFINE_MEMBERS(CLASS, PARENT, DXFNAME, CTOR)                                       \
  AcRxClass* CLASS::desc() {                                                                      \
    static AcRxClass* cls = vxhost::registerHostClass(L## #CLASS, PARENT::desc(), DXFNAME, CTOR); \
    return cls;                                                                                   \
  }                                                                                               \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }

// A creation function for a class made with new.
#define VXHOST_CREATOR(CLASS) ([]() -> AcRxObject* { return new CLASS(); })
