#!/usr/bin/python3
"""Quitting from every screen the tour reaches, one way: by SIGTERM (as a session's end or `kill`
asks) or by the window's close request (as a window manager's close button sends it). Each screen
gets an application of its own, walked there by taps as the tour walks; once the screen shows, the
application is asked to quit and must end by itself with exit status 0, saying nothing from then
on.

Usage: quit_anywhere.py <pelmora> <pelmora_sharefake> <scale> sigterm|close
"""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from screen_tour import (ALBUM_TILE, ALBUM_TITLE, BLACK_AND_WHITE, COLOR_FX, COLOR_MENU,  # noqa: E402
                         DEVICE_LINK, PHOTOS_WALL, TICK, Tour)
from xdesktop import DEADLINE, Desktop, fail, note  # noqa: E402

# The ways there: taps, each with the screen it brings, or text typed into the field in front.
NEW_ALBUM = [(ALBUM_TILE, "album form"), ("type", "Trip"), (TICK, "home with an album")]
TO_PICKER = [(screens.QUICK_EDIT, "photo source sheet"), (screens.LIBRARY, "photo picker")]
TO_EDITOR = TO_PICKER + [(screens.FIRST_PHOTO, "editor")]
WAYS = [
    [],
    [(ALBUM_TILE, "album form")],
    NEW_ALBUM,
    NEW_ALBUM + [(ALBUM_TILE, "album browser")],
    TO_PICKER[:1],
    TO_PICKER,
    TO_EDITOR,
    TO_EDITOR + [(COLOR_MENU, "editor's colour tools")],
    TO_EDITOR + [(COLOR_MENU, "editor's colour tools"), (COLOR_FX, "colour templates")],
    TO_EDITOR + [(COLOR_MENU, "editor's colour tools"), (COLOR_FX, "colour templates"),
                 (BLACK_AND_WHITE, "black and white applied")],
    [(PHOTOS_WALL, "collage picker")],
    [(DEVICE_LINK, "device-link tab")],
]


def walk(app, way):
    """Walks a fresh application along `way`; answers the name of the screen reached."""
    tour = Tour(app)
    reached = "home"
    for step, what in way:
        if step == "type":
            app.tap(*ALBUM_TITLE)
            app.x.type(what)
            continue
        tour.tap(step, what)
        reached = what
    return reached


def quit_app(desktop, app, how, where):
    """Asks the application to quit `how`; it must end by itself, with status 0, saying nothing
    from the request on."""
    said_before = len(app.log_text())
    if how == "sigterm":
        os.kill(app.process.pid, signal.SIGTERM)
    else:
        app.x.ask_to_close(app.window[0])
    try:
        status = app.process.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        fail("the application did not end within %d s of a quit by %s at %s" % (DEADLINE, how,
                                                                               where))
    output = app.log_text()[said_before:]
    if status != 0 or output:
        fail("quit by %s at %s: exit status %s, output:\n%s" % (how, where, status, output))
    desktop.close_app(app)
    note("%s: quit by %s, status 0, no output" % (where, how))


def main():
    if len(sys.argv) != 5 or sys.argv[4] not in ("sigterm", "close"):
        print(__doc__)
        return 2
    pelmora, sharefake, scale, how = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
    with Desktop(pelmora, sharefake) as desktop:
        picture = screens.make_picture(desktop.folder)
        for way in WAYS:
            app = desktop.start_app(scale, [picture])
            where = walk(app, way)
            quit_app(desktop, app, how, where)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
