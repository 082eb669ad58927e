// The class system, the run-time dictionaries and the system registry.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/cstring.h"
#include "rx/dynlinker.h"
#include "rx/rx_internal.h"
#include "rx/rxdict.h"

// Keeps the run-time classes, the dictionaries that find objects by name, and the registry that
// leads to the class dictionary and the dynamic linker. A new class is allocated by makeClass,
// then filled, linked to its parent and entered in the class dictionary by vxhostMakeClass;
// kinship tests afterwards follow parent pointers, not names. The shared tables are function-local
// statics made on first use, so registration can begin during static initialisation. Host classes
// register parent first, because a derived class's desc() calls its parent's, while
// acrxBuildClassHierarchy links by name the parents that were missing at creation.
struct AcRxClass::Impl {
  std::wstring name;
  std::wstring parentName;
  std::wstring dxfName;
  std::wstring appName;
};

namespace {

// Retired classes stay allocated: see deleteAcRxClass.
std::vector<std::unique_ptr<AcRxClass>>& allClasses() {
  // Not deleted at exit, so class pointers held by other static objects stay valid during
  // shutdown.
  static auto* v = new std::vector<std::unique_ptr<AcRxClass>>();
  return *v;
}

AcRxClass* makeClass(const ACHAR* name, const ACHAR* parentName) {
  auto* impl = new AcRxClass::Impl();
  // A std::wstring cannot be assigned a null pointer, so null names become empty ones.
  impl->name = name ? name : L"";
  impl->parentName = parentName ? parentName : L"";
  // The list owns the class through a unique_ptr, so the returned address survives growth of the
  // vector.
  allClasses().emplace_back(new AcRxClass(impl));
  return allClasses().back().get();
}

}  // namespace

AcRxClass* vxhostMakeClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer, int maintVer,
                           int proxyFlags, AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                           const ACHAR* appName, AppNameChangeFuncPtr func);

// ---- AcRxObject ----

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
  // makeClass only allocates, so the root enters itself in the dictionary here. The static makes
  // it once, which matters because isDerivedFrom compares classes by address.
  static AcRxClass* cls = [] {
    AcRxClass* c = makeClass(L"AcRxObject", L"");
    vxhost::classDictionary()->atPut(L"AcRxObject", c);
    return c;
  }();
  return cls;
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

// isA is virtual, so the walk starts from the object's actual class, not from the static type of
// the pointer.
bool AcRxObject::isKindOf(const AcRxClass* cls) const {
  const AcRxClass* mine = isA();
  return mine && mine->isDerivedFrom(cls);
}

AcRxObject* AcRxObject::clone() const { return nullptr; }
Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject*) { return Acad::eNotApplicable; }
bool AcRxObject::isEqualTo(const AcRxObject* other) const { return other == this; }

// ---- AcRxClass ----

AcRxClass::AcRxClass(Impl* impl) : impl_(impl) {}
AcRxClass::~AcRxClass() { delete impl_; }

AcRxClass* AcRxClass::desc() {
  static AcRxClass* cls = vxhost::registerHostClass(L"AcRxClass", AcRxObject::desc(), nullptr, nullptr);
  return cls;
}
AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

const ACHAR* AcRxClass::name() const { return impl_->name.c_str(); }
const ACHAR* AcRxClass::dxfName() const { return impl_->dxfName.c_str(); }
const ACHAR* AcRxClass::appName() const { return impl_->appName.c_str(); }
const ACHAR* AcRxClass::parentName() const { return impl_->parentName.c_str(); }

// The walk starts at this class itself, so a class counts as derived from itself. Null gives
// false.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
  if (!other) return false;
  int guard = 0;  // a hierarchy is never this deep; stops a corrupted cycle
  for (const AcRxClass* c = this; c && guard < 10000; c = c->parent_, ++guard)
    if (c == other) return true;
  return false;
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer, int maintVer,
                        int proxyFlags, AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                        const ACHAR* appName, AppNameChangeFuncPtr func) {
  if (!className || !*className) return nullptr;
  // Host classes go in first, so that the name lookup of the parent in vxhostMakeClass can find
  // them.
  vxhost::ensureHostClasses();
  return vxhostMakeClass(className, parentClassName, dwgVer, maintVer, proxyFlags, pseudoConstructor, dxfName,
                         appName, func);
}

