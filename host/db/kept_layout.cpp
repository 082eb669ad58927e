// Records kept in their order as read and written back in place.
#include <algorithm>
#include <cwchar>

#include "base/ads_internal.h"
#include "db/db_internal.h"
#include "db/kept_layout_internal.h"

namespace vxhost {

// Owns a copied chain of groups and merges it, on writing, with the values a class holds itself.
// Reading or assigning replaces the whole chain, and copies are deep, so no two records share a
// node. writeKept walks the chain once, passing foreign groups through and calling emit at most
// once for each code of the layout.
KeptRecord::KeptRecord(const KeptRecord& o) : head(rbCopyChain(o.head)) {}
KeptRecord& KeptRecord::operator=(const KeptRecord& o) {
  // Without this test, self-assignment would release the chain it is about to copy.
  if (this != &o) {
    acutRelRb(head);
    head = rbCopyChain(o.head);
  }
  return *this;
}
KeptRecord::~KeptRecord() { acutRelRb(head); }
void KeptRecord::clear() {
  acutRelRb(head);
  head = nullptr;
}

void KeptRecord::readAll(AcDbDxfFiler* filer) {
  clear();
  resbuf** tail = &head;
  resbuf rb{};
  while (!filer->atEndOfObject() && filer->readItem(&rb) == Acad::eOk) {
    // The buffer is reused for each group, so the link is cleared to copy one node and not a
    // chain.
    rb.rbnext = nullptr;
    *tail = rbCopyChain(&rb);
    if (*tail) tail = &(*tail)->rbnext;
  }
}

void KeptRecord::dwgOut(AcDbDwgFiler* filer) const { writeChain(filer, head); }
void KeptRecord::dwgIn(AcDbDwgFiler* filer) {
  clear();
  head = readChain(filer);
}

bool KeptRecord::hasMarkers() const {
  for (const resbuf* rb = head; rb; rb = rb->rbnext)
    if (rb->restype == 100) return true;
  return false;
}

bool ownsCode(const KeptLayout& layout, int code) {
  for (const KeptSection& s : layout)
    if (std::find(s.codes.begin(), s.codes.end(), code) != s.codes.end()) return true;
  return false;
}

void writeKept(AcDbDxfFiler* filer, const KeptRecord& kept, const KeptLayout& layout,
               const std::function<void(int)>& emit) {
  std::vector<int> done;
  // The list of codes done spans all sections. With sections A {40, 70} and B {10}, the kept
  // groups A, 70, 999, 70, B give A, emit 70, 999, emit 40, B, emit 10.
  auto once = [&](int code) {
    if (std::find(done.begin(), done.end(), code) != done.end()) return;
    done.push_back(code);
    emit(code);
  };
  auto flush = [&](int section) {
    if (section < 0) return;
    for (int code : layout[static_cast<size_t>(section)].codes) once(code);
  };
  if (!kept.hasMarkers()) {
    for (size_t i = 0; i < layout.size(); ++i) {
      filer->writeSubclassMarker(layout[i].marker);
      flush(static_cast<int>(i));
    }
    for (const resbuf* rb = kept.head; rb; rb = rb->rbnext)
      if (!ownsCode(layout, rb->restype)) filer->writeItem(*rb);
    return;
  }
  std::vector<bool> met(layout.size(), false);
  int current = -1;
  for (const resbuf* rb = kept.head; rb; rb = rb->rbnext) {
    if (rb->restype == 100) {
      // Missing codes must go out before the next marker, or they would land in the wrong
      // subclass.
      flush(current);
      current = -1;
      for (size_t i = 0; i < layout.size(); ++i)
        if (rb->resval.rstring && std::wcscmp(rb->resval.rstring, layout[i].marker) == 0 && !met[i]) {
          current = static_cast<int>(i);
          met[i] = true;
          break;
        }
      filer->writeItem(*rb);
      continue;
    }
    if (ownsCode(layout, rb->restype)) {
      once(rb->restype);
      continue;
    }
    filer->writeItem(*rb);
  }
  flush(current);
  for (size_t i = 0; i < layout.size(); ++i) {
    if (met[i]) continue;
    filer->writeSubclassMarker(layout[i].marker);
    flush(static_cast<int>(i));
  }
}

}  // namespace vxhost
