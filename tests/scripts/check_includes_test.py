"""scripts/check-includes.py over a small project: layer tables, a few sources, and one more source a case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.environ.get("LUMIDOCK_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                      "scripts", "check-includes.py")

README = """# Project

| layer | folders | what they hold |
| --- | --- | --- |
| platform | `platform` | |
| foundation | `foundation` | |
| transports | `usb` `securechannel` | |
| devices | `devices` | |
| services | `scenes` `bluetooth` | |
| interface | `ui` | |
| program | `app` | |

| program apart | folders it includes | what it is |
| --- | --- | --- |
| `launcher` | `platform` `foundation` | |
"""

UI_README = """# The interface

| layer | folders | what they hold |
| --- | --- | --- |
| kit | `kit` | |
| widgets | `sliders` `favorites` | |
| windows | `setup` | |
"""

# Sources every case starts from; they pass. Support files reach the layers their includes name, a header also
# through the source beside it.
BASE = {
    "src/foundation/json/Json.h": "#pragma once\n#include <nlohmann/json.hpp>\n",
    "src/devices/light/Light.h": '#include "foundation/json/Json.h"\n#include <sys/types.h>\n',
    "src/bluetooth/Radio.h": '#include "devices/light/Light.h"\n',
    "src/ui/kit/Kit.h": "#include <QWidget>\n",
    "src/ui/setup/Setup.h": '#include "ui/kit/Kit.h"\n#include "bluetooth/Radio.h"\n',
    "src/app/App.h": '#include "ui/setup/Setup.h"\n',
    "src/launcher/main.cpp": '#include "foundation/json/Json.h"\n#include "platform/Clock.h"\n',
    "src/platform/Clock.h": "",
    "src/scenes/Scene.h": "",
    "src/securechannel/Tls.h": "",
    "src/usb/Hid.h": "",
    "tests/support/LogCapture.h": '#include "foundation/json/Json.h"\n',
    "tests/support/rig/Rig.h": '#include "ui/setup/Setup.h"\n',
    "tests/support/sim/Sim.h": '#include "foundation/json/Json.h"\n',
    "tests/support/sim/Sim.cpp": '#include "tests/support/sim/Sim.h"\n#include "securechannel/Tls.h"\n',
    "tests/support/Top.h": '#include "tests/support/rig/Rig.h"\n',
    "tests/devices/light/TestLight.h": '#include "devices/light/Light.h"\n',
    "bench/support/Bench.h": "",
    "fuzz/json/Fuzz.cpp": '#include "foundation/json/Json.h"\n',
}

UPWARD = "includes the higher or sibling layer"

# (what the case shows, path, text, the fault reported or None)
CASES = [
    ("a quoted include of a higher layer", "src/devices/light/A.cpp", '#include "ui/kit/Kit.h"\n',
     f"devices {UPWARD} ui/kit"),
    ("an include of a higher layer in angle brackets, which compiles as well",
     "src/devices/light/A.cpp", "#include <ui/kit/Kit.h>\n", f"devices {UPWARD} ui/kit"),
    ("a higher layer reached through a lower folder and \"..\"", "src/devices/light/A.cpp",
     '#include "devices/../ui/kit/Kit.h"\n', f"devices {UPWARD} ui/kit"),
    ("a climb out of the sources", "src/devices/light/A.cpp", '#include "../../ui/kit/Kit.h"\n',
     "include from or into a folder outside the known layers"),
    ("a sibling on the same row", "src/scenes/A.cpp", '#  include "bluetooth/Radio.h"\n', f"scenes {UPWARD} bluetooth"),
    ("a higher folder of the interface", "src/ui/kit/A.cpp", '#include "ui/setup/Setup.h"\n',
     f"ui/kit {UPWARD} ui/setup"),
    ("a sibling folder of the interface", "src/ui/sliders/A.cpp", "#include <ui/favorites/Strip.h>\n",
     f"ui/sliders {UPWARD} ui/favorites"),
    ("lower layers, lower folders of the interface and widgets in the interface",
     "src/ui/setup/A.cpp", '#include <ui/kit/Kit.h>\n#include "devices/light/Light.h"\n#include <QLabel>\n', None),
    ("the program under test's code includes a test helper", "src/devices/A.cpp",
     '#include "tests/support/sim/Sim.h"\n', "src/devices includes a file of the tests"),
    ("the launcher beyond the folders its row names", "src/launcher/Other.cpp", '#include "devices/light/Light.h"\n',
     "the launcher includes devices"),
    ("a widget below the interface", "src/devices/A.h", "#include <QLabel>\n",
     "a widget below the interface layer"),
    ("a widget by its module path below the interface", "tests/devices/A.cpp", "#include <QtWidgets/QLabel>\n",
     "a widget below the interface layer"),
    ("a test of a lower layer, quoted", "tests/devices/light/T.cpp", '#include "ui/kit/Kit.h"\n',
     f"devices {UPWARD} ui/kit"),
    ("a test of a lower layer, in angle brackets", "tests/devices/light/T.cpp", "#include <scenes/Scene.h>\n",
     f"devices {UPWARD} scenes"),
    ("a test reaching a higher layer through a support header", "tests/devices/light/T.cpp",
     '#include "tests/support/rig/Rig.h"\n', "devices includes tests/support/rig/Rig.h, which reaches"),
    ("through the source beside a support header", "tests/foundation/T.cpp", '#include "tests/support/sim/Sim.h"\n',
     "foundation includes tests/support/sim/Sim.h, which reaches the higher or sibling layer securechannel"),
    ("through one support file into another", "tests/bluetooth/T.cpp", '#include "tests/support/Top.h"\n',
     "which reaches the higher or sibling layer ui/setup (first at tests/support/rig/Rig.h:1)"),
    ("a test of the interface takes any of its folders, and support at its layer",
     "tests/ui/kit/T.cpp", '#include "ui/setup/Setup.h"\n#include "tests/support/rig/Rig.h"\n'
     '#include "tests/devices/light/TestLight.h"\n#include "tests/support/LogCapture.h"\n', None),
    ("a test includes a higher test's helper", "tests/devices/light/T.cpp", '#include "tests/ui/kit/Helper.h"\n',
     f"devices {UPWARD} ui"),
    ("the end-to-end tests stand with the program", "tests/e2e/T.cpp",
     '#include "app/App.h"\n#include "tests/support/rig/Rig.h"\n', None),
    ("a test includes a benchmark's helper", "tests/devices/T.cpp", '#include "bench/support/Bench.h"\n',
     "an include of bench/ from outside it"),
    ("support includes a fuzz target", "tests/support/Odd.h", '#include "fuzz/json/Fuzz.h"\n',
     "an include of fuzz/ from outside it"),
    ("a benchmark takes everything but fuzz targets", "bench/app/B.cpp",
     '#include "app/App.h"\n#include "tests/support/rig/Rig.h"\n#include "bench/support/Bench.h"\n', None),
    ("a benchmark includes a fuzz target", "bench/app/B.cpp", '#include "fuzz/json/Fuzz.h"\n',
     "an include of fuzz/ from outside it"),
    ("a fuzz target includes the interface", "fuzz/setup/F.cpp", "#include <ui/kit/Kit.h>\n", f"fuzz {UPWARD} ui/kit"),
    ("a fuzz target reaches the interface through support", "fuzz/setup/F.cpp", '#include "tests/support/rig/Rig.h"\n',
     "fuzz includes tests/support/rig/Rig.h, which reaches"),
    ("a fuzz target takes what lies below the interface", "fuzz/radio/F.cpp",
     '#include "bluetooth/Radio.h"\n#include "tests/support/sim/Sim.h"\n', None),
    ("an include without its path", "src/devices/light/A.cpp", '#include "Light.h"\n#include "A.moc"\n',
     "include without its path"),
    ("an include whose path folds away", "src/devices/light/A.cpp", '#include "light/../Light.h"\n',
     "include without its path"),
    ("a folder the tables do not name", "src/devices/light/A.cpp", '#include "gadgets/Gadget.h"\n',
     "include from or into a folder outside the known layers"),
    ("a test double under src", "src/devices/light/MockLight.h", "", "a test double under src/"),
]


class CheckIncludesTest(unittest.TestCase):
    def run_check(self, extra, readme=README, ui_readme=UI_README):
        """The faults over BASE and extra ({path: text}) in a project of the given tables."""
        with tempfile.TemporaryDirectory() as root:
            files = dict(BASE, **extra)
            for relative, text in dict(files, **{"README.md": readme, "src/ui/README.md": ui_readme}).items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as source:
                    source.write(text)
            result = subprocess.run([sys.executable, SCRIPT, "--root", root, "--widgets", "QWidget,QLabel,QtWidgets"],
                                    input="\n".join(files), capture_output=True, text=True, check=False)
            faults = result.stdout.splitlines()
            self.assertEqual(result.returncode, 1 if faults else 0, result.stderr)
            return faults

    def test_the_base_passes(self):
        self.assertEqual(self.run_check({}), [])

    def test_reports_each_include_that_points_up_or_sideways(self):
        for what, path, text, fault in CASES:
            with self.subTest(what):
                faults = self.run_check({path: text})
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(path), faults)
                    self.assertIn(fault, faults[0])

    def test_the_tables_are_the_rule(self):
        # With the windows below the kit, the kit's include of a window is the one that points up.
        ui_readme = UI_README.replace("| kit | `kit` | |\n", "").replace("| windows | `setup` | |\n",
                                                                         "| windows | `setup` | |\n| kit | `kit` | |\n")
        self.assertEqual(self.run_check({}, ui_readme=ui_readme),
                         [f'src/ui/setup/Setup.h:1: ui/setup {UPWARD} ui/kit: #include "ui/kit/Kit.h"'])
        # A launcher allowed the devices may include them.
        readme = README.replace("| `launcher` | `platform` `foundation` |", "| `launcher` | `foundation` `devices` |")
        self.assertEqual(self.run_check({"src/launcher/Other.cpp": '#include "devices/light/Light.h"\n'},
                                        readme=readme),
                         ['src/launcher/main.cpp:2: the launcher includes platform: #include "platform/Clock.h"'])

    def test_a_readme_without_its_table_fails_the_check(self):
        faults = self.run_check({}, readme="# Project\n")
        self.assertEqual(len(faults), 1)
        self.assertIn('no table with the header "| layer | folders |"', faults[0])


if __name__ == "__main__":
    unittest.main()
