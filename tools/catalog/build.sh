#!/bin/sh
# Builds a catalogue folder: build.sh [options] <output folder> (see build-catalog.mjs)
# Installs the pinned npm packages first when they are missing or differ from the lock file.
set -eu

here=$(cd "$(dirname "$0")" && pwd)

if [ $# -lt 1 ]; then
    echo "usage: $0 [--only keys] [--images keys] [--undrawable-images] [--locales langs] [--font file] <output folder>" >&2
    exit 2
fi

for tool in node npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is required (Debian: apt-get install nodejs npm)" >&2
        exit 1
    fi
done

dependencies_installed() {
    node --input-type=module -e '
        import fs from "node:fs";
        const root = process.argv[1];
        const lock = JSON.parse(fs.readFileSync(`${root}/package-lock.json`, "utf8"));
        const ok = Object.entries(lock.packages)
            .filter(([where]) => where.startsWith("node_modules/"))
            .every(([where, pin]) => {
                try {
                    const installed = JSON.parse(fs.readFileSync(`${root}/${where}/package.json`, "utf8"));
                    return installed.version === pin.version;
                } catch {
                    return false;
                }
            });
        process.exit(ok ? 0 : 1);
    ' "$here"
}

if ! dependencies_installed; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

exec node "$here/build-catalog.mjs" "$@"
