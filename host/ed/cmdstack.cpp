// The command stack: registered commands, their lookup by name, running
// them, and dropping the commands of a module that unloads.
#include "ed/cmdstack.h"

#include <dlfcn.h>

#include <cwctype>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8_internal.h"
#include "ed/cmdstack_internal.h"
#include "ed/ed_internal.h"
#include "ed/sysvars.h"
#include "rx/rx_internal.h"

namespace vxhost {
namespace {

// Keeps the commands that modules register in one process-wide set of groups, and runs them by
// name. AcEdCommandStack holds no commands itself: its methods, the lookups, the runner and the
// unload hook all work on the same Stack. A typed name goes through parseCommandName, then find,
// then runRegisteredCommand, which marks the command running, calls its function and derives an
// outcome from exceptions and the Esc counts. The removal paths check that running mark, so a
// command object outlives the call into its function.
class Command : public AcEdCommand {
 public:
  std::wstring group, global, local;
  Adesk::Int32 flags = 0;
  AcRxFunctionPtr fn = nullptr;
  AcEdUIContext* ui = nullptr;
  int fcode = -1;
  HINSTANCE resource = nullptr;
  bool undefined = false;
  // True while runRegisteredCommand is inside fn. It blocks re-entry and makes removal and the
  // unload hook keep the object.
  bool running = false;

