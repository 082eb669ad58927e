// The DXF reader's own parts, shared by its passes, each in a source file
// of its own (dxf_reader_groups, _sections, _places, then _contents,
// _tables, _entities and _objects for the fourth).
//
// The reader works in passes over the file held in memory:
//  1. split it into groups (code, value, line), without copying values;
//  2. find the sections, the objects in them and each object's handle;
//  3. give every object its place: in ascending handle order, so that the
//     database hands out the file's own handles where they are free; the
//     default drawing's tables, layer "0", the spaces and the dictionaries
//     it has stand for the file's records of the same names;
//  4. fill the objects: table records through their accessors, entities and
//     custom objects through their own dxfInFields, dictionaries, xrecords,
//     groups and draw-order tables here; then link them to their owners.
// Nothing of the file decides how much is allocated beyond the file's own
// size: counts written in the file are checked against the groups present.
//
// A large file is read on several threads: pass 1 splits parts of the file
// at once, and in pass 4 workers read batches of entities of the host's
// own classes into themselves (their groups and dxfInFields, each worker
// with its own filer and messages kept per record), while the database
// only answers lookups; the reader then finishes every entity in file
// order (messages, extended data, owners, blocks, closing) as one thread
// alone would. The objects, handles and messages are those of a read on
// one thread, after an error too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/database.h"
#include "db/dictionary.h"
#include "db/group.h"
#include "db/symtab.h"
#include "dxf/dxf_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxMessages = 500;

// One group: its value's place in the file and its code. Every group is
// two lines, so group i's value is on line 2i + 2.
struct Raw {
  std::uint32_t off;
  std::uint32_t len;
  std::int32_t code;
};

