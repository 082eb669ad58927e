// The groups of one subclass of a file record, kept in order, for classes
// that interpret some of them and write the rest back as they were read.
// An interpreted group keeps its place in the order; its value is the
// class's own when written. References among the groups are held as
// identifiers, so that they follow their objects when handles change.
#pragma once

#include <initializer_list>

#include "base/ads_internal.h"
#include "base/cstring.h"
#include "db/db_internal.h"
#include "db/dbobject.h"
#include "db/filer.h"

namespace vxhost {

class KeptFields {
 public:
  KeptFields() = default;
  KeptFields(const KeptFields& o) : head_(rbCopyChain(o.head_)) {}
  KeptFields& operator=(const KeptFields& o) {
    if (this != &o) {
      acutRelRb(head_);
      head_ = rbCopyChain(o.head_);
    }
    return *this;
  }
  ~KeptFields() { acutRelRb(head_); }

  const resbuf* chain() const { return head_; }
  bool has(int code) const {
    for (const resbuf* rb = head_; rb; rb = rb->rbnext)
      if (rb->restype == code) return true;
    return false;
  }
  // The first group of the code, or null.
  const resbuf* find(int code) const {
    for (const resbuf* rb = head_; rb; rb = rb->rbnext)
      if (rb->restype == code) return rb;
    return nullptr;
  }
  resbuf* find(int code) {
    for (resbuf* rb = head_; rb; rb = rb->rbnext)
      if (rb->restype == code) return rb;
    return nullptr;
  }
  // The value of the first group of the code, or otherwise when there is none.
  const ACHAR* text(int code) const {
    const resbuf* rb = find(code);
    return rb && rb->resval.rstring ? rb->resval.rstring : L"";
  }
  double real(int code, double otherwise = 0.0) const {
    const resbuf* rb = find(code);
    return rb ? rb->resval.rreal : otherwise;
  }
  long long integer(int code, long long otherwise = 0) const {
    const resbuf* rb = find(code);
    if (!rb) return otherwise;
    switch (rbKindOf(code)) {
      case RbKind::kShort:
        return rb->resval.rint;
      case RbKind::kLong:
        return rb->resval.rlong;
      case RbKind::kInt64:
        return rb->resval.mnInt64;
      default:
        return otherwise;
    }
  }
  AcDbObjectId id(int code) const {
    const resbuf* rb = find(code);
    AcDbObjectId out;
    if (rb && rbKindOf(code) == RbKind::kName) out.setFromOldId(rb->resval.rlname[0]);
    return out;
  }
  // Sets the first group of the code (put at the end when there is none).
  void setText(int code, const ACHAR* v) {
    resbuf* rb = find(code);
    if (!rb) rb = add(code);
    if (!rb) return;
    acutDelString(rb->resval.rstring);
    rb->resval.rstring = acutNewString(v ? v : L"");
  }
  void setInt(int code, long long v) {
    resbuf* rb = find(code);
    if (!rb) rb = add(code);
    if (!rb) return;
    if (rbKindOf(code) == RbKind::kShort) rb->resval.rint = static_cast<short>(v);
    if (rbKindOf(code) == RbKind::kLong) rb->resval.rlong = static_cast<Adesk::Int32>(v);
    if (rbKindOf(code) == RbKind::kInt64) rb->resval.mnInt64 = v;
  }
  void setId(int code, AcDbObjectId v) {
    resbuf* rb = find(code);
    if (!rb) rb = add(code);
    if (rb) rb->resval.rlname[0] = v.asOldId();
  }
  void clear() {
    acutRelRb(head_);
    head_ = nullptr;
  }
  // Appends a group of the code with a zero value (an empty string).
  resbuf* add(int code) {
    resbuf* rb = make(code);
    if (!rb) return nullptr;
    resbuf** tail = &head_;
    while (*tail) tail = &(*tail)->rbnext;
    *tail = rb;
    return rb;
  }
  void addReal(int code, double v) {
    if (resbuf* rb = add(code)) rb->resval.rreal = v;
  }
  void addInt(int code, long long v) {
    resbuf* rb = add(code);
    if (!rb) return;
    switch (rbKindOf(code)) {
      case RbKind::kShort:
        rb->resval.rint = static_cast<short>(v);
        break;
      case RbKind::kLong:
        rb->resval.rlong = static_cast<Adesk::Int32>(v);
        break;
      case RbKind::kInt64:
        rb->resval.mnInt64 = v;
        break;
      default:
        break;
    }
  }
  void addString(int code, const ACHAR* v) {
    if (resbuf* rb = add(code)) {
      acutDelString(rb->resval.rstring);
      rb->resval.rstring = acutNewString(v ? v : L"");
    }
  }
  void addId(int code, AcDbObjectId v) {
    if (resbuf* rb = add(code)) rb->resval.rlname[0] = v.asOldId();
  }
  void addPoint(int code, double x, double y, double z = 0.0) {
    if (resbuf* rb = add(code)) {
      rb->resval.rpoint[0] = x;
      rb->resval.rpoint[1] = y;
      rb->resval.rpoint[2] = z;
    }
  }
  // Puts a group of the code (zero valued) before the first group whose
  // code is one of before, or at the end; nothing when the code is there.
  void ensure(int code, std::initializer_list<int> before) {
    if (has(code)) return;
    resbuf* rb = make(code);
    if (!rb) return;
    resbuf** at = &head_;
    for (; *at; at = &(*at)->rbnext) {
      bool stop = false;
      for (int b : before) stop = stop || (*at)->restype == b;
      if (stop) break;
    }
    rb->rbnext = *at;
    *at = rb;
  }

