"""Speed of `siftsort-tool group` beside `siftsort-tool stability` over the
same number of settings, and of the member-by-member table.

The group: ten members of ten criteria and twenty objects. On each
criterion the members' priorities run over as many values as the
stability benchmark's data set does within WITHIN steps, so that both
count the same settings: all of one sign ("same signs"), or on four
criteria across 0 ("crossing signs"). Their ratings are the stability data
set's, each moved a step up or down by three members in ten ("near one
view"), or drawn at random for each member ("independent"): then the
group's first two objects trade the lead often. The group's summed ratings
need shorter pieces of the two fastest digits than one person's do (see
longest_second in tool/analysis/stability.cpp), which is most of what it
costs beyond stability. Both commands run on one thread, best of five. The
member-by-member table is timed alone, by bench/group_cross.cpp built
against the tool's analysis.

The crossing worst case (four members, every criterion's signs crossing)
runs once on WORST_JOBS threads (default 15) against the 10 s target.

    python3 bench/group_bench.py [BUILD_DIR [WITHIN [WORST_JOBS]]]
"""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from stability_bench import PRIORITIES, write_data_file  # noqa: E402

MEMBERS = 10
OBJECTS = 20
WITHIN = int(sys.argv[2]) if len(sys.argv) > 2 else 3
WORST_JOBS = int(sys.argv[3]) if len(sys.argv) > 3 else 15
WORST_LIMIT = 600


def stability_span(w):
    """The priorities stability tries for a typed priority w."""
    sign = 1 if w > 0 else -1
    return [sign * m for m in range(max(1, abs(w) - WITHIN), min(9, abs(w) + WITHIN) + 1)]


def member_image(priorities, ratings):
    crit = [(b"Criterion %d" % (k + 1)).ljust(40) + b"\0" + struct.pack("<b", w) for k, w in enumerate(priorities)]
    crit += [bytes(42)] * (11 - len(crit))
    objs = [(b"Option %02d" % (j + 1)).ljust(50) + b"\0" + struct.pack("<10b", *r) + b"\0" + struct.pack("<h", 2000)
            for j, r in enumerate(ratings)]
    objs += [bytes(64)] * (21 - len(objs))
    return b"S&S1a" + b"".join(crit) + b"".join(objs)


def base_ratings():
    """The stability data set's ratings (stability_bench.write_data_file)."""
    rnd = random.Random(2026)
    return [[rnd.randint(1, 5) for _ in PRIORITIES] for _ in range(OBJECTS)]


