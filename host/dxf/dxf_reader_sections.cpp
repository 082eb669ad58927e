// The DXF reader, pass 2: the sections, the objects in them and their
// handles; blocks that contain themselves.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/symtab.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {

DxfReport& mutableDxfReport();

namespace dxf {
namespace reader {

// A CLASS of the CLASSES section: the DXF name of a class and the name of
// the class it stands for.
void Reader::readClass(std::uint32_t b, std::uint32_t e) {
  std::wstring dxfName, cppName;
  for (std::uint32_t k = b; k < e; ++k) {
    if (raw_[k].code == 1) dxfName = text(tval(raw_[k]));
    if (raw_[k].code == 2) cppName = text(tval(raw_[k]));
  }
  if (!dxfName.empty()) fileClasses_[dxfName] = cppName;
}

// What an object of the TABLES section is: the head of a table, which sets
// the current table, or one of its records. False for the end of a table
// (no object).
bool Reader::sortTableGroup(Rec& rec, const Raw& g, int& curTable) {
  std::string_view type = rec.type;
  const std::uint32_t b = rec.begin, e = rec.end;
  if (type == "TABLE") {
    curTable = -1;
    for (std::uint32_t k = b; k < e; ++k)
      if (raw_[k].code == 2) {
        std::string_view tn = tval(raw_[k]);
        for (int tk = 0; tk < kTableKinds; ++tk)
          if (tn == kTableNames[tk]) curTable = tk;
        if (curTable < 0) warn(lineOf(k), "table \"" + std::string(tn.substr(0, 40)) + "\" is not read");
        break;
      }
    rec.kind = kTableHead;
    rec.table = static_cast<std::int8_t>(curTable);
    rec.skip = curTable < 0;
  } else if (type == "ENDTAB") {
    curTable = -1;
    return false;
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
  return true;
}

void Reader::structure() {
  const std::uint32_t n = static_cast<std::uint32_t>(raw_.size());
  // One view of each record type of the file (its first record's), which
  // every record of the type points to: the bytes looked at each time a
  // record's type is compared stay in the cache.
  std::unordered_set<std::string_view> types;
  // No more records than groups of code 0.
  recs_.reserve(starts_);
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
      std::string_view type = *types.insert(tval(g)).first;
      if (type == "ENDSEC") {
        closed = true;
        ++i;
        break;
      }
      if (type == "SECTION" || type == "EOF") break;
      std::uint32_t b = i + 1, e = b;
      // The first handle group (5) and the first 105 (a DIMSTYLE's handle)
      // are noted on the way, while the groups are at hand.
      std::uint32_t at5 = 0, at105 = 0;
      for (; e < n && raw_[e].code != 0; ++e) {
        if (raw_[e].code == 5 && !at5) at5 = e;
        if (raw_[e].code == 105 && !at105) at105 = e;
      }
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
          if (type == "CLASS") readClass(b, e);
          continue;
        case kTables:
          if (!sortTableGroup(rec, g, curTable)) continue;
          break;
        case kBlocks:
          if (type == "BLOCK") {
            BlockDef def;
            def.rec = static_cast<int>(recs_.size());
            blocks_.push_back(def);
            curBlock = static_cast<int>(blocks_.size()) - 1;
            rec.kind = kBlockBegin;
            rec.block = curBlock;
            rec.handle = handleIn(b, e);
            curParent = -1;
            break;
          }
          if (type == "ENDBLK") {
            if (curBlock >= 0)
              recs_[static_cast<size_t>(blocks_[static_cast<size_t>(curBlock)].rec)].tailHandle =
                  handleIn(b, e);
            curBlock = -1;
            curParent = -1;
            continue;
          }
          [[fallthrough]];
        case kEntities:
          if (type == "SEQEND") {
            if (curParent >= 0) recs_[static_cast<size_t>(curParent)].tailHandle = handleIn(b, e);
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
      rec.handleAt = at5;
      if (rec.kind == kTableRecord && type == "DIMSTYLE" && at105 && (!at5 || at105 < at5))
        rec.handleAt = at105;
      // The handle's value too (0: not valid), taken by findHandles.
      if (rec.kind != kBlockBegin && rec.handleAt && !parseHex(tval(raw_[rec.handleAt]), rec.handle))
        rec.handle = 0;
      recs_.push_back(rec);
    }
    if (sec == kHeader) {
      headerBegin_ = start;
      headerEnd_ = i;
      header(start, i);
    }
    if (!closed) {
      warn(i < n ? lineOf(i) : lineOf(raw_.size() - 1), "section " + std::string(name) + " has no ENDSEC");
      if (i >= n) mutableDxfReport().endsInsideSection = true;
    }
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

std::uint64_t Reader::handleIn(std::uint32_t b, std::uint32_t e) const {
  std::uint64_t h = 0;
  for (std::uint32_t k = b; k < e; ++k)
    if (raw_[k].code == 5) {
      if (!parseHex(tval(raw_[k]), h)) h = 0;
      break;
    }
  return h;
}

void Reader::findHandles() {
  handles_.reserve(recs_.size());
  std::vector<std::uint32_t> where;  // the group of each entry's handle
  where.reserve(recs_.size());
  for (size_t i = 0; i < recs_.size(); ++i) {
    Rec& r = recs_[i];
    if (r.kind == kBlockBegin) continue;
    // Until it is known to be the first of its value, a record has none.
    const std::uint64_t h = r.handle;
    r.handle = 0;
    if (r.skip || !r.handleAt) continue;
    const std::uint32_t k = r.handleAt;
    if (h == 0) {
      warn(lineOf(k),
           "handle \"" + std::string(tval(raw_[k]).substr(0, 20)) + "\" is not valid; a new one is given");
    } else {
      handles_.push_back({h, static_cast<int>(i)});
      where.push_back(k);
    }
  }
  // Sorted by handle, the file's order kept among equal ones: the first
  // object with a handle keeps it.
  std::vector<std::uint32_t> order(handles_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // (A file whose handles ascend, the usual, is in that order already.)
  auto byHandle = [](const HandleEntry& a, const HandleEntry& b) { return a.handle < b.handle; };
  if (!std::is_sorted(handles_.begin(), handles_.end(), byHandle))
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return byHandle(handles_[a], handles_[b]); });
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
        std::string name = utf8::encode(def.name);
        std::string tname = utf8::encode(blocks_[static_cast<size_t>(t)].name);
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

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
