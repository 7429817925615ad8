#!/usr/bin/python3
"""The web page on a desktop, in a real browser: headless Chromium driven
through its driver, the page opened from disk (and once from a local web
server), the keys sent as a person types them and the screen read back from
the page's text.

    /usr/bin/python3 tests/web/browser_test.py [unittest's arguments]

The page is build-web/calcola.html unless CALCOLA_WEB_PAGE names another.
Exits 77 (skipped) when the page, Chromium, its driver or Selenium is
missing.
"""

import functools
import http.server
import re
import threading
import unittest

from page_driver import (COUNT_ROW, E_DECIMALS, EXIT_PROMPT, KEY_PROMPT, NEXT_PAGE, OFFER_SCROLL, PAGE, PROMPT,
                         ActionBuilder, ActionChains, Keys, PageTest, decimals_in, expected_screen, last_groups,
                         masked)


class Dialogue(PageTest):
    """The program's dialogue, as at a terminal."""

    def test_request_100_shows_the_terminal_programs_screen_and_ends(self):
        self.open()
        rows = self.screen()
        self.assertEqual(len(rows), 25)
        self.assertTrue(all(len(row) == 80 for row in rows), "every row is 80 characters")
        self.assertEqual(self.cursor(), ["underline", f"{len(PROMPT)}ch", "4.65em"],
                         "an underline cursor after the prompt, in column 53 of row 4")
        self.type("100", Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        expected = expected_screen("request_100.txt")
        self.assertEqual(masked(self.screen()), expected)
        self.assertEqual(self.cursor()[0], "hidden", "no cursor where no entry waits")
        self.type("x")
        self.wait_for_end()
        self.assertEqual(masked(self.screen()), expected, "the final screen stays")
        self.assertEqual(self.script("return document.body.dataset.exitStatus"), "0")
        self.assertIn("terminato", self.status())
        restart = self.browser.find_element("id", "restart")
        self.assertTrue(restart.is_displayed())
        restart.click()
        self.wait_for_prompt(PROMPT)
        self.assertFalse(restart.is_displayed())
        self.assertEqual(self.screen()[3].rstrip(), PROMPT.rstrip(), "a new run, from its first screen")
        shown = len(expected) - next(i for i, row in enumerate(reversed(expected)) if row != "")
        self.assertEqual(masked(self.page_text().split("\n")[:shown]), expected[:shown],
                         "the cleared screen kept above the new one, as a terminal keeps it")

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
        self.assertIn(COUNT_ROW + "105", [row.rstrip() for row in self.screen()])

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
        self.assertFalse(any(row.startswith(COUNT_ROW) for row in rows), "no count before the end")
        self.assertEqual(self.cursor()[0], "hidden")
        self.type(" ")
        self.wait_for_prompt(EXIT_PROMPT)
        rows = self.rows_after(NEXT_PAGE)
        count = int(next(row for row in rows if row.startswith(COUNT_ROW)).split(":")[1])
        self.assertEqual(count, 3003)
        self.assertTrue(any(row.endswith(last_groups(count)) for row in rows), "the last groups of 3000")
        self.assertEqual(decimals_in(self.page_text().replace(NEXT_PAGE, "")), E_DECIMALS[:3003])

    def test_keys_typed_during_the_computation_are_kept_in_order(self):
        self.open()
        # The answer to the offer and the key that ends the program arrive
        # while 49999 is being computed and displayed.
        self.type("49999", Keys.ENTER, Keys.ENTER, "q")
        self.wait_for_end()
        self.assertIn(COUNT_ROW + "50001", [row.rstrip() for row in self.screen()])

    def test_editing_keys(self):
        self.open()
        self.type("1x9")
        self.type(Keys.LEFT, Keys.LEFT, Keys.DELETE)
        self.wait_for(lambda: self.entry() == "19", "Del under the cursor")
        self.assertEqual(self.cursor()[:2], ["underline", f"{len(PROMPT) + 1}ch"])
        self.type(Keys.INSERT)
        self.wait_for(lambda: self.cursor()[0] == "block", "the block cursor of insert mode")
        self.assertEqual(self.script("return getComputedStyle(document.getElementById('cursor')).mixBlendMode"),
                         "difference", "the block in inverse video: the character under it stays readable")
        self.type("0")
        self.wait_for(lambda: self.entry() == "109", "a character inserted")
        self.type(Keys.END, Keys.BACKSPACE, "0")
        self.wait_for(lambda: self.entry() == "100", "End, Backspace and a character")
        self.assertEqual(self.cursor()[0], "underline", "End leaves insert mode")
        self.type(Keys.HOME, "7")
        self.wait_for(lambda: self.entry() == "700", "Home, then a character overwritten")
        self.type(Keys.ESCAPE)
        self.wait_for(lambda: self.entry() == "", "Esc clears the entry")
        self.type("ab cd")
        self.chord([Keys.CONTROL], Keys.LEFT)
        self.wait_for(lambda: self.cursor()[1] == f"{len(PROMPT) + 3}ch", "Ctrl+Left to the start of the word")
        self.chord([Keys.CONTROL], Keys.END)
        self.wait_for(lambda: self.entry() == "ab", "Ctrl+End deletes to the end")
        self.type(Keys.ESCAPE, Keys.F1, Keys.UP, "100")
        self.wait_for(lambda: self.entry() == "100", "F1 and Up change nothing")
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        self.assertEqual(masked(self.screen()), expected_screen("request_100.txt"), "the edited entry is 100")

    def test_break_keys_end_the_entry(self):
        for name, press in (("Ctrl+C", lambda: self.chord([Keys.CONTROL], "c")),
                            ("Ctrl+Break", lambda: self.chord([Keys.CONTROL], Keys.PAUSE))):
            with self.subTest(name):
                self.open()
                self.type("12")
                press()
                self.wait_for_prompt(KEY_PROMPT)
                self.assertEqual(self.rows_after(PROMPT)[:2], [PROMPT + "12*Break*", KEY_PROMPT])
                self.assertEqual(self.log()[-2:], ["12*Break*", KEY_PROMPT], "read out")
                self.type(" ")
                self.wait_for_end()

    def test_ctrl_c_with_text_selected_copies_instead(self):
        self.open()
        self.type("12")
        # Shown first: a screen drawn anew replaces its text, and the selection with it.
        self.wait_for(lambda: self.screen()[3].rstrip() == PROMPT + "12", "the entry shown")
        self.script("window.getSelection().selectAllChildren(document.getElementById('screen'))")
        self.chord([Keys.CONTROL], "c")
        self.script("window.getSelection().removeAllRanges()")
        self.type("3")
        self.wait_for(lambda: self.screen()[3].rstrip() == PROMPT + "123", "the entry going on")
        self.assertEqual(self.state(), "waiting")

    def test_error_report_of_minus_20(self):
        self.open()
        self.type("-20", Keys.ENTER)
        self.wait_for_prompt(KEY_PROMPT)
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
            KEY_PROMPT,
        ])
        self.assertIn("Subscript out of range in module CALCOLA  at address 0001:0101", self.log())
        self.type(Keys.ENTER)
        self.wait_for_end()
        self.assertEqual(self.script("return document.body.dataset.exitStatus"), "0")

    def test_legend_on_row_25(self):
        self.open()
        self.chord([Keys.CONTROL], "t")
        legend = "".join(f"{n:<8}" for n in range(1, 11))
        self.wait_for(lambda: self.screen()[24] == legend, "the function-key legend on row 25")
        self.chord([Keys.CONTROL], "t")
        self.wait_for(lambda: self.screen()[24].strip() == "", "the legend gone")


