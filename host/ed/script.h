// Script files: a drawing session's answers typed ahead, read as the
// command line reads them.
//
// Answers are separated by spaces and line ends: every space or line end
// ends one answer, so that two spaces in a row, a space at the end of a
// line and an empty line each give a blank answer, which is Enter. A line
// that starts with ";" is a comment. At the command prompt an answer is a
// command name ("_" and "." prefixes allowed, Enter repeats the last
// command); while a command runs, each of its prompts takes the next
// answer, whatever it asks for: a point "x,y[,z]", a keyword, a number, a
// text, or objects at a selection prompt. When the answers run out inside
// a command, the command gets Esc.
//
// The transcript (vxhost::transcript) shows the prompts with the answers
// after them, as on the command line.
#pragma once

#include <string>
#include <vector>

#include "base/export.h"

namespace vxhost {

// The answers of a script's text (UTF-8, an optional byte-order mark); ""
// stands for Enter.
VXHOST_API std::vector<std::wstring> scriptAnswers(const std::string& text);

struct ScriptResult {
  bool ok = true;
  int commands = 0;    // commands that ended normally
  std::wstring error;  // why the script stopped, when it failed
};

// Runs the answers on the current drawing (replies still queued are dropped
// first). The script stops at the first
// command that is unknown, fails (throws, or is refused), is cancelled, or
// is still running when the answers run out; the answers left are dropped.
VXHOST_API ScriptResult runScript(const std::vector<std::wstring>& answers);
// Runs a script's text (UTF-8). The same, except that a text prompt that
// takes spaces (acedGetString with cronly 1) reads the rest of the line,
// spaces and all, as one answer.
VXHOST_API ScriptResult runScriptText(const std::string& text);

}  // namespace vxhost
