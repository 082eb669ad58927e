// The DXF reader, pass 4: the entities, read by workers in batches where
// their classes allow, finished in file order by the reader.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/cstring.h"
#include "base/utf8_internal.h"
#include "db/blockref.h"
#include "db/curves.h"
#include "db/database.h"
#include "db/db_internal.h"
#include "db/dictionary.h"
#include "db/dimension.h"
#include "db/entity.h"
#include "db/entity_geom_internal.h"
#include "db/faces.h"
#include "db/group.h"
#include "db/leader.h"
#include "db/meshes.h"
#include "db/other_entities.h"
#include "db/polylines.h"
#include "db/symtab.h"
#include "db/texts.h"
#include "db/viewport.h"
#include "dxf/dxf_internal.h"
#include "dxf/dxf_reader_internal.h"
#include "rx/rxdict.h"

namespace vxhost {
namespace dxf {
namespace reader {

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
  if (f.nulText()) log.warn(recLine(r), "a text of the entity holds the character U+0000, read as U+FFFD");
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
  if (!r.obj) return true;
  size_t i = static_cast<size_t>(&r - recs_.data());
  return i < ownClass_.size() ? ownClass_[i] != 0 : isOwnClass(r.obj);
}

bool Reader::isOwnClass(const AcDbObject* obj) {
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
                                          AcDbMInsertBlock::desc(),
                                          AcDb2dVertex::desc(),
                                          AcDb3dPolylineVertex::desc(),
                                          AcDbFace::desc(),
                                          AcDbTrace::desc(),
                                          AcDbPolyFaceMesh::desc(),
                                          AcDbPolyFaceMeshVertex::desc(),
                                          AcDbFaceRecord::desc(),
                                          AcDbPolygonMesh::desc(),
                                          AcDbPolygonMeshVertex::desc(),
                                          AcDbRotatedDimension::desc(),
                                          AcDbAlignedDimension::desc(),
                                          AcDb2LineAngularDimension::desc(),
                                          AcDb3PointAngularDimension::desc(),
                                          AcDbRadialDimension::desc(),
                                          AcDbDiametricDimension::desc(),
                                          AcDbOrdinateDimension::desc(),
                                          AcDbLeader::desc(),
                                          AcDbViewport::desc()};
  const AcRxClass* cls = obj->isA();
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
  auto readBlocks = [&](TextDecoder& text) {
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
  // Every worker is joined; then the first exception of any of them (memory
  // that ran out) is thrown on.
  std::mutex failedLock;
  std::exception_ptr failed;
  auto work = [&](TextDecoder& text) {
    try {
      readBlocks(text);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failedLock);
      if (!failed) failed = std::current_exception();
      firstFailed.store(0);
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
    } catch (...) {
      break;
    }
  }
  work(text_);
  for (auto& t : pool) t.join();
  if (failed) std::rethrow_exception(failed);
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

// Why an entity read whole cannot go into the block: a reference to a
// block the drawing lacks, to a layout (model or paper space), or to a
// block that holds the reference's own block; a circle or arc without a
// positive radius. Empty when it fits.
std::string Reader::unfitEntity(const Rec& r, AcDbEntity* ent, AcDbObjectId blockId, AcDbObjectId model,
                                AcDbObjectId paper) {
  // The class last found to be none of the three below (most entities of a
  // drawing are of a few classes): nothing to check.
  const AcRxClass* cls = ent->isA();
  if (cls == plainClass_) return std::string();
  if (auto* c = AcDbCircle::cast(ent)) {
    if (!(c->radius() > 0.0)) return "a circle without a positive radius is left out";
    return std::string();
  }
  if (auto* a = AcDbArc::cast(ent)) {
    if (!(a->radius() > 0.0)) return "an arc without a positive radius is left out";
    return std::string();
  }
  auto* ref = AcDbBlockReference::cast(ent);
  if (!ref) {
    plainClass_ = cls;
    return std::string();
  }
  AcDbObjectId target = ref->blockTableRecord();
  std::string name;
  for (std::uint32_t k = r.begin; k < r.end; ++k)
    if (raw_[k].code == 2) {
      utf8::append(name, std::wstring_view(text(value(raw_[k]))).substr(0, 80));
      break;
    }
  auto* btr = peekObject<AcDbBlockTableRecord>(target);
  if (!btr)
    return name.empty()
               ? "a block reference without a block name is dropped"
               : "a reference to block \"" + name + "\", which the drawing does not have, is dropped";
  bool layout;
  {
    PeekRead peek(btr);
    layout = btr->isLayout();
  }
  if (layout) return "a reference to the layout block \"" + name + "\" is dropped";
  // Cycles among the file's blocks are found before; an entity that its
  // owner handle puts into another block is checked here.
  if (r.block < 0 && blockId != model && blockId != paper && blockReaches(target, blockId))
    return "a reference to block \"" + name + "\" would make its block contain itself; it is dropped";
  return std::string();
}

// The block an entity read goes to: its BLOCK's, the new block of an
// insert, or the one its owner names (the space its paper-space flag names
// when that is no block). drop: the entity is not kept (a block the
// drawing already has, or what an insert leaves behind).
AcDbObjectId Reader::destination(const Rec& r, std::uint64_t owner, bool inPaper, AcDbObjectId model,
                                 AcDbObjectId paper, bool& drop) {
  AcDbObjectId blockId;
  drop = false;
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
  return blockId;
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
    bool drop = false;
    AcDbObjectId blockId = destination(r, owner, inPaper, model, paper, drop);
    AcDbBlockTableRecord* block = blockId.isNull() || drop ? nullptr : blockFor(blockId);
    if (drop) {
      ent->erase(true);
      ent->close();
      r.obj = nullptr;
      continue;
    }
    if (block) {
      std::string why = unfitEntity(r, ent, blockId, model, paper);
      if (!why.empty()) {
        warn(recLine(r), why);
        r.skip = true;
        ent->erase(true);
        ent->close();
        r.obj = nullptr;
        continue;
      }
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
    checkMesh(i, ent);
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

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
