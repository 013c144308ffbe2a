#!/usr/bin/python3
"""Two devices on a real virtual network: two network namespaces joined by a veth pair, each with
its own D-Bus system bus and avahi-daemon (in a private mount namespace, so each daemon has its own
/run/avahi-daemon), and a headless device (d2d_peer --discover) in each, both with the same
default nickname. They find each other through discovery only and exchange pictures, each
receiver asked first since it never chatted with the sender: the second device answers Yes to the
first's picture and stores it; a headless chromium in the second namespace reads the first
device's web album; then a new device of the same nickname takes the second namespace (a device
that has sent to a peer knows it and is not asked again) and the first device answers No to its
picture and stores nothing. Every wait ends at a deadline with what the devices said.

Usage: two_devices_netns.py <d2d_peer executable>
Exits 77 (the test is skipped) and says why where namespaces or the daemons cannot be had.
"""
import os
import queue
import shutil
import subprocess
import sys
import signal
import tempfile
import threading
import time

DEADLINE = 90  # seconds; generous, the machine may be loaded
SKIP = 77

# Each device's bus, daemon and peer run in their namespace under a private mount namespace, so
# its avahi-daemon has a /run/avahi-daemon of its own; the bus and daemon are the discovery tests'
# fixture, started on the namespace's interface.
DEVICE_SCRIPT = r"""
set -u
fixture=$1; dir=$2; shift 2
mkdir -p /run/avahi-daemon
mount -t tmpfs -o mode=0755 tmpfs /run/avahi-daemon || { echo "NOTREADY cannot mount"; exit 1; }
"$fixture" start "$dir" > /dev/null
if [ -f "$dir/why-not" ]; then
    echo "NOTREADY $(cat "$dir/why-not")"
    exit 1
fi
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock"
"$@" 2> "$dir/peer.log"
status=$?
"$fixture" stop "$dir"
exit $status
"""
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "avahi-loopback.sh")


def skip(reason):
    print("two devices not tested: " + reason)
    sys.exit(SKIP)


def run(*command):
    return subprocess.run(list(command), capture_output=True, text=True)


class Device:
    """One device in its namespace: commands in, event lines out (read on a thread of their own)."""

    def __init__(self, executable, namespace, folder, interface, host, accept):
        self.folder = folder
        os.makedirs(folder, mode=0o700)
        environment = dict(os.environ, PELMORA_AVAHI_INTERFACE=interface, PELMORA_AVAHI_HOST=host)
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", namespace, "unshare", "--mount", "--propagation", "private",
             "sh", "-c", DEVICE_SCRIPT, "device", FIXTURE, folder, executable, "--home",
             os.path.join(folder, "home"), "--discover", "--accept", accept],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, env=environment,
            start_new_session=True)
        self.lines = queue.Queue()
        self.seen = []
        self.unawaited = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        """The first line not yet awaited that starts with `prefix`."""
        for index, line in enumerate(self.unawaited):
            if line.startswith(prefix):
                del self.unawaited[index]
                return line.split(" ")
        end = time.monotonic() + DEADLINE
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                raise AssertionError("no %r within %d s; the device said: %s\n%s" % (
                    prefix, DEADLINE, self.seen, self.log()))
            if line is None:
                raise AssertionError("the device ended; it said: %s\n%s" % (
                    self.seen, self.log()))
            self.seen.append(line)
            if line.startswith("NOTREADY"):
                skip(line[len("NOTREADY "):])
            if line.startswith(prefix):
                return line.split(" ")
            self.unawaited.append(line)

    def log(self):
        try:
            with open(os.path.join(self.folder, "peer.log")) as log:
                return log.read()[-3000:]
        except OSError:
            return ""

    def send_picture(self, device_id):
        """Makes a picture and sends it to that device: the message's identifier."""
        picture = os.path.join(self.folder, "picture.jpg")
        self.send("jpeg " + picture)
        self.wait_for("JPEG")
        self.send("pic %s %s" % (device_id, picture))
        return self.wait_for("SENT")[1]

    def said(self):
        """Every line read so far, once the device answered a command given now."""
        self.send("jpeg " + os.path.join(self.folder, "probe.jpg"))
        self.wait_for("JPEG")
        return self.seen

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=DEADLINE)
        except Exception:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass
            self.process.wait()


