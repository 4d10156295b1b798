"""The group's page read back with an HTML parser: its tables and charts
against the group command's JSON for a group of three, the page shown in
headless Chromium (when there is one), and hostile names escaped.

    python3 group_report_test.py SIFTSORT_TOOL [browser]

With "browser" it shows the page in headless Chromium only, and exits 77
(skipped) when no chromium can be found.
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sift_image import Page, image  # noqa: E402

TOOL = sys.argv[1]
BROWSER = sys.argv[2:] == ["browser"]
SKIPPED = 77
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    return subprocess.run([TOOL, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def rows(page, table):
    check(table in page.tables, "table %s present" % table)
    return page.tables.get(table, [[]])[1:]


def attrs_of(page, tag, cls):
    return [a for t, a in page.elements if t == tag and a.get("class") == cls]


# Three members on the same criteria and objects, each file in its own order.
MEMBERS = {
    "finance": image([(b"Price", -8), (b"Quality", 5), (b"Support", 2)],
                     [(b"Alpha", [4, 3, 2]), (b"Bravo", [2, 5, 1]), (b"Charlie", [5, 5, 5]), (b"Delta", [1, 3, 2])]),
    "support": image([(b"Quality", 7), (b"Price", -2), (b"Support", 4)],
                     [(b"Delta", [3, 1, 2]), (b"Bravo", [1, 2, 1]), (b"Charlie", [4, 5, 5]), (b"Alpha", [3, 4, 4])]),
    "ops": image([(b"Price", 1), (b"Quality", 5), (b"Support", 5)],
                 [(b"Alpha", [4, 3, 3]), (b"Bravo", [2, 4, 1]), (b"Charlie", [5, 4, 4]), (b"Delta", [1, 3, 3])]),
}


def priority(value):
    """A scaled priority as the page prints it: +9, -2.6."""
    return "%+d" % round(value) if abs(value - round(value)) < 1e-9 else "%+.1f" % value


def points(value):
    """A member's scaled score: 27, or 22.50."""
    return "%d" % round(value) if abs(value - round(value)) < 1e-9 else "%.2f" % value


def check_structure(page, text):
    for tag, attrs in page.elements:
        check(tag not in ("script", "link", "img", "iframe", "object", "embed", "base", "form"), "no %s element" % tag)
        for name, value in attrs.items():
            check(not name.startswith("on"), "no event attribute %s" % name)
            if value and "://" in value:
                check(name == "xmlns" and value == "http://www.w3.org/2000/svg", "no address in %s=%s" % (name, value))
    check("url(" not in text and "@import" not in text, "the style loads nothing")
    ids = {a.get("id") for _, a in page.elements}
    for chart in ("rank-chart", "priority-chart", "stability-chart"):
        svg = [a for t, a in page.elements if t == "svg" and a.get("id") == chart]
        check(len(svg) == 1, "one %s" % chart)
        if svg:
            check(svg[0].get("role") == "img", chart + " is an image to assistive technology")
            for ref in svg[0].get("aria-labelledby", "").split():
                check(ref in ids, "%s label %s exists" % (chart, ref))
        check(page.descs.get(chart, "").strip() != "", chart + " has a text alternative")


def write_members(work, members):
    paths = []
    for name, data in members.items():
        path = os.path.join(work, name + ".ss")
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return paths


