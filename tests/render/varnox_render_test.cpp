// `varnox render` and `varnox clip --render` run as processes: drawings
// made here are drawn and their pictures read back with cairo, pixel by
// pixel at the places the drawing puts things, near the origin and at
// survey coordinates; the SVG form; every way the command refuses; and the
// pictures of the sample and of foreign drawings against LibreCAD's.
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "support/python_peer.h"

extern char** environ;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The tool with args (no shell), its output caught in files of dir.
ToolRun runTool(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), VARNOX_TOOL_PATH);
  std::string outFile = dir + "/stdout.txt", errFile = dir + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ToolRun r;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int st = 0;
    if (::waitpid(pid, &st, 0) == pid) r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

struct Rgb {
  int r = 255, g = 255, b = 255;
};

// A picture read back: pixels as red, green, blue.
struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  bool load(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      // Drawn onto white, so that any format reads the same.
      width = cairo_image_surface_get_width(s);
      height = cairo_image_surface_get_height(s);
      cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      cairo_t* cr = cairo_create(flat);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(flat);
      const unsigned char* data = cairo_image_surface_get_data(flat);
      int stride = cairo_image_surface_get_stride(flat);
      px.resize(static_cast<size_t>(width) * height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
          px[static_cast<size_t>(y) * width + x] = {static_cast<int>((v >> 16) & 0xff),
                                                    static_cast<int>((v >> 8) & 0xff),
                                                    static_cast<int>(v & 0xff)};
        }
      cairo_surface_destroy(flat);
    }
    cairo_surface_destroy(s);
    return ok;
  }
  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    return px[static_cast<size_t>(y) * width + x];
  }
  static bool ink(const Rgb& c) { return std::min({c.r, c.g, c.b}) < 200; }
};

// The picture of the tests' window: 100 x 75 drawing units from the
// origin given, 800 x 600 pixels, so a unit is 8 pixels.
const int kWidth = 800, kHeight = 600;
const double kPx = 8.0;

class RenderTool : public HostTest {
 protected:
  static std::string& root() {
    static std::string r;
    return r;
  }
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/varnox-render-XXXXXX";
    if (const char* d = ::mkdtemp(tmpl)) root() = d;
  }
  static void TearDownTestSuite() {
    std::string cmd = "rm -rf '" + root() + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root().c_str());
  }
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_FALSE(root().empty());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = root() + "/" + info->name();
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  }

  std::string save(const std::string& name) {
    std::string path = dir + "/" + name;
    EXPECT_EQ(db->saveAs(CString::fromUtf8(path)), Acad::eOk);
    return path;
  }
  AcDbObjectId appendTo(const ACHAR* block, AcDbEntity* ent) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* rec = nullptr;
    EXPECT_EQ(bt->getAt(block, rec, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcDbObjectId id;
    EXPECT_EQ(rec->appendAcDbEntity(id, ent), Acad::eOk);
    rec->close();
    ent->close();
    return id;
  }

  // A drawing with things at known places, offset by (ox, oy): a red line
  // (by layer), a dashed line, a wide polyline, a solid green hatch,
  // Chinese texts, and a block reference in blue whose circle is by block
  // and which carries an attribute.
  void buildTestDrawing(double ox, double oy) {
    AcDbObjectId red = addLayer(L"RED");
    {
      AcDbObject* obj = nullptr;
      ASSERT_EQ(acdbOpenObject(obj, red, AcDb::kForWrite), Acad::eOk);
      AcCmColor c;
      c.setColorIndex(1);
      AcDbLayerTableRecord::cast(obj)->setColor(c);
      obj->close();
    }
    auto* line = new AcDbLine(AcGePoint3d(ox + 10, oy + 10, 0), AcGePoint3d(ox + 90, oy + 10, 0));
    line->setLayer(L"RED");
    append(line);

    ASSERT_EQ(acdbLoadLineTypeFile(L"DASHED", L"acad.lin", db), Acad::eOk);
    db->setLtscale(8.0);  // DASHED is 0.5 on, 0.25 off: 4 units on, 2 off
    auto* dashed = new AcDbLine(AcGePoint3d(ox + 10, oy + 60, 0), AcGePoint3d(ox + 90, oy + 60, 0));
    dashed->setLinetype(L"DASHED");
    append(dashed);

    auto* wide = new AcDbPolyline();
    wide->addVertexAt(0, AcGePoint2d(ox + 10, oy + 70), 0, 4, 4);
    wide->addVertexAt(1, AcGePoint2d(ox + 50, oy + 70), 0, 4, 4);
    wide->setColorIndex(1);
    append(wide);

    auto* hatch = new AcDbHatch();
    hatch->setColorIndex(3);
    ASSERT_EQ(hatch->setPattern(AcDbHatch::kPreDefined, L"SOLID"), Acad::eOk);
    AcGePoint2dArray v;
    for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {30, 40}, {10, 40}})
      v.append(AcGePoint2d(ox + x, oy + y));
    ASSERT_EQ(hatch->appendLoop(AcDbHatch::kExternal, v, AcGeDoubleArray()), Acad::eOk);
    ASSERT_EQ(hatch->evaluateHatch(), Acad::eOk);
    append(hatch);

    append(new AcDbText(AcGePoint3d(ox + 40, oy + 20, 0), L"\x4E2D\x56FD", AcDbObjectId::kNull, 6.0));
    append(new AcDbText(AcGePoint3d(ox + 40, oy + 30, 0), L"\x6587\x5B57", AcDbObjectId::kNull, 6.0));

    // The block: a circle by block about its base point and an attribute.
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(L"MARK");
    AcDbObjectId blockId;
    ASSERT_EQ(bt->add(blockId, rec), Acad::eOk);
    bt->close();
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0);
    circle->setColorIndex(0);
    rec->appendAcDbEntity(circle);
    circle->close();
    auto* def = new AcDbAttributeDefinition(AcGePoint3d(6, 0, 0), L"", L"NAME", L"Name");
    def->setHeight(3.0);
    rec->appendAcDbEntity(def);
    def->close();
    rec->close();
    auto* ref = new AcDbBlockReference(AcGePoint3d(ox + 70, oy + 45, 0), blockId);
    ref->setColorIndex(5);
    AcDbObjectId refId = append(ref);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, refId, AcDb::kForWrite), Acad::eOk);
    auto* attr = new AcDbAttribute(AcGePoint3d(ox + 76, oy + 45, 0), L"A1", L"NAME");
    attr->setHeight(3.0);
    AcDbBlockReference::cast(obj)->appendAttribute(attr);
    attr->close();
    obj->close();
  }

  std::string dir;
};

