#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build (gcc) and an AddressSanitizer +
# UndefinedBehaviorSanitizer build (clang) that also runs the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-sources.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumidock-ccache}"
# Cache hits across clones in different folders (CI clones afresh each run): paths are made relative to the tree.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDOCK_WERROR=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIDOCK_WERROR=ON -DLUMIDOCK_SANITIZE=ON \
    -DLUMIDOCK_FUZZ=ON -DLUMIDOCK_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
