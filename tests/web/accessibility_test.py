#!/usr/bin/python3
"""The web page audited for accessibility: axe-core's rules of WCAG 2.1 at
levels A and AA, run in headless Chromium over the page in the states a
person meets (the first question, a long run with its scrollback and the
legend, the end with its Ricomincia button), on a desktop and on a phone.

    /usr/bin/python3 tests/web/accessibility_test.py [unittest's arguments]

axe-core comes from the npm registry at test time only: the version and
integrity hash that tests/web/audit/package-lock.json records, installed
with `npm ci` next to the page (build-web/audit/, or CALCOLA_WEB_AUDIT_DIR).
Exits 77 (skipped) when the page, Chromium, its driver, Selenium or npm is
missing, or the registry cannot be reached (as in a package's build, which
has no network).
"""

import filecmp
import os
import pathlib
import shutil
import subprocess
import unittest

from page_driver import (EXIT_PROMPT, OFFER_SCROLL, PAGE, PHONE, Keys, PageTest, skip)

AUDIT = pathlib.Path(__file__).resolve().parent / "audit"
WCAG_21_A_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]


def axe_source():
    """axe.min.js, installed first where the lock file's version is not."""
    directory = pathlib.Path(os.environ.get("CALCOLA_WEB_AUDIT_DIR") or PAGE.parent / "audit")
    script = directory / "node_modules" / "axe-core" / "axe.min.js"
    lock = directory / "package-lock.json"
    if not (script.exists() and lock.exists() and filecmp.cmp(lock, AUDIT / "package-lock.json", shallow=False)):
        npm = shutil.which("npm")
        if npm is None:
            skip("npm is missing (apt-get install npm)")
        directory.mkdir(parents=True, exist_ok=True)
        for name in ("package.json", "package-lock.json"):
            shutil.copyfile(AUDIT / name, directory / name)
        installed = subprocess.run([npm, "ci", "--ignore-scripts", "--no-audit", "--no-fund"], cwd=directory,
                                   capture_output=True, text=True, timeout=240)
        if installed.returncode != 0:
            skip(f"axe-core could not be installed from the npm registry:\n{installed.stderr[-2000:]}")
    return script.read_text()


class AuditSteps:
    """The audit, for a test class of PageTest's: on a desktop or a phone."""
    axe = None

    @classmethod
    def setUpClass(cls):
        if not PAGE.exists():
            skip(f"no page at {PAGE} (make web builds it)")  # before anything is installed
        cls.axe = axe_source()
        super().setUpClass()

    def violations(self):
        """axe's violations of WCAG 2.1 A and AA on the page as it stands."""
        self.script(self.axe)
        return self.browser.execute_async_script(
            "const done = arguments[1];"
            "axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, resultTypes: ['violations']})"
            ".then((r) => done(r.violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ` +"
            " v.nodes.map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('; '))),"
            " (e) => done(['axe failed: ' + e]))", WCAG_21_A_AA)

    def assert_no_violations(self, state):
        with self.subTest(state):
            self.assertEqual(self.violations(), [], f"WCAG 2.1 A/AA violations at {state}")

    def audit_the_states(self):
        self.open()
        self.assert_no_violations("the first question")
        self.type("3000", Keys.ENTER)
        self.wait_for_prompt(OFFER_SCROLL)
        self.type(Keys.ENTER)
        self.wait_for_prompt(EXIT_PROMPT)
        self.chord([Keys.CONTROL], "t")
        self.chord([Keys.SHIFT], Keys.TAB)  # a control with the focus
        self.assert_no_violations("the end of a long run, its rows above the screen, the legend on")
        self.script("document.getElementById('keyboard').focus()")
        self.type("x")
        self.wait_for_end()
        self.assert_no_violations("the program's end, Ricomincia offered")


class DesktopAudit(AuditSteps, PageTest):
    def test_no_violation_on_a_desktop(self):
        self.audit_the_states()


class PhoneAudit(AuditSteps, PageTest):
    phone = PHONE

    def test_no_violation_on_a_phone(self):
        self.audit_the_states()


if __name__ == "__main__":
    unittest.main(verbosity=2)
