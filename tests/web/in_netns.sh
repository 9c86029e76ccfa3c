#!/usr/bin/env bash
# Runs a command in a network namespace of its own, made for it and gone with
# it, for tests and benchmarks that need two devices on one machine:
#
#   in_netns.sh COMMAND [ARG...]
#
# What the command finds there, which the tests that use it rely on:
#   - loopback up, and one veth pair: 10.231.0.1/24 on web0 and 10.231.0.2/24
#     on web1, both up, and a default route through web0 (Chromium gathers ICE
#     candidates only with one), so that a browser gathers candidates on a
#     machine without a network and a TURN server can listen on 10.231.0.1;
#   - ports of its own: nothing outside sees or takes them;
#   - the same files, user's files and environment as outside. As a user who
#     is not root the namespace is an unprivileged user namespace whose root
#     is that user (`unshare --user --map-root-user --net`): the command runs
#     as uid 0 there, with no more rights on the files than the user has.
# Its exit status is the command's. Where no namespace can be made (user
# namespaces switched off, iproute2 missing) it says why in one line beginning
# "skipped:" and exits with 77, which ctest counts as skipped.
# The command finds IN_NETNS_INSIDE=1 in its environment.
set -euo pipefail
if [ "${IN_NETNS_INSIDE:-}" = setup ]; then
  # Inside the new namespace: the links, then the command.
  shift
  # No IPv6: its addresses come a moment after the links, and a browser that
  # sees the network change then drops the page's requests.
  for knob in /proc/sys/net/ipv6/conf/all/disable_ipv6 /proc/sys/net/ipv6/conf/default/disable_ipv6; do
    [ -w "$knob" ] && echo 1 > "$knob"
  done
  ip link set lo up
  ip link add web0 type veth peer name web1
  ip link set web0 addrgenmode none 2> /dev/null || true
  ip link set web1 addrgenmode none 2> /dev/null || true
  ip addr add 10.231.0.1/24 dev web0
  ip addr add 10.231.0.2/24 dev web1
  ip link set web0 up
  ip link set web1 up
  ip route add default via 10.231.0.2 dev web0
  # The command starts once both ends are up, with every address settled.
  for _ in $(seq 500); do
    [ "$(ip -o link show up | grep -c 'web[01]@.* state UP ')" = 2 ] &&
      [ -z "$(ip addr show tentative)" ] && break
    sleep 0.01
  done
  export IN_NETNS_INSIDE=1
  exec "$@"
fi

skip() {
  echo "skipped: $1"
  exit 77
}
command -v ip > /dev/null || skip "ip (iproute2) is missing, which makes the test's network namespace"
command -v unshare > /dev/null || skip "unshare (util-linux) is missing, which makes the test's network namespace"
if [ "$(id -u)" -eq 0 ]; then
  unshare=(unshare --net)
else
  unshare=(unshare --user --map-root-user --net)
fi
# A namespace that cannot be made is said, with the kernel's reason.
if ! why=$("${unshare[@]}" ip link add probe0 type veth peer name probe1 2>&1); then
  if [ "$(id -u)" -ne 0 ]; then
    limit=$(cat /proc/sys/user/max_user_namespaces 2>/dev/null || echo '?')
    clone=$(cat /proc/sys/kernel/unprivileged_userns_clone 2>/dev/null || echo 'absent')
    skip "this machine lets no user who is not root make a user and network namespace ($why; user.max_user_namespaces=$limit, kernel.unprivileged_userns_clone=$clone), which this test's two devices need"
  fi
  skip "no network namespace can be made here ($why), which this test's two devices need"
fi
IN_NETNS_INSIDE=setup exec "${unshare[@]}" "$0" setup "$@"
