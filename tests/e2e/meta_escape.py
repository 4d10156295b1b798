"""The checks behind meta_escape_test.sh: python3 meta_escape.py PROGRAM

Debian's xterm sends Alt and a letter as the letter with its eighth bit
set, which would type a character ("Qualâity" for Alt-b in "Quality").
The program asks it to send Esc and the letter instead (metaSendsEscape,
mode 1036), an Alt chord that means nothing, and puts the terminal's own
setting back when it stops (Ctrl-Z) and when it ends. The fake terminal here keeps that setting as
xterm does: set, reset, saved and restored by the program's sequences,
off to begin with."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_terminal import FakeTerminal  # noqa: E402

MODE = re.compile(rb"\x1b\[\?([0-9;]*)([hlsr])")
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


class Xterm:
    """metaSendsEscape as xterm keeps it, read from what the program sent."""

    def __init__(self, start_on):
        self.start_on = start_on
        self.on = start_on
        self.saved = None

    def follow(self, output):
        self.on, self.saved = self.start_on, None
        for m in MODE.finditer(output):
            if b"1036" not in m.group(1).split(b";"):
                continue
            action = m.group(2)
            if action == b"h":
                self.on = True
            elif action == b"l":
                self.on = False
            elif action == b"s":
                self.saved = self.on
            elif action == b"r" and self.saved is not None:
                self.on = self.saved
        return self.on

    def alt(self, letter, output):
        """The bytes xterm sends for Alt and the letter."""
        if self.follow(output):
            return b"\x1b" + letter
        return chr(letter[0] | 0x80).encode()  # UTF-8, as xterm in a UTF-8 locale


def session(start_on):
    name = f"an xterm with metaSendsEscape {'on' if start_on else 'off'}"
    print("-- " + name)
    xterm = Xterm(start_on)
    term = FakeTerminal([PROGRAM], env={"LANG": "C.UTF-8"})
    try:
        term.settle()
        if not xterm.follow(term.output):
            fail(f"{name}: the terminal was not asked to send Esc for Alt")
        term.type(b" \x1b[2~Qual")
        term.settle()
        mark = len(term.output)
        term.type(xterm.alt(b"b", term.output) + b"ity")
        term.settle()
        typed = term.output[mark:]
        if "â".encode() in typed:
            fail(f"{name}: Alt-b typed a character: {typed!r}")
        if b"y" not in typed:
            fail(f"{name}: the letters after Alt-b did not show: {typed!r}")
        # Ctrl-Z: the setting goes back while the program is stopped and
        # is asked for again after. (A process group without a shell that
        # could continue it is not stopped, so both come at once here.)
        mark = len(term.output)
        term.type(b"\x1a")
        term.settle()
        stop = term.output[mark:]
        given_back = stop.find(b"\x1b[?1036r")
        if given_back < 0 or stop.find(b"\x1b[?1036h", given_back) < 0:
            fail(f"{name}: Ctrl-Z did not give the setting back and ask again: {stop[:80]!r}")
        if not xterm.follow(term.output):
            fail(f"{name}: after Ctrl-Z the terminal sends no Esc for Alt")
        status = term.end()
        if status != 0:
            fail(f"{name}: Ctrl-C ended the program with status {status}")
        if xterm.follow(term.output) != start_on:
            fail(f"{name}: the terminal's own setting was not put back at the end")
    finally:
        term.kill()


PROGRAM = os.path.abspath(sys.argv[1])
session(start_on=False)
session(start_on=True)
print("FAIL" if failures else "PASS")
sys.exit(1 if failures else 0)
