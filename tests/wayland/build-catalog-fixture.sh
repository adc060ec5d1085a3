#!/bin/sh
# Builds the Wayland tests' catalogue: build-catalog-fixture.sh [output folder]
# (default: tests/fixtures/catalog-wayland). "cheerful" finds 1f600 alone, "france" finds the
# flag (two regional indicators), "waving" the toneable hand; 1f9d1-200d-1f4bb is a joiner
# sequence that takes tones. One image only (1f431): the tests' colour font draws all of them.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
output=${1:-$here/../fixtures/catalog-wayland}

exec "$here/../../tools/catalog/build.sh" --only 1f600,1f601,1f1eb-1f1f7,1f44b,1f9d1-200d-1f4bb,1f431 \
    --images 1f431 --locales de "$output"
