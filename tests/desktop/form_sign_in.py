#!/usr/bin/python3
"""Signing in through a sharer's own form (the fields the application draws), on a real X server,
from the keyboard alone: Share, the service, Login; the form puts the caret in its first field by
itself, so no field is clicked. The account the fake prints is typed with real key events, Tab
goes to the password (Shift+Tab back and Tab again on the way), Return sends the form; the
sharer's page must then show the user signed in, with the fake's record holding the sign-in it
answered exactly once.

The sending Return is pressed twice, a frame apart, as a fast hand does, while the fake is slow
(it holds its answer): meanwhile typing, Backspace, Shift+Tab, Tab and Return again are pressed,
and both fields must stay drawn as sent, caret and all. Released, the one answer signs in.

Tumblr first sends a wrong password: while the fake's refusal shows as the alert "Invalid email or
password.", End, Backspace, letters, Tab and Delete are pressed; Return then answers the alert,
and the password field behind it must be drawn exactly as before, caret and all. The password is
then mended with Backspace and typing, and Return signs in.

Usage: form_sign_in.py <pelmora> <pelmora_sharefake> tumblr|sina|quivra <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from xdesktop import Desktop, fail, note, wait_until  # noqa: E402

# Per service: the row in the share dialog, the fake's name and account in pelmora_sharefake's
# list, and the request of the sign-in its record must hold (None: any answered request, for the
# photo service, whose actions all go to one address).
SERVICES = {
    "tumblr": ("Tumblr", "Tumblr", "Tumblr", ("POST", "/api/authenticate", 200)),
    "sina": ("Weibo", "Sina", "Sina", ("POST", "/oauth/access_token", 200)),
    "quivra": ("Quivra Photos", "Photo", "Photo service", None),
}
# The form's rows under the navigation bar: 44 points high, one apart, from 20 points down; the
# typed values lie right of the 100-point labels.
ROW_TOP = 44 + 20
ROW_HEIGHT = 44
ROW_STEP = 45
VALUE_LEFT = 120
VALUE_WIDTH = 180
# The alert box's left edge, beside its text and buttons: the box's blue fill.
ALERT_EDGE = (22, 200, 5, 40)
# The two rows of the form, labels and values (the activity display lies below them).
FORM_ROWS = (0, ROW_TOP, 320, ROW_STEP + ROW_HEIGHT)
REFUSED = ("POST", "/api/authenticate", 403)


def value_rect(row):
    """Where row `row` of the form draws its value, in window points."""
    return (VALUE_LEFT, ROW_TOP + row * ROW_STEP, VALUE_WIDTH, ROW_HEIGHT)


def caret_blue(r, g, b):
    return abs(r - 66) < 30 and abs(g - 107) < 30 and abs(b - 242) < 30


def ink(r, g, b):
    return r + g + b < 3 * 110


def alert_blue(r, g, b):
    return b > r + 25 and b > g + 15 and r < 90


def caret_row(app):
    """The form row (0 or 1) whose value shows the caret; None when neither or both do."""
    shot = app.x.grab()
    rows = [row for row in (0, 1) if shot.count(app.rect(*value_rect(row)), caret_blue) > 0]
    return rows[0] if len(rows) == 1 else None


def expect_caret_in(app, row, after):
    wait_until("the caret in the form's %s field after %s" % (("first", "second")[row], after),
               lambda: caret_row(app) == row)


def value_pixels(app, row):
    return app.x.grab().crop(app.rect(*value_rect(row)))


def type_field(app, text, row):
    """Types `text` where the caret is: it must be drawn in row `row` and nowhere else."""
    other = value_pixels(app, 1 - row)
    app.x.type(text)
    wait_until("the typing drawn in the form's field",
               lambda: app.x.grab().count(app.rect(*value_rect(row)), ink) > 0)
    screens.wait_still(app, "the field typed into")
    if value_pixels(app, 1 - row) != other:
        fail("typing into one field changed the other one")


def alert_shown(app):
    return app.x.grab().share(app.rect(*ALERT_EDGE), alert_blue, step=1) > 0.8


def keys_under_the_refusal(app, fakes, name, user):
    """Wrong password, the refusal's alert, keys pressed under it; the field behind it unchanged."""
    type_field(app, user, 0)
    app.x.key("Tab")
    expect_caret_in(app, 1, "Tab")
    type_field(app, "wrong", 1)
    typed = value_pixels(app, 1)
    app.x.key("Return")
    wait_until('the alert "Invalid email or password."', lambda: alert_shown(app))
    screens.wait_still(app, "the alert")
    app.x.key("End", "BackSpace", "BackSpace")
    app.x.type("abc")
    app.x.key("Tab", "Delete")
    screens.wait_still(app, "the alert after the keys")
    if not alert_shown(app):
        fail("the keys pressed under the alert took it away")
    app.x.key("Return")
    wait_until("the alert answered by Return", lambda: not alert_shown(app))
    screens.wait_still(app, "the form again")
    if value_pixels(app, 1) != typed:
        fail("the password field behind the alert is not drawn as it was typed")
    answered = fakes.requests(name)
    if answered.count(REFUSED) != 1 or any(status == 200 for _, _, status in answered):
        fail("the fake answered otherwise than one refused sign-in: %s" % answered)
    note("keys under the alert left the password field as typed")
    for _ in "wrong":
        app.x.key("BackSpace")
    wait_until("the wrong password taken away",
               lambda: app.x.grab().count(app.rect(*value_rect(1)), ink) == 0)


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in SERVICES:
        print(__doc__)
        return 2
    pelmora, sharefake, service, scale = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    row, name, owner, sign_in = SERVICES[service]
    with Desktop(pelmora, sharefake) as desktop:
        x, fakes = desktop.x, desktop.fakes
        user, password = fakes.accounts[owner]
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        screens.wait_for_home(app)
        screens.open_share_dialog(app)
        screens.open_sharer_page(app, row)
        rows = screens.tap_login(app)
        screens.wait_still(app, "the sign-in form")
        expect_caret_in(app, 0, "the form showed")
        if service == "tumblr":
            keys_under_the_refusal(app, fakes, name, user)
        else:
            type_field(app, user, 0)
            app.x.key("Tab")
            expect_caret_in(app, 1, "Tab")
        type_field(app, password, 1)
        x.key("shift+Tab")
        expect_caret_in(app, 0, "Shift+Tab")
        x.key("Tab")
        expect_caret_in(app, 1, "Tab again")
        before = len(fakes.requests(name))
        sent = [value_pixels(app, row) for row in (0, 1)]
        whole = screens.fingerprint(app)
        fakes.hold_answers()
        x.key_a_frame_apart("Return", "Return")
        wait_until("the form to show it is sent", lambda: screens.fingerprint(app) != whole)
        x.type("zz")
        x.key("BackSpace", "shift+Tab", "End", "BackSpace")
        x.type("q")
        x.key("Tab", "Return")
        screens.wait_still(app, "the form while its answer is held", rect=FORM_ROWS)
        if [value_pixels(app, row) for row in (0, 1)] != sent:
            fail("the form took keys while its sign-in was out")
        note("keys pressed while the sign-in was out left the form as sent")
        fakes.release_answers()
        screens.wait_signed_in(app, rows)
        note("the sharer's page shows the user signed in")
        answered = fakes.requests(name)[before:]
        if sign_in and answered.count(sign_in) != 1:
            fail("the %s fake's record holds not one %s: %s" % (name, sign_in, answered))
        asked = [(method, path) for method, path, _ in answered]
        if sign_in and len(asked) != len(set(asked)):
            fail("the %s fake was asked something twice: %s" % (name, answered))
        if not any(status == 200 for _, _, status in answered):
            fail("the %s fake answered nothing of the sign-in: %s" % (name, answered))
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
