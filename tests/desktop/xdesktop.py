"""The desktop tests' hands and eyes, and the desktop each test owns.

Every test runs in a Desktop of its own: a virtual X server (scripts/xvfb-display.sh), a secret
store on a private session bus (scripts/keyring-session.sh) and the sharers' fakes
(pelmora_sharefake, on free ports), all in one data folder, so no two tests (nor two runs of the
suite in one build folder) share a display, a store or a fake. However the test ends (a pass, a
failure, an exception, SIGTERM, its own time running out), everything it started is stopped and
the folder removed; processes it started also end when the test itself is killed.

The application is driven only through the X server (XTest pointer and key events through
xdotool) and read back only from what the server shows (grabs of the root window through
ImageMagick's import). Its output goes to a file; a test fails when that output holds a line of
FORBIDDEN_OUTPUT. A failure leaves a grab of the screen and the application's output in the build
folder (PELMORA_DESKTOP_FAILURES, set by ctest).

Every wait polls up to DEADLINE seconds: CI is a loaded machine, and no fixed sleep is a
synchronisation.
"""
import ctypes
import glob
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEADLINE = 90  # seconds for anything the application or the fakes must get done
SKIP = 77  # ctest's SKIP_RETURN_CODE for this tier
# Seconds a stopped process gets to end before it is killed.
STOP_GRACE = 20
# Seconds kept, of ctest's time-out (PELMORA_DESKTOP_TIMEOUT), for stopping everything.
TEARDOWN_MARGIN = 60

# The phone screen in points, as the application draws it.
SCREEN_WIDTH = 320
SCREEN_HEIGHT = 480
NAVIGATION_BAR = 44

# What the application never prints while it works: a screen that is missing from the class
# registry, a picture of the package it cannot load, and the browser engine's start-up report,
# which it keeps quiet unless the user's logging rules ask for it.
FORBIDDEN_OUTPUT = ("Not available yet", "Cannot load image", "qt.webenginecontext")

# The tools the tests drive and read the screen with: (program, Debian package).
TOOLS = (("xdotool", "xdotool"), ("xwininfo", "x11-utils"), ("import", "imagemagick"),
         ("convert", "imagemagick"))

_desktop = None  # the Desktop of this test, for what a failure leaves behind


def note(message):
    print(message, flush=True)


def fail(message):
    """Fails the test: says why, keeps a grab of the screen, and ends (the Desktop then stops
    everything the test started)."""
    print("FAIL: " + message, flush=True)
    if _desktop is not None:
        _desktop.keep_evidence()
    raise SystemExit(1)


def skip(reason):
    print("SKIP: " + reason, flush=True)
    raise SystemExit(SKIP)


def forbidden_lines(text):
    """The lines of an output that hold something FORBIDDEN_OUTPUT names."""
    return [line for line in text.splitlines() if any(word in line for word in FORBIDDEN_OUTPUT)]


def windows_besides(windows, own):
    """Mapped windows (as XServer.top_level_windows lists them) other than the window `own` (an
    id, or None for none) and the tiny ones Qt keeps for the clipboard."""
    return [w for w in windows if w[0] != own and w[4] > 3 and w[5] > 3]


def wait_until(what, probe, deadline=None, interval=0.25):
    """Polls probe() until it answers something true, and answers that; fails after deadline
    (DEADLINE when none is given)."""
    end = time.monotonic() + (DEADLINE if deadline is None else deadline)
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            fail("waited %d s for %s" % (DEADLINE if deadline is None else deadline, what))
        time.sleep(interval)


