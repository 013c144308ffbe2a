#!/usr/bin/python3
"""The desktop tier's own checks, with no application: each is run on grabs and windows known to
be wrong and must fail, and on ones known to be right and must pass. The grabs are made here,
pixel by pixel, at scales 1, 1.5 and 2; the windows are real ones (xev's) on an X server of the
test's own.

Usage: checks_self_test.py [test class ...]   (every test by default)
"""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens  # noqa: E402
import web_sign_in  # noqa: E402
import xdesktop  # noqa: E402
from xdesktop import (NAVIGATION_BAR, SCREEN_HEIGHT, SCREEN_WIDTH, Desktop, Geometry,  # noqa
                      Shot)

SCALES = (1, 1.5, 2)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BAR = (40, 44, 52)  # a dark navigation bar
TABLE = (226, 228, 232)  # a light table background
FRAME = (118, 118, 118)  # a text field's frame in the sign-in page
LINK = (20, 40, 220)  # a link in the sign-in page


class Canvas:
    """A made-up grab of a 1280 x 1024 screen holding a window placed by `geometry`."""

    def __init__(self, geometry, background=BLACK):
        self.geometry = geometry
        self.width, self.height = 1280, 1024
        self.data = bytearray(bytes(background) * (self.width * self.height))

    def fill(self, rect, colour):
        """Fills `rect`, in window points."""
        x0, y0, w, h = self.geometry.rect(*rect)
        left, right = max(0, x0), min(self.width, x0 + w)
        if right <= left:
            return
        row = bytes(colour) * (right - left)
        for y in range(max(0, y0), min(self.height, y0 + h)):
            at = (y * self.width + left) * 3
            self.data[at:at + len(row)] = row

    def frame(self, rect, colour):
        """A one-point outline of `rect`."""
        x, y, w, h = rect
        for edge in ((x, y, w, 1), (x, y + h - 1, w, 1), (x, y, 1, h), (x + w - 1, y, 1, h)):
            self.fill(edge, colour)

    def shot(self):
        return Shot(self.width, self.height, bytes(self.data))


def window(scale):
    return Geometry(100, 60, scale)


def sign_in_page(canvas, top=NAVIGATION_BAR, left=0, form=True):
    """The fakes' sign-in page laid at window point (left, top): white, two 200-point fields in
    grey frames, or one blue link."""
    canvas.fill((left, top, SCREEN_WIDTH, SCREEN_HEIGHT - NAVIGATION_BAR), WHITE)
    if form:
        for field_top in (40, 85):
            canvas.frame((left + 60, top + field_top, 200, 24), FRAME)
    else:
        canvas.fill((left + 130, top + 40, 60, 12), LINK)


def phone_window(scale, page=True, **where):
    """A window with its dark bar over the web view, showing the sign-in page as `where` places
    it (nothing when not `page`)."""
    canvas = Canvas(window(scale))
    canvas.fill((0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), TABLE)
    canvas.fill((0, 0, SCREEN_WIDTH, NAVIGATION_BAR), BAR)
    if page:
        sign_in_page(canvas, **where)
    return canvas


class CheckCase(unittest.TestCase):
    def assertFails(self, check, *args):
        """The check fails the test (it says why and ends)."""
        said = io.StringIO()
        with contextlib.redirect_stdout(said), self.assertRaises(SystemExit) as ended:
            check(*args)
        self.assertEqual(ended.exception.code, 1)
        self.assertIn("FAIL: ", said.getvalue())

    def assertPasses(self, check, *args):
        said = io.StringIO()
        with contextlib.redirect_stdout(said):
            try:
                return check(*args)
            except SystemExit:
                self.fail("the check failed a good case: " + said.getvalue())


