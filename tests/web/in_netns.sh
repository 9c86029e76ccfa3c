#!/usr/bin/env bash
# Runs a command in a network namespace of its own, made for it and removed
# after it: loopback and one veth pair inside (10.231.0.1 on web0, 10.231.0.2
# on web1), so that browsers in it gather ICE candidates on a machine without
# a network (it needs a default route too, which goes to web1), and its
# ports are its own. Needs root (exit 77, "skipped", else).
#   in_netns.sh COMMAND [ARG...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: this test makes a network namespace of its own, which needs root (CI runs as root)"
  exit 77
fi
command -v ip > /dev/null || { echo "in_netns.sh: ip (iproute2) is missing" >&2; exit 1; }
ns=chess-web-$$-$RANDOM
ip netns add "$ns"
trap 'ip netns del "$ns" 2>/dev/null || true' EXIT
ip -n "$ns" link set lo up
ip -n "$ns" link add web0 type veth peer name web1
ip -n "$ns" addr add 10.231.0.1/24 dev web0
ip -n "$ns" addr add 10.231.0.2/24 dev web1
ip -n "$ns" link set web0 up
ip -n "$ns" link set web1 up
# Chromium gathers candidates only with a default route.
ip -n "$ns" route add default via 10.231.0.2 dev web0
status=0
ip netns exec "$ns" "$@" || status=$?
exit "$status"
