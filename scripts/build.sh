#!/usr/bin/env bash
# Configures and builds into build/ (or $MQ_BUILD_DIR): the targets named, or everything; with
# $MQ_BUILD_JOBS parallel jobs (default: one per processor).
#   build.sh [target...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MQ_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j"${MQ_BUILD_JOBS:-$(nproc)}" ${1:+--target "$@"}
