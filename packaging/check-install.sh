#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks the layout, then starts the installed data
# service on a small catalogue and the installed picker (offscreen) against it.
#   check-install.sh <build folder> <catalogue folder>
set -euo pipefail
build="$(cd "$1" && pwd)"
catalog="$(cd "$2" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/mq-install-XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for file in bin/marblequill bin/marblequill-dataservice; do
    [ -x "$prefix/$file" ] || fail "$file is not an installed executable"
done
for file in share/marblequill/secrets.txt share/marblequill/marblequill.svg \
    share/applications/marblequill.desktop share/icons/hicolor/scalable/apps/marblequill.svg \
    etc/xdg/autostart/marblequill.desktop; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
grep -qxE 'PRODUCTION_BASE_URL=http://127\.0\.0\.1:[0-9]+' "$prefix/share/marblequill/secrets.txt" \
    || fail "secrets.txt does not name the packaged data service"
[ -f "$prefix/share/marblequill/catalog/manifest.json" ] || fail "no default catalogue installed"
grep -qE '"version": "[0-9]+\.[0-9]+\.[0-9]+"' "$prefix/share/marblequill/catalog/update.json" ||
    fail "the default catalogue has no update feed naming the installed version"
[ -f "$prefix/share/doc/marblequill/changelog.gz" ] || fail "no changelog installed"
unit="$prefix/lib/systemd/system/marblequill-dataservice.service"
grep -qx "ExecStart=$prefix/bin/marblequill-dataservice --root $prefix/share/marblequill/catalog .*" \
    "$unit" || fail "the service unit does not serve the installed catalogue"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" >"$work/verify.log" 2>&1 || fail "$(cat "$work/verify.log")"
fi
for entry in share/applications/marblequill.desktop etc/xdg/autostart/marblequill.desktop; do
    grep -qx 'Exec=marblequill' "$prefix/$entry" || fail "$entry does not start marblequill"
    # Without it, a login entry kept after the package's removal fails at every login.
    grep -qx 'TryExec=marblequill' "$prefix/$entry" || fail "$entry does not try marblequill first"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$prefix/$entry" || fail "$entry is not a valid desktop entry"
    fi
done
# Launchers and docks offer the application menu from the entry, tray or not.
for action in 'Exec=marblequill --about' 'Exec=marblequill --check-for-updates'; do
    grep -qx "$action" "$prefix/share/applications/marblequill.desktop" \
        || fail "the menu entry has no action running ${action#Exec=}"
done

# The installed data service, on a port of its own choosing.
"$prefix/bin/marblequill-dataservice" --root "$catalog" --port 0 >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    grep -q '^Listening on ' "$work/service.log" && break
    sleep 0.1
done
base_url="$(sed -n 's/^Listening on //p' "$work/service.log")"
[ -n "$base_url" ] || fail "the data service did not start: $(cat "$work/service.log")"

# Point the installed copy at it, so the check never leaves this machine.
printf 'PRODUCTION_BASE_URL=%s\n' "$base_url" >"$prefix/share/marblequill/secrets.txt"
# A session of its own, so that a picker already running on this machine is not handed the start.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus" \
    QT_QPA_PLATFORM=offscreen "$prefix/bin/marblequill" >"$work/app.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    grep -qx '\[Marblequill\] Manifest loaded successfully' "$work/app.log" && break
    sleep 0.1
done
grep -qx '\[Marblequill\] App launched' "$work/app.log" || fail "no launch line: $(cat "$work/app.log")"
grep -qx '\[Marblequill\] Manifest loaded successfully' "$work/app.log" \
    || fail "no catalogue from the installed data service: $(cat "$work/app.log")"
echo "installed layout and program work"