// Device pixel of a drawing point of the tests' window.
int px(double x) { return static_cast<int>(std::floor(x * kPx)); }
int py(double y) { return static_cast<int>(std::floor(kHeight - y * kPx)); }

bool reddish(const Rgb& c) { return c.r > 200 && c.g < 140 && c.b < 140; }

// The reddest pixel of the column at x within a pixel of row y.
Rgb nearRow(const Picture& p, int x, int y) {
  Rgb best = p.at(x, y);
  for (int d : {-1, 1}) {
    Rgb c = p.at(x, y + d);
    if (c.r - c.g > best.r - best.g) best = c;
  }
  return best;
}

// The ink inside a box of drawing units, as a mask.
std::vector<bool> inkIn(const Picture& p, double x0, double y0, double x1, double y1, int& count) {
  std::vector<bool> mask;
  count = 0;
  for (int y = py(y1); y < py(y0); ++y)
    for (int x = px(x0); x < px(x1); ++x) {
      bool i = Picture::ink(p.at(x, y));
      mask.push_back(i);
      count += i ? 1 : 0;
    }
  return mask;
}

TEST_F(RenderTool, PixelsShowWhatTheDrawingHoldsWhereItHoldsIt) {
  struct Case {
    const char* name;
    double ox, oy;
  } cases[] = {{"near the origin", 0, 0}, {"at survey coordinates", 5e5, 4e6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) db = vxhost::newDrawing();
    buildTestDrawing(c.ox, c.oy);
    std::string name = c.ox == 0 ? "origin" : "survey";
    std::string in = save(name + ".dxf"), out = dir + "/" + name + ".png";
    char window[200];
    std::snprintf(window, sizeof window, "%.17g,%.17g,%.17g,%.17g", c.ox, c.oy, c.ox + 100, c.oy + 75);
    ToolRun r = runTool({"render", "--size", "800x600", "--window", window, in, out}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("not drawn"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not in the font"), std::string::npos) << r.err;
    Picture p;
    ASSERT_TRUE(p.load(out));
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);

    // The red line is red along its length, and white a unit away.
    for (double x = 12; x <= 88; x += 4) {
      SCOPED_TRACE(x);
      Rgb on = nearRow(p, px(x), py(10));
      EXPECT_TRUE(reddish(on)) << on.r << "," << on.g << "," << on.b;
      EXPECT_FALSE(Picture::ink(p.at(px(x), py(11))));
    }
    // Past its ends nothing.
    EXPECT_FALSE(Picture::ink(p.at(px(8), py(10))));
    EXPECT_FALSE(Picture::ink(p.at(px(92), py(10))));

    // The hatch is filled green inside, and not outside.
    for (auto [x, y] : {std::pair{11.0, 21.0}, {20.0, 30.0}, {29.0, 39.0}, {12.0, 38.0}}) {
      Rgb in_ = p.at(px(x), py(y));
      EXPECT_TRUE(in_.g > 200 && in_.r < 60 && in_.b < 60) << x << "," << y;
    }
    EXPECT_FALSE(Picture::ink(p.at(px(32), py(30))));

    // The wide polyline fills its width (2 units each side), no more.
    for (double dy : {-1.5, 0.0, 1.5}) EXPECT_TRUE(reddish(p.at(px(30), py(70 + dy)))) << dy;
    EXPECT_FALSE(Picture::ink(p.at(px(30), py(72.6))));
    EXPECT_FALSE(Picture::ink(p.at(px(30), py(67.4))));

    // The dashed line: dashes of 32 pixels and gaps of 16, so about two
    // thirds of its length has ink, in runs.
    int inkCount = 0, runs = 0;
    bool last = false;
    for (int x = px(10); x < px(90); ++x) {
      bool i = Picture::ink(nearRow(p, x, py(60)));
      inkCount += i ? 1 : 0;
      runs += i && !last ? 1 : 0;
      last = i;
    }
    double share = static_cast<double>(inkCount) / (px(90) - px(10));
    EXPECT_NEAR(share, 2.0 / 3.0, 0.08);
    EXPECT_GE(runs, 12);
    EXPECT_LE(runs, 15);

    // The Chinese texts have ink in their boxes (6 units high, two
    // full-width characters wide), and the two are different glyphs, not
    // the same missing-glyph boxes.
    int inkA = 0, inkB = 0;
    std::vector<bool> a = inkIn(p, 40, 20, 52, 26, inkA), b = inkIn(p, 40, 30, 52, 36, inkB);
    int area = static_cast<int>(a.size());
    EXPECT_GT(inkA, area / 10);
    EXPECT_GT(inkB, area / 10);
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
    EXPECT_GT(differ, std::min(inkA, inkB) / 3);
    // Nothing descends below the baseline nor rises above the height by
    // more than a pixel or so.
    int outside = 0;
    inkIn(p, 40, 18, 52, 19.8, outside);
    EXPECT_LT(outside, 8);

    // The block's circle takes the reference's blue; its attribute shows.
    Rgb blue = p.at(px(75), py(45));
    for (int d : {-1, 1}) {
      Rgb side = p.at(px(75) + d, py(45));
      if (side.b - side.r > blue.b - blue.r) blue = side;
    }
    EXPECT_TRUE(blue.b > 150 && blue.r < 150 && blue.g < 150) << blue.r << "," << blue.g << "," << blue.b;
    EXPECT_FALSE(Picture::ink(p.at(px(70), py(45))));  // the centre of the circle
    int attrInk = 0;
    inkIn(p, 76, 45, 79.6, 48, attrInk);
    EXPECT_GT(attrInk, 20);
  }
}

TEST_F(RenderTool, SvgIsWellFormedAndNamesTheColours) {
  buildTestDrawing(5e5, 4e6);
  std::string in = save("drawing.dxf"), out = dir + "/drawing.svg";
  ToolRun r = runTool({"render", in, out}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string svg = readFile(out);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  for (const char* colour : {"rgb(100%,0%,0%)", "rgb(0%,100%,0%)", "rgb(0%,0%,100%)"})
    EXPECT_NE(svg.find(colour), std::string::npos) << colour;
  if (exists("/usr/bin/python3")) {
    std::string cmd = "/usr/bin/python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' '" + out +
                      "' > '" + dir + "/xml.txt' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile(dir + "/xml.txt");
  }
}

TEST_F(RenderTool, RefusesWhatWillNotDoAndLeavesTheOutputAlone) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)));
  std::string in = save("drawing.dxf");
  std::string kept = dir + "/kept.png";
  std::ofstream(kept) << "before";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"render", "--layout", "Nowhere", in, kept}, 1, "no layout \"Nowhere\""},
      {{"render", "--size", "0x100", in, kept}, 2, "--size"},
      {{"render", "--size", "100", in, kept}, 2, "--size"},
      {{"render", "--window", "0,0,10", in, kept}, 2, "--window"},
      {{"render", "--window", "0,0,0,10", in, kept}, 2, "--window"},
      {{"render", "--window", "0,0,nan,10", in, kept}, 2, "--window"},
      {{"render", in, dir + "/picture.bmp"}, 2, ".png or .svg"},
      {{"render", in, dir + "/no/such/folder/p.png"}, 1, "cannot write"},
      {{"render", dir + "/missing.dxf", kept}, 1, "missing.dxf"},
      {{"render", in}, 2, "expected INPUT.dxf"},
      {{"clip", "--layer", "0", "--render", dir + "/p.txt", in, dir + "/out.dxf"}, 2, ".png or .svg"},
      {{"clip", "--layer", "0", "--render", dir + "/same.svg", in, dir + "/same.svg"}, 2, "file of its own"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ToolRun r = runTool(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(readFile(kept), "before");
    EXPECT_FALSE(exists(dir + "/picture.bmp"));
    EXPECT_FALSE(exists(dir + "/out.dxf"));
    EXPECT_FALSE(exists(dir + "/same.svg"));
  }
  // No temporary file is left beside the output.
  std::string cmd = "ls -a '" + dir + "' | grep -q '^\\.kept'";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

// Entities of kinds it does not draw are counted by kind on standard
// error; paper space is drawn for a layout, named as the file names it.
TEST_F(RenderTool, CountsWhatItDoesNotDrawAndDrawsLayouts) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)));
  auto* paperLine = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 0));
  paperLine->setColorIndex(1);
  appendTo(ACDB_PAPER_SPACE, paperLine);
  std::string text = readFile(save("plain.dxf"));
  const std::string endEntities = "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n";
  size_t at = text.find(endEntities);
  ASSERT_NE(at, std::string::npos);
  text.insert(
      at, "  0\nWIDGET\n  5\nF000\n100\nAcDbEntity\n  8\n0\n100\nAcDbWidget\n 10\n1.0\n 20\n1.0\n 30\n0.0\n");
  std::string in = dir + "/widget.dxf";
  std::ofstream(in) << text;

  ToolRun model = runTool({"render", in, dir + "/model.png"}, dir);
  ASSERT_EQ(model.status, 0) << model.err;
  EXPECT_NE(model.err.find("1 entity of kinds not drawn: 1 WIDGET"), std::string::npos) << model.err;

  ToolRun paper =
      runTool({"render", "--layout", "Layout1", "--size", "200x200", in, dir + "/paper.png"}, dir);
  ASSERT_EQ(paper.status, 0) << paper.err;
  Picture p;
  ASSERT_TRUE(p.load(dir + "/paper.png"));
  // A horizontal red line across the middle row, and nothing else.
  int red = 0, other = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      Rgb c = p.at(x, y);
      if (reddish(c))
        ++red;
      else if (Picture::ink(c))
        ++other;
    }
  EXPECT_GT(red, p.width * 8 / 10);
  EXPECT_LT(other, p.width / 2);
}

