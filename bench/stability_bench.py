"""Speed of `siftsort-tool stability` beside two NumPy yardsticks, run from
bench/bench.py (or alone: python3 bench/stability_bench.py [BUILD_DIR]
[--cpu N], N a core for every one-thread run, the yardsticks' too).

Three data files, ten criteria and twenty objects each:
- the bench file: priorities of 3 to 7 in size (2 steps either way give
  5^10 = 9,765,625 settings), ratings from a fixed seed;
- a contested file: priorities +7 -3 +5 +9 -1 +4 -6 +2 +8 -5 (cut at 1 and
  9, so 2,250,000 settings within 2), ratings from another seed;
- a level file: every object rated 3 on everything (one long tie).

Measured, each at least 5 times (min / median / max): the full table
within 2 on one thread, by the tool and by both yardsticks
(bench/stability_numpy.py, every setting's priorities multiplied out, and
bench/stability_numpy_halves.py, the two halves of the criteria tabulated
apart and added by broadcasting; the tool, this fair one and the count
inside one process in turn, run after run), whose counts must equal the
tool's: the yardsticks time their counting alone, so the tool is started
directly (not through GNU time or taskset, which would add their own
starts) and is also set beside them by its count inside one process; the
whole space (--within 8) on every core; the first place alone
(--first) over the whole space on one thread and on every core; peak
memory at several D; inside one process (bench/stability_kernels.cpp),
each build of the count within 2 (the walk's and the block count's, runs
alternated), the block count's over the whole space on one thread, and
the clock, measured by a chain of dependent adds, for cycles per setting; instructions per setting from
`perf stat` where the machine has counters, else from callgrind (which
hides AVX-512, so it counts the AVX2 build).
"""
import contextlib
import json
import os
import random
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NUMPY_PYTHON = "/usr/bin/python3"  # Debian's python3-numpy belongs to it
PRIORITIES = [5, -4, 7, 3, -6, 5, -3, 6, 4, -5]
CONTESTED = [7, -3, 5, 9, -1, 4, -6, 2, 8, -5]
OBJECTS = 20
RUNS = 5


def write_tables(path, priorities, rows):
    crit = [(b"Criterion %d" % (k + 1)).ljust(40) + b"\0" + struct.pack("<b", w) for k, w in enumerate(priorities)]
    crit += [bytes(42)] * (11 - len(crit))
    objs = [(b"Option %02d" % (j + 1)).ljust(50) + b"\0" + struct.pack("<10b", *r) + b"\0" + struct.pack("<h", 2000)
            for j, r in enumerate(rows)]
    objs += [bytes(64)] * (21 - len(objs))
    with open(path, "wb") as f:
        f.write(b"S&S1a" + b"".join(crit) + b"".join(objs))


def write_data_file(path):
    rnd = random.Random(2026)
    write_tables(path, PRIORITIES, [[rnd.randint(1, 5) for _ in PRIORITIES] for _ in range(OBJECTS)])


def write_contested_file(path):
    rnd = random.Random(7)
    write_tables(path, CONTESTED, [[rnd.randint(1, 5) for _ in CONTESTED] for _ in range(OBJECTS)])


def write_level_file(path):
    write_tables(path, CONTESTED, [[3] * len(CONTESTED) for _ in range(OBJECTS)])


@contextlib.contextmanager
def on_cores(cores):
    """This process, and every program it starts meanwhile, on these cores
    (None: wherever the system puts them). Setting it here, rather than by
    starting taskset, keeps one more program's start out of the times."""
    if cores is None:
        yield
        return
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, cores)
    try:
        yield
    finally:
        os.sched_setaffinity(0, before)


def timed(argv):
    """Wall seconds and standard output of one run, started directly: the
    NumPy yardsticks time their counting alone, so the tool's figure should
    carry no other program's start either."""
    started = time.perf_counter()
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - started
    if result.returncode != 0:
        raise SystemExit(f"bench: {' '.join(argv)} failed")
    return seconds, result.stdout


def peak_kib(argv, work):
    """Peak resident KiB of one run, from GNU time: the rusage of a child
    forked from this Python process would count the Python process too."""
    report = os.path.join(work, "time")
    if subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        raise SystemExit(f"bench: {' '.join(argv)} failed")
    with open(report) as f:
        return int(f.read().split()[-1])


def spread(values):
    return min(values), statistics.median(values), max(values)


def spread_text(values, digits=3):
    return " / ".join(f"{v:.{digits}f}" for v in spread(values))


def runs_of(argv, work, cores=None, runs=RUNS):
    """Seconds of each run, the peak KiB of one more and the first output."""
    with on_cores(cores):
        results = [timed(argv) for _ in range(runs)]
        peak = peak_kib(argv, work)
    return [r[0] for r in results], peak, results[0][1]


