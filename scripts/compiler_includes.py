"""The includes of the project's source files as the compiler reads them, for the include checks.

Each file is run through the preprocessor (g++ -E -dI): comments, line splices, digraphs, macros and
conditional branches are the compiler's business, and every include directive it reads comes back
as `#include "path"` or `#include <path>` at the line it starts on. Each include is then found as
the compiler finds it (a quoted one next to its file first, then from the source root) and named
by the real path of the file found, so "./", "a/../b", "//" and links all lead to one name per
file. A header is read where a file includes it, with that file's macros, as the compiler reads
it; a header that no file read includes is read on its own.

Headers from outside the source root (Qt, the standard library, headers the build generates) are
not read: each is an empty stand-in in folders of stand-ins searched after the root, named as the
include wrote it. Reading Qt's headers costs a third of a second of processor per file, minutes
for src/; the stand-ins make it seconds. So that a branch on their macros (Q_OS_LINUX, a macro
call such as QT_STRINGIFY) reads as in the build, the macros of Qt's global headers, and of the
standard library headers they include, are defined up front.

The build's own definitions come from its compile commands (CMake's compile_commands.json): each
file is read with the -D and -U of its command line (those its commands share, when several name
it), and a header read on its own with those every command under the root shares. A branch on any
other macro that no file under the root defines (one that only a Qt header besides the global
ones, a test header or a command line the check was not given defines) cannot be decided here: the
file is read again with each such macro defined, and when that changes what it includes, the
branch is a finding.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import threading
from dataclasses import dataclass

COMPILER = os.environ.get("CXX", "g++")
QT_GLOBAL_HEADERS = ("QtCore/qglobal.h", "QtGui/qtguiglobal.h", "QtWidgets/qtwidgetsglobal.h",
                     "QtNetwork/qtnetworkglobal.h", "QtPositioning/qpositioningglobal.h")


def arguments(description):
    """The include checks' command line: [--compile-commands FILE] [source root], the root being
    the repository's src/ by default."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compile-commands", metavar="FILE",
                        help="the build's compile_commands.json, whose -D and -U options the "
                             "files are read with")
    parser.add_argument("root", nargs="?", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent / "src")
    parsed = parser.parse_args()
    parsed.root = parsed.root.resolve()
    return parsed


