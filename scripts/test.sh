#!/usr/bin/env bash
# Installs what is missing, builds, builds the default catalogue, runs every test, then fuzzes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/tools/catalog/build.sh" "$build/catalog"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
# Each fuzz target for a bounded time (MQ_FUZZ_SECONDS, 0 replays the corpus only).
"$root/scripts/fuzz.sh" "${MQ_FUZZ_SECONDS:-20}"
