"""The check behind paste_bells_test.sh: python3 paste_bells.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_terminal import FakeTerminal  # noqa: E402

PASTE = 5000     # far more than any name field holds
INSERT = b"\x1b[2~"


def main():
    term = FakeTerminal([os.path.abspath(sys.argv[1])], env={"LANG": "C.UTF-8"})
    try:
        term.settle()
        term.type(b" ")        # past the about page
        term.settle()
        term.type(INSERT)      # a new criterion: its name field
        term.settle()
        before = len(term.output)
        term.type(b"a" * PASTE)
        shown = term.read_until(b"a" * 20, before)
        term.settle()
        pasted = term.output[before:]
        if not shown:
            print("FAIL: the name field did not show the pasted text")
            return 1
        bells = pasted.count(b"\x07")
        print(f"{PASTE} characters pasted into a name field: {bells} bells")
        if bells == 0:
            print("FAIL: a full field rang no bell")
            return 1
        if bells >= 10:
            print("FAIL: one bell for each rejected character, or nearly")
            return 1
        status = term.end()
        if status != 0:
            print(f"FAIL: Ctrl-C ended the program with status {status}")
            return 1
    finally:
        term.kill()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
