#!/usr/bin/env python3
"""The device link below its chat knows no screens: the rule and its use are described in
check-protocol-includes.sh, which runs this.

Usage: check_protocol_includes.py [--compile-commands FILE] [source root]
"""

import pathlib
import re
import sys
import tempfile

import compiler_includes

# The folders that may show something: the chat and the screens above it.
SCREEN_FOLDERS = re.compile(r"^(chat|screens)(/|$)")
OFFENDING = ("platform/ui/", "shell/widgets/", "d2d/screens/", "d2d/chat/", "QtWidgets/")


def widget_headers(qt):
    """Qt Widgets' own headers: those of its folder that no other module's folder holds too."""
    widgets = qt / "QtWidgets"
    ours = {path.name for path in widgets.iterdir() if path.is_file()}
    others = {path.name for folder in qt.iterdir() if folder.is_dir() and folder != widgets
              for path in folder.iterdir() if path.is_file()}
    return ours - others


def offends(include, widgets, qt):
    name = include.name or include.written
    if name.startswith("/"):
        path = pathlib.Path(name)
        if qt not in path.parents:
            return False
        name = path.relative_to(qt).as_posix()
    elif include.in_root:
        return name.startswith(OFFENDING[:-1])
    return name.startswith(OFFENDING) or name in widgets


def main():
    arguments = compiler_includes.arguments(__doc__)
    src = arguments.root
    d2d = src / "d2d"
    if not (d2d / "protocol").is_dir():
        print(f"no folder {d2d}/protocol", file=sys.stderr)
        return 2
    qt = compiler_includes.qt_headers()
    if not (qt / "QtWidgets").is_dir():
        print(f"no Qt Widgets headers at {qt}/QtWidgets", file=sys.stderr)
        return 2
    widgets = widget_headers(qt)

    starts = sorted(path.relative_to(src).as_posix() for path in d2d.rglob("*")
                    if path.suffix in (".h", ".cpp") and path.is_file()
                    and not SCREEN_FOLDERS.match(path.relative_to(d2d).as_posix()))
    via = dict.fromkeys(starts)  # file reached -> the file that first included it

    def chain(file):
        text = file
        while via[file]:
            file = via[file]
            text = f"{file} -> {text}"
        return text

    findings = []
    with tempfile.TemporaryDirectory(prefix="check-protocol-includes-") as work:
        try:
            reading = compiler_includes.IncludeReading(
                src, work, compile_commands=arguments.compile_commands)
        except compiler_includes.CompileCommandsError as error:
            print(error, file=sys.stderr)
            return 2
        # Breadth first from the starting files, so that the chain shown is a shortest one.
        level = starts
        while level:
            reading.read(level)
            below = []
            for file in level:
                for include in sorted(reading.includes.get(file, ()),
                                      key=lambda i: (i.line, i.written)):
                    if offends(include, widgets, qt):
                        findings.append(f"{chain(file)}:{include.line}: {include.shown()}")
                    elif include.in_root and include.name not in via:
                        via[include.name] = file
                        below.append(include.name)
            level = below
        findings = reading.problems + findings
    for finding in findings:
        print(finding)
    if findings:
        print("the includes above bring (or may bring) screen, widget or platform/ui headers below "
              "the device link's chat", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
