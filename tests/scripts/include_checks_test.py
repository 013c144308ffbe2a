#!/usr/bin/env python3
"""The include checks on small source trees: each refuses the one include that breaks its rule, in
either form (quotes or angle brackets) and every other spelling the compiler reads, and an include
the compiler cannot read, and passes a tree that keeps it.

Usage: include_checks_test.py [test class ...]   (every test by default)
"""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parent.parent.parent / "scripts"


class Link(str):
    """A symbolic link to this path (from the link's folder), in place of a file's text."""


def run_on_tree(command, files):
    """Writes `files` (relative path -> text, "{root}" standing for the folder) into a fresh
    folder, runs `command` + [folder] ("{root}" in `command` standing for the folder too)."""
    with tempfile.TemporaryDirectory() as folder:
        for relative, text in files.items():
            path = pathlib.Path(folder, relative)
            path.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(text, Link):
                path.symlink_to(text)
            else:
                path.write_text(text.replace("{root}", folder), encoding="utf-8")
        command = [part.replace("{root}", folder) for part in command]
        return subprocess.run(command + [folder], capture_output=True, text=True, timeout=300)


def compile_commands(entries):
    """compile_commands.json as CMake writes it, naming each file (from the source root) with the
    definitions of its command line: {file: [argument]}."""
    return json.dumps([{
        "directory": "{root}/build",
        "command": " ".join(["/usr/bin/c++", *arguments, "-std=c++20", "-o", "x.o", "-c",
                             f"{{root}}/{file}"]),
        "file": f"{{root}}/{file}"} for file, arguments in entries.items()], indent=1)


# The checks' options that read the build's definitions from the tree's compile_commands.json.
WITH_BUILD = ["--compile-commands", "{root}/compile_commands.json"]


def undecided(where, names):
    """The finding on a branch the checks cannot decide."""
    return (f"{where}: the includes depend on {names}, which neither the build nor Qt's global "
            "headers define")


def spellings(header, source):
    """Every way of writing, in `source`, an include of `header` (a path from the source root)
    that the compiler reads: (name, the lines that include it, the line of the include among
    them, files the spelling needs). The first is how the project writes it, the one the checks'
    old patterns caught."""
    room, rest = header.split("/", 1)
    folder, name = header.rsplit("/", 1)
    up = "../" * source.count("/")
    source_room = source.split("/", 1)[0]
    return [
        ("plain", f'#include "{header}"', 1, {}),
        ("angle brackets", f"#include <{header}>", 1, {}),
        ("a leading dot", f'#include "./{header}"', 1, {}),
        ("a dot inside", f'#include "{room}/./{rest}"', 1, {}),
        ("a comment in the directive", f'# /* note */ include "{header}"', 1, {}),
        ("a comment over two lines", f'#include /* a\n   note */ "{header}"', 1, {}),
        ("a digraph", f'%:include "{header}"', 1, {}),
        ("a spliced line", f'#include \\\n  "{header}"', 1, {}),
        ("a parent folder", f'#include "{up}{header}"', 1, {}),
        ("a room and back", f'#include "{source_room}/../{header}"', 1, {}),
        ("a doubled slash", f"#include <{room}//{rest}>", 1, {}),
        ("an absolute path", f'#include "{{root}}/{header}"', 1, {}),
        ("a macro", f'#define HEADER "{header}"\n#include HEADER', 2, {}),
        ("a macro call", f"#include QT_STRINGIFY({header})", 1, {}),
        ("a branch on a Qt macro", f'#ifdef Q_OS_LINUX\n#include "{header}"\n#endif', 2, {}),
        ("an import", f'#import "{header}"', 1, {}),
        ("a next include", f'#include_next "{header}"', 1, {}),
        ("a link", f'#include "linked/{name}"', 1, {"linked": Link(folder)}),
    ]


