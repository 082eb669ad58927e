// The varnox tool run as a process: clipping the sample drawing and small
// drawings made here, every class of error (status, message, output left
// alone), the usage texts, the progress bar on a terminal, and other DXF
// readers opening what it writes.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf_testing.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

// The tool is started as a child process, and its exit status, standard output and standard error
// are checked along with the files it leaves. Inputs are the sample drawing or drawings built in
// the fixture's db and written by save(); results are read back through Drawing, which answers
// counts, lines, vertices and table records. The suite shares one scratch folder and each test
// gets a folder of its own inside it. The captured output lies in the shared folder, so listing a
// test's folder shows what the tool left there. runTool gives the tool no terminal;
// runToolOnTerminal puts its standard error on one.
extern char** environ;

namespace {

// The path is set once by SetUpTestSuite and also read by the free function runTool, so it lives
// outside the fixture object. It stays empty when the folder could not be made.
std::string& scratchRoot() {
  static std::string root;
  return root;
}

// The status stays -1 when the tool could not be started or waited for.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder that cannot be opened gives an empty set, the same as an empty folder.
std::set<std::string> listDir(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

int exitStatus(pid_t pid) {
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) return -1;
  // A death by signal becomes 128 plus its number, for example 134 for signal 6, so a crash never
  // equals the expected 0, 1 or 2.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// The result borrows the strings' storage: args must outlive it and stay unchanged. posix_spawn
// needs the null pointer at the end.
std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs the tool with args (no shell: names pass as they are), standard
// output and error caught in files beside the tests' folders.
ToolRun runTool(std::vector<std::string> args) {
  args.insert(args.begin(), VARNOX_TOOL_PATH);
  std::string outFile = scratchRoot() + "/stdout.txt", errFile = scratchRoot() + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // A tool that tried to read its input would get the end of file at once and not wait on the
  // tester's keyboard.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // All runs share these two capture files; O_TRUNC removes what the previous run wrote.
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv = argvOf(args);
  pid_t pid = 0;
  ToolRun r;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) r.status = exitStatus(pid);
  posix_spawn_file_actions_destroy(&fa);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

// The same with standard error on a pseudo-terminal; answers what the
// terminal received. Status kNoTerminal when the system gives none.
const int kNoTerminal = -2;
// Standard output is thrown away here, so out stays empty and err holds what reached the terminal.
ToolRun runToolOnTerminal(std::vector<std::string> args) {
  ToolRun r;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The slave side can be opened only after grantpt and unlockpt have succeeded on the master.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    r.status = kNoTerminal;
    return r;
  }
  std::string slave = ::ptsname(master);
  args.insert(args.begin(), VARNOX_TOOL_PATH);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // The slave is opened in the child alone. This process holds no descriptor of it, so the read on
  // the master ends when the child does.
  posix_spawn_file_actions_addopen(&fa, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
  std::vector<char*> argv = argvOf(args);
  pid_t pid = 0;
  bool spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  if (spawned) {
    // Read while it runs, so that a full terminal buffer cannot stall it;
    // the read fails once the child has closed the terminal.
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      // Twenty seconds of silence end the reading.
      if (::poll(&p, 1, 20000) <= 0) break;
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.err.append(buf, static_cast<size_t>(n));
    }
    r.status = exitStatus(pid);
  }
  ::close(master);
  return r;
}

// Handles are written in hexadecimal, the form --boundary takes: 31 becomes "1F".
std::string handleOf(AcDbObjectId id) {
  ACHAR buf[32] = {0};
  id.handle().getIntoAsciiBuffer(buf, 32);
  return CString(buf).toUtf8();
}

std::string kindOf(AcDbObjectId id) {
  // Walks up the parents to the first class with a DXF name, since a class in between may have
  // none; "?" when the chain ends without one.
  const AcRxClass* c = id.objectClass();
  while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
  return c ? CString(c->dxfName()).toUtf8() : "?";
}

// A drawing read back from a file, deleted with its owner.
struct Drawing {
  std::unique_ptr<AcDbDatabase> db;
  std::string error;

  explicit Drawing(const std::string& path) : db(new AcDbDatabase(false, true)) {
    if (db->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) {
      error = "cannot read " + path;
      // The report belongs to the latest read, so its messages are copied before anything else is
      // read.
      for (const std::string& e : vxhost::lastDxfReport().errors) error += "\n" + e;
      db.reset();
    }
  }

  // Gives an empty list for a drawing that was not read, so counts() and lines() are then empty as
  // well.
  std::vector<AcDbObjectId> modelSpace() const {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTable* bt = nullptr;
    if (!db || db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return ids;
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
    if (!ms) return ids;
    for (const AcDbObjectId& id : ms->entityIds())
      if (!id.isErased()) ids.push_back(id);
    ms->close();
    return ids;
  }

  std::map<std::string, int> counts() const {
    std::map<std::string, int> n;
    for (AcDbObjectId id : modelSpace()) n[kindOf(id)]++;
    return n;
  }

  // Each line as "x0,y0 x1,y1" with the layer, rounded to 1e-3.
  std::multiset<std::string> lines() const {
    std::multiset<std::string> out;
    for (AcDbObjectId id : modelSpace()) {
      AcDbLine* l = nullptr;
      // Opening as AcDbLine fails for every other kind of entity, which filters the list.
      if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk) continue;
      char buf[128];
      // layer() hands over a copy of the name, which must go back through acutDelString.
      ACHAR* layer = l->layer();
      std::snprintf(buf, sizeof buf, "%s %.3f,%.3f %.3f,%.3f", CString(layer).toUtf8().c_str(),
                    l->startPoint().x, l->startPoint().y, l->endPoint().x, l->endPoint().y);
      acutDelString(layer);
      l->close();
      out.insert(buf);
    }
    return out;
  }

