#!/usr/bin/env python3
"""An attack on the paths that write files, as a hostile or unlucky user
would make one, with its figures printed at the end:

  faults    the file layer's fault sweep (every step of every kind of write
            failing in turn, a write at every byte), run from the test build
  kill      kill -9 at a random moment of siftsort-tool import --force over a
            data file, and of Save in siftsort on a pseudo-terminal: the file
            must always be the whole old or the whole new image; afterwards
            the temporaries the killed saves left are aged past the stale
            age, and one more save must remove every one of them
  hangup    siftsort on a pseudo-terminal fed random keys from every editor,
            notice, prompt and menu, hung up at a random moment: every rescue
            file must load in siftsort-tool

    python3 tests/attack/file_attack.py BUILD [KILLS [SAVES [HANGUPS]]]

BUILD is a build folder (build, build-asan). The defaults are 1500 killed
imports, 300 killed Saves and 600 hang-ups. Exits 1 when any check fails.
"""
import fcntl
import os
import pty
import random
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def temporaries(folder):
    return [n for n in os.listdir(folder) if re.fullmatch(r"\.siftsort-[0-9a-f]{16}", n)]


def age(folder, names, seconds=600):
    past = time.time() - seconds
    for n in names:
        os.utime(os.path.join(folder, n), (past, past), follow_symlinks=False)


def run_faults(build):
    sweep = os.path.join(build, "tests", "file_faults_sweep_test")
    result = subprocess.run([sweep], capture_output=True, text=True)
    check(result.returncode == 0, "the fault sweep passes:\n" + result.stdout[-2000:])
    line = [l for l in result.stdout.splitlines() if l.startswith("sweep:")]
    print("faults:", line[0][len("sweep: "):] if line else "no figures")


def sheet(folder, name, rows):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("Object,Price (-3),Quality (+5)\r\n")
        for i in range(rows):
            f.write("Object %d,%d,%d\r\n" % (i, 1 + i % 5, 1 + (i * 3) % 5))
    return path


