#!/bin/sh
# Builds the end-to-end tests' catalogue: build-catalog-fixture.sh [output folder]
# (default: tests/fixtures/catalog-e2e). Three categories, as in the small catalogue, plus three
# emoji that "grin" finds at three different ranks: a keyword equal to the query (1f601), a name
# that begins with it (1f600) and a keyword that begins with it (1f62c). Toneable ones: 1f44b,
# 270c, 1f44d, 1f91d. 1fae9 is an Emoji 16 face that the tests' colour font cannot draw, so the
# grid shows it from its image. Translations for three languages.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
output=${1:-$here/../fixtures/catalog-e2e}

emoji=1f600,1f601,1f62c,1f602,1f642,1fae9,2764-fe0f
emoji=$emoji,1f44b,270c,1f44d,1f91d,1f9d1-200d-1f4bb
emoji=$emoji,1f436,1f98a,1f431,1f43b-200d-2744-fe0f
images=1fae9,1f44b

exec "$here/../../tools/catalog/build.sh" --only "$emoji" --images "$images" --locales de,fr,ru "$output"
