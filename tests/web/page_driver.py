"""What the web page's tests share: headless Chromium driven through its
driver (on a desktop, or in its phone emulation with touch), the page opened
from disk, the keys sent as a person types them and the page read back from
its text.

The page is build-web/calcola.html unless CALCOLA_WEB_PAGE names another.
A test exits 77 (skipped) when the page, Chromium, its driver or Selenium is
missing.
"""

import os
import pathlib
import re
import shutil
import sys
import tempfile
import time
import unittest

SKIPPED = 77
TESTS = pathlib.Path(__file__).resolve().parent.parent
SCREENS = TESTS / "e2e" / "screens"
E_DECIMALS = (TESTS / "e2e" / "e_decimals.txt").read_text().strip()
TIME_ROW = re.compile(r"TEMPO DI CALCOLO: \S* sec\.")
PROMPT = "quante cfre decimali esatte vuoi per il  NUMERO e ? "
EXIT_PROMPT = " SE VUOI USCIRE PREMI IL TASTO Invio"
OFFER_SCROLL = " Se invece vuoi vedere scorrere tutte le sue cifre  batti tasto Invio"
NEXT_PAGE = "per vedere il successivo gruppo di cifre premere tasto Invio"
KEY_PROMPT = "Hit any key to return to system"
COUNT_ROW = "N\u00b0 DI DECIMALI ESATTI DI e: "

# A phone held upright: 390 x 844 CSS px, touch, a phone's user agent.
PHONE = {
    "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True, "mobile": True},
    "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                 "Chrome/156.0.0.0 Mobile Safari/537.36",
}


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIPPED)


def page_path():
    default = TESTS.parent / "build-web" / "calcola.html"
    return pathlib.Path(os.environ.get("CALCOLA_WEB_PAGE") or default).resolve()


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("Selenium is missing (apt-get install python3-selenium)")

PAGE = page_path()


def start_browser(phone=None, downloads=None):
    """Headless Chromium, as a phone when `phone` gives its emulation, saving
    downloads into `downloads`; the clipboard is the page's to read too."""
    chromium = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    if chromium is None or driver is None:
        skip("Chromium or its driver is missing (apt-get install chromium chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,800"):
        options.add_argument(flag)
    profile = tempfile.mkdtemp(prefix="calcola-chromium-")
    options.add_argument(f"--user-data-dir={profile}")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    if phone is not None:
        options.add_experimental_option("mobileEmulation", phone)
    if downloads is not None:
        options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                                  "download.prompt_for_download": False})
    browser = webdriver.Chrome(service=Service(driver), options=options)
    browser.execute_cdp_cmd("Browser.grantPermissions",
                            {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    return browser, profile


def masked(lines):
    """The screen as the terminal tests keep it: blanks at the row ends
    dropped, the elapsed time masked."""
    return [TIME_ROW.sub("TEMPO DI CALCOLO: <T> sec.", line.rstrip()) for line in lines]


def expected_screen(name):
    return (SCREENS / name).read_text().split("\n")[:25]


def last_groups(count, how_many=3):
    """The last `how_many` groups shown when `count` decimals are shown."""
    return " ".join(E_DECIMALS[start:start + 7] for start in range(count - 7 * how_many, count, 7))


def decimals_in(text):
    """The decimals of the last display in a text of the page: from e = 2.
    to the count row, the blanks and row ends dropped."""
    start = text.rindex("e = 2.") + len("e = 2.")
    return re.sub(r"\s", "", text[start:text.index(COUNT_ROW, start)])


class PageTest(unittest.TestCase):
    """One browser for the tests of a class; `phone` makes it a phone."""
    phone = None
    browser = None

    @classmethod
    def setUpClass(cls):
        if not PAGE.exists():
            skip(f"no page at {PAGE} (make web builds it)")
        cls.downloads = pathlib.Path(tempfile.mkdtemp(prefix="calcola-downloads-"))
        cls.browser, cls.profile = start_browser(cls.phone, cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    # The page and its state.

    def open(self, url=None):
        self.browser.get(url or PAGE.as_uri())
        self.wait_for_prompt(PROMPT)

    def script(self, text, *arguments):
        return self.browser.execute_script(text, *arguments)

    def state(self):
        return self.script("return document.body.dataset.state")

    def screen(self):
        return self.script("return document.getElementById('screen').textContent").split("\n")

    def cursor(self):
        return self.script("const c = document.getElementById('cursor');"
                           "return [c.className, c.style.left, c.style.top];")

    def status(self):
        return self.script("return document.getElementById('status').textContent")

    def page_text(self):
        """The scrollback's rows and the screen, as the page holds them."""
        return self.script("return [...document.querySelectorAll('#history pre')].map((p) => p.textContent)"
                           ".concat([document.getElementById('screen').textContent]).join('\\n')")

    def log(self):
        """What the live region has read out, one item each."""
        return self.script("return [...document.getElementById('log').children].map((p) => p.textContent)")

    def entry(self, row=3):
        return self.screen()[row][len(PROMPT):].rstrip()

    def wait_for(self, condition, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail(f"waited {timeout} s for {what}; the screen:\n" + "\n".join(self.screen()))

    def waiting_screen(self):
        """The screen while the program waits for a key, else None; read in
        one go, so that the program cannot move on between the two."""
        return self.script("return document.body.dataset.state === 'waiting' ?"
                           " document.getElementById('screen').textContent.split('\\n') : null")

    def wait_for_prompt(self, text):
        """Until the program waits for a key and a row of the screen holds
        `text`."""
        def waiting_at_text():
            rows = self.waiting_screen()
            return rows is not None and any(text in row for row in rows)
        self.wait_for(waiting_at_text, f"a wait at {text!r}")

    def wait_for_end(self):
        self.wait_for(lambda: self.state() == "ended", "the program's end")

    def rows_after(self, text):
        """The rows from the last one that holds `text` on."""
        rows = self.screen()
        starts = [i for i, row in enumerate(rows) if text in row]
        self.assertTrue(starts, f"{text!r} is not on the screen")
        return [row.rstrip() for row in rows[starts[-1]:]]

    # What a person does.

    def type(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def chord(self, modifiers, key):
        actions = ActionChains(self.browser)
        for modifier in modifiers:
            actions.key_down(modifier)
        actions.send_keys(key)
        for modifier in reversed(modifiers):
            actions.key_up(modifier)
        actions.perform()

    def tap(self, element):
        actions = ActionChains(self.browser)
        actions.w3c_actions = ActionBuilder(self.browser, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.w3c_actions.pointer_action.move_to(element).pointer_down().pointer_up()
        actions.perform()

    def screen_key(self, name):
        """The on-screen key with this accessible name."""
        for button in self.browser.find_elements("css selector", "#keys button"):
            if button.accessible_name == name:
                return button
        self.fail(f"no on-screen key {name!r}")

    def set_clipboard(self, text):
        result = self.browser.execute_async_script(
            "const done = arguments[1];"
            "navigator.clipboard.writeText(arguments[0]).then(() => done('ok'), (e) => done(String(e)))", text)
        self.assertEqual(result, "ok")

    def clipboard(self):
        return self.browser.execute_async_script(
            "const done = arguments[0];"
            "navigator.clipboard.readText().then(done, (e) => done('error: ' + e))")

    def count_bells(self):
        """From now on the page's bells are counted in window.bells instead
        of sounding."""
        self.script("""
            window.bells = 0;
            const node = {connect: (next) => next, start() {}, stop() {}, frequency: {}, gain: {}};
            window.AudioContext = class {
                createOscillator() { ++window.bells; return node; }
                createGain() { return node; }
            };""")
