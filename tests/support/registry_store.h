// A registry store of the test's own: VARNOX_REGISTRY_DIR points at a new
// temporary folder for the life of the object and is put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The constructor remembers the variable's old value and points it at a fresh folder; the
// destructor restores the value and then deletes the folder. The variable belongs to the whole
// process, so objects that overlap must end in reverse order. readStore and writeStore handle
// registry.txt as raw bytes.
class TempRegistryStore {
 public:
  TempRegistryStore() {
    const char* old = std::getenv("VARNOX_REGISTRY_DIR");
    // Kept apart from old_ so that a variable set to an empty string is restored as empty and not
    // unset.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    // mkdtemp writes the final name into this array, so it must be writable.
    char tmpl[] = "/tmp/vxreg-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    EXPECT_FALSE(dir_.empty());
    setenv("VARNOX_REGISTRY_DIR", dir_.c_str(), 1);
  }
  ~TempRegistryStore() {
    if (hadOld_)
      setenv("VARNOX_REGISTRY_DIR", old_.c_str(), 1);
    else
      unsetenv("VARNOX_REGISTRY_DIR");
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // A copy's destructor would delete the folder while the other object still used it.
  TempRegistryStore(const TempRegistryStore&) = delete;
  TempRegistryStore& operator=(const TempRegistryStore&) = delete;

  const std::string& dir() const { return dir_; }
  std::string storeFile() const { return dir_ + "/registry.txt"; }
  std::string readStore() const {
    std::ifstream in(storeFile(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeStore(const std::string& bytes) const {
    std::ofstream out(storeFile(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  std::string dir_, old_;
  bool hadOld_ = false;
};