// A viewport of a layout shows model space at its scale, cut to its frame.
TEST_F(RenderTool, ViewportsShowModelSpaceCutToTheirFrame) {
  auto* circle = new AcDbCircle(AcGePoint3d(500, 500, 0), AcGeVector3d::kZAxis, 30.0);
  circle->setColorIndex(3);
  append(circle);
  appendTo(ACDB_PAPER_SPACE, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 0)));
  std::string text = readFile(save("plain.dxf"));
  size_t at = text.find("  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n");
  ASSERT_NE(at, std::string::npos);
  // Paper 100..200 x 50..150 showing model space about (500, 500), 50
  // units high: twice as large on paper.
  text.insert(
      at,
      "  0\nVIEWPORT\n  5\nF001\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbViewport\n 10\n150.0\n 20\n100.0\n"
      " 30\n0.0\n 40\n100.0\n 41\n100.0\n 68\n1\n 69\n2\n 12\n500.0\n 22\n500.0\n 45\n50.0\n");
  std::string in = dir + "/viewport.dxf";
  std::ofstream(in) << text;
  std::string out = dir + "/layout.png";
  ToolRun r = runTool(
      {"render", "--layout", "Layout1", "--window", "0,-50,250,200", "--size", "250x250", in, out}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Drawn: not among the kinds not drawn.
  size_t notDrawn = r.err.find("kinds not drawn");
  EXPECT_TRUE(notDrawn == std::string::npos || r.err.find("VIEWPORT", notDrawn) == std::string::npos)
      << r.err;
  Picture p;
  ASSERT_TRUE(p.load(out));
  auto green = [&](double x, double y) {
    // The greenest pixel within one of the paper point (1 pixel a unit).
    int best = -255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Rgb c = p.at(static_cast<int>(x) + dx, static_cast<int>(200 - y) + dy);
        best = std::max(best, c.g - c.r);
      }
    return best > 100;
  };
  // The circle (radius 60 on paper about (150, 100)) where it lies inside
  // the frame, and not past it.
  EXPECT_TRUE(green(150 - 60 * std::sqrt(0.5), 100 + 60 * std::sqrt(0.5)));
  EXPECT_TRUE(green(150 + 60 * std::sqrt(0.5), 100 - 60 * std::sqrt(0.5)));
  EXPECT_FALSE(green(210, 100));
  EXPECT_FALSE(green(150, 160));
  // The frame itself.
  EXPECT_TRUE(Picture::ink(p.at(100, 200 - 120)));
}

