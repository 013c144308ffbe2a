#!/usr/bin/python3
"""A tour of the main screens on a real X server, driven only through it: home, a new album's
browser, the editor with a colour effect applied, the collage screen and the device-link tab. Each
screen must differ from the one before it and be known by its own marks, no window but the
application's may be on the screen at any step, and the application must not say that a screen or
a picture is missing.

Usage: screen_tour.py <pelmora> <pelmora_sharefake> <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from xdesktop import Desktop, fail, note  # noqa: E402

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
    """Walks the application's screens: each step's screen must differ from the one before it and
    show the marks of the screen it is (screens.MARKS) and of no other, with no window but the
    application's on the screen and nothing missing in its output."""

    def __init__(self, app):
        self.app = app
        self.last = screens.wait_for_home(app)
        self.check("home")

    def check(self, name):
        self.app.check_output()
        screens.check_screen(self.app, self.app.x.grab(), name)
        self.app.check_alone("at " + name)
        note("%s: shown" % name)

    def tap(self, point, name):
        """Taps, and waits for screen `name` to come and settle."""
        self.app.tap(*point)
        self.last = screens.wait_new_screen(self.app, self.last, name)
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
    with Desktop(pelmora, sharefake) as desktop:
        x = desktop.x
        picture = screens.make_picture(desktop.folder)
        app = desktop.start_app(scale, [picture])
        tour = Tour(app)
        tour.tap(ALBUM_TILE, "album form")
        app.tap(*ALBUM_TITLE)
        x.type("Trip")
        tour.tap(TICK, "home with an album")
        tour.tap(ALBUM_TILE, "album browser")
        tour.tap(BACK, "home with an album")
        tour.tap(screens.QUICK_EDIT, "photo source sheet")
        tour.tap(screens.LIBRARY, "photo picker")
        tour.tap(screens.FIRST_PHOTO, "editor")
        before = colourfulness(app)
        tour.tap(COLOR_MENU, "editor's colour tools")
        tour.tap(COLOR_FX, "colour templates")
        tour.tap(BLACK_AND_WHITE, "black and white applied")
        after = colourfulness(app)
        if not after < before / 4:
            fail("the picture is no greyer with black and white applied: %.1f, was %.1f"
                 % (after, before))
        desktop.close_app(app)
        # The collage screen and the device-link tab, each from a home screen of its own.
        for point, name in ((PHOTOS_WALL, "collage picker"), (DEVICE_LINK, "device-link tab")):
            app = desktop.start_app(scale, [picture])
            Tour(app).tap(point, name)
            desktop.close_app(app)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
