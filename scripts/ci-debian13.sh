#!/usr/bin/env bash
# The whole suite on Debian 13 (trixie): makes a fresh Debian 13 root with mmdebstrap from the
# Debian mirror, copies this source tree into it, installs there what scripts/install-deps.sh
# names for that release, runs the README's test command (scripts/test.sh) inside it with only a
# loopback interface of its own, then builds the Debian 13 package there and checks it on
# another fresh Debian 13 root (packaging/check-deb.sh). Any failure inside the root fails.
#
#   sudo scripts/ci-debian13.sh [arguments for ctest...]
#
# MQ_DEBIAN13_ROOT names a root to use instead of a new one (made there when missing, kept
# afterwards); MQ_DEBIAN_MIRROR the mirror. Exits 77, having said why, when it cannot run here:
# not root, mmdebstrap missing, or the mirror not answering.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS

skip() {
    echo "ci-debian13: skipped: $*"
    exit 77
}
phase() { printf 'ci-debian13: [%4ds] %s\n' $((SECONDS - started)) "$*"; }

[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in mmdebstrap unshare chroot ip curl; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
mirror="$("$source_dir/scripts/debian-mirror.sh" trixie 2>&1)" || skip "$mirror"

root="${MQ_DEBIAN13_ROOT:-}"
if [ -z "$root" ]; then
    root="$(mktemp -d /var/tmp/mq-debian13-XXXXXX)"
    trap 'end_root_processes; rm -rf --one-file-system "$root"' EXIT
else
    mkdir -p "$root"
    root="$(cd "$root" && pwd)"
    trap end_root_processes EXIT
fi

# What the tests started and left running (a daemon that outlived its session) would keep the
# root busy: each process whose root is this one is ours.
end_root_processes() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill "${process#/proc/}" 2>/dev/null
    done
    return 0
}

in_root() { "$source_dir/scripts/in-root.sh" "$@"; }

if [ ! -e "$root/etc/os-release" ]; then
    phase "mmdebstrap --variant=apt trixie from $mirror"
    mmdebstrap --variant=apt --include=git,ca-certificates trixie "$root" "$mirror"
fi
# The certificate authorities this machine added are the root's too, so that the npm registry
# answers there as it does here.
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
in_root "$root" update-ca-certificates >/dev/null

# The build beside the sources, not in them: a root that is used again builds only what changed.
phase "copying the source tree into the root"
rm -rf "$root/src"
mkdir -p "$root/src"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --ignore-failed-read -T - -cf - | tar -C "$root/src" -xf -
# Without debug information and without the downloaded packages once installed: the root then
# takes about 7 GB rather than 10.
build=(env MQ_BUILD_DIR=/build MQ_BUILD_TYPE=Release MQ_BUILD_JOBS="${MQ_BUILD_JOBS:-$(nproc)}")

# The build fetches the catalogue's npm packages: done here, where the network is.
phase "installing what scripts/install-deps.sh names, and building"
in_root "$root" "${build[@]}" sh -c '/src/scripts/install-deps.sh && apt-get clean &&
    /src/scripts/build.sh'

phase "the README's test command, inside the root with only a loopback interface"
in_root --offline "$root" "${build[@]}" /src/scripts/test.sh "$@"

phase "the Debian 13 package, on a fresh Debian 13 root"
in_root "$root" env MQ_DEBIAN_MIRROR="$mirror" /src/packaging/check-deb.sh /build
phase "done: the suite passes on Debian 13 and the package installs and runs there"
