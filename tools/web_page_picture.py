#!/usr/bin/python3
"""The README's picture of the web page, taken in headless Chromium: the
dialogue of 100 at its last wait, on a desktop window, with the page's
controls and the row of keys that a phone lacks.

    /usr/bin/python3 tools/web_page_picture.py [PAGE [PICTURE]]

PAGE is build-web/calcola.html (make web builds it) and PICTURE
doc/web_page.png unless given.
"""

import os
import pathlib
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SOURCE = pathlib.Path(__file__).resolve().parent.parent


def wait_until(condition):
    deadline = time.monotonic() + 30
    while not condition():
        if time.monotonic() > deadline:
            sys.exit("the page did not come to the wait it was expected to reach")
        time.sleep(0.02)


def main():
    page = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE / "build-web" / "calcola.html").resolve()
    picture = sys.argv[2] if len(sys.argv) > 2 else str(SOURCE / "doc" / "web_page.png")
    profile = tempfile.mkdtemp(prefix="calcola-picture-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--hide-scrollbars", "--window-size=1000,680", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        driver.get(page.as_uri())
        state = lambda: driver.execute_script("return document.body.dataset.state")
        wait_until(lambda: state() == "waiting")
        ActionChains(driver).send_keys("100", Keys.ENTER).perform()
        wait_until(lambda: "SE VUOI USCIRE" in driver.find_element("id", "screen").text and state() == "waiting")
        # The picture shows the page, not the focus that the keyboard has.
        driver.execute_script("document.activeElement.blur()")
        driver.save_screenshot(picture)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
