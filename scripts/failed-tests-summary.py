#!/usr/bin/env python3
"""Prints what each failed test of the last CTest run of a build folder said that tells why it failed.

CTest prints a failed test's whole output where it fails, among the other tests' lines; a reader of the end of a long
run (CI shows only its last few dozen lines) needs the reason next to the counts, so this is kept short. For each failed
entry it names the failed cases with GoogleTest's first lines of their failure messages (from the report the program
wrote, scripts/test_results.py). Where the cases do not tell (a program that wrote no report because it crashed or
timed out, a leak found after every case passed, an entry that runs no GoogleTest program), it prints the output's lines
that name a failure (sanitizer reports, time-outs, crashes and the three lines after each), each once; where none is
found, the output's last lines.
Usage: failed-tests-summary.py <build name> <build folder>
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import test_results

MAX_TESTS = 3
MAX_CASES = 5
MAX_MESSAGE_LINES = 4
MAX_REASON_LINES = 10
LINES_AFTER_A_REASON = 3
TAIL_LINES = 6
# A line longer than this is cut: a test may log lines of kilobytes.
MAX_LINE_LENGTH = 300
REASON = re.compile(r": Failure$|ERROR: \w+Sanitizer|runtime error:|WARNING: ThreadSanitizer|"
                    r"Timeout|timed out|Segmentation fault|Aborted|terminate called")


def reason_lines(lines):
    chosen = []
    after = 0
    for line in lines:
        if REASON.search(line):
            after = LINES_AFTER_A_REASON
        elif after > 0:
            after -= 1
        else:
            continue
        if line.strip() and line not in chosen:
            chosen.append(line)
        if len(chosen) >= MAX_REASON_LINES:
            break
    return chosen


def show(line):
    cut = f" [... {len(line) - MAX_LINE_LENGTH} more characters]" if len(line) > MAX_LINE_LENGTH else ""
    print(f"   {line[:MAX_LINE_LENGTH]}{cut}")


def summarise(build, entry):
    print(f"== {build}: failed: {entry.name} ({entry.seconds} s)")
    failed_cases = [case for case in entry.cases or [] if case.result == test_results.FAILED]
    for case in failed_cases[:MAX_CASES]:
        print(f"   [  FAILED  ] {case.name}")
        for message in case.messages:
            for line in message.splitlines()[:MAX_MESSAGE_LINES]:
                show("  " + line)
    if len(failed_cases) > MAX_CASES:
        print(f"   {len(failed_cases) - MAX_CASES} more failed cases")
    if failed_cases:
        return
    if entry.missing_report():
        print(f"   wrote no test report ({entry.report}): it crashed, was killed or timed out")
    lines = entry.output.splitlines()
    for line in reason_lines(lines) or lines[-TAIL_LINES:]:
        show(line)


def main():
    build, folder = sys.argv[1], sys.argv[2]
    try:
        entries = test_results.build_entries(folder)
    except (OSError, ElementTree.ParseError, subprocess.CalledProcessError, test_results.SharedEntryNames) as error:
        print(f"== {build}: no test report to summarise ({error})")
        return
    failed = [entry for entry in entries if entry.result == test_results.FAILED or entry.missing_report()]
    for entry in failed[:MAX_TESTS]:
        summarise(build, entry)
    if len(failed) > MAX_TESTS:
        print(f"== {build}: {len(failed) - MAX_TESTS} more failed tests, their output is above")


main()
