// `varnox run`: loads plug-in modules into a drawing session and runs a
// script of commands on a drawing, as a user at the command line would.
#pragma once

#include <string>
#include <vector>

namespace varnox {

const char* runUsage();

struct RunOptions {
  std::vector<std::string> modules;  // --module PATH, in order
  std::string script;                // --script FILE
  std::string commands;              // --commands TEXT
  bool haveScript = false, haveCommands = false;
  std::string input;       // IN.dxf, empty for a new drawing
  std::string save;        // --save OUT.dxf
  std::string transcript;  // --transcript FILE
  bool quiet = false;      // --quiet: no transcript on standard output
  bool help = false;
};

// Reads the arguments that follow "run"; false with a one-line reason.
bool parseRunArguments(const std::vector<std::string>& args, RunOptions& opts, std::string& error);

// Runs the command on the arguments that follow "run" and answers the exit
// status: 0 when every command of the script ended normally, 1 when a
// module would not load, a command failed, was unknown or cancelled, or the
// script ended inside a command (OUT.dxf is then neither created nor
// changed), 2 for wrong usage.
int runRun(const std::vector<std::string>& args);

}  // namespace varnox