TEST_F(RenderTool, ClipDrawsThePictureOfTheDrawingItWrites) {
  std::string out = dir + "/clipped.dxf", picture = dir + "/clipped.png", again = dir + "/again.png";
  ToolRun clip =
      runTool({"clip", "--layer", "BOUNDARY", "-q", "--render", picture, VARNOX_SITE_PLAN, out}, dir);
  ASSERT_EQ(clip.status, 0) << clip.err;
  EXPECT_NE(clip.out.find("drawn into " + picture), std::string::npos) << clip.out;
  ToolRun render = runTool({"render", out, again}, dir);
  ASSERT_EQ(render.status, 0) << render.err;
  Picture a, b;
  ASSERT_TRUE(a.load(picture));
  ASSERT_TRUE(b.load(again));
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int ink = 0, same = 0;
  for (size_t i = 0; i < a.px.size(); ++i) {
    ink += Picture::ink(a.px[i]) ? 1 : 0;
    same += a.px[i].r == b.px[i].r && a.px[i].g == b.px[i].g && a.px[i].b == b.px[i].b ? 1 : 0;
  }
  EXPECT_GT(ink, 1000);
  EXPECT_EQ(same, static_cast<int>(a.px.size()));
}

}  // namespace

namespace {

// Ink as a mask, cut to the box around it and fitted to a common box
// (a target pixel has ink when any pixel it covers does, so that thin
// lines survive the scaling).
struct Mask {
  int width = 0, height = 0;
  std::vector<unsigned char> on;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<size_t>(y) * width + x];
  }
};

