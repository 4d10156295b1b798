"""Speed of `siftsort-tool stability` beside a NumPy yardstick
(bench/stability_numpy.py), run from bench/bench.py.

The data set: ten criteria and twenty objects, priorities of 3 to 7 in size
(so that 2 steps either way give 5^10 = 9,765,625 settings) and ratings
from a fixed seed. Measured: the +-2 neighbourhood on one thread, the whole
space (--within 8, 9^10 = 3,486,784,401 settings) on every core, peak
memory for several D, the yardstick's time and counts (which must equal the
tool's), and the instructions one setting takes within 1 and 2 steps
(callgrind, when valgrind is installed).
"""
import json
import os
import random
import re
import statistics
import struct
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NUMPY_PYTHON = "/usr/bin/python3"  # Debian's python3-numpy belongs to it
PRIORITIES = [5, -4, 7, 3, -6, 5, -3, 6, 4, -5]
OBJECTS = 20


def write_data_file(path):
    rnd = random.Random(2026)
    records = [b"Criterion %d" % (k + 1) for k in range(len(PRIORITIES))]
    crit = [name.ljust(40) + b"\0" + struct.pack("<b", w) for name, w in zip(records, PRIORITIES)]
    crit += [bytes(42)] * (11 - len(crit))
    objs = []
    for j in range(OBJECTS):
        ratings = [rnd.randint(1, 5) for _ in PRIORITIES]
        objs.append((b"Option %02d" % (j + 1)).ljust(50) + b"\0" + struct.pack("<10b", *ratings) + b"\0" +
                    struct.pack("<h", 2000))
    objs += [bytes(64)] * (21 - len(objs))
    with open(path, "wb") as f:
        f.write(b"S&S1a" + b"".join(crit) + b"".join(objs))


def timed(argv, work):
    """Wall seconds, peak resident KiB and standard output of one run. GNU
    time reports the peak: the rusage of a child forked from this Python
    process would count the Python process too."""
    report = os.path.join(work, "time")
    started = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - started
    if result.returncode != 0:
        raise SystemExit(f"bench: {' '.join(argv)} failed")
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return seconds, peak, result.stdout


def best_of(runs, argv, work):
    results = [timed(argv, work) for _ in range(runs)]
    times = [r[0] for r in results]
    return min(times), statistics.median(times), max(r[1] for r in results), results[0][2]


def instructions_per_setting(tool, data, work, within):
    """Instructions of a run within `within` steps (2 within + 1 values a
    criterion here) less those of a run within 0 (one setting), per setting,
    counted by callgrind."""
    counts = {}
    for steps in (0, within):
        out = os.path.join(work, f"callgrind.{steps}")
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", tool, "stability",
                                 data, "--within", str(steps), "--jobs", "1", "--format", "json"],
                                capture_output=True, text=True)
        match = re.search(r"Collected : (\d+)", result.stderr)
        if result.returncode != 0 or not match:
            return None
        counts[steps] = int(match.group(1))
    return (counts[within] - counts[0]) / ((2 * within + 1) ** 10 - 1)


def clock_ghz():
    try:
        with open("/proc/cpuinfo") as f:
            mhz = [float(line.split(":")[1]) for line in f if line.startswith("cpu MHz")]
        return max(mhz) / 1000 if mhz else None
    except OSError:
        return None


