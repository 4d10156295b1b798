#!/usr/bin/env python3
"""Speed of siftsort on a pseudo-terminal, side by side with a minimal
ncurses program that shows the same frames and moves the same bar; and
speed of `siftsort-tool stability` beside a NumPy yardstick
(bench/stability_bench.py).

    python3 bench/bench.py [BUILD_DIR] [--only terminal|stability]
                                            (default: build, both parts)

BUILD_DIR holds a built siftsort and its static libraries (a Release build
gives the figures in docs/performance.md). The script compiles the
yardstick (bench/minimal.cpp), the frame dump (bench/frame_dump.cpp) and an
allocation-counting preload (bench/alloc_count.c) into a temporary
directory, runs both programs on a pseudo-terminal of 80 x 25 with
TERM=xterm-256color, and prints a table with the ratios against the
targets. Not a test: timings vary with the machine and its load.
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import stability_bench

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# BENCH_TERM=xterm measures an 8-colour terminal instead.
TERM = os.environ.get("BENCH_TERM", "xterm-256color")
QUIET = 0.08       # seconds of silence that end a screen update
RUNS = 7           # timed sessions per program
MOVES = 10         # bar moves per session
NOOPS = 5          # keys that change nothing, per session
ESCAPES = 5        # Esc answers timed per session


def tput(cap):
    return subprocess.run(["tput", "-T", TERM, cap], capture_output=True, check=True).stdout


KEY_DOWN, KEY_UP, KEY_F10 = tput("kcud1"), tput("kcuu1"), tput("kf10")
KEY_INSERT = b"\x1b[2~"


def build(build_dir, work):
    libs = [os.path.join(build_dir, name) for name in
            ("libsiftsort_core.a", "libplatform_memory.a", "libplatform_common.a", "libsiftsort_format.a",
             "libsiftsort_model.a", "libplatform_files.a", "libplatform_text.a")]
    for lib in libs:
        if not os.path.exists(lib):
            sys.exit(f"bench: {lib} is missing; build the project in {build_dir} first")
    curses = subprocess.run(["pkg-config", "--cflags", "--libs", "ncursesw"],
                            capture_output=True, text=True, check=True).stdout.split()
    cxx = os.environ.get("CXX", "c++")
    cc = os.environ.get("CC", "cc")
    bench = os.path.join(ROOT, "bench")
    # The shipped programs' own hooks and file calls, as they link them.
    shipped = [os.path.join(ROOT, "screen", "stray_writes.cpp"), os.path.join(ROOT, "platform", "file_calls.cpp")]
    subprocess.run([cxx, "-std=c++20", "-O2", "-I", ROOT, os.path.join(bench, "frame_dump.cpp"),
                    *libs, *shipped, "-o", os.path.join(work, "frame_dump")], check=True)
    subprocess.run([cxx, "-std=c++20", "-O2", "-I", ROOT, os.path.join(bench, "minimal.cpp"),
                    libs[2], libs[6], *curses, "-o", os.path.join(work, "minimal")], check=True)
    subprocess.run([cc, "-O2", "-shared", "-fPIC", os.path.join(bench, "alloc_count.c"),
                    "-o", os.path.join(work, "alloc_count.so")], check=True)
    for frame in ("start", "work"):
        with open(os.path.join(work, frame + ".frame"), "wb") as out:
            subprocess.run([os.path.join(work, "frame_dump"), frame], stdout=out, check=True)


class Session:
    """One program on a fresh pseudo-terminal of 80 x 25."""

    def __init__(self, argv, extra_env=None):
        env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "LC_ALL", "LC_CTYPE")}
        env.update(TERM=TERM, LANG="C.UTF-8", **(extra_env or {}))
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(argv[0], argv, env)

    def read_update(self, limit=5.0):
        """The bytes of one screen update: everything until QUIET seconds
        pass without output. Returns (bytes, time of first byte, of last)."""
        data, first, last = b"", None, None
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], QUIET)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            now = time.monotonic()
            first = first or now
            last = now
            data += chunk
        return data, first, last

    def key(self, keys):
        sent = time.monotonic()
        os.write(self.fd, keys)
        data, first, _ = self.read_update()
        return data, (first - sent if first else None)

    def peak_memory_kib(self):
        # The child's own rusage would count the Python process it was
        # forked from; the high-water mark restarts with exec.
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return float("nan")

    def end(self):
        peak = self.peak_memory_kib()
        os.write(self.fd, b"\x03")
        self.read_update(limit=2.0)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status), peak


def session(argv, setup, moves=MOVES, noops=NOOPS, escapes=ESCAPES, extra_env=None):
    s = Session(argv, extra_env)
    frame, _, last = s.read_update()
    result = {"startup": (last - s.started) if last else float("nan"), "frame_bytes": len(frame)}
    for keys in setup:
        s.key(keys)
    bar = []
    for i in range(moves):
        data, _ = s.key(KEY_DOWN if i % 2 == 0 else KEY_UP)
        bar.append(len(data))
    noop = [len(s.key(b"x")[0]) for _ in range(noops)]
    esc = []
    for _ in range(escapes):
        s.key(KEY_F10)
        data, latency = s.key(b"\x1b")
        esc.append(latency if data else float("inf"))
    status, maxrss = s.end()
    result.update(bar=statistics.mean(bar), bar_min=min(bar), noop=max(noop), esc=max(esc),
                  status=status, maxrss=maxrss)
    return result


def allocations_per_key(argv, setup, work):
    """Allocations counted over two sessions that differ only in how many
    keys they press: the difference over the extra keys."""
    counts = []
    for n in (5, 25):
        path = os.path.join(work, f"allocs-{n}")
        session(argv, setup, moves=2 * n, noops=n, escapes=2,
                extra_env={"LD_PRELOAD": os.path.join(work, "alloc_count.so"), "ALLOC_COUNT_FILE": path})
        with open(path) as f:
            counts.append(int(f.read()))
    extra_keys = (2 * 25 + 25) - (2 * 5 + 5)
    return (counts[1] - counts[0]) / extra_keys, counts


def terminal_part(build_dir):
    program = os.path.join(build_dir, "siftsort")
    if not os.access(program, os.X_OK):
        sys.exit(f"bench: {program} is missing; build it first")
    work = tempfile.mkdtemp(prefix="siftsort-bench.")
    try:
        build(build_dir, work)
        ours = ([program], [b" "] + [KEY_INSERT, b"\r", b"\r", b"\r"] * 2)
        minimal = ([os.path.join(work, "minimal"), os.path.join(work, "start.frame"),
                    os.path.join(work, "work.frame")], [b" "])
        runs = {"siftsort": [], "minimal": []}
        for _ in range(RUNS):  # interleaved, so that a busy moment hits both
            runs["siftsort"].append(session(*ours))
            runs["minimal"].append(session(*minimal))
        allocs = {"siftsort": allocations_per_key(*ours, work), "minimal": allocations_per_key(*minimal, work)}
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def med(name, key):
        return statistics.median(r[key] for r in runs[name])

    o, m = "siftsort", "minimal"
    rows = [
        ("start-up to first full frame (ms)", med(o, "startup") * 1e3, med(m, "startup") * 1e3,
         med(o, "startup") / med(m, "startup"), "<= 1.5 x", med(o, "startup") / med(m, "startup") <= 1.5),
        ("first frame (bytes)", med(o, "frame_bytes"), med(m, "frame_bytes"),
         med(o, "frame_bytes") / med(m, "frame_bytes"), "", None),
        ("one bar move (bytes)", med(o, "bar"), med(m, "bar"), med(o, "bar") / med(m, "bar"), "<= 1.2 x",
         med(o, "bar") / med(m, "bar") <= 1.2),
        ("key that changes nothing (bytes)", max(r["noop"] for r in runs[o]), max(r["noop"] for r in runs[m]),
         None, "0", max(r["noop"] for r in runs[o]) == 0),
        ("Esc to the screen's answer (ms, worst)", max(r["esc"] for r in runs[o]) * 1e3,
         max(r["esc"] for r in runs[m]) * 1e3, None, "<= 40 ms", max(r["esc"] for r in runs[o]) <= 0.040),
        ("heap allocations per key", allocs[o][0], allocs[m][0], None, "0", allocs[o][0] == 0),
        ("peak memory (VmHWM, KiB)", med(o, "maxrss"), med(m, "maxrss"), med(o, "maxrss") / med(m, "maxrss"),
         "", None),
    ]
    print(f"{RUNS} sessions each, TERM={TERM}, 80 x 25; medians unless marked worst")
    print(f"{'measure':40} {'siftsort':>10} {'minimal':>10} {'ratio':>7}  {'target':9} met")
    for name, ours_v, min_v, ratio, target, met in rows:
        ratio_text = f"{ratio:7.2f}" if ratio is not None else f"{'':7}"
        met_text = "" if met is None else ("yes" if met else "NO")
        print(f"{name:40} {ours_v:10.1f} {min_v:10.1f} {ratio_text}  {target:9} {met_text}")
    print(f"allocation totals (5 / 25 rounds): siftsort {allocs[o][1]}, minimal {allocs[m][1]}")
    statuses = {r["status"] for r in runs[o]}
    if statuses != {0}:
        print(f"note: siftsort ended with status {statuses}")


def main():
    parser = argparse.ArgumentParser(description="Benchmarks of siftsort and siftsort-tool stability")
    parser.add_argument("build_dir", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--only", choices=("terminal", "stability"))
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if args.only != "stability":
        terminal_part(build_dir)
    if args.only != "terminal":
        work = tempfile.mkdtemp(prefix="siftsort-bench.")
        try:
            stability_bench.run(build_dir, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