def check_group_page(work):
    paths = write_members(work, MEMBERS)
    page_path = os.path.join(work, "group.html")
    result = run("report", *paths, "-o", page_path)
    check(result.returncode == 0, "report of a group exits 0: %r" % result.stderr)
    with open(page_path, encoding="utf-8") as f:
        text = f.read()
    page = Page(text)
    check_structure(page, text)
    got = run("group", *paths, "--format", "json")
    check(got.returncode == 0, "group --format json")
    doc = json.loads(got.stdout)
    members = [m["name"] for m in doc["members"]]
    check(members == ["finance", "support", "ops"], "members named by their files")

    ranking = rows(page, "group-ranking-table")
    want = [[o["rank_text"], o["name"], "%.2f" % o["group_score"], "%.2f" % o["mean_score"], "%.2f" % o["mean_rank"]] +
            ["%s (%s)" % (m["rank_text"], points(m["score"])) for m in o["members"]] for o in doc["ranking"]]
    check(ranking == want, "group ranking table %r against %r" % (ranking, want))
    check([r[1] for r in ranking] == ["Charlie", "Delta", "Alpha", "Bravo"], "the group's order")

    # The dot chart: a dot per member and object at the member's rank, in
    # a column that grows with the rank; its table the same figures.
    dots = attrs_of(page, "circle", "member-rank")
    check(len(dots) == 3 * 4, "a dot for each member and object: %d" % len(dots))
    for p, o in enumerate(doc["ranking"]):
        mine = sorted((int(d["data-member"]), int(d["data-rank"]), float(d["cx"]))
                      for d in dots if d["data-object"] == str(p))
        check([r for _, r, _ in mine] == [m["rank"] for m in o["members"]], "dots of " + o["name"])
        for _, r, x in mine:
            check(abs(x - (20 + 720 * (r - 1) / 3)) < 0.1, "dot of rank %d at its place" % r)
    check(rows(page, "rank-table") == [[o["name"], o["rank_text"]] + [m["rank_text"] for m in o["members"]]
                                       for o in doc["ranking"]], "rank table")
    bars = attrs_of(page, "rect", "group-rank")
    check([int(b["data-rank"]) for b in bars] == [o["rank"] for o in doc["ranking"]], "the group's rank bars")
    for b in bars:
        r = int(b["data-rank"])
        check(abs(float(b["x"]) + 4 - (20 + 720 * (r - 1) / 3)) < 0.1, "group rank %d at its place" % r)

    # Priorities, scaled: a dot per member and criterion, and the spread
    # as a line.
    crit = rows(page, "priority-table")
    for k, r in enumerate(crit):
        given = [m["priorities"][r[0]] for m in doc["members"]]
        scaled = [m["scaled_priorities"][r[0]] for m in doc["members"]]
        group = sum(scaled) / len(scaled)
        check(r[1:] == [priority(w) for w in scaled] + [priority(min(scaled)), priority(max(scaled)), priority(group)],
              "priorities of %s: %r" % (r[0], r))
        line = [a for t, a in page.elements if t == "line" and a.get("data-criterion") == str(k)]
        check(len(line) == 1 and line[0]["data-low"] == priority(min(scaled)) and
              line[0]["data-high"] == priority(max(scaled)), "spread line of " + r[0])
        pts = [int(a["data-priority"]) for a in attrs_of(page, "circle", "member-priority")
               if a["data-criterion"] == str(k)]
        check(pts == given, "priority dots of " + r[0])
    sentences = re.findall(r"<li>([^<]*)</li>", text.split('id="priority-sentences"')[1].split("</ul>")[0])
    check(sentences == [d["sentence"] for d in doc["priority_disagreements"]], "priority sentences")
    check(sentences[0].startswith("Price: finance -9 (typed -8), support -2.6 (typed -2), ops +1.8 (typed +1)"),
          "Price differs in sign, so comes first: %r" % sentences[0])

    ratings = rows(page, "rating-table")
    check([r[:2] for r in ratings] == [[d["object"], d["criterion"]] for d in doc["rating_disagreements"][:10]],
          "the widest rating disagreements")

    kendall = rows(page, "kendall-table")
    check([[r[0], r[1]] for r in kendall] == [[m["name"], str(m["kendall_distance"])] for m in doc["members"]],
          "Kendall distances")
    cross = rows(page, "cross-table")
    check([r[1:] for r in cross] == [[w + ("=" if t else "") for w, t in zip(row, ties)]
                                     for row, ties in zip(doc["winners"]["table"], doc["winners"]["tied"])],
          "member-by-member winners")
    check([r[0] for r in cross] == members, "rows are the members whose priorities")
    verdict = re.findall(r'<p class="verdict" id="cross-verdict">([^<]*)</p>', text)
    check([html.unescape(v) for v in verdict] == [doc["winners"]["sentence"]], "the verdict")

    shares = rows(page, "stability-table")
    pieces = page.rects.get("stability-chart", [])
    settings = doc["stability"]["settings"]
    for p, o in enumerate(doc["stability"]["objects"]):
        counts = o["rank_settings"]
        check([int(c.split("\n")[-1].replace(",", "")) for c in shares[p][2:]] == counts, "stability of " + o["name"])
        mine = [b for b in pieces if b.get("data-object") == str(p)]
        check([int(b["data-settings"]) for b in mine] == [c for c in counts if c], "stability pieces")
        check(abs(sum(float(b["width"]) for b in mine) - 740) < 0.5, "the bar spans all settings")
    # Scaled so that each member's largest is 9: Price -9, -2.6, +1.8 gives
    # -9 to +2 without 0; Quality +5.6, +9, +9 gives +5 to +9; Support
    # +2.25, +5.1, +9 gives +2 to +9.
    check(settings == 11 * 5 * 8, "the settings: %d" % settings)
    check(doc["stability"]["sentence"] in html.unescape(text), "the stability sentence")
    return page_path


