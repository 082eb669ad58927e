// The spatial index of blocks: per block, a packed R-tree over the boxes
// the entities had when it was built (sort-tile-recursive packing: Leutenegger,
// Lopez and Edgington, "STR: A Simple and Efficient Algorithm for R-Tree
// Packing", 1997), plus the boxes changed since, which queries scan until
// there are enough of them to make rebuilding worthwhile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "db/db_internal.h"
#include "db/db_testing.h"
#include "db/entity.h"
#include "db/entity_geom_internal.h"
#include "db/symtab.h"

namespace vxhost {

namespace {

struct Box {
  double x0, y0, x1, y1;
  bool meets(const Box& b) const { return !(x1 < b.x0 || b.x1 < x0 || y1 < b.y0 || b.y1 < y0); }
  void add(const Box& b) {
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
  }
};

constexpr int kFanout = 16;

struct Entry {
  Box box{};
  Adesk::UInt64 seq = 0;
  bool hasBox = false;
  int leaf = -1;         // the entry's leaf in the tree, -1 when not in it
  bool pending = false;  // listed in pending
};

struct Leaf {
  Box box;
  Adesk::UInt64 id;
  bool stale;
};

struct BlockIndex {
  std::unordered_map<Adesk::UInt64, Entry> entries;
  std::vector<Leaf> leaves;
  std::vector<std::vector<Box>> levels;  // levels[0] groups leaves by kFanout
  std::vector<Adesk::UInt64> pending;
  Adesk::UInt64 nextSeq = 0;

  void markChanged(Entry& e, Adesk::UInt64 id) {
    if (e.leaf >= 0) {
      leaves[e.leaf].stale = true;
      e.leaf = -1;
    }
    if (!e.pending) {
      e.pending = true;
      pending.push_back(id);
    }
  }

  void rebuild() {
    leaves.clear();
    levels.clear();
    pending.clear();
    std::vector<Entry*> boxed;
    boxed.reserve(entries.size());
    leaves.reserve(entries.size());
    for (auto& kv : entries) {
      kv.second.pending = false;
      kv.second.leaf = -1;
      if (kv.second.hasBox) {
        boxed.push_back(&kv.second);
        leaves.push_back({kv.second.box, kv.first, false});
      } else {
        // Entities without a box stay pending, answered by every query.
        kv.second.pending = true;
        pending.push_back(kv.first);
      }
    }
    pack(boxed);
  }

