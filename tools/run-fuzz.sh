#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan) and runs each for the
# given number of seconds (default 60) from the seed corpus in tests/data,
# as many at once as there are processors. A crash, a hang past the time-out
# or an allocation past the limit fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc 2> /dev/null || echo 2)
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$jobs"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_one() {
  local target=$1 name corpus seeds status=0
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=tests/data/${name%%_*}
  [ -d "$seeds" ] || seeds=tests/data
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$seeds" > "$logs/$name.log" 2>&1 || status=$?
  rm -rf "$corpus"
  echo "$status" > "$logs/$name.status"
}
targets=()
for target in build/fuzz/fuzz/*_fuzz; do [ -x "$target" ] && targets+=("$target"); done
names=()
for target in "${targets[@]}"; do
  # No more running at once than there are processors.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== $(basename "$target") for ${seconds}s"
  run_one "$target" &
  names+=("$(basename "$target")")
done
wait
failed=0
for name in "${names[@]}"; do
  echo "== $name"
  tail -n 15 "$logs/$name.log"
  if [ "$(cat "$logs/$name.status" 2> /dev/null)" != 0 ]; then
    echo "== $name FAILED" >&2
    failed=1
  fi
done
exit "$failed"
