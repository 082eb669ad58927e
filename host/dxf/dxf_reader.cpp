// The DXF reader: text DXF from R12 to R2018 into a database that holds the
// default drawing.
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
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/cstring.h"
#include "db/blockref.h"
#include "db/curves.h"
#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/entity.h"
#include "db/group.h"
#include "db/other_entities.h"
#include "db/polylines.h"
#include "db/symtab.h"
#include "db/texts.h"
#include "dxf/dxf_internal.h"
#include "rx/rxdict.h"

namespace vxhost {

DxfReport& mutableDxfReport() {
  static DxfReport report;
  return report;
}
const DxfReport& lastDxfReport() { return mutableDxfReport(); }

namespace dxf {
namespace {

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

// The line feeds in [p, e), eight bytes at a time.
size_t countLineFeeds(const char* p, const char* e) {
  size_t n = 0;
  for (; p < e && (reinterpret_cast<std::uintptr_t>(p) & 7); ++p) n += *p == '\n';
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow = kOnes * 0x7F, kHigh = kOnes * 0x80;
  constexpr std::uint64_t kFeeds = kOnes * '\n';
  for (; e - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t x = w ^ kFeeds;
    // The high bit of each byte of x that is not zero (exact, no carries
    // between bytes).
    std::uint64_t nonzero = ((x & kLow) + kLow) | x;
    // One per line feed in each byte, summed into the top byte by the
    // multiplication (no more than 8, so no byte overflows).
    n += static_cast<size_t>((((~nonzero & kHigh) >> 7) * kOnes) >> 56);
  }
  for (; p < e; ++p) n += *p == '\n';
  return n;
}

// Runs f(0) .. f(n - 1), f(0) on the calling thread and each other on a
// thread of its own (or on the calling thread, when the system will not
// start one).
template <typename F>
void inParallel(unsigned n, F f) {
  std::vector<std::thread> pool;
  pool.reserve(n > 0 ? n - 1 : 0);
  for (unsigned k = 1; k < n; ++k) {
    try {
      pool.emplace_back(f, k);
    } catch (const std::system_error&) {
      f(k);
    }
  }
  if (n > 0) f(0u);
  for (auto& t : pool) t.join();
}

// Where splitting a stretch of the file stopped: the groups it found, the
// line it got to, and its error.
struct SplitPart {
  size_t groups = 0;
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
  AcDbObjectId id;
  AcDbObject* obj = nullptr;  // open for write while the read runs
  std::string_view type;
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

bool isLineWeight(long long w) {
  static const int kWeights[] = {0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40, 50, 53, 60,
                                 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  for (int v : kWeights)
    if (v == w) return true;
  return false;
}

std::string statusText(Acad::ErrorStatus es) {
  std::string s;
  appendUtf8(s, acadErrorStatusText(es));
  return s;
}

std::wstring fold(const std::wstring& s) {
  std::wstring r = s;
  for (auto& c : r)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return r;
}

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

void reportWarning(std::string text) {
  auto& r = mutableDxfReport();
  if (r.warnings.size() < kMaxMessages) r.warnings.push_back(std::move(text));
}
void reportError(std::string text) {
  auto& r = mutableDxfReport();
  if (r.errors.size() < kMaxMessages) r.errors.push_back(std::move(text));
}
std::string atLine(std::uint32_t line, const std::string& why) {
  return "line " + std::to_string(line) + ": " + why;
}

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
  void header(std::uint32_t b, std::uint32_t e);
  void findHandles();
  void checkBlockCycles();
  void allocate();
  bool advanceSeed(std::uint64_t h);
  AcDbObject* createObject(Rec& r);
  bool prepare(const Rec& r, bool entity, Prepared& p, Log& log) const;
  bool readOwn(const Rec& r, AcDbEntity* ent, Prepared& p, InFiler& f, Log& log) const;
  bool readInto(Rec& r, AcDbEntity* ent, InFiler& f);
  bool canReadElsewhere(const Rec& r) const;
  void readBatch(const std::vector<size_t>& batch, std::vector<Filled>& filled,
                 std::vector<std::vector<KeptMessage>>& kept, size_t block);
  void unread(AcDbObject* obj);
  void fillTableRecord(Rec& r);
  void fillBlocks();
  void fillEntities();
  void fillObjects();
  resbuf* xdataChain(const std::vector<Item>& xdata, TextDecoder& text) const;
  void attachXdata(AcDbObject* obj, resbuf* head, std::uint32_t line);
  void applyXdata(AcDbObject* obj, std::uint32_t line) {
    if (!scratch_.xdata.empty() && obj) attachXdata(obj, xdataChain(scratch_.xdata, text_), line);
  }
  void linkXdict(AcDbObject* obj, std::uint64_t xdict);
  void applyHeader();
  AcRxClass* classFor(std::string_view dxfName);
  AcRxClass* lookUpClass(std::string_view dxfName);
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
  std::unordered_set<AcDbObjectId> newBlocks_;  // block records this read made
  bool failed_ = false;
  Log log_{&failed_};
  bool forced_ = false;   // the thread count given by the caller
  unsigned threads_ = 1;  // threads that read at once, the reader's own included
  size_t batch_ = 65536;  // entities read by the workers before the reader finishes them
  TextDecoder text_;
  Groups raw_;
  std::vector<Rec> recs_;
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
  int seedJumps_ = 0;
  bool keepHandles_ = true;
  AcDbObjectId groupDictFromFile_;
  std::unordered_set<std::uint64_t> quietSkip_;  // handles of what the host makes itself (layouts)

  // The groups of the object being read on the reader's own thread.
  Prepared scratch_;
};

AcDbObjectId Reader::tableId(int kind) const {
  switch (kind) {
    case kVport:
      return db_->viewportTableId();
    case kLtype:
      return db_->linetypeTableId();
    case kLayer:
      return db_->layerTableId();
    case kStyle:
      return db_->textStyleTableId();
    case kView:
      return db_->viewTableId();
    case kUcs:
      return db_->UCSTableId();
    case kAppid:
      return db_->regAppTableId();
    case kDimstyle:
      return db_->dimStyleTableId();
    case kBlockRecord:
      return db_->blockTableId();
    default:
      return AcDbObjectId();
  }
}

// ---- pass 1: groups ----

Acad::ErrorStatus Reader::split() {
  if (size_ >= 0xFFFFFFF0u) {
    error(0, "the file is larger than 4 GB");
    return Acad::eBadDwgFile;
  }
  const char* p = data_;
  const char* end = data_ + size_;
  if (size_ >= 18 && std::memcmp(p, "AutoCAD Binary DXF", 18) == 0) {
    error(1, "binary DXF is not read; save the drawing as text DXF");
    return Acad::eBadDwgFile;
  }
  if (size_ >= 6 && std::memcmp(p, "AC10", 4) == 0 && std::memchr(p, 0, std::min<size_t>(size_, 128))) {
    error(1, "this is a DWG file; only text DXF is read");
    return Acad::eBadDwgFile;
  }
  // Text DXF holds no NUL byte; one near the start marks a binary file.
  if (std::memchr(p, 0, std::min<size_t>(size_, 4096))) {
    error(1, "the file holds NUL bytes: it is not a text DXF file");
    return Acad::eBadDwgFile;
  }
  if (size_ >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  // Every group is two lines. A large file is split in parts, each from a
  // line whose number is known by counting the line feeds before it, moved
  // on by one line where that number is odd so that every part starts with
  // a group code; each part then fills its own place among the groups.
  unsigned parts = threads_ > 1 && (forced_ || size_ >= (8u << 20)) ? threads_ : 1;
  std::vector<const char*> at{p};
  for (unsigned k = 1; k < parts; ++k) {
    const char* q = std::max(at.back(), p + static_cast<size_t>(end - p) / parts * k);
    const char* nl = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
    const char* b = nl ? nl + 1 : end;
    if (b > at.back() && b < end) at.push_back(b);
  }
  at.push_back(end);
  parts = static_cast<unsigned>(at.size() - 1);
  std::vector<size_t> feeds(parts);
  inParallel(parts, [&](unsigned k) { feeds[k] = countLineFeeds(at[k], at[k + 1]); });
  std::vector<size_t> before(parts);  // lines before each part
  size_t lines = 0;
  for (unsigned k = 0; k < parts; ++k) {
    if (lines % 2 == 1) {
      // The value line at the start goes to the part before.
      const char* nl =
          static_cast<const char*>(std::memchr(at[k], '\n', static_cast<size_t>(at[k + 1] - at[k])));
      at[k] = nl ? nl + 1 : at[k + 1];
      if (nl) {
        ++feeds[k - 1];
        --feeds[k];
      }
      ++lines;
    }
    before[k] = lines;
    lines += feeds[k];
  }
  // A last line without its line feed counts too.
  if (end > p && end[-1] != '\n') ++lines;
  if (lines / 2 + 1 >= 0xFFFFFFFFu) {
    error(0, "the file has too many lines");
    return Acad::eBadDwgFile;
  }
  raw_.allocate(lines / 2 + 1);
  std::vector<SplitPart> done(parts);
  inParallel(parts, [&](unsigned k) {
    done[k] = splitPart(at[k], at[k + 1], static_cast<std::uint32_t>(before[k]), raw_.data() + before[k] / 2);
  });
  // The first error in the file is the one a split from the start meets
  // first: parts after it do not matter.
  for (unsigned k = 0; k < parts; ++k) {
    const SplitPart& part = done[k];
    if (part.es != Acad::eOk) {
      error(part.errorLine, part.why);
      return part.es;
    }
    if (k + 1 == parts) {
      raw_.resize(before[k] / 2 + part.groups);
      if (raw_.empty()) {
        error(part.line, "the file holds no DXF groups");
        return Acad::eBadDwgFile;
      }
    }
  }
  return Acad::eOk;
}

// Splits [p, end), which starts on a group code whose line is line + 1,
// into out. Only the last part of the file may end inside a group.
SplitPart Reader::splitPart(const char* p, const char* end, std::uint32_t line, Raw* out) const {
  SplitPart part;
  size_t count = 0;
  auto fail = [&](std::uint32_t at, std::string why, Acad::ErrorStatus es) {
    part.es = es;
    part.errorLine = at;
    part.why = std::move(why);
    part.groups = count;
    part.line = line;
    return part;
  };
  auto nextLine = [&](std::string_view& text) -> bool {
    if (p >= end) return false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    const char* e = stop;
    if (e > p && e[-1] == '\r') --e;
    text = std::string_view(p, static_cast<size_t>(e - p));
    p = nl ? nl + 1 : end;
    ++line;
    return true;
  };
  std::string_view c, v;
  while (p < end) {
    // The common form, read in place: a code of up to four digits (a minus
    // before it for the small negative ones), blanks around it, then the
    // value line. Anything else takes the general path below.
    {
      const char* q = p;
      while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
      bool neg = q < end && *q == '-';
      if (neg) ++q;
      int code = 0, digits = 0;
      while (q < end && digits < 5 && static_cast<unsigned>(*q - '0') < 10) {
        code = code * 10 + (*q - '0');
        ++q;
        ++digits;
      }
      while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
      if (digits >= 1 && digits <= 4 && q < end && *q == '\n' && code <= (neg ? 5 : 1071)) {
        if (neg) code = -code;
        p = q + 1;
        ++line;
        if (p >= end)
          return fail(line, "group " + std::to_string(code) + " has no value (the file ends)",
                      Acad::eBadDxfSequence);
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* e = nl ? nl : end;
        if (e > p && e[-1] == '\r') --e;
        out[count++] = Raw{static_cast<std::uint32_t>(p - data_), static_cast<std::uint32_t>(e - p),
                           static_cast<std::int32_t>(code)};
        p = nl ? nl + 1 : end;
        ++line;
        continue;
      }
    }
    if (!nextLine(c)) break;
    std::string_view t = trim(c);
    if (t.empty() && p >= end) break;  // a final empty line
    long long code = 0;
    bool ok = !t.empty() && t.size() <= 6;
    if (ok) {
      // Group codes are short integers: read by hand, the common case.
      size_t k = t[0] == '-' ? 1 : 0;
      ok = k < t.size();
      for (; ok && k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9')
          ok = false;
        else
          code = code * 10 + (t[k] - '0');
      }
      if (t[0] == '-') code = -code;
    }
    if (!ok || code < -5 || code > 1071)
      return fail(line, "a group code was expected, found \"" + std::string(t.substr(0, 40)) + "\"",
                  Acad::eBadDxfSequence);
    std::uint32_t codeLine = line;
    if (!nextLine(v))
      return fail(codeLine, "group " + std::to_string(code) + " has no value (the file ends)",
                  Acad::eBadDxfSequence);
    out[count++] = Raw{static_cast<std::uint32_t>(v.data() - data_), static_cast<std::uint32_t>(v.size()),
                       static_cast<std::int32_t>(code)};
  }
  part.groups = count;
  part.line = line;
  return part;
}

// ---- pass 2: sections and objects ----

void Reader::structure() {
  const std::uint32_t n = static_cast<std::uint32_t>(raw_.size());
  std::uint32_t i = 0;
  bool sawEof = false;
  while (i < n && !sawEof) {
    const Raw& r = raw_[i];
    if (r.code != 0) {
      warn(lineOf(r), "a group outside any section is skipped");
      ++i;
      continue;
    }
    std::string_view t = tval(r);
    if (t == "EOF") {
      sawEof = true;
      break;
    }
    if (t != "SECTION") {
      warn(lineOf(r), "\"" + std::string(t.substr(0, 40)) + "\" outside any section is skipped");
      ++i;
      continue;
    }
    std::uint32_t sectionLine = lineOf(r);
    ++i;
    std::string_view name;
    if (i < n && raw_[i].code == 2) name = tval(raw_[i++]);
    Section sec = name == "HEADER"     ? kHeader
                  : name == "CLASSES"  ? kClasses
                  : name == "TABLES"   ? kTables
                  : name == "BLOCKS"   ? kBlocks
                  : name == "ENTITIES" ? kEntities
                  : name == "OBJECTS"  ? kObjects
                                       : kNoSection;
    if (sec == kNoSection && name != "THUMBNAILIMAGE" && name != "ACDSDATA")
      warn(sectionLine, "section \"" + std::string(name.substr(0, 40)) + "\" is not read");
    // The section's objects, each from its 0 group to the next.
    std::uint32_t start = i;
    int curTable = -1, curBlock = -1, curParent = -1;
    bool closed = false;
    while (i < n) {
      const Raw& g = raw_[i];
      if (g.code != 0) {
        ++i;
        continue;
      }
      std::string_view type = tval(g);
      if (type == "ENDSEC") {
        closed = true;
        ++i;
        break;
      }
      if (type == "SECTION" || type == "EOF") break;
      std::uint32_t b = i + 1, e = b;
      while (e < n && raw_[e].code != 0) ++e;
      if (sec == kHeader) {
        i = e;
        continue;
      }
      Rec rec;
      rec.begin = b;
      rec.end = e;
      rec.type = type;
      i = e;
      switch (sec) {
        case kClasses:
          if (type == "CLASS") {
            std::wstring dxfName, cppName;
            for (std::uint32_t k = b; k < e; ++k) {
              if (raw_[k].code == 1) dxfName = text(tval(raw_[k]));
              if (raw_[k].code == 2) cppName = text(tval(raw_[k]));
            }
            if (!dxfName.empty()) fileClasses_[dxfName] = cppName;
          }
          continue;
        case kTables:
          if (type == "TABLE") {
            curTable = -1;
            for (std::uint32_t k = b; k < e; ++k)
              if (raw_[k].code == 2) {
                std::string_view tn = tval(raw_[k]);
                for (int tk = 0; tk < kTableKinds; ++tk)
                  if (tn == kTableNames[tk]) curTable = tk;
                if (curTable < 0)
                  warn(lineOf(k), "table \"" + std::string(tn.substr(0, 40)) + "\" is not read");
                break;
              }
            rec.kind = kTableHead;
            rec.table = static_cast<std::int8_t>(curTable);
            rec.skip = curTable < 0;
          } else if (type == "ENDTAB") {
            curTable = -1;
            continue;
          } else {
            rec.kind = kTableRecord;
            rec.table = static_cast<std::int8_t>(curTable);
            if (curTable < 0 || type != kTableNames[curTable]) {
              if (curTable >= 0)
                warn(lineOf(g),
                     std::string(type.substr(0, 40)) + " in table " + kTableNames[curTable] + " is skipped");
              rec.skip = true;
            }
          }
          break;
        case kBlocks:
          if (type == "BLOCK") {
            BlockDef def;
            def.rec = static_cast<int>(recs_.size());
            blocks_.push_back(def);
            curBlock = static_cast<int>(blocks_.size()) - 1;
            rec.kind = kBlockBegin;
            rec.block = curBlock;
            curParent = -1;
            break;
          }
          if (type == "ENDBLK") {
            curBlock = -1;
            curParent = -1;
            continue;
          }
          [[fallthrough]];
        case kEntities:
          if (type == "SEQEND") {
            curParent = -1;
            continue;
          }
          rec.block = sec == kBlocks ? curBlock : -1;
          if ((type == "VERTEX" || type == "ATTRIB") && curParent >= 0) {
            rec.kind = kSubEntity;
            rec.parent = curParent;
          } else {
            rec.kind = kEntity;
            curParent = (type == "POLYLINE" || type == "INSERT") ? static_cast<int>(recs_.size()) : -1;
            if (sec == kBlocks && curBlock < 0) {
              warn(lineOf(g), "an entity outside a block is skipped");
              rec.skip = true;
            }
          }
          break;
        case kObjects:
          rec.kind = kObject;
          break;
        default:
          continue;
      }
      recs_.push_back(rec);
    }
    if (sec == kHeader) {
      headerBegin_ = start;
      headerEnd_ = i;
      header(start, i);
    }
    if (!closed)
      warn(i < n ? lineOf(i) : lineOf(raw_.size() - 1), "section " + std::string(name) + " has no ENDSEC");
  }
  if (!sawEof) warn(lineOf(raw_.size() - 1), "the file has no EOF");
}

void Reader::header(std::uint32_t b, std::uint32_t e) {
  // Only what decides how the rest reads: the version and the code page.
  for (std::uint32_t k = b; k + 1 < e; ++k) {
    if (raw_[k].code != 9) continue;
    std::string_view var = tval(raw_[k]);
    if (var == "$ACADVER") version_ = std::string(tval(raw_[k + 1]));
    if (var == "$DWGCODEPAGE") {
      std::string_view page = tval(raw_[k + 1]);
      if (!text_.setCodePage(page))
        warn(lineOf(k + 1), "code page " + std::string(page.substr(0, 40)) + " is not known");
    }
    if (var == "$INSBASE") {
      double p[3] = {0, 0, 0};
      for (std::uint32_t a = 0; a < 3 && k + 1 + a < e; ++a)
        if (raw_[k + 1 + a].code == 10 + static_cast<int>(a) * 10) parseDouble(value(raw_[k + 1 + a]), p[a]);
      insbase_.set(p[0], p[1], p[2]);
    }
    if (var == "$HANDSEED") {
      std::uint64_t h = 0;
      if (parseHex(tval(raw_[k + 1]), h)) fileSeed_ = h;
    }
  }
  // From R2007 on the file is UTF-8 whatever its code page says.
  if (version_ >= "AC1021") text_.setUtf8(true);
}

void Reader::findHandles() {
  handles_.reserve(recs_.size());
  std::vector<std::uint32_t> where;  // the group of each entry's handle
  where.reserve(recs_.size());
  for (size_t i = 0; i < recs_.size(); ++i) {
    Rec& r = recs_[i];
    if (r.skip || r.kind == kBlockBegin) continue;
    int code = r.type == "DIMSTYLE" && r.kind == kTableRecord ? 105 : 5;
    for (std::uint32_t k = r.begin; k < r.end; ++k) {
      if (raw_[k].code != code && !(code == 105 && raw_[k].code == 5)) continue;
      std::uint64_t h = 0;
      if (!parseHex(tval(raw_[k]), h) || h == 0) {
        warn(lineOf(k),
             "handle \"" + std::string(tval(raw_[k]).substr(0, 20)) + "\" is not valid; a new one is given");
      } else {
        handles_.push_back({h, static_cast<int>(i)});
        where.push_back(k);
      }
      break;
    }
  }
  // Sorted by handle, the file's order kept among equal ones: the first
  // object with a handle keeps it.
  std::vector<std::uint32_t> order(handles_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return handles_[a].handle < handles_[b].handle; });
  std::vector<HandleEntry> sorted;
  sorted.reserve(handles_.size());
  for (std::uint32_t i : order) {
    const HandleEntry& e = handles_[i];
    if (!sorted.empty() && sorted.back().handle == e.handle) {
      warn(lineOf(where[i]), "handle " + std::string(tval(raw_[where[i]])) +
                                 " is used twice; the second object gets a new one");
      continue;
    }
    sorted.push_back(e);
    recs_[static_cast<size_t>(e.rec)].handle = e.handle;
  }
  handles_.swap(sorted);
}

// A block may not contain itself, directly or through others: the
// reference that closes a cycle is dropped. The walk keeps its own stack,
// so nesting depth costs no call depth.
void Reader::checkBlockCycles() {
  std::unordered_map<std::wstring, int> byName;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    Rec& r = recs_[static_cast<size_t>(blocks_[b].rec)];
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 2) {
        blocks_[b].name = text(value(raw_[k]));
        // R12 names of the two spaces.
        if (version_.empty() || version_ <= "AC1009") {
          if (fold(blocks_[b].name) == L"$MODEL_SPACE") blocks_[b].name = ACDB_MODEL_SPACE;
          if (fold(blocks_[b].name) == L"$PAPER_SPACE") blocks_[b].name = ACDB_PAPER_SPACE;
        }
        break;
      }
    if (blocks_[b].name.empty()) {
      warn(recLine(r), "a block without a name is skipped");
      r.skip = true;
      continue;
    }
    if (!byName.emplace(fold(blocks_[b].name), static_cast<int>(b)).second) {
      warn(recLine(r), "block is defined twice; the second definition is skipped");
      r.skip = true;
    }
  }
  for (size_t i = 0; i < recs_.size(); ++i) {
    Rec& r = recs_[i];
    if (r.kind == kEntity && r.block >= 0 && r.type == "INSERT" &&
        !recs_[static_cast<size_t>(blocks_[static_cast<size_t>(r.block)].rec)].skip)
      blocks_[static_cast<size_t>(r.block)].inserts.push_back(static_cast<int>(i));
  }
  auto target = [&](int insertRec) -> int {
    const Rec& r = recs_[static_cast<size_t>(insertRec)];
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 2) {
        auto it = byName.find(fold(text(value(raw_[k]))));
        return it == byName.end() ? -1 : it->second;
      }
    return -1;
  };
  std::vector<std::uint8_t> state(blocks_.size(), 0);  // 0 new, 1 on the path, 2 done
  struct Frame {
    int block;
    size_t next;
  };
  std::vector<Frame> stack;
  for (size_t root = 0; root < blocks_.size(); ++root) {
    if (state[root]) continue;
    stack.push_back({static_cast<int>(root), 0});
    state[root] = 1;
    while (!stack.empty()) {
      Frame& f = stack.back();
      BlockDef& def = blocks_[static_cast<size_t>(f.block)];
      if (f.next >= def.inserts.size()) {
        state[static_cast<size_t>(f.block)] = 2;
        stack.pop_back();
        continue;
      }
      int ins = def.inserts[f.next++];
      int t = target(ins);
      if (t < 0) continue;
      if (state[static_cast<size_t>(t)] == 1) {
        Rec& r = recs_[static_cast<size_t>(ins)];
        std::string name;
        appendUtf8(name, def.name.c_str());
        std::string tname;
        appendUtf8(tname, blocks_[static_cast<size_t>(t)].name.c_str());
        warn(recLine(r), "block \"" + name + "\" contains itself through a reference to \"" + tname +
                             "\"; the reference is dropped");
        r.skip = true;
        continue;
      }
      if (state[static_cast<size_t>(t)] == 0) {
        state[static_cast<size_t>(t)] = 1;
        stack.push_back({t, 0});
      }
    }
  }
}

// ---- pass 3: places ----

// Moves the database's handle seed up to h, so that the next object added
// gets h. Small gaps are used up directly; big ones move the seed (a scan
// of the database), and after many of those the file's handles are no
// longer kept.
bool Reader::advanceSeed(std::uint64_t h) {
  if (!keepHandles_ || h == 0 || h > (1ull << 48)) return false;
  std::uint64_t seed = db_->handseed().value();
  if (h < seed) return false;
  if (h == seed) return true;
  if (h - seed <= 32) {
    while (db_->handseed().value() < h) {
      auto* filler = new AcDbXrecord();
      AcDbObjectId fid;
      if (db_->addAcDbObject(fid, filler) != Acad::eOk) {
        delete filler;
        return false;
      }
      filler->close();
      destroyObject(filler);
    }
    return db_->handseed().value() == h;
  }
  if (++seedJumps_ > 2000) {
    keepHandles_ = false;
    warn(0, "the file's handles are too scattered to keep; objects get new handles");
    return false;
  }
  db_->setHandseed(AcDbHandle(h));
  return db_->handseed().value() == h;
}

AcRxClass* Reader::classFor(std::string_view dxfName) {
  auto cached = classByType_.find(dxfName);
  if (cached != classByType_.end()) return cached->second;
  AcRxClass* cls = lookUpClass(dxfName);
  classByType_.emplace(dxfName, cls);
  return cls;
}

AcRxClass* Reader::lookUpClass(std::string_view dxfName) {
  std::wstring name = text(dxfName);
  auto it = classes_.find(name);
  if (it != classes_.end()) return it->second;
  auto fc = fileClasses_.find(name);
  if (fc != fileClasses_.end()) {
    AcRxDictionary* dict = acrxClassDictionary;
    if (auto* cls = dict ? AcRxClass::cast(dict->at(fc->second.c_str())) : nullptr) return cls;
  }
  return nullptr;
}

AcDbObject* Reader::createObject(Rec& r) {
  if (r.kind == kObject) {
    if (r.type == "DICTIONARY" || r.type == "ACDBDICTIONARYWDFLT") return new AcDbDictionary();
    if (r.type == "XRECORD") return new AcDbXrecord();
    if (r.type == "GROUP") return new AcDbGroup();
    if (r.type == "SORTENTSTABLE") return new AcDbSortentsTable();
  }
  AcRxClass* cls = classFor(r.type);
  // POLYLINE and VERTEX name more than one class: the flags and the owner
  // tell which.
  auto named = [](const wchar_t* name) {
    AcRxDictionary* dict = acrxClassDictionary;
    return dict ? AcRxClass::cast(dict->at(name)) : nullptr;
  };
  if (r.type == "POLYLINE") {
    long long flags = 0;
    for (std::uint32_t k = r.begin; k < r.end; ++k)
      if (raw_[k].code == 70) parseInt(tval(raw_[k]), flags);
    cls = (flags & (16 | 64)) ? nullptr : named((flags & 8) ? L"AcDb3dPolyline" : L"AcDb2dPolyline");
  } else if (r.type == "VERTEX" && r.parent >= 0) {
    const Rec& owner = recs_[static_cast<size_t>(r.parent)];
    bool is3d = owner.obj && std::wcscmp(owner.obj->isA()->name(), L"AcDb3dPolyline") == 0;
    cls = named(is3d ? L"AcDb3dPolylineVertex" : L"AcDb2dVertex");
  }
  AcRxObject* made = cls ? cls->create() : nullptr;
  auto* obj = dynamic_cast<AcDbObject*>(made);
  bool entityWanted = r.kind != kObject;
  if (obj && entityWanted != (AcDbEntity::cast(obj) != nullptr)) {
    delete obj;
    obj = nullptr;
  } else if (!obj) {
    delete made;
  }
  return obj;
}

void Reader::allocate() {
  // The named objects dictionary and its group dictionary are the
  // database's own; the layout dictionary and layouts are made anew by the
  // writer and not kept.
  for (Rec& r : recs_) {
    if (r.kind != kObject || r.skip) continue;
    if (r.type != "DICTIONARY") break;
    r.existing = true;
    r.id = db_->namedObjectsDictionaryId();
    std::wstring key;
    for (std::uint32_t k = r.begin; k < r.end; ++k) {
      if (raw_[k].code == 3) key = fold(text(value(raw_[k])));
      if ((raw_[k].code == 350 || raw_[k].code == 360) && !key.empty()) {
        std::uint64_t h = 0;
        parseHex(tval(raw_[k]), h);
        int found = recOf(h);
        if (found >= 0) {
          Rec& e = recs_[static_cast<size_t>(found)];
          if (key == L"ACAD_GROUP" && e.type == "DICTIONARY") {
            e.existing = true;
            e.id = db_->groupDictionaryId();
          } else if (key == L"ACAD_LAYOUT") {
            e.skip = true;
            quietSkip_.insert(h);
          }
        }
        key.clear();
      }
    }
    break;
  }
  // Objects in ascending handle order, then those without a handle.
  std::vector<int> order;
  order.reserve(recs_.size());
  for (size_t i = 0; i < recs_.size(); ++i) {
    const Rec& r = recs_[i];
    if (r.skip || r.kind == kBlockBegin) continue;
    order.push_back(static_cast<int>(i));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    std::uint64_t ha = recs_[static_cast<size_t>(a)].handle, hb = recs_[static_cast<size_t>(b)].handle;
    if ((ha == 0) != (hb == 0)) return hb == 0;
    return ha < hb;
  });
  AcDbSymbolTable* tables[kTableKinds] = {};
  for (int t = 0; t < kTableKinds; ++t) {
    AcDbObject* o = nullptr;
    if (acdbOpenAcDbObject(o, tableId(t), AcDb::kForWrite) == Acad::eOk) tables[t] = AcDbSymbolTable::cast(o);
  }
  std::unordered_set<AcDbObjectId> mappedRecords;
  std::vector<int> deferred;  // sub-entities met before their owner
  for (size_t pass = 0; pass < 2; ++pass)
    for (int idx : pass == 0 ? order : deferred) {
      Rec& r = recs_[static_cast<size_t>(idx)];
      if (r.kind == kSubEntity) {
        // Sub-entities go to their owner now, empty, so that they keep their
        // handles; they are read after it.
        Rec& owner = recs_[static_cast<size_t>(r.parent)];
        if (owner.skip) {
          r.skip = true;
          continue;
        }
        if (!owner.obj) {
          if (pass == 0)
            deferred.push_back(idx);
          else
            r.skip = true;
          continue;
        }
        AcDbObject* made = createObject(r);
        auto* sub = AcDbEntity::cast(made);
        if (!sub) {
          warn(recLine(r),
               "entity " + std::string(r.type.substr(0, 60)) + " is not known to the host and is skipped");
          delete made;
          r.skip = true;
          continue;
        }
        if (pass == 0) advanceSeed(r.handle);
        Acad::ErrorStatus es = static_cast<AcDbEntity*>(owner.obj)->vxAppendOwnedSubentity(sub);
        if (es != Acad::eOk || !sub->database()) {
          warn(recLine(r), std::string(r.type) + " is not taken by its owner (" + statusText(es) + ")");
          if (!sub->database()) delete sub;
          r.skip = true;
          continue;
        }
        r.id = sub->objectId();
        r.obj = sub;
        continue;
      }
      if (r.existing) continue;
      if (r.kind == kTableHead) {
        r.existing = true;
        r.id = tableId(r.table);
        continue;
      }
      if (r.kind == kTableRecord) {
        AcDbSymbolTable* table = tables[r.table];
        if (!table) continue;
        std::wstring name;
        for (std::uint32_t k = r.begin; k < r.end; ++k)
          if (raw_[k].code == 2) {
            name = text(value(raw_[k]));
            break;
          }
        if (name.empty()) {
          warn(recLine(r), std::string(r.type) + " without a name is skipped");
          r.skip = true;
          continue;
        }
        AcDbObjectId have;
        if (table->getAt(name.c_str(), have) == Acad::eOk) {
          if (!mappedRecords.insert(have).second) {
            warn(recLine(r), std::string(r.type) + " of the same name twice; the second is skipped");
            r.skip = true;
            continue;
          }
          r.existing = true;
          r.id = have;
          continue;
        }
        AcRxObject* made = table->recordClass()->create();
        auto* rec = AcDbSymbolTableRecord::cast(made);
        if (!rec) {
          delete made;
          r.skip = true;
          continue;
        }
        rec->vxSetNameUnchecked(name.c_str());
        advanceSeed(r.handle);
        if (table->vxAddChecked(r.id, rec, false) != Acad::eOk) {
          delete rec;
          r.skip = true;
          continue;
        }
        mappedRecords.insert(r.id);
        r.obj = rec;
        if (r.table == kBlockRecord) newBlocks_.insert(r.id);
        continue;
      }
      AcDbObject* obj = createObject(r);
      if (!obj) {
        if (!r.handle || !quietSkip_.count(r.handle)) {
          if (r.type != "LAYOUT" && r.type != "ACDBPLACEHOLDER")
            warn(recLine(r), (r.kind == kObject ? "object " : "entity ") + std::string(r.type.substr(0, 60)) +
                                 " is not known to the host and is skipped");
        }
        r.skip = true;
        continue;
      }
      advanceSeed(r.handle);
      if (db_->addAcDbObject(r.id, obj) != Acad::eOk) {
        delete obj;
        r.skip = true;
        continue;
      }
      r.obj = obj;
    }
  for (auto* t : tables)
    if (t) t->close();
}

