// The command shell.
#include "entity/ArxShell.h"

// Types a command into the command-line window; SendMessageW waits until each character is
// handled, which keeps them in order.
VARNOX_DEFINE_UTILITY_CLASS(ArxShell)

void ArxShell::Arx_sendCommandToAutoCAD(CString command) {
  CWnd* window = acedGetAcadDockCmdLine();
  if (!window) return;
  command.Trim();
  command.MakeUpper();
  command += L" ";
  for (int i = 0; i < command.GetLength(); ++i)
    SendMessageW(window->GetSafeHwnd(), WM_CHAR, static_cast<WPARAM>(command[i]), 0);
}
