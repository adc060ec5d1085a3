#!/usr/bin/env bash
# Installs what is missing, builds, builds the default catalogue, runs every test, then fuzzes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/tools/catalog/build.sh" "$build/catalog"
# Each X11 and end-to-end test runs its own X server, window manager and applications; past
# eight at once their start-up waits stretch on a loaded machine.
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
# Each fuzz target for a bounded time (MQ_FUZZ_SECONDS, 0 replays the corpus only).
"$root/scripts/fuzz.sh" "${MQ_FUZZ_SECONDS:-20}"
