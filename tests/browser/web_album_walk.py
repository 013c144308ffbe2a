#!/usr/bin/python3
"""The web album in a real browser: headless chromium through chromedriver signs in with the
Digest credential, opens the album list, an album and a photo, follows both feeds, and uploads a
picture through the form, which lands in the album.

Usage: web_album_walk.py <d2d_peer executable>
"""
import os
import queue
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ready
from selenium.webdriver.support.ui import WebDriverWait

DEADLINE = 60  # seconds; generous, the machine may be loaded


class Peer:
    """The headless device: commands in, event lines out (read on a thread of their own)."""

    def __init__(self, executable, home):
        self.process = subprocess.Popen(
            [executable, "--home", home], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        while True:
            line = self.lines.get(timeout=DEADLINE)
            if line.startswith(prefix):
                return line.split(" ")

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=DEADLINE)
        except Exception:
            self.process.kill()


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def picture_loaded(driver, element):
    return driver.execute_script(
        "return arguments[0].complete && arguments[0].naturalWidth > 0;", element)


def main():
    with tempfile.TemporaryDirectory() as folder:
        peer = Peer(sys.argv[1], os.path.join(folder, "home"))
        driver = None
        try:
            port = peer.wait_for("READY")[1]
            _, user, password = peer.wait_for("WEB")
            peer.send("album Garden & Sea")
            album = peer.wait_for("ALBUM")[1]
            upload = os.path.join(folder, "upload.jpg")
            peer.send("jpeg " + upload)
            peer.wait_for("JPEG")

            driver = browser(os.path.join(folder, "profile"))
            wait = WebDriverWait(driver, DEADLINE)
            base = "http://127.0.0.1:%s" % port
            # Signing in: the browser answers the Digest challenge with the credential.
            driver.get("http://%s:%s@127.0.0.1:%s/" % (user, password, port))
            wait.until(ready.url_contains("/album/album.html"))
            link = wait.until(ready.presence_of_element_located((By.CSS_SELECTOR, "a.album")))
            assert link.text == "Garden & Sea", link.text
            # The album's tile shows its first photo as the cover, the small rendition that the
            # album's photo feed names first, drawn at a size one can see.
            cover = wait.until(
                ready.presence_of_element_located((By.CSS_SELECTOR, "a.album img.cover")))
            wait.until(lambda d: picture_loaded(d, cover))
            first = driver.execute_script(
                "var r = new XMLHttpRequest();"
                "r.open('GET', 'ye_mian/photo_files/rss.xml?aid=' + arguments[0], false);"
                "r.send();"
                "var t = r.responseXML.getElementsByTagName('item')[0]"
                "  .getElementsByTagName('iphoto:thumbnail')[0].textContent;"
                "return t.substring(t.indexOf('/album/'));", album)
            assert cover.get_attribute("src").endswith(first), (cover.get_attribute("src"), first)
            assert "/photo_files/Media/" in first, first
            shown = cover.size
            assert shown["width"] >= 100 and shown["height"] >= 80, shown

            # An album: its page with the title, its thumbnails.
            link.click()
            wait.until(ready.url_contains("photo.html?aid=" + album))
            assert driver.find_element(By.ID, "album-title").text == "Garden & Sea"
            thumbnail = wait.until(
                ready.presence_of_element_located((By.CSS_SELECTOR, "#photos img")))
            wait.until(lambda d: picture_loaded(d, thumbnail))

            # A photo.
            driver.find_element(By.CSS_SELECTOR, "a.photo").click()
            photo = wait.until(ready.visibility_of_element_located((By.ID, "photo")))
            wait.until(lambda d: picture_loaded(d, photo))
            assert "/photo_files/Media/" in photo.get_attribute("src")

            # The feeds.
            driver.get(base + "/album/album_files/rss.xml")
            feed = driver.find_element(By.TAG_NAME, "body").text
            assert "<title>Garden &amp; Sea</title>" in feed, feed[:500]
            driver.get(base + "/album/ye_mian/photo_files/rss.xml?aid=" + album)
            feed = driver.find_element(By.TAG_NAME, "body").text
            assert '<enclosure url="http://' in feed and "/photo_files/Media/" in feed, feed[:500]

            # The upload form files the picture into the album.
            driver.get(base + "/album/ye_mian/photo.html?aid=" + album)
            wait.until(ready.presence_of_element_located((By.CSS_SELECTOR, "#photos img")))
            driver.find_element(By.ID, "file").send_keys(upload)
            driver.find_element(By.ID, "send").click()
            wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#photos img")) == 2)
            peer.send("count " + album)
            count = peer.wait_for("COUNT")[1]
            assert count == "2", count
            print("web album walk: ok")
            return 0
        finally:
            if driver is not None:
                driver.quit()
            peer.close()


if __name__ == "__main__":
    sys.exit(main())
