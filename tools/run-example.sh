#!/usr/bin/env bash
# Builds the default preset and runs the example that makes a small drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target build_drawing VarnoxArxBase -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec build/default/examples/build_drawing "$@"
