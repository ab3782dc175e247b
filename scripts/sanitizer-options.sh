# shellcheck shell=bash
# Sourced by the scripts that run tests: every sanitizer run has leak detection on, with the reviewed suppressions of
# what the sanitizers report inside other libraries (tests/support/sanitizers/).
sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/support/sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="suppressions=$sanitizers/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1"
unset sanitizers