  // The vertices of every line and lightweight polyline, with the layers
  // of everything.
  void geometry(std::vector<AcGePoint3d>& vertices, std::multiset<std::string>& layers,
                std::multiset<std::string>& texts) const {
    for (AcDbObjectId id : modelSpace()) {
      AcDbEntity* e = nullptr;
      if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
      ACHAR* layer = e->layer();
      layers.insert(CString(layer).toUtf8());
      acutDelString(layer);
      if (auto* l = AcDbLine::cast(e)) {
        vertices.push_back(l->startPoint());
        vertices.push_back(l->endPoint());
      } else if (auto* pl = AcDbPolyline::cast(e)) {
        // Vertices are all that is collected; how far an arc segment swings out between two of
        // them is not seen here.
        for (unsigned i = 0; i < pl->numVerts(); ++i) {
          AcGePoint3d p;
          pl->getPointAt(i, p);
          vertices.push_back(p);
        }
      } else if (e->isA() == AcDbText::desc()) {
        // The test is for the exact class. Attribute definitions derive from AcDbText and would be
        // taken for plain texts by a cast alone.
        texts.insert(CString(AcDbText::cast(e)->textStringConst()).toUtf8());
      }
      e->close();
    }
  }

  // How many lightweight polylines on the layer have both a bulged segment
  // and a vertex with a width.
  int widenedArcs(const ACHAR* layer) const {
    int n = 0;
    for (AcDbObjectId id : modelSpace()) {
      AcDbPolyline* pl = nullptr;
      if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
      ACHAR* name = pl->layer();
      bool bulged = false, wide = false;
      for (unsigned i = 0; i < pl->numVerts(); ++i) {
        double b = 0, w0 = 0, w1 = 0;
        pl->getBulgeAt(i, b);
        pl->getWidthsAt(i, w0, w1);
        // A straight segment has bulge 0, and the small limit keeps rounding noise from counting
        // as an arc.
        bulged = bulged || std::fabs(b) > 1e-9;
        wide = wide || w0 > 0 || w1 > 0;
      }
      if (CString(name) == CString(layer) && bulged && wide) ++n;
      acutDelString(name);
      pl->close();
    }
    return n;
  }

  // Opening through the common base class lets one function serve layers, linetypes, text styles
  // and blocks.
  bool hasRecord(AcDbObjectId table, const ACHAR* name) const {
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, table, AcDb::kForRead) != Acad::eOk) return false;
    bool has = t->has(name);
    t->close();
    return has;
  }
};

class VarnoxTool : public HostTest {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/varnox-tool-XXXXXX";
    if (const char* d = ::mkdtemp(tmpl)) scratchRoot() = d;
  }
  static void TearDownTestSuite() {
    std::string cmd = "rm -rf '" + scratchRoot() + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", scratchRoot().c_str());
  }

  void SetUp() override {
    HostTest::SetUp();
    // Without this stop an empty root would put the test's folder straight under "/".
    ASSERT_FALSE(scratchRoot().empty());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test names are unique within the suite, so mkdir meets no folder of that name in a fresh
    // root.
    dir = scratchRoot() + "/" + info->name();
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  }

  // append() hands the new polyline to the drawing and closes it; the identifier is what remains
  // to the caller.
  AcDbObjectId polyline(std::initializer_list<AcGePoint2d> pts, bool closed, const ACHAR* layer) {
    auto* pl = new AcDbPolyline();
    unsigned i = 0;
    for (const AcGePoint2d& p : pts) pl->addVertexAt(i++, p);
    pl->setClosed(closed);
    pl->setLayer(layer);
    return append(pl);
  }
  // Four corners are enough: the closed flag supplies the side from the last one back to the
  // first.
  AcDbObjectId square(double x0, double y0, double x1, double y1, const ACHAR* layer) {
    return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer);
  }
  AcDbObjectId line(double x0, double y0, double x1, double y1) {
    return append(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  std::string save(const std::string& name) {
    std::string path = dir + "/" + name;
    EXPECT_EQ(db->saveAs(CString::fromUtf8(path)), Acad::eOk);
    return path;
  }

  std::string dir;
};

const std::string kSample = VARNOX_SITE_PLAN;

TEST_F(VarnoxTool, ClipsTheSampleToWhatLiesInsideItsBoundary) {
  // Taken before the run, to show afterwards that the input was not written to.
  std::string before = readFile(kSample);
  std::string out = dir + "/inside.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", kSample, out});
  ASSERT_EQ(r.status, 0) << r.err;
  // Standard error is no terminal here: no bar, no carriage returns.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("written to " + out), std::string::npos) << r.out;
  EXPECT_EQ(readFile(kSample), before);

  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  std::vector<AcDbObjectId> ents = got.modelSpace();
  // The number the tool reports must be the number of entities found in its file.
  EXPECT_NE(r.out.find("; " + std::to_string(ents.size()) + " new entities"), std::string::npos) << r.out;

  // The road below the notch is cut at both sides, the one through the
  // notch into its two inside stretches.
  std::multiset<std::string> lines = got.lines();
  // The expected strings have the form lines() builds: layer, start, end, three decimals. The
  // notch spans x from 40 to 60 above y = 40, so the road at y = 55 loses that stretch and the one
  // at y = 35 stays in one piece.
  for (const char* l : {"ROADS 10.000,35.000 90.000,35.000", "ROADS 10.000,55.000 40.000,55.000",
                        "ROADS 60.000,55.000 90.000,55.000", "UTILITIES 20.000,50.000 30.000,60.000"})
    EXPECT_EQ(lines.count(l), 1u) << l;

  std::vector<AcGePoint3d> vertices;
  std::multiset<std::string> layers, texts;
  got.geometry(vertices, layers, texts);
  for (const AcGePoint3d& p : vertices) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    // Cut points lie on the boundary itself, give or take rounding. The tolerance widens the outer
    // box and shrinks the notch, so (40,55) passes both checks.
    const double tol = 1e-6;
    EXPECT_TRUE(p.x > 10 - tol && p.x < 90 + tol && p.y > 10 - tol && p.y < 70 + tol);
    EXPECT_FALSE(p.x > 40 + tol && p.x < 60 - tol && p.y > 40 + tol) << "in the notch";
  }
  // The boundary guides the clip and is not part of its result.
  EXPECT_EQ(layers.count("BOUNDARY"), 0u);
  EXPECT_EQ(layers.count("SITE"), 0u);
  // The marker cut at (11,45) keeps its attribute values as texts, never
  // the block's attribute definitions.
  EXPECT_EQ(texts, (std::multiset<std::string>{"11", "Building A", "Chen", "Main Road", "住宅楼 B"}));
  // counts() answers a fresh map, and looking up a kind it lacks gives 0, so absent kinds need no
  // special case.
  EXPECT_EQ(got.counts()["ATTDEF"], 0);
  EXPECT_EQ(got.counts()["INSERT"], 2) << "the two inserts inside stay whole";
  EXPECT_EQ(got.widenedArcs(L"ROADS"), 1) << "the driveway's inside piece keeps its arc and widths";
  EXPECT_GE(got.counts()["ARC"], 1) << "the arc inside stays an arc";
  // What the copies use came along.
  EXPECT_TRUE(got.hasRecord(got.db->linetypeTableId(), L"CENTER"));
  EXPECT_TRUE(got.hasRecord(got.db->textStyleTableId(), L"LABELS"));
  EXPECT_TRUE(got.hasRecord(got.db->blockTableId(), L"LOT_MARKER"));
}

