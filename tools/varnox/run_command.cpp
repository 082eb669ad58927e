// The run command: a drawing, the modules, the script, the saved result.
#include "run_command.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "clip_command.h"
#include "drawing.h"
#include "ed/ed_testing.h"
#include "ed/script.h"

namespace varnox {
namespace {

// Runs a command script against a drawing, new or read from a file, and saves the result only when
// the script ended well. The parsed options decide which steps happen, and failures after parsing
// mostly leave through failWith with status 1. The order matters: output paths are checked first,
// then the library is loaded, the drawing made current, the modules loaded, and the script run.
// The transcript is written before the script's result is judged, the drawing after.
int failWith(const std::string& message) {
  std::fprintf(stderr, "varnox: %s\n", message.c_str());
  return kExitFailure;
}

std::string narrow(const std::wstring& w) { return CString(w.c_str()).toUtf8(); }

// Assigns text only on success. An empty file is no error: it sets the fail state of s, which is
// not tested, and gives an empty text.
bool readFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  text = s.str();
  return true;
}

// Sends the transcript to standard output as it is written.
struct LiveTranscript {
  explicit LiveTranscript(bool on) : on_(on) {
    if (on_) vxhost::setTerminalInput(nullptr, &std::cout);
  }
  // Detaches std::cout, then ends the line and flushes, so the transcript is out before a failure
  // message goes to standard error.
  ~LiveTranscript() {
    if (on_) {
      vxhost::setTerminalInput(nullptr, nullptr);
      std::cout << "\n";
      std::cout.flush();
    }
  }
  // Remembers the constructor's choice, so a quiet run neither attaches nor detaches anything.
  bool on_;
};

}  // namespace

const char* runUsage() {
  return "Usage: varnox run [--module PATH]... (--script FILE | --commands \"CMD answers...\")\n"
         "                  [IN.dxf] [--save OUT.dxf] [--transcript FILE] [--quiet]\n"
         "\n"
         "Starts a drawing (read from IN.dxf, or a new one), loads the library and each\n"
         "module given (its entry point runs and registers its commands), and runs the\n"
         "script at the command prompt: answers are separated by spaces and line ends, a\n"
         "blank answer is Enter, a line starting with \";\" is a comment, and a command\n"
         "name starts a command whose prompts take the answers that follow.\n"
         "\n"
         "  --module PATH      a plug-in module to load (repeatable, loaded in order)\n"
         "  --script FILE      the script file (UTF-8)\n"
         "  --commands TEXT    the script given on the command line\n"
         "  --save OUT.dxf     writes the drawing when every command ended normally\n"
         "  --transcript FILE  writes the prompts and answers as on the command line\n"
         "  --quiet            does not print the transcript on standard output\n"
         "\n"
         "Exit status: 0 done; 1 a module would not load, a command failed, was unknown\n"
         "or cancelled, or the script ended inside a command (OUT.dxf is then neither\n"
         "created nor changed); 2 wrong usage.\n";
}

