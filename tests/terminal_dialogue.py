#!/usr/bin/env python3
"""terminal_dialogue.py BLOCK SCREEN TYPED COMMAND...: runs COMMAND at a
terminal of its own, a pseudo-terminal as the kernel sets one up, and types
into it, as a person would, what BLOCK shows was typed: each time the
program waits for input, the rest of BLOCK's line from where the screen has
got to, and Enter. What the terminal shows, the program's output and the
echo of what was typed, goes to SCREEN, each CR LF of it as the line end it
shows; the bytes typed, as the program reads them, go to TYPED. The exit
status is COMMAND's; 125 where it had to be stopped, as it waited for input
where BLOCK has none, or after the screen left BLOCK, the reason on
standard error.

Nothing here goes by time: the program waits for input where it sleeps in a
read of its standard input (/proc/PID/syscall) and has read all that was
typed (/proc/PID/io), which it then does until more is typed. A read of the
terminal's other end that finds nothing first lets the kernel pass on all
that is on its way, the program's output and the echo; so once the program
waits, the screen holds all that came before, but for an echo that the
kernel may still be writing just after the program has read its line, which
is waited for."""
import errno
import os
import pty
import select
import signal
import sys
import time

# Long enough for a slow start; a dialogue that takes longer is stopped.
limit_s = 20


def sleeps_in(process):
    """The number of the system call that process sleeps in and its first argument, or None."""
    try:
        with open(f"/proc/{process}/syscall") as file:
            fields = file.read().split()
    except OSError:
        return None
    return (fields[0], int(fields[1], 16)) if len(fields) > 2 and fields[0] != "-1" else None


def number_of_read():
    """The number of read(2) on this machine: the call that a child sleeps in as it reads a pipe."""
    readable, writable = os.pipe()
    child = os.fork()
    if child == 0:
        os.read(readable, 1)
        os._exit(0)
    deadline = time.monotonic() + limit_s
    while (call := sleeps_in(child)) is None or call[1] != readable:
        if time.monotonic() > deadline:
            sys.exit(f"no read of a pipe is seen in /proc/{child}/syscall within {limit_s} s")
        select.select([], [], [], 0.002)
    os.write(writable, b"\n")
    os.waitpid(child, 0)
    os.close(readable)
    os.close(writable)
    return call[0]


class Terminal:
    def __init__(self, command):
        self.read = number_of_read()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        os.set_blocking(self.fd, False)
        self.raw = b""

    def screen(self):
        """The screen so far, a CR LF as a line end; a CR last may be the start of one."""
        return self.raw.removesuffix(b"\r").replace(b"\r\n", b"\n")

    def drain(self):
        """Reads all that the terminal has for its other end; False once the program's end is closed."""
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return True
            except OSError as error:
                if error.errno == errno.EIO:
                    return False
                raise
            if not data:
                return False
            self.raw += data

    def bytes_read(self):
        """What the program has read, or -1 once it has ended: the kernel gives
        an ended process's /proc files to root, and so they are unreadable to
        any other user until the program is waited for."""
        try:
            with open(f"/proc/{self.pid}/io") as file:
                return int(next(line for line in file if line.startswith("rchar:")).split()[1])
        except OSError:
            return -1

    def waits_for_input(self):
        return sleeps_in(self.pid) == (self.read, 0)

    def ended(self):
        """The program's exit status once it has ended and all it wrote is read, else None."""
        done, status = os.waitpid(self.pid, os.WNOHANG)
        if not done:
            return None
        while self.drain():
            select.select([self.fd], [], [], 0.1)
        return os.waitstatus_to_exitcode(status)

    def stop(self, reason):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        self.drain()
        print(reason, file=sys.stderr)
        return 125


def dialogue(block, terminal, typed):
    """Types BLOCK's lines into terminal as its program waits for them, each also into typed; its exit status."""
    deadline = time.monotonic() + limit_s
    echoed = 0  # how much of BLOCK the screen holds once the last line typed is echoed
    consumed = 0  # the bytes the program has read once it has read all that was typed
    while True:
        select.select([terminal.fd], [], [], 0.002)
        terminal.drain()
        status = terminal.ended()
        if status is not None:
            return status
        if time.monotonic() > deadline:
            return terminal.stop(f"it neither ended nor waited for input within {limit_s} s")
        # What it has read first, then where it sleeps: the other way round,
        # a read that was still asleep before the last line reached it, and
        # had read it by the count, was taken for a wait for the next line.
        if terminal.bytes_read() < consumed or not terminal.waits_for_input():
            continue
        terminal.drain()
        screen = terminal.screen()
        if screen.startswith(block):
            return terminal.stop("it waits for input after all that the block shows")
        if not block.startswith(screen):
            return terminal.stop("it waits for input after the screen has left the block")
        if len(screen) < echoed:
            continue
        end = block.find(b"\n", len(screen))
        if end < 0:
            return terminal.stop("it waits for input where the block's last line has no line end")
        line = block[len(screen) : end]
        consumed = terminal.bytes_read() + len(line) + 1
        echoed = end + 1
        typed.append(line + b"\n")
        # Enter sends a CR, which the terminal passes on as a line end.
        os.write(terminal.fd, line + b"\r")


def main():
    block_path, screen_path, typed_path, *command = sys.argv[1:]
    with open(block_path, "rb") as file:
        block = file.read()
    terminal, typed = Terminal(command), []
    status = dialogue(block, terminal, typed)
    with open(screen_path, "wb") as file:
        file.write(terminal.raw.replace(b"\r\n", b"\n"))
    with open(typed_path, "wb") as file:
        file.write(b"".join(typed))
    return status


sys.exit(main())
