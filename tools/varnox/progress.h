// The host's status-bar progress meter, drawn as a bar on standard error
// while a long step runs.
#pragma once

namespace varnox {

// While alive and enabled, the host draws its progress meter as a bar on
// standard error, but only when standard error is a terminal: a log file
// or pipe never receives the carriage-return frames. Texts the library
// prints go to standard error too. The bar's line is cleared when the
// meter is removed.
class StderrProgress {
 public:
  explicit StderrProgress(bool enabled);
  ~StderrProgress();
  StderrProgress(const StderrProgress&) = delete;
  StderrProgress& operator=(const StderrProgress&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace varnox