def yardstick_run(script, data, cores=None):
    """Seconds of one NumPy count within 2, and its counts."""
    with on_cores(cores):
        result = subprocess.run([NUMPY_PYTHON, os.path.join(ROOT, "bench", script), data, "--within", "2"],
                                capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"bench: {script} failed (is python3-numpy installed?)\n" + result.stderr)
    out = json.loads(result.stdout)
    return out["seconds"], out["counts"]


def yardstick(script, data, runs):
    seconds, counts = [], None
    for _ in range(runs):
        taken, counts = yardstick_run(script, data)
        seconds.append(taken)
    return seconds, counts


def counted_inside(timer, data, cores=None):
    """Seconds of one count within 2 on one thread inside the kernel
    timer's process, by the build the tool would choose (the last)."""
    with on_cores(cores):
        out = subprocess.run([timer, data, "2", "1", "1", "fast"], capture_output=True, text=True, check=True).stdout
    return json.loads(out)["builds"][-1]["seconds"][0]


def side_by_side(argv, script, data, timer, work, cores, runs=RUNS):
    """The tool, a yardstick and the count inside one process in turn, run
    after run, so that whatever else the machine does in those seconds
    weighs on all alike. Returns the tool's seconds, peak KiB and first
    output, the yardstick's seconds and counts, and the seconds inside."""
    tool_runs, seconds, inside, counts = [], [], [], None
    for _ in range(runs):
        with on_cores(cores):
            tool_runs.append(timed(argv))
        taken, counts = yardstick_run(script, data, cores)
        seconds.append(taken)
        inside.append(counted_inside(timer, data, cores))
    with on_cores(cores):
        peak = peak_kib(argv, work)
    return [r[0] for r in tool_runs], peak, tool_runs[0][1], seconds, counts, inside


def build_kernel_timer(build_dir, work):
    # Every library of the build, in a group: which of them the walk's
    # callers need changes as the layers are split.
    libs = ["-Wl,--start-group", os.path.join(build_dir, "tool", "libsiftsort_tool_lib.a"),
            *sorted(os.path.join(build_dir, name) for name in os.listdir(build_dir) if name.endswith(".a")),
            "-Wl,--end-group"]
    target = os.path.join(work, "stability_kernels")
    subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O2", "-I", ROOT,
                    os.path.join(ROOT, "bench", "stability_kernels.cpp"), *libs,
                    os.path.join(ROOT, "screen", "stray_writes.cpp"), os.path.join(ROOT, "platform", "file_calls.cpp"),
                    "-lpthread", "-o", target], check=True)
    return target


def perf_instructions(argv):
    """Instructions and cycles of a run by `perf stat`, or None where the
    machine gives no counters (as in many virtual machines)."""
    result = subprocess.run(["perf", "stat", "-x,", "-e", "instructions,cycles", *argv], capture_output=True, text=True)
    values = {}
    for line in result.stderr.splitlines():
        parts = line.split(",")
        if len(parts) > 2 and parts[0].strip().isdigit():
            values[parts[2]] = int(parts[0])
    return values if "instructions" in values else None


def callgrind_instructions(argv):
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *argv],
                            capture_output=True, text=True)
    match = re.search(r"Collected : (\d+)", result.stderr)
    return int(match.group(1)) if result.returncode == 0 and match else None


def instructions_per_setting(tool, data, settings):
    """A run within 2 less a run within 0 (one setting), per setting."""
    runs = {}
    how = "perf stat"
    for steps in (0, 2):
        argv = [tool, "stability", data, "--within", str(steps), "--jobs", "1", "--format", "json"]
        counted = perf_instructions(argv)
        if counted is None:
            how = "callgrind, AVX2 build"
            counted = {"instructions": callgrind_instructions(argv)}
            if counted["instructions"] is None:
                return None, how
        runs[steps] = counted["instructions"]
    return (runs[2] - runs[0]) / (settings - 1), how