class Shot:
    """One grab of the root window: RGB pixels, row by row."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return self.data[at], self.data[at + 1], self.data[at + 2]

    def count(self, rect, test, step=1):
        """Pixels of `rect` (x, y, w, h) for which test(r, g, b) holds, every `step`-th each way."""
        x0, y0, w, h = rect
        n = 0
        for y in range(max(0, y0), min(self.height, y0 + h), step):
            row = y * self.width * 3
            for x in range(max(0, x0), min(self.width, x0 + w), step):
                at = row + x * 3
                if test(self.data[at], self.data[at + 1], self.data[at + 2]):
                    n += 1
        return n

    def share(self, rect, test, step=2):
        """The part (0 to 1) of `rect`'s pixels for which test(r, g, b) holds."""
        x0, y0, w, h = rect
        total = len(range(y0, y0 + h, step)) * len(range(x0, x0 + w, step))
        return self.count(rect, test, step) / max(1, total)

    def runs(self, rect, test, minimum):
        """Horizontal runs of at least `minimum` pixels passing test, as (x, y, length)."""
        x0, y0, w, h = rect
        found = []
        for y in range(max(0, y0), min(self.height, y0 + h)):
            start = None
            for x in range(max(0, x0), min(self.width, x0 + w) + 1):
                inside = x < min(self.width, x0 + w) and test(*self.pixel(x, y))
                if inside and start is None:
                    start = x
                elif not inside and start is not None:
                    if x - start >= minimum:
                        found.append((start, y, x - start))
                    start = None
        return found

    def bounding_box(self, rect, test):
        """The smallest (x, y, w, h) holding every pixel of `rect` that passes test, or None."""
        x0, y0, w, h = rect
        xs, ys = [], []
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                if test(*self.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def crop(self, rect):
        x0, y0, w, h = rect
        rows = []
        for y in range(y0, y0 + h):
            at = (y * self.width + x0) * 3
            rows.append(self.data[at:at + w * 3])
        return b"".join(rows)

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data


def read_ppm(data):
    """A Shot of an 8-bit binary PPM (P6)."""
    # P6, width, height, maximum value, then the pixels.
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("the screen grab is not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Shot(width, height, data[at:at + width * height * 3])


class Geometry:
    """Where the phone screen lies on the X screen: window points to screen pixels."""

    def __init__(self, left, top, scale):
        self.left = left
        self.top = top
        self.scale = scale

    def at(self, x, y):
        """The screen pixel of the window point (x, y)."""
        return (self.left + round(x * self.scale), self.top + round(y * self.scale))

    def rect(self, x, y, w, h):
        """The screen rectangle (x, y, w, h) of a rectangle in window points."""
        left, top = self.at(x, y)
        right, bottom = self.at(x + w, y + h)
        return left, top, right - left, bottom - top


class XServer:
    """Pointer, keys, windows and grabs of one X display."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("XAUTHORITY", None)

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            fail("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout

    def grab(self):
        return read_ppm(self.run("import", "-silent", "-window", "root", "-depth", "8", "ppm:-"))

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)), "click", "1")

    def drag(self, start, end, steps=8):
        self.run("xdotool", "mousemove", "--sync", str(int(start[0])), str(int(start[1])),
                 "mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i / steps
            y = start[1] + (end[1] - start[1]) * i / steps
            self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)))
        self.run("xdotool", "mouseup", "1")

    def wheel(self, x, y, notches):
        """Turns the wheel over (x, y): positive towards the user (the page moves up)."""
        button = "5" if notches > 0 else "4"
        self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)), "click", "--repeat",
                 str(abs(notches)), "--delay", "60", button)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "60", "--", text)

    def key(self, *names):
        self.run("xdotool", "key", "--delay", "60", *names)

    def key_a_frame_apart(self, *names):
        """Keys as a fast hand sends them: one frame (16 ms at 60 Hz) apart."""
        self.run("xdotool", "key", "--delay", "16", *names)

    def top_level_windows(self):
        """The mapped (viewable) children of the root window: [(id, name, x, y, w, h)]."""
        found = []
        listing = self.run("xwininfo", "-root", "-children").decode(errors="replace")
        for line in listing.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            window = line.split()[0]
            info = self.run("xwininfo", "-id", window, check=False).decode(errors="replace")
            values = {}
            for part in info.splitlines():
                if ":" in part:
                    key, _, value = part.strip().partition(":")
                    values[key.strip()] = value.strip()
            if values.get("Map State") != "IsViewable":
                continue
            name = line.split('"')[1] if line.count('"') >= 2 else ""
            found.append((window, name, int(values["Absolute upper-left X"]),
                          int(values["Absolute upper-left Y"]), int(values["Width"]),
                          int(values["Height"])))
        return found

    def focus(self, window):
        self.run("xdotool", "windowfocus", "--sync", window, check=False)

    def ask_to_close(self, window):
        """Asks the window to close as a window manager's close button does: a WM_DELETE_WINDOW
        message of the WM_PROTOCOLS it takes part in."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            fail("cannot open the display %s" % self.display)
        try:
            event = _XEvent()
            event.xclient.type = _CLIENT_MESSAGE
            event.xclient.window = int(window, 16)
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            if not x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event)):
                fail("the close request could not be sent to window %s" % window)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def check_bare(self, when):
        """Fails when any window is mapped on the display."""
        windows = windows_besides(self.top_level_windows(), None)
        if windows:
            fail("windows on the display %s: %s" % (when, windows))

    def check_alone(self, own, when):
        """Fails when any window but the window `own` is on the screen."""
        others = windows_besides(self.top_level_windows(), own)
        if others:
            fail("other windows on the screen %s: %s" % (when, others))


