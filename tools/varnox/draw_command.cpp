// The draw command: open or create the drawing, run the drawing loop on the
// terminal's input, save.
#include "draw_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>

#include "VarnoxArxBase.h"
#include "clip_command.h"
#include "drawing.h"
#include "ed/ed_testing.h"

namespace varnox {
namespace {

// Status 1 is for a drawing or module that fails; runDraw returns kExitUsage itself where the
// arguments are wrong.
int failWith(const std::string& message) {
  std::fprintf(stderr, "varnox: %s\n", message.c_str());
  return kExitFailure;
}

// True for anything at that path, not just a regular file. runDraw asks only after outputWritable
// has refused a folder, and uses the answer to choose between reading the drawing and starting a
// new one.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Detaches the terminal from the editor on every way out.
struct TerminalSession {
  // The editor is given the addresses of the standard streams, so prompts and replies pass through
  // them for as long as this object lives.
  TerminalSession() { vxhost::setTerminalInput(&std::cin, &std::cout); }
  ~TerminalSession() {
    vxhost::setTerminalInput(nullptr, nullptr);
    // Ends the line of the last prompt, so that the summary on standard error starts on a line of
    // its own when both go to a terminal.
    std::cout << std::endl;
  }
};

}  // namespace

const char* drawUsage() {
  return "Usage: varnox draw [--arch] [--module PATH] FILE.dxf\n"
         "\n"
         "Draws a polyline point by point, the way the library's drawing loop does in\n"
         "the host, on the replies read from standard input (a terminal or a pipe), one\n"
         "reply a line, and saves FILE.dxf with the new polyline (a new drawing when the\n"
         "file does not exist). The prompts are written to standard output as they come.\n"
         "\n"
         "Replies:\n"
         "  x,y or x,y,z   a point in the user coordinate system\n"
         "  @dx,dy         a point relative to the last point\n"
         "  @d<a           a point at distance d and angle a (degrees) from the last point\n"
         "  A, C, D, ...   a keyword by its letters (shown in the prompt's brackets)\n"
         "  an empty line  Enter: ends the drawing\n"
         "  \\e or ESC      Esc: ends the drawing (or cancels the current input)\n"
         "\n"
         "Options:\n"
         "  --arch          draw a right-angled outline: ortho along the last segment from\n"
         "                  the start, and close squares the last corner\n"
         "  --module PATH   the library module to load\n"
         "  --help, -h      print this text\n"
         "\n"
         "Example session (the replies after the colons):\n"
         "  $ varnox draw plan.dxf\n"
         "  指定起点[参照点<P>/参照线<L>]:0,0\n"
         "  指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/正交<O>/放弃<U>]:@10,0\n"
         "  指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/跟踪<T>/正交<O>/放弃<U>]:D\n"
         "  指定长度<10.000>:2*5\n"
         "  指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/跟踪<T>/正交<O>/放弃<U>]:@5<90\n"
         "  指定下一点[圆孤<A>/闭合<C>/长度<D>/参照点<P>/参照线<L>/跟踪<T>/正交<O>/放弃<U>]:C\n"
         "  varnox: polyline 2F (6 vertices, closed) saved to plan.dxf\n"
         "\n"
         "Exit status: 0 done (also when nothing was drawn: the file is then not\n"
         "changed), 1 the drawing could not be read or written, 2 wrong usage.\n";
}

// Settles the arguments, the path and the module before the first prompt, so that nobody types in
// a whole polyline only to learn that it cannot be saved. The file is written at the very end, and
// only if the drawing loop reports a polyline.
int runDraw(const std::vector<std::string>& args) {
  bool arch = false;
  std::string modulePath, file;
  // Help has its own pass, so it is answered even when an argument before it is wrong.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(drawUsage(), stdout);
      return kExitOk;
    }
  }
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--arch") {
      // Chooses Arx_DrawArch over Arx_Draw further down; nothing else depends on it.
      arch = true;
    } else if (options && (a == "--module" || a.rfind("--module=", 0) == 0)) {
      if (a == "--module") {
        if (i + 1 >= args.size()) {
          std::fprintf(stderr, "varnox: --module needs a path\nTry 'varnox draw --help'.\n");
          return kExitUsage;
        }
        // Moving i past the value keeps the path from being read again as the drawing's name.
        modulePath = args[++i];
      } else {
        // Nine is the length of "--module=", so "--module=lib.so" leaves "lib.so". An empty rest
        // leaves the path empty, and loadLibraryModule then searches its default places.
        modulePath = a.substr(9);
      }
    } else if (options && a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "varnox: unknown option \"%s\"\nTry 'varnox draw --help'.\n", a.c_str());
      return kExitUsage;
    } else if (file.empty()) {
      file = a;
    } else {
      std::fprintf(stderr, "varnox: one drawing only (\"%s\")\nTry 'varnox draw --help'.\n", a.c_str());
      return kExitUsage;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "varnox: no drawing given\nTry 'varnox draw --help'.\n");
    return kExitUsage;
  }
  std::string error;
  // Done before the module is loaded and before the drawing is read or created.
  if (!outputWritable(file, error)) return failWith(error);
  if (loadLibraryModule(modulePath, error).empty()) return failWith(error);

  AcDbDatabase* db = nullptr;
  if (exists(file)) {
    std::vector<std::string> warnings;
    bool cutShort = false;
    db = readDrawing(file, error, warnings, cutShort);
    if (!db) return failWith(error);
    if (cutShort) {
      // The drawing is not yet the document's, so it is freed here. Unlike clip, this command has
      // no way to go on with a cut-short file: it would save over the same file and lose whatever
      // was missing from it.
      delete db;
      return failWith(file + " ends inside a section: the file was cut short; it is not changed");
    }
  } else {
    // The first argument asks for the default contents, such as the layer and block tables, which
    // a drawing not read from a file would otherwise lack.
    db = new AcDbDatabase(true, false);
  }
  // Must come before the drawing loop, which is given no database and works on the current
  // drawing.
  makeCurrentDrawing(db);

  AcDbObjectId id;
  int drawn = 0;
  {
    // The inner block detaches the streams before the result is looked at, so the terminal is
    // attached only while the loop runs.
    TerminalSession terminal;
    drawn = arch ? ArxDraw::Arx_DrawArch(id) : ArxDraw::Arx_Draw(id);
  }
  // Both signs are needed: a return of 1 and an id that names an entity. Ending the input without
  // a polyline is a normal end, hence status 0 with the file left alone.
  if (drawn != 1 || id.isNull()) {
    std::fprintf(stderr, "varnox: nothing drawn; %s not changed\n", file.c_str());
    return kExitOk;
  }
  int vertices = 0;
  bool closed = false;
  AcDbPolyline* pl = nullptr;
  // Only the summary needs these two values. If the polyline cannot be opened they stay 0 and
  // false, and the drawing is saved all the same. It is closed again before writeDrawing runs.
  if (acdbOpenObject(pl, id, AcDb::kForRead) == Acad::eOk) {
    vertices = static_cast<int>(pl->numVerts());
    closed = pl->isClosed();
    pl->close();
  }
  if (!writeDrawing(db, file, error)) return failWith(error);
  // Goes to standard error because standard output carries the prompts.
  std::fprintf(stderr, "varnox: polyline %s (%d vertices%s) saved to %s\n", handleText(id).c_str(), vertices,
               closed ? ", closed" : "", file.c_str());
  return kExitOk;
}

}  // namespace varnox