def browse(url, title):
    """Inside the second namespace: chromium opens the first device's web album."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as ready
    from selenium.webdriver.support.ui import WebDriverWait

    with tempfile.TemporaryDirectory() as profile:
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                     "--user-data-dir=" + profile):
            options.add_argument(flag)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            wait = WebDriverWait(driver, DEADLINE)
            driver.get(url)
            wait.until(ready.url_contains("/album/album.html"))
            link = wait.until(ready.presence_of_element_located((By.CSS_SELECTOR, "a.album")))
            assert link.text == title, link.text
            link.click()
            wait.until(ready.presence_of_element_located((By.CSS_SELECTOR, "#photos img")))
            print("BROWSED " + title)
            return 0
        finally:
            driver.quit()


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--browse":
        return browse(sys.argv[2], sys.argv[3])
    executable = sys.argv[1]
    if os.geteuid() != 0:
        skip("network namespaces need root")
    for tool in ("ip", "unshare", "dbus-daemon", "avahi-daemon", "chromium", "chromedriver"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    tag = str(os.getpid())
    ns_a, ns_b = "pelmora-a-" + tag, "pelmora-b-" + tag
    veth_a, veth_b = "pva" + tag[-8:], "pvb" + tag[-8:]
    made = []
    made_folder = []
    devices = []
    try:
        for namespace in (ns_a, ns_b):
            result = run("ip", "netns", "add", namespace)
            if result.returncode != 0:
                skip("no network namespace can be made here: " + result.stderr.strip())
            made.append(namespace)
        result = run("ip", "link", "add", veth_a, "type", "veth", "peer", "name", veth_b)
        if result.returncode != 0:
            skip("no veth pair can be made here: " + result.stderr.strip())
        for namespace, veth, address in ((ns_a, veth_a, "10.213.0.1/24"),
                                         (ns_b, veth_b, "10.213.0.2/24")):
            for command in (["ip", "link", "set", veth, "netns", namespace],
                            ["ip", "netns", "exec", namespace, "ip", "addr", "add", address,
                             "dev", veth],
                            ["ip", "netns", "exec", namespace, "ip", "link", "set", veth, "up"],
                            ["ip", "netns", "exec", namespace, "ip", "link", "set", "lo", "up"]):
                result = run(*command)
                assert result.returncode == 0, (command, result.stderr)

        folder = tempfile.mkdtemp()
        made_folder.append(folder)
        os.chmod(folder, 0o700)
        # Different host names, as two machines have; the same default nickname, since both
        # take it from this machine.
        a = Device(executable, ns_a, os.path.join(folder, "a"), veth_a, "pelmora-twin-a", "no")
        devices.append(a)
        b = Device(executable, ns_b, os.path.join(folder, "b"), veth_b, "pelmora-twin-b", "yes")
        devices.append(b)
        _, port_a, id_a = a.wait_for("READY")
        _, _, id_b = b.wait_for("READY")
        assert id_a != id_b
        # Found through discovery only, each under the other's identifier.
        peer_of_a = a.wait_for("PEER")
        peer_of_b = b.wait_for("PEER")
        assert peer_of_a[1] == id_b, peer_of_a
        assert peer_of_b[1] == id_a, peer_of_b
        assert peer_of_a[2:] == peer_of_b[2:], (peer_of_a, peer_of_b)  # the same nickname

        # A picture from a to b: b never chatted with a, is asked and answers Yes; it stores it.
        sent = a.send_picture(id_b)
        b.wait_for("ASKED " + id_a)
        received = b.wait_for("RECEIVED 1 ")
        assert received[2] == id_a, received
        assert a.wait_for("VERDICT") == ["VERDICT", sent, "2"]

        # a's web album, read by chromium in b's namespace.
        _, user, password = a.wait_for("WEB")
        a.send("album Twin Garden")
        a.wait_for("ALBUM")
        url = "http://%s:%s@10.213.0.1:%s/" % (user, password, port_a)
        result = subprocess.run(
            ["ip", "netns", "exec", ns_b, sys.executable, os.path.abspath(__file__),
             "--browse", url, "Twin Garden"],
            capture_output=True, text=True, timeout=DEADLINE * 3)
        assert "BROWSED Twin Garden" in result.stdout, (result.stdout, result.stderr[-3000:])

        # a sent to b, so b is a known peer of a: a new device of the same nickname takes b's
        # namespace, and a is asked about its picture.
        devices.remove(b)
        b.close()
        c = Device(executable, ns_b, os.path.join(folder, "c"), veth_b, "pelmora-twin-c", "yes")
        devices.append(c)
        _, _, id_c = c.wait_for("READY")
        assert id_c not in (id_a, id_b)
        c.wait_for("PEER " + id_a)
        assert a.wait_for("PEER " + id_c)[2:] == peer_of_a[2:]  # the same nickname again

        # A picture from c to a: a is asked and answers No; it stores nothing.
        sent = c.send_picture(id_a)
        a.wait_for("ASKED " + id_c)
        assert c.wait_for("VERDICT") == ["VERDICT", sent, "3"]
        assert not any(line.startswith("RECEIVED") and id_c in line for line in a.said()), a.seen
        print("two devices: ok")
        for device in devices:
            device.close()
        devices.clear()
        return 0
    finally:
        for device in devices:
            device.close()
        for namespace in made:
            run("ip", "netns", "del", namespace)
        for folder in made_folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
