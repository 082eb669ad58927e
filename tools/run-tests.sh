#!/usr/bin/env bash
# The test command. On a fresh Debian machine it sets itself up: installs the
# packages of tools/packages.txt that are missing (see install-packages.sh),
# checks the format of every tracked C++ file, then builds and runs every
# test suite in the given presets (default: the CI build with warnings as
# errors, then the sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(ci asan)
jobs=$(nproc 2> /dev/null || echo 2)
tools/install-packages.sh
tools/check-format.sh
for preset in "${presets[@]}"; do
  echo "== $preset build"
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
