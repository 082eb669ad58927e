// The filer interfaces and the in-memory filers.
#include "db/filer.h"

#include <cstdlib>
#include <cstring>

#include "base/ads_internal.h"
#include "db/db_testing.h"

// Keeps filed values in memory, so that an object can be written out and read back without a file.
// The DWG side is a sequence of tagged values: each write appends through put, each read goes
// through take, which demands the same tag, and the first failed read sticks in status_ until
// rewind. The DXF side is a list of single resbufs keyed by group code, where writers end in
// writeItem and readers use readItem, look ahead with the at... tests and may step back with
// pushBackItem. Both sides use pos_ as the read position, counted in items.
VXHOST_DEFINE_MEMBERS(AcDbDwgFiler, AcRxObject, nullptr, nullptr)
VXHOST_DEFINE_MEMBERS(AcDbDxfFiler, AcRxObject, nullptr, nullptr)
AcDbDwgFiler::~AcDbDwgFiler() = default;
AcDbDxfFiler::~AcDbDxfFiler() = default;

namespace vxhost {

namespace {
// Each kind of value has its own tag, even where the storage is the same, so a value written as
// Int32 and read as UInt32 is reported as an error instead of being converted.
enum Tag {
  kTagHardOwner = 1,
  kTagSoftOwner,
  kTagHardPtr,
  kTagSoftPtr,
  kTagString,
  kTagBChunk,
  kTagHandle,
  kTagI64,
  kTagI32,
  kTagI16,
  kTagI8,
  kTagU64,
  kTagU32,
  kTagU16,
  kTagU8,
  kTagBoolean,
  kTagBool,
  kTagDouble,
  kTagPt2,
  kTagPt3,
  kTagVec2,
  kTagVec3,
  kTagScale,
  kTagBytes,
  kTagAddress,
};
}  // namespace

// One record serves all kinds, and the tag tells which field counts: d for doubles, points,
// vectors and scales, u for integers, ids, handles and addresses, s for text, bytes for raw data.
// Signed integers are widened into u and cast back on reading, so an Int16 of -1 returns as -1.
struct MemoryDwgFiler::Item {
  int tag;
  double d[3];
  Adesk::UInt64 u;
  std::wstring s;
  std::vector<char> bytes;
};

MemoryDwgFiler::MemoryDwgFiler(AcDb::FilerType type, AcDbDatabase* db)
    : items_(new std::vector<Item>()), type_(type), db_(db) {}
MemoryDwgFiler::~MemoryDwgFiler() { delete items_; }

// This also clears a read error. seek moves the position but leaves status_ alone, so after a
// failed read only rewind makes reading possible again.
void MemoryDwgFiler::rewind() {
  pos_ = 0;
  status_ = Acad::eOk;
}
size_t MemoryDwgFiler::itemCount() const { return items_->size(); }

// Callers pass just the parts their kind needs; unused coordinates stay 0 and absent text or bytes
// stay empty. Writing does not look at status_, so an earlier read error does not block it.
Acad::ErrorStatus MemoryDwgFiler::put(int tag, const double* d, int nd, Adesk::UInt64 u,
                                      const std::wstring* s, const void* bytes, size_t nbytes) {
  Item it{tag, {0, 0, 0}, u, s ? *s : std::wstring(), {}};
  for (int i = 0; i < nd; ++i) it.d[i] = d[i];
  if (bytes && nbytes)
    it.bytes.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + nbytes);
  // Writing at a position inside the stream replaces what follows.
  if (pos_ < items_->size()) items_->resize(pos_);
  // With five items and pos_ at 2, the resize leaves two and this makes three, with pos_ at 3. The
  // position thus ends up at the end after every write, and reading back needs a rewind or seek
  // first.
  items_->push_back(std::move(it));
  pos_ = items_->size();
  return Acad::eOk;
}

// Returns the next item if it has the expected tag, otherwise null with the reason in status_. The
// pointer goes into the vector, so it holds only until the next write; the readers copy from it at
// once.
const MemoryDwgFiler::Item* MemoryDwgFiler::take(int tag) {
  // Once a read has failed, later ones fail too with the first error kept. A caller may therefore
  // read a whole record and check the status once at the end.
  if (status_ != Acad::eOk) return nullptr;
  if (pos_ >= items_->size()) {
    status_ = Acad::eEndOfFile;
    return nullptr;
  }
  const Item& it = (*items_)[pos_];
  if (it.tag != tag) {
    // The position stays on the mismatched item, as it is advanced only after the tag has matched.
    status_ = Acad::eDwgObjectImproperlyRead;
    return nullptr;
  }
  ++pos_;
  return &it;
}