def run(build_dir, work, cpu=None):
    tool = os.path.join(build_dir, "tool", "siftsort-tool")
    if not os.access(tool, os.X_OK):
        raise SystemExit(f"bench: {tool} is missing; build it first")
    files = {name: os.path.join(work, name + ".dat") for name in ("bench", "contested", "level")}
    write_data_file(files["bench"])
    write_contested_file(files["contested"])
    write_level_file(files["level"])
    cores = os.cpu_count() or 1
    # One-thread runs on one named core, where the machine's cores differ.
    pinned = {cpu} if cpu is not None else None
    timer = build_kernel_timer(build_dir, work)
    load_before = os.getloadavg()[0]
    rows = []  # measure, file, min / median / max or value, target, met

    def add(measure, name, value, target="", met=None):
        rows.append((measure, name, value, target, "" if met is None else ("yes" if met else "NO")))

    ghz = []
    for name in ("bench", "contested"):
        data = files[name]
        base = [tool, "stability", data, "--format", "json"]
        near, near_mem, near_out, halves, halves_counts, inside_near = side_by_side(
            base + ["--within", "2", "--jobs", "1"], "stability_numpy_halves.py", data, timer, work, pinned)
        tool_counts = [o["rank_settings"] for o in json.loads(near_out)["objects"]]
        settings = json.loads(near_out)["settings"]
        plain, plain_counts = yardstick("stability_numpy.py", data, 3)
        same = plain_counts == tool_counts and halves_counts == tool_counts
        add("+-2 full table, one thread (s)", name, spread_text(near))
        add("  NumPy, every setting multiplied out (s)", name, spread_text(plain, 2))
        add("  NumPy, halves broadcast (s)", name, spread_text(halves, 2))
        add("  identical counts, both yardsticks", name, "yes" if same else "NO", "yes", same)
        ratio = statistics.median(halves) / statistics.median(near)
        add("  speed-up over the halves, medians", name, f"{ratio:.0f} x")
        add("  speed-up over the halves, best against best", name, f"{min(halves) / min(near):.0f} x")
        # The yardstick's seconds leave out its start and the reading of
        # the file; so does the count inside one process.
        add("  counting alone, inside one process (s)", name, spread_text(inside_near, 4))
        ratio = statistics.median(halves) / statistics.median(inside_near)
        add("  speed-up over the halves, counting alone, medians", name, f"{ratio:.0f} x", ">= 150 x", ratio >= 150)

        # Every build inside one process, runs alternated: within 2 all of
        # them, the whole space the block count's alone (the walk's one
        # thread would take minutes a run).
        for within, only in (("2", []), ("8", ["blocks"])):
            with on_cores(pinned):
                inside = json.loads(subprocess.run([timer, data, within, "1", str(RUNS), *only], capture_output=True,
                                                   text=True, check=True).stdout)
            ghz.append(inside["ghz"])
            if within == "2":
                tables = {b["table"] for b in inside["builds"]}
                add("  every build's full table agrees", name, "yes" if len(tables) == 1 else "NO", "yes",
                    len(tables) == 1)
            for b in inside["builds"]:
                cycles = [s * inside["ghz"] * 1e9 / b["settings"] for s in b["seconds"]]
                blocks = b["name"].startswith("blocks")
                target, met = ("<= 4", statistics.median(cycles) <= 4) if blocks else ("", None)
                add(f"  {b['name']}, in process within {within}: s; cycles a setting", name,
                    f"{spread_text(b['seconds'])}; {spread_text(cycles, 1)}", target, met)
                if within == "8" and blocks:
                    add("  whole space, full table, one thread, in process (s)", name, spread_text(b["seconds"], 2),
                        "<= 4 s", statistics.median(b["seconds"]) <= 4)
        per_setting, how = instructions_per_setting(tool, data, settings)
        if per_setting is not None:
            add(f"  instructions a setting ({how})", name, f"{per_setting:.0f}")

        whole, whole_mem, _ = runs_of(base + ["--within", "8", "--jobs", str(cores)], work)
        add(f"whole space, full table, {cores} threads (s)", name, spread_text(whole, 2), "<= 0.5 s",
            statistics.median(whole) <= 0.5)
        mems = [near_mem, whole_mem] + [peak_kib(base + ["--within", d, "--jobs", "1"], work) for d in ("4", "6")]
        add("  peak memory, within 2 / 8 / 4 / 6 (KiB)", name, " / ".join(map(str, mems)), "< 16 MiB",
            max(mems) < 16 * 1024)

    targets = {"bench": 0.3, "contested": 2.0, "level": 0.05}
    for name, data in files.items():
        base = [tool, "stability", data, "--format", "json", "--first", "--within", "8"]
        one, one_mem, _ = runs_of(base + ["--jobs", "1"], work, pinned)
        add("whole space, first place, one thread (s)", name, spread_text(one), f"<= {targets[name]} s",
            min(one) <= targets[name])
        many, _, _ = runs_of(base + ["--jobs", str(cores)], work)
        target, met = ("<= 0.3 s", min(many) <= 0.3) if name == "contested" else ("", None)
        add(f"  on {cores} threads (s)", name, spread_text(many), target, met)
        mems = [peak_kib([tool, "stability", data, "--format", "json", "--first", "--within", str(d), "--jobs", "1"],
                         work) for d in (0, 2, 4, 8)]
        add("  peak memory, within 0 / 2 / 4 / 8 (KiB)", name, " / ".join(map(str, mems)), "flat",
            max(mems) < 1.5 * min(mems))

    print()
    print(f"siftsort-tool stability: 10 criteria, {OBJECTS} objects; min / median / max of {RUNS} runs "
          f"(NumPy multiplied out: 3); clock measured {min(ghz):.2f} to {max(ghz):.2f} GHz; "
          f"load average {load_before:.1f} at the start, {os.getloadavg()[0]:.1f} at the end")
    print(f"{'measure':50} {'file':10} {'value':>32}  {'target':9} met")
    for measure, name, value, target, met in rows:
        print(f"{measure:50} {name:10} {value:>32}  {target:9} {met}")


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser(description="siftsort-tool stability beside NumPy")
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--cpu", type=int, help="run the one-thread counts, tool and NumPy alike, on this core")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        run(args.build, scratch, args.cpu)