bool inkBox(const Picture& p, int& x0, int& y0, int& x1, int& y1) {
  x0 = p.width;
  y0 = p.height;
  x1 = -1;
  y1 = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (Picture::ink(p.at(x, y))) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 >= x0;
}

Mask fitted(const Picture& p, int width, int height) {
  Mask m;
  m.width = width;
  m.height = height;
  m.on.assign(static_cast<size_t>(width) * height, 0);
  int x0, y0, x1, y1;
  if (!inkBox(p, x0, y0, x1, y1)) return m;
  double sx = (x1 - x0 + 1.0) / width, sy = (y1 - y0 + 1.0) / height;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Picture::ink(p.at(x, y))) {
        int tx = std::min(width - 1, static_cast<int>((x - x0) / sx));
        int ty = std::min(height - 1, static_cast<int>((y - y0) / sy));
        m.on[static_cast<size_t>(ty) * width + tx] = 1;
      }
  return m;
}

// The share of a's ink that lies within radius pixels of b's ink.
double shareNear(const Mask& a, const Mask& b, int radius) {
  long inked = 0, near = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      ++inked;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx)
          found = dx * dx + dy * dy <= radius * radius && b.at(x + dx, y + dy);
      near += found ? 1 : 0;
    }
  return inked ? static_cast<double>(near) / inked : 0.0;
}

std::string samplesDir() {
  for (const char* d : {VARNOX_DXF_SAMPLES, VARNOX_DXF_SAMPLES_BESIDE})
    if (exists(std::string(d) + "/attrib.dxf")) return d;
  return "";
}

