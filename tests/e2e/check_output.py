"""Checks what the program sent to its terminal while it showed the names
of make_image.py's "controls" data set:

    python3 check_output.py LOG

None of the control bytes in the names may reach the terminal as they
are: the output must be valid UTF-8 with no BEL, DEL or C1 control, no
operating-system command (ESC ]), no screen erase but the one of the
terminal's own clear (ESC [ H ESC [ 2 J), and none of the names' control
runs with their neighbouring letters; the glyphs that stand for the
control bytes must be there. Prints each problem and ends with status 1
if there is one.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_image  # noqa: E402

# Code page 437 glyphs of the control bytes that the names hold.
GLYPHS = {0x07: "\u2022", 0x08: "\u25d8", 0x09: "\u25cb", 0x0A: "\u25d9",
          0x0D: "\u266a", 0x1B: "\u2190", 0x7F: "\u2302", 0x9B: "\u00a2"}

CONTEXT = 3


def is_control(b):
    return b < 0x20 or b == 0x7F or 0x80 <= b < 0xA0


def control_runs(name):
    """Each run of control bytes in the name with up to three plain bytes
    on either side: bytes the program has no reason to send in a row."""
    runs, i = [], 0
    while i < len(name):
        if not is_control(name[i]):
            i += 1
            continue
        j = i
        while j < len(name) and is_control(name[j]):
            j += 1
        runs.append(name[max(0, i - CONTEXT):j + CONTEXT])
        i = j
    return runs


def problems(raw):
    found = []
    for name, *_ in make_image.CONTROL_CRITERIA + make_image.CONTROL_OBJECTS:
        for run in control_runs(name):
            if run in raw:
                found.append("raw bytes from a name: %r" % run)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        found.append("not UTF-8 at offset %d: %r" % (e.start, raw[e.start:e.start + 8]))
        text = raw.decode("utf-8", "replace")
    for what, char in (("BEL", "\x07"), ("DEL", "\x7f")):
        if char in text:
            found.append("%s sent %d times" % (what, text.count(char)))
    c1 = sorted({"%02X" % ord(c) for c in text if 0x80 <= ord(c) < 0xA0})
    if c1:
        found.append("C1 controls sent: " + " ".join(c1))
    if "\x1b]" in text:
        found.append("an operating-system command (ESC ]) sent")
    if "\x1b[2J" in text.replace("\x1b[H\x1b[2J", ""):
        found.append("a screen erase (ESC [ 2 J) sent other than with the cursor home")
    for byte, glyph in sorted(GLYPHS.items()):
        if glyph not in text:
            found.append("no glyph %s (U+%04X) for %02Xh" % (glyph, ord(glyph), byte))
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_output.py LOG")
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    if not raw:
        print("nothing was recorded")
        sys.exit(1)
    found = problems(raw)
    for p in found:
        print(p)
    sys.exit(1 if found else 0)
