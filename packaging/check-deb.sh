#!/usr/bin/env bash
# Shows that the Debian package installs and runs on a fresh root of the Debian release it is
# built on (Debian 12 or 13, from /etc/os-release): builds the .deb here, where dpkg-shlibdeps
# names this release's libraries, creates a clean minimal root of the same release with
# debootstrap, installs the package there with apt (which pulls in its dependencies from the
# mirror), then starts the packaged data service the way its systemd unit does, runs
# "marblequill --check" on an X server, which must find everything the picker needs, starts the
# installed picker with an empty home there, and finds the whole default catalogue in the
# picker's grid. Before that, lintian judges the package; afterwards it is reinstalled over an
# administrator's edit of /etc/marblequill/secrets.txt, which must survive, and removed (not
# purged), which must leave a login entry that no session tries to start.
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
version="$(dpkg-deb -f "$deb" Version)"

# Every tag lintian may still give is explained here and in packaging/README.md.
expected_lintian_tags=()
run_lintian() {
    if ! command -v lintian >/dev/null; then
        echo "  lintian: not installed here (apt-get install lintian); not judged"
        return
    fi
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    sed 's/^/  lintian: /' "$work/lintian.log"
    local unexplained
    unexplained="$(grep -E '^[EW]: ' "$work/lintian.log" |
        grep -vwF -f <(printf '%s\n' "${expected_lintian_tags[@]:-no tag is expected}") || true)"
    [ -z "$unexplained" ] || fail "lintian tags nobody explained: $unexplained"
}
phase "lintian"
run_lintian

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

secrets_conffile=/etc/marblequill/secrets.txt
# The picker looks in its resources folder, which links to the administrator's file in /etc.
check_secrets_conffile() {
    [ "$(readlink "$root/usr/share/marblequill/secrets.txt")" = "$secrets_conffile" ] ||
        fail "/usr/share/marblequill/secrets.txt does not link to $secrets_conffile"
    chroot "$root" dpkg-query -W -f='${Conffiles}\n' marblequill | grep -qF " $secrets_conffile " ||
        fail "$secrets_conffile is not a conffile"
}
check_secrets_conffile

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
    # Read inside the root, where the link to /etc resolves.
    grep -qxF "PRODUCTION_BASE_URL=$service_url" <(chroot "$root" cat /usr/share/marblequill/secrets.txt) ||
        fail "the package's secrets.txt does not name its service at $service_url"
}

# "Check for Updates..." reads the packaged feed: it names the installed version.
check_update_feed() {
    curl -fsS --max-time 5 "$service_url/update.json" >"$work/update.json" ||
        fail "the packaged service does not serve update.json"
    grep -qF "\"version\": \"$version\"" "$work/update.json" ||
        fail "the packaged update feed does not name the installed version $version: $(cat "$work/update.json")"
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

# dpkg keeps an administrator's edit of a conffile when the package's own version of it is the
# same; the picker still reads the file through its link.
reinstall_over_edited_secrets() {
    local edit="# edited by the administrator on $(date -u +%F)"
    printf '%s\n' "$edit" >>"$root$secrets_conffile"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --reinstall --no-install-recommends /tmp/marblequill.deb \
        >"$work/reinstall.log" 2>&1 || fail "reinstalling: $(tail -n 30 "$work/reinstall.log")"
    grep -qxF "$edit" "$root$secrets_conffile" ||
        fail "reinstalling undid the edit of $secrets_conffile: $(cat "$root$secrets_conffile")"
    grep -qxF "$edit" <(chroot "$root" cat /usr/share/marblequill/secrets.txt) ||
        fail "the picker's resources folder no longer reaches $secrets_conffile"
    check_secrets_conffile
}

# The kept login entry names a program to try first, so sessions skip it once it is gone.
remove_keeps_a_harmless_login_entry() {
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get remove -y marblequill \
        >"$work/remove.log" 2>&1 || fail "apt-get remove: $(tail -n 30 "$work/remove.log")"
    local entry="$root/etc/xdg/autostart/marblequill.desktop"
    [ -f "$entry" ] || fail "apt-get remove took the login entry, a conffile, with it"
    local try_exec
    try_exec="$(sed -n 's/^TryExec=//p' "$entry")"
    [ -n "$try_exec" ] || fail "the login entry has no TryExec"
    ! chroot "$root" sh -c "command -v '$try_exec'" >/dev/null ||
        fail "TryExec=$try_exec is still found after the removal"
    grep -qxF "# edited by the administrator on $(date -u +%F)" "$root$secrets_conffile" ||
        fail "apt-get remove took the administrator's $secrets_conffile"
}

phase "the data service is enabled; starting it as its unit does, and the picker on Xvfb"
check_service_enabled
start_x_server
start_packaged_service
check_update_feed
run_self_check
start_installed_picker
find_full_catalogue_in_grid
sed 's/^/  marblequill: /' "$work/app.log"
for pid in "${pids[@]: -1}"; do kill "$pid" && wait "$pid" 2>/dev/null || true; done
phase "reinstalling over an edited $secrets_conffile, then removing the package"
reinstall_over_edited_secrets
remove_keeps_a_harmless_login_entry
phase "the package installs, runs, reinstalls and goes on a fresh $release_name"
