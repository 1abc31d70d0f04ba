#!/bin/sh
# tests/tools/install_packages_test.sh SOURCE_DIR
# A user who is not root and cannot use sudo learns in one line what is missing, and nothing is run.
# The script runs in a copy, over a list with packages that no system has, and with a PATH that
# holds only stand-ins: whoever runs the test, nothing gets installed.
set -eu
source_dir=$1
. /etc/os-release
if [ "$ID ${VERSION_ID:-}" != "debian 12" ]; then
  echo "the script installs only on Debian 12"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tools" "$scratch/bin"
cp "$source_dir/tools/install-packages.sh" "$scratch/tools/"
printf '[build]\nabsent-one # a comment\n\nabsent-two\n[format]\nabsent-three\n' >"$scratch/packages.txt"
for program in sed dirname; do ln -s "$(command -v "$program")" "$scratch/bin/"; done
printf '#!/bin/sh\necho 1000\n' >"$scratch/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
chmod +x "$scratch/bin/id" "$scratch/bin/dpkg-query"

# Without a terminal, sudo cannot ask for a password, so it counts as missing unless it needs none.
expected="Missing packages: absent-one absent-two. Only root can install them, with: tools/install-packages.sh build"
setsid=$(command -v setsid)
expect_one_line() {
  status=0
  PATH="$scratch/bin" "$setsid" -w /bin/sh "$scratch/tools/install-packages.sh" build \
    >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
  if [ "$status" -ne 1 ] || [ -s "$scratch/out" ] || [ "$(cat "$scratch/err")" != "$expected" ]; then
    echo "$1: exit status $status; standard output:"
    cat "$scratch/out"
    echo "standard error:"
    cat "$scratch/err"
    exit 1
  fi
}
expect_one_line "without sudo"
printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$scratch/bin/sudo"
chmod +x "$scratch/bin/sudo"
expect_one_line "with a sudo that wants a password"
