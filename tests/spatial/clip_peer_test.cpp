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

// ---- Vertices and edges ---------------------------------------------------

// A concave star-shaped polygon with whole-number vertices about (ox, oy),
// and sources that pass through its vertices, start at them and run along
// its edges, all at points exactly representable (quarters of whole-number
// steps), so that the library and the peer see the same contacts.
Case contactCase(std::mt19937& rng, int n, double ox, double oy) {
  const double kTwoPi = 6.283185307179586;
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> step(-3, 3);
  Case c;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * (i + 0.3 * (u(rng) - 0.5)) / n;
    const double r = 20 + 60 * u(rng);
    c.ring.append(AcGePoint3d(ox + std::round(r * std::cos(a)), oy + std::round(r * std::sin(a)), 0));
  }
  auto vertex = [&](int i) { return c.ring[((i % n) + n) % n]; };
  auto quarter = [&](double lo, double hi) { return std::floor(lo * 4 + u(rng) * (hi - lo) * 4) / 4; };
  // A point from p a whole-number step (dx, dy) times s away.
  auto stepFrom = [&](const AcGePoint3d& p, double s) {
    int dx = 0, dy = 0;
    while (dx == 0 && dy == 0) dx = step(rng), dy = step(rng);
    return AcGePoint3d(p.x + dx * s, p.y + dy * s, 0);
  };
  auto onEdge = [&](int i, double t) {
    const AcGePoint3d a = vertex(i), b = vertex(i + 1);
    return AcGePoint3d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0);
  };
  auto line = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    Source s;
    s.isLine = true;
    s.pts = {a, b};
    s.bulges = {0, 0};
    return s;
  };
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (int k = 0; k < 16; ++k) {
    const int i = pick(rng);
    const AcGePoint3d v = vertex(i);
    Source s;
    switch (k % 8) {
      case 0: {  // through a vertex, both ways
        int dx = 0, dy = 0;
        while (dx == 0 && dy == 0) dx = step(rng), dy = step(rng);
        const double a = quarter(1, 8), b = quarter(1, 8);
        s = line(AcGePoint3d(v.x - dx * a, v.y - dy * a, 0), AcGePoint3d(v.x + dx * b, v.y + dy * b, 0));
        break;
      }
      case 1:  // from a vertex
        s = line(v, stepFrom(v, quarter(1, 10)));
        break;
      case 2:  // along an edge, within it
        s = line(onEdge(i, quarter(0, 0.5)), onEdge(i, quarter(0.5, 1)));
        break;
      case 3:  // along an edge and beyond one or both of its ends
        s = line(onEdge(i, quarter(-0.5, 0.5)), onEdge(i, quarter(1, 1.5)));
        break;
      case 4:  // a vertex to a vertex: a chord, inside or outside
        s = line(v, vertex(i + 2 + pick(rng) % std::max(1, n - 3)));
        break;
      case 5:  // a polyline along two edges through a vertex, then away
        s.pts = {onEdge(i - 1, quarter(0, 0.75)), v, onEdge(i, quarter(0.25, 1)),
                 stepFrom(onEdge(i, 1), quarter(1, 6))};
        break;
      case 6:  // a polyline from vertex to vertex
        s.pts = {v, vertex(i + 3), vertex(i + 5), stepFrom(vertex(i + 5), quarter(1, 6))};
        break;
      default:  // a polyline touching a vertex on its way
        s.pts = {stepFrom(v, quarter(1, 6)), v, stepFrom(v, quarter(1, 6))};
        break;
    }
    s.bulges.assign(s.pts.size(), 0.0);
    if (!crossesItself(s.pts) && pathLength(s.pts) > 0) c.sources.push_back(s);
  }
  return c;
}