TEST_F(VarnoxTool, KeepSourceWritesTheSourceWithTheNewEntitiesAdded) {
  std::string plain = dir + "/plain.dxf", kept = dir + "/kept.dxf";
  // The two runs spell the options differently, --layer=NAME against --layer NAME and --quiet in
  // another place; both forms must be understood.
  ToolRun a = runTool({"clip", "--quiet", "--layer=BOUNDARY", kSample, plain});
  ToolRun b = runTool({"clip", "--keep-source", "--layer", "BOUNDARY", "--quiet", kSample, kept});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("the whole drawing written to " + kept), std::string::npos) << b.out;
  Drawing source(kSample), cut(plain), whole(kept);
  ASSERT_TRUE(source.db && cut.db && whole.db);
  // Kind by kind, the whole drawing holds the source plus the clip: 5 lines in the source and 3 in
  // the clip would have to make 8.
  std::map<std::string, int> expected = source.counts();
  for (const auto& [kind, n] : cut.counts()) expected[kind] += n;
  EXPECT_EQ(whole.counts(), expected);
  EXPECT_TRUE(whole.hasRecord(whole.db->layerTableId(), L"BOUNDARY"));
}

// A square boundary of each polyline kind, found by handle, in files named
// with spaces and Chinese characters: the crossing line keeps its inside
// stretch, the circle outside is dropped.
TEST_F(VarnoxTool, ClipsByHandleWithEveryKindOfClosedPolyline) {
  struct Row {
    const char* name;
    int kind;  // 0 lightweight, 1 2d, 2 3d
  } rows[] = {{"lightweight", 0}, {"2d", 1}, {"3d", 2}};
  ASSERT_EQ(::mkdir((dir + "/输出 files").c_str(), 0777), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new drawing for each kind, so the boundary and line of the round before are not in the
    // next input.
    db = vxhost::newDrawing();
    addLayer(L"区域");
    AcGePoint3dArray pts;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
      pts.append(AcGePoint3d(x, y, 0));
    AcDbEntity* boundary = nullptr;
    // For kind 0 the pointer stays null, and square() makes the lightweight polyline below.
    if (row.kind == 1)
      boundary = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, true);
    else if (row.kind == 2)
      boundary = new AcDb3dPolyline(AcDb::k3dSimplePoly, pts, true);
    if (boundary) boundary->setLayer(L"区域");
    // The handle is saved with the drawing, so the tool can find by it the object created here.
    AcDbObjectId id = boundary ? append(boundary) : square(0, 0, 10, 10, L"区域");
    // Runs from x = -5 to 15 across a square from 0 to 10, so the piece left is 0 to 10 at y = 5.
    line(-5, 5, 15, 5);
    // Spans 28 to 32 in both directions, well clear of the square.
    append(new AcDbCircle(AcGePoint3d(30, 30, 0), AcGeVector3d::kZAxis, 2));
    std::string in = save(std::string("场地 plan ") + row.name + ".dxf");
    std::string out = dir + "/输出 files/结果 " + row.name + ".dxf";
    ToolRun r = runTool({"clip", "--boundary", handleOf(id), in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    Drawing got(out);
    ASSERT_TRUE(got.db) << got.error;
    EXPECT_EQ(got.counts(), (std::map<std::string, int>{{"LINE", 1}}));
    EXPECT_EQ(got.lines(), (std::multiset<std::string>{"0 0.000,5.000 10.000,5.000"}));
  }
}

TEST_F(VarnoxTool, ReportsEachErrorAndLeavesTheOutputAlone) {
  // Closed polylines on other layers do not count for --layer.
  square(0, 0, 10, 10, L"0");
  // One layer for each outcome of --layer: BOUNDARY has a single closed polyline, OPEN an open
  // one, TWO has two closed ones and EMPTY has nothing.
  addLayer(L"BOUNDARY");
  addLayer(L"OPEN");
  addLayer(L"TWO");
  addLayer(L"EMPTY");
  square(20, 0, 30, 10, L"BOUNDARY");
  AcDbObjectId open = polyline({{0, 20}, {10, 20}, {10, 30}}, false, L"OPEN");
  square(40, 0, 50, 10, L"TWO");
  square(60, 0, 70, 10, L"TWO");
  AcDbObjectId aLine = line(0, 0, 5, 5);
  std::string in = save("in.dxf");
  std::string bad = dir + "/bad.dxf";
  std::ofstream(bad) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nnot a number\n0\nENDSEC\n0\nEOF\n";
  // A folder with the name of a drawing can be found but not read as one.
  ASSERT_EQ(::mkdir((dir + "/folder.dxf").c_str(), 0777), 0);

  struct Row {
    const char* name;
    std::vector<std::string> args;  // OUT stands for the output path
    int status;
    std::string message;
  };
  // A mark that none of the real arguments equals; the loop below puts the output path in its
  // place.
  const std::string OUT = "\x01";
  // Status 2 marks a command line that is wrong in itself, and status 1 a job that failed on its
  // files, its drawing or its module.
  std::vector<Row> rows = {
      {"unknown option", {"clip", "--frob", "--layer", "BOUNDARY", in, OUT}, 2, "unknown option --frob"},
      {"missing value", {"clip", in, OUT, "--layer"}, 2, "--layer needs a value"},
      {"both boundaries", {"clip", "--boundary", "1F", "--layer", "BOUNDARY", in, OUT}, 2, "not both"},
      {"no boundary", {"clip", in, OUT}, 2, "no boundary"},
      {"one file", {"clip", "--layer", "BOUNDARY", OUT}, 2, "expected INPUT.dxf and OUTPUT.dxf"},
      {"three files", {"clip", "--layer", "BOUNDARY", in, in, OUT}, 2, "too many file names"},
      {"handle not hex", {"clip", "--boundary", "12G", in, OUT}, 2, "hexadecimal"},
      {"unknown command", {"cut", in, OUT}, 2, "unknown command \"cut\""},
      {"missing input", {"clip", "--layer", "BOUNDARY", dir + "/none.dxf", OUT}, 1, "No such file"},
      {"input is a folder", {"clip", "--layer", "BOUNDARY", dir + "/folder.dxf", OUT}, 1, "folder"},
      {"damaged input", {"clip", "--layer", "BOUNDARY", bad, OUT}, 1, "line 10: "},
      {"handle names nothing", {"clip", "--boundary", "FFFFFF", in, OUT}, 1, "no object with handle FFFFFF"},
      {"handle names a line",
       {"clip", "--boundary", handleOf(aLine), in, OUT},
       1,
       "not a polyline but a LINE"},
      {"open polyline", {"clip", "--boundary", handleOf(open), in, OUT}, 1, "not closed"},
      {"no such layer", {"clip", "--layer", "NONE", in, OUT}, 1, "no layer \"NONE\""},
      {"layer without a polyline", {"clip", "--layer", "EMPTY", in, OUT}, 1, "no closed polyline on layer"},
      {"layer with an open one", {"clip", "--layer", "OPEN", in, OUT}, 1, "1 open polyline"},
      {"layer with two", {"clip", "--layer", "TWO", in, OUT}, 1, "holds 2 closed polylines"},
      {"module missing",
       {"clip", "--module", dir + "/none.so", "--layer", "BOUNDARY", in, OUT},
       1,
       "cannot load the library module"},
  };
  // Taken after all the inputs exist, so any further name is something the tool left behind, a
  // temporary file included.
  std::set<std::string> files = listDir(dir);
  for (const Row& row : rows) {
    // A failed run must neither create an output nor touch one that is already there, so both
    // states are tried.
    for (bool outputExists : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (outputExists ? ", output exists" : ", no output"));
      std::string out = dir + "/out.dxf";
      // The unnamed stream is closed at the end of the statement, so the text is in the file
      // before the tool starts.
      if (outputExists) std::ofstream(out) << "an older output";
      std::vector<std::string> args = row.args;
      for (std::string& a : args)
        if (a == OUT) a = out;
      ToolRun r = runTool(args);
      EXPECT_EQ(r.status, row.status);
      // rfind with position 0 can match at the very start alone, so this asks that the message
      // begins with the tool's name.
      EXPECT_EQ(r.err.rfind("varnox: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      if (outputExists) {
        EXPECT_EQ(readFile(out), "an older output");
        ::unlink(out.c_str());
      }
      // The old output has been removed by now, so in both rounds the listing must equal the first
      // one.
      EXPECT_EQ(listDir(dir), files) << "a file was left behind";
    }
  }

  // Here the output's folder is missing. The message must name the path, and the tool must not
  // make the folder.
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", in, dir + "/no folder/out.dxf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("varnox: cannot write " + dir + "/no folder/out.dxf"), std::string::npos) << r.err;
  EXPECT_EQ(listDir(dir), files);
}

