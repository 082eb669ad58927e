// What the database offers beyond the platform's names, for tests and
// tools (testing/host_testing.h gathers it): filers in memory, the log of
// entity draws and the spatial index's query.
#pragma once

#include <string>
#include <vector>

#include "base/export.h"
#include "db/dbid.h"
#include "db/filer.h"
#include "ge/point2d.h"

namespace vxhost {

// A DWG-style filer in memory, used for copies and undo; every value is
// stored with its type so that a mismatched read is detected.
class VXHOST_API MemoryDwgFiler : public AcDbDwgFiler {
 public:
  explicit MemoryDwgFiler(AcDb::FilerType type = AcDb::kCopyFiler, AcDbDatabase* db = nullptr);
  ~MemoryDwgFiler() override;
  MemoryDwgFiler(const MemoryDwgFiler&) = delete;
  MemoryDwgFiler& operator=(const MemoryDwgFiler&) = delete;

  // Back to the first value for reading.
  void rewind();
  size_t itemCount() const;

  Acad::ErrorStatus filerStatus() const override { return status_; }
  AcDb::FilerType filerType() const override { return type_; }
  void setFilerStatus(Acad::ErrorStatus es) override { status_ = es; }
  void resetFilerStatus() override { status_ = Acad::eOk; }
  AcDbDatabase* database() const override { return db_; }

  Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* id) override;
  Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& id) override;
  Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* id) override;
  Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& id) override;
  Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* id) override;
  Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& id) override;
  Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* id) override;
  Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& id) override;
  Acad::ErrorStatus readString(ACHAR** value) override;
  Acad::ErrorStatus writeString(const ACHAR* value) override;
  Acad::ErrorStatus readString(CString& value) override;
  Acad::ErrorStatus readBChunk(ads_binary* value) override;
  Acad::ErrorStatus writeBChunk(const ads_binary& value) override;
  Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override;
  Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) override;
  Acad::ErrorStatus readInt64(Adesk::Int64* value) override;
  Acad::ErrorStatus writeInt64(Adesk::Int64 value) override;
  Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
  Acad::ErrorStatus writeInt32(Adesk::Int32 value) override;
  Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
  Acad::ErrorStatus writeInt16(Adesk::Int16 value) override;
  Acad::ErrorStatus readInt8(Adesk::Int8* value) override;
  Acad::ErrorStatus writeInt8(Adesk::Int8 value) override;
  Acad::ErrorStatus readUInt64(Adesk::UInt64* value) override;
  Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) override;
  Acad::ErrorStatus readUInt32(Adesk::UInt32* value) override;
  Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) override;
  Acad::ErrorStatus readUInt16(Adesk::UInt16* value) override;
  Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) override;
  Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
  Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override;
  Acad::ErrorStatus readBoolean(Adesk::Boolean* value) override;
  Acad::ErrorStatus writeBoolean(Adesk::Boolean value) override;
  Acad::ErrorStatus readBool(bool* value) override;
  Acad::ErrorStatus writeBool(bool value) override;
  Acad::ErrorStatus readDouble(double* value) override;
  Acad::ErrorStatus writeDouble(double value) override;
  Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
  Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) override;
  Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
  Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override;
  Acad::ErrorStatus readVector2d(AcGeVector2d* value) override;
  Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) override;
  Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
  Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) override;
  Acad::ErrorStatus readScale3d(AcGeScale3d* value) override;
  Acad::ErrorStatus writeScale3d(const AcGeScale3d& value) override;
  Acad::ErrorStatus readBytes(void* buf, Adesk::UIntPtr len) override;
  Acad::ErrorStatus writeBytes(const void* buf, Adesk::UIntPtr len) override;
  Acad::ErrorStatus readAddress(void** value) override;
  Acad::ErrorStatus writeAddress(const void* value) override;
  Acad::ErrorStatus seek(Adesk::Int64 offset, int method) override;
  Adesk::Int64 tell() const override;

 private:
  struct Item;
  Acad::ErrorStatus put(int tag, const double* d, int nd, Adesk::UInt64 u, const std::wstring* s,
                        const void* bytes, size_t nbytes);
  const Item* take(int tag);
  std::vector<Item>* items_;
  size_t pos_ = 0;
  AcDb::FilerType type_;
  AcDbDatabase* db_;
  Acad::ErrorStatus status_ = Acad::eOk;
};

