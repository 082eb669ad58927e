// The clip command: read, find the boundary, clip in the library, write.
#include "clip_command.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "VarnoxArxBase.h"
#include "arguments.h"
#include "drawing.h"
#include "dxf/dxf_testing.h"
#include "progress.h"
#ifdef VARNOX_HAVE_RENDER
#include "render.h"
#endif
#include "spatial/ArxPartSave.h"

namespace varnox {
namespace {

// Gives the message and status 1 in one expression, so that runClip can return it directly. Wrong
// usage does not come through here, as it answers status 2.
int failWith(const std::string& message) {
  std::fprintf(stderr, "varnox: %s\n", message.c_str());
  return kExitFailure;
}

// What lies inside or crosses the boundary's chord polygon in the current
// UCS, as the library selects it; the boundary itself is not counted.
int entitiesInArea(const Boundary& b) {
  AcGePoint3dArray pts;
  ArxPolyline::Arx_TakeAllPLinePtArr(b.id, pts);
  for (int i = 0; i < pts.length(); ++i) pts[i] = ArxTransClass::Arx_WcsToUcsPoint(pts[i]);
  AcDbObjectIdArray ids;
  ArxSelectEntity::Arx_SelectEntOfPointArr(pts, ids);
  int n = 0;
  for (const AcDbObjectId& id : ids)
    if (id != b.id) ++n;
  return n;
}

// The new entities worth writing: live, each once, in the library's order.
AcDbObjectIdArray liveEntities(const AcDbObjectIdArray& ids) {
  // insert(id).second is true only the first time an id is met, so A, B, A gives A, B. Null and
  // erased ids are tested first and never enter the set. Both runClip's count and writeEntities
  // work on this list.
  AcDbObjectIdArray out;
  std::set<AcDbObjectId> seen;
  for (const AcDbObjectId& id : ids)
    if (!id.isNull() && !id.isErased() && seen.insert(id).second) out.append(id);
  return out;
}

// Makes the text for the summary, such as "1 ARC, 2 LINE" for two lines and an arc: the map sorts
// the kinds by name. An empty list gives an empty text, on which runClip leaves out the
// parentheses.
std::string kindCounts(const AcDbObjectIdArray& ids) {
  std::map<std::string, int> counts;
  for (const AcDbObjectId& id : ids) {
    // A class without a DXF name is counted under its nearest ancestor that has one, or under "?"
    // when the climb ends without a name.
    const AcRxClass* c = id.objectClass();
    while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
    counts[c ? CString(c->dxfName()).toUtf8() : "?"]++;
  }
  std::string text;
  for (const auto& [kind, n] : counts) text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
  return text;
}

}  // namespace

const char* clipUsage() {
  return "Usage: varnox clip (--boundary HANDLE | --layer NAME) [options] INPUT.dxf OUTPUT.dxf\n"
         "\n"
         "Keeps what lies inside a closed polyline boundary of a DXF drawing: lines,\n"
         "arcs, circles, polylines and block references that cross the boundary are cut\n"
         "at it, what lies inside is copied whole, what lies outside is dropped.\n"
         "OUTPUT.dxf receives the new entities with the layers, linetypes, styles and\n"
         "blocks they use; INPUT.dxf is not changed.\n"
         "\n"
         "Boundary (exactly one of):\n"
         "  --boundary HANDLE  the closed polyline with this handle (hexadecimal)\n"
         "  --layer NAME       the only closed polyline on this layer\n"
         "\n"
         "Options:\n"
         "  --keep-source      write the whole source drawing with the new entities added\n"
         "  --render FILE      also draw OUTPUT.dxf into the picture FILE (.png or .svg), as\n"
         "                     varnox render does\n"
         "  --quiet, -q        no progress bar\n"
         "  --salvage          clip what an input that ends inside a section holds (it is\n"
         "                     refused otherwise, as a file cut short)\n"
         "  --module PATH      the library module to load (default: VARNOX_MODULE, or the\n"
         "                     module next to the program or where it was built)\n"
         "  --help, -h         print this text\n"
         "\n"
         "A boundary with arc segments is taken as their chords in choosing what lies\n"
         "inside. Entities on layers that are off or frozen are left out, and said so.\n"
         "\n"
         "Exit status: 0 done, 1 the drawing or the boundary would not do, 2 wrong usage\n"
         "(OUTPUT.dxf naming INPUT.dxf too). On failure OUTPUT.dxf is neither created nor\n"
         "changed; a picture that cannot be drawn once OUTPUT.dxf is written gives status 1\n"
         "with OUTPUT.dxf in place.\n";
}

// Runs from the cheap checks to the costly work: arguments, paths, module, reading, boundary,
// clipping, writing and last the picture. Each step returns at once on failure, so OUTPUT.dxf is
// not touched until the clip is done. Mistakes in the arguments give status 2, and what fails
// after them gives status 1.
int runClip(const std::vector<std::string>& args) {
  // Taken before the arguments are read, so the seconds in the summary include loading the module,
  // reading and writing, but not the picture, which is drawn after the summary.
  auto started = std::chrono::steady_clock::now();
  ClipOptions opts;
  std::string error;
  if (!parseClipArguments(args, opts, error)) {
    std::fprintf(stderr, "varnox: %s\nTry 'varnox clip --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (opts.help) {
    std::fputs(clipUsage(), stdout);
    return kExitOk;
  }
  // The input is never changed: the output may not be the input file
  // under any name.
  if (sameFile(opts.input, opts.output)) {
    std::fprintf(stderr, "varnox: %s is the input file itself; the input is never changed\n",
                 opts.output.c_str());
    return kExitUsage;
  }
  // An empty why lets the command go on. The picture's path is also compared with the output's as
  // text, because sameFile answers false while OUTPUT.dxf does not exist yet, and both names could
  // then mean the same new file.
  if (!opts.renderPath.empty()) {
#ifdef VARNOX_HAVE_RENDER
    std::string why;
    if (pictureFormat(opts.renderPath).empty())
      why = "cannot tell the picture's format from " + opts.renderPath + ": name it .png or .svg";
    else if (sameFile(opts.input, opts.renderPath) || sameFile(opts.output, opts.renderPath) ||
             opts.renderPath == opts.output)
      why = opts.renderPath + " names a drawing of the command; the picture needs a file of its own";
#else
    std::string why = "this varnox was built without the render command: --render is not available";
#endif
    if (!why.empty()) {
      std::fprintf(stderr, "varnox: %s\nTry 'varnox clip --help'.\n", why.c_str());
      return kExitUsage;
    }
  }
  // Checked first so that a long clip does not end in an unwritable path.
  if (!outputWritable(opts.output, error)) return failWith(error);
  // The picture's path is tested now as well, although the picture is drawn last, after OUTPUT.dxf
  // has been written.
  if (!opts.renderPath.empty() && !outputWritable(opts.renderPath, error)) return failWith(error);
  if (loadLibraryModule(opts.modulePath, error).empty()) return failWith(error);

  std::vector<std::string> warnings;
  bool cutShort = false;
  // Until makeCurrentDrawing the drawing belongs to this function, which is why the refusal of a
  // cut-short file deletes it. After that call the document has it, and the later error returns
  // leave it alone.
  AcDbDatabase* db = readDrawing(opts.input, error, warnings, cutShort);
  if (!db) return failWith(error);
  if (cutShort && !opts.salvage) {
    delete db;
    return failWith(opts.input +
                    " ends inside a section: the file was cut short. Pass --salvage to clip what it holds");
  }
  // The reader's repairs, a few of them: files of other writers hold many
  // objects this host skips.
  const size_t kShown = 3;
  for (size_t i = 0; i < warnings.size() && i < kShown; ++i)
    std::fprintf(stderr, "varnox: warning: %s: %s\n", opts.input.c_str(), warnings[i].c_str());
  if (warnings.size() > kShown)
    std::fprintf(stderr, "varnox: warning: %s: %zu more repairs while reading\n", opts.input.c_str(),
                 warnings.size() - kShown);
  makeCurrentDrawing(db);

  Boundary boundary;
  // The parser has made sure that exactly one of the two ways was given, so haveLayer alone
  // decides which search runs.
  bool found = opts.haveLayer ? boundaryByLayer(db, opts.boundaryLayer, boundary, error)
                              : boundaryByHandle(db, opts.boundaryHandle, boundary, error);
  if (!found) return failWith(error);

  if (hasArcSegments(boundary.id))
    std::fprintf(stderr,
                 "varnox: warning: boundary %s has arc segments; what lies inside is chosen by their "
                 "chords\n",
                 boundary.handle.c_str());
  // Asked before the clip, while the drawing holds only what was read. hiddenInArea puts the
  // layers back as they were, so the clip still leaves these entities out.
  const std::vector<std::pair<std::string, int>> hidden = hiddenInArea(db, boundary.id);
  if (!hidden.empty()) {
    int total = 0;
    std::string layers;
    // For layers A with 2 hidden entities and B with 1, total becomes 3 and the text reads "A (2),
    // B (1)".
    for (const auto& [name, n] : hidden) {
      total += n;
      layers += (layers.empty() ? "" : ", ") + name + " (" + std::to_string(n) + ")";
    }
    std::fprintf(stderr, "varnox: warning: %d entit%s on off or frozen layers left out: %s\n", total,
                 total == 1 ? "y" : "ies", layers.c_str());
  }
  // Counted before the clip, because the clip adds its new entities to this same drawing and they
  // would be counted too.
  int inArea = entitiesInArea(boundary);
  AcDbObjectIdArray result;
  {
    // The inner block ends the life of the progress object as soon as the clip returns, before
    // errors or the summary are printed.
    StderrProgress progress(!opts.quiet);
    ArxPartSave::Arx_InterceptPark(boundary.id, result);
  }
  // The library's result may hold null, erased or repeated ids. Filtering them once here keeps the
  // number in the summary equal to what is handed to writeEntities.
  AcDbObjectIdArray made = liveEntities(result);

  // With --keep-source the current drawing is saved whole, the new entities being in it already;
  // otherwise only the entities in made are copied out. An empty made is no failure: writeEntities
  // then writes a drawing without them and the command ends with status 0.
  bool written =
      opts.keepSource ? writeDrawing(db, opts.output, error) : writeEntities(db, made, opts.output, error);
  if (!written) return failWith(error);

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string kinds = kindCounts(made);
  // One clipped line might read "in.dxf: 1 entity in boundary 2F (layer B); 2 new entities (1 ARC,
  // 1 LINE) written to out.dxf in 0.05 s". The words in front of the output's name change with
  // --keep-source.
  std::printf(
      "%s: %d entit%s in boundary %s (layer %s); %d new entit%s%s %s %s in %.2f s\n", opts.input.c_str(),
      inArea, inArea == 1 ? "y" : "ies", boundary.handle.c_str(), boundary.layer.c_str(), made.length(),
      made.length() == 1 ? "y" : "ies", kinds.empty() ? "" : (" (" + kinds + ")").c_str(),
      opts.keepSource ? "added, the whole drawing written to" : "written to", opts.output.c_str(), seconds);
#ifdef VARNOX_HAVE_RENDER
  if (!opts.renderPath.empty()) {
    // The picture is of the drawing as written, read back.
    std::vector<std::string> readWarnings;
    bool shortRead = false;
    // This second drawing is never made current, so the unique_ptr has to free it. The last
    // argument is false so that the kinds kept without a class are not listed a second time.
    std::unique_ptr<AcDbDatabase> clipped(readDrawing(opts.output, error, readWarnings, shortRead, false));
    RenderOptions ropts;
    RenderReport report;
    if (!clipped || !renderDrawing(clipped.get(), ropts, opts.renderPath, report, error))
      return failWith(error + " (the clipped drawing is written to " + opts.output + ")");
    printRenderWarnings(opts.output, report);
    std::printf("picture of %s drawn into %s (%dx%d pixels)\n", opts.output.c_str(), opts.renderPath.c_str(),
                report.width, report.height);
  }
#endif
  return kExitOk;
}

}  // namespace varnox
