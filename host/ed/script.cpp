// Scripts: splitting their text into answers, and running them at the
// command prompt.
#include "ed/script.h"

#include "base/utf8_internal.h"
#include "ed/cmdstack_internal.h"
#include "ed/ed_internal.h"
#include "ed/ed_testing.h"

namespace vxhost {

namespace {

// One answer and how it ended: spaceAfter is true after a space or tab, false at a line end.
// runScriptText passes it on with the reply.
struct Answer {
  std::wstring text;
  bool spaceAfter = false;
};

std::vector<Answer> splitScript(const std::string& text) {
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::vector<Answer> out;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment line gives no answer, not even Enter. The test looks at the first column, so a
    // space before ";" makes it ordinary text.
    if (!line.empty() && line[0] == ';') continue;
    std::wstring w = utf8::decode(line);
    Answer cur;
    for (wchar_t c : w) {
      if (c == L' ' || c == L'\t') {
        cur.spaceAfter = true;
        out.push_back(cur);
        cur = Answer();
      } else {
        cur.text += c;
      }
    }
    // Pushed even when empty: this is what turns an empty line or a trailing blank into Enter.
    out.push_back(cur);
  }
  return out;
}

}  // namespace

std::vector<std::wstring> scriptAnswers(const std::string& text) {
  std::vector<std::wstring> out;
  for (const Answer& a : splitScript(text)) out.push_back(a.text);
  return out;
}

namespace {

// The destructor turns the echo off on every way out of runQueued, an exception included.
struct EchoScope {
  EchoScope() { setEchoReplies(true); }
  ~EchoScope() { setEchoReplies(false); }
};

}  // namespace

namespace {

ScriptResult runQueued();

}  // namespace

ScriptResult runScript(const std::vector<std::wstring>& answers) {
  clearReplies();
  for (const std::wstring& a : answers) {
    if (a.empty())
      pushEnter();
    else
      pushText(a.c_str());
  }
  return runQueued();
}

ScriptResult runScriptText(const std::string& text) {
  clearReplies();
  for (const Answer& a : splitScript(text)) {
    Reply r;
    r.kind = a.text.empty() ? Reply::kEnter : Reply::kText;
    r.text = a.text;
    r.spaceAfter = a.spaceAfter;
    pushReply(r);
  }
  return runQueued();
}

namespace {

// Takes one reply as a command name, then lets the command's prompts draw from the same queue. The
// next turn starts at whatever the command left there.
ScriptResult runQueued() {
  ScriptResult result;
  EchoScope echo;
  std::wstring last;
  while (pendingReplies() > 0) {
    emit(L"\nCommand: ");
    Reply r = nextReply();
    std::wstring name;
    if (r.kind == Reply::kText) {
      name = trim(r.text);
      if (!name.empty() && name[0] == L'\'') name.erase(0, 1);
    } else if (r.kind == Reply::kEnter && !last.empty()) {
      name = last;
      emit(name);
    }
    // Enter before any command has ended normally, or a reply that is neither text nor Enter, is
    // dropped without ending the script.
    if (name.empty()) continue;
    CommandOutcome outcome = runCommand(name);
    std::wstring why;
    switch (outcome) {
      case CommandOutcome::kDone:
        ++result.commands;
        last = name;
        // Continues the while loop, past the failure code below the switch.
        continue;
      case CommandOutcome::kUnknown:
        emit(L"\nUnknown command \"" + name + L"\".\n");
        why = L"unknown command \"" + name + L"\"";
        break;
      case CommandOutcome::kCancelled:
        why = L"the command " + name + L" was cancelled";
        break;
      case CommandOutcome::kRanOut:
        why = L"the script ends inside the command " + name;
        break;
      case CommandOutcome::kFailed:
        why = L"the command " + name + L" failed";
        break;
    }
    // Every outcome but kDone arrives here. The queue is emptied so that leftover answers cannot
    // reach a later prompt.
    result.ok = false;
    result.error = why;
    clearReplies();
    break;
  }
  return result;
}

}  // namespace

}  // namespace vxhost
