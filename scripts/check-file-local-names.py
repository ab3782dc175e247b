#!/usr/bin/env python3
"""Lists the file-local names that two sources of one library share.

The sanitizer builds compile a library's sources in unity batches (cmake/LumidockBuild.cmake): several sources become
one translation unit, so their anonymous namespaces merge and a name each file kept to itself meets the other's. Two
definitions of one name with one signature fail to compile, but an overload with other parameters, or a helper in an
inner namespace that hides one in an outer, compiles and silently calls the other file's code. So within a library a
file-local name (anything in an anonymous namespace, a static, or a const variable at namespace scope) is unique.
Only a type alias may recur, spelled alike in the same namespace: there it declares the same thing again. Nor does a
file-local name repeat one that a project header declares at namespace scope: a batch may include the header for
another of its sources, whose calls would then meet the helper.

Usage: check-file-local-names.py < <sources and headers, one a line> ; prints one line per shared name and exits 1 if
there is any. A library is the folder of the nearest CMakeLists.txt above a source.
"""

import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(
    r"""(?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")"""
    r"""|(?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")"""
    r"""|(?P<number>\.?[0-9](?:[0-9A-Za-z_.]|'[0-9A-Za-z]|[eEpP][+-])*)"""
    r"""|(?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')"""
    r"""|(?P<comment>//[^\n]*|/\*.*?\*/)"""
    r"""|(?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)"""
    r"""|(?P<ident>[A-Za-z_][A-Za-z_0-9]*)"""
    r"""|(?P<op>::|->|==|!=|<=|>=|&&|\|\||[^\sA-Za-z_0-9])"""
    r"""|(?P<space>\s+)""",
    re.S | re.M,
)

# Words before a parenthesis that do not name what is declared.
NOT_NAMES = {"decltype", "alignas", "__attribute__", "noexcept", "sizeof", "alignof", "static_assert", "operator"}
SPECIFIERS = {"static", "inline", "constexpr", "const", "consteval", "constinit", "thread_local", "extern", "mutable"}


def tokens(text):
    out = []
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind in ("comment", "directive", "space"):
            continue
        if kind in ("raw", "string"):
            out.append('"')
        elif kind in ("number", "char"):
            out.append("0")
        else:
            out.append(match.group())
    return out


def is_macro(word):
    return re.fullmatch(r"[A-Z][A-Z0-9_]+", word) is not None


