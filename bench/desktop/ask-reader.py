#!/usr/bin/env python3
"""Times requests to a long-lived `quorvel-atspi serve`, as quorvel asks it:
one request line, the answer's lines up to "ok" or "error".
  ask-reader.py READER ROUNDS REQUEST-FIELD...
Prints the mean and the worst milliseconds per answer (after one warm-up
request, which starts the reader) and the last answer's line count."""
import subprocess
import sys
import time

reader, rounds, fields = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
process = subprocess.Popen([reader, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def ask():
    process.stdin.write("\t".join(fields) + "\n")
    process.stdin.flush()
    lines = []
    while True:
        line = process.stdout.readline()
        if not line:
            sys.exit("the reader stopped")
        if line == "ok\n":
            return lines
        if line.startswith("error"):
            sys.exit("the reader said: " + line.strip())
        lines.append(line)


first = time.perf_counter()
ask()
start_ms = (time.perf_counter() - first) * 1000
times = []
for _ in range(rounds):
    t = time.perf_counter()
    lines = ask()
    times.append((time.perf_counter() - t) * 1000)
process.stdin.close()
process.wait()
print("%.1f %.1f %d %.0f %d" % (sum(times) / len(times), max(times), len(lines), start_ms,
                                 sum("\t+/" in line for line in lines)))
