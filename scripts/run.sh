#!/usr/bin/env bash
# Installs what is missing, builds the picker and the data service (nothing else: the tests and
# benchmarks are scripts/test.sh's), builds the default catalogue, serves it on 127.0.0.1 and
# starts Marblequill pointed at it. Extra arguments go to marblequill (e.g. --show-picker).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MQ_BUILD_DIR:-$root/build}"
port="${MQ_DATA_PORT:-8765}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" marblequill marblequill-dataservice
# Rebuilt whenever the pinned npm packages or the builder change.
catalog_pins="$(cat "$root/tools/catalog/package-lock.json" "$root/tools/catalog/build-catalog.mjs" \
    "$root/tools/catalog/image-checks.mjs" | sha256sum | cut -d' ' -f1)"
if [ ! -f "$build/catalog/manifest.json" ] ||
    [ "$(cat "$build/catalog.pins" 2>/dev/null)" != "$catalog_pins" ]; then
    "$root/tools/catalog/build.sh" "$build/catalog"
    printf '%s\n' "$catalog_pins" >"$build/catalog.pins"
fi

service_log="$build/dataservice.log"
"$build/bin/marblequill-dataservice" --root "$build/catalog" --port "$port" >"$service_log" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true' EXIT
# Until the service listens. It ends at once when it cannot (the port is taken, by another run.sh
# or otherwise): the picker must not start against whatever answers there instead.
service_listening() {
    for _ in $(seq 100); do
        grep -q '^Listening on ' "$service_log" && return 0
        kill -0 "$service_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
if ! service_listening; then
    echo "run.sh: the data service did not start on port $port (MQ_DATA_PORT chooses another):" >&2
    cat "$service_log" >&2
    exit 1
fi

mkdir -p "$build/share/marblequill"
printf 'PRODUCTION_BASE_URL=http://127.0.0.1:%s\n' "$port" >"$build/share/marblequill/secrets.txt"

cat <<EOT
Starting Marblequill: it waits in the background. To open the picker, press Ctrl+Super+Space,
or run "$build/bin/marblequill --toggle" (a desktop shortcut bound to that command works where
the hot key is taken). "$build/bin/marblequill --check" says what this desktop lacks.
EOT
"$build/bin/marblequill" "$@"
