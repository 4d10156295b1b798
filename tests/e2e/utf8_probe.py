"""The checks behind utf8_probe_test.sh: python3 utf8_probe.py PROGRAM

With a locale that is not UTF-8 the program asks the terminal whether it
shows UTF-8. Three fake terminals answer: one that moved two columns for
the two-byte character (an 8-bit terminal), one that moved one (it shows
UTF-8), one that never answers. Each types keys before and around its
answer: the about page's key, Insert (a new criterion) and a name; the
name must reach the field. With a UTF-8 locale nothing is asked."""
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


def answers(moved):
    """A terminal whose cursor stood at row 5, column 1 and moved by moved
    columns for the character; None: it never answers."""
    def answer(n, _output):
        if moved is None:
            # Keys typed while the program waits in vain.
            return b" \x1b[2~" + NAME if n == 1 else b""
        if n == 0:
            return b" \x1b[2~\x1b[5;1R"
        if n == 1:
            return NAME[:2] + b"\x1b[5;%dR" % (1 + moved) + NAME[2:]
        return b""
    return answer


def after_probe(output):
    """What the program sent once the probe was over."""
    at = output.rfind(REQUEST)
    return output[at + len(REQUEST):] if at >= 0 else output


def multibyte(data):
    return any(b >= 0x80 for b in data)


def run(name, env, moved, expect_utf8, expect_request=True):
    print("-- " + name)
    term = FakeTerminal([PROGRAM], env=env, answer=answers(moved))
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


PROGRAM = os.path.abspath(sys.argv[1])
run("8-bit terminal (two columns)", {"LANG": "C"}, 2, expect_utf8=False)
run("UTF-8 terminal (one column)", {"LANG": "C"}, 1, expect_utf8=True)
run("a terminal that never answers", {"LANG": "C"}, None, expect_utf8=False)
run("UTF-8 locale: no question", {"LANG": "C.UTF-8"}, None, expect_utf8=True, expect_request=False)
print("FAIL" if failures else "PASS")
sys.exit(1 if failures else 0)