_CLIENT_MESSAGE = 33  # X11's ClientMessage event type


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _ends_with_this_test(signum):
    """For Popen's preexec_fn: the child gets `signum` when this test's process ends, even when it
    is killed (ctest kills a test that runs past its time-out)."""
    parent = os.getpid()

    def arrange():
        _libc.prctl(_PR_SET_PDEATHSIG, signum)
        if os.getppid() != parent:  # the test ended before the child could arrange it
            os.kill(os.getpid(), signum)
    return arrange


def start(command, log, env=None, stdin=subprocess.DEVNULL, on_test_end=signal.SIGKILL):
    """Starts a process of this test in a process group of its own, its output to the file `log`."""
    return subprocess.Popen(command, env=env, stdin=stdin, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True, preexec_fn=_ends_with_this_test(on_test_end))


def stop(process):
    """Ends a process this test started and its process group, killing what does not end."""
    if process is None or getattr(process, "stopped", False):
        return
    process.stopped = True
    try:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=STOP_GRACE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    finally:
        # What it started and left in its group (the browser engine's processes of the
        # application) goes with it.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Fixture:
    """A fixture script of scripts/ running for this test alone (its `run` action): it starts its
    services in `folder` and stops them once its input ends, as it does when this test ends.
    `wrapper` is a command that runs it (in a network namespace, say): it must exec the script."""

    def __init__(self, script, folder, wrapper=()):
        self.script = script
        self.folder = folder
        self.log_path = folder + ".log"
        with open(self.log_path, "w") as log:
            self.process = start(list(wrapper) + [os.path.join(ROOT, "scripts", script), "run",
                                                  folder], log,
                                 stdin=subprocess.PIPE, on_test_end=signal.SIGTERM)

    def wait_ready(self):
        """Waits until the services run; answers None, or why they cannot run here (why-not)."""
        def state():
            if os.path.exists(os.path.join(self.folder, "ready")):
                return "ready"
            if os.path.exists(os.path.join(self.folder, "why-not")):
                return "why-not"
            return "ended" if self.process.poll() is not None else None
        reached = wait_until(self.script + " to start", state)
        if reached == "why-not":
            with open(os.path.join(self.folder, "why-not")) as f:
                return f.read().strip()
        if reached == "ended":
            with open(self.log_path, errors="replace") as f:
                fail("%s did not start: %s" % (self.script, f.read().strip()))
        return None

    def read(self, name):
        with open(os.path.join(self.folder, name)) as f:
            return f.read().strip()

    def close(self):
        if self.process.stdin:
            self.process.stdin.close()
        try:
            self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            stop(self.process)


