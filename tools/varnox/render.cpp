// The drawing core of `varnox render`: walks a space of the drawing through
// the host's interface, turns every entity into device paths (world
// coordinates are mapped to pixels in double precision before cairo sees
// them, so drawings far from the origin lose nothing), and strokes or fills
// them with cairo.
#include "render.h"

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace varnox {
namespace {

// Turns one space of a drawing into a PNG or SVG file. renderDrawing finds the layout's block,
// lets a Renderer load a font and measure the space, fixes the window, and then draws into a cairo
// surface whose bytes go to a temporary file that is renamed on success. Measuring and drawing
// take the same recursive walk from block to entity to device path; a flag makes the lowest steps
// collect points in place of calling cairo. The view and clip box must therefore be set again
// after measuring. Other functions here read layouts, sizes and windows, and print the warnings
// gathered in the report.
const double kPi = 3.14159265358979323846;

// A point in device pixels, x to the right and y down from the top of the picture, kept in double
// until cairo gets it.
struct P2 {
  double x, y;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// Null gives an empty string, so callers can pass on what the host answers without a test of their
// own.
std::string utf8(const ACHAR* text) { return text ? CString(text).toUtf8() : std::string(); }

std::string lower(std::string s) {
  // std::tolower takes only EOF and values of unsigned char, so the cast keeps UTF-8 bytes above
  // 127 from arriving as negative numbers.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Unpacks 0xRRGGBB into the 0 to 1 channels cairo takes: 0xFF8000 gives r = 255/255 = 1, g =
// 128/255 = 0.502 and b = 0.
Rgb rgbOf(Adesk::UInt32 packed) {
  return {((packed >> 16) & 0xff) / 255.0, ((packed >> 8) & 0xff) / 255.0, (packed & 0xff) / 255.0};
}

// A palette index as drawn on white: index 7 (white on a dark screen) is
// black here.
Rgb paletteColour(int index) {
  // Numbers outside 1 to 255 are not looked up in the palette; they are drawn black like index 7.
  if (index == 7 || index < 1 || index > 255) return {0, 0, 0};
  return rgbOf(AcCmColor::paletteRGB(index));
}

// The DXF name of an entity's class, or of its nearest ancestor with one.
std::string dxfNameOf(const AcDbEntity* ent) {
  if (const AcDbProxyEntity* proxy = AcDbProxyEntity::cast(ent)) {
    std::string name = utf8(proxy->originalDxfName());
    if (!name.empty()) return name;
  }
  const AcRxClass* c = ent->isA();
  while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
  return c ? utf8(c->dxfName()) : std::string("?");
}

// Closes an opened object when it goes out of scope.
struct Closer {
  // Build it only after the open has succeeded. It then closes the object on every way out of the
  // scope, early returns included.
  AcDbObject* obj = nullptr;
  ~Closer() {
    if (obj) obj->close();
  }
};

// What the renderer needs of a layer record, read once. The defaults also serve for a layer that
// is null or cannot be opened: its entities are visible, black and of default weight.
struct LayerInfo {
  bool known = false;
  bool isZero = false;
  bool hidden = false;  // off or frozen
  bool frozen = false;
  Rgb colour;
  AcDbObjectId linetype;
  int weight = AcDb::kLnWtByLwDefault;
};

struct LinetypeInfo {
  // kByLayer and kByBlock only point elsewhere; styleOf replaces them by the layer's or the
  // reference's linetype. A record without dashes stays kSolid.
  enum Kind { kSolid, kByLayer, kByBlock, kPattern } kind = kSolid;
  std::vector<double> elements;  // dash > 0, gap < 0, dot 0 (drawing units)
};

// What an entity inside a block takes from the reference that shows it.
struct Inherited {
  Rgb colour;                           // for colour by block
  AcDbObjectId linetype;                // for linetype by block (null: continuous)
  int weight = AcDb::kLnWtByLwDefault;  // for line weight by block
  AcDbObjectId layer;                   // for entities on layer 0 (null at the top)
  double linetypeScale = 1.0;           // the references' scales multiplied
};

// The resolved look of one entity.
struct Style {
  Rgb colour;
  std::vector<double> dashes;  // device units, alternating on/off from on; empty for solid
  bool dots = false;           // the pattern has dots (drawn with round caps)
  double width = 1.0;          // line width in pixels
};

// Draws or measures one space at a time. The database and the report are borrowed and must outlive
// it. Call findFont before measuring or drawing if texts are to show, and setView and setClipBox
// before drawSpace. Layer, linetype and glyph lookups are cached for the object's life, so a layer
// changed between two walks would still be drawn as it was first read.
class Renderer {
 public:
  // LTSCALE is read once here, and a later change in the database has no effect on this renderer.
  Renderer(AcDbDatabase* db, RenderReport& report) : db_(db), report_(report) { ltscale_ = db->ltscale(); }
  ~Renderer() {
    // Both pointers are null when findFont failed early or was not called.
    if (scaledFont_) cairo_scaled_font_destroy(scaledFont_);
    if (face_) cairo_font_face_destroy(face_);
  }

  // The view: world window to a picture of width x height pixels.
  void setView(double x1, double y1, double scale, int height) {
    // x1 and y1 are the world point at the lower left of the picture. The height is needed because
    // world y runs up and device y runs down.
    wx_ = x1;
    wy_ = y1;
    scale_ = scale;
    height_ = height;
  }
  void setPaperSpace(bool paper) { paper_ = paper; }
  void setClipBox(double w, double h) {
    // The box is the picture with a border of 64 pixels, -64 to 864 across for a width of 800. A
    // line cut at the box ends there with a cap, and the border keeps that cap out of sight as
    // long as half the line width is under 64 pixels.
    const double m = 64.0;
    cx0_ = -m;
    cy0_ = -m;
    cx1_ = w + m;
    cy1_ = h + m;
  }

  void findFont();
  void drawSpace(cairo_t* cr, AcDbObjectId block, const AcGeMatrix3d& xform);
  // Walks the space as drawing does, drawing nothing, and answers the box
  // (world coordinates) of what would be drawn, rays and construction
  // lines left out; false when nothing would be. scale is the pixels per
  // unit the curves are sampled at.
  bool drawnExtents(AcDbObjectId block, double x0, double y0, double scale, double& x1, double& y1,
                    double& x2, double& y2);
  // The extents of what is drawn of the block (infinite lines left out).
  bool spaceExtents(AcDbObjectId block, AcDbExtents& ext);

 private:
  // Pixel centres sit at half pixels: a one-pixel line along a whole
  // coordinate of the picture covers one row, not half of two.
  P2 device(const AcGePoint3d& p) const {
    // With the window's corner at (0, 0), scale 10 and height 100, the point (2, 3) lands at x =
    // 20 + 0.5 and y = 100 - 30 + 0.5 = 70.5. z is dropped, which makes the picture a plan view.
    return {(p.x - wx_) * scale_ + 0.5, height_ - (p.y - wy_) * scale_ + 0.5};
  }

  const LayerInfo& layer(AcDbObjectId id);
  const LinetypeInfo& linetype(AcDbObjectId id);
  Style styleOf(const AcDbEntity* ent, const Inherited& in, const AcGeMatrix3d& xform, bool withLinetype);
  AcDbObjectId effectiveLayer(const AcDbEntity* ent, const Inherited& in);
  Rgb colourOf(const AcDbEntity* ent, const Inherited& in);
  int weightOf(const AcDbEntity* ent, const Inherited& in);
  double weightPixels(int weight) const;

  void drawEntity(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Inherited& in, int depth,
                  bool insideBlock);
  void drawBlockReference(const AcDbBlockReference* ref, const AcGeMatrix3d& xform, const Inherited& in,
                          int depth);
  void drawBlockContent(AcDbObjectId block, const AcGeMatrix3d& xform, const Inherited& in, int depth);
  void drawCurve(const AcDbCurve* curve, const AcGeMatrix3d& xform, const Style& st);
  bool drawPolyline(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Style& st);
  void drawHatch(const AcDbHatch* hatch, const AcGeMatrix3d& xform, const Style& st);
  void drawText(const AcDbText* text, const AcGeMatrix3d& xform, const Rgb& colour);
  bool drawProxy(const AcDbProxyEntity* proxy, const AcGeMatrix3d& xform, const Inherited& in,
                 const Style& st, int depth);
  bool drawExploded(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Inherited& in, int depth,
                    bool insideBlock);
  bool drawViewport(const AcDbViewport* vp, const AcGeMatrix3d& xform, const Style& st, int depth);

  // Device paths.
  void stroke(const std::vector<P2>& pts, bool closed, const Style& st);
  void fill(const std::vector<std::vector<P2>>& loops, const Rgb& colour, bool evenOdd);
  void dot(const P2& p, const Style& st);
  int arcSegments(double radiusWorld, double sweep, const AcGeMatrix3d& xform) const;
  void notDrawn(const std::string& kind) { report_.notDrawn[kind]++; }
  void note(const std::string& text) {
    if (std::find(report_.notes.begin(), report_.notes.end(), text) == report_.notes.end())
      report_.notes.push_back(text);
  }

  AcDbDatabase* db_;
  RenderReport& report_;
  // Borrowed from the caller of drawSpace, and null while measuring. Whatever touches it must be
  // behind a test of measuring_.
  cairo_t* cr_ = nullptr;
  double ltscale_ = 1.0;
  // The current view: world corner, pixels per unit and picture height. arcSegments and the
  // sampling of curves use the scale too, so it must be set before any walk.
  double wx_ = 0, wy_ = 0, scale_ = 1;
  int height_ = 0;
  bool paper_ = false;
  // The clip box in device pixels; it is infinite while measuring so that nothing is left out for
  // lying outside a picture.
  double cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;
  bool measuring_ = false;  // drawnExtents: the box of device points, nothing drawn
  double mx0_ = 0, my0_ = 0, mx1_ = 0, my1_ = 0;
  void measure(const P2& p) {
    // One infinite or NaN coordinate would spoil the whole box, so such points are passed over.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    mx0_ = std::min(mx0_, p.x);
    my0_ = std::min(my0_, p.y);
    mx1_ = std::max(mx1_, p.x);
    my1_ = std::max(my1_, p.y);
  }
  std::map<AcDbObjectId, LayerInfo> layers_;
  std::map<AcDbObjectId, LinetypeInfo> linetypes_;
  // The blocks being drawn right now, from the space down to the current entity. An insert that
  // fails means that a block contains itself, and that branch is not followed. Each block is taken
  // out again when its content is done, so it can be shown many times side by side.
  std::set<AcDbObjectId> expanding_;

  // Texts.
  cairo_font_face_t* face_ = nullptr;
  cairo_scaled_font_t* scaledFont_ = nullptr;   // at size 1, for glyphs and their advances
  double capHeight_ = 0.7;                      // of "H" at size 1
  double wideHeight_ = 0.9, wideBottom_ = 0.1;  // the ink of a full-width glyph at size 1
  // A glyph of the chosen font with its advance at size 1. Index 0 is the font's own mark for a
  // character it lacks; missing leaves out spaces and control characters.
  struct Glyph {
    unsigned long index = 0;
    double advance = 0;
    bool missing = false;
  };
  std::map<wchar_t, Glyph> glyphs_;
  Glyph glyphOf(wchar_t c);
};

// --- properties ---------------------------------------------------------

const LayerInfo& Renderer::layer(AcDbObjectId id) {
  // Answers a reference into a std::map, which stays valid while more layers are added. Callers
  // depend on that, as they hold one layer while looking up others.
  auto it = layers_.find(id);
  if (it != layers_.end()) return it->second;
  LayerInfo info;
  AcDbObject* obj = nullptr;
  if (!id.isNull() && acdbOpenObject(obj, id, AcDb::kForRead) == Acad::eOk) {
    Closer closer{obj};
    if (auto* rec = AcDbLayerTableRecord::cast(obj)) {
      info.known = true;
      CString name;
      rec->getName(name);
      info.isZero = name.toUtf8() == "0";
      info.frozen = rec->isFrozen();
      info.hidden = rec->isOff() || rec->isFrozen();
      AcCmColor c = rec->color();
      // A true colour is packed back into 0xRRGGBB for rgbOf; anything else is taken as a palette
      // index.
      info.colour = c.isByColor() ? rgbOf((static_cast<Adesk::UInt32>(c.red()) << 16) |
                                          (static_cast<Adesk::UInt32>(c.green()) << 8) | c.blue())
                                  : paletteColour(c.colorIndex());
      info.linetype = rec->linetypeObjectId();
      info.weight = rec->lineWeight();
    }
  }
  // A failed lookup is stored as well, so a bad id is tried only once.
  return layers_[id] = info;
}

const LinetypeInfo& Renderer::linetype(AcDbObjectId id) {
  auto it = linetypes_.find(id);
  if (it != linetypes_.end()) return it->second;
  LinetypeInfo info;
  AcDbObject* obj = nullptr;
  if (!id.isNull() && acdbOpenObject(obj, id, AcDb::kForRead) == Acad::eOk) {
    Closer closer{obj};
    if (auto* rec = AcDbLinetypeTableRecord::cast(obj)) {
      CString name;
      rec->getName(name);
      // Compared in lower case, so "ByLayer" and "BYLAYER" are the same linetype.
      std::string n = lower(name.toUtf8());
      if (n == "bylayer")
        info.kind = LinetypeInfo::kByLayer;
      else if (n == "byblock")
        info.kind = LinetypeInfo::kByBlock;
      else if (rec->numDashes() > 0) {
        info.kind = LinetypeInfo::kPattern;
        for (int i = 0; i < rec->numDashes(); ++i) info.elements.push_back(rec->dashLengthAt(i));
      }
    }
  }
  return linetypes_[id] = info;
}

// Gives the layer that decides visibility and by-layer properties. Take a line on layer 0 in block
// B, inserted on layer 0 inside block A, which is inserted on WALLS: A's reference hands down
// WALLS, B's reference resolves to WALLS and hands it on, and the line ends up on WALLS. At the
// top nothing is handed down, and layer 0 stays layer 0.
AcDbObjectId Renderer::effectiveLayer(const AcDbEntity* ent, const Inherited& in) {
  AcDbObjectId id = ent->layerId();
  if (!in.layer.isNull() && layer(id).isZero) return in.layer;
  return id;
}

Rgb Renderer::colourOf(const AcDbEntity* ent, const Inherited& in) {
  AcCmColor c = ent->color();
  if (c.isByLayer()) return layer(effectiveLayer(ent, in)).colour;
  if (c.isByBlock()) return in.colour;
  if (c.isByColor())
    return rgbOf((static_cast<Adesk::UInt32>(c.red()) << 16) | (static_cast<Adesk::UInt32>(c.green()) << 8) |
                 c.blue());
  if (c.isByACI()) return paletteColour(c.colorIndex());
  // A colour of any other kind is drawn black.
  return {0, 0, 0};
}

// Answers hundredths of a millimetre, never negative. The order matters: by layer is replaced
// first, so a layer's answer passes through the tests after it. The special values are negative,
// and whatever is still negative at the end, such as the default weight, becomes 0.25 mm.
int Renderer::weightOf(const AcDbEntity* ent, const Inherited& in) {
  int w = ent->lineWeight();
  if (w == AcDb::kLnWtByLayer) w = layer(effectiveLayer(ent, in)).weight;
  if (w == AcDb::kLnWtByBlock) w = in.weight;
  if (w < 0) w = AcDb::kLnWt025;
  return w;
}

// Model space shows weights at screen size (96 pixels per inch); paper
// space in millimetres at the picture's scale.
double Renderer::weightPixels(int weight) const {
  // In model space a weight of 100 is 1 mm, or 96 / 25.4 = 3.78 pixels, and 25 gives 0.94, which
  // is raised to 1. In paper space at 4 pixels per millimetre the weight of 100 is 4 pixels wide.
  // The floor of one pixel keeps thin lines visible.
  double mm = weight / 100.0;
  double px = paper_ ? mm * scale_ : mm * 96.0 / 25.4;
  return std::max(1.0, px);
}

// Resolves colour and weight at once, and the dashes only when withLinetype is set; fills and
// points ask without it. Every early return leaves dashes empty, which means a continuous line.
Style Renderer::styleOf(const AcDbEntity* ent, const Inherited& in, const AcGeMatrix3d& xform,
                        bool withLinetype) {
  Style st;
  st.colour = colourOf(ent, in);
  st.width = weightPixels(weightOf(ent, in));
  if (!withLinetype) return st;
  AcDbObjectId lt = ent->linetypeId();
  const LinetypeInfo* info = &linetype(lt);
  // By layer goes first and by block second, so a layer whose linetype is by block is still
  // resolved through the reference.
  if (info->kind == LinetypeInfo::kByLayer) info = &linetype(layer(effectiveLayer(ent, in)).linetype);
  if (info->kind == LinetypeInfo::kByBlock) info = &linetype(in.linetype);
  if (info->kind != LinetypeInfo::kPattern) return st;
  // Turns pattern lengths into pixels. With LTSCALE 10, an entity scale of 1, no block scaling and
  // 4 pixels per unit the factor is 40, so a dash of 0.5 and a gap of 0.25 become 20 and 10
  // pixels.
  double factor = ltscale_ * ent->linetypeScale() * in.linetypeScale * xform.scale() * scale_;
  // Written as a negation so that NaN is refused along with zero and negative factors.
  if (!(factor > 0) || !std::isfinite(factor)) return st;
  // Alternating on/off lengths starting with on; a pattern shorter than a
  // few pixels shows as a continuous line.
  std::vector<double> dashes;
  double total = 0;
  bool lastOn = false;
  // Cairo wants lengths that alternate, on first. Neighbours of the same kind are added together,
  // and a pattern that begins with a gap gets an empty dash before it. With a factor of 40 the
  // elements -0.25, 0.5 give 0, 10, 20 here and 0, 10, 20, 0 after the padding below.
  for (double e : info->elements) {
    bool on = e >= 0;
    double len = std::fabs(e) * factor;
    total += len;
    if (on && e == 0) st.dots = true;
    if (!dashes.empty() && on == lastOn)
      dashes.back() += len;
    else {
      if (dashes.empty() && !on) dashes.push_back(0.0);
      dashes.push_back(len);
    }
    lastOn = on;
  }
  // Cairo runs through the array over and over, switching on and off at each entry. With an odd
  // count the two would change places on every second pass.
  if (dashes.size() % 2 == 1) dashes.push_back(0.0);
  // A pattern that repeats in less than 3 pixels would only blur.
  if (total < 3.0 || dashes.size() < 2) return st;
  bool anyOff = false;
  // The odd entries are the gaps. Without one above zero the line is continuous, and the array is
  // not handed to cairo.
  for (size_t i = 1; i < dashes.size(); i += 2) anyOff = anyOff || dashes[i] > 0;
  if (!anyOff) return st;
  st.dashes = dashes;
  return st;
}

// --- device paths -------------------------------------------------------

// The part of segment a-b inside the clip box (Liang-Barsky); false when
// none is.
bool clipSegment(P2& a, P2& b, double x0, double y0, double x1, double y1) {
  // t0 and t1 bound the part of the segment still inside, as fractions of its length, and each
  // side of the box narrows them. For (0, 5) to (20, 5) in a box of 0 to 10, the right side gives
  // r = 10 / 20 = 0.5, so t1 = 0.5 and the end moves to (10, 5).
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  auto edge = [&](double p, double q) {
    // The segment runs parallel to this side: it is wholly on the inner side when q is not
    // negative, and wholly outside otherwise.
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!edge(-dx, a.x - x0) || !edge(dx, x1 - a.x) || !edge(-dy, a.y - y0) || !edge(dy, y1 - a.y))
    return false;
  // Both new ends are worked out before a is replaced, as both are reckoned from the old a.
  P2 na{a.x + t0 * dx, a.y + t0 * dy}, nb{a.x + t1 * dx, a.y + t1 * dy};
  a = na;
  b = nb;
  return true;
}

// Strokes a path given in device pixels, or adds its points to the measured box. The line width is
// not part of that measurement. A path of one point becomes a dot.
void Renderer::stroke(const std::vector<P2>& input, bool closed, const Style& st) {
  if (input.empty()) return;
  if (measuring_) {
    for (const P2& p : input) measure(p);
    return;
  }
  std::vector<P2> pts = input;
  // Closed by repeating the first point, not by cairo's close: the path may be cut into several
  // runs, and closing a run would join it to its own start.
  if (closed && pts.size() > 2) pts.push_back(pts.front());
  cairo_set_source_rgb(cr_, st.colour.r, st.colour.g, st.colour.b);
  cairo_set_line_width(cr_, st.width);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  // Round caps would lengthen every dash by the line width and eat into the gaps, so dashed lines
  // get butt caps. A pattern with dots needs the round ones, because a dash of length zero shows
  // only through its caps.
  cairo_set_line_cap(cr_, st.dashes.empty() || st.dots ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_dash(cr_, st.dashes.empty() ? nullptr : st.dashes.data(), static_cast<int>(st.dashes.size()), 0);
  if (pts.size() == 1) {
    dot(pts[0], st);
    return;
  }
  // Runs of the path inside the clip box, each a sub-path.
  bool open = false;
  P2 last{0, 0};
  // Cutting is done here since cairo keeps path coordinates in fixed point with a limited range,
  // which points far outside the picture would overflow.
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    P2 a = pts[i], b = pts[i + 1];
    // A bad point breaks the path; the next good segment starts a new run.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
      open = false;
      continue;
    }
    // Tested before clipSegment changes a: it tells whether the segment starts inside the box.
    bool whole = a.x >= cx0_ && a.x <= cx1_ && a.y >= cy0_ && a.y <= cy1_;
    if (!clipSegment(a, b, cx0_, cy0_, cx1_, cy1_)) {
      open = false;
      continue;
    }
    // A new sub-path starts unless this segment goes on exactly from the last one. Keeping the run
    // together gives round joins at corners and lets the dash pattern carry on through them.
    if (!open || !whole || a.x != last.x || a.y != last.y) cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    last = b;
    // The run can go on only if the end point came out of the clipping as it went in.
    open = b.x == pts[i + 1].x && b.y == pts[i + 1].y;
  }
  cairo_stroke(cr_);
}

// A filled disc as wide as the line, but with a radius of at least 0.75: a width of 1 gives 0.75,
// a width of 4 gives 2.
void Renderer::dot(const P2& p, const Style& st) {
  if (measuring_) {
    measure(p);
    return;
  }
  if (p.x < cx0_ || p.x > cx1_ || p.y < cy0_ || p.y > cy1_) return;
  cairo_set_source_rgb(cr_, st.colour.r, st.colour.g, st.colour.b);
  cairo_new_path(cr_);
  cairo_arc(cr_, p.x, p.y, std::max(0.75, st.width / 2), 0, 2 * kPi);
  cairo_fill(cr_);
}

// A polygon cut to the clip box (Sutherland-Hodgman); fills stay right for
// what lies inside the box.
std::vector<P2> clipPolygon(const std::vector<P2>& poly, double x0, double y0, double x1, double y1) {
  // Each pass cuts against one side and feeds its result to the next. The triangle (-10, 0), (10,
  // 0), (10, 10) cut at x = 0 becomes (0, 5), (0, 0), (10, 0), (10, 10). The result is empty when
  // the polygon lies wholly beyond a side.
  std::vector<P2> out = poly;
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    auto inside = [&](const P2& p) {
      switch (side) {
        case 0:
          return p.x >= x0;
        case 1:
          return p.x <= x1;
        case 2:
          return p.y >= y0;
        default:
          return p.y <= y1;
      }
    };
    // Called only for two points on different sides of the line, so the difference it divides by
    // is not zero.
    auto cut = [&](const P2& a, const P2& b) {
      double t = 0;
      switch (side) {
        case 0:
          t = (x0 - a.x) / (b.x - a.x);
          break;
        case 1:
          t = (x1 - a.x) / (b.x - a.x);
          break;
        case 2:
          t = (y0 - a.y) / (b.y - a.y);
          break;
        default:
          t = (y1 - a.y) / (b.y - a.y);
          break;
      }
      return P2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    std::vector<P2> in;
    in.swap(out);
    for (size_t i = 0; i < in.size(); ++i) {
      const P2& cur = in[i];
      // The point before the first is the last one, which makes the polygon closed without a
      // repeated point.
      const P2& prev = in[(i + in.size() - 1) % in.size()];
      if (inside(cur)) {
        if (!inside(prev)) out.push_back(cut(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cut(prev, cur));
      }
    }
  }
  return out;
}

// Fills all loops as one path, so with evenOdd an inner loop cuts a hole in an outer one. The
// winding rule serves single outlines. Loops need no repeated first point.
void Renderer::fill(const std::vector<std::vector<P2>>& loops, const Rgb& colour, bool evenOdd) {
  if (measuring_) {
    for (const auto& loop : loops)
      for (const P2& p : loop) measure(p);
    return;
  }
  cairo_new_path(cr_);
  bool any = false;
  for (const auto& loop : loops) {
    // One bad coordinate drops the whole loop, since leaving out just that point would fill a
    // different shape.
    bool finite = loop.size() >= 3;
    for (const P2& p : loop) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite) continue;
    std::vector<P2> c = clipPolygon(loop, cx0_, cy0_, cx1_, cy1_);
    if (c.size() < 3) continue;
    cairo_move_to(cr_, c[0].x, c[0].y);
    for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr_, c[i].x, c[i].y);
    cairo_close_path(cr_);
    any = true;
  }
  if (!any) return;
  cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  cairo_fill(cr_);
}

// Segments for an arc of the radius and sweep so that the chords stay
// within a fifth of a pixel of it.
int Renderer::arcSegments(double radiusWorld, double sweep, const AcGeMatrix3d& xform) const {
  // The radius in pixels, with the transform's scale counted in, so an arc inside an enlarged
  // block gets more segments.
  double r = std::fabs(radiusWorld) * scale_ * std::max(1e-12, xform.scale());
  // A chord over an angle s leaves its arc by r(1 - cos(s/2)); setting that to 0.2 pixel gives the
  // step. For r = 100 it is 2 acos(0.998) = 0.1265, and a full circle takes 6.283 / 0.1265,
  // rounded up to 50 segments. Radii of up to 0.2 pixel use quarter turns.
  double step = r > 0.2 ? 2 * std::acos(std::max(-1.0, 1 - 0.2 / r)) : kPi / 2;
  double n = std::ceil(std::fabs(sweep) / std::max(step, 1e-4));
  if (!std::isfinite(n)) n = 4096;
  return static_cast<int>(std::clamp(n, 2.0, 8192.0));
}

// --- entities -----------------------------------------------------------

void Renderer::drawSpace(cairo_t* cr, AcDbObjectId block, const AcGeMatrix3d& xform) {
  // Starts the walk with what holds outside any block: black for colours by block, a continuous
  // linetype, the default weight and no layer to hand down. cr may be null only while measuring.
  cr_ = cr;
  Inherited top;
  top.colour = {0, 0, 0};
  drawBlockContent(block, xform, top, 0);
}

// Draws the entities of a block in the order the record lists them. A block that cannot be opened
// draws nothing and is not reported; erased entities and those that fail to open are skipped. A
// depth above 0 is what marks the content as lying inside a block.
void Renderer::drawBlockContent(AcDbObjectId block, const AcGeMatrix3d& xform, const Inherited& in,
                                int depth) {
  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, block, AcDb::kForRead) != Acad::eOk) return;
  Closer closer{obj};
  auto* rec = AcDbBlockTableRecord::cast(obj);
  if (!rec) return;
  AcDbObjectIdArray ids = rec->entityIds();
  bool inside = depth > 0;
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* ent = nullptr;
    if (id.isErased() || acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    drawEntity(ent, xform, in, depth, inside);
    ent->close();
  }
}

