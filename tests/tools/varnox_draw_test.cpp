// `varnox draw`: the same drawing session run on scripted replies in this
// process and by the tool reading a pipe and a pseudo-terminal gives the
// same prompts and the same polyline in the saved drawing.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "ed/ed_testing.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

// Drawing sessions are run twice and compared: in this process by scripted(), which queues the
// replies in the editor and returns the transcript, and in the varnox tool, started by runOnPipe
// or runOnTerminal. The tool's standard output must equal the transcript plus a newline, and the
// polyline savedShape reads back from its file must match the one drawn here. Other tests have
// ezdxf read the file, draw twice into one file, and check the help text and the usage status. The
// runners put their capture files in the test's own folder, next to the drawing.
extern char** environ;

namespace {

// The status stays -1 when the tool could not be started or waited for, which no exit status can
// equal.
struct ToolResult {
  int status = -1;
  std::string out, err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int exitStatus(pid_t pid) {
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) return -1;
  // A death by signal becomes 128 plus its number, so signal 11 gives 139 and cannot pass for a
  // normal 0 or 2.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  // Every reply gets its newline, the empty one too: {"5,5", ""} becomes "5,5\n\n", and the blank
  // line is the Enter.
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The tool with the replies written into a pipe on its standard input.
ToolResult runOnPipe(std::vector<std::string> args, const std::string& input, const std::string& dir) {
  args.insert(args.begin(), VARNOX_TOOL_PATH);
  std::string outFile = dir + "/stdout.txt", errFile = dir + "/stderr.txt";
  int fds[2];
  ToolResult r;
  if (::pipe(fds) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child keeps the read end as descriptor 0 and closes both originals. If it held the write
  // end, its own input would never come to an end.
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // The pointers reach into the strings of args, so args must stay unchanged until the spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  bool spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[0]);
  if (spawned && ::write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    ADD_FAILURE() << "short write to the pipe";
  ::close(fds[1]);
  // Waiting comes after the write end is closed; a tool asking for more input would otherwise wait
  // on this process while this process waited on it.
  if (spawned) r.status = exitStatus(pid);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

// Differs from -1 and from every exit status, so a test can tell a system without pseudo-terminals
// from a tool that failed, and skip.
const int kNoTerminal = -2;

// The tool on a pseudo-terminal (standard input and output), the replies
// typed one line at a time, each after the prompt it answers. The
// terminal echoes nothing and passes the output unchanged, so what it
// shows is what the tool wrote.
ToolResult runOnTerminal(std::vector<std::string> args, const std::vector<std::string>& replies,
                         const std::string& dir) {
  ToolResult r;
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    r.status = kNoTerminal;
    return r;
  }
  // ptsname answers a pointer into storage that a later call may overwrite, so the name is copied
  // at once.
  std::string slave = ::ptsname(master);
  int sfd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  if (sfd < 0 || ::tcgetattr(sfd, &t) != 0) {
    if (sfd >= 0) ::close(sfd);
    ::close(master);
    r.status = kNoTerminal;
    return r;
  }
  // Echoed replies would come back through the master and mix with the tool's output. Canonical
  // input is left as it is, so a reply is delivered when its newline arrives.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
  // Output processing could turn "\n" into "\r\n", and the text would no longer equal the
  // transcript.
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(sfd, TCSANOW, &t);
  args.insert(args.begin(), VARNOX_TOOL_PATH);
  std::string errFile = dir + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, sfd, 0);
  posix_spawn_file_actions_adddup2(&fa, sfd, 1);
  posix_spawn_file_actions_addclose(&fa, sfd);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  bool spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  // The child holds the terminal now: once it exits, reading fails.
  ::close(sfd);
  if (spawned) {
    // sentAt is the output length when the last reply went out. Until r.out grows past it, the ':'
    // at the end belongs to a prompt already answered, and without this test all the replies would
    // go out at once.
    size_t next = 0, sentAt = 0;
    char buf[4096];
    for (;;) {
      // A reply goes out once a new prompt (ending in ':') has appeared.
      if (next < replies.size() && r.out.size() > sentAt && r.out.back() == ':') {
        std::string line = replies[next++] + "\n";
        if (::write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        sentAt = r.out.size();
        continue;
      }
      pollfd p{master, POLLIN, 0};
      // Twenty seconds without any output end the reading.
      if (::poll(&p, 1, 20000) <= 0) break;
      ssize_t n = ::read(master, buf, sizeof buf);
      // When the last descriptor on the slave side is closed, Linux fails this read instead of
      // answering 0; both count as the end.
      if (n <= 0) break;
      r.out.append(buf, static_cast<size_t>(n));
    }
    r.status = exitStatus(pid);
  }
  ::close(master);
  r.err = readFile(errFile);
  return r;
}

// found tells a polyline that was read from one that could not be opened or was never drawn;
// without it two missing shapes would compare as equal.
struct Shape {
  std::vector<double> xyb;  // x, y, bulge of each vertex
  bool closed = false;
  bool found = false;
};

Shape shapeOf(AcDbObjectId id) {
  Shape s;
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return s;
  for (unsigned i = 0; i < pl->numVerts(); ++i) {
    AcGePoint2d p;
    double b = 0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, b);
    // Vertex k takes the places 3k to 3k + 2, the layout the ezdxf test indexes by.
    s.xyb.insert(s.xyb.end(), {p.x, p.y, b});
  }
  s.closed = pl->isClosed();
  s.found = true;
  pl->close();
  return s;
}

// The only lightweight polyline of a saved drawing.
Shape savedShape(const std::string& path) {
  Shape s;
  // readDwgFile needs a database made without the default contents, hence the false; the true
  // leaves it without a document.
  std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(false, true));
  if (db->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) return s;
  AcDbBlockTable* bt = nullptr;
  db->getBlockTable(bt, AcDb::kForRead);
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  std::vector<AcDbObjectId> ids;
  for (const AcDbObjectId& id : ms->entityIds())
    if (!id.isErased() && id.objectClass() && id.objectClass()->isDerivedFrom(AcDbPolyline::desc()))
      ids.push_back(id);
  ms->close();
  // With no polyline or with several, found stays false and expectSameShape fails, so a stray
  // second polyline is noticed.
  if (ids.size() == 1) s = shapeOf(ids[0]);
  return s;
}

void expectSameShape(const Shape& a, const Shape& b) {
  // A failed ASSERT leaves this helper alone; the test that called it goes on with its next check.
  ASSERT_TRUE(a.found);
  ASSERT_TRUE(b.found);
  EXPECT_EQ(a.closed, b.closed);
  ASSERT_EQ(a.xyb.size(), b.xyb.size());
  // Saved through the drawing file: its shortest round-trip text.
  for (size_t i = 0; i < a.xyb.size(); ++i) EXPECT_NEAR(a.xyb[i], b.xyb[i], 1e-9) << i;
}

std::string utf8(const std::wstring& w) { return CString(w.c_str()).toUtf8(); }

class VarnoxDraw : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The editor's state is shared by the process: replies one test left unread would answer the
    // prompts of the next.
    vxhost::resetEditor();
    char tmpl[] = "/tmp/varnox-draw-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    // A fatal failure in SetUp keeps the test body from running without a folder.
    ASSERT_NE(d, nullptr);
    dir = d;
  }
  void TearDown() override {
    vxhost::resetEditor();
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    HostTest::TearDown();
  }
  // The session on scripted replies: the transcript and the polyline.
  std::wstring scripted(const std::vector<std::string>& replies, bool arch, Shape& shape) {
    // A test runs several sessions in a loop, so the transcript must start empty for each.
    vxhost::clearTranscript();
    for (const std::string& r : replies) {
      // An empty string stands for Enter and the escape character for Esc. The tool gets the same
      // strings as bytes, which lets one table serve both ways.
      if (r.empty())
        vxhost::pushEnter();
      else if (r == "\x1b")
        vxhost::pushEsc();
      else
        vxhost::pushText(CString::fromUtf8(r).GetString());
    }
    AcDbObjectId id;
    int drawn = arch ? ArxDraw::Arx_DrawArch(id) : ArxDraw::Arx_Draw(id);
    // Any result but 1 gives an empty Shape whose found is false.
    shape = drawn == 1 ? shapeOf(id) : Shape();
    return vxhost::transcript();
  }
  std::string dir;
};

