// Clipping a whole area against an independent computation: Shapely's
// intersection of random lines and open polylines with random simple
// polygons, convex and concave; and arcs and bulged polylines, whose pieces
// must stay on their source and inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VarnoxArxBase.h"
#include "support/editor_fixture.h"
#include "support/python_peer.h"
#include "support/random_polygon.h"

namespace {

using Interval = std::pair<double, double>;

struct Source {
  std::vector<AcGePoint3d> pts;  // a line is a path of two points
  std::vector<double> bulges;
  bool isLine = false;
};

struct Case {
  AcGePoint3dArray ring;
  std::vector<Source> sources;
};

// Whether the path passes within 1e-6 of a vertex of the ring (excluded,
// as the peer and the library may then rightly differ).
bool nearAVertex(const std::vector<AcGePoint3d>& path, const AcGePoint3dArray& ring) {
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    AcGeLineSeg3d seg(path[i], path[i + 1]);
    for (const AcGePoint3d& v : ring)
      if (seg.distanceTo(v) < 1e-6) return true;
  }
  return false;
}

// Whether two segments of the path that are not neighbours meet (a path
// crossing itself makes distances along it ambiguous).
bool crossesItself(const std::vector<AcGePoint3d>& path) {
  auto side = [](const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  for (size_t i = 0; i + 1 < path.size(); ++i)
    for (size_t j = i + 2; j + 1 < path.size(); ++j) {
      const AcGePoint3d &a = path[i], &b = path[i + 1], &c = path[j], &d = path[j + 1];
      if (side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0) return true;
    }
  return false;
}

Case straightCase(std::mt19937& rng, int n, bool convex) {
  std::uniform_real_distribution<double> u(0, 1);
  Case c;
  const double cx = (u(rng) - 0.5) * 400, cy = (u(rng) - 0.5) * 400;
  c.ring = peer::randomPolygon(rng, n, convex, cx, cy);
  auto at = [&] { return AcGePoint3d(cx + (u(rng) - 0.5) * 120, cy + (u(rng) - 0.5) * 120, 0); };
  while (c.sources.size() < 12) {
    Source s;
    s.isLine = c.sources.size() < 8;
    const int count = s.isLine ? 2 : 2 + static_cast<int>(u(rng) * 5);
    for (int i = 0; i < count; ++i) s.pts.push_back(at());
    s.bulges.assign(s.pts.size(), 0.0);
    if (!nearAVertex(s.pts, c.ring) && !crossesItself(s.pts)) c.sources.push_back(s);
  }
  return c;
}

class ClipPeerTest : public EditorTest {
 protected:
  // The boundary and the sources in a fresh drawing, source k on layer
  // "S<k>" so that each piece names its source.
  AcDbObjectId build(const Case& c) {
    db = vxhost::newDrawing();
    auto* boundary = new AcDbPolyline();
    for (int i = 0; i < c.ring.length(); ++i)
      boundary->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(c.ring[i].x, c.ring[i].y));
    boundary->setClosed(true);
    AcDbObjectId id = append(boundary);
    for (size_t k = 0; k < c.sources.size(); ++k) {
      const Source& s = c.sources[k];
      const std::wstring layer = L"S" + std::to_wstring(k);
      addLayer(layer.c_str());
      AcDbEntity* ent = nullptr;
      if (s.isLine) {
        ent = new AcDbLine(s.pts[0], s.pts[1]);
      } else {
        auto* pl = new AcDbPolyline();
        for (size_t i = 0; i < s.pts.size(); ++i)
          pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(s.pts[i].x, s.pts[i].y), s.bulges[i]);
        ent = pl;
      }
      ent->setLayer(layer.c_str());
      append(ent);
    }
    return id;
  }

  // The source a piece came from, by its layer; -1 when unknown.
  static int sourceOf(AcDbObjectId piece) {
    CString layer;
    if (!ArxEntity::Arx_GetEntLayer(piece, layer) || layer.GetLength() < 2 || layer[0] != L'S') return -1;
    return std::stoi(std::wstring(layer.GetString() + 1));
  }

  // The piece's vertices in order.
  static std::vector<AcGePoint3d> vertices(AcDbObjectId piece) {
    std::vector<AcGePoint3d> out;
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, piece, AcDb::kForRead) != Acad::eOk) return out;
    if (AcDbLine* l = AcDbLine::cast(ent)) {
      out = {l->startPoint(), l->endPoint()};
    } else if (AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
      for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint3d p;
        pl->getPointAt(i, p);
        out.push_back(p);
      }
    }
    ent->close();
    return out;
  }
};

double pathLength(const std::vector<AcGePoint3d>& p) {
  double len = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) len += p[i].distanceTo(p[i + 1]);
  return len;
}

