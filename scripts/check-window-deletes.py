#!/usr/bin/env python3
"""Checks that the interface and the program let go of a window one way: through ModalSession.

A window the interface lets go of (a dialog, a message box, a popover, a tooltip window) goes through
ModalSession::deleteLater(), or a ModalSession::Owned pointer, which waits until no modal session runs and until the
keys an accessibility bridge may still hold for the window have been answered: the bridge never frees a key whose
window has gone, and a plain delete or deleteLater() cannot wait for it.

Which object is a window the sources do not say, so in src/ui and src/app the check refuses every deletion it sees
that is not ModalSession's. It sees five spellings in the code (comments and other string literals are not read):
- the word delete with an operand, a delete expression ("= delete", a deleted function, has none);
- the word deleteLater, called or named for a connect, unless right after "ModalSession::";
- the string literal "deleteLater", which calls it by name (QMetaObject::invokeMethod(object, "deleteLater"));
- the word qDeleteAll;
- the word WA_DeleteOnClose.
It does not see a deletion that names none of them: a std::unique_ptr or QScopedPointer that deletes what it
holds, or a parent that deletes its children. What is no window (a timer, a pending call, a child widget, a binding
object) says so with an annotation that gives the reason, in a comment on the line itself or in the comment lines
just above it:

    drag->deleteLater(); // not a window: the drag object, which the desktop has let go of

ModalSession's own source is the one way itself. Reads the sources named on standard input (paths from the project
root); prints one line a fault, "file:line: what: the line", and exits 1 if there is one.
"""

import argparse
import os
import re
import sys

CHECKED = ("src/ui/", "src/app/")
THE_ONE_WAY = {"src/ui/kit/ModalSession.h", "src/ui/kit/ModalSession.cpp"}

DELETE = re.compile(r"\bdelete\b")
DELETED_FUNCTION = re.compile(r"=\s*$")
DELETE_LATER = re.compile(r"\bdeleteLater\b")
DELETE_ALL = re.compile(r"\bqDeleteAll\b")
# A string literal that names deleteLater, as a call by name gives it; split_code keeps it in the code.
DELETE_LATER_BY_NAME = '"deleteLater"'

THROUGH_SESSION = re.compile(r"\bModalSession\s*::\s*$")
DELETE_ON_CLOSE = re.compile(r"\bWA_DeleteOnClose\b")
ANNOTATION = re.compile(r"//.*\bnot a window:\s*\w")
WHAT = 'deleted outside ModalSession (a window goes through ModalSession::deleteLater; what is none says "// not a ' \
       'window: why")'


def split_code(lines):
    """(code, comment) of each line: the code without string and character literals or comments, and the text of a
    // comment on the line. A string literal that is just "deleteLater" stays, as a call by name gives it. Block
    comments and raw strings that span lines are followed."""
    result = []
    in_block = False
    raw_end = None
    for line in lines:
        code, comment, index = [], "", 0
        while index < len(line):
            if raw_end is not None:
                end = line.find(raw_end, index)
                if end < 0:
                    index = len(line)
                    break
                index = end + len(raw_end)
                raw_end = None
                code.append('""')
                continue
            if in_block:
                end = line.find("*/", index)
                if end < 0:
                    index = len(line)
                    break
                index = end + 2
                in_block = False
                continue
            char = line[index]
            if line.startswith("//", index):
                comment = line[index:]
                break
            if line.startswith("/*", index):
                in_block = True
                index += 2
                continue
            raw = re.match(r'R"([^(\s]*)\(', line[index:])
            if raw and (index == 0 or not (line[index - 1].isalnum() or line[index - 1] == "_")):
                raw_end = ")" + raw.group(1) + '"'
                index += raw.end()
                continue
            # A quote after a digit separates the digits of a number (1'000).
            if char in "\"'" and not (char == "'" and index > 0 and line[index - 1].isdigit()):
                end = index + 1
                while end < len(line) and line[end] != char:
                    end += 2 if line[end] == "\\" else 1
                literal = line[index : end + 1]
                code.append(literal if literal == DELETE_LATER_BY_NAME else char * 2)
                index = end + 1
                continue
            code.append(char)
            index += 1
        result.append(("".join(code), comment))
    return result


def deletions(code):
    """Whether the code deletes a QObject another way than ModalSession's."""
    for match in DELETE.finditer(code):
        # "= delete;", also with the "=" on the line before: a delete expression has an operand.
        if not DELETED_FUNCTION.search(code[: match.start()]) and not re.match(r"\s*;", code[match.end():]):
            return True
    for match in DELETE_LATER.finditer(code):
        if not THROUGH_SESSION.search(code[: match.start()]):
            return True
    return bool(DELETE_ALL.search(code) or DELETE_ON_CLOSE.search(code))


def annotated(split, number):
    """Whether line `number` (0-based) or the comment lines just above it say why what it deletes is no window."""
    if ANNOTATION.search(split[number][1]):
        return True
    above = number - 1
    while above >= 0 and not split[above][0].strip() and split[above][1]:
        if ANNOTATION.search(split[above][1]):
            return True
        above -= 1
    return False


def check(root, files):
    faults = []
    for path in files:
        if not path.startswith(CHECKED) or path in THE_ONE_WAY:
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                lines = text.read().splitlines()
        except OSError as error:
            faults.append(f"{path}: cannot be read: {error}")
            continue
        split = split_code(lines)
        for number, (code, _) in enumerate(split):
            if deletions(code) and not annotated(split, number):
                faults.append(f"{path}:{number + 1}: {WHAT}: {lines[number].strip()}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    arguments = parser.parse_args()
    faults = check(arguments.root, [line.strip() for line in sys.stdin if line.strip()])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
