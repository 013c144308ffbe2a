#!/usr/bin/python3
"""Signing in through a sharer's own form (the fields the application draws), on a real X server:
Share, the service, Login; the account the fake prints is typed with real key events, Login is
pressed, and the sharer's page must then show the user signed in, with the fake's record holding
the sign-in it answered.

Usage: form_sign_in.py <pelmora> <pelmora_sharefake> tumblr|sina|quivra <scale>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
from xdesktop import Desktop, fail, note  # noqa: E402

# Per service: the row in the share dialog, the fake's name and account in pelmora_sharefake's
# list, and the request of the sign-in its record must hold (None: any answered request, for the
# photo service, whose actions all go to one address).
SERVICES = {
    "tumblr": ("Tumblr", "Tumblr", "Tumblr", ("POST", "/api/authenticate", 200)),
    "sina": ("Weibo", "Sina", "Sina", ("POST", "/oauth/access_token", 200)),
    "quivra": ("Quivra Photos", "Photo", "Photo service", None),
}
# The form: its two fields' rows, and Login in the navigation bar.
FIELDS = [(200, 86), (200, 131)]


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
        for (fx, fy), text in zip(FIELDS, (user, password)):
            app.tap(fx, fy)
            x.type(text)
        screens.wait_still(app, "the form filled in")
        before = len(fakes.requests(name))
        screens.tap_navigation_button(app, "right")
        screens.wait_signed_in(app, rows)
        note("the sharer's page shows the user signed in")
        answered = fakes.requests(name)[before:]
        if sign_in and sign_in not in answered:
            fail("the %s fake's record holds no %s: %s" % (name, sign_in, answered))
        if not any(status == 200 for _, _, status in answered):
            fail("the %s fake answered nothing of the sign-in: %s" % (name, answered))
        app.check_alone("at the end")
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
