"""scripts/check-file-local-names.py over small libraries of two sources each."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.environ.get("LUMIDOCK_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                      "scripts", "check-file-local-names.py")

# (what the case shows, first source, second source, the names reported as shared)
CASES = [
    ("overloads with other parameters would silently pick each other's helper",
     "namespace {\nint width(int v) { return v; }\n}\n",
     "namespace {\nint width(double v) { return 2; }\n}\n",
     ["width"]),
    ("a helper in an inner namespace would hide the outer one",
     "namespace lumidock { namespace {\nconst QString kService = x;\n} }\n",
     "namespace {\nconst char* kService = \"a\";\n}\n",
     ["kService"]),
    ("statics, constants at namespace scope and an unscoped enum's values are file-local too",
     "static void load() {}\nconstexpr int limit = 3;\nnamespace { enum Kind { Plain, Bold }; }\n",
     "namespace ns {\nstatic int load = 1;\nconst double limit = 2.0;\n}\n"
     "namespace { enum Style { Bold = 1 << 2 }; enum class Other { Plain }; }\n",
     ["Bold", "limit", "load"]),
    ("types and aliases: an alias spelled alike in the same namespace is the same alias again",
     "namespace {\nusing Level = Logger::Level;\nusing Row = A;\nstruct Entry { int load; };\nclass Forward;\n}\n",
     "namespace {\nusing Level = Logger::Level;\nusing Row = B;\nclass Entry final : public Base {};\n"
     "class Forward {};\n}\n",
     ["Entry", "Forward", "Row"]),
    ("members, locals, declarations with external linkage and qualified definitions are not file-local",
     "namespace {\nstruct A { void run(); int count = 0; };\n}\nvoid run() { int count = 1; }\n"
     "void Widget::paint() {}\nextern const int shared;\n",
     "namespace {\nstruct B { void run(); int count = 0; };\n}\nvoid run(int);\nvoid Widget::paint(int) {}\n"
     "extern const int shared;\ninline constexpr int header = 1;\n",
     []),
    ("strings, comments, raw strings and macros without a semicolon do not confuse the scan",
     "Q_LOGGING_CATEGORY(lc, \"a.b\")\nnamespace {\nconst char* brace = \"{\";\n// }\n"
     "const char* raw = R\"x(}\")x\";\nchar close = '}';\nint digits = 1'000;\nint helper() { return 0; }\n}\n",
     "namespace {\n/* { */\nint helper() { return 1; }\n}\n",
     ["helper"]),
]


class CheckFileLocalNamesTest(unittest.TestCase):
    def run_check(self, sources):
        """sources: {relative path: text}; returns (exit status, reported names)."""
        with tempfile.TemporaryDirectory() as root:
            paths = []
            for relative, text in sources.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(os.path.join(os.path.dirname(path), "CMakeLists.txt"), "w", encoding="utf-8"):
                    pass
                with open(path, "w", encoding="utf-8") as source:
                    source.write(text)
                paths.append(path)
            result = subprocess.run([sys.executable, SCRIPT], input="\n".join(paths), capture_output=True, text=True,
                                    check=False)
            names = sorted(line.split("file-local name ")[1].split(" ")[0] for line in result.stdout.splitlines())
            return result.returncode, names

    def test_reports_the_names_two_sources_of_a_library_share(self):
        for what, first, second, shared in CASES:
            with self.subTest(what):
                status, names = self.run_check({"lib/First.cpp": first, "lib/Second.cpp": second})
                self.assertEqual(names, shared)
                self.assertEqual(status, 1 if shared else 0)

    def test_reports_a_file_local_name_that_a_header_declares_at_namespace_scope(self):
        header = "namespace lumidock {\nclass Clock;\nstruct Row { void helper(); };\n}\n"
        source = "namespace {\nusing Clock = std::chrono::system_clock;\nvoid helper() {}\n}\n"
        status, names = self.run_check({"other/Clock.h": header, "lib/Source.cpp": source})
        self.assertEqual((status, names), (1, ["Clock"]))

    def test_sources_of_different_libraries_may_share_names(self):
        helper = "namespace {\nint helper() { return 0; }\n}\n"
        status, names = self.run_check({"one/First.cpp": helper, "two/Second.cpp": helper})
        self.assertEqual((status, names), (0, []))


if __name__ == "__main__":
    unittest.main()
