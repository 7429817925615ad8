#!/usr/bin/python3
"""The web page on a phone: headless Chromium's phone emulation with touch
(390 x 844 CSS px upright, 844 x 390 on its side), taps on the screen and on
the page's keys, and text that comes from an on-screen keyboard without a
key press of its own (committed and composed text, as an input method gives
it).

    /usr/bin/python3 tests/web/phone_test.py [unittest's arguments]

The page is build-web/calcola.html unless CALCOLA_WEB_PAGE names another.
Exits 77 (skipped) when the page, Chromium, its driver or Selenium is
missing.
"""

import unittest

from page_driver import (EXIT_PROMPT, KEY_PROMPT, PHONE, PROMPT, PageTest, expected_screen, masked)


class Phone(PageTest):
    phone = PHONE

    def keyboard_text(self, text):
        """Text committed by the phone's keyboard, with no key press."""
        self.browser.execute_cdp_cmd("Input.insertText", {"text": text})

    def composed_text(self, composing, committed):
        """A word composed on the phone's keyboard, then committed."""
        self.browser.execute_cdp_cmd("Input.imeSetComposition", {"text": composing, "selectionStart": len(composing),
                                                                 "selectionEnd": len(composing)})
        self.browser.execute_cdp_cmd("Input.insertText", {"text": committed})

    def focused(self):
        return self.script("const e = document.activeElement;"
                           "return [e.tagName, e.readOnly === false && !e.disabled, e.inputMode, e.enterKeyHint]")

    def scrolled_sideways(self):
        return self.script("return document.getElementById('terminal').scrollLeft")

    def tap_screen(self):
        self.script("document.activeElement.blur()")
        self.tap(self.browser.find_element("id", "screen"))

    def test_a_tap_opens_the_keyboard_and_its_text_runs_the_dialogue(self):
        self.open()
        self.tap_screen()
        self.assertEqual(self.focused(), ["TEXTAREA", True, "numeric", "go"],
                         "an editable element, for digits, its Enter key a 'go'")
        self.keyboard_text("1")
        self.composed_text("0", "00")
        self.wait_for(lambda: self.entry() == "100", "the keyboard's text typed")
        self.assertGreater(self.scrolled_sideways(), 0, "scrolled to the cursor, past the window's right edge")
        self.tap(self.screen_key("Invio"))
        self.wait_for_prompt(EXIT_PROMPT)
        self.assertEqual(masked(self.screen()), expected_screen("request_100.txt"))
        self.assertEqual(self.scrolled_sideways(), 0, "the cursor hidden: back to the rows' start")
        self.assertEqual(self.focused()[3], "done", "the last wait's Enter ends")
        self.keyboard_text("x")
        self.wait_for_end()

    def test_the_screen_keys_do_what_their_keys_do(self):
        self.open()
        self.tap_screen()
        self.keyboard_text("ab cd")
        column = lambda: int(self.cursor()[1][:-2]) - len(PROMPT)  # the cursor's place in the entry
        # (key, what it does, then the entry, the cursor's place and shape)
        steps = [
            ("Home", "to the start", "ab cd", 0, "underline"),
            ("Canc", "deletes under the cursor", "b cd", 0, "underline"),
            ("Fine", "to the end", "b cd", 4, "underline"),
            ("Freccia a sinistra", "one place left", "b cd", 3, "underline"),
            ("Ins", "insert mode", "b cd", 3, "block"),
            ("Freccia a destra", "one place right, insert mode off", "b cd", 4, "underline"),
            ("Freccia a destra", "a blank at the end", "b cd", 5, "underline"),
            ("Esc", "clears the entry", "", 0, "underline"),
            ("Tab", "blanks to the next multiple of 8", "", 8, "underline"),
        ]
        for name, what, entry, place, shape in steps:
            with self.subTest(f"{name}: {what}"):
                self.tap(self.screen_key(name))
                self.wait_for(lambda: (self.entry(), column(), self.cursor()[0]) == (entry, place, shape), what)
        legend = "".join(f"{n:<8}" for n in range(1, 11))
        self.tap(self.screen_key("Legenda dei tasti funzione (Ctrl+T)"))
        self.wait_for(lambda: self.screen()[24] == legend, "the legend on row 25")
        self.tap(self.screen_key("Legenda dei tasti funzione (Ctrl+T)"))
        self.wait_for(lambda: self.screen()[24].strip() == "", "the legend gone")
        self.keyboard_text("12")
        self.tap(self.screen_key("Break (Ctrl+C)"))
        self.wait_for_prompt(KEY_PROMPT)
        self.assertEqual(self.rows_after(PROMPT)[0], PROMPT + " " * 8 + "12*Break*")
        self.assertEqual(self.focused()[0], "TEXTAREA", "the keys leave the focus (and a phone's keyboard) open")

    def test_legible_upright_and_whole_on_its_side(self):
        self.open()
        font_size = float(self.script("return getComputedStyle(document.getElementById('screen')).fontSize")[:-2])
        self.assertGreaterEqual(font_size, 11, "upright: a legible size")
        self.assertTrue(self.script("const t = document.getElementById('terminal');"
                                    "return t.scrollWidth > t.clientWidth"), "scrolled sideways to column 80")
        self.assertTrue(self.script("return document.querySelector('meta[name=viewport]') !== null"))
        try:
            self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True,
                "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
            # The page fits itself at the resize event, which follows the turn.
            self.wait_for(lambda: self.script(
                "return innerWidth === 844 && document.getElementById('screen').getBoundingClientRect().bottom"
                " <= innerHeight"), "the phone turned and the grid fitted")
            left, top, right, bottom, width, height, scrolls = self.script(
                "const r = document.getElementById('screen').getBoundingClientRect();"
                "const t = document.getElementById('terminal');"
                "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight,"
                " t.scrollWidth > t.clientWidth || document.documentElement.scrollHeight > innerHeight];")
            self.assertGreaterEqual(min(left, top), 0)
            self.assertLessEqual(right, width)
            self.assertLessEqual(bottom, height, "all 25 rows in sight")
            self.assertFalse(scrolls, "nothing to scroll")
        finally:
            metrics = PHONE["deviceMetrics"]
            self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": metrics["width"], "height": metrics["height"], "deviceScaleFactor": metrics["pixelRatio"],
                "mobile": True, "screenOrientation": {"type": "portraitPrimary", "angle": 0}})


if __name__ == "__main__":
    unittest.main(verbosity=2)
