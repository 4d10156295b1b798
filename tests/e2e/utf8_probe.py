"""The checks behind utf8_probe_test.sh: python3 utf8_probe.py PROGRAM

With a locale that is not UTF-8 the program asks the terminal whether it
shows UTF-8. Fake terminals answer: one that moved two columns for the
two-byte character (an 8-bit terminal), one that moved one (it shows
UTF-8), ones that moved none or three, one that wrapped to the next row,
one that never answers. Each types keys before and around its answer: the
about page's key, Insert (a new criterion) and a name; the name must reach
the field. Only the one-column move counts as UTF-8. A lone Esc typed as
the wait runs out is a key like any other. With a UTF-8 locale nothing is
asked."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_terminal import REQUEST, FakeTerminal  # noqa: E402

NAME = b"Zq7"
BOX = "\u2550".encode()  # the double horizontal line in UTF-8
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def answers(before, after):
    """A terminal whose cursor stood at before (row, column) and at after
    once it had shown the character; None: it never answers."""
    def answer(n, _output):
        if before is None:
            # Keys typed while the program waits in vain.
            return b" \x1b[2~" + NAME if n == 1 else b""
        if n == 0:
            return b" \x1b[2~\x1b[%d;%dR" % before
        if n == 1:
            return NAME[:2] + b"\x1b[%d;%dR" % after + NAME[2:]
        return b""
    return answer


def after_probe(output):
    """What the program sent once the probe was over."""
    at = output.rfind(REQUEST)
    return output[at + len(REQUEST):] if at >= 0 else output


def multibyte(data):
    return any(b >= 0x80 for b in data)


def run(name, env, moves, expect_utf8, expect_request=True):
    print("-- " + name)
    term = FakeTerminal([PROGRAM], env=env, answer=answers(*moves))
    try:
        started = time.monotonic()
        term.settle()
        if not expect_request:
            term.type(b" \x1b[2~" + NAME)
        term.read_until(NAME)
        term.settle()
        out = term.output
        if expect_request and out.count(REQUEST) != 2:
            fail(f"{name}: {out.count(REQUEST)} cursor-position requests, expected 2")
        if not expect_request and REQUEST in out:
            fail(f"{name}: the terminal was asked although the locale is UTF-8")
        shown = after_probe(out) if expect_request else out
        if expect_utf8:
            if BOX not in shown:
                fail(f"{name}: the box is not drawn in UTF-8")
        elif multibyte(shown):
            at = next(i for i, b in enumerate(shown) if b >= 0x80)
            fail(f"{name}: bytes above 7Fh sent to a terminal that does not show UTF-8: {shown[at - 10:at + 10]!r}")
        if NAME not in shown:
            fail(f"{name}: the keys typed around the answer did not reach the name field")
        status = term.end()
        if status != 0:
            fail(f"{name}: Ctrl-C ended the program with status {status}")
        print(f"   first screen after {time.monotonic() - started:.2f} s (with the settling waits)")
    finally:
        term.kill()


def escape_at_the_deadline():
    """The about page's key and Ctrl-F (the menu) come with the first
    answer; the second answer never comes, and a lone Esc arrives instead,
    still undecided (answer or key?) when the wait runs out. It must close
    the menu, so that Insert and the name then reach a new criterion."""
    name = "a lone Esc at the probe's deadline"
    print("-- " + name)

    def answer(n, _output):
        return b" \x06\x1b[5;1R" if n == 0 else b"\x1b" if n == 1 else b""
    term = FakeTerminal([PROGRAM], env={"LANG": "C"}, answer=answer)
    try:
        term.settle()
        if term.requests != 2:
            fail(f"{name}: {term.requests} cursor-position requests, expected 2")
        mark = len(term.output)
        term.type(b"\x1b[2~" + NAME)
        if not term.read_until(NAME, mark):
            fail(f"{name}: the Esc was lost: the menu stayed open and the name went nowhere")
        status = term.end()
        if status != 0:
            fail(f"{name}: Ctrl-C ended the program with status {status}")
    finally:
        term.kill()


PROGRAM = os.path.abspath(sys.argv[1])
C = {"LANG": "C"}
run("8-bit terminal (two columns)", C, ((5, 1), (5, 3)), expect_utf8=False)
run("UTF-8 terminal (one column)", C, ((5, 1), (5, 2)), expect_utf8=True)
run("a terminal that does not move", C, ((5, 1), (5, 1)), expect_utf8=False)
run("a terminal that moves three columns", C, ((5, 1), (5, 4)), expect_utf8=False)
run("a terminal that wraps to the next row", C, ((5, 80), (6, 1)), expect_utf8=False)
run("a terminal that never answers", C, (None, None), expect_utf8=False)
run("UTF-8 locale: no question", {"LANG": "C.UTF-8"}, (None, None), expect_utf8=True, expect_request=False)
escape_at_the_deadline()
print("FAIL" if failures else "PASS")
sys.exit(1 if failures else 0)