  // Packs the tree over the leaves as given, boxed[i] the entry of leaf i;
  // the leaves are reordered in place.
  void pack(std::vector<Entry*>& boxed) {
    levels.clear();
    size_t n = leaves.size();
    if (n == 0) return;
    // Sorted by centre x, then each vertical slice by centre y; the keys sit
    // beside the leaf numbers so that the sorts move 16 bytes an element.
    struct Key {
      double v;
      std::uint32_t i;
      bool operator<(const Key& o) const { return v < o.v; }
    };
    std::vector<Key> order(n);
    for (size_t i = 0; i < n; ++i)
      order[i] = {leaves[i].box.x0 + leaves[i].box.x1, static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end());
    size_t pages = (n + kFanout - 1) / kFanout;
    size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(pages))));
    size_t perSlice = slices * kFanout;
    for (size_t s = 0; s < n; s += perSlice) {
      size_t e = std::min(n, s + perSlice);
      for (size_t k = s; k < e; ++k) order[k].v = leaves[order[k].i].box.y0 + leaves[order[k].i].box.y1;
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(s),
                order.begin() + static_cast<std::ptrdiff_t>(e));
    }
    for (size_t k = 0; k < n; ++k) boxed[order[k].i]->leaf = static_cast<int>(k);
    // Position k takes leaf order[k].i: the permutation applied cycle by
    // cycle, each position marked done as it is filled.
    constexpr std::uint32_t kDone = 0xFFFFFFFFu;
    for (size_t k = 0; k < n; ++k) {
      if (order[k].i == kDone) continue;
      Leaf first = leaves[k];
      size_t j = k;
      for (;;) {
        std::uint32_t from = order[j].i;
        order[j].i = kDone;
        if (from == k) {
          leaves[j] = first;
          break;
        }
        leaves[j] = leaves[from];
        j = from;
      }
    }
    // Upper levels: each box covers kFanout boxes of the level below.
    std::vector<Box> level;
    for (size_t i = 0; i < n; i += kFanout) {
      Box b = leaves[i].box;
      for (size_t k = i + 1; k < std::min(n, i + kFanout); ++k) b.add(leaves[k].box);
      level.push_back(b);
    }
    levels.push_back(level);
    while (levels.back().size() > 1) {
      const std::vector<Box>& below = levels.back();
      std::vector<Box> up;
      for (size_t i = 0; i < below.size(); i += kFanout) {
        Box b = below[i];
        for (size_t k = i + 1; k < std::min(below.size(), i + kFanout); ++k) b.add(below[k]);
        up.push_back(b);
      }
      levels.push_back(up);
    }
  }

  void search(size_t level, size_t node, const Box& q, std::vector<Adesk::UInt64>& out) const {
    if (!levels[level][node].meets(q)) return;
    size_t first = node * kFanout;
    if (level == 0) {
      for (size_t i = first; i < std::min(leaves.size(), first + kFanout); ++i)
        if (!leaves[i].stale && leaves[i].box.meets(q)) out.push_back(leaves[i].id);
      return;
    }
    for (size_t c = first; c < std::min(levels[level - 1].size(), first + kFanout); ++c)
      search(level - 1, c, q, out);
  }
};

std::unordered_map<Adesk::UInt64, BlockIndex>& indexes() {
  static std::unordered_map<Adesk::UInt64, BlockIndex> map;
  return map;
}

// Blocks whose index is made at their first query: those a file was just
// read into. Until then their entities' changes need no upkeep.
std::unordered_set<Adesk::UInt64>& unbuilt() {
  static std::unordered_set<Adesk::UInt64> set;
  return set;
}

// Set when memory ran out as a block was noted in unbuilt(): from then on
// every block without an index is taken as one (its index is made at its
// first query, its entities' changes need no upkeep before).
bool gUnindexedAreUnbuilt = false;

bool isUnbuilt(Adesk::UInt64 block) {
  if (!unbuilt().empty() && unbuilt().count(block)) return true;
  return gUnindexedAreUnbuilt && !indexes().count(block);
}

// Indexes of blocks that are gone are dropped now and then.
void sweepDeadBlocks(bool always = false) {
  static size_t threshold = 64;
  auto& map = indexes();
  for (auto it = unbuilt().begin(); always && it != unbuilt().end();) {
    if (!lookupSlot(AcDbObjectId::fromRaw(*it)))
      it = unbuilt().erase(it);
    else
      ++it;
  }
  if (map.size() < threshold && !always) return;
  for (auto it = map.begin(); it != map.end();) {
    if (!lookupSlot(AcDbObjectId::fromRaw(it->first)))
      it = map.erase(it);
    else
      ++it;
  }
  threshold = std::max<size_t>(64, map.size() * 2);
}

// The box of an entity, projected on the world XY plane; false when it has
// no extents.
bool entityBox(AcDbEntity* ent, Box& b) {
  AcDbExtents ext;
  Acad::ErrorStatus es;
  {
    PeekRead peek(ent);
    es = ent->getGeomExtents(ext);
  }
  if (es != Acad::eOk || !ext.isValidExtents()) return false;
  b = {ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y};
  return true;
}

// Databases whose index upkeep is paused, with the blocks whose entities
// changed meanwhile.
struct Pause {
  AcDbDatabase* db;
  int depth;
  std::vector<Adesk::UInt64> blocks;
};

