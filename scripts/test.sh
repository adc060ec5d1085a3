#!/usr/bin/env bash
# Installs what is missing, builds, builds the default catalogue and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/tools/catalog/build.sh" "$build/catalog"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
