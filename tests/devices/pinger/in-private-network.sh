#!/bin/sh
# Runs a program in a new network namespace with loopback up and ICMP datagram sockets open to every group.
# Exits 77 (skipped) where no namespace can be made.
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: a private network namespace needs root"
    exit 77
fi
if ! unshare --net true 2>/dev/null; then
    echo "skipped: network namespaces are not available here"
    exit 77
fi
exec unshare --net sh -c 'ip link set lo up && echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range && exec "$@"' sh "$@"