  void commandUndef(bool undefIt) override { undefined = undefIt; }
  Adesk::Int32 commandFlags() const override { return flags; }
  AcRxFunctionPtr functionAddr() const override { return fn; }
  void functionAddr(AcRxFunctionPtr f) override {
    // A null is ignored because runRegisteredCommand calls fn without testing it; addCommand
    // refuses null for the same reason.
    if (f) fn = f;
  }
  AcEdUIContext* UIContext() const override { return ui; }
  int functionCode() const override { return fcode; }
  void functionCode(int f) override { fcode = f; }
  const ACHAR* globalName() const override { return global.c_str(); }
  const ACHAR* localName() const override { return local.c_str(); }
  HINSTANCE resourceHandle() const override { return resource; }
};

struct Group {
  std::wstring name;
  // Held by pointer, so addresses handed out by addCommand and find survive growth of the vector.
  // They end with removal.
  std::vector<std::unique_ptr<Command>> commands;
};

struct Stack {
  // The group registered last is at the back and searched first.
  std::vector<std::unique_ptr<Group>> groups;
  // Counts nested runs: 1 inside an outermost command, 2 inside one that it starts through
  // acedCommand.
  int depth = 0;
  std::vector<std::wstring> running;  // global names, outermost first
};

Stack& stack() {
  // Built on first use and never deleted, so static constructors may already register commands and
  // exit code may still remove them.
  static auto* s = new Stack();
  return *s;
}

bool validName(const ACHAR* name) {
  if (!name) return false;
  std::wstring n = name;
  if (n.empty() || n.size() > 64) return false;
  // parseCommandName strips leading "_" and "." from typed names, so a command stored with one
  // could never be reached by typing it.
  if (n[0] == L'_' || n[0] == L'.' || n[0] == L'\'') return false;
  for (wchar_t c : n)
    if (std::iswspace(static_cast<wint_t>(c)) || std::iswcntrl(static_cast<wint_t>(c))) return false;
  return true;
}

// At most one group can match, since addCommand creates a group only after this search finds none.
Group* findGroup(const std::wstring& name) {
  for (auto& g : stack().groups)
    if (equalsNoCase(g->name, name)) return g.get();
  return nullptr;
}

Command* findIn(const Group& g, const std::wstring& name, bool global) {
  for (auto& c : g.commands)
    if (equalsNoCase(global ? c->global : c->local, name)) return c.get();
  return nullptr;
}

Command* find(const std::wstring& name, bool global, bool skipUndefined) {
  auto& groups = stack().groups;
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    Command* c = findIn(**it, name, global);
    // An undefined match does not end the search when skipUndefined is set: with the same name in
    // groups A and then B, undefining B's command uncovers A's.
    if (c && !(skipUndefined && c->undefined)) return c;
  }
  return nullptr;
}

const void* imageOf(AcRxFunctionPtr fn) {
  Dl_info info;
  // dladdr knows only images loaded at that moment, so a module's functions can be matched only
  // while it is still mapped.
  if (dladdr(reinterpret_cast<void*>(fn), &info) == 0) return nullptr;
  return info.dli_fbase;
}

// Drops the commands whose functions lie in the module's image.
void dropModuleCommands(const void* base) {
  for (auto& g : stack().groups) {
    auto& cs = g->commands;
    // Erasing slides the next command into slot i, so the index moves on only when nothing was
    // erased.
    for (size_t i = 0; i < cs.size();) {
      if (imageOf(cs[i]->fn) == base && !cs[i]->running)
        cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
  auto& groups = stack().groups;
  // A second pass removes empty groups, including those that removeCmd had emptied earlier.
  for (size_t i = 0; i < groups.size();) {
    if (groups[i]->commands.empty())
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

struct UnloadHookRegistration {
  UnloadHookRegistration() { addModuleUnloadHook(&dropModuleCommands); }
} unloadHookRegistration;

}  // namespace

CommandName parseCommandName(const std::wstring& typed) {
  CommandName n;
  std::wstring t = trim(typed);
  size_t i = 0;
  // Prefixes may come in either order: "_.LINE" gives the name LINE with both flags set. A lone
  // "_" leaves an empty name, which hasRegisteredCommand rejects.
  while (i < t.size() && (t[i] == L'_' || t[i] == L'.')) {
    if (t[i] == L'_') n.global = true;
    if (t[i] == L'.') n.builtinFirst = true;
    ++i;
  }
  n.name = t.substr(i);
  return n;
}

bool hasRegisteredCommand(const CommandName& name) {
  return !name.name.empty() && find(name.name, name.global, true) != nullptr;
}

CommandOutcome runRegisteredCommand(const CommandName& name) {
  Command* c = find(name.name, name.global, true);
  if (!c) return CommandOutcome::kUnknown;
  // Tested before any state changes, so a refusal leaves the depth, the name list and CMDACTIVE as
  // the outer run set them.
  if (c->running) {
    emit(L"\nThe command " + c->global + L" cannot run inside itself.\n");
    return CommandOutcome::kFailed;
  }
  Stack& s = stack();
  const EscCounts before = escCounts();
  c->running = true;
  ++s.depth;
  s.running.push_back(c->global);
  setVarShortInternal(L"CMDACTIVE", 1);
  CommandOutcome outcome = CommandOutcome::kDone;
  // Exceptions stop here because the lines below must undo the running mark, the name list and the
  // depth however fn ends.
  try {
    c->fn();
  } catch (const std::exception& e) {
    emit(L"\nThe command " + c->global + L" failed: " + utf8::decode(e.what()) + L"\n");
    outcome = CommandOutcome::kFailed;
  } catch (...) {
    emit(L"\nThe command " + c->global + L" failed.\n");
    outcome = CommandOutcome::kFailed;
  }
  c->running = false;
  s.running.pop_back();
  // A nested command leaves CMDACTIVE at 1, since the outer one is still active.
  if (--s.depth == 0) setVarShortInternal(L"CMDACTIVE", 0);
  const EscCounts after = escCounts();
  if (outcome == CommandOutcome::kDone) {
    // Running dry is tested first, so a run that read a given Esc and later ran out of input
    // counts as kRanOut.
    if (after.dry != before.dry)
      outcome = CommandOutcome::kRanOut;
    else if (after.given != before.given)
      outcome = CommandOutcome::kCancelled;
  }
  return outcome;
}

bool commandRunning() { return stack().depth > 0; }

void runTransparent(const std::wstring& typed) {
  CommandName cn = parseCommandName(typed);
  Command* c = cn.name.empty() ? nullptr : find(cn.name, cn.global, true);
  if (!c) {
    emit(L"\nUnknown command \"" + cn.name + L"\".\n");
    return;
  }
  if (!(c->flags & ACRX_CMD_TRANSPARENT)) {
    emit(L"\n** That command may not be invoked transparently **\n");
    return;
  }
  const std::wstring outer = stack().running.empty() ? std::wstring() : stack().running.back();
  emit(L"\n>>");
  // The outcome is not used: the outer command resumes whether this one finished, failed or was
  // cancelled.
  runRegisteredCommand(cn);
  emit(L"\nResuming " + outer + L" command.\n");
}

}  // namespace vxhost

// The base class answers neutrally. Command overrides everything except commandApp, which
// therefore returns null for registered commands.
AcEdCommand::AcEdCommand() = default;
AcEdCommand::~AcEdCommand() = default;
void AcEdCommand::commandUndef(bool) {}
Adesk::Int32 AcEdCommand::commandFlags() const { return 0; }
AcRxFunctionPtr AcEdCommand::functionAddr() const { return nullptr; }
void AcEdCommand::functionAddr(AcRxFunctionPtr) {}
void* AcEdCommand::commandApp() const { return nullptr; }
AcEdUIContext* AcEdCommand::UIContext() const { return nullptr; }
int AcEdCommand::functionCode() const { return -1; }
void AcEdCommand::functionCode(int) {}
const ACHAR* AcEdCommand::globalName() const { return L""; }
const ACHAR* AcEdCommand::localName() const { return L""; }
HINSTANCE AcEdCommand::resourceHandle() const { return nullptr; }

AcEdCommandStack::~AcEdCommandStack() = default;

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, Adesk::Int32 flags, AcRxFunctionPtr fn,
                                               AcEdUIContext* ui, int fcode, HINSTANCE resource,
                                               AcEdCommand** ret) {
  using namespace vxhost;
  if (ret) *ret = nullptr;
  // Done before validation and the duplicate test, so the substituted name goes through both as a
  // local name.
  if (!localName || !*localName) localName = globalName;
  if (!fn || !groupName || !*groupName || !validName(globalName) || !validName(localName))
    return Acad::eInvalidInput;
  Group* g = findGroup(groupName);
  // Global names are compared with global names and local with local; one command's global name
  // may equal another's local name.
  if (g && (findIn(*g, globalName, true) || findIn(*g, localName, false))) return Acad::eDuplicateKey;
  if (!g) {
    auto ng = std::make_unique<Group>();
    ng->name = groupName;
    g = ng.get();
    stack().groups.push_back(std::move(ng));
  }
  auto c = std::make_unique<Command>();
  // Takes the group's stored spelling, which may differ in case from groupName.
  c->group = g->name;
  c->global = globalName;
  c->local = localName;
  c->flags = flags;
  c->fn = fn;
  c->ui = ui;
  c->fcode = fcode;
  c->resource = resource;
  // Has to come before the move below, which empties c. The stack keeps ownership; the caller only
  // borrows the pointer.
  if (ret) *ret = c.get();
  g->commands.push_back(std::move(c));
  return Acad::eOk;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* cmdStr, bool globalFlag, bool, bool skipUndefed) const {
  if (!cmdStr) return nullptr;
  // Prefixes are not stripped here, so "_LINE" finds nothing; pass the bare name and choose with
  // globalFlag.
  return vxhost::find(cmdStr, globalFlag, skipUndefed);
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* globalName) const {
  return lookupCmd(globalName, true);
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* localName) const {
  return lookupCmd(localName, false);
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName) {
  using namespace vxhost;
  if (!groupName || !globalName) return Acad::eInvalidInput;
  Group* g = findGroup(groupName);
  if (!g) return Acad::eKeyNotFound;
  for (auto it = g->commands.begin(); it != g->commands.end(); ++it) {
    if (!equalsNoCase((*it)->global, globalName)) continue;
    if ((*it)->running) return Acad::eInvalidInput;
    // The group stays even when this was its last command, and hasGroup still reports it.
    g->commands.erase(it);
    return Acad::eOk;
  }
  return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
  using namespace vxhost;
  if (!groupName) return Acad::eInvalidInput;
  auto& groups = stack().groups;
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (!equalsNoCase((*it)->name, groupName)) continue;
    // All commands are checked before anything is erased, so a refused removal leaves the group
    // whole.
    for (auto& c : (*it)->commands)
      if (c->running) return Acad::eInvalidInput;
    groups.erase(it);
    return Acad::eOk;
  }
  return Acad::eKeyNotFound;
}

bool AcEdCommandStack::hasGroup(const ACHAR* groupName) const {
  return groupName && vxhost::findGroup(groupName) != nullptr;
}

AcEdCommandStack* acedRegCmdsPtr() {
  static auto* s = new AcEdCommandStack();
  return s;
}
