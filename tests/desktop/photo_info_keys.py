#!/usr/bin/python3
"""The Photo Info form from the keyboard, on a real X server: a new album, a photo imported into
it, its menu's Info. A tap into Description brings the keyboard bar, which must sit on the
keyboard's edge over the map; Tab then wraps from Description to the title, which must be drawn
clear of the navigation bar with the caret in it, and a letter typed must be drawn there, in view
(the screen changes nowhere else).

Usage: photo_info_keys.py <pelmora> <pelmora_sharefake> <scale>
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from screen_tour import ALBUM_TILE, ALBUM_TITLE, TICK, Tour  # noqa: E402
from xdesktop import NAVIGATION_BAR, SCREEN_HEIGHT, SCREEN_WIDTH, Desktop, fail, note  # noqa: E402

# The album browser: its import button; its first photo, and that photo's menu's Info.
IMPORT = (246, 22)
FIRST_PHOTO = (55, 110)
INFO = (124, 205)
# The form: Description, and the fields' column right of the photo.
DESCRIPTION = (160, 175)
FIELDS = (110, 0, 200, SCREEN_HEIGHT)


def caret_blue(r, g, b):
    return abs(r - 66) < 30 and abs(g - 107) < 30 and abs(b - 242) < 30


def white(r, g, b):
    return min(r, g, b) >= 248


def changed_box(app, before, after):
    """The smallest window-point rectangle (x, y, w, h) holding every pixel that differs between
    two grabs of the window, or None."""
    scale = app.scale
    width = round(SCREEN_WIDTH * scale)
    xs, ys = [], []
    for at in range(0, min(len(before), len(after)), 3):
        if before[at:at + 3] != after[at:at + 3]:
            pixel = at // 3
            xs.append(pixel % width)
            ys.append(pixel // width)
    if not xs:
        return None
    return (min(xs) / scale, min(ys) / scale, (max(xs) + 1 - min(xs)) / scale,
            (max(ys) + 1 - min(ys)) / scale)


def field_with_caret(app):
    """The window-point rows (top, bottom) of the white field that holds the caret in the fields'
    column, or None when no caret is drawn there."""
    shot = app.x.grab()
    caret = shot.bounding_box(app.rect(*FIELDS), caret_blue)
    if caret is None:
        return None
    # Up and down from the caret, along the field's right part (no text there), while white.
    x = app.at(300, 0)[0]
    middle = caret[1] + caret[3] // 2
    top = middle
    while top > 0 and white(*shot.pixel(x, top - 1)):
        top -= 1
    bottom = middle
    while bottom < shot.height - 1 and white(*shot.pixel(x, bottom + 1)):
        bottom += 1
    return (top - app.top) / app.scale, (bottom + 1 - app.top) / app.scale


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    pelmora, sharefake, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with Desktop(pelmora, sharefake) as desktop:
        x = desktop.x
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        tour = Tour(app)
        tour.tap(ALBUM_TILE, "album form")
        app.tap(*ALBUM_TITLE)
        x.type("Trip")
        tour.tap(TICK, "home with an album")
        tour.tap(ALBUM_TILE, "album browser")
        screens.tap_and_wait(app, *IMPORT, "the photo source sheet")
        screens.tap_and_wait(app, *screens.LIBRARY, "the photo picker")
        screens.tap_and_wait(app, *screens.FIRST_PHOTO, "the album with the photo")
        screens.tap_and_wait(app, *FIRST_PHOTO, "the photo's menu")
        screens.tap_and_wait(app, *INFO, "Photo Info")

        screens.tap_and_wait(app, *DESCRIPTION, "Description editing")
        if not screens.check_keyboard_bar(app, "over the map"):
            fail("no keyboard bar over the map while Description edits")
        note("Description edits, the keyboard bar on the keyboard's edge over the map")

        before = screens.fingerprint(app)
        x.key("Tab")
        screens.wait_changed(app, before, "the caret in the title after Tab")
        field = field_with_caret(app)
        if field is None:
            fail("Tab from Description left no caret in view in the fields (the title is under "
                 "the navigation bar, or the caret went elsewhere)")
        top, bottom = field
        if top < NAVIGATION_BAR or bottom - top < 20:
            fail("the field with the caret is not in view after Tab: rows %.1f to %.1f, the "
                 "navigation bar ends at %d" % (top, bottom, NAVIGATION_BAR))
        note("the title is in view after Tab wrapped: rows %.1f to %.1f" % (top, bottom))

        shown = app.screen()
        x.type("Q")
        screens.wait_changed(app, hashlib.sha1(shown).hexdigest(), "the letter drawn")
        box = changed_box(app, shown, app.screen())
        if box is None:
            fail("the typed letter is drawn nowhere")
        bx, by, bw, bh = box
        if by < top or by + bh > bottom or bx < FIELDS[0] or bx + bw > FIELDS[0] + FIELDS[2]:
            fail("typing changed the screen at %s, not only in the title at rows %.1f to %.1f" %
                 (box, top, bottom))
        note("the letter typed is drawn in the title, in view")
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
