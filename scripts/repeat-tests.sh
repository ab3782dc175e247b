#!/usr/bin/env bash
# Runs the whole test suite of a build folder, or the entries whose names match a regular expression, N times in a
# row on two cores, to find the tests that fail only now and then. Stops at the first round with a failure and names
# the round and the tests that failed; that round's whole output stays in <build folder>/repeat-tests.log.
#
# Usage: scripts/repeat-tests.sh N [build folder [regex]]   (default build/ci and every entry; the cores:
# LUMIDOCK_TEST_CORES, default 0,1). The end-to-end set: scripts/repeat-tests.sh 20 build/ci end_to_end
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/repeat-tests.sh N [build folder [regex]]"
rounds=${1:-}
folder=${2:-build/ci}
selection=()
if [ -n "${3:-}" ]; then
    selection=(-R "$3")
fi
cores=${LUMIDOCK_TEST_CORES:-0,1}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
fi
if [ ! -f "$folder/CTestTestfile.cmake" ]; then
    echo "$folder holds no built tests: build it first ($usage)" >&2
    exit 2
fi

source scripts/sanitizer-options.sh
log="$folder/repeat-tests.log"
for round in $(seq 1 "$rounds"); do
    started=$SECONDS
    if ! taskset -c "$cores" ctest --test-dir "$folder" "${selection[@]}" --output-on-failure -j 2 >"$log" 2>&1; then
        echo "round $round of $rounds failed; the failed tests:"
        sed -n '/The following tests FAILED:/,$p' "$log" | sed '1d;/^Errors while running CTest/d'
        echo "the whole output of round $round: $log"
        exit 1
    fi
    echo "round $round of $rounds passed ($(grep -E '^[0-9]+% tests passed' "$log")) in $((SECONDS - started)) s"
done
echo "all $rounds rounds passed"