  // Reads the groups of the subclass up to the next subclass marker or the
  // extended data.
  Acad::ErrorStatus read(AcDbDxfFiler* filer) {
    acutRelRb(head_);
    head_ = nullptr;
    resbuf** tail = &head_;
    resbuf rb{};
    while (!filer->atEndOfObject() && filer->readItem(&rb) == Acad::eOk) {
      if (rb.restype == AcDb::kDxfSubclass) {
        filer->pushBackItem();
        break;
      }
      rb.rbnext = nullptr;
      *tail = rbCopyChain(&rb);
      if (*tail) tail = &(*tail)->rbnext;
    }
    return filer->filerStatus();
  }
  // Writes every group in order: own(rb) writes the current value of an
  // interpreted group (or nothing) and answers true; the others go as kept,
  // the points whose codes twoD names with two coordinates.
  template <typename Own, typename TwoD>
  Acad::ErrorStatus write(AcDbDxfFiler* filer, Own own, TwoD twoD) const {
    for (const resbuf* rb = head_; rb; rb = rb->rbnext) {
      if (own(*rb)) continue;
      if (rbKindOf(rb->restype) == RbKind::kPoint && twoD(rb->restype))
        filer->writePoint2d(static_cast<AcDb::DxfCode>(rb->restype),
                            AcGePoint2d(rb->resval.rpoint[0], rb->resval.rpoint[1]));
      else
        filer->writeItem(*rb);
    }
    return filer->filerStatus();
  }

  void dwgOut(AcDbDwgFiler* filer) const { writeChain(filer, head_); }
  void dwgIn(AcDbDwgFiler* filer) {
    acutRelRb(head_);
    head_ = readChain(filer);
  }
  // The objects the groups refer to.
  void collect(AcDbObjectIdArray& ids) const {
    for (const resbuf* rb = head_; rb; rb = rb->rbnext)
      if (rbKindOf(rb->restype) == RbKind::kName) {
        AcDbObjectId id;
        id.setFromOldId(rb->resval.rlname[0]);
        if (!id.isNull() && !ids.contains(id)) ids.append(id);
      }
  }

 private:
  static resbuf* make(int code) {
    resbuf* rb = acutNewRb(code);
    if (rb && (rbKindOf(code) == RbKind::kString || rbKindOf(code) == RbKind::kHandle))
      rb->resval.rstring = acutNewString(L"");
    return rb;
  }
  resbuf* head_ = nullptr;
};

}  // namespace vxhost