TEST_F(VarnoxTool, PrintsUsageAndVersion) {
  // Help that was asked for goes to standard output with status 0; the same kind of text for a
  // missing command goes to standard error with status 2. -h is honoured even where the file names
  // are missing.
  struct Row {
    std::vector<std::string> args;
    int status;
    bool onStdout;
    const char* text;
  } rows[] = {
      {{}, 2, false, "Usage: varnox COMMAND"},
      {{"--help"}, 0, true, "clip   keep what lies inside"},
      {{"clip", "--help"}, 0, true, "--boundary HANDLE"},
      {{"clip", "--layer", "X", "-h"}, 0, true, "--keep-source"},
      {{"--version"}, 0, true, "varnox 0."},
  };
  for (const Row& row : rows) {
    // back() may not be called on an empty vector, and the first row has no arguments.
    SCOPED_TRACE(row.args.empty() ? std::string("(none)") : row.args.back());
    ToolRun r = runTool(row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE((row.onStdout ? r.out : r.err).find(row.text), std::string::npos) << r.out << r.err;
    // The text must go to one stream alone; the other stays empty.
    EXPECT_EQ(row.onStdout ? r.err : r.out, "");
  }
}

TEST_F(VarnoxTool, DrawsTheProgressBarOnATerminalUnlessQuiet) {
  ToolRun shown = runToolOnTerminal({"clip", "--layer", "BOUNDARY", kSample, dir + "/a.dxf"});
  if (shown.status == kNoTerminal) GTEST_SKIP() << "no pseudo-terminal on this system";
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The carriage return redraws the bar on its own line, and one '#' shows that it has advanced.
  EXPECT_NE(shown.err.find("\r正在处理... [#"), std::string::npos) << shown.err;
  // The bar's line is cleared at the end.
  EXPECT_EQ(shown.err.size() >= 4 ? shown.err.substr(shown.err.size() - 4) : shown.err, "\r\033[K");
  ToolRun quiet = runToolOnTerminal({"clip", "-q", "--layer", "BOUNDARY", kSample, dir + "/b.dxf"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// The output may not be the input under any name: refused before any work.
TEST_F(VarnoxTool, RefusesAnOutputThatIsTheInput) {
  addLayer(L"BOUNDARY");
  square(0, 0, 10, 10, L"BOUNDARY");
  line(1, 1, 20, 1);
  const std::string in = save("in.dxf");
  ASSERT_EQ(::symlink(in.c_str(), (dir + "/link.dxf").c_str()), 0);
  // A hard link is the same file under a second name with no link to follow, so comparing resolved
  // paths would not reveal it.
  ASSERT_EQ(::link(in.c_str(), (dir + "/hard.dxf").c_str()), 0);
  const std::string before = readFile(in);
  struct Row {
    const char* name;
    std::string output;
  };
  const Row rows[] = {
      {"the same path", in},
      {"another spelling", dir + "/./sub/../in.dxf"},
      {"a symbolic link to it", dir + "/link.dxf"},
      {"a hard link to it", dir + "/hard.dxf"},
  };
  // The spelling "sub/.." resolves only if the folder exists; without it that row would name a
  // path that cannot be opened.
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0777), 0);
  for (const Row& row : rows)
    for (bool keep : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (keep ? ", --keep-source" : ""));
      std::vector<std::string> args = {"clip", "--layer", "BOUNDARY", in, row.output};
      // Places the option directly after "clip", ahead of the others.
      if (keep) args.insert(args.begin() + 1, "--keep-source");
      ToolRun r = runTool(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("is the input file itself"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      // The refusal must come before the output is opened, since opening it for writing would
      // already have emptied the input.
      EXPECT_EQ(readFile(in), before);
    }
}

// A file that ends inside a section was cut short: refused, unless
// --salvage asks for what it holds.
TEST_F(VarnoxTool, RefusesAnInputCutShortUnlessSalvaging) {
  addLayer(L"BOUNDARY");
  square(0, 0, 10, 10, L"BOUNDARY");
  // Twenty lines at heights from 0.25 to 7.85, all crossing the square's right side at x = 10, so
  // each line that is read leaves a piece.
  for (int i = 0; i < 20; ++i) line(1, 0.25 + i * 0.4, 20, 0.25 + i * 0.4);
  const std::string whole = readFile(save("whole.dxf"));
  // Cut before the tenth LINE of the entities section, between records.
  size_t at = whole.find("ENTITIES");
  // Ten steps from the section's name, each to the next LINE record. The newlines around the word
  // keep LWPOLYLINE from matching.
  for (int i = 0; i < 10 && at != std::string::npos; ++i) at = whole.find("\nLINE\n", at + 1);
  ASSERT_NE(at, std::string::npos);
  // at stands on the newline before "LINE", behind the group code 0 that opens the record. Going
  // back one more newline leaves that code out as well, so nine whole LINE records remain.
  at = whole.rfind('\n', at - 1);
  ASSERT_NE(at, std::string::npos);
  const std::string cut = dir + "/cut.dxf";
  std::ofstream(cut) << whole.substr(0, at + 1);
  const std::string out = dir + "/out.dxf";

  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", cut, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ends inside a section"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--salvage"), std::string::npos) << r.err;
  struct stat st {};
  // stat must fail: a refused input leaves no file at the output path.
  EXPECT_NE(::stat(out.c_str(), &st), 0) << "no output on refusal";

  r = runTool({"clip", "--salvage", "--layer", "BOUNDARY", cut, out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("has no ENDSEC"), std::string::npos) << r.err;
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  // The nine records before the cut are whole; the bounds ask for some of the lines but not all
  // twenty.
  const int lines = got.counts()["LINE"];
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, 20);
}

// Entities left out on off or frozen layers are counted by layer; a
// boundary with arcs is said to be taken by its chords.
TEST_F(VarnoxTool, WarnsOfHiddenLayersAndOfArcsInTheBoundary) {
  addLayer(L"BOUNDARY");
  AcDbObjectId hiddenLayer = addLayer(L"HIDDEN");
  AcDbObjectId iceLayer = addLayer(L"ICE");
  addLayer(L"FAR");
  // The flags are set before the drawing is saved, so the tool meets the layers already off and
  // frozen.
  for (AcDbObjectId id : {hiddenLayer, iceLayer}) {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForWrite), Acad::eOk);
    if (id == hiddenLayer)
      rec->setIsOff(true);
    else
      rec->setIsFrozen(true);
    rec->close();
  }
  auto* b = new AcDbPolyline();
  b->addVertexAt(0, AcGePoint2d(0, 0), 0.0);
  // The bulge of 0.5 bends the side from (10,0) to (10,10) outwards by 2.5, to x = 12.5; taken by
  // its chord, the boundary runs straight at x = 10.
  b->addVertexAt(1, AcGePoint2d(10, 0), 0.5);
  b->addVertexAt(2, AcGePoint2d(10, 10), 0.0);
  b->addVertexAt(3, AcGePoint2d(0, 10), 0.0);
  b->setClosed(true);
  b->setLayer(L"BOUNDARY");
  append(b);
  line(1, 1, 5, 5);
  // The line from (3,2) to (12,6) leaves the square at x = 10 and still counts, because part of it
  // lies inside. That makes two for HIDDEN and one for ICE, three in all.
  struct Placed {
    const ACHAR* layer;
    double x0, y0, x1, y1;
  };
  // Inside on the off layer twice and the frozen one once; outside on the
  // off layer (not counted) and on a layer that is on.
  for (const Placed& p :
       {Placed{L"HIDDEN", 2, 2, 4, 6}, Placed{L"HIDDEN", 3, 2, 12, 6}, Placed{L"ICE", 2, 3, 4, 6},
        Placed{L"HIDDEN", 40, 40, 45, 40}, Placed{L"FAR", 50, 50, 60, 50}}) {
    auto* l = new AcDbLine(AcGePoint3d(p.x0, p.y0, 0), AcGePoint3d(p.x1, p.y1, 0));
    l->setLayer(p.layer);
    append(l);
  }
  const std::string in = save("in.dxf");
  const std::string out = dir + "/out.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", in, out});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole sentence is compared, so the total, the counts by layer and their order are all
  // fixed.
  EXPECT_NE(r.err.find("varnox: warning: 3 entities on off or frozen layers left out: HIDDEN (2), ICE (1)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("arc segments"), std::string::npos) << r.err;
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  // What is left is the line from (1,1) to (5,5), whose layer is neither off nor frozen.
  EXPECT_EQ(got.counts()["LINE"], 1);
  // The layers stay as they were in a whole copy of the source.
  r = runTool({"clip", "--keep-source", "--layer", "BOUNDARY", in, out});
  ASSERT_EQ(r.status, 0) << r.err;
  Drawing whole(out);
  ASSERT_TRUE(whole.db) << whole.error;
  for (const ACHAR* name : {L"HIDDEN", L"ICE"}) {
    AcDbLayerTable* lt = nullptr;
    ASSERT_EQ(whole.db->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(lt->getAt(name, rec, AcDb::kForRead), Acad::eOk);
    // The record has been opened on its own by now, so the table can be closed before it.
    lt->close();
    EXPECT_TRUE(name == std::wstring(L"HIDDEN") ? rec->isOff() : rec->isFrozen());
    rec->close();
  }
}

// A whole copy of a mirrored reference is written with the source's own
// scale factors, normal and position.
TEST_F(VarnoxTool, MirroredReferencesKeepTheirFactorsInTheOutput) {
  addLayer(L"BOUNDARY");
  square(0, 0, 40, 40, L"BOUNDARY");
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"ARROW");
  AcDbObjectId block;
  // The record joins the block table before it is given its line, since an entity can be appended
  // only to a record that belongs to a database.
  ASSERT_EQ(bt->add(block, rec), Acad::eOk);
  bt->close();
  auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 2, 0));
  rec->appendAcDbEntity(l);
  l->close();
  rec->close();
  auto* ref = new AcDbBlockReference(AcGePoint3d(19, 16, 0), block);
  // Mirrored in x, the block's line from (0,0) to (5,2) runs from (19,16) to (14,18), well inside
  // the square, so the reference is kept whole.
  ref->setScaleFactors(AcGeScale3d(-1, 1, 1));
  append(ref);
  const std::string out = dir + "/out.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", save("in.dxf"), out});
  ASSERT_EQ(r.status, 0) << r.err;
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  int refs = 0;
  for (AcDbObjectId id : got.modelSpace()) {
    AcDbBlockReference* copy = nullptr;
    if (acdbOpenObject(copy, id, AcDb::kForRead) != Acad::eOk) continue;
    ++refs;
    // The same mirror image could be written with factors 1, 1, -1 and a normal turned to -Z;
    // checking sz and the normal besides sx rules that form out.
    EXPECT_EQ(copy->scaleFactors().sx, -1);
    EXPECT_EQ(copy->scaleFactors().sz, 1);
    EXPECT_TRUE(copy->normal() == AcGeVector3d::kZAxis);
    EXPECT_TRUE(copy->position() == AcGePoint3d(19, 16, 0));
    copy->close();
  }
  // Without this count the loop would pass on an output that has no reference at all.
  EXPECT_EQ(refs, 1);
}