// The distance along the path to the point of the path nearest q.
double along(const std::vector<AcGePoint3d>& path, const AcGePoint3d& q) {
  double best = 1e300, at = 0, walked = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    AcGeLineSeg3d seg(path[i], path[i + 1]);
    double d = seg.distanceTo(q);
    if (d < best) {
      best = d;
      at = walked + path[i].distanceTo(seg.closestPointTo(q));
    }
    walked += path[i].distanceTo(path[i + 1]);
  }
  return at;
}

std::vector<Interval> merged(std::vector<Interval> v) {
  std::sort(v.begin(), v.end());
  std::vector<Interval> out;
  for (const Interval& i : v) {
    if (!out.empty() && i.first <= out.back().second + 1e-9)
      out.back().second = std::max(out.back().second, i.second);
    else
      out.push_back(i);
  }
  return out;
}

// Shapely's intersection of each source with the polygon, one line per
// source: its length, then the stretches as distances along the source.
std::vector<std::vector<double>> shapelyStretches(const std::vector<Case>& cases) {
  std::string input = ::testing::TempDir() + "clip_peer_input.txt";
  {
    std::ofstream f(input);
    f.precision(17);
    for (const Case& c : cases) {
      for (const Source& s : c.sources) {
        f << c.ring.length();
        for (const AcGePoint3d& v : c.ring) f << ' ' << v.x << ' ' << v.y;
        f << ' ' << s.pts.size();
        for (const AcGePoint3d& p : s.pts) f << ' ' << p.x << ' ' << p.y;
        f << '\n';
      }
    }
  }
  const char* script =
      "import sys\n"
      "from shapely.geometry import LineString, Polygon, Point\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    n = int(v[0]); ring = v[1:1 + 2 * n]; m = int(v[1 + 2 * n]); xy = v[2 + 2 * n:]\n"
      "    poly = Polygon(list(zip(ring[0::2], ring[1::2])))\n"
      "    assert poly.is_valid\n"
      "    src = LineString(list(zip(xy[0::2], xy[1::2])))\n"
      "    inter = poly.intersection(src)\n"
      "    parts = getattr(inter, 'geoms', [inter])\n"
      "    out = [inter.length]\n"
      "    for g in parts:\n"
      "        if g.geom_type == 'LineString' and g.length > 0:\n"
      "            a = src.project(Point(g.coords[0])); b = src.project(Point(g.coords[-1]))\n"
      "            out += [min(a, b), max(a, b)]\n"
      "    print(' '.join(repr(x) for x in out))\n";
  return peer::runPythonNumbers("clip_peer.py", script, input);
}

TEST_F(ClipPeerTest, StraightPiecesCoverWhatShapelyKeeps) {
  if (!peer::haveShapely()) GTEST_SKIP() << "python3 with shapely is missing; the peer check did not run";
  std::mt19937 rng(20261222);
  std::vector<Case> cases;
  for (int n : {3, 4, 6, 9, 16, 40})
    for (bool convex : {true, false})
      for (int r = 0; r < 2; ++r) cases.push_back(straightCase(rng, n, convex));
  const std::vector<std::vector<double>> peer = shapelyStretches(cases);
  size_t row = 0;
  int cut = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    AcDbObjectId boundary = build(c);
    AcDbObjectIdArray result;
    ArxPartSave::Arx_InterceptPark(boundary, result);
    std::vector<std::vector<Interval>> ours(c.sources.size());
    std::vector<double> lengths(c.sources.size(), 0.0);
    for (AcDbObjectId piece : result) {
      int s = sourceOf(piece);
      ASSERT_GE(s, 0);
      std::vector<AcGePoint3d> v = vertices(piece);
      ASSERT_GE(v.size(), 2u);
      double a = along(c.sources[s].pts, v.front()), b = along(c.sources[s].pts, v.back());
      ours[s].emplace_back(std::min(a, b), std::max(a, b));
      lengths[s] += pathLength(v);
    }
    for (size_t s = 0; s < c.sources.size(); ++s, ++row) {
      SCOPED_TRACE("case " + std::to_string(k) + " (" + std::to_string(c.ring.length()) +
                   " vertices), source " + std::to_string(s));
      ASSERT_LT(row, peer.size());
      const std::vector<double>& p = peer[row];
      ASSERT_FALSE(p.empty());
      EXPECT_NEAR(lengths[s], p[0], 1e-9);
      std::vector<Interval> theirs;
      for (size_t i = 1; i + 1 < p.size(); i += 2) theirs.emplace_back(p[i], p[i + 1]);
      std::vector<Interval> a = merged(ours[s]), b = merged(theirs);
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].first, b[i].first, 1e-9);
        EXPECT_NEAR(a[i].second, b[i].second, 1e-9);
      }
      if (p[0] > 0 && p[0] < pathLength(c.sources[s].pts) - 1e-6) ++cut;
    }
  }
  EXPECT_EQ(row, peer.size());
  EXPECT_GT(cut, 30);  // most cases really cut something
}

