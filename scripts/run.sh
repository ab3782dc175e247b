#!/usr/bin/env bash
# Installs what is missing, builds Lumidock and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDOCK_TESTS=OFF -DLUMIDOCK_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target lumidock
exec build/release/src/app/lumidock "$@"
