// The command line of `varnox clip`: options and file names, checked
// before any work is done.
#pragma once

#include <string>
#include <vector>

namespace varnox {

struct ClipOptions {
  std::string boundaryHandle;  // --boundary HANDLE (hex), empty when not given
  std::string boundaryLayer;   // --layer NAME, empty when not given
  bool haveLayer = false;      // --layer was given (an empty name is refused)
  bool keepSource = false;     // --keep-source
  bool quiet = false;          // --quiet
  bool salvage = false;        // --salvage: clip what a cut-short input holds
  bool help = false;           // --help: print the usage, ignore the rest
  std::string modulePath;      // --module PATH, empty when not given
  std::string renderPath;      // --render FILE.png|FILE.svg: the picture of the result
  std::string input, output;
};

// Reads the arguments that follow "clip". Answers true with opts filled, or
// false with a one-line reason in error (the caller prints it and the
// usage hint and exits with status 2). Options take their value as the
// next argument or after "=" ("--layer=BOUNDARY"); "--" ends the options.
// --help is answered even when other arguments are wrong.
bool parseClipArguments(const std::vector<std::string>& args, ClipOptions& opts, std::string& error);

// Whether text is a handle: 1 to 16 hexadecimal digits.
bool isHexHandle(const std::string& text);

}  // namespace varnox
