#!/usr/bin/env bash
# Runs a command as root inside a Debian root (one made by mmdebstrap), in a mount namespace of
# its own: /proc, /sys, /dev with /dev/pts, and a /dev/shm of its own (Wayland clients need one)
# are mounted there and vanish with the namespace. With --offline the command also gets a network
# namespace with only the loopback interface, up, so that the X servers that tests find with
# -displayfd and the ports they open stay inside the root.
#
#   scripts/in-root.sh [--offline] <root> <command> [arguments...]
set -euo pipefail

offline=""
if [ "${1:-}" = --offline ]; then
    offline=--offline
    shift
fi
root="$(cd "${1:?usage: in-root.sh [--offline] <root> <command> [arguments...]}" && pwd)"
shift

if [ "${MQ_IN_ROOT_NAMESPACE:-}" != "$root" ]; then
    namespaces=(--mount --propagation private)
    [ -n "$offline" ] && namespaces+=(--net)
    MQ_IN_ROOT_NAMESPACE="$root" exec unshare "${namespaces[@]}" "$0" $offline "$root" "$@"
fi

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
if [ -n "$offline" ]; then
    ip link set lo up
else
    cp /etc/resolv.conf "$root/etc/resolv.conf"
fi
exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "$@"