def skip_balanced(toks, i, opening, closing):
    """toks[i] is `opening`; returns the index after its match."""
    depth = 0
    while i < len(toks):
        if toks[i] == opening:
            depth += 1
        elif toks[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def strip_prefix(statement):
    """Drops template heads and attributes in front of a declaration."""
    i = 0
    while i < len(statement):
        if statement[i] == "template" and i + 1 < len(statement) and statement[i + 1] == "<":
            i = skip_balanced(statement, i + 1, "<", ">")
        elif statement[i] == "[" and i + 1 < len(statement) and statement[i + 1] == "[":
            i = skip_balanced(statement, i, "[", "]")
        else:
            break
    return statement[i:]


def declared_name(statement):
    """(kind, name) of a declaration at namespace scope, its body (if any) left out."""
    statement = strip_prefix(statement)
    if not statement:
        return None, None
    first = statement[0]
    if first in ("using", "typedef"):
        if first == "using" and len(statement) > 2 and statement[2] == "=":
            return "type", statement[1]
        if first == "typedef":
            names = [t for t in statement if re.fullmatch(r"[A-Za-z_]\w*", t)]
            return "type", names[-1]
        return None, None
    if first == "static_assert" or first == "friend":
        return None, None
    words = [t for t in statement if t not in SPECIFIERS]
    if words and words[0] in ("class", "struct", "union", "enum"):
        rest = words[1:]
        if rest and rest[0] in ("class", "struct"):
            rest = rest[1:]
        rest = [t for t in rest if t not in ("final",)]
        while rest and rest[0] == "[":
            rest = rest[skip_balanced(rest, 0, "[", "]"):]
        if rest and re.fullmatch(r"[A-Za-z_]\w*", rest[0]) and (len(rest) == 1 or rest[1] in (":", "{", ";")):
            return "type", rest[0]
        # A variable of a class type declared in place, or an unnamed enum: its enumerators are collected apart.
    depth = 0
    angle = 0
    for i, tok in enumerate(statement):
        if tok == "(":
            if depth == 0 and angle == 0 and i > 0 and statement[i - 1] not in NOT_NAMES:
                name = statement[i - 1]
                if i > 1 and statement[i - 2] == "operator":
                    return None, None
                if re.fullmatch(r"[A-Za-z_]\w*", name) and not (i > 1 and statement[i - 2] == "::"):
                    return "function", name
                return None, None
            depth += 1
        elif tok == ")":
            depth -= 1
        elif tok == "<" and depth == 0:
            angle += 1
        elif tok == ">" and depth == 0 and angle > 0:
            angle -= 1
        elif tok in ("=", "[") and depth == 0 and angle == 0:
            name = statement[i - 1] if i > 0 else None
            if name and re.fullmatch(r"[A-Za-z_]\w*", name) and not (i > 1 and statement[i - 2] == "::"):
                return "variable", name
            return None, None
    name = statement[-1]
    if re.fullmatch(r"[A-Za-z_]\w*", name) and len(statement) > 1 and statement[-2] != "::":
        return "variable", name
    return None, None


def enumerators(body):
    """The names an unscoped enum's body declares (body without its braces)."""
    names = []
    expect = True
    depth = 0
    for tok in body:
        if tok in ("(", "{", "<"):
            depth += 1
        elif tok in (")", "}", ">"):
            depth -= 1
        elif tok == "," and depth == 0:
            expect = True
        elif expect and depth == 0 and re.fullmatch(r"[A-Za-z_]\w*", tok):
            names.append(tok)
            expect = False
    return names


def file_local_names(toks, every=False):
    """The file-local names of a source, or with every=True all names it declares at namespace scope."""
    # name -> what declares it: the alias itself for a type alias (the same alias may recur), else None.
    names = {}
    # Each open scope at namespace level: (inside an anonymous namespace, the namespace's path).
    scopes = []
    statement = []
    i = 0

    def note(statement, body):
        local = every or (bool(scopes) and scopes[-1][0])
        words = strip_prefix(statement)
        kind, name = declared_name(statement)
        if not local:
            static = bool(words) and words[0] == "static"
            constant = kind == "variable" and bool(words) and words[0] in ("const", "constexpr") and \
                "extern" not in words and "inline" not in words
            local = static or constant
        if not local:
            return
        if name and not is_macro(name):
            alias = words[0] == "using" and kind == "type"
            names[name] = (scopes[-1][1] if scopes else "", tuple(words)) if alias else None
        plain = [t for t in words if t not in SPECIFIERS]
        if plain and plain[0] == "enum" and len(plain) > 1 and plain[1] not in ("class", "struct") and body:
            names.update(dict.fromkeys(enumerators(body)))

    while i < len(toks):
        tok = toks[i]
        if not statement and is_macro(tok) and i + 1 < len(toks) and toks[i + 1] == "(":
            # A macro at namespace scope (a logging category, a meta-type declaration): not a declaration here.
            i = skip_balanced(toks, i + 1, "(", ")")
            if i < len(toks) and toks[i] == ";":
                i += 1
            continue
        if tok == "}":
            scopes.pop() if scopes else None
            statement = []
            i += 1
            continue
        if tok == ";":
            if statement:
                note(statement, None)
            statement = []
            i += 1
            continue
        if tok == "{":
            if statement and statement[0] == "namespace" and "=" not in statement:
                outer = scopes[-1] if scopes else (False, "")
                anonymous = len(statement) == 1
                path = outer[1] + "::" + ("{anonymous}" if anonymous else "".join(statement[1:]))
                scopes.append((anonymous or outer[0], path))
                statement = []
                i += 1
                continue
            if statement and statement[0] == "extern" and len(statement) == 2 and statement[1] == '"':
                scopes.append(scopes[-1] if scopes else (False, ""))
                statement = []
                i += 1
                continue
            end = skip_balanced(toks, i, "{", "}")
            body = toks[i + 1:end - 1]
            note(statement, body)
            words = strip_prefix(statement)
            kind, _ = declared_name(statement)
            i = end
            if words and (words[0] in ("class", "struct", "union", "enum") or kind == "variable" or "=" in words):
                # A type's or an initialiser's body: the declaration ends at its semicolon.
                while i < len(toks) and toks[i] != ";":
                    if toks[i] == "{":
                        i = skip_balanced(toks, i, "{", "}")
                    else:
                        i += 1
                i += 1
            statement = []
            continue
        statement.append(tok)
        i += 1
    return names


def library_of(path):
    folder = os.path.dirname(path)
    while folder and not os.path.exists(os.path.join(folder, "CMakeLists.txt")):
        folder = os.path.dirname(folder)
    return folder


def main(paths):
    owners = defaultdict(lambda: defaultdict(dict))
    declared = defaultdict(list)
    for path in paths:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        if path.endswith(".h"):
            for name in file_local_names(tokens(text), every=True):
                declared[name].append(path)
            continue
        for name, declaration in file_local_names(tokens(text)).items():
            owners[library_of(path)][name][path] = declaration
    shared = 0
    for library in sorted(owners):
        for name, declarations in sorted(owners[library].items()):
            if name in declared:
                shared += 1
                print(f"{', '.join(sorted(declarations))}: the file-local name {name} is declared by "
                      f"{', '.join(sorted(declared[name]))} too")
    for library in sorted(owners):
        for name, declarations in sorted(owners[library].items()):
            files = declarations.keys()
            same_alias = None not in declarations.values() and len(set(declarations.values())) == 1
            if len(files) > 1 and not same_alias:
                shared += 1
                print(f"{library}: the file-local name {name} is in {', '.join(sorted(files))}")
    return 1 if shared else 0


if __name__ == "__main__":
    sys.exit(main([line.strip() for line in sys.stdin if line.strip()]))
