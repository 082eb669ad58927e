// Parsing of the clip command line.
#include "arguments.h"

#include <cctype>

namespace varnox {

bool isHexHandle(const std::string& text) {
  // Sixteen hexadecimal digits are the most a 64-bit handle can have, so "2F" passes, while an
  // empty text or one of 17 digits is refused before its characters are looked at.
  if (text.empty() || text.size() > 16) return false;
  // The cast to unsigned char is needed because isxdigit is undefined for the negative values a
  // plain char can hold, such as the bytes of UTF-8 text.
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool parseClipArguments(const std::vector<std::string>& args, ClipOptions& opts, std::string& error) {
  opts = ClipOptions();
  // A pass of its own for the help flag, so that it is answered before the main loop can stop at a
  // wrong argument. It ends at "--", after which "-h" is a file name.
  for (const std::string& a : args)
    if (a == "--")
      break;
    else if (a == "-h" || a == "--help") {
      opts.help = true;
      return true;
    }

  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as file names; the empty one is refused further down,
    // once the files are counted.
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
    // Only long options are split at "=": "--layer=A=B" gives the name "--layer" and the value
    // "A=B", since the first "=" decides. "-q=1" stays whole and ends as an unknown option.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // Takes the text after "=" or else the next argument, whatever that starts with. It advances
    // the loop's own i, so with "--layer WALLS" at index 0 the loop goes on at index 2 and WALLS
    // is not taken for a file.
    auto takeValue = [&](std::string& into) {
      if (inlineValue) {
        into = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    auto noValue = [&]() {
      if (!inlineValue) return true;
      error = "option " + name + " takes no value";
      return false;
    };
    if (name == "--boundary") {
      // A non-empty handle is proof of an earlier --boundary, because an empty value never gets
      // past isHexHandle.
      if (!opts.boundaryHandle.empty()) {
        error = "option --boundary given twice";
        return false;
      }
      if (!takeValue(opts.boundaryHandle)) return false;
      if (!isHexHandle(opts.boundaryHandle)) {
        error =
            "--boundary wants a handle of 1 to 16 hexadecimal digits, not \"" + opts.boundaryHandle + "\"";
        return false;
      }
    } else if (name == "--layer") {
      if (opts.haveLayer) {
        error = "option --layer given twice";
        return false;
      }
      if (!takeValue(opts.boundaryLayer)) return false;
      if (opts.boundaryLayer.empty()) {
        error = "--layer wants a layer name";
        return false;
      }
      opts.haveLayer = true;
    } else if (name == "--module") {
      // No test for an earlier value here: when --module is repeated, the last path counts.
      if (!takeValue(opts.modulePath)) return false;
      if (opts.modulePath.empty()) {
        error = "--module wants a path";
        return false;
      }
    } else if (name == "--render") {
      if (!opts.renderPath.empty()) {
        error = "option --render given twice";
        return false;
      }
      if (!takeValue(opts.renderPath)) return false;
      if (opts.renderPath.empty()) {
        error = "--render wants a path";
        return false;
      }
    } else if (name == "--keep-source") {
      if (!noValue()) return false;
      opts.keepSource = true;
    } else if (name == "--salvage") {
      if (!noValue()) return false;
      opts.salvage = true;
    } else if (name == "--quiet" || name == "-q") {
      if (!noValue()) return false;
      opts.quiet = true;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }

  bool haveBoundary = !opts.boundaryHandle.empty();
  if (haveBoundary && opts.haveLayer) {
    error = "give the boundary either by --boundary or by --layer, not both";
    return false;
  }
  if (!haveBoundary && !opts.haveLayer) {
    error = "no boundary: give --boundary HANDLE or --layer NAME";
    return false;
  }
  if (files.size() != 2) {
    error = files.size() < 2 ? "expected INPUT.dxf and OUTPUT.dxf"
                             : "too many file names (expected INPUT.dxf OUTPUT.dxf)";
    return false;
  }
  opts.input = files[0];
  opts.output = files[1];
  if (opts.input.empty() || opts.output.empty()) {
    error = "a file name is empty";
    return false;
  }
  return true;
}

}  // namespace varnox
