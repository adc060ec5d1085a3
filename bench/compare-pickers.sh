#!/bin/sh
# Compares the picker with two emoji pickers from Debian, all measured in one run on an X server
# of its own (tests/with-xvfb.sh, with openbox) and a D-Bus session of its own: the time until
# each is on the screen, and its resident memory once shown.
#   Marblequill: from the hot key to the panel being mapped, and to its first emoji being drawn
#     (already running, as a user meets it); resident memory after its whole grid of the default
#     catalogue has been shown once.
#   GNOME Characters and "ibus emoji" (with its daemon running): from the launch to the window
#     being mapped, and to it showing more than a blank surface; resident memory once shown.
# Usage: bench/compare-pickers.sh [build folder] [hot-key repeats] [launches]
# Needs: apt-get install -y gnome-characters ibus (a picker that is missing is left out).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
repeats=${2:-30}
launches=${3:-5}

if [ "${MQ_COMPARE_INSIDE:-}" != 1 ]; then
    if [ ! -f "$build/catalog/manifest.json" ]; then
        "$here/../tools/catalog/build.sh" "$build/catalog" >&2
    fi
    export MQ_COMPARE_INSIDE=1
    # The table goes to descriptor 4; whatever the pickers and their services print goes to
    # standard error.
    exec "$here/../tests/with-xvfb.sh" dbus-run-session -- "$0" "$build" "$repeats" "$launches" \
        4>&1 1>&2
fi

work=$(mktemp -d)
started=""
stop_started() {
    for pid in $started; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap stop_started EXIT
# No accessibility bus for any of them, as in the tests.
export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11

bench="$build/bin/bench_picker"

# Resident memory of the processes given, in MB.
resident_mb() {
    total=0
    for pid in "$@"; do
        kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
        total=$((total + ${kb:-0}))
    done
    awk -v kb="$total" 'BEGIN { printf "%.1f", kb / 1024 }'
}

# value <file> <name>: a "name value" line of bench_picker's output.
value() {
    awk -v name="$2" '$1 == name { print $2 }' "$1"
}

wait_for_line() {
    for _ in $(seq 1 600); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "compare-pickers: \"$2\" never appeared in $1" >&2
    return 1
}

wait_until_gone() {
    for _ in $(seq 1 200); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
}

# median and p90 of numbers, one a line, as bench_picker computes them.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int(NR * 0.5) + 1] }'
}
p90() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int(NR * 0.9) + 1] }'
}

# --- Marblequill -------------------------------------------------------------------------------
"$build/bin/marblequill-dataservice" --root "$build/catalog" --port 0 >"$work/service.out" &
started="$started $!"
wait_for_line "$work/service.out" "^Listening on "
mkdir -p "$work/prefix/bin" "$work/prefix/share/marblequill" "$work/home"
cp "$build/bin/marblequill" "$work/prefix/bin/"
echo "PRODUCTION_BASE_URL=$(sed -n 's/^Listening on //p' "$work/service.out")" \
    >"$work/prefix/share/marblequill/secrets.txt"
HOME="$work/home" "$work/prefix/bin/marblequill" >"$work/picker.out" 2>&1 &
picker=$!
started="$started $picker"
wait_for_line "$work/picker.out" "^\[SearchManager\] Index built"
# The panel opens below the pointer.
xdotool mousemove 640 100
"$bench" hotkey "$repeats" >"$work/hotkey.txt"
xdotool key ctrl+super+space
xdotool search --sync --onlyvisible --class '^marblequill$' >/dev/null
shown_mb=$(resident_mb "$picker")
"$bench" scroll >"$work/scroll.txt"
sleep 1
full_grid_mb=$(resident_mb "$picker")
xdotool key ctrl+super+space

# --- a picker started from the command line: launch <label> <class> <command>... ----------------
# Prints "<mapped median> <painted median> <MB>" over the launches; the memory of the last one.
launch_figures() {
    label=$1
    class=$2
    shift 2
    : >"$work/$label.mapped"
    : >"$work/$label.painted"
    for round in $(seq 1 "$launches"); do
        "$bench" launch "$class" "$@" >"$work/$label.txt"
        child=$(value "$work/$label.txt" child)
        window_pid=$(value "$work/$label.txt" window_pid)
        value "$work/$label.txt" launch_to_mapped_ms >>"$work/$label.mapped"
        value "$work/$label.txt" launch_to_painted_ms >>"$work/$label.painted"
        if [ "$round" = "$launches" ]; then
            sleep 2
            resident_mb "$window_pid" >"$work/$label.mb"
        fi
        kill "$window_pid" "$child" 2>/dev/null || true
        wait_until_gone "$window_pid"
    done
}

row() {
    printf '%-32s %-8s %9s %9s %9s %9s %9s  %s\n' "$@" >&4
}

echo >&4
row "picker" "shown by" "mapped" "" "painted" "" "resident" "notes"
row "" "" "median ms" "p90 ms" "median ms" "p90 ms" "MB" ""
row "Marblequill $(sed -n 's/^project(Marblequill VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")" \
    "hot key" "$(value "$work/hotkey.txt" hotkey_to_mapped_ms_median)" \
    "$(value "$work/hotkey.txt" hotkey_to_mapped_ms_p90)" \
    "$(value "$work/hotkey.txt" hotkey_to_painted_ms_median)" \
    "$(value "$work/hotkey.txt" hotkey_to_painted_ms_p90)" "$full_grid_mb" \
    "$repeats shows, first $(value "$work/hotkey.txt" hotkey_to_mapped_ms_first) ms; $shown_mb MB before the whole grid was shown ($(value "$work/scroll.txt" scroll_wheel_turns) wheel turns)"

if command -v gnome-characters >/dev/null 2>&1; then
    launch_figures characters org.gnome.Characters gnome-characters
    row "GNOME Characters $(dpkg-query -W -f='${Version}' gnome-characters 2>/dev/null)" \
        "launch" "$(median <"$work/characters.mapped")" "$(p90 <"$work/characters.mapped")" \
        "$(median <"$work/characters.painted")" "$(p90 <"$work/characters.painted")" \
        "$(cat "$work/characters.mb")" \
        "$launches launches"
fi

if command -v ibus-daemon >/dev/null 2>&1; then
    ibus-daemon -x -r >/dev/null 2>&1 &
    daemon=$!
    started="$started $daemon"
    for _ in $(seq 1 100); do ibus engine >/dev/null 2>&1 && break; sleep 0.05; done
    launch_figures emoji ibus-ui-emojier ibus emoji
    helpers=$(ps -o pid= --ppid "$daemon" | tr '\n' ' ')
    row "ibus emoji $(dpkg-query -W -f='${Version}' ibus 2>/dev/null)" "launch" \
        "$(median <"$work/emoji.mapped")" "$(p90 <"$work/emoji.mapped")" \
        "$(median <"$work/emoji.painted")" "$(p90 <"$work/emoji.painted")" "$(cat "$work/emoji.mb")" \
        "$launches launches; the daemon and its helpers hold $(resident_mb "$daemon" $helpers) MB more"
    ibus exit >/dev/null 2>&1 || true
fi
{
    echo
    echo "targets: the panel mapped within 50 ms of the hot key; under 60 MB resident"
    echo "paint polls took $(value "$work/hotkey.txt" paint_poll_ms_median) ms each (the error of \"painted\")"
} >&4