// Through vertices and along edges of concave boundaries, near and far from
// the origin: no piece outside (sampled, by Shapely), no piece of zero
// length, and per source no inside length lost (Shapely's intersection
// with the closed polygon) and none gained (with the polygon grown by the
// tolerance).
TEST_F(ClipPeerTest, AtVerticesAndAlongEdgesNothingOutsideAndNothingLost) {
  if (!peer::haveShapely()) GTEST_SKIP() << "python3 with shapely is missing; the peer check did not run";
  std::mt19937 rng(2026);
  struct Far {
    double ox, oy;
  };
  std::vector<Case> cases;
  std::vector<double> scales;
  for (const Far& at : {Far{0, 0}, Far{250000, 3500000}})
    for (int n : {5, 8, 13, 24})
      for (int r = 0; r < 3; ++r) {
        cases.push_back(contactCase(rng, n, at.ox, at.oy));
        scales.push_back(std::max(1.0, std::fabs(at.oy)));
      }
  std::string input = ::testing::TempDir() + "clip_peer_contacts.txt";
  std::ofstream f(input);
  f.precision(17);
  auto ring = [&](const Case& c) {
    f << c.ring.length();
    for (const AcGePoint3d& v : c.ring) f << ' ' << v.x << ' ' << v.y;
  };
  // Per source: 0, the tolerance, ring, path and our kept length; per piece:
  // 1, the tolerance, ring and samples.
  struct Row {
    size_t caseIndex, source;
    bool isPiece;
  };
  std::vector<Row> rows;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const double tol = 1e-7 * scales[k];
    AcDbObjectId boundary = build(c);
    AcDbObjectIdArray result;
    ArxPartSave::Arx_InterceptPark(boundary, result);
    std::vector<double> kept(c.sources.size(), 0.0);
    for (AcDbObjectId piece : result) {
      const int s = sourceOf(piece);
      ASSERT_GE(s, 0);
      const std::vector<AcGePoint3d> v = vertices(piece);
      ASSERT_GE(v.size(), 2u);
      const double len = pathLength(v);
      EXPECT_GT(len, 1e-12 * scales[k]) << "case " << k << " source " << s << ": a zero-length piece";
      for (size_t i = 0; i + 1 < v.size(); ++i)
        EXPECT_GT(v[i].distanceTo(v[i + 1]), 0.0)
            << "case " << k << " source " << s << ": coinciding vertices";
      kept[s] += len;
      f << "1 " << tol << ' ';
      ring(c);
      for (size_t i = 0; i + 1 < v.size(); ++i)
        for (int j = 0; j < 8; ++j) {
          const AcGePoint3d q = v[i] + (v[i + 1] - v[i]) * (j / 8.0);
          f << ' ' << q.x << ' ' << q.y;
        }
      f << ' ' << v.back().x << ' ' << v.back().y << '\n';
      rows.push_back({k, static_cast<size_t>(s), true});
    }
    for (size_t s = 0; s < c.sources.size(); ++s) {
      f << "0 " << tol << ' ';
      ring(c);
      f << ' ' << c.sources[s].pts.size();
      for (const AcGePoint3d& p : c.sources[s].pts) f << ' ' << p.x << ' ' << p.y;
      f << ' ' << kept[s] << '\n';
      rows.push_back({k, s, false});
    }
  }
  f.close();
  // Prints, per piece, how many samples lie outside the grown polygon; per
  // source, the length lost (inside the closed polygon but not kept) and
  // the length gained (kept beyond the grown polygon's share).
  const char* script =
      "import sys\n"
      "from shapely.geometry import LineString, Point, Polygon\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    kind = int(v[0]); tol = v[1]; n = int(v[2]); ring = v[3:3 + 2 * n]; rest = v[3 + 2 * n:]\n"
      "    poly = Polygon(list(zip(ring[0::2], ring[1::2])))\n"
      "    assert poly.is_valid\n"
      "    grown = poly.buffer(tol)\n"
      "    if kind == 1:\n"
      "        print(sum(0 if grown.covers(Point(x, y)) else 1 for x, y in zip(rest[0::2], rest[1::2])))\n"
      "    else:\n"
      "        m = int(rest[0]); xy = rest[1:1 + 2 * m]; kept = rest[1 + 2 * m]\n"
      "        src = LineString(list(zip(xy[0::2], xy[1::2])))\n"
      "        print(max(0.0, poly.intersection(src).length - kept), max(0.0, kept - "
      "grown.intersection(src).length))\n";
  const std::vector<std::vector<double>> peer =
      peer::runPythonNumbers("clip_peer_contacts.py", script, input);
  ASSERT_EQ(peer.size(), rows.size());
  int pieces = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE("case " + std::to_string(r.caseIndex) + " (" +
                 std::to_string(cases[r.caseIndex].ring.length()) + " vertices), source " +
                 std::to_string(r.source));
    const double tol = 1e-6 * scales[r.caseIndex];
    if (r.isPiece) {
      ASSERT_EQ(peer[i].size(), 1u);
      EXPECT_EQ(peer[i][0], 0) << "a piece has sample points outside";
      ++pieces;
    } else {
      ASSERT_EQ(peer[i].size(), 2u);
      EXPECT_LT(peer[i][0], tol) << "inside length lost";
      EXPECT_LT(peer[i][1], tol) << "outside length kept";
    }
  }
  EXPECT_GT(pieces, 100);
}

}  // namespace
