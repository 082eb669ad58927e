// The DXF writer: a whole drawing as R2007 text DXF (AC1021, UTF-8).
//
// Sections in order: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS.
// Each entity writes its own fields through dxfOutFields; the writer puts
// the handle, the extension dictionary and the owner before them and the
// extended data after them. What the host does not keep as objects (the
// BLOCK/ENDBLK pair of a block, the SEQEND after sub-entities, layouts)
// gets handles above the drawing's handle seed, and $HANDSEED is written
// past them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/entity_geom_internal.h"
#include "db/group.h"
#include "db/layout.h"
#include "db/other_entities.h"
#include "db/polylines.h"
#include "db/proxy.h"
#include "db/symtab.h"
#include "dxf/dxf_internal.h"
#include "rx/rxdict.h"

namespace vxhost {
namespace dxf {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Opens an object for reading; an object the caller holds open for write
// is read as it is.
class Reader {
 public:
  explicit Reader(AcDbObjectId id) {
    if (acdbOpenAcDbObject(obj_, id, AcDb::kForRead) == Acad::eOk) {
      opened_ = true;
    } else if (Slot* s = lookupSlot(id)) {
      if (!s->obj->isErased() && s->obj->isReadEnabled()) obj_ = s->obj;
    }
  }
  ~Reader() {
    if (opened_) obj_->close();
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  AcDbObject* get() const { return obj_; }
  template <typename T>
  T* as() const {
    return obj_ ? T::cast(obj_) : nullptr;
  }

 private:
  AcDbObject* obj_ = nullptr;
  bool opened_ = false;
};

std::uint64_t handleOf(AcDbObjectId id) { return id.isNull() ? 0 : id.handle().value(); }

class Writer {
 public:
  Writer(AcDbDatabase* db, std::string& head, std::string& out, const WriteOptions* opt)
      : db_(db), head_(head), out_(out), f_(out, db), opt_(opt) {}

  Acad::ErrorStatus run();

 private:
  std::uint64_t synth() { return wrote(next_++); }
  struct KeptClass {
    std::wstring dxfName, className;
    bool entity;
    int count;
  };
  void keptClass(const wchar_t* dxfName, const wchar_t* className, bool entity) {
    if (!className || !*className) return;
    for (KeptClass& k : keptClasses_)
      if (k.dxfName == dxfName) {
        ++k.count;
        return;
      }
    keptClasses_.push_back({dxfName, className, entity, 1});
  }
  std::vector<KeptClass> keptClasses_;
  std::uint64_t wrote(std::uint64_t h) {
    top_ = std::max(top_, h);
    return h;
  }
  // The handle a read gave the piece (kept when no object holds it now),
  // or a new one.
  std::uint64_t synth(AcDbObjectId owner, FileHandleRole role) {
    std::uint64_t h = fileHandle(db_, owner, role);
    AcDbObjectId holder;
    if (h && h < db_->handseed().value() && db_->getAcDbObjectId(holder, false, AcDbHandle(h)) != Acad::eOk &&
        keptUsed_.insert(h).second)
      return wrote(h);
    return synth();
  }
  void objectHead(const char* type, AcDbObject* obj, AcDbObjectId owner, bool reactors, int handleCode = 5);
  // The head every table record shares: the object head, the two subclass
  // markers, the name and the flags.
  // The flag bits the host does not model (modelled ones, a mask) come
  // from the record's kept flags.
  void recordHead(const char* type, AcDbSymbolTableRecord* r, const char* subclass, int flags,
                  int modelled = 0, int handleCode = 5);
  void xdata(const AcDbObject* obj);
  void classes(OutFiler& f);
  void tables();
  template <typename Table>
  void table(const char* name, AcDbObjectId tableId, void (Writer::*rec)(AcDbObject*));
  void layer(AcDbObject* o);
  // The groups a read kept of the record, but its flags and the codes the
  // record wrote itself; a reference whose object is gone is left out and
  // an object it owns is written in the objects section.
  void keptGroupsOf(const AcDbObject* o, std::initializer_list<int> written = {});
  // The kept group of the code, in its place, or the default.
  template <typename F>
  void keptOr(const resbuf* kept, int code, F writeDefault);
  void linetype(AcDbObject* o);
  void style(AcDbObject* o);
  void view(AcDbObject* o);
  void viewport(AcDbObject* o);
  void ucs(AcDbObject* o);
  void appid(AcDbObject* o);
  void dimstyle(AcDbObject* o);
  void blockRecord(AcDbObject* o);
  void blocks();
  void entities();
  void entity(AcDbObjectId id, bool paper);
  void objects();
  void object(AcDbObjectId id);
  void layouts();
  // A drawing written from some entities keeps of the layer, linetype, text
  // style and block tables only the records those entities need (with the
  // defaults every drawing has), and no views or coordinate systems.
  void collectNeededRecords();
  bool writesRecord(const char* table, AcDbObjectId id) const;

