#!/usr/bin/env python3
"""Checks every project include of the sources named on standard input (paths from the project root), quoted or in
angle brackets, against the layers.

The layers are read from the tables of README.md (the folders of src/, and the programs that stand apart) and
src/ui/README.md (the interface's folders): a table whose header begins "| layer | folders |" lists one layer a row,
from the bottom up, its folders in backquotes; folders on one row are siblings. A folder includes its own layer's
headers and those of lower layers. Besides:

- src/ includes nothing of tests/, bench/ or fuzz/, and nothing below the interface includes a widget.
- tests/<folder> stands where src/<folder> stands (tests/e2e where the program does; the interface as one layer) and
  includes what that folder may, the test helpers of those folders, and tests/support. What a support file includes,
  with the source beside a header, directly or through other support files, counts as included by whoever includes
  it, so a test of a lower layer cannot reach a higher one through a rig. Support itself may include every layer.
- bench/ may include everything but fuzz/: a benchmark measures a part of the program or all of it.
- fuzz/ may include what lies below the interface, and support that reaches no higher: a fuzz target hands outside
  input to a parser, and needs no widget.

Prints one line a fault, "file:line: what: the include", and exits 1 if there is one.
"""

import argparse
import os
import posixpath
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TABLE_ROW = re.compile(r"^\|(.*)\|\s*$")
FOLDER = re.compile(r"`([^`]+)`")
# A test double keeps to tests/support: the program ships none.
TEST_DOUBLE = re.compile(r"^(Mock|Test|Fake|Stub)[A-Z]")
# The central widget headers, where no Qt is found to list them all.
CENTRAL_WIDGETS = {"QWidget", "QApplication", "QMainWindow", "QDialog", "QtWidgets"}


class LayerError(Exception):
    pass


def table_rows(path, header):
    """The rows of the first table in the file whose header's cells begin with `header`, as lists of cells."""
    try:
        with open(path, encoding="utf-8") as text:
            lines = text.read().splitlines()
    except OSError as error:
        raise LayerError(f"cannot read the layers: {error}") from error
    rows = None
    for line in lines:
        match = TABLE_ROW.match(line.strip())
        cells = [cell.strip() for cell in match.group(1).split("|")] if match else None
        if rows is None:
            if cells and [cell.lower() for cell in cells[: len(header)]] == header:
                rows = []
        elif cells is None:
            break
        elif not all(set(cell) <= set("-: ") for cell in cells):
            rows.append(cells)
    if not rows:
        raise LayerError(f'{path}: no table with the header "| {" | ".join(header)} |"')
    return rows


def ranked(path):
    """{folder: rank} from the layer table of the file, the lowest row ranked 0."""
    ranks = {}
    for rank, cells in enumerate(table_rows(path, ["layer", "folders"])):
        for folder in FOLDER.findall(cells[1]):
            ranks[folder] = rank
    return ranks


class Layers:
    def __init__(self, root):
        self.rank = ranked(os.path.join(root, "README.md"))
        self.ui_rank = ranked(os.path.join(root, "src", "ui", "README.md"))
        # A program apart includes the folders its row names, nothing else, and nothing includes it.
        self.apart = {}
        for cells in table_rows(os.path.join(root, "README.md"), ["program apart", "folders it includes"]):
            for program in FOLDER.findall(cells[0]):
                self.apart[program] = set(FOLDER.findall(cells[1]))
        if "ui" not in self.rank:
            raise LayerError("README.md: the layers have no ui")

    def known(self, key):
        top, _, sub = key.partition("/")
        if top == "ui":
            return not sub or sub in self.ui_rank
        return key in self.rank or key in self.apart or key in ("bench", "fuzz")

    def below_interface(self, key):
        return key == "fuzz" or self.rank.get(key, len(self.rank)) < self.rank["ui"]

    def allowed(self, source, target):
        """Whether a file of the layer key `source` may include one of `target` (both known)."""
        if source == target or source == "bench":
            return True
        top, _, sub = source.partition("/")
        target_top, _, target_sub = target.partition("/")
        if top in self.apart:
            return target in self.apart[top]
        if target_top in self.apart or target in ("bench", "fuzz"):
            return False
        if top == "fuzz":
            return self.rank[target_top] < self.rank["ui"]
        if top == target_top == "ui":
            return not sub or not target_sub or self.ui_rank[target_sub] < self.ui_rank[sub]
        return self.rank[target_top] < self.rank[top]


def layer_key(parts):
    """The layer key of a path below src/ or a test folder, as parts: "devices", "ui/kit", "app"."""
    if parts[0] == "ui" and len(parts) > 2:
        return "ui/" + parts[1]
    return parts[0]


