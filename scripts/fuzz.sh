#!/usr/bin/env bash
# Long fuzzing runs, outside CI: builds the harnesses with libFuzzer and runs
# each for the given number of inputs (default 10 million) on a few cores.
# New inputs go to build/fuzz/work/<harness>; crashes to build/fuzz/crashes.
# Usage: scripts/fuzz.sh [runs] [harness...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}
shift || true
jobs=${FUZZ_JOBS:-4}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for dir in fuzz/*/; do [ -d "$dir/corpus" ] && harnesses+=("$(basename "$dir")"); done
fi
root=$PWD
mkdir -p build/fuzz/crashes
for name in "${harnesses[@]}"; do
  work=$root/build/fuzz/work/$name
  # Seeds the build makes (the video harnesses'), beside the corpus.
  seeds=()
  [ -d "$root/build/fuzz/fuzz/$name/seeds" ] && seeds=("$root/build/fuzz/fuzz/$name/seeds")
  logs=$root/build/fuzz/logs/$name
  mkdir -p "$work" "$logs"
  echo "== $name: $runs inputs on $jobs jobs"
  # Each job runs its share; together they make the requested count. libFuzzer
  # writes a log a job into the folder it runs in.
  (cd "$logs" && rm -f fuzz-*.log &&
    "$root/build/fuzz/fuzz/$name/fuzz_$name" "$work" "$root/fuzz/$name/corpus" "${seeds[@]}" \
      -runs=$((runs / jobs)) -jobs="$jobs" -workers="$jobs" -max_len=65536 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$root/build/fuzz/crashes/$name-" \
      -print_final_stats=1 >/dev/null 2>&1) || echo "$name: stopped, see $logs"
  grep -h "stat::number_of_executed_units" "$logs"/fuzz-*.log 2>/dev/null |
    awk -v n="$name" '{s += $2} END {print n ": " s " inputs"}'
done