  AcDbDatabase* db_;
  std::string& head_;
  std::string& out_;
  OutFiler f_;
  std::uint64_t next_ = 1;
  std::uint64_t top_ = 0;  // the largest handle written
  std::vector<AcDbObjectId> pendingObjects_;
  AcDbObjectId modelSpace_, paperSpace_;
  std::uint64_t layoutDict_ = 0, modelLayout_ = 0, paperLayout_ = 0;
  // The layout dictionary a read kept, and the handle of the layout of each
  // block (by the block's identifier).
  AcDbObjectId keptLayouts_;
  std::unordered_map<Adesk::UInt64, std::uint64_t> layoutOf_;
  std::unordered_set<Adesk::UInt64> liveLayouts_;
  void findKeptLayouts();
  std::unordered_map<const AcRxClass*, int> customCounts_;
  const WriteOptions* opt_;
  bool someEntities_ = false;
  std::unordered_set<Adesk::UInt64> needed_;
  std::unordered_set<std::uint64_t> keptUsed_;  // handles of a read written again
  std::unordered_set<Adesk::UInt64> chosen_;    // the entities of opt_, when given
};

void Writer::findKeptLayouts() {
  Reader nod(db_->namedObjectsDictionaryId());
  auto* d = nod.as<AcDbDictionary>();
  AcDbObjectId dictId;
  if (!d || d->getAt(L"ACAD_LAYOUT", dictId) != Acad::eOk) return;
  Reader dr(dictId);
  auto* dict = dr.as<AcDbDictionary>();
  if (!dict) return;
  keptLayouts_ = dictId;
  std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
  for (; !it->done(); it->next()) {
    Reader lr(it->objectId());
    auto* l = lr.as<AcDbLayout>();
    if (!l) continue;
    // A layout whose block is gone is not written.
    AcDbObjectId block = l->getBlockTableRecordId();
    if (block.isNull() || block.isErased() || block.database() != db_) continue;
    liveLayouts_.insert(it->objectId().rawValue());
    layoutOf_.emplace(block.rawValue(), handleOf(it->objectId()));
  }
}

void Writer::collectNeededRecords() {
  someEntities_ = true;
  for (const AcDbObjectId& id : opt_->entities) chosen_.insert(id.rawValue());
  std::vector<AcDbObjectId> work;
  std::unordered_set<Adesk::UInt64> seen;
  auto visit = [&](AcDbObjectId id) {
    if (!id.isNull() && seen.insert(id.rawValue()).second) work.push_back(id);
  };
  for (const AcDbObjectId& id : opt_->entities) visit(id);
  for (AcDbObjectId id : {modelSpace_, paperSpace_, db_->clayer(), db_->celtype(), db_->textstyle()})
    visit(id);
  auto byName = [&](AcDbObjectId tableId, const ACHAR* name) {
    Reader t(tableId);
    AcDbObjectId id;
    if (auto* table = t.as<AcDbSymbolTable>(); table && table->getAt(name, id) == Acad::eOk) visit(id);
  };
  byName(db_->layerTableId(), L"0");
  for (const ACHAR* lt : {L"ByBlock", L"ByLayer", L"Continuous"}) byName(db_->linetypeTableId(), lt);
  byName(db_->textStyleTableId(), L"Standard");
  // The tables written whole bring what their records name (a dimension
  // style its text style, arrow blocks and linetypes).
  for (AcDbObjectId tableId : {db_->viewportTableId(), db_->regAppTableId(), db_->dimStyleTableId()}) {
    Reader t(tableId);
    if (auto* table = t.as<AcDbSymbolTable>())
      for (const AcDbObjectId& id : table->recordIds()) visit(id);
  }
  while (!work.empty()) {
    AcDbObjectId id = work.back();
    work.pop_back();
    Reader r(id);
    AcDbObject* o = r.get();
    if (!o) continue;
    if (o->isKindOf(AcDbSymbolTableRecord::desc())) needed_.insert(id.rawValue());
    AcDbObjectIdArray refs;
    o->vxCollectReferences(refs);
    for (const resbuf* rb = keptGroups(db_, id); rb; rb = rb->rbnext)
      if (rbKindOf(rb->restype) == RbKind::kName)
        refs.append(AcDbObjectId().setFromOldId(rb->resval.rlname[0]));
    if (auto* e = AcDbEntity::cast(o)) e->vxOwnedSubentities(refs);
    // A block brings what its entities need; of the model and paper spaces
    // only the records are kept.
    if (auto* b = AcDbBlockTableRecord::cast(o); b && id != modelSpace_ && id != paperSpace_)
      refs.append(b->entityIds());
    for (const AcDbObjectId& ref : refs) visit(ref);
  }
}

bool Writer::writesRecord(const char* table, AcDbObjectId id) const {
  if (!someEntities_) return true;
  for (const char* filtered : {"LAYER", "LTYPE", "STYLE", "BLOCK_RECORD", "VIEW", "UCS"})
    if (std::strcmp(table, filtered) == 0) return needed_.count(id.rawValue()) != 0;
  return true;
}

namespace {
// The first group of the code among a chain, or null.
const resbuf* keptGroup(const resbuf* chain, int code) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext)
    if (rb->restype == code) return rb;
  return nullptr;
}
}  // namespace

template <typename F>
void Writer::keptOr(const resbuf* kept, int code, F writeDefault) {
  if (const resbuf* rb = keptGroup(kept, code))
    f_.writeItem(*rb);
  else
    writeDefault();
}

void Writer::recordHead(const char* type, AcDbSymbolTableRecord* r, const char* subclass, int flags,
                        int modelled, int handleCode) {
  objectHead(type, r, r->ownerId(), false, handleCode);
  f_.str(100, "AcDbSymbolTableRecord");
  f_.str(100, subclass);
  f_.str(2, r->name());
  if (const resbuf* kept = keptGroup(keptGroups(db_, r->objectId()), 70))
    flags = (flags & modelled) | (kept->resval.rint & ~modelled);
  f_.integer(70, flags);
}

void Writer::objectHead(const char* type, AcDbObject* obj, AcDbObjectId owner, bool reactors,
                        int handleCode) {
  f_.str(0, type);
  f_.handle(handleCode, wrote(handleOf(obj->objectId())));
  if (reactors && !owner.isNull()) {
    f_.str(102, "{ACAD_REACTORS");
    f_.id(330, owner);
    f_.str(102, "}");
  }
  AcDbObjectId xd = obj->extensionDictionary();
  if (!xd.isNull() && xd.isValid() && !xd.isErased()) {
    f_.str(102, "{ACAD_XDICTIONARY");
    f_.id(360, xd);
    f_.str(102, "}");
    pendingObjects_.push_back(xd);
  }
  f_.id(330, owner);
}

void Writer::xdata(const AcDbObject* obj) {
  resbuf* chain = obj->xData(nullptr);
  for (resbuf* rb = chain; rb; rb = rb->rbnext) f_.writeItem(*rb);
  acutRelRb(chain);
}

Acad::ErrorStatus Writer::run() {
  // Handles of what the writer adds start past the drawing's own.
  next_ = db_->handseed().value();
  {
    Reader bt(db_->blockTableId());
    if (auto* t = bt.as<AcDbBlockTable>()) {
      t->getAt(ACDB_MODEL_SPACE, modelSpace_);
      t->getAt(ACDB_PAPER_SPACE, paperSpace_);
    }
  }
  if (modelSpace_.isNull()) return Acad::eNoDatabase;
  // The text's size, estimated from the entities: about 250 bytes an
  // entity and 60 a polyline vertex in common drawings. Growing the text
  // later copies it and holds both copies for a while. (The handle seed says
  // nothing of the size: a file may set it anywhere.)
  size_t estimate = 65536;
  for (AcDbObjectId space : {modelSpace_, paperSpace_}) {
    Reader r(space);
    auto* b = r.as<AcDbBlockTableRecord>();
    if (!b) continue;
    for (const AcDbObjectId& id : b->entityIds()) {
      estimate += 250;
      Slot* s = lookupSlot(id);
      if (auto* pl = s ? AcDbPolyline::cast(s->obj) : nullptr) {
        PeekRead peek(pl);
        estimate += 60 * static_cast<size_t>(pl->numVerts());
      }
    }
  }
  out_.reserve(estimate);
  if (opt_ && !opt_->entities.empty()) collectNeededRecords();
  // A drawing written from some entities gets layouts of its own.
  if (!someEntities_) findKeptLayouts();
  if (keptLayouts_.isNull()) {
    layoutDict_ = synth(db_->namedObjectsDictionaryId(), kLayoutDictHandle);
    modelLayout_ = synth(modelSpace_, kLayoutHandle);
    paperLayout_ = paperSpace_.isNull() ? 0 : synth(paperSpace_, kLayoutHandle);
  }

  tables();
  blocks();
  entities();
  objects();
  f_.str(0, "EOF");

  // The header and the classes come first in the file but are known last
  // (the handle seed, the count of custom objects).
  head_.clear();
  OutFiler h(head_, db_);
  h.str(0, "SECTION");
  h.str(2, "HEADER");
  h.str(9, "$ACADVER");
  h.str(1, "AC1021");
  h.str(9, "$DWGCODEPAGE");
  h.str(3, "ANSI_1252");
  h.str(9, "$INSBASE");
  AcGePoint3d ib = opt_ ? opt_->base : db_->insbase();
  h.point(10, ib.x, ib.y, ib.z);
  h.str(9, "$LTSCALE");
  h.real(40, db_->ltscale());
  h.str(9, "$TEXTSIZE");
  h.real(40, db_->textsize());
  h.str(9, "$PDMODE");
  h.integer(70, db_->pdmode());
  h.str(9, "$PDSIZE");
  h.real(40, db_->pdsize());
  h.str(9, "$TILEMODE");
  h.integer(70, db_->tilemode() ? 1 : 0);
  auto recName = [](AcDbObjectId id) {
    Reader r(id);
    auto* rec = r.as<AcDbSymbolTableRecord>();
    return std::wstring(rec ? rec->name() : L"");
  };
  h.str(9, "$CLAYER");
  h.str(8, recName(db_->clayer()).c_str());
  h.str(9, "$CELTYPE");
  h.str(6, recName(db_->celtype()).c_str());
  h.str(9, "$CELTSCALE");
  h.real(40, db_->celtscale());
  h.str(9, "$CELWEIGHT");
  h.integer(370, db_->celweight());
  h.str(9, "$TEXTSTYLE");
  h.str(7, recName(db_->textstyle()).c_str());
  h.str(9, "$UCSNAME");
  h.str(2, recName(db_->ucsname()).c_str());
  AcGePoint3d uo = db_->ucsorg();
  AcGeVector3d ux = db_->ucsxdir(), uy = db_->ucsydir();
  h.str(9, "$UCSORG");
  h.point(10, uo.x, uo.y, uo.z);
  h.str(9, "$UCSXDIR");
  h.point(10, ux.x, ux.y, ux.z);
  h.str(9, "$UCSYDIR");
  h.point(10, uy.x, uy.y, uy.z);
  h.str(9, "$HANDSEED");
  // Past every handle of the file, not of the objects the file leaves out.
  h.handle(5, top_ + 1);
  h.str(0, "ENDSEC");
  classes(h);
  return f_.filerStatus();
}

void Writer::classes(OutFiler& f) {
  f.str(0, "SECTION");
  f.str(2, "CLASSES");
  AcRxDictionary* dict = acrxClassDictionary;
  if (dict) {
    AcRxDictionaryIterator* it = dict->newIterator();
    for (; !it->done(); it->next()) {
      AcRxClass* cls = AcRxClass::cast(it->object());
      if (!cls || !cls->appName() || !*cls->appName() || !cls->dxfName() || !*cls->dxfName()) continue;
      auto count = customCounts_.find(cls);
      if (count == customCounts_.end()) continue;
      f.str(0, "CLASS");
      f.str(1, cls->dxfName());
      f.str(2, cls->name());
      f.str(3, cls->appName());
      f.integer(90, cls->proxyFlags());
      f.integer(91, count->second);
      f.integer(280, 0);
      f.integer(281, cls->isDerivedFrom(AcDbEntity::desc()) ? 1 : 0);
    }
    delete it;
  }
  // The classes of the kinds kept without a class, as the file named them.
  for (const KeptClass& k : keptClasses_) {
    f.str(0, "CLASS");
    f.str(1, k.dxfName.c_str());
    f.str(2, k.className.c_str());
    f.str(3, L"");
    f.integer(90, 0);
    f.integer(91, k.count);
    f.integer(280, 0);
    f.integer(281, k.entity ? 1 : 0);
  }
  f.str(0, "ENDSEC");
}

template <typename Table>
void Writer::table(const char* name, AcDbObjectId tableId, void (Writer::*rec)(AcDbObject*)) {
  Reader tr(tableId);
  auto* t = tr.as<AcDbSymbolTable>();
  if (!t) return;
  std::vector<AcDbObjectId> live;
  for (const AcDbObjectId& id : t->recordIds())
    if (!id.isErased() && writesRecord(name, id)) live.push_back(id);
  f_.str(0, "TABLE");
  f_.str(2, name);
  f_.handle(5, wrote(handleOf(tableId)));
  AcDbObjectId xd = t->extensionDictionary();
  if (!xd.isNull() && !xd.isErased()) {
    f_.str(102, "{ACAD_XDICTIONARY");
    f_.id(360, xd);
    f_.str(102, "}");
    pendingObjects_.push_back(xd);
  }
  f_.handle(330, 0);
  f_.str(100, "AcDbSymbolTable");
  bool addActive = std::strcmp(name, "VPORT") == 0 && !t->has(L"*Active");
  f_.integer(70, static_cast<long long>(live.size() + (addActive ? 1 : 0)));
  if (std::strcmp(name, "DIMSTYLE") == 0) {
    f_.str(100, "AcDbDimStyleTable");
    f_.integer(71, 0);
  }
  xdata(t);
  if (addActive) {
    // Readers expect the active viewport; a drawing without one gets a
    // record of the default view.
    f_.str(0, "VPORT");
    f_.handle(5, synth());
    f_.id(330, tableId);
    f_.str(100, "AcDbSymbolTableRecord");
    f_.str(100, "AcDbViewportTableRecord");
    f_.str(2, "*Active");
    f_.integer(70, 0);
    f_.point2(10, 0.0, 0.0);
    f_.point2(11, 1.0, 1.0);
    f_.point2(12, 0.0, 0.0);
    f_.point2(13, 0.0, 0.0);
    f_.point2(14, 10.0, 10.0);
    f_.point2(15, 10.0, 10.0);
    f_.point(16, 0.0, 0.0, 1.0);
    f_.point(17, 0.0, 0.0, 0.0);
    f_.real(40, 1.0);
    f_.real(41, 1.0);
    f_.real(42, 50.0);
    f_.real(43, 0.0);
    f_.real(44, 0.0);
    f_.real(50, 0.0);
    f_.real(51, 0.0);
    f_.integer(71, 0);
    f_.integer(72, 1000);
    f_.integer(73, 1);
    f_.integer(74, 3);
    f_.integer(75, 0);
    f_.integer(76, 0);
    f_.integer(77, 0);
    f_.integer(78, 0);
  }
  for (AcDbObjectId id : live) {
    Reader r(id);
    if (!r.get()) continue;
    (this->*rec)(r.get());
    xdata(r.get());
  }
  f_.str(0, "ENDTAB");
}

void Writer::tables() {
  f_.str(0, "SECTION");
  f_.str(2, "TABLES");
  table<AcDbViewportTable>("VPORT", db_->viewportTableId(), &Writer::viewport);
  table<AcDbLinetypeTable>("LTYPE", db_->linetypeTableId(), &Writer::linetype);
  table<AcDbLayerTable>("LAYER", db_->layerTableId(), &Writer::layer);
  table<AcDbTextStyleTable>("STYLE", db_->textStyleTableId(), &Writer::style);
  table<AcDbViewTable>("VIEW", db_->viewTableId(), &Writer::view);
  table<AcDbUCSTable>("UCS", db_->UCSTableId(), &Writer::ucs);
  table<AcDbRegAppTable>("APPID", db_->regAppTableId(), &Writer::appid);
  table<AcDbDimStyleTable>("DIMSTYLE", db_->dimStyleTableId(), &Writer::dimstyle);
  table<AcDbBlockTable>("BLOCK_RECORD", db_->blockTableId(), &Writer::blockRecord);
  f_.str(0, "ENDSEC");
}

void Writer::layer(AcDbObject* o) {
  auto* r = static_cast<AcDbLayerTableRecord*>(o);
  recordHead("LAYER", r, "AcDbLayerTableRecord", (r->isFrozen() ? 1 : 0) | (r->isLocked() ? 4 : 0), 1 | 4);
  AcCmColor c = r->color();
  int aci = c.colorIndex();
  if (aci < 1 || aci > 255) aci = 7;
  f_.integer(62, r->isOff() ? -aci : aci);
  if (c.isByColor()) f_.integer(420, (static_cast<long long>(c.red()) << 16) | (c.green() << 8) | c.blue());
  Reader lt(r->linetypeObjectId());
  auto* ltr = lt.as<AcDbSymbolTableRecord>();
  f_.str(6, ltr ? ltr->name() : L"Continuous");
  if (!r->isPlottable()) f_.integer(290, 0);
  f_.integer(370, r->lineWeight());
  keptGroupsOf(r);
}

void Writer::keptGroupsOf(const AcDbObject* o, std::initializer_list<int> written) {
  bool flagsSeen = false;  // the first 70 (a record's flags; a DIMSTYLE has a second)
  for (const resbuf* rb = keptGroups(db_, o->objectId()); rb; rb = rb->rbnext) {
    if (rb->restype == 70 && !flagsSeen) {
      flagsSeen = true;
      continue;
    }
    if (std::find(written.begin(), written.end(), rb->restype) != written.end()) continue;
    if (rbKindOf(rb->restype) == RbKind::kName) {
      AcDbObjectId id;
      id.setFromOldId(rb->resval.rlname[0]);
      if (id.isNull() || id.isErased() || id.database() != db_) continue;
      if (rb->restype >= 360 && rb->restype <= 369) pendingObjects_.push_back(id);
    }
    f_.writeItem(*rb);
  }
}

void Writer::linetype(AcDbObject* o) {
  auto* r = static_cast<AcDbLinetypeTableRecord*>(o);
  recordHead("LTYPE", r, "AcDbLinetypeTableRecord", 0);
  const ACHAR* text = nullptr;
  r->comments(text);
  f_.str(3, text ? text : L"");
  f_.integer(72, 65);
  f_.integer(73, r->numDashes());
  f_.real(40, r->patternLength());
  // The file's dashes with their shapes and texts while the record's dashes
  // are those read; else the record's own, plain.
  const resbuf* kept = keptGroups(db_, r->objectId());
  int keptDashes = 0;
  bool asRead = true;
  for (const resbuf* rb = kept; rb; rb = rb->rbnext)
    if (rb->restype == 49)
      asRead = asRead && keptDashes < r->numDashes() && rb->resval.rreal == r->dashLengthAt(keptDashes++);
  asRead = asRead && keptDashes == r->numDashes();
  static const std::initializer_list<int> kDashGroups = {49, 74, 75, 340, 46, 50, 44, 45, 9};
  if (asRead) {
    keptGroupsOf(r);
    return;
  }
  for (int i = 0; i < r->numDashes(); ++i) {
    f_.real(49, r->dashLengthAt(i));
    f_.integer(74, 0);
  }
  keptGroupsOf(r, kDashGroups);
}

void Writer::style(AcDbObject* o) {
  auto* r = static_cast<AcDbTextStyleTableRecord*>(o);
  recordHead("STYLE", r, "AcDbTextStyleTableRecord", r->isVertical() ? 4 : 0, 4);
  f_.real(40, r->textSize());
  f_.real(41, r->xScale());
  f_.real(50, r->obliquingAngle() * 180.0 / kPi);
  f_.integer(71, r->flagBits());
  f_.real(42, r->priorSize());
  const ACHAR* file = nullptr;
  const ACHAR* big = nullptr;
  r->fileName(file);
  r->bigFontFileName(big);
  f_.str(3, file ? file : L"");
  f_.str(4, big ? big : L"");
  keptGroupsOf(r);
}

namespace {
int viewMode(const AcDbAbstractViewTableRecord* r) {
  return (r->perspectiveEnabled() ? 1 : 0) | (r->frontClipEnabled() ? 2 : 0) |
         (r->backClipEnabled() ? 4 : 0) | (r->frontClipAtEye() ? 0 : 16);
}
}  // namespace

void Writer::view(AcDbObject* o) {
  auto* r = static_cast<AcDbViewTableRecord*>(o);
  recordHead("VIEW", r, "AcDbViewTableRecord", r->isPaperspaceView() ? 1 : 0, 1);
  f_.real(40, r->height());
  f_.point2(10, r->centerPoint().x, r->centerPoint().y);
  f_.real(41, r->width());
  AcGeVector3d d = r->viewDirection();
  f_.point(11, d.x, d.y, d.z);
  AcGePoint3d t = r->target();
  f_.point(12, t.x, t.y, t.z);
  f_.real(42, r->lensLength());
  f_.real(43, r->frontClipDistance());
  f_.real(44, r->backClipDistance());
  f_.real(50, r->viewTwist() * 180.0 / kPi);
  f_.integer(71, viewMode(r));
  keptGroupsOf(r);
}

void Writer::viewport(AcDbObject* o) {
  auto* r = static_cast<AcDbViewportTableRecord*>(o);
  recordHead("VPORT", r, "AcDbViewportTableRecord", 0);
  // What the host does not model is written in its place as read, or as
  // the default.
  const resbuf* kept = keptGroups(db_, r->objectId());
  auto point2 = [&](int code, double x, double y) {
    if (const resbuf* rb = keptGroup(kept, code)) x = rb->resval.rpoint[0], y = rb->resval.rpoint[1];
    f_.point2(code, x, y);
  };
  auto integer = [&](int code, int v) { keptOr(kept, code, [&] { f_.integer(code, v); }); };
  point2(10, 0.0, 0.0);
  point2(11, 1.0, 1.0);
  f_.point2(12, r->centerPoint().x, r->centerPoint().y);
  point2(13, 0.0, 0.0);
  point2(14, 10.0, 10.0);
  point2(15, 10.0, 10.0);
  AcGeVector3d d = r->viewDirection();
  f_.point(16, d.x, d.y, d.z);
  AcGePoint3d t = r->target();
  f_.point(17, t.x, t.y, t.z);
  f_.real(40, r->height());
  // The file keeps the aspect ratio; the width is height times it.
  f_.real(41, r->height() != 0.0 ? r->width() / r->height() : 1.0);
  f_.real(42, r->lensLength());
  f_.real(43, r->frontClipDistance());
  f_.real(44, r->backClipDistance());
  keptOr(kept, 50, [&] { f_.real(50, 0.0); });
  f_.real(51, r->viewTwist() * 180.0 / kPi);
  f_.integer(71, viewMode(r));
  integer(72, 1000);
  integer(73, 1);
  integer(74, 3);
  integer(75, 0);
  integer(76, 0);
  integer(77, 0);
  integer(78, 0);
  keptGroupsOf(r, {10, 11, 13, 14, 15, 50, 72, 73, 74, 75, 76, 77, 78});
}

void Writer::ucs(AcDbObject* o) {
  auto* r = static_cast<AcDbUCSTableRecord*>(o);
  recordHead("UCS", r, "AcDbUCSTableRecord", 0);
  AcGePoint3d p = r->origin();
  AcGeVector3d x = r->xAxis(), y = r->yAxis();
  f_.point(10, p.x, p.y, p.z);
  f_.point(11, x.x, x.y, x.z);
  f_.point(12, y.x, y.y, y.z);
  const resbuf* kept = keptGroups(db_, r->objectId());
  keptOr(kept, 79, [&] { f_.integer(79, 0); });
  keptOr(kept, 146, [&] { f_.real(146, 0.0); });
  keptGroupsOf(r, {79, 146});
}

void Writer::appid(AcDbObject* o) {
  auto* r = static_cast<AcDbRegAppTableRecord*>(o);
  recordHead("APPID", r, "AcDbRegAppTableRecord", 0);
  keptGroupsOf(r);
}

void Writer::dimstyle(AcDbObject* o) {
  auto* r = static_cast<AcDbDimStyleTableRecord*>(o);
  recordHead("DIMSTYLE", r, "AcDbDimStyleTableRecord", 0, 0, 105);
  keptGroupsOf(r);
}

void Writer::blockRecord(AcDbObject* o) {
  auto* r = static_cast<AcDbBlockTableRecord*>(o);
  objectHead("BLOCK_RECORD", r, r->ownerId(), false);
  f_.str(100, "AcDbSymbolTableRecord");
  f_.str(100, "AcDbBlockTableRecord");
  f_.str(2, r->name());
  std::uint64_t layout = r->objectId() == modelSpace_   ? modelLayout_
                         : r->objectId() == paperSpace_ ? paperLayout_
                                                        : 0;
  if (!keptLayouts_.isNull()) {
    auto found = layoutOf_.find(r->objectId().rawValue());
    layout = found == layoutOf_.end() ? 0 : found->second;
  }
  // The spaces link to the layouts written here; another block keeps its
  // link, units, explodability, scaling and preview as read.
  const resbuf* kept = keptGroups(db_, r->objectId());
  const resbuf* link = keptGroup(kept, 340);
  if (layout || !link || !keptLayouts_.isNull())
    f_.handle(340, layout);
  else
    f_.id(340, AcDbObjectId().setFromOldId(link->resval.rlname[0]));
  const resbuf* units = keptGroup(kept, 70);
  f_.integer(70, units ? units->resval.rint : 0);
  const resbuf* explodable = keptGroup(kept, 280);
  const resbuf* scaling = keptGroup(kept, 281);
  f_.integer(280, explodable ? explodable->resval.rint : 1);
  f_.integer(281, scaling ? scaling->resval.rint : 0);
  for (const resbuf* rb = kept; rb; rb = rb->rbnext) {
    if (rb == link || rb == units || rb == explodable || rb == scaling) continue;
    if (rbKindOf(rb->restype) == RbKind::kName && AcDbObjectId().setFromOldId(rb->resval.rlname[0]).isNull())
      continue;
    f_.writeItem(*rb);
  }
}

void Writer::blocks() {
  f_.str(0, "SECTION");
  f_.str(2, "BLOCKS");
  Reader bt(db_->blockTableId());
  auto* t = bt.as<AcDbBlockTable>();
  std::vector<AcDbObjectId> ids;
  if (t)
    for (const AcDbObjectId& id : t->recordIds())
      if (!id.isErased() && writesRecord("BLOCK_RECORD", id)) ids.push_back(id);
  for (AcDbObjectId id : ids) {
    Reader r(id);
    auto* b = r.as<AcDbBlockTableRecord>();
    if (!b) continue;
    bool paper = id == paperSpace_;
    f_.str(0, "BLOCK");
    f_.handle(5, synth(id, kBlockBeginHandle));
    f_.id(330, id);
    f_.str(100, "AcDbEntity");
    if (paper) f_.integer(67, 1);
    f_.str(8, "0");
    f_.str(100, "AcDbBlockBegin");
    f_.str(2, b->name());
    f_.integer(70, (b->isAnonymous() ? 1 : 0) | (b->hasAttributeDefinitions() ? 2 : 0));
    AcGePoint3d org = b->origin();
    f_.point(10, org.x, org.y, org.z);
    f_.str(3, b->name());
    f_.str(1, "");
    ACHAR* comments = nullptr;
    b->comments(comments);
    if (comments && *comments) f_.str(4, comments);
    acutDelString(comments);
    if (id != modelSpace_ && id != paperSpace_)
      for (const AcDbObjectId& e : b->entityIds())
        if (!e.isErased()) entity(e, false);
    f_.str(0, "ENDBLK");
    f_.handle(5, synth(id, kBlockEndHandle));
    f_.id(330, id);
    f_.str(100, "AcDbEntity");
    if (paper) f_.integer(67, 1);
    f_.str(8, "0");
    f_.str(100, "AcDbBlockEnd");
  }
  f_.str(0, "ENDSEC");
}

void Writer::entity(AcDbObjectId id, bool paper) {
  Reader r(id);
  auto* ent = r.as<AcDbEntity>();
  if (!ent) return;
  const AcRxClass* cls = ent->isA();
  std::string type;
  const AcDbProxyEntity* kept = AcDbProxyEntity::cast(ent);
  if (kept) {
    appendFileText(type, kept->originalDxfName());
    keptClass(kept->originalDxfName(), kept->originalClassName(), true);
  } else {
    const AcRxClass* named = cls;
    while (named && (!named->dxfName() || !*named->dxfName())) named = named->myParent();
    if (!named) return;  // a class with no file form
    if (cls->appName() && *cls->appName()) ++customCounts_[cls];
    appendFileText(type, named->dxfName());
  }
  AcDbObjectId owner = ent->ownerId();
  // Entities written out on their own go to model space of the new drawing.
  if (opt_ && owner.objectClass() && owner.objectClass()->isDerivedFrom(AcDbBlockTableRecord::desc()) &&
      chosen_.count(id.rawValue()))
    owner = modelSpace_;
  objectHead(type.c_str(), ent, owner, false);
  f_.setPaperSpace(paper);
  ent->dxfOutFields(&f_);
  f_.setPaperSpace(false);
  xdata(ent);
  // What a kept entity owns goes out in the objects section.
  if (kept)
    for (const resbuf* rb = kept->keptGroups(); rb; rb = rb->rbnext)
      if (rb->restype >= 360 && rb->restype <= 369) {
        AcDbObjectId owned;
        owned.setFromOldId(rb->resval.rlname[0]);
        pendingObjects_.push_back(owned);
      }
  // The reactor an image owns goes out with the objects.
  if (auto* image = AcDbRasterImage::cast(ent); image && !image->reactorId().isNull())
    pendingObjects_.push_back(image->reactorId());
  AcDbObjectIdArray subs;
  ent->vxOwnedSubentities(subs);
  if (subs.isEmpty()) return;
  for (const AcDbObjectId& s : subs)
    if (!s.isErased()) entity(s, paper);
  f_.str(0, "SEQEND");
  f_.handle(5, synth(id, kSeqendHandle));
  f_.id(330, id);
  f_.str(100, "AcDbEntity");
  if (paper) f_.integer(67, 1);
  ACHAR* lname = ent->layer();
  f_.str(8, lname);
  acutDelString(lname);
}

void Writer::entities() {
  f_.str(0, "SECTION");
  f_.str(2, "ENTITIES");
  if (opt_) {
    for (const AcDbObjectId& e : opt_->entities)
      if (!e.isErased() && e.database() == db_) entity(e, false);
    f_.str(0, "ENDSEC");
    return;
  }
  for (AcDbObjectId space : {modelSpace_, paperSpace_}) {
    if (space.isNull()) continue;
    Reader r(space);
    auto* b = r.as<AcDbBlockTableRecord>();
    if (!b) continue;
    for (const AcDbObjectId& e : b->entityIds())
      if (!e.isErased()) entity(e, space == paperSpace_);
  }
  f_.str(0, "ENDSEC");
}

void Writer::layouts() {
  // The layout dictionary and one layout per space, in the form readers of
  // R2000 and later expect.
  f_.str(0, "DICTIONARY");
  f_.handle(5, layoutDict_);
  f_.str(102, "{ACAD_REACTORS");
  f_.id(330, db_->namedObjectsDictionaryId());
  f_.str(102, "}");
  f_.id(330, db_->namedObjectsDictionaryId());
  f_.str(100, "AcDbDictionary");
  f_.integer(281, 1);
  f_.str(3, "Model");
  f_.handle(350, modelLayout_);
  if (paperLayout_) {
    f_.str(3, "Layout1");
    f_.handle(350, paperLayout_);
  }
  auto one = [&](std::uint64_t h, const char* name, int tab, AcDbObjectId block) {
    f_.str(0, "LAYOUT");
    f_.handle(5, h);
    f_.str(102, "{ACAD_REACTORS");
    f_.handle(330, layoutDict_);
    f_.str(102, "}");
    f_.handle(330, layoutDict_);
    f_.str(100, "AcDbPlotSettings");
    f_.str(1, "");
    f_.str(2, "none_device");
    f_.str(4, "");
    f_.str(6, "");
    for (int c : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) f_.real(c, 0.0);
    f_.real(142, 1.0);
    f_.real(143, 1.0);
    f_.integer(70, tab == 0 ? 1712 : 688);
    f_.integer(72, 0);
    f_.integer(73, 0);
    f_.integer(74, 5);
    f_.str(7, "");
    f_.integer(75, 16);
    f_.real(147, 1.0);
    f_.real(148, 0.0);
    f_.real(149, 0.0);
    f_.str(100, "AcDbLayout");
    f_.str(1, name);
    f_.integer(70, 1);
    f_.integer(71, tab);
    f_.point2(10, 0.0, 0.0);
    f_.point2(11, 420.0, 297.0);
    f_.point(12, 0.0, 0.0, 0.0);
    f_.point(14, 0.0, 0.0, 0.0);
    f_.point(15, 0.0, 0.0, 0.0);
    f_.real(146, 0.0);
    f_.point(13, 0.0, 0.0, 0.0);
    f_.point(16, 1.0, 0.0, 0.0);
    f_.point(17, 0.0, 1.0, 0.0);
    f_.integer(76, 0);
    f_.id(330, block);
  };
  one(modelLayout_, "Model", 0, modelSpace_);
  if (paperLayout_) one(paperLayout_, "Layout1", 1, paperSpace_);
}

void Writer::object(AcDbObjectId id) {
  Reader r(id);
  AcDbObject* o = r.get();
  if (!o) return;
  AcDbObjectId owner = o->ownerId();
  if (auto* d = AcDbDictionary::cast(o)) {
    auto* withDefault = AcDbDictionaryWithDefault::cast(d);
    objectHead(withDefault ? "ACDBDICTIONARYWDFLT" : "DICTIONARY", d, owner, !owner.isNull());
    f_.str(100, "AcDbDictionary");
    f_.integer(281, 1);
    std::unique_ptr<AcDbDictionaryIterator> it(d->newIterator());
    bool nod = id == db_->namedObjectsDictionaryId();
    for (; !it->done(); it->next()) {
      // The layouts written in place of those kept, and layouts of no block.
      if (nod && keptLayouts_.isNull() && std::wcscmp(it->name(), L"ACAD_LAYOUT") == 0) continue;
      if (id == keptLayouts_ && !liveLayouts_.count(it->objectId().rawValue())) continue;
      f_.str(3, it->name());
      f_.id(nod || id == keptLayouts_ ? 350 : 360, it->objectId());
      pendingObjects_.push_back(it->objectId());
    }
    if (nod && keptLayouts_.isNull()) {
      f_.str(3, "ACAD_LAYOUT");
      f_.handle(350, layoutDict_);
    }
    if (withDefault) {
      f_.str(100, "AcDbDictionaryWithDefault");
      f_.id(340, withDefault->defaultId());
    }
    xdata(d);
    return;
  }
  if (auto* x = AcDbXrecord::cast(o)) {
    objectHead("XRECORD", x, owner, true);
    f_.str(100, "AcDbXrecord");
    f_.integer(280, 1);
    resbuf* chain = nullptr;
    x->rbChain(&chain);
    for (resbuf* rb = chain; rb; rb = rb->rbnext) f_.writeItem(*rb);
    acutRelRb(chain);
    xdata(x);
    return;
  }
  // A drawing written from some entities has no groups or draw order of
  // the old one.
  if (opt_ && (AcDbGroup::cast(o) || AcDbSortentsTable::cast(o))) return;
  if (auto* g = AcDbGroup::cast(o)) {
    objectHead("GROUP", g, owner, true);
    f_.str(100, "AcDbGroup");
    f_.str(300, g->description());
    f_.integer(70, g->isAnonymous() ? 1 : 0);
    f_.integer(71, g->isSelectable() ? 1 : 0);
    AcDbObjectIdArray members;
    g->allEntityIds(members);
    for (const AcDbObjectId& m : members) f_.id(340, m);
    xdata(g);
    return;
  }
  if (auto* s = AcDbSortentsTable::cast(o)) {
    objectHead("SORTENTSTABLE", s, owner, true);
    f_.str(100, "AcDbSortentsTable");
    f_.id(330, s->blockId());
    // Entity i of the draw order gets the sort handle of the entity at
    // place i in block order, so that sorting by it gives the draw order.
    AcDbObjectIdArray order;
    s->getFullDrawOrder(order);
    std::vector<std::uint64_t> sortHandles;
    for (const AcDbObjectId& e : order) sortHandles.push_back(handleOf(e));
    std::vector<std::uint64_t> sorted = sortHandles;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < order.length(); ++i) {
      f_.id(331, order[i]);
      f_.handle(5, sorted[static_cast<size_t>(i)]);
    }
    xdata(s);
    return;
  }
  if (auto* kept = AcDbProxyObject::cast(o)) {
    std::string type;
    appendFileText(type, kept->originalDxfName());
    keptClass(kept->originalDxfName(), kept->originalClassName(), false);
    objectHead(type.c_str(), o, owner, !owner.isNull());
    o->dxfOutFields(&f_);
    xdata(o);
    // What it owns goes out after it.
    for (const resbuf* rb = kept->keptGroups(); rb; rb = rb->rbnext)
      if (rb->restype >= 360 && rb->restype <= 369) {
        AcDbObjectId owned;
        owned.setFromOldId(rb->resval.rlname[0]);
        pendingObjects_.push_back(owned);
      }
    return;
  }
  const AcRxClass* cls = o->isA();
  if (!cls->dxfName() || !*cls->dxfName()) return;
  if (cls->appName() && *cls->appName()) ++customCounts_[cls];
  std::string type;
  appendFileText(type, cls->dxfName());
  objectHead(type.c_str(), o, owner, true);
  o->dxfOutFields(&f_);
  xdata(o);
}

