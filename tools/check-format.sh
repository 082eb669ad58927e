#!/usr/bin/env bash
# Fails when clang-format, with the repository's .clang-format, would change
# any tracked C++ file; names those files. `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
command -v clang-format > /dev/null 2>&1 || { echo "clang-format is not installed (Debian package clang-format)" >&2; exit 1; }
status=0
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc 2> /dev/null || echo 2)" clang-format --dry-run --Werror 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  bad=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' <<< "$out" | sort -u)
  if [ -n "$bad" ]; then
    echo "not formatted as .clang-format asks (clang-format -i FILE fixes it):" >&2
    sed 's/^/  /' <<< "$bad" >&2
  else
    echo "$out" >&2
  fi
  exit 1
fi
echo "== format: ${#files[@]} files as .clang-format asks"
