"""The report of the worked example in a real browser: headless Chromium
lays it out and paints it; the DOM it built holds the charts' bars, and the
screenshot shows each criterion's colour and the rank colours.

    python3 report_browser_test.py SIFTSORT_TOOL [SCREENSHOT.png]

Exits 77 (skipped) only when no chromium can be found.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sift_image import WORKED_EXAMPLE, Page  # noqa: E402

SKIPPED = 77
WIDTH, HEIGHT = 1000, 2600


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else None


def browser(chromium, profile, *args):
    argv = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--hide-scrollbars",
            "--window-size=%d,%d" % (WIDTH, HEIGHT), *args]
    if os.geteuid() == 0:
        argv.insert(2, "--no-sandbox")
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


def png_pixels(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 255
            elif kind == 2:
                cur[i] = (cur[i] + b) & 255
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(cur))
        previous = cur
    return width, height, rows, channels


def colour_counts(rows, channels, wanted):
    counts = dict.fromkeys(wanted, 0)
    for row in rows:
        for x in range(0, len(row), channels):
            rgb = row[x:x + 3]
            if rgb in counts:
                counts[rgb] += 1
    return counts


def main():
    tool = sys.argv[1]
    keep = sys.argv[2] if len(sys.argv) > 2 else None
    chromium = find_chromium()
    if not chromium:
        print("SKIP: chromium not found; install Debian's chromium to run this test")
        sys.exit(SKIPPED)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory(prefix="siftsort-browser-") as work:
        data = os.path.join(work, "example.dat")
        with open(data, "wb") as f:
            f.write(WORKED_EXAMPLE)
        page = os.path.join(work, "report.html")
        subprocess.run([tool, "report", data, "-o", page], check=True)
        url = "file://" + page

        dom = browser(chromium, os.path.join(work, "profile-dom"), "--dump-dom", url)
        check(dom.returncode == 0, "chromium --dump-dom: %s" % dom.stderr[-400:])
        parsed = Page(dom.stdout.decode("utf-8"))
        terms = [r for r in parsed.rects.get("contribution-chart", []) if r.get("class") == "term"]
        check(len(terms) == 4 * 3, "a term bar for each object and criterion in the browser's DOM: %d" % len(terms))
        for p in range(4):
            mine = [r for r in terms if r.get("data-object") == str(p)]
            check(len({r.get("fill") for r in mine}) == 3, "three criterion colours in the bar of object %d" % p)
        shares = [r for r in parsed.rects.get("stability-chart", []) if r.get("class") == "share"]
        # Charlie takes ranks 1 to 3, Bravo and Delta 1 to 3, Alpha only 4.
        per_object = [len([r for r in shares if r.get("data-object") == str(p)]) for p in range(4)]
        check(per_object == [3, 3, 3, 1], "stability bar pieces per object %r" % per_object)
        check(all(float(r["width"]) > 0 for r in terms + shares), "every bar has a width")

        shot = os.path.join(work, "report.png")
        result = browser(chromium, os.path.join(work, "profile-shot"), "--screenshot=" + shot, url)
        check(result.returncode == 0 and os.path.exists(shot), "chromium --screenshot: %s" % result.stderr[-400:])
        if os.path.exists(shot):
            with open(shot, "rb") as f:
                png = f.read()
            width, height, rows, channels = png_pixels(png)
            check((width, height) == (WIDTH, HEIGHT), "screenshot size %dx%d" % (width, height))
            wanted = {bytes.fromhex(h): h for h in ("4e79a7", "f28e2b", "e15759", "08306b")}
            counts = colour_counts(rows, channels, wanted)
            for rgb, name in wanted.items():
                # A bar is 18 pixels high and at least a few dozen long.
                check(counts[rgb] > 300, "#%s painted (%d pixels)" % (name, counts[rgb]))
            if keep:
                shutil.copyfile(shot, keep)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("report in chromium: every check passed")


main()
