#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: first the default
# build with warnings as errors (then again on one busy core), then under the
# address + undefined sanitizers.
# `scripts/test.sh ci` (or asan, tsan) runs one preset only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
presets=("${@:-ci asan}")
for preset in ${presets[@]}; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  if [ "$preset" = ci ]; then
    # Once more on one core with several tests at a time: a test that passes
    # only on an idle machine fails here rather than on a busy CI machine.
    echo "== ci, one core"
    taskset -c 0 ctest --preset ci -j 4
  fi
done
