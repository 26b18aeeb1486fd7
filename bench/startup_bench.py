#!/usr/bin/env python3
"""Start-up time of the real program: build/tx2022 on a pseudo-terminal (100 x 30) with a program
folder of its own, timed from the start of the process until the main menu bar is on the screen.

"first start": an empty program folder (the program creates its settings and installs the code
lists); "later start": the same folder again. Each run ends the program with Esc, "S".

    bench/startup_bench.py [--binary build/tx2022] [--runs 10]
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

MARKER = "Cópia de Segurança".encode("utf-8")  # an item of the main menu bar
ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-B]|[=>78DEHM])")


def start(binary, folder, home):
    env = {k: v for k, v in os.environ.items() if k not in ("TERMINAL", "TX_DATA_DIR", "DTX2022")}
    env.update({"DTX2022": folder, "HOME": home, "TERM": "xterm-256color", "LANG": "C.UTF-8"})
    began = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        os.execve(binary, [binary, "07"], env)
    return pid, fd, began


def read_until(fd, pattern, timeout):
    seen = b""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if pattern in ESCAPES.sub(b"", seen):
            return time.perf_counter(), seen
    return None, seen


def one_run(binary, folder, home, timeout):
    pid, fd, began = start(binary, folder, home)
    drawn, seen = read_until(fd, MARKER, timeout)
    # Leave as an operator would: Esc, then "S" to "Confirma saída do programa?".
    os.write(fd, b"\x1b")
    read_until(fd, "Confirma".encode(), 5)
    os.write(fd, b"S")
    for _ in range(100):
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        try:
            select.select([fd], [], [], 0.05) and os.read(fd, 65536)
        except OSError:
            pass
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    if drawn is None:
        tail = ESCAPES.sub(b"", seen)[-400:].decode("utf-8", "replace")
        sys.exit(f"the main menu never appeared; last output:\n{tail}")
    return (drawn - began) * 1000


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "tx2022"))
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--timeout", type=float, default=20)
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    first, later = [], []
    root = tempfile.mkdtemp(prefix="tx-startup-")
    try:
        for i in range(a.runs):
            folder = os.path.join(root, f"prog{i}")
            os.mkdir(folder)
            first.append(one_run(binary, folder, root, a.timeout))
            later.append(one_run(binary, folder, root, a.timeout))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for name, v in (("first start", first), ("later start", later)):
        print(f"{name}: median {statistics.median(v):.1f} ms, min {min(v):.1f} ms, max {max(v):.1f} ms ({len(v)} runs)")


if __name__ == "__main__":
    main()
