// `varnox draw`: draws a polyline at the command line (a terminal or a
// pipe) and saves it into a DXF drawing.
#pragma once

#include <string>
#include <vector>

namespace varnox {

// The usage text of the draw command, with an example session.
const char* drawUsage();

// Runs the command on the arguments that follow "draw": reads replies from
// standard input, writes the prompts to standard output, errors and the
// summary to standard error, and answers the exit status. The drawing is
// saved (atomically) only when a polyline was drawn.
int runDraw(const std::vector<std::string>& args);

}  // namespace varnox
