#!/usr/bin/env bash
# Runs one test command on its own X server (Xvfb) with openbox as the window manager, then
# stops both. Usage: with-xvfb.sh [--no-wm] command [args...]
set -u
use_wm=1
if [ "${1:-}" = "--no-wm" ]; then use_wm=0; shift; fi

# Xvfb picks a free display number itself (-displayfd), so tests running in parallel never race
# for one.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp +extension XInputExtension \
    3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -f "$display_file"
    [ -n "${runtime_dir:-}" ] && rm -rf "$runtime_dir"
}
trap cleanup EXIT

for _ in $(seq 1 200); do
    [ -s "$display_file" ] && break
    sleep 0.025
done
[ -s "$display_file" ] || { echo "with-xvfb: Xvfb did not start"; exit 1; }
display=":$(head -n1 "$display_file")"
export DISPLAY="$display"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
# A session of its own, without a bus unless the test starts one at this address: processes of
# other tests, or of the desktop the tests run in, are never reached over a shared bus.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime_dir/bus"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The window manager is ready once it announces what it supports, the active window among it
# (xdotool needs that). Under a heavy parallel load openbox now and then fails to open the
# display it was given just after the server announced it: it is started again then, and a test
# never runs without it.
if [ "$use_wm" = 1 ]; then
    for _ in 1 2 3; do
        openbox --sm-disable >/dev/null 2>&1 &
        wm_pid=$!
        for _ in $(seq 1 200); do
            xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break 2
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.05
        done
        kill "$wm_pid" 2>/dev/null
        wait "$wm_pid" 2>/dev/null
        wm_pid=""
    done
    [ -n "$wm_pid" ] || { echo "with-xvfb: openbox did not start"; exit 1; }
fi

"$@"
