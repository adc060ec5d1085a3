#!/usr/bin/env bash
# Prints the Debian mirror to make fresh roots from, once it has answered for the given release:
# MQ_DEBIAN_MIRROR, else the first Debian mirror in apt's sources. Exits 77, having said why on
# standard error, when there is none or it does not answer.
#
#   scripts/debian-mirror.sh <release codename>
set -euo pipefail
release="${1:?usage: debian-mirror.sh <release codename>}"

mirror="${MQ_DEBIAN_MIRROR:-}"
if [ -z "$mirror" ]; then
    sources="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
    mirror="$(grep -oE '^(URIs:[[:space:]]*|deb[[:space:]]+)[^[:space:][]+' <<<"$sources" |
        awk '{print $NF}' | grep -E '/debian/?$' | sed -n 1p || true)"
fi
if [ -z "$mirror" ]; then
    echo "no Debian mirror in apt's sources; set MQ_DEBIAN_MIRROR" >&2
    exit 77
fi
if ! curl -fsS --max-time 15 -o /dev/null "${mirror%/}/dists/$release/Release"; then
    echo "Debian's archive at $mirror does not answer for $release" >&2
    exit 77
fi
echo "$mirror"