def qt_headers():
    """Qt's include folder."""
    try:
        found = subprocess.run(["qmake6", "-query", "QT_INSTALL_HEADERS"], capture_output=True,
                               text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        found = ""
    return pathlib.Path(found or "/usr/include/x86_64-linux-gnu/qt6")


@dataclass(frozen=True)
class Include:
    line: int
    written: str  # the path as the preprocessor read it
    angle: bool
    # The file found: its path from the source root, or from the stand-ins' folder for a header
    # from outside the root (the path as written, cleaned); an absolute path for a file outside
    # both; None when the compiler finds none.
    name: str | None
    in_root: bool  # found under the source root

    def shown(self):
        """The file found, and the path as written when that differs."""
        name = self.name or self.written
        return name if name == self.written else f'{name} (written "{self.written}")'


class CompileCommandsError(Exception):
    """Compile commands that cannot be read, or that name no file of the source root."""


def _definitions(arguments):
    """The -D and -U options of a command line, in order, each as one argument."""
    found, pending = [], None
    for argument in arguments:
        if pending:
            found.append(pending + argument)
            pending = None
        elif argument in ("-D", "-U"):
            pending = argument
        elif argument.startswith(("-D", "-U")):
            found.append(argument)
    return found


def _macro_name(definition):
    return re.match(r"-[DU]([A-Za-z_]\w*)", definition).group(1)


class BuildDefinitions:
    """The macros the build's command lines define and undefine, by file under the source root."""

    def __init__(self, root, path=None):
        self._by_file = {}
        self._shared = []
        if path is None:
            return
        try:
            entries = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
            for entry in entries:
                file = pathlib.Path(entry["directory"], entry["file"]).resolve()
                arguments = entry.get("arguments") or shlex.split(entry["command"])
                if root not in file.parents:
                    continue
                relative = file.relative_to(root).as_posix()
                definitions = _definitions(arguments)
                if relative in self._by_file:
                    definitions = [d for d in self._by_file[relative] if d in definitions]
                self._by_file[relative] = definitions
        except (OSError, ValueError, KeyError, TypeError) as error:
            raise CompileCommandsError(f"{path}: cannot be read ({error})") from error
        if not self._by_file:
            raise CompileCommandsError(f"{path}: names no file under {root}")
        first, *others = self._by_file.values()
        self._shared = [d for d in first if all(d in other for other in others)]

    def arguments(self, relative):
        """The options that define and undefine macros for the file."""
        return self._by_file.get(relative, self._shared)

    def names(self, relative):
        """The macros the file's command line decides, defined or undefined."""
        return {_macro_name(d) for d in self.arguments(relative)}


# What a conditional directive tests: the identifiers of its expression, save the preprocessor's
# own operators and C++'s named ones.
_CONDITIONAL = re.compile(r"^[ \t]*(?:#|%:)[ \t]*(if|ifdef|ifndef|elif|elifdef|elifndef|define)"
                          r"\b(.*)$")
_HAS_INCLUDE = re.compile(r"__has_include(?:_next)?\s*\(\s*<[^>]*>\s*\)")
_PP_NUMBER = re.compile(r"\.?\d(?:[eEpP][+-]|[\w.'])*")
_IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
_DEFINED_BEFORE = re.compile(r"\bdefined\s*\(?\s*$")
# The values a macro whose value an #if reads is tried with: defined at all, and above, far above
# and below the numbers such tests compare with.
_TRIED_VALUES = (1, 2, 1000000, -1)
_NOT_MACROS = {"defined", "__has_include", "__has_include_next", "__has_cpp_attribute",
               "__has_attribute", "__has_builtin", "true", "false", "and", "or", "not", "bitand",
               "bitor", "xor", "compl", "and_eq", "or_eq", "xor_eq", "not_eq"}


def _logical_lines(text):
    """The text's lines as the preprocessor's directives see them: spliced lines joined, comments
    a space, string and character literals emptied; each with the line it starts on."""
    lines, current, start, line, i, n = [], [], 1, 1, 0, len(text)
    while i < n:
        c = text[i]
        if c == "\\" and text.startswith("\n", i + 1):
            i, line = i + 2, line + 1
        elif c == "\n":
            lines.append((start, "".join(current)))
            current, i, line = [], i + 1, line + 1
            start = line
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                if text.startswith("\\\n", i):
                    line += 1
                i += 1 + text.startswith("\\\n", i)
            current.append(" ")
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            current.append(" ")
            i = end
        elif c == '"' and current and current[-1] == "R":
            opening = text.find("(", i)
            closing = text.find(")" + text[i + 1:opening] + '"', opening)
            end = n if opening < 0 or closing < 0 else closing + opening - i + 1
            line += text.count("\n", i, end)
            current.append('""')
            i = end
        elif c in "\"'" and not (c == "'" and current and (current[-1].isalnum()
                                                           or current[-1] == "_")):
            j = i + 1
            while j < n and text[j] not in (c, "\n"):
                j += 2 if text[j] == "\\" else 1
            current.append(c + c)
            i = j + 1 if j < n and text[j] == c else j
        else:
            current.append(c)
            i += 1
    lines.append((start, "".join(current)))
    return lines


def _tested_and_defined(text):
    """([(line, macro, whether its value counts)] the file's conditional directives test, {macro}
    it defines)."""
    tested, defined = [], set()
    for line, logical in _logical_lines(text):
        directive = _CONDITIONAL.match(logical)
        if not directive:
            continue
        kind, rest = directive.groups()
        expression = _PP_NUMBER.sub(" ", _HAS_INCLUDE.sub(" ", rest))
        names = list(_IDENTIFIER.finditer(expression))
        if kind == "define":
            defined.update(name.group() for name in names[:1])
        elif kind in ("ifdef", "ifndef", "elifdef", "elifndef"):
            tested += [(line, name.group(), False) for name in names[:1]]
        else:
            tested += [(line, name.group(),
                        not _DEFINED_BEFORE.search(expression, 0, name.start()))
                       for name in names if name.group() not in _NOT_MACROS]
    return tested, defined


class _StandIns:
    """Empty headers named as the includes wrote them; a name that would need a file where a
    folder of that name stands (<QtWidgets> and <QtWidgets/QLabel>) goes into a second folder."""

    def __init__(self, base):
        self._base = pathlib.Path(base)
        self._lock = threading.Lock()
        self.roots = []

    def add(self, name):
        """Makes a stand-in for `name`; False when it would leave the stand-ins' folder."""
        clean = os.path.normpath(name)
        if os.path.isabs(name) or clean == ".." or clean.startswith("../"):
            return False
        with self._lock:
            for root in self.roots:
                if (root / clean).is_file():
                    os.makedirs(root / os.path.dirname(name), exist_ok=True)
                    return True
            for root in self.roots:
                if self._fits(root, name, clean):
                    break
            else:
                root = self._base / str(len(self.roots))
                root.mkdir()
                self.roots.append(root)
            # The folders the compiler passes on the way, "a" of "a/../b" too.
            os.makedirs(root / os.path.dirname(name), exist_ok=True)
            (root / clean).parent.mkdir(parents=True, exist_ok=True)
            (root / clean).touch()
            return True

    @staticmethod
    def _fits(root, name, clean):
        """Whether no file stands where the stand-in, or a folder on the way to it, must be."""
        if (root / clean).exists():
            return False
        folders = [os.path.dirname(name)] + [str(p) for p in pathlib.PurePath(clean).parents]
        return not any((root / folder).is_file() for folder in folders if folder not in ("", "."))


_MARKER = re.compile(r'# (\d+) "((?:[^"\\]|\\.)*)"((?: \d)*)$')
_DIRECTIVE = re.compile(r'#(?:include|include_next|import) (?:"(.*)"|<(.*)>)$')
_MISSING = re.compile(r'^(.*?):(\d+):\d+: fatal error: (.*): No such file or directory$',
                      re.MULTILINE)
_ERROR = re.compile(r'^(.*?):(\d+):\d+: (?:fatal )?error: (.*)$', re.MULTILINE)
_WRITTEN_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.MULTILINE)


