#!/bin/sh
# compile-syntax-only.sh <compile command...>: runs a compile given -fsyntax-only, which writes no object file, then
# makes the empty one the build waits for (after -o), so that the build takes the source as checked.
"$@" || exit
output=
take_next=false
for argument in "$@"; do
    if [ "$take_next" = true ]; then
        output=$argument
    fi
    take_next=false
    if [ "$argument" = -o ]; then
        take_next=true
    fi
done
: >"$output"