class Fakes:
    """The sharers' fake services (pelmora_sharefake), recording every request they answer."""

    def __init__(self, executable, folder):
        os.makedirs(folder, mode=0o700)
        self.record = os.path.join(folder, "requests.log")
        self.output = os.path.join(folder, "sharefake.log")
        # While this file exists, every fake holds its answers: a slow service (hold_answers).
        self.hold = os.path.join(folder, "hold")
        with open(self.output, "w") as log:
            self.process = start([executable, "--record", self.record, "--hold", self.hold], log)
        self.settings = {}
        self.bases = {}
        self.accounts = {}

    def wait_ready(self):
        wait_until("pelmora_sharefake's settings", self._read_settings)

    def _read_settings(self):
        with open(self.output, errors="replace") as f:
            text = f.read()
        if self.process.poll() is not None:
            fail("pelmora_sharefake ended with %s: %s" % (self.process.returncode, text))
        for line in text.splitlines():
            words = line.split()
            # "<Name> http://127.0.0.1:<port>  (note)"
            if len(words) >= 2 and words[1].startswith("http://127.0.0.1:"):
                self.bases[words[0]] = words[1]
            # "<Name>'s account: <user> / <password>"
            if "'s account: " in line:
                owner, _, account = line.strip().partition("'s account: ")
                user, _, password = account.partition(" / ")
                self.accounts[owner] = (user, password)
            if line.strip().startswith("env "):
                pairs = shlex.split(line.strip())[1:-1]
                self.settings = dict(pair.split("=", 1) for pair in pairs)
        return bool(self.settings)

    def hold_answers(self):
        """From now on the fakes answer nothing until release_answers()."""
        open(self.hold, "w").close()

    def release_answers(self):
        if os.path.exists(self.hold):
            os.remove(self.hold)

    def port(self, name):
        return self.bases[name].rsplit(":", 1)[1]

    def requests(self, name):
        """What the fake `name` answered so far: [(method, path, status)]."""
        if not os.path.exists(self.record):
            return []
        port = self.port(name)
        found = []
        with open(self.record) as f:
            for line in f:
                words = line.split()
                if len(words) == 4 and words[0] == port:
                    found.append((words[1], words[2], int(words[3])))
        return found

    def close(self):
        stop(self.process)


# The maker's servers and the desktop's: no request of the application leaves this machine.
CLOSED = {
    "PELMORA_NOTICE_SERVER_URL": "http://127.0.0.1:1",
    "PELMORA_AD_SERVICE_URL": "http://127.0.0.1:1",
    "PELMORA_FREE_APP_LIST_URL": "http://127.0.0.1:1/?c=list",
    "PELMORA_RECOMMEND_APP_URL": "http://127.0.0.1:1/?c=app",
    "PELMORA_S3_ENDPOINT": "http://127.0.0.1:1",
    "PELMORA_MAP_TILE_URL": "http://127.0.0.1:1/{z}/{x}/{y}.png",
    "PELMORA_GEOCODER_URL": "http://127.0.0.1:1/reverse",
}


class App(Geometry):
    """The real application on the desktop's X server, with a fresh data folder `folder` and a
    photo library of `pictures` (paths copied in); `wrapper` is a command that execs it (in a
    network namespace, say), so its process is the application's."""

    def __init__(self, desktop, folder, executable, scale, settings=None, pictures=(),
                 wrapper=()):
        super().__init__(0, 0, scale)
        self.x = desktop.x
        self.folder = folder
        os.makedirs(folder, mode=0o700)
        home = os.path.join(folder, "home")
        library = os.path.join(folder, "Pictures")
        os.makedirs(library)
        for picture in pictures:
            shutil.copy(picture, library)
        env = dict(self.x.env)
        env.update(CLOSED)
        # The sharers keep their sign-ins in the desktop's own secret store.
        env["DBUS_SESSION_BUS_ADDRESS"] = desktop.session_bus
        env.update(settings or {})
        env["PELMORA_HOME"] = home
        env["PELMORA_PHOTO_LIBRARY"] = library
        env.pop("QT_QPA_PLATFORM", None)
        # The output is judged as a user's terminal shows it by default.
        env.pop("QT_LOGGING_RULES", None)
        env.pop("QT_LOGGING_CONF", None)
        # Chromium's sandbox cannot run as root, which is how containers run the tests; its
        # shared memory folder is small in containers.
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-dev-shm-usage")
        self.log_path = os.path.join(folder, "app.log")
        self.reported = 0  # forbidden lines of the output that a failure has shown
        with open(self.log_path, "w") as log:
            self.process = start(list(wrapper) + [executable, "--scale=%g" % scale], log, env=env,
                                 on_test_end=signal.SIGTERM)
        self.window = None

    def wait_for_window(self):
        self.window = wait_until("the application's window", self._find_window)
        self.left, self.top = self.window[2], self.window[3]
        self.x.focus(self.window[0])

    def _find_window(self):
        if self.process.poll() is not None:
            fail("the application ended with %s; its output:\n%s" % (self.process.returncode,
                                                                     self.log_text()))
        width = round(SCREEN_WIDTH * self.scale)
        height = round(SCREEN_HEIGHT * self.scale)
        for window in self.x.top_level_windows():
            if window[1] == "Pelmora" and window[4] == width and window[5] == height:
                return window
        return None

    def log_text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def check_output(self):
        """Fails when the application's output so far holds a forbidden line."""
        found = forbidden_lines(self.log_text())
        if found:
            self.reported = len(found)
            fail("the application said:\n" + "\n".join(found))

    def tap(self, x, y):
        self.x.click(*self.at(x, y))

    def screen(self):
        """The window's pixels as they are on the screen now."""
        return self.x.grab().crop(self.rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT))

    def check_alone(self, when):
        """Fails when any window but the application's is on the screen."""
        self.x.check_alone(self.window[0], when)

    def close(self):
        stop(self.process)


