"""scripts/test_results.py: the test command's counts and failure summary over a small CTest run."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPTS = os.path.join(os.environ.get("LUMIDOCK_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                       "scripts")
RUN_START = "2026-01-02T03:04:05"

# (entry name, CTest's status, how it reports: "argument", "environment" or None for no GoogleTest report,
#  the GoogleTest report it wrote or None, its output)
PASSED_CASE = '<testcase name="Works" status="run" result="completed" classname="{suite}" />'
SKIPPED_CASE = ('<testcase name="NeedsRoot" status="run" result="skipped" classname="{suite}">'
                '<skipped message="no root"/></testcase>')
FAILED_CASE = ('<testcase name="Breaks" status="run" result="completed" classname="{suite}">'
               '<failure message="Light.cpp:12&#x0A;Expected: 3&#x0A;  Actual: 4" type=""/></testcase>')
DISABLED_CASE = '<testcase name="DISABLED_Later" status="notrun" result="suppressed" classname="{suite}" />'
ENTRIES = [
    ("PassingSuite", "run", "argument", [PASSED_CASE, PASSED_CASE, SKIPPED_CASE, DISABLED_CASE], ""),
    ("FailingSuite", "fail", "argument", [PASSED_CASE, FAILED_CASE], "[  FAILED  ] FailingSuite.Breaks\n"),
    ("CrashingSuite", "fail", "argument", None, "[ RUN      ] CrashingSuite.Works\nSegmentation fault\n"),
    ("LeakingSuite", "fail", "argument", [PASSED_CASE],
     "[  PASSED  ] 1 test.\n==1==ERROR: LeakSanitizer: detected memory leaks\n"),
    ("AllSkippedSuite", "notrun", "argument", [SKIPPED_CASE], ""),
    ("wrapped_private_daemon_Suite", "run", "environment", [PASSED_CASE], ""),
    ("wrapped_without_root", "notrun", "environment", None, "skipped: needs root\n"),
    ("fuzz_target", "run", None, None, "Done 100 runs\n"),
    ("bench_once", "fail", None, None, "bench: error\n"),
]


def make_run(folder, stale_suite=None):
    """Writes a CTest JUnit report, the listing and the GoogleTest reports of ENTRIES; returns the listing's text. The
    stale suite's report is from before the run."""
    tests, junit = [], []
    for name, status, reporting, cases, output in ENTRIES:
        report = os.path.join(folder, "test-results", name + ".xml")
        test = {"name": name, "command": ["/build/program", f"--gtest_filter={name}.*"], "properties": []}
        if reporting == "argument":
            test["command"].append("--gtest_output=xml:" + report)
        elif reporting == "environment":
            test["properties"].append({"name": "ENVIRONMENT", "value": ["A=1", "GTEST_OUTPUT=xml:" + report]})
        tests.append(test)
        if cases is not None:
            os.makedirs(os.path.dirname(report), exist_ok=True)
            with open(report, "w", encoding="utf-8") as file:
                file.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuites name="AllTests">'
                           f'<testsuite name="{name}">{"".join(cases).format(suite=name)}</testsuite></testsuites>')
            if name == stale_suite:
                earlier = time.mktime(time.strptime(RUN_START, "%Y-%m-%dT%H:%M:%S")) - 60
                os.utime(report, (earlier, earlier))
        escaped = output.replace("&", "&amp;").replace("<", "&lt;")
        junit.append(f'<testcase name="{name}" classname="{name}" time="1.5" status="{status}">'
                     f"<system-out>{escaped}</system-out></testcase>")
    with open(os.path.join(folder, "tests.xml"), "w", encoding="utf-8") as file:
        file.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite timestamp="{RUN_START}">'
                   f'{"".join(junit)}</testsuite>')
    return json.dumps({"tests": tests})


class TestResultsTest(unittest.TestCase):
    def run_script(self, script, *arguments, stale_suite=None, listed_twice=None, check=True):
        """Runs the script over a run of ENTRIES, with a ctest that lists them (one of them twice, as two programs'
        suites of one name are); its result."""
        with tempfile.TemporaryDirectory() as folder:
            listing = json.loads(make_run(folder, stale_suite))
            listing["tests"] += [test for test in listing["tests"] if test["name"] == listed_twice]
            with open(os.path.join(folder, "listing.json"), "w", encoding="utf-8") as file:
                file.write(json.dumps(listing))
            ctest = os.path.join(folder, "ctest")
            with open(ctest, "w", encoding="utf-8") as file:
                file.write(f'#!/bin/sh\ncat "{folder}/listing.json"\n')
            os.chmod(ctest, 0o755)
            environment = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"])
            return subprocess.run([sys.executable, os.path.join(SCRIPTS, script), *arguments, folder],
                                  capture_output=True, text=True, check=check, env=environment)

    def test_cases_are_counted_from_the_reports_and_other_entries_count_one(self):
        # Cases: 3 + 2 + crashed 1 + 1 + 1 + 1 + skipped wrapper 1 + fuzzer 1 + benchmark 1 (the disabled one is not).
        # Failed: the failed case, the crash, the leak after passing cases, the benchmark.
        # Skipped: the skipped cases of two suites and the wrapper that could not run.
        self.assertEqual(self.run_script("count-test-cases.py").stdout, "12 4 3\n")

    def test_a_report_from_an_earlier_run_counts_as_missing(self):
        self.assertEqual(self.run_script("count-test-cases.py", stale_suite="wrapped_private_daemon_Suite").stdout,
                         "12 5 3\n")
        summary = self.run_script("failed-tests-summary.py", "normal build",
                                  stale_suite="wrapped_private_daemon_Suite").stdout
        self.assertIn("2 more failed tests", summary)

    def test_the_summary_names_failed_cases_and_entries_without_a_report(self):
        summary = self.run_script("failed-tests-summary.py", "normal build").stdout
        self.assertIn("== normal build: failed: FailingSuite (1.5 s)\n   [  FAILED  ] FailingSuite.Breaks\n"
                      "     Light.cpp:12\n     Expected: 3\n", summary)
        self.assertIn("== normal build: failed: CrashingSuite (1.5 s)\n   wrote no test report", summary)
        self.assertIn("Segmentation fault", summary)
        self.assertIn("== normal build: failed: LeakingSuite (1.5 s)\n   ==1==ERROR: LeakSanitizer", summary)
        self.assertIn("1 more failed tests", summary)

    def test_two_entries_of_one_name_are_not_counted_but_named(self):
        result = self.run_script("count-test-cases.py", listed_twice="PassingSuite", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertIn("more than one CTest entry is named PassingSuite", result.stderr)
        summary = self.run_script("failed-tests-summary.py", "normal build", listed_twice="PassingSuite").stdout
        self.assertIn("more than one CTest entry is named PassingSuite", summary)


if __name__ == "__main__":
    unittest.main()
