#!/usr/bin/python3
"""The one-thread evaluation of 49999 in the page against the native one:
the same timing code (evaluation_timing.cpp) built both ways, each side the
median of 51 evaluations, the two sides alternating for a few rounds.

    /usr/bin/python3 bench/web/compare.py NATIVE_TIMING EVALUATION_PAGE [ROUNDS]

Also times the first evaluation in a browser that has just loaded the page
(before the engine has optimized the kernel), as a person's first run meets
it when it comes at once.
"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

REQUESTED = 49999
REPETITIONS = 51


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={tempfile.mkdtemp(prefix='calcola-bench-')}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def page_median(driver, page, repetitions):
    driver.get(f"{page.as_uri()}?requested={REQUESTED}&repetitions={repetitions}")
    while (text := driver.find_element("id", "result").text) == "running":
        time.sleep(0.02)
    if text.startswith("error"):
        sys.exit(f"the page: {text}")
    return float(text)


def native_median(program):
    return float(subprocess.run([program, str(REQUESTED), str(REPETITIONS)], check=True, capture_output=True,
                                text=True).stdout)


def main():
    program, page = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    first_runs = []
    for _ in range(3):
        driver = browser()
        try:
            first_runs.append(page_median(driver, page, 1))
        finally:
            driver.quit()
    driver = browser()
    native, in_page = [], []
    try:
        page_median(driver, page, REPETITIONS)  # the engine's optimized code in place
        for _ in range(rounds):
            native.append(native_median(program))
            in_page.append(page_median(driver, page, REPETITIONS))
    finally:
        driver.quit()
    n, p = statistics.median(native), statistics.median(in_page)
    print(f"evaluation of {REQUESTED}, one thread, medians of {REPETITIONS} runs, {rounds} alternating rounds")
    print(f"native:        {n:7.2f} ms   (rounds: {', '.join(f'{x:.2f}' for x in native)})")
    print(f"in the page:   {p:7.2f} ms   (rounds: {', '.join(f'{x:.2f}' for x in in_page)})")
    print(f"ratio:         {p / n:7.2f} x")
    print(f"first evaluation after loading the page: {', '.join(f'{x:.1f}' for x in first_runs)} ms")


if __name__ == "__main__":
    main()
