#!/bin/bash
# Reads the large drawing of the peer baselines with dxflib (its parse, the
# harness of ../shared/bench-peers/src/dxflib_read.cpp) and with readDwgFile,
# alternately, in one run, and prints best and median of each, the ratio of
# the times and our peak memory over the file's size (dxf_read_vs_peer.cpp).
#
# Usage: bench/dxf-read-vs-dxflib.sh [RUNS [FILE]]
# Env: BUILD (default build/default, built here), BENCH_PEERS (the peer
# baselines' folder; default ../shared/bench-peers beside the main checkout),
# VARNOX_BENCH_DATA (default /tmp/bench-peers-data).
# dxflib (Debian libdxflib-dev) is needed only here: without it only our
# read runs, and the script says so.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
FILE=${2:-${VARNOX_BENCH_DATA:-/tmp/bench-peers-data}/large.dxf}
BUILD=${BUILD:-$ROOT/build/default}
if [[ -z "${BENCH_PEERS:-}" ]]; then
  common=$(git -C "$ROOT" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || echo "$ROOT/.git")
  BENCH_PEERS=$(dirname "$(dirname "$common")")/shared/bench-peers
fi
if [[ ! -f "$FILE" ]]; then
  echo "no $FILE: run /usr/bin/python3 $BENCH_PEERS/gen.py $(dirname "$FILE") first" >&2
  exit 2
fi
[[ -f "$BUILD/build.ninja" || -f "$BUILD/Makefile" ]] || cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target dxf_read_vs_peer >/dev/null

PEER=()
harness=$BENCH_PEERS/src/dxflib_read.cpp
if ! pkg-config --exists dxflib 2>/dev/null; then
  echo "dxflib (Debian libdxflib-dev) not found: our read only" >&2
elif [[ ! -f "$harness" ]]; then
  echo "no $harness (set BENCH_PEERS): our read only" >&2
else
  bin=$BUILD/bench/dxflib_read
  if [[ ! -x "$bin" || "$harness" -nt "$bin" ]]; then
    # shellcheck disable=SC2046
    g++ -O2 -std=c++17 -o "$bin" "$harness" $(pkg-config --cflags --libs dxflib)
  fi
  PEER=("$bin")
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
"$BUILD/bench/dxf_read_vs_peer" "$FILE" "$RUNS" "${PEER[@]}"
