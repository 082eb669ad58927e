// The DXF reader: text DXF from R12 to R2018 into a database that holds the
// default drawing. This file runs the reader's passes (described in
// dxf_reader_internal.h), each of which has a source file of its own.
#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "base/cstring.h"
#include "db/db_internal.h"
#include "db/symtab.h"
#include "dxf/dxf_internal.h"
#include "dxf/dxf_reader_internal.h"
#include "rx/rxdict.h"

namespace vxhost {

DxfReport& mutableDxfReport() {
  static DxfReport report;
  return report;
}
const DxfReport& lastDxfReport() { return mutableDxfReport(); }

namespace dxf {
namespace reader {

bool isLineWeight(long long w) {
  static const int kWeights[] = {0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40, 50, 53, 60,
                                 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  for (int v : kWeights)
    if (v == w) return true;
  return false;
}

std::string statusText(Acad::ErrorStatus es) {
  const ACHAR* text = acadErrorStatusText(es);
  return text ? utf8::encode(text) : std::string();
}

std::wstring fold(const std::wstring& s) {
  std::wstring r = s;
  for (auto& c : r)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return r;
}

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
    std::unique_ptr<AcRxDictionaryIterator> it(dict ? dict->newIterator() : nullptr);
    for (; it && !it->done(); it->next()) {
      AcRxClass* cls = AcRxClass::cast(it->object());
      if (cls && cls->dxfName() && *cls->dxfName()) classes_.emplace(cls->dxfName(), cls);
    }
  }
  findHandles();
  checkBlockCycles();
  // The objects outside databases that are open before the read: any other
  // one that a step stopped by an exception leaves (made, never added) is
  // the read's own, deleted then.
  const std::vector<AcDbObject*> madeBefore = openOutsideDatabases();
  AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
  acdbHostApplicationServices()->setWorkingDatabase(db_);
  if (insert_) {
    // The other drawing's objects stay behind but for those its entities
    // hold; its model space becomes the new block.
    keepHandles_ = false;
    for (Rec& r : recs_)
      if (r.kind == kObject) r.skip = true;
    keepObjectsOfInsert();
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
  // Memory that runs out stops the read as an error does.
  bool outOfMemory = false;
  try {
    allocate();
    for (Rec& r : recs_)
      if (r.kind == kTableRecord && !r.skip && r.table != kBlockRecord && !failed_ && (!insert_ || r.obj))
        fillTableRecord(r);
    for (Rec& r : recs_)
      if (r.kind == kTableRecord && !r.skip && r.table == kBlockRecord && !failed_ && (!insert_ || r.obj))
        fillTableRecord(r);
    if (!failed_) fillBlocks();
    if (!failed_) makeMissingRecords();
    if (!failed_) fillEntities();
    if (!failed_ && !renamedBlocks_.empty()) repointRenamedBlocks();
    if (!failed_) fillObjects();
    if (!failed_) linkOwnedObjects();
    if (!failed_) keepPieceHandles();
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (const std::length_error&) {
    outOfMemory = true;
  }
  if (outOfMemory) {
    failed_ = true;
    try {
      error(0, "not enough memory to read the drawing");
    } catch (...) {
    }
  }
  // Whatever is still open from its making is closed now, each object
  // whatever memory is left for the others.
  for (Rec& r : recs_) {
    if (!r.obj) continue;
    try {
      if (failed_ && r.kind == kEntity) r.obj->erase(true);
    } catch (...) {
      outOfMemory = failed_ = true;
    }
    try {
      r.obj->close();
    } catch (...) {
      outOfMemory = failed_ = true;
    }
    r.obj = nullptr;
  }
  // And what a step stopped by the exception left open.
  if (outOfMemory) {
    try {
      closeAllOpen(db_);
      for (AcDbObject* o : openOutsideDatabases())
        if (!std::binary_search(madeBefore.begin(), madeBefore.end(), o)) delete o;
    } catch (...) {
    }
  }
  if (!failed_ && !insert_ && !outOfMemory) {
    try {
      completeLayouts();
    } catch (const std::bad_alloc&) {
      error(0, "not enough memory to read the drawing");
      outOfMemory = true;
    }
  }
  if (!failed_ && !insert_) applyHeader();
  acdbHostApplicationServices()->setWorkingDatabase(working);
  return outOfMemory ? Acad::eOutOfMemory : failed_ ? Acad::eBadDxfSequence : Acad::eOk;
}

}  // namespace reader

IndexPause::IndexPause(AcDbDatabase* db) : db_(db) { pauseSpatialIndex(db_); }
IndexPause::~IndexPause() { resumeSpatialIndex(db_); }

Acad::ErrorStatus readDxfText(AcDbDatabase* db, const char* data, size_t size, const ReadOptions* opt) {
  mutableDxfReport() = DxfReport();
  if (!db) return Acad::eNullPtr;
  // The spatial index of the blocks the read fills is built once, when the
  // reader's own buffers are gone, rather than kept up as each entity closes.
  IndexPause pause(db);
  reader::Reader reader(db, data, size, opt);
  return reader.run();
}

}  // namespace dxf

// As for files, no exception leaves the reading and writing of text: a
// failed allocation becomes eOutOfMemory, with what it left open closed.
Acad::ErrorStatus readDxf(AcDbDatabase* db, const char* data, size_t size) {
  return dxf::guarded([&] { return dxf::readDxfText(db, data, size, nullptr); }, db);
}

Acad::ErrorStatus writeDxf(AcDbDatabase* db, std::string& out) {
  return dxf::guarded([&] {
    mutableDxfReport() = DxfReport();
    if (!db) return Acad::eNullPtr;
    return dxf::writeDxfText(db, out, nullptr);
  });
}

}  // namespace vxhost
