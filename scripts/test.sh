#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every
# test: first the default build with warnings as errors (then again on one busy
# core while clang-tidy checks its sources beside it), then under the address +
# undefined sanitizers, then the tests that run threads under the thread
# sanitizer. Each stage says how long it took.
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
  stage "$preset tests"
  ctest --preset "$preset"
  if [ "$preset" = ci ]; then
    # Once more on one core with several tests at a time: a test that passes
    # only on an idle machine fails here rather than on a busy CI machine.
    # clang-tidy runs meanwhile, so the other cores do its work and the one
    # the tests share is busier still; its verdict follows theirs.
    stage "ci tests on one busy core, clang-tidy beside them"
    bash scripts/tidy.sh ci > build/ci/tidy.log 2>&1 &
    tidy=$!
    tests_failed=0
    # The first core this script may use ("0-1" or "2,3" gives 0 or 2).
    core=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
    taskset -c "$core" ctest --preset ci -j 4 || tests_failed=1
    tidy_failed=0
    wait $tidy || tidy_failed=1
    cat build/ci/tidy.log
    [ $tests_failed -eq 0 ] && [ $tidy_failed -eq 0 ]
  fi
done
end_stage
