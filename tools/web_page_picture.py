#!/usr/bin/python3
"""The README's picture of the page: the dialogue of 100 at its last wait,
in headless Chromium.

    /usr/bin/python3 tests/web/screenshot.py build-web/calcola.html doc/web_page.png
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


def main():
    page, picture = pathlib.Path(sys.argv[1]).resolve(), sys.argv[2]
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--hide-scrollbars", "--window-size=960,600",
                 f"--user-data-dir={tempfile.mkdtemp(prefix='calcola-picture-')}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        driver.get(page.as_uri())
        state = lambda: driver.execute_script("return document.body.dataset.state")
        while state() != "waiting":
            time.sleep(0.02)
        ActionChains(driver).send_keys("100", Keys.ENTER).perform()
        while "SE VUOI USCIRE" not in driver.find_element("id", "screen").text or state() != "waiting":
            time.sleep(0.02)
        driver.save_screenshot(picture)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