def write_group(work, crossing, independent):
    """Each criterion's values: those stability tries, or for four criteria
    when crossing, as many from below 0 to above it."""
    rnd = random.Random(2121)
    spans = []
    for k, w in enumerate(PRIORITIES):
        values = len(stability_span(w))
        if crossing and k % 3 == 0:
            spans.append([v for v in range(-(values // 2), values - values // 2 + 1) if v != 0])
        else:
            spans.append(stability_span(w))
    paths = []
    for m in range(MEMBERS):
        # The first two members hold each span's ends; the rest fall within.
        # Each member gives some criterion 9 in size, so that the group's
        # scaling (each member's largest to 9) leaves the spans as they are:
        # member 0 holds the high end of criterion 2's span (+9), member 1
        # its low end and the ends of 4 and 7 (-9, +9), the rest +9 on 2.
        priorities = [s[0] if m == 0 else s[-1] if m == 1 else rnd.choice(s) for s in spans]
        if m == 0:
            priorities[2] = spans[2][-1]
        elif m == 1:
            priorities[2] = spans[2][0]
        else:
            priorities[2] = spans[2][-1]
        assert max(abs(w) for w in priorities) == 9, priorities
        if independent:
            ratings = [[rnd.randint(1, 5) for _ in PRIORITIES] for _ in range(OBJECTS)]
        else:
            ratings = [[min(5, max(1, r + (rnd.choice((-1, 1)) if rnd.random() < 0.3 else 0))) for r in row]
                       for row in base_ratings()]
        path = os.path.join(work, "member%02d.ss" % m)
        with open(path, "wb") as f:
            f.write(member_image(priorities, ratings))
        paths.append(path)
    return paths


def worst_case(tool, work):
    """Four members, ten criteria, every criterion's signs crossing (two
    members give +9 ... and two -9 ...), twenty objects: by default the
    first place alone, by subdivision. Timed once, with a limit."""
    rnd = random.Random(10)
    paths = []
    for m in range(4):
        sign = 1 if m % 2 == 0 else -1
        priorities = [sign * 9] + [sign * rnd.choice((9, 7, 5, 3)) * (1 if k % 3 else -1) for k in range(1, 10)]
        ratings = [[rnd.randint(1, 5) for _ in range(10)] for _ in range(OBJECTS)]
        path = os.path.join(work, "worst%d.ss" % m)
        with open(path, "wb") as f:
            f.write(member_image(priorities, ratings))
        paths.append(path)
    started = time.perf_counter()
    try:
        result = subprocess.run([tool, "group", *paths, "--jobs", str(WORST_JOBS), "--format", "json"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=WORST_LIMIT)
    except subprocess.TimeoutExpired:
        print("crossing worst case (4 members, 10 criteria, 20 objects), %d threads: not done in %d s "
              "(target 10 s on 15 threads)" % (WORST_JOBS, WORST_LIMIT))
        return
    took = time.perf_counter() - started
    doc = json.loads(result.stdout)
    print("crossing worst case (4 members, 10 criteria, 20 objects), %s settings, %s, %d threads: %.1f s "
          "(target 10 s on 15 threads)" % (format(doc["stability"]["settings"], ","),
                                          "first place alone" if doc["stability"]["first_only"] else "full table",
                                          WORST_JOBS, took))


def best_of(runs, argv):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - started)
        if result.returncode != 0:
            raise SystemExit("bench: %s failed" % " ".join(argv))
    return min(times), result.stdout


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    tool = os.path.join(build, "tool", "siftsort-tool")
    with tempfile.TemporaryDirectory(prefix="siftsort-group-bench-") as work:
        single = os.path.join(work, "single.ss")
        write_data_file(single)
        base, _ = best_of(5, [tool, "stability", single, "--within", "0", "--jobs", "1", "--format", "json"])
        stability, out = best_of(5, [tool, "stability", single, "--within", str(WITHIN), "--jobs", "1", "--format",
                                     "json"])
        want = json.loads(out)["settings"]
        print("stability, %s settings, 1 thread: %.3f s (start-up and load %.3f s)" % (format(want, ","), stability,
                                                                                    base))
        for crossing, independent in ((False, False), (True, False), (False, True), (True, True)):
            paths = write_group(os.path.join(work), crossing, independent)
            group, out = best_of(5, [tool, "group", *paths, "--jobs", "1", "--format", "json"])
            settings = json.loads(out)["stability"]["settings"]
            assert settings == want, settings
            print("group of %d, %s, %s: %.3f s, %.2fx stability (target at most 1.2x)" %
                  (MEMBERS, "crossing signs" if crossing else "same signs",
                   "independent ratings" if independent else "ratings near one view", group, group / stability))
        worst_case(tool, work)
        cross = os.path.join(work, "group_cross")
        sources = ["bench/group_cross.cpp", "tool/analysis/group.cpp", "datafile/format.cpp", "model/tables.cpp",
                   "platform/cp437.cpp", "platform/utf8.cpp"]
        subprocess.run(["c++", "-std=c++20", "-O2", "-I", ROOT, *[os.path.join(ROOT, s) for s in sources], "-o",
                        cross], check=True)
        millis = float(subprocess.run([cross, *paths], stdout=subprocess.PIPE, check=True, text=True).stdout.split()[0])
        print("member-by-member table of %d members: %.3f ms (target under 10 ms)" % (MEMBERS, millis))


if __name__ == "__main__":
    main()