std::vector<Pause>& pauses() {
  static std::vector<Pause> list;
  return list;
}

Pause* pauseOf(AcDbDatabase* db) {
  for (Pause& p : pauses())
    if (p.db == db) return &p;
  return nullptr;
}

// The index of a block made anew from its live entities, numbered in block
// order.
void buildBlock(AcDbObjectId blockId) {
  Slot* s = lookupSlot(blockId);
  auto* block = s ? dynamic_cast<AcDbBlockTableRecord*>(s->obj) : nullptr;
  if (!block) {
    indexes().erase(blockId.rawValue());
    return;
  }
  BlockIndex& idx = indexes()[blockId.rawValue()];
  idx = BlockIndex();
  const AcDbObjectIdArray& ids = block->entityIds();
  idx.entries.reserve(static_cast<size_t>(ids.length()));
  std::vector<Entry*> boxed;
  boxed.reserve(static_cast<size_t>(ids.length()));
  idx.leaves.reserve(static_cast<size_t>(ids.length()));
  for (const AcDbObjectId& id : ids) {
    Slot* es = lookupSlot(id);
    auto* ent = es ? dynamic_cast<AcDbEntity*>(es->obj) : nullptr;
    if (!ent || ent->isErased() || ent->ownerId() != blockId) continue;
    auto ins = idx.entries.emplace(id.rawValue(), Entry());
    if (!ins.second) continue;
    Entry& e = ins.first->second;
    e.seq = idx.nextSeq++;
    e.hasBox = entityBox(ent, e.box);
    if (e.hasBox) {
      boxed.push_back(&e);
      idx.leaves.push_back({e.box, id.rawValue(), false});
    } else {
      // Entities without a box stay pending, answered by every query.
      e.pending = true;
      idx.pending.push_back(id.rawValue());
    }
  }
  idx.pack(boxed);
}

void reindex(AcDbEntity* ent, AcDbObjectId blockId) {
  BlockIndex& idx = indexes()[blockId.rawValue()];
  Adesk::UInt64 id = ent->objectId().rawValue();
  if (ent->isErased() || ent->ownerId() != blockId) {
    auto it = idx.entries.find(id);
    if (it == idx.entries.end()) return;
    if (it->second.leaf >= 0) idx.leaves[it->second.leaf].stale = true;
    it->second.leaf = -1;
    it->second.hasBox = false;
    // Left in pending (if listed) and filtered by queries; dropped at rebuild.
    idx.entries.erase(it);
    return;
  }
  auto ins = idx.entries.emplace(id, Entry());
  Entry& e = ins.first->second;
  if (ins.second) e.seq = idx.nextSeq++;
  Box b{};
  bool has = entityBox(ent, b);
  if (!ins.second && e.leaf >= 0 && has && e.hasBox && b.x0 == e.box.x0 && b.y0 == e.box.y0 &&
      b.x1 == e.box.x1 && b.y1 == e.box.y1)
    return;  // unchanged
  e.box = b;
  e.hasBox = has;
  idx.markChanged(e, id);
}

}  // namespace

