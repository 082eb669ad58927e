// The registry store: one text file of checksummed records, changed under a
// lock and replaced atomically.
#include "base/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/base_testing.h"
#include "base/cstring.h"

namespace vxhost {
namespace {

// Keeps a registry of keys and values in one text file and serves it through the platform's Reg*
// calls. Nothing is cached between calls: an open, query or create parses the file afresh, so it
// sees what other processes wrote. A change goes through changeStore, which takes gWriters and
// then a file lock, reloads the store, edits the copy in memory and swaps in a complete new file.
// Handles carry just a hive, a folded path and access bits, so they hold no pointer into a parsed
// store. gMutex guards the handle table, the load error and the hook.
constexpr const char* kHeader = "VXREG 1";
constexpr std::size_t kMaxStoreBytes = 64u << 20;
// The limit is inclusive: a value of exactly 1048576 bytes is accepted, one byte more is refused.
constexpr DWORD kMaxValueBytes = 1u << 20;
constexpr std::size_t kMaxKeyNameChars = 255;
// Sizes at the API are in bytes of the platform's own wchar_t, which is 4 on Linux, so a caller
// must not assume 2 bytes for a character.
constexpr DWORD kBytesPerChar = sizeof(wchar_t);

enum class Hive { kCurrentUser, kLocalMachine };

// Either text or bytes is in use, as isTextType decides from type; the other stays empty. Text is
// held without its terminating null.
struct Value {
  std::wstring name;  // as written first
  DWORD type = REG_SZ;
  std::wstring text;  // text types
  std::string bytes;  // other types
};

// The path keeps its letter case for display and for the file, while lookups go through the folded
// path in the Store key.
struct Key {
  std::wstring path;                     // as created
  std::map<std::wstring, Value> values;  // by folded name
};

// Keys by hive and folded path ("" is the hive's root).
using Store = std::map<std::pair<int, std::wstring>, Key>;

// Names a key without pinning it: the key is looked up again at each use and may be gone by then.
struct Handle {
  Hive hive;
  std::wstring path;  // folded
  REGSAM access;
};

std::mutex gMutex;  // handles, the last load error, the hook; and in-process writers
std::map<std::uintptr_t, Handle> gHandles;
// Numbers only go up and are not handed out again, so a closed handle does not come to mean
// another key.
std::uintptr_t gNextHandle = 0x1000;
// Holds the outcome of the latest load; a load without trouble sets it back to empty.
std::wstring gLoadError;
RegistrySaveHook gSaveHook = nullptr;

// Gives the form used as map key for paths and value names, so that names differing only in case
// meet. Stored paths and lookups must both pass through here, or they will not match. The text is
// cut at its first null character.
std::wstring fold(const std::wstring& s) {
  CString c(s.c_str());
  c.MakeUpper();
  return std::wstring(static_cast<const wchar_t*>(c), c.GetLength());
}

std::string utf8(const std::wstring& s) { return CString(s.c_str()).toUtf8(); }
std::wstring wide(const std::string& s) {
  CString c = CString::fromUtf8(s);
  return std::wstring(static_cast<const wchar_t*>(c), c.GetLength());
}

// CRC-32 (the polynomial 0xEDB88320 of zlib and PNG).
std::uint32_t crc32(const char* p, std::size_t n) {
  // The table is built once, on first use; call_once lets several threads arrive here together.
  static std::uint32_t table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  });
  // Starting from all ones and inverting at the end is part of the standard CRC. With n = 0 the
  // two cancel and the result is 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ static_cast<unsigned char>(p[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Field text: '%', tab, line feed and carriage return as %XX.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == '%' || ch == '\t' || ch == '\n' || ch == '\r') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(ch));
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses escape and fails on a '%' that lacks two hex digits after it. On failure out holds the
// part decoded so far and must not be used.
bool unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // In "%41" the '%' is at 0 and 0 + 2 is below the length 3, so it passes; "%4" has length 2
    // and is refused.
    if (i + 2 >= s.size()) return false;
    int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Two digits make a byte, so an odd length is damage. Empty input is valid and gives an empty
// value.
bool fromHex(const std::string& s, std::string& out) {
  out.clear();
  if (s.size() % 2) return false;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Decides both the file encoding (escaped text or hex) and which member of Value is used, so
// parsing, formatting, query and set must all ask it. Types other than these two are kept as raw
// bytes.
bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

const char* hiveName(int hive) { return hive == static_cast<int>(Hive::kLocalMachine) ? "HKLM" : "HKCU"; }

std::vector<std::string> splitTabs(const std::string& line) {
  // Starting with one empty field keeps empty fields countable: n tabs always give n + 1 fields,
  // even at the end of the line. parseStore relies on this for values with an empty name or empty
  // data.
  std::vector<std::string> out(1);
  for (char ch : line) {
    if (ch == '\t')
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

// Adds the key and every key above it.
Key& ensureKey(Store& store, int hive, const std::wstring& displayPath) {
  // Recursion goes up one level at a time and stops at an existing key or at the root "". For
  // "A\B\C" in an empty hive it adds "", "A", "A\B" and then "A\B\C". A key that exists keeps the
  // case it was created with.
  std::wstring folded = fold(displayPath);
  auto it = store.find({hive, folded});
  if (it != store.end()) return it->second;
  std::size_t cut = displayPath.rfind(L'\\');
  if (!displayPath.empty())
    ensureKey(store, hive, cut == std::wstring::npos ? L"" : displayPath.substr(0, cut));
  // References into a std::map survive later insertions, so a caller may hold the returned key
  // while others are added.
  Key& k = store[{hive, folded}];
  k.path = displayPath;
  return k;
}

std::string storeFolder() {
  // The first source that is set wins: the explicit folder, then the XDG configuration folder,
  // then the home folder from the environment or the user database. XDG_CONFIG_HOME counts only
  // when it is an absolute path.
  const char* dir = std::getenv("VARNOX_REGISTRY_DIR");
  if (dir && *dir) return dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/varnox/registry";
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  }
  if (h.empty()) h = "/tmp";
  return h + "/.config/varnox/registry";
}

std::string storeFile(const std::string& folder) { return folder + "/registry.txt"; }

// Parses the store's text: every record that reads whole, and in error a
// description of what did not.
Store parseStore(const std::string& text, std::wstring& error) {
  Store store;
  // Both roots exist even in an empty store, so opening a hive's root path finds a key.
  ensureKey(store, static_cast<int>(Hive::kCurrentUser), L"");
  ensureKey(store, static_cast<int>(Hive::kLocalMachine), L"");
  std::size_t bad = 0, lineNo = 0, firstBad = 0;
  std::size_t pos = 0;
  bool headerSeen = false;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    bool complete = end != std::string::npos;
    std::string line = text.substr(pos, complete ? end - pos : std::string::npos);
    pos = complete ? end + 1 : text.size();
    ++lineNo;
    // Only the first line can be the header. Any other first line is tried as a record, so a store
    // that lost its header still gives up its good records.
    if (lineNo == 1 && line == kHeader) {
      headerSeen = true;
      continue;
    }
    auto fail = [&] {
      // The post-increment makes the test true for the first failure alone, so firstBad keeps the
      // earliest line number.
      if (!bad++) firstBad = lineNo;
    };
    std::size_t lastTab = line.rfind('\t');
    // A record ends in a tab and eight hex digits, hence 9 characters from the last tab on. A last
    // line without its line feed was cut off in writing and counts as damaged even if its checksum
    // would fit.
    if (!complete || lastTab == std::string::npos || line.size() - lastTab != 9) {
      fail();
      continue;
    }
    std::uint32_t sum = 0;
    bool sumOk = true;
    for (std::size_t i = lastTab + 1; i < line.size(); ++i) {
      int d = hexDigit(line[i]);
      if (d < 0) sumOk = false;
      sum = sum * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    // The checksum covers the line up to, but not including, the last tab, which is the same span
    // emit in formatStore sums.
    if (!sumOk || crc32(line.data(), lastTab) != sum) {
      fail();
      continue;
    }
    // Split before unescaping: an escaped tab inside a field must not be taken for a separator.
    std::vector<std::string> f = splitTabs(line.substr(0, lastTab));
    int hive = -1;
    if (f.size() >= 3) {
      if (f[1] == "HKLM") hive = static_cast<int>(Hive::kLocalMachine);
      if (f[1] == "HKCU") hive = static_cast<int>(Hive::kCurrentUser);
    }
    std::string path, name, payload;
    if (hive < 0 || !unescape(f[2], path)) {
      fail();
      continue;
    }
    // Layouts are K, hive, path (3 fields) and V, hive, path, name, type, data (6 fields).
    if (f[0] == "K" && f.size() == 3) {
      ensureKey(store, hive, wide(path));
      continue;
    }
    if (f[0] != "V" || f.size() != 6 || !unescape(f[3], name)) {
      fail();
      continue;
    }
    char* endp = nullptr;
    unsigned long type = std::strtoul(f[4].c_str(), &endp, 10);
    // unsigned long may be wider than DWORD, so larger numbers are refused here rather than cut
    // short by the cast below.
    if (f[4].empty() || *endp || type > 0xFFFFFFFFul) {
      fail();
      continue;
    }
    Value v;
    v.name = wide(name);
    v.type = static_cast<DWORD>(type);
    bool ok = isTextType(v.type) ? unescape(f[5], payload) : fromHex(f[5], v.bytes);
    if (!ok) {
      fail();
      continue;
    }
    if (isTextType(v.type)) v.text = wide(payload);
    // Value records create their key when needed, which is why formatStore writes no K line for a
    // key with values. If two records name the same value, the later one wins.
    ensureKey(store, hive, wide(path)).values[fold(v.name)] = v;
  }
  // An empty text is a new store and no error. Otherwise a missing header makes the error
  // non-empty, which loadStore reports as damage even when each record was good.
  if (!text.empty() && !headerSeen) error = L"the store has no header line; ";
  if (bad) {
    error += L"" + std::to_wstring(bad) + L" damaged record(s) passed over, the first at line " +
             std::to_wstring(firstBad);
  }
  return store;
}

std::string formatStore(const Store& store) {
  std::string out = std::string(kHeader) + "\n";
  // Takes the record without checksum or line feed and adds both. Fields must already be escaped,
  // since a raw line feed would split the record.
  auto emit = [&](std::string line) {
    char sum[16];
    std::snprintf(sum, sizeof sum, "\t%08X\n", crc32(line.data(), line.size()));
    out += line;
    out += sum;
  };
  for (const auto& entry : store) {
    const Key& k = entry.second;
    std::string head = std::string(hiveName(entry.first.first)) + "\t" + escape(utf8(k.path));
    // parseStore adds the roots by itself, so an empty root needs no record.
    if (k.path.empty() && k.values.empty()) continue;
    // A key with values needs no line of its own.
    if (k.values.empty()) emit("K\t" + head);
    for (const auto& vv : k.values) {
      const Value& v = vv.second;
      emit("V\t" + head + "\t" + escape(utf8(v.name)) + "\t" + std::to_string(v.type) + "\t" +
           (isTextType(v.type) ? escape(utf8(v.text)) : toHex(v.bytes)));
    }
  }
  return out;
}

// Reads the whole file; false (with errno) when it cannot be read. A missing
// file reads as empty.
bool readAll(const std::string& file, std::string& text, bool& truncated) {
  text.clear();
  truncated = false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file counts as success with empty text, which is what lets the first change create
  // the store.
  if (fd < 0) return errno == ENOENT;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, and the caller builds its message from the read's error.
      int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    // Takes no more than the room left, so text never grows past kMaxStoreBytes and the
    // subtraction cannot wrap.
    std::size_t take = std::min(static_cast<std::size_t>(n), kMaxStoreBytes - text.size());
    text.append(buf, take);
    if (text.size() >= kMaxStoreBytes) {
      truncated = true;
      break;
    }
  }
  ::close(fd);
  return true;
}

// Loads the store; false when the file exists but cannot be read.
bool loadStore(const std::string& folder, Store& store, std::string* rawText = nullptr,
               bool* damaged = nullptr) {
  std::string text;
  bool truncated = false;
  if (!readAll(storeFile(folder), text, truncated)) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLoadError = L"the store cannot be read: " + wide(std::strerror(errno));
    return false;
  }
  std::wstring error;
  store = parseStore(text, error);
  if (truncated) error = L"the store is larger than 64 MB and was read only in part; " + error;
  if (rawText) *rawText = std::move(text);
  // Tells changeStore that a rewrite would lose something the file still holds, so the raw text
  // has to be set aside first.
  if (damaged) *damaged = !error.empty();
  std::lock_guard<std::mutex> lock(gMutex);
  gLoadError = error;
  return true;
}

// write may accept fewer bytes than asked, so the loop goes on from where the last call stopped.
// After a signal it tries again.
bool writeAllFd(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void callHook(const char* step) {
  RegistrySaveHook hook;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // The hook is copied out and called without gMutex, so it may use functions that lock it.
    // gWriters and the file lock are still held at that point, so a hook that changes the registry
    // would wait for itself.
    hook = gSaveHook;
  }
  if (hook) hook(step);
}

// Replaces file by text through a flushed temporary file.
bool replaceFile(const std::string& folder, const std::string& file, const std::string& text, bool hooked) {
  // The temporary file lies in the same folder because rename is atomic only within one file
  // system. Readers take no lock and depend on this: they open either the old file or the new one,
  // never a half-written one.
  std::string tmp = file + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Writing in two halves gives the hook a moment at which the temporary file is incomplete and
  // the real one untouched.
  std::size_t half = text.size() / 2;
  bool ok = writeAllFd(fd, text.data(), half);
  if (ok && hooked) callHook("half-written");
  ok = ok && writeAllFd(fd, text.data() + half, text.size() - half);
  // The data must reach the disk before the rename does, or a crash could leave the new name on an
  // empty or partial file.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that the descriptor is closed even after an earlier step has failed.
  ok = (::close(fd) == 0) && ok;
  if (ok && hooked) callHook("flushed");
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself last through a crash. The new file is already in
  // place, so a failure here is not reported.
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

bool makeFolders(const std::string& folder) {
  std::string part;
  std::size_t pos = 0;
  while (pos <= folder.size()) {
    std::size_t next = folder.find('/', pos);
    if (next == std::string::npos) next = folder.size();
    // Creates each prefix in turn: "/a/b" gives "" (skipped), "/a" and "/a/b".
    part = folder.substr(0, next);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    pos = next + 1;
  }
  struct stat st;
  // EEXIST is also reported for a plain file of that name, so the last step checks that the path
  // really is a folder.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs change on the store under the lock and writes the store back when
// change reports that it changed it. change answers a status.
std::mutex gWriters;  // one writer of the process at a time

template <typename Fn>
LSTATUS changeStore(Fn&& change) {
  std::lock_guard<std::mutex> inProcess(gWriters);
  std::string folder = storeFolder();
  if (!makeFolders(folder)) return ERROR_ACCESS_DENIED;
  std::string lockFile = folder + "/registry.lock";
  // The lock is on a file of its own because the store file is replaced at each write, and a lock
  // on the old file would not stop a process that opens the new one.
  int lockFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return ERROR_ACCESS_DENIED;
  while (::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lockFd);
      return ERROR_ACCESS_DENIED;
    }
  }
  Store store;
  std::string raw;
  bool damaged = false;
  LSTATUS result = ERROR_READ_FAULT;
  // When the store cannot be read nothing is written; otherwise one failed read would replace the
  // user's registry with an almost empty one.
  if (loadStore(folder, store, &raw, &damaged)) {
    bool changed = false;
    result = change(store, changed);
    if (result == ERROR_SUCCESS && changed) {
      std::string file = storeFile(folder);
      // What could not be recovered is kept aside before it is overwritten.
      if (damaged) replaceFile(folder, file + ".bad", raw, false);
      if (!replaceFile(folder, file, formatStore(store), true)) result = ERROR_WRITE_FAULT;
    }
  }
  ::close(lockFd);  // releases the lock
  return result;
}

bool validKeyName(const std::wstring& name) { return !name.empty() && name.size() <= kMaxKeyNameChars; }

// The path of subKey below base (folded parts of base, display parts of
// subKey); false for a path the registry refuses.
bool joinPath(const std::wstring& base, LPCWSTR subKey, std::wstring& out) {
  out = base;
  if (!subKey) return true;
  // A null subKey means the base key itself, as does an empty one. A leading backslash is refused,
  // while doubled or trailing ones are skipped: "A\\B\" below the root gives "A\B". The length
  // limit applies to each part, not to the whole path.
  std::wstring s(subKey);
  if (!s.empty() && s[0] == L'\\') return false;
  std::size_t pos = 0;
  while (pos <= s.size()) {
    std::size_t next = s.find(L'\\', pos);
    if (next == std::wstring::npos) next = s.size();
    std::wstring part = s.substr(pos, next - pos);
    if (!part.empty()) {
      if (!validKeyName(part)) return false;
      out += out.empty() ? part : L"\\" + part;
    }
    pos = next + 1;
  }
  return true;
}

bool resolve(HKEY key, Handle& out) {
  auto raw = reinterpret_cast<std::uintptr_t>(key);
  // The two predefined keys are not in gHandles; they stand for the hive roots with full access
  // and need no opening.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    out.hive = key == HKEY_CURRENT_USER ? Hive::kCurrentUser : Hive::kLocalMachine;
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gHandles.find(raw);
  if (it == gHandles.end()) return false;
  // Copied out under the lock, so the caller can go on using it if another thread closes the
  // handle.
  out = it->second;
  return true;
}

HKEY newHandle(Hive hive, const std::wstring& foldedPath, REGSAM access) {
  std::lock_guard<std::mutex> lock(gMutex);
  std::uintptr_t raw = gNextHandle;
  gNextHandle += 4;
  gHandles[raw] = Handle{hive, foldedPath, access};
  return reinterpret_cast<HKEY>(raw);
}

// The display path of a key to create: the case of the keys that exist,
// then that of the caller.
std::wstring displayPath(const Store& store, int hive, const std::wstring& path) {
  std::wstring shown;
  std::size_t pos = 0;
  while (pos <= path.size() && !path.empty()) {
    std::size_t next = path.find(L'\\', pos);
    if (next == std::wstring::npos) next = path.size();
    std::wstring prefix = path.substr(0, next);
    // The base part of path is folded, so its case is taken back from the store. With
    // "Software\Acme" present, "SOFTWARE\ACME\Tools" gives "Software", then "Software\Acme", and
    // last "Software\Acme\Tools", where the new part keeps the caller's spelling.
    auto it = store.find({hive, fold(prefix)});
    shown = it != store.end() ? it->second.path
                              : (shown.empty() ? L"" : shown + L"\\") + path.substr(pos, next - pos);
    pos = next + 1;
  }
  return shown;
}

LSTATUS createKey(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result,
                  LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // Each key goes to the file, so one that must vanish with the session cannot be offered.
  if (options & REG_OPTION_VOLATILE) return ERROR_INVALID_PARAMETER;
  Handle base;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  std::wstring path;
  if (!joinPath(base.path, subKey, path)) return ERROR_BAD_PATHNAME;
  int hive = static_cast<int>(base.hive);
  bool created = false;
  // An existing key needs no lock and no write.
  Store current;
  if (!loadStore(storeFolder(), current)) return ERROR_READ_FAULT;
  if (current.count({hive, fold(path)}) == 0) {
    // The right to create is asked for only when the key is missing; opening an existing key this
    // way does not need it.
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    LSTATUS es = changeStore([&](Store& store, bool& changed) -> LSTATUS {
      // Another process may have created the key between the unlocked look above and this point.
      // Then nothing is written and created stays false, so the caller is told the key was opened.
      if (store.count({hive, fold(path)})) return ERROR_SUCCESS;
      ensureKey(store, hive, displayPath(store, hive, path));
      changed = created = true;
      return ERROR_SUCCESS;
    });
    if (es != ERROR_SUCCESS) return es;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = newHandle(base.hive, fold(path), access);
  return ERROR_SUCCESS;
}

// Unlike createKey, this never writes: a missing key is ERROR_FILE_NOT_FOUND. The access asked for
// is stored in the handle, and the later query and set calls check it.
LSTATUS openKey(HKEY hKey, LPCWSTR subKey, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Handle base;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  std::wstring path;
  if (!joinPath(base.path, subKey, path)) return ERROR_BAD_PATHNAME;
  Store store;
  if (!loadStore(storeFolder(), store)) return ERROR_READ_FAULT;
  if (!store.count({static_cast<int>(base.hive), fold(path)})) return ERROR_FILE_NOT_FOUND;
  *result = newHandle(base.hive, fold(path), access);
  return ERROR_SUCCESS;
}

}  // namespace

std::string registryFolder() { return storeFolder(); }

// Describes the latest load by any thread, so it should be read right after the call of interest;
// empty means that load found no trouble.
std::wstring registryStoreError() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLoadError;
}

