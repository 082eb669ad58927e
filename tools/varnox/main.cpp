// varnox: command-line tool of the library. Usage: varnox COMMAND [ARGS];
// see `varnox --help`.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clip_command.h"
#include "draw_command.h"
#ifdef VARNOX_HAVE_RENDER
#include "render_command.h"
#endif
#include "run_command.h"

#ifndef VARNOX_VERSION
// Picks the subcommand from the first argument and hands it the remaining ones, so each command
// parses its own options and the value it returns becomes the exit status. Help and version are
// answered here, help on standard output when asked for and on standard error when no command was
// given.
#define VARNOX_VERSION "unknown"
#endif

namespace {

const char* kUsage =
    "Usage: varnox COMMAND [OPTIONS] [ARGS]\n"
    "\n"
    "Commands:\n"
    "  clip   keep what lies inside a closed polyline boundary of a DXF drawing\n"
    "  draw   draw a polyline at the command line and save it into a DXF drawing\n"
    "  render draw a DXF drawing into a PNG or SVG picture\n"
    "  run    load plug-in modules and run a script of commands on a drawing\n"
    "\n"
    "Options:\n"
    "  --help, -h   print this text (varnox COMMAND --help: the command's usage)\n"
    "  --version    print the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return varnox::kExitUsage;
  }
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return varnox::kExitOk;
  }
  if (command == "--version") {
    std::printf("varnox %s\n", VARNOX_VERSION);
    return varnox::kExitOk;
  }
  // The program name and the command are dropped: `varnox clip a.dxf` passes on just "a.dxf". The
  // range is valid because argc is at least 2 here.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "clip") return varnox::runClip(args);
  if (command == "draw") return varnox::runDraw(args);
  if (command == "run") return varnox::runRun(args);
  if (command == "render") {
#ifdef VARNOX_HAVE_RENDER
    return varnox::runRender(args);
#else
    std::fputs("varnox: this varnox was built without the render command (VARNOX_BUILD_RENDER=OFF)\n",
               stderr);
    return varnox::kExitFailure;
#endif
  }
  // The length test keeps a lone "-" from being called an option.
  std::fprintf(stderr, "varnox: unknown %s \"%s\"\nTry 'varnox --help'.\n",
               command.size() > 1 && command[0] == '-' ? "option" : "command", command.c_str());
  return varnox::kExitUsage;
}
