#!/usr/bin/env bash
# Runs one test command on its own X server (Xvfb) with openbox as the window manager, then
# stops both. Usage: with-xvfb.sh [--no-wm] command [args...]
set -u
use_wm=1
if [ "${1:-}" = "--no-wm" ]; then use_wm=0; shift; fi

display=""
for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "with-xvfb: no free display"; exit 1; }

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp +extension XInputExtension >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${runtime_dir:-}" ] && rm -rf "$runtime_dir"
}
trap cleanup EXIT

for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
done
export DISPLAY="$display"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

if [ "$use_wm" = 1 ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
        sleep 0.05
    done
fi

"$@"
