#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lumidock needs. Idempotent; run as root
# (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-dev
    lld
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev qt6-declarative-dev qt6-connectivity-dev qt6-l10n-tools
    libgl-dev
    nlohmann-json3-dev libssl-dev openssl zlib1g-dev libudev-dev libavahi-client-dev libplist-dev libsystemd-dev
    libsqlite3-dev libunwind-dev libxcb1-dev
    avahi-daemon avahi-utils libnss-mdns dbus desktop-file-utils iproute2 nftables python3-websockets
    xvfb x11-xkb-utils x11-utils openbox trayer xdotool at-spi2-core
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
    googletest libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