class PageInTheWebViewTest(CheckCase):
    """web_sign_in's check that the sign-in page is drawn in the web view's rectangle."""

    def check(self, canvas, form=True):
        web_sign_in.Page(canvas.geometry, canvas.shot()).check_in_place(form)

    def test_the_page_in_the_web_view_passes(self):
        for scale in SCALES:
            for form in (True, False):
                with self.subTest(scale=scale, form=form):
                    self.assertPasses(self.check, phone_window(scale, form=form), form)

    def test_a_misplaced_or_missing_page_fails(self):
        cases = {
            # The page in a window of its own beside the application's, whose web view is empty.
            "in a window of its own": dict(page=False),
            "blank": dict(page=False),
            # Drawn over the bar, or with a gap under it.
            "over the bar": dict(top=NAVIGATION_BAR - 20),
            "a gap under the bar": dict(top=NAVIGATION_BAR + 6),
        }
        for scale in SCALES:
            for form in (True, False):
                for name, where in cases.items():
                    with self.subTest(scale=scale, form=form, case=name):
                        canvas = phone_window(scale, form=form, **where)
                        if name == "in a window of its own":
                            sign_in_page(canvas, left=SCREEN_WIDTH + 40, form=form)
                        elif name == "blank":
                            canvas.fill((0, NAVIGATION_BAR, SCREEN_WIDTH,
                                         SCREEN_HEIGHT - NAVIGATION_BAR), WHITE)
                        self.assertFails(self.check, canvas, form)


class FakeScreen:
    """Stands in for the X server: each grab is the next of `shots`, the last one repeating."""

    def __init__(self, shots):
        self.shots = list(shots)

    def grab(self):
        return self.shots.pop(0) if len(self.shots) > 1 else self.shots[0]


class FakeApp(Geometry):
    def __init__(self, shots, scale=1):
        super().__init__(100, 60, scale)
        self.x = FakeScreen(shots)


class ScreenChangedTest(CheckCase):
    """screens.wait_new_screen: a tap must bring a screen other than the one before it."""

    def setUp(self):
        self.deadline = xdesktop.DEADLINE
        xdesktop.DEADLINE = 3  # the unchanged screen is waited for this long

    def tearDown(self):
        xdesktop.DEADLINE = self.deadline

    def screen(self, page):
        canvas = phone_window(1, page=page)
        return canvas.shot()

    def test_a_new_screen_passes(self):
        before, after = self.screen(False), self.screen(True)
        app = FakeApp([before, after])
        digest = screens.fingerprint(FakeApp([before]))
        self.assertPasses(screens.wait_new_screen, app, digest, "the next screen")

    def test_an_unchanged_screen_fails(self):
        before = self.screen(False)
        digest = screens.fingerprint(FakeApp([before]))
        self.assertFails(screens.wait_new_screen, FakeApp([before]), digest, "the next screen")

    def test_a_screen_back_where_it_was_fails(self):
        # It flickers, then comes to rest as it was.
        before, flash = self.screen(False), self.screen(True)
        digest = screens.fingerprint(FakeApp([before]))
        self.assertFails(screens.wait_new_screen, FakeApp([before, flash, before]), digest,
                         "the next screen")


# A colour of each of screens' colour classes, and one of none.
SAMPLES = {screens.wood: (150, 100, 60), screens.cream: (240, 228, 200),
           screens.white: WHITE, screens.light: (235, 235, 235), screens.slate: (70, 90, 140),
           screens.grey: (128, 128, 128), screens.dark: (20, 20, 20),
           screens.pale_blue: (219, 226, 237), screens.navy: (30, 47, 89)}
NO_CLASS = (128, 0, 128)


def marked_screen(scale, name):
    """A window showing the marks of screen `name` and nothing else: each mark's rectangle that
    must hold some of its colour filled with it (the larger ones first), the rest of no colour
    class."""
    canvas = Canvas(window(scale))
    canvas.fill((0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), NO_CLASS)
    for rect, colour, least, most in sorted(screens.MARKS[name],
                                            key=lambda mark: -mark[0][2] * mark[0][3]):
        if least > 0:
            canvas.fill(rect, SAMPLES[colour])
    return canvas