// ---- pass 4: contents ----

// Splits an object's groups into its own data (items), its extended data
// (xdata) and what the reader handles itself: the handle, the owner, the
// extension dictionary, the paper-space flag. Numbers are checked here.
bool Reader::prepare(const Rec& r, bool entity, Prepared& p, Log& log) const {
  p.items.clear();
  p.xdata.clear();
  p.xdict = p.owner = 0;
  p.paper = false;
  p.hasMarkers = false;
  const std::uint32_t b = r.begin, e = r.end;
  p.consumed.assign(e - b, 0);
  p.partner.assign(2 * (e - b), 0);
  // Y and Z of each point follow as code+10 and code+20; elsewhere in the
  // object they are taken with a warning, missing they are 0.
  for (std::uint32_t k = b; k < e; ++k) {
    int c = raw_[k].code;
    if (!isPointCode(c) || p.consumed[k - b]) continue;
    for (std::uint32_t axis = 1; axis <= 2; ++axis) {
      int want = c + 10 * static_cast<int>(axis);
      std::uint32_t at = e;
      for (std::uint32_t m = k + 1; m < e && m <= k + 2; ++m)
        if (raw_[m].code == want && !p.consumed[m - b]) {
          at = m;
          break;
        }
      if (at == e && axis == 1) {
        for (std::uint32_t m = b; m < e; ++m)
          if (raw_[m].code == want && !p.consumed[m - b]) {
            at = m;
            log.warn(lineOf(m), "group " + std::to_string(want) + " is out of its place");
            break;
          }
      }
      if (at == e) continue;
      p.consumed[at - b] = 1;
      p.partner[2 * (k - b) + axis - 1] = at;
    }
  }
  bool inEntitySubclass = false, handleSeen = false, inXdata = false;
  int firstMarkerSeen = 0;
  for (std::uint32_t k = b; k < e; ++k) {
    if (p.consumed[k - b]) continue;
    const Raw& g = raw_[k];
    int c = g.code;
    if (!inXdata && c == 1001) inXdata = true;
    if (!inXdata) {
      if (!handleSeen && (c == 5 || (c == 105 && r.type == "DIMSTYLE"))) {
        handleSeen = true;
        continue;
      }
      if (c == 102) {
        std::string_view t = tval(g);
        if (!t.empty() && t[0] == '{') {
          bool xd = t == "{ACAD_XDICTIONARY";
          std::uint32_t m = k + 1;
          for (; m < e && raw_[m].code != 102; ++m)
            if (xd && raw_[m].code == 360) parseHex(tval(raw_[m]), p.xdict);
          k = m < e ? m : e - 1;
        }
        continue;
      }
      if (c == 330 && firstMarkerSeen == 0 && p.owner == 0) {
        parseHex(tval(g), p.owner);
        continue;
      }
      if (c == 100) {
        p.hasMarkers = true;
        ++firstMarkerSeen;
        inEntitySubclass = entity && tval(g) == "AcDbEntity";
      }
      if (entity && (inEntitySubclass || !p.hasMarkers)) {
        if (c == 67) {
          long long v = 0;
          parseInt(tval(g), v);
          p.paper = v != 0;
          continue;
        }
        if (c == 370 && inEntitySubclass) {
          long long w = 0;
          if (!parseInt(tval(g), w) || !isLineWeight(w)) {
            log.warn(lineOf(g), "line weight \"" + std::string(tval(g).substr(0, 20)) +
                                    "\" is not one of the standard ones; ignored");
            continue;
          }
        }
        // Properties the host does not keep.
        if (c == 410 || c == 347 || c == 348 || c == 390 || c == 440 || c == 284 || c == 92 || c == 160 ||
            c == 310 || c == 380 || c == 430)
          continue;
      }
    }
    Item it;
    it.code = c;
    it.line = lineOf(g);
    it.raw = value(g);
    RbKind kind = groupKind(c);
    bool ok = true;
    switch (kind) {
      case RbKind::kReal:
        ok = parseDouble(it.raw, it.pt[0]);
        break;
      case RbKind::kPoint: {
        ok = parseDouble(it.raw, it.pt[0]);
        if (!isPointCode(c)) break;
        for (int axis = 0; axis < 2 && ok; ++axis) {
          std::uint32_t at = p.partner[2 * (k - b) + static_cast<std::uint32_t>(axis)];
          if (at == 0) continue;
          ok = parseDouble(value(raw_[at]), it.pt[axis + 1]);
          if (!ok) it.line = lineOf(at);
        }
        break;
      }
      case RbKind::kShort:
      case RbKind::kLong:
      case RbKind::kInt64: {
        ok = parseInt(it.raw, it.i);
        long long lo = kind == RbKind::kShort ? -32768 : kind == RbKind::kLong ? -2147483648LL : LLONG_MIN;
        long long hi = kind == RbKind::kShort ? 65535 : kind == RbKind::kLong ? 4294967295LL : LLONG_MAX;
        if (ok && (it.i < lo || it.i > hi)) {
          log.error(lineOf(g), "value " + std::string(trim(it.raw).substr(0, 30)) +
                                   " is out of range for group " + std::to_string(c));
          return false;
        }
        break;
      }
      case RbKind::kName: {
        std::uint64_t h = 0;
        if (!parseHex(it.raw, h)) {
          log.warn(lineOf(g), "\"" + std::string(trim(it.raw).substr(0, 30)) + "\" is not a handle");
          h = 0;
        }
        it.i = static_cast<long long>(h);
        break;
      }
      default:
        break;
    }
    if (!ok) {
      log.error(it.line, "\"" + std::string(trim(it.raw).substr(0, 30)) +
                             "\" is not a finite number (group " + std::to_string(c) + ")");
      return false;
    }
    if ((kind == RbKind::kPoint && !isPointCode(c)) || isPointCode(c - 10) || isPointCode(c - 20)) {
      // A Y or Z without its X.
      log.warn(lineOf(g), "group " + std::to_string(c) + " without its X is ignored");
      continue;
    }
    (inXdata ? p.xdata : p.items).push_back(it);
  }
  // Without subclass markers the common entity properties go first, so
  // that the entity level reads them whatever their order.
  if (entity && !p.hasMarkers) {
    std::stable_partition(p.items.begin(), p.items.end(), [](const Item& it) {
      return it.code == 6 || it.code == 8 || it.code == 48 || it.code == 60 || it.code == 62 ||
             it.code == 370 || it.code == 420;
    });
  }
  // Counts written in the file must match the groups they count.
  auto fixCount = [&](int countCode, int itemCode) {
    long long have = 0;
    for (const Item& it : p.items)
      if (it.code == itemCode) ++have;
    for (Item& it : p.items)
      if (it.code == countCode) {
        if (it.i != have) {
          log.warn(it.line, "count " + std::to_string(it.i) + " (group " + std::to_string(countCode) +
                                ") does not match the " + std::to_string(have) + " groups " +
                                std::to_string(itemCode) + " present; " + std::to_string(have) + " is used");
          it.i = have;
        }
        break;
      }
  };
  if (entity && r.type == "LWPOLYLINE") fixCount(90, 10);
  if (entity && r.type == "SPLINE") {
    fixCount(72, 40);
    fixCount(73, 10);
    fixCount(74, 11);
  }
  return true;
}