void notifyEntityModified(AcDbObject* obj) {
  // (Asked at each close: the classes of the host are told by their class
  // first, what a module's class may not be linked for by a C++ cast.)
  auto* ent = AcDbEntity::cast(obj);
  if (!ent) ent = dynamic_cast<AcDbEntity*>(obj);
  if (!ent) {
    recordsMayHaveChanged();
    // A block's origin moves its content in the references to it.
    if (auto* btr = dynamic_cast<AcDbBlockTableRecord*>(obj); btr && !btr->isLayout()) blockContentChanged();
    return;
  }
  if (!ent->database()) return;
  Slot* os = lookupSlot(ent->ownerId());
  if (!os || !os->obj) return;
  // A block, the usual owner, or an entity: a vertex or attribute changes
  // its owner's extents.
  auto* ownerBlock = AcDbBlockTableRecord::cast(os->obj);
  if (!ownerBlock) {
    if (auto* owner = dynamic_cast<AcDbEntity*>(os->obj)) {
      if (owner != ent) notifyEntityModified(owner);
      return;
    }
    ownerBlock = dynamic_cast<AcDbBlockTableRecord*>(os->obj);
    if (!ownerBlock) return;
  }
  // Layout names start with "*"; so do anonymous blocks, told apart by name.
  if (ownerBlock->name()[0] != L'*' || !ownerBlock->isLayout()) blockContentChanged();
  if (Pause* p = pauses().empty() ? nullptr : pauseOf(ent->database())) {
    Adesk::UInt64 block = ent->ownerId().rawValue();
    if (p->blocks.empty() || p->blocks.back() != block) p->blocks.push_back(block);
    return;
  }
  if (isUnbuilt(ent->ownerId().rawValue())) return;
  sweepDeadBlocks();
  reindex(ent, ent->ownerId());
}

void pauseSpatialIndex(AcDbDatabase* db) {
  if (Pause* p = pauseOf(db)) {
    ++p->depth;
    return;
  }
  pauses().push_back({db, 1, {}});
  // The indexes of drawings deleted since are let go first, so that a
  // large read reuses their memory.
  sweepDeadBlocks(true);
}

void resumeSpatialIndex(AcDbDatabase* db) {
  Pause* p = pauseOf(db);
  if (!p || --p->depth > 0) return;
  std::vector<Adesk::UInt64> blocks;
  blocks.swap(p->blocks);
  pauses().erase(pauses().begin() + (p - pauses().data()));
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  sweepDeadBlocks();
  // Each block's index is packed once, when it is first asked. (This runs
  // as a read ends, in a destructor too: no exception leaves it.)
  for (Adesk::UInt64 b : blocks) {
    indexes().erase(b);
    try {
      unbuilt().insert(b);
    } catch (...) {
      gUnindexedAreUnbuilt = true;
    }
  }
}

void queryBox(AcDbObjectId blockId, const AcGePoint2d& lo, const AcGePoint2d& hi,
              std::vector<AcDbObjectId>& out) {
  out.clear();
  Slot* s = lookupSlot(blockId);
  if (!s || !dynamic_cast<AcDbBlockTableRecord*>(s->obj)) return;
  if (isUnbuilt(blockId.rawValue())) {
    unbuilt().erase(blockId.rawValue());
    buildBlock(blockId);
  }
  auto it = indexes().find(blockId.rawValue());
  if (it == indexes().end()) return;
  BlockIndex& idx = it->second;
  if (idx.pending.size() > 256 + idx.leaves.size() / 8) idx.rebuild();
  Box q{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
  std::vector<Adesk::UInt64> found;
  if (!idx.levels.empty()) idx.search(idx.levels.size() - 1, 0, q, found);
  for (Adesk::UInt64 id : idx.pending) {
    auto e = idx.entries.find(id);
    if (e == idx.entries.end() || !e->second.pending) continue;
    if (!e->second.hasBox || e->second.box.meets(q)) found.push_back(id);
  }
  std::vector<std::pair<Adesk::UInt64, Adesk::UInt64>> ordered;
  for (Adesk::UInt64 raw : found) {
    AcDbObjectId id = AcDbObjectId::fromRaw(raw);
    Slot* es = lookupSlot(id);
    if (!es || !es->obj || es->obj->isErased() || es->obj->ownerId() != blockId) continue;
    auto e = idx.entries.find(raw);
    if (e == idx.entries.end()) continue;
    ordered.emplace_back(e->second.seq, raw);
  }
  std::sort(ordered.begin(), ordered.end());
  ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
  out.reserve(ordered.size());
  for (const auto& o : ordered) out.push_back(AcDbObjectId::fromRaw(o.second));
}

}  // namespace vxhost