// A grid of copies at survey coordinates, two of them inside the boundary
// and none crossing it: the clip keeps exactly those two, as references.
TEST_F(VarnoxTool, AGridKeepsTheCopiesInsideTheBoundary) {
  const double X = 5e5, Y = 4e6;
  addLayer(L"BOUNDARY");
  // The copies start at X, X + 5, X + 10 and X + 15 in rows at Y, Y + 2 and Y + 4, and each is 1
  // long. Up to X + 6.5 and Y + 1 the square holds the first two of the lowest row; the third
  // starts 3.5 beyond it.
  square(X - 1, Y - 1, X + 6.5, Y + 1, L"BOUNDARY");
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"MARK");
  AcDbObjectId block;
  ASSERT_EQ(bt->add(block, rec), Acad::eOk);
  bt->close();
  auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  rec->appendAcDbEntity(l);
  l->close();
  rec->close();
  // One entity stands for all twelve copies, so the clip has to take it apart to keep two.
  append(new AcDbMInsertBlock(AcGePoint3d(X, Y, 0), block, 4, 3, 5.0, 2.0));
  const std::string out = dir + "/out.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", save("in.dxf"), out});
  ASSERT_EQ(r.status, 0) << r.err;
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  std::vector<AcGePoint3d> at;
  for (AcDbObjectId id : got.modelSpace()) {
    // A grid would open here too, since its class derives from the block reference; the cast below
    // tells the two apart.
    AcDbBlockReference* copy = nullptr;
    if (acdbOpenObject(copy, id, AcDb::kForRead) != Acad::eOk) continue;
    EXPECT_FALSE(AcDbMInsertBlock::cast(copy));
    at.push_back(copy->position());
    copy->close();
  }
  ASSERT_EQ(at.size(), 2u);
  // The order of the two copies is left open: either may come first.
  EXPECT_TRUE(at[0].isEqualTo(AcGePoint3d(X, Y, 0)) || at[1].isEqualTo(AcGePoint3d(X, Y, 0)));
  EXPECT_TRUE(at[0].isEqualTo(AcGePoint3d(X + 5, Y, 0)) || at[1].isEqualTo(AcGePoint3d(X + 5, Y, 0)));
}

