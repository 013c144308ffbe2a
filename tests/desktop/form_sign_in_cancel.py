#!/usr/bin/python3
"""Giving up a sign-in while a sharer's own form waits for the service, on a real X server, on
every form in turn (the photo service's, Tumblr's, Weibo's): the account is typed, Return sends
the form while the fakes hold their answers, and the activity display shows over the form. Cancel
(a click on the bar's button, through the display) must then take the display away at once and
leave the form usable, its fields drawn as sent; the same again with Escape. When the fakes then
answer after all, nothing follows: no alert, no sign-in, the form as it was and taking keys.
Cancel, now that nothing is out, closes the form, and the sharer's page still offers Login.

Usage: form_sign_in_cancel.py <pelmora> <pelmora_sharefake> <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from form_sign_in import (SERVICES, alert_shown, expect_caret_in, type_field,  # noqa: E402
                          value_pixels)
from xdesktop import Desktop, fail, note, wait_until  # noqa: E402

# The forms in the order the share dialog lists them: the last one lies past its end.
FORMS = ("quivra", "tumblr", "sina")
# The strip along the left edge of the activity display's square (160 points, in the middle of
# the window), below a form's caption and clear of the spinner and the message.
ACTIVITY_STRIP = (84, 215, 20, 85)
WAYS_OUT = ("Cancel", "Escape")


def dimmed(r, g, b):
    """The form's light grey-blue seen through the display's half-black square."""
    return max(r, g, b) <= 150 and min(r, g, b) >= 70 and max(r, g, b) - min(r, g, b) <= 24


def activity_shown(app):
    return app.x.grab().share(app.rect(*ACTIVITY_STRIP), dimmed, step=1) > 0.8


def check_usable(app, sent, when):
    """The form as sent, nothing over it, and its password field taking keys."""
    if alert_shown(app):
        fail("an alert shows %s" % when)
    if activity_shown(app):
        fail("the activity display still shows %s" % when)
    if [value_pixels(app, row) for row in (0, 1)] != sent:
        fail("the form is not drawn as it was sent %s" % when)
    expect_caret_in(app, 1, when)
    app.x.type("z")
    wait_until("the key typed into the password %s" % when,
               lambda: value_pixels(app, 1) != sent[1])
    app.x.key("BackSpace")
    wait_until("the typed key taken back %s" % when, lambda: value_pixels(app, 1) == sent[1])


def give_up(app, fakes, name, way, sent):
    """Return while the fakes hold their answers, then `way` out; then the late answer."""
    answered = len(fakes.requests(name))
    fakes.hold_answers()
    app.x.key("Return")
    wait_until("the activity display over the sent form", lambda: activity_shown(app))
    if way == "Cancel":
        screens.tap_navigation_button(app, "left")
    else:
        app.x.key("Escape")
    wait_until("the activity display gone after %s" % way, lambda: not activity_shown(app))
    screens.wait_still(app, "the form after %s" % way)
    check_usable(app, sent, "after %s" % way)
    note("%s gave the sign-in up and left the form usable" % way)
    fakes.release_answers()
    wait_until("the fake to send its held answer",
               lambda: len(fakes.requests(name)) > answered)
    screens.wait_still(app, "the form after the late answer")
    check_usable(app, sent, "after the late answer to a sign-in given up by %s" % way)
    note("the late answer finished nothing")


def try_form(app, fakes, service):
    row, name, owner, _ = SERVICES[service]
    user, password = fakes.accounts[owner]
    screens.open_sharer_page(app, row)
    rows = screens.tap_login(app)
    screens.wait_still(app, "the sign-in form")
    expect_caret_in(app, 0, "the form showed")
    type_field(app, user, 0)
    app.x.key("Tab")
    expect_caret_in(app, 1, "Tab")
    type_field(app, password, 1)
    before = len(fakes.requests(name))
    sent = [value_pixels(app, r) for r in (0, 1)]
    for way in WAYS_OUT:
        give_up(app, fakes, name, way, sent)
    # Nothing is out now: Cancel closes the form, and the page still offers Login.
    screens.tap_navigation_button(app, "left")
    wait_until("the sharer's page again", lambda: sum(app.x.grab().pixel(*app.at(160, 40))) < 180)
    screens.wait_still(app, "the sharer's page after the form")
    if screens.fingerprint(app, screens.FIRST_ROWS) != rows:
        fail("the %s page does not offer Login as before: signed in by a late answer" % row)
    asked = set((method, path) for method, path, _ in fakes.requests(name)[before:])
    if len(asked) != 1:
        fail("the %s fake was asked more than the given-up sign-ins' first step: %s" %
             (name, fakes.requests(name)[before:]))
    note("%s: not signed in, and only the first step was asked" % row)
    screens.tap_and_wait(app, 30, screens.NAVIGATION_BAR_MIDDLE, "the share dialog again")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    pelmora, sharefake, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with Desktop(pelmora, sharefake) as desktop:
        fakes = desktop.fakes
        app = desktop.start_app(scale, [screens.make_picture(desktop.folder)])
        screens.wait_for_home(app)
        screens.open_share_dialog(app)
        for service in FORMS:
            try_form(app, fakes, service)
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
