// Hatches in DXF: the hatches of drawings other programs wrote read with the
// loops and areas ezdxf finds in them, and a save of them opens in ezdxf
// (audit clean) with the same loops, areas and gradients.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "db/curves.h"
#include "db/hatch.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// A file name of this process alone: test programs of several builds may
// run at once and share the temporary folder.
std::string unique(const std::string& name) { return std::to_string(getpid()) + "_" + name; }

class DxfHatch : public HostTest {};

struct HatchFacts {
  int loops = 0;
  double area = 0.0;
  int gradient = -1;  // gradient data present (-1: not known)
};

// Every hatch of every block (model space included) by handle.
std::map<unsigned long long, HatchFacts> ourHatches(AcDbDatabase* d) {
  std::map<unsigned long long, HatchFacts> out;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return out;
  AcDbObjectIdArray blocks = bt->recordIds();
  bt->close();
  for (AcDbObjectId bid : blocks) {
    AcDbBlockTableRecord* b = nullptr;
    if (acdbOpenObject(b, bid, AcDb::kForRead) != Acad::eOk) continue;
    AcDbObjectIdArray ents = b->entityIds();
    b->close();
    for (AcDbObjectId id : ents) {
      AcDbHatch* h = nullptr;
      if (acdbOpenObject(h, id, AcDb::kForRead) != Acad::eOk) continue;
      HatchFacts f;
      f.loops = h->numLoops();
      h->getArea(f.area);
      out[h->objectId().handle().value()] = f;
      h->close();
    }
  }
  return out;
}

// ezdxf's view: per hatch its handle, loop count and even-odd area (the
// boundary paths flattened finely, combined by symmetric difference), and
// the audit's error count.
const char* kPeerScript = R"PY(
import sys, ezdxf
from ezdxf import path
from functools import reduce
from shapely.geometry import Polygon
from ezdxf import recover
if sys.argv[2] == "recover":
    try:
        doc, auditor = recover.readfile(sys.argv[1])
    except Exception:
        sys.exit(0)
else:
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
print("AUDIT", len(auditor.errors))
def hatches():
    for blk in doc.blocks:
        for e in blk:
            if e.dxftype() == "HATCH":
                yield e
for h in hatches():
    polys = []
    for bp in h.paths:
        p = path.from_hatch_boundary_path(bp)
        pts = [(v.x, v.y) for v in p.flattening(1e-4 * max(1.0, 1.0), segments=64)]
        if len(pts) >= 3:
            g = Polygon(pts).buffer(0)
            polys.append(g)
    area = reduce(lambda a, b: a.symmetric_difference(b), polys).area if polys else 0.0
    print(int(h.dxf.handle, 16), len(h.paths), repr(area), int(h.gradient is not None))
)PY";

struct PeerView {
  int auditErrors = -1;
  std::map<unsigned long long, HatchFacts> hatches;
};

PeerView peerView(const std::string& file, bool recover) {
  PeerView v;
  for (const std::string& line : peer::runPython(unique("hatch_peer.py"), kPeerScript,
                                                 "'" + file + "' " + (recover ? "recover" : "read"))) {
    std::istringstream in(line);
    if (line.rfind("AUDIT", 0) == 0) {
      std::string tag;
      in >> tag >> v.auditErrors;
      continue;
    }
    unsigned long long h = 0;
    HatchFacts f;
    if (in >> h >> f.loops >> f.area >> f.gradient) v.hatches[h] = f;
  }
  return v;
}

void expectSame(const std::map<unsigned long long, HatchFacts>& ours, const PeerView& peer) {
  EXPECT_EQ(ours.size(), peer.hatches.size());
  for (const auto& [handle, f] : peer.hatches) {
    SCOPED_TRACE("hatch " + std::to_string(handle));
    auto it = ours.find(handle);
    ASSERT_NE(it, ours.end());
    EXPECT_EQ(it->second.loops, f.loops);
    // Gradient data is kept as read.
    if (it->second.gradient >= 0) {
      EXPECT_EQ(it->second.gradient, f.gradient);
    }
    // The peer flattens the curves: agree to its chord error.
    EXPECT_NEAR(it->second.area, f.area, 1e-3 * std::max(1.0, f.area));
  }
}

TEST_F(DxfHatch, SampleHatchesReadAndSaveAsThePeerSeesThem) {
  if (!peer::havePythonModule("ezdxf") || !peer::haveShapely()) GTEST_SKIP() << "ezdxf or shapely missing";
  const char* files[] = {"hatch.dxf",
                         "hatch_as_multipolygon.dxf",
                         "hatch_pattern_generated_by_gdal.dxf",
                         "elliptical-arc-hatch-min.dxf",
                         "additional-entities.dxf",
                         "ocs2wcs2.dxf",
                         "ocs2wcs3.dxf"};
  std::string dir = dxftest::samplesDir();
  int seen = 0, gradients = 0;
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    if (!std::ifstream(path)) GTEST_SKIP() << "sample files not found at " << dir;
    // One file ends without its last section, which the peer does not
    // recover from: there only our save is compared.
    PeerView before = peerView(path, true);
    auto* d = new AcDbDatabase(false, true);
    ASSERT_EQ(d->readDwgFile(CString::fromUtf8(path)), Acad::eOk);
    auto ours = ourHatches(d);
    if (std::string(name) != "hatch.dxf") expectSame(ours, before);
    seen += static_cast<int>(ours.size());
    // The drawing saves; its hatches, copied into a new drawing, open in
    // the peer as they read here.
    std::string saved = dxftest::tempDir() + "/saved_" + name;
    EXPECT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
    auto* fresh = new AcDbDatabase(true, false);
    std::map<unsigned long long, HatchFacts> copied;
    for (const auto& [handle, f] : ours) {
      AcDbObjectId id;
      ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk);
      AcDbHatch* h = nullptr;
      ASSERT_EQ(acdbOpenObject(h, id, AcDb::kForRead), Acad::eOk);
      auto* copy = AcDbHatch::cast(h->clone());
      h->close();
      ASSERT_NE(copy, nullptr);
      AcDbBlockTable* bt = nullptr;
      fresh->getBlockTable(bt, AcDb::kForRead);
      AcDbBlockTableRecord* ms = nullptr;
      bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
      bt->close();
      AcDbObjectId cid;
      EXPECT_EQ(ms->appendAcDbEntity(cid, copy), Acad::eOk);
      ms->close();
      HatchFacts expected = f;
      auto seenBefore = before.hatches.find(handle);
      if (seenBefore != before.hatches.end()) {
        expected.gradient = seenBefore->second.gradient;
        gradients += expected.gradient;
      }
      copied[copy->objectId().handle().value()] = expected;
      copy->close();
    }
    delete d;
    std::string copies = dxftest::tempDir() + "/hatches_" + name;
    ASSERT_EQ(fresh->saveAs(CString::fromUtf8(copies)), Acad::eOk);
    delete fresh;
    PeerView after = peerView(copies, false);
    EXPECT_EQ(after.auditErrors, 0);
    expectSame(copied, after);
  }
  EXPECT_GT(seen, 7);
  EXPECT_EQ(gradients, 4);
}

}  // namespace
