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
"""

import concurrent.futures
import os
import pathlib
import re
import subprocess
import threading
from dataclasses import dataclass

COMPILER = os.environ.get("CXX", "g++")
QT_GLOBAL_HEADERS = ("QtCore/qglobal.h", "QtGui/qtguiglobal.h", "QtWidgets/qtwidgetsglobal.h",
                     "QtNetwork/qtnetworkglobal.h", "QtPositioning/qpositioningglobal.h")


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
    def __init__(self, root, work):
        self.root = pathlib.Path(root).resolve()
        self._work = pathlib.Path(work)
        self.stand_ins = _StandIns(self._work)
        self._macros = self._work / "macros.h"
        self._write_macros()
        self._real = {}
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

    def read(self, file):
        """Preprocesses one file: ({file under the root: {Include}}, {file under the root the
        compiler opened}, [problem])."""
        tried = set()
        while True:
            roots = list(self.stand_ins.roots)
            command = [COMPILER, "-std=c++20", "-x", "c++", "-E", "-dI", "-w", "-nostdinc",
                       "-nostdinc++", f"-I{self.root}"]
            command += [f"-idirafter{root}" for root in roots]
            command += ["-include", str(self._macros), str(file)]
            run = subprocess.run(command, capture_output=True, text=True, errors="replace")
            missing = _MISSING.search(run.stderr)
            if run.returncode == 0 or not missing:
                break
            attempt = (missing.group(3), len(roots))
            if attempt in tried or not self.stand_ins.add(missing.group(3)):
                break
            tried.add(attempt)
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

    def __init__(self, root, work, jobs=None):
        self._reader = _Reader(root, work)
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