// A DXF-style filer in memory: a list of group-code/value items.
class VXHOST_API MemoryDxfFiler : public AcDbDxfFiler {
 public:
  explicit MemoryDxfFiler(AcDb::FilerType type = AcDb::kFileFiler, AcDbDatabase* db = nullptr);
  ~MemoryDxfFiler() override;
  MemoryDxfFiler(const MemoryDxfFiler&) = delete;
  MemoryDxfFiler& operator=(const MemoryDxfFiler&) = delete;

  void rewind() { pos_ = 0; }
  // The items written so far, as a result-buffer chain the caller frees.
  resbuf* items() const;
  // Replaces the content with a copy of a chain, for reading.
  void setItems(const resbuf* chain);
  size_t itemCount() const;

  Acad::ErrorStatus filerStatus() const override { return status_; }
  AcDb::FilerType filerType() const override { return type_; }
  void setFilerStatus(Acad::ErrorStatus es) override { status_ = es; }
  void resetFilerStatus() override { status_ = Acad::eOk; }
  AcDbDatabase* database() const override { return db_; }

  Acad::ErrorStatus readItem(resbuf* item) override;
  Acad::ErrorStatus pushBackItem() override;
  bool atSubclassData(const ACHAR* subClassName) override;
  bool atEOF() override;
  bool atEndOfObject() override;
  bool atExtendedData() override;
  Acad::ErrorStatus writeItem(const resbuf& item) override;
  Acad::ErrorStatus writeObjectId(AcDb::DxfCode code, const AcDbObjectId& id) override;
  Acad::ErrorStatus writeString(AcDb::DxfCode code, const ACHAR* value) override;
  Acad::ErrorStatus writeBool(AcDb::DxfCode code, bool value) override;
  Acad::ErrorStatus writeInt8(AcDb::DxfCode code, Adesk::Int8 value) override;
  Acad::ErrorStatus writeInt16(AcDb::DxfCode code, Adesk::Int16 value) override;
  Acad::ErrorStatus writeInt32(AcDb::DxfCode code, Adesk::Int32 value) override;
  Acad::ErrorStatus writeInt64(AcDb::DxfCode code, Adesk::Int64 value) override;
  Acad::ErrorStatus writeUInt16(AcDb::DxfCode code, Adesk::UInt16 value) override;
  Acad::ErrorStatus writeUInt32(AcDb::DxfCode code, Adesk::UInt32 value) override;
  Acad::ErrorStatus writeDouble(AcDb::DxfCode code, double value, int prec = 16) override;
  Acad::ErrorStatus writePoint2d(AcDb::DxfCode code, const AcGePoint2d& value, int prec = 16) override;
  Acad::ErrorStatus writePoint3d(AcDb::DxfCode code, const AcGePoint3d& value, int prec = 16) override;
  Acad::ErrorStatus writeVector3d(AcDb::DxfCode code, const AcGeVector3d& value, int prec = 16) override;
  Acad::ErrorStatus writeAngle(AcDb::DxfCode code, double radians, int prec = 16) override;
  Acad::ErrorStatus writeBinaryChunk(AcDb::DxfCode code, const ads_binary& value) override;

 private:
  std::vector<resbuf*> list_;
  std::vector<resbuf*> handedOut_;
  size_t pos_ = 0;
  AcDb::FilerType type_;
  AcDbDatabase* db_;
  Acad::ErrorStatus status_ = Acad::eOk;
};

// One recorded AcDbEntity::draw: the entity (null for one in no database),
// its class name and the number of outline curves and points drawn.
struct DrawRecord {
  AcDbObjectId id;
  std::wstring className;
  int pieces = 0;
};
// The draws recorded since the last clearDrawLog, oldest first.
VXHOST_API const std::vector<DrawRecord>& drawLog();
VXHOST_API void clearDrawLog();

// The spatial index of a block's entities: a query by box answers the
// live entities whose extents meet the box, in block order.
//
// Entities without extents (getGeomExtents fails) are answered by every
// query, so that a caller that tests them exactly never misses one. The
// index is kept current as entities are added, changed, erased, unerased
// and undone.
//
// The entities of the block whose extents, projected on the world XY
// plane, meet the box [lo, hi] (boundaries included).
VXHOST_API void queryBox(AcDbObjectId blockId, const AcGePoint2d& lo, const AcGePoint2d& hi,
                         std::vector<AcDbObjectId>& out);

}  // namespace vxhost