def run_kills(tool, kills):
    with tempfile.TemporaryDirectory(prefix="file-attack-kill-") as work:
        sheets = [sheet(work, "a.csv", 3), sheet(work, "b.csv", 17)]
        data = os.path.join(work, "plan.dat")
        images = []
        for s in sheets:
            subprocess.run([tool, "import", s, data, "--force"], check=True, capture_output=True)
            with open(data, "rb") as f:
                images.append(f.read())
        # How long an import takes: the kills fall anywhere in it.
        start = time.monotonic()
        for _ in range(20):
            subprocess.run([tool, "import", sheets[0], data, "--force"], check=True, capture_output=True)
        span = (time.monotonic() - start) / 20
        mixed = left = 0
        for i in range(kills):
            p = subprocess.Popen([tool, "import", sheets[i % 2], data, "--force"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(0, span * 1.2))
            p.send_signal(signal.SIGKILL)
            p.wait()
            with open(data, "rb") as f:
                got = f.read()
            if got not in images:
                mixed += 1
            now = temporaries(work)
            left += len(now)
            # Each run's leftovers are set aside, so that they count once.
            for n in now:
                os.rename(os.path.join(work, n), os.path.join(work, n + "x"))
        check(mixed == 0, "%d killed imports left a file that is neither image" % mixed)
        # The leftovers back under their names, aged past the stale age:
        # one save removes them all.
        kept = [n for n in os.listdir(work) if n.startswith(".siftsort-") and n.endswith("x")]
        for n in kept:
            os.rename(os.path.join(work, n), os.path.join(work, n[:-1]))
        age(work, [n[:-1] for n in kept])
        subprocess.run([tool, "import", sheets[0], data, "--force"], check=True, capture_output=True)
        after = temporaries(work)
        check(not after, "%d stale temporaries stayed after a save" % len(after))
        print("kill: %d imports killed at random in a %.1f ms run: %d files neither image, %d temporaries left, "
              "%d after the next save" % (kills, span * 1000, mixed, left, len(after)))


class Terminal:
    """siftsort on a pseudo-terminal of 80 x 25."""

    def __init__(self, program, args, folder):
        env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "LC_ALL", "LC_CTYPE")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(program, [program] + args, env)
        self.seen = b""

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], max(0, end - time.monotonic()))
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self.seen += chunk
        return True

    def wait_for(self, text, seconds=5):
        end = time.monotonic() + seconds
        while text.encode() not in self.seen and time.monotonic() < end:
            if not self.read(0.01):
                break
        found = text.encode() in self.seen
        self.seen = b""
        return found

    def send(self, data):
        os.write(self.fd, data.encode() if isinstance(data, str) else data)

    def close(self):
        try:
            os.close(self.fd)
        except OSError:
            pass

    def status(self, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return status
            time.sleep(0.005)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


INSERT, F10, LEFT, RIGHT, UP, DOWN, DELETE = "\x1b[2~", "\x1b[21~", "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B", "\x1b[3~"


def run_saves(program, tool, saves):
    with tempfile.TemporaryDirectory(prefix="file-attack-save-") as work:
        data = os.path.join(work, "plan.ss")

        def save(name, kill_after=None):
            t = Terminal(program, [], work)
            t.wait_for("any key")
            t.send(" ")
            t.read(0.05)
            t.send(INSERT + name + "\r\r\r")
            t.read(0.02)
            t.send(F10 + "S\r")
            t.wait_for("Enter file name")
            t.send("plan.ss\r")
            if os.path.exists(data):
                t.wait_for("Overwrite")
                t.send("y")
            if kill_after is None:
                t.read(0.2)
                t.send("\x03")
            else:
                time.sleep(kill_after)
                os.kill(t.pid, signal.SIGKILL)
            t.read(0.01)
            t.status()
            t.close()

        images = []
        for name in ("Even", "Odd"):
            save(name)
            with open(data, "rb") as f:
                images.append(f.read())
        mixed = left = 0
        for i in range(saves):
            save(("Even", "Odd")[i % 2], random.uniform(0, 0.004))
            with open(data, "rb") as f:
                got = f.read()
            if got not in images:
                mixed += 1
            now = temporaries(work)
            left += len(now)
            for n in now:
                os.remove(os.path.join(work, n))
        check(mixed == 0, "%d killed Saves left a file that is neither image" % mixed)
        loads = subprocess.run([tool, "rank", data], capture_output=True).returncode == 0
        check(loads, "the data file loads after the killed Saves")
        print("kill: %d Saves in siftsort killed at random: %d files neither image, %d temporaries left"
              % (saves, mixed, left))


# Keys from every screen: editors (letters, +, -, arrows, Enter, Esc),
# the lists (Insert, Delete, Up, Down), the menu (F10 and its letters),
# prompts and notices (y, n, names).
KEYS = [INSERT, INSERT, "\r", "\r", "\r", "\x1b", LEFT, RIGHT, UP, DOWN, DELETE, "+", "-", F10, "a", "Hal", "y", "n",
        "I", "L", "S", "H", "W", "x.ss\r"]


def run_hangups(program, tool, hangups):
    with tempfile.TemporaryDirectory(prefix="file-attack-hangup-") as work:
        source = os.path.join(work, "supplier.ss")
        with tempfile.TemporaryDirectory() as scratch:
            csv = sheet(scratch, "s.csv", 4)
            subprocess.run([tool, "import", csv, source], check=True, capture_output=True)
        with open(source, "rb") as f:
            original = f.read()
        rescued = loaded = 0
        for i in range(hangups):
            for n in os.listdir(work):
                if n != "supplier.ss":
                    os.remove(os.path.join(work, n))
            with open(source, "wb") as f:
                f.write(original)
            t = Terminal(program, ["supplier.ss"], work)
            t.wait_for("any key")
            t.send(" ")
            t.read(0.05)
            for _ in range(random.randint(1, 40)):
                t.send(random.choice(KEYS))
                if random.random() < 0.3:
                    t.read(0.002)
            t.read(random.uniform(0, 0.03))
            if random.random() < 0.5:
                t.close()  # the terminal closes
                t.status()
            else:
                os.kill(t.pid, signal.SIGHUP)
                t.read(0.05)
                t.status()
                t.close()
            for n in sorted(os.listdir(work)):
                if ".save" not in n:
                    continue
                rescued += 1
                result = subprocess.run([tool, "rank", os.path.join(work, n)], capture_output=True)
                if result.returncode == 0:
                    loaded += 1
                else:
                    check(False, "rescue file %s does not load: %s" % (n, result.stderr.decode(errors="replace")))
        print("hangup: %d sessions hung up at random, %d rescue files written, %d of them load"
              % (hangups, rescued, loaded))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    build = sys.argv[1]
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 1500
    saves = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    hangups = int(sys.argv[4]) if len(sys.argv) > 4 else 600
    program = os.path.abspath(os.path.join(build, "siftsort"))
    tool = os.path.abspath(os.path.join(build, "tool", "siftsort-tool"))
    run_faults(build)
    run_kills(tool, kills)
    run_saves(program, tool, saves)
    run_hangups(program, tool, hangups)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)


main()
