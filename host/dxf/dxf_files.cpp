// Files of a database: reading, saving through a temporary file, writing
// entities out and inserting another drawing as a block.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/cstring.h"
#include "base/path_internal.h"
#include "db/db_internal.h"
#include "db/entity.h"
#include "dxf/dxf_files_internal.h"
#include "dxf/dxf_internal.h"

namespace vxhost {

DxfReport& mutableDxfReport();

namespace dxf {
namespace {

std::string systemName(const ACHAR* name) { return vxhost::systemPath(name); }

void fail(const std::string& why) {
  auto& r = mutableDxfReport();
  r.errors.push_back(why);
}

// The reader's bound on a file, and what is taken from a file that is not
// a regular one (a pipe, a device), whose size is not known beforehand.
constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFF0u;
constexpr size_t kMaxStreamBytes = size_t{256} << 20;

// Closes a descriptor when the scope ends, unless closed before.
struct FdCloser {
  int fd;
  ~FdCloser() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Reads [0, size) of a regular file into data, in pieces on several threads
// (copying out of the system's cache is the cost of a large file); returns
// how many bytes from the start arrived before the first piece that came
// short, or -1 with errno for a failed read among those.
ssize_t readStart(int fd, char* data, size_t size) {
  unsigned hw = std::thread::hardware_concurrency();
  unsigned n = size >= (16u << 20) ? std::max(1u, std::min(8u, hw)) : 1;
  struct Piece {
    size_t got = 0;
    int err = 0;
  };
  std::vector<Piece> pieces(n);
  auto readPiece = [&](unsigned k) {
    size_t from = size / n * k, to = k + 1 == n ? size : size / n * (k + 1);
    Piece& piece = pieces[k];
    while (from + piece.got < to) {
      ssize_t r =
          ::pread(fd, data + from + piece.got, to - from - piece.got, static_cast<off_t>(from + piece.got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) piece.err = errno;
      if (r <= 0) break;
      piece.got += static_cast<size_t>(r);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < n; ++k) {
    // A thread the system will not start leaves its piece to this one.
    try {
      pool.emplace_back(readPiece, k);
    } catch (const std::system_error&) {
      readPiece(k);
    }
  }
  readPiece(0);
  for (auto& t : pool) t.join();
  size_t have = 0;
  for (unsigned k = 0; k < n; ++k) {
    if (pieces[k].err) {
      errno = pieces[k].err;
      return -1;
    }
    have += pieces[k].got;
    size_t want = k + 1 == n ? size - size / n * k : size / n;
    if (pieces[k].got < want) break;
  }
  return static_cast<ssize_t>(have);
}

}  // namespace

void failedWith(const char* why, AcDbDatabase* closeOf) noexcept {
  try {
    fail(why);
  } catch (...) {
  }
  try {
    if (closeOf) closeAllOpen(closeOf);
  } catch (...) {
  }
}

static Acad::ErrorStatus readFileUnguarded(AcDbDatabase* db, const ACHAR* fileName) {
  if (!db) return Acad::eNullPtr;
  if (!fileName || !*fileName) return Acad::eInvalidFileName;
  std::string path = systemName(fileName);
  auto failed = [&](const std::string& why, Acad::ErrorStatus es) {
    mutableDxfReport() = DxfReport();
    fail(path + ": " + why);
    return es;
  };
  // Not blocking on a FIFO without a writer: it reads as empty.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    return failed(std::strerror(err), err == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr);
  }
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(std::strerror(errno), Acad::eFileAccessErr);
  if (S_ISDIR(st.st_mode)) return failed("is a folder", Acad::eFileAccessErr);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool regular = S_ISREG(st.st_mode);
  // The size is known before anything is allocated: a file past the limit
  // is refused as it stands, a sparse one of any size included.
  if (regular && static_cast<std::uint64_t>(st.st_size) >= kMaxFileBytes)
    return failed("the file is larger than 4 GB", Acad::eBadDwgFile);
  // What is not a regular file (a pipe, a device) is read up to a bound.
  size_t limit = regular ? kMaxFileBytes - 1 : kMaxStreamBytes;
  // The whole file in one buffer of its size, left uninitialised for the
  // read to fill; a file that grows meanwhile is taken as far as it goes
  // (up to the limit). It is read, not mapped: a file cut short by another
  // program while it is read must not stop the process.
  size_t capacity = regular && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::unique_ptr<char[]> data(new (std::nothrow) char[capacity + 1]);
  if (!data) return failed("not enough memory to read the file", Acad::eOutOfMemory);
  size_t have = 0;
  if (regular && capacity > 0) {
    // What the file holds now, then on as for any file from where that
    // ends.
    ssize_t got = readStart(fd, data.get(), capacity);
    if (got < 0 || ::lseek(fd, got, SEEK_SET) < 0) return failed(std::strerror(errno), Acad::eFileAccessErr);
    have = static_cast<size_t>(got);
  }
  char probe[1 << 14];
  for (;;) {
    bool full = have == capacity;
    char* into = full ? probe : data.get() + have;
    ssize_t n = ::read(fd, into, full ? sizeof probe : capacity - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(std::strerror(errno), Acad::eFileAccessErr);
    if (n == 0) break;
    // A stream that starts with NUL bytes (a device of zeros, a binary
    // file) is no text DXF: refused before more of it is taken in.
    if (!regular && have == 0 && std::memchr(into, 0, static_cast<size_t>(n)))
      return failed("the file holds NUL bytes: it is not a text DXF file", Acad::eBadDwgFile);
    if (have + static_cast<size_t>(n) > limit)
      return failed(regular ? "the file is larger than 4 GB"
                            : "more than " + std::to_string(kMaxStreamBytes >> 20) +
                                  " MB from a file that is not a regular file",
                    Acad::eBadDwgFile);
    if (full) {
      size_t grown = std::min(limit, capacity + capacity / 2 + sizeof probe);
      std::unique_ptr<char[]> bigger(new (std::nothrow) char[grown + 1]);
      if (!bigger) return failed("not enough memory to read the file", Acad::eOutOfMemory);
      std::memcpy(bigger.get(), data.get(), have);
      std::memcpy(bigger.get() + have, probe, static_cast<size_t>(n));
      data.swap(bigger);
      capacity = grown;
    }
    have += static_cast<size_t>(n);
  }
  closer.close();
  Acad::ErrorStatus es;
  {
    IndexPause pause(db);
    es = readDxfText(db, data.get(), have, nullptr);
    data.reset();
  }
  if (es == Acad::eOk) db->vxSetFilename(fileName);
  return es;
}

namespace {

std::atomic<SaveStepHook> gSaveStepHook{nullptr};
std::atomic<bool> gNamedOnly{false};
std::vector<std::string>& testSuffixes() {
  static std::vector<std::string> list;
  return list;
}

void step(const char* where) {
  if (SaveStepHook hook = gSaveStepHook.load()) hook(where);
}

constexpr char kTempMark[] = ".vxsave-";

// A suffix no other save picks: random bits from the system.
std::string tempSuffix() {
  auto& fixed = testSuffixes();
  if (!fixed.empty()) {
    std::string s = fixed.front();
    fixed.erase(fixed.begin());
    return s;
  }
  unsigned char bytes[12];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes) {
    // No random source: the process, a counter and the clock.
    static std::atomic<unsigned> counter{0};
    std::uint64_t v =
        static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(counter++) << 40);
    std::memcpy(bytes, &v, sizeof v);
    std::memset(bytes + sizeof v, 0, sizeof bytes - sizeof v);
  }
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

// Where a save of path goes: the end of its chain of symbolic links (a
// relative link read from the link's folder). exists tells whether that
// names a file now, st its status.
bool resolveTarget(const std::string& path, std::string& target, bool& exists, struct stat& st, int& err) {
  target = path;
  for (int hops = 0; hops <= 40; ++hops) {
    if (::lstat(target.c_str(), &st) != 0) {
      err = errno;
      exists = false;
      return err == ENOENT;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    if (static_cast<size_t>(n) >= buf.size()) {
      err = ENAMETOOLONG;
      return false;
    }
    std::string link(buf.data(), static_cast<size_t>(n));
    if (link.empty()) {
      err = ENOENT;
      return false;
    }
    if (link[0] != '/') {
      size_t slash = target.rfind('/');
      link = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
    target = link;
  }
  err = ELOOP;
  return false;
}

// Removes the temporary files of earlier saves of base in the folder that
// no process holds any more (one killed in the middle of a save). A save
// holds a lock on its temporary file for as long as it runs.
void removeStaleTemporaries(int dirfd, const std::string& base) {
  int scan = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return;
  DIR* dir = ::fdopendir(scan);
  if (!dir) {
    ::close(scan);
    return;
  }
  std::string prefix = base + kTempMark;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) names.push_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, now{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino)
      ::unlinkat(dirfd, name.c_str(), 0);
    ::close(fd);
  }
}

bool writeAll(int fd, const std::string& part) {
  const char* p = part.data();
  size_t left = part.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Whether the file may be written: the process is allowed to, and the file
// is not read-only (no write permission for anyone). The second holds for
// every user, the system's administrator included, as a read-only drawing
// is refused on every platform.
bool writable(const std::string& target, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

static Acad::ErrorStatus saveFileUnguarded(AcDbDatabase* db, const ACHAR* fileName) {
  mutableDxfReport() = DxfReport();
  if (!db) return Acad::eNullPtr;
  if (!fileName || !*fileName) return Acad::eInvalidFileName;
  std::string path = systemName(fileName);
  auto failed = [&](const std::string& why, Acad::ErrorStatus es = Acad::eFileAccessErr) {
    fail(path + ": " + why);
    return es;
  };
  // A symbolic link is saved through: its target is replaced, in the
  // target's folder, and the link stays.
  std::string target;
  bool exists = false;
  struct stat st {};
  int err = 0;
  if (!resolveTarget(path, target, exists, st, err)) return failed(std::strerror(err));
  if (exists && !S_ISREG(st.st_mode))
    return failed(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
  if (exists && !writable(target, st)) return failed("the file is read-only");
  std::string head, body;
  Acad::ErrorStatus es = writeDxfText(db, head, body, nullptr);
  if (es != Acad::eOk) return es;
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return failed(std::strerror(errno));
  FdCloser dirCloser{dirfd};
  removeStaleTemporaries(dirfd, base);
  // The new content goes to a file of the folder without a name (where the
  // file system has them) until it is complete, so that a process killed
  // while writing leaves nothing behind; it is named only for the rename
  // into place. An old file's mode and owner carry over; a new file gets
  // the mode the process's mask allows.
  mode_t mode = exists ? 0600 : 0666;
  bool unnamed = true;
  int fd = gNamedOnly ? -1 : ::openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  std::string temp;
  if (fd < 0) {
    unnamed = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = base + kTempMark + tempSuffix();
      fd = ::openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed(std::strerror(errno));
  }
  FdCloser closer{fd};
  auto abandon = [&](int why) {
    if (!temp.empty()) ::unlinkat(dirfd, temp.c_str(), 0);
    return failed(std::strerror(why));
  };
  // Held until the file is closed: the temporary is this save's, not a
  // stale one.
  ::flock(fd, LOCK_EX);
  step("open");
  if (exists) {
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      // As far as the process may: the owner, else the group alone.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) return abandon(errno);
  }
  if (!writeAll(fd, head)) return abandon(errno);
  step("head");
  if (!writeAll(fd, body) || ::fsync(fd) != 0) return abandon(errno);
  step("synced");
  if (unnamed) {
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = base + kTempMark + tempSuffix();
      int r = ::linkat(fd, "", dirfd, temp.c_str(), AT_EMPTY_PATH);
      if (r != 0 && errno != EEXIST)
        r = ::linkat(AT_FDCWD, proc.c_str(), dirfd, temp.c_str(), AT_SYMLINK_FOLLOW);
      if (r == 0) break;
      int why = errno;
      temp.clear();
      if (why != EEXIST) return failed(std::strerror(why));
    }
    if (temp.empty()) return failed(std::strerror(EEXIST));
  }
  step("named");
  if (::renameat(dirfd, temp.c_str(), dirfd, base.c_str()) != 0) return abandon(errno);
  temp.clear();
  step("renamed");
  // The rename is made durable with the folder.
  if (::fsync(dirfd) != 0 && errno != EINVAL) return failed(std::strerror(errno));
  closer.close();
  db->vxSetFilename(fileName);
  return Acad::eOk;
}

static Acad::ErrorStatus wblockEntitiesUnguarded(AcDbDatabase* db, AcDbDatabase*& newDb,
                                                 const AcDbObjectIdArray& ids, const AcGePoint3d& base) {
  newDb = nullptr;
  if (!db) return Acad::eNullPtr;
  if (ids.isEmpty()) return Acad::eInvalidInput;
  WriteOptions opt;
  opt.base = base;
  for (const AcDbObjectId& id : ids) {
    if (id.database() != db) return id.isNull() ? Acad::eNullObjectId : Acad::eWrongDatabase;
    if (!id.objectClass() || !id.objectClass()->isDerivedFrom(AcDbEntity::desc())) return Acad::eNotAnEntity;
    opt.entities.push_back(id);
  }
  // The copies travel through the file form, so that they find the records
  // they need by name in the new drawing.
  std::string text;
  Acad::ErrorStatus es = writeDxfText(db, text, &opt);
  if (es != Acad::eOk) return es;
  auto* made = new AcDbDatabase(true, true);
  es = readDxfText(made, text.data(), text.size(), nullptr);
  if (es != Acad::eOk) {
    delete made;
    return es;
  }
  newDb = made;
  return Acad::eOk;
}

static Acad::ErrorStatus insertDatabaseUnguarded(AcDbDatabase* db, AcDbObjectId& blockId,
                                                 const ACHAR* blockName, AcDbDatabase* source) {
  blockId.setNull();
  if (!db || !source) return Acad::eNullPtr;
  if (!blockName || !*blockName) return Acad::eInvalidInput;
  if (source == db) return Acad::eSelfReference;
  std::string text;
  Acad::ErrorStatus es = writeDxfText(source, text, nullptr);
  if (es != Acad::eOk) return es;
  ReadOptions opt;
  opt.insertAsBlock = blockName;
  opt.blockId = &blockId;
  es = readDxfText(db, text.data(), text.size(), &opt);
  if (es != Acad::eOk) blockId.setNull();
  return es;
}

Acad::ErrorStatus readFile(AcDbDatabase* db, const ACHAR* fileName) {
  return guarded([&] { return readFileUnguarded(db, fileName); }, db);
}
Acad::ErrorStatus saveFile(AcDbDatabase* db, const ACHAR* fileName) {
  return guarded([&] { return saveFileUnguarded(db, fileName); });
}
Acad::ErrorStatus wblockEntities(AcDbDatabase* db, AcDbDatabase*& newDb, const AcDbObjectIdArray& ids,
                                 const AcGePoint3d& base) {
  return guarded([&] { return wblockEntitiesUnguarded(db, newDb, ids, base); });
}
Acad::ErrorStatus insertDatabase(AcDbDatabase* db, AcDbObjectId& blockId, const ACHAR* blockName,
                                 AcDbDatabase* source) {
  return guarded([&] { return insertDatabaseUnguarded(db, blockId, blockName, source); });
}

}  // namespace dxf

void setSaveTestHooks(SaveStepHook hook, const std::vector<std::string>& suffixes, bool namedOnly) {
  dxf::gSaveStepHook = hook;
  dxf::gNamedOnly = namedOnly;
  dxf::testSuffixes() = suffixes;
}

}  // namespace vxhost
