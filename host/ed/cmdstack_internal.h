// Running registered commands, for acedCommand and scripts.
#pragma once

#include <string>

namespace vxhost {

// A command name as typed: "_" asks for the global name, "." for the host's
// own command before a registered one of the same name.
struct CommandName {
  std::wstring name;
  bool global = false;
  bool builtinFirst = false;
};
CommandName parseCommandName(const std::wstring& typed);

bool hasRegisteredCommand(const CommandName& name);

enum class CommandOutcome {
  kDone,       // the function returned without reading Esc
  kCancelled,  // it read an Esc that was given
  kRanOut,     // it asked for more than there was to read
  kFailed,     // it threw, or was asked to run inside itself
  kUnknown,    // no such registered command
};
// Runs the registered command with the input functions reading the queue.
CommandOutcome runRegisteredCommand(const CommandName& name);
// Whether a registered command is running.
bool commandRunning();
// A command typed with "'" at a prompt of a running command: runs it when
// it is registered as transparent, refuses it with a message otherwise;
// the prompt then takes the next reply.
void runTransparent(const std::wstring& typed);
// Runs a registered command or one of the host's own by its typed name,
// reading the queue (kUnknown when there is neither).
CommandOutcome runCommand(const std::wstring& typed);

}  // namespace vxhost
