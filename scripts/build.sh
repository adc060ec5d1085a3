#!/usr/bin/env bash
# Configures and builds everything into build/ (or $MQ_BUILD_DIR), with a job a core (or
# $MQ_BUILD_JOBS).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MQ_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j"${MQ_BUILD_JOBS:-$(nproc)}"
