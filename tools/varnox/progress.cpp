// The progress bar on a terminal.
#include "progress.h"

#include <unistd.h>

#include <iostream>

#include "ed/ed_testing.h"
#include "host.h"

namespace varnox {

StderrProgress::StderrProgress(bool enabled) {
  if (!enabled || !::isatty(STDERR_FILENO)) return;
  // The host draws its meter when a terminal session is attached; output
  // only, so that nothing waits for typed input.
  vxhost::setTerminalInput(nullptr, &std::cerr);
  active_ = true;
}

StderrProgress::~StderrProgress() {
  if (!active_) return;
  // A meter left shown would leave its bar on the line.
  if (vxhost::progressMeterShown()) acedRestoreStatusBar();
  vxhost::setTerminalInput(nullptr, nullptr);
}

}  // namespace varnox