class Scrollback(PageTest):
    """The rows that leave the screen stay on the page above it."""

    def test_after_49999_the_page_holds_all_50001_decimals_to_scroll_back_to_and_select(self):
        self.open()
        self.type("49999", Keys.ENTER)
        self.wait_for_prompt(OFFER_SCROLL)
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        rows = [row.rstrip() for row in self.screen()]
        self.assertIn(COUNT_ROW + "50001", rows)
        self.assertTrue(any(row.endswith("7573031 4665624 8580963") for row in rows), "\n".join(rows))
        self.assertEqual(decimals_in(self.page_text()), E_DECIMALS[:50001], "every decimal, in order")
        self.assertTrue(self.script("const t = document.getElementById('terminal');"
                                    "return t.scrollTop + t.clientHeight >= t.scrollHeight - 2"),
                        "the end of the run in sight")

        # Scrolled back to the top, a drag of the mouse selects the first rows.
        self.script("document.getElementById('terminal').scrollTop = 0")
        x, y, line = self.script(
            "const r = document.querySelector('#history pre').getBoundingClientRect();"
            "return [r.left + 1, r.top, r.height / document.querySelector('#history pre')"
            ".textContent.split('\\n').length];")
        drag = ActionBuilder(self.browser)
        drag.pointer_action.move_to_location(int(x), int(y + 1.5 * line)).pointer_down()
        drag.pointer_action.move_to_location(int(x + 300), int(y + 13.5 * line)).pointer_up()
        drag.perform()
        selected = self.script("return window.getSelection().toString()")
        self.assertIn("NUMERO DI EULERO", selected)
        self.assertIn("e = 2. 7182818 2845904", selected)
        self.assertNotEqual(self.script("return document.activeElement.id"), "keyboard",
                            "a selection keeps its place: the click that made it gives no focus")

        log = self.log()
        self.assertLess(len(log), 20, "the digits read out as a summary, not one row each")
        summary = next(item for item in log if "righe di cifre" in item)
        self.assertRegex(summary, r"^e = 2\. \d+ righe di cifre, 7143 gruppi da 7: il primo 7182818, "
                                  r"l'ultimo 8580963\.$")
        self.assertIn(COUNT_ROW + "50001", log)

    def test_the_oldest_rows_go_once_the_bound_is_passed(self):
        short = PAGE.parent / "tests" / "web" / "calcola_500_rows.html"
        self.assertTrue(short.exists(), f"{short} is built with the page")
        self.open(short.as_uri())
        for run in range(2):
            self.type("49999", Keys.ENTER)
            self.wait_for_prompt(OFFER_SCROLL)
            self.type(Keys.ENTER)
            self.wait_for_prompt(EXIT_PROMPT)
            self.type("x")
            self.wait_for_end()
            if run == 0:
                self.browser.find_element("id", "restart").click()
                self.wait_for_prompt(PROMPT)
        kept = self.script("return [...document.querySelectorAll('#history pre')].map((p) => p.textContent)"
                           ".join('\\n').split('\\n').length")
        self.assertGreaterEqual(kept, 500)
        self.assertLess(kept, 1000, "the oldest block of 500 dropped")
        text = self.page_text()
        self.assertEqual(text.count("NUMERO DI EULERO"), 1, "the first run's title gone, the second's kept")
        self.assertEqual(decimals_in(text), E_DECIMALS[:50001], "the second run whole")
        self.assertEqual(self.log().count(COUNT_ROW + "50001"), 2, "both runs read out")

    def test_save_and_copy_hold_the_whole_run(self):
        self.open()
        self.type("3000", Keys.ENTER)
        self.wait_for_prompt(OFFER_SCROLL)
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        rows = [row.rstrip() for row in self.page_text().split("\n")]
        while rows[-1] == "":
            rows.pop()
        expected = "\n".join(rows) + "\n"
        self.assertTrue(expected.startswith("\n ---------- NUMERO DI EULERO"))
        self.assertEqual(decimals_in(expected), E_DECIMALS[:3003])
        save = self.browser.find_element("id", "save")
        copy = self.browser.find_element("id", "copy")
        self.assertEqual((save.accessible_name, copy.accessible_name), ("Salva Ctrl+Alt+S", "Copia Ctrl+Alt+C"))

        for how, act in (("the shortcut", lambda: self.chord([Keys.CONTROL, Keys.ALT], "s")),
                         ("the button", save.click)):
            with self.subTest(f"saved with {how}"):
                before = set(self.downloads.iterdir())
                act()
                self.wait_for(lambda: any(p.suffix == ".txt" for p in set(self.downloads.iterdir()) - before),
                              "the saved file")
                saved = next(p for p in set(self.downloads.iterdir()) - before if p.suffix == ".txt")
                self.assertRegex(saved.name, r"^calcola-\d{8}-\d{6}\.txt$")
                self.assertIn(b"\nN\xc2\xb0 DI DECIMALI ESATTI DI e: 3003\n", saved.read_bytes(), "UTF-8")
                self.assertEqual(saved.read_bytes().decode("utf-8"), expected)
                saved.unlink()
        for how, act in (("the shortcut", lambda: self.chord([Keys.CONTROL, Keys.ALT], "c")),
                         ("the button", copy.click)):
            with self.subTest(f"copied with {how}"):
                self.set_clipboard("")
                act()
                self.wait_for(lambda: self.clipboard() != "", "the copy")
                self.assertEqual(self.clipboard(), expected)
                self.assertIn("copiato", self.status())
        self.assertEqual(self.state(), "waiting", "neither shortcut is a key of the program")


