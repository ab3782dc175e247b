#!/usr/bin/env python3
"""Prints how many test cases a CTest JUnit report holds, and how many of them failed and were skipped: "cases failed
skipped".

An entry of a GoogleTest program runs a whole suite, so the cases are read from GoogleTest's summary at the end of
its output (the build's CTestCustom.cmake keeps the end of every output). An entry without that summary (a fuzzer, a
benchmark, a program that crashed or timed out) counts as one case with the entry's result.
Usage: count-test-cases.py <tests.xml>
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

RAN = re.compile(r"^\[==========\] (\d+) tests? from \d+ test suites? ran\.", re.MULTILINE)
SKIPPED = re.compile(r"^\[  SKIPPED \] (\d+) tests?, listed below:", re.MULTILINE)
FAILED = re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below:", re.MULTILINE)


def last_count(pattern, text):
    found = pattern.findall(text)
    return int(found[-1]) if found else 0


def main():
    ran = failed = skipped = 0  # ran counts the skipped cases too
    for entry in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
        status = entry.get("status")
        output = entry.findtext("system-out") or ""
        summaries = RAN.findall(output)
        if not summaries:
            ran += 1
            skipped += status in ("disabled", "notrun")
            failed += status == "fail"
            continue
        ran += int(summaries[-1])
        skipped += last_count(SKIPPED, output)
        if status == "fail":
            # A process that failed after its cases passed (a leak found at its end) counts one of them as failed.
            failed += last_count(FAILED, output) or 1
    print(ran, failed, skipped)

main()
