#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS
# Runs every fuzz target side by side. New inputs, logs and findings go to BUILD_DIR/fuzz/<target>.
set -euo pipefail

build=$(realpath "$1")
seeds=$(realpath "$(dirname "$0")/../tests/fuzz/corpus")

fuzz() {
  local name=$1 work=$build/fuzz/$1
  mkdir -p "$work/corpus"
  # ASan holds freed memory back, by default half of what a target may use.
  if ASAN_OPTIONS=quarantine_size_mb=32 "$build/bin/${name}_fuzzer" "$work/corpus" "$seeds/$name" \
      -max_total_time="$2" -timeout=2 -rss_limit_mb=512 -artifact_prefix="$work/" \
      >"$work/log" 2>&1; then
    echo "$name: $(grep -a '^Done' "$work/log")"
  else
    echo "$name: FAILED, see $work/log"
    return 1
  fi
}

jobs=()
for corpus in "$seeds"/*/; do
  fuzz "$(basename "$corpus")" "$2" &
  jobs+=($!)
done

status=0
for job in "${jobs[@]}"; do wait "$job" || status=1; done
exit $status