class PasteAndReading(PageTest):
    """Pasted text is typed; the dialogue is read out."""

    def test_a_real_paste_keystroke_types_the_clipboards_text(self):
        for name, paste in (("Ctrl+V", lambda: self.chord([Keys.CONTROL], "v")),
                            ("Shift+Insert", lambda: self.chord([Keys.SHIFT], Keys.INSERT))):
            with self.subTest(name):
                self.open()
                self.set_clipboard("100\n")
                paste()
                self.wait_for_prompt(EXIT_PROMPT)
                self.assertEqual(masked(self.screen()), expected_screen("request_100.txt"))

    def test_a_long_paste_keeps_the_entrys_limit_with_the_programs_bell(self):
        self.open()
        self.count_bells()
        self.set_clipboard("1" * 300)
        self.chord([Keys.CONTROL], "v")
        # Gathered 16 at a time: 15 groups fill 240 bytes, the next three
        # would pass 255 and are refused with a bell each, the last 12 fit.
        self.wait_for(lambda: self.script("return window.bells") == 3, "three bells")
        self.wait_for(lambda: self.state() == "waiting", "the wait after the paste")
        typed = "".join(row.rstrip() for row in self.screen()[3:8])[len(PROMPT):]
        self.assertEqual(typed, "1" * 252)

    def test_the_live_region_reads_the_dialogue_and_not_the_typing(self):
        self.open()
        self.assertEqual(self.browser.find_element("id", "log").aria_role, "log", "a live region")
        self.type("abc", Keys.ENTER)
        self.wait_for(lambda: self.screen()[6].startswith(PROMPT), "the question again")
        self.type("1", "0", "0")
        self.wait_for(lambda: self.entry(6) == "100", "the entry")
        self.assertEqual(self.log()[-1], PROMPT.strip(), "nothing of the entry while it is typed")
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        self.assertEqual([TIME_ROW_MASK.sub("<T>", item) for item in self.log()], [
            "NUMERO DI EULERO e CON TUTTI I DECIMALI ESATTI DESIDERATI",
            PROMPT.strip(),
            "abc",
            "Redo from start",
            PROMPT.strip(),
            "100",
            "VALORE DEL NUMERO e con almeno 100 CIFRE DECIMALI ESATTE DOPO LA VIRGOLA:",
            "e = 2. 7182818 2845904 5235360 2874713 5266249 7757247 0936999 5957496 6967627",
            "7240766 3035354 7594571 3821785 2516642 7427466",
            COUNT_ROW + "105",
            "TEMPO DI CALCOLO: <T> sec.",
            EXIT_PROMPT.strip(),
        ])


