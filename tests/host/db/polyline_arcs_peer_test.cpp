// The arcs of bulged lightweight polyline segments against ezdxf's
// bulge_to_arc: every arc segment of the sample drawings, and random ones
// of many chords and bulges from the origin out to survey coordinates.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/dxf/dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// Arcs of bulged polyline segments are computed by the host and by a Python library and compared
// number by number. A Seg carries the input (end points and bulge) and the host's answer (centre
// and radius). Segments from sample drawings come first, then random ones; all are written to a
// text file, a Python script prints one row for each, and rows and segments are matched by index.
// Segments for which the host gives no arc are left out before the file is written, so the two
// lists stay in step.
struct Seg {
  std::string from;  // where the segment comes from
  AcGePoint2d a, b;
  double bulge;
  AcGePoint2d center;  // ours
  double radius;
};

// Our plane arc of segment 0 of a two-vertex polyline a-b.
bool ourArc(Seg& s) {
  AcDbPolyline pl;
  // A bulge belongs to the vertex where its segment starts; the second vertex just ends the arc.
  pl.addVertexAt(0, s.a, s.bulge);
  pl.addVertexAt(1, s.b);
  AcGeCircArc2d arc;
  if (pl.getArcSegAt(0, arc) != Acad::eOk) return false;
  s.center = arc.center();
  s.radius = arc.radius();
  return true;
}

// The arc segments of the lightweight polylines in a drawing's model space,
// with the arcs the host gives for them.
void sampleSegments(const std::string& file, std::vector<Seg>& out) {
  // Made without the default contents, since a file is about to be read into it. A file that
  // cannot be read adds no segments.
  auto* db = new AcDbDatabase(false, true);
  if (db->readDwgFile(CString::fromUtf8(file)) == Acad::eOk) {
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
        if (auto* pl = AcDbPolyline::cast(ent)) {
          for (unsigned int i = 0; i < static_cast<unsigned int>(pl->numVerts()); ++i) {
            if (pl->segType(i) != AcDbPolyline::kArc) continue;
            Seg s;
            s.from = file.substr(file.rfind('/') + 1);
            AcGePoint2d b;
            pl->getPointAt(i, s.a);
            // The modulo closes the ring: with 4 vertices, segment 3 ends at vertex 0.
            pl->getPointAt((i + 1) % pl->numVerts(), b);
            s.b = b;
            pl->getBulgeAt(i, s.bulge);
            AcGeCircArc2d arc;
            if (pl->getArcSegAt(i, arc) != Acad::eOk) continue;
            s.center = arc.center();
            s.radius = arc.radius();
            out.push_back(s);
          }
        }
        ent->close();
      }
      delete it;
    }
    // The record and the entities opened from it must be closed before the database that owns them
    // is deleted.
    if (ms) ms->close();
  }
  delete db;
}

TEST(PolylineArcPeerTest, ArcSegmentsAgreeWithEzdxfBulgeToArc) {
  // Asked first, so that a machine without the module skips the test before any work is done.
  if (!peer::havePythonModule("ezdxf.math"))
    GTEST_SKIP() << "python3 with ezdxf is missing; the peer check did not run";
  std::vector<Seg> segs;
  const std::string dir = dxftest::samplesDir();
  DIR* d = opendir(dir.c_str());
  const bool haveSamples = d != nullptr;
  // The samples are optional: opendir gives null for a missing directory, and the random segments
  // still run.
  if (d) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".dxf") sampleSegments(dir + "/" + name, segs);
    }
    closedir(d);
  }
  // Taken before the random segments are added, so that the check further down can tell whether
  // the samples gave any.
  const size_t fromSamples = segs.size();
  // A fixed seed starts the generator from the same state in each run.
  std::mt19937 rng(1907);
  std::uniform_real_distribution<double> u(0, 1);
  const AcGePoint2d bases[] = {{0, 0}, {5.2e5, 3.4e6}, {1e6, 1e6}, {-1e7, 1e7}};
  for (int k = 0; k < 600; ++k) {
    Seg s;
    s.from = "random " + std::to_string(k);
    const AcGePoint2d base = bases[k % 4];
    // The exponent runs from -3 to 4, so chords spread evenly by order of magnitude from 0.001 to
    // 10000.
    const double chord = std::pow(10.0, -3 + 7 * u(rng)), heading = 6.283185307179586 * u(rng);
    s.a = base + AcGeVector2d(100 * u(rng), 100 * u(rng));
    s.b = s.a + AcGeVector2d(std::cos(heading), std::sin(heading)) * chord;
    // Bulge sizes go from 0.01, nearly flat, to about 3.16, more than a half circle, with either
    // sign.
    s.bulge = (u(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -2 + 2.5 * u(rng));
    if (ourArc(s)) segs.push_back(s);
  }

  std::string input = ::testing::TempDir() + "polyline_arcs_peer.txt";
  {
    // The inner block closes and flushes the stream before Python opens the file.
    std::ofstream f(input);
    // 17 significant digits bring a double back exactly, so both sides start from the same
    // numbers.
    f.precision(17);
    for (const Seg& s : segs)
      f << s.a.x << ' ' << s.a.y << ' ' << s.b.x << ' ' << s.b.y << ' ' << s.bulge << '\n';
  }
  const char* script =
      "import sys\n"
      "from ezdxf.math import bulge_to_arc\n"
      "for line in open(sys.argv[1]):\n"
      "    ax, ay, bx, by, b = (float(t) for t in line.split())\n"
      "    c, s, e, r = bulge_to_arc((ax, ay), (bx, by), b)\n"
      "    print('%.17g %.17g %.17g' % (c.x, c.y, r))\n";
  const std::vector<std::vector<double>> peer =
      peer::runPythonNumbers("polyline_arcs_peer.py", script, input);
  // Must hold before the loop, which indexes both lists with the same k.
  ASSERT_EQ(peer.size(), segs.size());
  if (haveSamples) {
    EXPECT_GT(fromSamples, 0u) << "the sample drawings hold bulged lightweight polylines";
  }
  for (size_t k = 0; k < segs.size(); ++k) {
    const Seg& s = segs[k];
    SCOPED_TRACE(s.from + ", bulge " + std::to_string(s.bulge));
    ASSERT_EQ(peer[k].size(), 3u);
    // The rounding of both computations: of the coordinates, magnified as
    // the chord gets small against the radius.
    const double chord = s.a.distanceTo(s.b);
    const double scale = std::fabs(s.a.x) + std::fabs(s.a.y) + s.radius;
    // For a half circle of chord 2 and radius 1 near (5.2e5, 3.4e6) the scale is about 3.92e6 and
    // the factor 1.5, giving about 2.4e-8. A bulge of 0.01 makes the radius 25 times the chord, so
    // the factor grows to 26.
    const double tol = 4e-15 * scale * (1 + s.radius / chord);
    EXPECT_NEAR(s.center.x, peer[k][0], tol);
    EXPECT_NEAR(s.center.y, peer[k][1], tol);
    EXPECT_NEAR(s.radius, peer[k][2], tol);
  }
}

}  // namespace
