"""The HTML report read back with an HTML parser: its tables and charts
against the rank, stability and sensitivity commands for the worked
example, names made of every byte, and output that cannot be written.

    python3 report_test.py SIFTSORT_TOOL
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sift_image import WORKED_EXAMPLE, Page, image  # noqa: E402

TOOL = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, stdout=subprocess.PIPE):
    return subprocess.run([TOOL, *args], stdout=stdout, stderr=subprocess.PIPE)


def tool_json(command, path):
    result = run(command, path, "--format", "json")
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def report_of(path, *options):
    result = run("report", path, *options)
    check(result.returncode == 0, "report exits 0: %r" % result.stderr)
    text = result.stdout.decode("utf-8")
    return text, Page(text)


def rows(page, table):
    check(table in page.tables, "table %s present" % table)
    return page.tables.get(table, [[]])[1:]  # without the heading row


def number_in(cell):
    return int(cell.replace(",", ""))


def check_structure(page, text):
    for tag, attrs in page.elements:
        check(tag not in ("script", "link", "img", "iframe", "object", "embed", "base", "form"),
              "no %s element" % tag)
        for name, value in attrs.items():
            check(not name.startswith("on"), "no event attribute %s" % name)
            if value and "://" in value:
                check(name == "xmlns" and value == "http://www.w3.org/2000/svg", "no address in %s=%s" % (name, value))
    check("url(" not in text and "@import" not in text, "the style loads nothing")
    for chart in ("contribution-chart", "stability-chart"):
        svg = [a for t, a in page.elements if t == "svg" and a.get("id") == chart]
        check(len(svg) == 1, "one %s" % chart)
        if svg:
            check(svg[0].get("role") == "img", chart + " is an image to assistive technology")
            ids = {a.get("id") for _, a in page.elements}
            for ref in svg[0].get("aria-labelledby", "").split():
                check(ref in ids, "%s label %s exists" % (chart, ref))
        check(page.titles.get(chart, "").strip() != "", chart + " has its own title")
        check(page.descs.get(chart, "").strip() != "", chart + " has a text alternative")


def check_worked_example(work):
    path = os.path.join(work, "example.dat")
    with open(path, "wb") as f:
        f.write(WORKED_EXAMPLE)
    text, page = report_of(path)
    check_structure(page, text)
    ranked = tool_json("rank", path)
    stable = tool_json("stability", path)

    crit = rows(page, "criteria-table")
    check([r[0] for r in crit] == [c["name"] for c in ranked["criteria"]], "criteria names")
    check([r[1] for r in crit] == ["%+d" % c["priority"] for c in ranked["criteria"]], "priorities")

    ranking = rows(page, "ranking-table")
    expected = [[("%d=" if o["tied"] else "%d") % o["rank"], o["name"], str(o["score"])] +
                [r["label"] for r in o["ratings"]] for o in ranked["objects"]]
    check(ranking == expected, "ranking table %r" % ranking)
    check([r[1] for r in ranking] == ["Charlie", "Bravo", "Delta", "Alpha"], "the ranking of the worked example")

    # Terms and their bars: one per criterion, in proportion, positive
    # ones right of zero and negative ones left.
    terms = rows(page, "contribution-table")
    lines = [a for t, a in page.elements if t == "line"]
    check(len(lines) == 1, "one zero line")
    zero = float(lines[0]["x1"])
    bars = page.rects.get("contribution-chart", [])
    widths = []
    for p, obj in enumerate(ranked["objects"]):
        want = [r["rating"] * c["priority"] for r, c in zip(obj["ratings"], ranked["criteria"])]
        check(terms[p] == [obj["name"], str(obj["score"])] + ["%+d" % t for t in want], "terms of " + obj["name"])
        mine = [b for b in bars if b.get("data-object") == str(p)]
        check([int(b["data-term"]) for b in mine] == want, "bars of " + obj["name"])
        check(sum(int(b["data-term"]) for b in mine) == obj["score"], "bars of %s add up to its score" % obj["name"])
        widths += [float(b["width"]) / abs(int(b["data-term"])) for b in mine]
        # Positive terms run right from the zero line, negative ones left,
        # each starting where the one before ended.
        right = left = zero
        for b in mine:
            term, x, w = int(b["data-term"]), float(b["x"]), float(b["width"])
            if term > 0:
                check(abs(x - right) < 0.2, "positive term of %s starts where the last ended" % obj["name"])
                right = x + w
            else:
                check(abs(x + w - left) < 0.2, "negative term of %s ends where the last began" % obj["name"])
                left = x
    check(max(widths) - min(widths) < 0.01, "bar lengths in proportion to the terms")

    # Stability: table, bars and central priorities from the same counts.
    shares = rows(page, "stability-table")
    rank_bars = page.rects.get("stability-chart", [])
    for p, obj in enumerate(stable["objects"]):
        counts = obj["rank_settings"]
        cells = shares[p][2:]
        check([number_in(c.split("\n")[-1]) for c in cells] == counts, "stability counts of " + obj["name"])
        mine = [b for b in rank_bars if b.get("data-object") == str(p)]
        check([int(b["data-rank"]) for b in mine] == [r + 1 for r, c in enumerate(counts) if c],
              "one stability bar piece per rank taken by " + obj["name"])
        check([int(b["data-settings"]) for b in mine] == [c for c in counts if c], "bar pieces carry the counts")
        total = sum(float(b["width"]) for b in mine)
        check(abs(total - 740) < 0.5, "the bar of %s spans all settings (%s)" % (obj["name"], total))
        for b in mine:
            check(abs(float(b["width"]) - 740 * int(b["data-settings"]) / stable["settings"]) < 0.2,
                  "piece in proportion")
    check(sum(stable["objects"][0]["rank_settings"]) == stable["settings"], "counts add up")
    central = rows(page, "central-table")
    leading = [o for o in stable["objects"] if o["central_priorities"] is not None]
    check([r[0] for r in central] == [o["name"] for o in leading], "central priorities: the objects first somewhere")
    for r, o in zip(central, leading):
        check(number_in(r[1]) == o["rank_settings"][0], "first-in count of " + o["name"])
        check(r[2:] == ["%+.1f" % m for m in o["central_priorities"]], "central priorities of " + o["name"])
    verdicts = re.findall(r'<p class="verdict">([^<]*)</p>', text)
    check(stable["verdict"] in verdicts, "the verdict %r" % stable["verdict"])
    check(stable["verdict"].startswith("Charlie is first in 77.0 % of the 100 settings within 2 steps"),
          "the verdict of the worked example")

    # Sensitivity: the same phrases as the sensitivity command.
    md = run("sensitivity", path, "--format", "markdown").stdout.decode()
    winner = re.findall(r"^- (Priority|Rating) change: (.*)$", md, re.M)
    sens = rows(page, "sensitivity-table")
    check(sens[0][1:] == [winner[0][1], winner[1][1]], "winner's smallest changes %r" % sens[0])
    neighbours = md.split("## Neighbouring ranks")[1].split("## Leaving out")[0]
    table_rows = [r for r in neighbours.splitlines() if re.match(r"^\| \d", r)]
    for html_row, md_row in zip(sens[1:], table_rows):
        cells = [c.strip() for c in md_row.strip("|").split("|")]
        check(html_row[0] == cells[0] + " over " + cells[1], "pair %r" % html_row[0])
        check(html_row[1:] == cells[3:5], "changes for %r" % html_row[0])
    check(len(sens) == 1 + len(table_rows) and len(table_rows) == 3, "a row for the winner and each neighbouring pair")

    # The same page on standard output and in a file, and with --within.
    out = os.path.join(work, "example.html")
    check(run("report", path, "-o", out).returncode == 0, "report -o")
    with open(out, encoding="utf-8") as f:
        check(f.read() == text, "-o writes what standard output shows")
    wide_text, wide = report_of(path, "--within", "8")
    check("of the 729 settings within 8 steps" in wide_text, "--within reaches the stability section")


def check_hostile_names(work):
    every = bytes(range(1, 256))
    crit = [(every[i:i + 40], (-1) ** i * (1 + i % 9)) for i in range(0, 255, 40)]
    names = [every[i:i + 50] for i in range(0, 255, 50)] + [b"<script>alert(1)</script>", b"a & b \"q\" 'x' </td>"]
    objects = [(n, [1 + (j + k) % 5 for k in range(len(crit))]) for j, n in enumerate(names)]
    path = os.path.join(work, "<b>&\"'.dat")
    with open(path, "wb") as f:
        f.write(image(crit, objects))
    result = run("report", path, "--within", "1")
    check(result.returncode == 0, "report of hostile names: %r" % result.stderr)
    raw = result.stdout
    text = raw.decode("utf-8")  # fails the test when not UTF-8
    check(not re.search("[\x00-\x09\x0b-\x1f\x7f\x80-\x9f]", text), "no control character in the page")
    page = Page(text)
    check_structure(page, text)
    allowed = {"html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3", "p", "main", "section",
               "table", "thead", "tbody", "tr", "th", "td", "span", "figure", "figcaption", "svg", "desc", "rect",
               "text", "line", "ul", "li", "br", "footer"}
    tags = {t for t, _ in page.elements}
    check(tags <= allowed, "only the page's own elements: %r" % (tags - allowed))
    counts = {}
    for t, _ in page.elements:
        counts[t] = counts.get(t, 0) + 1
    rects = sum(len(r) for r in page.rects.values())
    check(counts.get("title", 0) == 1 + 2 + rects, "titles: the page's, each chart's and each bar's, no more")
    ranked = tool_json("rank", path)
    want = [o["name"] for o in ranked["objects"]]
    check([r[1] for r in rows(page, "ranking-table")] == want, "object names read back as the tool prints them")
    check([r[0] for r in rows(page, "criteria-table")] == [c["name"] for c in ranked["criteria"]],
          "criterion names read back")
    check(len(rows(page, "ranking-table")) == len(objects), "one row per object")
    check("<script>" not in text and "</td>'" not in text, "markup in names stays text")
    page_title = re.search(r"<title>([^<]*)</title>", text)
    check(page_title is not None and page_title.group(1) == "Decision record: &lt;b&gt;&amp;&quot;&#39;.dat",
          "the file name is escaped in the page title")

    # Controls that turn a line round would make the file name read
    # backwards: each shows as its code point.
    turned = os.path.join(work, "plan\u202egnp.\u2066x\u2069\u200f\u061c.dat")
    with open(turned, "wb") as f:
        f.write(image(crit, objects))
    result = run("report", turned, "--within", "1")
    text = result.stdout.decode("utf-8")
    check(result.returncode == 0, "report of a name with bidi controls: %r" % result.stderr)
    check(not re.search("[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]", text), "no bidi control in the page")
    check("Data file: plan[U+202E]gnp.[U+2066]x[U+2069][U+200F][U+061C].dat</p>" in text,
          "bidi controls in the file name show as code points")


def check_write_errors(work):
    path = os.path.join(work, "example.dat")
    full = run("report", path, "-o", "/dev/full")
    check(full.returncode == 1 and b"cannot write" in full.stderr, "-o /dev/full gives status 1")
    missing = run("report", path, "-o", os.path.join(work, "no", "such", "dir.html"))
    check(missing.returncode == 1 and b"cannot write" in missing.stderr, "-o into a missing directory gives 1")
    with open("/dev/full", "wb") as devfull:
        for command in (["report", path], ["stability", path]):
            result = run(*command, stdout=devfull)
            check(result.returncode == 1 and b"cannot write" in result.stderr,
                  "%s to a full standard output gives status 1" % command[0])


def main():
    with tempfile.TemporaryDirectory(prefix="siftsort-report-") as work:
        check_worked_example(work)
        check_hostile_names(work)
        check_write_errors(work)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("report: every check passed")


main()