// The groups of the file in one buffer of a known bound, filled in place
// (by several threads for a large file) and not initialised before.
class Groups {
 public:
  void allocate(size_t capacity) {
    data_.reset(new Raw[capacity ? capacity : 1]);
    size_ = 0;
  }
  void resize(size_t n) { size_ = n; }
  Raw* data() { return data_.get(); }
  const Raw* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Raw& operator[](size_t i) { return data_[i]; }
  const Raw& operator[](size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<Raw[]> data_;
  size_t size_ = 0;
};

// Where splitting a stretch of the file stopped: the groups it found, the
// line it got to, and its error.
struct SplitPart {
  size_t groups = 0;
  size_t starts = 0;  // groups of code 0: objects, sections and their ends
  std::uint32_t line = 0;
  Acad::ErrorStatus es = Acad::eOk;
  std::uint32_t errorLine = 0;
  std::string why;
};

enum Section : std::uint8_t { kNoSection, kHeader, kClasses, kTables, kBlocks, kEntities, kObjects };

enum TableKind { kVport, kLtype, kLayer, kStyle, kView, kUcs, kAppid, kDimstyle, kBlockRecord, kTableKinds };
const char* const kTableNames[kTableKinds] = {"VPORT", "LTYPE", "LAYER",    "STYLE",       "VIEW",
                                              "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};

enum RecKind : std::uint8_t { kTableHead, kTableRecord, kBlockBegin, kEntity, kSubEntity, kObject };

struct Rec {
  std::uint32_t begin = 0, end = 0;  // the groups after the 0 group
  int block = -1;                    // the BLOCK an entity of the BLOCKS section lies in
  int parent = -1;                   // the owner of a sub-entity
  std::uint64_t handle = 0;
  std::uint64_t tailHandle = 0;  // the ENDBLK of a BLOCK, the SEQEND after sub-entities
  AcDbObjectId id;
  AcDbObject* obj = nullptr;   // open for write while the read runs
  std::string_view type;       // the first of the file's records of the same type
  std::uint32_t handleAt = 0;  // the group of its handle (0: none)
  RecKind kind = kEntity;
  std::int8_t table = -1;
  bool skip = false;
  bool existing = false;
};

struct BlockDef {
  int rec = -1;               // the BLOCK record
  bool keepExisting = false;  // a block the drawing read into has already
  std::wstring name;
  AcDbObjectId record;
  std::vector<int> inserts;  // INSERT records in it
};

bool isLineWeight(long long w);
std::string statusText(Acad::ErrorStatus es);
// s with a..z in upper case.
std::wstring fold(const std::wstring& s);

// The groups of one object sorted out for its reading: its own data, its
// extended data, and what the reader handles itself.
struct Prepared {
  std::vector<Item> items;
  std::vector<Item> xdata;
  std::vector<char> consumed;
  std::vector<std::uint32_t> partner;  // the Y and Z groups of each X
  std::uint64_t xdict = 0, owner = 0;
  bool paper = false, hasMarkers = false;
};

// A message kept by a worker with the record it belongs to, for the reader
// to give in file order.
struct KeptMessage {
  size_t rec;
  bool error;
  std::string text;
};

void reportWarning(std::string text);
void reportError(std::string text);
std::string atLine(std::uint32_t line, const std::string& why);

// Where the messages of reading an object go: straight into the report (the
// reader's own thread), or kept for later (a worker).
class Log {
 public:
  explicit Log(bool* failed) : failed_(failed) {}
  explicit Log(std::vector<KeptMessage>* kept) : kept_(kept) {}
  void warn(std::uint32_t line, const std::string& why) {
    if (!kept_) return reportWarning(atLine(line, why));
    // The report keeps the first kMaxMessages: later ones of the same
    // stretch of records can never be among them.
    if (keptWarnings_ >= kMaxMessages) return;
    ++keptWarnings_;
    kept_->push_back({rec, false, atLine(line, why)});
  }
  void error(std::uint32_t line, const std::string& why) {
    if (kept_) {
      kept_->push_back({rec, true, atLine(line, why)});
      return;
    }
    reportError(atLine(line, why));
    *failed_ = true;
  }
  size_t rec = 0;  // the record messages are kept for

 private:
  bool* failed_ = nullptr;
  std::vector<KeptMessage>* kept_ = nullptr;
  size_t keptWarnings_ = 0;
};

// What a worker leaves of one entity it read, for the reader to finish it.
struct Filled {
  std::uint64_t owner = 0, xdict = 0;
  resbuf* xdata = nullptr;
  bool paper = false;
  std::uint8_t state = 0;  // kNotRead, kRead or kFailed
};
enum : std::uint8_t { kNotRead, kRead, kFailed };

class Reader {
 public:
  Reader(AcDbDatabase* db, const char* data, size_t size, const ReadOptions* opt)
      : db_(db), data_(data), size_(size), opt_(opt) {
    insert_ = opt && opt->insertAsBlock;
    forced_ = opt && opt->threads > 0;
    if (forced_) {
      threads_ = static_cast<unsigned>(std::min(opt->threads, 64));
    } else {
      // hardware_concurrency() may not know (0): then one thread.
      threads_ = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    }
    batch_ = opt && opt->batchRecords > 0 ? opt->batchRecords : 65536;
  }
  Acad::ErrorStatus run();

 private:
  std::string_view value(const Raw& r) const { return std::string_view(data_ + r.off, r.len); }
  std::uint32_t lineOf(size_t index) const { return static_cast<std::uint32_t>(2 * index + 2); }
  std::uint32_t lineOf(const Raw& r) const { return lineOf(static_cast<size_t>(&r - raw_.data())); }
  // The line of an object's 0 group.
  std::uint32_t recLine(const Rec& r) const { return lineOf(r.begin - 1); }
  std::string_view tval(const Raw& r) const { return trim(value(r)); }
  std::wstring text(std::string_view raw) {
    std::wstring w;
    text_.decode(raw, w);
    return w;
  }
  void error(std::uint32_t line, const std::string& why) { log_.error(line, why); }
  void warn(std::uint32_t line, const std::string& why) { log_.warn(line, why); }

  Acad::ErrorStatus split();
  SplitPart splitPart(const char* p, const char* end, std::uint32_t line, Raw* out) const;
  void structure();
  void readClass(std::uint32_t b, std::uint32_t e);
  bool sortTableGroup(Rec& rec, const Raw& g, int& curTable);
  void header(std::uint32_t b, std::uint32_t e);
  void findHandles();
  void checkBlockCycles();
  std::string unfitEntity(const Rec& r, AcDbEntity* ent, AcDbObjectId blockId, AcDbObjectId model,
                          AcDbObjectId paper);
  void allocate();
  void placeOwnDictionaries();
  void placeSubEntity(Rec& r, int idx, size_t pass, std::vector<int>& deferred);
  void placeTableRecord(Rec& r, AcDbSymbolTable* table, std::unordered_set<AcDbObjectId>& mappedRecords,
                        bool mapOnly = false);
  void keepLayoutHandles(const Rec& dict, std::uint64_t h);
  void placeObject(Rec& r);
  std::uint64_t handleIn(std::uint32_t b, std::uint32_t e) const;
  void takeFileHandles(std::unordered_set<AcDbObjectId>& mappedRecords, AcDbSymbolTable* const* tables);
  void nextHandle(const Rec& r);
  void checkHandle(const Rec& r);
  void keepPieceHandles();
  AcDbObject* createObject(Rec& r);
  // add() puts obj, just made, into the database. When memory runs out on
  // the way, obj is deleted if it did not get in, or left to r.obj (open
  // for write) to be closed with the others, and the exception goes on.
  template <typename Add>
  Acad::ErrorStatus adding(Rec& r, AcDbObject* obj, Add add) {
    try {
      return add();
    } catch (...) {
      if (obj->database()) {
        r.id = obj->objectId();
        r.obj = obj;
      } else {
        delete obj;
      }
      throw;
    }
  }
  AcDbObject* keepWithoutClass(const Rec& r);
  bool prepare(const Rec& r, bool entity, Prepared& p, Log& log) const;
  void pairPoints(const Rec& r, Prepared& p, Log& log) const;
  bool readValue(std::uint32_t k, std::uint32_t b, const Prepared& p, RbKind kind, Item& it, Log& log) const;
  bool readOwn(const Rec& r, AcDbEntity* ent, Prepared& p, InFiler& f, Log& log) const;
  bool readInto(Rec& r, AcDbEntity* ent, InFiler& f);
  bool canReadElsewhere(const Rec& r) const;
  void checkMesh(size_t i, const AcDbEntity* ent);
  static bool isOwnClass(const AcDbObject* obj);
  // Noted as each object is made, while it is at hand: whether it is of a
  // class that canReadElsewhere allows.
  void noteClass(const Rec& r) {
    size_t i = static_cast<size_t>(&r - recs_.data());
    if (i < ownClass_.size()) ownClass_[i] = r.obj && isOwnClass(r.obj);
  }
  void readBatch(const std::vector<size_t>& batch, std::vector<Filled>& filled,
                 std::vector<std::vector<KeptMessage>>& kept, size_t block);
  void unread(AcDbObject* obj);
  void fillTableRecord(Rec& r);
  void fillLayer(AcDbLayerTableRecord* l);
  template <typename Keep>
  void keepGroups(AcDbObject* obj, Keep keep);
  void fillLinetype(AcDbLinetypeTableRecord* t);
  void fillTextStyle(AcDbTextStyleTableRecord* s);
  void fillView(AcDbAbstractViewTableRecord* v);
  void fillUcs(AcDbUCSTableRecord* u);
  void fillBlocks();
  // An anonymous block of an inserted drawing whose name the drawing read
  // into has already is made under a free name of the same kind; entities
  // that name it are pointed at it once read.
  std::wstring renamedOnInsert(AcDbSymbolTable* blocks, const std::wstring& name);
  void repointRenamedBlocks();
  void makeMissingRecords();
  void fillEntities();
  AcDbObjectId destination(const Rec& r, std::uint64_t owner, bool inPaper, AcDbObjectId model,
                           AcDbObjectId paper, bool& drop);
  void fillObjects();
  std::uint64_t fileOwnerOf(const Rec& r) const;
  void keepObjectsOfInsert();
  void linkOwnedObjects();
  void completeLayouts();
  void fillDictionary(AcDbDictionary* d, const Rec& r);
  void fillXrecord(AcDbXrecord* x, InFiler& f);
  void fillGroup(AcDbGroup* g);
  void fillSortents(AcDbSortentsTable* s, const Rec& r);
  resbuf* xdataChain(const std::vector<Item>& xdata, TextDecoder& text) const;
  void attachXdata(AcDbObject* obj, resbuf* head, std::uint32_t line);
  void applyXdata(AcDbObject* obj, std::uint32_t line) {
    if (!scratch_.xdata.empty() && obj) attachXdata(obj, xdataChain(scratch_.xdata, text_), line);
  }
  void linkXdict(AcDbObject* obj, std::uint64_t xdict);
  void applyHeader();
  AcRxClass* classFor(std::string_view dxfName);
  AcRxClass* lookUpClass(std::string_view dxfName);
  const wchar_t* dimensionClassName(const Rec& r) const;
  AcDbObjectId byHandle(std::uint64_t h) const {
    int i = recOf(h);
    return i < 0 || recs_[static_cast<size_t>(i)].skip ? AcDbObjectId() : recs_[static_cast<size_t>(i)].id;
  }
  static AcDbObjectId resolve(void* ctx, std::uint64_t h) {
    return static_cast<const Reader*>(ctx)->byHandle(h);
  }
  void* self() const { return const_cast<Reader*>(this); }
  AcDbObjectId tableId(int kind) const;

  AcDbDatabase* db_;
  const char* data_;
  size_t size_;
  const ReadOptions* opt_;
  bool insert_ = false;
  AcDbObjectId insertBlock_;
  AcGePoint3d insbase_;
  std::unordered_set<AcDbObjectId> newBlocks_;                    // block records this read made
  std::unordered_map<std::wstring, std::wstring> renamedBlocks_;  // folded file name -> name made
  bool failed_ = false;
  Log log_{&failed_};
  bool forced_ = false;   // the thread count given by the caller
  unsigned threads_ = 1;  // threads that read at once, the reader's own included
  size_t batch_ = 65536;  // entities read by the workers before the reader finishes them
  TextDecoder text_;
  Groups raw_;
  size_t starts_ = 0;  // groups of code 0
  std::vector<Rec> recs_;
  const AcRxClass* plainClass_ = nullptr;  // see unfitEntity
  std::vector<std::uint8_t> ownClass_;     // canReadElsewhere of each record, noted when its object is made
  std::vector<BlockDef> blocks_;
  // Handles of the file and their objects, sorted by handle.
  struct HandleEntry {
    std::uint64_t handle;
    int rec;
  };
  std::vector<HandleEntry> handles_;
  int recOf(std::uint64_t h) const {
    auto it = std::lower_bound(handles_.begin(), handles_.end(), h,
                               [](const HandleEntry& e, std::uint64_t v) { return e.handle < v; });
    return it != handles_.end() && it->handle == h ? it->rec : -1;
  }
  std::unordered_map<std::wstring, AcRxClass*> classes_;          // DXF name -> class
  std::unordered_map<std::string_view, AcRxClass*> classByType_;  // the same by the file's bytes
  std::unordered_map<std::wstring, std::wstring> fileClasses_;    // DXF name -> class name (CLASSES)
  std::uint32_t headerBegin_ = 0, headerEnd_ = 0;
  std::string version_;
  std::uint64_t fileSeed_ = 0;
  std::uint64_t top_ = 0;  // above every handle of the file and the database
  bool pastFileHandles_ = false;
  bool keepHandles_ = true;
  AcDbObjectId groupDictFromFile_;
  std::unordered_set<std::uint64_t> quietSkip_;  // handles of what the host makes itself (layouts)
  // Objects an insert brings that go under a key of a dictionary of the
  // drawing read into.
  struct InsertEntry {
    AcDbObjectId dictionary;
    std::wstring key;
    size_t rec;
  };
  std::vector<InsertEntry> insertEntries_;

  // The groups of the object being read on the reader's own thread.
  Prepared scratch_;
};

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
