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
  cat >&2 <<EOF
These Debian 12 packages are missing:$missing
The make targets need them. With them or their counterparts installed, use CMake instead:
  cmake --preset release && cmake --build --preset release   # build
  ctest --preset release                                      # test
  tools/demo.sh build/release                                 # run the demonstration
EOF
  exit 1
fi

# sudo can ask for a password only on a terminal; without one it would fail in lines of its own.
may_sudo() {
  command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || (: </dev/tty) 2>/dev/null; }
}

sudo=
if [ "$(id -u)" -ne 0 ]; then
  if ! may_sudo; then
    echo "Missing packages:$missing. Only root can install them, with: tools/install-packages.sh $*" >&2
    exit 1
  fi
  sudo=sudo
fi
echo "Installing:$missing"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
