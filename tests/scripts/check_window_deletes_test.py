"""scripts/check-window-deletes.py over one planted source a case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.environ.get("LUMIDOCK_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                      "scripts", "check-window-deletes.py")

REFUSED = "deleted outside ModalSession"

# (what the case shows, path, text, the line refused or None)
CASES = [
    ("a dialog deleted at once", "src/ui/settings/A.cpp", "void A::end()\n{\n    delete m_sheet;\n}\n", 3),
    ("a dialog deleted through its QPointer's data", "src/app/A.cpp", "A::~A() { delete m_box.data(); }\n", 1),
    ("a popover let go of with QObject's deleteLater", "src/ui/devicelist/A.cpp", "m_popover->deleteLater();\n", 1),
    ("a window that deletes itself", "src/ui/scenes/A.cpp", "void A::done()\n{\n    deleteLater();\n}\n", 3),
    ("deleteLater connected to a signal", "src/app/A.cpp",
     "connect(box, &QDialog::finished, box, &QObject::deleteLater);\n", 1),
    ("a window deleted on close by Qt", "src/ui/scenes/A.cpp", "setAttribute(Qt::WA_DeleteOnClose);\n", 1),
    ("windows deleted all at once", "src/app/A.cpp", "void A::end()\n{\n    qDeleteAll(m_windows);\n}\n", 3),
    ("deleteLater called by name", "src/ui/settings/A.cpp",
     'QMetaObject::invokeMethod(m_sheet, "deleteLater", Qt::QueuedConnection);\n', 1),
    ("deleteLater called by name, the name on a line of its own", "src/app/A.cpp",
     'QMetaObject::invokeMethod(m_box,\n                          "deleteLater");\n', 2),
    ("an annotation without its reason", "src/ui/kit/A.cpp", "delete m_timer; // not a window:\n", 1),
    ("an annotation above other code", "src/app/A.cpp", "// not a window: a timer\nstop();\ntimer->deleteLater();\n", 3),
    ("through ModalSession", "src/ui/devicelist/A.cpp",
     "ModalSession::deleteLater(m_popover);\nModalSession::Owned<QDialog> sheet(new QDialog);\n", None),
    ("deleted functions and the word in texts and comments", "src/ui/kit/A.h",
     'A(const A&) = delete;\nA& operator=(const A&) =\n    delete;\nconst char* title = "Delete or delete it";\n'
     "// delete it, or deleteLater()\n/* delete\n   m_sheet; */\nconst char quote = '\\'';\n"
     'const char* hint = "call deleteLater";\n// qDeleteAll(m_windows), invokeMethod(m_box, "deleteLater")\n', None),
    ("a delete after a number with digit separators", "src/app/A.cpp", "wait(1'000); delete m_box;\n", 1),
    ("what is no window, deleted all at once with the reason above", "src/ui/kit/A.cpp",
     "// not a window: the pins that placed the child\nqDeleteAll(pins);\n", None),
    ("what is no window, with the reason on its line", "src/app/A.cpp",
     "call->deleteLater(); // not a window: the pending call's watcher\n", None),
    ("what is no window, with the reason in the comment above", "src/ui/favorites/A.cpp",
     "// The items go with the view.\n// not a window: a child of the collection\ndelete m_items.takeLast();\n", None),
    ("below the interface, nothing is a window", "src/devices/light/A.cpp", "reply->deleteLater();\ndelete m_x;\n",
     None),
    ("tests delete what they like", "tests/ui/kit/A.cpp", "delete dialog;\n", None),
    ("the one way itself", "src/ui/kit/ModalSession.cpp", "object.deleteLater();\n", None),
]


class CheckWindowDeletesTest(unittest.TestCase):
    def run_check(self, path, text):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                source.write(text)
            result = subprocess.run([sys.executable, SCRIPT, "--root", root], input=path + "\n", capture_output=True,
                                    text=True, check=False)
            faults = result.stdout.splitlines()
            self.assertEqual(result.returncode, 1 if faults else 0, result.stderr)
            return faults

    def test_refuses_every_other_way_to_let_a_window_go(self):
        for what, path, text, line in CASES:
            with self.subTest(what):
                faults = self.run_check(path, text)
                if line is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(f"{path}:{line}: "), faults)
                    self.assertIn(REFUSED, faults[0])


if __name__ == "__main__":
    unittest.main()
