#!/usr/bin/env bash
# Installs what is missing, builds the app and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillora
./build/default/apps/quillora/quillora demo "$@"
