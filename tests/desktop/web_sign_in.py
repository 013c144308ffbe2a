#!/usr/bin/python3
"""Signing in on a service's own web page, on a real X server: Share, the service, Login. The
fake's sign-in page must be seen drawn inside the window, in the web view's rectangle under the
navigation bar, with no other window on the screen; Cancel must leave none of its pixels; the
account is then typed with real key events (a click into the user name, Tab to the password,
Return; Twitter's fake asks only for a click on "Allow"), the page is submitted, and the picture
shared afterwards must reach the fake.

With "message", the share dialog's message is tapped and typed into first: the keyboard bar must
come up on the keyboard's edge over the share list, and the page, opened while the message still
edits beneath, must take the account typed on the keyboard (Login at once, no Cancel round).

Usage: web_sign_in.py <pelmora> <pelmora_sharefake> twitter|facebook|flickr <scale> [message]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from xdesktop import (NAVIGATION_BAR, SCREEN_HEIGHT, SCREEN_WIDTH, Desktop, fail,  # noqa: E402
                      note, wait_until)

# The fakes' sign-in page (tests/share/FakeSignInForm): a white page with two 200-pixel fields in
# Chromium's grey frames; Twitter's fake shows one "Allow" link in the link blue.
# The application hides the status bar: the page lies under the 44-point navigation bar.
WEB_TOP = NAVIGATION_BAR
WEB_RECT = (0, WEB_TOP, SCREEN_WIDTH, SCREEN_HEIGHT - WEB_TOP)
# The share dialog's message, right of its picture.
MESSAGE = (95, 60, 215, 80)
USER = "ann"
PASSWORD = "pa55 word"

# What each service's fake answers once the picture is shared: (name in pelmora_sharefake's
# list, row title in the share dialog, method, path of the share).
SERVICES = {
    "twitter": ("Twitter", "Twitter", "POST", "/1/statuses/update.json"),
    "facebook": ("Facebook", "Facebook", "POST", "/method/photos.upload"),
    "flickr": ("Flickr", "Flickr", "POST", "/services/upload/"),
}


def white(r, g, b):
    return r >= 250 and g >= 250 and b >= 250


def frame_grey(r, g, b):
    return all(abs(c - 118) <= 14 for c in (r, g, b))


def link_blue(r, g, b):
    return b >= 180 and r <= 90 and g <= 90


class Page:
    """What of the sign-in page the screen shows, read from one grab of the window that
    `geometry` places (the application, or a made-up one in the checks' own test)."""

    def __init__(self, geometry, shot):
        self.rect = geometry.rect(*WEB_RECT)
        self.white = shot.share(self.rect, white, step=3)
        # Rows of the fields' frames: their top and bottom edges.
        runs = shot.runs(self.rect, frame_grey, round(170 * geometry.scale))
        self.frame_rows = []
        for x, y, length in runs:
            if not self.frame_rows or y - self.frame_rows[-1][1] > 2 * geometry.scale:
                self.frame_rows.append((x, y, length))
        self.link = shot.bounding_box(self.rect, link_blue)
        # Page pixels anywhere else in the window: above the web view (the bars).
        above = geometry.rect(0, 0, SCREEN_WIDTH, WEB_TOP)
        self.frames_above = shot.runs(above, frame_grey, round(170 * geometry.scale))
        self.first_row_white = shot.share((self.rect[0], self.rect[1], self.rect[2], 1), white, 1)
        self.row_above_white = shot.share((self.rect[0], self.rect[1] - 1, self.rect[2], 1),
                                          white, 1)

    def form_shown(self):
        return self.white >= 0.6 and len(self.frame_rows) >= 4

    def link_shown(self):
        return self.white >= 0.8 and self.link is not None

    def shown(self, form):
        return self.form_shown() if form else self.link_shown()

    def anything_shown(self):
        return self.white >= 0.5 or self.frame_rows or self.link is not None

    def describe(self):
        return "white %.2f, field frame rows %s, link %s" % (self.white, self.frame_rows,
                                                            self.link)

    def check_in_place(self, form):
        """Fails unless the page (its form, or its link) is drawn, lying exactly in the web
        view's rectangle: from the first row under the bar, nothing of it above."""
        if not self.shown(form):
            fail("the sign-in page is not drawn in the web view: " + self.describe())
        if self.first_row_white < 0.9 or self.row_above_white > 0.5 or self.frames_above:
            fail("the page is not where the web view is: first row white %.2f, row above white "
                 "%.2f, frames above %s" % (self.first_row_white, self.row_above_white,
                                            self.frames_above))


def page(app):
    return Page(app, app.x.grab())


def wait_for_page(app, form):
    wait_until("the sign-in page drawn in the web view's rectangle",
               lambda: page(app).shown(form))
    # Judged where it comes to rest, once the screen's slide-in has ended.
    screens.wait_still(app, "the sign-in page at rest")
    seen = page(app)
    seen.check_in_place(form)
    app.check_alone("beside the sign-in page")
    return seen


def wait_for_no_page(app, why):
    def gone():
        seen = page(app)
        return seen if not seen.anything_shown() else None
    wait_until("no page pixels left " + why, gone)
    app.check_alone(why)


def click_in_user_name(app, seen):
    """Clicks into the user name field, between its frame's rows."""
    x, top, length = seen.frame_rows[0]
    bottom = seen.frame_rows[1][1]
    app.x.click(x + length // 2, (top + bottom) // 2)


def type_message(app):
    """Taps the share dialog's message and types into it: the typing must be drawn there, and the
    keyboard bar must have come up on the keyboard's edge."""
    before = screens.wait_still(app, "the share dialog at rest", MESSAGE)
    app.tap(MESSAGE[0] + MESSAGE[2] // 2, MESSAGE[1] + MESSAGE[3] // 2)
    app.x.type("Hi")
    screens.wait_changed(app, before, "the typing drawn in the message", MESSAGE)
    screens.wait_still(app, "the share dialog with the message editing")
    if not screens.check_keyboard_bar(app, "over the share list"):
        fail("no keyboard bar over the share list while its message edits")
    note("the message edits, the keyboard bar on the keyboard's edge")


def main():
    if len(sys.argv) not in (5, 6) or sys.argv[3] not in SERVICES or (
            len(sys.argv) == 6 and sys.argv[5] != "message"):
        print(__doc__)
        return 2
    pelmora, sharefake, service, scale = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    message = len(sys.argv) == 6
    name, row, method, path = SERVICES[service]
    with Desktop(pelmora, sharefake) as desktop:
        x, fakes = desktop.x, desktop.fakes
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        screens.wait_for_home(app)
        form = service != "twitter"

        screens.open_share_dialog(app)
        if message:
            type_message(app)
        screens.open_sharer_page(app, row)
        if not message:
            # Login, then Cancel: the page shows, and goes without a trace.
            rows = screens.tap_login(app)
            wait_for_page(app, form)
            note("the sign-in page is drawn in the window")
            # The engine has started: it said nothing the user did not ask for.
            app.check_output()
            screens.tap_navigation_button(app, "right")
            wait_for_no_page(app, "after Cancel")
            note("Cancel left no page pixels")
            screens.wait_still(app, "the sharer's page again")

        # Login, typing the account on the X server's keyboard.
        rows = screens.tap_login(app)
        seen = wait_for_page(app, form)
        if form:
            click_in_user_name(app, seen)
            x.type(USER)
            x.key("Tab")
            x.type(PASSWORD)
            x.key("Return")
        else:
            lx, ly, lw, lh = seen.link
            x.click(lx + lw // 2, ly + lh // 2)
        wait_for_no_page(app, "after the sign-in")
        screens.wait_signed_in(app, rows)
        note("signed in through the page")

        screens.share_from_dialog(app)
        wait_until("the share reaching the %s fake" % name,
                   lambda: (method, path, 200) in fakes.requests(name))
        note("the share reached the fake")
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
