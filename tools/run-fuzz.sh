#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan) and runs each for the
# given number of seconds (default 60) from the seed corpus in tests/data.
# A crash, a hang past the time-out or an allocation past the limit fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=tests/data/${name%%_*}
  [ -d "$seeds" ] || seeds=tests/data
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tail -n 15
  rm -rf "$corpus"
done