resbuf* Reader::xdataChain(const std::vector<Item>& xdata, TextDecoder& text) const {
  InFiler f(db_, text, &Reader::resolve, self());
  f.reset(xdata.data(), xdata.size());
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const Item& it : xdata) {
    resbuf tmp{};
    f.toResbuf(it, &tmp);
    *tail = rbCopyChain(&tmp);
    if (*tail) tail = &(*tail)->rbnext;
  }
  return head;
}

void Reader::attachXdata(AcDbObject* obj, resbuf* head, std::uint32_t line) {
  for (resbuf* rb = head; rb; rb = rb->rbnext) {
    if (rb->restype != 1001 || !rb->resval.rstring) continue;
    // Applications the file uses but does not register are registered.
    AcDbRegAppTable* t = nullptr;
    if (db_->getRegAppTable(t, AcDb::kForRead) == Acad::eOk) {
      bool has = t->has(rb->resval.rstring);
      t->close();
      if (!has && db_->getRegAppTable(t, AcDb::kForWrite) == Acad::eOk) {
        auto* app = new AcDbRegAppTableRecord();
        app->vxSetNameUnchecked(rb->resval.rstring);
        AcDbObjectId aid;
        if (t->vxAddChecked(aid, app, false) == Acad::eOk)
          app->close();
        else
          delete app;
        t->close();
      }
    }
  }
  if (obj->setXData(head) != Acad::eOk) warn(line, "extended data of the object is not kept");
  acutRelRb(head);
}

