// Numbers and texts in their DXF forms, and the filers that write and read
// the groups of one object.
#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "dxf/dxf_internal.h"

namespace vxhost {

namespace {
// Both directions of angle conversion use this one value. The exact match that writeAngle looks
// for depends on toResbuf multiplying by the same kPi / 180.0.
constexpr double kPi = 3.14159265358979323846;
}  // namespace
namespace dxf {

// ---- numbers ----

void appendDouble(std::string& out, double v) {
  // to_chars gives the shortest digits that read back to exactly the same double, whatever the
  // locale.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  size_t n = static_cast<size_t>(r.ptr - buf);
  out.append(buf, n);
  bool plain = true;
  // A whole number such as 5 comes out as "5" and gets ".0", so the text still shows a real. Forms
  // with a point or an exponent (1e+20) stay as they are, and the letters n and i catch nan and
  // inf.
  for (size_t i = 0; i < n; ++i)
    if (buf[i] == '.' || buf[i] == 'e' || buf[i] == 'n' || buf[i] == 'i') plain = false;
  if (plain) out.append(".0", 2);
}

void appendInt(std::string& out, long long v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void appendHex(std::string& out, std::uint64_t v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  // to_chars writes lower case digits, but handles are written here in upper case: 1f becomes 1F.
  // Zero gives "0", and no leading zeros are added.
  for (char* p = buf; p < r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// Cuts blanks, tabs and carriage returns from both ends, so a value from a file with CR LF line
// ends still parses. The result is a view into the caller's buffer and lives only as long as that
// does.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool parseDouble(std::string_view s, double& v) {
  s = trim(s);
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus sign, so a plus is skipped here. A lone "+" leaves
  // nothing and fails.
  if (*b == '+') ++b;
  if (b == e) return false;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Subnormal and huge values: the sign and size are what matter here.
    return false;
  }
  // The whole text must be used up ("1.5x" fails), and the words inf and nan, which from_chars
  // accepts, are refused. After a false answer v may already have been changed, so callers must
  // not use it.
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

bool parseInt(std::string_view s, long long& v) {
  s = trim(s);
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  if (r.ec == std::errc() && r.ptr == e) return true;
  // Some writers put integers as reals ("1.0").
  double d = 0;
  // "1.0" stops the integer parse at the point and is then taken as the real 1.0, giving 1; "2.5"
  // fails the floor test. The limit of 9.0e18 lies below 2^63, about 9.22e18, so the cast cannot
  // overflow.
  if (parseDouble(s, d) && d == std::floor(d) && std::fabs(d) < 9.0e18) {
    v = static_cast<long long>(d);
    return true;
  }
  return false;
}

bool parseHex(std::string_view s, std::uint64_t& v) {
  s = trim(s);
  // Sixteen hex digits fill 64 bits; longer text is refused even when its extra digits are leading
  // zeros.
  if (s.empty() || s.size() > 16) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// ---- texts ----

void appendFileText(std::string& out, const wchar_t* s) {
  if (!s) return;
  // The loop header does not step i. Each branch must move it on: nextCodePoint through its last
  // argument, the others by the ++i below.
  for (std::size_t i = 0; s[i];) {
    auto c = static_cast<std::uint32_t>(s[i]);
    if (c >= 0x80) {
      utf8::appendCodePoint(out, utf8::nextCodePoint(s, utf8::kToNul, i));
      continue;
    }
    ++i;
    if (c < 0x20) {
      // Control characters travel as caret escapes (^J for a line feed).
      out.push_back('^');
      // Adding 0x40 turns a line feed, 0x0A, into J, written ^J. A raw line feed would end the
      // value early, since each group value takes one line.
      out.push_back(static_cast<char>(c + 0x40));
    } else if (c == '^') {
      // A real caret is written as caret and blank, so that unescape does not take it and the
      // character after it for a control character.
      out.append("^ ", 2);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

// Chooses how decode reads bytes above 0x7F. An unknown page, or one that iconv cannot open,
// answers false and leaves the former setting in force.
bool TextDecoder::setCodePage(std::string_view page) {
  page = trim(page);
  std::string p(page);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& ch : p) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const char* from = nullptr;
  if (p == "UTF-8" || p == "UTF8") {
    // An open converter may stay behind here; decode tests utf8_ first, so it is not used, and a
    // later call or the destructor closes it.
    utf8_ = true;
    return true;
  }
  static const struct {
    const char* page;
    const char* iconvName;
  } kPages[] = {
      {"ANSI_1250", "CP1250"}, {"ANSI_1251", "CP1251"}, {"ANSI_1252", "CP1252"}, {"ANSI_1253", "CP1253"},
      {"ANSI_1254", "CP1254"}, {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"}, {"ANSI_1257", "CP1257"},
      {"ANSI_1258", "CP1258"}, {"ANSI_874", "CP874"},   {"ANSI_932", "CP932"},   {"ANSI_936", "GBK"},
      {"ANSI_949", "CP949"},   {"ANSI_950", "BIG5"},    {"ANSI_1361", "JOHAB"},  {"DOS437", "CP437"},
      {"DOS850", "CP850"},     {"DOS852", "CP852"},     {"DOS866", "CP866"},     {"ISO8859-1", "ISO-8859-1"},
      {"GB2312", "GBK"},       {"BIG5", "BIG5"},
  };
  for (const auto& e : kPages)
    if (p == e.page) from = e.iconvName;
  if (!from) return false;
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The old converter is closed only once the new one is open, so a failed open loses nothing.
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
  iconv_ = cd;
  iconvName_ = from;
  utf8_ = false;
  return true;
}

// Takes over the other decoder's setting but opens a converter of its own, because an iconv
// descriptor carries conversion state and each decoder closes the one it holds. If that open
// fails, this decoder falls back to UTF-8 and answers false.
bool TextDecoder::adopt(const TextDecoder& other) {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
  iconv_ = nullptr;
  iconvName_ = nullptr;
  utf8_ = other.utf8_;
  if (!other.iconv_) return true;
  iconv_t cd = iconv_open("UTF-8", other.iconvName_);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    utf8_ = true;
    return false;
  }
  iconv_ = cd;
  iconvName_ = other.iconvName_;
  return true;
}

namespace {

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// \U+XXXX escapes of older files, and caret escapes (^J, "^ ").
void unescape(std::wstring& s, bool unicodeEscapes) {
  // Leaves the text untouched when it holds no escape, which saves building a copy.
  if (s.find(L'^') == std::wstring::npos && (!unicodeEscapes || s.find(L"\\U+") == std::wstring::npos))
    return;
  std::wstring r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c == L'^' && i + 1 < s.size()) {
      wchar_t n = s[i + 1];
      if (n == L' ') {
        r.push_back(L'^');
        ++i;
        continue;
      }
      // Undoes what appendFileText does: J is 0x4A, less 0x40 gives 0x0A, a line feed. The range
      // ends at 0x5F, which gives 0x1F. A caret before any other character, or at the end of the
      // text, is kept as it stands.
      if (n >= L'@' && n <= L'_') {
        r.push_back(static_cast<wchar_t>(n - L'@'));
        ++i;
        continue;
      }
    }
    // The escape takes seven characters, s[i] to s[i + 6], hence the bound. \U+00B0 becomes the
    // one character 0xB0; if one of the four digits is not hex, the backslash is copied and the
    // rest is read as plain text.
    if (unicodeEscapes && c == L'\\' && i + 6 < s.size() && s[i + 1] == L'U' && s[i + 2] == L'+') {
      int v = 0;
      bool ok = true;
      for (size_t k = 3; k < 7; ++k) {
        int d = hexDigit(s[i + k]);
        if (d < 0) ok = false;
        v = v * 16 + (d < 0 ? 0 : d);
      }
      if (ok) {
        r.push_back(static_cast<wchar_t>(v));
        i += 6;
        continue;
      }
    }
    r.push_back(c);
  }
  s.swap(r);
}

}  // namespace

// Turns the raw bytes of one value into wide text: plain ASCII is copied, other bytes go through
// UTF-8 or the code page, and then escapes are resolved. False means that some bytes were not
// valid, yet out still holds usable text. hadNul_ tells only about the latest call.
bool TextDecoder::decode(std::string_view raw, std::wstring& out) {
  hadNul_ = false;
  bool ascii = true, escapes = false;
  for (char ch : raw) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      // Stopping here can leave escapes unset, which does no harm: it is looked at only for pure
      // ASCII, and other text always goes through unescape.
      break;
    }
    // A zero byte counts as an escape too, so that such text does not leave by the short way
    // before the replacement at the end.
    if (ch == '^' || ch == '\\' || ch == 0) escapes = true;
  }
  bool ok = true;
  if (ascii) {
    out.assign(raw.begin(), raw.end());
    // Plain text, the common case: nothing to unescape.
    if (!escapes) return true;
  } else if (utf8_ || !iconv_) {
    out.clear();
    ok = utf8::appendDecoded(out, raw);
  } else {
    scratch_.resize(raw.size() * 4 + 4);
    // Puts the converter back in its initial state, so that a broken sequence in one text cannot
    // affect the next.
    iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    char* o = &scratch_[0];
    size_t outLeft = scratch_.size();
    while (inLeft > 0) {
      size_t r = iconv(static_cast<iconv_t>(iconv_), &in, &inLeft, &o, &outLeft);
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) break;
      // A byte not valid in the code page: replaced, and the text flagged.
      ok = false;
      // iconv stops with in at the offending byte. Just that byte is skipped and U+FFFD, three
      // bytes in UTF-8, takes its place; conversion then goes on. A multibyte character cut off at
      // the end of the text is handled the same way.
      ++in;
      --inLeft;
      if (outLeft >= 3) {
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        outLeft -= 3;
      }
    }
    out.clear();
    // The converter's output is UTF-8, so wide text is made in a second step. Escapes must wait
    // until after it: in code pages such as 932 the second byte of a character can equal a
    // backslash or caret.
    utf8::appendDecoded(out, std::string_view(scratch_.data(), scratch_.size() - outLeft));
  }
  // Older files escape what their code page lacks; some newer writers
  // still do, so the escapes are decoded in every version.
  unescape(out, true);
  // No text holds U+0000 (it would end the text for every caller): one
  // written as an escape or a byte becomes U+FFFD.
  for (wchar_t& c : out)
    if (c == 0) {
      c = 0xFFFD;
      hadNul_ = true;
    }
  return ok;
}

// ---- writing ----

void OutFiler::code(int c) {
  // Pads the code to three places, as in "  0", " 10" and "100"; longer codes such as 1001 are
  // written in full.
  if (c >= 0 && c < 10) {
    out_.append("  ", 2);
  } else if (c >= 10 && c < 100) {
    out_.push_back(' ');
  }
  appendInt(out_, c);
  out_.push_back('\n');
}

void OutFiler::str(int c, const wchar_t* s) {
  code(c);
  appendFileText(out_, s);
  out_.push_back('\n');
}

// Writes the bytes as they are, without caret escapes, so s must not be null or contain a line
// break.
void OutFiler::str(int c, const char* s) {
  code(c);
  out_.append(s);
  out_.push_back('\n');
}

void OutFiler::real(int c, double v) {
  code(c);
  // parseDouble refuses inf and nan, so writing them would make a value that cannot be read back.
  if (!std::isfinite(v)) v = 0.0;
  appendDouble(out_, v);
  out_.push_back('\n');
}

void OutFiler::integer(int c, long long v) {
  code(c);
  appendInt(out_, v);
  out_.push_back('\n');
}

void OutFiler::handle(int c, std::uint64_t h) {
  code(c);
  appendHex(out_, h);
  out_.push_back('\n');
}

void OutFiler::id(int c, AcDbObjectId oid) {
  std::uint64_t h = 0;
  // A handle has meaning only within its own database. An id from another one is written as 0,
  // since its handle could belong to an unrelated object here.
  if (!oid.isNull() && oid.database() == db_) h = oid.handle().value();
  handle(c, h);
}

void OutFiler::point(int c, double x, double y, double z) {
  // The parts of a point lie ten codes apart: code 10 gives 10, 20 and 30, and code 210 gives 210,
  // 220 and 230.
  real(c, x);
  real(c + 10, y);
  real(c + 20, z);
}

void OutFiler::point2(int c, double x, double y) {
  real(c, x);
  real(c + 10, y);
}

Acad::ErrorStatus OutFiler::readItem(resbuf* item) {
  item->restype = static_cast<short>(AcDb::kDxfEnd);
  return Acad::eIsWriting;
}

// The group code alone decides which member of the resval union is read, so the caller must have
// filled the member that rbKindOf gives for that code. A code of no known kind writes nothing and
// answers eInvalidDxfCode.
Acad::ErrorStatus OutFiler::writeItem(const resbuf& rb) {
  int c = rb.restype;
  switch (rbKindOf(c)) {
    case RbKind::kReal:
      real(c, rb.resval.rreal);
      break;
    case RbKind::kPoint:
      // Codes of point kind outside these ranges stand for a single coordinate, so just the first
      // value is written.
      if (isPointCode(c) || (c >= 10 && c < 20) || c == 1010 || c == 1011 || c == 1012 || c == 1013)
        point(c, rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
      else
        real(c, rb.resval.rpoint[0]);
      break;
    case RbKind::kShort:
      integer(c, rb.resval.rint);
      break;
    case RbKind::kLong:
      integer(c, rb.resval.rlong);
      break;
    case RbKind::kInt64:
      integer(c, rb.resval.mnInt64);
      break;
    case RbKind::kString:
    case RbKind::kHandle:
      str(c, rb.resval.rstring ? rb.resval.rstring : L"");
      break;
    case RbKind::kName:
      id(c, AcDbObjectId().setFromOldId(rb.resval.rlname[0]));
      break;
    case RbKind::kBinary: {
      code(c);
      static const char kHex[] = "0123456789ABCDEF";
      for (short k = 0; k < rb.resval.rbinary.clen; ++k) {
        auto b = static_cast<unsigned char>(rb.resval.rbinary.buf[k]);
        // Each byte becomes two digits, high half first: 0x3A is written as 3A.
        out_.push_back(kHex[b >> 4]);
        out_.push_back(kHex[b & 15]);
      }
      out_.push_back('\n');
      break;
    }
    case RbKind::kNone:
      return Acad::eInvalidDxfCode;
  }
  return Acad::eOk;
}

Acad::ErrorStatus OutFiler::writeObjectId(AcDb::DxfCode c, const AcDbObjectId& oid) {
  id(c, oid);
  return Acad::eOk;
}

Acad::ErrorStatus OutFiler::writeString(AcDb::DxfCode c, const ACHAR* value) {
  str(c, value ? value : L"");
  // For an object in paper space, group 67 with value 1 has to follow directly after the
  // AcDbEntity marker, so it is slipped in here and the classes need not know about it.
  if (c == AcDb::kDxfSubclass && paperSpace_ && value && std::wcscmp(value, L"AcDbEntity") == 0)
    integer(67, 1);
  return Acad::eOk;
}

Acad::ErrorStatus OutFiler::writeBool(AcDb::DxfCode c, bool v) {
  integer(c, v ? 1 : 0);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeInt8(AcDb::DxfCode c, Adesk::Int8 v) {
  integer(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeInt16(AcDb::DxfCode c, Adesk::Int16 v) {
  integer(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeInt32(AcDb::DxfCode c, Adesk::Int32 v) {
  integer(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeInt64(AcDb::DxfCode c, Adesk::Int64 v) {
  integer(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeUInt16(AcDb::DxfCode c, Adesk::UInt16 v) {
  // The value widens to long long before printing, so 65535 stays 65535 and does not turn
  // negative.
  integer(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeUInt32(AcDb::DxfCode c, Adesk::UInt32 v) {
  integer(c, v);
  return Acad::eOk;
}
// The unnamed last argument is ignored, here and in the point and vector calls: reals are written
// with as many digits as they need.
Acad::ErrorStatus OutFiler::writeDouble(AcDb::DxfCode c, double v, int) {
  real(c, v);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writePoint2d(AcDb::DxfCode c, const AcGePoint2d& v, int) {
  point2(c, v.x, v.y);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writePoint3d(AcDb::DxfCode c, const AcGePoint3d& v, int) {
  point(c, v.x, v.y, v.z);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeVector3d(AcDb::DxfCode c, const AcGeVector3d& v, int) {
  point(c, v.x, v.y, v.z);
  return Acad::eOk;
}
// Angles are radians inside the host; the file keeps whatever the class
// writes, so this writes the value as given.
// Angles travel in degrees in the file: the shortest degrees that the
// reader turns back into exactly these radians, so that a drawing read and
// saved again writes the same text (the nearest degrees to the radians do
// not always read back to them).
Acad::ErrorStatus OutFiler::writeAngle(AcDb::DxfCode c, double radians, int) {
  double degrees = radians * 180.0 / kPi;
  if (std::isfinite(degrees)) {
    char buf[64];
    // Tries one significant digit, then two, up to 17, which are enough to identify any double.
    // For a quarter turn, "9e+01" already reads back as 90 and matches, and real writes 90.0. If
    // no try matches, the plain product is written.
    for (int precision = 1; precision <= 17; ++precision) {
      auto r = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::general, precision);
      double back = 0;
      if (parseDouble(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), back) &&
          back * (kPi / 180.0) == radians) {
        degrees = back;
        break;
      }
    }
  }
  real(c, degrees);
  return Acad::eOk;
}
Acad::ErrorStatus OutFiler::writeBinaryChunk(AcDb::DxfCode c, const ads_binary& v) {
  // Goes through writeItem, so c must be a code that rbKindOf counts as binary; otherwise another
  // union member would be read.
  resbuf rb{};
  rb.restype = static_cast<short>(c);
  rb.resval.rbinary = v;
  return writeItem(rb);
}

// ---- reading ----

InFiler::~InFiler() = default;

// Starts on the groups of another object. The items are borrowed and must outlive the reading.
// Text and binary buffers are kept for reuse, so pointers handed out earlier must not be used once
// reading goes on. The decoder, the resolver and degreeAngles_ stay as set.
void InFiler::reset(const Item* items, size_t count) {
  items_ = items;
  count_ = count;
  pos_ = 0;
  usedStrings_ = 0;
  usedChunks_ = 0;
  status_ = Acad::eOk;
  lenient_ = false;
  badText_ = false;
  nulText_ = false;
}

void InFiler::toResbuf(const Item& it, resbuf* rb) {
  rb->rbnext = nullptr;
  rb->restype = static_cast<short>(it.code);
  // Clears the whole union, so a group of no known kind comes out as zero rather than as leftovers
  // from the item before.
  std::memset(&rb->resval, 0, sizeof rb->resval);
  switch (groupKind(it.code)) {
    case RbKind::kReal:
      rb->resval.rreal = it.pt[0];
      // Only codes 50 and 51 are turned into radians, and only when degreeAngles_ is set; reals
      // under other codes are passed on as read.
      if (degreeAngles_ && (it.code == 50 || it.code == 51)) rb->resval.rreal *= kPi / 180.0;
      break;
    case RbKind::kPoint:
      rb->resval.rpoint[0] = it.pt[0];
      rb->resval.rpoint[1] = it.pt[1];
      rb->resval.rpoint[2] = it.pt[2];
      break;
    case RbKind::kShort:
      rb->resval.rint = static_cast<short>(it.i);
      break;
    case RbKind::kLong:
      rb->resval.rlong = static_cast<Adesk::Int32>(it.i);
      break;
    case RbKind::kInt64:
      rb->resval.mnInt64 = it.i;
      break;
    case RbKind::kString:
    case RbKind::kHandle: {
      // Every text read takes the next slot, so reading one does not overwrite the text of the
      // item before. An item pushed back and read again takes a new slot.
      if (usedStrings_ == strings_.size()) strings_.emplace_back();
      std::wstring& slot = strings_[usedStrings_++];
      if (!text_.decode(it.raw, slot)) badText_ = true;
      if (text_.hadNul()) nulText_ = true;
      // Valid for an empty text too: it then points at the terminating zero.
      rb->resval.rstring = &slot[0];
      break;
    }
    case RbKind::kName: {
      // The file holds a handle; resolve_ turns it into the object id that callers expect.
      AcDbObjectId id = resolve_(ctx_, static_cast<std::uint64_t>(it.i));
      rb->resval.rlname[0] = id.asOldId();
      break;
    }
    case RbKind::kBinary: {
      if (usedChunks_ == chunks_.size()) chunks_.emplace_back();
      std::vector<char>& buf = chunks_[usedChunks_++];
      std::string_view h = trim(it.raw);
      // clen is a short, so a chunk is cut at 32767 bytes. An odd last digit is dropped: "4A3"
      // gives the single byte 0x4A.
      size_t n = std::min<size_t>(h.size() / 2, 32767);
      // At least one byte is kept, so buf.data() is a usable pointer even when clen is 0.
      buf.assign(n ? n : 1, 0);
      for (size_t k = 0; k < n; ++k) {
        int hi = hexDigit(static_cast<wchar_t>(h[2 * k])), lo = hexDigit(static_cast<wchar_t>(h[2 * k + 1]));
        buf[k] = static_cast<char>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
      }
      rb->resval.rbinary.clen = static_cast<short>(n);
      rb->resval.rbinary.buf = buf.data();
      break;
    }
    case RbKind::kNone:
      break;
  }
}

Acad::ErrorStatus InFiler::readItem(resbuf* item) {
  // The position does not move at the end, so further reads give the same answer.
  if (pos_ >= count_) {
    item->rbnext = nullptr;
    item->restype = static_cast<short>(AcDb::kDxfEnd);
    return Acad::eEndOfFile;
  }
  toResbuf(items_[pos_++], item);
  return Acad::eOk;
}

Acad::ErrorStatus InFiler::pushBackItem() {
  // Steps back over the last item read. A read that answered eEndOfFile did not advance, so a push
  // back after it returns to the last real item.
  if (pos_ == 0) return Acad::eInvalidInput;
  --pos_;
  return Acad::eOk;
}

// Tests for the subclass marker with this name and steps over it when it matches. Otherwise the
// position stays, so the caller can try another name. In lenient mode the answer is true and
// nothing is consumed.
bool InFiler::atSubclassData(const ACHAR* name) {
  if (lenient_) return true;
  if (pos_ >= count_ || items_[pos_].code != AcDb::kDxfSubclass || !name) return false;
  // A marker of plain ASCII, the common case, compares without decoding.
  std::string_view raw = items_[pos_].raw;
  bool plain = true;
  for (char ch : raw)
    if (static_cast<unsigned char>(ch) >= 0x80 || ch == '^' || ch == '\\') plain = false;
  if (plain) {
    size_t k = 0;
    for (; k < raw.size() && name[k] != 0 && name[k] == static_cast<wchar_t>(raw[k]); ++k) {
    }
    // Both texts must end together: the marker AcDbLine against the name AcDbLine2 stops at k = 8
    // with a character left in the name, and fails.
    if (k != raw.size() || name[k] != 0) return false;
    ++pos_;
    return true;
  }
  if (!text_.decode(items_[pos_].raw, scratch_)) badText_ = true;
  if (text_.hadNul()) nulText_ = true;
  if (scratch_ != name) return false;
  ++pos_;
  return true;
}

// The object's own data ends at the last item or where extended data begins, whichever comes
// first; atExtendedData tells the two apart.
bool InFiler::atEndOfObject() { return pos_ >= count_ || items_[pos_].code == AcDb::kDxfRegAppName; }
bool InFiler::atExtendedData() { return pos_ < count_ && items_[pos_].code == AcDb::kDxfRegAppName; }

}  // namespace dxf
}  // namespace vxhost