// Sends an entity to the code for its class and counts it as drawn or not drawn. Entities hidden
// by their own flag or by their layer are in neither count. The order of the tests matters:
// attribute definitions and attributes are kinds of AcDbText, so they must be asked for before
// plain texts.
void Renderer::drawEntity(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Inherited& in, int depth,
                          bool insideBlock) {
  if (ent->visibility() == AcDb::kInvisible) return;
  const LayerInfo& lay = layer(effectiveLayer(ent, in));
  // A reference on a layer that is off still shows its content on other
  // layers; on a frozen one it shows nothing.
  if (lay.hidden && !(AcDbBlockReference::cast(ent) && !lay.frozen)) return;

  if (auto* ref = AcDbBlockReference::cast(ent)) {
    drawBlockReference(ref, xform, in, depth);
    return;
  }
  if (auto* attdef = AcDbAttributeDefinition::cast(ent)) {
    // Inside a block only constant ones show (the others are what the
    // references' attributes are made from); outside, the tag shows.
    if (attdef->isInvisible() || (insideBlock && !attdef->isConstant())) return;
    // A text built only for this call, holding the string to show: the fixed value inside a block,
    // the tag outside. drawText then lets the host measure exactly that string.
    AcDbText shown;
    shown.setPosition(attdef->position());
    shown.setHeight(attdef->height());
    shown.setWidthFactor(attdef->widthFactor());
    shown.setRotation(attdef->rotation());
    shown.setOblique(attdef->oblique());
    shown.setNormal(attdef->normal());
    shown.setTextString(insideBlock ? attdef->textStringConst() : attdef->tagConst());
    drawText(&shown, xform, colourOf(ent, in));
    report_.drawn++;
    return;
  }
  if (auto* attr = AcDbAttribute::cast(ent)) {
    // An invisible attribute draws nothing and still counts as drawn, so it raises no warning.
    if (!attr->isInvisible()) drawText(attr, xform, colourOf(ent, in));
    report_.drawn++;
    return;
  }
  if (auto* text = AcDbText::cast(ent)) {
    drawText(text, xform, colourOf(ent, in));
    report_.drawn++;
    return;
  }
  if (AcDbMText::cast(ent)) {
    // Multi-line text is shown through the pieces its explode gives.
    if (drawExploded(ent, xform, in, depth, insideBlock)) {
      report_.drawn++;
      return;
    }
    notDrawn("MTEXT");
    return;
  }
  if (auto* hatch = AcDbHatch::cast(ent)) {
    drawHatch(hatch, xform, styleOf(ent, in, xform, false));
    report_.drawn++;
    return;
  }
  if (auto* solid = AcDbSolid::cast(ent)) {
    AcGePoint3d c[4];
    for (Adesk::UInt16 i = 0; i < 4; ++i) solid->getPointAt(i, c[i]);
    // The last two corners of a solid are stored crosswise. For (0, 0), (1, 0), (0, 1), (1, 1) the
    // order 0, 1, 3, 2 goes round the square, where 0, 1, 2, 3 would give a bow tie.
    std::vector<P2> loop{device(xform * c[0]), device(xform * c[1]), device(xform * c[3]),
                         device(xform * c[2])};
    Style st = styleOf(ent, in, xform, false);
    fill({loop}, st.colour, false);
    // A solid seen edge on, or thinner than a pixel, still shows.
    Style edge = st;
    edge.width = 1.0;
    stroke(loop, true, edge);
    report_.drawn++;
    return;
  }
  if (auto* trace = AcDbTrace::cast(ent)) {
    AcGePoint3d c[4];
    for (Adesk::UInt16 i = 0; i < 4; ++i) trace->getPointAt(i, c[i]);
    std::vector<P2> loop{device(xform * c[0]), device(xform * c[1]), device(xform * c[3]),
                         device(xform * c[2])};
    Style st = styleOf(ent, in, xform, false);
    fill({loop}, st.colour, false);
    Style edge = st;
    edge.width = 1.0;
    stroke(loop, true, edge);
    report_.drawn++;
    return;
  }
  if (auto* face = AcDbFace::cast(ent)) {
    // Its visible edges (a face is not filled in a plan view).
    Style st = styleOf(ent, in, xform, true);
    AcGePoint3d c[4];
    for (Adesk::UInt16 i = 0; i < 4; ++i) face->getVertexAt(i, c[i]);
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
      Adesk::Boolean visible = true;
      face->isEdgeVisibleAt(i, visible);
      // A three-sided face repeats a corner, and the edge between equal corners is left out so
      // that no dot shows there.
      if (visible && !c[i].isEqualTo(c[(i + 1) % 4]))
        stroke({device(xform * c[i]), device(xform * c[(i + 1) % 4])}, false, st);
    }
    report_.drawn++;
    return;
  }
  if (auto* point = AcDbPoint::cast(ent)) {
    dot(device(xform * point->position()), styleOf(ent, in, xform, false));
    report_.drawn++;
    return;
  }
  if (auto* curve = AcDbCurve::cast(ent)) {
    // A polyline the host read without vertices (a polyface mesh is one)
    // has nothing to show: said, not counted as drawn.
    AcDbObjectIterator* vertices = nullptr;
    if (auto* p2 = AcDb2dPolyline::cast(ent)) vertices = p2->vertexIterator();
    if (auto* p3 = AcDb3dPolyline::cast(ent)) vertices = p3->vertexIterator();
    if (vertices) {
      // An iterator that is done from the start means no vertices. The iterator belongs to the
      // caller and is deleted before the early return.
      bool none = vertices->done();
      delete vertices;
      if (none) {
        notDrawn("POLYLINE without vertices");
        return;
      }
    }
    Style st = styleOf(ent, in, xform, true);
    // drawPolyline answers false for whatever is not a lightweight or 2D polyline, and only then
    // does drawCurve take over.
    if (!drawPolyline(ent, xform, st)) drawCurve(curve, xform, st);
    report_.drawn++;
    return;
  }
  if (auto* dim = AcDbDimension::cast(ent)) {
    // Its picture, the block that shows it, placed at its block position;
    // what in it is by block takes the dimension's properties.
    AcDbObjectId block = dim->dimBlockId();
    // The insert stands last so that a block refused for another reason is not left in the set,
    // which would keep it from being drawn later.
    if (block.isNull() || depth >= 64 || !expanding_.insert(block).second) {
      notDrawn("DIMENSION without its picture");
      return;
    }
    Inherited next = in;
    next.colour = colourOf(ent, in);
    next.layer = effectiveLayer(ent, in);
    next.weight = weightOf(ent, in);
    drawBlockContent(block, xform * AcGeMatrix3d::translation(dim->dimBlockPosition().asVector()), next,
                     depth + 1);
    expanding_.erase(block);
    report_.drawn++;
    return;
  }
  if (AcDbLeader::cast(ent)) {
    if (drawExploded(ent, xform, in, depth, insideBlock)) {
      note("leaders are drawn without their arrowheads");
      report_.drawn++;
      return;
    }
    notDrawn("LEADER");
    return;
  }
  if (auto* vp = AcDbViewport::cast(ent)) {
    if (drawViewport(vp, xform, styleOf(ent, in, xform, true), depth))
      report_.drawn++;
    else
      notDrawn("VIEWPORT");
    return;
  }
  if (auto* proxy = AcDbProxyEntity::cast(ent)) {
    if (drawProxy(proxy, xform, in, styleOf(ent, in, xform, true), depth))
      report_.drawn++;
    else
      notDrawn(dxfNameOf(ent));
    return;
  }
  // Any other class is shown by its pieces if it can be exploded, and is reported by name if not.
  if (drawExploded(ent, xform, in, depth, insideBlock)) {
    report_.drawn++;
    return;
  }
  notDrawn(dxfNameOf(ent));
}

