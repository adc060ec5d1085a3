#!/usr/bin/env bash
# Makes the colour emoji font the tests see, and a fontconfig file that puts it in place of the
# system's: the system's Noto Color Emoji less a face (U+1FAE9), a joiner sequence (person,
# joiner, ballet shoes) and the toned people with bunny ears, whose parts it keeps, so that
# "newer than the font" means the same on every release (Debian 13's font draws them all,
# Debian 12's none). The tests select it through FONTCONFIG_FILE (tests/common/TestEnvironment.h).
#
#   tests/fonts/make-emoji-font.sh <output folder>
set -euo pipefail
out="${1:?usage: make-emoji-font.sh <output folder>}"
# An Emoji 16 face; a joiner sequence and the people with bunny ears in each skin tone, whose
# parts stay drawable.
removed_code_point=1FAE9
removed_texts=("$(printf "\\U$removed_code_point")" "$(printf '\U0001F9D1\u200D\U0001FA70')")
for tone in 1F3FB 1F3FC 1F3FD 1F3FE 1F3FF; do
    removed_texts+=("$(printf "\\U0001F46F\\U$tone")")
done

system_font="$(env -u FONTCONFIG_FILE fc-match -f '%{file}' 'Noto Color Emoji:color=true')"
case "$system_font" in
*NotoColorEmoji*) ;;
*)
    echo "make-emoji-font: no system Noto Color Emoji (found \"$system_font\")" >&2
    exit 1
    ;;
esac

# The one glyph the system font draws the text with, if it draws it.
drawn_glyph() {
    hb-shape --no-glyph-names --no-positions --no-clusters "$system_font" "$1" |
        sed -nE 's/^\[([1-9][0-9]*)\]$/\1/p'
}

removed_glyphs=()
for text in "${removed_texts[@]}"; do
    glyph="$(drawn_glyph "$text")"
    [ -z "$glyph" ] || removed_glyphs+=("$glyph")
done

mkdir -p "$out/fonts" "$out/cache"
subset=(--font-file="$system_font" --gids='*' --unicodes='*' --unicodes-="$removed_code_point")
# Code point and glyph both go: hb-subset 7 maps every kept glyph that has a code point. Without
# layout closure the substitutions from the sequence's kept parts do not bring its glyph back
# (hb-subset 7 and later; Debian 12's font draws none of these texts).
[ ${#removed_glyphs[@]} -eq 0 ] ||
    subset+=(--no-layout-closure --gids-="$(IFS=,; echo "${removed_glyphs[*]}")")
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