// Arcs and bulged polylines: every piece lies on its source and, sampled
// densely, inside the polygon (by Shapely, within 1e-7).
TEST_F(ClipPeerTest, CurvedPiecesKeepTheirCircleAndLieInside) {
  if (!peer::haveShapely()) GTEST_SKIP() << "python3 with shapely is missing; the peer check did not run";
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::string input = ::testing::TempDir() + "clip_peer_curves.txt";
  std::ofstream f(input);
  f.precision(17);
  int pieces = 0;
  for (int k = 0; k < 12; ++k) {
    const AcGePoint3dArray ring = peer::randomPolygon(rng, 5 + 3 * k, k % 2 == 0, 0, 0);
    db = vxhost::newDrawing();
    auto* boundaryEnt = new AcDbPolyline();
    for (int i = 0; i < ring.length(); ++i)
      boundaryEnt->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(ring[i].x, ring[i].y));
    boundaryEnt->setClosed(true);
    AcDbObjectId boundary = append(boundaryEnt);
    std::vector<AcDbObjectId> sources;
    for (int i = 0; i < 6; ++i) {
      const AcGePoint3d c((u(rng) - 0.5) * 80, (u(rng) - 0.5) * 80, 0);
      const double start = u(rng) * 6.28, sweep = 0.5 + u(rng) * 5;
      sources.push_back(append(new AcDbArc(c, 10 + 40 * u(rng), start, start + sweep)));
      auto* pl = new AcDbPolyline();
      for (unsigned int j = 0; j < 4; ++j)
        pl->addVertexAt(j, AcGePoint2d((u(rng) - 0.5) * 120, (u(rng) - 0.5) * 120), (u(rng) - 0.5) * 3);
      sources.push_back(append(pl));
    }
    AcDbObjectIdArray result;
    ArxPartSave::Arx_InterceptPark(boundary, result);
    for (AcDbObjectId piece : result) {
      AcDbCurve* curve = nullptr;
      ASSERT_EQ(acdbOpenObject(curve, piece, AcDb::kForRead), Acad::eOk);
      double p0 = 0, p1 = 0;
      curve->getStartParam(p0);
      curve->getEndParam(p1);
      std::vector<AcGePoint3d> samples;
      for (int j = 0; j <= 40; ++j) {
        AcGePoint3d q;
        curve->getPointAtParam(p0 + (p1 - p0) * j / 40.0, q);
        samples.push_back(q);
      }
      curve->close();
      // On one of the sources (the nearest).
      double worst = 0;
      for (const AcGePoint3d& q : samples) {
        double best = 1e300;
        for (AcDbObjectId s : sources) {
          AcDbCurve* src = nullptr;
          ASSERT_EQ(acdbOpenObject(src, s, AcDb::kForRead), Acad::eOk);
          AcGePoint3d on;
          if (src->getClosestPointTo(q, on) == Acad::eOk) best = std::min(best, on.distanceTo(q));
          src->close();
        }
        worst = std::max(worst, best);
      }
      EXPECT_LT(worst, 1e-7) << "piece " << pieces << " leaves its source";
      f << ring.length();
      for (const AcGePoint3d& v : ring) f << ' ' << v.x << ' ' << v.y;
      for (const AcGePoint3d& q : samples) f << ' ' << q.x << ' ' << q.y;
      f << '\n';
      ++pieces;
    }
  }
  f.close();
  const char* script =
      "import sys\n"
      "from shapely.geometry import Point, Polygon\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    n = int(v[0]); ring = v[1:1 + 2 * n]; pts = v[1 + 2 * n:]\n"
      "    area = Polygon(list(zip(ring[0::2], ring[1::2]))).buffer(1e-7)\n"
      "    print(sum(0 if area.covers(Point(x, y)) else 1 for x, y in zip(pts[0::2], pts[1::2])))\n";
  std::vector<std::vector<double>> outside = peer::runPythonNumbers("clip_peer_curves.py", script, input);
  ASSERT_EQ(outside.size(), static_cast<size_t>(pieces));
  EXPECT_GT(pieces, 40);
  for (size_t i = 0; i < outside.size(); ++i) {
    ASSERT_EQ(outside[i].size(), 1u);
    EXPECT_EQ(outside[i][0], 0) << "piece " << i << " has sample points outside";
  }
}

}  // namespace
