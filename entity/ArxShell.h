// Typing a command into the host's command line.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxShell {
  VARNOX_UTILITY_CLASS(ArxShell)

  // Trims the command, makes it upper case, adds one space (which ends the
  // input line) and sends each character to the command-line window as a
  // character message. Does nothing when the host has no such window.
  static void Arx_sendCommandToAutoCAD(CString command);
};
