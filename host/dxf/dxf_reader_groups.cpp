// The DXF reader, pass 1: the file split into groups (code, value, line),
// on several threads for a large file.
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "dxf/dxf_reader_internal.h"

namespace vxhost {
namespace dxf {
namespace reader {

namespace {

// The line feeds in [p, e), eight bytes at a time.
size_t countLineFeeds(const char* p, const char* e) {
  size_t n = 0;
  for (; p < e && (reinterpret_cast<std::uintptr_t>(p) & 7); ++p) n += *p == '\n';
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow = kOnes * 0x7F, kHigh = kOnes * 0x80;
  constexpr std::uint64_t kFeeds = kOnes * '\n';
  for (; e - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t x = w ^ kFeeds;
    // The high bit of each byte of x that is not zero (exact, no carries
    // between bytes).
    std::uint64_t nonzero = ((x & kLow) + kLow) | x;
    // One per line feed in each byte, summed into the top byte by the
    // multiplication (no more than 8, so no byte overflows).
    n += static_cast<size_t>((((~nonzero & kHigh) >> 7) * kOnes) >> 56);
  }
  for (; p < e; ++p) n += *p == '\n';
  return n;
}

// Runs f(0) .. f(n - 1), f(0) on the calling thread and each other on a
// thread of its own (or on the calling thread, when the system will not
// start one). Every thread is joined; then the first exception of any of
// them (memory that ran out) is thrown on.
template <typename F>
void inParallel(unsigned n, F f) {
  std::vector<std::exception_ptr> failed(n);
  auto run = [&](unsigned k) {
    try {
      f(k);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(n > 0 ? n - 1 : 0);
  for (unsigned k = 1; k < n; ++k) {
    try {
      pool.emplace_back(run, k);
    } catch (...) {
      run(k);
    }
  }
  if (n > 0) run(0u);
  for (auto& t : pool) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace

Acad::ErrorStatus Reader::split() {
  if (size_ >= 0xFFFFFFF0u) {
    error(0, "the file is larger than 4 GB");
    return Acad::eBadDwgFile;
  }
  const char* p = data_;
  const char* end = data_ + size_;
  if (size_ >= 18 && std::memcmp(p, "AutoCAD Binary DXF", 18) == 0) {
    error(1, "binary DXF is not read; save the drawing as text DXF");
    return Acad::eBadDwgFile;
  }
  if (size_ >= 6 && std::memcmp(p, "AC10", 4) == 0 && std::memchr(p, 0, std::min<size_t>(size_, 128))) {
    error(1, "this is a DWG file; only text DXF is read");
    return Acad::eBadDwgFile;
  }
  // Text DXF holds no NUL byte; one near the start marks a binary file.
  if (std::memchr(p, 0, std::min<size_t>(size_, 4096))) {
    error(1, "the file holds NUL bytes: it is not a text DXF file");
    return Acad::eBadDwgFile;
  }
  if (size_ >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  // Every group is two lines. A large file is split in parts, each from a
  // line whose number is known by counting the line feeds before it, moved
  // on by one line where that number is odd so that every part starts with
  // a group code; each part then fills its own place among the groups.
  unsigned parts = threads_ > 1 && (forced_ || size_ >= (8u << 20)) ? threads_ : 1;
  std::vector<const char*> at{p};
  for (unsigned k = 1; k < parts; ++k) {
    const char* q = std::max(at.back(), p + static_cast<size_t>(end - p) / parts * k);
    const char* nl = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
    const char* b = nl ? nl + 1 : end;
    if (b > at.back() && b < end) at.push_back(b);
  }
  at.push_back(end);
  parts = static_cast<unsigned>(at.size() - 1);
  std::vector<size_t> feeds(parts);
  inParallel(parts, [&](unsigned k) { feeds[k] = countLineFeeds(at[k], at[k + 1]); });
  std::vector<size_t> before(parts);  // lines before each part
  size_t lines = 0;
  for (unsigned k = 0; k < parts; ++k) {
    if (lines % 2 == 1) {
      // The value line at the start goes to the part before.
      const char* nl =
          static_cast<const char*>(std::memchr(at[k], '\n', static_cast<size_t>(at[k + 1] - at[k])));
      at[k] = nl ? nl + 1 : at[k + 1];
      if (nl) {
        ++feeds[k - 1];
        --feeds[k];
      }
      ++lines;
    }
    before[k] = lines;
    lines += feeds[k];
  }
  // A last line without its line feed counts too.
  if (end > p && end[-1] != '\n') ++lines;
  if (lines / 2 + 1 >= 0xFFFFFFFFu) {
    error(0, "the file has too many lines");
    return Acad::eBadDwgFile;
  }
  raw_.allocate(lines / 2 + 1);
  std::vector<SplitPart> done(parts);
  inParallel(parts, [&](unsigned k) {
    done[k] = splitPart(at[k], at[k + 1], static_cast<std::uint32_t>(before[k]), raw_.data() + before[k] / 2);
  });
  // The first error in the file is the one a split from the start meets
  // first: parts after it do not matter.
  for (unsigned k = 0; k < parts; ++k) {
    const SplitPart& part = done[k];
    if (part.es != Acad::eOk) {
      error(part.errorLine, part.why);
      return part.es;
    }
    starts_ += part.starts;
    if (k + 1 == parts) {
      raw_.resize(before[k] / 2 + part.groups);
      if (raw_.empty()) {
        error(part.line, "the file holds no DXF groups");
        return Acad::eBadDwgFile;
      }
    }
  }
  return Acad::eOk;
}

// Splits [p, end), which starts on a group code whose line is line + 1,
// into out. Only the last part of the file may end inside a group.
SplitPart Reader::splitPart(const char* p, const char* end, std::uint32_t line, Raw* out) const {
  SplitPart part;
  size_t count = 0;
  auto fail = [&](std::uint32_t at, std::string why, Acad::ErrorStatus es) {
    part.es = es;
    part.errorLine = at;
    part.why = std::move(why);
    part.groups = count;
    part.line = line;
    return part;
  };
  auto nextLine = [&](std::string_view& text) -> bool {
    if (p >= end) return false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    const char* e = stop;
    if (e > p && e[-1] == '\r') --e;
    text = std::string_view(p, static_cast<size_t>(e - p));
    p = nl ? nl + 1 : end;
    ++line;
    return true;
  };
  std::string_view c, v;
  while (p < end) {
    // The common form, read in place: a code of up to four digits (a minus
    // before it for the small negative ones), blanks around it, then the
    // value line. Anything else takes the general path below.
    {
      const char* q = p;
      while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
      bool neg = q < end && *q == '-';
      if (neg) ++q;
      int code = 0, digits = 0;
      while (q < end && digits < 5 && static_cast<unsigned>(*q - '0') < 10) {
        code = code * 10 + (*q - '0');
        ++q;
        ++digits;
      }
      while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
      if (digits >= 1 && digits <= 4 && q < end && *q == '\n' && code <= (neg ? 5 : 1071)) {
        if (neg) code = -code;
        p = q + 1;
        ++line;
        if (p >= end)
          return fail(line, "group " + std::to_string(code) + " has no value (the file ends)",
                      Acad::eBadDxfSequence);
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* e = nl ? nl : end;
        if (e > p && e[-1] == '\r') --e;
        out[count++] = Raw{static_cast<std::uint32_t>(p - data_), static_cast<std::uint32_t>(e - p),
                           static_cast<std::int32_t>(code)};
        part.starts += code == 0;
        p = nl ? nl + 1 : end;
        ++line;
        continue;
      }
    }
    if (!nextLine(c)) break;
    std::string_view t = trim(c);
    if (t.empty() && p >= end) break;  // a final empty line
    long long code = 0;
    bool ok = !t.empty() && t.size() <= 6;
    if (ok) {
      // Group codes are short integers: read by hand, the common case.
      size_t k = t[0] == '-' ? 1 : 0;
      ok = k < t.size();
      for (; ok && k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9')
          ok = false;
        else
          code = code * 10 + (t[k] - '0');
      }
      if (t[0] == '-') code = -code;
    }
    if (!ok || code < -5 || code > 1071)
      return fail(line, "a group code was expected, found \"" + std::string(t.substr(0, 40)) + "\"",
                  Acad::eBadDxfSequence);
    std::uint32_t codeLine = line;
    if (!nextLine(v))
      return fail(codeLine, "group " + std::to_string(code) + " has no value (the file ends)",
                  Acad::eBadDxfSequence);
    out[count++] = Raw{static_cast<std::uint32_t>(v.data() - data_), static_cast<std::uint32_t>(v.size()),
                       static_cast<std::int32_t>(code)};
    part.starts += code == 0;
  }
  part.groups = count;
  part.line = line;
  return part;
}

}  // namespace reader
}  // namespace dxf
}  // namespace vxhost