def _label():
    """This test's name for what its failure leaves: the script and its arguments."""
    words = [os.path.splitext(os.path.basename(sys.argv[0]))[0]]
    words += [a for a in sys.argv[1:] if os.sep not in a]
    return "-".join(words)


def _remove_folders_of_killed_tests():
    """A test that was killed outright (ctest's last resort once its time-out has passed) takes
    its processes with it but leaves its folder: the next test removes it, once the stops of
    those processes have long ended."""
    for path in glob.glob(os.path.join(tempfile.gettempdir(), "pelmora-desktop-*-*")):
        try:
            pid = int(os.path.basename(path).split("-")[2])
            if time.time() - os.path.getmtime(path) < 600:
                continue
            os.kill(pid, 0)
        except ProcessLookupError:
            shutil.rmtree(path, ignore_errors=True)
        except (ValueError, OSError):
            pass


class Desktop:
    """One test's own desktop: its X server, secret store (`keyring`) and fakes (`sharefake`, the
    path of pelmora_sharefake), started on entry and all stopped, with their folder removed, on
    exit. Entry skips (77), saying why, where Xvfb or (when asked for) the secret store is not
    installed. Exit fails the test when an application's output holds a forbidden line.

        with Desktop(pelmora, sharefake) as desktop:
            app = desktop.start_app(scale, pictures)
    """

    def __init__(self, pelmora=None, sharefake=None, keyring=True):
        self.pelmora = pelmora
        self.sharefake = sharefake
        self.keyring = keyring
        self.folder = None
        self.fixtures = []
        self.x = None
        self.fakes = None
        self.apps = []
        self.session_bus = None
        self.closing = False
        self.evidence = os.environ.get("PELMORA_DESKTOP_FAILURES") or os.path.join(
            os.getcwd(), "desktop-failures")

    def __enter__(self):
        global _desktop
        _desktop = self
        self._watch_the_time()
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def _start(self):
        _remove_folders_of_killed_tests()
        self.folder = tempfile.mkdtemp(prefix="pelmora-desktop-%d-" % os.getpid())
        xvfb = self.fixture("xvfb-display.sh", "x")
        why = xvfb.wait_ready()
        if why:
            skip(why)
        for program, package in TOOLS:
            if not shutil.which(program):
                fail("%s is not installed (Debian package %s)" % (program, package))
        self.x = XServer(xvfb.read("display"))
        if self.keyring:
            store = self.fixture("keyring-session.sh", "keyring")
            why = store.wait_ready()
            if why:
                skip("no secret store for the sign-ins: " + why)
            self.session_bus = "unix:path=" + os.path.join(store.folder, "bus.sock")
        if self.sharefake:
            self.fakes = Fakes(self.sharefake, os.path.join(self.folder, "fakes"))
            self.fakes.wait_ready()
        self.x.check_bare("before the application starts")

    def fixture(self, script, name, wrapper=()):
        fixture = Fixture(script, os.path.join(self.folder, name), wrapper)
        self.fixtures.append(fixture)
        return fixture

    def start_app(self, scale, pictures=(), settings=None, wrapper=()):
        """The application on this desktop, at `scale`, against the fakes; the display holds no
        window before it starts. `wrapper` execs it (App)."""
        self.x.check_bare("before the application starts")
        folder = os.path.join(self.folder, "app%d" % (len(self.apps) + 1))
        merged = dict(self.fakes.settings) if self.fakes else {}
        merged.update(settings or {})
        app = App(self, folder, self.pelmora, scale, merged, pictures, wrapper)
        self.apps.append(app)
        app.wait_for_window()
        return app

    def close_app(self, app):
        """Ends `app`, judging its output; the display is bare again."""
        app.close()
        app.check_output()
        wait_until("the application's windows to go",
                   lambda: not windows_besides(self.x.top_level_windows(), None))

    def _watch_the_time(self):
        def interrupted(signum, frame):
            if self.closing:
                return
            if signum == signal.SIGALRM:
                fail("the test did not end in its time")
            fail("ended by " + signal.Signals(signum).name)
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGALRM):
            signal.signal(signum, interrupted)
        budget = int(os.environ.get("PELMORA_DESKTOP_TIMEOUT", "0"))
        if budget:
            signal.alarm(max(1, budget - TEARDOWN_MARGIN))

    def __exit__(self, kind, value, traceback):
        passed = kind is None or (kind is SystemExit and value.code in (0, None))
        if kind is not None and not issubclass(kind, SystemExit):
            print("FAIL: %s: %s" % (kind.__name__, value), flush=True)
            self.keep_evidence()
        self.close(judge=passed)
        return False

    def keep_evidence(self):
        """Keeps a grab of the screen and the applications' output in the build folder."""
        os.makedirs(self.evidence, exist_ok=True)
        stem = os.path.join(self.evidence, "%s-%d" % (_label(), os.getpid()))
        if self.x is not None and not self.closing:
            try:
                picture = stem + "-screen.png"
                subprocess.run(["convert", "ppm:-", picture], input=self.x.grab().ppm(),
                               check=True, timeout=DEADLINE)
                print("the screen at the failure: " + picture, flush=True)
            except BaseException:  # noqa: BLE001 - the failure itself is what counts
                pass
        self._keep_logs()

    def _keep_logs(self):
        os.makedirs(self.evidence, exist_ok=True)
        stem = os.path.join(self.evidence, "%s-%d" % (_label(), os.getpid()))
        for number, app in enumerate(self.apps, 1):
            if os.path.exists(app.log_path):
                shutil.copy(app.log_path, "%s-app%d.log" % (stem, number))
                print("the application's output: %s-app%d.log" % (stem, number), flush=True)

    def close(self, judge=False):
        """Stops everything this desktop started, last first, and removes its folder; when `judge`,
        first fails the test if an application's output holds a forbidden line."""
        self.closing = True
        signal.alarm(0)
        stoppers = [app.close for app in reversed(self.apps)]
        stoppers += [self.fakes.close] if self.fakes else []
        stoppers += [fixture.close for fixture in reversed(self.fixtures)]
        for stopper in stoppers:
            try:
                stopper()
            except Exception as error:  # noqa: BLE001 - the others are stopped all the same
                print("while stopping: %r" % error, flush=True)
        said = [line for app in self.apps
                for line in forbidden_lines(app.log_text())[app.reported:]]
        if said:
            print("%s: the application said:\n%s" % ("FAIL" if judge else "Also",
                                                      "\n".join(said)), flush=True)
            self._keep_logs()
        if self.folder:
            if os.environ.get("PELMORA_DESKTOP_KEEP"):
                note("kept " + self.folder)
            else:
                shutil.rmtree(self.folder, ignore_errors=True)
        if said and judge:
            raise SystemExit(1)