void Reader::linkXdict(AcDbObject* obj, std::uint64_t xdict) {
  if (!xdict) return;
  AcDbObjectId xd = byHandle(xdict);
  if (Slot* s = lookupSlot(xd)) {
    AcDbObject::Access::setExtDict(obj, xd);
    AcDbObject::Access::setOwnerRaw(s->obj, obj->objectId());
  }
}

void Reader::fillTableRecord(Rec& r) {
  AcDbObject* obj = r.obj;
  bool opened = false;
  if (!obj) {
    if (!r.existing || acdbOpenAcDbObject(obj, r.id, AcDb::kForWrite) != Acad::eOk) return;
    opened = true;
  }
  if (!prepare(r, false, scratch_, log_)) {
    if (opened) obj->close();
    return;
  }
  auto str = [&](const Item& it) {
    std::wstring w;
    text_.decode(it.raw, w);
    return w;
  };
  auto pt3 = [](const Item& it) { return AcGePoint3d(it.pt[0], it.pt[1], it.pt[2]); };
  auto vec3 = [](const Item& it) { return AcGeVector3d(it.pt[0], it.pt[1], it.pt[2]); };
  auto deg = [](double d) { return d * kPi / 180.0; };
  if (auto* l = AcDbLayerTableRecord::cast(obj)) {
    int flags = 0;
    bool off = false, hasRgb = false;
    long long aci = 7, rgb = 0;
    for (const Item& it : scratch_.items) {
      switch (it.code) {
        case 70:
          flags = static_cast<int>(it.i);
          break;
        case 62:
          aci = it.i;
          break;
        case 420:
          hasRgb = true;
          rgb = it.i;
          break;
        case 290:
          l->setIsPlottable(it.i != 0);
          break;
        case 370:
          if (isLineWeight(it.i))
            l->setLineWeight(static_cast<AcDb::LineWeight>(it.i));
          else
            warn(it.line,
                 "line weight " + std::to_string(it.i) + " is not one of the standard ones; ignored");
          break;
        case 6: {
          AcDbLinetypeTable* lt = nullptr;
          AcDbObjectId ltId;
          if (db_->getLinetypeTable(lt, AcDb::kForRead) == Acad::eOk) {
            if (lt->getAt(str(it).c_str(), ltId) != Acad::eOk)
              warn(it.line, "linetype of the layer is not defined");
            lt->close();
          }
          if (!ltId.isNull()) l->setLinetypeObjectId(ltId);
          break;
        }
        default:
          break;
      }
    }
    if (aci < 0) {
      off = true;
      aci = -aci;
    }
    AcCmColor c;
    if (hasRgb)
      c.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
               static_cast<Adesk::UInt8>(rgb));
    else
      c.setColorIndex(static_cast<Adesk::UInt16>(aci >= 1 && aci <= 255 ? aci : 7));
    l->setColor(c);
    l->setIsOff(off);
    l->setIsFrozen((flags & 1) != 0);
    l->setIsLocked((flags & 4) != 0);
  } else if (auto* t = AcDbLinetypeTableRecord::cast(obj)) {
    std::vector<double> dashes;
    for (const Item& it : scratch_.items) {
      if (it.code == 3) t->setComments(str(it).c_str());
      if (it.code == 40) t->setPatternLength(it.pt[0]);
      if (it.code == 49) dashes.push_back(it.pt[0]);
    }
    t->setNumDashes(static_cast<int>(dashes.size()));
    for (size_t i = 0; i < dashes.size(); ++i) t->setDashLengthAt(static_cast<int>(i), dashes[i]);
  } else if (auto* s = AcDbTextStyleTableRecord::cast(obj)) {
    for (const Item& it : scratch_.items) {
      switch (it.code) {
        case 70:
          s->setIsVertical((it.i & 4) != 0);
          break;
        case 40:
          s->setTextSize(it.pt[0]);
          break;
        case 41:
          s->setXScale(it.pt[0]);
          break;
        case 50:
          s->setObliquingAngle(deg(it.pt[0]));
          break;
        case 71:
          s->setFlagBits(static_cast<Adesk::UInt8>(it.i));
          break;
        case 42:
          s->setPriorSize(it.pt[0]);
          break;
        case 3:
          s->setFileName(str(it).c_str());
          break;
        case 4:
          s->setBigFontFileName(str(it).c_str());
          break;
        default:
          break;
      }
    }
  } else if (auto* v = AcDbAbstractViewTableRecord::cast(obj)) {
    bool vport = AcDbViewportTableRecord::cast(obj) != nullptr;
    double aspect = 1.0;
    bool hasAspect = false;
    for (const Item& it : scratch_.items) {
      switch (it.code) {
        case 40:
          v->setHeight(it.pt[0]);
          break;
        case 41:
          if (vport) {
            aspect = it.pt[0];
            hasAspect = true;
          } else {
            v->setWidth(it.pt[0]);
          }
          break;
        case 10:
          if (!vport) v->setCenterPoint(AcGePoint2d(it.pt[0], it.pt[1]));
          break;
        case 12:
          if (vport)
            v->setCenterPoint(AcGePoint2d(it.pt[0], it.pt[1]));
          else
            v->setTarget(pt3(it));
          break;
        case 11:
          if (!vport) v->setViewDirection(vec3(it));
          break;
        case 16:
          if (vport) v->setViewDirection(vec3(it));
          break;
        case 17:
          if (vport) v->setTarget(pt3(it));
          break;
        case 42:
          v->setLensLength(it.pt[0]);
          break;
        case 43:
          v->setFrontClipDistance(it.pt[0]);
          break;
        case 44:
          v->setBackClipDistance(it.pt[0]);
          break;
        case 50:
          if (!vport) v->setViewTwist(deg(it.pt[0]));
          break;
        case 51:
          if (vport) v->setViewTwist(deg(it.pt[0]));
          break;
        case 71:
          v->setPerspectiveEnabled((it.i & 1) != 0);
          v->setFrontClipEnabled((it.i & 2) != 0);
          v->setBackClipEnabled((it.i & 4) != 0);
          v->setFrontClipAtEye((it.i & 16) == 0);
          break;
        case 70:
          if (auto* view = AcDbViewTableRecord::cast(obj)) view->setIsPaperspaceView((it.i & 1) != 0);
          break;
        default:
          break;
      }
    }
    if (vport && hasAspect) v->setWidth(v->height() * aspect);
  } else if (auto* u = AcDbUCSTableRecord::cast(obj)) {
    for (const Item& it : scratch_.items) {
      if (it.code == 10) u->setOrigin(pt3(it));
      if (it.code == 11) u->setXAxis(vec3(it));
      if (it.code == 12) u->setYAxis(vec3(it));
    }
  }
  applyXdata(obj, recLine(r));
  linkXdict(obj, scratch_.xdict);
  if (opened) obj->close();
  if (r.obj) {
    r.obj->close();
    r.obj = nullptr;
  }
}

