#!/usr/bin/env python3
"""Prints what each failed test of a CTest JUnit report said that tells why it failed.

CTest prints a failed test's whole output where it fails, among the other tests' lines; a reader of the end of a long
run (CI shows its end) needs the reason next to the counts. For each failed test this prints the lines that name a
failure (GoogleTest's failure lines and the few after them, sanitizer reports, timeouts), then the output's last lines.
Usage: failed-tests-summary.py <build name> <tests.xml>
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

MAX_TESTS = 3
MAX_REASON_LINES = 25
LINES_AFTER_A_REASON = 4
TAIL_LINES = 15
REASON = re.compile(r": Failure$|\[  FAILED  \]|ERROR: \w+Sanitizer|runtime error:|WARNING: ThreadSanitizer|"
                    r"Timeout|timed out|Segmentation fault|Aborted|terminate called")


def reason_lines(lines):
    chosen = []
    after = 0
    for line in lines:
        if REASON.search(line):
            after = LINES_AFTER_A_REASON
            chosen.append(line)
        elif after > 0:
            after -= 1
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
        output = case.findtext("system-out") or ""
        lines = output.splitlines()
        print(f"== {build}: failed: {case.get('name')} ({case.get('time')} s)")
        for line in reason_lines(lines):
            print(f"   {line}")
        print("   ... the output's end:")
        for line in lines[-TAIL_LINES:]:
            print(f"   {line}")
    if len(failed) > MAX_TESTS:
        print(f"== {build}: {len(failed) - MAX_TESTS} more failed tests, their output is above")


main()
