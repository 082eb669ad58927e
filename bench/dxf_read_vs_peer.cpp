// Reading a DXF file beside a peer reader, in one run: each repetition reads
// the file once with readDwgFile and once with the peer program, each in a
// process of its own, so that the peak resident memory of each read is its
// own (the whole process: the file's bytes, the reader's buffers and the
// drawing it makes). The order of the two alternates from one repetition to
// the next, so that a change in the machine's load falls on both.
//
// Usage: dxf_read_vs_peer FILE RUNS [PEER [ARG...]]
// The peer is run as PEER ARG... FILE and must print a line holding
// "t=SECONDS" (its parse time, measured by itself) and may print counts as
// "lines=N polylines=N texts=N"; dxf-read-vs-dxflib.sh builds the dxflib
// harness of the peer baselines and runs this program with it.
//
// Printed: each read's wall time (the reader's own), CPU time and peak
// resident memory, then best and median of each side, the peer's time over
// ours, and our peak memory over the file's size.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/curves.h"
#include "db/database.h"
#include "db/polylines.h"
#include "db/symtab.h"
#include "db/texts.h"

namespace {

struct Run {
  bool ok = false;
  double wall = 0;     // seconds, as the reader measured it
  double cpu = 0;      // user + system seconds of the whole process
  double rssMb = 0;    // peak resident memory of the whole process
  std::string counts;  // what was read
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void fillUsage(Run& r, const rusage& u) {
  r.cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
  r.rssMb = static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// In the child: the read, timed, then what model space holds, by kind.
[[noreturn]] void ourReadChild(const char* file, int out) {
  auto* db = new AcDbDatabase(true, true);
  auto t0 = std::chrono::steady_clock::now();
  Acad::ErrorStatus es = db->readDwgFile(CString::fromUtf8(file));
  auto t1 = std::chrono::steady_clock::now();
  if (es != Acad::eOk) _exit(1);
  size_t lines = 0, polylines = 0, texts = 0, other = 0;
  AcDbBlockTable* bt = nullptr;
  AcDbBlockTableRecord* ms = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
  }
  AcDbBlockTableRecordIterator* it = nullptr;
  if (ms && ms->newIterator(it) == Acad::eOk) {
    for (; !it->done(); it->step()) {
      AcDbEntity* ent = nullptr;
      if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk) continue;
      if (ent->isKindOf(AcDbLine::desc()))
        ++lines;
      else if (ent->isKindOf(AcDbPolyline::desc()))
        ++polylines;
      else if (ent->isKindOf(AcDbText::desc()))
        ++texts;
      else
        ++other;
      ent->close();
    }
    delete it;
  }
  if (ms) ms->close();
  char msg[256];
  int n = std::snprintf(msg, sizeof msg, "t=%.6f lines=%zu polylines=%zu texts=%zu other=%zu\n",
                        std::chrono::duration<double>(t1 - t0).count(), lines, polylines, texts, other);
  if (::write(out, msg, static_cast<size_t>(n)) != n) _exit(1);
  // The drawing is not deleted: the process ends here.
  _exit(0);
}

// Runs child(fd) in a process of its own (or, with argv, that program with
// its standard output into the pipe) and reads what it writes.
Run runChild(const char* file, char** argv) {
  Run r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::close(fds[0]);
    if (!argv) ourReadChild(file, fds[1]);
    dup2(fds[1], 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  ::close(fds[1]);
  std::string text = readAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  fillUsage(r, u);
  size_t at = text.find("t=");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return r;
  r.wall = std::atof(text.c_str() + at + 2);
  r.ok = true;
  for (const char* key : {"lines=", "polylines=", "texts="}) {
    size_t k = text.find(std::string(" ") + key);
    if (k == std::string::npos) continue;
    if (!r.counts.empty()) r.counts += ' ';
    r.counts += text.substr(k + 1, text.find_first_of(" \n", k + 1) - k - 1);
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char* who, const Run& r) {
  std::printf("  %-6s wall %7.3f s  cpu %7.3f s  peak %8.1f MB  %s\n", who, r.wall, r.cpu, r.rssMb,
              r.counts.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dxf_read_vs_peer FILE RUNS [PEER [ARG...]]\n");
    return 2;
  }
  const char* file = argv[1];
  int runs = std::max(1, std::atoi(argv[2]));
  struct stat st {};
  if (stat(file, &st) != 0) {
    std::fprintf(stderr, "%s: %s\n", file, std::strerror(errno));
    return 2;
  }
  const double sizeMb = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
  std::vector<char*> peer;
  for (int i = 3; i < argc; ++i) peer.push_back(argv[i]);
  if (!peer.empty()) {
    peer.push_back(const_cast<char*>(file));
    peer.push_back(nullptr);
  }
  std::printf("%s: %.1f MB, %d repetitions%s\n", file, sizeMb, runs,
              peer.empty() ? " (no peer given: ours only)" : "");
  std::vector<double> ourWall, ourCpu, ourRss, peerWall, peerCpu, peerRss;
  for (int i = 0; i < runs; ++i) {
    std::printf("repetition %d\n", i + 1);
    for (int side = 0; side < 2; ++side) {
      bool ours = (side == 0) == (i % 2 == 0);
      if (!ours && peer.empty()) continue;
      Run r = runChild(file, ours ? nullptr : peer.data());
      if (!r.ok) {
        std::fprintf(stderr, "%s read failed\n", ours ? "our" : "the peer's");
        return 1;
      }
      print(ours ? "ours" : "peer", r);
      (ours ? ourWall : peerWall).push_back(r.wall);
      (ours ? ourCpu : peerCpu).push_back(r.cpu);
      (ours ? ourRss : peerRss).push_back(r.rssMb);
    }
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("ours: wall best %.3f s median %.3f s, cpu best %.3f s, peak %.1f MB (%.2f x the file)\n",
              best(ourWall), median(ourWall), best(ourCpu), worst(ourRss), worst(ourRss) / sizeMb);
  if (!peer.empty()) {
    std::printf("peer: wall best %.3f s median %.3f s, cpu best %.3f s, peak %.1f MB\n", best(peerWall),
                median(peerWall), best(peerCpu), worst(peerRss));
    std::printf("peer time / ours: best %.2f, median %.2f (cpu: best %.2f)\n", best(peerWall) / best(ourWall),
                median(peerWall) / median(ourWall), best(peerCpu) / best(ourCpu));
  }
  return 0;
}