void Reader::fillBlocks() {
  AcDbBlockTable* bt = nullptr;
  if (db_->getBlockTable(bt, AcDb::kForWrite) != Acad::eOk) return;
  for (BlockDef& def : blocks_) {
    Rec& r = recs_[static_cast<size_t>(def.rec)];
    if (r.skip) continue;
    AcDbObjectId id;
    if (bt->getAt(def.name.c_str(), id) != Acad::eOk) {
      // A block without its record (R12, or a record missing): made here.
      auto* rec = new AcDbBlockTableRecord();
      rec->vxSetNameUnchecked(def.name.c_str());
      if (bt->vxAddChecked(id, rec, false) != Acad::eOk) {
        delete rec;
        r.skip = true;
        continue;
      }
      rec->close();
      newBlocks_.insert(id);
    }
    def.record = id;
    if (insert_ && !newBlocks_.count(id)) {
      def.keepExisting = true;
      continue;
    }
    if (!prepare(r, true, scratch_, log_)) break;
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForWrite) == Acad::eOk) {
      for (const Item& it : scratch_.items) {
        if (it.code == 10) rec->setOrigin(AcGePoint3d(it.pt[0], it.pt[1], it.pt[2]));
        if (it.code == 4) {
          std::wstring w;
          text_.decode(it.raw, w);
          rec->setComments(w.c_str());
        }
      }
      rec->close();
    }
  }
  bt->close();
}

