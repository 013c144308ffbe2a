#!/usr/bin/python3
"""Alerts, sheets and menus take the keys while they are up, on a real X server: Escape is their
cancel, Return their default button, and nothing beneath them hears a key.

- The editor, with black and white applied: Back brings the unsaved-changes sheet, which Escape
  cancels (the editor as it was); Export brings "Save & Export", which Escape closes; its Saved
  Photos says "The picture was saved to Saved Photos.", which Return closes, and once more Escape
  (two pictures in the Saved Photos folder then); Back again, answered "Leave Without Saving",
  goes home.
- The album browser: "ab" typed into the search, then a photo's menu, the "View Style" panel and
  the "Sort By" panel opened in turn; over each a letter typed leaves the search field as it was,
  and Escape closes it. The photo's Preview: its Info panel, opened, is left as it was by a letter
  and closed by Escape.
- Home: the "Tell Your Friends" sheet is left as it was by a letter and closed by Escape.
- The collage: one photo is too few, and the warning's OK is answered by Return; with two, the
  Export card is closed by Escape.

Usage: sheet_keys.py <pelmora> <pelmora_sharefake> <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from screen_tour import (ALBUM_TILE, ALBUM_TITLE, BACK, BLACK_AND_WHITE, COLOR_FX,  # noqa: E402
                         COLOR_MENU, PHOTOS_WALL, TICK, Tour)
from xdesktop import Desktop, fail, note, wait_until  # noqa: E402

# The editor's Back and Export; a colour tool's tick; the Save & Export sheet's Saved Photos; the
# unsaved-changes sheet's "Leave Without Saving".
EDITOR_BACK = (22, 21)
EDITOR_EXPORT = (213, 21)
TOOL_TICK = (282, 454)
SAVED_PHOTOS = (60, 368)
LEAVE_WITHOUT_SAVING = (160, 380)
# The album browser: import, the search button, the search field, the first photo with the search
# open.
IMPORT = (246, 22)
SEARCH = (272, 460)
VIEW_STYLE = (123, 460)
SORT_BY = (197, 460)
SEARCH_FIELD = (8, 51, 236, 30)
PHOTO_UNDER_SEARCH = (55, 155)
# That photo's menu's Preview; the viewer's Info tab and back arrow.
PREVIEW_UNDER_SEARCH = (161, 290)
VIEWER_INFO = (80, 54)
VIEWER_BACK = (36, 22)
# Home's "Tell Your Friends".
HOME_SHARE = (280, 444)
# The collage picker's Confirm and the collage screen's Export.
CONFIRM = (293, 455)
COLLAGE_EXPORT = (289, 21)


def press_and_expect(app, key, before_digest, what):
    """Presses `key` over something shown, which must go: the screen must come back to rest
    exactly as `before_digest` was."""
    shown = screens.wait_still(app, "the screen before " + key)
    app.x.key(key)
    now = screens.wait_changed(app, shown, "%s to answer %s" % (what, key))
    if now != before_digest:
        fail("%s over %s did not bring back the screen beneath it" % (key, what))
    note("%s closed %s" % (key, what))


def saved_photos(folder):
    saved = os.path.join(folder, "Pictures", "Saved Photos")
    return sorted(os.listdir(saved)) if os.path.isdir(saved) else []


def editor_sheets(app):
    tour = Tour(app)
    tour.tap(screens.QUICK_EDIT, "photo source sheet")
    tour.tap(screens.LIBRARY, "photo picker")
    tour.tap(screens.FIRST_PHOTO, "editor")
    tour.tap(COLOR_MENU, "editor's colour tools")
    tour.tap(COLOR_FX, "colour templates")
    tour.tap(BLACK_AND_WHITE, "black and white applied")
    editor = screens.tap_and_wait(app, *TOOL_TICK, "the editor with black and white")

    screens.tap_and_wait(app, *EDITOR_BACK, "the unsaved-changes sheet")
    press_and_expect(app, "Escape", editor, "the unsaved-changes sheet")

    sheet = screens.tap_and_wait(app, *EDITOR_EXPORT, 'the "Save & Export" sheet')
    press_and_expect(app, "Escape", editor, 'the "Save & Export" sheet')

    sheet = screens.tap_and_wait(app, *EDITOR_EXPORT, 'the "Save & Export" sheet again')
    for number, key in enumerate(("Return", "Escape"), 1):
        screens.tap_and_wait(app, *SAVED_PHOTOS, '"The picture was saved to Saved Photos."')
        wait_until("picture %d in the Saved Photos folder" % number,
                   lambda: len(saved_photos(app.folder)) == number)
        press_and_expect(app, key, sheet, '"The picture was saved to Saved Photos."')
    press_and_expect(app, "Escape", editor, 'the "Save & Export" sheet')

    screens.tap_and_wait(app, *EDITOR_BACK, "the unsaved-changes sheet again")
    # The screen before the tap: read after it, it may be home already on a loaded machine.
    home = screens.tap_and_wait(app, *LEAVE_WITHOUT_SAVING, "home after leaving the editor")
    screens.check_screen(app, app.x.grab(), "home")
    return home


def album_menu(app):
    tour = Tour(app)
    tour.tap(ALBUM_TILE, "album form")
    app.tap(*ALBUM_TITLE)
    app.x.type("Trip")
    tour.tap(TICK, "home with an album")
    tour.tap(ALBUM_TILE, "album browser")
    screens.tap_and_wait(app, *IMPORT, "the photo source sheet")
    screens.tap_and_wait(app, *screens.LIBRARY, "the photo picker")
    screens.tap_and_wait(app, *screens.FIRST_PHOTO, "the album with the photo")
    screens.tap_and_wait(app, *SEARCH, "the search")
    before = screens.fingerprint(app, SEARCH_FIELD)
    app.x.type("ab")
    typed = screens.wait_changed(app, before, '"ab" in the search field', SEARCH_FIELD)
    browser = screens.wait_still(app, "the album searched")
    screens.tap_and_wait(app, *PHOTO_UNDER_SEARCH, "the photo's menu")
    app.x.type("Q")
    screens.wait_still(app, "the menu after a letter")
    if screens.fingerprint(app, SEARCH_FIELD) != typed:
        fail("a letter typed over the photo's menu reached the search field behind it")
    note('a letter typed over the menu left "ab" as it was')
    press_and_expect(app, "Escape", browser, "the photo's menu")
    for button, what in ((VIEW_STYLE, 'the "View Style" panel'), (SORT_BY, 'the "Sort By" panel')):
        screens.tap_and_wait(app, *button, what)
        app.x.type("Q")
        screens.wait_still(app, what + " after a letter")
        if screens.fingerprint(app, SEARCH_FIELD) != typed:
            fail("a letter typed over %s reached the search field behind it" % what)
        note('a letter typed over %s left "ab" as it was' % what)
        press_and_expect(app, "Escape", browser, what)
    screens.tap_and_wait(app, *PHOTO_UNDER_SEARCH, "the photo's menu again")
    viewer = screens.tap_and_wait(app, *PREVIEW_UNDER_SEARCH, "the photo's Preview")
    what = "the Preview's Info panel"
    panel = screens.tap_and_wait(app, *VIEWER_INFO, what)
    app.x.type("Q")
    if screens.wait_still(app, what + " after a letter") != panel:
        fail("a letter changed %s" % what)
    note("a letter left %s as it was" % what)
    press_and_expect(app, "Escape", viewer, what)
    screens.tap_and_wait(app, *VIEWER_BACK, "the album browser again")
    screens.tap_and_wait(app, *BACK, "home with the album")


def home_sheet(app):
    home = screens.wait_still(app, "home")
    what = 'the "Tell Your Friends" sheet'
    sheet = screens.tap_and_wait(app, *HOME_SHARE, what)
    app.x.type("Q")
    if screens.wait_still(app, what + " after a letter") != sheet:
        fail("a letter changed %s" % what)
    note("a letter left %s as it was" % what)
    press_and_expect(app, "Escape", home, what)


def collage_export(app):
    screens.tap_and_wait(app, *PHOTOS_WALL, "the collage picker")
    chosen = screens.tap_and_wait(app, *screens.FIRST_PHOTO, "one photo chosen")
    screens.tap_and_wait(app, *CONFIRM, "the warning that one photo is too few")
    press_and_expect(app, "Return", chosen, "the warning")
    screens.tap_and_wait(app, *screens.FIRST_PHOTO, "two photos chosen")
    collage = screens.tap_and_wait(app, *CONFIRM, "the collage")
    screens.tap_and_wait(app, *COLLAGE_EXPORT, "the Export card")
    press_and_expect(app, "Escape", collage, "the Export card")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    pelmora, sharefake, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with Desktop(pelmora, sharefake) as desktop:
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        editor_sheets(app)
        album_menu(app)
        home_sheet(app)
        collage_export(app)
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
