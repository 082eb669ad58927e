// `varnox clip`: keeps what lies inside a closed polyline boundary of a
// drawing and writes it as a new drawing.
#pragma once

#include <string>
#include <vector>

namespace varnox {

// Exit statuses of the tool.
enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// The usage text of the clip command.
const char* clipUsage();

// Runs the command on the arguments that follow "clip": prints errors on
// standard error ("varnox: ..."), the summary on standard output, and
// answers the exit status. On failure no output file is created and an
// existing one is left as it was.
int runClip(const std::vector<std::string>& args);

}  // namespace varnox