// An entity's own groups into it: what touches nothing but the entity and
// reads the database without changing it, so that workers can do it.
bool Reader::readOwn(const Rec& r, AcDbEntity* ent, Prepared& p, InFiler& f, Log& log) const {
  if (!prepare(r, true, p, log)) return false;
  f.reset(p.items.data(), p.items.size());
  f.setLenientMarkers(!p.hasMarkers);
  f.setDegreeAngles(r.type == "ARC" || r.type == "TEXT" || r.type == "ATTDEF" || r.type == "ATTRIB" ||
                    r.type == "INSERT" || r.type == "POINT" || r.type == "VERTEX");
  Acad::ErrorStatus es = ent->dxfInFields(&f);
  if (es != Acad::eOk)
    log.warn(recLine(r),
             std::string(r.type.substr(0, 60)) + ": its data did not read fully (" + statusText(es) + ")");
  if (f.badText()) log.warn(recLine(r), "a text of the entity is not valid in the file's encoding");
  return true;
}

bool Reader::readInto(Rec& r, AcDbEntity* ent, InFiler& f) {
  if (!readOwn(r, ent, scratch_, f, log_)) return false;
  applyXdata(ent, recLine(r));
  linkXdict(ent, scratch_.xdict);
  return true;
}

// Entities of the host's own classes, whose reading of their groups is
// known to change nothing but themselves and to read the database only
// through lookups that stay the same while entities are read. Objects of
// other classes (those of modules) are read by the reader itself, and
// workers read nothing past one until it is read.
bool Reader::canReadElsewhere(const Rec& r) const {
  static const AcRxClass* const kOwn[] = {AcDbLine::desc(),
                                          AcDbRay::desc(),
                                          AcDbXline::desc(),
                                          AcDbCircle::desc(),
                                          AcDbArc::desc(),
                                          AcDbEllipse::desc(),
                                          AcDbSpline::desc(),
                                          AcDbPoint::desc(),
                                          AcDbSolid::desc(),
                                          AcDb3dSolid::desc(),
                                          AcDbMline::desc(),
                                          AcDbRasterImage::desc(),
                                          AcDbPolyline::desc(),
                                          AcDb2dPolyline::desc(),
                                          AcDb3dPolyline::desc(),
                                          AcDbText::desc(),
                                          AcDbAttributeDefinition::desc(),
                                          AcDbAttribute::desc(),
                                          AcDbMText::desc(),
                                          AcDbBlockReference::desc(),
                                          AcDb2dVertex::desc(),
                                          AcDb3dPolylineVertex::desc()};
  if (!r.obj) return true;
  const AcRxClass* cls = r.obj->isA();
  for (const AcRxClass* own : kOwn)
    if (cls == own) return true;
  return false;
}

// Workers read the entities of batch into themselves, each taking blocks
// of records in turn with a filer, a decoder and scratch of its own; their
// messages are kept per block. A worker that meets an error stops, and no
// block past it is started.
void Reader::readBatch(const std::vector<size_t>& batch, std::vector<Filled>& filled,
                       std::vector<std::vector<KeptMessage>>& kept, size_t block) {
  const size_t blocks = kept.size();
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstFailed{blocks};
  auto work = [&](TextDecoder& text) {
    Prepared p;
    InFiler f(db_, text, &Reader::resolve, self());
    for (;;) {
      size_t b = next.fetch_add(1);
      if (b >= blocks || b > firstFailed.load()) return;
      Log log(&kept[b]);
      size_t end = std::min(batch.size(), (b + 1) * block);
      for (size_t k = b * block; k < end; ++k) {
        const Rec& r = recs_[batch[k]];
        log.rec = batch[k];
        Filled& out = filled[k];
        if (!readOwn(r, static_cast<AcDbEntity*>(r.obj), p, f, log)) {
          out.state = kFailed;
          size_t seen = firstFailed.load();
          while (b < seen && !firstFailed.compare_exchange_weak(seen, b)) {
          }
          return;
        }
        out.owner = p.owner;
        out.xdict = p.xdict;
        out.paper = p.paper;
        out.xdata = p.xdata.empty() ? nullptr : xdataChain(p.xdata, text);
        out.state = kRead;
      }
    }
  };
  unsigned n = static_cast<unsigned>(std::min<size_t>(threads_, blocks));
  std::vector<std::unique_ptr<TextDecoder>> texts;
  for (unsigned t = 1; t < n; ++t) {
    auto text = std::make_unique<TextDecoder>();
    // A worker decodes exactly as the reader does, or there is none.
    if (!text->adopt(text_)) break;
    texts.push_back(std::move(text));
  }
  // Lookups of records by name answer from the tables without changing
  // anything while the workers run.
  RecordNameReadScope names(db_);
  std::vector<std::thread> pool;
  pool.reserve(texts.size());
  for (auto& t : texts) {
    // A worker the system will not start leaves its share to the others.
    try {
      pool.emplace_back(work, std::ref(*t));
    } catch (const std::system_error&) {
      break;
    }
  }
  work(text_);
  for (auto& t : pool) t.join();
}

// Puts an entity read by a worker back as it was made, for an entity that
// the read, stopped by an error before it, never reached.
void Reader::unread(AcDbObject* obj) {
  AcRxObject* made = obj->isA()->create();
  auto* fresh = dynamic_cast<AcDbObject*>(made);
  if (!fresh) {
    delete made;
    return;
  }
  MemoryDwgFiler state(AcDb::kUndoFiler, db_);
  fresh->dwgOutFields(&state);
  state.rewind();
  obj->dwgInFields(&state);
  delete fresh;
}

