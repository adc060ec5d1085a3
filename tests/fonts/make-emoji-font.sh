#!/usr/bin/env bash
# Makes the colour emoji font the tests see, and a fontconfig file that puts it in place of the
# system's: the system's Noto Color Emoji less a face (U+1FAE9) and a joiner sequence (person,
# joiner, ballet shoes) whose parts it keeps, so that "newer than the font" means the same on
# every release (Debian 13's font draws both, Debian 12's neither). The tests select it through
# FONTCONFIG_FILE (tests/common/TestEnvironment.h).
#
#   tests/fonts/make-emoji-font.sh <output folder>
set -euo pipefail
out="${1:?usage: make-emoji-font.sh <output folder>}"
removed_code_point=1fae9
joined_sequence="$(printf '\U0001F9D1\u200D\U0001FA70')"

system_font="$(env -u FONTCONFIG_FILE fc-match -f '%{file}' 'Noto Color Emoji:color=true')"
case "$system_font" in
*NotoColorEmoji*) ;;
*)
    echo "make-emoji-font: no system Noto Color Emoji (found \"$system_font\")" >&2
    exit 1
    ;;
esac

# The glyph the font joins the sequence into, when it joins it.
joined_glyph() {
    hb-shape --no-glyph-names --no-positions --no-clusters "$system_font" "$joined_sequence" |
        sed -nE 's/^\[([0-9]+)\]$/\1/p'
}

mkdir -p "$out/fonts" "$out/cache"
subset=(--font-file="$system_font" --gids='*' --unicodes='*' --unicodes-="$removed_code_point")
glyph="$(joined_glyph)"
# Without layout closure, the substitutions from the kept parts do not bring the glyph back.
[ -z "$glyph" ] || subset+=(--no-layout-closure --gids-="$glyph")
hb-subset "${subset[@]}" --output-file="$out/fonts/NotoColorEmoji-Tests.ttf"

cat >"$out/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$out/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>$system_font</glob></rejectfont></selectfont>
  <dir>$out/fonts</dir>
</fontconfig>
CONF
FONTCONFIG_FILE="$out/fonts.conf" fc-cache "$out/fonts"
