// Running a Python peer (Debian's /usr/bin/python3 with its packages) from a
// test: whether a module is there, and the lines a script prints; whether
// LibreCAD is there.
//
// With VARNOX_HIDE_PEERS set (to anything but "" or "0") every peer counts
// as missing, so that one run shows what a machine without them does: each
// peer test says which peer it lacks and skips.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace peer {

inline bool peersHidden() {
  const char* v = std::getenv("VARNOX_HIDE_PEERS");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

inline bool havePythonModule(const char* module) {
  if (peersHidden()) return false;
  std::string cmd = std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

inline bool haveShapely() { return havePythonModule("shapely.geometry"); }

inline bool haveLibreCad() {
  if (peersHidden()) return false;
  return std::system("command -v librecad > /dev/null 2>&1") == 0;
}

// Writes the script to the test's temporary folder, runs it with args and
// answers the lines it printed (none when it could not run).
inline std::vector<std::string> runPython(const std::string& name, const std::string& script,
                                          const std::string& args) {
  // A name of this process's own: tests of one suite run side by side, and
  // one must not rewrite a script another is running.
  std::string scriptFile = ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
  std::ofstream(scriptFile) << script;
  std::string cmd = "/usr/bin/python3 " + scriptFile + " " + args;
  std::vector<std::string> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::string text;
  char buf[4096];
  while (size_t k = fread(buf, 1, sizeof buf, p)) text.append(buf, k);
  pclose(p);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

// The same, each line read as numbers.
inline std::vector<std::vector<double>> runPythonNumbers(const std::string& name, const std::string& script,
                                                         const std::string& args) {
  std::vector<std::vector<double>> out;
  for (const std::string& line : runPython(name, script, args)) {
    std::istringstream vals(line);
    std::vector<double> v;
    for (double x; vals >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

}  // namespace peer
