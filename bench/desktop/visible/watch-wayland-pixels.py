#!/usr/bin/env python3
"""The Wayland counterpart of watch_window_pixels: takes a picture of a
region of the screen with grim (PPM, no compression), starts the trigger, then
takes pictures back to back until they have stopped changing for a while.
Prints, in milliseconds from the trigger's start, as watch_window_pixels does:
first_change, final (the first picture equal to the settled one),
trigger_done, frames, gap (the median time between two pictures: the
resolution), and writes PREFIXbefore.ppm and PREFIXafter.ppm.
   watch-wayland-pixels.py X,Y,W,H PREFIX COMMAND [ARG...]"""
import statistics
import subprocess
import sys
import time

SETTLED = 0.7
GIVE_UP = 8.0

x, y, w, h = sys.argv[1].split(",")
region = f"{x},{y} {w}x{h}"
prefix = sys.argv[2]
command = sys.argv[3:]


def picture():
    return subprocess.run(["grim", "-t", "ppm", "-g", region, "-"], capture_output=True, check=True).stdout


before = picture()
start = time.monotonic()
wall = time.time()
child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
trigger_done = None
seen = []  # (ms, picture), each different from the one before
gaps = []
last_change = None
last_shot = start
while True:
    taken_at = time.monotonic()
    frame = picture()
    now = time.monotonic()
    gaps.append((now - last_shot) * 1000)
    last_shot = now
    if trigger_done is None and child.poll() is not None:
        trigger_done = (now - start) * 1000
    if frame != (seen[-1][1] if seen else before):
        seen.append(((taken_at - start) * 1000, frame))
        last_change = now
    if seen and now - last_change >= SETTLED and trigger_done is not None:
        break
    if now - start >= GIVE_UP:
        break
if trigger_done is None:
    child.wait()
    trigger_done = (time.monotonic() - start) * 1000
open(prefix + "before.ppm", "wb").write(before)
gap = statistics.median(gaps)
if not seen:
    print(f"first_change none final none trigger_done {trigger_done:.1f} frames 0 gap {gap:.2f} press none")
    sys.exit(3)
final = next(at for at, frame in seen if frame == seen[-1][1])
open(prefix + "after.ppm", "wb").write(seen[-1][1])
print(f"first_change {seen[0][0]:.1f} final {final:.1f} trigger_done {trigger_done:.1f} frames {len(seen)} "
      f"gap {gap:.2f} press none started {start * 1000:.1f} wall {wall:.6f}")
