#!/usr/bin/env bash
# Builds the default preset and clips the sample site plan by its boundary:
# keeps what lies inside the closed polyline on layer BOUNDARY of
# examples/site_plan.dxf and writes it to build/default/site_plan_clipped.dxf,
# and its picture to build/default/site_plan_clipped.png.
# Extra arguments go to `varnox clip` (for example --keep-source or --quiet).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target varnox VarnoxArxBase -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
out=build/default/site_plan_clipped.dxf
picture=build/default/site_plan_clipped.png
build/default/tools/varnox clip --layer BOUNDARY --render "$picture" "$@" examples/site_plan.dxf "$out"
echo "clipped drawing: $out"
echo "its picture: $picture"
