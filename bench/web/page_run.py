#!/usr/bin/python3
"""The whole run of 49999 in the page, with its scrollback and without:
headless Chromium, the page opened afresh for every run, the request typed
and the offer answered; timed in the page from the Enter that answers the
offer to the first frame after the final screen (the evaluation, the
display of its 7143 groups, the 720 rows kept above the screen and their
layout). The two pages alternate, run after run.

    /usr/bin/python3 bench/web/page_run.py PAGE PAGE_WITHOUT_SCROLLBACK [RUNS]

PAGE_WITHOUT_SCROLLBACK is the same page keeping no rows
(build-web/bench/web/calcola_without_scrollback.html).
"""

import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

REQUESTED = "49999"
OFFER = "batti tasto Invio"
END = "SE VUOI USCIRE PREMI IL TASTO Invio"

# Enter as the page's keyboard gets it, then the time until a frame has
# followed the screen that holds the last question.
TIMED_ENTER = """
const [last, done] = arguments;
const screen = document.getElementById('screen');
const start = performance.now();
const watch = new MutationObserver(() => {
    if (!screen.textContent.includes(last)) return;
    watch.disconnect();
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
});
watch.observe(screen, {childList: true, characterData: true, subtree: true});
document.dispatchEvent(
    new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter', bubbles: true, cancelable: true}));
"""


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,800", f"--user-data-dir={tempfile.mkdtemp(prefix='calcola-bench-')}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def wait_for_text(driver, text):
    deadline = time.monotonic() + 60
    while not driver.execute_script("return document.body.dataset.state === 'waiting' &&"
                                    " document.getElementById('screen').textContent.includes(arguments[0])", text):
        if time.monotonic() > deadline:
            sys.exit(f"the page never waited at {text!r}")
        time.sleep(0.01)


def timed_run(driver, page):
    driver.get(page.as_uri())
    wait_for_text(driver, "NUMERO e ?")
    driver.execute_script("for (const key of [...arguments[0], 'Enter']) document"
                          ".dispatchEvent(new KeyboardEvent('keydown', {key, code: '', bubbles: true}));", REQUESTED)
    wait_for_text(driver, OFFER)
    driver.set_script_timeout(60)
    milliseconds = driver.execute_async_script(TIMED_ENTER, END)
    rows = driver.execute_script("return document.querySelectorAll('#history pre').length")
    return milliseconds, rows


def main():
    pages = [pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    times = [[], []]
    blocks = [0, 0]
    driver = browser()
    try:
        for page in pages:  # each page once before the timing: the browser's caches in place
            timed_run(driver, page)
        for _ in range(runs):
            for side, page in enumerate(pages):
                milliseconds, blocks[side] = timed_run(driver, page)
                times[side].append(milliseconds)
    finally:
        driver.quit()
    with_rows, without_rows = (statistics.median(t) for t in times)
    print(f"the run of {REQUESTED} in the page, from the Enter that answers the offer to the frame after the"
          f" final screen; medians of {runs} runs, the pages alternating")
    for name, side in (("with scrollback:   ", 0), ("without scrollback:", 1)):
        t = sorted(times[side])
        print(f"{name} {statistics.median(t):7.1f} ms   (least {t[0]:.1f}, most {t[-1]:.1f};"
              f" {blocks[side]} blocks of rows kept)")
    print(f"ratio:              {with_rows / without_rows:7.2f} x")


if __name__ == "__main__":
    main()