// Draws an entity through the pieces it explodes into, and answers false when there are none. The
// pieces are new objects outside the database, owned here, so each is deleted and not closed. True
// means that pieces were there, not that every one of them could be drawn.
bool Renderer::drawExploded(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Inherited& in, int depth,
                            bool insideBlock) {
  AcDbVoidPtrArray pieces;
  if (ent->explode(pieces) != Acad::eOk || pieces.isEmpty()) {
    for (void* p : pieces) delete static_cast<AcDbObject*>(p);
    return false;
  }
  // The pieces are drawn as the entity, not counted on their own.
  int drawn = report_.drawn;
  auto notDrawnBefore = report_.notDrawn;
  for (void* p : pieces) {
    auto* piece = AcDbEntity::cast(static_cast<AcDbObject*>(p));
    // The depth grows here too, which ends the recursion if pieces keep exploding into further
    // pieces.
    if (piece && depth < 64) drawEntity(piece, xform, in, depth + 1, insideBlock);
    delete static_cast<AcDbObject*>(p);
  }
  report_.drawn = drawn;
  report_.notDrawn = notDrawnBefore;
  return true;
}

// Draws the block's content through the reference's transform, then its attributes. The reference
// counts as drawn at once, whatever becomes of its content.
void Renderer::drawBlockReference(const AcDbBlockReference* ref, const AcGeMatrix3d& xform,
                                  const Inherited& in, int depth) {
  report_.drawn++;
  AcDbObjectId block = ref->blockTableRecord();
  // Read from right to left: block coordinates go through the reference's placement first, then
  // through the transform of what surrounds it.
  AcGeMatrix3d inner = xform * ref->blockTransform();
  Inherited next;
  next.colour = colourOf(ref, in);
  next.layer = effectiveLayer(ref, in);
  next.weight = weightOf(ref, in);
  AcDbObjectId lt = ref->linetypeId();
  const LinetypeInfo& info = linetype(lt);
  // The linetype is resolved before it is handed on, so content by block gets a real linetype even
  // through several nested references.
  if (info.kind == LinetypeInfo::kByLayer)
    next.linetype = layer(next.layer).linetype;
  else if (info.kind == LinetypeInfo::kByBlock)
    next.linetype = in.linetype;
  else
    next.linetype = lt;
  // The reference's own scale is not multiplied in here: it reaches the dashes through the scale
  // of the content's transform in styleOf.
  next.linetypeScale = in.linetypeScale;
  const LayerInfo& own = layer(next.layer);
  // Besides the depth limit, this stops a block that contains itself. Such a reference adds
  // nothing, and its attributes are still drawn.
  if (depth < 64 && expanding_.insert(block).second) {
    // Content on layer 0 goes with the reference's layer (hidden with it
    // when that is off); content on other layers shows by its own. A
    // multiple insert draws it at every copy of its grid.
    if (auto* grid = AcDbMInsertBlock::cast(ref)) {
      // The grid steps are applied after the reference's transform, so its scale does not stretch
      // them again. With 2 rows and 3 columns the content is drawn 6 times, the last one moved by
      // two column steps and one row step.
      const AcGeVector3d cstep = grid->vxColumnStep(), rstep = grid->vxRowStep();
      for (int row = 0; row < grid->rows(); ++row)
        for (int col = 0; col < grid->columns(); ++col)
          drawBlockContent(
              block, xform * AcGeMatrix3d::translation(cstep * col + rstep * row) * ref->blockTransform(),
              next, depth + 1);
    } else {
      drawBlockContent(block, inner, next, depth + 1);
    }
    expanding_.erase(block);
  } else if (depth >= 64) {
    note("block references nested more than 64 deep are not drawn");
  }
  // The attributes are in the reference's space already. They take the
  // reference's colour, linetype and weight where theirs are by block,
  // but keep their own layer, on layer 0 too (they are entities of their
  // own, not the block's content).
  Inherited forAttributes = next;
  forAttributes.layer = AcDbObjectId();
  // Unlike the content, the attributes go with the reference's layer: when that is off or frozen,
  // none is shown.
  if (own.hidden) return;
  AcDbObjectIterator* it = ref->attributeIterator();
  for (; it && !it->done(); it->step()) {
    AcDbEntity* attr = nullptr;
    if (acdbOpenAcDbEntity(attr, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
    drawEntity(attr, xform, forAttributes, depth + 1, false);
    attr->close();
  }
  delete it;
}

// Lightweight and 2D polylines: segments with width filled, the others
// stroked. False for other entities.
bool Renderer::drawPolyline(const AcDbEntity* ent, const AcGeMatrix3d& xform, const Style& st) {
  // pts, bulges, sw and ew run in parallel: entry i holds a vertex, and the bulge, start width and
  // end width of the segment that leaves it.
  std::vector<AcGePoint2d> pts;
  std::vector<double> bulges, sw, ew;
  bool closed = false;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double elevation = 0;
  if (auto* lw = AcDbPolyline::cast(ent)) {
    for (unsigned int i = 0; i < lw->numVerts(); ++i) {
      AcGePoint2d p;
      double b = 0, s = 0, e = 0;
      lw->getPointAt(i, p);
      lw->getBulgeAt(i, b);
      lw->getWidthsAt(i, s, e);
      pts.push_back(p);
      bulges.push_back(b);
      sw.push_back(s);
      ew.push_back(e);
    }
    closed = lw->isClosed();
    normal = lw->normal();
    elevation = lw->elevation();
  } else if (auto* pl = AcDb2dPolyline::cast(ent)) {
    AcDbObjectIterator* it = pl->vertexIterator();
    for (; it && !it->done(); it->step()) {
      AcDbObject* obj = nullptr;
      if (acdbOpenObject(obj, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      if (auto* v = AcDb2dVertex::cast(obj)) {
        // Control points of a spline-fit polyline only shape the curve; the drawn line runs
        // through the other vertices.
        if (v->vertexType() != AcDb::k2dSplineCtlVertex) {
          AcGePoint3d p = v->position();
          pts.emplace_back(p.x, p.y);
          bulges.push_back(v->bulge());
          sw.push_back(v->startWidth());
          ew.push_back(v->endWidth());
        }
      }
      obj->close();
    }
    delete it;
    closed = pl->isClosed();
    normal = pl->normal();
    elevation = pl->elevation();
  } else {
    return false;
  }
  // Vertices are stored in the plane of the polyline's normal, with the elevation as their z, and
  // must be turned into world coordinates first.
  AcGeMatrix3d toWorld = xform * AcGeMatrix3d::planeToWorld(normal);
  auto world = [&](double x, double y) { return device(toWorld * AcGePoint3d(x, y, elevation)); };
  size_t n = pts.size();
  // True although nothing was drawn: the entity has been dealt with, and drawCurve must not try
  // it. It also keeps n - 1 below from wrapping round.
  if (n == 0) return true;
  // A closed polyline has one segment more, from the last vertex back to the first. A single open
  // vertex has none.
  size_t segs = closed ? n : n - 1;
  bool wide = false;
  for (size_t i = 0; i < segs; ++i) wide = wide || sw[i] > 0 || ew[i] > 0;
  // The points of segment i at parameters 0..1, with their offsets' normal
  // directions (for widths).
  auto segment = [&](size_t i, std::vector<AcGePoint2d>& out, std::vector<AcGeVector2d>& normals) {
    AcGePoint2d a = pts[i], b = pts[(i + 1) % n];
    double bulge = bulges[i];
    AcGeVector2d chord = b - a;
    double len = chord.length();
    // A straight segment is its two ends with the normal to its left. For a zero length a fixed
    // normal avoids a division by zero.
    if (std::fabs(bulge) < 1e-12 || len == 0) {
      AcGeVector2d nn = len > 0 ? AcGeVector2d(-chord.y / len, chord.x / len) : AcGeVector2d(0, 1);
      out.assign(2, a);
      out[1] = b;
      normals.assign(2, nn);
      return;
    }
    // The bulge is the tangent of a quarter of the arc's angle. From (0, 0) to (2, 0) with bulge 1
    // the sweep is pi, the radius 2 / (2 sin(pi/2)) = 1 and the centre (1, 0). The angle runs from
    // pi to 2 pi, so the arc passes through (1, -1), to the right of the chord.
    double sweep = 4 * std::atan(bulge);
    double r = len / (2 * std::sin(std::fabs(sweep) / 2));
    AcGePoint2d mid(a.x + chord.x / 2, a.y + chord.y / 2);
    // The centre lies to the left of the chord for a positive bulge of
    // less than a half circle (h turns negative past one).
    double h = r * std::cos(std::fabs(sweep) / 2);
    AcGeVector2d left(-chord.y / len, chord.x / len);
    AcGePoint2d c = mid + left * (bulge > 0 ? h : -h);
    double a0 = std::atan2(a.y - c.y, a.x - c.x);
    int k = arcSegments(r, sweep, toWorld);
    out.clear();
    normals.clear();
    for (int j = 0; j <= k; ++j) {
      double t = a0 + sweep * j / k;
      AcGeVector2d radial(std::cos(t), std::sin(t));
      out.emplace_back(c.x + r * radial.x, c.y + r * radial.y);
      // The left side of the direction of travel.
      normals.push_back(bulge > 0 ? radial * -1.0 : radial);
    }
  };
  std::vector<AcGePoint2d> sp;
  std::vector<AcGeVector2d> sn;
  // Without widths the polyline is one path, so corners are joined and the dash pattern runs on
  // past each vertex.
  if (!wide) {
    std::vector<P2> line;
    for (size_t i = 0; i < segs; ++i) {
      segment(i, sp, sn);
      // Each segment begins where the one before ended, so all but the first skip their first
      // point.
      for (size_t j = line.empty() ? 0 : 1; j < sp.size(); ++j) line.push_back(world(sp[j].x, sp[j].y));
    }
    // A polyline of a single vertex is passed on as one point, which stroke draws as a dot.
    if (line.empty()) line.push_back(world(pts[0].x, pts[0].y));
    // Not marked closed even when the polyline is: its last segment has already come back to the
    // first vertex.
    stroke(line, false, st);
    return true;
  }
  for (size_t i = 0; i < segs; ++i) {
    segment(i, sp, sn);
    double w0 = sw[i], w1 = ew[i];
    if (w0 <= 0 && w1 <= 0) {
      std::vector<P2> line;
      for (const AcGePoint2d& p : sp) line.push_back(world(p.x, p.y));
      stroke(line, false, st);
      continue;
    }
    std::vector<P2> left, right;
    for (size_t j = 0; j < sp.size(); ++j) {
      double t = sp.size() > 1 ? static_cast<double>(j) / (sp.size() - 1) : 0;
      // The width changes evenly along the segment. From 2 to 0, half of it is 1 at the start, 0.5
      // in the middle and 0 at the end.
      double half = (w0 + (w1 - w0) * t) / 2;
      left.push_back(world(sp[j].x + sn[j].x * half, sp[j].y + sn[j].y * half));
      right.push_back(world(sp[j].x - sn[j].x * half, sp[j].y - sn[j].y * half));
    }
    std::vector<P2> outline = left;
    // Up the left side and back down the right one, which makes a single outline round the
    // segment.
    outline.insert(outline.end(), right.rbegin(), right.rend());
    fill({outline}, st.colour, false);
    // Joints: where two wide segments meet at an angle, the corner between
    // them is filled too.
    size_t next = (i + 1) % n;
    // The last segment of an open polyline has no joint; on a closed one it meets the first
    // segment again.
    if (i + 1 < segs || closed) {
      double wn = sw[next];
      if (w1 > 0 && wn > 0) {
        std::vector<AcGePoint2d> np;
        std::vector<AcGeVector2d> nn;
        segment(next, np, nn);
        AcGePoint2d j = sp.back();
        double h0 = w1 / 2, h1 = wn / 2;
        // Each wedge runs from the vertex to the corners of the two segments on one side. One
        // covers the gap on the outside of the bend; the other falls on the inside, where painting
        // the same opaque colour twice does no harm.
        std::vector<P2> wedge{world(j.x, j.y), world(j.x + sn.back().x * h0, j.y + sn.back().y * h0),
                              world(j.x + nn.front().x * h1, j.y + nn.front().y * h1)};
        std::vector<P2> wedge2{world(j.x, j.y), world(j.x - sn.back().x * h0, j.y - sn.back().y * h0),
                               world(j.x - nn.front().x * h1, j.y - nn.front().y * h1)};
        fill({wedge}, st.colour, false);
        fill({wedge2}, st.colour, false);
      }
    }
  }
  return true;
}

// Gathers the points of any curve drawPolyline does not handle and strokes them as one path. Lines
// and 3D polylines give their own points; circles, arcs, ellipses, splines and the rest are
// sampled by parameter.
void Renderer::drawCurve(const AcDbCurve* curve, const AcGeMatrix3d& xform, const Style& st) {
  std::vector<P2> pts;
  bool closed = false;
  if (auto* line = AcDbLine::cast(curve)) {
    pts.push_back(device(xform * line->startPoint()));
    pts.push_back(device(xform * line->endPoint()));
  } else if (AcDbRay::cast(curve) || AcDbXline::cast(curve)) {
    // They have no end, so they would stretch the measured box without telling anything of the
    // drawing.
    if (measuring_) return;
    // Long enough to leave the picture: from the base point past the far
    // side of the window.
    AcGePoint3d base;
    AcGeVector3d dir;
    if (auto* ray = AcDbRay::cast(curve)) {
      base = ray->basePoint();
      dir = ray->unitDir();
    } else {
      auto* xl = AcDbXline::cast(curve);
      base = xl->basePoint();
      dir = xl->unitDir();
    }
    AcGePoint3d b = xform * base;
    AcGeVector3d d = xform * dir;
    if (d.isZeroLength()) return;
    d.normalize();
    // The clip box's width plus height in world units, which is more than its diagonal: for 928 by
    // 728 pixels at 2 pixels per unit it is 828.
    double span = (cx1_ - cx0_ + cy1_ - cy0_) / scale_;
    double cx = wx_ + (cx0_ + cx1_) / 2 / scale_, cy = wy_ + (height_ - (cy0_ + cy1_) / 2) / scale_;
    // The distance from the base point to the middle of the box, plus the span. A line that long
    // passes the whole box even when the base point lies far away; stroke then cuts it to the box.
    double reach = std::hypot(b.x - cx, b.y - cy) + span;
    // A construction line runs both ways from its base point, a ray only forward.
    AcGePoint3d from = AcDbXline::cast(curve) ? b - d * reach : b;
    pts.push_back(device(from));
    pts.push_back(device(b + d * reach));
  } else if (auto* poly = AcDb3dPolyline::cast(curve)) {
    AcDbObjectIterator* it = poly->vertexIterator();
    for (; it && !it->done(); it->step()) {
      AcDbObject* obj = nullptr;
      if (acdbOpenObject(obj, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      if (auto* v = AcDb3dPolylineVertex::cast(obj))
        if (v->vertexType() != AcDb::k3dControlVertex) pts.push_back(device(xform * v->position()));
      obj->close();
    }
    delete it;
    closed = poly->isClosed();
  } else {
    double t0 = 0, t1 = 0;
    // A curve without a parameter range cannot be sampled and draws nothing.
    if (curve->getStartParam(t0) != Acad::eOk || curve->getEndParam(t1) != Acad::eOk) return;
    int n = 0;
    if (auto* c = AcDbCircle::cast(curve))
      n = arcSegments(c->radius(), t1 - t0, xform);
    else if (auto* a = AcDbArc::cast(curve))
      n = arcSegments(a->radius(), t1 - t0, xform);
    else if (auto* e = AcDbEllipse::cast(curve))
      n = arcSegments(e->majorAxis().length(), t1 - t0, xform);
    else {
      // Splines and other curves: by their length on the picture, and at
      // least 16 points per span of the control polygon.
      const int kProbe = 64;
      double len = 0;
      AcGePoint3d prev;
      for (int i = 0; i <= kProbe; ++i) {
        AcGePoint3d p;
        curve->getPointAtParam(t0 + (t1 - t0) * i / kProbe, p);
        if (i > 0) len += (xform * p - xform * prev).length();
        prev = p;
      }
      double spans = 1;
      if (auto* s = AcDbSpline::cast(curve)) spans = std::max(1, s->numControlPoints());
      // One point for every two pixels of length. A spline 1000 pixels long with 5 control points
      // gets max(500, 80) = 500. The limits below keep very short and very long curves between 16
      // and 20000 steps.
      double want = std::max(len * scale_ / 2.0, 16.0 * spans);
      n = static_cast<int>(std::clamp(std::isfinite(want) ? want : 64.0, 16.0, 20000.0));
    }
    for (int i = 0; i <= n; ++i) {
      AcGePoint3d p;
      // The last step uses t1 itself, since the rounded sum might stop short of the end or pass
      // it. Points the curve cannot give are left out.
      if (curve->getPointAtParam(i == n ? t1 : t0 + (t1 - t0) * i / n, p) == Acad::eOk)
        pts.push_back(device(xform * p));
    }
  }
  stroke(pts, closed, st);
}

// Draws a hatch in one of three ways: solid and gradient ones as a fill of their loops, patterns
// as the separate lines the host computes, and patterns the host cannot lay out as their boundary.
// While measuring, every hatch takes the first way.
void Renderer::drawHatch(const AcDbHatch* hatch, const AcGeMatrix3d& xform, const Style& st) {
  AcGeMatrix3d toWorld = xform * AcGeMatrix3d::planeToWorld(hatch->normal());
  double elevation = hatch->elevation();
  auto world = [&](const AcGePoint2d& p) { return device(toWorld * AcGePoint3d(p.x, p.y, elevation)); };
  // A pattern lies inside its boundary: measured by the boundary.
  if (measuring_ || hatch->isSolidFill() || hatch->hatchObjectType() == AcDbHatch::kGradientObject) {
    if (hatch->hatchObjectType() == AcDbHatch::kGradientObject && !measuring_)
      note("gradient hatches are drawn as solid fills of their colour");
    std::vector<std::vector<P2>> loops;
    for (int i = 0; i < hatch->numLoops(); ++i) {
      Adesk::Int32 type = 0;
      AcGeVoidPointerArray edges;
      AcGeIntArray types;
      if (hatch->getLoopAt(i, type, edges, types) != Acad::eOk) continue;
      std::vector<P2> loop;
      for (int k = 0; k < edges.length(); ++k) {
        auto* curve = static_cast<const AcGeCurve2d*>(edges[k]);
        if (!curve) continue;
        AcGeInterval range;
        curve->getInterval(range);
        double a = range.lowerBound(), b = range.upperBound();
        int n = 1;
        // A straight edge needs only its two ends. Others are measured by 32 chords and then
        // sampled at about one point per two pixels, with 16 to 8192 steps.
        if (types[k] != AcDbHatch::kLine) {
          double len = 0;
          AcGePoint2d prev = curve->evalPoint(a);
          for (int j = 1; j <= 32; ++j) {
            AcGePoint2d p = curve->evalPoint(a + (b - a) * j / 32);
            len += (p - prev).length();
            prev = p;
          }
          double want = len * scale_ * xform.scale() / 2.0;
          n = static_cast<int>(std::clamp(std::isfinite(want) ? want : 64.0, 16.0, 8192.0));
        }
        // The edges of a loop are strung together into one polygon. The point two edges share
        // appears twice, which does not change the fill.
        for (int j = 0; j <= n; ++j) loop.push_back(world(curve->evalPoint(a + (b - a) * j / n)));
      }
      if (!loop.empty()) loops.push_back(loop);
    }
    // Even-odd leaves the islands inside a hatch empty, whichever way round their loops run.
    fill(loops, st.colour, true);
    return;
  }
  if (hatch->numLoops() == 0) return;
  // Pattern lines: computed on a copy (the drawing is not changed).
  AcDbEntity* copy = nullptr;
  // The copy is made with the identity transform and belongs to this function.
  if (hatch->getTransformedCopy(AcGeMatrix3d(), copy) != Acad::eOk || !copy) return;
  std::unique_ptr<AcDbEntity> owned(copy);
  auto* h = AcDbHatch::cast(copy);
  if (!h) return;
  Acad::ErrorStatus es = h->evaluateHatch();
  if (es != Acad::eOk) {
    note("a hatch whose pattern cannot be laid out (" + utf8(acadErrorStatusText(es)) +
         ") is drawn by its boundary");
    Style edge = st;
    for (int i = 0; i < hatch->numLoops(); ++i) {
      Adesk::Int32 type = 0;
      AcGeVoidPointerArray edges;
      AcGeIntArray types;
      if (hatch->getLoopAt(i, type, edges, types) != Acad::eOk) continue;
      std::vector<P2> loop;
      for (int k = 0; k < edges.length(); ++k) {
        auto* curve = static_cast<const AcGeCurve2d*>(edges[k]);
        AcGeInterval range;
        curve->getInterval(range);
        // 65 points for each edge, enough for an outline that only stands in for the pattern.
        for (int j = 0; j <= 64; ++j)
          loop.push_back(world(curve->evalPoint(range.lowerBound() + range.length() * j / 64)));
      }
      stroke(loop, false, edge);
    }
    return;
  }
  cairo_set_source_rgb(cr_, st.colour.r, st.colour.g, st.colour.b);
  cairo_set_line_width(cr_, st.width);
  // The context may still hold the dashes of the entity drawn before. The pattern's lines are
  // stroked here without going through stroke, so that state must be cleared here.
  cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr_);
  int pending = 0;
  for (int i = 0; i < h->numHatchLines(); ++i) {
    AcGePoint2d s, e;
    if (h->getHatchLineDataAt(i, s, e) != Acad::eOk) continue;
    P2 a = world(s), b = world(e);
    if (!clipSegment(a, b, cx0_, cy0_, cx1_, cy1_)) continue;
    cairo_move_to(cr_, a.x, a.y);
    // A dot is a line whose ends coincide: a short mark so that the round
    // cap shows it.
    cairo_line_to(cr_, b.x == a.x && b.y == a.y ? b.x + 0.01 : b.x, b.y);
    // A dense pattern can have a great many lines. Stroking after every 4096 keeps the path cairo
    // has to hold small.
    if (++pending == 4096) {
      cairo_stroke(cr_);
      pending = 0;
    }
  }
  cairo_stroke(cr_);
}

// --- texts --------------------------------------------------------------

bool isWideChar(wchar_t c) {
  // Ranges of East Asian characters, which fill a square cell. drawText sizes these by their ink
  // and all others by the height of capitals: U+4E2D is wide, "A" is not.
  unsigned long u = static_cast<unsigned long>(c);
  return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) ||
         (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
         (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

std::string utf8Char(wchar_t c) {
  // Encodes one code point in one to four bytes. U+4E2D takes the third branch: 0xE0 | 4, 0x80 |
  // 0x38 and 0x80 | 0x2D, that is E4 B8 AD.
  unsigned long u = static_cast<unsigned long>(c);
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (u >> 18));
    s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// A font for texts: the sans-serif face fontconfig offers for Chinese,
// which also has Latin letters.
void Renderer::findFont() {
  // Every failure leaves scaledFont_ null and adds a note; the picture is then drawn without
  // texts.
  if (!FcInit()) {
    note("fontconfig could not start: texts are not drawn");
    return;
  }
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  FcCharSet* chars = FcCharSetCreate();
  // Asking for these characters makes fontconfig prefer a font that has them, but it may still
  // answer with another one.
  for (FcChar32 c : {0x4E2Du, 0x6587u, 0x0041u}) FcCharSetAddChar(chars, c);
  FcPatternAddCharSet(pat, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  // Both substitutions must come before the match, which expects a pattern completed by them.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) {
    note("fontconfig found no font: texts are not drawn");
    return;
  }
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // The strings belong to the match, so they are copied into the report before it is destroyed.
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
    report_.fontFamily = reinterpret_cast<const char*>(family);
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    report_.fontFile = reinterpret_cast<const char*>(file);
  FcCharSet* has = nullptr;
  // Checked on the font that was really found; printRenderWarnings uses it to advise installing
  // another.
  report_.fontHasChinese = FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                           FcCharSetHasChar(has, 0x4E2D) && FcCharSetHasChar(has, 0x6587);
  face_ = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  cairo_matrix_t unit, identity;
  // The font is loaded at size 1000 and its measures are divided by 1000, giving precise values
  // for size 1. Hinting is off, since it rounds to whole pixels and the values would no longer
  // scale.
  cairo_matrix_init_scale(&unit, 1000, 1000);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  scaledFont_ = cairo_scaled_font_create(face_, &unit, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(scaledFont_) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaledFont_);
    scaledFont_ = nullptr;
    note("the font " + report_.fontFile + " cannot be used: texts are not drawn");
    return;
  }
  // Gives the top and bottom of a character's ink above the baseline at size 1. Cairo's y runs
  // down: a bearing of -700 with a height of 700 gives a top of 0.7 and a bottom of 0.
  auto inkOf = [&](wchar_t c, double& top, double& bottom) {
    Glyph g = glyphOf(c);
    if (g.missing) return false;
    cairo_glyph_t glyph{g.index, 0, 0};
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(scaledFont_, &glyph, 1, &ext);
    top = -ext.y_bearing / 1000;
    bottom = -(ext.y_bearing + ext.height) / 1000;
    return top > bottom;
  };
  double top = 0, bottom = 0;
  // When the font lacks the character, the defaults of the fields stay in force.
  if (inkOf(L'H', top, bottom)) capHeight_ = top;
  if (inkOf(L'\x4E2D', top, bottom)) {
    wideHeight_ = top - bottom;
    wideBottom_ = bottom;
  }
}

// Looks up a character once and keeps the result. It needs scaledFont_, so callers test for that
// first.
Renderer::Glyph Renderer::glyphOf(wchar_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  std::string s = utf8Char(c);
  cairo_glyph_t* list = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(scaledFont_, 0, 0, s.c_str(), static_cast<int>(s.size()), &list,
                                       &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count >= 1) {
    g.index = list[0].index;
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(scaledFont_, list, 1, &ext);
    g.advance = ext.x_advance / 1000;
  }
  if (list) cairo_glyph_free(list);
  // Spaces and control characters without a glyph are not worth a warning.
  g.missing = g.index == 0 && c > 32;
  return glyphs_[c] = g;
}

// The text's glyphs in the box the host's metrics give it: from the
// baseline to one height above, as wide as the host measures the string.
// Letters are sized so that capitals fill the height, full-width
// characters so that their ink does; the line is then stretched or
// squeezed along the baseline to the host's width.
void Renderer::drawText(const AcDbText* text, const AcGeMatrix3d& xform, const Rgb& colour) {
  const ACHAR* raw = text->textStringConst();
  if (!raw || !*raw || (!scaledFont_ && !measuring_)) return;
  std::wstring s;
  // The special codes as the characters they stand for; the underline and
  // overline toggles draw nothing.
  for (const ACHAR* p = raw; *p; ++p) {
    // "45%%d" becomes 45 followed by the degree sign, and "%%u" vanishes. A code not listed, such
    // as "%%x", stays in the text as written.
    if (p[0] == L'%' && p[1] == L'%' && p[2]) {
      wchar_t code = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(p[2])));
      if (code == L'd' || code == L'p' || code == L'c' || code == L'%' || code == L'u' || code == L'o') {
        if (code == L'd') s += L'\x00B0';
        if (code == L'p') s += L'\x00B1';
        if (code == L'c') s += L'\x2300';
        if (code == L'%') s += L'%';
        // Two characters are skipped here and the third by the loop's own step.
        p += 2;
        continue;
      }
    }
    s += *p;
  }
  AcGePoint3dArray corners;
  if (text->getBoundingPoints(corners) != Acad::eOk || corners.length() < 4) return;
  P2 d0 = device(xform * corners[0]), d1 = device(xform * corners[1]), d3 = device(xform * corners[3]);
  // Without a font the host's box stands for the text, so the window still leaves room for it.
  if (measuring_ && !scaledFont_) {
    for (int i = 0; i < 4; ++i) measure(device(xform * corners[i]));
    return;
  }
  // u runs along the baseline and v up the height of the text, both in pixels. Rotation, mirroring
  // and slant are all contained in the two.
  double ux = d1.x - d0.x, uy = d1.y - d0.y, vx = d3.x - d0.x, vy = d3.y - d0.y;
  double heightPx = std::hypot(vx, vy);
  // Texts lower than half a pixel are not drawn. The negated test refuses NaN as well. While
  // measuring, their corners still count.
  if (!(heightPx >= 0.5) || !std::isfinite(ux + uy + vx + vy)) {
    if (measuring_)
      for (int i = 0; i < 4; ++i) measure(device(xform * corners[i]));
    return;
  }
  // Far outside the picture: nothing to draw.
  double reach = std::hypot(ux, uy) + heightPx;
  if (d0.x + reach < cx0_ || d0.x - reach > cx1_ || d0.y + reach < cy0_ || d0.y - reach > cy1_) return;
  struct Placed {
    Glyph g;
    double size, x, lift;
  };
  std::vector<Placed> placed;
  double x = 0;
  for (wchar_t c : s) {
    Glyph g = glyphOf(c);
    if (g.missing) report_.missingGlyphs++;
    bool wide = isWideChar(c);
    // Scales the glyph so that its ink is 1 high: with capitals of 0.7 the size is 1 / 0.7 = 1.43.
    double size = wide ? 1.0 / wideHeight_ : 1.0 / capHeight_;
    // Lifts full-width characters so that their ink rests on the baseline. Ink 0.9 high starting
    // 0.1 below it gives a size of 1.11 and a lift of 0.11.
    double lift = wide ? -wideBottom_ * size : 0.0;
    placed.push_back({g, size, x, lift});
    x += g.advance * size;
  }
  // A line with no advance, for example one of toggles only, has nothing to stretch to the box.
  if (!(x > 0)) return;
  // The line fills the host's box along the baseline: what a plug-in
  // measures of the text is where it shows.
  double boxWidth = std::hypot(ux, uy);
  if (!(boxWidth > 0)) return;
  double ex = ux / boxWidth, ey = uy / boxWidth;
  // Pixels for each unit of advance: a box of 120 pixels and advances adding up to 3 give 40.
  double along = boxWidth / x;
  if (measuring_) {
    // The box the glyphs take.
    P2 a{d0.x, d0.y};
    P2 b{a.x + ex * x * along, a.y + ey * x * along};
    for (const P2& q : {a, b, P2{a.x + vx, a.y + vy}, P2{b.x + vx, b.y + vy}}) measure(q);
    return;
  }
  cairo_matrix_t m;
  // Maps text units to pixels: x along the baseline, stretched to the box, and y to -v because
  // glyph coordinates run down.
  cairo_matrix_init(&m, ex * along, ey * along, -vx, -vy, d0.x, d0.y);
  // A matrix without an inverse would put the context into an error state, and nothing after it
  // would be drawn. The test overwrites m with its inverse, so m is built again.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
  cairo_matrix_init(&m, ex * along, ey * along, -vx, -vy, d0.x, d0.y);
  cairo_save(cr_);
  cairo_set_matrix(cr_, &m);
  cairo_set_font_face(cr_, face_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  for (const Placed& p : placed) {
    // Characters the font lacks leave their space blank, and no box is drawn for them.
    if (p.g.index == 0) continue;
    cairo_set_font_size(cr_, p.size);
    cairo_glyph_t glyph{p.g.index, p.x, -p.lift};
    cairo_show_glyphs(cr_, &glyph, 1);
  }
  cairo_restore(cr_);
}

// Entities this host keeps as read without a class of its own: dimensions
// through the block that shows them.
bool Renderer::drawProxy(const AcDbProxyEntity* proxy, const AcGeMatrix3d& xform, const Inherited& in,
                         const Style& st, int depth) {
  std::string kind = utf8(proxy->originalDxfName());
  const resbuf* groups = proxy->keptGroups();
  if (kind == "DIMENSION" || kind == "ARC_DIMENSION" || kind == "LARGE_RADIAL_DIMENSION") {
    std::wstring name;
    // Goes through the whole list, so the last string under group 2 is the name used.
    for (const resbuf* rb = groups; rb; rb = rb->rbnext)
      if (rb->restype == 2 && rb->resval.rstring) name = rb->resval.rstring;
    if (name.empty()) return false;
    AcDbBlockTable* bt = nullptr;
    AcDbObjectId block;
    if (db_->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
      bt->getAt(name.c_str(), block);
      bt->close();
    }
    // False makes the caller list the entity as not drawn.
    if (block.isNull() || depth >= 64 || !expanding_.insert(block).second) return false;
    Inherited next = in;
    next.colour = colourOf(proxy, in);
    next.layer = effectiveLayer(proxy, in);
    next.weight = weightOf(proxy, in);
    // The content is drawn without a shift of its own, as the proxy path reads no block position.
    drawBlockContent(block, xform, next, depth + 1);
    expanding_.erase(block);
    return true;
  }
  (void)st;
  return false;
}

// A viewport of paper space: its frame, and model space seen through it
// (looking down, at the viewport's scale, cut to its frame). The viewport
// that stands for paper space itself (number 1) shows nothing.
bool Renderer::drawViewport(const AcDbViewport* vp, const AcGeMatrix3d& xform, const Style& st, int depth) {
  // Only a viewport standing directly in paper space is shown; those met in model space or in
  // blocks are at a depth above 0.
  if (!paper_ || depth > 0) return false;
  AcGePoint3d centre = vp->centerPoint();
  centre.z = 0;
  double width = vp->width(), height = vp->height(), viewHeight = vp->viewHeight(), twist = vp->twistAngle();
  double vx = vp->viewCenter().x, vy = vp->viewCenter().y;
  int number = vp->number();
  AcGeVector3d direction = vp->viewDirection();
  if (number == 1) return true;
  if (!(width > 0) || !(height > 0)) return false;
  AcGePoint3d corners[4] = {
      centre + AcGeVector3d(-width / 2, -height / 2, 0), centre + AcGeVector3d(width / 2, -height / 2, 0),
      centre + AcGeVector3d(width / 2, height / 2, 0), centre + AcGeVector3d(-width / 2, height / 2, 0)};
  std::vector<P2> frame;
  for (const AcGePoint3d& c : corners) frame.push_back(device(xform * c));
  Style edge = st;
  stroke(frame, true, edge);
  // Off viewports (status bit 0x20000 clear in files that write it, or a
  // negative number) show their frame only.
  if (number < 0 || !(viewHeight > 0) || measuring_) return true;
  if (!direction.isParallelTo(AcGeVector3d::kZAxis) || direction.z < 0 || twist != 0)
    note("viewports that look other than straight down are drawn as if they did");
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId model;
  if (db_->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, model);
    bt->close();
  }
  if (model.isNull()) return true;
  // Paper units per model unit: a viewport 100 high that shows 5000 units has k = 0.02.
  double k = height / viewHeight;
  // Read from right to left: the view's centre goes to the origin, the model is scaled, and the
  // origin goes to the frame's centre. With k = 0.02, view centre (1000, 500) and frame centre
  // (100, 80), the model point (1500, 500) goes to (500, 0), (10, 0) and then (110, 80).
  AcGeMatrix3d view = xform * AcGeMatrix3d::translation(centre.asVector()) * AcGeMatrix3d::scaling(k) *
                      AcGeMatrix3d::translation(AcGeVector3d(-vx, -vy, 0));
  // The clip to the frame lasts until the matching restore, so what follows on the sheet is not
  // cut by it.
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_move_to(cr_, frame[0].x, frame[0].y);
  for (size_t i = 1; i < frame.size(); ++i) cairo_line_to(cr_, frame[i].x, frame[i].y);
  cairo_close_path(cr_);
  cairo_clip(cr_);
  // Linetypes keep their length on paper, whatever the viewport's scale.
  Inherited top;
  // This cancels the k that the transform's scale brings into styleOf's factor.
  top.linetypeScale = 1.0 / k;
  // Depth 1 keeps viewports found in model space from opening further views.
  drawBlockContent(model, view, top, 1);
  cairo_restore(cr_);
  return true;
}

bool Renderer::drawnExtents(AcDbObjectId block, double x0, double y0, double scale, double& x1, double& y1,
                            double& x2, double& y2) {
  // The walk fills the report as drawing does. The old report is put back at the end, or
  // everything would be counted twice.
  RenderReport before = report_;
  setView(x0, y0, scale, 0);
  const double inf = std::numeric_limits<double>::infinity();
  // This replaces the view and the clip box, so the caller must set both again before it draws.
  cx0_ = cy0_ = -inf;
  cx1_ = cy1_ = inf;
  // The box starts inside out. If no point is measured it stays so, and the comparison after the
  // walk answers false.
  mx0_ = my0_ = inf;
  mx1_ = my1_ = -inf;
  measuring_ = true;
  drawSpace(nullptr, block, AcGeMatrix3d());
  measuring_ = false;
  report_ = before;
  if (!(mx0_ <= mx1_) || !(my0_ <= my1_)) return false;
  // Device y runs down from the top at 0.
  x1 = x0 + (mx0_ - 0.5) / scale;
  x2 = x0 + (mx1_ - 0.5) / scale;
  // Undoes device() for a height of 0. The largest device y is the lowest world y: at scale 10
  // with y0 = 0, the world y of 3 was measured at -29.5 and comes back as -(-29.5 - 0.5) / 10 = 3.
  y1 = y0 - (my1_ - 0.5) / scale;
  y2 = y0 - (my0_ - 0.5) / scale;
  return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
}

// Joins the extents the entities report into ext, which it only enlarges, so the caller passes an
// empty one. The result is a first estimate: renderDrawing takes the sampling scale from it and
// then measures properly.
bool Renderer::spaceExtents(AcDbObjectId block, AcDbExtents& ext) {
  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, block, AcDb::kForRead) != Acad::eOk) return false;
  Closer closer{obj};
  auto* rec = AcDbBlockTableRecord::cast(obj);
  if (!rec) return false;
  bool any = false;
  Inherited top;
  for (const AcDbObjectId& id : rec->entityIds()) {
    AcDbEntity* ent = nullptr;
    if (id.isErased() || acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    const LayerInfo& lay = layer(ent->layerId());
    auto* viewport = AcDbViewport::cast(ent);
    // References on hidden layers are kept, since their content on other layers may show.
    bool skip = ent->visibility() == AcDb::kInvisible || (lay.hidden && !AcDbBlockReference::cast(ent)) ||
                AcDbRay::cast(ent) || AcDbXline::cast(ent);
    AcDbExtents e;
    bool found = false;
    if (viewport) {
      // The frame: centre, width and height (the view's points are in
      // model space).
      double cx = viewport->centerPoint().x, cy = viewport->centerPoint().y, w = viewport->width(),
             h = viewport->height();
      int number = viewport->number();
      if (number != 1 && w > 0 && h > 0) {
        e.addPoint(AcGePoint3d(cx - w / 2, cy - h / 2, 0));
        e.addPoint(AcGePoint3d(cx + w / 2, cy + h / 2, 0));
        found = true;
      }
    } else {
      found = !skip && ent->getGeomExtents(e) == Acad::eOk;
    }
    if (found) {
      AcGePoint3d lo = e.minPoint(), hi = e.maxPoint();
      // One entity with infinite or inverted extents would ruin the estimate, so it is left out.
      if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y) &&
          lo.x <= hi.x && lo.y <= hi.y) {
        ext.addPoint(lo);
        ext.addPoint(hi);
        any = true;
      }
    }
    ent->close();
  }
  return any;
}

// --- output -------------------------------------------------------------

std::string parentOf(const std::string& path) {
  // "a/b.png" gives "a", "b.png" gives "." and "/b.png" gives "/", so the answer can always be
  // joined with a further slash.
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Cairo's callback for a stream. closure points to the descriptor, which must stay open and in
// place until the surface is finished. write may take only part of the data or be interrupted by a
// signal, hence the loop.
cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
  int fd = *static_cast<int*>(closure);
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// A temporary file beside path, with the permissions a new file gets.
int openTemporary(const std::string& path, std::string& tmp, std::string& error) {
  std::string dir = parentOf(path);
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The file lies in the target's own folder because rename works only within one file system.
  tmp = dir + "/." + base + ".XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a buffer it may change.
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  tmp = name.data();
  // The mask can be read only by setting it, so it is set and put back. mkstemp makes the file
  // readable by its owner alone; with a mask of 022 the mode becomes 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

// Takes over the descriptor and closes it in every case. On success the finished file replaces
// path in one step; on failure the temporary file is removed and an older file at path stays as it
// was. When ok comes in false, the error already set is kept.
bool finishTemporary(int fd, const std::string& tmp, const std::string& path, bool ok, std::string& error) {
  // The data must be on the disk before the name points to it, or a crash could leave an empty
  // file under the final name.
  if (ok && ::fsync(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  // close stands first in the test so that it runs even after a failure; an error from it counts
  // only if nothing failed before.
  if (::close(fd) != 0 && ok) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Finds the block that holds the layout's entities. An empty name or "model" means model space.
// Any other is compared, ignoring case, with the layout names in opts and with the paper space
// blocks' own names.
bool findLayoutBlock(AcDbDatabase* db, const RenderOptions& opts, AcDbObjectId& block, bool& paper,
                     std::string& error) {
  const std::string& layout = opts.layout;
  AcDbBlockTable* bt = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) {
    error = "the drawing has no block table";
    return false;
  }
  std::string want = lower(layout);
  paper = !(want.empty() || want == "model");
  std::vector<std::string> names{"Model"};
  std::map<std::string, std::string> byBlock;  // paper space block -> layout name
  for (const auto& [name, blockName] : opts.layoutBlocks) {
    byBlock[lower(blockName)] = name;
    // From here on the block's name is searched for in place of the layout's.
    if (lower(name) == want) want = lower(blockName);
  }
  AcDbSymbolTableIterator* it = nullptr;
  bt->newIterator(it);
  for (; it && !it->done(); it->step()) {
    AcDbSymbolTableRecord* rec = nullptr;
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    CString name;
    rec->getName(name);
    std::string n = name.toUtf8();
    std::string l = lower(n);
    if (l == "*model_space" && !paper) block = rec->objectId();
    // The first 12 characters are the whole of "*paper_space", so numbered blocks such as
    // "*Paper_Space0" match too.
    if (l.compare(0, 12, "*paper_space") == 0) {
      // Gathered only for the error message; a block without a known layout is listed by its own
      // name.
      names.push_back(byBlock.count(l) ? byBlock[l] : n);
      if (paper && l == want) block = rec->objectId();
    }
    rec->close();
  }
  delete it;
  bt->close();
  if (block.isNull()) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    error = "the drawing has no layout \"" + layout + "\" (it has " + list + ")";
    return false;
  }
  return true;
}

}  // namespace

// Reads a DXF text file directly for its paper space layouts, and answers pairs of layout name and
// block name. A file that cannot be opened gives an empty list.
std::vector<std::pair<std::string, std::string>> layoutsOfFile(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::map<std::string, std::string> blockNames;             // handle -> name
  std::vector<std::pair<std::string, std::string>> layouts;  // name -> block handle
  std::string type, handle, name, owner;
  bool inLayout = false;
  // Called when the next object begins, as only then are all groups of the last one known. Objects
  // without the needed values are dropped.
  auto flush = [&]() {
    if (type == "BLOCK_RECORD" && !handle.empty()) blockNames[lower(handle)] = name;
    if (type == "LAYOUT" && !name.empty() && !owner.empty()) layouts.emplace_back(name, lower(owner));
    handle.clear();
    name.clear();
    owner.clear();
    inLayout = false;
  };
  auto trimmed = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  };
  std::vector<char> buf(65536);
  // Reads a line of any length by joining pieces of the buffer. A last line without a line break
  // still counts.
  auto line = [&](std::string& into) {
    into.clear();
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), f)) {
      into += buf.data();
      if (!into.empty() && into.back() == '\n') return true;
    }
    return !into.empty();
  };
  std::string codeLine, value;
  // DXF comes as pairs of lines, a group code and its value. Reading both in one condition keeps
  // the pairs in step.
  while (line(codeLine) && line(value)) {
    std::string code = trimmed(codeLine);
    if (code == "0") {
      flush();
      type = trimmed(value);
      if (type == "EOF") break;
    } else if (type == "BLOCK_RECORD" && code == "5") {
      handle = trimmed(value);
    } else if (type == "BLOCK_RECORD" && code == "2") {
      name = trimmed(value);
    } else if (type == "LAYOUT" && code == "100") {
      // A LAYOUT object begins with plot settings that use group 1 as well. The codes mean the
      // layout's name and its block only after this marker.
      inLayout = trimmed(value) == "AcDbLayout";
    } else if (type == "LAYOUT" && inLayout && code == "1") {
      name = trimmed(value);
    } else if (type == "LAYOUT" && inLayout && code == "330") {
      owner = trimmed(value);
    }
  }
  // Stores the last object of a file that stops without an EOF entry. After EOF it finds nothing
  // to store.
  flush();
  std::fclose(f);
  // Joined after reading, so the order of the objects in the file does not matter. Handles were
  // put in lower case on both sides, so "1F" and "1f" meet.
  for (const auto& [layoutName, h] : layouts) {
    auto it = blockNames.find(h);
    if (it != blockNames.end() && lower(it->second).compare(0, 12, "*paper_space") == 0)
      out.emplace_back(layoutName, it->second);
  }
  return out;
}

