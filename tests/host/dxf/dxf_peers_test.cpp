// Other readers open what the writer makes, and what another writer makes
// reads here: the Python package ezdxf (through its API: readfile, audit,
// counts per entity kind) and LibreCAD (a headless conversion to PDF).
// Each test is skipped with a message when its peer is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "dxf_drawing.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// Checks the DXF writer and reader against independent programs, run as child processes. One test
// hands a saved drawing to a Python script and compares its entity counts with the database's own;
// the next has a script write a file for each of four DXF versions, which are read here and
// counted; the last has LibreCAD turn a saved drawing into a PDF. Scripts and drawings go to the
// temporary directory, and the scripts' printed words and numbers are the only channel back.
const char* kPython = "/usr/bin/python3";

bool haveEzdxf() { return peer::havePythonModule("ezdxf"); }

// Captures standard output only, so a command whose error messages are wanted must redirect them
// itself. The status is the raw one from pclose: zero means a normal exit with code 0, but other
// values are not plain exit codes.
std::string run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

std::string writeScript(const std::string& name, const std::string& text) {
  std::string path = dxftest::tempDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

// "KIND n" lines of a peer's output.
std::map<std::string, int> parseCounts(const std::string& out, int* auditErrors) {
  std::map<std::string, int> counts;
  std::istringstream in(out);
  std::string kind;
  int n;
  // Stops at the first pair that is not a word and a whole number, so any other output would cut
  // the counts short. This is why the audit script prints its messages to standard error.
  while (in >> kind >> n) {
    if (kind == "AUDIT_ERRORS")
      *auditErrors = n;
    else
      counts[kind] = n;
  }
  return counts;
}

class DxfPeers : public HostTest {};

TEST_F(DxfPeers, EzdxfReadsOurFilesWithoutErrorsAndTheSameCounts) {
  if (!haveEzdxf())
    GTEST_SKIP() << "ezdxf for " << kPython << " is not installed (Debian package python3-ezdxf)";
  dxftest::buildEveryKind(db);
  std::string file = dxftest::tempDir() + "/every kind 全部.dxf";
  ASSERT_EQ(db->saveAs(CString::fromUtf8(file)), Acad::eOk);
  std::string script = writeScript("ezdxf_check.py", R"(
import sys, collections, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("#", e.code, e.message, file=sys.stderr)
print("AUDIT_ERRORS", len(auditor.errors))
counts = collections.Counter(e.dxftype() for e in doc.modelspace())
for k, v in sorted(counts.items()):
    print(k, v)
texts = [e.dxf.text for e in doc.modelspace().query("TEXT")]
print("CHINESE_TEXT", sum(1 for t in texts if t == "中文 文字 Text"))
)");
  int status = 0;
  std::string out = run(std::string(kPython) + " '" + script + "' '" + file + "'", &status);
  ASSERT_EQ(status, 0) << out;
  // Stays -1 if the script printed no audit line, which then fails the check for zero.
  int auditErrors = -1;
  auto theirs = parseCounts(out, &auditErrors);
  EXPECT_EQ(auditErrors, 0) << out;
  // The lookup adds a zero entry when the line is missing. The key is no entity kind, so it must
  // be erased before the maps are compared.
  EXPECT_EQ(theirs["CHINESE_TEXT"], 1);
  theirs.erase("CHINESE_TEXT");
  auto ours = dxftest::modelSpaceCounts(db);
  // The custom entity is a proxy to others: ezdxf names it by its DXF name.
  EXPECT_EQ(theirs, ours) << out;
}

TEST_F(DxfPeers, FilesEzdxfWritesReadWithItsCounts) {
  if (!haveEzdxf())
    GTEST_SKIP() << "ezdxf for " << kPython << " is not installed (Debian package python3-ezdxf)";
  std::string file = dxftest::tempDir() + "/from ezdxf.dxf";
  std::string script = writeScript("ezdxf_write.py", R"(
import sys, collections, ezdxf
out = sys.argv[1]
for version in ("R12", "R2000", "R2007", "R2018"):
    doc = ezdxf.new(version)
    doc.layers.add("墙体", color=3)
    blk = doc.blocks.new("DOOR")
    blk.add_line((0, 0), (1, 0))
    blk.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    for i in range(20):
        msp.add_line((i, 0), (i, 10), dxfattribs={"layer": "墙体"})
    msp.add_circle((5, 5), 2)
    msp.add_arc((5, 5), 3, 0, 90)
    msp.add_point((1, 2))
    msp.add_text("标高 %s" % version, dxfattribs={"height": 2.5})
    if version != "R12":
        msp.add_lwpolyline([(0, 0, 0.5), (10, 0, 0), (10, 10, 0)], format="xyb", close=True)
        msp.add_ellipse((0, 0), major_axis=(3, 0), ratio=0.5)
        msp.add_mtext("first\\Psecond")
    msp.add_polyline2d([(0, 0), (3, 4), (6, 0)])
    msp.add_polyline3d([(0, 0, 0), (3, 4, 5), (6, 0, 1)])
    msp.add_blockref("DOOR", (20, 20))
    path = out.replace(".dxf", "_" + version + ".dxf")
    doc.saveas(path)
    counts = collections.Counter(e.dxftype() for e in doc.modelspace())
    print("FILE", version)
    for k, v in sorted(counts.items()):
        print(k, v)
)");
  int status = 0;
  std::string out = run(std::string(kPython) + " '" + script + "' '" + file + "'", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string word, version;
  std::map<std::string, std::map<std::string, int>> expected;
  int n = 0;
  // The outer loop takes a "FILE R12" header, the inner one the kind and count pairs below it
  // until the next header or the end of the output.
  while (in >> word >> version) {
    if (word == "FILE") {
      std::string v = version;
      std::string k;
      while (in >> k) {
        if (k == "FILE") {
          // The inner loop has already consumed the next header's word; stepping back its four
          // characters lets the outer loop read "FILE" and the version together.
          in.seekg(-4, std::ios::cur);
          break;
        }
        in >> n;
        expected[v][k] = n;
      }
    }
  }
  ASSERT_EQ(expected.size(), 4u) << out;
  for (const auto& [v, counts] : expected) {
    SCOPED_TRACE(v);
    auto* d = new AcDbDatabase(true, true);
    // Must build the same name as the script does: "from ezdxf.dxf" loses its four-character
    // ending and becomes "from ezdxf_R12.dxf".
    std::string path = file.substr(0, file.size() - 4) + "_" + v + ".dxf";
    ASSERT_EQ(d->readDwgFile(CString::fromUtf8(path)), Acad::eOk)
        << dxftest::joinMessages(vxhost::lastDxfReport().errors);
    EXPECT_EQ(dxftest::modelSpaceCounts(d), counts)
        << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
    AcDbLayerTable* lt = nullptr;
    ASSERT_EQ(d->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(lt->has(L"墙体"));
    lt->close();
    delete d;
  }
}

TEST_F(DxfPeers, LibreCadConvertsOurFileToPdf) {
  if (!peer::haveLibreCad()) GTEST_SKIP() << "LibreCAD is not installed (Debian package librecad)";
  dxftest::buildEveryKind(db);
  std::string dir = dxftest::tempDir() + "/librecad";
  mkdir(dir.c_str(), 0777);
  std::string file = dir + "/every kind.dxf";
  ASSERT_EQ(db->saveAs(CString::fromUtf8(file)), Acad::eOk);
  std::string pdfDir = dir + "/pdf";
  mkdir(pdfDir.c_str(), 0777);
  int status = 0;
  // The offscreen platform lets Qt start without a display, and the timeout ends a conversion that
  // hangs after 60 seconds. Error output is merged in so that the failure message below can show
  // it.
  std::string out = run("cd '" + dir + "' && QT_QPA_PLATFORM=offscreen timeout 60 librecad dxf2pdf -a -t '" +
                            pdfDir + "' '" + file + "' 2>&1",
                        &status);
  struct stat st {};
  std::string pdf = pdfDir + "/every kind.pdf";
  ASSERT_EQ(stat(pdf.c_str(), &st), 0) << "no PDF made; LibreCAD said:\n" << out;
  EXPECT_GT(st.st_size, 1000);
}

}  // namespace