TEST_F(VarnoxTool, EzdxfReadsTheOutputWithoutAuditErrorsAndTheSameCounts) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  std::string out = dir + "/clipped 剪裁.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", kSample, out});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first line printed carries the number of audit errors and their texts, and each further
  // line a kind and its count. The path is quoted because runPython passes it through a shell and
  // it contains a space.
  std::vector<std::string> lines = peer::runPython("varnox_ezdxf.py", R"(
import sys, collections, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT_ERRORS", len(auditor.errors), "; ".join(e.message for e in auditor.errors))
for k, v in sorted(collections.Counter(e.dxftype() for e in doc.modelspace()).items()):
    print(k, v)
)",
                                                   "'" + out + "'");
  ASSERT_FALSE(lines.empty()) << "ezdxf did not run";
  // The messages may follow the number, so the start of the line is compared; no count above zero
  // begins with 0.
  EXPECT_EQ(lines[0].rfind("AUDIT_ERRORS 0", 0), 0u) << lines[0];
  std::map<std::string, int> theirs;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string kind;
    int n = 0;
    in >> kind >> n;
    theirs[kind] = n;
  }
  Drawing ours(out);
  ASSERT_TRUE(ours.db) << ours.error;
  // Two independent readers must find the same kinds in the same numbers, so an entity that ezdxf
  // passes over shows up.
  EXPECT_EQ(theirs, ours.counts());
}