class _Reader:
    def __init__(self, root, work, compile_commands=None):
        self.root = pathlib.Path(root).resolve()
        self._work = pathlib.Path(work)
        self._build = BuildDefinitions(self.root, compile_commands)
        self.stand_ins = _StandIns(self._work)
        self._macros = self._work / "macros.h"
        self._write_macros()
        self._global = set(re.findall(r"^#define ([A-Za-z_]\w*)",
                                      self._macros.read_text(encoding="utf-8"), re.MULTILINE))
        self._real = {}
        self._scanned = {}  # file under the root -> (tested, defined)
        self._defined_in_root = None
        self._lock = threading.Lock()

    def _write_macros(self):
        qt = qt_headers()
        prelude = "".join(f"#include <{header}>\n" for header in QT_GLOBAL_HEADERS
                          if (qt / header).is_file())

        # The compiler's own macros come along; defined again alike, they change nothing.
        self._macros.write_text(subprocess.run(
            [COMPILER, "-std=c++20", "-x", "c++", "-dM", "-E", "-w", f"-I{qt}", "-"],
            input=prelude, capture_output=True, text=True, check=True).stdout)

    def seed(self, files):
        """Stand-ins for the headers outside the root that the files plainly name, so that few
        files have to be read twice."""
        for file in files:
            text = file.read_text(encoding="utf-8", errors="replace")
            for name in _WRITTEN_INCLUDE.findall(text):
                if not (self.root / name).is_file() and not (file.parent / name).is_file():
                    self.stand_ins.add(name)

    def _named(self, path):
        """(name, in_root) of a file the compiler opened, as Include names it."""
        with self._lock:
            if path in self._real:
                return self._real[path]
        real = pathlib.Path(os.path.realpath(path))
        found = (str(real), False)
        for base, in_root in [(self.root, True)] + [(r.resolve(), False)
                                                    for r in self.stand_ins.roots]:
            if base in real.parents:
                found = (real.relative_to(base).as_posix(), in_root)
                break
        with self._lock:
            self._real[path] = found
        return found

    def _find(self, current, written, angle, roots):
        if os.path.isabs(written):
            places = [written]
        else:
            folders = ([] if angle else [os.path.dirname(current)]) + [str(self.root)]
            places = [os.path.join(folder, written) for folder in folders + [str(r) for r in roots]]
        for place in places:
            if os.path.isfile(place):
                return place
        return None

    def _preprocess(self, file, definitions):
        """Runs the preprocessor on the file, making the stand-ins it asks for: (run, roots)."""
        tried = set()
        while True:
            roots = list(self.stand_ins.roots)
            command = [COMPILER, "-std=c++20", "-x", "c++", "-E", "-dI", "-w", "-nostdinc",
                       "-nostdinc++", f"-I{self.root}"]
            command += [f"-idirafter{root}" for root in roots]
            command += ["-include", str(self._macros), *definitions, str(file)]
            run = subprocess.run(command, capture_output=True, text=True, errors="replace")
            missing = _MISSING.search(run.stderr)
            if run.returncode == 0 or not missing:
                return run, roots
            attempt = (missing.group(3), len(roots))
            if attempt in tried or not self.stand_ins.add(missing.group(3)):
                return run, roots
            tried.add(attempt)

    def _scan(self, name):
        """(tested, defined) of a file under the root, read once."""
        with self._lock:
            if name in self._scanned:
                return self._scanned[name]
        text = (self.root / name).read_text(encoding="utf-8", errors="replace")
        scanned = _tested_and_defined(text)
        with self._lock:
            self._scanned[name] = scanned
        return scanned

    def _root_defines(self):
        """Every macro a file under the root defines (a guard, a switch of the project's own)."""
        if self._defined_in_root is None:
            defined = set()
            for path in self.root.rglob("*"):
                if path.suffix in (".h", ".hpp", ".cpp", ".inc") and path.is_file():
                    defined |= self._scan(path.relative_to(self.root).as_posix())[1]
            self._defined_in_root = defined
        return self._defined_in_root

    def _undecided(self, file, definitions, entered, found):
        """The branches of the files the compiler opened that test a macro nobody here defines
        and that decide what is included: ["file:line: ..."]."""
        known = self._global | self._build.names(self._named(str(file))[0]) | self._root_defines()
        first = {}  # macro -> "file:line" of the first branch that tests it
        by_value = set()
        for name in sorted(entered):
            for line, macro, value in self._scan(name)[0]:
                if macro not in known:
                    first.setdefault(macro, f"{name}:{line}")
                    if value:
                        by_value.add(macro)
        if not first:
            return []

        def changes(macros, value=1):
            run, roots = self._preprocess(
                file, [*definitions, *(f"-D{m}={value}" for m in macros)])
            return run.returncode != 0 or self._parse(run.stdout, roots)[0] != found

        deciding = [m for m in first if any(
            changes([m], value) for value in (_TRIED_VALUES if m in by_value else (1,)))]
        if not deciding and len(first) > 1 and changes(list(first)):
            deciding = [" and ".join(sorted(first))]
        return [f"{first[m.split(' and ')[0]]}: the includes depend on {m}, which neither the "
                "build nor Qt's global headers define" for m in deciding]

    def read(self, file):
        """Preprocesses one file: ({file under the root: {Include}}, {file under the root the
        compiler opened}, [problem])."""
        definitions = self._build.arguments(self._named(str(file))[0])
        run, roots = self._preprocess(file, definitions)
        missing = _MISSING.search(run.stderr)
        found, entered = self._parse(run.stdout, roots)
        problems = []
        if run.returncode != 0:
            for where, line, message in _ERROR.findall(run.stderr):
                name = self._named(where)[0] if os.path.isfile(where) else where
                if missing and message == f"{missing.group(3)}: No such file or directory":
                    message = f"{missing.group(3)}: no such file"
                problems.append(f"{name}:{line}: the preprocessor fails here: {message}")
            if not problems:
                problems.append(f"{self._named(str(file))[0]}: the preprocessor failed")
        else:
            problems += self._undecided(file, definitions, entered, found)
        return found, entered, problems

    def _parse(self, output, roots):
        found, entered = {}, set()
        current, named, line = "", ("", False), 0
        pending = None  # (current, named, line, written, angle) of a directive not yet entered

        def settle(opened=None):
            nonlocal pending
            if pending is None:
                return
            where, (source, in_root), at, written, angle = pending
            pending = None
            if not in_root:
                return
            place = opened or self._find(where, written, angle, roots)
            name, inside = self._named(place) if place else (None, False)
            found.setdefault(source, set()).add(Include(at, written, angle, name, inside))

        for text in output.splitlines():
            marker = _MARKER.match(text)
            if marker:
                path = marker.group(2).replace('\\"', '"').replace("\\\\", "\\")
                if " 1" in marker.group(3) and pending is not None:
                    settle(path)
                current, line = path, int(marker.group(1))
                named = self._named(path) if not path.startswith("<") else ("", False)
                if named[1]:
                    entered.add(named[0])
                continue
            settle()
            directive = _DIRECTIVE.match(text)
            if directive:
                angle = directive.group(2) is not None
                pending = (current, named, line, directive.group(2 if angle else 1), angle)
            line += 1
        settle()
        return found, entered