void Writer::objects() {
  f_.str(0, "SECTION");
  f_.str(2, "OBJECTS");
  // The named objects dictionary first, then whatever it and the extension
  // dictionaries hold, each object once.
  std::vector<AcDbObjectId> queue;
  queue.push_back(db_->namedObjectsDictionaryId());
  std::unordered_map<Adesk::UInt64, bool> done;
  bool layoutsWritten = false;
  // Extension dictionaries met in the earlier sections.
  for (AcDbObjectId x : pendingObjects_) queue.push_back(x);
  pendingObjects_.clear();
  for (size_t i = 0; i < queue.size(); ++i) {
    AcDbObjectId id = queue[i];
    if (id.isNull() || id.isErased() || id.database() != db_ || done[id.rawValue()]) continue;
    done[id.rawValue()] = true;
    object(id);
    if (!layoutsWritten) {
      // The layouts right after the named objects dictionary.
      if (keptLayouts_.isNull()) {
        layouts();
      } else {
        std::vector<AcDbObjectId> after = std::move(pendingObjects_);
        pendingObjects_.clear();
        done[keptLayouts_.rawValue()] = true;
        object(keptLayouts_);
        std::vector<AcDbObjectId> layouts = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (AcDbObjectId l : layouts) {
          if (done[l.rawValue()]) continue;
          done[l.rawValue()] = true;
          object(l);
        }
        after.insert(after.end(), pendingObjects_.begin(), pendingObjects_.end());
        pendingObjects_ = std::move(after);
      }
      layoutsWritten = true;
    }
    for (AcDbObjectId p : pendingObjects_) queue.push_back(p);
    pendingObjects_.clear();
  }
  f_.str(0, "ENDSEC");
}

}  // namespace

Acad::ErrorStatus writeDxfText(AcDbDatabase* db, std::string& head, std::string& body,
                               const WriteOptions* opt) {
  body.clear();
  Writer w(db, head, body, opt);
  return w.run();
}

Acad::ErrorStatus writeDxfText(AcDbDatabase* db, std::string& out, const WriteOptions* opt) {
  std::string body;
  Acad::ErrorStatus es = writeDxfText(db, out, body, opt);
  out += body;
  return es;
}

}  // namespace dxf
}  // namespace vxhost
