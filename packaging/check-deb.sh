#!/usr/bin/env bash
# Shows that the Debian package installs and runs on a fresh root of the Debian release it is
# built on (Debian 12 or 13, from /etc/os-release): builds the .deb here, where dpkg-shlibdeps
# names this release's libraries, creates a clean minimal root of the same release with
# debootstrap, installs the package there with apt (which pulls in its dependencies from the
# mirror), then starts the packaged data service the way its systemd unit does, runs
# "marblequill --check" on an X server, which must find everything the picker needs, starts the
# installed picker with an empty home there, and finds the whole default catalogue in the
# picker's grid.
#
#   sudo packaging/check-deb.sh <build folder>
#
# Needs root (debootstrap, chroot, mounts), debootstrap, Xvfb, curl, and dpkg-dev with file for
# cpack's dependency list. The mirror is the first Debian one in apt's sources; MQ_DEBIAN_MIRROR
# overrides it (scripts/debian-mirror.sh). The X server runs here; the root sees its socket
# through a bind mount. Takes a few minutes, mostly debootstrap and apt. Exits 77, having said
# why, when it cannot run here: not root, a tool missing, or the mirror not answering.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: check-deb.sh <build folder>}" && pwd)"

skip() {
    echo "check-deb: skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in debootstrap chroot Xvfb cpack dpkg-shlibdeps file curl; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done

work="$(mktemp -d /var/tmp/mq-deb-XXXXXX)"
root="$work/root"
pids=()
mounts=()
started=$SECONDS

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || true; done
    # Never delete through a mount that is still there.
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "check-deb: mounts remain under $root; left $work in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

phase() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mount_in_root() { # <mount arguments...> <target inside the root>
    local target="$root${*: -1}"
    mkdir -p "$target"
    mount "${@:1:$#-1}" "$target"
    mounts+=("$target")
}
free_display() {
    for n in $(seq 90 250); do
        if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
            echo "$n"
            return
        fi
    done
}
wait_for_line() { # <file> <line> <seconds>
    for _ in $(seq $(($3 * 10))); do
        grep -qxF "$2" "$1" && return 0
        sleep 0.1
    done
    return 1
}

release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
release_name="$(. /etc/os-release && echo "Debian ${VERSION_ID:-}")"
[ -n "$release" ] || skip "/etc/os-release names no release"
mirror="$("$source_dir/scripts/debian-mirror.sh" "$release" 2>"$work/mirror.log")" ||
    skip "$(cat "$work/mirror.log")"

phase "building the package"
rm -f "$build"/marblequill_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack: $(tail -n 20 "$work/cpack.log")"
deb="$(ls "$build"/marblequill_*.deb)"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ */  depends: /'

phase "debootstrap --variant=minbase $release from $mirror"
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap: $(tail -n 20 "$work/debootstrap.log")"

mount_in_root -t proc proc /proc
cp "$deb" "$root/tmp/marblequill.deb"

phase "apt-get install ./marblequill.deb in the clean root"
{
    chroot "$root" apt-get update &&
        chroot "$root" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends /tmp/marblequill.deb
} >"$work/apt.log" 2>&1 || fail "apt-get: $(tail -n 30 "$work/apt.log")"
grep -E '^(Setting up|Unpacking) ' "$work/apt.log" | wc -l | sed 's/^/  packages set up: /'
[ -f "$root/etc/xdg/autostart/marblequill.desktop" ] || fail "no autostart entry installed"

service_unit=/usr/lib/systemd/system/marblequill-dataservice.service
catalog_dir=/usr/share/marblequill/catalog

check_service_enabled() {
    [ -L "$root/etc/systemd/system/multi-user.target.wants/marblequill-dataservice.service" ] ||
        fail "the data service is not enabled on installation"
}

start_x_server() {
    display="$(free_display)"
    [ -n "$display" ] || fail "no free X display"
    Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.05
    done
    [ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    mount_in_root --bind /tmp/.X11-unix /tmp/.X11-unix
}

# The unit's own command line, run as its service would be without systemd here: by a user that
# owns nothing (a UID from systemd's dynamic range), in a read-only view of the root.
start_packaged_service() {
    local command
    command="$(sed -n 's/^ExecStart=//p' "$root$service_unit")"
    [ -n "$command" ] || fail "no ExecStart in $service_unit"
    local view="$work/read-only-root"
    mkdir -p "$view"
    mount --bind "$root" "$view"
    mounts+=("$view")
    mount -o remount,bind,ro "$view"
    # shellcheck disable=SC2086 # split into words as systemd splits ExecStart
    chroot --userspec=61184:61184 "$view" $command >"$work/service.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        grep -q '^Listening on ' "$work/service.log" && break
        sleep 0.1
    done
    service_url="$(sed -n 's/^Listening on //p' "$work/service.log")"
    [ -n "$service_url" ] || fail "the packaged data service did not start: $(cat "$work/service.log")"
    grep -qxF "PRODUCTION_BASE_URL=$service_url" "$root/usr/share/marblequill/secrets.txt" ||
        fail "the package's secrets.txt does not name its service at $service_url"
}

# Runs a command as a user of the root, on the X server, with the given home.
as_user() { # <home> <command...>
    mkdir -p "$root$1" "$root/tmp/runtime"
    chmod 700 "$root/tmp/runtime"
    chroot "$root" /usr/bin/env -i HOME="$1" XDG_RUNTIME_DIR=/tmp/runtime \
        DISPLAY=":$display" QT_QPA_PLATFORM=xcb "${@:2}"
}

# Everything the picker needs is installed and reachable; a home of its own keeps the picker's
# empty.
run_self_check() {
    local status=0
    as_user /tmp/check-home /usr/bin/marblequill --check >"$work/check.log" 2>&1 || status=$?
    sed 's/^/  marblequill --check: /' "$work/check.log"
    [ "$status" -eq 0 ] || fail "marblequill --check found something missing (exit code $status)"
}

# As a new user right after installation: an empty home, the package's own settings.
start_installed_picker() {
    as_user /tmp/home /usr/bin/marblequill >"$work/app.log" 2>&1 &
    pids+=($!)
    wait_for_line "$work/app.log" "[Marblequill] Manifest loaded successfully" 30 ||
        fail "no catalogue line: $(cat "$work/app.log")"
    grep -qxF "[Marblequill] App launched" "$work/app.log" ||
        fail "no launch line: $(cat "$work/app.log")"
}

# Every emoji of the packaged manifest (one "char" line each) is in the grid's sections.
find_full_catalogue_in_grid() {
    local emojis
    emojis="$(grep -c '"char":' "$root$catalog_dir/manifest.json")"
    wait_for_line "$work/app.log" "EmojiGridViewController: Loaded $emojis total emojis" 10 ||
        fail "the grid does not hold the $emojis emoji of the catalogue: $(cat "$work/app.log")"
    grep -q "^GET /manifest.json 200" "$work/service.log" ||
        fail "the picker did not ask the packaged service: $(cat "$work/service.log")"
}

phase "the data service is enabled; starting it as its unit does, and the picker on Xvfb"
check_service_enabled
start_x_server
start_packaged_service
run_self_check
start_installed_picker
find_full_catalogue_in_grid
sed 's/^/  marblequill: /' "$work/app.log"
phase "the package installs and runs on a fresh $release_name"
