// Files of a database: reading, saving through a temporary file, writing
// entities out and inserting another drawing as a block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/cstring.h"
#include "db/entity.h"
#include "dxf/dxf_files_internal.h"
#include "dxf/dxf_internal.h"

namespace vxhost {

DxfReport& mutableDxfReport();

namespace dxf {
namespace {

std::string systemName(const ACHAR* name) { return CString(name ? name : L"").toUtf8(); }

void fail(const std::string& why) {
  auto& r = mutableDxfReport();
  r.errors.push_back(why);
}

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

Acad::ErrorStatus readFile(AcDbDatabase* db, const ACHAR* fileName) {
  if (!db) return Acad::eNullPtr;
  if (!fileName || !*fileName) return Acad::eInvalidFileName;
  std::string path = systemName(fileName);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    mutableDxfReport() = DxfReport();
    fail(path + ": " + std::strerror(errno));
    return errno == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
  }
  struct stat st {};
  bool statted = ::fstat(fd, &st) == 0;
  // The whole file in one buffer of its size, left uninitialised for the
  // read to fill; a file that grows meanwhile is taken as far as it goes.
  // It is read, not mapped: a file cut short by another program while it is
  // read must not stop the process.
  size_t capacity = statted && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::unique_ptr<char[]> data(new char[capacity + 1]);
  size_t have = 0;
  if (statted && S_ISREG(st.st_mode) && capacity > 0) {
    // What the file holds now, then on as for any file from where that
    // ends.
    ssize_t got = readStart(fd, data.get(), capacity);
    if (got < 0 || ::lseek(fd, got, SEEK_SET) < 0) {
      int err = errno;
      ::close(fd);
      mutableDxfReport() = DxfReport();
      fail(path + ": " + std::strerror(err));
      return Acad::eFileAccessErr;
    }
    have = static_cast<size_t>(got);
  }
  char probe[1 << 14];
  for (;;) {
    bool full = have == capacity;
    char* into = full ? probe : data.get() + have;
    ssize_t n = ::read(fd, into, full ? sizeof probe : capacity - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      mutableDxfReport() = DxfReport();
      fail(path + ": " + std::strerror(errno));
      return Acad::eFileAccessErr;
    }
    if (n == 0) break;
    if (full) {
      size_t grown = capacity + capacity / 2 + sizeof probe;
      std::unique_ptr<char[]> bigger(new char[grown + 1]);
      std::memcpy(bigger.get(), data.get(), have);
      std::memcpy(bigger.get() + have, probe, static_cast<size_t>(n));
      data.swap(bigger);
      capacity = grown;
    }
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  Acad::ErrorStatus es;
  {
    IndexPause pause(db);
    es = readDxfText(db, data.get(), have, nullptr);
    data.reset();
  }
  if (es == Acad::eOk) db->vxSetFilename(fileName);
  return es;
}

Acad::ErrorStatus saveFile(AcDbDatabase* db, const ACHAR* fileName) {
  mutableDxfReport() = DxfReport();
  if (!db) return Acad::eNullPtr;
  if (!fileName || !*fileName) return Acad::eInvalidFileName;
  std::string head, body;
  Acad::ErrorStatus es = writeDxfText(db, head, body, nullptr);
  if (es != Acad::eOk) return es;
  std::string path = systemName(fileName);
  static std::atomic<unsigned> counter{0};
  std::string temp = path + ".vxsave-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    fail(temp + ": " + std::strerror(errno));
    return Acad::eFileAccessErr;
  }
  bool ok = true;
  for (const std::string* part : {&head, &body}) {
    const char* p = part->data();
    size_t left = part->size();
    while (ok && left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  int err = errno;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    fail(path + ": " + std::strerror(err));
    return Acad::eFileAccessErr;
  }
  db->vxSetFilename(fileName);
  return Acad::eOk;
}

Acad::ErrorStatus wblockEntities(AcDbDatabase* db, AcDbDatabase*& newDb, const AcDbObjectIdArray& ids,
                                 const AcGePoint3d& base) {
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

Acad::ErrorStatus insertDatabase(AcDbDatabase* db, AcDbObjectId& blockId, const ACHAR* blockName,
                                 AcDbDatabase* source) {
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

}  // namespace dxf
}  // namespace vxhost
