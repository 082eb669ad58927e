// Host internals: the groups of a record kept in their order as read, for
// classes that read some of a record's groups and keep the rest. A save
// writes the kept groups where they stood and the class's own values in
// place of the groups it reads, so that a drawing saved twice gives the same
// record both times.
#pragma once

#include <functional>
#include <vector>

#include "base/ads.h"
#include "db/filer.h"

namespace vxhost {

// The subclasses of a record and the group codes each owns, in the order a
// record made by the host writes them.
struct KeptSection {
  const ACHAR* marker;
  std::vector<int> codes;
};
using KeptLayout = std::vector<KeptSection>;

struct KeptRecord {
  resbuf* head = nullptr;
  KeptRecord() = default;
  KeptRecord(const KeptRecord& o);
  KeptRecord& operator=(const KeptRecord& o);
  ~KeptRecord();
  void clear();
  // Every group up to the end of the object, copied.
  void readAll(AcDbDxfFiler* filer);
  void dwgOut(AcDbDwgFiler* filer) const;
  void dwgIn(AcDbDwgFiler* filer);
  bool hasMarkers() const;
};

// Whether code is one of the layout's own.
bool ownsCode(const KeptLayout& layout, int code);

// Writes a record: the kept groups in order with emit(code) in place of the
// first group of each code the layout owns (later ones of the code are
// left out: emit writes every value of a code at once), and, at the end of
// each section, emit of the section's codes that were not met. A record
// kept without markers (or none kept) is written in the layout's order,
// the groups the layout does not own at the end of its last section.
// emit decides whether a code has anything to write.
void writeKept(AcDbDxfFiler* filer, const KeptRecord& kept, const KeptLayout& layout,
               const std::function<void(int)>& emit);

}  // namespace vxhost