class CheckIncludesTest(unittest.TestCase):
    """scripts/check-includes.py: the rooms of src/ include one another one way only."""

    def check(self, files, options=()):
        return run_on_tree([sys.executable, str(SCRIPTS / "check-includes.py"), *options], files)

    # Headers every tree below has; each case adds one file that includes them.
    ROOMS = {
        "platform/core/Log.h": "#pragma once\n",
        "shell/widgets/HintBoard.h": '#pragma once\n#include "platform/core/Log.h"\n',
        "album/AlbumNames.h": "#pragma once\n",
        "jigsaw/canvas/Cell.h": "#pragma once\n",
        "d2d/discovery/PeerList.h": "#pragma once\n",
        "share/services/twitter/TwitterSharer.h": "#pragma once\n",
    }

    def test_a_tree_that_keeps_the_order_passes(self):
        for form in ('"{}"', "<{}>"):
            with self.subTest(form=form):
                source = "".join(f"#include {form.format(header)}\n" for header in (
                    "shell/widgets/HintBoard.h", "platform/core/Log.h", "album/AlbumNames.h"))
                result = self.check({**self.ROOMS, "share/services/Sharer.cpp":
                                     "#include <QObject>\n#include <vector>\n" + source})
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_room_may_include_its_lower_folders_and_top_level_headers(self):
        includes = {
            "jigsaw/screen/Screen.cpp": ["jigsaw/canvas/Cell.h", "jigsaw/JigsawNames.h"],
            # However they are written.
            "jigsaw/screen/Board.cpp": ["../canvas/Cell.h", "./jigsaw/JigsawNames.h"],
            "share/container/Dialog.cpp": ["share/services/twitter/TwitterSharer.h"],
            "share/services/twitter/TwitterSharer.cpp": ["share/services/twitter/TwitterSharer.h"],
            # Two folders down, through protocol/.
            "d2d/screens/Tab.cpp": ["d2d/discovery/PeerList.h"],
        }
        files = dict(self.ROOMS, **{"jigsaw/JigsawNames.h": "#pragma once\n"})
        for source, headers in includes.items():
            files[source] = "".join(f'#include "{header}"\n' for header in headers)
        result = self.check(files)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_folder_without_a_place_in_its_rooms_order_fails(self):
        result = self.check({**self.ROOMS, "jigsaw/gadgets/Gadget.h": "#pragma once\n"})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("jigsaw/gadgets/Gadget.h: the folder gadgets/ has no place in jigsaw's order",
                      result.stdout)

    def test_an_include_against_the_order_fails_in_either_form(self):
        cases = [
            ("upward", "platform/core/Log.cpp", "shell/widgets/HintBoard.h",
             "platform includes the higher room shell"),
            ("sideways", "share/services/Sharer.cpp", "jigsaw/canvas/Cell.h",
             "share includes a header of jigsaw"),
            ("a folder above", "jigsaw/templates/Template.cpp", "jigsaw/canvas/Cell.h",
             "templates/ includes canvas/"),
            ("a folder beside", "d2d/server/Server.cpp", "d2d/discovery/PeerList.h",
             "server/ includes discovery/"),
            ("another service", "share/services/flickr/FlickrSharer.cpp",
             "share/services/twitter/TwitterSharer.h", "a share service includes another service"),
        ]
        # Each case in either form in a file of its own: "Log.cpp" becomes "Log0.cpp", "Log1.cpp".
        files, expected = dict(self.ROOMS), {}
        for name, source, header, finding in cases:
            for number, form in enumerate(('"{}"', "<{}>")):
                include = "#  include " + form.format(header)
                mine = source.replace(".cpp", f"{number}.cpp")
                files[mine] = f"// one\n{include}\n"
                expected[mine] = (name, include, f"{mine}:2: {header}: {finding}")
        result = self.check(files)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = self.findings(result)
        for source, (name, include, finding) in expected.items():
            with self.subTest(case=name, include=include):
                mine = [line for line in found if line.startswith(f"{source}:")]
                self.assertEqual(len(mine), 1, result.stdout)
                self.assertTrue(mine[0].startswith(finding), mine[0])
        self.assertEqual(len(found), len(expected), result.stdout)

    def findings(self, result):
        """The findings, besides the notes on the allowances a small tree does not use."""
        return [line for line in result.stdout.splitlines() if not line.startswith("note: ")]

    def test_every_spelling_of_an_include_against_the_order_fails(self):
        # The lowest room reaching a higher one, each spelling in a file of its own.
        header = "shell/widgets/HintBoard.h"
        files, expected = dict(self.ROOMS), {}
        for number, (name, include, line, needs) in enumerate(
                spellings(header, "platform/core/Log.cpp")):
            source = f"platform/core/Log{number}.cpp"
            files.update(needs)
            files[source] = include + "\n"
            expected[source] = (name, f"{source}:{line}: {header}")
        result = self.check(files)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = self.findings(result)
        for source, (name, start) in expected.items():
            with self.subTest(spelling=name):
                mine = [line for line in found if line.startswith(f"{source}:")]
                self.assertEqual(len(mine), 1, result.stdout)
                self.assertTrue(mine[0].startswith(start), mine[0])
                self.assertTrue(mine[0].endswith(": platform includes the higher room shell"),
                                mine[0])
        self.assertEqual(len(found), len(expected), result.stdout)

    def test_an_include_of_a_header_already_included_is_judged_too(self):
        # The compiler opens a header once; the home's own include of the sharer base, which the
        # export sheet's header has brought in already, is still the home's include.
        result = self.check({
            **self.ROOMS,
            "share/services/Sharer.h": "#pragma once\n",
            "share/container/PubExportSheet.h":
                '#pragma once\n#include "share/services/Sharer.h"\n',
            "album/home/Home.cpp": '#include "share/container/PubExportSheet.h"\n'
                                   '#include "share/services/Sharer.h"\n'})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(self.findings(result), [
            "album/home/Home.cpp:2: share/services/Sharer.h: album includes a header of share; "
            "use share/ShareNames.h or the class registry"])

    def test_an_include_the_compiler_cannot_read_fails(self):
        cases = [
            ("an unknown macro", "#include NO_SUCH_HEADER", "#include expects"),
            ("a path out of every folder", '#include "' + "../" * 40 + 'shell/HintBoard.h"',
             "shell/HintBoard.h: no such file"),
        ]
        for name, include, finding in cases:
            with self.subTest(case=name):
                result = self.check({**self.ROOMS, "platform/core/Log.cpp": include + "\n"})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                found = self.findings(result)
                self.assertEqual(len(found), 1, result.stdout)
                self.assertTrue(found[0].startswith(
                    "platform/core/Log.cpp:1: the preprocessor fails here: "), found[0])
                self.assertIn(finding, found[0])

    def test_a_branch_reads_as_the_build_defines_it(self):
        # The build's command line decides the branch: an include it keeps is judged, one it
        # leaves out is not, in the file named by the compile commands and in the headers it
        # includes; a header nobody includes is read with the definitions every command shares.
        against = '#include "shell/widgets/HintBoard.h"'
        header = "platform/core/Hints.h"
        cases = [
            ("a definition keeps it", "platform/core/Log.cpp",
             f"#ifdef PELMORA_WITH_HINTS\n{against}\n#endif\n", ["-DPELMORA_WITH_HINTS"], 2),
            ("NDEBUG keeps it", "platform/core/Log.cpp",
             f"#if defined(NDEBUG) && QT_NO_DEBUG\n{against}\n#endif\n",
             ["-DNDEBUG", "-DQT_NO_DEBUG"], 2),
            ("a value keeps it", "platform/core/Log.cpp",
             f"#if PELMORA_LEVEL > 1\n{against}\n#endif\n", ["-D", "PELMORA_LEVEL=2"], 2),
            ("NDEBUG leaves it out", "platform/core/Log.cpp",
             f"#ifndef NDEBUG\n{against}\n#endif\n", ["-DNDEBUG"], None),
            ("undefined again", "platform/core/Log.cpp",
             f"#ifdef PELMORA_WITH_HINTS\n{against}\n#endif\n",
             ["-DPELMORA_WITH_HINTS", "-UPELMORA_WITH_HINTS"], None),
            ("in an included header", header,
             f"#pragma once\n#ifdef PELMORA_WITH_HINTS\n{against}\n#endif\n",
             ["-DPELMORA_WITH_HINTS"], 3),
            ("in a header nobody includes", header,
             f"#pragma once\n#ifdef QT_NO_DEBUG\n{against}\n#endif\n", ["-DQT_NO_DEBUG"], 3),
        ]
        for name, source, text, definitions, line in cases:
            with self.subTest(case=name):
                files = {**self.ROOMS, source: text}
                commands = {"platform/core/Log.cpp": definitions,
                            "album/Album.cpp": [*definitions, "-DPELMORA_ALBUM"]}
                files["album/Album.cpp"] = '#include "album/AlbumNames.h"\n'
                if name == "in an included header":
                    files["platform/core/Log.cpp"] = f'#include "{header}"\n'
                elif source != "platform/core/Log.cpp":
                    commands.pop("platform/core/Log.cpp")
                files["compile_commands.json"] = compile_commands(commands)
                result = self.check(files, WITH_BUILD)
                found = self.findings(result)
                if line is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    continue
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(found, [f"{source}:{line}: shell/widgets/HintBoard.h: platform "
                                         "includes the higher room shell"], result.stdout)

    def test_compile_commands_that_cannot_be_read_fail(self):
        for name, text in (("missing", None), ("not JSON", "[{"),
                           ("of another tree", '[{"directory": "/", "command": "c++ -c /x.cpp",'
                                               ' "file": "/elsewhere/x.cpp"}]')):
            with self.subTest(case=name):
                files = dict(self.ROOMS)
                if text is not None:
                    files["compile_commands.json"] = text
                result = self.check(files, WITH_BUILD)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn("compile_commands.json", result.stderr)

    def test_a_branch_the_check_cannot_decide_fails(self):
        # A macro that neither the build's command line nor Qt's global headers define (one only
        # a test or widget header defines, or one the build no longer passes) may be defined
        # where the compiler reads the file: an include behind it, allowed or not, fails however
        # the branch is spelled; so does a pair of macros that decide only together.
        log = '#include "platform/core/Log.h"'
        against = '#include "shell/widgets/HintBoard.h"'
        cases = [
            ("ifdef", f"#ifdef QVERIFY\n{log}\n#endif\n", 1, "QVERIFY"),
            ("ifndef", f"#ifndef QVERIFY\n{against}\n#endif\n", 1, "QVERIFY"),
            ("a value", f"#if PELMORA_LEVEL > 1\n{log}\n#endif\n", 1, "PELMORA_LEVEL"),
            ("an elif", f"#if 0\n#elif defined PELMORA_EXTRA\n{log}\n#endif\n", 2,
             "PELMORA_EXTRA"),
            ("an else", f"#ifdef NDEBUG\n#else\n{log}\n#endif\n", 1, "NDEBUG"),
            ("spelled with a comment, a splice and a digraph",
             f"%:  if /* note */ defined( \\\n  QVERIFY )\n{log}\n#endif\n", 1, "QVERIFY"),
            ("two that decide together",
             f"#if defined(PELMORA_A) && defined(PELMORA_B)\n{log}\n#endif\n", 1,
             "PELMORA_A and PELMORA_B"),
        ]
        for name, text, line, names in cases:
            with self.subTest(case=name):
                result = self.check({**self.ROOMS, "platform/core/Log.cpp": text})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                found = self.findings(result)
                self.assertIn(undecided(f"platform/core/Log.cpp:{line}", names), found,
                              result.stdout)
                self.assertTrue(all("the includes depend on" in f or "higher room" in f
                                    for f in found), result.stdout)

    def test_a_branch_that_changes_no_include_passes(self):
        # Unknown macros that decide code, not includes; a guard the project defines itself.
        result = self.check({
            **self.ROOMS,
            "platform/core/Log.cpp": '#ifdef QVERIFY\nint tested;\n#endif\n'
                                     '#include "platform/core/Log.h"\n',
            "platform/core/Guarded.h": '#ifndef PELMORA_GUARDED_H\n#define PELMORA_GUARDED_H\n'
                                       '#include "platform/core/Log.h"\n#endif\n',
            "platform/core/Guarded.cpp": '#include "platform/core/Guarded.h"\n'})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class CheckProtocolIncludesTest(unittest.TestCase):
    """scripts/check-protocol-includes.sh: the device link below its chat reaches no screen."""

    def check(self, text, headers=None, options=()):
        """A source root whose protocol folder holds D2DManager.cpp with `text`, beside
        `headers` (relative path -> text) anywhere under the root."""
        files = {"d2d/protocol/D2DManager.h": "#pragma once\n",
                 "d2d/protocol/D2DManager.cpp": text, **(headers or {})}
        return run_on_tree(["bash", str(SCRIPTS / "check-protocol-includes.sh"), *options],
                           files)

    def test_a_branch_reads_as_the_build_defines_it(self):
        text = "#include <QObject>\n#if PELMORA_DEBUG_VIEWS\n#include <QLabel>\n#endif\n"
        for definitions, found in ((["-DPELMORA_DEBUG_VIEWS=1"],
                                    ["d2d/protocol/D2DManager.cpp:3: QLabel"]),
                                   (["-DNDEBUG", "-DPELMORA_DEBUG_VIEWS=0"], [])):
            with self.subTest(definitions=definitions):
                commands = compile_commands({"d2d/protocol/D2DManager.cpp": definitions})
                result = self.check(text, {"compile_commands.json": commands}, WITH_BUILD)
                self.assertEqual(result.returncode, 1 if found else 0,
                                 result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), found)

    def test_a_branch_the_check_cannot_decide_fails(self):
        result = self.check("#include <QObject>\n#ifdef PELMORA_DEBUG_VIEWS\n#include <QLabel>\n"
                            "#endif\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            undecided("d2d/protocol/D2DManager.cpp:2", "PELMORA_DEBUG_VIEWS")])

    def test_the_protocols_own_headers_pass(self):
        text = "".join(f"#include {header}\n" for header in (
            '"d2d/protocol/D2DManager.h"', '"d2d/store/D2DDBService.h"', '"platform/core/Log.h"',
            "<QObject>", "<QNetworkReply>", "<QHttpMultiPart>", "<QImage>", "<functional>",
            # Headers Qt Widgets only forwards to Qt Gui.
            "<QAction>", "<qaction.h>"))
        # Headers it reaches that include only what the protocol may.
        result = self.check(text, {
            "d2d/store/D2DDBService.h": '#pragma once\n#include "platform/core/Log.h"\n',
            "platform/core/Log.h": "#pragma once\n#include <QString>\n"})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_screen_or_widget_header_fails(self):
        headers = ("<QLabel>", '"QLabel"', "<qlabel.h>", "<QPushButton>", "<QApplication>",
                   "<QGraphicsView>", "<QWidget>", "<QtWidgets>", "<QtWidgets/QLabel>",
                   '"platform/ui/Label.h"', '"shell/widgets/PubLoadingView.h"',
                   '"d2d/screens/D2DTabViewController.h"', '"d2d/chat/ChatBubble.h"')
        # Each in a file of its own.
        result = self.check("#include <QObject>\n", {
            f"d2d/protocol/Screen{number}.cpp": f"#include <QObject>\n # include {header}\n"
            for number, header in enumerate(headers)})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), len(headers), result.stdout)
        for number, header in enumerate(headers):
            with self.subTest(header=header):
                self.assertIn(f"d2d/protocol/Screen{number}.cpp:2: {header[1:-1]}\n",
                              result.stdout)

    def test_an_offence_two_headers_away_fails_with_its_chain(self):
        # The protocol includes a model, the model a list header, and that one a screen: in
        # either include form, and with a quoted include found next to its file.
        for form, list_include in (('"{}"', '"album/store/PeerList.h"'),
                                   ("<{}>", "<album/store/PeerList.h>"),
                                   ('"{}"', '"PeerList.h"')):
            with self.subTest(form=form, list_include=list_include):
                screen = form.format("platform/ui/TableView.h")
                result = self.check(
                    '#include "d2d/protocol/D2DManager.h"\n'
                    + "#include " + form.format("album/store/PeerModel.h") + "\n",
                    {"album/store/PeerModel.h": f"#pragma once\n#include {list_include}\n",
                     "album/store/PeerList.h": f"#pragma once\n\n#include {screen}\n",
                     # A header nobody below the chat includes may include what it likes.
                     "album/store/PeerScreen.h": f"#include {screen}\n"})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), [
                    "d2d/protocol/D2DManager.cpp -> album/store/PeerModel.h -> "
                    "album/store/PeerList.h:3: platform/ui/TableView.h"])

    def test_a_header_reached_twice_is_reported_once(self):
        result = self.check('#include "d2d/protocol/A.h"\n#include "shell/storage/B.h"\n', {
            "d2d/protocol/A.h": '#pragma once\n#include "shell/storage/B.h"\n',
            "shell/storage/B.h": '#pragma once\n#include "shell/widgets/Hint.h"\n'})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "d2d/protocol/A.h -> shell/storage/B.h:2: shell/widgets/Hint.h"])

    def test_every_folder_below_the_chat_is_a_starting_point(self):
        # A file nobody includes, in each folder of the device link: only the chat and the
        # screens above it may show something.
        folders = (("", True), ("store/", True), ("server/", True), ("discovery/", True),
                   ("web/", True), ("protocol/", True), ("chat/", False), ("screens/", False))
        result = self.check("#include <QObject>\n", {
            f"d2d/{folder}Lonely.cpp": '#include <QString>\n#include "platform/ui/TableView.h"\n'
            for folder, _ in folders})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = result.stdout.splitlines()
        for folder, held in folders:
            with self.subTest(folder=folder or "the top level"):
                finding = f"d2d/{folder}Lonely.cpp:2: platform/ui/TableView.h"
                self.assertEqual(finding in found, held, result.stdout)
        self.assertEqual(len(found), sum(held for _, held in folders), result.stdout)

    def test_every_spelling_of_an_include_of_the_chat_fails(self):
        # The chat's header is harmless itself; reaching it from below the chat is the offence.
        # Each spelling in a file of its own.
        header = "d2d/chat/ChatBubble.h"
        files, expected = {header: "#pragma once\n"}, {}
        for number, (name, include, line, needs) in enumerate(
                spellings(header, "d2d/protocol/D2DManager.cpp")):
            source = f"d2d/protocol/Spelling{number}.cpp"
            files.update(needs)
            files[source] = f"#include <QObject>\n{include}\n"
            expected[source] = (name, f"{source}:{line + 1}: {header}")
        result = self.check("#include <QObject>\n", files)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = result.stdout.splitlines()
        for source, (name, start) in expected.items():
            with self.subTest(spelling=name):
                mine = [line for line in found if line.startswith(f"{source}:")]
                self.assertEqual(len(mine), 1, result.stdout)
                self.assertTrue(mine[0].startswith(start), mine[0])
        self.assertEqual(len(found), len(expected), result.stdout)

    def test_every_spelling_of_a_qt_widgets_header_fails(self):
        spelled = (("<QtWidgets//QLabel>", "QtWidgets/QLabel"),
                   ("<QtWidgets/./QLabel>", "QtWidgets/QLabel"),
                   ("<QtCore/../QtWidgets/QLabel>", "QtWidgets/QLabel"),
                   ("<./QLabel>", "QLabel"),
                   ("QT_STRINGIFY(QtWidgets/QLabel)", "QtWidgets/QLabel"))
        files = {f"d2d/protocol/Widget{number}.cpp": f"#include <QObject>\n%:include {include}\n"
                 for number, (include, _) in enumerate(spelled)}
        result = self.check("#include <QObject>\n", files)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        found = result.stdout.splitlines()
        self.assertEqual(len(found), len(spelled), result.stdout)
        for number, (include, name) in enumerate(spelled):
            with self.subTest(include=include):
                self.assertTrue(found[number].startswith(
                    f"d2d/protocol/Widget{number}.cpp:2: {name}"), found[number])

    def test_an_include_the_compiler_cannot_read_fails(self):
        result = self.check("#include <QObject>\n#include NO_SUCH_HEADER\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)
        self.assertTrue(result.stdout.startswith(
            "d2d/protocol/D2DManager.cpp:2: the preprocessor fails here: "),
            result.stdout)


if __name__ == "__main__":
    unittest.main()