// The pictures of the sample site plan, its clipped result and drawings
// nobody here wrote, drawn by the tool and by LibreCAD (to PDF, then to PNG
// by pdftoppm), agree on where there is ink: each picture is cut to its
// ink and fitted to the same box, and most of each one's ink lies within
// 3 pixels of the other's. LibreCAD draws neither attributes nor polyline
// widths, has no Chinese glyphs and starts its dashes elsewhere, so the
// two are not the same: on the site plan about 0.8 of our ink lies near
// LibreCAD's and 0.9 of theirs near ours, on the foreign drawings chosen
// (pattern hatches, polylines in their own planes at survey coordinates,
// 3D faces) nearly all. A picture shifted by a few pixels, mirrored,
// scaled wrongly or missing a part of the drawing falls well below 0.75.
// (The foreign drawings left out are those LibreCAD draws otherwise than
// the platform: it computes dimensions anew instead of showing their
// blocks, shows nothing of a drawing at 4e7, and its closed spline is not
// the curve ezdxf evaluates from the same knots.)
TEST_F(RenderTool, InkAgreesWithLibreCad) {
  const double kAgree = 0.75;
  if (!peer::haveLibreCad()) GTEST_SKIP() << "LibreCAD is not installed (Debian package librecad)";
  if (!exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "pdftoppm is not installed (Debian package poppler-utils)";
  std::string clipped = dir + "/site_plan_clipped.dxf";
  ToolRun clip = runTool({"clip", "--layer", "BOUNDARY", "-q", VARNOX_SITE_PLAN, clipped}, dir);
  ASSERT_EQ(clip.status, 0) << clip.err;
  std::vector<std::string> files{VARNOX_SITE_PLAN, clipped};
  std::string samples = samplesDir();
  if (samples.empty())
    std::printf("the foreign sample drawings are not there; only the site plan is compared\n");
  else
    for (const char* f : {"hatch_pattern_generated_by_gdal.dxf", "LWPOLYLINE-OCS.dxf", "3dface.dxf"})
      files.push_back(samples + "/" + f);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string base = file.substr(file.find_last_of('/') + 1);
    base = base.substr(0, base.size() - 4);
    std::string copy = dir + "/" + base + ".dxf";
    if (copy != file) std::ofstream(copy, std::ios::binary) << readFile(file);
    std::string ours = dir + "/" + base + "_ours.png";
    ToolRun r = runTool({"render", copy, ours}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string cmd = "cd '" + dir + "' && QT_QPA_PLATFORM=offscreen timeout 60 librecad dxf2pdf -a -t '" +
                      dir + "' '" + copy + "' > '" + dir +
                      "/librecad.txt' 2>&1 && pdftoppm -png -r 150 -singlefile '" + dir + "/" + base +
                      ".pdf' '" + dir + "/" + base + "_theirs' >> '" + dir + "/librecad.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir + "/librecad.txt");
    Picture a, b;
    ASSERT_TRUE(a.load(ours));
    ASSERT_TRUE(b.load(dir + "/" + base + "_theirs.png"));
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBox(a, x0, y0, x1, y1));
    const int side = 600;
    double aspect = (y1 - y0 + 1.0) / (x1 - x0 + 1.0);
    int w = aspect <= 1 ? side : static_cast<int>(side / aspect),
        h = aspect <= 1 ? static_cast<int>(side * aspect) : side;
    Mask ma = fitted(a, w, h), mb = fitted(b, w, h);
    double oursNearTheirs = shareNear(ma, mb, 3), theirsNearOurs = shareNear(mb, ma, 3);
    std::printf("%s: %.3f of our ink within 3 px of LibreCAD's, %.3f of LibreCAD's within 3 px of ours\n",
                base.c_str(), oursNearTheirs, theirsNearOurs);
    EXPECT_GT(oursNearTheirs, kAgree);
    EXPECT_GT(theirsNearOurs, kAgree);
  }
}

}  // namespace