class ScreenMarksTest(CheckCase):
    """screens.check_screen: a screen is known by its own marks, and by no other screen's."""

    def check(self, canvas, name):
        screens.check_screen(canvas.geometry, canvas.shot(), name)

    def test_each_screen_is_known_by_its_marks(self):
        for scale in (1, 2):
            for name in screens.MARKS:
                with self.subTest(scale=scale, screen=name):
                    self.assertPasses(self.check, marked_screen(scale, name), name)

    def test_another_screen_fails(self):
        names = list(screens.MARKS)
        for shown, expected in zip(names, names[1:] + names[:1]):
            with self.subTest(shown=shown, expected=expected):
                self.assertFails(self.check, marked_screen(1, shown), expected)

    def test_the_peer_list_without_its_segments_fails(self):
        # The device-link tab as it is drawn: the wooden bar with the two segments in its middle,
        # the white list, the dark tab bar. A plain list standing in for the peer list has a
        # title where the segments belong, on the system's blue-grey bar or on the wooden one.
        bars = {"segments": (SAMPLES[screens.wood], True), "system bar": ((150, 165, 190), False),
                "wooden bar": (SAMPLES[screens.wood], False)}
        for scale in (1, 2):
            for name, (bar, segments) in bars.items():
                with self.subTest(scale=scale, bar=name):
                    canvas = Canvas(window(scale))
                    canvas.fill((0, 0, SCREEN_WIDTH, NAVIGATION_BAR), bar)
                    if segments:
                        canvas.fill((80, 7, 80, 30), (80, 95, 120))
                        canvas.fill((160, 7, 80, 30), (120, 150, 190))
                    else:
                        canvas.fill((135, 15, 50, 14), WHITE)
                    canvas.fill((0, NAVIGATION_BAR, SCREEN_WIDTH, 392), WHITE)
                    canvas.fill((0, 436, SCREEN_WIDTH, 44), (30, 30, 30))
                    if segments:
                        self.assertPasses(self.check, canvas, "device-link tab")
                    else:
                        self.assertFails(self.check, canvas, "device-link tab")

    def test_a_screen_showing_the_marks_of_two_fails(self):
        # The editor's marks, and a grey picture with cream buttons below as a template applied.
        canvas = marked_screen(1, "editor")
        canvas.fill(screens.MIDDLE, SAMPLES[screens.grey])
        canvas.fill(screens.BOTTOM_BAR, SAMPLES[screens.cream])
        self.assertEqual(sorted(screens.screens_shown(canvas.geometry, canvas.shot())),
                         ["black and white applied", "editor"])
        self.assertFails(self.check, canvas, "editor")
        self.assertFails(self.check, canvas, "black and white applied")

    def test_a_share_just_under_its_bound_fails_saying_so(self):
        # The album browser with a row of its middle's points short of cream: one point under
        # the bound fails, and the miss is said in points, not rounded onto the bound.
        least = [mark for mark in screens.MARKS["album browser"] if mark[0] == screens.MIDDLE][0][2]
        for scale in SCALES:
            with self.subTest(scale=scale):
                canvas = marked_screen(scale, "album browser")
                x, y, w, h = screens.MIDDLE
                points = (w // 2) * (h // 2)  # read every second point each way
                short = points - int(least * points) + 1
                for i in range(short):
                    row, column = divmod(i, w // 2)
                    canvas.fill((x + 2 * column, y + 2 * row, 1, 1), NO_CLASS)
                geometry, shot = canvas.geometry, canvas.shot()
                missed = screens.marks_missed(geometry, shot, "album browser")
                self.assertEqual(len(missed), 1)
                self.assertIn("is %d of %d points" % (points - short, points), missed[0])
                canvas.fill((x, y, 1, 1), SAMPLES[screens.cream])
                self.assertEqual(screens.marks_missed(geometry, canvas.shot(), "album browser"),
                                 [])

    def test_a_blank_window_is_no_screen(self):
        for colour in (BLACK, WHITE, NO_CLASS):
            canvas = Canvas(window(1), colour)
            self.assertEqual(screens.screens_shown(canvas.geometry, canvas.shot()), [])


# The keyboard bar's wooden strip, row by row from its light top edge, and the shaded foot of the
# linen behind a form, as the theme's art draws them.
KEYBOARD_STRIP = [(173, 152, 126), (131, 100, 73), (124, 93, 66), (112, 81, 57), (98, 66, 44),
                  (94, 63, 40), (62, 39, 24)]
LINEN = (240, 228, 200)
LINEN_FOOT = [(201, 187, 161), (199, 185, 159), (192, 180, 156), (188, 176, 153),
              (185, 173, 150), (183, 171, 148)]


class KeyboardBarTest(CheckCase):
    """screens.check_keyboard_bar: the keyboard bar's strip on the keyboard's top edge, or no
    strip at all; the linen's shaded foot is no strip."""

    def form(self, scale, strip_top=None):
        canvas = Canvas(window(scale))
        canvas.fill((0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), LINEN)
        # The foot darkens over its last eight rows, as the form's background does.
        for row in range(8):
            canvas.fill((0, SCREEN_HEIGHT - 8 + row, SCREEN_WIDTH, 1),
                        LINEN_FOOT[min(row, len(LINEN_FOOT) - 1)])
        if strip_top is not None:
            for row, colour in enumerate(KEYBOARD_STRIP):
                canvas.fill((0, strip_top + row, SCREEN_WIDTH, 1), colour)
        return FakeApp([canvas.shot()], scale)

    def test_the_linen_foot_is_not_wood(self):
        for colour in LINEN_FOOT:
            with self.subTest(colour=colour):
                self.assertFalse(screens.wood(*colour))
        for colour in KEYBOARD_STRIP[1:] + [SAMPLES[screens.wood]]:
            with self.subTest(colour=colour):
                self.assertTrue(screens.wood(*colour))

    def test_a_form_without_the_bar_passes(self):
        for scale in SCALES:
            with self.subTest(scale=scale):
                self.assertFalse(self.assertPasses(screens.check_keyboard_bar, self.form(scale),
                                                   "on a form"))

    def test_the_bar_on_the_keyboards_edge_passes(self):
        top = screens.KEYBOARD_TOP - len(KEYBOARD_STRIP)
        for scale in SCALES:
            with self.subTest(scale=scale):
                self.assertTrue(self.assertPasses(screens.check_keyboard_bar,
                                                  self.form(scale, top), "on a form"))

    def test_the_bar_above_the_keyboards_edge_fails(self):
        top = screens.KEYBOARD_TOP - len(KEYBOARD_STRIP) - 20
        for scale in SCALES:
            with self.subTest(scale=scale):
                self.assertFails(screens.check_keyboard_bar, self.form(scale, top), "on a form")


class OutputTest(CheckCase):
    """xdesktop.forbidden_lines: what the application must not say."""

    def test_a_missing_screen_picture_or_engine_report_is_caught(self):
        for line in ("Not available yet: BonjourListViewController",
                     "Cannot load image /usr/share/pelmora/UI/tj_btn.png: Unable to read",
                     "qt.webenginecontext: ",
                     "  Not available yet: FactoryViewController  "):
            with self.subTest(line=line):
                self.assertEqual(xdesktop.forbidden_lines("start\n%s\nmore\n" % line),
                                 [line])

    def test_ordinary_output_passes(self):
        self.assertEqual(xdesktop.forbidden_lines(
            "Error: the page http://127.0.0.1:1/ did not load in time\nready\n"), [])


class WindowsTest(CheckCase):
    """XServer.check_alone and check_bare on an X server of this test's own, with real windows
    (xev's): the application's stand-in, and the sign-in page in a window of its own."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(keyring=False)
        try:
            cls.desktop.__enter__()
        except SystemExit as ended:
            if ended.code == xdesktop.SKIP:
                raise unittest.SkipTest("no X server here")
            raise
        # The failures below are expected: they leave no grab behind.
        xdesktop._desktop = None
        cls.x = cls.desktop.x

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def open_window(self, name, geometry):
        with open(os.devnull, "w") as quiet:
            process = xdesktop.start(["xev", "-name", name, "-geometry", geometry], quiet,
                                     env=self.x.env)
        self.addCleanup(self.close_window, process, name)
        return xdesktop.wait_until("the window " + name, lambda: self.named(name))[0]

    def named(self, name):
        return [w for w in self.x.top_level_windows() if w[1] == name]

    def close_window(self, process, name):
        xdesktop.stop(process)
        xdesktop.wait_until("the window %s to go" % name, lambda: not self.named(name))

    def test_a_bare_display_passes_and_one_with_a_window_fails(self):
        self.assertPasses(self.x.check_bare, "at the start")
        self.open_window("Pelmora", "320x480+100+60")
        self.assertFails(self.x.check_bare, "with a window")

    def test_the_application_alone_passes(self):
        own = self.open_window("Pelmora", "320x480+100+60")
        self.assertPasses(self.x.check_alone, own[0], "alone")

    def test_a_window_of_its_own_fails(self):
        own = self.open_window("Pelmora", "320x480+100+60")
        for name, geometry in (("Sign in", "320x436+440+104"), ("Over", "200x100+120+200")):
            with self.subTest(window=name):
                page = self.open_window(name, geometry)
                self.assertFails(self.x.check_alone, own[0], "beside the page")
                self.assertEqual(page[1], name)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