// draws says whether a polyline is expected; where it is false, the pipe test demands that no file
// appears.
struct Session {
  const char* name;
  bool arch;
  std::vector<std::string> replies;
  bool draws;
};

const Session kSessions[] = {
    {"lengths, polar point and close", false, {"0,0", "@10,0", "D", "3*2.5", "@5<90", "d", "", "C"}, true},
    {"ortho toggled, undo, Enter", false, {"0,0", "10,10", "O", "U", "@0,5", "O", "20,20", ""}, true},
    {"arc then Esc", false, {"0,0", "10,0", "A", "11,1", "12,0", "\x1b"}, true},
    {"outline closed square", true, {"0,0", "10,0", "10,5", "-2,5", "C"}, true},
    {"Esc at the start", false, {"\x1b"}, false},
    {"Enter after the start", false, {"5,5", ""}, false},
    {"reference point", false, {"0,0", "P", "10,10", "15,10", "@0,5", ""}, true},
    {"undo at one point, default length", false, {"0,0", "U", "10,0", "D", "", "\x1b"}, true},
};

TEST_F(VarnoxDraw, PipeGivesTheScriptedPromptsAndPolyline) {
  for (const Session& s : kSessions) {
    SCOPED_TRACE(s.name);
    Shape want;
    std::string transcript = utf8(scripted(s.replies, s.arch, want));
    std::string file = dir + "/plan.dxf";
    // The tool adds to a drawing that exists. A file left by the previous session would then hold
    // two polylines, and savedShape would report none.
    std::remove(file.c_str());
    std::vector<std::string> args = {"draw"};
    if (s.arch) args.push_back("--arch");
    args.push_back(file);
    ToolResult r = runOnPipe(args, joined(s.replies), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, transcript + "\n");
    if (s.draws) {
      expectSameShape(savedShape(file), want);
      EXPECT_NE(r.err.find("saved to " + file), std::string::npos) << r.err;
    } else {
      struct stat st;
      EXPECT_NE(::stat(file.c_str(), &st), 0) << "no drawing is created when nothing was drawn";
      EXPECT_NE(r.err.find("nothing drawn"), std::string::npos) << r.err;
    }
  }
}

