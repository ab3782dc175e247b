#!/usr/bin/env bash
# Installs what is missing, then builds and runs the tests in three builds:
# - normal (gcc, warnings as errors): every test, and every benchmark once, briefly;
# - sanitizer (clang, AddressSanitizer + UndefinedBehaviorSanitizer): every test, and the fuzz targets for a bounded
#   time;
# - threads (clang, ThreadSanitizer): only the test units whose code runs threads of its own, and the check that every
#   source under src compiles alone (the builds compile the libraries in unity batches, which would hide a source
#   that forgets an include).
# Prints how many tests ran, passed, were skipped and failed in each build. Needs root: the tests in private
# namespaces (a private avahi-daemon, ICMP in a network of its own) cannot run without it, and a run without them
# would not test everything.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/test.sh needs root: the tests in private namespaces cannot run without it" >&2
    exit 1
fi

scripts/install-deps.sh
scripts/check-sources.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumidock-ccache}"
# Cache hits across clones in different folders (CI clones afresh each run): paths are made relative to the tree.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# Sources compiled with a precompiled header are cached too.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CTEST_OUTPUT_ON_FAILURE=1
# Most tests wait (timers, daemons, child programs), so two run per core; the ones that keep a core busy (fuzzers,
# benchmarks, the programs run in private namespaces: RESOURCE_GROUPS "cores:1") share a pool of one slot a core,
# which CTest reads from this file.
test_jobs=$((jobs * 2))
resource_spec=$(mktemp)
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' "$jobs" \
    >"$resource_spec"

source scripts/sanitizer-options.sh

counts=()
timings=()
# What the failed tests said, printed again at the end, next to the counts.
failure_reasons=$(mktemp)
trap 'rm -f "$resource_spec" "$failure_reasons"' EXIT
failures=0
all_passed=0
all_failed=0
all_skipped=0

# timed <label> <command...>: runs the command and notes its wall time and the CPU time (user + system) of the
# processes it started, as the kernel accounts them to this shell once they have been waited for.
children_cpu_ticks() {
    local fields
    read -r -a fields <"/proc/$$/stat"
    # cutime and cstime: fields 16 and 17, counted after the command name (which has no spaces here).
    echo $((fields[15] + fields[16]))
}
timed() {
    local label=$1 status=0 start_wall start_cpu
    shift
    start_wall=$(date +%s.%N)
    start_cpu=$(children_cpu_ticks)
    "$@" || status=$?
    timings+=("$(awk -v label="$label" -v wall="$(date +%s.%N)" -v start_wall="$start_wall" \
        -v cpu="$(children_cpu_ticks)" -v start_cpu="$start_cpu" -v tick="$(getconf CLK_TCK)" \
        'BEGIN { printf "%-32s %8.1f s wall %9.1f s CPU", label, wall - start_wall, (cpu - start_cpu) / tick }')")
    return "$status"
}

# run_tests <build folder> <name>: runs the build's tests, then notes and prints its counts. A failure ends the run
# only after the last build, so that every build's counts are seen.
run_tests() {
    local folder=$1 name=$2 status=0
    timed "$name: tests" ctest --test-dir "$folder" --output-on-failure -j "$test_jobs" \
        --resource-spec-file "$resource_spec" --output-junit tests.xml || status=$?
    local total failed skipped counted
    # An entry runs a suite of cases: the counts are of cases, from the reports GoogleTest wrote. A run whose cases
    # cannot be counted fails; the summary of its failures says why.
    if ! counted=$(scripts/count-test-cases.py "$folder"); then
        status=1
        counted="0 0 0"
    fi
    read -r total failed skipped <<<"$counted"
    counts+=("$name: $((total - skipped)) ran, $((total - skipped - failed)) passed, $skipped skipped, $failed failed")
    all_passed=$((all_passed + total - skipped - failed))
    all_failed=$((all_failed + failed))
    all_skipped=$((all_skipped + skipped))
    echo "== ${counts[-1]}"
    # A program that ended well without writing its report (scripts/test_results.py) failed too.
    if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
        failures=$((failures + 1))
        scripts/failed-tests-summary.py "$name" "$folder" >>"$failure_reasons" || true
    fi
}

echo "== normal build"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDOCK_WERROR=ON \
    -DLUMIDOCK_LINE_TABLES=ON -DLUMIDOCK_UNITY_SOURCES=ON
timed "normal build: build" cmake --build build/ci -j "$jobs"
run_tests build/ci "normal build"

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIDOCK_WERROR=ON -DLUMIDOCK_LINE_TABLES=ON \
    -DLUMIDOCK_SANITIZE=ON -DLUMIDOCK_FUZZ=ON -DLUMIDOCK_BENCH=OFF -DLUMIDOCK_UNITY_SOURCES=ON \
    -DCMAKE_CXX_COMPILER=clang++
timed "sanitizer build: build" cmake --build build/asan -j "$jobs"
run_tests build/asan "sanitizer build"

echo "== thread sanitizer build"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIDOCK_WERROR=ON -DLUMIDOCK_LINE_TABLES=ON \
    -DLUMIDOCK_THREAD_SANITIZE=ON -DLUMIDOCK_BENCH=OFF -DLUMIDOCK_UNITY_SOURCES=ON -DLUMIDOCK_CHECK_INCLUDES=ON \
    -DCMAKE_CXX_COMPILER=clang++
timed "thread sanitizer build: build" cmake --build build/tsan -j "$jobs" --target lumidock_tests \
    lumidock_include_check
run_tests build/tsan "thread sanitizer build"

if [ "$failures" -ne 0 ]; then
    cat "$failure_reasons"
    printf '%s\n' "== tests failed" "${counts[@]}"
else
    printf '%s\n' "== all tests passed" "${counts[@]}"
fi
echo "== time"
printf '%s\n' "${timings[@]}"
echo "total: $all_passed passed, $all_failed failed, $all_skipped skipped"
[ "$failures" -eq 0 ]
