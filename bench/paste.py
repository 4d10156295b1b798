#!/usr/bin/env python3
"""Time of a large paste: siftsort on a pseudo-terminal of 80 x 25, then
MEGABYTES of the letter a written as fast as the program reads them,
followed by Ctrl-C, either into a new criterion's name field (the field is
full after a few characters, so each of the rest asks for the bell), on
the criteria list or on the object screen of a file of ten criteria and
twenty objects (where the letter means nothing).

    python3 bench/paste.py PROGRAM field|list|card [MEGABYTES]   (default 10)

Prints the seconds from the paste's first byte until the program has
ended (so it has read and acted on all of it), the BEL bytes and all the
bytes it sent meanwhile. Not a test: the time depends on the machine.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

import stability_bench


def run(program, where, size, data=None):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "LC_ALL", "LC_CTYPE")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(program, [program] + ([data] if data else []), env)
    out = bytearray()

    def drain(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if select.select([fd], [], [], 0.05)[0]:
                out.extend(os.read(fd, 65536))

    drain(0.3)
    os.write(fd, b" ")  # past the about page
    drain(0.2)
    if where == "field":
        os.write(fd, b"\x1b[2~")  # Insert: a new criterion's name
        drain(0.2)
    if where == "card":
        os.write(fd, b"\x1b[21~i\r")  # F10, then the list of objects
        drain(0.3)
    mark = len(out)
    data = b"a" * size + b"\x03"
    start = time.monotonic()
    pos = 0
    while True:
        readable, writable, _ = select.select([fd], [fd] if pos < len(data) else [], [], 1.0)
        if readable:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out.extend(chunk)
        if writable:
            pos += os.write(fd, data[pos:pos + 4096])
    os.waitpid(pid, 0)
    elapsed = time.monotonic() - start
    sent = bytes(out[mark:])
    return elapsed, sent.count(b"\x07"), len(sent)


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("field", "list", "card"):
        sys.exit("usage: paste.py PROGRAM field|list|card [MEGABYTES]")
    megabytes = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    with tempfile.TemporaryDirectory() as scratch:
        data = None
        if sys.argv[2] == "card":
            data = os.path.join(scratch, "ten.ss")
            stability_bench.write_data_file(data)
        seconds, bells, sent = run(os.path.abspath(sys.argv[1]), sys.argv[2], int(megabytes * 1e6), data)
    print(f"{sys.argv[2]}: {megabytes:g} MB pasted in {seconds:.2f} s; {bells} BEL bytes, {sent} bytes sent")


if __name__ == "__main__":
    main()