// Arguments are judged from left to right, so help counts only when reached: "--bogus --help"
// reports the unknown option. Help returns before the check that a script was given.
bool parseRunArguments(const std::vector<std::string>& args, RunOptions& opts, std::string& error) {
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      opts.help = true;
      return true;
    }
    // Compared before the split at "=", so "--quiet=1" falls through and is refused as unknown.
    if (a == "--quiet") {
      opts.quiet = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    size_t eq = a.find('=');
    if (eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    // The name is checked before a value is taken, so an unknown last option is called unknown,
    // not short of a value.
    if (name != "--module" && name != "--script" && name != "--commands" && name != "--save" &&
        name != "--transcript") {
      error = "unknown option " + name;
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    // Only --commands may be empty: it then stands for a script without commands.
    if (name != "--commands" && value.empty()) {
      error = name + " needs a value";
      return false;
    }
    if (name == "--module") {
      opts.modules.push_back(value);
    } else if (name == "--script" || name == "--commands") {
      // The flags are tested rather than the strings, so an empty --commands still rules out a
      // later --script.
      if (opts.haveScript || opts.haveCommands) {
        error = "give one script: --script or --commands, once";
        return false;
      }
      (name == "--script" ? opts.haveScript : opts.haveCommands) = true;
      (name == "--script" ? opts.script : opts.commands) = value;
    } else {
      // An empty slot means not given yet, which holds because empty values were refused above.
      std::string& slot = name == "--save" ? opts.save : opts.transcript;
      if (!slot.empty()) {
        error = name + " given twice";
        return false;
      }
      slot = value;
    }
  }
  for (std::string& p : positional) {
    if (!opts.input.empty()) {
      error = "more than one input drawing: " + opts.input + " and " + p;
      return false;
    }
    opts.input = p;
  }
  if (!opts.haveScript && !opts.haveCommands) {
    error = "no script: give --script FILE or --commands TEXT";
    return false;
  }
  return true;
}

int runRun(const std::vector<std::string>& args) {
  RunOptions opts;
  std::string error;
  if (!parseRunArguments(args, opts, error)) {
    std::fprintf(stderr, "varnox: %s\nTry 'varnox run --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (opts.help) {
    std::fputs(runUsage(), stdout);
    return kExitOk;
  }
  if (!opts.save.empty() && !opts.input.empty() && sameFile(opts.input, opts.save)) {
    std::fprintf(stderr, "varnox: %s is the input file itself; the input is never changed\n",
                 opts.save.c_str());
    return kExitUsage;
  }
  if (!opts.save.empty() && !outputWritable(opts.save, error)) return failWith(error);
  if (!opts.transcript.empty() && !outputWritable(opts.transcript, error)) return failWith(error);
  // Holds the --commands text, replaced by the file's content when --script was given; the parser
  // lets only one of them through.
  std::string scriptText = opts.commands;
  if (opts.haveScript && !readFile(opts.script, scriptText, error)) return failWith(error);

  if (loadLibraryModule("", error).empty()) return failWith(error);
  AcDbDatabase* db = nullptr;
  if (opts.input.empty()) {
    db = new AcDbDatabase(true, true);
  } else {
    std::vector<std::string> warnings;
    bool cutShort = false;
    db = readDrawing(opts.input, error, warnings, cutShort);
    if (!db) return failWith(error);
    // A cut short drawing ends the run here, since its remainder could otherwise be saved as if
    // whole. It is not current yet, so it is deleted directly.
    if (cutShort) {
      delete db;
      return failWith(opts.input + " ends inside a section: the file was cut short");
    }
  }
  // Done before the modules load, because their entry points run during loading and may look for
  // the current drawing.
  makeCurrentDrawing(db);
  // Modules load in the order given, and the first failure ends the run before any of the script.
  for (const std::string& m : opts.modules) {
    CString wide = CString::fromUtf8(m);
    if (!acrxLoadModule(wide.GetString(), false)) return failWith(narrow(acrxDynamicLinker->lastError()));
  }

  // Declared outside the block so that it outlives the live transcript, whose destructor must run
  // before results are reported.
  vxhost::ScriptResult result;
  {
    LiveTranscript live(!opts.quiet);
    result = vxhost::runScriptText(scriptText);
  }
  // Written even when the script failed, so the file shows how far it came.
  if (!opts.transcript.empty()) {
    std::ofstream out(opts.transcript, std::ios::binary | std::ios::trunc);
    out << narrow(vxhost::transcript()) << "\n";
    // Also catches a file that did not open, as writing to an unopened stream fails.
    if (!out) return failWith("cannot write " + opts.transcript);
  }
  if (!result.ok)
    return failWith(narrow(result.error) + (opts.save.empty() ? "" : "; the drawing is not saved"));
  if (!opts.save.empty() && !writeDrawing(db, opts.save, error)) return failWith(error);
  return kExitOk;
}

}  // namespace varnox
