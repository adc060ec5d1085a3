#!/bin/sh
# Builds the small test catalogue: build-fixture.sh [output folder]
# (default: tests/fixtures/catalog-small). It covers plain emoji, toneable ones (1f44b, 270c,
# whose text carries an FE0F that its toned forms drop), joiner sequences and 1fae9, an Emoji 16
# face that the tests' colour font cannot draw. Images for a handful only and three
# translations, to keep it small.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
output=${1:-$here/../../tests/fixtures/catalog-small}

emoji=1f600,1f602,1f642,1f636-200d-1f32b-fe0f,1fae9,2764-fe0f
emoji=$emoji,1f44b,270c,1f44d,1f91d,1f9d1-200d-1f4bb
emoji=$emoji,1f436,1f98a,1f431,1f43b-200d-2744-fe0f
images=1f600,1fae9,2764-fe0f,1f44b,270c,1f9d1-200d-1f4bb,1f43b-200d-2744-fe0f

exec "$here/build.sh" --only "$emoji" --images "$images" --locales de,fr,ru "$output"
