#!/bin/sh
# Installs the packages of the named groups of packages.txt that are missing. Does nothing when
# they are all there.
set -eu

if [ $# -eq 0 ]; then
  echo "usage: $0 GROUP... (the names in brackets in packages.txt)" >&2
  exit 2
fi
list="$(dirname "$0")/../packages.txt"

missing=
for group in "$@"; do
  packages=$(sed -n "/^\[$group\]\$/,/^\[/{/^\[/d; s/#.*//; p}" "$list")
  if [ -z "$packages" ]; then
    echo "$0: packages.txt has no group [$group]" >&2
    exit 2
  fi
  for package in $packages; do
    status=$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) || true
    [ "$status" = installed ] || missing="$missing $package"
  done
done
[ -n "$missing" ] || exit 0

system=$(. /etc/os-release 2>/dev/null && echo "$ID ${VERSION_ID:-}") || true
if [ "$system" != "debian 12" ]; then
  echo "These Debian 12 packages are missing:$missing" >&2
  echo "Install them or their counterparts; with counterparts, build with: cmake --preset release" >&2
  exit 1
fi

sudo=
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages:$missing. Only root can install them, with: tools/install-packages.sh $*" >&2
    exit 1
  fi
  sudo=sudo
fi
echo "Installing:$missing"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
