#!/usr/bin/python3
"""The web page in a real browser: headless Chromium driven through its
driver, the page opened from disk (and once from a local web server), the
keys sent as a person types them and the screen read back from the page's
text.

    /usr/bin/python3 tests/web/browser_test.py [unittest's arguments]

The page is build-web/calcola.html unless CALCOLA_WEB_PAGE names another.
Exits 77 (skipped) when the page, Chromium, its driver or Selenium is
missing.
"""

import functools
import http.server
import os
import pathlib
import re
import shutil
import sys
import tempfile
import threading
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
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("Selenium is missing (apt-get install python3-selenium)")

PAGE = page_path()


def start_browser():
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
    return webdriver.Chrome(service=Service(driver), options=options), profile


def masked(lines):
    """The screen as the terminal tests keep it: blanks at the row ends
    dropped, the elapsed time masked."""
    return [TIME_ROW.sub("TEMPO DI CALCOLO: <T> sec.", line.rstrip()) for line in lines]


def last_groups(count, how_many=3):
    """The last `how_many` groups shown when `count` decimals are shown."""
    return " ".join(E_DECIMALS[start:start + 7] for start in range(count - 7 * how_many, count, 7))


class BrowserPage(unittest.TestCase):
    browser = None

    @classmethod
    def setUpClass(cls):
        cls.browser, cls.profile = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # The page and its state.

    def open(self, url=None):
        self.browser.get(url or PAGE.as_uri())
        self.wait_for_prompt(PROMPT)

    def state(self):
        return self.browser.execute_script("return document.body.dataset.state")

    def screen(self):
        return self.browser.execute_script("return document.getElementById('screen').textContent").split("\n")

    def cursor(self):
        return self.browser.execute_script(
            "const c = document.getElementById('cursor');"
            "return [c.className, c.style.left, c.style.top];")

    def status(self):
        return self.browser.execute_script("return document.getElementById('status').textContent")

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
        return self.browser.execute_script(
            "return document.body.dataset.state === 'waiting' ?"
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

    def type(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def chord(self, modifier, key):
        ActionChains(self.browser).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def rows_after(self, text):
        """The rows from the last one that holds `text` on."""
        rows = self.screen()
        starts = [i for i, row in enumerate(rows) if text in row]
        self.assertTrue(starts, f"{text!r} is not on the screen")
        return [row.rstrip() for row in rows[starts[-1]:]]

    # The dialogue.

    def test_request_100_shows_the_terminal_programs_screen_and_ends(self):
        self.open()
        rows = self.screen()
        self.assertEqual(len(rows), 25)
        self.assertTrue(all(len(row) == 80 for row in rows), "every row is 80 characters")
        self.assertEqual(self.cursor(), ["underline", f"{len(PROMPT)}ch", "4.65em"],
                         "an underline cursor after the prompt, in column 53 of row 4")
        self.type("100", Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        expected = (SCREENS / "request_100.txt").read_text().split("\n")[:25]
        self.assertEqual(masked(self.screen()), expected)
        self.assertEqual(self.cursor()[0], "hidden", "no cursor where no entry waits")
        self.type("x")
        self.wait_for_end()
        self.assertEqual(masked(self.screen()), expected, "the final screen stays")
        self.assertEqual(self.browser.execute_script("return document.body.dataset.exitStatus"), "0")
        self.assertIn("terminato", self.status())
        restart = self.browser.find_element("id", "restart")
        self.assertTrue(restart.is_displayed())
        restart.click()
        self.wait_for_prompt(PROMPT)
        self.assertFalse(restart.is_displayed())
        self.assertEqual(self.screen()[3].rstrip(), PROMPT.rstrip(), "a new run, from its first screen")

    def test_refused_entries_are_asked_again(self):
        self.open()
        self.type("50000", Keys.ENTER)
        self.wait_for(lambda: self.screen()[5].startswith(PROMPT), "the question again")
        self.type("abc", Keys.ENTER)
        self.wait_for(lambda: self.screen()[8].startswith(PROMPT), "the question once more")
        self.assertEqual([row.rstrip() for row in self.screen()[3:9]], [
            PROMPT + "50000",
            " valore troppo grande:il valore deve essere < 50000.  RIDIGITA",
            PROMPT + "abc",
            "",
            "Redo from start",
            PROMPT.rstrip(),
        ])
        self.type("100", Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        self.assertIn("N\u00b0 DI DECIMALI ESATTI DI e: 105", [row.rstrip() for row in self.screen()])

    def test_paged_display_of_3000_stops_after_350_groups_and_goes_on_after_a_key(self):
        self.open()
        self.type("3000", Keys.ENTER)
        self.wait_for_prompt(OFFER_SCROLL)
        self.assertIn(" Se vuoi visualizzare  il valore di e a gruppi successivi di cifre scrivi 123",
                      [row.rstrip() for row in self.screen()])
        self.type("123", Keys.ENTER)
        self.wait_for_prompt(NEXT_PAGE)
        rows = [row.rstrip() for row in self.screen()]
        stop = next(i for i, row in enumerate(rows) if row.endswith(NEXT_PAGE))
        # Group 350 is the last before the stop: decimals 2437 to 2443.
        self.assertTrue(rows[stop - 1].endswith(E_DECIMALS[7 * 348:7 * 349]), rows[stop - 1])
        self.assertFalse(any(row.startswith("N\u00b0 DI DECIMALI") for row in rows), "no count before the end")
        self.assertEqual(self.cursor()[0], "hidden")
        self.type(" ")
        self.wait_for_prompt(EXIT_PROMPT)
        rows = self.rows_after(NEXT_PAGE)
        count = int(next(row for row in rows if row.startswith("N\u00b0 DI DECIMALI")).split(":")[1])
        self.assertEqual(count, 3003)
        self.assertTrue(any(row.endswith(last_groups(count)) for row in rows), "the last groups of 3000")

    def test_49999_ends_with_the_count_50001_and_its_last_groups(self):
        self.open()
        self.type("49999", Keys.ENTER)
        self.wait_for_prompt(OFFER_SCROLL)
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        rows = [row.rstrip() for row in self.screen()]
        self.assertIn("N\u00b0 DI DECIMALI ESATTI DI e: 50001", rows)
        self.assertEqual(last_groups(50001), "7573031 4665624 8580963")
        self.assertTrue(any(row.endswith("7573031 4665624 8580963") for row in rows), "\n".join(rows))

    def test_keys_typed_during_the_computation_are_kept_in_order(self):
        self.open()
        # The answer to the offer and the key that ends the program arrive
        # while 49999 is being computed and displayed.
        self.type("49999", Keys.ENTER, Keys.ENTER, "q")
        self.wait_for_end()
        self.assertIn("N\u00b0 DI DECIMALI ESATTI DI e: 50001", [row.rstrip() for row in self.screen()])

    def test_editing_keys(self):
        self.open()
        entry_row = 3
        def entry():
            return self.screen()[entry_row][len(PROMPT):].rstrip()
        self.type("1x9")
        self.type(Keys.LEFT, Keys.LEFT, Keys.DELETE)
        self.wait_for(lambda: entry() == "19", "Del under the cursor")
        self.assertEqual(self.cursor()[:2], ["underline", f"{len(PROMPT) + 1}ch"])
        self.type(Keys.INSERT)
        self.wait_for(lambda: self.cursor()[0] == "block", "the block cursor of insert mode")
        self.type("0")
        self.wait_for(lambda: entry() == "109", "a character inserted")
        self.type(Keys.END, Keys.BACKSPACE, "0")
        self.wait_for(lambda: entry() == "100", "End, Backspace and a character")
        self.assertEqual(self.cursor()[0], "underline", "End leaves insert mode")
        self.type(Keys.HOME, "7")
        self.wait_for(lambda: entry() == "700", "Home, then a character overwritten")
        self.type(Keys.ESCAPE)
        self.wait_for(lambda: entry() == "", "Esc clears the entry")
        self.type("ab cd")
        self.chord(Keys.CONTROL, Keys.LEFT)
        self.wait_for(lambda: self.cursor()[1] == f"{len(PROMPT) + 3}ch", "Ctrl+Left to the start of the word")
        self.chord(Keys.CONTROL, Keys.END)
        self.wait_for(lambda: entry() == "ab", "Ctrl+End deletes to the end")
        self.type(Keys.ESCAPE, Keys.F1, Keys.UP, "100")
        self.wait_for(lambda: entry() == "100", "F1 and Up change nothing")
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        expected = (SCREENS / "request_100.txt").read_text().split("\n")[:25]
        self.assertEqual(masked(self.screen()), expected, "the edited entry is 100")

    def test_break_keys_end_the_entry(self):
        for name, press in (("Ctrl+C", lambda: self.chord(Keys.CONTROL, "c")),
                            ("Ctrl+Break", lambda: self.chord(Keys.CONTROL, Keys.PAUSE))):
            with self.subTest(name):
                self.open()
                self.type("12")
                press()
                self.wait_for_prompt("Hit any key to return to system")
                self.assertEqual(self.rows_after(PROMPT)[:2],
                                 [PROMPT + "12*Break*", "Hit any key to return to system"])
                self.type(" ")
                self.wait_for_end()

    def test_ctrl_c_with_text_selected_copies_instead(self):
        self.open()
        self.type("12")
        # Shown first: a screen drawn anew replaces its text, and the selection with it.
        self.wait_for(lambda: self.screen()[3].rstrip() == PROMPT + "12", "the entry shown")
        self.browser.execute_script("window.getSelection().selectAllChildren(document.getElementById('screen'))")
        self.chord(Keys.CONTROL, "c")
        self.browser.execute_script("window.getSelection().removeAllRanges()")
        self.type("3")
        self.wait_for(lambda: self.screen()[3].rstrip() == PROMPT + "123", "the entry going on")
        self.assertEqual(self.state(), "waiting")

    def test_error_report_of_minus_20(self):
        self.open()
        self.type("-20", Keys.ENTER)
        self.wait_for_prompt("Hit any key to return to system")
        rows = self.rows_after(PROMPT)
        self.assertEqual(rows[:10], [
            PROMPT + "-20",
            "",
            "",
            "",
            "VALORE DEL NUMERO e con almeno-20 CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:",
            "",
            "",
            "Subscript out of range in module CALCOLA  at address 0001:0101",
            "",
            "Hit any key to return to system",
        ])
        self.type(Keys.ENTER)
        self.wait_for_end()
        self.assertEqual(self.browser.execute_script("return document.body.dataset.exitStatus"), "0")

    def test_legend_on_row_25(self):
        self.open()
        self.chord(Keys.CONTROL, "t")
        legend = "".join(f"{n:<8}" for n in range(1, 11))
        self.wait_for(lambda: self.screen()[24] == legend, "the function-key legend on row 25")
        self.chord(Keys.CONTROL, "t")
        self.wait_for(lambda: self.screen()[24].strip() == "", "the legend gone")

    # The page.

    def test_the_grid_is_scaled_to_the_window_not_reflowed(self):
        try:
            for width, height in ((1280, 800), (700, 420), (420, 900)):
                with self.subTest(f"{width} x {height}"):
                    self.browser.set_window_size(width, height)
                    self.open()
                    box = self.browser.execute_script(
                        "const r = document.getElementById('screen').getBoundingClientRect();"
                        "return [r.left, r.top, r.right, r.bottom, window.innerWidth, window.innerHeight];")
                    left, top, right, bottom, inner_width, inner_height = box
                    self.assertGreaterEqual(left, 0)
                    self.assertGreaterEqual(top, 0)
                    self.assertLessEqual(right, inner_width)
                    self.assertLessEqual(bottom, inner_height)
                    self.assertEqual(len(self.screen()), 25)
                    line_height = (bottom - top) / 25
                    self.assertAlmostEqual((right - left) / 80, line_height / 1.2 * self.char_width_ratio(),
                                           delta=0.05 * line_height, msg="80 cells to a row")
        finally:
            self.browser.set_window_size(1280, 800)

    def char_width_ratio(self):
        return self.browser.execute_script(
            "const s = document.createElement('span'); s.textContent = '0'.repeat(80);"
            "s.style.fontSize = '100px'; document.getElementById('display').appendChild(s);"
            "const w = s.getBoundingClientRect().width / 8000; s.remove(); return w;")

    def test_served_by_a_web_server_too(self):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(PAGE.parent))
        handler.log_message = lambda *arguments: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.open(f"http://127.0.0.1:{server.server_port}/{PAGE.name}")
            self.type("100", Keys.ENTER)
            self.wait_for_prompt(EXIT_PROMPT)
            self.assertIn("N\u00b0 DI DECIMALI ESATTI DI e: 105", [row.rstrip() for row in self.screen()])
        finally:
            server.shutdown()
            server.server_close()

    def test_the_pages_evaluation_leaves_the_straight_evaluations_digits(self):
        # Every request up to 400, then a sample to 3000, and the term counts
        # around the first and second stage edges (640 and 1280 pairs of
        # passes), the largest requests and a fractional one.
        requests = (list(range(-13, 401)) + list(range(401, 3001, 23)) + list(range(3400, 3431)) +
                    list(range(7595, 7621)) + [10000, 49999, 49999.5, 2.5])
        evaluation = PAGE.parent / "bench" / "web" / "evaluation.html"
        self.assertTrue(evaluation.exists(), f"{evaluation} is built with the page")
        self.browser.get(evaluation.as_uri() + "?check=" + ",".join(map(str, requests)))
        result = lambda: self.browser.find_element("id", "result").text
        self.wait_for(lambda: result() != "running", "the check", timeout=120)
        self.assertEqual(result(), f"exact: {len(requests)}")

    def test_nothing_fetched_from_elsewhere(self):
        self.open()
        resources = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertEqual(resources, [])


if __name__ == "__main__":
    if not PAGE.exists():
        skip(f"no page at {PAGE} (make web builds it)")
    unittest.main(verbosity=2)
