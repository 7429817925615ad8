#!/usr/bin/python3
"""Runs a command at a pseudo-terminal of its own and keeps every byte it
writes there, for the tests where the bytes matter.

    pty_session.py [--env NAME=VALUE]... [--unset NAME]... [--size COLUMNSxROWS]
                   --output FILE -- COMMAND [ARGUMENT]...

The steps come on standard input, one a line:
    expect TEXT    wait (10 s at most) until the bytes written since the last
                   expect's match hold TEXT
    send TEXT      type TEXT
    pause SECONDS  wait, the bytes kept meanwhile
TEXT is UTF-8, with Python's escapes (\\r, \\x1b, \\b, \\u20ac ...).
After the steps, waits for the command to end (10 s at most). Prints its exit
status (128 + the signal's number when a signal ended it); exits 1 when an
expect or the end timed out. The terminal starts as a new one does: canonical
input with echo, CR read as LF.
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

parser = argparse.ArgumentParser()
parser.add_argument("--env", action="append", default=[])
parser.add_argument("--unset", action="append", default=[])
parser.add_argument("--size", default="80x25")
parser.add_argument("--output", required=True)
parser.add_argument("command", nargs="+")
arguments = parser.parse_args()

environment = dict(os.environ)
for name in arguments.unset:
    environment.pop(name, None)
for setting in arguments.env:
    name, _, value = setting.partition("=")
    environment[name] = value
columns, rows = (int(n) for n in arguments.size.split("x"))

pid, master = pty.fork()
if pid == 0:
    os.execvpe(arguments.command[0], arguments.command, environment)
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

written = bytearray()
searched_from = 0


def read_for(seconds):
    """Keeps what the command writes for up to `seconds`; False once it has
    closed the terminal."""
    ready, _, _ = select.select([master], [], [], seconds)
    if not ready:
        return True
    try:
        chunk = os.read(master, 65536)
    except OSError:
        return False
    written.extend(chunk)
    return bool(chunk)


def decoded(text):
    return text.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("utf-8")


def expect(text):
    global searched_from
    wanted = decoded(text)
    deadline = time.monotonic() + 10
    while True:
        at = written.find(wanted, searched_from)
        if at >= 0:
            searched_from = at + len(wanted)
            return True
        if time.monotonic() > deadline or not read_for(0.05):
            return False


failed = False
for line in sys.stdin.read().splitlines():
    step, _, argument = line.partition(" ")
    if step == "expect":
        if not expect(argument):
            print(f"timed out waiting for: {argument!r}", file=sys.stderr)
            failed = True
            break
    elif step == "send":
        os.write(master, decoded(argument))
    elif step == "pause":
        deadline = time.monotonic() + float(argument)
        while time.monotonic() < deadline and read_for(deadline - time.monotonic()):
            pass
    elif step:
        sys.exit(f"unknown step: {line}")

deadline = time.monotonic() + 10
status = None
while status is None:
    done, raw_status = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(raw_status)
        status = 128 - status if status < 0 else status
    elif time.monotonic() > deadline:
        os.kill(pid, signal.SIGKILL)
        failed = True
        status = "did not end"
    else:
        read_for(0.05)
while read_for(0.05):
    pass
with open(arguments.output, "wb") as output:
    output.write(written)
print(status)
sys.exit(1 if failed else 0)