def unit(path):
    """What a path from the project root belongs to: (kind, name); kind "src", "test" (a test folder, named by the
    layer it stands in), "support" (a file of tests/support), "bench", "fuzz", or None."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "src":
        return ("src", layer_key(parts[1:])) if len(parts) > 2 else None
    if parts[0] == "tests":
        if parts[1] == "support":
            return ("support", path)
        # A test stands in its folder's layer, the interface as one: a test of the interface may take any of its
        # parts together.
        if parts[1] == "e2e":
            return ("test", "app")
        return ("test", parts[1]) if len(parts) > 2 else None
    if parts[0] in ("bench", "fuzz"):
        return (parts[0], parts[0])
    return None


def widget_headers():
    try:
        headers = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_HEADERS"], capture_output=True, text=True,
                                 check=False).stdout.strip()
    except OSError:
        headers = ""
    folder = os.path.join(headers, "QtWidgets")
    if not headers or not os.path.isdir(folder):
        return CENTRAL_WIDGETS
    return {name for name in os.listdir(folder) if name.startswith("Q") and "." not in name} | {"QtWidgets"}


class Checker:
    def __init__(self, root, files, widgets):
        self.root = root
        self.layers = Layers(root)
        self.widgets = widgets
        self.src_folders = {name for name in os.listdir(os.path.join(root, "src"))
                            if os.path.isdir(os.path.join(root, "src", name))}
        self.faults = []
        self.includes = {}
        for path in files:
            self.includes[path] = list(self.read(path))
        self.support_reach = {}

    def read(self, path):
        """(line number, bracket, included path, line) of every include of the file; the path as the compiler takes
        it, so that "devices/../ui/kit/Kit.h" counts as the header of ui/kit it names."""
        try:
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match:
                        yield number, match.group(1), posixpath.normpath(match.group(2)), line.strip()
        except OSError as error:
            self.faults.append(f"{path}: cannot be read: {error}")

    def target(self, bracket, included):
        """What an include names, by the same kinds as unit(); None for a header that is not the project's."""
        parts = included.split("/")
        if parts[0] in ("tests", "bench", "fuzz"):
            return unit(included)
        if parts[0] in self.src_folders:
            return ("src", layer_key(parts))
        if bracket == '"' and len(parts) > 1:
            return ("unknown", parts[0])
        return None

    def reach(self, support):
        """{layer key: where it is included} for a support file: what it includes, what the source beside a header
        includes, and what the support files it includes reach in turn."""
        if support in self.support_reach:
            return self.support_reach[support]
        self.support_reach[support] = reached = {}  # a cycle ends here
        stem, extension = os.path.splitext(support)
        for path in [support] + ([stem + ".cpp"] if extension == ".h" else []):
            for number, bracket, included, _ in self.includes.get(path, []):
                target = self.target(bracket, included)
                if target is None:
                    continue
                if target[0] in ("src", "test"):
                    reached.setdefault(target[1], f"{path}:{number}")
                elif target[0] == "support" and included != support:
                    for key, where in self.reach(included).items():
                        reached.setdefault(key, where)
        return reached

    def fail(self, place, what, text):
        self.faults.append(f"{place}: {what}: {text}")

    def check(self):
        for path, includes in self.includes.items():
            name = os.path.basename(path)
            if path.startswith("src/") and TEST_DOUBLE.match(name):
                self.faults.append(f"{path}: a test double under src/ (its place is tests/support)")
            source = unit(path)
            for number, bracket, included, text in includes:
                place = f"{path}:{number}"
                if bracket == '"' and "/" not in included and not included.endswith(".moc"):
                    self.fail(place, "include without its path", text)
                    continue
                if source is not None:
                    self.check_include(place, source, self.target(bracket, included), text)
        return self.faults

    def check_include(self, place, source, target, text):
        kind, key = source
        if target is None:
            if kind != "support" and self.layers.known(key) and self.layers.below_interface(key):
                self.check_widget(place, text)
            return
        target_kind, target_key = target
        if target_kind in ("bench", "fuzz") and kind != target_kind:
            self.fail(place, f"an include of {target_kind}/ from outside it", text)
        elif kind == "support" and target_kind != "unknown":
            return
        elif target_kind == "unknown" or not self.layers.known(key) or (
                target_kind in ("src", "test") and not self.layers.known(target_key)):
            self.fail(place, "include from or into a folder outside the known layers", text)
        elif kind == "src" and target_kind != "src":
            self.fail(place, f"src/{key} includes a file of the tests", text)
        elif target_kind == "support":
            higher = [(reached, where) for reached, where in sorted(self.reach(target_key).items())
                      if self.layers.known(reached) and not self.layers.allowed(key, reached)]
            if higher:
                self.fail(place, f"{key} includes {target_key}, which reaches the higher or sibling layer "
                          f"{', '.join(reached for reached, _ in higher)} (first at {higher[0][1]})", text)
        elif not self.layers.allowed(key, target_key):
            if key.partition("/")[0] in self.layers.apart:
                self.fail(place, f"the {key} includes {target_key}", text)
            else:
                self.fail(place, f"{key} includes the higher or sibling layer {target_key}", text)

    def check_widget(self, place, text):
        match = re.match(r"^\s*#\s*include\s*<(?:QtWidgets/)?([^>/]+)>", text)
        if match and match.group(1) in self.widgets:
            self.fail(place, "a widget below the interface layer", text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--widgets", help="the widget headers, comma-separated (default: those of the installed Qt)")
    arguments = parser.parse_args()
    widgets = set(arguments.widgets.split(",")) if arguments.widgets else widget_headers()
    files = [line.strip() for line in sys.stdin if line.strip()]
    try:
        faults = Checker(arguments.root, files, widgets).check()
    except LayerError as error:
        faults = [str(error)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
