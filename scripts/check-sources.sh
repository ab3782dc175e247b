#!/usr/bin/env bash
# Source checks that the compilers do not make: project includes name their path, no layer includes a higher one
# (nor does a folder of the interface, a test, a benchmark or a fuzz target), nothing below the interface includes a
# widget, no test double lives under src/, only the tests' support reaches a light's documents, the interface and the
# program let go of a window only through ModalSession, test sources keep their names to themselves, the file-local
# names of a library's sources differ, and every C++ file is formatted as .clang-format says.
set -uo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

sources=$(git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' \
    'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')

# Every project include, quoted or in angle brackets, against the layers of README.md and src/ui/README.md.
while read -r text; do
    [ -n "$text" ] && fail "$text"
done < <(printf '%s\n' "$sources" | scripts/check-includes.py)

# A window goes through ModalSession, which waits for the keys the accessibility bridge still holds for it; every other
# deletion in src/ui and src/app says why it deletes no window (scripts/check-window-deletes.py).
while read -r text; do
    [ -n "$text" ] && fail "$text"
done < <(printf '%s\n' "$sources" | scripts/check-window-deletes.py)

# A light hands its documents to its own parts and, for the key only they define, to the tests: the key is defined
# in tests/support/LightRecords.h alone.
while read -r place; do
    [ -n "$place" ] && fail "$place: LightDevice::RecordsKey is the tests' way in to a light's documents (tests/support)"
done < <(printf '%s\n' "$sources" | grep -vx 'tests/support/LightRecords.h' |
    xargs -r grep -nE '\b(struct|class)[[:space:]]+(LightDevice::)?RecordsKey\b[[:space:]]*(final|:|\{|$)' |
    cut -d: -f1,2)

# Every source of a test program keeps its names in a namespace of its own, so that a unity build, which compiles
# a folder's test sources as one, cannot make a call pick another file's helper (cmake/LumidockTest.cmake).
test_sources=$(find tests -name CMakeLists.txt -print0 | xargs -0 awk '
    FNR == 1 { folder = FILENAME; sub(/\/CMakeLists.txt$/, "", folder) }
    { sub(/#.*/, "") }
    /lumidock_add_test[ \t]*\(/ { inside = 1; mode = ""; sub(/.*lumidock_add_test[ \t]*\(/, "") }
    inside {
        closing = index($0, ")")
        if (closing) { $0 = substr($0, 1, closing - 1) }
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^(NAME|SOURCES|LIBS|TIMEOUT|THREADS)$/) { mode = $i }
            else if (mode == "SOURCES" && $i ~ /\.cpp$/) {
                file = $i
                if (!sub(/^\$\{PROJECT_SOURCE_DIR\}\//, "", file)) {
                    sub(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\//, "", file)
                    file = folder "/" file
                }
                print file
            }
        }
        if (closing) { inside = 0 }
    }' | sort -u)
while read -r file; do
    [ -n "$file" ] || continue
    awk '
        function other(line) { return line !~ /^[ \t]*$/ && line !~ /^[ \t]*\/\// && line !~ /^[ \t]*#/ }
        { lines[NR] = $0 }
        $0 == "namespace LUMIDOCK_UNITY_ID {" { opened++ }
        END {
            first = 1
            while (first <= NR && !other(lines[first])) { first++ }
            last = NR
            while (last > 0 && (lines[last] ~ /^[ \t]*$/ || lines[last] ~ /^[ \t]*\/\//)) { last-- }
            ok = opened == 1 && lines[first] == "namespace {" && lines[first + 1] == "namespace LUMIDOCK_UNITY_ID {" &&
                 lines[last - 1] == "} // namespace LUMIDOCK_UNITY_ID" && lines[last] == "} // namespace"
            exit !ok
        }' "$file" ||
        fail "$file: a test source keeps everything after its includes in namespace { namespace LUMIDOCK_UNITY_ID {"
done <<<"$test_sources"

# The sanitizer builds compile each library's sources in unity batches (cmake/LumidockBuild.cmake).
while read -r text; do
    [ -n "$text" ] && fail "$text"
done < <(printf '%s\n' "$sources" | grep '^src/' | scripts/check-file-local-names.py)

while read -r file; do
    [ -n "$file" ] && fail "$file: not formatted as .clang-format says (run clang-format -i on it)"
done < <(printf '%s\n' "$sources" | xargs -r -P "$(nproc)" -n 40 clang-format --dry-run 2>&1 |
    sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: warning: code should be clang-formatted.*/\1/p' | sort -u)

if [ "$failures" -gt 0 ]; then
    echo "source checks: $failures failed"
    exit 1
fi
echo "source checks: passed"
