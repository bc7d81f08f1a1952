#!/usr/bin/env python3
"""Stands in for quorvel-atspi beside a copy of quorvel and passes everything
through to the real one, noting when each request came and when its answer
ended (milliseconds of the monotonic clock, the request's first field), so
that a hot key's time can be split into what the reader was asked and the
gaps between. Set REAL_READER and READER_TIMELINE (the file to write).
Made a program by timeline-quorvel.sh."""
import os
import subprocess
import sys
import threading
import time

real = os.environ["REAL_READER"]
out = open(os.environ["READER_TIMELINE"], "a", buffering=1)
if sys.argv[1:] != ["serve"]:
    os.execv(real, [real] + sys.argv[1:])
reader = subprocess.Popen([real, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)


def answers():
    for line in reader.stdout:
        if line.startswith(b"ok") or line.startswith(b"error"):
            out.write(f"{time.monotonic() * 1000:.1f} answered {line.decode(errors='replace').strip()[:60]}\n")
        sys.stdout.buffer.write(line)
        sys.stdout.buffer.flush()


threading.Thread(target=answers, daemon=True).start()
for line in sys.stdin.buffer:
    out.write(f"{time.monotonic() * 1000:.1f} asked {line.decode(errors='replace').split(chr(9))[0]}\n")
    reader.stdin.write(line)
reader.stdin.close()
reader.wait()