void Reader::fillEntities() {
  AcDbObjectId model, paper;
  {
    AcDbBlockTable* bt = nullptr;
    if (db_->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
      bt->getAt(ACDB_MODEL_SPACE, model);
      bt->getAt(ACDB_PAPER_SPACE, paper);
      bt->close();
    }
  }
  InFiler f(db_, text_, &Reader::resolve, this);
  std::unordered_map<Adesk::UInt64, AcDbBlockTableRecord*> openBlocks;
  auto blockFor = [&](AcDbObjectId id) -> AcDbBlockTableRecord* {
    auto it = openBlocks.find(id.rawValue());
    if (it != openBlocks.end()) return it->second;
    AcDbBlockTableRecord* b = nullptr;
    if (acdbOpenObject(b, id, AcDb::kForWrite) != Acad::eOk) b = nullptr;
    openBlocks[id.rawValue()] = b;
    return b;
  };

  // Workers read stretches of entities ahead of the loop below, which
  // finishes every entity in file order as the reader alone would. A record
  // the reader reads itself (an object of a module's class) ends a stretch.
  bool parallel = threads_ > 1;
  std::vector<size_t> stops;
  if (parallel) {
    TextDecoder probe;
    parallel = probe.adopt(text_);
    for (size_t i = 0; i < recs_.size() && parallel; ++i) {
      const Rec& r = recs_[i];
      if ((r.kind == kEntity || r.kind == kSubEntity) && !r.skip && r.obj && !canReadElsewhere(r))
        stops.push_back(i);
    }
  }
  const size_t minStretch = forced_ ? 2 : 20000;
  size_t stretchEnd = 0;  // the records before it are in the current stretch or before it
  bool stretchByWorkers = false;
  std::vector<size_t> batch;  // the entities of the current batch
  std::vector<Filled> filled;
  std::vector<std::vector<KeptMessage>> kept;
  size_t blockSize = 256, batchEnd = 0, pos = 0, keptBlock = 0, keptAt = 0;
  // An owner of sub-entities is read here too (it is no longer as made: it
  // holds them), so that one never read after an error stays as it is.
  auto workable = [&](size_t i) {
    const Rec& r = recs_[i];
    return r.kind == kEntity && !r.skip && r.obj && canReadElsewhere(r) &&
           !(i + 1 < recs_.size() && recs_[i + 1].kind == kSubEntity);
  };

  for (size_t i = 0; i < recs_.size() && !failed_; ++i) {
    Rec& r = recs_[i];
    if (r.kind != kEntity || r.skip || !r.obj) continue;
    auto* ent = static_cast<AcDbEntity*>(r.obj);
    const Filled* done = nullptr;
    if (parallel && workable(i)) {
      if (i >= stretchEnd) {
        auto stop = std::upper_bound(stops.begin(), stops.end(), i);
        stretchEnd = stop == stops.end() ? recs_.size() : *stop;
        size_t count = 0;
        for (size_t k = i; k < stretchEnd && count < minStretch; ++k)
          if (workable(k)) ++count;
        stretchByWorkers = count >= minStretch;
        batchEnd = i;
      }
      if (stretchByWorkers && i >= batchEnd) {
        batch.clear();
        size_t k = i;
        for (; k < stretchEnd && batch.size() < batch_; ++k)
          if (workable(k)) batch.push_back(k);
        batchEnd = k;
        filled.assign(batch.size(), Filled());
        blockSize = std::max<size_t>(16, std::min<size_t>(512, batch.size() / (8 * threads_)));
        kept.assign((batch.size() + blockSize - 1) / blockSize, {});
        readBatch(batch, filled, kept, blockSize);
        pos = keptBlock = keptAt = 0;
      }
      if (stretchByWorkers) {
        done = &filled[pos];
        // The messages of the entity, in the order the worker gave them.
        size_t b = pos / blockSize;
        if (b != keptBlock) keptBlock = b, keptAt = 0;
        for (; keptAt < kept[b].size() && kept[b][keptAt].rec == i; ++keptAt) {
          KeptMessage& m = kept[b][keptAt];
          if (m.error) {
            reportError(std::move(m.text));
            failed_ = true;
          } else {
            reportWarning(std::move(m.text));
          }
        }
        ++pos;
      }
    }
    std::uint64_t owner = 0;
    bool inPaper = false;
    if (done && done->state == kRead) {
      resbuf* xdata = done->xdata;
      filled[pos - 1].xdata = nullptr;
      if (xdata) attachXdata(ent, xdata, recLine(r));
      linkXdict(ent, done->xdict);
      owner = done->owner;
      inPaper = done->paper;
    } else {
      if (done && done->state == kFailed) break;
      if (!readInto(r, ent, f)) break;
      owner = scratch_.owner;
      inPaper = scratch_.paper;
    }
    AcDbObjectId blockId;
    bool drop = false;
    if (r.block >= 0) {
      blockId = blocks_[static_cast<size_t>(r.block)].record;
      drop = blocks_[static_cast<size_t>(r.block)].keepExisting;
    } else if (insert_) {
      AcDbObjectId o = owner ? byHandle(owner) : AcDbObjectId();
      drop = inPaper || (!o.isNull() && o != model);
      blockId = insertBlock_;
    } else {
      blockId = inPaper ? paper : model;
      if (owner) {
        AcDbObjectId o = byHandle(owner);
        if (!o.isNull() && o.objectClass() && o.objectClass()->isDerivedFrom(AcDbBlockTableRecord::desc()))
          blockId = o;
        else
          warn(recLine(r), "the owner of the entity does not exist; it goes to " +
                               std::string(inPaper ? "paper space" : "model space"));
      }
    }
    AcDbBlockTableRecord* block = blockId.isNull() || drop ? nullptr : blockFor(blockId);
    if (drop) {
      ent->erase(true);
      ent->close();
      r.obj = nullptr;
      continue;
    }
    if (!block) {
      warn(recLine(r), "the entity has no block to go to and is dropped");
      r.skip = true;
      ent->erase(true);
      ent->close();
      r.obj = nullptr;
      continue;
    }
    AcDbObject::Access::setOwnerRaw(ent, blockId);
    ent->vxApplyDefaultsForAppend(db_);
    block->vxInsertEntity(r.id);
    // Sub-entities follow their owner.
    for (size_t k = i + 1;
         k < recs_.size() && recs_[k].kind == kSubEntity && recs_[k].parent == static_cast<int>(i); ++k) {
      Rec& sr = recs_[k];
      if (sr.skip || !sr.obj) continue;
      auto* sub = static_cast<AcDbEntity*>(sr.obj);
      bool ok = readInto(sr, sub, f);
      if (sub->isWriteEnabled()) sub->close();
      sr.obj = nullptr;
      if (!ok) break;
    }
    ent->close();
    r.obj = nullptr;
  }
  // After an error, what the workers read past it goes back as it was made:
  // the read never got there.
  for (size_t k = 0; k < filled.size(); ++k) {
    if (filled[k].xdata) acutRelRb(filled[k].xdata);
    Rec& r = recs_[batch[k]];
    if (failed_ && filled[k].state == kRead && k >= pos && r.obj) unread(r.obj);
  }
  for (auto& kv : openBlocks)
    if (kv.second) kv.second->close();
}

void Reader::fillObjects() {
  InFiler f(db_, text_, &Reader::resolve, this);
  for (size_t i = 0; i < recs_.size() && !failed_; ++i) {
    Rec& r = recs_[i];
    if (r.kind != kObject || r.skip) continue;
    AcDbObject* obj = r.obj;
    bool opened = false;
    if (!obj) {
      if (!r.existing || acdbOpenAcDbObject(obj, r.id, AcDb::kForWrite) != Acad::eOk) continue;
      opened = true;
    }
    if (!prepare(r, false, scratch_, log_)) {
      if (opened) obj->close();
      break;
    }
    f.reset(scratch_.items.data(), scratch_.items.size());
    if (auto* d = AcDbDictionary::cast(obj)) {
      std::wstring key;
      std::uint32_t keyLine = recLine(r);
      for (const Item& it : scratch_.items) {
        if (it.code == 3) {
          text_.decode(it.raw, key);
          keyLine = it.line;
        } else if ((it.code == 350 || it.code == 360) && !key.empty()) {
          std::uint64_t h = static_cast<std::uint64_t>(it.i);
          AcDbObjectId e = byHandle(h);
          Slot* s = lookupSlot(e);
          if (!s) {
            // Entries of objects skipped (and warned about) go quietly.
            if (recOf(h) < 0)
              warn(keyLine, "dictionary entry refers to an object that does not exist; dropped");
          } else if (s->obj->ownerId() != d->objectId()) {
            AcDbObjectId got;
            if (d->setAt(key.c_str(), s->obj, got) != Acad::eOk)
              warn(keyLine, "dictionary entry is not kept");
          }
          key.clear();
        }
      }
    } else if (auto* x = AcDbXrecord::cast(obj)) {
      resbuf* head = nullptr;
      resbuf** tail = &head;
      for (const Item& it : scratch_.items) {
        if (it.code == 100 || it.code == 280) {
          if (it.code == 100 || tail == &head) continue;
        }
        resbuf tmp{};
        f.toResbuf(it, &tmp);
        *tail = rbCopyChain(&tmp);
        if (*tail) tail = &(*tail)->rbnext;
      }
      x->setFromRbChain(head);
      acutRelRb(head);
    } else if (auto* g = AcDbGroup::cast(obj)) {
      for (const Item& it : scratch_.items) {
        if (it.code == 300) {
          std::wstring w;
          text_.decode(it.raw, w);
          g->setDescription(w.c_str());
        } else if (it.code == 70) {
          if (it.i) g->setAnonymous();
        } else if (it.code == 71) {
          g->setSelectable(it.i != 0);
        } else if (it.code == 340) {
          AcDbObjectId m = byHandle(static_cast<std::uint64_t>(it.i));
          if (m.isNull() || g->append(m) != Acad::eOk)
            warn(it.line, "group member is not an entity of the drawing");
        }
      }
    } else if (auto* s = AcDbSortentsTable::cast(obj)) {
      struct Pair {
        std::uint64_t sort;
        AcDbObjectId ent;
      };
      std::vector<Pair> pairs;
      AcDbObjectId pending;
      bool havePending = false;
      for (const Item& it : scratch_.items) {
        if (it.code == 330) s->setBlockId(byHandle(static_cast<std::uint64_t>(it.i)));
        if (it.code == 331) {
          pending = byHandle(static_cast<std::uint64_t>(it.i));
          havePending = true;
        }
        if (it.code == 5 && havePending) {
          std::uint64_t h = 0;
          parseHex(it.raw, h);
          if (!pending.isNull()) pairs.push_back({h, pending});
          havePending = false;
        }
      }
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const Pair& a, const Pair& b) { return a.sort < b.sort; });
      AcDbObjectIdArray ids;
      for (const Pair& p : pairs)
        if (!ids.contains(p.ent)) ids.append(p.ent);
      if (!ids.isEmpty() && s->setRelativeDrawOrder(ids) != Acad::eOk)
        warn(recLine(r), "draw order names entities of another block; it is not kept");
    } else {
      Acad::ErrorStatus es = obj->dxfInFields(&f);
      if (es != Acad::eOk)
        warn(recLine(r), std::string(r.type.substr(0, 60)) + ": its data did not read fully");
    }
    applyXdata(obj, recLine(r));
    linkXdict(obj, scratch_.xdict);
    if (opened) obj->close();
  }
}

