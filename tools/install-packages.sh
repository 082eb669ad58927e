#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing: as
# root directly, otherwise through sudo. Without either it stops at once and
# names the packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' tools/packages.txt | grep -v '^$')
if ! command -v dpkg-query > /dev/null 2>&1; then
  echo "not a Debian system: cannot check for the packages of tools/packages.txt; going on" >&2
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2> /dev/null)" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

stop() {
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "$1; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo > /dev/null 2>&1 || stop "not root and no sudo"
  # sudo that needs a password asks for it only where someone can answer.
  if ! sudo -n true 2> /dev/null && ! [ -t 0 ]; then stop "not root and sudo needs a password"; fi
  as_root=(sudo)
fi
echo "== installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || stop "apt-get update failed"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  stop "apt-get install failed"
