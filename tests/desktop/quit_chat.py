#!/usr/bin/python3
"""Quitting while the device-link chat with a peer is open, pictures in it: the application runs
in a network namespace of its own, with its own bus and avahi-daemon, joined by a veth pair to a
second namespace where a headless device (d2d_peer) runs with its own. The user opens the
device-link tab, taps the peer once discovery lists it, and the chat opens; the peer sends two
pictures, the user answers Yes to the question about them, and they show in the chat. Then the
application is asked to quit (by SIGTERM or by the window's close request) and must end by itself
with status 0, saying nothing from the request on.

Usage: quit_chat.py <pelmora> <pelmora_sharefake> <d2d_peer> <scale> sigterm|close
Exits 77 (skipped), saying why, where network namespaces or the daemons cannot be had.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screens  # noqa: E402
from quit_anywhere import quit_app  # noqa: E402
from screen_tour import DEVICE_LINK, Tour  # noqa: E402
from xdesktop import Desktop, fail, skip, wait_until  # noqa: E402

# The headless device in its namespace, as the two-device test runs it.
_spec = importlib.util.spec_from_file_location(
    "two_devices_netns", os.path.join(HERE, "..", "browser", "two_devices_netns.py"))
two_devices = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(two_devices)

# The peer list's first row (rows are 55 points under the bar), where the peer's name shows.
FIRST_PEER = (160, 71)
FIRST_PEER_NAME = (10, 55, 150, 32)
PICTURES = 2


# The question's box: 284 points wide, centred; its two buttons side by side at its foot, 43
# points high over a 15-point margin, Yes on the right.
ALERT_EDGE_X = 24
YES_X = 18 + 11 + 127 + 8 + 127 / 2
YES_ABOVE_FOOT = 15 + 43 / 2


def alert_blue(r, g, b):
    return b > r + 25 and b > g + 15 and r < 90


def yes_button(app):
    """The middle of the question's Yes, found from where its box ends below the screen's
    middle."""
    shot = app.x.grab()
    foot = None
    for y in range(240, 480):
        if not alert_blue(*shot.pixel(*app.at(ALERT_EDGE_X, y))):
            foot = y
            break
    if foot is None or foot - 240 < YES_ABOVE_FOOT:
        fail("no question box in the middle of the screen")
    return YES_X, foot - YES_ABOVE_FOOT


def dark_text(r, g, b):
    return max(r, g, b) <= 90


def run(*command):
    return subprocess.run(list(command), capture_output=True, text=True)


class Network:
    """Two network namespaces joined by a veth pair: the application's and the peer's."""

    def __init__(self):
        tag = str(os.getpid())
        self.app, self.peer = "pelmora-qa-" + tag, "pelmora-qp-" + tag
        self.app_link, self.peer_link = "pqa" + tag[-8:], "pqp" + tag[-8:]
        self.made = []

    def __enter__(self):
        try:
            for namespace in (self.app, self.peer):
                result = run("ip", "netns", "add", namespace)
                if result.returncode != 0:
                    skip("no network namespace can be made here: " + result.stderr.strip())
                self.made.append(namespace)
            result = run("ip", "link", "add", self.app_link, "type", "veth", "peer", "name",
                         self.peer_link)
            if result.returncode != 0:
                skip("no veth pair can be made here: " + result.stderr.strip())
            for namespace, link, address in ((self.app, self.app_link, "10.214.0.1/24"),
                                             (self.peer, self.peer_link, "10.214.0.2/24")):
                for command in (["ip", "link", "set", link, "netns", namespace],
                                ["ip", "-n", namespace, "addr", "add", address, "dev", link],
                                ["ip", "-n", namespace, "link", "set", link, "up"],
                                ["ip", "-n", namespace, "link", "set", "lo", "up"]):
                    result = run(*command)
                    if result.returncode != 0:
                        fail("%s: %s" % (" ".join(command), result.stderr.strip()))
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *args):
        self.close()
        return False

    def close(self):
        for namespace in self.made:
            run("ip", "netns", "del", namespace)
        self.made = []


def start_discovery(desktop, network):
    """The application namespace's own bus and avahi-daemon (with a /run/avahi-daemon of its own
    in a private mount namespace); answers the bus address."""
    wrapper = ["ip", "netns", "exec", network.app, "env",
               "PELMORA_AVAHI_INTERFACE=" + network.app_link,
               "PELMORA_AVAHI_HOST=pelmora-quit-app", "unshare", "--mount", "--propagation",
               "private", "sh", "-c",
               'mkdir -p /run/avahi-daemon && '
               'mount -t tmpfs -o mode=0755 tmpfs /run/avahi-daemon && exec "$@"', "sh"]
    fixture = desktop.fixture("avahi-loopback.sh", "avahi", wrapper)
    why = fixture.wait_ready()
    if why:
        skip(why)
    return "unix:path=" + os.path.join(fixture.folder, "bus.sock")


def open_chat(app, tour, peer):
    """The device-link tab, the peer once it is listed, then its chat; answers the application's
    device identifier as the peer knows it."""
    tour.tap(DEVICE_LINK, "device-link tab")
    app_id = peer.wait_for("PEER")[1]
    wait_until("the peer in the list", lambda: app.x.grab().count(
        app.rect(*FIRST_PEER_NAME), dark_text) > 20)
    tour.last = screens.wait_still(app, "the peer list with the peer")
    tour.tap(FIRST_PEER, "device-link chat")
    return app_id


def receive_pictures(app, tour, peer, app_id):
    """The peer sends pictures; the user answers Yes to the question; they show in the chat."""
    picture = os.path.join(peer.folder, "sent.jpg")
    peer.send("jpeg " + picture)
    peer.wait_for("JPEG")
    for _ in range(PICTURES):
        peer.send("pic %s %s" % (app_id, picture))
        peer.wait_for("SENT")
    tour.last = screens.wait_new_screen(app, tour.last, "the question about the pictures")
    tour.check("question")
    app.tap(*yes_button(app))
    for _ in range(PICTURES):
        if peer.wait_for("VERDICT")[2] != "2":
            fail("the pictures were not accepted: %s" % peer.seen)
    # The pictures come one by one.
    wait_until("the chat with both pictures", lambda: not screens.marks_missed(
        app, app.x.grab(), "device-link chat with pictures"))
    tour.last = screens.wait_still(app, "the chat with pictures")
    tour.check("device-link chat with pictures")


def main():
    if len(sys.argv) != 6 or sys.argv[5] not in ("sigterm", "close"):
        print(__doc__)
        return 2
    pelmora, sharefake, d2d_peer = sys.argv[1:4]
    scale, how = float(sys.argv[4]), sys.argv[5]
    if os.geteuid() != 0:
        skip("network namespaces need root")
    for tool in ("ip", "unshare", "dbus-daemon", "avahi-daemon"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    with Desktop(pelmora, sharefake) as desktop, Network() as network:
        bus = start_discovery(desktop, network)
        peer = two_devices.Device(d2d_peer, network.peer, os.path.join(desktop.folder, "peer"),
                                  network.peer_link, "pelmora-quit-peer", "yes")
        try:
            peer.wait_for("READY")
            app = desktop.start_app(scale, [screens.make_picture(desktop.folder)],
                                    {"DBUS_SYSTEM_BUS_ADDRESS": bus},
                                    ["ip", "netns", "exec", network.app])
            tour = Tour(app)
            app_id = open_chat(app, tour, peer)
            receive_pictures(app, tour, peer, app_id)
            quit_app(desktop, app, how, "the chat with pictures")
        finally:
            peer.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
