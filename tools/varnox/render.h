// Pictures of drawings: model space or a layout's paper space drawn into a
// PNG or SVG file as the platform shows it on a white background.
//
// What is drawn: lines, arcs, circles, ellipses, splines, rays and
// construction lines (cut at the picture), lightweight, 2D and 3D polylines
// (segments with width filled), hatches (solid fills and the pattern's
// lines), solids, traces, 3D faces (their visible edges), meshes, points, texts, multiline texts and
// attributes (glyphs of a font found through fontconfig, placed in the box the host's text metrics give),
// block references with their nested content and attributes, and dimensions through the block that shows
// them. Entities of other kinds are counted by kind and not drawn.
//
// Properties: colours by layer, by block, by index (index 7 black on
// white) or true colour; linetypes from the linetype records scaled by
// LTSCALE, the entity's linetype scale and the block scale; line weights in
// millimetres turned into pixels (model space at 96 pixels per inch, paper
// space at the picture's scale), at least one pixel. Entities on layers
// that are off or frozen are not drawn, nor invisible ones.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace varnox {

struct RenderOptions {
  std::string layout;  // empty or "Model": model space; else a layout's paper space
  // Layout names as the file gives them, with the paper space block each
  // one shows (see layoutsOfFile); a paper space block's own name also
  // names its layout.
  std::vector<std::pair<std::string, std::string>> layoutBlocks;
  int maxWidth = 1600, maxHeight = 1200;  // the picture fits this box, keeping the window's aspect
  bool haveWindow = false;                // else the extents of what is drawn, with a margin
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the window in world coordinates
};

struct RenderReport {
  int width = 0, height = 0;              // of the picture
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the window drawn (world coordinates)
  int drawn = 0;                          // entities drawn (block content counted once per entity)
  std::map<std::string, int> notDrawn;    // entities not drawn, by DXF name
  std::string fontFamily, fontFile;       // the font the texts are drawn with
  bool fontHasChinese = false;            // whether that font has Chinese glyphs
  int missingGlyphs = 0;                  // characters of texts the font has no glyph for
  std::vector<std::string> notes;         // what was drawn in another way than asked (one line each)
};

// The layouts a DXF file names, with the block of each (the host keeps the
// blocks but not the layout objects): read from the file's LAYOUT and
// BLOCK_RECORD objects. Empty when the file names none.
std::vector<std::pair<std::string, std::string>> layoutsOfFile(const std::string& path);

// Whether the picture's format is known from the path's extension (.png or
// .svg, any case); answers "png", "svg" or empty.
std::string pictureFormat(const std::string& path);

// Draws the drawing into path (PNG or SVG by its extension). The file
// appears complete or not at all: it is written beside its final place and
// renamed. False with a message in error (an unknown layout, a window or
// size that will not do, a file that cannot be written).
bool renderDrawing(AcDbDatabase* db, const RenderOptions& opts, const std::string& path, RenderReport& report,
                   std::string& error);

// Parses "WxH" (each 1..16384) and "x1,y1,x2,y2" (finite, x1 != x2,
// y1 != y2; the corners may come in any order). False with a message.
bool parseSize(const std::string& text, int& width, int& height, std::string& error);
bool parseWindow(const std::string& text, double& x1, double& y1, double& x2, double& y2, std::string& error);

// Prints the report's notes and counts of what was not drawn on standard
// error, each line starting "varnox: ".
void printRenderWarnings(const std::string& input, const RenderReport& report);

}  // namespace varnox