def run(build_dir, work):
    tool = os.path.join(build_dir, "tool", "siftsort-tool")
    if not os.access(tool, os.X_OK):
        raise SystemExit(f"bench: {tool} is missing; build it first")
    data = os.path.join(work, "stability.dat")
    write_data_file(data)
    cores = os.cpu_count() or 1
    base = [tool, "stability", data, "--format", "json"]

    start_best, _, start_mem, _ = best_of(5, base + ["--within", "0", "--jobs", "1"], work)
    near_best, near_median, near_mem, near_out = best_of(7, base + ["--within", "2", "--jobs", "1"], work)
    near = json.loads(near_out)
    one_mem = best_of(1, base + ["--within", "1", "--jobs", "1"], work)[2]
    whole_best, whole_median, whole_mem, whole_out = best_of(2, base + ["--within", "8", "--jobs", str(cores)], work)
    whole = json.loads(whole_out)

    yard = subprocess.run([NUMPY_PYTHON, os.path.join(ROOT, "bench", "stability_numpy.py"), data, "--within", "2"],
                          capture_output=True, text=True)
    if yard.returncode != 0:
        raise SystemExit("bench: the NumPy yardstick failed (is python3-numpy installed?)\n" + yard.stderr)
    yardstick = json.loads(yard.stdout)
    same = yardstick["counts"] == [o["rank_settings"] for o in near["objects"]]

    ipc_one = ipc_work = None
    if subprocess.run(["which", "valgrind"], capture_output=True).returncode == 0:
        ipc_one = instructions_per_setting(tool, data, work, 1)
        ipc_work = instructions_per_setting(tool, data, work, 2)

    settings_near, settings_whole = near["settings"], whole["settings"]
    per_core_near = settings_near / near_best
    per_core_whole = settings_whole / whole_best / cores
    ratio = yardstick["seconds"] / near_best
    print()
    print(f"siftsort-tool stability: 10 criteria, {OBJECTS} objects; best of 7 (+-2) and of 2 (whole space)")
    print(f"{'measure':52} {'value':>14}  {'target':12} met")
    rows = [
        ("+-2: settings", f"{settings_near:,}", "", None),
        ("+-2 on one thread (s, best; median)", f"{near_best:.3f}; {near_median:.3f}", "< 0.1 s", near_best < 0.1),
        ("  of which start-up and load (--within 0, s)", f"{start_best:.3f}", "", None),
        ("NumPy yardstick, same count (s, counting only)", f"{yardstick['seconds']:.2f}", "", None),
        ("  identical counts", "yes" if same else "NO", "yes", same),
        ("speed-up over the yardstick, one thread", f"{ratio:.0f} x", ">= 50 x", ratio >= 50),
        ("whole space: settings", f"{settings_whole:,}", "", None),
        (f"whole space on {cores} cores (s, best; median)", f"{whole_best:.2f}; {whole_median:.2f}", "< 30 s",
         whole_best < 30),
        ("peak memory, --within 0 / 1 / 2 (KiB)", f"{start_mem} / {one_mem} / {near_mem}", "flat",
         max(start_mem, one_mem, near_mem) < 1.5 * min(start_mem, one_mem, near_mem)),
        (f"peak memory, --within 8 on {cores} threads (KiB)", f"{whole_mem}", "", None),
        ("settings per second per core, +-2 one thread", f"{per_core_near / 1e6:.1f} M", "", None),
        (f"settings per second per core, whole space on {cores}", f"{per_core_whole / 1e6:.1f} M", "", None),
        ("ns per setting per core, +-2 one thread", f"{1e9 / per_core_near:.1f}", "", None),
    ]
    if ipc_one:
        rows.append(("instructions per setting (callgrind, within 1)", f"{ipc_one:.0f}", "", None))
    if ipc_work:
        rows.append(("instructions per setting (callgrind, within 2)", f"{ipc_work:.0f}", "", None))
        rows.append(("  instructions per ns per core, +-2", f"{per_core_near * ipc_work / 1e9:.1f}", "", None))
        ghz = clock_ghz()
        if ghz:
            rows.append((f"  per cycle at the {ghz:.2f} GHz /proc/cpuinfo gives", f"{per_core_near * ipc_work / (ghz * 1e9):.2f}",
                         "", None))
    for name, value, target, met in rows:
        met_text = "" if met is None else ("yes" if met else "NO")
        print(f"{name:52} {value:>14}  {target:12} {met_text}")