// "OUT.PNG" gives "png". In "v1.2/out" the dot belongs to the folder, so there is no extension and
// the answer is empty.
std::string pictureFormat(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = lower(path.substr(dot + 1));
  return ext == "png" || ext == "svg" ? ext : "";
}

bool parseSize(const std::string& text, int& width, int& height, std::string& error) {
  size_t x = text.find_first_of("xX");
  auto number = [](const std::string& s, int& out) {
    // At most six digits, so atoi cannot overflow. Signs and blanks fail the digit test.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::atoi(s.c_str());
    return out >= 1 && out <= 16384;
  };
  // On failure width may already have been changed: "800x0" sets it to 800 and then fails on the
  // height.
  if (x == std::string::npos || !number(text.substr(0, x), width) || !number(text.substr(x + 1), height)) {
    error = "--size wants WIDTHxHEIGHT in pixels, each 1 to 16384, not \"" + text + "\"";
    return false;
  }
  return true;
}

bool parseWindow(const std::string& text, double& x1, double& y1, double& x2, double& y2,
                 std::string& error) {
  double v[4];
  size_t start = 0;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) {
    size_t comma = text.find(',', start);
    // The first three numbers must be followed by a comma and the fourth must not, so "0,0,10" and
    // "0,0,10,10,5" both fail.
    if ((i < 3) != (comma != std::string::npos)) ok = false;
    std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
    char* end = nullptr;
    errno = 0;
    v[i] = std::strtod(part.c_str(), &end);
    // strtod stops at the first character it cannot use; anything left over makes the number
    // invalid.
    if (part.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v[i])) ok = false;
    start = comma + 1;
  }
  if (ok && (v[0] == v[2] || v[1] == v[3])) {
    error = "--window wants two opposite corners of a box, not \"" + text + "\"";
    return false;
  }
  if (!ok) {
    error = "--window wants x1,y1,x2,y2 in drawing units, not \"" + text + "\"";
    return false;
  }
  // The corners may come in any order: "10,10,0,0" gives the window from (0, 0) to (10, 10).
  x1 = std::min(v[0], v[2]);
  x2 = std::max(v[0], v[2]);
  y1 = std::min(v[1], v[3]);
  y2 = std::max(v[1], v[3]);
  return true;
}