TEST_F(VarnoxDraw, TerminalGivesTheScriptedPromptsAndPolyline) {
  for (const Session& s : kSessions) {
    // Sessions that draw nothing have no polyline to compare and are left to the pipe test.
    if (!s.draws) continue;
    SCOPED_TRACE(s.name);
    Shape want;
    std::string transcript = utf8(scripted(s.replies, s.arch, want));
    std::string file = dir + "/plan.dxf";
    std::remove(file.c_str());
    std::vector<std::string> args = {"draw"};
    if (s.arch) args.push_back("--arch");
    args.push_back(file);
    ToolResult r = runOnTerminal(args, s.replies, dir);
    if (r.status == kNoTerminal) GTEST_SKIP() << "no pseudo-terminal on this system";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, transcript + "\n");
    expectSameShape(savedShape(file), want);
  }
}

TEST_F(VarnoxDraw, AnotherReaderSeesTheSavedPolyline) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  // Far from the origin, with an arc.
  std::vector<std::string> replies = {"500000,4000000", "@10,0", "A", "@1,1", "@1,-1", "C"};
  Shape want;
  scripted(replies, false, want);
  std::string file = dir + "/plan.dxf";
  ToolResult r = runOnPipe({"draw", file}, joined(replies), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Prints the polyline count and closed flag on the first line, then x, y and bulge of each
  // vertex. repr keeps all the digits; the two widths between y and bulge are dropped.
  const char* script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "pl = [e for e in doc.modelspace() if e.dxftype() == 'LWPOLYLINE']\n"
      "print(len(pl), int(pl[0].closed))\n"
      "for x, y, s, e, b in pl[0].get_points():\n"
      "    print(repr(x), repr(y), repr(b))\n";
  std::vector<std::vector<double>> rows = peer::runPythonNumbers("draw_peer.py", script, file);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0], 1);
  EXPECT_EQ(rows[0][1], want.closed ? 1 : 0);
  ASSERT_EQ(rows.size() - 1, want.xyb.size() / 3);
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 3u);
    // Row i belongs to vertex i - 1. Near 4000000 neighbouring doubles are about 5e-10 apart, so
    // 1e-9 leaves room for about two steps.
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(rows[i][k], want.xyb[3 * (i - 1) + k], 1e-9);
  }
  // The arc made it through: a bulge of about -1 (a half circle, clockwise).
  EXPECT_NEAR(want.xyb[3 * 1 + 2], -1, 1e-6);
}

TEST_F(VarnoxDraw, AddsToAnExistingDrawingAndShowsAnExampleSession) {
  std::string file = dir + "/plan.dxf";
  ToolResult first = runOnPipe({"draw", file}, joined({"0,0", "10,0", ""}), dir);
  ASSERT_EQ(first.status, 0) << first.err;
  ToolResult second = runOnPipe({"draw", file}, joined({"0,5", "10,5", ""}), dir);
  ASSERT_EQ(second.status, 0) << second.err;
  std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(false, true));
  ASSERT_EQ(db->readDwgFile(CString::fromUtf8(file)), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  db->getBlockTable(bt, AcDb::kForRead);
  AcDbBlockTableRecord* ms = nullptr;
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  int live = 0;
  for (const AcDbObjectId& id : ms->entityIds()) live += id.isErased() ? 0 : 1;
  ms->close();
  // One polyline from each run: the second run must keep what the first one saved.
  EXPECT_EQ(live, 2);

  ToolResult help = runOnPipe({"draw", "--help"}, "", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Example session"), std::string::npos);
  EXPECT_NE(help.out.find("指定起点[参照点<P>/参照线<L>]:0,0"), std::string::npos);
  ToolResult wrong = runOnPipe({"draw"}, "", dir);
  // Without a file name the command line is incomplete, which gives status 2 and not the 1 of a
  // failed job.
  EXPECT_EQ(wrong.status, 2);
}

}  // namespace