// Shared by newAcRxClass and registerHostClass. It does not call ensureHostClasses, which is
// itself what leads to registerHostClass. As a friend of AcRxClass it can fill the private fields.
AcRxClass* vxhostMakeClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVer, int maintVer,
                           int proxyFlags, AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                           const ACHAR* appName, AppNameChangeFuncPtr func) {
  AcRxDictionary* dict = vxhost::classDictionary();
  AcRxClass* cls = makeClass(className, parentClassName);
  cls->impl_->dxfName = dxfName ? dxfName : L"";
  cls->impl_->appName = appName ? appName : L"";
  cls->ctor_ = pseudoConstructor;
  cls->dwgVer_ = dwgVer;
  cls->maintVer_ = maintVer;
  cls->proxyFlags_ = proxyFlags;
  cls->appNameChange_ = func;
  // An unknown parent leaves parent_ null, and the stored name lets acrxBuildClassHierarchy try
  // again. The lookup comes before atPut, so a class that names itself as parent does not find
  // itself here.
  if (parentClassName && *parentClassName) cls->parent_ = dynamic_cast<AcRxClass*>(dict->at(parentClassName));
  // Replaces an entry of the same name; the replaced class object remains in allClasses.
  dict->atPut(className, cls);
  return cls;
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName, const ACHAR* appName) {
  return newAcRxClass(className, parentClassName, 0, 0, proxyFlags, pseudoConstructor, dxfName, appName,
                      nullptr);
}

void deleteAcRxClass(AcRxClass* cls) {
  if (!cls) return;
  AcRxDictionary* dict = vxhost::classDictionary();
  // The entry goes only if it is this very class. When a newer class has taken the name, retiring
  // the old one must leave the newer entry in place.
  if (dict->at(cls->name()) == cls) dict->remove(cls->name());
  // Children keep their link so that their objects still answer isKindOf;
  // they are relinked by name on the next acrxBuildClassHierarchy.
}

void acrxBuildClassHierarchy() {
  vxhost::ensureHostClasses();
  AcRxDictionary* dict = vxhost::classDictionary();
  AcRxDictionaryIterator* it = dict->newIterator();
  for (; !it->done(); it->next()) {
    auto* cls = dynamic_cast<AcRxClass*>(it->object());
    // Skips entries that are not classes and classes without a parent name, such as the root.
    if (!cls || !*cls->parentName()) continue;
    auto* parent = dynamic_cast<AcRxClass*>(dict->at(cls->parentName()));
    // A class is not linked to itself, which would make a cycle. When the parent is not found, the
    // existing link stays as it is.
    if (parent && parent != cls) cls->setParent(parent);
  }
  delete it;
}