def check_hostile_names(work):
    every = bytes(range(1, 256))
    crit = [(every[i:i + 40], 1 + i % 9) for i in range(0, 255, 40)]
    names = [every[i:i + 50] for i in range(0, 255, 50)] + [b"<script>alert(1)</script>", b"a & b \"q\" 'x' </td>"]
    one = image(crit, [(n, [1 + (j + k) % 5 for k in range(len(crit))]) for j, n in enumerate(names)])
    two = image(crit, [(n, [1 + (j * k) % 5 for k in range(len(crit))]) for j, n in enumerate(names)])
    paths = write_members(work, {"<b>&\"'1": one, "x\x1b[2J": two})
    result = run("report", *paths, "--names", b"<script>x</script>,\x1b[31m\xff&amp;")
    check(result.returncode == 0, "group page of hostile names: %r" % result.stderr)
    text = result.stdout.decode("utf-8")
    check(not re.search("[\x00-\x09\x0b-\x1f\x7f\x80-\x9f]", text), "no control character in the page")
    page = Page(text)
    check_structure(page, text)
    allowed = {"html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3", "p", "main", "section",
               "table", "thead", "tbody", "tr", "th", "td", "span", "figure", "figcaption", "svg", "desc", "rect",
               "text", "line", "ul", "li", "br", "footer", "circle", "div"}
    tags = {t for t, _ in page.elements}
    check(tags <= allowed, "only the page's own elements: %r" % (tags - allowed))
    doc = json.loads(run("group", *paths, "--names", b"<script>x</script>,\x1b[31m\xff&amp;", "--format", "json").stdout)
    check([r[1] for r in rows(page, "group-ranking-table")] == [o["name"] for o in doc["ranking"]],
          "object names read back as the tool prints them")
    check([r[0] for r in rows(page, "priority-table")] == list(doc["members"][0]["priorities"]),
          "criterion names read back")
    check(rows(page, "kendall-table")[0][0] == "<script>x</script>", "a member's name read back as given")
    check(rows(page, "kendall-table")[1][0] == "\ufffd[31m\ufffd&amp;", "control bytes and bad UTF-8 replaced")


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else None


def check_in_chromium(work, page_path):
    """Chromium lays the page out and builds the same dots and bars."""
    chromium = find_chromium()
    if not chromium:
        return False
    argv = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "profile"),
            "--dump-dom", "file://" + page_path]
    if os.geteuid() == 0:
        argv.insert(2, "--no-sandbox")
    dom = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(dom.returncode == 0, "chromium --dump-dom: %s" % dom.stderr[-400:])
    parsed = Page(dom.stdout.decode("utf-8"))
    check(len(attrs_of(parsed, "circle", "member-rank")) == 12, "the browser built every rank dot")
    check(len(attrs_of(parsed, "circle", "member-priority")) == 9, "and every priority dot")
    check(len(parsed.rects.get("stability-chart", [])) > 0, "and the stability bars")
    check(parsed.tables.get("cross-table", [])[1:] != [], "and the member-by-member table")
    return True


def main():
    with tempfile.TemporaryDirectory(prefix="siftsort-group-report-") as work:
        if BROWSER:
            paths = write_members(work, MEMBERS)
            page_path = os.path.join(work, "group.html")
            subprocess.run([TOOL, "report", *paths, "-o", page_path], check=True)
            if not check_in_chromium(work, page_path):
                print("SKIP: chromium not found; install Debian's chromium to run this test")
                sys.exit(SKIPPED)
        else:
            check_group_page(work)
            check_hostile_names(work)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("group page%s: every check passed" % (" in chromium" if BROWSER else ""))


main()
