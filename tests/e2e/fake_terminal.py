"""The program on a pseudo-terminal of its own, with this script as the
terminal: it records every byte the program writes, types keys, and can
answer the program's cursor-position requests (ESC [ 6 n) as a terminal
of a given kind would. A helper for the end-to-end tests; no tmux.

    term = FakeTerminal(PROGRAM, env={"LANG": "C"}, answer=answer)
    term.settle()          # reads until the program has been quiet a while
    term.read_until(b"x")  # reads until the output holds x (or time runs out)
    term.type(b" ")
    term.output            # everything written so far
    term.end()             # Ctrl-C; the exit status
"""
import fcntl
import os
import select
import struct
import termios
import time

QUIET = 0.3       # seconds of silence that end an update
LIMIT = 10.0      # seconds any wait may take
REQUEST = b"\x1b[6n"


class FakeTerminal:
    def __init__(self, argv, env=None, answer=None, rows=25, cols=80, term="xterm-256color"):
        """answer(n, output) gives the bytes to send for the program's n-th
        cursor-position request (n from 0), output being everything the
        program wrote up to and including it; None sends nothing."""
        self.answer = answer
        self.requests = 0
        self.output = b""
        full_env = {k: v for k, v in os.environ.items()
                    if k not in ("NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG", "TMUX")}
        full_env["TERM"] = term
        full_env.update(env or {})
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.started = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            try:
                os.execve(argv[0], argv, full_env)
            finally:
                os._exit(127)
        os.close(slave)
        self.fd = master
        self.status = None

    def _take(self, chunk):
        self.output += chunk
        while self.answer is not None:
            # Requests seen so far, counted in the whole output so that one
            # split across two reads still counts once.
            if self.output.count(REQUEST) <= self.requests:
                break
            reply = self.answer(self.requests, self.output)
            self.requests += 1
            if reply:
                os.write(self.fd, reply)

    def read_for(self, seconds):
        """Reads whatever comes for the given time."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0 or not self._read_once(left):
                return

    def _read_once(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return False
        if not chunk:
            return False
        self._take(chunk)
        return True

    def read_until(self, pattern, start=0):
        """Reads until the output from offset start holds pattern, or the
        time limit passes; tells whether it does."""
        end = time.monotonic() + LIMIT
        while pattern not in self.output[start:]:
            left = end - time.monotonic()
            if left <= 0 or not self._read_once(min(left, 0.1)):
                return pattern in self.output[start:]
        return True

    def settle(self, quiet=QUIET):
        """Reads until the program has written nothing for quiet seconds."""
        end = time.monotonic() + LIMIT
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return
            if not self._read_once(0):
                return

    def type(self, data):
        """Writes the bytes as typed, reading the program's output meanwhile
        so that neither side blocks."""
        pos = 0
        while pos < len(data):
            ready, writable, _ = select.select([self.fd], [self.fd], [], LIMIT)
            if ready and not self._read_once(0):
                return
            if writable:
                pos += os.write(self.fd, data[pos:pos + 4096])

    def end(self):
        """Ctrl-C, then the exit status once the program has ended."""
        if self.status is None:
            try:
                self.type(b"\x03")
            except OSError:
                pass
            self.read_for(0.5)
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)
            os.close(self.fd)
        return self.status

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
            self.status = -9
