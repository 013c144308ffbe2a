#!/usr/bin/env python3
"""The include checks on small source trees: each refuses the one include that breaks its rule, in
either form (quotes or angle brackets), and an include it cannot read (a path with ".." or "//", a
macro), and passes a tree that keeps it.

Usage: include_checks_test.py [test class ...]   (every test by default)
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parent.parent.parent / "scripts"


def run_on_tree(command, files):
    """Writes `files` (relative path -> text) into a fresh folder, runs `command` + [folder]."""
    with tempfile.TemporaryDirectory() as folder:
        for relative, text in files.items():
            path = pathlib.Path(folder, relative)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run(command + [folder], capture_output=True, text=True, timeout=120)


class CheckIncludesTest(unittest.TestCase):
    """scripts/check-includes.py: the rooms of src/ include one another one way only."""

    def check(self, files):
        return run_on_tree([sys.executable, str(SCRIPTS / "check-includes.py")], files)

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
        for name, source, header, finding in cases:
            for form in ('"{}"', "<{}>"):
                include = "#  include " + form.format(header)
                with self.subTest(case=name, include=include):
                    result = self.check({**self.ROOMS, source: f"// one\n{include}\n"})
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    # Besides the notes on the allowances this small tree does not use.
                    found = [line for line in result.stdout.splitlines()
                             if not line.startswith("note: ")]
                    self.assertEqual(len(found), 1, result.stdout)
                    self.assertTrue(found[0].startswith(f"{source}:2: {header}: {finding}"),
                                    found[0])


    def test_an_include_the_check_cannot_read_fails(self):
        # The lowest room reaching a higher one by ways that hide where the path leads.
        cases = [
            ("a parent folder", '#include "../../shell/widgets/HintBoard.h"',
             '../../shell/widgets/HintBoard.h: its path holds ".." or "//"'),
            ("a room that climbs out", '#include "platform/../shell/widgets/HintBoard.h"',
             'platform/../shell/widgets/HintBoard.h: its path holds ".." or "//"'),
            ("a doubled slash", "#include <shell//widgets/HintBoard.h>",
             'shell//widgets/HintBoard.h: its path holds ".." or "//"'),
            ("a macro", '#define HINTS "shell/widgets/HintBoard.h"\n#include HINTS',
             "HINTS: an include through a macro"),
            ("a macro call", "#  include QT_STRINGIFY(shell/widgets/HintBoard.h)",
             "QT_STRINGIFY(shell/widgets/HintBoard.h): an include through a macro"),
        ]
        for name, include, finding in cases:
            with self.subTest(case=name):
                result = self.check({**self.ROOMS, "platform/core/Log.cpp": include + "\n"})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                found = [line for line in result.stdout.splitlines()
                         if not line.startswith("note: ")]
                line = include.count("\n") + 1
                self.assertEqual(len(found), 1, result.stdout)
                self.assertTrue(found[0].startswith(f"platform/core/Log.cpp:{line}: {finding}"),
                                found[0])


class CheckProtocolIncludesTest(unittest.TestCase):
    """scripts/check-protocol-includes.sh: the device link below its chat reaches no screen."""

    def check(self, text, headers=None):
        """A source root whose protocol folder holds D2DManager.cpp with `text`, beside
        `headers` (relative path -> text) anywhere under the root."""
        files = {"d2d/protocol/D2DManager.h": "#pragma once\n",
                 "d2d/protocol/D2DManager.cpp": text, **(headers or {})}
        return run_on_tree(["bash", str(SCRIPTS / "check-protocol-includes.sh")], files)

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
        for header in ("<QLabel>", '"QLabel"', "<qlabel.h>", "<QPushButton>", "<QApplication>",
                       "<QGraphicsView>", "<QWidget>", "<QtWidgets>", "<QtWidgets/QLabel>",
                       '"platform/ui/Label.h"', '"shell/widgets/PubLoadingView.h"',
                       '"d2d/screens/D2DTabViewController.h"', '"d2d/chat/ChatBubble.h"'):
            with self.subTest(header=header):
                result = self.check(f"#include <QObject>\n # include {header}\n")
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"D2DManager.cpp:2: # include {header}", result.stdout)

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
                    f"album/store/PeerList.h:3:#include {screen}"])

    def test_a_header_reached_twice_is_reported_once(self):
        result = self.check('#include "d2d/protocol/A.h"\n#include "shell/storage/B.h"\n', {
            "d2d/protocol/A.h": '#pragma once\n#include "shell/storage/B.h"\n',
            "shell/storage/B.h": '#pragma once\n#include "shell/widgets/Hint.h"\n'})
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            'd2d/protocol/A.h -> shell/storage/B.h:2:#include "shell/widgets/Hint.h"'])

    def test_every_folder_below_the_chat_is_a_starting_point(self):
        # A file nobody includes, in each folder of the device link: only the chat and the
        # screens above it may show something.
        for folder, held in (("", True), ("store/", True), ("server/", True),
                             ("discovery/", True), ("web/", True), ("protocol/", True),
                             ("chat/", False), ("screens/", False)):
            with self.subTest(folder=folder or "the top level"):
                path = f"d2d/{folder}Lonely.cpp"
                result = self.check("#include <QObject>\n", {
                    path: '#include <QString>\n#include "platform/ui/TableView.h"\n'})
                self.assertEqual(result.returncode, 1 if held else 0,
                                 result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(),
                                 [f'{path}:2:#include "platform/ui/TableView.h"'] if held else [])

    def test_an_include_the_check_cannot_follow_fails(self):
        # The chat's header is harmless itself; reaching it from below the chat is the offence.
        chat = {"d2d/chat/ChatBubble.h": "#pragma once\n",
                "d2d/protocol/Names.h": '#define BUBBLE "d2d/chat/ChatBubble.h"\n'}
        path, macro = 'a path with ".." or "//"', "an include through a macro"
        cases = [
            ("a parent folder", '#include "../chat/ChatBubble.h"', path),
            ("a folder and back", '#include "d2d/store/../chat/ChatBubble.h"', path),
            ("a doubled slash", "#include <d2d//chat/ChatBubble.h>", path),
            ("a doubled slash to Qt Widgets", "#include <QtWidgets//QLabel>", path),
            ("a macro", '#include "d2d/protocol/Names.h"\n#include BUBBLE', macro),
            ("a macro call", "# include QT_STRINGIFY(d2d/chat/ChatBubble.h)", macro),
        ]
        for name, include, finding in cases:
            with self.subTest(case=name):
                result = self.check(f"#include <QObject>\n{include}\n", chat)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                line = include.count("\n") + 2
                self.assertEqual(result.stdout.splitlines(), [
                    f"d2d/protocol/D2DManager.cpp:{line}:{include.splitlines()[-1]}: {finding}"])


if __name__ == "__main__":
    unittest.main()
