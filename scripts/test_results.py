"""What a CTest run of a build folder found, case by case, for scripts/count-test-cases.py and
scripts/failed-tests-summary.py.

CTest's JUnit report (ctest --output-junit) holds one entry per CTest test with its status and output. An entry of a
GoogleTest program runs a whole suite, so its cases are read from the report GoogleTest writes itself: each such entry
passes the program --gtest_output=xml:<file> (or GTEST_OUTPUT in its environment, through a wrapper script), which
`ctest --show-only=json-v1` tells. GoogleTest writes that file once its cases have run; an entry that should have
written one and did not (it crashed, was killed or timed out) counts as one failed case. An entry that runs no
GoogleTest program (a fuzzer, a benchmark's brief run, a script) counts as one case with the entry's result.
"""

import json
import os
import subprocess
import xml.etree.ElementTree as ElementTree
from collections import Counter
from dataclasses import dataclass, field
from datetime import datetime

PASSED, FAILED, SKIPPED = "passed", "failed", "skipped"
XML_PREFIX = "xml:"


@dataclass
class Case:
    name: str
    result: str
    # GoogleTest's failure messages ("file:line" and what was expected), for a failed case.
    messages: list = field(default_factory=list)


@dataclass
class Entry:
    name: str
    result: str
    seconds: str
    output: str
    # The GoogleTest report the entry should have written; none for an entry that runs no GoogleTest program.
    report: str = None
    # The cases of that report; none when there is no report.
    cases: list = None

    def missing_report(self):
        return self.report is not None and self.cases is None and self.result != SKIPPED


def report_paths(listing):
    """{entry name: GoogleTest report path} from the text of `ctest --show-only=json-v1`."""
    paths = {}
    for test in json.loads(listing).get("tests", []):
        outputs = [argument[len("--gtest_output="):] for argument in test.get("command", [])
                   if argument.startswith("--gtest_output=")]
        for prop in test.get("properties", []):
            if prop.get("name") == "ENVIRONMENT":
                outputs += [value[len("GTEST_OUTPUT="):] for value in prop.get("value", [])
                            if value.startswith("GTEST_OUTPUT=")]
        outputs = [output[len(XML_PREFIX):] for output in outputs if output.startswith(XML_PREFIX)]
        if outputs:
            paths[test["name"]] = outputs[-1]
    return paths


def read_cases(path, run_start):
    """The cases of a GoogleTest XML report; none when the file is not there, not whole or from an earlier run."""
    try:
        if os.path.getmtime(path) < run_start:
            return None
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    cases = []
    for case in root.iter("testcase"):
        # A case left out by the filter is not written; a disabled one is, as not run.
        if case.get("status") != "run":
            continue
        name = f"{case.get('classname')}.{case.get('name')}"
        failures = [failure.get("message") or failure.text or "" for failure in case.iter("failure")]
        if failures:
            cases.append(Case(name, FAILED, failures))
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            cases.append(Case(name, SKIPPED))
        else:
            cases.append(Case(name, PASSED))
    return cases


def entry_result(status):
    if status in ("disabled", "notrun"):
        return SKIPPED
    return FAILED if status == "fail" else PASSED


class SharedEntryNames(Exception):
    """Two CTest entries of one name: their results cannot be told apart, and the suite entries of two programs with a
    suite of that name write one report file, each over the other's."""

    def __init__(self, names):
        super().__init__("more than one CTest entry is named " + ", ".join(names) +
                         ": their cases cannot be counted; give the suites names of their own")


def check_entry_names(listing):
    names = Counter(test["name"] for test in json.loads(listing).get("tests", []))
    shared = sorted(name for name, count in names.items() if count > 1)
    if shared:
        raise SharedEntryNames(shared)


def read_entries(junit_path, listing):
    """The entries of CTest's JUnit report, each with its GoogleTest cases where it wrote them."""
    check_entry_names(listing)
    paths = report_paths(listing)
    report = ElementTree.parse(junit_path).getroot()
    # When the run started, in local time to the second: a GoogleTest report older than that is an earlier run's.
    run_start = datetime.fromisoformat(report.get("timestamp")).timestamp() if report.get("timestamp") else 0
    entries = []
    for testcase in report.iter("testcase"):
        name = testcase.get("name")
        entry = Entry(name, entry_result(testcase.get("status")), testcase.get("time"),
                      testcase.findtext("system-out") or "", paths.get(name))
        if entry.report is not None:
            entry.cases = read_cases(entry.report, run_start)
        entries.append(entry)
    return entries


def ctest_listing(folder):
    return subprocess.run(["ctest", "--test-dir", folder, "--show-only=json-v1"], capture_output=True, text=True,
                          check=True).stdout


def build_entries(folder):
    """The entries of the last run in a build folder (its tests.xml, as scripts/test.sh has ctest write it)."""
    return read_entries(os.path.join(folder, "tests.xml"), ctest_listing(folder))


def counts(entries):
    """(cases, failed, skipped) over the entries; cases counts the skipped ones too."""
    cases = failed = skipped = 0
    for entry in entries:
        if entry.cases is None:
            cases += 1
            failed += entry.result == FAILED or entry.missing_report()
            skipped += entry.result == SKIPPED
            continue
        cases += len(entry.cases)
        skipped += sum(case.result == SKIPPED for case in entry.cases)
        failed_cases = sum(case.result == FAILED for case in entry.cases)
        # A process that failed after its cases passed (a leak found at its end) counts one of them as failed.
        failed += max(failed_cases, 1) if entry.result == FAILED else failed_cases
    return cases, failed, skipped
