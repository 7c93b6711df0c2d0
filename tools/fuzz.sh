#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays the saved corpus of each
# (fuzz/corpus/<target>/) and fuzzes each for FUZZ_SECONDS (30) seconds, all
# targets at once. New inputs go to a scratch folder, not into the tree.
# A crash, a sanitizer report, a leak or a hang (10 s per input) fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${FUZZ_SECONDS:-30}
b=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$b" -DVORLANE_FUZZ=ON -DVORLANE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$b" -j "${JOBS:-$(nproc)}" >/dev/null
# Everything of this run, the targets' own work folders included (they make
# them under TMPDIR), lies in one scratch folder, removed at the end; the
# folders of another run stay.
scratch=$(mktemp -d /tmp/vorlane-fuzz-run-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
pids=() names=()
for t in "$b"/fuzz/*_fuzz; do
  n=$(basename "$t")
  corpus=$root/fuzz/corpus/$n
  mkdir -p "$scratch/$n"
  (
    cd "$scratch"
    if [ -d "$corpus" ] && [ -n "$(ls -A "$corpus")" ]; then
      "$t" -runs=0 -timeout=10 "$corpus" >"$scratch/$n.replay.log" 2>&1
    fi
    timeout $((secs + 120)) "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 "$scratch/$n" ${corpus:+$( [ -d "$corpus" ] && echo "$corpus")} \
      >"$scratch/$n.log" 2>&1
  ) &
  pids+=($!) names+=("$n")
done
failed=0 passed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    passed=$((passed + 1)); echo "fuzz ${names[$i]}: ok ($(grep -o 'Done [0-9]* runs' "$scratch/${names[$i]}.log" | grep -o '[0-9]*' || echo '?') runs)"
  else
    failed=$((failed + 1)); echo "fuzz ${names[$i]}: FAILED"; for f in "$scratch/${names[$i]}.replay.log" "$scratch/${names[$i]}.log"; do
      [ -f "$f" ] && grep -v '^#\|^ *"' "$f" | tail -n 40
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