#define VX_ID_RW(NAME, TYPE, TAG)                                    \
  Acad::ErrorStatus MemoryDwgFiler::read##NAME(TYPE* id) {           \
    const Item* it = take(TAG);                                      \
    *id = it ? AcDbObjectId::fromRaw(it->u) : AcDbObjectId();        \
    return it ? Acad::eOk : status_;                                 \
  }                                                                  \
  Acad::ErrorStatus MemoryDwgFiler::write##NAME(const TYPE& id) {    \
    return put(TAG, nullptr, 0, id.rawValue(), nullptr, nullptr, 0); \
  }
// The four id kinds share one form: the raw id value goes into u, and a failed read gives a
// default id rather than leaving the target unset. The integer readers further down give zero in
// the same way.
VX_ID_RW(HardOwnershipId, AcDbHardOwnershipId, kTagHardOwner)
VX_ID_RW(SoftOwnershipId, AcDbSoftOwnershipId, kTagSoftOwner)
VX_ID_RW(HardPointerId, AcDbHardPointerId, kTagHardPtr)
VX_ID_RW(SoftPointerId, AcDbSoftPointerId, kTagSoftPtr)
#undef VX_ID_RW

#define VX_INT_RW(NAME, TYPE, TAG)                                                   \
  Acad::ErrorStatus MemoryDwgFiler::read##NAME(TYPE* v) {                            \
    const Item* it = take(TAG);                                                      \
    *v = it ? static_cast<TYPE>(it->u) : TYPE();                                     \
    return it ? Acad::eOk : status_;                                                 \
  }                                                                                  \
  Acad::ErrorStatus MemoryDwgFiler::write##NAME(TYPE v) {                            \
    return put(TAG, nullptr, 0, static_cast<Adesk::UInt64>(v), nullptr, nullptr, 0); \
  }
VX_INT_RW(Int64, Adesk::Int64, kTagI64)
VX_INT_RW(Int32, Adesk::Int32, kTagI32)
VX_INT_RW(Int16, Adesk::Int16, kTagI16)
VX_INT_RW(Int8, Adesk::Int8, kTagI8)
VX_INT_RW(UInt64, Adesk::UInt64, kTagU64)
VX_INT_RW(UInt32, Adesk::UInt32, kTagU32)
VX_INT_RW(UInt16, Adesk::UInt16, kTagU16)
VX_INT_RW(UInt8, Adesk::UInt8, kTagU8)
VX_INT_RW(Boolean, Adesk::Boolean, kTagBoolean)
VX_INT_RW(Bool, bool, kTagBool)
#undef VX_INT_RW

