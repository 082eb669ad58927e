// `varnox render`: draws model space or a layout of a DXF drawing into a
// PNG or SVG picture.
#pragma once

#include <string>
#include <vector>

namespace varnox {

const char* renderUsage();

// Runs the command on the arguments that follow "render": errors on
// standard error ("varnox: ..."), what was not drawn as warnings there, the
// summary on standard output; answers the exit status (0, 1 the drawing or
// the picture would not do, 2 wrong usage). On failure no picture is
// created and an existing one is left as it was.
int runRender(const std::vector<std::string>& args);

}  // namespace varnox