void acrx_abort(const ACHAR* format, ...) {
  CString msg;
  va_list ap;
  va_start(ap, format);
  msg.FormatV(format ? format : L"", ap);
  va_end(ap);
  std::fprintf(stderr, "fatal host error: %s\n", msg.toUtf8().c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

namespace vxhost {

namespace {

struct LayerClasses {
  std::vector<void (*)()> layers;
  bool done = false;
};

// A function-local static, so HostClasses objects in other source files can register whatever the
// order of static initialisation.
LayerClasses& layerClasses() {
  static LayerClasses l;
  return l;
}

}  // namespace

HostClasses::HostClasses(void (*registerLayer)()) {
  LayerClasses& l = layerClasses();
  l.layers.push_back(registerLayer);
  // ensureHostClasses does its work once, so a layer that arrives after it has to register now.
  if (l.done) registerLayer();
}

void ensureHostClasses() {
  LayerClasses& l = layerClasses();
  if (l.done) return;
  // Set before the calls below, so that a nested call, for example from a layer function that uses
  // newAcRxClass, returns at once instead of recursing.
  l.done = true;
  AcRxObject::desc();
  AcRxClass::desc();
  AcRxDictionary::desc();
  AcRxDynamicLinker::desc();
  // Indexed because a layer function that adds another layer may reallocate the vector and
  // invalidate iterators.
  for (size_t k = 0; k < l.layers.size(); ++k) l.layers[k]();
}

AcRxClass* registerHostClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                             AcRxPseudoConstructor ctor) {
  AcRxClass* cls = vxhostMakeClass(name, parent ? parent->name() : L"", 0, 0, 0, ctor, dxfName, L"", nullptr);
  // Links by pointer, so the parent is right whatever the dictionary holds under its name.
  if (parent) cls->setParent(parent);
  return cls;
}

}  // namespace vxhost

// ---- AcRxDictionary ----

struct AcRxDictionary::Impl {
  std::map<std::wstring, AcRxObject*> entries;
};

namespace {
// Walks a copy of the entries taken at construction. The dictionary may change during the walk
// without disturbing it, but such changes are not seen, and the objects must outlive their use
// through the iterator.
class DictIterator : public AcRxDictionaryIterator {
 public:
  explicit DictIterator(const std::map<std::wstring, AcRxObject*>& m) {
    for (const auto& kv : m) items_.push_back(kv);
  }
  bool done() const override { return pos_ >= items_.size(); }
  // Answers whether an entry is there after the step. With two entries the first call gives true,
  // the second false, and further calls stay at the end.
  bool next() override {
    if (pos_ < items_.size()) ++pos_;
    return !done();
  }
  AcRxObject* object() const override { return done() ? nullptr : items_[pos_].second; }
  const ACHAR* key() const override { return done() ? nullptr : items_[pos_].first.c_str(); }

 private:
  std::vector<std::pair<std::wstring, AcRxObject*>> items_;
  size_t pos_ = 0;
};
}  // namespace

VXHOST_DEFINE_MEMBERS(AcRxDictionary, AcRxObject, nullptr, nullptr)

AcRxDictionary::AcRxDictionary() : impl_(new Impl()) {}
AcRxDictionary::~AcRxDictionary() { delete impl_; }

AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
  if (!key) return nullptr;
  auto it = impl_->entries.find(key);
  return it == impl_->entries.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* obj) {
  if (!key) return nullptr;
  // operator[] creates a null slot for a new key, so the old value returned is null in that case.
  AcRxObject*& slot = impl_->entries[key];
  AcRxObject* old = slot;
  slot = obj;
  return old;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
  if (!key) return nullptr;
  auto it = impl_->entries.find(key);
  if (it == impl_->entries.end()) return nullptr;
  AcRxObject* old = it->second;
  impl_->entries.erase(it);
  return old;
}

// A key stored with a null object answers false here, though numEntries counts it.
bool AcRxDictionary::has(const ACHAR* key) const { return at(key) != nullptr; }
Adesk::UInt32 AcRxDictionary::numEntries() const { return static_cast<Adesk::UInt32>(impl_->entries.size()); }
AcRxDictionaryIterator* AcRxDictionary::newIterator() const { return new DictIterator(impl_->entries); }

namespace vxhost {

// The class dictionary exists before any class: classes register into it
// while the system registry itself is being made.
AcRxDictionary* classDictionary() {
  // The constructor does not call desc(), so making the dictionary does not start a class
  // registration that would need this same dictionary.
  static AcRxDictionary* dict = new AcRxDictionary();
  return dict;
}

}  // namespace vxhost

AcRxDictionary* acrxSysRegistry() {
  static AcRxDictionary* reg = [] {
    auto* r = new AcRxDictionary();
    r->atPut(ACRX_CLASS_DICTIONARY, vxhost::classDictionary());
    r->atPut(ACRX_DYNAMIC_LINKER, vxhost::dynamicLinker());
    // Runs while the static registry is still being initialised, so a layer function must not call
    // acrxSysRegistry itself.
    vxhost::ensureHostClasses();
    return r;
  }();
  return reg;
}
