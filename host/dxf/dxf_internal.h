// Host internals of drawing files in text DXF: numbers and texts in the
// file's forms, the writing filer and the reading filer.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ads.h"
#include "base/ads_internal.h"
#include "base/export.h"
#include "base/utf8_internal.h"
#include "db/db_testing.h"
#include "db/filer.h"
#include "dxf/dxf_testing.h"

namespace vxhost {
namespace dxf {

// ---- failures ----

// Notes why in the report of the operation and closes what is open of
// closeOf (null: nothing), as far as memory allows; throws nothing.
void failedWith(const char* why, AcDbDatabase* closeOf) noexcept;
// No exception leaves the file and text operations: a failed allocation (a
// drawing too large for the memory the process may have) becomes
// eOutOfMemory, another exception eInvalidInput. A read passes its database
// as closeOf: what it left open is closed.
template <class F>
Acad::ErrorStatus guarded(F&& f, AcDbDatabase* closeOf = nullptr) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    failedWith("not enough memory", closeOf);
    return Acad::eOutOfMemory;
  } catch (const std::length_error&) {
    failedWith("not enough memory", closeOf);
    return Acad::eOutOfMemory;
  } catch (const std::exception& e) {
    failedWith(e.what(), closeOf);
    return Acad::eInvalidInput;
  }
}

// ---- numbers, independent of the process locale ----

// The shortest text that reads back to exactly the same double; a value
// without a fraction keeps ".0" so that every reader takes it as a real.
void appendDouble(std::string& out, double v);
void appendInt(std::string& out, long long v);
void appendHex(std::string& out, std::uint64_t v);
// Whole text (spaces around allowed) as a number; false when it is not one.
bool parseDouble(std::string_view s, double& v);
bool parseInt(std::string_view s, long long& v);
bool parseHex(std::string_view s, std::uint64_t& v);
std::string_view trim(std::string_view s);

// ---- texts ----

// Appends a text in the file's form: UTF-8, control characters as caret
// escapes (^J) and a caret as "^ ".
void appendFileText(std::string& out, const wchar_t* s);

// Decodes the texts of one file: UTF-8 (R2007 and later) or the drawing's
// code page (older files, converted with iconv), then the \U+XXXX escapes
// of older files and the caret escapes of control characters.
class TextDecoder {
 public:
  TextDecoder();
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;
  // "ANSI_1252", "ANSI_936", ...; false when the code page is unknown (the
  // decoder then keeps its current one).
  bool setCodePage(std::string_view dwgCodePage);
  void setUtf8(bool utf8) { utf8_ = utf8; }
  // Takes other's encoding (a decoder of its own for another thread); false
  // when the code page cannot be opened again (the decoder is then UTF-8).
  bool adopt(const TextDecoder& other);
  bool isUtf8() const { return utf8_; }
  // False when the text is not valid in the encoding (bad bytes replaced).
  bool decode(std::string_view raw, std::wstring& out);
  // Whether the last text decoded held U+0000 (replaced by U+FFFD).
  bool hadNul() const { return hadNul_; }

 private:
  bool utf8_ = true;
  bool hadNul_ = false;
  void* iconv_ = nullptr;  // iconv_t from the code page to UTF-8
  const char* iconvName_ = nullptr;
  std::string scratch_;
};

// ---- the writing filer ----

// Writes group-code/value pairs to a text buffer in the file's layout:
// the code right-aligned in three columns, then the value, one per line.
class OutFiler : public AcDbDxfFiler {
 public:
  OutFiler(std::string& out, AcDbDatabase* db) : out_(out), db_(db) {}

  // Entities of paper space carry 67 (1) after their entity marker.
  void setPaperSpace(bool paper) { paperSpace_ = paper; }

  void code(int c);
  void str(int c, const wchar_t* s);
  void str(int c, const char* s);
  void real(int c, double v);
  void integer(int c, long long v);
  void handle(int c, std::uint64_t h);
  void id(int c, AcDbObjectId id);
  void point(int c, double x, double y, double z);
  void point2(int c, double x, double y);

  Acad::ErrorStatus filerStatus() const override { return status_; }
  AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
  void setFilerStatus(Acad::ErrorStatus es) override { status_ = es; }
  void resetFilerStatus() override { status_ = Acad::eOk; }
  AcDbDatabase* database() const override { return db_; }
  Acad::ErrorStatus readItem(resbuf* item) override;
  Acad::ErrorStatus pushBackItem() override { return Acad::eIsWriting; }
  bool atSubclassData(const ACHAR*) override { return false; }
  bool atEOF() override { return true; }
  bool atEndOfObject() override { return true; }
  bool atExtendedData() override { return false; }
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
  std::string& out_;
  AcDbDatabase* db_;
  bool paperSpace_ = false;
  Acad::ErrorStatus status_ = Acad::eOk;
};

// ---- the reading filer ----

// One group of an object, its value checked and parsed for its code.
struct Item {
  int code = 0;
  std::uint32_t line = 0;
  std::string_view raw;      // the value text as in the file
  double pt[3] = {0, 0, 0};  // reals and points
  long long i = 0;           // integers and handles
};

// Reads the groups of one object (from its first subclass marker on) for
// the object's own dxfInFields. Strings handed out stay valid until the
// filer is given the next object.
class InFiler : public AcDbDxfFiler {
 public:
  using Resolver = AcDbObjectId (*)(void* ctx, std::uint64_t handle);
  InFiler(AcDbDatabase* db, TextDecoder& text, Resolver resolve, void* ctx)
      : db_(db), text_(text), resolve_(resolve), ctx_(ctx) {}
  ~InFiler() override;

