#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS [JOBS]
# Runs every fuzz target over its seeds and then for SECONDS in all, JOBS of them at once (all of
# them by default). New inputs, logs and findings go to BUILD_DIR/fuzz/<target>.
set -euo pipefail

build=$(realpath "$1")
seeds=$(realpath "$(dirname "$0")/../tests/fuzz/corpus")
jobs=${3:-0}

fuzz() {
  local name=$1 work=$build/fuzz/$1
  mkdir -p "$work/corpus"
  # ASan holds freed memory back, by default half of what a target may use.
  if ASAN_OPTIONS=quarantine_size_mb=32 "$build/bin/${name}_fuzzer" "$work/corpus" "$seeds/$name" \
      -max_total_time="$2" -timeout=2 -rss_limit_mb=512 -artifact_prefix="$work/" \
      >"$work/log" 2>&1; then
    echo "$name: $(grep -a '^Done' "$work/log")"
  else
    echo "$name: FAILED, see $work/log, which ends:"
    tail -n 40 "$work/log" | sed "s/^/$name: /"
    return 1
  fi
}

status=0
running=0
for corpus in "$seeds"/*/; do
  if [ "$jobs" -gt 0 ] && [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz "$(basename "$corpus")" "$2" &
  running=$((running + 1))
done
for ((; running > 0; running--)); do wait -n || status=1; done
exit $status
