"""The desktop tests' hands and eyes: the application runs on a virtual X server (the xvfb fixture)
and is driven only through that server (XTest pointer and key events through xdotool) and read back
only from what the server shows (grabs of the root window through ImageMagick's import).

Every wait polls the screen up to DEADLINE seconds: CI is a loaded machine, and no fixed sleep is
a synchronisation.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEADLINE = 90  # seconds for anything the application or the fakes must get done
SKIP = 77  # ctest's SKIP_RETURN_CODE for this tier

# The phone screen in points, as the application draws it.
SCREEN_WIDTH = 320
SCREEN_HEIGHT = 480
NAVIGATION_BAR = 44


_screens = []  # the X server in use, for a grab of the screen when a test fails


def fail(message):
    print("FAIL: " + message, flush=True)
    if _screens:
        path = os.path.join(tempfile.gettempdir(), "pelmora-desktop-failure-%d.ppm" % os.getpid())
        try:
            _screens[0].grab().save(path)
            print("the screen at the failure: " + path, flush=True)
        except Exception:  # noqa: BLE001 - the failure itself is what counts
            pass
    sys.exit(1)


def note(message):
    print(message, flush=True)


def display_or_skip():
    """The fixture's X server; the test skips, saying why, when there is none."""
    folder = os.environ.get("PELMORA_XVFB_DIR", "")
    why = os.path.join(folder, "why-not")
    if not folder:
        print("SKIP: PELMORA_XVFB_DIR is not set (run through ctest)")
        sys.exit(SKIP)
    if os.path.exists(why):
        with open(why) as f:
            print("SKIP: " + f.read().strip())
        sys.exit(SKIP)
    with open(os.path.join(folder, "display")) as f:
        return f.read().strip()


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

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)


class XServer:
    """Pointer, keys, windows and grabs of one X display."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)
        _screens[:] = [self]

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            fail("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout

    def grab(self):
        data = self.run("import", "-silent", "-window", "root", "-depth", "8", "ppm:-")
        # P6, width, height, maximum value, then the pixels.
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        at += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("the screen grab is not an 8-bit PPM")
        width, height = int(fields[1]), int(fields[2])
        return Shot(width, height, data[at:at + width * height * 3])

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


def stop(process):
    """Ends a process this test started, killing it when it does not end in time."""
    process.terminate()
    try:
        process.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_until(what, probe, deadline=DEADLINE, interval=0.25):
    """Polls probe() until it answers something true, and answers that; fails after deadline."""
    end = time.monotonic() + deadline
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            fail("waited %d s for %s" % (deadline, what))
        time.sleep(interval)


class Fakes:
    """The sharers' fake services (pelmora_sharefake), recording every request they answer."""

    def __init__(self, executable, folder):
        self.record = os.path.join(folder, "requests.log")
        self.process = subprocess.Popen([executable, "--record", self.record],
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.settings = {}
        self.bases = {}
        self.accounts = {}
        end = time.monotonic() + DEADLINE
        for line in self.process.stdout:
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
                break
            if time.monotonic() > end:
                break
        if not self.settings:
            fail("pelmora_sharefake printed no settings")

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


class App:
    """The real application on the X server, with a fresh data folder and a photo library of
    `pictures` (paths copied in)."""

    def __init__(self, x, executable, scale, settings=None, pictures=()):
        self.x = x
        self.scale = scale
        self.folder = tempfile.mkdtemp(prefix="pelmora-desktop-")
        os.chmod(self.folder, 0o700)
        home = os.path.join(self.folder, "home")
        library = os.path.join(self.folder, "Pictures")
        os.makedirs(library)
        for picture in pictures:
            shutil.copy(picture, library)
        # The sharers keep their sign-ins in a secret store of this run's own.
        self.keyring = os.path.join(self.folder, "keyring")
        keyring = subprocess.run([os.path.join(ROOT, "scripts", "keyring-session.sh"), "start",
                                  self.keyring], capture_output=True, text=True, timeout=DEADLINE)
        if os.path.exists(os.path.join(self.keyring, "why-not")):
            fail("no secret store for the sign-ins: " + keyring.stdout)
        env = dict(x.env)
        env.update(CLOSED)
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.keyring, "bus.sock")
        env.update(settings or {})
        env["PELMORA_HOME"] = home
        env["PELMORA_PHOTO_LIBRARY"] = library
        env.pop("QT_QPA_PLATFORM", None)
        # Chromium's sandbox cannot run as root, which is how containers run the tests; its
        # shared memory folder is small in containers.
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-dev-shm-usage")
        self.log = open(os.path.join(self.folder, "app.log"), "w")
        self.process = subprocess.Popen([executable, "--scale=%g" % scale], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_until("the application's window", self._find_window)
        x.focus(self.window[0])

    def _find_window(self):
        if self.process.poll() is not None:
            fail("the application ended with %s; its log:\n%s" % (self.process.returncode,
                                                                  self.log_text()))
        width = round(SCREEN_WIDTH * self.scale)
        height = round(SCREEN_HEIGHT * self.scale)
        for window in self.x.top_level_windows():
            if window[1] == "Pelmora" and window[4] == width and window[5] == height:
                return window
        return None

    def log_text(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def at(self, x, y):
        """The screen pixel of the window point (x, y)."""
        return (self.window[2] + round(x * self.scale), self.window[3] + round(y * self.scale))

    def rect(self, x, y, w, h):
        """The screen rectangle (x, y, w, h) of a rectangle in window points."""
        left, top = self.at(x, y)
        right, bottom = self.at(x + w, y + h)
        return left, top, right - left, bottom - top

    def tap(self, x, y):
        self.x.click(*self.at(x, y))

    def screen(self):
        """The window's pixels as they are on the screen now."""
        return self.x.grab().crop(self.rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT))

    def foreign_windows(self):
        """Mapped top-level windows other than the application's one (and the zero-size ones Qt
        keeps for the clipboard)."""
        return [w for w in self.x.top_level_windows()
                if w[0] != self.window[0] and w[4] > 3 and w[5] > 3]

    def check_alone(self, when):
        """Fails when any window but the application's is on the screen."""
        others = self.foreign_windows()
        if others:
            fail("other windows on the screen %s: %s" % (when, others))

    def close(self):
        stop(self.process)
        self.log.close()
        subprocess.run([os.path.join(ROOT, "scripts", "keyring-session.sh"), "stop", self.keyring],
                       capture_output=True, timeout=DEADLINE)
        if os.environ.get("PELMORA_DESKTOP_KEEP"):
            note("kept " + self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)