  void reset(const Item* items, size_t count);
  // Without subclass markers (R12 and writers that leave them out) every
  // subclass test passes without consuming anything.
  void setLenientMarkers(bool lenient) { lenient_ = lenient; }
  // Entities whose groups 50 and 51 are angles hold them in degrees in the
  // file; with this on they reach the entity in radians.
  void setDegreeAngles(bool on) { degreeAngles_ = on; }
  size_t position() const { return pos_; }
  // Fills rb from an item (strings owned by the filer).
  void toResbuf(const Item& it, resbuf* rb);
  bool badText() const { return badText_; }
  // Whether a text of the object held U+0000 (read as U+FFFD).
  bool nulText() const { return nulText_; }
  bool degreeAngles_ = false;

  Acad::ErrorStatus filerStatus() const override { return status_; }
  AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
  void setFilerStatus(Acad::ErrorStatus es) override { status_ = es; }
  void resetFilerStatus() override { status_ = Acad::eOk; }
  AcDbDatabase* database() const override { return db_; }
  Acad::ErrorStatus readItem(resbuf* item) override;
  Acad::ErrorStatus pushBackItem() override;
  bool atSubclassData(const ACHAR* subClassName) override;
  bool atEOF() override { return pos_ >= count_; }
  bool atEndOfObject() override;
  bool atExtendedData() override;
  bool vxHasSubclassMarkers() const override { return !lenient_; }
  Acad::ErrorStatus writeItem(const resbuf&) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeObjectId(AcDb::DxfCode, const AcDbObjectId&) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeString(AcDb::DxfCode, const ACHAR*) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeBool(AcDb::DxfCode, bool) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeInt8(AcDb::DxfCode, Adesk::Int8) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeInt16(AcDb::DxfCode, Adesk::Int16) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeInt32(AcDb::DxfCode, Adesk::Int32) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeInt64(AcDb::DxfCode, Adesk::Int64) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeUInt16(AcDb::DxfCode, Adesk::UInt16) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeUInt32(AcDb::DxfCode, Adesk::UInt32) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeDouble(AcDb::DxfCode, double, int) override { return Acad::eIsReading; }
  Acad::ErrorStatus writePoint2d(AcDb::DxfCode, const AcGePoint2d&, int) override { return Acad::eIsReading; }
  Acad::ErrorStatus writePoint3d(AcDb::DxfCode, const AcGePoint3d&, int) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeVector3d(AcDb::DxfCode, const AcGeVector3d&, int) override {
    return Acad::eIsReading;
  }
  Acad::ErrorStatus writeAngle(AcDb::DxfCode, double, int) override { return Acad::eIsReading; }
  Acad::ErrorStatus writeBinaryChunk(AcDb::DxfCode, const ads_binary&) override { return Acad::eIsReading; }

 private:
  AcDbDatabase* db_;
  TextDecoder& text_;
  Resolver resolve_;
  void* ctx_;
  const Item* items_ = nullptr;
  size_t count_ = 0;
  size_t pos_ = 0;
  bool lenient_ = false;
  bool badText_ = false;
  bool nulText_ = false;
  Acad::ErrorStatus status_ = Acad::eOk;
  // Strings and chunks handed out for the current object; the buffers are
  // reused from one object to the next.
  std::vector<std::wstring> strings_;
  size_t usedStrings_ = 0;
  std::vector<std::vector<char>> chunks_;
  size_t usedChunks_ = 0;
  std::wstring scratch_;
};

// What a write leaves out: with options, only the given entities go into
// model space (in this order, from whatever block they are in), the
// insertion base is base, and groups and draw order are not written.
struct WriteOptions {
  std::vector<AcDbObjectId> entities;
  AcGePoint3d base;
};
Acad::ErrorStatus writeDxfText(AcDbDatabase* db, std::string& out, const WriteOptions* opt);
// The same in two parts (header and classes, then the rest), for writing
// to a file without joining them.
Acad::ErrorStatus writeDxfText(AcDbDatabase* db, std::string& head, std::string& body,
                               const WriteOptions* opt);

// Pauses the spatial index upkeep of db for the life of the scope; the
// index of the blocks changed meanwhile is built when the outermost scope
// ends.
class IndexPause {
 public:
  explicit IndexPause(AcDbDatabase* db);
  ~IndexPause();
  IndexPause(const IndexPause&) = delete;
  IndexPause& operator=(const IndexPause&) = delete;

 private:
  AcDbDatabase* db_;
};

// Whether a group code holds a point whose Y and Z follow as code+10 and
// code+20.
inline bool isPointCode(int c) {
  return (c >= 10 && c <= 17) || (c >= 110 && c <= 112) || c == 210 || (c >= 1010 && c <= 1013);
}

// rbKindOf for the group codes of files (-5 to 1071), from a table.
inline RbKind groupKind(int code) {
  struct Table {
    RbKind kinds[1077];
    Table() {
      for (int c = -5; c <= 1071; ++c) kinds[c + 5] = rbKindOf(c);
    }
  };
  static const Table table;
  return code >= -5 && code <= 1071 ? table.kinds[code + 5] : rbKindOf(code);
}

}  // namespace dxf
}  // namespace vxhost