// Checks the format, layout and window before it opens a file, so these errors leave nothing on
// the disk. The picture then appears at path complete or not at all.
bool renderDrawing(AcDbDatabase* db, const RenderOptions& opts, const std::string& path, RenderReport& report,
                   std::string& error) {
  std::string format = pictureFormat(path);
  if (format.empty()) {
    error = "cannot tell the picture's format from " + path + ": name it .png or .svg";
    return false;
  }
  AcDbObjectId block;
  bool paper = false;
  if (!findLayoutBlock(db, opts, block, paper, error)) return false;
  // The font and fontconfig's caches go with the picture, whichever way
  // this returns, so that a run leaves nothing behind.
  struct Cleanup {
    std::unique_ptr<Renderer> renderer;
    ~Cleanup() {
      if (!renderer) return;
      // The renderer must go first: it holds a cairo font, and cairo's static data and fontconfig
      // may be released only when nothing uses them any more.
      renderer.reset();
      cairo_debug_reset_static_data();
      FcFini();
    }
  } owned{std::make_unique<Renderer>(db, report)};
  Renderer& r = *owned.renderer;
  r.setPaperSpace(paper);
  r.findFont();
  double x1 = opts.x1, y1 = opts.y1, x2 = opts.x2, y2 = opts.y2;
  if (!opts.haveWindow) {
    // The extents the entities report give the scale to sample curves
    // at; the window is then the box of what is drawn.
    AcDbExtents ext;
    if (r.spaceExtents(block, ext)) {
      x1 = ext.minPoint().x;
      y1 = ext.minPoint().y;
      x2 = ext.maxPoint().x;
      y2 = ext.maxPoint().y;
      double span = std::max(x2 - x1, y2 - y1);
      // Pixels per unit if the longer side of the estimate filled the larger picture limit: limits
      // of 1600 and 1200 with a span of 400 give 4. Curves are thus measured about as finely as
      // they will be drawn.
      double sampling = span > 0 ? std::max(opts.maxWidth, opts.maxHeight) / span : 1.0;
      double dx1, dy1, dx2, dy2;
      if (r.drawnExtents(block, x1, y1, sampling, dx1, dy1, dx2, dy2)) {
        x1 = dx1;
        y1 = dy1;
        x2 = dx2;
        y2 = dy2;
      }
    } else {
      // An empty drawing gets a unit box and so still makes a picture, all white.
      x1 = y1 = 0;
      x2 = y2 = 1;
    }
    // A margin of 2% around what is drawn; a drawing of one point or one
    // straight line still gets a box.
    double span = std::max(x2 - x1, y2 - y1);
    // For a single point far from the origin the span grows with x: a margin too small against the
    // coordinate would be lost in rounding. At x = 1e12 it is 1000.
    if (!(span > 0)) span = std::max(1.0, std::fabs(x1) * 1e-9);
    double m = span * 0.02;
    double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    double hw = std::max((x2 - x1) / 2, span * 0.01) + m, hh = std::max((y2 - y1) / 2, span * 0.01) + m;
    x1 = cx - hw;
    x2 = cx + hw;
    y1 = cy - hh;
    y2 = cy + hh;
  }
  double ww = x2 - x1, wh = y2 - y1;
  if (!(ww > 0) || !(wh > 0) || !std::isfinite(ww) || !std::isfinite(wh)) {
    error = "the window to draw is empty";
    return false;
  }
  // The smaller ratio lets the whole window fit. 104 by 6 units within 800 by 600 pixels gives
  // min(7.69, 100) = 7.69 and a picture of 800 by 46.
  double scale = std::min(opts.maxWidth / ww, opts.maxHeight / wh);
  int width = std::clamp(static_cast<int>(std::lround(ww * scale)), 1, opts.maxWidth);
  int height = std::clamp(static_cast<int>(std::lround(wh * scale)), 1, opts.maxHeight);
  // The window centred in the picture.
  double ox = x1 - (width / scale - ww) / 2, oy = y1 - (height / scale - wh) / 2;
  report.width = width;
  report.height = height;
  report.x1 = x1;
  report.y1 = y1;
  report.x2 = x2;
  report.y2 = y2;
  // Replaces the view left by the measuring pass.
  r.setView(ox, oy, scale, height);
  r.setClipBox(width, height);

  std::string tmp;
  int fd = openTemporary(path, tmp, error);
  if (fd < 0) return false;
  // The PNG picture is built in memory and written at the end. The SVG surface may write through
  // the descriptor while drawing, so that stays open until the surface is finished.
  cairo_surface_t* surface = format == "png"
                                 ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)
                                 : cairo_svg_surface_create_for_stream(writeToFd, &fd, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  r.drawSpace(cr, block, AcGeMatrix3d());
  // A cairo context keeps its first error and ignores later calls, so one check after the whole
  // walk is enough.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    if (format == "png")
      status = cairo_surface_write_to_png_stream(surface, writeToFd, &fd);
    else
      cairo_surface_finish(surface);
    // An SVG surface reports failed writes only through its own status, once it is finished.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  bool ok = status == CAIRO_STATUS_SUCCESS;
  if (!ok) error = "cannot write " + path + ": " + cairo_status_to_string(status);
  return finishTemporary(fd, tmp, path, ok, error);
}

void printRenderWarnings(const std::string& input, const RenderReport& report) {
  for (const std::string& n : report.notes)
    std::fprintf(stderr, "varnox: %s: %s\n", input.c_str(), n.c_str());
  if (!report.notDrawn.empty()) {
    int total = 0;
    std::string list;
    for (const auto& [kind, n] : report.notDrawn) {
      total += n;
      list += (list.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    }
    std::fprintf(stderr, "varnox: warning: %s: %d entit%s of kinds not drawn: %s\n", input.c_str(), total,
                 total == 1 ? "y" : "ies", list.c_str());
  }
  // An empty family means that no font was found, which a note has already told.
  if (!report.fontHasChinese && !report.fontFamily.empty())
    std::fprintf(stderr,
                 "varnox: warning: the font for texts (%s) has no Chinese glyphs; install one (Debian: "
                 "fonts-wqy-microhei)\n",
                 report.fontFamily.c_str());
  if (report.missingGlyphs > 0)
    std::fprintf(stderr, "varnox: warning: %s: %d character%s of texts not in the font %s, left blank\n",
                 input.c_str(), report.missingGlyphs, report.missingGlyphs == 1 ? "" : "s",
                 report.fontFamily.c_str());
}

}  // namespace varnox
