"""The ways through the application's screens that the desktop tests take, in window points, and
the waits that tell one screen from the next by the pixels alone."""
import hashlib
import os
import subprocess

from xdesktop import NAVIGATION_BAR, SCREEN_WIDTH, fail, wait_until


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


def wait_new_screen(app, before, what, rect=None):
    """Waits until the screen differs from the digest `before` and has come to rest, and fails
    when it rests as it was."""
    now = wait_changed(app, before, what, rect)
    if now == before:
        fail("%s looks like the screen before it" % what)
    return now


# Colours of the application's art, for telling its screens apart by their pixels alone.
def wood(r, g, b):
    """The brown of the wooden bars and backgrounds: saturated, unlike the greyish beige of the
    linen's shaded foot (as (183, 171, 148)), which is as far from red to blue but paler."""
    return r > g > b and r - b >= 35 and r <= 215 and (r - b) >= 0.24 * r


def cream(r, g, b):
    """The warm light of the linen, the tiles and the sheets."""
    return r >= 225 and g >= 210 and 150 <= b <= 240 and r - b >= 12


def white(r, g, b):
    return min(r, g, b) >= 248


def light(r, g, b):
    """White or a light neutral grey."""
    return min(r, g, b) >= 225 and max(r, g, b) - min(r, g, b) <= 10


def slate(r, g, b):
    """The blue-grey of the system's bars and segments (and of the blue of the test photo)."""
    return b - r >= 25 and b >= 90


def grey(r, g, b):
    return max(r, g, b) - min(r, g, b) <= 8 and 60 <= r <= 200


def dark(r, g, b):
    return max(r, g, b) <= 50


def navy(r, g, b):
    """The deep blue of an alert's box, darkening towards its foot."""
    return b - r >= 40 and b - g >= 25 and b <= 140


def pale_blue(r, g, b):
    """The pale blue-grey behind a device-link chat's messages."""
    return abs(r - 219) <= 8 and abs(g - 226) <= 8 and abs(b - 237) <= 8


# Each screen of the tour by marks of its own, in window points: (rect, colour, least, most)
# says that the part of `rect`'s points in that colour lies between least and most. The points read
# are the same at every scale (share_of_points); the marks of one screen hold on no other screen of
# the tour.
TOP_BAR = (0, 0, 320, 44)
UPPER = (10, 48, 300, 100)
MIDDLE = (0, 150, 320, 130)
BOTTOM_BAR = (0, 440, 320, 40)
# The device-link chat's send bar, above the tab bar.
SEND_BAR = (0, 384, 320, 30)
# Home's third album tile: empty wood, or Add Album once an album takes the second.
THIRD_TILE = (230, 25, 70, 70)
# The middle of a navigation bar, where a title or a segmented control is.
BAR_MIDDLE = (100, 8, 120, 28)
MARKS = {
    "home": [(MIDDLE, wood, 0.95, 1), (THIRD_TILE, wood, 0.8, 1), (TOP_BAR, cream, 0, 0.4)],
    "home with an album": [(MIDDLE, wood, 0.95, 1), (THIRD_TILE, cream, 0.3, 1),
                           (TOP_BAR, cream, 0, 0.4)],
    "album form": [(TOP_BAR, wood, 0.9, 1), (UPPER, white, 0.3, 1), (MIDDLE, cream, 0.3, 1)],
    # Its linen: cream over 0.77 to 0.97 of those points by the scale (the art's threads, scaled,
    # blend darker at 1.5); the album form's lighter parts are cream over half of them at most.
    "album browser": [(TOP_BAR, wood, 0.9, 1), (UPPER, cream, 0.65, 1), (MIDDLE, cream, 0.65, 1)],
    "photo source sheet": [(BAR_MIDDLE, cream, 0.7, 1), (MIDDLE, wood, 0.95, 1)],
    "photo picker": [(TOP_BAR, slate, 0.8, 1), (MIDDLE, light, 0.9, 1),
                     (BOTTOM_BAR, light, 0.9, 1)],
    "collage picker": [(TOP_BAR, slate, 0.8, 1), (MIDDLE, light, 0.9, 1),
                       (BOTTOM_BAR, wood, 0.8, 1)],
    # The editor: its picture under the bar, its tool buttons on wood below.
    "editor": [(TOP_BAR, wood, 0.8, 1), ((0, 100, 320, 160), wood, 0, 0.3),
               ((0, 280, 320, 160), wood, 0.75, 1)],
    # Its colour tools: the buttons move up over the picture, the colour row opens below them.
    "editor's colour tools": [(TOP_BAR, wood, 0.8, 1), ((0, 200, 320, 80), wood, 0.7, 1),
                              ((0, 300, 320, 80), dark, 0.08, 1)],
    # The colour templates: three rows of the photo, its blue along each row's foot.
    "colour templates": [(TOP_BAR, wood, 0.9, 1), ((0, 230, 320, 40), slate, 0.15, 1),
                         ((0, 330, 320, 40), slate, 0.25, 1)],
    # A template applied: the grey picture, the cream buttons of the bar below.
    "black and white applied": [(TOP_BAR, wood, 0.9, 1), (MIDDLE, grey, 0.5, 1),
                                (BOTTOM_BAR, cream, 0.15, 1)],
    # The peer list: the two segments in the middle of its wooden bar, the white list, the dark
    # tab bar.
    "device-link tab": [(BAR_MIDDLE, slate, 0.8, 1), (TOP_BAR, wood, 0.3, 0.8),
                        (UPPER, white, 0.85, 1), (BOTTOM_BAR, dark, 0.2, 1)],
    # The chat with a peer: its name on the wooden bar, the pale blue of its messages' table, the
    # wooden send bar over the tab bar.
    "device-link chat": [(TOP_BAR, wood, 0.6, 1), (MIDDLE, pale_blue, 0.95, 1),
                         (SEND_BAR, wood, 0.5, 1), (BOTTOM_BAR, dark, 0.2, 1)],
    # The chat with two pictures received: each in a bubble on the left, one under the other.
    "device-link chat with pictures": [(TOP_BAR, wood, 0.6, 1), ((42, 64, 56, 56), slate, 0.8, 1),
                                       ((42, 150, 56, 56), slate, 0.8, 1),
                                       (SEND_BAR, wood, 0.5, 1), (BOTTOM_BAR, dark, 0.2, 1)],
    # A question in an alert: the blue box across the middle, its edges 18 points in from the
    # screen's, 120 points high at least (a title, a line and the buttons).
    "question": [((22, 180, 5, 120), navy, 0.9, 1), ((293, 180, 5, 120), navy, 0.9, 1),
                 ((0, 180, 12, 120), navy, 0, 0.1), ((308, 180, 12, 120), navy, 0, 0.1)],
}


