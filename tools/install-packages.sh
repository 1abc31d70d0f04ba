#!/bin/sh
# Installs the packages of packages.txt that are missing. Does nothing when they are all there.
set -eu

missing=
for package in $(sed 's/#.*//' "$(dirname "$0")/../packages.txt"); do
  status=$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) || true
  [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

system=$(. /etc/os-release 2>/dev/null && echo "$ID ${VERSION_ID:-}") || true
if [ "$system" != "debian 12" ]; then
  echo "These Debian 12 packages are missing:$missing" >&2
  echo "Install them or their counterparts; with counterparts, build with: cmake --preset release" >&2
  exit 1
fi

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