Acad::ErrorStatus MemoryDwgFiler::readString(ACHAR** value) {
  // The caller gets a newly allocated string even when the read fails, then an empty one, so there
  // is a string to release in both cases.
  const Item* it = take(kTagString);
  *value = acutNewString(it ? it->s.c_str() : L"");
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::readString(CString& value) {
  const Item* it = take(kTagString);
  value = it ? it->s.c_str() : L"";
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeString(const ACHAR* value) {
  // A null pointer is stored as an empty string, so the two cannot be told apart when read back.
  std::wstring s(value ? value : L"");
  return put(kTagString, nullptr, 0, 0, &s, nullptr, 0);
}

// The buffer is allocated here and not kept by the filer, so it is the caller's to free. After a
// failed read clen is 0.
Acad::ErrorStatus MemoryDwgFiler::readBChunk(ads_binary* value) {
  const Item* it = take(kTagBChunk);
  size_t n = it ? it->bytes.size() : 0;
  value->clen = static_cast<short>(n);
  // Asks for at least one byte, because malloc(0) may return null.
  value->buf = static_cast<char*>(std::malloc(n ? n : 1));
  if (n) std::memcpy(value->buf, it->bytes.data(), n);
  return it ? Acad::eOk : status_;
}
// A clen of zero or below is stored as an empty chunk; without the test a negative short would
// turn into a huge size_t.
Acad::ErrorStatus MemoryDwgFiler::writeBChunk(const ads_binary& value) {
  return put(kTagBChunk, nullptr, 0, 0, nullptr, value.buf,
             value.clen > 0 ? static_cast<size_t>(value.clen) : 0);
}

Acad::ErrorStatus MemoryDwgFiler::readAcDbHandle(AcDbHandle* value) {
  const Item* it = take(kTagHandle);
  *value = AcDbHandle(it ? it->u : 0);
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
  return put(kTagHandle, nullptr, 0, value.value(), nullptr, nullptr, 0);
}

// The geometry readers below follow this pattern: take the tag, rebuild the value from d, and fall
// back to the default value on failure, so the target is always assigned.
Acad::ErrorStatus MemoryDwgFiler::readDouble(double* value) {
  const Item* it = take(kTagDouble);
  *value = it ? it->d[0] : 0.0;
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeDouble(double value) {
  return put(kTagDouble, &value, 1, 0, nullptr, nullptr, 0);
}

Acad::ErrorStatus MemoryDwgFiler::readPoint2d(AcGePoint2d* v) {
  const Item* it = take(kTagPt2);
  *v = it ? AcGePoint2d(it->d[0], it->d[1]) : AcGePoint2d();
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writePoint2d(const AcGePoint2d& v) {
  double d[2] = {v.x, v.y};
  return put(kTagPt2, d, 2, 0, nullptr, nullptr, 0);
}
Acad::ErrorStatus MemoryDwgFiler::readPoint3d(AcGePoint3d* v) {
  const Item* it = take(kTagPt3);
  *v = it ? AcGePoint3d(it->d[0], it->d[1], it->d[2]) : AcGePoint3d();
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writePoint3d(const AcGePoint3d& v) {
  double d[3] = {v.x, v.y, v.z};
  return put(kTagPt3, d, 3, 0, nullptr, nullptr, 0);
}
Acad::ErrorStatus MemoryDwgFiler::readVector2d(AcGeVector2d* v) {
  const Item* it = take(kTagVec2);
  *v = it ? AcGeVector2d(it->d[0], it->d[1]) : AcGeVector2d();
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeVector2d(const AcGeVector2d& v) {
  double d[2] = {v.x, v.y};
  return put(kTagVec2, d, 2, 0, nullptr, nullptr, 0);
}
Acad::ErrorStatus MemoryDwgFiler::readVector3d(AcGeVector3d* v) {
  const Item* it = take(kTagVec3);
  *v = it ? AcGeVector3d(it->d[0], it->d[1], it->d[2]) : AcGeVector3d();
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeVector3d(const AcGeVector3d& v) {
  double d[3] = {v.x, v.y, v.z};
  return put(kTagVec3, d, 3, 0, nullptr, nullptr, 0);
}
Acad::ErrorStatus MemoryDwgFiler::readScale3d(AcGeScale3d* v) {
  const Item* it = take(kTagScale);
  *v = it ? AcGeScale3d(it->d[0], it->d[1], it->d[2]) : AcGeScale3d();
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeScale3d(const AcGeScale3d& v) {
  double d[3] = {v.sx, v.sy, v.sz};
  return put(kTagScale, d, 3, 0, nullptr, nullptr, 0);
}

Acad::ErrorStatus MemoryDwgFiler::readBytes(void* buf, Adesk::UIntPtr len) {
  const Item* it = take(kTagBytes);
  // The length asked for must equal the length written: 16 bytes stored cannot be read as two
  // blocks of 8. Unlike a wrong tag, this failure comes after take has moved past the item.
  if (it && it->bytes.size() != len) {
    status_ = Acad::eDwgObjectImproperlyRead;
    // Clearing the pointer sends a wrong length down the same path as a failed take: the buffer is
    // zeroed and status_ returned.
    it = nullptr;
  }
  if (it)
    std::memcpy(buf, it->bytes.data(), len);
  else if (len)
    std::memset(buf, 0, len);
  return it ? Acad::eOk : status_;
}
Acad::ErrorStatus MemoryDwgFiler::writeBytes(const void* buf, Adesk::UIntPtr len) {
  return put(kTagBytes, nullptr, 0, 0, nullptr, buf, len);
}

Acad::ErrorStatus MemoryDwgFiler::readAddress(void** value) {
  const Item* it = take(kTagAddress);
  *value = it ? reinterpret_cast<void*>(static_cast<Adesk::UIntPtr>(it->u)) : nullptr;
  return it ? Acad::eOk : status_;
}
// The pointer value itself is stored, not what it points to, so it means something only within the
// same process and while the target lives.
Acad::ErrorStatus MemoryDwgFiler::writeAddress(const void* value) {
  return put(kTagAddress, nullptr, 0, reinterpret_cast<Adesk::UIntPtr>(value), nullptr, nullptr, 0);
}

// Positions count values, not bytes: 0 from the start, 1 from the current
// value, 2 from the end.
Acad::ErrorStatus MemoryDwgFiler::seek(Adesk::Int64 offset, int method) {
  Adesk::Int64 base = method == 0 ? 0
                                  : (method == 1 ? static_cast<Adesk::Int64>(pos_)
                                                 : static_cast<Adesk::Int64>(items_->size()));
  // With five items, offset -2 from the end gives position 3.
  Adesk::Int64 target = base + offset;
  // A target equal to the item count is allowed: it is the place to append, and a read there gives
  // eEndOfFile. A rejected target leaves the position where it was.
  if (target < 0 || target > static_cast<Adesk::Int64>(items_->size())) return Acad::eInvalidInput;
  pos_ = static_cast<size_t>(target);
  return Acad::eOk;
}
Adesk::Int64 MemoryDwgFiler::tell() const { return static_cast<Adesk::Int64>(pos_); }

// ---- MemoryDxfFiler ----

MemoryDxfFiler::MemoryDxfFiler(AcDb::FilerType type, AcDbDatabase* db) : type_(type), db_(db) {}
// Both lists own their resbufs: list_ the stored items, handedOut_ the copies that readItem has
// lent to callers.
MemoryDxfFiler::~MemoryDxfFiler() {
  for (resbuf* rb : list_) acutRelRb(rb);
  for (resbuf* rb : handedOut_) acutRelRb(rb);
}

// Builds a new chain from copies, so the caller owns the result and releasing it does not touch
// the filer. An empty list gives null.
resbuf* MemoryDxfFiler::items() const {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (resbuf* rb : list_) {
    resbuf* c = rbCopyChain(rb);
    *tail = c;
    // Moving on by a single link works because each stored item is a chain of one; setItems and
    // writeItem see to that.
    tail = &c->rbnext;
  }
  return head;
}

// Replaces the contents with copies and leaves the chain with the caller. handedOut_ is not
// touched, so items read earlier stay usable.
void MemoryDxfFiler::setItems(const resbuf* chain) {
  for (resbuf* rb : list_) acutRelRb(rb);
  list_.clear();
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    resbuf one = *rb;
    // Cut loose from its successors, the item is copied alone. The change is made on a local
    // struct, so the caller's chain stays linked.
    one.rbnext = nullptr;
    list_.push_back(rbCopyChain(&one));
  }
  pos_ = 0;
  status_ = Acad::eOk;
}

size_t MemoryDxfFiler::itemCount() const { return list_.size(); }

Acad::ErrorStatus MemoryDxfFiler::readItem(resbuf* item) {
  if (pos_ >= list_.size()) {
    // At the end the item carries kDxfEnd as well as the error return, so a loop may stop on
    // either. The position does not move.
    item->restype = static_cast<short>(AcDb::kDxfEnd);
    return Acad::eEndOfFile;
  }
  resbuf* c = rbCopyChain(list_[pos_++]);
  // The caller receives a plain struct copy whose string or binary pointer still belongs to c.
  // Keeping c until the filer is destroyed keeps that pointer valid, so the caller must not free
  // it.
  handedOut_.push_back(c);
  *item = *c;
  item->rbnext = nullptr;
  return Acad::eOk;
}

// Steps back one item so that the next readItem delivers it again, as a new copy. At the start
// there is nothing to return to, hence eInvalidInput.
Acad::ErrorStatus MemoryDxfFiler::pushBackItem() {
  if (pos_ == 0) return Acad::eInvalidInput;
  --pos_;
  return Acad::eOk;
}

bool MemoryDxfFiler::atSubclassData(const ACHAR* name) {
  if (pos_ >= list_.size()) return false;
  const resbuf* rb = list_[pos_];
  if (rb->restype == AcDb::kDxfSubclass && name && rb->resval.rstring &&
      std::wcscmp(rb->resval.rstring, name) == 0) {
    // The marker is consumed only when the name matches. Otherwise the position stays, and the
    // caller can test for another name or read the item normally.
    ++pos_;
    return true;
  }
  return false;
}

bool MemoryDxfFiler::atEOF() { return pos_ >= list_.size(); }

// An object's own data ends where its extended data begins, so this can be true with items left to
// read. atExtendedData tells the two cases apart: it is false when the list is exhausted.
bool MemoryDxfFiler::atEndOfObject() {
  return pos_ >= list_.size() || list_[pos_]->restype == AcDb::kDxfXDataStart ||
         list_[pos_]->restype == AcDb::kDxfRegAppName;
}

bool MemoryDxfFiler::atExtendedData() {
  return pos_ < list_.size() &&
         (list_[pos_]->restype == AcDb::kDxfXDataStart || list_[pos_]->restype == AcDb::kDxfRegAppName);
}

// Always appends at the end whatever pos_ is, unlike the DWG filer, which cuts the stream at the
// position. Storing a copy lets the writers below fill a local resbuf with borrowed pointers.
Acad::ErrorStatus MemoryDxfFiler::writeItem(const resbuf& item) {
  resbuf one = item;
  one.rbnext = nullptr;
  resbuf* c = rbCopyChain(&one);
  if (!c) return Acad::eOutOfMemory;
  list_.push_back(c);
  return Acad::eOk;
}

namespace {
resbuf make(int code) {
  // Zeroes the whole struct, so rbnext is null and parts of the value that a writer does not fill
  // read as 0, such as the third coordinate in writePoint2d.
  resbuf rb{};
  rb.restype = static_cast<short>(code);
  return rb;
}
}  // namespace

Acad::ErrorStatus MemoryDxfFiler::writeObjectId(AcDb::DxfCode code, const AcDbObjectId& id) {
  resbuf rb = make(code);
  rb.resval.rlname[0] = id.asOldId();
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeString(AcDb::DxfCode code, const ACHAR* value) {
  resbuf rb = make(code);
  // The cast is needed only because rstring is not const; the text is borrowed until writeItem has
  // made its copy.
  rb.resval.rstring = const_cast<ACHAR*>(value ? value : L"");
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeBool(AcDb::DxfCode code, bool value) {
  return writeInt16(code, value ? 1 : 0);
}
Acad::ErrorStatus MemoryDxfFiler::writeInt8(AcDb::DxfCode code, Adesk::Int8 value) {
  return writeInt16(code, value);
}
// The group code, not the type of the argument, decides which member of the value union is filled,
// so that a reader going by the code finds the number where it expects it. writeBool and writeInt8
// rely on this too.
Acad::ErrorStatus MemoryDxfFiler::writeInt16(AcDb::DxfCode code, Adesk::Int16 value) {
  resbuf rb = make(code);
  if (rbKindOf(code) == RbKind::kLong)
    rb.resval.rlong = value;
  else
    rb.resval.rint = value;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeInt32(AcDb::DxfCode code, Adesk::Int32 value) {
  resbuf rb = make(code);
  if (rbKindOf(code) == RbKind::kShort)
    rb.resval.rint = static_cast<short>(value);
  else
    rb.resval.rlong = value;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeInt64(AcDb::DxfCode code, Adesk::Int64 value) {
  resbuf rb = make(code);
  rb.resval.mnInt64 = value;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeUInt16(AcDb::DxfCode code, Adesk::UInt16 value) {
  // Going through 32 bits keeps the upper half of the range positive under a long code: 65535
  // stays 65535, where a cast to Int16 would give -1.
  return writeInt32(code, static_cast<Adesk::Int32>(value));
}
Acad::ErrorStatus MemoryDxfFiler::writeUInt32(AcDb::DxfCode code, Adesk::UInt32 value) {
  return writeInt32(code, static_cast<Adesk::Int32>(value));
}
// The precision argument is ignored here and in the point and vector writers, since the doubles
// are stored as they are and not turned into text.
Acad::ErrorStatus MemoryDxfFiler::writeDouble(AcDb::DxfCode code, double value, int) {
  resbuf rb = make(code);
  rb.resval.rreal = value;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writePoint2d(AcDb::DxfCode code, const AcGePoint2d& value, int) {
  resbuf rb = make(code);
  rb.resval.rpoint[0] = value.x;
  rb.resval.rpoint[1] = value.y;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writePoint3d(AcDb::DxfCode code, const AcGePoint3d& value, int) {
  resbuf rb = make(code);
  rb.resval.rpoint[0] = value.x;
  rb.resval.rpoint[1] = value.y;
  rb.resval.rpoint[2] = value.z;
  return writeItem(rb);
}
Acad::ErrorStatus MemoryDxfFiler::writeVector3d(AcDb::DxfCode code, const AcGeVector3d& value, int) {
  resbuf rb = make(code);
  rb.resval.rpoint[0] = value.x;
  rb.resval.rpoint[1] = value.y;
  rb.resval.rpoint[2] = value.z;
  return writeItem(rb);
}
// The angle is stored in radians, with no conversion to degrees, so a reader of these items must
// expect radians.
Acad::ErrorStatus MemoryDxfFiler::writeAngle(AcDb::DxfCode code, double radians, int prec) {
  return writeDouble(code, radians, prec);
}
Acad::ErrorStatus MemoryDxfFiler::writeBinaryChunk(AcDb::DxfCode code, const ads_binary& value) {
  resbuf rb = make(code);
  rb.resval.rbinary = value;
  return writeItem(rb);
}

}  // namespace vxhost