void setRegistrySaveHook(RegistrySaveHook hook) {
  std::lock_guard<std::mutex> lock(gMutex);
  gSaveHook = hook;
}

int openRegistryKeyCount() {
  std::lock_guard<std::mutex> lock(gMutex);
  return static_cast<int>(gHandles.size());
}

}  // namespace vxhost

using namespace vxhost;

// Missing keys along the path are created too, and the caller is not told whether the key is new.
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR subKey, PHKEY result) {
  return createKey(hKey, subKey, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, result, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD options, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (reserved != 0) return ERROR_INVALID_PARAMETER;
  return createKey(hKey, subKey, options, samDesired, result, disposition);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR subKey, PHKEY result) {
  return openKey(hKey, subKey, KEY_ALL_ACCESS, result);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM samDesired, PHKEY result) {
  if (options != 0) return ERROR_INVALID_PARAMETER;
  return openKey(hKey, subKey, samDesired, result);
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Handle h;
  if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
  if (!(h.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Store store;
  if (!loadStore(storeFolder(), store)) return ERROR_READ_FAULT;
  auto key = store.find({static_cast<int>(h.hive), h.path});
  // A key removed since it was opened has no values.
  if (key == store.end()) return ERROR_FILE_NOT_FOUND;
  // A null name means the key's default value, which is stored under the empty name.
  auto it = key->second.values.find(fold(valueName ? valueName : L""));
  if (it == key->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  // The type is given even when the buffer proves too small, so one call can yield both type and
  // size.
  if (type) *type = v.type;
  bool text = isTextType(v.type);
  // Text counts its terminating null: "ab" needs (2 + 1) * 4 = 12 bytes where wchar_t has 4. Other
  // types need exactly their bytes.
  DWORD need =
      text ? static_cast<DWORD>((v.text.size() + 1) * kBytesPerChar) : static_cast<DWORD>(v.bytes.size());
  if (!dataSize) return ERROR_SUCCESS;
  // Without a buffer this is a size query and succeeds. With a buffer that is too small, the
  // needed size comes with ERROR_MORE_DATA and data is left untouched.
  if (!data) {
    *dataSize = need;
    return ERROR_SUCCESS;
  }
  if (*dataSize < need) {
    *dataSize = need;
    return ERROR_MORE_DATA;
  }
  if (text) {
    auto* out = reinterpret_cast<wchar_t*>(data);
    std::memcpy(out, v.text.c_str(), (v.text.size() + 1) * sizeof(wchar_t));
  } else if (need) {
    std::memcpy(data, v.bytes.data(), need);
  }
  *dataSize = need;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize) {
  if (reserved != 0) return ERROR_INVALID_PARAMETER;
  if (dataSize > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  Handle h;
  if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
  if (!(h.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Value v;
  v.name = valueName ? valueName : L"";
  v.type = type;
  if (isTextType(type)) {
    const auto* chars = reinterpret_cast<const wchar_t*>(data);
    // Text ends at its first null or at the end of the data, whichever comes first, so a
    // terminator is optional. A partial character is dropped: 10 bytes at 4 per character give 2.
    // Queries add the terminator back.
    std::size_t n = dataSize / kBytesPerChar, len = 0;
    while (len < n && chars[len] != L'\0') ++len;
    v.text.assign(chars ? chars : L"", len);
  } else if (dataSize) {
    v.bytes.assign(reinterpret_cast<const char*>(data), dataSize);
  }
  int hive = static_cast<int>(h.hive);
  return changeStore([&](Store& store, bool& changed) -> LSTATUS {
    auto key = store.find({hive, h.path});
    // Setting a value does not bring back a key that has gone since the handle was opened.
    if (key == store.end()) return ERROR_FILE_NOT_FOUND;
    auto& slot = key->second.values[fold(v.name)];
    // The name keeps the case it was first written with.
    if (slot.name.empty()) slot.name = v.name;
    slot.type = v.type;
    // Both members are overwritten, so changing a value from text to another type leaves no old
    // text behind.
    slot.text = v.text;
    slot.bytes = v.bytes;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(gMutex);
  // Closing an unknown handle, or the same one twice, erases nothing and gives
  // ERROR_INVALID_HANDLE.
  return gHandles.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