class IncludeReading:
    """What the compiler reads of the files under a source root, read on demand: a file is read
    on its own unless a file read before included it (it was then read with that file's macros,
    as the compiler reads it)."""

    def __init__(self, root, work, jobs=None, compile_commands=None):
        self._reader = _Reader(root, work, compile_commands)
        self.root = self._reader.root
        self._jobs = jobs or os.cpu_count() or 4
        self._entered = set()
        self.includes = {}  # file under the root -> {Include}
        self.problems = []  # "file:line: text" for what the compiler could not read

    def read(self, names):
        """Reads the files (paths from the root): the sources first, then the headers that none
        of them included."""
        names = list(dict.fromkeys(names))
        self._read([n for n in names if not n.endswith(".h")])
        self._read([n for n in names if n.endswith(".h")])

    def _read(self, names):
        todo = [n for n in names if n not in self._entered]
        self._entered.update(todo)
        paths = [self.root / n for n in todo]
        self._reader.seed(paths)
        with concurrent.futures.ThreadPoolExecutor(self._jobs) as pool:
            for found, entered, problems in pool.map(self._reader.read, paths):
                for source, includes in found.items():
                    self.includes.setdefault(source, set()).update(includes)
                self._entered.update(entered)
                self.problems.extend(p for p in problems if p not in self.problems)