TEST_F(VarnoxTool, LibreCadConvertsTheOutputToPdf) {
  if (!peer::haveLibreCad()) GTEST_SKIP() << "LibreCAD is not installed (Debian package librecad)";
  std::string out = dir + "/clipped.dxf";
  ToolRun r = runTool({"clip", "--layer", "BOUNDARY", kSample, out});
  ASSERT_EQ(r.status, 0) << r.err;
  // The offscreen platform lets LibreCAD run without a display, and timeout ends it after 60
  // seconds if it hangs. What it prints goes to a file that is shown on failure.
  std::string cmd = "cd '" + dir + "' && QT_QPA_PLATFORM=offscreen timeout 60 librecad dxf2pdf -a -t '" +
                    dir + "' '" + out + "' > '" + dir + "/librecad.txt' 2>&1";
  int rc = std::system(cmd.c_str());
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/clipped.pdf").c_str(), &st), 0)
      << "no PDF made (status " << rc << "); LibreCAD said:\n"
      << readFile(dir + "/librecad.txt");
  // A size above 1000 bytes keeps an all but empty file from passing.
  EXPECT_GT(st.st_size, 1000);
}

}  // namespace

namespace {

// An entity of a kind the host has no class for goes through a clip of the
// whole source, and the tool says it was kept.
TEST_F(VarnoxTool, SaysWhatItKeptWithoutAClass) {
  addLayer(L"BOUNDARY");
  auto* b = new AcDbPolyline();
  b->addVertexAt(0, AcGePoint2d(0, 0), 0.0);
  b->addVertexAt(1, AcGePoint2d(10, 0), 0.0);
  b->addVertexAt(2, AcGePoint2d(10, 10), 0.0);
  b->setClosed(true);
  b->setLayer(L"BOUNDARY");
  append(b);
  std::string text = readFile(save("plain.dxf"));
  // The end of one section followed by the start of OBJECTS: the place where the entities section
  // closes. Earlier sections also end in ENDSEC, so that word alone would not single it out.
  const std::string endEntities = "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n";
  size_t at = text.find(endEntities);
  // The search depends on the exact spacing of the saved text; if that changes, the test stops
  // here and does not insert at a wrong place.
  ASSERT_NE(at, std::string::npos);
  text.insert(
      at, "  0\nWIDGET\n  5\nF000\n100\nAcDbEntity\n  8\n0\n100\nAcDbWidget\n 10\n1.0\n 20\n1.0\n 30\n0.0\n");
  const std::string in = dir + "/widget.dxf", out = dir + "/out.dxf";
  std::ofstream(in, std::ios::binary) << text;
  ToolRun r = runTool({"clip", "--keep-source", "--layer", "BOUNDARY", in, out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("kept as read, without a class of this host: WIDGET 1\n"), std::string::npos) << r.err;
  // The record must come out with its kind and its handle F000 unchanged.
  EXPECT_NE(readFile(out).find("WIDGET\n  5\nF000\n"), std::string::npos);
  // Said once: not again for the clipped drawing read back. Every command
  // that reads a drawing says it.
  EXPECT_EQ(r.err.find("without a class"), r.err.rfind("without a class")) << r.err;
  // An empty --commands counts as a script with nothing in it, so the run just reads the drawing
  // and saves it.
  ToolRun run = runTool({"run", "--commands", "", in, "--save", dir + "/run.dxf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("kept as read, without a class of this host: WIDGET 1\n"), std::string::npos)
      << run.err;
}

}  // namespace

namespace {

// Answers the path so that a call can stand where a file name is needed. The stream is closed
// before the return.
std::string writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

#ifdef VARNOX_CLIP_PLUGIN
TEST_F(VarnoxTool, RunLoadsTheClipPluginAndRunsItsCommandFromAScript) {
  // The line with ';' is a comment. The point 10,40 picks the boundary on its left side at x = 10,
  // and the blank line ends the selection.
  std::string script = writeText(dir + "/clip.scr", "; keep what lies inside the U\nVXCLIP\n10,40\n\n");
  std::string out = dir + "/clipped.dxf", transcriptFile = dir + "/transcript.txt";
  ToolRun r = runTool({"run", "--module", VARNOX_CLIP_PLUGIN, "--script", script, kSample, "--save", out,
                       "--transcript", transcriptFile});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // The comment leaves no trace in the transcript. The second "Select objects: " is the prompt
  // that the blank line answers.
  const std::string transcript =
      "\nCommand: VXCLIP\nSelect the boundary (a closed polyline): \nSelect objects: 10,40\nSelect objects: "
      "\n25 pieces kept inside the boundary, 24 entities erased.\n\n";
  EXPECT_EQ(readFile(transcriptFile), transcript);
  EXPECT_EQ(r.out, transcript) << "the transcript is printed as it is written";

  // The pieces are what the clip command makes, with the boundary kept.
  std::string viaClip = dir + "/via-clip.dxf";
  // The same clip made by the tool's own command serves as the expected result, so nothing about
  // the pieces is written down twice.
  ASSERT_EQ(runTool({"clip", "--quiet", "--layer", "BOUNDARY", kSample, viaClip}).status, 0);
  Drawing got(out), expected(viaClip);
  ASSERT_TRUE(got.db) << got.error;
  ASSERT_TRUE(expected.db) << expected.error;
  std::map<std::string, int> counts = expected.counts();
  // The plugin works in the drawing itself and leaves the boundary there, one lightweight polyline
  // more than the clip command writes.
  counts["LWPOLYLINE"]++;
  EXPECT_EQ(got.counts(), counts);
  EXPECT_EQ(got.lines(), expected.lines());
  std::vector<AcGePoint3d> vertices;
  std::multiset<std::string> layers, texts;
  got.geometry(vertices, layers, texts);
  EXPECT_EQ(layers.count("BOUNDARY"), 1u);
  EXPECT_EQ(layers.count("SITE"), 0u);
  for (const AcGePoint3d& p : vertices)
    EXPECT_TRUE(p.x > 10 - 1e-6 && p.x < 90 + 1e-6 && p.y > 10 - 1e-6 && p.y < 70 + 1e-6)
        << p.x << "," << p.y;

  if (!peer::havePythonModule("ezdxf")) {
    std::fprintf(stderr,
                 "ezdxf for /usr/bin/python3 is not installed: the saved drawing is not read by it\n");
    // Returns and does not skip, so the checks already made still count as a passed test.
    return;
  }
  std::vector<std::string> audit = peer::runPython("varnox_run_ezdxf.py", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("AUDIT_ERRORS", len(doc.audit().errors), len(doc.modelspace()))
)",
                                                   "'" + out + "'");
  ASSERT_FALSE(audit.empty()) << "ezdxf did not run";
  // Besides the errors, the line carries the number of entities ezdxf found, which must equal the
  // number read here.
  EXPECT_EQ(audit[0], "AUDIT_ERRORS 0 " + std::to_string(got.modelSpace().size()));
}
#endif

#ifdef VARNOX_DRAW_PLUGIN
TEST_F(VarnoxTool, RunDrawsWithTheDrawingPluginFarFromTheOrigin) {
  std::string out = dir + "/outline.dxf";
  ToolRun r = runTool({"run", "--quiet", "--module", VARNOX_DRAW_PLUGIN, "--commands",
                       "VXPLINE 512000.25,4210000.5 @40,0 @0,30 C", "--save", out});
  ASSERT_EQ(r.status, 0) << r.err;
  // --quiet must also silence the transcript that a run otherwise prints.
  EXPECT_EQ(r.out, "");
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  std::vector<AcDbObjectId> ents = got.modelSpace();
  ASSERT_EQ(ents.size(), 1u);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, ents[0], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(pl->isClosed());
  ASSERT_GE(pl->numVerts(), 3u);
  // The start plus (40,0) and then (0,30). Quarters and halves are exact in binary even at this
  // size, so the coordinates are compared for equality, without a tolerance.
  const AcGePoint2d want[] = {{512000.25, 4210000.5}, {512040.25, 4210000.5}, {512040.25, 4210030.5}};
  for (unsigned i = 0; i < 3; ++i) {
    AcGePoint3d p;
    pl->getPointAt(i, p);
    EXPECT_EQ(p.x, want[i].x) << i;
    EXPECT_EQ(p.y, want[i].y) << i;
  }
  pl->close();
}
#endif

TEST_F(VarnoxTool, RunFailsWhenTheScriptDoesAndLeavesTheOutputAlone) {
  // The text is no drawing at all, so any attempt to write the output would show in the
  // comparison.
  std::string out = writeText(dir + "/kept.dxf", "not touched");
  std::string input = dir + "/in.dxf";
  square(0, 0, 10, 10, L"0");
  save("in.dxf");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 1 is for scripts, commands and modules that fail when used, 2 for a command line that
  // does not add up. The empty row gives no script at all.
  const std::vector<Case> cases = {
      {{"--commands", "_.DRAWORDER 5,0"}, 1, "the script ends inside the command _.DRAWORDER"},
      {{"--commands", "NOSUCH 1,1"}, 1, "unknown command \"NOSUCH\""},
      {{"--module", dir + "/missing.so", "--commands", ""}, 1, "cannot load module"},
      {{"--script", dir + "/missing.scr"}, 1, "cannot read"},
      {{}, 2, "no script"},
      {{"--commands", "A", "--script", "x.scr"}, 2, "give one script"},
      {{"--commands", "A", "--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"--commands", "A", input, input}, 2, "more than one input drawing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"run", input, "--save", out};
    // The row's arguments follow an input and an output that are already complete, so the row with
    // two more file names gives three inputs.
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    ToolRun r = runTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(readFile(out), "not touched");
  }
  // A run may not save over its own input, just as the clip may not.
  ToolRun same = runTool({"run", input, "--commands", "", "--save", input});
  EXPECT_EQ(same.status, 2) << same.err;
  // A script of only comments and blank answers runs and saves.
  ToolRun empty = runTool({"run", input, "--quiet", "--commands", ";nothing", "--save", out});
  EXPECT_EQ(empty.status, 0) << empty.err;
  Drawing got(out);
  ASSERT_TRUE(got.db) << got.error;
  // The earlier text has been replaced by a drawing that holds the one square of the input.
  EXPECT_EQ(got.modelSpace().size(), 1u);
}
