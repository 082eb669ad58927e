// Fuzz target of the registry store: any bytes on disk as the store must
// read as what can be recovered, never a crash, and the next change must
// write a store that reads back whole.
//
// Run: ./registry_store_fuzz -max_len=4096 CORPUS
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/base_testing.h"
#include "base/registry.h"

namespace {

const std::string& storeFolder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/vxreg-fuzz-XXXXXX";
    std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
    setenv("VARNOX_REGISTRY_DIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string file = storeFolder() + "/registry.txt";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  HKEY key = nullptr;
  wchar_t buf[64];
  for (const wchar_t* path : {L"", L"A", L"a\\b", L"Software"}) {
    if (RegOpenKeyW(HKEY_CURRENT_USER, path, &key) != ERROR_SUCCESS) continue;
    DWORD bytes = sizeof buf;
    RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &bytes);
    RegCloseKey(key);
  }
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, L"Fuzz", &key) == ERROR_SUCCESS) {
    const wchar_t text[] = L"value";
    if (RegSetValueExW(key, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text) ==
        ERROR_SUCCESS) {
      DWORD bytes = sizeof buf;
      // What was written back reads whole.
      if (RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &bytes) !=
              ERROR_SUCCESS ||
          !vxhost::registryStoreError().empty())
        __builtin_trap();
    }
    RegCloseKey(key);
  }
  return 0;
}
