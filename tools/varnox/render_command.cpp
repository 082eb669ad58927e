// The render command: read the drawing, draw it, write the picture.
#include "render_command.h"

#include <cstdio>

#include "clip_command.h"
#include "drawing.h"
#include "render.h"

namespace varnox {
namespace {

// Turns the argument list into a filled RenderArguments, then carries one drawing from file to
// picture. Parsing writes straight into the RenderOptions that the drawing step later receives, so
// no copying stands between them. runRender works from cheap checks to costly ones: arguments,
// output path, library module, drawing, picture. One error string passes through the steps, and
// the first step to fail ends the run with its message.
struct RenderArguments {
  RenderOptions render;
  std::string modulePath, input, output;
  bool help = false;
};

// Help is looked for in a pass of its own, so it wins over mistakes elsewhere: "--bogus --help"
// still prints the help. That pass stops at "--", after which "-h" is a file name.
bool parseRenderArguments(const std::vector<std::string>& args, RenderArguments& out, std::string& error) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      out.help = true;
      return true;
    }
  }
  std::vector<std::string> files;
  bool optionsEnded = false, haveLayout = false, haveSize = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty string count as file names here; the empty one is refused once both
    // names are known.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    size_t eq = arg.find('=');
    // Only the first "=" splits, so "--layout=A=B" gives the name "--layout" and the value "A=B".
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // Advancing i makes the loop skip the value it took. The value's first character is not looked
    // at, so "--window -5,0,10,20" works with negative coordinates.
    auto takeValue = [&]() {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    // Answers true the first time and marks the option as seen. Callers test it before takeValue,
    // so a repeated option is reported as such even when its value is missing too.
    auto once = [&](bool& seen) {
      if (seen) error = "option " + name + " given twice";
      bool first = !seen;
      seen = true;
      return first;
    };
    if (name == "--layout") {
      if (!once(haveLayout) || !takeValue()) return false;
      if (value.empty()) {
        error = "--layout wants a layout name";
        return false;
      }
      out.render.layout = value;
    } else if (name == "--size") {
      if (!once(haveSize) || !takeValue()) return false;
      if (!parseSize(value, out.render.maxWidth, out.render.maxHeight, error)) return false;
    } else if (name == "--window") {
      // haveWindow serves twice: it catches a second --window and tells the renderer to use the
      // given corners instead of the extents.
      if (!once(out.render.haveWindow) || !takeValue()) return false;
      if (!parseWindow(value, out.render.x1, out.render.y1, out.render.x2, out.render.y2, error))
        return false;
    } else if (name == "--module") {
      // Not guarded by once: when --module is repeated, the last path counts.
      if (!takeValue()) return false;
      if (value.empty()) {
        error = "--module wants a path";
        return false;
      }
      out.modulePath = value;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  if (files.size() != 2) {
    error = files.size() < 2 ? "expected INPUT.dxf and OUTPUT.png or OUTPUT.svg"
                             : "too many file names (expected INPUT.dxf OUTPUT.png|OUTPUT.svg)";
    return false;
  }
  out.input = files[0];
  out.output = files[1];
  if (out.input.empty() || out.output.empty()) {
    error = "a file name is empty";
    return false;
  }
  // Refusing an unknown extension here makes it a usage error (status 2) before any library or
  // drawing is loaded.
  if (pictureFormat(out.output).empty()) {
    error = "cannot tell the picture's format from " + out.output + ": name it .png or .svg";
    return false;
  }
  return true;
}

}  // namespace

// The text is kept by hand: the 1600x1200 it names must follow maxWidth and maxHeight in
// RenderOptions when those change.
const char* renderUsage() {
  return "Usage: varnox render [options] INPUT.dxf OUTPUT.png|OUTPUT.svg\n"
         "\n"
         "Draws model space (or a layout's paper space) of a DXF drawing into a PNG or\n"
         "SVG picture, on a white background: colour 7 (white on a dark screen) is drawn\n"
         "black. Colours by layer, by block, by index or true colour; linetypes scaled by\n"
         "LTSCALE and the entity's linetype scale; line weights (model space at 96 pixels\n"
         "per inch, paper space at the picture's scale; at least one pixel); polyline\n"
         "widths; hatches with their pattern lines or solid fills; texts in a font found\n"
         "through fontconfig (one with Chinese glyphs when there is one), placed as the\n"
         "host measures them; block references with their content and attributes.\n"
         "Entities of kinds it does not draw are counted on standard error.\n"
         "\n"
         "Options:\n"
         "  --layout NAME     draw this layout's paper space (\"Model\": model space, the\n"
         "                    default), its viewports showing model space in their frames;\n"
         "                    a layout is named as the file names it, or by its block name\n"
         "  --size WxH        the picture fits this box in pixels, keeping the window's\n"
         "                    aspect (default 1600x1200)\n"
         "  --window x1,y1,x2,y2\n"
         "                    the part of the drawing to show, in world coordinates\n"
         "                    (default: the extents of what is drawn, with a margin)\n"
         "  --module PATH     the library module to load (as for varnox clip)\n"
         "  --help, -h        print this text\n"
         "\n"
         "Exit status: 0 done, 1 the drawing or the picture would not do, 2 wrong usage.\n"
         "On failure OUTPUT is neither created nor changed.\n";
}

int runRender(const std::vector<std::string>& args) {
  RenderArguments a;
  std::string error;
  if (!parseRenderArguments(args, a, error)) {
    std::fprintf(stderr, "varnox: %s\nTry 'varnox render --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (a.help) {
    std::fputs(renderUsage(), stdout);
    return kExitOk;
  }
  if (sameFile(a.input, a.output)) {
    std::fprintf(stderr, "varnox: %s is the input file itself; the input is never changed\n",
                 a.output.c_str());
    return kExitUsage;
  }
  auto fail = [](const std::string& message) {
    std::fprintf(stderr, "varnox: %s\n", message.c_str());
    return kExitFailure;
  };
  // Asked before the drawing is read, so a refused output path costs no reading.
  if (!outputWritable(a.output, error)) return fail(error);
  // An empty answer means failure, with the reason in error.
  if (loadLibraryModule(a.modulePath, error).empty()) return fail(error);
  std::vector<std::string> warnings;
  bool cutShort = false;
  AcDbDatabase* db = readDrawing(a.input, error, warnings, cutShort);
  if (!db) return fail(error);
  // A drawing that ends early is still drawn, with a warning, because the input stays as it is;
  // the run command refuses such a file.
  if (cutShort)
    std::fprintf(stderr, "varnox: warning: %s ends inside a section: drawing what it holds\n",
                 a.input.c_str());
  a.render.layoutBlocks = layoutsOfFile(a.input);
  RenderReport report;
  bool ok = renderDrawing(db, a.render, a.output, report, error);
  // Deleted before ok is tested, so both outcomes release the drawing. The report holds its own
  // strings and numbers and stays usable afterwards.
  delete db;
  if (!ok) return fail(error);
  printRenderWarnings(a.input, report);
  // One entity gives "1 entity", while 0 or 2 give "0 entities" and "2 entities".
  std::printf("%s: %d entit%s drawn into %s (%dx%d pixels, window %.10g,%.10g,%.10g,%.10g)\n",
              a.input.c_str(), report.drawn, report.drawn == 1 ? "y" : "ies", a.output.c_str(), report.width,
              report.height, report.x1, report.y1, report.x2, report.y2);
  return kExitOk;
}

}  // namespace varnox
