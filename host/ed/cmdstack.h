// The command stack: commands that modules register, run by name from the
// command line, from a script and through acedCommand / acedCmd.
//
// A command has a group, a global name (the language-independent name,
// reached with a "_" prefix) and a local name (the name a user types). Names
// are looked up ignoring case; a "." prefix is allowed and ignored, and the
// group registered last is searched first, so that a later group's command
// shadows an earlier one of the same name. Names are 1 to 64 characters with
// no spaces, no control characters and no leading "_", "." or "'".
//
// A command's function runs with the input functions reading the replies
// that follow the command's name. A command cannot run inside itself; a
// command may run other commands through acedCommand. At a prompt of a
// running command, "'NAME" runs a command registered with
// ACRX_CMD_TRANSPARENT ("Resuming ... command." follows) and refuses any
// other; the prompt then takes the next reply. The commands whose
// functions lie in a module are removed when the module unloads, whether or
// not the module removed them itself.
#pragma once

#include "base/acad_status.h"
#include "base/adesk.h"
#include "base/export.h"
#include "ed/win.h"

// Command flags.
#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_NOOEM 0x00000100
#define ACRX_CMD_UNDEFINED 0x00000200
#define ACRX_CMD_INPROGRESS 0x00000400
#define ACRX_CMD_DEFUN 0x00000800
#define ACRX_CMD_NOINTERNALLOCK 0x00001000
#define ACRX_CMD_DOCREADLOCK 0x00080000
#define ACRX_CMD_DOCEXCLUSIVELOCK 0x00000000
#define ACRX_CMD_SESSION 0x00200000
#define ACRX_CMD_INTERRUPTIBLE 0x00400000
#define ACRX_CMD_NOHISTORY 0x00800000
#define ACRX_CMD_NO_UNDO_MARKER 0x01000000
#define ACRX_CMD_NOBEDIT 0x02000000

typedef void (*AcRxFunctionPtr)();
class AcEdUIContext;

class VXHOST_API AcEdCommand {
 public:
  virtual ~AcEdCommand();
  virtual void commandUndef(bool undefIt);
  virtual Adesk::Int32 commandFlags() const;
  virtual AcRxFunctionPtr functionAddr() const;
  virtual void functionAddr(AcRxFunctionPtr fhdl);
  virtual void* commandApp() const;
  virtual AcEdUIContext* UIContext() const;
  virtual int functionCode() const;
  virtual void functionCode(int fcode);
  virtual const ACHAR* globalName() const;
  virtual const ACHAR* localName() const;
  virtual HINSTANCE resourceHandle() const;

 protected:
  AcEdCommand();
};

class VXHOST_API AcEdCommandStack {
 public:
  virtual ~AcEdCommandStack();
  // eOk; eDuplicateKey when the group already has the global or local name;
  // eInvalidInput for a null function or names that are not command names
  // (a null or empty local name takes the global one).
  virtual Acad::ErrorStatus addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                                       const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                                       AcRxFunctionPtr functionAddr, AcEdUIContext* UIContext = nullptr,
                                       int fcode = -1, HINSTANCE hResourceHandle = nullptr,
                                       AcEdCommand** cmdPtrRet = nullptr);
  // The command by global or local name (globalFlag), searching every group
  // or, with cmdGroupName, only that one; null when there is none.
  virtual AcEdCommand* lookupCmd(const ACHAR* cmdStr, bool globalFlag, bool allGroups = true,
                                 bool skipUndefed = false) const;
  virtual AcEdCommand* lookupGlobalCmd(const ACHAR* globalName) const;
  virtual AcEdCommand* lookupLocalCmd(const ACHAR* localName) const;
  // eOk, or eKeyNotFound when the group has no such command / no such group.
  virtual Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);
  virtual Acad::ErrorStatus removeGroup(const ACHAR* groupName);
  // Whether the group exists.
  virtual bool hasGroup(const ACHAR* groupName) const;
};

VXHOST_API AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds acedRegCmdsPtr()
