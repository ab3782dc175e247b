#!/usr/bin/env python3
"""Prints what each failed test of a CTest JUnit report said that tells why it failed.

CTest prints a failed test's whole output where it fails, among the other tests' lines; a reader of the end of a long
run (CI shows only its last few dozen lines) needs the reason next to the counts, so this is kept short. For each failed
test it prints the lines that name a failure (GoogleTest's failure lines and the three after them, the failed cases' names, sanitizer reports,
timeouts), each once; where none is found, the output's last lines.
Usage: failed-tests-summary.py <build name> <tests.xml>
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

MAX_TESTS = 3
MAX_REASON_LINES = 10
LINES_AFTER_A_REASON = 3
TAIL_LINES = 6
# A line longer than this is cut: a test may log lines of kilobytes.
MAX_LINE_LENGTH = 300
REASON = re.compile(r": Failure$|ERROR: \w+Sanitizer|runtime error:|WARNING: ThreadSanitizer|"
                    r"Timeout|timed out|Segmentation fault|Aborted|terminate called")
# GoogleTest's line for a failed case, and the list it repeats them in at the end.
FAILED_CASE = re.compile(r"\[  FAILED  \] \w+(/\w+)?\.\w+ \(")
FAILED_LIST = re.compile(r"\[  FAILED  \] \d+ tests?, listed below")


def reason_lines(lines):
    chosen = []
    after = 0
    for line in lines:
        if FAILED_LIST.search(line):
            break
        if REASON.search(line):
            after = LINES_AFTER_A_REASON
        elif FAILED_CASE.search(line):
            after = 0
        elif after > 0:
            after -= 1
        else:
            continue
        if line.strip() and line not in chosen:
            chosen.append(line)
        if len(chosen) >= MAX_REASON_LINES:
            break
    return chosen


def main():
    build, report = sys.argv[1], sys.argv[2]
    try:
        cases = ElementTree.parse(report).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"== {build}: no test report to summarise ({error})")
        return
    failed = [case for case in cases if case.get("status") == "fail"]
    for case in failed[:MAX_TESTS]:
        lines = (case.findtext("system-out") or "").splitlines()
        print(f"== {build}: failed: {case.get('name')} ({case.get('time')} s)")
        for line in reason_lines(lines) or lines[-TAIL_LINES:]:
            cut = f" [... {len(line) - MAX_LINE_LENGTH} more characters]" if len(line) > MAX_LINE_LENGTH else ""
            print(f"   {line[:MAX_LINE_LENGTH]}{cut}")
    if len(failed) > MAX_TESTS:
        print(f"== {build}: {len(failed) - MAX_TESTS} more failed tests, their output is above")


main()