TIME_ROW_MASK = re.compile(r"(?<=TEMPO DI CALCOLO: )\S*(?= sec\.)")


class ThePage(PageTest):
    """The page around the screen."""

    def test_the_screen_and_the_keyboard_are_named_for_assistive_technology(self):
        self.open()
        screen = self.browser.find_element("id", "screen")
        self.assertEqual(screen.aria_role, "region")
        self.assertIn("Schermo", screen.accessible_name)
        keyboard = self.browser.switch_to.active_element
        self.assertEqual((keyboard.tag_name, keyboard.accessible_name), ("textarea", "Tastiera di calcola"))
        self.assertEqual(self.script("return document.getElementById('position').textContent"),
                         "Cursore alla riga 4, colonna 53.")
        self.assertIn("riga 4, colonna 53", self.script(
            "return document.getElementById('keyboard').getAttribute('aria-describedby').split(' ')"
            ".map((id) => document.getElementById(id).textContent).join(' ')"), "told with the keyboard's focus")

    def test_the_controls_work_from_the_keyboard_with_a_visible_focus(self):
        self.open()
        self.type("7")
        self.wait_for(lambda: self.entry() == "7", "the entry")
        self.chord([Keys.SHIFT], Keys.TAB)
        self.assertEqual(self.script("return document.activeElement.id"), "copy", "Shift+Tab leaves the screen")
        outline = self.script("const s = getComputedStyle(document.activeElement);"
                              "return [s.outlineStyle, s.outlineWidth, s.outlineColor]")
        self.assertEqual(outline[:2], ["solid", "3px"])
        self.set_clipboard("")
        self.type(Keys.ENTER)
        self.wait_for(lambda: self.clipboard() != "", "the copy")
        self.assertIn(PROMPT + "7", self.clipboard())
        self.chord([Keys.SHIFT], Keys.TAB)
        self.assertEqual(self.script("return document.activeElement.id"), "save")
        self.type(Keys.TAB, Keys.TAB)
        self.assertEqual(self.script("return document.activeElement.id"), "keyboard", "back to the screen")
        self.type(Keys.TAB, "8")
        self.wait_for(lambda: self.entry() == "7" + " " * 7 + "8", "Tab is the program's key there")

    def test_the_grid_is_scaled_to_the_window_not_reflowed(self):
        try:
            for width, height in ((1280, 800), (700, 420), (900, 1200)):
                with self.subTest(f"{width} x {height}"):
                    self.browser.set_window_size(width, height)
                    self.open()
                    left, top, right, bottom, inner_width, inner_height = self.screen_box()
                    self.assertGreaterEqual(left, 0)
                    self.assertGreaterEqual(top, 0)
                    self.assertLessEqual(right, inner_width)
                    self.assertLessEqual(bottom, inner_height)
                    self.assertEqual(len(self.screen()), 25)
                    line_height = (bottom - top) / 25
                    self.assertAlmostEqual((right - left) / 80, line_height / 1.2 * self.char_width_ratio(),
                                           delta=0.05 * line_height, msg="80 cells to a row")
            # Too narrow for 80 columns at a legible size: the grid keeps
            # that size and scrolls sideways.
            self.browser.set_window_size(420, 900)
            self.open()
            self.assertGreaterEqual(float(self.script(
                "return getComputedStyle(document.getElementById('screen')).fontSize")[:-2]), 11)
            self.script("const t = document.getElementById('terminal'); t.scrollLeft = t.scrollWidth")
            right, terminal_right = self.script(
                "return [document.getElementById('screen').getBoundingClientRect().right,"
                " document.getElementById('terminal').getBoundingClientRect().right]")
            self.assertLessEqual(right, terminal_right, "column 80 reached")
        finally:
            self.browser.set_window_size(1280, 800)

    def screen_box(self):
        return self.script("const r = document.getElementById('screen').getBoundingClientRect();"
                           "return [r.left, r.top, r.right, r.bottom, window.innerWidth, window.innerHeight];")

    def char_width_ratio(self):
        return self.script(
            "const s = document.createElement('span'); s.textContent = '0'.repeat(80);"
            "s.style.fontSize = '100px'; document.getElementById('terminal').appendChild(s);"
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
            self.assertIn(COUNT_ROW + "105", [row.rstrip() for row in self.screen()])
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
        resources = self.script("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertEqual(resources, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
