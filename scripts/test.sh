#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every
# test: first the default build with warnings as errors (then again on one busy
# core), then under the address + undefined sanitizers, then the tests that run
# threads under the thread sanitizer. clang-tidy checks the first build's
# sources from then on, at the lowest priority, so that it takes the time the
# other stages leave idle; its verdict comes last. Each stage says how long it took.
# `scripts/test.sh ci` (or asan, tsan) runs one preset only.
set -euo pipefail
cd "$(dirname "$0")/.."

end_stage() {
  [ -z "${stage_name:-}" ] || echo "== $stage_name: $((SECONDS - stage_start)) s"
}
stage() {
  end_stage
  stage_name=$1
  stage_start=$SECONDS
  echo "== $stage_name"
}
tidy=""
# A stage that fails leaves no clang-tidy behind.
trap '[ -z "$tidy" ] || kill -- -"$tidy" 2>/dev/null || true' EXIT

stage "install"
bash scripts/install-deps.sh
stage "format"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror
presets=("${@:-ci asan tsan}")
for preset in ${presets[@]}; do
  stage "$preset build"
  cmake --preset "$preset" >/dev/null
  if [ "$preset" = tsan ]; then
    # Only the executables marked THREADS (cmake/quillora_module.cmake): the
    # others have nothing to race, and building them would double the cost.
    cmake --build --preset tsan --target threaded_tests
    stage "tsan tests"
    ctest --preset tsan -L threads
    continue
  fi
  cmake --build --preset "$preset"
  if [ "$preset" = ci ]; then
    # A process group of its own (job control), to be stopped as one; not a
    # session of its own, whose scheduling group would not yield to the tests.
    set -m
    nice -n 19 bash scripts/tidy.sh ci > build/ci/tidy.log 2>&1 &
    tidy=$!
    set +m
  fi
  stage "$preset tests"
  ctest --preset "$preset"
  if [ "$preset" = ci ]; then
    # Once more on one core with several tests at a time: a test that passes
    # only on an idle machine fails here rather than on a busy CI machine.
    stage "ci tests on one busy core"
    # The first core this script may use ("0-1" or "2,3" gives 0 or 2).
    core=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
    taskset -c "$core" ctest --preset ci -j 4
  fi
done
if [ -n "$tidy" ]; then
  stage "clang-tidy, what is left of it"
  tidy_status=0
  wait "$tidy" || tidy_status=$?
  tidy=""
  cat build/ci/tidy.log
  [ "$tidy_status" -eq 0 ]
fi
end_stage