void Reader::applyHeader() {
  auto record = [&](AcDbObjectId tableId, const std::wstring& name) {
    AcDbObjectId id;
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, tableId, AcDb::kForRead) == Acad::eOk) {
      t->getAt(name.c_str(), id);
      t->close();
    }
    return id;
  };
  for (std::uint32_t k = headerBegin_; k + 1 < headerEnd_; ++k) {
    if (raw_[k].code != 9) continue;
    std::string_view var = tval(raw_[k]);
    const Raw& v = raw_[k + 1];
    double d = 0, y = 0, z = 0;
    long long i = 0;
    bool num = parseDouble(value(v), d);
    bool isInt = parseInt(value(v), i);
    auto point = [&]() {
      y = z = 0;
      if (k + 2 < headerEnd_ && raw_[k + 2].code == v.code + 10) parseDouble(value(raw_[k + 2]), y);
      if (k + 3 < headerEnd_ && raw_[k + 3].code == v.code + 20) parseDouble(value(raw_[k + 3]), z);
    };
    if (var == "$INSBASE" && num) {
      point();
      db_->setInsbase(AcGePoint3d(d, y, z));
    } else if (var == "$CLAYER") {
      AcDbObjectId id = record(db_->layerTableId(), text(value(v)));
      if (!id.isNull()) db_->setClayer(id);
    } else if (var == "$CELTYPE") {
      AcDbObjectId id = record(db_->linetypeTableId(), text(value(v)));
      if (!id.isNull()) db_->setCeltype(id);
    } else if (var == "$TEXTSTYLE") {
      AcDbObjectId id = record(db_->textStyleTableId(), text(value(v)));
      if (!id.isNull()) db_->setTextstyle(id);
    } else if (var == "$CELTSCALE" && num) {
      db_->setCeltscale(d);
    } else if (var == "$LTSCALE" && num) {
      db_->setLtscale(d);
    } else if (var == "$CELWEIGHT" && isInt) {
      db_->setCelweight(static_cast<AcDb::LineWeight>(i));
    } else if (var == "$TEXTSIZE" && num) {
      db_->setTextsize(d);
    } else if (var == "$PDMODE" && isInt) {
      db_->setPdmode(static_cast<int>(i));
    } else if (var == "$PDSIZE" && num) {
      db_->setPdsize(d);
    } else if (var == "$TILEMODE" && isInt) {
      db_->setTilemode(i != 0);
    }
  }
  // The UCS: origin and axes together, then its name.
  AcGePoint3d org = db_->ucsorg();
  AcGeVector3d xd = db_->ucsxdir(), yd = db_->ucsydir();
  bool ucs = false;
  std::wstring ucsName;
  for (std::uint32_t k = headerBegin_; k + 3 < headerEnd_; ++k) {
    if (raw_[k].code != 9) continue;
    std::string_view var = tval(raw_[k]);
    double p[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) parseDouble(value(raw_[k + 1 + static_cast<std::uint32_t>(a)]), p[a]);
    if (var == "$UCSORG") org.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSXDIR") xd.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSYDIR") yd.set(p[0], p[1], p[2]), ucs = true;
    if (var == "$UCSNAME") ucsName = text(value(raw_[k + 1]));
  }
  if (ucs && db_->setUcs(org, xd, yd) != Acad::eOk)
    warn(0, "the drawing's UCS is not valid; the world UCS is kept");
  if (!ucsName.empty()) {
    AcDbObjectId id = record(db_->UCSTableId(), ucsName);
    if (!id.isNull()) db_->setUcsname(id);
  }
  // A seed below a handle in use is raised past it.
  if (fileSeed_ > db_->handseed().value() && fileSeed_ < (1ull << 48))
    db_->setHandseed(AcDbHandle(fileSeed_));
}

Acad::ErrorStatus Reader::run() {
  if (db_->blockTableId().isNull()) {
    error(0, "the database has no tables to read into (it was made without the default drawing)");
    return Acad::eNoDatabase;
  }
  RecordNameCacheScope names(db_);
  Acad::ErrorStatus es = split();
  if (es != Acad::eOk) return es;
  structure();
  if (failed_) return Acad::eBadDxfSequence;
  if (version_.empty() && headerEnd_ == 0) {
    // No header: the texts are taken as UTF-8 (bytes that are not give
    // warnings), the usual form of files written by small programs.
    text_.setUtf8(true);
  }
  if (!version_.empty() && version_ < "AC1021" && text_.isUtf8()) text_.setCodePage("ANSI_1252");
  if (!version_.empty() && version_ > "AC1032")
    warn(0, "version " + version_ + " is newer than R2018; read as R2018");
  {
    AcRxDictionary* dict = acrxClassDictionary;
    AcRxDictionaryIterator* it = dict ? dict->newIterator() : nullptr;
    for (; it && !it->done(); it->next()) {
      AcRxClass* cls = AcRxClass::cast(it->object());
      if (cls && cls->dxfName() && *cls->dxfName()) classes_.emplace(cls->dxfName(), cls);
    }
    delete it;
  }
  findHandles();
  checkBlockCycles();
  AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
  acdbHostApplicationServices()->setWorkingDatabase(db_);
  if (insert_) {
    // The other drawing's objects stay behind; its model space becomes the
    // new block.
    keepHandles_ = false;
    for (Rec& r : recs_)
      if (r.kind == kObject) r.skip = true;
    AcDbBlockTable* bt = nullptr;
    es = db_->getBlockTable(bt, AcDb::kForWrite);
    if (es == Acad::eOk) {
      auto* rec = new AcDbBlockTableRecord();
      es = rec->setName(opt_->insertAsBlock);
      if (es == Acad::eOk) es = bt->add(insertBlock_, rec);
      if (es == Acad::eOk) {
        rec->setOrigin(insbase_);
        rec->close();
      } else {
        delete rec;
      }
      bt->close();
    }
    if (es != Acad::eOk) {
      error(0, "the block \"" + CString(opt_->insertAsBlock).toUtf8() + "\" cannot be made (" +
                   statusText(es) + ")");
      acdbHostApplicationServices()->setWorkingDatabase(working);
      return es;
    }
    if (opt_->blockId) *opt_->blockId = insertBlock_;
  }
  allocate();
  for (Rec& r : recs_)
    if (r.kind == kTableRecord && !r.skip && r.table != kBlockRecord && !failed_ && (!insert_ || r.obj))
      fillTableRecord(r);
  for (Rec& r : recs_)
    if (r.kind == kTableRecord && !r.skip && r.table == kBlockRecord && !failed_ && (!insert_ || r.obj))
      fillTableRecord(r);
  if (!failed_) fillBlocks();
  if (!failed_) fillEntities();
  if (!failed_) fillObjects();
  // Whatever is still open from its making is closed now.
  for (Rec& r : recs_) {
    if (!r.obj) continue;
    if (failed_ && r.kind == kEntity) r.obj->erase(true);
    r.obj->close();
    r.obj = nullptr;
  }
  if (!failed_ && !insert_) applyHeader();
  acdbHostApplicationServices()->setWorkingDatabase(working);
  return failed_ ? Acad::eBadDxfSequence : Acad::eOk;
}

}  // namespace

IndexPause::IndexPause(AcDbDatabase* db) : db_(db) { pauseSpatialIndex(db_); }
IndexPause::~IndexPause() { resumeSpatialIndex(db_); }

Acad::ErrorStatus readDxfText(AcDbDatabase* db, const char* data, size_t size, const ReadOptions* opt) {
  mutableDxfReport() = DxfReport();
  if (!db) return Acad::eNullPtr;
  // The spatial index of the blocks the read fills is built once, when the
  // reader's own buffers are gone, rather than kept up as each entity closes.
  IndexPause pause(db);
  Reader reader(db, data, size, opt);
  return reader.run();
}

}  // namespace dxf

Acad::ErrorStatus readDxf(AcDbDatabase* db, const char* data, size_t size) {
  return dxf::readDxfText(db, data, size, nullptr);
}

Acad::ErrorStatus writeDxf(AcDbDatabase* db, std::string& out) {
  mutableDxfReport() = DxfReport();
  if (!db) return Acad::eNullPtr;
  return dxf::writeDxfText(db, out, nullptr);
}

}  // namespace vxhost
