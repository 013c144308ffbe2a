"""The ways through the application's screens that the desktop tests take, in window points, and
the waits that tell one screen from the next by the pixels alone."""
import hashlib
import os
import subprocess

from xdesktop import SCREEN_WIDTH, fail, wait_until


def make_picture(folder):
    """A photo for the library: a colourful 800 x 600 JPEG made with ImageMagick."""
    path = os.path.join(folder, "photo.jpg")
    subprocess.run(["convert", "-size", "800x600", "gradient:#d04020-#2060d0",
                    "-fill", "#f0d020", "-draw", "circle 400,300 400,120", path], check=True)
    return path


def fingerprint(app, rect=None):
    """A digest of the window's pixels (or of `rect`, in window points) as shown now."""
    shot = app.x.grab()
    return hashlib.sha1(shot.crop(app.rect(*(rect or (0, 0, SCREEN_WIDTH, 480))))).hexdigest()


def wait_still(app, what, rect=None):
    """Waits until two grabs in a row are alike (animations over), and answers the digest."""
    last = [None]

    def still():
        now = fingerprint(app, rect)
        same = now == last[0]
        last[0] = now
        return now if same else None
    return wait_until(what, still, interval=0.4)


def wait_changed(app, before, what, rect=None):
    """Waits until the screen differs from the digest `before` and has come to rest."""
    wait_until(what, lambda: fingerprint(app, rect) != before)
    return wait_still(app, what, rect)


def tap_and_wait(app, x, y, what, rect=None):
    before = wait_still(app, "the screen at rest before " + what, rect)
    app.tap(x, y)
    return wait_changed(app, before, what, rect)


def wait_for_home(app):
    wait_until("the first frame", lambda: app.x.grab().share(
        app.rect(0, 0, SCREEN_WIDTH, 480), lambda r, g, b: r + g + b > 60, step=8) > 0.3)
    return wait_still(app, "the home screen")


def tap_navigation_button(app, side):
    app.tap(290 if side == "right" else 30, NAVIGATION_BAR_MIDDLE)


def fail_unless(condition, message):
    if not condition:
        fail(message)


# The application hides the status bar: navigation bars are the screen's first 44 points.
NAVIGATION_BAR_MIDDLE = 22
# Home: Quick Edit; its source sheet: Library; the picker: the first photo; the editor: Share.
QUICK_EDIT = (80, 350)
LIBRARY = (100, 75)
FIRST_PHOTO = (40, 80)
EDITOR_SHARE = (255, 22)
# The share dialog's sharer rows (the first four under the picture and the follow switch).
SHARER_ROWS = {"Quivra Photos": 229, "Facebook": 273, "Twitter": 317, "Tumblr": 361,
               "Flickr": 405}
# The last rows, once the list has been dragged to its end.
LAST_ROWS = {"Weibo": 305}
# A sharer's page: its first row (Login, or Logout under the user's name once signed in).
LOGIN_ROW = (150, 66)
# The page's first rows: Login, or Logout (under the user's name where the sharer keeps one).
FIRST_ROWS = (0, 44, 320, 80)


def open_share_dialog(app):
    """Home, Quick Edit, Library, the photo, then the editor's Share."""
    tap_and_wait(app, *QUICK_EDIT, "the photo source sheet")
    tap_and_wait(app, *LIBRARY, "the photo picker")
    tap_and_wait(app, *FIRST_PHOTO, "the editor")
    tap_and_wait(app, *EDITOR_SHARE, "the share dialog")


def open_sharer_page(app, row):
    if row in LAST_ROWS:
        # Dragged to its end, the list shows its last rows.
        for _ in range(3):
            app.x.drag(app.at(160, 420), app.at(160, 120))
        wait_still(app, "the share dialog scrolled to its end")
        tap_and_wait(app, 150, LAST_ROWS[row], "the page of " + row)
    else:
        tap_and_wait(app, 150, SHARER_ROWS[row], "the page of " + row)


def tap_login(app):
    """Taps Login on a sharer's page; answers the digest of the page's first rows before it."""
    before = wait_still(app, "the sharer's page at rest")
    rows = fingerprint(app, FIRST_ROWS)
    app.tap(*LOGIN_ROW)
    wait_until("the sign-in to start", lambda: fingerprint(app) != before)
    return rows


def wait_signed_in(app, rows_before):
    """The sharer's own page again (its dark navigation bar, not a form's or a web page's), its
    first rows changed from Login (to Logout, under the user's name where the sharer keeps one)."""
    def signed_in():
        bar = app.x.grab().pixel(*app.at(160, 40))
        return sum(bar) < 180 and fingerprint(app, FIRST_ROWS) != rows_before
    wait_until("the sharer's page to show the user signed in", signed_in)
    wait_still(app, "the sharer's page signed in")


def share_from_dialog(app):
    """Back to the share dialog (where the signed-in sharer is switched on), then Share."""
    tap_and_wait(app, 30, NAVIGATION_BAR_MIDDLE, "the share dialog again")
    app.tap(290, NAVIGATION_BAR_MIDDLE)
