#!/bin/sh
# Runs a program inside private network, mount and process namespaces that hold their own system D-Bus and their
# own avahi-daemon, restricted to the loopback interface (with the addresses 127.0.0.1 to 127.0.0.40). DNS-SD tests
# so announce nothing on a real network and never touch the machine's own daemons. The daemons are stopped by
# their process ids when the program ends; should this script be killed instead, the process namespace takes them
# down with it. Passes the program's exit status on.
#
# Exits 77 (a skipped test for CTest) where no such namespace can be made: without root, or without the tools that
# scripts/install-deps.sh installs.
#
# Usage: with-private-avahi.sh PROGRAM [ARGUMENT...]

skip() {
    echo "skipped: $1"
    exit 77
}

if [ "${1:-}" != "--inside" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        skip "a private avahi-daemon needs root (it runs in its own network and mount namespaces)"
    fi
    for tool in unshare ip dbus-daemon dbus-send avahi-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            skip "$tool is missing: run scripts/install-deps.sh"
        fi
    done
    if ! unshare --net --mount --pid --fork true 2>/dev/null; then
        skip "network, mount and process namespaces are not available here"
    fi
    exec unshare --net --mount --pid --fork --kill-child --mount-proc --propagation private sh "$0" --inside "$@"
fi
shift
set -eu

# Inside: /run is a fresh tmpfs, so the sockets and pid files below are private to this namespace.
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon
ip link set lo up
n=2
while [ "$n" -le 40 ]; do
    ip addr add "127.0.0.$n/8" dev lo
    n=$((n + 1))
done

dbus_pid=""
stop_daemons() {
    # The program may have restarted the avahi-daemon: its pid file names the one running now.
    avahi_pid=$(cat /run/avahi-daemon/pid 2>/dev/null || true)
    for pid in $avahi_pid $dbus_pid; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_daemons EXIT
trap 'exit 143' TERM INT

dbus_pid=$(dbus-daemon --system --fork --print-pid | head -n 1)

config=/run/lumidock-avahi-daemon.conf
cat >"$config" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
CONF
avahi-daemon -f "$config" --daemonize --no-drop-root --no-chroot

# Wait (at most 10 s) until the daemon is registered on the bus and has finished probing its host name.
tries=0
until dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
    2>/dev/null | grep -q 'int32 2'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "avahi-daemon did not come up" >&2
        exit 1
    fi
    sleep 0.1
done

# The program learns that it runs beside the private daemon, and where that daemon's configuration is (to restart it).
export LUMIDOCK_PRIVATE_AVAHI=1
export LUMIDOCK_AVAHI_CONFIG="$config"
status=0
"$@" || status=$?
exit "$status"
