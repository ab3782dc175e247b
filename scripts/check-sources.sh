#!/usr/bin/env bash
# Source checks that the compilers do not make: project includes name their path, no layer includes a higher one
# (nor does a folder of the interface), nothing below the interface includes a widget, test sources keep their names
# to themselves, the file-local names of a library's sources differ, and every C++ file is formatted as .clang-format
# says.
set -uo pipefail
cd "$(dirname "$0")/.."

# The layers from the bottom up; folders on one line are siblings and do not include each other.
layers=(
    "platform"
    "foundation"
    "usb securechannel"
    "devices"
    "scenes remote telemetry bluetooth"
    "ui"
    "app"
)
# Ranks each folder of the layers (an array's name) by its layer, in the ranks (an associative array's name).
rank_layers() {
    local -n layer_list=$1 folder_ranks=$2
    local i folder
    for i in "${!layer_list[@]}"; do
        for folder in ${layer_list[$i]}; do
            folder_ranks[$folder]=$i
        done
    done
}
declare -A rank
rank_layers layers rank
# The launcher is a program of its own and stands apart: it may use the lowest two layers only.
rank[launcher]=${#layers[@]}

# The interface's own layers, its folders under src/ui from the bottom up, in the same way (src/ui/README.md).
ui_layers=(
    "kit"
    "sliders favorites progress bluetooth sceneparameters"
    "colorpicker presentation"
    "devicelist"
    "devicerow"
    "settings"
    "colors firmware preferences setup"
    "scenes"
)
ui_include='"ui/([^/"]+)/'
# The first folder of an include's path; matched in the shell, as a program a line would be slow.
folder_include='"([^/"]+)/'
declare -A ui_rank
rank_layers ui_layers ui_rank

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

sources=$(git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' \
    'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')

while IFS=: read -r file line text; do
    [ -n "$file" ] && fail "$file:$line: include without its path: $text"
done < <(printf '%s\n' "$sources" | xargs -r grep -n -E '^\s*#\s*include\s+"[^"/]+"' | grep -v -E '\.moc"')

# An include at a place ("file:line") from one folder into another, both named in the ranks (an array's name): the
# folder included must be the same or lie lower. The prefix goes before the folder names in a message.
check_layer() {
    local -n ranks=$1
    local prefix=$2 from=$3 to=$4 place=$5 text=$6
    local from_rank=${from:+${ranks[$from]:-}} to_rank=${to:+${ranks[$to]:-}}
    if [ -z "$from_rank" ] || [ -z "$to_rank" ]; then
        fail "$place: include from or into a folder outside the known layers: $text"
    elif [ "$from" != "$to" ] && [ "$to_rank" -ge "$from_rank" ]; then
        fail "$place: $prefix$from includes the higher or sibling layer $prefix$to: $text"
    fi
}

while IFS=: read -r file line text; do
    [ -n "$file" ] || continue
    from=${file#src/}
    from=${from%%/*}
    to=
    [[ $text =~ $folder_include ]] && to=${BASH_REMATCH[1]}
    if [ "$from" = launcher ] && [ -n "$to" ] && [ -n "${rank[$to]:-}" ]; then
        [ "$to" = launcher ] || [ "${rank[$to]}" -le 1 ] || fail "$file:$line: the launcher includes $to: $text"
    else
        check_layer rank "" "$from" "$to" "$file:$line" "$text"
    fi
    if [ "$from" = ui ] && [ "$to" = ui ]; then
        from=${file#src/ui/}
        from=${from%%/*}
        to=
        [[ $text =~ $ui_include ]] && to=${BASH_REMATCH[1]}
        check_layer ui_rank ui/ "$from" "$to" "$file:$line" "$text"
    fi
done < <(printf '%s\n' "$sources" | grep '^src/' | xargs -r grep -n -E '^\s*#\s*include\s+"[^"]+/')

# Every class header of Qt Widgets counts (QLabel as much as QWidget), read from the installed Qt; the few central
# ones where no Qt is found.
widget_headers="QWidget|QApplication|QMainWindow|QDialog|QtWidgets"
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null)
if [ -n "$qt_headers" ] && [ -d "$qt_headers/QtWidgets" ]; then
    widget_headers=$(find "$qt_headers/QtWidgets" -maxdepth 1 -type f -name 'Q*' ! -name '*.*' -printf '%f\n' |
        sort | paste -sd '|')
fi
while IFS=: read -r file line text; do
    [ -n "$file" ] && fail "$file:$line: a widget below the interface layer: $text"
done < <(printf '%s\n' "$sources" | grep -E '^src/(platform|foundation|usb|securechannel|devices|scenes|remote|telemetry|bluetooth)/' |
    xargs -r grep -n -E "^\\s*#\\s*include\\s+<(QtWidgets/)?($widget_headers)>")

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
