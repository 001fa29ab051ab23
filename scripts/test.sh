#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every
# test: first the default build with warnings as errors (then again on one busy
# core, then clang-tidy on its sources), then under the address + undefined
# sanitizers, then the tests that run threads under the thread sanitizer.
# `scripts/test.sh ci` (or asan, tsan) runs one preset only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "== format"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror
presets=("${@:-ci asan tsan}")
for preset in ${presets[@]}; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  if [ "$preset" = tsan ]; then
    # Only the executables marked THREADS (cmake/quillora_module.cmake): the
    # others have nothing to race, and building them would double the cost.
    cmake --build --preset tsan --target threaded_tests
    ctest --preset tsan -L threads
    continue
  fi
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  if [ "$preset" = ci ]; then
    # Once more on one core with several tests at a time: a test that passes
    # only on an idle machine fails here rather than on a busy CI machine.
    echo "== ci, one core"
    taskset -c 0 ctest --preset ci -j 4
    echo "== clang-tidy"
    bash scripts/tidy.sh ci
  fi
done