namespace {

// ezdxf's drawing front end, run with a back end that prints what it is
// given to draw in world coordinates: "L x1 y1 x2 y2" lines, "P x y"
// points, "F x y x y ... | x y ..." filled areas (rings, even-odd), "T"
// the four corners of a text line's box (cap height high, as wide as
// the host measures it).
const char* kEzdxfDrawing = R"(
import sys, ezdxf
from ezdxf.addons.drawing import RenderContext, Frontend
from ezdxf.addons.drawing.backend import Backend
from ezdxf.addons.drawing.config import Configuration, LinePolicy
from ezdxf.tools.fonts import FontMeasurements

def advance(text, cap):
    def wide(c):
        o = ord(c)
        return (0x1100 <= o <= 0x115F or 0x2E80 <= o <= 0xA4CF or 0xAC00 <= o <= 0xD7A3
                or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFF60)
    return sum(1.0 if wide(c) else 0.6 for c in text) * cap

def ring(points):
    return ' '.join('%r %r' % (p.x, p.y) for p in points)

class Printer(Backend):
    def set_background(self, color): pass
    def draw_point(self, pos, properties): print('P %r %r' % (pos.x, pos.y))
    def draw_line(self, start, end, properties):
        print('L %r %r %r %r' % (start.x, start.y, end.x, end.y))
    def draw_filled_polygon(self, points, properties): print('F ' + ring(list(points)))
    def draw_filled_paths(self, paths, holes, properties):
        d = self.config.max_flattening_distance
        rings = [ring(list(p.flattening(d))) for p in list(paths) + list(holes)]
        if rings: print('F ' + ' | '.join(rings))
    def draw_text(self, text, transform, properties, cap_height):
        w = advance(text, cap_height)
        corners = [transform.transform(v) for v in ((0, 0, 0), (w, 0, 0), (w, cap_height, 0), (0, cap_height, 0))]
        print('T ' + ring(corners))
    def get_font_measurements(self, cap_height, font=None):
        return FontMeasurements(0, cap_height, cap_height * 0.66, cap_height * 0.2)
    def get_text_line_width(self, text, cap_height, font=None): return advance(text, cap_height)
    def clear(self): pass

doc = ezdxf.readfile(sys.argv[1])
config = Configuration.defaults().with_changes(line_policy=LinePolicy.ACCURATE)
Frontend(RenderContext(doc), Printer(), config=config).draw_layout(doc.modelspace(), finalize=True)
)";

// What ezdxf drew, painted in the window and size of our picture: lines
// one pixel wide, fills, and text boxes on a picture of their own.
struct PeerPicture {
  Picture shapes, texts;
};

bool paintPeer(const std::vector<std::string>& lines, int width, int height, double x1, double y1, double x2,
               double y2, const std::string& stem, PeerPicture& out) {
  double ww = x2 - x1, wh = y2 - y1, scale = std::min(width / ww, height / wh);
  double ox = x1 - (width / scale - ww) / 2, oy = y1 - (height / scale - wh) / 2;
  auto dx = [&](double x) { return (x - ox) * scale; };
  auto dy = [&](double y) { return height - (y - oy) * scale; };
  cairo_surface_t* shapes = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_t* texts = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cs = cairo_create(shapes);
  cairo_t* ct = cairo_create(texts);
  for (cairo_t* cr : {cs, ct}) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  auto inside = [&](double x, double y) { return std::fabs(x) < 1e6 && std::fabs(y) < 1e6; };
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "L" || kind == "P") {
      double a, b, c = 0, d = 0;
      in >> a >> b;
      if (kind == "L")
        in >> c >> d;
      else {
        c = a;
        d = b;
      }
      if (!inside(dx(a), dy(b)) || !inside(dx(c), dy(d))) continue;
      cairo_move_to(cs, dx(a), dy(b));
      cairo_line_to(cs, dx(c) + (kind == "P" ? 0.01 : 0), dy(d));
      cairo_stroke(cs);
    } else if (kind == "F" || kind == "T") {
      cairo_t* cr = kind == "F" ? cs : ct;
      std::string token;
      bool start = true, ok = true;
      std::vector<double> xy;
      auto ringDone = [&]() {
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
          ok = ok && inside(dx(xy[i]), dy(xy[i + 1]));
          if (i == 0)
            cairo_move_to(cr, dx(xy[i]), dy(xy[i + 1]));
          else
            cairo_line_to(cr, dx(xy[i]), dy(xy[i + 1]));
        }
        if (!xy.empty()) cairo_close_path(cr);
        xy.clear();
      };
      while (in >> token) {
        if (token == "|")
          ringDone();
        else
          xy.push_back(std::atof(token.c_str()));
      }
      ringDone();
      (void)start;
      if (ok) cairo_fill(cr);
      cairo_new_path(cr);
    }
  }
  cairo_destroy(cs);
  cairo_destroy(ct);
  std::string a = stem + "_shapes.png", b = stem + "_texts.png";
  cairo_surface_write_to_png(shapes, a.c_str());
  cairo_surface_write_to_png(texts, b.c_str());
  cairo_surface_destroy(shapes);
  cairo_surface_destroy(texts);
  return out.shapes.load(a) && out.texts.load(b);
}

