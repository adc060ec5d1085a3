#!/usr/bin/env bash
# Installs what is missing, builds, builds the default catalogue, serves it on 127.0.0.1 and
# starts Marblequill pointed at it. Extra arguments go to marblequill (e.g. --show-picker).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
port="${MQ_DATA_PORT:-8765}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# Rebuilt whenever the pinned npm packages or the builder change.
catalog_pins="$(cat "$root/tools/catalog/package-lock.json" "$root/tools/catalog/build-catalog.mjs" |
    sha256sum | cut -d' ' -f1)"
if [ ! -f "$build/catalog/manifest.json" ] ||
    [ "$(cat "$build/catalog.pins" 2>/dev/null)" != "$catalog_pins" ]; then
    "$root/tools/catalog/build.sh" "$build/catalog"
    printf '%s\n' "$catalog_pins" >"$build/catalog.pins"
fi

"$build/bin/marblequill-dataservice" --root "$build/catalog" --port "$port" \
    >"$build/dataservice.log" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true' EXIT

mkdir -p "$build/share/marblequill"
printf 'PRODUCTION_BASE_URL=http://127.0.0.1:%s\n' "$port" >"$build/share/marblequill/secrets.txt"

"$build/bin/marblequill" "$@"