def share_of_points(geometry, shot, rect, colour, step=2):
    """The part of `rect` (window points) in `colour`: counted (n, of) over every `step`-th window
    point each way, each read at the pixel under its centre. The same points of the screen are read
    at every scale, so a textured background gives the same share at scales 1, 1.5 and 2 rather
    than one that depends on which of its threads a pixel grid happens to hit."""
    x0, y0, w, h = rect
    n = of = 0
    for y in range(y0, y0 + h, step):
        row = geometry.top + int((y + 0.5) * geometry.scale)
        for x in range(x0, x0 + w, step):
            column = geometry.left + int((x + 0.5) * geometry.scale)
            of += 1
            if 0 <= column < shot.width and 0 <= row < shot.height and colour(
                    *shot.pixel(column, row)):
                n += 1
    return n, of


def marks_missed(geometry, shot, name):
    """The marks of screen `name` that the grab does not show, described; none when it is that
    screen. The counts are compared with the bounds as they are, never rounded, and a miss says
    them as they are."""
    missed = []
    for rect, colour, least, most in MARKS[name]:
        n, of = share_of_points(geometry, shot, rect, colour)
        if not least * of <= n <= most * of:
            missed.append("%s of %s is %d of %d points (%.4f), not %g to %g" % (
                colour.__name__, rect, n, of, n / of, least, most))
    return missed


def screens_shown(geometry, shot):
    """The screens of MARKS whose marks the grab shows."""
    return [name for name in MARKS if not marks_missed(geometry, shot, name)]


def check_screen(geometry, shot, name):
    """Fails unless the grab shows screen `name` by its marks, and no other screen's."""
    missed = marks_missed(geometry, shot, name)
    if missed:
        fail("this is not %s: %s" % (name, "; ".join(missed)))
    others = [other for other in screens_shown(geometry, shot) if other != name]
    if others:
        fail("%s is not told apart from %s" % (name, ", ".join(others)))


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


# The keyboard, which the application does not draw, takes the screen's lowest 216 points: the
# keyboard bar rests on its top edge, its 7-point wooden strip across the whole width just above.
KEYBOARD_TOP = 480 - 216
KEYBOARD_BAR_STRIP = 7


def wooden_strips(app, shot, top=NAVIGATION_BAR, bottom=480):
    """The bands of rows (first, last, in window points) between `top` and `bottom`, about as
    thick as the keyboard bar's strip, that are wood across the screen's whole width: that strip,
    wherever it is."""
    bands = []
    for y in range(top, bottom):
        row = app.rect(0, y, SCREEN_WIDTH, 1)
        if shot.share((row[0], row[1] + row[3] // 2, row[2], 1), wood, step=1) >= 0.97:
            if bands and bands[-1][1] == y - 1:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    # A lone row of wood may be a background's grain; the strip is thicker.
    return [(first, last) for first, last in bands
            if KEYBOARD_BAR_STRIP - 3 <= last - first + 1 <= KEYBOARD_BAR_STRIP + 3]


def check_keyboard_bar(app, where):
    """Fails unless the keyboard bar sits on the keyboard's top edge, or is not on the screen at
    all; answers whether it is up."""
    strips = wooden_strips(app, app.x.grab())
    resting = [(first, last) for first, last in strips if abs(last + 1 - KEYBOARD_TOP) <= 2]
    if strips != resting:
        fail("the keyboard bar %s is not on the keyboard's edge (%d): its strip lies at %s" %
             (where, KEYBOARD_TOP, strips))
    return bool(resting)
