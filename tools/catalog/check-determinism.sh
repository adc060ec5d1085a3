#!/bin/sh
# Builds the test catalogue twice and compares the bytes with each other and with the committed
# fixture, so the builder stays deterministic and the fixture stays in its output format.
# Exits 77 (skipped) when node, hb-shape or the npm packages are not installed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/../../tests/fixtures/catalog-small

if ! command -v node >/dev/null 2>&1 || [ ! -d "$here/node_modules/emojibase-data" ] ||
    [ ! -d "$here/node_modules/emoji-datasource-google" ] ||
    [ ! -d "$here/node_modules/openmoji" ] || ! command -v hb-shape >/dev/null 2>&1; then
    echo "skipped: run $here/build.sh once to install the npm packages"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/build-fixture.sh" "$work/first" >/dev/null
"$here/build-fixture.sh" "$work/second" >/dev/null
diff -r "$work/first" "$work/second"
diff -r "$work/first" "$fixture"
echo "catalogue builder output is deterministic and matches $fixture"
