#!/usr/bin/python3
"""A tour of the main screens on a real X server, driven only through it: home, a new album's
browser, the editor with a colour effect applied, the collage screen and the device-link tab. Each
screen must differ from the one before it, and no window but the application's may be on the
screen at any step.

Usage: screen_tour.py <pelmora> <pelmora_sharefake> <scale>
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from xdesktop import App, Fakes, XServer, display_or_skip, fail, note  # noqa: E402

# Home: its second album tile (a new album takes the place of Add Album), and the buttons.
ALBUM_TILE = (160, 60)
PHOTOS_WALL = (240, 350)
DEVICE_LINK = (120, 444)
# The album form: the title field and the tick; the browser's and editor's back arrow.
ALBUM_TITLE = (186, 75)
TICK = (302, 22)
BACK = (22, 22)
# The editor: Color, its Color FX, and the Black&White template; the picture's place.
COLOR_MENU = (120, 310)
COLOR_FX = (96, 320)
BLACK_AND_WHITE = (160, 120)
PREVIEW = (20, 60, 280, 200)


class Tour:
    def __init__(self, app):
        self.app = app
        self.last = screens.wait_for_home(app)
        self.check("home")

    def check(self, name):
        self.app.check_alone("at " + name)
        note("%s: shown" % name)

    def tap(self, point, name):
        """Taps, waits for the screen to change and settle; it must differ from the last one."""
        self.app.tap(*point)
        now = screens.wait_changed(self.app, self.last, name)
        if now == self.last:
            fail("%s looks like the screen before it" % name)
        self.last = now
        self.check(name)


def colourfulness(app):
    """How far the picture's pixels are from grey, on average."""
    shot = app.x.grab()
    rect = app.rect(*PREVIEW)
    total = count = 0
    for y in range(rect[1], rect[1] + rect[3], 6):
        for x in range(rect[0], rect[0] + rect[2], 6):
            r, g, b = shot.pixel(x, y)
            total += max(r, g, b) - min(r, g, b)
            count += 1
    return total / max(1, count)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    pelmora, sharefake, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    x = XServer(display_or_skip())
    folder = tempfile.mkdtemp(prefix="pelmora-screen-tour-")
    fakes = Fakes(sharefake, folder)
    picture = screens.make_picture(folder)
    try:
        app = App(x, pelmora, scale, fakes.settings, [picture])
        try:
            tour = Tour(app)
            tour.tap(ALBUM_TILE, "the album form")
            app.tap(*ALBUM_TITLE)
            x.type("Trip")
            tour.tap(TICK, "home with the new album")
            tour.tap(ALBUM_TILE, "the album's browser")
            tour.tap(BACK, "home again")
            tour.tap(screens.QUICK_EDIT, "the photo source sheet")
            tour.tap(screens.LIBRARY, "the photo picker")
            tour.tap(screens.FIRST_PHOTO, "the editor")
            before = colourfulness(app)
            tour.tap(COLOR_MENU, "the editor's colour tools")
            tour.tap(COLOR_FX, "the colour templates")
            tour.tap(BLACK_AND_WHITE, "the editor with black and white applied")
            after = colourfulness(app)
            if not after < before / 4:
                fail("the picture is no greyer with black and white applied: %.1f, was %.1f"
                     % (after, before))
        finally:
            app.close()
        # The collage screen and the device-link tab, each from a home screen of its own.
        for point, name in ((PHOTOS_WALL, "the collage screen"),
                            (DEVICE_LINK, "the device-link tab")):
            app = App(x, pelmora, scale, fakes.settings, [picture])
            try:
                Tour(app).tap(point, name)
            finally:
                app.close()
    finally:
        fakes.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
