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

# "<source> <header>..." for each project source the last build compiled, from
# ninja's record of what each compile read. A unity object compiled several
# sources at once: each of them is listed with every header of the batch.
ninja -C "$build" -t deps | awk -v root="$PWD/" '
  function flush(  n, i, list) {
    n = split(sources, list, " ")
    for (i = 1; i <= n; i++) print list[i] headers
    sources = ""; headers = ""
  }
  /^[^ ]/ { flush(); first = 1; unity = 0; next }
  /^ +/ {
    dep = $1
    if (first && dep ~ /\/Unity\/unity_[0-9]+_cxx\.cxx$/) { first = 0; unity = 1; next }
    # ninja names the sources relative to the build folder, build/<preset>.
    if (index(dep, root) == 1) dep = substr(dep, length(root) + 1)
    else if (substr(dep, 1, 6) == "../../") dep = substr(dep, 7)
    else if (dep ~ /^\//) next
    own = dep ~ /^(protocol|platform|quillora|scenes|server|apps)\/.*\.cpp$/
    if (first || (unity && dep ~ /\.cpp$/)) {
      first = 0
      if (own) sources = sources " " dep
    } else if (sources != "" && dep ~ /\.h$/) headers = headers " " dep
  }
  END { flush() }' | sed 's/^ //' | sort -u > "$build/tidy-inputs.txt"

# clang-tidy needs a command per source: a unity file's command serves each
# source it includes.
mkdir -p "$build/tidy"
awk '
  function replaced(text, from, to,  at, out) {
    out = ""
    while ((at = index(text, from)) > 0) {
      out = out substr(text, 1, at - 1) to
      text = substr(text, at + length(from))
    }
    return out text
  }
  function entry_end(  unity, line) {
    unity = ""
    if (match(entry, /"file": "[^"]*\/Unity\/unity_[0-9]+_cxx\.cxx"/))
      unity = substr(entry, RSTART + 9, RLENGTH - 10)
    if (unity == "") { emit(entry); return }
    while ((getline line < unity) > 0)
      if (match(line, /^#include "[^"]+"/))
        emit(replaced(entry, unity, substr(line, RSTART + 10, RLENGTH - 11)))
    close(unity)
  }
  # The flag of the unity files is for GCC alone; clang would refuse it.
  function emit(e) {
    printf "%s%s", (count++ ? ",\n" : "[\n"), replaced(e, " -Wno-subobject-linkage", "")
  }
  /^\{/ { entry = $0; next }
  /^\}/ { entry = entry "\n}"; entry_end(); entry = ""; next }
  entry != "" { entry = entry "\n" $0 }
  END { print "\n]" }' "$build/compile_commands.json" > "$build/tidy/compile_commands.json"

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
  'clang-tidy -p "$0/tidy" --quiet "$2" 2>/dev/null && touch "$1/$3"' "$build" "$cache" < "$todo" || true
failed=0
while read -r source key; do
  [ -e "$cache/$key" ] || failed=$((failed + 1))
done < "$todo"
if [ "$failed" -gt 0 ]; then
  echo "clang-tidy: $failed sources have warnings"
  exit 1
fi
