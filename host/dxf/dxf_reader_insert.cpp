// The DXF reader: the objects that an insert of another drawing brings
// with its entities, and the owners of objects that entities or records
// own.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/db_internal.h"
#include "db/dictionary.h"
#include "dxf/dxf_reader_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

// The owner handle of an object's head (its first 330 outside the groups
// of 102 and before its first subclass marker), 0 when it has none.
std::uint64_t Reader::fileOwnerOf(const Rec& r) const {
  for (std::uint32_t k = r.begin; k < r.end; ++k) {
    int c = raw_[k].code;
    if (c == 100) break;
    if (c == 102 && !tval(raw_[k]).empty() && tval(raw_[k])[0] == '{') {
      while (k + 1 < r.end && raw_[k + 1].code != 102) ++k;
      ++k;
      continue;
    }
    std::uint64_t h = 0;
    if (c == 330 && parseHex(tval(raw_[k]), h)) return h;
  }
  return 0;
}

// An insert copies the entities of the other drawing, and with them the
// objects they hold: what they own (their extension dictionaries, what a
// kept entity owns) and what they name by a hard reference (340-349,
// 390-399: a material, a plot style). An object the
// entities own comes as read; one kept in the named objects dictionary
// stands for the object of this drawing at the same place of its
// dictionaries when there is one (the drawing's own wins), and otherwise
// comes along with the dictionaries this drawing lacks. A reference to any
// other object of the other drawing names nothing.
void Reader::keepObjectsOfInsert() {
  int nod = -1;
  for (size_t i = 0; i < recs_.size(); ++i)
    if (recs_[i].kind == kObject) {
      if (recs_[i].type == "DICTIONARY") nod = static_cast<int>(i);
      break;
    }
  // The objects the entities reach through owning and hard references.
  std::vector<char> needed(recs_.size(), 0);
  std::vector<size_t> work;
  for (size_t i = 0; i < recs_.size(); ++i)
    if ((recs_[i].kind == kEntity || recs_[i].kind == kSubEntity) && !recs_[i].skip) work.push_back(i);
  while (!work.empty()) {
    const Rec& r = recs_[work.back()];
    work.pop_back();
    const bool object = r.kind == kObject;
    for (std::uint32_t k = r.begin; k < r.end; ++k) {
      int c = raw_[k].code;
      if (c == 1001) break;
      bool follow = (c >= 340 && c <= 349) || (c >= 360 && c <= 369) || (c >= 390 && c <= 399) ||
                    (object && c >= 350 && c <= 359);
      std::uint64_t h = 0;
      if (!follow || !parseHex(tval(raw_[k]), h) || !h) continue;
      int t = recOf(h);
      if (t < 0 || t == nod || recs_[static_cast<size_t>(t)].kind != kObject ||
          needed[static_cast<size_t>(t)])
        continue;
      needed[static_cast<size_t>(t)] = 1;
      work.push_back(static_cast<size_t>(t));
    }
  }
  // The key under which a dictionary of the file holds an object (each
  // dictionary's entries gathered once).
  std::unordered_map<const Rec*, std::unordered_map<std::uint64_t, std::string_view>> entries;
  auto keyIn = [&](const Rec& dict, std::uint64_t h, std::wstring& key) {
    auto made = entries.emplace(&dict, std::unordered_map<std::uint64_t, std::string_view>());
    auto& byHandle = made.first->second;
    if (made.second) {
      std::string_view raw;
      for (std::uint32_t k = dict.begin; k < dict.end; ++k) {
        int c = raw_[k].code;
        if (c == 3) raw = value(raw_[k]);
        std::uint64_t v = 0;
        if ((c == 350 || c == 360) && parseHex(tval(raw_[k]), v) && !raw.empty()) byHandle.emplace(v, raw);
      }
    }
    auto it = byHandle.find(h);
    if (it == byHandle.end()) return false;
    key = text(it->second);
    return true;
  };
  for (size_t i = 0; i < recs_.size(); ++i) {
    if (!needed[i] || !recs_[i].skip) continue;
    // Up the owners: to an entity, or to the named objects dictionary
    // with the keys of the way down.
    std::vector<size_t> chain{i};
    std::vector<std::wstring> keys;
    bool ownedByEntity = false, inDictionaries = false;
    std::unordered_set<size_t> seen{i};
    for (size_t at = i; chain.size() < 64;) {
      std::uint64_t oh = fileOwnerOf(recs_[at]);
      int o = oh ? recOf(oh) : -1;
      if (o < 0) break;
      const Rec& owner = recs_[static_cast<size_t>(o)];
      if (owner.kind == kEntity || owner.kind == kSubEntity) {
        ownedByEntity = !owner.skip;
        break;
      }
      std::wstring key;
      if (owner.kind != kObject || owner.type != "DICTIONARY" || !keyIn(owner, recs_[at].handle, key)) break;
      keys.push_back(key);
      if (o == nod) {
        inDictionaries = true;
        break;
      }
      if (!seen.insert(static_cast<size_t>(o)).second) break;
      chain.push_back(static_cast<size_t>(o));
      at = static_cast<size_t>(o);
    }
    if (ownedByEntity) {
      for (size_t c : chain) recs_[c].skip = false;
      continue;
    }
    if (!inDictionaries) continue;
    // Down this drawing's dictionaries along the keys (the outermost last).
    AcDbObjectId parent = db_->namedObjectsDictionaryId();
    for (size_t level = keys.size(); level-- > 0;) {
      Rec& r = recs_[chain[level]];
      if (!r.skip && !r.existing) {
        // Coming already as read: what lies below it comes with it.
        for (size_t c = 0; c < level; ++c) recs_[chain[c]].skip = false;
        break;
      }
      AcDbObjectId here;
      AcDbDictionary* d = nullptr;
      if (acdbOpenObject(d, parent, AcDb::kForRead) == Acad::eOk) {
        d->getAt(keys[level].c_str(), here);
        d->close();
      }
      if (!here.isNull()) {
        if (r.skip || r.existing) {
          r.skip = false;
          r.existing = true;
          r.id = here;
        }
        parent = here;
        continue;
      }
      // This drawing lacks the rest: it comes as read, its top under the key.
      for (size_t c = 0; c <= level; ++c) recs_[chain[c]].skip = false;
      insertEntries_.push_back({parent, keys[level], chain[level]});
      break;
    }
  }
}

// Objects the file gives an owner that no dictionary or extension
// dictionary link made theirs (what an entity or a record owns) get it.
void Reader::linkOwnedObjects() {
  for (Rec& r : recs_) {
    if (r.kind != kObject || r.skip || r.existing || !r.obj || !r.obj->ownerId().isNull()) continue;
    std::uint64_t h = fileOwnerOf(r);
    AcDbObjectId owner = h ? byHandle(h) : AcDbObjectId();
    if (owner.isNull() || owner == r.id || !lookupSlot(owner)) continue;
    // A dictionary owns what it lists, and nothing else.
    if (owner.objectClass() && owner.objectClass()->isDerivedFrom(AcDbDictionary::desc())) continue;
    AcDbObject::Access::setOwnerRaw(r.obj, owner);
  }
  for (const InsertEntry& e : insertEntries_) {
    Rec& r = recs_[e.rec];
    if (r.skip || !r.obj) continue;
    AcDbDictionary* d = nullptr;
    if (acdbOpenObject(d, e.dictionary, AcDb::kForWrite) != Acad::eOk) continue;
    AcDbObjectId got;
    if (d->setAt(e.key.c_str(), r.obj, got) != Acad::eOk)
      warn(recLine(r), "an object the inserted entities need is not kept");
    d->close();
  }
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