double nearShare(const Picture& a, const std::vector<const Picture*>& others, int radius, bool& any) {
  long inked = 0, near = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!Picture::ink(a.at(x, y))) continue;
      ++inked;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx)
          if (dx * dx + dy * dy <= radius * radius)
            for (const Picture* o : others) found = found || Picture::ink(o->at(x + dx, y + dy));
      near += found ? 1 : 0;
    }
  any = inked > 0;
  return inked ? static_cast<double>(near) / inked : 1.0;
}

// The same comparison with ezdxf's drawing front end, which follows the
// platform's way of showing entities (objects in their own planes, blocks
// and their attributes, widths, linetypes), painted into the same window:
// our ink lies within 3 pixels of what ezdxf drew (its texts counted as
// their boxes), and what ezdxf drew other than text within 3 pixels of our
// ink. Most drawings agree entirely; below 1 is the dimension of
// byblock-bylayer (ezdxf draws the block, its text lines as boxes). Left
// out: attrib.dxf, whose texts ezdxf does not draw at all,
// leader-mleader.dxf, whose leaders this tool does not draw (it says so),
// and additional-entities.dxf, whose drawing ezdxf gives up at its first
// multiline (a linetype the file lacks), leaving the rest undrawn.
TEST_F(RenderTool, InkAgreesWithEzdxfsDrawing) {
  const double kAgree = 0.75;
  if (!peer::havePythonModule("ezdxf.addons.drawing"))
    GTEST_SKIP() << "ezdxf is not installed (Debian package python3-ezdxf)";
  std::string clipped = dir + "/site_plan_clipped.dxf";
  ToolRun clip = runTool({"clip", "--layer", "BOUNDARY", "-q", VARNOX_SITE_PLAN, clipped}, dir);
  ASSERT_EQ(clip.status, 0) << clip.err;
  std::vector<std::string> files{VARNOX_SITE_PLAN, clipped};
  std::string samples = samplesDir();
  if (!samples.empty())
    for (const char* f :
         {"byblock-bylayer.dxf", "byblock-bylayer-new.dxf", "ocs2wcs2.dxf", "ocs2wcs3.dxf",
          "LWPOLYLINE-OCS.dxf", "spline_closed.dxf", "spline_weight.dxf", "closed_polyline_with_bulge.dxf",
          "hatch_pattern_generated_by_gdal.dxf", "hatch_as_multipolygon.dxf", "frozen-off.dxf", "3d.dxf",
          "block-hidden-entities.dxf", "attrib-nested.dxf", "insert_only_col_count_zero.dxf"})
      files.push_back(samples + "/" + f);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string base = file.substr(file.find_last_of('/') + 1);
    base = base.substr(0, base.size() - 4);
    std::string ours = dir + "/" + base + "_ours.png";
    ToolRun r = runTool({"render", "--size", "800x600", file, ours}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    double x1, y1, x2, y2;
    size_t at = r.out.find("window ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "window %lf,%lf,%lf,%lf", &x1, &y1, &x2, &y2), 4) << r.out;
    std::vector<std::string> lines = peer::runPython("ezdxf_drawing.py", kEzdxfDrawing, "'" + file + "'");
    Picture a;
    ASSERT_TRUE(a.load(ours));
    PeerPicture theirs;
    ASSERT_TRUE(paintPeer(lines, a.width, a.height, x1, y1, x2, y2, dir + "/" + base + "_ezdxf", theirs));
    bool anyOurs = false, anyTheirs = false;
    double oursNear = nearShare(a, {&theirs.shapes, &theirs.texts}, 3, anyOurs);
    double theirsNear = nearShare(theirs.shapes, {&a}, 3, anyTheirs);
    std::printf(
        "%s: %.3f of our ink within 3 px of ezdxf's, %.3f of ezdxf's (texts aside) within 3 px of ours\n",
        base.c_str(), oursNear, theirsNear);
    ASSERT_FALSE(lines.empty()) << "ezdxf drew nothing";
    (void)anyTheirs;  // a drawing of texts only gives ezdxf no lines
    EXPECT_TRUE(anyOurs);
    EXPECT_GT(oursNear, kAgree);
    EXPECT_GT(theirsNear, kAgree);
  }
}

}  // namespace
