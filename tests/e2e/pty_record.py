"""Runs a program on a pseudo-terminal of its own and records every byte
it writes to it, while passing input and output through to the terminal
this script runs on:

    python3 pty_record.py LOG PROGRAM [ARGS...]

The program gets TERM=xterm-256color and an 80 x 25 terminal. LOG receives
the program's output exactly as written, flushed as it arrives. The script
ends with the program's exit status (128 + N after signal N).
"""
import errno
import fcntl
import os
import select
import struct
import sys
import termios
import tty

ROWS, COLS = 25, 80


def child(slave, argv):
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    if slave > 2:
        os.close(slave)
    env = dict(os.environ, TERM="xterm-256color")
    try:
        os.execvpe(argv[0], argv, env)
    finally:
        os._exit(127)


def relay(master, log):
    stdin = sys.stdin.fileno()
    stdout = sys.stdout.fileno()
    inputs = [master, stdin]
    while True:
        ready, _, _ = select.select(inputs, [], [])
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError as e:
                if e.errno != errno.EIO:
                    raise
                data = b""
            if not data:
                return
            log.write(data)
            log.flush()
            os.write(stdout, data)
        if stdin in ready:
            data = os.read(stdin, 4096)
            if data:
                os.write(master, data)
            else:
                inputs.remove(stdin)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pty_record.py LOG PROGRAM [ARGS...]")
    log_path, argv = sys.argv[1], sys.argv[2:]
    master, slave = os.openpty()
    # The size is in place before the program can ask for it.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.close(master)
        child(slave, argv)
    os.close(slave)
    stdin = sys.stdin.fileno()
    saved = termios.tcgetattr(stdin) if os.isatty(stdin) else None
    try:
        if saved is not None:
            tty.setraw(stdin)
        with open(log_path, "wb") as log:
            relay(master, log)
    finally:
        if saved is not None:
            termios.tcsetattr(stdin, termios.TCSAFLUSH, saved)
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
    sys.exit(os.WEXITSTATUS(status))


if __name__ == "__main__":
    main()
