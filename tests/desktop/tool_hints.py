#!/usr/bin/python3
"""The hint board of the editor's tools, on a real X server: the editor on a photo from the
library; for each tool, its hint button drops the board over the tool, and the board's text is a
hint of several lines (a class name would be one short line); Escape raises the board out again
and leaves the tool as it was; the tool's back arrow returns to the editor. The application never
says a tool has no hint text.

Usage: tool_hints.py <pelmora> <pelmora_sharefake> <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from screen_tour import Tour  # noqa: E402
from xdesktop import Desktop, fail, note  # noqa: E402

# The editor's group buttons and, in an open group, its tool buttons.
QUICK_EDIT_MENU = (40, 313)
COLOR_MENU = (120, 313)
WORD_MENU = (120, 404)
# The tools whose hints the board once showed as class names, from their menus.
TOOLS = (
    ("Crop", QUICK_EDIT_MENU, (122, 320)),
    ("Doodle", QUICK_EDIT_MENU, (274, 320)),
    ("Splash", COLOR_MENU, (159, 320)),
    ("Mosaic", COLOR_MENU, (222, 320)),
    ("Distort", COLOR_MENU, (285, 320)),
    ("Text", WORD_MENU, None),
)
# A tool's top bar: back (leaving without changes) and the hint button.
TOOL_BACK = (32, 22)
TOOL_HINT = (96, 22)
# The board rests 45 points down the tool's view; its text lies in the scroll area 54 points
# down the board, 20 points in from the scroll area's left and 200 points wide.
BOARD_TOP = 45
TEXT_AREA = (60, BOARD_TOP + 54, 200, 252)
# A line of the board's 14-point text is about 17 points high: a hint fills several.
LEAST_TEXT_HEIGHT = 3 * 17


def ink(r, g, b):
    """The board's black text (its antialiased edges are lighter)."""
    return max(r, g, b) <= 110


def text_height(app):
    """The height in window points of the text drawn in the board's text area, or 0."""
    shot = app.x.grab()
    box = shot.bounding_box(app.rect(*TEXT_AREA), ink)
    return 0 if box is None else box[3] / app.scale


def check_hint(app, name, menu, tool):
    screens.wait_still(app, "the editor before " + name)
    screens.tap_and_wait(app, *menu, "the menu of " + name)
    if tool is not None:
        screens.tap_and_wait(app, *tool, name)
    shown = screens.wait_still(app, name + " at rest")
    board = screens.tap_and_wait(app, *TOOL_HINT, "the hint board over " + name)
    height = text_height(app)
    if height < LEAST_TEXT_HEIGHT:
        fail("the hint board over %s shows %.0f points of text, not a hint of several lines"
             % (name, height))
    note("the hint board over %s shows %.0f points of text" % (name, height))
    app.x.key("Escape")
    if screens.wait_changed(app, board, "the board over %s to go" % name) != shown:
        fail("Escape over the hint board did not bring back %s as it was" % name)
    screens.tap_and_wait(app, *TOOL_BACK, "the editor after " + name)
    screens.check_screen(app, app.x.grab(), "editor")
    if "no hint text" in app.log_text():
        fail("the application says a tool has no hint text")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    pelmora, sharefake, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with Desktop(pelmora, sharefake) as desktop:
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        tour = Tour(app)
        tour.tap(screens.QUICK_EDIT, "photo source sheet")
        tour.tap(screens.LIBRARY, "photo picker")
        tour.tap(screens.FIRST_PHOTO, "editor")
        for name, menu, tool in TOOLS:
            check_hint(app, name, menu, tool)
        app.check_output()
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
