#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy on the project's own sources (not
# tests or benchmarks), every warning an error. A file is checked again only
# when it, a project header it was built with, .clang-tidy or the tool
# changed: clean verdicts are kept by content in QUILLORA_TIDY_CACHE (default
# ~/.cache/quillora-tidy), so a run after a small change takes seconds.
# Reads the compile commands and header lists of a built preset:
#   scripts/tidy.sh [preset]    (default ci)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/${1:-ci}
cache=${QUILLORA_TIDY_CACHE:-$HOME/.cache/quillora-tidy}
mkdir -p "$cache"
salt=$( (cat .clang-tidy; clang-tidy --version) | sha256sum | cut -c1-64)

# "<source> <header>..." for each object the last build made of a project
# source, from ninja's record of what each compile read.
ninja -C "$build" -t deps | awk -v root="$PWD/" '
  function flush() { if (line != "") print line; line = "" }
  /^[^ ]/ { flush(); first = 1; next }
  /^ +/ {
    dep = $1
    # ninja names the sources relative to the build folder, build/<preset>.
    if (index(dep, root) == 1) dep = substr(dep, length(root) + 1)
    else if (substr(dep, 1, 6) == "../../") dep = substr(dep, 7)
    else if (dep ~ /^\//) next
    if (first) {
      first = 0
      keep = dep ~ /^(protocol|platform|quillora|scenes|server|apps)\/.*\.cpp$/
      if (keep) line = dep
    } else if (keep && dep ~ /\.h$/) line = line " " dep
  }
  END { flush() }' | sort -u > "$build/tidy-inputs.txt"

todo="$build/tidy-todo.txt"
: > "$todo"
while read -r source headers; do
  [ -f "$source" ] || continue
  # shellcheck disable=SC2086  # the header list splits on purpose
  key=$( (echo "$salt"; cat "$source" $headers) | sha256sum | cut -c1-64)
  [ -e "$cache/$key" ] || echo "$source $key" >> "$todo"
done < "$build/tidy-inputs.txt"

echo "clang-tidy: $(wc -l < "$todo") of $(wc -l < "$build/tidy-inputs.txt") sources to check"
# Each clean file leaves its verdict; the others print their warnings.
xargs -r -P "${QUILLORA_TIDY_JOBS:-$(nproc)}" -L 1 sh -c \
  'clang-tidy -p "$0" --quiet "$2" 2>/dev/null && touch "$1/$3"' "$build" "$cache" < "$todo" || true
failed=0
while read -r source key; do
  [ -e "$cache/$key" ] || failed=$((failed + 1))
done < "$todo"
if [ "$failed" -gt 0 ]; then
  echo "clang-tidy: $failed sources have warnings"
  exit 1
fi
