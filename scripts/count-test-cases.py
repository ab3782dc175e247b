#!/usr/bin/env python3
"""Prints how many test cases the last CTest run of a build folder ran, and how many of them failed and were skipped:
"cases failed skipped" (cases counts the skipped ones too).

The cases come from the report each GoogleTest program writes (scripts/test_results.py); an entry that should have
written one and did not counts as one failed case, and any other entry as one case with its result.
Usage: count-test-cases.py <build folder>   (after ctest --output-junit tests.xml there)
Exits 1, saying why, when two entries share a name and so cannot be told apart.
"""
import sys

import test_results

try:
    print(*test_results.counts(test_results.build_entries(sys.argv[1])))
except test_results.SharedEntryNames as error:
    sys.exit(f"count-test-cases.py: {error}")
